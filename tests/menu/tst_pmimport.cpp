// The import of program groups into the launcher menu: item lines, entry texts, the
// groups' titles and order, and the File menu's command through the scripted service.

#include "menu/menufrm.h"
#include "menu/pmimport.h"
#include "platform/inifile.h"
#include "platform/programgroups.h"
#include "platform/screencursor.h"
#include "platform/testing/testservices.h"
#include "desktopfixture.h"
#include "menuwindowfixture.h"
#include "testsettings.h"
#include "common/utils.h"

#include <QApplication>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// Both texts are compared whole with what the scripted dialogs recorded, so a change to the
// wording in the menu form has to be repeated here.
const QString Confirmation =
    QStringLiteral("Load (or reload) Program Manager groups into \"PM Groups\" submenu under \"Main Menu\"?");
const QString Failure = QStringLiteral("Unable to converse with Program Manager.");

// A root with two entries and the default Utilities menu.
const QByteArray BaseIni = "[Settings]\n"
                           "InstalledMenu=1\n"
                           "[Menu: Main Menu]\n"
                           "MenuTotal=1\n"
                           "0=Program Manager|PROGMAN.EXE||1|PROGMAN.EXE|0\n"
                           "1=Utilities|||-1||0\n"
                           "[Menu: Utilities]\n"
                           "MenuTotal=0\n"
                           "0=Calculator|CALC.EXE||1|CALC.EXE|0\n";

// A section as it stands in the file, one key=value a line.
QString sectionText(const IniFile &ini, const QString &section)
{
    // A missing section gives "(none)", so a comparison can tell a menu that was never written
    // from a section that exists but holds no keys, which gives an empty text.
    if (!ini.sectionExists(section))
        return QStringLiteral("(none)");
    QString text;
    // The keys are joined in the order sectionKeys gives them, so a comparison checks the order of
    // the entries as well as their values.
    for (const QString &key : ini.sectionKeys(section))
        text += key + u'=' + ini.readRaw(section, key, QString()) + u'\n';
    return text;
}

// These are the texts as displayed: a submenu's row ends in "...", so the stored title "Utilities"
// is expected here as "Utilities...".
QStringList rowTexts(const TMenufrm &form)
{
    QStringList texts;
    for (int i = 0; i < form.menuList()->count(); ++i)
        texts.append(form.menuList()->item(i)->text());
    return texts;
}

// Builds the shortest usual item line, with directory and icon path empty and all numbers zero:
// itemLine("A", "A.EXE") gives "A","A.EXE",,,0,0,0,0,0. Quotes inside the arguments are not
// doubled, so a title or command that contains one must be written out by hand.
QString itemLine(const QString &title, const QString &command)
{
    return u'"' + title + QStringLiteral("\",\"") + command + QStringLiteral("\",,,0,0,0,0,0");
}

// The header line comes first because the import skips the first line of a reply; without it the
// first item would be lost. The header and each item end in CR LF.
QString groupReply(const QString &group, const QStringList &items)
{
    QString text = u'"' + group + QStringLiteral("\",,") + QString::number(items.size())
        + QStringLiteral(",0\r\n");
    for (const QString &i : items)
        text += i + QStringLiteral("\r\n");
    return text;
}

// Flattens a plan to "name > title" strings. The name is what the group is requested by and stays
// as it was received, while the title is the menu's own and may be trimmed, cut or given " (PM)".
QStringList planText(const QList<ProgmanGroup> &groups)
{
    QStringList out;
    for (const ProgmanGroup &g : groups)
        out.append(g.name + QStringLiteral(" > ") + g.title);
    return out;
}

} // namespace

// The tests work on three levels. The parsing, entry and planning functions are called directly
// with data rows; the File menu's command then runs on a real form against a fake program group
// service that answers from a script and records its calls; the last two tests use the real
// desktop provider instead. The results are read from the settings file, the form's rows and
// records, the dialogs and the list of calls.
class TestPmImport : public QObject, private MenuWindowFixture {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void parseGroupItemLine_data();
    void parseGroupItemLine();
    void groupEntries_data();
    void groupEntries();
    void planGroups_data();
    void planGroups();

    void firstAndSecondImport();
    void refused_data();
    void refused();
    void failures_data();
    void failures();
    void limits();
    void runningBeforeStaysOpen();
    void emptyRootGetsTheEntry();
    void conflictingGroupsKeepOtherMenus();
    void providerAndImportAgree();
    void machineApplications();

private:
    // This is the fixture's own fake, and it stays reachable here while services().programGroups
    // points to another provider.
    FakeProgramGroups &progman() { return m_services->programGroups; }
    // Reads the settings file, not the form's records, so a change to the root shows up here only
    // after SaveLevelIfModified.
    QString section(const QString &title) const
    {
        return sectionText(*m_settings->ini(), MenuSection(title));
    }
};

// Qt Test runs this before each test function and again for each data row, so scripted replies,
// recorded calls and dialogs do not carry over from one row to the next.
void TestPmImport::init()
{
    startServices();
}

void TestPmImport::cleanup()
{
    destroyAll();
}

// Failing rows state the item's fields too. A line whose fields cannot be split leaves the item
// empty, while one with a bad number keeps the texts and the numbers read before it: with the icon
// index "zero", Y is still 20.
void TestPmImport::parseGroupItemLine_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("directory");
    QTest::addColumn<QString>("iconPath");
    QTest::addColumn<int>("y");
    QTest::addColumn<int>("index");

    // The order of the fields is title, command, directory, icon path, X, Y, icon index and then
    // the rest. Here Y is 20 and the index 0; X is not compared.
    QTest::newRow("item line")
        << R"("Clock","CLOCK.EXE",C:\WINDOWS,C:\WINDOWS\CLOCK.EXE,10,20,0,0,0)" << true << "Clock"
        << "CLOCK.EXE" << R"(C:\WINDOWS)" << R"(C:\WINDOWS\CLOCK.EXE)" << 20 << 0;
    QTest::newRow("comma in the command")
        << R"("Copy","XCOPY.EXE a,b /s",C:\DOS,C:\DOS\X.ICO,0,5,2,0,0)" << true << "Copy"
        << "XCOPY.EXE a,b /s" << R"(C:\DOS)" << R"(C:\DOS\X.ICO)" << 5 << 2;
    // Nothing needs to stand after the comma that follows the icon index, but the comma has to be
    // there: the same line without it is refused in the row "no field after the icon index".
    QTest::newRow("empty fields, last one empty") << R"("Notes","NOTEPAD.EXE",,,0,0,3,)" << true
                                                  << "Notes" << "NOTEPAD.EXE" << "" << "" << 0 << 3;
    // Blanks around a quoted field are dropped, but an unquoted field keeps its leading blank, as
    // in " C:\W". Trimming those is left to the step that makes the menu entry.
    QTest::newRow("blanks around the fields")
        << R"( "Clock" , "CLOCK.EXE" , C:\W, C:\W\C.EXE, 10, 20, -1, 0, 0)" << true << "Clock"
        << "CLOCK.EXE" << R"( C:\W)" << R"( C:\W\C.EXE)" << 20 << -1;
    QTest::newRow("no field after the icon index")
        << R"("Clock","CLOCK.EXE",C:\W,C:\W\CLOCK.EXE,10,20,0)" << false << "" << "" << "" << "" << 0 << 0;
    QTest::newRow("ten characters") << R"("A","B",,,)" << false << "" << "" << "" << "" << 0 << 0;
    QTest::newRow("Y not a number")
        << R"("Clock","CLOCK.EXE",C:\W,C:\W\C.EXE,10,x,0,0,0)" << false << "Clock" << "CLOCK.EXE"
        << R"(C:\W)" << R"(C:\W\C.EXE)" << 0 << 0;
    QTest::newRow("icon index not a number")
        << R"("Clock","CLOCK.EXE",C:\W,C:\W\C.EXE,10,20,zero,0,0)" << false << "Clock" << "CLOCK.EXE"
        << R"(C:\W)" << R"(C:\W\C.EXE)" << 20 << 0;
    // 99999999999 is above 2147483647, the largest signed 32-bit number, so the line has to fail
    // and not store a wrapped value.
    QTest::newRow("Y beyond 32 bits")
        << R"("Clock","CLOCK.EXE",,,10,99999999999,0,0,0)" << false << "Clock" << "CLOCK.EXE" << "" << ""
        << 0 << 0;
    QTest::newRow("title not quoted")
        << R"(Clock,CLOCK.EXE,C:\W,C:\W\C.EXE,10,20,0,0,0)" << false << "" << "" << "" << "" << 0 << 0;
    // The quoted directory is there on purpose: a parser that just looked for the next pair of
    // quotes would take C:\W for the command.
    QTest::newRow("command not quoted")
        << R"("Clock",CLOCK.EXE,"C:\W",C:\W\C.EXE,10,20,0,0,0)" << false << "" << "" << "" << "" << 0 << 0;
    // The command's opening quote takes in the rest of the line, so no further fields are found
    // and even the title is not handed out.
    QTest::newRow("unclosed quote")
        << R"("Clock","CLOCK.EXE,C:\W,C:\W\C.EXE,10,20,0,0,0)" << false << "" << "" << "" << "" << 0 << 0;
    // Mended: the title is the whole text between its quotes.
    QTest::newRow("comma in the title") << R"("Tom, Jerry","TJ.EXE",,,0,0,0,0,0)" << true << "Tom, Jerry"
                                        << "TJ.EXE" << "" << "" << 0 << 0;
    // Inside quotes, two quotes in a row stand for one and do not end the field, so the comma in
    // "x, y" still belongs to the command.
    QTest::newRow("doubled quotes")
        << R"("Say ""hi""","ECHO.EXE ""x, y""",,,0,0,0,0,0)" << true << R"(Say "hi")"
        << R"(ECHO.EXE "x, y")" << "" << "" << 0 << 0;
    // Fields of any length are read, each kept to 255 characters.
    const QString longTitle(100000, u't');
    // The title has 100000 characters and the path 300, so both the quoted and the unquoted way of
    // reading have to cut to 255 and still find the fields that follow.
    const QString longPath(300, u'p');
    QTest::newRow("very long fields")
        << u'"' + longTitle + "\",\"RUN.EXE\"," + longPath + ",,0,0,0,0" << true << QString(255, u't')
        << "RUN.EXE" << QString(255, u'p') << "" << 0 << 0;
    // Fields that are normally bare may be quoted as well, which lets a directory or icon path
    // contain a comma; the quoted "3" and "4" are still read as Y and icon index.
    QTest::newRow("quoted bare fields")
        << R"("A","B","C:\My, Dir","C:\i,co.ico","1","3","4","0")" << true << "A" << "B"
        << R"(C:\My, Dir)" << R"(C:\i,co.ico)" << 3 << 4;
}

void TestPmImport::parseGroupItemLine()
{
    QFETCH(QString, line);
    QFETCH(bool, ok);
    ProgmanItem item;
    // The result is compared first, but the fields are checked after a refusal too, because the
    // data rows also fix what a failed call leaves in the item.
    QCOMPARE(ParseGroupItemLine(line, item), ok);
    QTEST(item.Title, "title");
    QTEST(item.Command, "command");
    QTEST(item.Directory, "directory");
    QTEST(item.IconPath, "iconPath");
    // QTEST needs the same type as the data column, which was declared as int, hence the casts.
    QTEST(int(item.Y), "y");
    QTEST(int(item.IconIndex), "index");
}

// An expected entry reads title|command|directory|1|icon path|icon index, the form in which the
// menu section stores a program.
void TestPmImport::groupEntries_data()
{
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QStringList>("entries");

    // The header claims 3 items whatever follows it, so these rows also show that the entries come
    // from the lines themselves and not from that count.
    const QString head = QStringLiteral("\"Main\",C:\\WINDOWS\\MAIN.GRP,3,0\r\n");
    QTest::newRow("an item")
        << head + R"("Clock","CLOCK.EXE",C:\WINDOWS,C:\WINDOWS\CLOCK.EXE,10,20,0,0,0)"
        << QStringList{R"(Clock|CLOCK.EXE|C:\WINDOWS|1|C:\WINDOWS\CLOCK.EXE|0)"};
    // The line would be a good item anywhere else; in first place it is taken for the group's
    // header and gives no entry.
    QTest::newRow("the first line is the group's own")
        << R"("Clock","CLOCK.EXE",C:\WINDOWS,C:\WINDOWS\CLOCK.EXE,10,20,0,0,0)" + QStringLiteral("\r\n")
        << QStringList();
    QTest::newRow("empty reply") << QString() << QStringList();
    // Sorting by character code would put "Apple" and "Zebra" ahead of "apple". Here case is
    // ignored, and as "apple" and "Apple" then compare equal, the one that came first in the reply
    // stays first.
    QTest::newRow("sorted without letter case, ties in reply order")
        << head + itemLine("Zebra", "Z.EXE") + "\r\n" + itemLine("apple", "X.EXE") + "\r\n"
               + itemLine("Apple", "x.exe") + "\r\n" + itemLine("banana", "B.EXE")
        << QStringList{"apple|X.EXE||1||0", "Apple|x.exe||1||0", "banana|B.EXE||1||0", "Zebra|Z.EXE||1||0"};
    QTest::newRow("CR, LF and CR LF end lines")
        << head + itemLine("B", "B.EXE") + "\r" + itemLine("A", "A.EXE") + "\n" + itemLine("C", "C.EXE") + "\r\n"
        << QStringList{"A|A.EXE||1||0", "B|B.EXE||1||0", "C|C.EXE||1||0"};
    // The title is trimmed before it is cut to 40 characters. In the other order the three leading
    // blanks would count and three more letters would be lost.
    QTest::newRow("title trimmed and cut, fields trimmed")
        << head + R"("   A title that goes on and on for more than forty characters  ","  RUN.EXE /x  ", C:\W ,  RUN.ICO ,0,0,5,0,0)"
        << QStringList{R"(A title that goes on and on for more tha|RUN.EXE /x|C:\W|1|RUN.ICO|5)"};
    QTest::newRow("a comma in the title")
        << head + R"("Tom, Jerry","TJ.EXE",,,0,0,0,0,0)" << QStringList{"Tom, Jerry|TJ.EXE||1||0"};
    // Each line but the last has one reason to be left out: a "|" in the title, an empty title, a
    // command of 145 characters, an icon index of 128 or -1, a "|" in the directory. The "|"
    // separates the fields of a stored entry, so it cannot be part of one. Index 127 is still
    // accepted.
    QTest::newRow("entries that cannot be stored are skipped")
        << head + R"("A|B","A.EXE",,,0,0,0,0,0)" + "\r\n" + R"("","E.EXE",,,0,0,0,0,0)" + "\r\n"
               + u'"' + "Long" + "\",\"" + QString(145, 'c') + "\",,,0,0,0,0,0\r\n"
               + R"("Icon","I.EXE",,I.ICO,0,0,128,0,0)" + "\r\n" + R"("Neg","N.EXE",,N.ICO,0,0,-1,0,0)"
               + "\r\n" + R"("Pipe","P.EXE",C:\a|b,,0,0,0,0,0)" + "\r\n" + R"("Good","G.EXE",,G.ICO,0,0,127,0,0)"
        << QStringList{"Good|G.EXE||1|G.ICO|127"};
    // Of the lines after the first only 49 are looked at; one that fails is not made up
    // for by a later one.
    QString many = head;
    QStringList expected;
    for (int i = 0; i < 60; ++i) {
        // Two digits keep the alphabetical order equal to the numeric one; with one digit "Item
        // 10" would sort before "Item 2".
        const QString title = QStringLiteral("Item %1").arg(i, 2, 10, QLatin1Char('0'));
        many += (i == 3 ? QStringLiteral("broken line of text") : itemLine(title, "I.EXE")) + "\r\n";
        // The broken line uses up one of the 49 places, so items 0 to 48 without item 3 are
        // expected: 48 entries, and item 49 does not move up.
        if (i < 49 && i != 3)
            expected.append(title + "|I.EXE||1||0");
    }
    QTest::newRow("49 lines looked at") << many << expected;
}

void TestPmImport::groupEntries()
{
    QFETCH(QString, reply);
    QTEST(ProgmanGroupEntries(reply), "entries");
}

// A group's title must not be that of a menu the import does not own. A title that is taken gets "
// (PM)", and a group whose second title is taken too is left out.
void TestPmImport::planGroups_data()
{
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("plan");

    // "Apple" and "APPLE" are one title when case is ignored, so the first in the reply keeps it
    // and the second becomes "APPLE (PM)".
    QTest::newRow("sorted without letter case, ties in reply order")
        << QByteArray() << QStringList{"zebra", "Apple", "banana", "APPLE"}
        << QStringList{"Apple > Apple", "APPLE > APPLE (PM)", "banana > banana", "zebra > zebra"};
    // The settings are empty here, so "Main Menu" and "PM Groups" count as taken even while no
    // section of that name exists.
    QTest::newRow("titles of the tree's own menus")
        << QByteArray() << QStringList{"Main Menu", "pm groups", "Games"}
        << QStringList{"Games > Games", "Main Menu > Main Menu (PM)", "pm groups > pm groups (PM)"};
    QTest::newRow("existing menu")
        << QByteArray("[Menu: utilities]\nMenuTotal=0\n0=Calc|CALC.EXE||1||0\n")
        << QStringList{"Utilities"} << QStringList{"Utilities > Utilities (PM)"};
    // Games already exists, but PM Groups lists it, which marks it as the work of an earlier
    // import. It may be replaced, so the title needs no " (PM)".
    QTest::newRow("existing menu of an earlier import")
        << QByteArray("[Menu: PM Groups]\nMenuTotal=0\n0=Games|||-1|PROGMAN.EXE|7\n[Menu: Games]\nMenuTotal=-1\n")
        << QStringList{"GAMES"} << QStringList{"GAMES > GAMES"};
    // Utilities is not listed in PM Groups and therefore belongs to the user, while "Utilities
    // (PM)" is listed and is used again. Repeated imports thus arrive at the same title.
    QTest::newRow("renamed in an earlier import")
        << QByteArray("[Menu: PM Groups]\nMenuTotal=0\n0=Utilities (PM)|||-1|PROGMAN.EXE|7\n"
                      "[Menu: Utilities]\nMenuTotal=-1\n[Menu: Utilities (PM)]\nMenuTotal=-1\n")
        << QStringList{"Utilities"} << QStringList{"Utilities > Utilities (PM)"};
    // Both titles exist and neither is listed in PM Groups, so the group is dropped. The other
    // groups are still planned.
    QTest::newRow("no free title")
        << QByteArray("[Menu: Utilities]\nMenuTotal=-1\n[Menu: Utilities (PM)]\nMenuTotal=-1\n")
        << QStringList{"Utilities", "Other"} << QStringList{"Other > Other"};
    // Both long names become the same 40 characters. The second is shortened to 35 before the 5
    // characters of " (PM)" are added, so that it stays within 40 and the suffix is not cut off.
    const QString x40 = QString(40, 'X');
    QTest::newRow("cut to 40 once")
        << QByteArray() << QStringList{x40 + "1", x40 + "2", "  Spaced  "}
        << QStringList{"  Spaced   > Spaced", x40 + "1 > " + x40, x40 + "2 > " + QString(35, 'X') + " (PM)"};
    QTest::newRow("blank and unstorable names")
        << QByteArray() << QStringList{"", "   ", "A|B", "Fine"} << QStringList{"Fine > Fine"};
    // The names are given from G59 down to G00 and the plan holds G00 to G48, which shows that
    // groups are sorted first and limited to 49 afterwards.
    QStringList sixty, first49;
    for (int i = 59; i >= 0; --i)
        sixty.append(QStringLiteral("G%1").arg(i, 2, 10, QLatin1Char('0')));
    for (int i = 0; i < 49; ++i)
        first49.append(QStringLiteral("G%1 > G%1").arg(i, 2, 10, QLatin1Char('0')));
    QTest::newRow("the first 49 in order") << QByteArray() << sixty << first49;
}

void TestPmImport::planGroups()
{
    QFETCH(QByteArray, ini);
    QFETCH(QStringList, names);
    // Planning needs just the settings file, so no form is created and no call to the service is
    // scripted.
    TestSettings settings(ini);
    QTEST(planText(PlanProgmanGroups(names, *settings.ini())), "plan");
}

void TestPmImport::firstAndSecondImport()
{
    TMenufrm &form = create(BaseIni);
    // The replies are keyed by the requested item: "Groups" gives the list of names, and each name
    // gives that group's own lines. Names and items are out of order here so that the sorting
    // shows in the result.
    progman().replies = {
        {"Groups", "Games\r\nAccessories\r\n"},
        {"Accessories",
         groupReply("Accessories", {R"("Clock","CLOCK.EXE",C:\WINDOWS,C:\WINDOWS\CLOCK.EXE,10,20,0,0,0)",
                                    R"("calculator","CALC.EXE",,CALC.EXE,0,0,0,0,0)",
                                    R"("Write","WRITE.EXE a,b",,WRITE.EXE,0,0,1,0,0)"})},
        {"Games", groupReply("Games", {R"("Solitaire","SOL.EXE",,SOL.EXE,0,0,0,0,0)"})},
    };
    form.AddPMGroups1Click();

    QCOMPARE(m_services->dialogs.messages(), QStringList{Confirmation});
    QCOMPARE(m_services->dialogs.asked.first().type, MsgType::Confirmation);
    QCOMPARE(m_services->dialogs.asked.first().buttons, unsigned(mbOK | mbCancel));
    QCOMPARE(m_services->sound.beeps(), 0);
    // The first serverRunning notes whether the server was there before the import. It was not, so
    // it is started, and it is closed once the link is closed. Accessories is requested before
    // Games because the requests follow the sorted plan, not the list.
    QCOMPARE(progman().calls,
             QStringList({"serverRunning", "setLink Progman Progman", "openLink", "start Progman Progman",
                          "request Groups 1000", "request Accessories 1000", "request Games 1000",
                          "closeLink", "serverRunning", "closeServer"}));
    QVERIFY(!progman().running);
    QCOMPARE(screenCursor(), ScreenCursor::Default);

    // The new entry is the root's first row, selected; the root is stored when left.
    QCOMPARE(rowTexts(form), QStringList({"PM Groups...", "Program Manager", "Utilities..."}));
    QCOMPARE(form.menuList()->ItemIndex(), 0);
    // At this point the root's new entry exists only in the form's records, while the submenus are
    // already in the file.
    QVERIFY(form.store().MenuModified);
    QCOMPARE(MenuItemString(form.store().MenuRecords[0]), QStringLiteral("PM Groups|||-1|PROGMAN.EXE|0"));
    // MenuTotal holds the highest index, not the count: 2 stands for three entries, 0 for one and
    // -1 for an empty menu.
    QCOMPARE(form.store().MenuTotal, 2);
    QCOMPARE(section("PM Groups"), QStringLiteral("MenuTotal=1\n"
                                                  "0=Accessories|||-1|PROGMAN.EXE|7\n"
                                                  "1=Games|||-1|PROGMAN.EXE|7\n"));
    QCOMPARE(section("Accessories"), QStringLiteral("MenuTotal=2\n"
                                                    "0=calculator|CALC.EXE||1|CALC.EXE|0\n"
                                                    "1=Clock|CLOCK.EXE|C:\\WINDOWS|1|C:\\WINDOWS\\CLOCK.EXE|0\n"
                                                    "2=Write|WRITE.EXE a,b||1|WRITE.EXE|1\n"));
    QCOMPARE(section("Games"), QStringLiteral("MenuTotal=0\n0=Solitaire|SOL.EXE||1|SOL.EXE|0\n"));
    // The root has to be saved before its section can be compared; until then the file still has
    // the old one.
    QVERIFY(form.SaveLevelIfModified());
    QCOMPARE(section("Main Menu"), QStringLiteral("MenuTotal=2\n"
                                                  "0=PM Groups|||-1|PROGMAN.EXE|0\n"
                                                  "1=Program Manager|PROGMAN.EXE||1|PROGMAN.EXE|0\n"
                                                  "2=Utilities|||-1||0\n"));

    // Again from a submenu, with the entry's title in other letters and Games gone: the
    // entry is found, Games' old menu stays in the file and nothing lists it.
    m_settings->ini()->writeString(MenuSection("Main Menu"), "0", "pm GROUPS|||-1|PROGMAN.EXE|0");
    // The old form is destroyed first. Assigning straight away would build the new form while the
    // old one still exists.
    m_form.reset();
    m_form = std::make_unique<TMenufrm>();
    TMenufrm &again = *m_form;
    // Row 2 is Utilities. Running it opens the submenu at level 2, so the import has to find its
    // way back to the root by itself.
    again.menuList()->setItemIndex(2);
    again.Run1Click();
    QCOMPARE(again.currentLevel(), 2);
    // The recorded calls are cleared so that the count of closeServer below covers this second
    // import alone; the replies for Accessories remain from the first.
    progman().calls.clear();
    progman().replies["Groups"] = "Accessories\r\nNew\r\n";
    progman().replies["New"] = groupReply("New", {itemLine("Fresh", "FRESH.EXE")});
    again.AddPMGroups1Click();
    QCOMPARE(again.currentLevel(), 1);
    // There are still three rows: the title is matched without regard to case, so no second entry
    // is inserted and the user's spelling stays.
    QCOMPARE(rowTexts(again), QStringList({"pm GROUPS...", "Program Manager", "Utilities..."}));
    QCOMPARE(again.menuList()->ItemIndex(), 0);
    QCOMPARE(section("PM Groups"), QStringLiteral("MenuTotal=1\n"
                                                  "0=Accessories|||-1|PROGMAN.EXE|7\n"
                                                  "1=New|||-1|PROGMAN.EXE|7\n"));
    QCOMPARE(section("New"), QStringLiteral("MenuTotal=0\n0=Fresh|FRESH.EXE||1||0\n"));
    QCOMPARE(section("Games"), QStringLiteral("MenuTotal=0\n0=Solitaire|SOL.EXE||1|SOL.EXE|0\n"));
    QCOMPARE(progman().calls.count("closeServer"), 1);
}

void TestPmImport::refused_data()
{
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QStringList>("messages");

    QTest::newRow("cancelled") << BaseIni << int(mrCancel) << QStringList{Confirmation};
    // Indexes 0 to 49 make 50 entries, hence MenuTotal=49, and leave no room for the PM Groups
    // entry.
    QByteArray full = "[Settings]\nInstalledMenu=1\n[Menu: Main Menu]\nMenuTotal=49\n";
    for (int i = 0; i < 50; ++i)
        full += QByteArray::number(i) + "=E" + QByteArray::number(i) + "|e.exe||1||0\n";
    QTest::newRow("full root") << full << int(mrOk)
                               << QStringList{Confirmation, "Already have maximum items here."};
}

// A refusal leaves no trace: no call to the service, not even serverRunning, no change to the rows
// and not a byte changed in the file. The full root is reported only after the user has confirmed.
void TestPmImport::refused()
{
    QFETCH(QByteArray, ini);
    QFETCH(int, answer);
    TMenufrm &form = create(ini);
    const QStringList rows = rowTexts(form);
    const QByteArray before = m_settings->contents();
    m_services->dialogs.messageAnswers = {answer};
    form.AddPMGroups1Click();
    QTEST(m_services->dialogs.messages(), "messages");
    QCOMPARE(rowTexts(form), rows);
    QVERIFY(!form.store().MenuModified);
    QVERIFY(progman().calls.isEmpty());
    QCOMPARE(m_settings->contents(), before);
    QCOMPARE(screenCursor(), ScreenCursor::Default);
}

void TestPmImport::failures_data()
{
    QTest::addColumn<bool>("refuseSetLink");
    QTest::addColumn<bool>("refuseLink");
    QTest::addColumn<QStringList>("failing");
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<bool>("warned");
    QTest::addColumn<QString>("pmGroups");
    QTest::addColumn<QString>("games");

    // These are the sections an earlier import left behind. A row that expects them back unchanged
    // shows that the failure came before anything was written.
    const QString oldGroups = QStringLiteral("MenuTotal=0\n0=Games|||-1|PROGMAN.EXE|7\n");
    const QString oldGames = QStringLiteral("MenuTotal=0\n0=Old|OLD.EXE||1||0\n");
    QTest::newRow("link cannot be set")
        << true << false << QStringList() << QStringList{"serverRunning", "setLink Progman Progman"}
        << true << oldGroups << oldGames;
    QTest::newRow("no link")
        << false << true << QStringList()
        << QStringList{"serverRunning", "setLink Progman Progman", "openLink", "start Progman Progman", "closeLink"}
        << true << oldGroups << oldGames;
    // Mended: the menus of the earlier import stay as they were.
    QTest::newRow("the group list fails")
        << false << false << QStringList{"Groups"}
        << QStringList{"serverRunning", "setLink Progman Progman", "openLink", "start Progman Progman",
                       "request Groups 1000", "closeLink", "serverRunning", "closeServer"}
        << true << oldGroups << oldGames;
    // Mended: a group's menu is replaced only by a reply.
    QTest::newRow("a group's request fails")
        << false << false << QStringList{"Games"}
        << QStringList{"serverRunning", "setLink Progman Progman", "openLink", "start Progman Progman",
                       "request Groups 1000", "request Games 1000", "request News 1000", "closeLink",
                       "serverRunning", "closeServer"}
        << false << QStringLiteral("MenuTotal=1\n0=Games|||-1|PROGMAN.EXE|7\n1=News|||-1|PROGMAN.EXE|7\n")
        << oldGames;
}

void TestPmImport::failures()
{
    // The columns calls, pmGroups and games are not fetched because QTEST looks them up by name
    // itself.
    QFETCH(bool, refuseSetLink);
    QFETCH(bool, refuseLink);
    QFETCH(QStringList, failing);
    QFETCH(bool, warned);
    // An earlier import whose root entry the user has deleted.
    TMenufrm &form = create(BaseIni + "[Menu: PM Groups]\nMenuTotal=0\n0=Games|||-1|PROGMAN.EXE|7\n"
                                      "[Menu: Games]\nMenuTotal=0\n0=Old|OLD.EXE||1||0\n");
    progman().refuseSetLink = refuseSetLink;
    progman().refuseLink = refuseLink;
    progman().failing = failing;
    // Games has a new reply in the script even in the row where its request fails, so finding the
    // old menu afterwards shows that the failure was respected. As PM Groups lists Games, it also
    // keeps its title without " (PM)".
    progman().replies = {{"Groups", "News\r\nGames\r\n"},
                         {"Games", groupReply("Games", {itemLine("New", "NEW.EXE")})},
                         {"News", groupReply("News", {itemLine("Paper", "PAPER.EXE")})}};
    form.AddPMGroups1Click();

    QTEST(progman().calls, "calls");
    const QStringList messages = warned ? QStringList{Confirmation, Failure} : QStringList{Confirmation};
    QCOMPARE(m_services->dialogs.messages(), messages);
    if (warned)
        QCOMPARE(m_services->dialogs.asked.last().type, MsgType::Warning);
    // The beep goes with the warning. A single group that fails gives neither, and the import
    // carries on with the next group.
    QCOMPARE(m_services->sound.beeps(), warned ? 1 : 0);
    QCOMPARE(screenCursor(), ScreenCursor::Default);
    // The inserted entry stays in every case.
    QCOMPARE(rowTexts(form), QStringList({"PM Groups...", "Program Manager", "Utilities..."}));
    QCOMPARE(form.menuList()->ItemIndex(), 0);
    QTEST(section("PM Groups"), "pmGroups");
    QTEST(section("Games"), "games");
    // In the warned rows no group menu is written, so News must not exist. When only Games fails,
    // News is still stored.
    QCOMPARE(section("News"), warned ? QStringLiteral("(none)") : QStringLiteral("MenuTotal=0\n0=Paper|PAPER.EXE||1||0\n"));
    QCOMPARE(section("Utilities"), QStringLiteral("MenuTotal=0\n0=Calculator|CALC.EXE||1|CALC.EXE|0\n"));
}

void TestPmImport::limits()
{
    TMenufrm &form = create(BaseIni);
    QString groups;
    // Groups and items both arrive in falling order, which separates two rules: groups are sorted
    // and then limited, leaving G00 to G48, while items are limited and then sorted.
    for (int i = 59; i >= 0; --i)
        groups += QStringLiteral("G%1\r\n").arg(i, 2, 10, QLatin1Char('0'));
    QStringList items;
    for (int i = 59; i >= 0; --i)
        items.append(itemLine(QStringLiteral("Item %1").arg(i, 2, 10, QLatin1Char('0')), "I.EXE"));
    progman().replies = {{"Groups", groups}, {"G00", groupReply("G00", items)}};
    form.AddPMGroups1Click();

    const IniFile &ini = *m_settings->ini();
    // 48 is the highest index, so 49 groups are stored, and key 49 would be the fiftieth.
    QCOMPARE(ini.readInteger(MenuSection("PM Groups"), "MenuTotal", 0), 48);
    QCOMPARE(ini.readString(MenuSection("PM Groups"), "0", QString()), QStringLiteral("G00|||-1|PROGMAN.EXE|7"));
    QCOMPARE(ini.readString(MenuSection("PM Groups"), "48", QString()), QStringLiteral("G48|||-1|PROGMAN.EXE|7"));
    QVERIFY(!ini.valueExists(MenuSection("PM Groups"), "49"));
    QCOMPARE(progman().calls.count(QStringLiteral("request G48 1000")), 1);
    // A group beyond the limit is not even requested.
    QCOMPARE(progman().calls.count(QStringLiteral("request G49 1000")), 0);
    // The first 49 item lines of the reply (59 down to 11), sorted.
    QCOMPARE(ini.readInteger(MenuSection("G00"), "MenuTotal", 0), 48);
    QCOMPARE(ini.readString(MenuSection("G00"), "0", QString()), QStringLiteral("Item 11|I.EXE||1||0"));
    QCOMPARE(ini.readString(MenuSection("G00"), "48", QString()), QStringLiteral("Item 59|I.EXE||1||0"));
    QVERIFY(!ini.valueExists(MenuSection("G00"), "49"));
    // The work lists hold what was written, in that order.
    auto *grps = form.findChild<QListWidget *>(QStringLiteral("grps"));
    QCOMPARE(grps->count(), 49);
    QCOMPARE(grps->item(0)->text(), QStringLiteral("G00"));
}

// A server that was running before the import belongs to the user: it is neither started nor
// closed, and since nothing has to be closed, the second serverRunning is not made either.
void TestPmImport::runningBeforeStaysOpen()
{
    TMenufrm &form = create(BaseIni);
    progman().running = true;
    progman().replies = {{"Groups", "Main\r\n"}, {"Main", groupReply("Main", {itemLine("A", "A.EXE")})}};
    form.AddPMGroups1Click();
    QCOMPARE(progman().calls, QStringList({"serverRunning", "setLink Progman Progman", "openLink",
                                           "request Groups 1000", "request Main 1000", "closeLink"}));
    QVERIFY(progman().running);
    QCOMPARE(section("Main"), QStringLiteral("MenuTotal=0\n0=A|A.EXE||1||0\n"));
}

// A list without groups counts as a success. PM Groups is written as an empty menu with
// MenuTotal=-1 and there is no beep. The root, which had no row to insert before, gets its first
// entry at index 0.
void TestPmImport::emptyRootGetsTheEntry()
{
    TMenufrm &form = create("[Settings]\nInstalledMenu=1\n");
    QCOMPARE(form.menuList()->ItemIndex(), -1);
    progman().replies = {{"Groups", QString()}};
    form.AddPMGroups1Click();
    QCOMPARE(rowTexts(form), QStringList{"PM Groups..."});
    QCOMPARE(form.menuList()->ItemIndex(), 0);
    QCOMPARE(form.store().MenuTotal, 0);
    QCOMPARE(section("PM Groups"), QStringLiteral("MenuTotal=-1\n"));
    QCOMPARE(m_services->sound.beeps(), 0);
}

// Under their plain names these groups would overwrite the root, the user's Utilities and the very
// list being written. All three get " (PM)", and the existing menus keep their contents.
void TestPmImport::conflictingGroupsKeepOtherMenus()
{
    TMenufrm &form = create(BaseIni);
    progman().replies = {
        {"Groups", "Main Menu\r\nUtilities\r\nPM Groups\r\n"},
        {"Main Menu", groupReply("Main Menu", {itemLine("M", "M.EXE")})},
        {"Utilities", groupReply("Utilities", {itemLine("U", "U.EXE")})},
        {"PM Groups", groupReply("PM Groups", {itemLine("P", "P.EXE")})},
    };
    form.AddPMGroups1Click();
    QVERIFY(form.SaveLevelIfModified());
    QCOMPARE(section("PM Groups"), QStringLiteral("MenuTotal=2\n"
                                                  "0=Main Menu (PM)|||-1|PROGMAN.EXE|7\n"
                                                  "1=PM Groups (PM)|||-1|PROGMAN.EXE|7\n"
                                                  "2=Utilities (PM)|||-1|PROGMAN.EXE|7\n"));
    QCOMPARE(section("Main Menu (PM)"), QStringLiteral("MenuTotal=0\n0=M|M.EXE||1||0\n"));
    QCOMPARE(section("Utilities (PM)"), QStringLiteral("MenuTotal=0\n0=U|U.EXE||1||0\n"));
    QCOMPARE(section("PM Groups (PM)"), QStringLiteral("MenuTotal=0\n0=P|P.EXE||1||0\n"));
    QCOMPARE(section("Utilities"), QStringLiteral("MenuTotal=0\n0=Calculator|CALC.EXE||1|CALC.EXE|0\n"));
    QCOMPARE(section("Main Menu"), QStringLiteral("MenuTotal=2\n"
                                                  "0=PM Groups|||-1|PROGMAN.EXE|0\n"
                                                  "1=Program Manager|PROGMAN.EXE||1|PROGMAN.EXE|0\n"
                                                  "2=Utilities|||-1||0\n"));
}

// Runs the import on the replies of the real provider, so that what one side writes the other can
// read: commas and quotes have to come through the quoting and the parsing unchanged.
void TestPmImport::providerAndImportAgree()
{
    DesktopFixture fx;
    // top.desktop asks for a terminal, and the command expected for it begins with this xterm's
    // path.
    fx.addProgram(QStringLiteral("xterm"));
    auto entry = [&](const char *file, const QByteArray &keys) {
        DesktopFixture::write(fx.homeApps() + '/' + file, "[Desktop Entry]\nType=Application\n" + keys);
    };
    // The commas in name, command and path must not split fields. The %U is gone from the stored
    // command, and the icon name is resolved to the theme's file.
    entry("tj.desktop", "Name=Tom, Jerry\nExec=tj --mode=a,b %U\nPath=/srv/a,b\nIcon=alpha\nCategories=Game;\n");
    entry("say.desktop", "Name=Say \"hi\"\nExec=\"/opt/my app/say\" \"two words\"\nCategories=Game;\n");
    entry("top.desktop", "Name= Top \nExec=top\nTerminal=true\nCategories=System;\n");
    // A name with "|" cannot be stored, so this program is missing from the Game menu expected
    // below.
    entry("pipe.desktop", "Name=A|B\nExec=ab\nCategories=Game;\n");
    DesktopProgramGroups real;
    services().programGroups = &real;
    // Puts the fake back in the destructor because a failed QCOMPARE returns from the function at
    // once. It is declared after the real provider and so destroyed before it, which means the
    // global pointer is not left on a dead object.
    struct ServiceBack {
        ProgramGroups *fake;
        ~ServiceBack() { services().programGroups = fake; }
    } back{&progman()};

    TMenufrm &form = create(BaseIni);
    form.AddPMGroups1Click();
    QCOMPARE(m_services->dialogs.messages(), QStringList{Confirmation});
    QCOMPARE(section("PM Groups"), QStringLiteral("MenuTotal=1\n"
                                                  "0=Game|||-1|PROGMAN.EXE|7\n"
                                                  "1=System|||-1|PROGMAN.EXE|7\n"));
    QCOMPARE(section("Game"), QStringLiteral("MenuTotal=1\n"
                                             "0=Say \"hi\"|\"/opt/my app/say\" \"two words\"||1||0\n"
                                             "1=Tom, Jerry|tj --mode=a,b|/srv/a,b|1|%1|0\n")
                                  .arg(fx.themeIcon("alpha.png")));
    QCOMPARE(section("System"), QStringLiteral("MenuTotal=0\n0=Top|%1/xterm -e top||1||0\n").arg(fx.bin()));
    QCOMPARE(real.programCount(), 0); // freed with the link
}

// Checks the provider against whatever programs are installed here. The contents are unknown, so
// the test asks only that each line parses and gives an entry that can be stored.
void TestPmImport::machineApplications()
{
    if (!QFileInfo(QStringLiteral("/usr/share/applications")).isDir())
        QSKIP("no /usr/share/applications here");
    // The machine's own folders, none of the user's.
    struct EnvironmentBack {
        // The optional separates a variable that was not set from one that was set but empty, so
        // the destructor can remove the first and restore the second.
        QList<std::pair<const char *, std::optional<QByteArray>>> saved;
        ~EnvironmentBack()
        {
            for (const auto &[name, value] : saved) {
                if (value)
                    qputenv(name, *value);
                else
                    qunsetenv(name);
            }
        }
    } back;
    // The values are saved before the first qputenv; afterwards the old ones could no longer be
    // read.
    for (const char *name : {"XDG_DATA_HOME", "XDG_DATA_DIRS"})
        back.saved.append({name, qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt});
    // An empty folder stands in for the user's data home, so the user's own entries do not affect
    // the result.
    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", home.path().toLocal8Bit());
    qputenv("XDG_DATA_DIRS", "/usr/share");

    DesktopProgramGroups real;
    QVERIFY(real.setLink(ProgmanService, ProgmanService));
    QVERIFY(real.openLink());
    const std::optional<QString> list = real.requestData(QStringLiteral("Groups"), 1000);
    QVERIFY(list);
    int lines = 0;
    for (const QString &group : SplitLines(*list)) {
        const std::optional<QString> reply = real.requestData(group, 1000);
        QVERIFY2(reply, qPrintable(group));
        QStringList itemLines = SplitLines(*reply);
        // Even a group without programs must send its header line, and the removeFirst that
        // follows needs at least one line.
        QVERIFY(!itemLines.isEmpty());
        itemLines.removeFirst();
        for (const QString &line : std::as_const(itemLines)) {
            ProgmanItem item;
            QVERIFY2(ParseGroupItemLine(line, item), qPrintable(line));
            // An empty text means that the item cannot be stored. The import would skip such a
            // line silently, so here it counts as a failure and the line is printed.
            QVERIFY2(!ProgmanItemEntry(item).isEmpty(), qPrintable(line));
            ++lines;
        }
    }
    real.closeLink();
    qInfo("%d program lines over %d groups", lines, int(SplitLines(*list).size()));
}

// Supplies main() with the application object that the widgets need. The moc file is included
// after it because the class with Q_OBJECT is declared in this source file and not in a header.
QTEST_MAIN(TestPmImport)
#include "tst_pmimport.moc"
