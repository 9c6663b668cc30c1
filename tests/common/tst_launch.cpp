/*
 * Checks how a command line is split into program and parameters, and how a launch tries its start
 * services in turn until one succeeds. Recording fakes stand in for the starter and the dialogs: a
 * row supplies the answers, and the test compares the calls made, the message, the returned code
 * and the cursor. The fakes must exist before the launch is called, since they take the calls.
 */
#include "platform/screencursor.h"
#include "platform/testing/testservices.h"
#include "common/launch.h"

#include <QTest>

#include <stdexcept>

namespace {

// Flattens a call to one line so that lists of calls compare as strings. The second form leaves
// out parameters and directory, since that service gets one joined command line.
QString describe(const RecordingStarter::Call &c)
{
    // The first arg call fills three places in one pass, so a percent sign in one text cannot
    // disturb the others; the show value then takes the fourth.
    if (c.service == QLatin1String("shell"))
        return QStringLiteral("shell|%1|%2|%3|%4").arg(c.file, c.parameters, c.directory).arg(c.show);
    return QStringLiteral("exec|%1|%2").arg(c.file).arg(c.show);
}

} // namespace

class TestLaunch : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Outer blanks go first. An unquoted program ends at the first blank, which is dropped; a
    // quoted one ends at its closing quote, and everything behind that is kept, blank included.
    void splitCommandLine_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("parameters");
        QTest::newRow("program and parameter") << "notepad.exe readme.txt" << "notepad.exe" << "readme.txt";
        QTest::newRow("quoted program keeps the blank behind it")
            << "\"/opt/My Apps/x\" -a" << "/opt/My Apps/x" << " -a";
        QTest::newRow("lone word") << "word" << "word" << "";
        // Without a closing quote there is no program: the rest, less the opening quote, becomes
        // the parameters.
        QTest::newRow("opening quote without closing one") << "\"abc def" << "" << "abc def";
        QTest::newRow("empty") << "" << "" << "";
        QTest::newRow("blanks only") << "   " << "" << "";
        QTest::newRow("leading blanks dropped") << "   calc.exe x" << "calc.exe" << "x";
        // Only one separating blank is removed, so the second stays at the front of the
        // parameters.
        QTest::newRow("two blanks after the program") << "a  b" << "a" << " b";
        QTest::newRow("trailing blanks dropped") << "a b  " << "a" << "b";
        QTest::newRow("quoted program alone") << "\"prog\"" << "prog" << "";
        QTest::newRow("empty quotes") << "\"\"" << "" << "";
        QTest::newRow("text right behind the quote") << "\"a\"b c" << "a" << "b c";
        // A quote counts only as the very first character; inside a word it is ordinary text.
        QTest::newRow("quote inside the first word") << "a\"b c\"" << "a\"b" << "c\"";
    }
    void splitCommandLine()
    {
        QFETCH(QString, command);
        QFETCH(QString, program);
        QFETCH(QString, parameters);
        const SplitCommand s = SplitCommandLine(command);
        QCOMPARE(s.program, program);
        QCOMPARE(s.parameters, parameters);
    }

    // Answers are used up in call order, and a result of 32 or more ends the search. An unquoted
    // command gets two passes of two services, the second with the whole command as the program; a
    // quoted one gets a single pass.
    void launchProgram_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("directory");
        QTest::addColumn<bool>("report");
        QTest::addColumn<QList<int>>("answers");
        QTest::addColumn<QStringList>("calls");
        QTest::addColumn<QString>("message"); // empty: none
        QTest::addColumn<int>("result");

        QTest::newRow("document through the shell service alone")
            << "readme.txt" << "" << true << QList<int>{42}
            << QStringList{"shell|readme.txt|||1"} << "" << 42;
        QTest::newRow("program, parameters and directory")
            << "notepad.exe readme.txt" << "/work" << true << QList<int>{33}
            << QStringList{"shell|notepad.exe|readme.txt|/work|1"} << "" << 33;
        // The lowest successful code; the row ending in 31 below still fails and reports.
        QTest::newRow("32 counts as started")
            << "calc.exe" << "" << true << QList<int>{32}
            << QStringList{"shell|calc.exe|||1"} << "" << 32;
        // The joined line is program, blank and parameters. As the parameters kept a blank of
        // their own, the two original blanks come back.
        QTest::newRow("program-start service after the shell service")
            << "notepad.exe  readme.txt" << "/w" << true << QList<int>{2, 40}
            << QStringList{"shell|notepad.exe| readme.txt|/w|1", "exec|notepad.exe  readme.txt|1"} << "" << 40;
        // The first pass splits at the blank in "My App" and fails twice. The second takes the
        // whole path as the program, and its shell call returns 33.
        QTest::newRow("path with blanks starts in the quoted pass")
            << "/opt/My App/run" << "" << true << QList<int>{2, 2, 33}
            << QStringList{"shell|/opt/My|App/run||1", "exec|/opt/My App/run|1",
                           "shell|/opt/My App/run|||1"}
            << "" << 33;
        // The message shows the command in the quotes that the second pass put around it, and the
        // last code, 31, is returned.
        QTest::newRow("unquoted command fails: four calls, message quoted")
            << "notepad.exe x" << "/w" << true << QList<int>{2, 2, 2, 31}
            << QStringList{"shell|notepad.exe|x|/w|1", "exec|notepad.exe x|1",
                           "shell|notepad.exe x||/w|1", "exec|notepad.exe x|1"}
            << "Unable to open \"NOTEPAD.EXE X\"." << 31;
        // The joined line has two blanks, because the parameters begin with one. The message has
        // one, because it shows the command as it was passed.
        QTest::newRow("quoted command fails: two calls, message as passed")
            << "\"/a b/x\" -a" << "" << true << QList<int>{2, 5}
            << QStringList{"shell|/a b/x| -a||1", "exec|/a b/x  -a|1"}
            << "Unable to open \"/A B/X\" -A." << 5;
        QTest::newRow("only ASCII is upper-cased in the message")
            << "\"été\"" << "" << true << QList<int>{2, 2}
            << QStringList{"shell|été|||1", "exec|été|1"} << "Unable to open \"éTé\"." << 2;
        // The joined line is TrimBlanks of a single blank, which keeps it.
        QTest::newRow("empty command")
            << "" << "" << true << QList<int>{2, 2, 2, 2}
            << QStringList{"shell||||1", "exec| |1", "shell||||1", "exec| |1"}
            << "Unable to open \"\"." << 2;
        QTest::newRow("opening quote without closing one")
            << "\"abc def" << "" << true << QList<int>{2, 2}
            << QStringList{"shell||abc def||1", "exec|abc def|1"} << "Unable to open \"ABC DEF." << 2;
        QTest::newRow("no message unless asked")
            << "nothing" << "" << false << QList<int>{2, 2, 2, 2}
            << QStringList{"shell|nothing|||1", "exec|nothing|1", "shell|nothing|||1", "exec|nothing|1"}
            << "" << 2;
        // Long texts must reach both services whole, with no fixed buffer length showing through.
        const QString longProgram = QStringLiteral("/very/long/folder/name/that/goes/on/and/on/") + QString(60, QLatin1Char('p'));
        const QString longParameters = QString(120, QLatin1Char('a'));
        QTest::newRow("nothing is cut")
            << longProgram + QLatin1Char(' ') + longParameters << QString(100, QLatin1Char('d')) << true
            << QList<int>{2, 33}
            << QStringList{QStringLiteral("shell|%1|%2|%3|1").arg(longProgram, longParameters, QString(100, QLatin1Char('d'))),
                           QStringLiteral("exec|%1 %2|1").arg(longProgram, longParameters)}
            << "" << 33;
    }
    void launchProgram()
    {
        QFETCH(QString, command);
        QFETCH(QString, directory);
        QFETCH(bool, report);
        QFETCH(QList<int>, answers);
        QFETCH(QStringList, calls);
        QFETCH(QString, message);
        QFETCH(int, result);
        TestServices services;
        services.starter.answers.assign(answers.begin(), answers.end());
        QList<ScreenCursor> cursors;
        // The cursor is read inside each call, because it is already back to the default once the
        // launch returns.
        services.starter.onCall = [&](const RecordingStarter::Call &) { cursors.append(screenCursor()); };

        QCOMPARE(LaunchProgram(command, directory, swNormal, report), result);

        QStringList made;
        for (const RecordingStarter::Call &c : services.starter.calls)
            made.append(describe(c));
        QCOMPARE(made, calls);
        QCOMPARE(services.dialogs.messages(), message.isEmpty() ? QStringList() : QStringList(message));
        // Without a message there is no recorded dialog to index.
        if (!message.isEmpty()) {
            QCOMPARE(services.dialogs.asked.at(0).type, MsgType::Warning);
            QCOMPARE(services.dialogs.asked.at(0).buttons, unsigned(mbOK));
        }
        // The hourglass during every call, the default cursor afterwards.
        QCOMPARE(cursors, QList<ScreenCursor>(calls.size(), ScreenCursor::HourGlass));
        QCOMPARE(screenCursor(), ScreenCursor::Default);
    }

    void showCommandPassedOn()
    {
        TestServices services;
        services.starter.answers = {2, 2, 2, 2};
        LaunchProgram(QStringLiteral("x"), QString(), swMinimized, false);
        LaunchProgram(QStringLiteral("y"), QString(), swMaximized, false);
        // The four failing answers serve the first launch completely. The second launch succeeds
        // at once and adds the fifth call, at index 4.
        QCOMPARE(services.starter.calls.size(), 5);
        QCOMPARE(services.starter.calls.at(0).show, int(swMinimized));
        QCOMPARE(services.starter.calls.at(3).show, int(swMinimized));
        QCOMPARE(services.starter.calls.at(4).show, int(swMaximized));
    }

    void errorInsideACallIsIgnored()
    {
        TestServices services;
        services.starter.onCall = [&](const RecordingStarter::Call &c) {
            // The call is already listed when the callback runs, so a size of 1 marks the first
            // one.
            if (c.service == QLatin1String("shell") && services.starter.calls.size() == 1)
                throw std::runtime_error("starter failed");
        };
        services.starter.answers = {33};
        // The first call raises: its result counts as 0, so the second service is tried.
        QCOMPARE(LaunchProgram(QStringLiteral("prog arg"), QString(), swNormal, true), 33);
        QCOMPARE(services.starter.calls.size(), 2);
        // The hourglass must be undone even though a call threw.
        QCOMPARE(screenCursor(), ScreenCursor::Default);
        QVERIFY(services.dialogs.messages().isEmpty());
    }
};

QTEST_MAIN(TestLaunch)
#include "tst_launch.moc"
