#include "shell/setupfrm.h"
#include "shell/fakefrm.h"
#include "common/globals.h"
#include "shell/mainfrm.h"
#include "common/programbrowse.h"
#include "shell/startup.h"
#include "alarms/alarmfrm.h"
#include "alarms/alarmvalues.h"
#include "menu/menufrm.h"
#include "run/runfrm.h"
#include "editor/editfrm.h"
#include "platform/testing/testservices.h"
#include "starterfixture.h"
#include "testsettings.h"
#include "namedchild.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>
#include <vector>

namespace {

// Counts the caption line's refreshes: each one reads the clock once.
class CountingClock : public Clock {
public:
    // Mutable because now() is const, yet has to count its calls.
    mutable int reads = 0;
    QDateTime now() const override
    {
        ++reads;
        // A fixed moment makes the caption predictable: the floating icon's caption at this time
        // is "9:26", without the seconds.
        return QDateTime(QDate(2026, 3, 14), QTime(9, 26, 53));
    }
};

// The file's lines, blank ones left out, without the dialog's own section.
QStringList linesWithoutSetupSection(const QByteArray &contents)
{
    // Lines are kept untrimmed, so a change in spacing still shows up as a difference. As an
    // example, "[Settings]", "Mods=1111", "", "[Setup]", "Position=40 60", "[Alarm]" comes out as
    // "[Settings]", "Mods=1111", "[Alarm]".
    QStringList kept;
    bool inSetup = false;
    for (const QString &line : QString::fromUtf8(contents).split(QLatin1Char('\n'))) {
        const QString t = line.trimmed();
        // Any section header decides anew, so the header after [Setup] ends the skipping. The flag
        // is set before the line is judged, which drops the [Setup] header itself too.
        if (t.startsWith(QLatin1Char('[')))
            inSetup = t.compare(QStringLiteral("[Setup]"), Qt::CaseInsensitive) == 0;
        if (!inSetup && !t.isEmpty())
            kept.append(line);
    }
    return kept;
}

} // namespace

// Qt Test runs init() and cleanup() around each data row, not just around each test function, so
// every row starts with fresh windows and globals.
class TestSetupfrm : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void showingLoadsTheValues_data();
    void showingLoadsTheValues();
    void showingAndClosingChangeOnlyThePosition_data();
    void showingAndClosingChangeOnlyThePosition();
    void okStoresWhatTheUserChanged();
    void untouchedListsWriteNothing();
    void includeBoxWritesAtOnceAndCancelKeepsIt();
    void information_data();
    void information();
    void floatingIconAppliesToTheBarAtOnce();
    void runProgram_data();
    void runProgram();
    void saveAsFolder_data();
    void saveAsFolder();
    void soundPreview_data();
    void soundPreview();
    void cancelReadsCloseAfterApply();
    void everySetupItemShowsTheOneDialog();
    void f1OpensContentsThenTopic();
    void browseRunProgram();
    void browseFolder_data();
    void browseFolder();
    void placeIsRestoredAndSaved();

private:
    // The windows a Setup dialog meets: the starter window, the bar and the dialog.
    void create(const QByteArray &ini = QByteArray());
    // Looks inside the current dialog, so m_setup must exist. Tests fetch a widget again at each
    // use instead of holding a pointer that a rebuilt dialog would leave dangling.
    template <typename T>
    T *child(const char *name) const
    {
        return namedChild<T>(m_setup.get(), name);
    }
    QCheckBox *box(const char *name) const { return child<QCheckBox>(name); }
    QComboBox *list(const char *name) const { return child<QComboBox>(name); }
    QLineEdit *edit(const char *name) const { return child<QLineEdit>(name); }
    QPushButton *button(const char *name) const { return child<QPushButton>(name); }
    QString key(const QString &section, const QString &name) const
    {
        return m_settings->ini()->readRaw(section, name, QStringLiteral("<none>"));
    }
    // A choice in a list as the user makes it: the item, then the list's activation.
    static void choose(QComboBox *list, int index)
    {
        // Setting the index from code does not emit activated(), which Qt reserves for the user's
        // choice, so it is emitted by hand. That also covers choosing the item already shown,
        // where the index does not change at all.
        list->setCurrentIndex(index);
        Q_EMIT list->activated(index);
    }
    // Picks the information messages out of everything asked so far, in order. Confirmations,
    // errors and file or folder dialogs are left out, and the record is not cleared, so the count
    // covers the whole test.
    QStringList informations() const
    {
        QStringList texts;
        for (const AskedDialog &a : m_services->dialogs.asked)
            if (a.kind == QLatin1String("message") && a.type == MsgType::Information)
                texts.append(a.text);
        return texts;
    }

    // Declared in the order of creation: services, settings, starter window, bar, dialog. Members
    // are destroyed in reverse, which matches the order in cleanup().
    std::unique_ptr<TestServices> m_services;
    std::unique_ptr<TestSettings> m_settings;
    std::unique_ptr<StarterFixture> m_starter;
    std::unique_ptr<TMainfrm> m_bar;
    std::unique_ptr<TSetupfrm> m_setup;
    // Goes up by one each time the dialog calls Hooks.updateYoursButton, which create() points at
    // this counter.
    int m_yoursRefreshed = 0;
};

void TestSetupfrm::init()
{
    m_services = std::make_unique<TestServices>();
    ModuleFlags = {true, true, true, true};
    // Two sets of switches exist: ModuleFlags for the modules in force in this run, and
    // PendingModuleFlags for those the include boxes show and change. They start equal here; tests
    // that need a difference set them apart.
    PendingModuleFlags = ModuleFlags;
    ModuleCount = 4;
    ShowSplash = true;
    TrayTool = false;
    InfoType = 1;
    YourRunProgram.clear();
    SaveAsDir.clear();
    AlarmSettings = AlarmValues();
    Hooks = ShellHooks{};
    m_yoursRefreshed = 0;
}

void TestSetupfrm::cleanup()
{
    // Windows go first, in reverse order of creation, while settings and services are still there.
    // Resetting an empty pointer does nothing, so a test may already have destroyed the dialog
    // itself.
    m_setup.reset();
    m_bar.reset();
    m_starter.reset();
    // The hook set in create() captures this test object; emptying the hooks keeps it from being
    // called once the windows are gone.
    Hooks = ShellHooks{};
    ModuleWindows = {};
    m_settings.reset();
    m_services.reset();
}

void TestSetupfrm::create(const QByteArray &ini)
{
    // The settings must exist before the windows: the dialog takes its stored position while it is
    // being constructed.
    m_settings = std::make_unique<TestSettings>(ini);
    m_starter = std::make_unique<StarterFixture>();
    m_bar = std::make_unique<TMainfrm>();
    // Replaces the button's refresh by a counter, so a test can tell whether an OK asked for it.
    Hooks.updateYoursButton = [this] { ++m_yoursRefreshed; };
    m_setup = std::make_unique<TSetupfrm>();
}

void TestSetupfrm::showingLoadsTheValues_data()
{
    QTest::addColumn<QString>("mods");
    QTest::addColumn<int>("infoType");
    QTest::addColumn<int>("alarmType");
    QTest::addColumn<int>("infoIndex");
    QTest::addColumn<int>("alarmIndex");
    QTest::addColumn<QString>("runProgram");

    // The caption list counts from 0 and InfoType from 1, so InfoType 2 selects index 1. The sound
    // list uses AlarmType as its index unchanged.
    QTest::newRow("all on") << "1111" << 2 << 3 << 1 << 3 << "gimp";
    QTest::newRow("alarm and Run off: no sound, empty program")
        << "1100" << 3 << 3 << 2 << 0 << "";
    // InfoType 7 would be index 6 in a list of three items, so nothing is selected and the index
    // is -1. The sound value -5 in the next row ends the same way.
    QTest::newRow("caption value no item shows") << "1111" << 7 << 1 << -1 << 1 << "gimp";
    QTest::newRow("sound value no item shows") << "1111" << 1 << -5 << 0 << -1 << "gimp";
}

void TestSetupfrm::showingLoadsTheValues()
{
    QFETCH(QString, mods);
    QFETCH(int, infoType);
    QFETCH(int, alarmType);
    QFETCH(int, infoIndex);
    QFETCH(int, alarmIndex);
    QFETCH(QString, runProgram);

    // The module switches are set before create(), since the windows are built under them; the
    // plain values can follow, as they are read at the showing.
    PendingModuleFlags = DecodeModuleFlags(mods);
    ModuleFlags = PendingModuleFlags;
    create();
    // Both are the opposite of what init() sets, so a box that was filled too early, or not at
    // all, fails the checks below.
    ShowSplash = false;
    TrayTool = true;
    InfoType = infoType;
    // What the module windows load at their creation, for those that are on.
    if (ModuleFlags[modRun])
        YourRunProgram = runProgram;
    // With the module off, AlarmType keeps the default from init(). The "1100" row therefore
    // expects index 0 although its column says 3, and an empty program field for the same reason.
    if (ModuleFlags[modAlarm])
        AlarmSettings.AlarmType = alarmType;
    SaveAsDir = QStringLiteral("/home/Ann/Letters");

    m_setup->show();
    // The loading flag must be down again by the time show() returns.
    QVERIFY(!m_setup->SetupLoading);
    QCOMPARE(m_setup->windowTitle(), QStringLiteral("Vantoro Setup"));
    QVERIFY(!box("cbSplash")->isChecked());
    QVERIFY(box("cbTray")->isChecked());
    QCOMPARE(box("cbTray")->text(), QStringLiteral("Be a &floating icon (Win 3.1)"));
    QStringList items;
    for (int i = 0; i < list("cbInfo")->count(); ++i)
        items.append(list("cbInfo")->itemText(i));
    QCOMPARE(items, (QStringList{"Vantoro Title", "Date and Time Infomation",
                                 "System Information"}));
    QCOMPARE(list("cbInfo")->currentIndex(), infoIndex);
    QCOMPARE(box("IncMenu")->isChecked(), PendingModuleFlags[modMenu]);
    QCOMPARE(box("IncEdit")->isChecked(), PendingModuleFlags[modEdit]);
    QCOMPARE(box("IncRun")->isChecked(), PendingModuleFlags[modRun]);
    QCOMPARE(box("IncAlarm")->isChecked(), PendingModuleFlags[modAlarm]);
    QCOMPARE(edit("edRun")->text(), runProgram);
    QCOMPARE(edit("edSave")->text(), QStringLiteral("/home/Ann/Letters"));
    QCOMPARE(list("cbAlarm")->count(), 7);
    QCOMPARE(list("cbAlarm")->itemText(2), QStringLiteral("System Asterick sound"));
    QCOMPARE(list("cbAlarm")->currentIndex(), alarmIndex);
    // Filling the widgets changes them just as a user would, but must not count as a change: Apply
    // stays off until something is really edited.
    QVERIFY(!button("Applybtn")->isEnabled());
    QCOMPARE(button("Cancelbtn")->text(), QStringLiteral("Cancel"));
    QVERIFY(button("OKbtn")->isDefault());
    QCOMPARE(m_setup->focusWidget(), box("cbSplash"));
    QCOMPARE(m_setup->size(), QSize(316, 414));
    // Equal minimum and maximum sizes mean that the dialog cannot be resized.
    QCOMPARE(m_setup->minimumSize(), m_setup->maximumSize());
    // A showing plays nothing.
    QVERIFY(m_services->sound.played.isEmpty());

    // Each showing loads afresh: an unapplied change of the last one is gone.
    box("cbSplash")->click();
    // Leaves a second unapplied edit, this time in a text field, for the next showing to discard.
    QTest::keyClicks(edit("edRun"), QStringLiteral("x"));
    m_setup->close();
    m_setup->show();
    QVERIFY(!box("cbSplash")->isChecked());
    QCOMPARE(edit("edRun")->text(), runProgram);
    // A second showing must not add the three items again, which would give six.
    QCOMPARE(list("cbInfo")->count(), 3);
}

void TestSetupfrm::showingAndClosingChangeOnlyThePosition_data()
{
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<QString>("closeBy");

    // Every value here has a matching list item. The two variants below hold values that no item
    // shows, so an OK that wrote back the list's index would spoil them.
    const QByteArray plain = "[Settings]\nMods=1111\nInfoType=2\nShowSplash=1\n"
                             "[Alarm]\nAlarmType=3\n[Run]\nYourRunProgram=gimp\n"
                             "[Edit]\nSaveAs=/home/ann\n";
    const QByteArray odd = "[Settings]\nMods=0000\nInfoType=7\n[Alarm]\nAlarmType=-5\n";
    const QByteArray oddOn = "[Settings]\nMods=1111\nInfoType=7\n[Alarm]\nAlarmType=-5\n";
    // Four ways of closing times three settings files give twelve rows. An OK without any edit has
    // to behave like a cancel.
    for (const char *by : {"Cancel", "Esc", "system menu", "OK untouched"}) {
        QTest::addRow("plain, %s", by) << plain << QString::fromLatin1(by);
        QTest::addRow("odd values, modules off, %s", by) << odd << QString::fromLatin1(by);
        QTest::addRow("odd values, modules on, %s", by) << oddOn << QString::fromLatin1(by);
    }
}

void TestSetupfrm::showingAndClosingChangeOnlyThePosition()
{
    QFETCH(QByteArray, ini);
    QFETCH(QString, closeBy);

    // A settings object of its own, because the module switches must be known before create()
    // makes the one the windows use.
    TestSettings loader(ini);
    PendingModuleFlags = DecodeModuleFlags(loader.ini()->readString(
        QStringLiteral("Settings"), QStringLiteral("Mods"), QStringLiteral("1111")));
    ModuleFlags = PendingModuleFlags;
    ModuleCount = CountModules(ModuleFlags);
    create(ini);
    ShowSplash = m_settings->ini()->readBool(QStringLiteral("Settings"),
                                             QStringLiteral("ShowSplash"), true);
    if (ModuleFlags[modRun])
        YourRunProgram = key(QStringLiteral("Run"), QStringLiteral("YourRunProgram"));
    if (ModuleFlags[modAlarm])
        AlarmSettings.read();
    // Taken after create(), so only what showing and closing write can make a difference.
    const QByteArray before = m_settings->contents();

    m_setup->show();
    if (closeBy == QLatin1String("Cancel"))
        button("Cancelbtn")->click();
    else if (closeBy == QLatin1String("Esc"))
        QTest::keyClick(edit("edRun"), Qt::Key_Escape);
    else if (closeBy == QLatin1String("system menu"))
        m_setup->close();
    else
        button("OKbtn")->click();
    QVERIFY(!m_setup->isVisible());

    const QByteArray after = m_settings->contents();
    // The dialog's own section is left out on both sides because closing stores the position
    // there; the next check makes sure that it did.
    QCOMPARE(linesWithoutSetupSection(after), linesWithoutSetupSection(before));
    QVERIFY(m_settings->ini()->valueExists(QStringLiteral("Setup"), QStringLiteral("Position")));
    QVERIFY(informations().isEmpty());
}

void TestSetupfrm::okStoresWhatTheUserChanged()
{
    // Without settings text the file starts with none of these keys, so each key found later was
    // written by the OK.
    create();
    YourRunProgram = QStringLiteral("gimp");
    AlarmSettings.AlarmType = 1;
    InfoType = 1;
    m_setup->show();
    box("cbSplash")->click();
    // Index 1 is stored as InfoType 2, while index 4 of the sound list below is stored as
    // AlarmType 4.
    choose(list("cbInfo"), 1);
    choose(list("cbAlarm"), 4);
    button("OKbtn")->click();

    QVERIFY(!m_setup->isVisible());
    QVERIFY(!ShowSplash);
    QCOMPARE(key("Settings", "ShowSplash"), QStringLiteral("0"));
    QCOMPARE(InfoType, 2);
    QCOMPARE(key("Settings", "InfoType"), QStringLiteral("2"));
    QCOMPARE(AlarmSettings.AlarmType, 4);
    QCOMPARE(key("Alarm", "AlarmType"), QStringLiteral("4"));
    // Values that did not change are not written.
    QCOMPARE(key("Run", "YourRunProgram"), QStringLiteral("<none>"));
    QCOMPARE(key("Edit", "SaveAs"), QStringLiteral("<none>"));
    QCOMPARE(key("Settings", "TrayTool"), QStringLiteral("<none>"));
    // The run program was loaded and left alone, so its button has no reason to be refreshed.
    QCOMPARE(m_yoursRefreshed, 0);
    // The tick at once shows the new caption line.
    QCOMPARE(m_bar->captionText(), QStringLiteral("3/14 Sat 9:26a"));
}

void TestSetupfrm::untouchedListsWriteNothing()
{
    // Values no list item shows stay as the file has them at an OK that changes something
    // else.
    create("[Settings]\nInfoType=7\n[Alarm]\nAlarmType=-5\n");
    InfoType = 7;
    AlarmSettings.read();
    // Confirms that reading keeps the odd value as it is; otherwise the later comparison with -5
    // would prove nothing.
    QCOMPARE(AlarmSettings.AlarmType, -5);
    m_setup->show();
    // One real change makes the OK write something, which shows that the lists are skipped
    // individually and not just because there was nothing to store.
    box("cbSplash")->click();
    button("OKbtn")->click();
    QCOMPARE(key("Settings", "ShowSplash"), QStringLiteral("0"));
    QCOMPARE(key("Settings", "InfoType"), QStringLiteral("7"));
    QCOMPARE(key("Alarm", "AlarmType"), QStringLiteral("-5"));
    QCOMPARE(InfoType, 7);
    QCOMPARE(AlarmSettings.AlarmType, -5);

    // With the alarm module off the list shows "No sound"; choosing "No sound" there
    // changes nothing, a real choice is written.
    ModuleFlags[modAlarm] = false;
    // The OK above hid the dialog, so this showing loads again, now with the alarm module off.
    m_setup->show();
    QCOMPARE(list("cbAlarm")->currentIndex(), 0);
    // The item is already selected; choose() still sends the activation, as a user picking the
    // same entry would.
    choose(list("cbAlarm"), 0);
    button("Applybtn")->click();
    QCOMPARE(key("Alarm", "AlarmType"), QStringLiteral("-5"));
    choose(list("cbAlarm"), 5);
    button("OKbtn")->click();
    QCOMPARE(key("Alarm", "AlarmType"), QStringLiteral("5"));
    // Once a real choice is stored, the list shows it even though the module is still off, instead
    // of falling back to index 0.
    m_setup->show();
    QCOMPARE(list("cbAlarm")->currentIndex(), 5);
}

void TestSetupfrm::includeBoxWritesAtOnceAndCancelKeepsIt()
{
    create("[Settings]\nMods=1111\n");
    m_setup->show();
    // An include box does not wait for Apply: the second digit of Mods changes from 1 to 0 on the
    // click. Apply therefore stays off, and Cancel has nothing to take back.
    box("IncEdit")->click();
    QCOMPARE(key("Settings", "Mods"), QStringLiteral("1011"));
    QVERIFY(!button("Applybtn")->isEnabled());
    button("Cancelbtn")->click();

    QCOMPARE(m_settings->contents().contains("Mods=1011"), true);
    QVERIFY(ModuleFlags[modEdit]); // the editor stays on for this run
    QVERIFY(!PendingModuleFlags[modEdit]);
    QVERIFY(informations().isEmpty());
    m_setup->show();
    QVERIFY(!box("IncEdit")->isChecked());

    // Every box has its own place in Mods.
    box("IncMenu")->click();
    QCOMPARE(key("Settings", "Mods"), QStringLiteral("0011"));
    box("IncAlarm")->click();
    QCOMPARE(key("Settings", "Mods"), QStringLiteral("0010"));
    box("IncRun")->click();
    box("IncEdit")->click();
    QCOMPARE(key("Settings", "Mods"), QStringLiteral("0100"));
}

void TestSetupfrm::information_data()
{
    QTest::addColumn<QString>("stored");   // Mods at the start
    QTest::addColumn<QString>("built");    // the modules whose windows the build has
    QTest::addColumn<QStringList>("clicks");
    QTest::addColumn<int>("expected");     // informations after Apply, then OK

    // The message is not used up by Apply: the OK that follows gives it again, hence two.
    QTest::newRow("a differing switch: one at Apply, one at OK")
        << "1111" << "1111" << QStringList{"IncEdit"} << 2;
    // Two clicks bring the switch back to where it started, and what counts is the final state,
    // not that the box was touched.
    QTest::newRow("switched off and on again") << "1111" << "1111"
                                               << QStringList{"IncRun", "IncRun"} << 0;
    QTest::newRow("untouched") << "1101" << "1111" << QStringList{} << 0;
    // The editor is pending but not in force here, only because the build lacks it. That
    // difference alone must not bring up the message.
    QTest::newRow("untouched, a module the build lacks") << "1111" << "1011"
                                                         << QStringList{} << 0;
    // Clearing the box makes pending and in force agree, yet the message is expected. Comparing
    // those two sets would therefore give the wrong answer in both of these rows; the change since
    // the start is what matters.
    QTest::newRow("the missing module's box cleared") << "1111" << "1011"
                                                      << QStringList{"IncEdit"} << 2;
}

void TestSetupfrm::information()
{
    QFETCH(QString, stored);
    QFETCH(QString, built);
    QFETCH(QStringList, clicks);
    QFETCH(int, expected);

    // As the start-up sets them: the pending switches as stored, those in force less
    // the modules not built.
    PendingModuleFlags = DecodeModuleFlags(stored);
    ModuleFlags = ModulesForRun(PendingModuleFlags, DecodeModuleFlags(built));
    create();
    m_setup->show();
    for (const QString &name : clicks)
        box(name.toLatin1().constData())->click();
    // Include boxes leave Apply disabled, and click() does nothing on a disabled button, so it is
    // enabled by hand to reach the Apply path.
    button("Applybtn")->setEnabled(true);
    button("Applybtn")->click();
    button("OKbtn")->click();
    const QStringList texts = informations();
    QCOMPARE(texts.size(), expected);
    for (const QString &t : texts)
        QCOMPARE(t, QStringLiteral("Module inclusion changes take effect the next time you run Vantoro."));
}

void TestSetupfrm::floatingIconAppliesToTheBarAtOnce()
{
    create();
    CountingClock clock;
    // The clock is a local object, so the services must be given their own clock back before this
    // function returns; the windows are destroyed only later, in cleanup().
    services().clock = &clock;
    // Started here so that the check further down can show the timer still running after the bar
    // was re-arranged.
    m_bar->Timer1->start();
    const QSize buttons = m_bar->clientSize();
    m_setup->show();
    box("cbTray")->click();
    QVERIFY(button("Applybtn")->isEnabled());
    // Drops the reads made so far, leaving only those caused by Apply.
    clock.reads = 0;
    button("Applybtn")->click();

    QVERIFY(TrayTool);
    QCOMPARE(key("Settings", "TrayTool"), QStringLiteral("1"));
    // The bar itself is never shown in this test, so plain isVisible() would be false;
    // isVisibleTo() asks whether the picture would show if the bar did.
    QVERIFY(m_bar->picture()->isVisibleTo(m_bar.get()));
    QVERIFY(m_bar->clientSize() != buttons);
    QCOMPARE(m_bar->popupMenu(), StarterPopupMenu());
    QCOMPARE(m_bar->captionText(), QStringLiteral("9:26"));
    QCOMPARE(clock.reads, 2); // after the values and after the re-arrangement
    QVERIFY(m_bar->Timer1->isActive());
    QVERIFY(!button("Applybtn")->isEnabled());

    // Back to buttons.
    box("cbTray")->click();
    button("OKbtn")->click();
    QVERIFY(!TrayTool);
    QCOMPARE(m_bar->clientSize(), buttons);
    QCOMPARE(m_bar->popupMenu(), m_bar->popupAbout());
    services().clock = &m_services->clock;
}

void TestSetupfrm::runProgram_data()
{
    QTest::addColumn<bool>("runOn");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("refreshed");

    QTest::newRow("Run on: the button follows") << true << "vim" << 1;
    // Switching the module off stops only the refresh of the button; the typed program is still
    // stored.
    QTest::newRow("Run off: written, no button") << false << "vim" << 0;
    QTest::newRow("longer than 255 characters: stored whole")
        << true << QString(300, QLatin1Char('p')) << 1;
}

void TestSetupfrm::runProgram()
{
    QFETCH(bool, runOn);
    QFETCH(QString, typed);
    QFETCH(int, refreshed);

    // Set before create() so that the windows are built with the module in the state being tested.
    ModuleFlags[modRun] = runOn;
    create();
    m_setup->show();
    // init() emptied the program, so the keys go into an empty field and the typed text is the
    // whole value.
    QTest::keyClicks(edit("edRun"), typed);
    QVERIFY(button("Applybtn")->isEnabled());
    button("OKbtn")->click();

    QCOMPARE(YourRunProgram, typed); // no extension added
    QCOMPARE(key("Run", "YourRunProgram"), typed);
    m_settings->reopen();
    QCOMPARE(key("Run", "YourRunProgram"), typed);
    QCOMPARE(m_yoursRefreshed, refreshed);
}

void TestSetupfrm::saveAsFolder_data()
{
    QTest::addColumn<QString>("loaded");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("written");

    // Folder names are compared with letter case: "Docs" and "docs" are two folders, so the change
    // must be written.
    QTest::newRow("letter case only: another folder here")
        << "/home/ann/Docs" << "/home/ann/docs" << "/home/ann/docs";
    QTest::newRow("unchanged: nothing written") << "/home/ann/Docs" << "/home/ann/Docs"
                                                << "<none>";
    // The folder is not checked for existence, and the trailing slash is kept.
    QTest::newRow("a folder that does not exist: as typed")
        << "" << "/no/such/Folder/" << "/no/such/Folder/";
    QTest::newRow("longer than 255 characters: whole")
        << "" << QLatin1Char('/') + QString(299, QLatin1Char('d'))
        << QLatin1Char('/') + QString(299, QLatin1Char('d'));
}

void TestSetupfrm::saveAsFolder()
{
    QFETCH(QString, loaded);
    QFETCH(QString, typed);
    QFETCH(QString, written);

    create();
    SaveAsDir = loaded;
    m_setup->show();
    // Selecting everything first makes the typing replace the loaded folder instead of adding to
    // it.
    edit("edSave")->selectAll();
    QTest::keyClicks(edit("edSave"), typed);
    button("OKbtn")->click();
    QCOMPARE(SaveAsDir, typed);
    QCOMPARE(key("Edit", "SaveAs"), written);
}

void TestSetupfrm::soundPreview_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QList<SystemSound>>("played");

    const auto beep = SystemSound::Beep;
    QTest::newRow("no sound") << 0 << QList<SystemSound>{};
    // Only the standard beep repeats; the last item plays the same sound once.
    QTest::newRow("standard beep: ten") << 1 << QList<SystemSound>(10, beep);
    QTest::newRow("asterisk") << 2 << QList<SystemSound>{SystemSound::Asterisk};
    QTest::newRow("exclamation") << 3 << QList<SystemSound>{SystemSound::Exclamation};
    QTest::newRow("hand") << 4 << QList<SystemSound>{SystemSound::Hand};
    QTest::newRow("question") << 5 << QList<SystemSound>{SystemSound::Question};
    QTest::newRow("default: one beep") << 6 << QList<SystemSound>{beep};
}

void TestSetupfrm::soundPreview()
{
    QFETCH(int, index);
    QFETCH(QList<SystemSound>, played);

    create();
    // A stored type of 3 is the fixed point for the last check: stepping onto another item may
    // play it but not store it.
    AlarmSettings.AlarmType = 3;
    AlarmSettings.Sound = false; // the preview does not ask the alarm window's switch
    m_setup->show();
    QVERIFY(m_services->sound.played.isEmpty());
    // The user steps onto the item with the keyboard.
    {
        // Placing the list next to the wanted item must not play anything, so its signals are held
        // back. The blocker ends with this scope, before the key press that should be heard.
        const QSignalBlocker block(list("cbAlarm"));
        // The list starts one item before the target and steps down: for index 4 it starts at 3.
        // Index 0 has nothing before it, so it starts at 1 and steps up.
        list("cbAlarm")->setCurrentIndex(index == 0 ? 1 : index - 1);
    }
    QTest::keyClick(list("cbAlarm"), index == 0 ? Qt::Key_Up : Qt::Key_Down);
    QCOMPARE(list("cbAlarm")->currentIndex(), index);
    QCOMPARE(m_services->sound.played, played);
    QVERIFY(button("Applybtn")->isEnabled());
    // The stored choice is not changed by a preview.
    QCOMPARE(AlarmSettings.AlarmType, 3);
}

void TestSetupfrm::cancelReadsCloseAfterApply()
{
    create();
    m_setup->show();
    box("cbSplash")->click();
    button("Applybtn")->click();
    // After an Apply there is nothing left to cancel, so the button's text changes; the next
    // showing sets it back.
    QCOMPARE(button("Cancelbtn")->text(), QStringLiteral("Close"));
    QVERIFY(!button("Applybtn")->isEnabled());
    QVERIFY(m_setup->isVisible());
    button("Cancelbtn")->click();
    QVERIFY(!m_setup->isVisible());
    m_setup->show();
    QCOMPARE(button("Cancelbtn")->text(), QStringLiteral("Cancel"));
}

void TestSetupfrm::everySetupItemShowsTheOneDialog()
{
    const std::array<FormCreation, FormSlotCount> &table = FormCreationOrder();
    QVERIFY(table[size_t(FormSlot::Setupfrm)].create != nullptr);
    // Modules are indexed from 0, so -1 ties the dialog to none of them.
    QCOMPARE(table[size_t(FormSlot::Setupfrm)].module, -1);

    create("[Settings]\nInstalledMenu=1\nInstalledRun=1\nInstalledAlarm=1\nInstalledEdit=1\n");
    // init() emptied the hooks, so this one was set while the windows were created. It must be
    // gone again once the dialog is destroyed, as the end of the test checks.
    QVERIFY(Hooks.showSetup);
    QCOMPARE(Setupfrm, m_setup.get());
    auto run = std::make_unique<TRunfrm>();
    auto alarm = std::make_unique<TAlarmfrm>();
    auto menu = std::make_unique<TMenufrm>();
    // Pairs each window with the object name of its setup item. The names differ between windows,
    // also in letter case, and the lookup is exact.
    std::vector<std::pair<QObject *, const char *>> items = {
        {m_bar.get(), "Setup1"},  {m_starter->window.get(), "Setup1"},
        {run.get(), "VTsetup1"},  {alarm.get(), "VTSetup1"},
        {menu.get(), "More1"},
    };
    auto editor = std::make_unique<TEditfrm>();
    items.emplace_back(editor.get(), "VTSetup1");
    for (const auto &[window, name] : items) {
        QAction *item = window->findChild<QAction *>(QLatin1String(name));
        QVERIFY2(item, name);
        // Closed before every trigger, so being visible afterwards can only come from this item.
        m_setup->close();
        item->trigger();
        QVERIFY2(m_setup->isVisible(), name);
        QVERIFY(!m_setup->isModal());
        // The items must reuse the existing dialog, which stays a single top-level window.
        QCOMPARE(QApplication::topLevelWidgets().count(m_setup.get()), 1);
    }
    // The module windows are destroyed before the dialog; left to the end of the function, they
    // would outlive it.
    editor.reset();
    menu.reset();
    alarm.reset();
    run.reset();

    m_setup.reset();
    QVERIFY(!Hooks.showSetup);
    QCOMPARE(Setupfrm, nullptr);
}

void TestSetupfrm::f1OpensContentsThenTopic()
{
    create();
    m_setup->show();
    for (const char *name : {"edRun", "cbAlarm", "cbSplash"}) {
        // Cleared for each widget, so one press accounts for exactly the two requests: topic 0
        // first, then 80.
        m_services->help.topics.clear();
        // The three names belong to different widget classes, so the search uses their common base
        // QWidget.
        QTest::keyClick(m_setup->findChild<QWidget *>(QLatin1String(name)), Qt::Key_F1);
        QCOMPARE(m_services->help.topics, (QList<int>{0, 80}));
    }
}

void TestSetupfrm::browseRunProgram()
{
    create();
    YourRunProgram = QStringLiteral("gimp");
    m_setup->show();
    // Cancelled: nothing changes, the field has the focus.
    button("Browsebtn")->click();
    QCOMPARE(edit("edRun")->text(), QStringLiteral("gimp"));
    QVERIFY(!button("Applybtn")->isEnabled());
    QCOMPARE(m_setup->focusWidget(), edit("edRun"));

    // The answer is queued before the click that uses it. The first click above found no answer
    // waiting, which counts as cancelled.
    m_services->dialogs.openAnswers.push_back({QStringLiteral("/opt/Tools/MyEditor")});
    button("Browsebtn")->click();
    const AskedDialog &asked = m_services->dialogs.asked.constLast();
    QCOMPARE(asked.kind, QStringLiteral("open"));
    QCOMPARE(asked.text, QStringLiteral("Your Run Program"));
    QCOMPARE(asked.file.filters, ProgramFileFilters());
    QCOMPARE(asked.file.filters.constFirst(), QStringLiteral("Programs (*.exe *.pif *.com *.bat)"));
    QVERIFY(!asked.file.multiple);
    QCOMPARE(edit("edRun")->text(), QStringLiteral("/opt/Tools/MyEditor")); // case kept
    QVERIFY(button("Applybtn")->isEnabled());
    button("OKbtn")->click();
    QCOMPARE(key("Run", "YourRunProgram"), QStringLiteral("/opt/Tools/MyEditor"));
}

void TestSetupfrm::browseFolder_data()
{
    QTest::addColumn<QString>("answer");    // relative to a temporary folder; empty cancels
    QTest::addColumn<QList<int>>("replies"); // to the questions asked
    QTest::addColumn<int>("questions");
    QTest::addColumn<bool>("taken");
    QTest::addColumn<bool>("exists");

    QTest::newRow("cancelled") << "" << QList<int>{} << 0 << false << false;
    QTest::newRow("an existing folder, case kept") << "Letters" << QList<int>{} << 0 << true
                                                   << true;
    // Both missing levels, New and Sub, have to be made after the single question.
    QTest::newRow("a new folder, made on Yes") << "New/Sub" << QList<int>{mrYes} << 1 << true
                                               << true;
    QTest::newRow("a new folder, No") << "New/Sub" << QList<int>{mrNo} << 1 << false << false;
    // The Yes is followed by a failure, because a folder cannot be made below a plain file. The
    // error message counts as the second question, and the field keeps its old text.
    QTest::newRow("cannot be made: a file stands there")
        << "plain.txt/Sub" << QList<int>{mrYes} << 2 << false << false;
}

void TestSetupfrm::browseFolder()
{
    QFETCH(QString, answer);
    QFETCH(QList<int>, replies);
    QFETCH(int, questions);
    QFETCH(bool, taken);
    QFETCH(bool, exists);

    // A new folder for each row, so that New/Sub made by one row is not found by the next. It is
    // removed when the function ends.
    QTemporaryDir root;
    QVERIFY(QDir(root.path()).mkdir(QStringLiteral("Letters")));
    {
        QFile f(root.filePath(QStringLiteral("plain.txt")));
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    // An empty string is the answer for a cancelled folder dialog; joining it to the root would
    // name the root itself.
    const QString chosen = answer.isEmpty() ? QString() : root.filePath(answer);
    create();
    SaveAsDir = QStringLiteral("/home/ann");
    m_setup->show();
    // Answers and replies are queued before the click, because the whole exchange runs inside it.
    m_services->dialogs.folderAnswers.push_back(chosen);
    for (int r : replies)
        m_services->dialogs.messageAnswers.push_back(r);
    button("Browse3btn")->click();

    const QList<AskedDialog> &asked = m_services->dialogs.asked;
    QCOMPARE(asked.constFirst().kind, QStringLiteral("folder"));
    QCOMPARE(asked.constFirst().file.directory, QStringLiteral("/home/ann"));
    // The first entry is the folder dialog itself, so the messages are one fewer than the entries.
    QCOMPARE(asked.size() - 1, questions);
    if (questions > 0) {
        QCOMPARE(asked.at(1).type, MsgType::Confirmation);
        QCOMPARE(asked.at(1).buttons, unsigned(mbYes | mbNo));
        QVERIFY(asked.at(1).text.contains(chosen));
    }
    if (questions > 1)
        QCOMPARE(asked.at(2).type, MsgType::Error);
    QCOMPARE(edit("edSave")->text(), taken ? chosen : QStringLiteral("/home/ann"));
    QCOMPARE(button("Applybtn")->isEnabled(), taken);
    // For the cancelled row the path is empty, which is not a folder, so the expected value is
    // false there too.
    QCOMPARE(QFileInfo(chosen).isDir(), exists);
    QCOMPARE(m_setup->focusWidget(), edit("edSave"));
}

void TestSetupfrm::placeIsRestoredAndSaved()
{
    create("[Setup]\nPosition=40 60\n");
    // The stored position is applied at construction, before the dialog is shown.
    QCOMPARE(m_setup->pos(), QPoint(40, 60));
    m_setup->show();
    m_setup->move(70, 90);
    m_setup->close();
    QCOMPARE(key("Setup", "Position"), QStringLiteral("70 90"));

    // Centred by default.
    m_setup.reset();
    // The close above stored 70 90. Without erasing it, the new dialog would go there and not to
    // the centre.
    m_settings->ini()->eraseSection(QStringLiteral("Setup"));
    m_setup = std::make_unique<TSetupfrm>();
    const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
    // Half of what the dialog leaves free in each direction, in whole pixels: on a screen of 800
    // by 600 this is 242 and 93.
    QCOMPARE(m_setup->pos(), QPoint((screen.width() - 316) / 2, (screen.height() - 414) / 2));

    // A place past the screen's edges is pulled back when the dialog shows.
    m_setup->move(screen.width() - 20, screen.height() - 10);
    m_setup->show();
    // Qt's right() and bottom() name the last pixel inside the frame, so staying strictly below
    // the screen's size means that the whole frame fits.
    QVERIFY(m_setup->frameGeometry().right() < screen.width());
    QVERIFY(m_setup->frameGeometry().bottom() < screen.height());
}

// Supplies a main() with a QApplication, which the widgets need before they can be created.
QTEST_MAIN(TestSetupfrm)
#include "tst_setupfrm.moc"
