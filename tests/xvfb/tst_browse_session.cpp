// A person browsing in the real program on a real display: clicks on a
// category and on addresses, double clicks that open them. A fake xdg-open,
// first on PATH, records what the desktop would have been asked to open.
#include "AddressBookFile.h"
#include "FakeOpener.h"
#include "XvfbSession.h"

#include <QProcess>
#include <QTest>

using namespace Qt::StringLiterals;
using Larkspan::Record;
using Larkspan::Testing::XvfbSession;

namespace {

const QString program = QStringLiteral(LARKSPAN_BIN_DIR "/larkspan");

// Where the lists' first items lie, in pixels inside the window, from the
// layout in twips (15 to a pixel here): the client area sits below the menu
// bar, 4425 twips high; a row of the lists' font is 13 pixels.
constexpr int clientHeight = 295;
constexpr int rowHeight = 13;
QPoint typeItem(int windowHeight, int row)
{
    return {2 + 40, windowHeight - clientHeight + 27 + 2 + rowHeight * row + rowHeight / 2};
}
QPoint addressItem(int windowHeight, int row)
{
    return {184 + 60, windowHeight - clientHeight + 27 + 2 + rowHeight * row + rowHeight / 2};
}

} // namespace

class BrowseSessionTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void clicksShowAndDoubleClicksOpen()
    {
        XvfbSession x;
        QVERIFY2(x.isReady(), qPrintable(x.errorString()));

        QList<Record> entries = {{u"Web"_s, u"www.example.org"_s, u"The example site"_s},
                                 {u"Mail"_s, u"someone@example.org"_s, u"A friend of mine"_s}};
        for (int i = 0; i < 30; ++i)
            entries.append({u"Web"_s, u"www.site%1.example.net"_s.arg(i), u"site %1"_s.arg(i)});
        AddressBookFile book(entries);

        const FakeOpener opener(book.directory());
        QVERIFY(opener.isReady());
        const QProcessEnvironment env = opener.environment(x.environment());

        book.enter();
        QProcess &app = x.launch(program, {}, env);
        QVERIFY(x.waitForWindow(u"^Larkspan$"_s, 8000));
        QTest::qWait(1500); // the splash has gone
        const auto id = x.waitForWindow(u"^Larkspan$"_s, 8000);
        QVERIFY(id);
        const QByteArray geometry = x.xdotool({u"getwindowgeometry"_s, *id}).output;
        const int height = geometry.mid(geometry.lastIndexOf('x') + 1).trimmed().toInt();
        QVERIFY2(height > clientHeight, geometry.constData());

        auto clickAt = [&](QPoint p, int times) {
            QStringList args = {u"mousemove"_s, u"--window"_s, *id, QString::number(p.x()),
                                QString::number(p.y()), u"click"_s};
            if (times > 1)
                args << u"--repeat"_s << QString::number(times) << u"--delay"_s << u"80"_s;
            args << u"1"_s;
            QVERIFY(x.xdotool(args).ok());
            QTest::qWait(400);
        };

        clickAt(typeItem(height, 0), 1);              // Web
        clickAt(addressItem(height, 0), 2);           // www.example.org
        QTest::qWait(500);
        x.screenshot(XvfbSession::screenshotPath(u"browse-web.png"_s));
        clickAt(typeItem(height, 1), 1);              // Mail
        clickAt(addressItem(height, 0), 2);           // someone@example.org
        QTRY_COMPARE_WITH_TIMEOUT(
            opener.recorded(), u"argc=1\nhttp://www.example.org\nargc=1\nmailto:someone@example.org\n"_s,
            5000);
        x.screenshot(XvfbSession::screenshotPath(u"browse-mail.png"_s));

        x.xdotool({u"key"_s, u"ctrl+e"_s});
        QVERIFY(app.waitForFinished(5000));
        QCOMPARE(app.exitCode(), 0);
        QCOMPARE(book.rows(), entries);
    }
};

QTEST_GUILESS_MAIN(BrowseSessionTest)
#include "tst_browse_session.moc"
