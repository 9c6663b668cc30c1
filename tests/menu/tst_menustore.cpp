// The launcher menu's storage: entry texts, menu sections, the reader and the writer.

#include "menu/menustore.h"
#include "testsettings.h"

#include <QTest>

namespace {

// Stands in for the menu window's list.
class RecordingSink : public MenuRowSink {
public:
    // Holds the four arguments of one addRowWithIcon call unchanged, so a test can check what the
    // store sent and not only the text that would be shown.
    struct Row {
        QString iconFile;
        QString text;
        int iconIndex = 0;
        MenuRowKind kind = MenuRowKind::Item;
    };
    QList<Row> rows;
    // Counts every beginUpdate call, as ends does for endUpdate. loadLevel clears the rows but not
    // these two, so they add up when one sink is used for several loads.
    int begins = 0;
    int ends = 0;

    void beginUpdate() override { ++begins; }
    void endUpdate() override { ++ends; }
    void addRowWithIcon(const QString &iconFile, const QString &text, int iconIndex,
                        MenuRowKind kind) override
    {
        rows.append({iconFile, text, iconIndex, kind});
    }
    // SaveMenuLevel is handed this sink, so the row count and the store's MenuTotal describe the
    // same level. Tests that change one by hand change the other to match: the number of rows is
    // MenuTotal + 1.
    int rowCount() const override { return int(rows.size()); }
    QStringList texts() const
    {
        QStringList t;
        for (const Row &r : rows)
            t.append(r.text);
        return t;
    }
};

// Loads the level titled title into store and sink, as the window does.
void loadLevel(MenuStore &store, RecordingSink &sink, const QString &title)
{
    // The order matters. The title names the section, so it is set before the total is read, and
    // the total has to be known before the entries are loaded. addRowWithIcon only appends, so
    // rows from an earlier load are removed first. The store is not reset here; a test may load a
    // second level into the same one.
    store.Levels.CurrentLevel = 1;
    store.Levels.LevelTitles[1] = title;
    sink.rows.clear();
    store.readLevelTotal();
    store.LoadMenuLevel(sink);
}

// Builds a record field by field without trimming, cutting or checking anything, so tests can also
// make records that ParseItemString would not produce, such as a title of 41 characters. The two
// numbers are narrowed to 8 bits, so callers have to stay within -128 to 127.
MenuItemRecord record(const QString &title, const QString &command, const QString &directory,
                      int runState, const QString &iconFile, int iconIndex)
{
    MenuItemRecord r;
    r.Title = title;
    r.Command = command;
    r.Directory = directory;
    r.RunState = qint8(runState);
    r.IconFile = iconFile;
    r.IconIndex = qint8(iconIndex);
    return r;
}

} // namespace

// Qt Test finds the private slots through the meta-object and runs them in the order declared; a
// slot ending in _data supplies the rows for the test of the same name. Tests that reach the menu
// storage create a TestSettings first, because calls such as ReadMenuTotal and WriteDefaultMenu
// take no settings argument. No test relies on what another one stored.
class TestMenuStore : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void parseItemString_data();
    void parseItemString();
    void menuItemStringJoinsSixFields();
    void menuItemProblem_data();
    void menuItemProblem();
    void menuSuffix_data();
    void menuSuffix();
    void resetFamily();
    void readMenuTotal_data();
    void readMenuTotal();
    void loadMakesPlaceholdersAndSuffixes();
    void loadReadsAtMostFiftyEntries();
    void saveLoadRoundTrip();
    void sectionNamesIgnoreCase();
    void emptiedLevelKeepsItsSection();
    void placeholderKeepsStoredText();
    void editedPlaceholderIsWritten();
    void saveRefusesEntryThatWouldNotReadBack();
    void surplusEntriesSurviveSave();
    void defaultMenu();
    void defaultMenuNeverOverwritesAMenu_data();
    void defaultMenuNeverOverwritesAMenu();
};

// An entry is six fields joined by five bars: title, command, directory, run state, icon file and
// icon index. In the rows marked false the values after the flag are only fillers, since the test
// stops once the refusal is confirmed.
void TestMenuStore::parseItemString_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("directory");
    QTest::addColumn<int>("runState");
    QTest::addColumn<QString>("iconFile");
    QTest::addColumn<int>("iconIndex");

    // These are exactly as long as the longest title and command the parser keeps. The rows below
    // append a few characters to show where the cut falls.
    const QString s40 = QString(40, QLatin1Char('t'));
    const QString s144 = QString(144, QLatin1Char('c'));

    QTest::newRow("program item") << "Calculator|CALC.EXE||1|CALC.EXE|0" << true
                                  << "Calculator" << "CALC.EXE" << "" << 1 << "CALC.EXE" << 0;
    // Run state -1 is what marks an entry as a submenu. Its other fields may be empty, but their
    // bars have to be there.
    QTest::newRow("submenu") << "Utilities|||-1||0" << true << "Utilities" << "" << "" << -1
                             << "" << 0;
    QTest::newRow("all fields") << "Editor|ed.exe a b|/home/u|2|/icons/ed.ico|3" << true
                                << "Editor" << "ed.exe a b" << "/home/u" << 2
                                << "/icons/ed.ico" << 3;
    QTest::newRow("minimized") << "Calc|CALC.EXE||0|CALC.EXE|0" << true << "Calc"
                               << "CALC.EXE" << "" << 0 << "CALC.EXE" << 0;
    QTest::newRow("blanks around the command go") << "Calc|  CALC.EXE  ||1|CALC.EXE|0" << true
                                                  << "Calc" << "CALC.EXE" << "" << 1
                                                  << "CALC.EXE" << 0;
    QTest::newRow("blanks around directory and icon file go")
        << "Calc|CALC.EXE| /tmp |1|  a.ico |0" << true << "Calc" << "CALC.EXE" << "/tmp" << 1
        << "a.ico" << 0;
    QTest::newRow("title keeps its blanks") << " Calc |CALC.EXE||1|CALC.EXE|0" << true
                                            << " Calc " << "CALC.EXE" << "" << 1
                                            << "CALC.EXE" << 0;
    // The values kept as they are run from -1 to 2. Any other number, above or below, becomes 1
    // and does not make the entry invalid.
    QTest::newRow("run state 7 is normal") << "Calc|CALC.EXE||7|CALC.EXE|0" << true << "Calc"
                                           << "CALC.EXE" << "" << 1 << "CALC.EXE" << 0;
    QTest::newRow("run state -3 is normal") << "Calc|CALC.EXE||-3||0" << true << "Calc"
                                            << "CALC.EXE" << "" << 1 << "" << 0;
    QTest::newRow("submenu titled Calc") << "Calc|||-1||0" << true << "Calc" << "" << ""
                                         << -1 << "" << 0;
    // 258 is 256 + 2, so its low 8 bits are 2. The narrowing has to come before the range check:
    // checked first, 258 would count as out of range and become 1.
    QTest::newRow("run state keeps its low 8 bits") << "Calc|CALC.EXE||258|CALC.EXE|0" << true
                                                    << "Calc" << "CALC.EXE" << "" << 2
                                                    << "CALC.EXE" << 0;
    // The same narrowing turns 255 into -1, which makes this entry a submenu.
    QTest::newRow("run state 255 is -1 in 8 bits") << "Calc|||255||0" << true << "Calc" << ""
                                                   << "" << -1 << "" << 0;
    QTest::newRow("negative icon index is 0") << "Calc|CALC.EXE||1|CALC.EXE|-5" << true
                                              << "Calc" << "CALC.EXE" << "" << 1
                                              << "CALC.EXE" << 0;
    QTest::newRow("icon index 127 stays") << "Calc|CALC.EXE||1|CALC.EXE|127" << true << "Calc"
                                          << "CALC.EXE" << "" << 1 << "CALC.EXE" << 127;
    // 300 - 256 = 44, which fits the signed 8-bit range and is kept.
    QTest::newRow("icon index 300 keeps its low 8 bits")
        << "Calc|CALC.EXE||1|CALC.EXE|300" << true << "Calc" << "CALC.EXE" << "" << 1
        << "CALC.EXE" << 44;
    // 200 - 256 = -56, and a negative index becomes 0. As with the run state, the number is
    // narrowed first and checked afterwards.
    QTest::newRow("icon index 200 is negative in 8 bits, so 0")
        << "Calc|CALC.EXE||1|CALC.EXE|200" << true << "Calc" << "CALC.EXE" << "" << 1
        << "CALC.EXE" << 0;
    // The parser shortens 43 characters to 40 and still accepts the entry. MenuItemProblem is
    // stricter and refuses a title of 41, so an overlong title can be read but not saved.
    QTest::newRow("title cut to 40") << QString(s40 + "xyz|CALC.EXE||1||0") << true << s40
                                     << "CALC.EXE" << "" << 1 << "" << 0;
    QTest::newRow("command cut to 144") << QString("Calc|" + s144 + "zz||1||0") << true
                                        << "Calc" << s144 << "" << 1 << "" << 0;

    // Not valid entries.
    QTest::newRow("further bar in the icon index") << "Calc|CALC.EXE||1|CALC.EXE|3|x" << false
                                                   << "" << "" << "" << 0 << "" << 0;
    // Only a title with no characters at all is refused. Blanks count as characters, because the
    // title is not trimmed.
    QTest::newRow("empty title") << "|CALC.EXE||1||0" << false << "" << "" << "" << 0 << ""
                                 << 0;
    QTest::newRow("fields missing") << "Calc|CALC.EXE||1" << false << "" << "" << "" << 0
                                    << "" << 0;
    QTest::newRow("empty text (missing key)") << "" << false << "" << "" << "" << 0 << ""
                                              << 0;
    QTest::newRow("no bar at all") << "Calc" << false << "" << "" << "" << 0 << "" << 0;
    QTest::newRow("run state not a number") << "Calc|CALC.EXE||one|CALC.EXE|0" << false << ""
                                            << "" << "" << 0 << "" << 0;
    // An empty number field is an error and is not read as 0 or as the normal run state.
    QTest::newRow("run state empty") << "Calc|CALC.EXE|||CALC.EXE|0" << false << "" << ""
                                     << "" << 0 << "" << 0;
    // A number has to fit in 32 bits before it is narrowed to 8. This one does not, so the entry
    // is refused, while 258 above is accepted and narrowed.
    QTest::newRow("run state beyond 32 bits") << "Calc|CALC.EXE||99999999999|CALC.EXE|0"
                                              << false << "" << "" << "" << 0 << "" << 0;
    // This is 2 to the power of 32, whose low 32 bits are all zero. If the conversion wrapped
    // round, the text would pass as icon index 0.
    QTest::newRow("icon index beyond 32 bits") << "Calc|CALC.EXE||1|CALC.EXE|4294967296"
                                               << false << "" << "" << "" << 0 << "" << 0;
    QTest::newRow("icon index empty") << "Calc|CALC.EXE||1|CALC.EXE|" << false << "" << ""
                                      << "" << 0 << "" << 0;
    // Blanks are removed around the command, directory and icon file, but a number with a trailing
    // blank makes the whole entry invalid.
    QTest::newRow("icon index with a blank") << "Calc|CALC.EXE||1|CALC.EXE|0 " << false << ""
                                             << "" << "" << 0 << "" << 0;
}

void TestMenuStore::parseItemString()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    MenuItemRecord r;
    // The result is compared before any field. For refused text the test says nothing about what r
    // holds afterwards, so callers should not rely on it.
    QCOMPARE(::ParseItemString(text, r), ok);
    if (!ok)
        return;
    QTEST(r.Title, "title");
    QTEST(r.Command, "command");
    QTEST(r.Directory, "directory");
    // QTEST needs the value and its column to have the same type, and the column was declared as
    // int while the record stores 8 bits.
    QTEST(int(r.RunState), "runState");
    QTEST(r.IconFile, "iconFile");
    QTEST(int(r.IconIndex), "iconIndex");
}

// Empty fields still get their bars and both numbers are written even when they are 0. Without
// that the text would not split into six fields when read back.
void TestMenuStore::menuItemStringJoinsSixFields()
{
    QCOMPARE(MenuItemString(record("Calculator", "CALC.EXE", "", 1, "CALC.EXE", 0)),
             QStringLiteral("Calculator|CALC.EXE||1|CALC.EXE|0"));
    QCOMPARE(MenuItemString(record("Utilities", "", "", -1, "", 0)),
             QStringLiteral("Utilities|||-1||0"));
}

void TestMenuStore::menuItemProblem_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("iconFile");
    QTest::addColumn<QString>("expected"); // part of the message; empty: storable

    const QString c144 = QString(144, QLatin1Char('c'));
    QTest::newRow("plain entry") << "Calc" << "CALC.EXE" << "" << "";
    // 40 + 144 + 64 makes 248 characters. Five bars and the digits 1 and 0 add 7, which gives
    // exactly 255, the longest text that may be stored.
    QTest::newRow("fields at their limits, 255 in all")
        << QString(40, QLatin1Char('t')) << c144 << QString(64, QLatin1Char('i')) << "";
    // One more character in the icon file gives 256. The title and command are still within their
    // own limits, so only the check on the joined text can catch this.
    QTest::newRow("joined text of 256")
        << QString(40, QLatin1Char('t')) << c144 << QString(65, QLatin1Char('i'))
        << "come to 256 characters";
    // A bar inside a field would be read back as a separator and give seven fields, which
    // ParseItemString refuses.
    QTest::newRow("bar in the title") << "A|B" << "CALC.EXE" << "" << "title holds the character \"|\"";
    QTest::newRow("bar in the command") << "Calc" << "a|b" << "" << "command line holds";
    // An entry takes up one line of the settings file, so a line break inside a field would split
    // it. A carriage return counts as a line break too.
    QTest::newRow("line break in the icon file") << "Calc" << "CALC.EXE" << "a\nb.ico"
                                                 << "icon file holds a line break";
    QTest::newRow("carriage return in the title") << "Ca\rlc" << "CALC.EXE" << ""
                                                  << "title holds a line break";
    QTest::newRow("title over 40") << QString(41, QLatin1Char('t')) << "CALC.EXE" << ""
                                   << "title is longer than 40";
    QTest::newRow("command over 144") << "Calc" << QString(145, QLatin1Char('c')) << ""
                                      << "command line is longer than 144";
    QTest::newRow("no title") << "" << "CALC.EXE" << "" << "has no title";
}

void TestMenuStore::menuItemProblem()
{
    QFETCH(QString, title);
    QFETCH(QString, command);
    QFETCH(QString, iconFile);
    QFETCH(QString, expected);
    // Run state 1 and icon 0 add "|1|" and "|0" to the joined text.
    const MenuItemRecord r = record(title, command, QString(), 1, iconFile, 0);
    const QString problem = MenuItemProblem(r);
    // An empty expectation means the record must be storable. The text is then parsed again, which
    // shows that the checker and the parser agree: what MenuItemProblem accepts comes back with
    // the same title, command and icon file.
    if (expected.isEmpty()) {
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        QVERIFY(MenuItemString(r).size() <= MaxMenuItemStringLength);
        MenuItemRecord back;
        QVERIFY(::ParseItemString(MenuItemString(r), back));
        QCOMPARE(back.Title, r.Title);
        QCOMPARE(back.Command, r.Command);
        QCOMPARE(back.IconFile, r.IconFile);
    } else {
        QVERIFY2(problem.contains(expected), qPrintable(problem));
        // This opening is required of every message, including the one for an entry without a
        // title.
        QVERIFY(problem.startsWith(QStringLiteral("The entry \"")));
    }
}

void TestMenuStore::menuSuffix_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("added");
    QTest::addColumn<QString>("stripped");
    QTest::newRow("plain") << "Tools" << "Tools..." << "Tools";
    QTest::newRow("already there") << "Tools..." << "Tools..." << "Tools";
    // Two dots are not the suffix, so adding gives five dots and stripping changes nothing.
    QTest::newRow("two dots only") << "Tools.." << "Tools....." << "Tools..";
    // Adding leaves text that already ends in the suffix alone, so it can be repeated without
    // harm. Stripping may leave an empty text.
    QTest::newRow("just the suffix") << "..." << "..." << "";
    QTest::newRow("empty") << "" << "..." << "";
}

void TestMenuStore::menuSuffix()
{
    QFETCH(QString, text);
    QTEST(AddMenuSuffix(text), "added");
    QTEST(StripMenuSuffix(text), "stripped");
}

void TestMenuStore::resetFamily()
{
    MenuStore store;
    // Each field starts with a value that differs from its reset value, so a field that the reset
    // forgets would show up below.
    store.MenuRecords[3] = record("Old", "old.exe", "/x", 2, "old.ico", 7);
    // The title of 50 characters is cut to 40. The last argument, true, asks for a submenu and so
    // gives run state -1.
    store.ResetItemRecord(3, QString(50, QLatin1Char('n')), true);
    const MenuItemRecord &r = store.MenuRecords[3];
    QCOMPARE(r.Title, QString(40, QLatin1Char('n')));
    QVERIFY(r.Command.isEmpty() && r.Directory.isEmpty() && r.IconFile.isEmpty());
    QCOMPARE(int(r.RunState), -1);
    QCOMPARE(int(r.IconIndex), 0);

    store.NewItemRecord(0);
    QCOMPARE(store.MenuRecords[0].Title, QStringLiteral("New Item"));
    QCOMPARE(int(store.MenuRecords[0].RunState), 1);
    store.NewMenuRecord(1);
    QCOMPARE(store.MenuRecords[1].Title, QStringLiteral("New Menu"));
    QCOMPARE(int(store.MenuRecords[1].RunState), -1);
    store.BadItemRecord(49);
    QCOMPARE(store.MenuRecords[49].Title, QStringLiteral("*Bad Item*"));
    QCOMPARE(int(store.MenuRecords[49].RunState), 1);
    // Outside the table nothing happens.
    store.BadItemRecord(50);
    // The table has indexes 0 to 49, so 50 and -1 lie just outside it at either end. No value is
    // compared; the test only needs both calls to return.
    store.ResetItemRecord(-1, QStringLiteral("x"), false);
}

// The total is the index of the last entry, not a count: -1 is an empty menu, 0 means one entry
// and 49 means fifty. Missing or unreadable values give -1, and lower numbers are raised to it.
void TestMenuStore::readMenuTotal_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<int>("total");
    QTest::newRow("absent") << QByteArray() << -1;
    QTest::newRow("not a number") << QByteArray("MenuTotal=two") << -1;
    QTest::newRow("empty value") << QByteArray("MenuTotal=") << -1;
    QTest::newRow("below -1") << QByteArray("MenuTotal=-7") << -1;
    QTest::newRow("-1") << QByteArray("MenuTotal=-1") << -1;
    QTest::newRow("0") << QByteArray("MenuTotal=0") << 0;
    QTest::newRow("49") << QByteArray("MenuTotal=49") << 49;
    QTest::newRow("above 50") << QByteArray("MenuTotal=75") << 49;
    // This value cannot be converted, so it counts as unreadable and gives -1. 75 is a valid
    // number that is merely too large, so it is limited to 49.
    QTest::newRow("beyond 32 bits") << QByteArray("MenuTotal=99999999999") << -1;
}

void TestMenuStore::readMenuTotal()
{
    QFETCH(QByteArray, line);
    TestSettings settings("[Menu: Tools]\n" + line + "\n");
    QTEST(ReadMenuTotal(QStringLiteral("Tools")), "total");
}

void TestMenuStore::loadMakesPlaceholdersAndSuffixes()
{
    // Key 1 is missing and entry 3 has only four fields. Both have to become placeholders: if they
    // were skipped, the later rows would move up and a row's position would no longer match its
    // index in MenuRecords.
    TestSettings settings("[Menu: Main Menu]\n"
                          "MenuTotal=3\n"
                          "0=Calculator|CALC.EXE||1|calc.ico|2\n"
                          "2=Tools|||-1|tools.ico|1\n"
                          "3=Calc|CALC.EXE||1\n");
    MenuStore store;
    RecordingSink sink;
    loadLevel(store, sink, RootMenuTitle);
    QCOMPARE(store.MenuTotal, 3);
    // The three dots belong to the row shown for a submenu. The record keeps the plain title, as
    // the round trip test confirms with "Sub".
    QCOMPARE(sink.texts(), QStringList({"Calculator", "*Bad Item*", "Tools...", "*Bad Item*"}));
    QCOMPARE(sink.rows[0].iconFile, QStringLiteral("calc.ico"));
    QCOMPARE(sink.rows[0].iconIndex, 2);
    QCOMPARE(sink.rows[1].kind, MenuRowKind::Item);
    QCOMPARE(sink.rows[2].kind, MenuRowKind::Submenu);
    QCOMPARE(sink.rows[2].iconIndex, 1);
    QCOMPARE(sink.begins, 1);
    QCOMPARE(sink.ends, 1);
    const MenuItemRecord &bad = store.MenuRecords[1];
    QCOMPARE(int(bad.RunState), 1);
    QVERIFY(bad.Command.isEmpty() && bad.IconFile.isEmpty());
    QCOMPARE(store.MenuRecords[3].Title, QStringLiteral("*Bad Item*"));
}

void TestMenuStore::loadReadsAtMostFiftyEntries()
{
    // The total fits in 32 bits, so it is limited to 49 and not rejected. With sixty entries in
    // the file, the load has to stop because of that limit and not because the keys run out.
    QByteArray ini = "[Menu: Big]\nMenuTotal=2000000000\n";
    for (int i = 0; i < 60; ++i)
        ini += QByteArray::number(i) + "=Entry " + QByteArray::number(i) + "|e.exe||1||0\n";
    TestSettings settings(ini);
    MenuStore store;
    RecordingSink sink;
    loadLevel(store, sink, QStringLiteral("Big"));
    QCOMPARE(store.MenuTotal, 49);
    QCOMPARE(sink.rows.size(), qsizetype(MaxMenuEntries));
    QCOMPARE(sink.rows.last().text, QStringLiteral("Entry 49"));
}

void TestMenuStore::saveLoadRoundTrip()
{
    TestSettings settings;
    MenuStore store;
    store.Levels.LevelTitles[1] = QStringLiteral("My Menu");
    // Together the entries use all four run states, -1 to 2, and include a title with outer
    // blanks, a quoted path with a blank in it and the largest icon index, 127.
    const QList<MenuItemRecord> entries = {
        record(" Blank Title ", "\"/opt/my app/run\" -x", "/opt/my app", 0, "/opt/a.ico", 5),
        record("Sub", "", "", -1, "", 0),
        record("Max", "max.exe", "", 2, "", 127),
        record("Normal", "n.exe", "/", 1, "n.exe", 0),
    };
    RecordingSink rows;
    // This level is built by hand and never loaded, so the sink has to be given one row for each
    // record before SaveMenuLevel can use it.
    for (qsizetype i = 0; i < entries.size(); ++i) {
        store.MenuRecords[size_t(i)] = entries[i];
        rows.addRowWithIcon(QString(), entries[i].Title, 0, entries[i].kind());
    }
    // Four entries give a total of 3, the index of the last one.
    store.MenuTotal = int(entries.size()) - 1;
    store.MenuModified = true;
    QVERIFY(store.SaveMenuLevel(rows));
    QVERIFY(!store.MenuModified);
    settings.reopen();

    // A fresh store is loaded, so records left in the first one cannot make the comparison
    // succeed.
    MenuStore back;
    RecordingSink sink;
    loadLevel(back, sink, QStringLiteral("My Menu"));
    QCOMPARE(back.MenuTotal, 3);
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const MenuItemRecord &a = entries[i];
        const MenuItemRecord &b = back.MenuRecords[size_t(i)];
        QCOMPARE(b.Title, a.Title);
        QCOMPARE(b.Command, a.Command);
        QCOMPARE(b.Directory, a.Directory);
        QCOMPARE(b.RunState, a.RunState);
        QCOMPARE(b.IconFile, a.IconFile);
        QCOMPARE(b.IconIndex, a.IconIndex);
    }
    // The stored text is checked as well, because a mistake shared by the reader and the writer
    // would cancel out in the comparison above. The blanks around the title have to be in the
    // file.
    QCOMPARE(settings.ini()->readRaw(QStringLiteral("Menu: My Menu"), QStringLiteral("0"), {}),
             QStringLiteral(" Blank Title |\"/opt/my app/run\" -x|/opt/my app|0|/opt/a.ico|5"));
}

void TestMenuStore::sectionNamesIgnoreCase()
{
    // The section is stored as TOOLS, loaded as tools and looked up as Tools, so each step depends
    // on names being matched without regard to case.
    TestSettings settings("[Menu: TOOLS]\nMenuTotal=0\n0=Old|old.exe||1||0\nStray=kept?\n");
    QCOMPARE(ReadMenuTotal(QStringLiteral("Tools")), 0);
    MenuStore store;
    RecordingSink sink;
    loadLevel(store, sink, QStringLiteral("tools"));
    QCOMPARE(sink.texts(), QStringList({"Old"}));
    store.MenuRecords[0] = record("New", "new.exe", "", 1, "", 0);
    // The test does not set MenuModified, and the entry is written all the same.
    QVERIFY(store.SaveMenuLevel(sink));
    settings.reopen();
    // One section, rewritten whole: the old keys are gone.
    QCOMPARE(settings.ini()->sectionKeys(QStringLiteral("Menu: Tools")),
             QStringList({"MenuTotal", "0"}));
    QCOMPARE(settings.ini()->readString(QStringLiteral("menu: tools"), QStringLiteral("0"), {}),
             QStringLiteral("New|new.exe||1||0"));
    // Counting headers in the file itself would reveal a second section added under another
    // spelling, which a lookup by name could hide.
    QCOMPARE(settings.contents().count("[Menu: "), 1);
}

void TestMenuStore::emptiedLevelKeepsItsSection()
{
    TestSettings settings("[Menu: Tools]\nMenuTotal=1\n0=A|a||1||0\n1=B|b||1||0\n");
    MenuStore store;
    RecordingSink sink;
    loadLevel(store, sink, QStringLiteral("Tools"));
    // The rows and MenuTotal are emptied together, since both describe the size of the level. The
    // saved section then holds only MenuTotal=-1.
    sink.rows.clear();
    store.MenuTotal = -1;
    QVERIFY(store.SaveMenuLevel(sink));
    settings.reopen();
    QCOMPARE(settings.ini()->sectionKeys(QStringLiteral("Menu: Tools")),
             QStringList({"MenuTotal"}));
    QCOMPARE(settings.ini()->readString(QStringLiteral("Menu: Tools"), QStringLiteral("MenuTotal"), {}),
             QStringLiteral("-1"));
}

void TestMenuStore::placeholderKeepsStoredText()
{
    // The extra bar gives seven fields, so this text cannot be parsed.
    const QString damaged = QStringLiteral("Calc|CALC.EXE||1|CALC.EXE|3|x");
    // This is 305 characters with a single bar: too few fields to parse and longer than the writer
    // accepts for an ordinary entry. Key 2 is left out below, which gives three different reasons
    // for a placeholder.
    const QString longText = QStringLiteral("Long|") + QString(300, QLatin1Char('p'));
    TestSettings settings("[Menu: Tools]\nMenuTotal=3\n0=" + damaged.toUtf8()
                          + "\n1=Good|g.exe||1||0\n3=" + longText.toUtf8() + "\n");
    MenuStore store;
    RecordingSink sink;
    loadLevel(store, sink, QStringLiteral("Tools"));
    QCOMPARE(sink.texts(), QStringList({"*Bad Item*", "Good", "*Bad Item*", "*Bad Item*"}));
    // Another entry changes, so the level is saved.
    store.MenuRecords[1].Title = QStringLiteral("Better");
    store.MenuModified = true;
    QVERIFY(store.SaveMenuLevel(sink));
    settings.reopen();
    IniFile *ini = settings.ini();
    const QString section = QStringLiteral("Menu: Tools");
    // The original text comes back unchanged. Writing the placeholder record would have replaced
    // it with "*Bad Item*" and lost what the user had.
    QCOMPARE(ini->readRaw(section, QStringLiteral("0"), {}), damaged);
    QCOMPARE(ini->readRaw(section, QStringLiteral("1"), {}), QStringLiteral("Better|g.exe||1||0"));
    // The missing key stays empty: it reads as the placeholder again.
    QCOMPARE(ini->readRaw(section, QStringLiteral("2"), QStringLiteral("absent")), QString());
    // Over 255 characters and still whole.
    QCOMPARE(ini->readRaw(section, QStringLiteral("3"), {}), longText);
}

void TestMenuStore::editedPlaceholderIsWritten()
{
    TestSettings settings("[Menu: Tools]\nMenuTotal=0\n0=garbage\n");
    MenuStore store;
    RecordingSink sink;
    loadLevel(store, sink, QStringLiteral("Tools"));
    // While the placeholder is untouched, a save keeps the stored text. Changing one field is
    // enough to make it an ordinary entry, which replaces that text and keeps "*Bad Item*" as its
    // title until that is edited too.
    QVERIFY(store.MenuRecords[0].isUntouchedPlaceholder());
    store.MenuRecords[0].Command = QStringLiteral("fixed.exe");
    QVERIFY(store.SaveMenuLevel(sink));
    QCOMPARE(settings.ini()->readRaw(QStringLiteral("Menu: Tools"), QStringLiteral("0"), {}),
             QStringLiteral("*Bad Item*|fixed.exe||1||0"));
}

void TestMenuStore::saveRefusesEntryThatWouldNotReadBack()
{
    const QByteArray ini = "[Menu: Tools]\nMenuTotal=0\n0=A|a.exe||1||0\n";
    TestSettings settings(ini);
    MenuStore store;
    RecordingSink sink;
    loadLevel(store, sink, QStringLiteral("Tools"));
    // The bar would split the command into two fields when read back, so the save has to fail
    // before anything is written.
    store.MenuRecords[0].Command = QStringLiteral("a.exe | more");
    store.MenuModified = true;
    QString error;
    QVERIFY(!store.SaveMenuLevel(sink, &error));
    QVERIFY2(error.contains(QStringLiteral("\"|\"")), qPrintable(error));
    // The flag stays set after a refused save, so the change still counts as unsaved. The file is
    // compared byte for byte to show that not even part of the level was written.
    QVERIFY(store.MenuModified);
    QCOMPARE(settings.contents(), ini);

    // The title of 1 character, 144 + 144 and the 7 characters of bars and digits make 296, over
    // the limit of 255. The command alone is within its own limit, and the new message replaces
    // the one from the first attempt.
    store.MenuRecords[0].Command = QString(144, QLatin1Char('c'));
    store.MenuRecords[0].Directory = QString(144, QLatin1Char('d'));
    QVERIFY(!store.SaveMenuLevel(sink, &error));
    QVERIFY2(error.contains(QStringLiteral("at most 255")), qPrintable(error));
    QCOMPARE(settings.contents(), ini);
}

void TestMenuStore::surplusEntriesSurviveSave()
{
    // Entries 0 to 54 are stored, but only the first fifty fit the table. The store has to carry
    // the other five along, because a save rewrites the whole section and would otherwise drop
    // them.
    QByteArray ini = "[Menu: Big]\nMenuTotal=54\n";
    for (int i = 0; i < 55; ++i)
        ini += QByteArray::number(i) + "=Entry " + QByteArray::number(i) + "|e.exe||1||0\n";
    TestSettings settings(ini);
    MenuStore store;
    RecordingSink sink;
    loadLevel(store, sink, QStringLiteral("Big"));
    QCOMPARE(sink.rows.size(), qsizetype(50));
    store.MenuRecords[0].Title = QStringLiteral("First");
    QVERIFY(store.SaveMenuLevel(sink));
    settings.reopen();
    const QString section = QStringLiteral("Menu: Big");
    // The total written counts the surplus entries too: 54, not the 49 of the loaded part. With 49
    // in the file, entries 50 to 54 would lie beyond the stated end.
    QCOMPARE(settings.ini()->readInteger(section, QStringLiteral("MenuTotal"), 0), 54);
    QCOMPARE(settings.ini()->readString(section, QStringLiteral("0"), {}),
             QStringLiteral("First|e.exe||1||0"));
    QCOMPARE(settings.ini()->readString(section, QStringLiteral("54"), {}),
             QStringLiteral("Entry 54|e.exe||1||0"));

    // Another level saved by the same store does not receive them.
    loadLevel(store, sink, QStringLiteral("Small"));
    store.MenuTotal = -1;
    sink.rows.clear();
    QVERIFY(store.SaveMenuLevel(sink));
    // A surplus kept from "Big" would appear here as additional keys, so loading a level has to
    // replace what the store carried for the one before.
    QCOMPARE(settings.ini()->sectionKeys(QStringLiteral("Menu: Small")), QStringList({"MenuTotal"}));
}

void TestMenuStore::defaultMenu()
{
    TestSettings settings;
    MenuStore::WriteDefaultMenu();
    settings.reopen();
    IniFile *ini = settings.ini();
    // Besides the two menus, the call records in the settings that the menu has been installed.
    QVERIFY(ini->readBool(QStringLiteral("Settings"), QStringLiteral("InstalledMenu"), false));
    const QString root = QStringLiteral("Menu: Main Menu");
    QCOMPARE(ini->readString(root, QStringLiteral("MenuTotal"), {}), QStringLiteral("1"));
    QCOMPARE(ini->readString(root, QStringLiteral("0"), {}),
             QStringLiteral("Program Manager|PROGMAN.EXE||1|PROGMAN.EXE|0"));
    // The title of this submenu is also the name of the section that holds its entries, so
    // "Utilities" here and "Menu: Utilities" below have to match.
    QCOMPARE(ini->readString(root, QStringLiteral("1"), {}), QStringLiteral("Utilities|||-1||0"));
    const QString utilities = QStringLiteral("Menu: Utilities");
    QCOMPARE(ini->readString(utilities, QStringLiteral("MenuTotal"), {}), QStringLiteral("2"));
    QCOMPARE(ini->readString(utilities, QStringLiteral("0"), {}),
             QStringLiteral("File Manager|WINFILE.EXE||1|WINFILE.EXE|0"));
    QCOMPARE(ini->readString(utilities, QStringLiteral("1"), {}),
             QStringLiteral("Calculator|CALC.EXE||1|CALC.EXE|0"));
    QCOMPARE(ini->readString(utilities, QStringLiteral("2"), {}),
             QStringLiteral("Paintbrush|PBRUSH.EXE||1|PBRUSH.EXE|0"));
}

void TestMenuStore::defaultMenuNeverOverwritesAMenu_data()
{
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<QStringList>("rootKeys");
    QTest::addColumn<QStringList>("utilitiesKeys");
    QTest::addColumn<QString>("keptSection"); // a section the user had, and one of its keys
    QTest::addColumn<QString>("keptKey");
    QTest::addColumn<QString>("keptValue");
    const QStringList defaultRoot = {"MenuTotal", "0", "1"};
    const QStringList defaultUtilities = {"MenuTotal", "0", "1", "2"};
    // The user's menu has gaps at keys 1 to 4, and they are not filled with default entries. Each
    // menu is decided separately, so the missing Utilities menu is still written.
    QTest::newRow("own root menu kept whole")
        << QByteArray("[Menu: Main Menu]\nMenuTotal=5\n0=Zero|z.exe||1||0\n5=Mine|mine.exe||1||0\n")
        << QStringList({"MenuTotal", "0", "5"}) << defaultUtilities << "Menu: Main Menu" << "0"
        << "Zero|z.exe||1||0";
    QTest::newRow("own Utilities menu kept, in other case")
        << QByteArray("[Menu: UTILITIES]\nMenuTotal=0\n0=Mine|mine.exe||1||0\n") << defaultRoot
        << QStringList({"MenuTotal", "0"}) << "Menu: Utilities" << "0" << "Mine|mine.exe||1||0";
    // A header alone does not count as a menu. At least one key has to be present for the section
    // to be kept.
    QTest::newRow("section without keys gets the default")
        << QByteArray("[Menu: Main Menu]\n") << defaultRoot << defaultUtilities
        << "Menu: Main Menu" << "MenuTotal" << "1";
}

void TestMenuStore::defaultMenuNeverOverwritesAMenu()
{
    QFETCH(QByteArray, ini);
    QFETCH(QString, keptSection);
    QFETCH(QString, keptKey);
    TestSettings settings(ini);
    MenuStore::WriteDefaultMenu();
    settings.reopen();
    IniFile *file = settings.ini();
    // The mark is set even when one of the user's own menus was kept.
    QVERIFY(file->readBool(QStringLiteral("Settings"), QStringLiteral("InstalledMenu"), false));
    // The lists are compared in order, so this checks where the keys stand as well as which ones
    // exist.
    QTEST(file->sectionKeys(QStringLiteral("Menu: Main Menu")), "rootKeys");
    QTEST(file->sectionKeys(QStringLiteral("Menu: Utilities")), "utilitiesKeys");
    QTEST(file->readRaw(keptSection, keptKey, {}), "keptValue");
}

// Generates main, which runs the slots above. The class is defined in a source file, so the moc
// output has to be included after it.
QTEST_MAIN(TestMenuStore)
#include "tst_menustore.moc"
