/*
 * Checks the start-up path of the program: decoding the module switches, creating and destroying
 * the windows in table order, the starter window with its popup menu, the text handed to a running
 * copy, and the splash and About box. The code under test works through globals such as
 * ModuleFlags, ModuleCount, SettingsFile, AboutMode and Hooks, so a test sets these before it
 * builds a window. A fresh settings file and fresh recording services surround each test row.
 * Tests that need the whole set of windows use StartupForms and a heap settings file that dies
 * with the starter window; those that need the starter window alone use Starter, which keeps the
 * fixture's file alive.
 */
#include "shell/fakefrm.h"
#include "shell/mainfrm.h"
#include "common/globals.h"
#include "shell/splashscreen.h"
#include "shell/startup.h"
#include "platform/inifile.h"
#include "platform/screencursor.h"
#include "platform/testing/testservices.h"
#include "testsettings.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTest>

#include <memory>

namespace {

// Sets the three globals together, so the count agrees with the flags: "1001" gives two modules on
// and a ModuleCount of 2. Pending and running flags are equal here. Modules without a window class
// are not taken out; a test that needs that calls ModulesForRun itself.
void setModules(const QString &mods)
{
    ModuleFlags = DecodeModuleFlags(mods);
    PendingModuleFlags = ModuleFlags;
    ModuleCount = CountModules(ModuleFlags);
}

// The settings file as the program holds it: on the heap, freed by the starter window.
IniFile *openHeapSettings(const TestSettings &settings)
{
    // The pointer replaced here is not freed: the fixture still owns that file, and the tests take
    // it back through ini() or reopen() once the starter window has freed this one.
    SettingsFile = new IniFile(settings.path());
    return SettingsFile;
}

// The starter window frees the settings file when it is destroyed; this fixture keeps the
// test's own file out of its reach.
struct Starter {
    std::unique_ptr<TFakefrm> window = std::make_unique<TFakefrm>();
    ~Starter()
    {
        IniFile *const kept = SettingsFile;
        SettingsFile = nullptr;
        // The window must go while the global is null. Left to the member's own destructor, it
        // would go after this body, when SettingsFile is already back, and would free the
        // fixture's file.
        window.reset();
        SettingsFile = kept;
    }
};

// Lists the object names of the visible entries in menu order, separators included. For an entry
// that opens a submenu the name sits on the QMenu and not on its action, which is why Exit1 is
// read from a->menu().
QStringList visibleItems(const QMenu *menu)
{
    QStringList names;
    for (const QAction *a : menu->actions())
        if (a->isVisible())
            names.append(a->menu() ? a->menu()->objectName() : a->objectName());
    return names;
}

// Written out by hand and not read from the table, so that a change of order in
// FormCreationOrder() fails creationTableKeepsTheOrder until this list is changed too.
const QStringList canonicalOrder = {
    QStringLiteral("Fakefrm"),   QStringLiteral("Mainfrm"),   QStringLiteral("Editfrm"),
    QStringLiteral("Finderfrm"), QStringLiteral("Replacerfrm"), QStringLiteral("Askerfrm"),
    QStringLiteral("Menufrm"),   QStringLiteral("Xferfrm"),   QStringLiteral("Runfrm"),
    QStringLiteral("Alarmfrm"),  QStringLiteral("Setupfrm"),
};

} // namespace

// Qt Test runs the private slots in the order of their declaration. A slot ending in _data
// supplies the rows for the slot of the same name, and init() and cleanup() run around each row,
// so a row can't lean on what an earlier one left behind. A helper declared among these slots
// would be run as a test.
class TestStartup : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void modsDecoding_data();
    void modsDecoding();
    void modulesForRun_data();
    void modulesForRun();
    void builtModulesFollowTheCreationTable();
    void moduleWithoutWindowsShowsNothing_data();
    void moduleWithoutWindowsShowsNothing();
    void handOffText_data();
    void handOffText();

    void creationTableKeepsTheOrder();
    void createdInOrderDestroyedInReverse_data();
    void createdInOrderDestroyedInReverse();

    void starterWindowCreation();
    void starterMessageWithoutEditor_data();
    void starterMessageWithoutEditor();
    void popupItems_data();
    void popupItems();
    void popupCaptionsAndTags();
    void popupShowsTheModuleWindows();

    void titleScreenLayout();
    void aboutLayout();
    void aboutResults_data();
    void aboutResults();
    void aboutHelpClosesFirst();

    void activationRestoresMinimizedWindows();

private:
    // Declared before the services, so it is also destroyed after them, the same order that
    // cleanup() follows.
    std::unique_ptr<TestSettings> m_settings;
    std::unique_ptr<TestServices> m_services;
};

// Puts the globals that tests change back to a known start: all four modules on, no About mode, no
// editor ready and no hook. The settings come first, since tests use SettingsFile straight away.
void TestStartup::init()
{
    m_settings = std::make_unique<TestSettings>();
    m_services = std::make_unique<TestServices>();
    setModules(QStringLiteral("1111"));
    AboutMode = false;
    EditorReady = false;
    Hooks.starterMessage = nullptr;
}

void TestStartup::cleanup()
{
    // The hook may hold a reference to a list local to the test that has just ended, so it is
    // dropped before anything else happens.
    Hooks.starterMessage = nullptr;
    // A test that stops early could leave the hourglass set; the next one has to start with the
    // default cursor.
    setScreenCursor(ScreenCursor::Default);
    m_services.reset();
    m_settings.reset();
}

// The rule these rows pin down: only the character 0 switches a module off, and a position with no
// character counts as on. So "0" gives off, on, on, on and a count of 3, while "0 0 " gives off,
// on, off, on and a count of 2.
void TestStartup::modsDecoding_data()
{
    QTest::addColumn<QString>("mods");
    QTest::addColumn<QList<bool>>("flags"); // menu, editor, Run, alarm
    QTest::addColumn<int>("count");

    QTest::newRow("all on") << "1111" << QList<bool>{true, true, true, true} << 4;
    QTest::newRow("empty value") << "" << QList<bool>{true, true, true, true} << 4;
    QTest::newRow("short value") << "11" << QList<bool>{true, true, true, true} << 4;
    QTest::newRow("any other character") << "x" << QList<bool>{true, true, true, true} << 4;
    QTest::newRow("menu off") << "0" << QList<bool>{false, true, true, true} << 3;
    QTest::newRow("editor and Run off") << "1001" << QList<bool>{true, false, false, true} << 2;
    QTest::newRow("all off") << "0000" << QList<bool>{false, false, false, false} << 0;
    QTest::newRow("fifth character ignored") << "11110" << QList<bool>{true, true, true, true} << 4;
    QTest::newRow("blanks switch on") << "0 0 " << QList<bool>{false, true, false, true} << 2;
    QTest::newRow("letter O is not zero") << "O000" << QList<bool>{true, false, false, false} << 1;
}

void TestStartup::modsDecoding()
{
    QFETCH(QString, mods);
    QFETCH(QList<bool>, flags);
    QFETCH(int, count);
    const std::array<bool, 4> decoded = DecodeModuleFlags(mods);
    // The extra parentheses keep the commas inside the braces from being read as further arguments
    // of the macro.
    QCOMPARE((QList<bool>{decoded[0], decoded[1], decoded[2], decoded[3]}), flags);
    QCOMPARE(CountModules(decoded), count);
}

// A module runs only if it is both switched on and built. For "0111" without the editor, the
// stored 0,1,1,1 and the built 1,0,1,1 give 0,0,1,1.
void TestStartup::modulesForRun_data()
{
    QTest::addColumn<QString>("mods");
    QTest::addColumn<QList<bool>>("built"); // menu, editor, Run, alarm
    QTest::addColumn<QList<bool>>("flags");

    const QList<bool> all{true, true, true, true};
    const QList<bool> noEditor{true, false, true, true};
    QTest::newRow("everything built") << "1111" << all << all;
    QTest::newRow("editor not built") << "1111" << noEditor << noEditor;
    QTest::newRow("editor not built and menu off") << "0111" << noEditor
                                                   << QList<bool>{false, false, true, true};
    QTest::newRow("a module off stays off") << "1101" << all
                                            << QList<bool>{true, true, false, true};
    QTest::newRow("nothing built") << "1111" << QList<bool>{false, false, false, false}
                                   << QList<bool>{false, false, false, false};
}

void TestStartup::modulesForRun()
{
    QFETCH(QString, mods);
    QFETCH(QList<bool>, built);
    QFETCH(QList<bool>, flags);
    const std::array<bool, 4> stored = DecodeModuleFlags(mods);
    const std::array<bool, 4> run = ModulesForRun(stored, {built[0], built[1], built[2], built[3]});
    QCOMPARE((QList<bool>{run[0], run[1], run[2], run[3]}), flags);
}

// Compares each module flag with one table entry: a module counts as built when its leading window
// has a create function. The editor, for example, is judged by Editfrm alone, not by the finder,
// replacer or asker windows.
void TestStartup::builtModulesFollowTheCreationTable()
{
    const auto &table = FormCreationOrder();
    const std::array<bool, 4> built = BuiltModules();
    QCOMPARE(built[modMenu], table[size_t(FormSlot::Menufrm)].create != nullptr);
    QCOMPARE(built[modEdit], table[size_t(FormSlot::Editfrm)].create != nullptr);
    QCOMPARE(built[modRun], table[size_t(FormSlot::Runfrm)].create != nullptr);
    QCOMPARE(built[modAlarm], table[size_t(FormSlot::Alarmfrm)].create != nullptr);
}

void TestStartup::moduleWithoutWindowsShowsNothing_data()
{
    QTest::addColumn<QString>("mods");
    QTest::newRow("all on") << "1111";
    QTest::newRow("menu off") << "0111";
    QTest::newRow("editor and Run on") << "0110";
}

// Follows a full start: store the switches, narrow them to the built modules, create the windows,
// then compare popup, button bar and count with the windows that really exist. It holds for a
// build with every module as well as for one that lacks some.
void TestStartup::moduleWithoutWindowsShowsNothing()
{
    QFETCH(QString, mods);
    SettingsFile->writeString(QStringLiteral("Settings"), QStringLiteral("Mods"), mods);
    m_settings->contents(); // committed for the windows' own settings file
    // The switches as the start-up sets them for a run.
    const std::array<bool, 4> stored = DecodeModuleFlags(mods);
    // The pending flags keep the stored choice while the running flags are narrowed. With "1111"
    // and no editor built, ModuleFlags becomes 1,0,1,1 and ModuleCount 3, but all four pending
    // flags stay on. The checks at the end depend on this difference.
    PendingModuleFlags = stored;
    ModuleFlags = ModulesForRun(stored, BuiltModules());
    ModuleCount = CountModules(ModuleFlags);

    openHeapSettings(*m_settings);
    {
        StartupForms forms;
        forms.createAll();
        // Both pointers are dereferenced in the loop below, so the test has to stop here if either
        // window is absent.
        QVERIFY(Fakefrm && Mainfrm);
        const struct {
            int module;
            const char *item;
            int tag;
            FormSlot slot;
        } modules[] = {{modMenu, "Menu1", 1, FormSlot::Menufrm},
                       {modEdit, "Edit1", 2, FormSlot::Editfrm},
                       {modRun, "Run1", 3, FormSlot::Runfrm},
                       {modAlarm, "Alarm1", 4, FormSlot::Alarmfrm}};
        int shown = 0;
        for (const auto &m : modules) {
            // A popup item and a bar button exist exactly for a module window that exists.
            const bool exists = forms.form(m.slot) != nullptr;
            QCOMPARE(exists, stored[size_t(m.module)] && BuiltModules()[size_t(m.module)]);
            const QAction *item = Fakefrm->findChild<QAction *>(QLatin1String(m.item));
            QVERIFY2(item, m.item);
            QCOMPARE(item->isVisible(), exists);
            // isVisibleTo asks whether the button would show if the bar did, so the result doesn't
            // depend on the bar itself being on screen.
            QCOMPARE(Mainfrm->button(m.tag)->isVisibleTo(Mainfrm), exists);
            shown += exists ? 1 : 0;
        }
        // Ties the count computed from the flags to the windows counted one by one.
        QCOMPARE(ModuleCount, shown);
        // The bar is as wide as the buttons it shows.
        QCOMPARE(Mainfrm->clientSize().width(), 24 * shown + 23);
        // Destroying the starter window frees the heap file, so the fixture has to reopen its own
        // file before SettingsFile is used again.
        forms.destroyAll();
    }
    m_settings->reopen();
    // What is stored stays as it was, for the run that has every window.
    QCOMPARE(SettingsFile->readString(QStringLiteral("Settings"), QStringLiteral("Mods"), QString()),
             mods);
    QCOMPARE((QList<bool>{PendingModuleFlags[0], PendingModuleFlags[1], PendingModuleFlags[2],
                          PendingModuleFlags[3]}),
             (QList<bool>{stored[0], stored[1], stored[2], stored[3]}));
}

// Rows for turning the command line into one text. Only the first name counts, or the second
// parameter after /p or /P; a relative name gets the working folder in front, and an opening quote
// stays ahead of that folder. The limit is 255 characters, switch and quotes included.
void TestStartup::handOffText_data()
{
    QTest::addColumn<QStringList>("parameters");
    QTest::addColumn<QString>("workingDir");
    QTest::addColumn<QString>("text");

    const QString wd = QStringLiteral("/home/user/docs");
    const QString longName = QString(300, QLatin1Char('n'));

    QTest::newRow("no parameters") << QStringList() << wd << QString();
    QTest::newRow("relative name made absolute") << QStringList{"notes.txt"} << wd
                                                 << "/home/user/docs/notes.txt";
    QTest::newRow("absolute name unchanged") << QStringList{"/tmp/notes.txt"} << wd
                                             << "/tmp/notes.txt";
    QTest::newRow("parent folder left to the kernel") << QStringList{"../up.txt"} << wd
                                                      << "/home/user/docs/../up.txt";
    // The root already ends in a slash, so no second one may be put in: the result is "/a.txt" and
    // not "//a.txt".
    QTest::newRow("working folder is the root") << QStringList{"a.txt"} << "/" << "/a.txt";
    QTest::newRow("only the first parameter") << QStringList{"a b.txt", "second"} << wd
                                              << "/home/user/docs/a b.txt";
    QTest::newRow("print, lower case, relative") << QStringList{"/p", "report.txt"} << wd
                                                 << "/p /home/user/docs/report.txt";
    QTest::newRow("print, upper case, absolute") << QStringList{"/P", "/srv/report.txt"} << wd
                                                 << "/P /srv/report.txt";
    // The blank after the switch stays even though no name follows it.
    QTest::newRow("print without a name") << QStringList{"/p"} << wd << "/p ";
    QTest::newRow("print, third parameter ignored") << QStringList{"/P", "a", "b"} << wd
                                                    << "/P /home/user/docs/a";
    // Only the exact two-character switch means print. "/print" starts with a slash, so it passes
    // as an absolute name, and "x.txt" is dropped as a second parameter.
    QTest::newRow("longer switch is a name") << QStringList{"/print", "x.txt"} << wd << "/print";
    QTest::newRow("quoted name completed inside the quotes")
        << QStringList{"\"my file.txt\""} << wd << "\"/home/user/docs/my file.txt\"";
    QTest::newRow("quoted absolute name unchanged") << QStringList{"\"/a b\""} << wd << "\"/a b\"";
    QTest::newRow("lone quote") << QStringList{"\""} << wd << "\"";
    // The folder has 15 characters and the slash adds one, so the name gets 239 and the whole
    // comes to exactly 255, the longest text still accepted.
    const QString fits = QString(255 - wd.size() - 1, QLatin1Char('f'));
    QTest::newRow("exactly 255") << QStringList{fits} << wd << (wd + QLatin1Char('/') + fits);
    // Cut, the text would name another file: nothing is handed over.
    QTest::newRow("too long: nothing") << QStringList{longName} << wd << QString();
    QTest::newRow("print too long: nothing") << QStringList{"/p", longName} << wd << QString();
    QTest::newRow("quoted too long: nothing") << QStringList{"\"" + longName + "\""} << wd
                                              << QString();
}

void TestStartup::handOffText()
{
    QFETCH(QStringList, parameters);
    QFETCH(QString, workingDir);
    QFETCH(QString, text);
    // Starts as true so that the function has to write false itself for a text that fits.
    bool tooLong = true;
    QCOMPARE(HandOffText(parameters, workingDir, &tooLong), text);
    // The expected flag comes from the row's name: rows with "too long" in their tag must report
    // it, the others must not. A row renamed or added without regard to this changes what is
    // checked.
    QCOMPARE(tooLong, QByteArray(QTest::currentDataTag()).contains("too long"));
}

// Other code indexes the table by FormSlot, so each entry's slot must equal its position. A window
// inserted in the wrong place would make lookups such as table[size_t(FormSlot::Runfrm)] return
// another window's entry.
void TestStartup::creationTableKeepsTheOrder()
{
    const auto &table = FormCreationOrder();
    QStringList names;
    for (const FormCreation &c : table)
        names.append(QString::fromLatin1(c.name));
    QCOMPARE(names, canonicalOrder);

    // Which module each window belongs to; -1 for the windows of every run.
    const QList<int> modules = {-1, -1, modEdit, modEdit, modEdit, modEdit,
                                modMenu, modMenu, modRun, modAlarm, -1};
    for (int i = 0; i < FormSlotCount; ++i) {
        QCOMPARE(int(table[size_t(i)].slot), i);
        QCOMPARE(table[size_t(i)].module, modules.at(i));
    }
    QVERIFY(table[0].create); // the starter window always exists
}

void TestStartup::createdInOrderDestroyedInReverse_data()
{
    QTest::addColumn<QString>("mods");
    QTest::newRow("all modules") << "1111";
    QTest::newRow("no module") << "0000";
    QTest::newRow("menu and alarm") << "1001";
    QTest::newRow("editor and Run") << "0110";
}

// Creates the windows for one set of switches, notes each destruction through the destroyed
// signal, and expects the creation list backwards. The order matters because the starter window,
// first created and last destroyed, frees the settings file that the others may still write to.
void TestStartup::createdInOrderDestroyedInReverse()
{
    QFETCH(QString, mods);
    setModules(mods);
    IniFile *ini = openHeapSettings(*m_settings);
    // A QPointer turns null when its object is deleted, so it can show afterwards that the file
    // was really freed and not just that the global was cleared.
    QPointer<IniFile> watch(ini);

    // What must be created: every window whose class exists and whose module is on.
    QStringList expected;
    // The test for a negative module must come first: -1 cast to size_t would index far outside
    // the four flags.
    for (const FormCreation &c : FormCreationOrder())
        if (c.create && (c.module < 0 || ModuleFlags[size_t(c.module)]))
            expected.append(QString::fromLatin1(c.name));

    // Declared outside the block because the lambdas below hold a reference to it and run while
    // the windows are being destroyed.
    QStringList destroyed;
    QStringList created;
    {
        StartupForms forms;
        forms.createAll();
        created = forms.createdNames();
        QCOMPARE(created, expected);
        QCOMPARE(created.first(), QStringLiteral("Fakefrm"));
        QVERIFY(Fakefrm);
        QCOMPARE(StartupForm(FormSlot::Fakefrm), static_cast<QWidget *>(Fakefrm));
        QCOMPARE(Fakefrm->windowTitle(), QStringLiteral("Vantoro Starter"));
        if (FormCreationOrder()[size_t(FormSlot::Mainfrm)].create) {
            QCOMPARE(created.at(1), QStringLiteral("Mainfrm"));
            QVERIFY(Mainfrm);
        }
        // A switched-off module has no window and no reference.
        if (!ModuleFlags[modMenu])
            QVERIFY(!Menufrm && !StartupForm(FormSlot::Menufrm));
        if (!ModuleFlags[modRun])
            QVERIFY(!Runfrm && !StartupForm(FormSlot::Runfrm));
        if (!ModuleFlags[modAlarm])
            QVERIFY(!Alarmfrm && !StartupForm(FormSlot::Alarmfrm));
        if (!ModuleFlags[modEdit])
            QVERIFY(!Editfrm && !StartupForm(FormSlot::Editfrm));

        for (int i = 0; i < FormSlotCount; ++i) {
            if (QWidget *w = forms.form(FormSlot(i))) {
                const QString name = QString::fromLatin1(FormCreationOrder()[size_t(i)].name);
                // The list is held by reference, but the name is copied, since the local variable
                // is gone long before the signal arrives.
                connect(w, &QObject::destroyed, this, [&destroyed, name] { destroyed.append(name); });
            }
        }
        // A later window's destruction still finds the settings file open.
        SettingsFile->writeString(QStringLiteral("Test"), QStringLiteral("Written"),
                                  QStringLiteral("before the end"));
        // Help must be told to quit exactly once for the whole shutdown, not once per window, so
        // the difference is checked and not a total.
        const int quitsBefore = m_services->help.quits;
        forms.destroyAll();
        QCOMPARE(m_services->help.quits, quitsBefore + 1);
    }

    QStringList reversed = created;
    std::reverse(reversed.begin(), reversed.end());
    QCOMPARE(destroyed, reversed);
    // The starter window, destroyed last, flushed and freed the settings file.
    QVERIFY(!watch);
    QVERIFY(!SettingsFile);
    QVERIFY(!Fakefrm && !Mainfrm && !Menufrm && !Runfrm && !Alarmfrm && !Setupfrm);
    // Reads the file's contents to prove that the late write was flushed before the file was
    // freed.
    QVERIFY(m_settings->contents().contains("Written=before the end"));
    // The global is null by now; the fixture's file goes back in its place.
    SettingsFile = m_settings->ini();
}

void TestStartup::starterWindowCreation()
{
    // The stored value and the globals below are deliberately the opposite of what is expected.
    // The checks then pass only if the window's creation resets them, for example ExitMode from 3
    // to 1, and reads TrayTool from the settings.
    SettingsFile->writeBool(QStringLiteral("Settings"), QStringLiteral("TrayTool"), true);
    EditorReady = true;
    ProgramClosing = true;
    ExitCancelled = true;
    ExitMode = 3;
    PrintMode = true;
    FirstIdleDone = true;
    CommandLineDone = true;
    TrayTool = false;

    Starter starter;
    TFakefrm *w = starter.window.get();
    QCOMPARE(Fakefrm, w);
    QCOMPARE(w->windowTitle(), QStringLiteral("Vantoro Starter"));
    QVERIFY(!EditorReady);
    QVERIFY(!ProgramClosing);
    QVERIFY(!ExitCancelled);
    QCOMPARE(ExitMode, 1);
    QVERIFY(!PrintMode);
    QVERIFY(!FirstIdleDone);
    QVERIFY(!CommandLineDone);
    QVERIFY(TrayTool);
    // Off the top-left corner, never shown, on top of the others.
    QCOMPARE(w->pos(), QPoint(-500 - w->width(), -500 - w->height()));
    QVERIFY(!w->isVisible());
    QVERIFY(w->windowFlags() & Qt::WindowStaysOnTopHint);
    // Our own cursor pictures are there.
    QVERIFY(!handCursor().pixmap().isNull());
    QVERIFY(!dragItemCursor().pixmap().isNull());
}

// A message is passed on only when the hook is set, the editor module is on and the text isn't
// empty. Each refused row fails just one of these conditions.
void TestStartup::starterMessageWithoutEditor_data()
{
    QTest::addColumn<QString>("mods");
    QTest::addColumn<bool>("hooked");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("passedOn");

    QTest::newRow("editor not built yet") << "1111" << false << "file.txt" << false;
    QTest::newRow("editor on") << "1111" << true << "file.txt" << true;
    QTest::newRow("editor switched off") << "1011" << true << "file.txt" << false;
    QTest::newRow("empty text") << "1111" << true << "" << false;
}

void TestStartup::starterMessageWithoutEditor()
{
    QFETCH(QString, mods);
    QFETCH(bool, hooked);
    QFETCH(QString, text);
    QFETCH(bool, passedOn);
    setModules(mods);
    Starter starter;
    QStringList received;
    if (hooked)
        Hooks.starterMessage = [&received](QString &t) { received.append(t); };
    QString message = text;
    // The answer is 0 whether or not the text was passed on, and the user is asked nothing in
    // either case.
    QCOMPARE(starter.window->WMStarter(message), 0);
    QCOMPARE(received, passedOn ? QStringList{text} : QStringList());
    QVERIFY(m_services->dialogs.asked.isEmpty());
}

// The entries for About, Setup and Exit are there in every row. sepMods closes the group of
// modules, so it shows as soon as one module is on and disappears with "0000".
void TestStartup::popupItems_data()
{
    QTest::addColumn<QString>("mods");
    QTest::addColumn<QStringList>("visible");

    QTest::newRow("all modules") << "1111"
                                 << QStringList{"About1", "N3", "Setup1", "N1", "Menu1", "Edit1",
                                                "Run1", "Alarm1", "sepMods", "Exit1"};
    QTest::newRow("no module") << "0000" << QStringList{"About1", "N3", "Setup1", "N1", "Exit1"};
    QTest::newRow("menu only") << "1000"
                               << QStringList{"About1", "N3", "Setup1", "N1", "Menu1", "sepMods",
                                              "Exit1"};
    QTest::newRow("editor and alarm") << "0101"
                                      << QStringList{"About1", "N3", "Setup1", "N1", "Edit1",
                                                     "Alarm1", "sepMods", "Exit1"};
    QTest::newRow("Run only") << "0010"
                              << QStringList{"About1", "N3", "Setup1", "N1", "Run1", "sepMods",
                                             "Exit1"};
}

void TestStartup::popupItems()
{
    QFETCH(QString, mods);
    QFETCH(QStringList, visible);
    setModules(mods);
    Starter starter;
    QCOMPARE(visibleItems(starter.window->PopupMenu1), visible);
}

void TestStartup::popupCaptionsAndTags()
{
    Starter starter;
    QMenu *popup = starter.window->PopupMenu1;
    QCOMPARE(popup->objectName(), QStringLiteral("PopupMenu1"));

    QStringList captions;
    // A separator adds its own text after the dash, so one that carried a caption would give more
    // than "-" and fail the comparison.
    for (const QAction *a : popup->actions())
        captions.append(a->isSeparator() ? QStringLiteral("-") + a->text() : a->text());
    // Separators are plain lines: no caption is drawn beside them.
    QCOMPARE(captions, (QStringList{"A&bout", "-", "&Setup...", "-", "&Menu", "&Edit", "&Run",
                                    "&Alarm", "-", "E&xit"}));

    QMenu *exit = popup->findChild<QMenu *>(QStringLiteral("Exit1"));
    QVERIFY(exit);
    QStringList items;
    QList<int> tags;
    for (const QAction *a : exit->actions()) {
        items.append(a->isSeparator() ? QStringLiteral("-") + a->text() : a->text());
        // The tags tell the exit choices apart, 1 to 4 from top to bottom; the 0 for the separator
        // is put in by the test to keep both lists the same length.
        tags.append(a->isSeparator() ? 0 : a->property("Tag").toInt());
    }
    QCOMPARE(items, (QStringList{"&Vantoro", "-", "&Windows", "&Restart...", "Re&boot..."}));
    QCOMPARE(tags, (QList<int>{1, 0, 2, 3, 4}));
}

// Triggers each popup entry and expects its window to appear. The window is hidden first, so that
// one already on screen can't pass by itself.
void TestStartup::popupShowsTheModuleWindows()
{
    openHeapSettings(*m_settings);
    {
        StartupForms forms;
        forms.createAll();
        const struct {
            const char *item;
            FormSlot slot;
        } items[] = {{"Menu1", FormSlot::Menufrm}, {"Edit1", FormSlot::Editfrm},
                     {"Run1", FormSlot::Runfrm}, {"Alarm1", FormSlot::Alarmfrm},
                     {"Setup1", FormSlot::Setupfrm}};
        for (const auto &i : items) {
            QAction *action = Fakefrm->findChild<QAction *>(QLatin1String(i.item));
            QVERIFY2(action, i.item);
            QWidget *w = forms.form(i.slot);
            if (w)
                w->hide();
            action->trigger(); // a window this build lacks is simply not there
            if (w)
                QVERIFY2(w->isVisible(), i.item);
        }
        // The starter window itself never shows.
        QVERIFY(!Fakefrm->isVisible());
        forms.destroyAll();
    }
    SettingsFile = m_settings->ini();
}

void TestStartup::titleScreenLayout()
{
    // The mode is set before the object is built, because the same class lays itself out as title
    // screen or About box, and the checks follow straight after construction.
    AboutMode = false;
    TSplashScreen splash;
    // Shown at once, the upper part only, without a border and on top.
    QVERIFY(splash.isVisible());
    QCOMPARE(splash.size(), QSize(359, 96));
    QVERIFY(splash.windowFlags() & Qt::FramelessWindowHint);
    QVERIFY(splash.windowFlags() & Qt::WindowStaysOnTopHint);
    QCOMPARE(splash.findChild<QLabel *>(QStringLiteral("Label1"))->text(), QStringLiteral("Vantoro"));
    QCOMPARE(splash.findChild<QLabel *>(QStringLiteral("Label4"))->text(),
             QStringLiteral("Your Windows Companion"));
    QCOMPARE(splash.findChild<QLabel *>(QStringLiteral("Label3"))->text(), TSplashScreen::rightsNotice());
    QCOMPARE(splash.findChild<QLabel *>(QStringLiteral("tm"))->y(), 3);
    QCOMPARE(splash.findChild<QLabel *>(QStringLiteral("Label1"))->font().pixelSize(), 38);
}

// The About form of the same class: larger, with a title and a normal border, not on top and not
// shown until it is run. The hourglass is set first to prove that building the box puts the
// default cursor back.
void TestStartup::aboutLayout()
{
    AboutMode = true;
    setScreenCursor(ScreenCursor::HourGlass);
    TSplashScreen box;
    QVERIFY(!box.isVisible());
    QCOMPARE(box.size(), QSize(358, 319));
    QCOMPARE(box.windowTitle(), QStringLiteral("About"));
    QVERIFY(!(box.windowFlags() & Qt::WindowStaysOnTopHint));
    QVERIFY(!(box.windowFlags() & Qt::FramelessWindowHint));
    QCOMPARE(screenCursor(), ScreenCursor::Default);
    QCOMPARE(box.findChild<QLabel *>(QStringLiteral("Version"))->text(),
             QStringLiteral("Version 4.0   (16-bit build for Windows 3.1)"));
    QCOMPARE(box.findChild<QLabel *>(QStringLiteral("AllRightsReserved"))->text(),
             QStringLiteral("All Rights Reserved"));
    for (const char *name : {"CompuServe", "InternetSupport", "InternetOrders", "WWWSite",
                             "Telephone", "Facsimile"}) {
        const QLabel *data = box.findChild<QLabel *>(QLatin1String(name));
        QVERIFY2(data, name);
        QVERIFY2(!data->text().isEmpty() && data->text() != QLatin1String("?"), name);
        QVERIFY(data->alignment() & Qt::AlignRight);
    }
    const auto *ok = box.findChild<QPushButton *>(QStringLiteral("OKBtn"));
    QVERIFY(ok->isDefault());
    QCOMPARE(box.findChild<QPushButton *>(QStringLiteral("Helpbtn"))->text(), QStringLiteral("&Help"));
}

// Expected result, and help topics asked for, after each way of answering the box. Topic 0 is the
// help contents; F1 must neither close the box nor open help.
void TestStartup::aboutResults_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("result");
    QTest::addColumn<QList<int>>("helpAfter");

    QTest::newRow("OK") << "ok" << int(mrOk) << QList<int>();
    QTest::newRow("Esc closes like OK") << "esc" << int(mrOk) << QList<int>();
    QTest::newRow("Enter takes the default button") << "enter" << int(mrOk) << QList<int>();
    QTest::newRow("F1 does nothing") << "f1" << int(mrNone) << QList<int>();
    QTest::newRow("Help opens the contents") << "help" << TSplashScreen::HelpResult << QList<int>{0};
}

void TestStartup::aboutResults()
{
    QFETCH(QString, action);
    QFETCH(int, result);
    QFETCH(QList<int>, helpAfter);
    Starter starter;
    // Stays at -1 if the script never runs or gives up early.
    int seen = -1;
    bool openAfterKey = false;
    // The script stands in for the user while the box is open: ShowAboutBox() hands it the dialog,
    // and the value it returns is taken as the dialog's result. QVERIFY can't be used inside,
    // because it returns without a value and this lambda must return an int, hence the plain test
    // for missing controls.
    m_services->dialogs.modalScripts.push_back([&](QDialog *d) {
        d->show();
        auto *box = qobject_cast<TSplashScreen *>(d);
        auto *ok = d->findChild<QPushButton *>(QStringLiteral("OKBtn"));
        auto *help = d->findChild<QPushButton *>(QStringLiteral("Helpbtn"));
        if (!box || !ok || !help)
            return int(mrNone);
        // Clears the result, so that what is read after the key or click can only come from that
        // action.
        d->setResult(mrNone);
        ok->setFocus();
        if (action == QLatin1String("ok"))
            QTest::mouseClick(ok, Qt::LeftButton);
        else if (action == QLatin1String("esc"))
            QTest::keyClick(d, Qt::Key_Escape);
        else if (action == QLatin1String("enter"))
            QTest::keyClick(ok, Qt::Key_Return);
        else if (action == QLatin1String("f1"))
            QTest::keyClick(d, Qt::Key_F1);
        else if (action == QLatin1String("help"))
            QTest::mouseClick(help, Qt::LeftButton);
        // Both values are copied out here, because the box no longer exists once ShowAboutBox()
        // has returned.
        openAfterKey = d->isVisible();
        seen = d->result();
        return d->result();
    });
    ShowAboutBox();
    QCOMPARE(seen, result);
    QCOMPARE(openAfterKey, result == mrNone); // only F1 leaves the box open
    QCOMPARE(m_services->help.topics, helpAfter);
    QVERIFY(AboutMode);
    QCOMPARE(screenCursor(), ScreenCursor::Default);
}

// Pins down the order for the Help button: the click only closes the box with its result, and
// ShowAboutBox() asks for the contents after the modal run is over. The flag starts as true, so a
// script that never ran fails the test.
void TestStartup::aboutHelpClosesFirst()
{
    Starter starter;
    bool helpWhileOpen = true;
    m_services->dialogs.modalScripts.push_back([&](QDialog *d) {
        d->show();
        QTest::mouseClick(d->findChild<QPushButton *>(QStringLiteral("Helpbtn")), Qt::LeftButton);
        // The box is closed, and help has not been asked yet.
        helpWhileOpen = d->isVisible() || !m_services->help.topics.isEmpty();
        return d->result();
    });
    ShowAboutBox();
    QVERIFY(!helpWhileOpen);
    QCOMPARE(m_services->help.topics, QList<int>{0});
    // The box is freed after its one use.
    for (QWidget *w : QApplication::topLevelWidgets())
        QVERIFY(!qobject_cast<TSplashScreen *>(w));
}

// A normal window is kept beside the minimized one to show that activation restores the one and
// leaves the other as it was.
void TestStartup::activationRestoresMinimizedWindows()
{
    QWidget normal;
    QWidget minimized;
    normal.show();
    minimized.show();
    minimized.showMinimized();
    QVERIFY(minimized.isMinimized());
    ActivateApplication();
    QVERIFY(!minimized.isMinimized());
    QVERIFY(minimized.isVisible());
    QVERIFY(normal.isVisible() && !normal.isMinimized());
}

// Supplies main() with the application object that the widgets need. The moc output is included
// after it because a class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
