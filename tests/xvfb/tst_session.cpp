// A person using the real program on a real display with a window manager,
// from the keyboard and the mouse, and reading it the way a screen reader does:
// through AT-SPI on a private D-Bus session. A fake xdg-open, first on PATH,
// records what the desktop would have been asked to open; the file is read
// over a connection of the test's own.
#include "AddressBookFile.h"
#include "TestFiles.h"
#include "XvfbSession.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>

#include <algorithm>

using namespace Qt::StringLiterals;
using Larkspan::Record;
using namespace Larkspan::Testing;

namespace {

const QString program = QStringLiteral(LARKSPAN_BIN_DIR "/larkspan");
const QString reader = QStringLiteral(LARKSPAN_ATSPI_READER);

const QList<Record> entries = {{u"Web"_s, u"www.example.org"_s, u"The example site"_s},
                               {u"Mail"_s, u"someone@example.org"_s, u"A friend"_s}};

} // namespace

class SessionTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(QFile::exists(program), "the larkspan program is not built");
        QVERIFY2(m_x.isReady(), qPrintable(m_x.errorString()));
        QProcess &bus
            = m_x.launch(u"dbus-daemon"_s, {u"--session"_s, u"--nofork"_s, u"--print-address=1"_s});
        QVERIFY(QTest::qWaitFor([&bus] { return bus.canReadLine(); }, 10000));
        m_env = m_x.environment();
        m_env.insert(u"DBUS_SESSION_BUS_ADDRESS"_s, QString::fromUtf8(bus.readLine()).trimmed());
        m_env.insert(u"QT_LINUX_ACCESSIBILITY_ALWAYS_ON"_s, u"1"_s);
        m_x.launch(u"/usr/libexec/at-spi-bus-launcher"_s, {u"--launch-immediately"_s}, m_env);
        // The fake opener logs each call's arguments, one to a line.
        QVERIFY(writeFile(m_book.directory() + u"/xdg-open"_s,
                          "#!/bin/sh\nprintf '%s\\n' \"$@\" >> \"$0.log\"\n", QFile::ExeOwner));
        m_env.insert(u"PATH"_s, m_book.directory() + u':' + m_env.value(u"PATH"_s));
    }

    void aPersonKeepsTheAddressBook()
    {
        m_book.enter();
        // Started before the program, to catch the splash in its one second.
        QProcess &screenReader = startReader(u"frame|Larkspan|image|Larkspan||"_s);
        QProcess &app = m_x.launch(program, {}, m_env);
        QVERIFY(found(finish(screenReader), u"frame|Larkspan|image|Larkspan||"_s));
        QVERIFY(sees(QString(), u"frame|Larkspan|label|Site Catagory:||"_s,
                     {u"frame|Larkspan|list|The complete web/email address||"_s,
                      u"frame|Larkspan|label|Information about the web/email address:||"_s}));

        // Browsing: the first Down selects the first category; Enter on an
        // address opens it, and so does a double click on one.
        QVERIFY(sees(u"Down"_s, u"selected|frame|Larkspan|list item|Web"_s));
        QVERIFY(sees(
            u"Tab Down"_s,
            u"frame|Larkspan|label|The example site|Information about the web/email address|"_s));
        QVERIFY(press(u"Return"_s));
        click(u"Mail"_s, 1);
        click(u"someone@example.org"_s, 2);
        QTRY_COMPARE_WITH_TIMEOUT(readFile(m_book.directory() + u"/xdg-open.log"_s),
                                  "http://www.example.org\nmailto:someone@example.org\n"_ba, 10000);

        // Adding, with the category forgotten at first: the refusal's box
        // closes onto the editor as the user left it.
        QVERIFY(sees(u"ctrl+a"_s, u"focus|dialog|Larkspan|text|Catagory of website"_s,
                     {u"dialog|Larkspan|combo box|Catagory of website||Down"_s,
                      u"dialog|Larkspan|text|Full address of the web site||"_s,
                      u"dialog|Larkspan|push button|Ok||Alt+O"_s,
                      u"dialog|Larkspan|push button|Add New||Alt+A"_s}));
        QVERIFY(type(u"\twww.search.example\tA search engine"_s));
        QVERIFY(sees(u"alt+o"_s, u"Enter proper data as requesterd !!!"_s));
        QVERIFY(press(u"Return"_s));
        for (int tab = 0; tab < 4
             && !sees(u"shift+Tab"_s, u"focus|dialog|Larkspan|text|Catagory of website"_s, {}, 2);
             ++tab) {}
        QVERIFY(type(u"Search"_s) && press(u"alt+o"_s));
        const Record added {u"Search"_s, u"www.search.example"_s, u"A search engine"_s};
        QTRY_COMPARE_WITH_TIMEOUT(m_book.rows(), entries + QList<Record> {added}, 10000);

        // Back in the main window the new category is listed; modify it.
        QVERIFY(sees(u"Down End"_s, u"selected|frame|Larkspan|list item|Search"_s));
        QVERIFY(sees(u"Tab Down"_s, u"selected|frame|Larkspan|list item|www.search.example"_s));
        QVERIFY(sees(u"ctrl+m"_s, u"focus|dialog|Larkspan|text|Catagory of website"_s));
        QVERIFY(press(u"Tab Tab ctrl+a"_s) && type(u"Where to look things up"_s)
                && press(u"alt+o"_s));
        const Record modified {u"Search"_s, u"www.search.example"_s, u"Where to look things up"_s};
        QTRY_COMPARE_WITH_TIMEOUT(m_book.rows(), entries + QList<Record> {modified}, 10000);

        // Delete it.
        QVERIFY(sees(u"Down End Tab Down"_s,
                     u"selected|frame|Larkspan|list item|www.search.example"_s));
        QVERIFY(press(u"ctrl+d"_s));
        QTRY_COMPARE_WITH_TIMEOUT(m_book.rows(), entries, 10000);
        // A slip is not final: Ctrl+Z brings it back, Ctrl+Y takes it again.
        QVERIFY(sees(u"ctrl+z"_s,
                     u"described|frame|Larkspan|Ctrl+Z undoes the last change,"
                     u" Ctrl+Shift+Z or Ctrl+Y makes it again"_s));
        QTRY_COMPARE_WITH_TIMEOUT(m_book.rows(), entries + QList<Record> {modified}, 10000);
        QVERIFY(press(u"ctrl+y"_s));
        QTRY_COMPARE_WITH_TIMEOUT(m_book.rows(), entries, 10000);

        // The About box, named for a screen reader, closes with Esc.
        QVERIFY(sees(
            u"alt+a"_s, u"focus|dialog|About Larkspan|push button|OK"_s,
            {u"dialog|About Larkspan|push button|System Info...||Alt+S"_s,
             u"dialog|About Larkspan|image|Larkspan emblem|Pale larkspur flowers on a violet globe above the name Larkspan, on a lilac card|"_s}));
        // Its drop shadow is no text to read.
        QVERIFY2(!m_seen.join(u'\n').contains(u"Label1"_s), qPrintable(m_seen.join(u'\n')));
        QVERIFY(sees(u"Escape"_s, u"focus|frame|Larkspan|list|"_s));

        QVERIFY(press(u"ctrl+e"_s));
        QVERIFY(app.waitForFinished(10000));
        QCOMPARE(app.exitCode(), 0);
        QCOMPARE(m_book.rows(), entries);
    }

    void aFileThatIsNoAddressBookIsLeftAsItWas()
    {
        AddressBookFile bad;
        QVERIFY(writeFile(bad.path(), QByteArray(8192, 'Z')));
        const QByteArray before = digest(bad.path());
        bad.enter();
        QProcess &app = m_x.launch(program, {}, m_env);
        QVERIFY(sees(QString(), u"file is not a database"_s));
        QVERIFY(press(u"Return"_s));
        QVERIFY(app.waitForFinished(10000));
        QVERIFY(app.exitCode() != 0);
        QCOMPARE(digest(bad.path()), before);
        QCOMPARE(QDir(bad.directory()).entryList(QDir::Files), QStringList {u"Tessmoor.mdb"_s});
    }

private:
    bool press(const QString &keys) const
    {
        return m_x.xdotool(QStringList {u"key"_s, u"--delay"_s, u"100"_s} + keys.split(u' ')).ok();
    }
    bool type(const QString &text) const
    {
        return m_x.xdotool({u"type"_s, u"--delay"_s, u"50"_s, text}).ok();
    }

    // Presses `keys`, then waits until a screen reader finds `line` and,
    // with it, every one of `more`.
    bool sees(const QString &keys, const QString &line, const QStringList &more = {},
              int seconds = 10)
    {
        if (!keys.isEmpty() && !press(keys))
            return false;
        m_seen = finish(startReader(line, seconds));
        return found(m_seen, line, more);
    }
    static bool found(const QStringList &seen, const QString &line, const QStringList &more = {})
    {
        const QString all = seen.join(u'\n');
        for (const QString &wanted : more + QStringList {line}) {
            if (!all.contains(wanted))
                return qWarning("%s\nnot in:\n%s", qPrintable(wanted), qPrintable(all)), false;
        }
        return true;
    }

    // A person's click (or double click) in the middle of a list item.
    void click(const QString &item, int clicks)
    {
        const QString at = u"place|"_s + item + u'|';
        const QStringList seen = finish(startReader(at));
        const auto place = std::find_if(seen.begin(), seen.end(),
                                        [&](const QString &s) { return s.startsWith(at); });
        QVERIFY2(place != seen.end(), qPrintable(item));
        const QStringList xy = place->mid(at.size()).split(u'|');
        QVERIFY(m_x.xdotool({u"mousemove"_s, xy[0], xy[1], u"click"_s, u"--repeat"_s,
                             QString::number(clicks), u"--delay"_s, u"80"_s, u"1"_s})
                    .ok());
    }

    // Starts the AT-SPI reader, waiting for a line with `line` in it;
    // returns once it is connected to the accessibility registry.
    QProcess &startReader(const QString &line, int seconds = 10)
    {
        QProcess &process
            = m_x.launch(u"/usr/bin/python3"_s, {reader, line, QString::number(seconds)}, m_env);
        (void)QTest::qWaitFor(
            [&process] { return process.canReadLine() || process.state() == QProcess::NotRunning; },
            10000);
        process.readLine(); // "ready"
        return process;
    }
    static QStringList finish(QProcess &process)
    {
        process.waitForFinished(15000);
        return QString::fromUtf8(process.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    }

    XvfbSession m_x;
    QStringList m_seen; // what the screen reader found last
    QProcessEnvironment m_env;
    AddressBookFile m_book {entries};
};

QTEST_GUILESS_MAIN(SessionTest)
#include "tst_session.moc"
