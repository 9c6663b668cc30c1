// The launcher menu's window: rows and pictures, navigation, opening entries, options.

#include "menu/menufrm.h"
#include "menu/menurows.h"
#include "menu/menurules.h"
#include "platform/iconsource.h"
#include "platform/inifile.h"
#include "platform/testing/testservices.h"
#include "common/globals.h"
#include "common/modulefonts.h"
#include "menuwindowfixture.h"
#include "testsettings.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <memory>

namespace {

// A tree four levels deep; the root's last entry opens the root again.
const QByteArray TreeIni = "[Settings]\n"
                           "InstalledMenu=1\n"
                           "[Menu: Main Menu]\n"
                           "MenuTotal=4\n"
                           "0=Zero|zero.exe||1||0\n"
                           "1=One|one.exe||0||0\n"
                           "2=Two|two.exe|/tmp|2||0\n"
                           "3=Level2|||-1||0\n"
                           "4=Main Menu|||-1||0\n"
                           "[Menu: Level2]\n"
                           "MenuTotal=1\n"
                           "0=A|a.exe||1||0\n"
                           "1=Level3|||-1||0\n"
                           "[Menu: Level3]\n"
                           "MenuTotal=0\n"
                           "0=Level4|||-1||0\n"
                           "[Menu: Level4]\n"
                           "MenuTotal=0\n"
                           "0=Leaf|leaf.exe||1||0\n";

// Gives the row texts in display order. Submenu rows carry a trailing "..." that is not part of
// the stored title, so the expected lists below say "Level3..." where the settings say "Level3".
QStringList rowTexts(const TMenufrm &form)
{
    QStringList texts;
    for (int i = 0; i < form.menuList()->count(); ++i)
        texts.append(form.menuList()->item(i)->text());
    return texts;
}

// The result is -1 when no row is selected; listPopupSelectsRowUnderMouse() checks for exactly
// that value.
int selectedRow(const TMenufrm &form)
{
    return form.menuList()->ItemIndex();
}

// Finds the button by its object name, so the strings in the tests must match the names the window
// sets. findChild() yields null for an unknown name, and the callers use the result without
// checking it.
QToolButton *button(TMenufrm &form, const char *name)
{
    return form.findChild<QToolButton *>(QLatin1String(name));
}

// Same lookup as button(), for menu items. Only shortcutsReachTheirItems() checks the pointer
// first, because there the name comes from a data row.
QAction *action(TMenufrm &form, const char *name)
{
    return form.findChild<QAction *>(QLatin1String(name));
}

QString panelText(TMenufrm &form)
{
    return form.findChild<QLabel *>(QStringLiteral("Panel1"))->text();
}

// Opens a row by calling the handler directly, with no mouse or key event, so the window need not
// be visible. The row counts within the level shown at that moment: 3, 1, 0 from the root leads to
// Level2, Level3 and Level4.
void openRow(TMenufrm &form, int row)
{
    form.menuList()->setItemIndex(row);
    form.Run1Click();
}

// Brings both sides of a comparison to one pixel format, since QImage treats images of different
// formats as unequal even when they look the same.
QImage imageOf(const QPixmap &pm)
{
    return pm.toImage().convertToFormat(QImage::Format_ARGB32);
}

// Point inside a row of the list: over its picture or over its title.
QPoint rowPoint(const TMenufrm &form, int row, int x)
{
    // The rectangle is in viewport coordinates, so the point must be sent to the list's viewport
    // or mapped from there, not sent to the list itself.
    const QRect r = form.menuList()->visualItemRect(form.menuList()->item(row));
    return QPoint(x, r.center().y());
}

} // namespace

// Qt Test runs the private slots in the order of declaration and feeds each test from the function
// of the same name ending in _data, where there is one. QObject has to remain the first base
// class, as moc demands. The fixture supplies create(), m_services, m_settings and m_form.
class TestMenufrm : public QObject, private MenuWindowFixture {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void firstRunShowsDefaultMenu();
    void defaultMenuNeverOverwritesExisting();
    void captionHelpAndGlobal();
    void desktopFontLeavesStoredFont_data();
    void desktopFontLeavesStoredFont();
    void openAndBackRemembersRow();
    void shiftBackGoesToRoot();
    void backAtRootBeeps();
    void maximumLevel();
    void homeMenu_data();
    void homeMenu();
    void enablingRules_data();
    void enablingRules();
    void newDisabledWithoutSelection();
    void statusLine_data();
    void statusLine();
    void runStateToShowCommand_data();
    void runStateToShowCommand();
    void closeOnUseHidesBeforeStart();
    void openWithoutSelectionBeeps();
    void fontClamp_data();
    void fontClamp();
    void smallIconsClampStoredFont();
    void setFontUsesModeLimits();
    void rowGeometry_data();
    void rowGeometry();
    void rowPictures();
    void pictureClickOpensTitleClickSelects_data();
    void pictureClickOpensTitleClickSelects();
    void pictureDoubleClick_data();
    void pictureDoubleClick();
    void keys();
    void listPopupSelectsRowUnderMouse();
    void shortcutsReachTheirItems_data();
    void shortcutsReachTheirItems();
    void optionsAreWrittenAtOnce();
    void showOnStartupShowsWindow();
    void positionRestoredAndSaved();
    void modifiedLevelSavedWhenLeftAndAtClose();
    void closeTimeWriteFailureReportedOnce();

private:
};

// Qt Test calls this before each test function and again for each data row. Tests compare absolute
// counts, such as exactly one beep or one recorded start, so they depend on services that carry
// nothing over from an earlier run.
void TestMenufrm::init()
{
    startServices();
}

// Runs after a failed test too. A failing QVERIFY or QCOMPARE returns from the test at once, so
// teardown belongs here and not at the end of a test body.
void TestMenufrm::cleanup()
{
    destroyAll();
}

// With empty settings the window writes the default menu and sets InstalledMenu, the flag that the
// next test shows to be decisive on later runs.
void TestMenufrm::firstRunShowsDefaultMenu()
{
    TMenufrm &form = create(QByteArray());
    QCOMPARE(rowTexts(form), QStringList({"Program Manager", "Utilities..."}));
    QCOMPARE(selectedRow(form), 0);
    // The fallback is false, so a missing key fails here just as a stored 0 does.
    QVERIFY(m_settings->ini()->readBool(QStringLiteral("Settings"), QStringLiteral("InstalledMenu"), false));
    openRow(form, 1);
    QCOMPARE(form.currentLevel(), 2);
    QCOMPARE(rowTexts(form), QStringList({"File Manager", "Calculator", "Paintbrush"}));
}

void TestMenufrm::defaultMenuNeverOverwritesExisting()
{
    // Installed: the user's own menu stays as it is, and no Utilities menu appears.
    TMenufrm &form = create("[Settings]\nInstalledMenu=1\n[Menu: Main Menu]\nMenuTotal=0\n"
                            "0=Mine|mine.exe||1||0\n");
    QCOMPARE(rowTexts(form), QStringList({"Mine"}));
    // The default menu brings a Utilities submenu with it, so the absence of that section shows
    // that no part of the default was written beside the user's entry.
    QVERIFY(!m_settings->ini()->sectionExists(QStringLiteral("Menu: Utilities")));

    // Installed and the menu emptied: still not written again.
    TMenufrm &empty = create("[Settings]\nInstalledMenu=1\n");
    QCOMPARE(empty.menuList()->count(), 0);
    // The flag alone decides. A missing main menu section with InstalledMenu=1 gives an empty list
    // and is not taken for a first run.
    QVERIFY(!m_settings->ini()->sectionExists(QStringLiteral("Menu: Main Menu")));
}

void TestMenufrm::captionHelpAndGlobal()
{
    TMenufrm &form = create(TreeIni);
    QCOMPARE(form.windowTitle(), QStringLiteral("Vantoro Menu"));
    // Creating the window also registers it in two globals, which other code can use to reach it.
    // Both have to be cleared when it is destroyed, or they would point at a dead window.
    QCOMPARE(Menufrm, &form);
    QCOMPARE(ModuleWindows[modMenu], static_cast<QWidget *>(&form));
    // Sizeable with a system menu and a maximize box, but no minimize box.
    const Qt::WindowFlags flags = form.windowFlags();
    QVERIFY(flags & Qt::WindowSystemMenuHint);
    QVERIFY(flags & Qt::WindowMaximizeButtonHint);
    QVERIFY(!(flags & Qt::WindowMinimizeButtonHint));
    form.Help1Click();
    QCOMPARE(m_services->help.topics, QList<int>({30}));
    // Destroys the window, so the reference form must not be used from here on; only the globals
    // are looked at.
    m_form.reset();
    QCOMPARE(Menufrm, nullptr);
    QCOMPARE(ModuleWindows[modMenu], nullptr);
}

// Each desktop size lies outside the range of its mode: 20 is above 18 for normal icons, 16 is
// above 14 for small pictures, and 6 is below 8. If the desktop font slipped into the menu's font
// handling, the clamped size would differ from the stored 10 and be noticed.
void TestMenufrm::desktopFontLeavesStoredFont_data()
{
    QTest::addColumn<int>("desktopSize");
    QTest::addColumn<bool>("icons");
    QTest::newRow("large desktop font, normal icons") << 20 << true;
    QTest::newRow("large desktop font, small pictures") << 16 << false;
    QTest::newRow("tiny desktop font") << 6 << true;
}

void TestMenufrm::desktopFontLeavesStoredFont()
{
    // Whatever size the desktop's own font has, creating the window neither rewrites the
    // menu's stored font nor shows another one.
    QFETCH(int, desktopSize);
    QFETCH(bool, icons);
    const QFont desktop = QApplication::font();
    QFont big = desktop;
    big.setPointSize(desktopSize);
    QApplication::setFont(big);
    // TreeIni ends without a [Menu] section, so tests append their own with the options they need.
    // Here FontStyle=2 stands for italic, which the last check confirms on the list.
    TMenufrm &form = create(TreeIni + "[Menu]\nIcons=" + (icons ? "1" : "0")
                            + "\nFontName=Arial\nFontSize=10\nFontStyle=2\n");
    // The application font is shared by the whole process. It goes back before the first QCOMPARE,
    // because a failed check would return early and leave the altered font to the following tests.
    QApplication::setFont(desktop);
    IniFile *ini = m_settings->ini();
    QCOMPARE(ini->readString(QStringLiteral("Menu"), QStringLiteral("FontName"), {}), QStringLiteral("Arial"));
    QCOMPARE(ini->readInteger(QStringLiteral("Menu"), QStringLiteral("FontSize"), 0), 10);
    QCOMPARE(ini->readInteger(QStringLiteral("Menu"), QStringLiteral("FontStyle"), 0), 2);
    QCOMPARE(form.menuList()->font().pointSize(), 10);
    QVERIFY(form.menuList()->font().italic());
}

// A newly opened level starts at row 0, while going back selects the row from which the level was
// opened, here row 3. The sbStart button is the way back and is enabled only below the root in
// this walk.
void TestMenufrm::openAndBackRemembersRow()
{
    TMenufrm &form = create(TreeIni);
    openRow(form, 3);
    QCOMPARE(form.currentLevel(), 2);
    QCOMPARE(form.currentTitle(), QStringLiteral("Level2"));
    QCOMPARE(rowTexts(form), QStringList({"A", "Level3..."}));
    QCOMPARE(selectedRow(form), 0);
    QVERIFY(button(form, "sbStart")->isEnabled());

    form.GoBack();
    QCOMPARE(form.currentLevel(), 1);
    QCOMPARE(selectedRow(form), 3);
    QVERIFY(!button(form, "sbStart")->isEnabled());
}

void TestMenufrm::shiftBackGoesToRoot()
{
    TMenufrm &form = create(TreeIni);
    // The Shift state reaches the window only through a real click on the button, so unlike most
    // navigation tests this one has to show the window first.
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // Level2 is opened from row 3, Level3 from row 1 and Level4 from row 0, which makes four
    // levels counting the root.
    openRow(form, 3);
    openRow(form, 1);
    openRow(form, 0);
    QCOMPARE(form.currentLevel(), 4);
    QCOMPARE(form.currentTitle(), QStringLiteral("Level4"));

    QTest::mouseClick(button(form, "sbStart"), Qt::LeftButton, Qt::ShiftModifier);
    QCOMPARE(form.currentLevel(), 1);
    // The jump to the root does not restore the row remembered there. The walk left the root from
    // row 3, yet row 0 is selected.
    QCOMPARE(selectedRow(form), 0);
    QCOMPARE(rowTexts(form).size(), 5);

    // Without Shift the button goes back one level.
    openRow(form, 3);
    openRow(form, 1);
    QTest::mouseClick(button(form, "sbStart"), Qt::LeftButton);
    QCOMPARE(form.currentLevel(), 2);
    // This time two openings led to level 3, and one step back lands on Level2 with row 1, the
    // entry that had opened Level3.
    QCOMPARE(selectedRow(form), 1);
}

// The menu command beeps at the root and leaves the level alone. The "-" key behaves differently
// there: keys() expects it to stay silent.
void TestMenufrm::backAtRootBeeps()
{
    TMenufrm &form = create(TreeIni);
    form.PreviousMenu1Click();
    QCOMPARE(m_services->sound.beeps(), 1);
    QCOMPARE(form.currentLevel(), 1);
}

void TestMenufrm::maximumLevel()
{
    TMenufrm &form = create(TreeIni);
    // Row 4 of the root opens the root again, and each opening counts as one level deeper although
    // the title stays the same. Starting at 1, fifteen openings give level 16, the deepest
    // allowed, and no message may have appeared so far.
    for (int i = 0; i < 15; ++i)
        openRow(form, 4);
    QCOMPARE(form.currentLevel(), 16);
    QCOMPARE(form.currentTitle(), QStringLiteral("Main Menu"));
    QVERIFY(m_services->dialogs.messages().isEmpty());

    // The sixteenth opening is refused with an information message. Level and selection remain as
    // they were, so the user can carry on from the same row.
    openRow(form, 4);
    QCOMPARE(m_services->dialogs.messages(), QStringList({"Already at maximum sub-menu level."}));
    QCOMPARE(m_services->dialogs.asked.last().type, MsgType::Information);
    QCOMPARE(form.currentLevel(), 16);
    QCOMPARE(selectedRow(form), 4);
}

void TestMenufrm::homeMenu_data()
{
    QTest::addColumn<QString>("home");
    QTest::addColumn<int>("level");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("rows");

    // The home title is matched without regard to case and shown in its stored spelling. When it
    // names the root, the window stays at level 1 and does not stack a second copy of the root on
    // level 2.
    QTest::newRow("root title in lower case") << "main menu" << 1 << "Main Menu"
                                              << QStringList({"Zero", "One", "Two", "Level2...", "Main Menu..."});
    // Level4 is three openings away from the root, but as home it sits directly below it. A title
    // without a section is accepted too and gives an empty level 2 that still shows the title.
    QTest::newRow("four levels down becomes level 2") << "Level4" << 2 << "Level4"
                                                      << QStringList({"Leaf"});
    QTest::newRow("menu that does not exist") << "Nowhere" << 2 << "Nowhere" << QStringList();
}

void TestMenufrm::homeMenu()
{
    QFETCH(QString, home);
    QFETCH(int, level);
    QFETCH(QString, title);
    QFETCH(QStringList, rows);

    // Set at creation: the window starts at home.
    TMenufrm &form = create(TreeIni + "[Menu]\nHomeMenu=" + home.toUtf8() + "\n");
    QCOMPARE(form.currentLevel(), level);
    QCOMPARE(form.currentTitle(), title);
    QCOMPARE(rowTexts(form), rows);
    // The Home button is off while the home level is on show, also right after creation.
    QVERIFY(!button(form, "sbHome")->isEnabled());

    // Home from elsewhere comes back; Back from home returns to the root, row 0.
    form.GoOne();
    form.menuList()->setItemIndex(3);
    form.GotoHome();
    QCOMPARE(form.currentLevel(), level);
    QCOMPARE(form.currentTitle(), title);
    // When home is the root there is no level to go back to, so only the selection is checked: it
    // has moved from row 3 to row 0.
    if (level == 2) {
        form.GoBack();
        QCOMPARE(form.currentLevel(), 1);
        QCOMPARE(selectedRow(form), 0);
        QVERIFY(button(form, "sbHome")->isEnabled());
    } else {
        QCOMPARE(selectedRow(form), 0);
    }
}

void TestMenufrm::enablingRules_data()
{
    // The total column holds the index of the last entry, not the number of entries: -1 is an
    // empty level, 48 means 49 entries, and 49 means the full 50.
    QTest::addColumn<int>("level");
    QTest::addColumn<bool>("selected");
    QTest::addColumn<int>("total");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("home");
    QTest::addColumn<bool>("clip");
    // back, home, new item, properties/open, delete/cut/copy, paste, set home menu
    QTest::addColumn<QString>("expected");

    // In the expected string a letter means enabled and a dash disabled, by position. "--NPR-S"
    // therefore reads: no Back and no Home, then New, Properties and the row commands enabled,
    // Paste off, Set Home Menu on.
    QTest::newRow("root, row selected") << 1 << true << 4 << "Main Menu" << "" << false << "--NPR-S";
    QTest::newRow("root, nothing selected") << 1 << false << 4 << "Main Menu" << "" << false << "------S";
    // New normally needs a selected row, as the row above shows, but an empty level has none to
    // select. New is enabled there without one, otherwise the first entry could never be added.
    QTest::newRow("empty level") << 2 << false << -1 << "Tools" << "" << false << "B-N---S";
    QTest::newRow("49 entries, clip filled") << 1 << true << 48 << "Main Menu" << "" << true << "--NPRVS";
    // At 50 entries both New and Paste are off, even with a filled clip, since either would add an
    // entry. At 49 entries, one row up, both are still on.
    QTest::newRow("full level") << 1 << true << 49 << "Main Menu" << "" << true << "---PR-S";
    QTest::newRow("clip empty") << 1 << true << 3 << "Main Menu" << "" << false << "--NPR-S";
    QTest::newRow("away from home") << 2 << true << 3 << "Tools" << "Games" << false << "BHNPR-S";
    // Home and Set Home Menu go off together when the current title equals the home title, again
    // ignoring case. With no home set, Home is off but Set Home Menu stays on.
    QTest::newRow("at home in other case") << 2 << true << 3 << "games" << "Games" << false << "B-NPR--";
}

// Tests the rules as a plain function of a state record, without a window, so limits such as a
// full level need no settings with 50 entries.
void TestMenufrm::enablingRules()
{
    QFETCH(int, level);
    QFETCH(bool, selected);
    QFETCH(int, total);
    QFETCH(QString, title);
    QFETCH(QString, home);
    QFETCH(bool, clip);
    QFETCH(QString, expected);
    MenuCommandState s;
    s.currentLevel = level;
    s.rowSelected = selected;
    s.menuTotal = total;
    s.currentTitle = title;
    s.homeMenu = home;
    s.clipFilled = clip;
    const MenuEnabling e = menuEnabling(s);
    // Packs the flags into one string in the order of the data column, so a failure shows all
    // seven at once. The empty QString at the front makes each + append a character; without it
    // the chars would be added as numbers.
    const QString got = QString() + (e.back ? 'B' : '-') + (e.home ? 'H' : '-')
        + (e.newItem ? 'N' : '-') + (e.properties ? 'P' : '-') + (e.rowCommands ? 'R' : '-')
        + (e.paste ? 'V' : '-') + (e.setHomeMenu ? 'S' : '-');
    QCOMPARE(got, expected);
    QVERIFY(!e.startMenu);
}

// Checks that the window applies the rules to its buttons and menu items. The handlers are called
// by hand after each change of selection, before the states are read.
void TestMenufrm::newDisabledWithoutSelection()
{
    TMenufrm &form = create(TreeIni);
    form.menuList()->setItemIndex(-1);
    form.ListBox1Change();
    form.File1Click();
    QVERIFY(!button(form, "sbNew")->isEnabled());
    QVERIFY(!button(form, "sbEdit")->isEnabled());
    QVERIFY(!action(form, "Insert1")->isEnabled());
    // Adding a submenu entry is not tied to the selection here: InsertMenu1 remains enabled while
    // Insert1 is off.
    QVERIFY(action(form, "InsertMenu1")->isEnabled());
    QVERIFY(!action(form, "Run1")->isEnabled());
    QVERIFY(!action(form, "StartMenu1")->isEnabled());

    form.menuList()->setItemIndex(2);
    form.ListBox1Change();
    form.Edit3Click();
    QVERIFY(button(form, "sbNew")->isEnabled());
    // Cut1 and Cut2 are one command under two shortcuts, Ctrl+X and Shift+Del, so both items have
    // to be enabled together.
    QVERIFY(action(form, "Cut1")->isEnabled());
    QVERIFY(action(form, "Cut2")->isEnabled());
    QVERIFY(!action(form, "Paste1")->isEnabled()); // the clip starts empty
    QVERIFY(action(form, "Xfer1")->isEnabled());
}

void TestMenufrm::statusLine_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("shown");
    // The panel text starts with one space. Only the first ampersand is doubled and later ones
    // stay as stored, so "A & B & C" becomes " A && B & C".
    QTest::newRow("no ampersand") << "Games" << " Games";
    QTest::newRow("one ampersand") << "Tom & Jerry" << " Tom && Jerry";
    QTest::newRow("two ampersands, first doubled") << "A & B & C" << " A && B & C";
}

void TestMenufrm::statusLine()
{
    QFETCH(QString, title);
    QFETCH(QString, shown);
    // The only entry is a submenu whose own section does not exist. Opening it gives an empty
    // level, which is enough to bring its title into the panel.
    TMenufrm &form = create("[Settings]\nInstalledMenu=1\n[Menu: Main Menu]\nMenuTotal=0\n0="
                            + title.toUtf8() + "|||-1||0\n");
    QCOMPARE(panelText(form), QStringLiteral(" Main Menu"));
    openRow(form, 0);
    QCOMPARE(panelText(form), shown);
}

void TestMenufrm::runStateToShowCommand_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("show");
    // The run state is the fourth field of an entry in TreeIni, and rows 0, 1 and 2 hold 1, 0 and
    // 2. The start service must receive 1, 2 and 3 for them, so the stored number cannot be passed
    // on unchanged.
    QTest::newRow("run state 1, normal") << 0 << 1;
    QTest::newRow("run state 0, minimized") << 1 << 2;
    QTest::newRow("run state 2, maximized") << 2 << 3;
}

void TestMenufrm::runStateToShowCommand()
{
    QFETCH(int, row);
    QFETCH(int, show);
    TMenufrm &form = create(TreeIni);
    form.show();
    openRow(form, row);
    // Guards the first() below, which must not be called on an empty list.
    QVERIFY(!m_services->starter.calls.isEmpty());
    QCOMPARE(m_services->starter.calls.first().show, show);
    // Without Close On Use the window stays.
    QVERIFY(form.isVisible());
}

void TestMenufrm::closeOnUseHidesBeforeStart()
{
    // The option shown as Close On Use is stored under the key MinimizeOnUse.
    TMenufrm &form = create(TreeIni + "[Menu]\nMinimizeOnUse=1\n");
    form.show();
    QList<bool> visibleAtStart;
    // Records whether the window is visible at the very moment a program is started; looking
    // afterwards could not tell the order of hiding and starting. The lambda holds references to
    // locals, so it must not be called after this test returns.
    m_services->starter.onCall = [&](const RecordingStarter::Call &) {
        visibleAtStart.append(form.isVisible());
    };
    // A submenu entry leaves the window on screen.
    openRow(form, 3);
    QVERIFY(form.isVisible());
    QVERIFY(visibleAtStart.isEmpty());

    openRow(form, 0);
    QVERIFY(!visibleAtStart.isEmpty());
    // False for the first start means the window had already been hidden when the starter was
    // called.
    QCOMPARE(visibleAtStart.first(), false);
    QVERIFY(!form.isVisible());
    // The close saved the position.
    QVERIFY(m_settings->ini()->valueExists(QStringLiteral("Menu"), QStringLiteral("Position")));
}

// Without a selected row the open command beeps and must not reach the starter.
void TestMenufrm::openWithoutSelectionBeeps()
{
    TMenufrm &form = create(TreeIni);
    form.menuList()->setItemIndex(-1);
    form.Run1Click();
    QCOMPARE(m_services->sound.beeps(), 1);
    QVERIFY(m_services->starter.calls.isEmpty());
}

void TestMenufrm::fontClamp_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("icons");
    QTest::addColumn<int>("expected");
    // Normal icons allow 8 to 18 points and small pictures 8 to 14. A size above the range always
    // drops to 14, also with normal icons: 19 becomes 14, not 18.
    QTest::newRow("normal, 7 up to 8") << 7 << true << 8;
    QTest::newRow("normal, 8 stays") << 8 << true << 8;
    QTest::newRow("normal, 18 stays") << 18 << true << 18;
    QTest::newRow("normal, 19 down to 14") << 19 << true << 14;
    QTest::newRow("small, 14 stays") << 14 << false << 14;
    QTest::newRow("small, 16 down to 14") << 16 << false << 14;
    QTest::newRow("small, 6 up to 8") << 6 << false << 8;
}

void TestMenufrm::fontClamp()
{
    QFETCH(int, size);
    QFETCH(bool, icons);
    // QTEST compares with the "expected" column of the current data row, so that column needs no
    // QFETCH.
    QTEST(clampMenuFontSize(size, icons), "expected");
}

void TestMenufrm::smallIconsClampStoredFont()
{
    // 16 points is valid with normal icons, so the size is taken over unchanged at first and only
    // the switch of mode can alter it.
    TMenufrm &form = create(TreeIni + "[Menu]\nIcons=1\nFontName=Arial\nFontSize=16\nFontStyle=1\n");
    QCOMPARE(form.menuList()->font().pointSize(), 16);
    QVERIFY(form.menuList()->font().bold());

    // The handler toggles the mode, here from normal icons to small pictures. The size drops from
    // 16 to 14 and is stored at once, while font name and style must survive.
    form.NormalIcons1Click();
    IniFile *ini = m_settings->ini();
    QCOMPARE(ini->readString(QStringLiteral("Menu"), QStringLiteral("Icons"), {}), QStringLiteral("0"));
    QCOMPARE(ini->readString(QStringLiteral("Menu"), QStringLiteral("FontName"), {}), QStringLiteral("Arial"));
    QCOMPARE(ini->readInteger(QStringLiteral("Menu"), QStringLiteral("FontSize"), 0), 14);
    QCOMPARE(ini->readInteger(QStringLiteral("Menu"), QStringLiteral("FontStyle"), 0), 1);
    QCOMPARE(form.menuList()->font().pointSize(), 14);
    QVERIFY(form.menuList()->font().bold());
    QCOMPARE(rowTexts(form).size(), 5);
    QCOMPARE(selectedRow(form), 0);
    QCOMPARE(form.menuFontMax(), 14);

    // Switching back raises the upper limit to 18 again but does not bring back the 16 points; the
    // clamped 14 has replaced them in the settings.
    form.NormalIcons1Click();
    QCOMPARE(ini->readInteger(QStringLiteral("Menu"), QStringLiteral("FontSize"), 0), 14);
    QCOMPARE(form.menuList()->font().pointSize(), 14);
    QCOMPARE(form.menuFontMax(), 18);
}

void TestMenufrm::setFontUsesModeLimits()
{
    TMenufrm &form = create(TreeIni + "[Menu]\nIcons=0\n");
    // Starts from the font on show and changes only the size, so the answer differs from the
    // present state in one respect.
    QFont chosen = form.menuList()->font();
    chosen.setPointSize(12);
    // The answer has to be queued before SetFont() asks for it. Afterwards the recorded request
    // shows which limits the window passed on, here 8 to 14 because of Icons=0.
    m_services->dialogs.fontAnswers.push_back(chosen);
    form.SetFont();
    const AskedDialog &asked = m_services->dialogs.asked.last();
    QCOMPARE(asked.kind, QStringLiteral("font"));
    QCOMPARE(asked.font.minSize, 8);
    QCOMPARE(asked.font.maxSize, 14);
    QVERIFY(!asked.font.fixedPitchOnly);
    QCOMPARE(m_settings->ini()->readInteger(QStringLiteral("Menu"), QStringLiteral("FontSize"), 0), 12);
    QCOMPARE(form.menuList()->font().pointSize(), 12);
}

void TestMenufrm::rowGeometry_data()
{
    QTest::addColumn<bool>("icons");
    QTest::addColumn<int>("fontSize");
    QTest::addColumn<int>("rowHeight");
    QTest::addColumn<QPoint>("text");
    // The picture sits 2 pixels in from the left and top. A 32 pixel picture with 2 above and 2
    // below gives the row height 36, and 20 pixels give 24.
    QTest::newRow("normal icons") << true << 10 << 36 << QPoint(42, 8);
    QTest::newRow("normal icons, big font") << true << 18 << 36 << QPoint(42, 8);
    // With small pictures the text moves up as the font grows: its top is 14 minus the point size,
    // so 8 gives 6, 10 gives 4 and 14 gives 0. With normal icons it stays at 8 for both sizes
    // tested.
    QTest::newRow("small, 8 point") << false << 8 << 24 << QPoint(26, 6);
    QTest::newRow("small, 9 point") << false << 9 << 24 << QPoint(26, 5);
    QTest::newRow("small, 10 point") << false << 10 << 24 << QPoint(26, 4);
    QTest::newRow("small, 13 point") << false << 13 << 24 << QPoint(26, 1);
    QTest::newRow("small, 14 point") << false << 14 << 24 << QPoint(26, 0);
}

void TestMenufrm::rowGeometry()
{
    QFETCH(bool, icons);
    QFETCH(int, fontSize);
    QFETCH(int, rowHeight);
    QFETCH(QPoint, text);
    TMenufrm &form = create(TreeIni + "[Menu]\nIcons=" + (icons ? "1" : "0") + "\nFontSize="
                            + QByteArray::number(fontSize) + "\n");
    form.show();
    // Row 1 is used because it does not start at the top of the list. A position that ignored the
    // row's own origin would be off by a row height.
    const QRect row = form.menuList()->visualItemRect(form.menuList()->item(1));
    QCOMPARE(row.height(), rowHeight);
    const int pictureWidth = form.rowPicture(1).width();
    QCOMPARE(pictureWidth, icons ? 32 : 20);
    QCOMPARE(menuRowPicturePos(row) - row.topLeft(), QPoint(2, 2));
    // The size is taken from the module font table and not from the data row. The small rows match
    // only if the window has put the size from the settings there.
    QCOMPARE(menuRowTextPos(row, icons, pictureWidth, ModuleFontSize[2]) - row.topLeft(), text);
    QCOMPARE(menuRowMetrics(icons).rowHeight, rowHeight);
}

void TestMenufrm::rowPictures()
{
    QTemporaryDir dir;
    const QString png = dir.filePath(QStringLiteral("red.png"));
    QImage red(32, 32, QImage::Format_ARGB32);
    red.fill(Qt::red);
    QVERIFY(red.save(png));
    // Three entries cover the three cases: a readable picture, a path with no file behind it, and
    // a submenu. No entry in the tree leads to Pics, so HomeMenu opens it at creation.
    const QByteArray ini = TreeIni + "[Menu: Pics]\nMenuTotal=2\n0=Red|r.exe||1|" + png.toUtf8()
        + "|0\n1=Missing|m.exe||1|" + dir.filePath(QStringLiteral("none.ico")).toUtf8()
        + "|0\n2=Sub|||-1||0\n[Menu]\nHomeMenu=Pics\n";

    TMenufrm &form = create(ini);
    QCOMPARE(form.currentTitle(), QStringLiteral("Pics"));
    QCOMPARE(imageOf(form.rowPicture(0)).pixelColor(16, 16), QColor(Qt::red));
    // An entry whose picture file is missing falls back to program icon 2, while a submenu without
    // a picture shows program icon 1.
    QCOMPARE(imageOf(form.rowPicture(1)), imageOf(programIcon(2).pixmap(32, 32)));
    QCOMPARE(imageOf(form.rowPicture(2)), imageOf(programIcon(1).pixmap(32, 32)));

    // Small pictures: every row shows the shared picture of its kind.
    form.NormalIcons1Click();
    QCOMPARE(form.rowPicture(0).size(), QSize(20, 20));
    // Row 0 has its own red picture and row 1 has none, yet they must now look alike: in this mode
    // the entry's own picture is not used. The submenu still differs from both.
    QCOMPARE(imageOf(form.rowPicture(0)), imageOf(form.rowPicture(1)));
    QVERIFY(imageOf(form.rowPicture(0)) != imageOf(form.rowPicture(2)));
    QCOMPARE(form.rowKind(2), MenuRowKind::Submenu);
}

void TestMenufrm::pictureClickOpensTitleClickSelects_data()
{
    QTest::addColumn<bool>("icons");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("x");
    QTest::addColumn<bool>("overPicture");
    QTest::addColumn<int>("level"); // after the click
    QTest::addColumn<int>("starts");
    QTest::newRow("normal icons, submenu picture") << true << 3 << 10 << true << 2 << 0;
    // A normal picture starts at x = 2 and is 32 wide, so it covers 2 to 33. The rows test both
    // edges, 2 and 33, and 34 as the first pixel that belongs to the title.
    QTest::newRow("normal icons, right edge of the picture") << true << 3 << 33 << true << 2 << 0;
    QTest::newRow("normal icons, submenu title") << true << 3 << 60 << false << 1 << 0;
    QTest::newRow("normal icons, program picture") << true << 0 << 2 << true << 1 << 1;
    QTest::newRow("normal icons, program title") << true << 0 << 34 << false << 1 << 0;
    // Small pictures are 20 wide and cover 2 to 21, so 21 is their last pixel.
    QTest::newRow("small pictures, on the picture") << false << 3 << 21 << true << 2 << 0;
    QTest::newRow("small pictures, just past it") << false << 3 << 25 << false << 1 << 0;
}

void TestMenufrm::pictureClickOpensTitleClickSelects()
{
    QFETCH(bool, icons);
    QFETCH(int, row);
    QFETCH(int, x);
    QFETCH(bool, overPicture);
    QFETCH(int, level);
    QFETCH(int, starts);
    TMenufrm &form = create(TreeIni + "[Menu]\nIcons=" + (icons ? "1" : "0") + "\n");
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QWidget *viewport = form.menuList()->viewport();
    const QPoint at = rowPoint(form, row, x);

    // The move has to come before the click, because the window tracks whether the pointer is over
    // a picture while it moves; cursor and dragging are set from that.
    QTest::mouseMove(viewport, at);
    QCOMPARE(form.overRowPicture(), overPicture);
    // A press on the picture starts no drag; elsewhere a row can be dragged.
    QCOMPARE(form.menuList()->dragEnabled(), !overPicture);
    QCOMPARE(viewport->cursor().shape() == Qt::ArrowCursor, !overPicture);
    QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, at);
    // The pressed row is kept in SelectedMenuRow even when the click opens a submenu and the list
    // already shows other rows.
    QCOMPARE(form.SelectedMenuRow, row);
    // Polls, as the level need not have changed by the time the click returns. The short wait that
    // follows gives an unwanted second opening time to show up in the level or in the number of
    // starts.
    QTRY_COMPARE(form.currentLevel(), level);
    // One click opens one entry, once.
    QTest::qWait(20);
    QCOMPARE(form.currentLevel(), level);
    QCOMPARE(int(m_services->starter.calls.size()), starts);
    if (level == 1)
        QCOMPARE(selectedRow(form), row);
    else
        QCOMPARE(selectedRow(form), 0);
}

void TestMenufrm::pictureDoubleClick_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("level");
    QTest::addColumn<int>("starts");
    // One double click opens its entry once, wherever on the row it lands.
    QTest::newRow("program picture: started once") << 0 << 10 << 1 << 1;
    QTest::newRow("program title") << 0 << 60 << 1 << 1;
    QTest::newRow("submenu picture: one level down") << 3 << 10 << 2 << 0;
    QTest::newRow("submenu title") << 3 << 60 << 2 << 0;
}

void TestMenufrm::pictureDoubleClick()
{
    QFETCH(int, row);
    QFETCH(int, x);
    TMenufrm &form = create(TreeIni);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QWidget *viewport = form.menuList()->viewport();
    const QPoint at = rowPoint(form, row, x);
    // Through the window, as the desktop delivers it: press, release, then a press that
    // becomes the double click.
    const QPoint inWindow = viewport->mapTo(&form, at);
    QTest::mouseMove(form.windowHandle(), inWindow);
    QTest::mouseDClick(form.windowHandle(), Qt::LeftButton, Qt::NoModifier, inWindow);
    // Lets any opening that is still pending happen before the counts are read; without the wait a
    // second start could go unnoticed.
    QTest::qWait(50);
    QTEST(form.currentLevel(), "level");
    QTEST(int(m_services->starter.calls.size()), "starts");
}

void TestMenufrm::keys()
{
    TMenufrm &form = create(TreeIni);
    form.show();
    // Keys and shortcuts need the active window and the focus on the list, so being visible is not
    // enough here.
    form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    form.menuList()->setFocus();

    // "+" on an item does nothing; on a submenu it opens it.
    form.menuList()->setItemIndex(0);
    // Row 0 is a program entry, so the level must stay at 1.
    QTest::keyClick(form.menuList(), Qt::Key_Plus, Qt::NoModifier);
    QCOMPARE(form.currentLevel(), 1);
    form.menuList()->setItemIndex(3);
    QTest::keyClick(form.menuList(), Qt::Key_Plus, Qt::NoModifier);
    QCOMPARE(form.currentLevel(), 2);
    // "-" goes back; at the root it does nothing, not even beep.
    QTest::keyClick(form.menuList(), Qt::Key_Minus, Qt::NoModifier);
    QCOMPARE(form.currentLevel(), 1);
    QCOMPARE(selectedRow(form), 3);
    QTest::keyClick(form.menuList(), Qt::Key_Minus, Qt::NoModifier);
    // The count covers all the keys pressed so far, including the "-" on the program-free path
    // back and the one at the root.
    QCOMPARE(m_services->sound.beeps(), 0);

    // Enter opens, Esc goes back.
    QTest::keyClick(form.menuList(), Qt::Key_Return);
    QCOMPARE(form.currentLevel(), 2);
    QTest::keyClick(form.menuList(), Qt::Key_Escape);
    QCOMPARE(form.currentLevel(), 1);
    // F1 asks for the window's help topic.
    QTest::keyClick(form.menuList(), Qt::Key_F1);
    QCOMPARE(m_services->help.topics, QList<int>({30}));
}

void TestMenufrm::listPopupSelectsRowUnderMouse()
{
    TMenufrm &form = create(TreeIni);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QWidget *viewport = form.menuList()->viewport();
    form.menuList()->setItemIndex(0);

    // The popup handler goes by the position of the mouse, so the pointer is moved first. Calling
    // the handler directly avoids opening a real popup menu.
    QTest::mouseMove(viewport, rowPoint(form, 2, 60));
    form.PopupMenu1Popup();
    QCOMPARE(selectedRow(form), 2);
    QVERIFY(action(form, "PopCut1")->isEnabled());
    QVERIFY(action(form, "PopCopy1")->isEnabled());
    QVERIFY(!action(form, "PopBack1")->isEnabled());
    QVERIFY(button(form, "sbEdit")->isEnabled());

    // Below the last row: no row is selected, and the row commands follow.
    const QRect last = form.menuList()->visualItemRect(form.menuList()->item(4));
    // Makes sure the point below the list still lies inside the viewport. Five rows of 36 pixels
    // take about 180, well within the default window height of 450.
    QVERIFY(last.bottom() + 10 < viewport->height());
    QTest::mouseMove(viewport, QPoint(60, last.bottom() + 10));
    form.PopupMenu1Popup();
    QCOMPARE(selectedRow(form), -1);
    QVERIFY(!action(form, "PopCut1")->isEnabled());
    QVERIFY(!action(form, "PopCopy1")->isEnabled());
    QVERIFY(!action(form, "Delete1")->isEnabled());
    QVERIFY(!button(form, "sbEdit")->isEnabled());
    QVERIFY(action(form, "PopClose1")->isEnabled());
}

void TestMenufrm::shortcutsReachTheirItems_data()
{
    // Key and modifiers travel as int, a type the data table already knows, and are turned back
    // into Qt types at the click.
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("item");
    QTest::newRow("Ins") << int(Qt::Key_Insert) << 0 << "Insert1";
    QTest::newRow("Del") << int(Qt::Key_Delete) << 0 << "Delete1";
    QTest::newRow("Alt+Enter") << int(Qt::Key_Return) << int(Qt::AltModifier) << "Edit1";
    QTest::newRow("Esc") << int(Qt::Key_Escape) << 0 << "previous2";
    QTest::newRow("Ctrl+X") << int(Qt::Key_X) << int(Qt::ControlModifier) << "Cut1";
    // Cut, Copy and Paste each have two items, because the older Del and Ins combinations go to
    // items of their own.
    QTest::newRow("Shift+Del") << int(Qt::Key_Delete) << int(Qt::ShiftModifier) << "Cut2";
    QTest::newRow("Ctrl+C") << int(Qt::Key_C) << int(Qt::ControlModifier) << "Copy1";
    QTest::newRow("Ctrl+Ins") << int(Qt::Key_Insert) << int(Qt::ControlModifier) << "Copy2";
    QTest::newRow("Ctrl+V") << int(Qt::Key_V) << int(Qt::ControlModifier) << "Paste1";
    QTest::newRow("Shift+Ins") << int(Qt::Key_Insert) << int(Qt::ShiftModifier) << "Paste2";
    QTest::newRow("Ctrl+T") << int(Qt::Key_T) << int(Qt::ControlModifier) << "Xfer1";
    QTest::newRow("Ctrl+Up") << int(Qt::Key_Up) << int(Qt::ControlModifier) << "MoveUp1";
    QTest::newRow("Ctrl+Down") << int(Qt::Key_Down) << int(Qt::ControlModifier) << "MoveDown1";
}

void TestMenufrm::shortcutsReachTheirItems()
{
    // The menu shortcuts take their keys before the focused list does.
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, item);
    TMenufrm &form = create(TreeIni);
    form.show();
    form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    // The setup has to enable all the items in the table at once: a level below the root for Esc,
    // a selected row for the row commands, and a filled clip for Paste. A disabled item would not
    // react to its shortcut.
    openRow(form, 3); // a level below the root, row 0 selected
    // A title is enough for the clip to count as filled. The change handler then refreshes the
    // items, since writing the field directly does not.
    form.ItemClip.Title = QStringLiteral("Clip");
    form.ListBox1Change();
    QVERIFY(form.menuList()->hasFocus());
    QAction *a = action(form, item.toLatin1().constData());
    QVERIFY(a);
    QVERIFY(a->isEnabled());
    QSignalSpy triggered(a, &QAction::triggered);
    QTest::keyClick(form.menuList(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    // Exactly one trigger: zero would mean the list had swallowed the key or two items claimed it.
    QCOMPARE(triggered.count(), 1);
}

void TestMenufrm::optionsAreWrittenAtOnce()
{
    TMenufrm &form = create(TreeIni);
    IniFile *ini = m_settings->ini();
    const QString menu = QStringLiteral("Menu");
    // The options are read back from the settings right after each click, without closing the
    // window, so a change that waited until then would fail.
    form.ShowOnStartup1Click();
    QCOMPARE(ini->readString(menu, QStringLiteral("ShowOnStartup"), {}), QStringLiteral("1"));
    form.CloseOnUse1Click();
    QCOMPARE(ini->readString(menu, QStringLiteral("MinimizeOnUse"), {}), QStringLiteral("1"));
    form.CloseOnUse1Click();
    QCOMPARE(ini->readString(menu, QStringLiteral("MinimizeOnUse"), {}), QStringLiteral("0"));
    // Brings the check marks up to date before they are read. CloseOnUse was toggled twice and is
    // off again; NormalIcons is on although the settings have no Icons key.
    form.Options1Click();
    QVERIFY(action(form, "ShowOnStartup1")->isChecked());
    QVERIFY(!action(form, "CloseOnUse1")->isChecked());
    QVERIFY(action(form, "NormalIcons1")->isChecked());
    QVERIFY(action(form, "HomeMenu1")->isEnabled());

    openRow(form, 3);
    // Makes the level on show the home menu and stores its title. Being at home then turns off
    // both this command and the Home button until the user goes elsewhere.
    form.HomeMenu1Click();
    QCOMPARE(ini->readString(menu, QStringLiteral("HomeMenu"), {}), QStringLiteral("Level2"));
    form.Options1Click();
    QVERIFY(!action(form, "HomeMenu1")->isEnabled());
    QVERIFY(!button(form, "sbHome")->isEnabled());
    form.GoBack();
    QVERIFY(button(form, "sbHome")->isEnabled());
}

void TestMenufrm::showOnStartupShowsWindow()
{
    // Without the ShowOnStartup key the window is created but stays hidden. It is checked before
    // the second create(), and not used after it.
    TMenufrm &hidden = create(TreeIni);
    QVERIFY(!hidden.isVisible());
    TMenufrm &shown = create(TreeIni + "[Menu]\nShowOnStartup=1\n");
    QVERIFY(shown.isVisible());
}

void TestMenufrm::positionRestoredAndSaved()
{
    TMenufrm &form = create(TreeIni);
    // Position and size used when no Position key is stored. Showing the window, not creating it,
    // is what brings it inside the screen.
    QCOMPARE(form.pos(), QPoint(1600, 0));
    QCOMPARE(form.size(), QSize(200, 450));
    form.show();
    // Pulled back inside the screen when shown.
    const QRect screen = form.screen()->geometry();
    QVERIFY(form.x() + form.width() <= screen.width());
    form.move(20, 30);
    form.close();
    QVERIFY(!form.isVisible());
    // The stored form is x, y, width and height separated by spaces, so the move to 20, 30 with
    // the size unchanged gives "20 30 200 450".
    QCOMPARE(m_settings->ini()->readString(QStringLiteral("Menu"), QStringLiteral("Position"), {}),
             QStringLiteral("20 30 200 450"));

    TMenufrm &again = create(TreeIni + "[Menu]\nPosition=40 50 220 300\n");
    QCOMPARE(again.pos(), QPoint(40, 50));
    QCOMPARE(again.size(), QSize(220, 300));
}

void TestMenufrm::modifiedLevelSavedWhenLeftAndAtClose()
{
    TMenufrm &form = create(TreeIni);
    IniFile *ini = m_settings->ini();
    openRow(form, 3);
    // Edits the records of the open level directly, so the modified flag has to be set by hand;
    // leaving the level then stores it.
    form.store().MenuRecords[0].Title = QStringLiteral("Changed");
    form.store().MenuModified = true;
    form.GoBack();
    QCOMPARE(ini->readString(QStringLiteral("Menu: Level2"), QStringLiteral("0"), {}),
             QStringLiteral("Changed|a.exe||1||0"));

    // The store holds only the level on show. After GoBack() record 1 is therefore the root's
    // "One" and no longer an entry of Level2.
    form.store().MenuRecords[1].Title = QStringLiteral("Uno");
    form.store().MenuModified = true;
    form.close();
    QVERIFY(!form.store().MenuModified);
    // Reads the settings from the file again, which shows that closing wrote them to disk and not
    // just to memory.
    m_settings->reopen();
    QCOMPARE(m_settings->ini()->readString(QStringLiteral("Menu: Main Menu"), QStringLiteral("1"), {}),
             QStringLiteral("Uno|one.exe||0||0"));
    // The window keeps its level for the next showing.
    QCOMPARE(form.currentLevel(), 1);

    // A level that cannot be stored stays on show and modified, and the user is told why.
    form.store().MenuRecords[0].Command = QStringLiteral("a|b");
    form.store().MenuModified = true;
    openRow(form, 3);
    QCOMPARE(form.currentLevel(), 1);
    QVERIFY(form.store().MenuModified);
    QCOMPARE(m_services->dialogs.messages().size(), 1);
    QVERIFY(m_services->dialogs.messages().first().contains(QStringLiteral("\"Zero\"")));
}

void TestMenufrm::closeTimeWriteFailureReportedOnce()
{
    TMenufrm &form = create(TreeIni);
    // The spy is set up before the file is blocked, so it counts the failures from the first close
    // on.
    QSignalSpy failed(m_settings->ini(), &IniFile::writeFailed);
    // The settings file can no longer be replaced: a folder stands in its place.
    QVERIFY(QFile::remove(m_settings->path()));
    QVERIFY(QDir().mkdir(m_settings->path()));

    form.show();
    form.store().MenuRecords[0].Title = QStringLiteral("Lost?");
    form.store().MenuModified = true;
    form.close();
    QCOMPARE(failed.count(), 1);
    // The settings stay dirty after the failure, which is what allows the later flush() to write
    // the change.
    QVERIFY(m_settings->ini()->isDirty());
    form.show();
    form.close();
    // The second close meets the same blocked path, yet the failure is not signalled again.
    QCOMPARE(failed.count(), 1);
    // Nothing lost in memory: the next good commit writes it.
    QVERIFY(QDir().rmdir(m_settings->path()));
    QVERIFY(m_settings->ini()->flush());
    // Reopening discards what is in memory, so the expected entry can only come from the file
    // written by flush().
    m_settings->reopen();
    QCOMPARE(m_settings->ini()->readString(QStringLiteral("Menu: Main Menu"), QStringLiteral("0"), {}),
             QStringLiteral("Lost?|zero.exe||1||0"));
}

// Generates main() with an application object, which widgets need. The include below is required
// because the class with Q_OBJECT is defined in a .cpp file.
QTEST_MAIN(TestMenufrm)
#include "tst_menufrm.moc"
