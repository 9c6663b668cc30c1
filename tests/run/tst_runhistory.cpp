// The Run history as stored in section History, and the rule for adding a command.

#include "run/runhistory.h"
#include "testsettings.h"

#include <QTest>

// Each test starts from file bytes or an empty TestSettings, calls the load, save or add
// functions, and compares lists. Tests that read rows back after a save call reopen() first, so
// the comparison is with what was stored.
class TestRunHistory : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void load_data();
    void load();
    void loadTakesLongValuesWhole();
    void save();
    void saveKeepsAtMost24();
    void saveOfEmptyHistoryLeavesSection();
    void saveLeavesOutWhatTheFileCannotHold();
    void rowsReadAreWrittenBack();
    void tenNewCommandsAfterAFullHistory();
    void addToHistory_data();
    void addToHistory();
    void textOffset_data();
    void textOffset();
};

namespace {

// Builds the section with keys numbered from 1 without a gap, because loading stops at the first
// missing number. historySection(2) gives the header, then 1=cmd1 and 2=cmd2; 0 gives the header
// alone.
QByteArray historySection(int keys)
{
    QByteArray s = "[History]\n";
    for (int i = 1; i <= keys; ++i)
        s += QByteArray::number(i) + "=cmd" + QByteArray::number(i) + "\n";
    return s;
}

// Both ends are included: numbered("cmd", 1, 3) gives cmd1, cmd2 and cmd3. When from is greater
// than to, the list is empty.
QStringList numbered(const QString &prefix, int from, int to)
{
    QStringList rows;
    for (int i = from; i <= to; ++i)
        rows.append(prefix + QString::number(i));
    return rows;
}

} // namespace

void TestRunHistory::load_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QStringList>("rows");

    QTest::newRow("empty file") << QByteArray() << QStringList();
    // Key 3 is missing, so calc under key 4 is never reached.
    QTest::newRow("keys 1, 2 and 4 stop at the gap")
        << QByteArray("[History]\n1=notepad\n2=write\n4=calc\n")
        << QStringList{"notepad", "write"};
    QTest::newRow("30 keys give 24 rows") << historySection(30) << numbered("cmd", 1, 24);
    // An empty value counts like a missing key, so c under key 3 is not loaded although it is
    // there.
    QTest::newRow("an empty value ends the list")
        << QByteArray("[History]\n1=a\n2=\n3=c\n") << QStringList{"a"};
    QTest::newRow("no key 1") << QByteArray("[History]\n2=b\n") << QStringList();
    // The section header is in lower case on purpose: the section must be found whatever its case,
    // while the values keep theirs, along with the blanks at both ends.
    QTest::newRow("values as stored, case and blanks kept")
        << QByteArray("[history]\n1= My Prog -x \n2=/usr/bin/Gimp\n")
        << QStringList{" My Prog -x ", "/usr/bin/Gimp"};
}

void TestRunHistory::load()
{
    QFETCH(QByteArray, file);
    QFETCH(QStringList, rows);
    TestSettings settings(file);
    QCOMPARE(LoadRunHistory(*settings.ini()), rows);
}

void TestRunHistory::loadTakesLongValuesWhole()
{
    // The value has 5 + 300 = 305 characters, so a reader that cut values at 255 would fail here.
    const QString longCommand = QStringLiteral("/opt/") + QString(300, QLatin1Char('x'));
    TestSettings settings("[History]\n1=" + longCommand.toUtf8() + "\n");
    QCOMPARE(LoadRunHistory(*settings.ini()), QStringList{longCommand});
}

void TestRunHistory::save()
{
    TestSettings settings("[History]\n1=old1\n2=old2\n3=old3\n4=old4\n[Run]\nShowOnStartup=1\n");
    // Two rows replace four. Keys 3 and 4 have to go, or old3 and old4 would follow the new rows
    // at the next load. The [Run] entry shows that other sections are left alone.
    SaveRunHistory(*settings.ini(), {"new1", "New2"});
    settings.reopen();
    // The parentheses keep the preprocessor from splitting the braced list at its comma.
    QCOMPARE(LoadRunHistory(*settings.ini()), (QStringList{"new1", "New2"}));
    QCOMPARE(settings.ini()->sectionKeys("History"), (QStringList{"1", "2"}));
    QVERIFY(settings.ini()->readBool("Run", "ShowOnStartup", false));
}

void TestRunHistory::saveKeepsAtMost24()
{
    TestSettings settings;
    SaveRunHistory(*settings.ini(), numbered("c", 1, 30));
    settings.reopen();
    // The keys are counted in the file because LoadRunHistory stops at 24 by itself and would hide
    // surplus keys that the save had written.
    QCOMPARE(settings.ini()->sectionKeys("History").size(), MaxRunHistory);
    QCOMPARE(LoadRunHistory(*settings.ini()), numbered("c", 1, 24));
}

void TestRunHistory::saveOfEmptyHistoryLeavesSection()
{
    const QByteArray file("[History]\n1=notepad\n2=write\n");
    TestSettings settings(file);
    // An empty list means nothing to store, not a request to clear: the file must stay the same
    // byte for byte.
    SaveRunHistory(*settings.ini(), {});
    QCOMPARE(settings.contents(), file);
}

void TestRunHistory::saveLeavesOutWhatTheFileCannotHold()
{
    // A split value would come back as another command at the next start; a long one is
    // read back whole, so it is stored whole.
    TestSettings settings("[History]\n1=old\n");
    const QString longCommand = QStringLiteral("/opt/") + QString(300, QLatin1Char('a'));
    const QString longest = QString(255, QLatin1Char('b'));
    // Of the six rows only the one with a line feed is dropped. The later rows move up,
    // longCommand to second place, since a gap in the numbers would end the load there.
    SaveRunHistory(*settings.ini(), {"first", "two\nlines", longCommand, "cr\rhere", "cr at end\r", longest});
    settings.reopen();
    const QStringList kept{"first", longCommand, "cr\rhere", "cr at end\r", longest};
    QCOMPARE(LoadRunHistory(*settings.ini()), kept);

    // Nothing storable: the stored rows stay.
    SaveRunHistory(*settings.ini(), {"x\ny"});
    settings.reopen();
    QCOMPARE(LoadRunHistory(*settings.ini()), kept);
}

void TestRunHistory::rowsReadAreWrittenBack()
{
    // Carriage returns inside and at the end of rows, in a file of mixed line ends.
    TestSettings settings("[History]\r\n1=a\rb\n2=c\r\r\n3=plain\n");
    const QStringList rows = LoadRunHistory(*settings.ini());
    // A carriage return on its own does not end a line, so row 1 keeps it. In row 2 the last one
    // belongs to the line end, and the one before it stays in the value.
    QCOMPARE(rows, (QStringList{"a\rb", "c\r", "plain"}));
    QStringList withNew = rows;
    QVERIFY(AddToHistory(withNew, QStringLiteral("new")));
    SaveRunHistory(*settings.ini(), withNew);
    settings.reopen();
    QCOMPARE(LoadRunHistory(*settings.ini()), withNew);
}

void TestRunHistory::tenNewCommandsAfterAFullHistory()
{
    TestSettings settings(historySection(30));
    // Loads 24 of the 30 rows. With ten new ones in front that makes 34, and the stored list must
    // be cut to 24: the ten new ones and cmd1 to cmd14. The test looks at the stored result, not
    // at which function does the cutting.
    QStringList rows = LoadRunHistory(*settings.ini());
    for (int i = 1; i <= 10; ++i)
        QVERIFY(AddToHistory(rows, QStringLiteral("new%1").arg(i)));
    SaveRunHistory(*settings.ini(), rows);
    settings.reopen();
    QStringList want; // the ten new ones first, newest first
    for (int i = 10; i >= 1; --i)
        want.append(QStringLiteral("new%1").arg(i));
    want += numbered("cmd", 1, 14);
    QCOMPARE(LoadRunHistory(*settings.ini()), want);
}

void TestRunHistory::addToHistory_data()
{
    QTest::addColumn<QStringList>("start");
    QTest::addColumn<QStringList>("commands");
    QTest::addColumn<QStringList>("rows");

    QTest::newRow("into an empty history") << QStringList() << QStringList{"notepad"}
                                           << QStringList{"notepad"};
    QTest::newRow("the same command twice leaves one row")
        << QStringList() << QStringList{"notepad", "notepad"} << QStringList{"notepad"};
    // A new command is compared with the first row alone. When notepad comes again, write is
    // first, so notepad is added a second time and its older row stays.
    QTest::newRow("an older equal row stays where it is")
        << QStringList() << QStringList{"notepad", "write", "notepad"}
        << QStringList{"notepad", "write", "notepad"};
    // Names are case-sensitive here: another spelling is another command.
    QTest::newRow("other letter case is a new row")
        << QStringList{"notepad"} << QStringList{"NOTEPAD"}
        << QStringList{"NOTEPAD", "notepad"};
    QTest::newRow("blanks count") << QStringList{"ls"} << QStringList{"ls "}
                                  << QStringList{"ls ", "ls"};
}

void TestRunHistory::addToHistory()
{
    QFETCH(QStringList, start);
    QFETCH(QStringList, commands);
    QFETCH(QStringList, rows);
    QStringList history = start;
    for (const QString &c : commands) {
        // Worked out before the call, because AddToHistory changes the list. It returns false when
        // the command is already first and true when it put in a row; either way the command is
        // first afterwards.
        const bool wasFirst = !history.isEmpty() && history.constFirst() == c;
        QCOMPARE(AddToHistory(history, c), !wasFirst);
        QCOMPARE(history.constFirst(), c);
    }
    QCOMPARE(history, rows);
}

// For the listed sizes from 8 to 13 the offset is 14 minus the size: 8 gives 6, 10 gives 4, 13
// gives 1. From 14 up it is 0 and never negative. Sizes 7 and 0 also give 0, so the rule starts
// between 7 and 8.
void TestRunHistory::textOffset_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("offset");
    QTest::newRow("7") << 7 << 0;
    QTest::newRow("8") << 8 << 6;
    QTest::newRow("10") << 10 << 4;
    QTest::newRow("13") << 13 << 1;
    QTest::newRow("14") << 14 << 0;
    QTest::newRow("16") << 16 << 0;
    QTest::newRow("0") << 0 << 0;
}

void TestRunHistory::textOffset()
{
    QFETCH(int, size);
    QFETCH(int, offset);
    QCOMPARE(HistoryTextOffset(size), offset);
}

// The moc output is included below because the class with Q_OBJECT is declared in this source file
// and not in a header.
QTEST_MAIN(TestRunHistory)
#include "tst_runhistory.moc"
