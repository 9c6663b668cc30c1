/*
 * Runs the settings dialog: FormShow fills the controls from the global settings at each showing,
 * and OK or Apply writes back the values that differ. Most handlers merely enable the Apply
 * button, and ApplySettings does the comparing, storing and refreshing of the bar in a fixed
 * order. The module boxes go another way: a click stores the pending switches in the file at once,
 * so Cancel does not take it back. Closing hides the dialog, and the next showing starts again
 * from the globals.
 */
#include "shell/setupfrm.h"

#include "common/globals.h"
#include "common/formpos.h"
#include "shell/mainfrm.h"
#include "common/programbrowse.h"
#include "shell/startup.h"
#include "platform/fontmap.h"
#include "platform/inifile.h"
#include "platform/screencursor.h"
#include "platform/services.h"

#include "alarms/alarmsound.h"
#include "alarms/alarmvalues.h"

#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QShowEvent>
#include <QTimer>

namespace {

const QString SetupSection = QStringLiteral("Setup");
const QString SettingsSection = QStringLiteral("Settings");

// The order is part of the stored format: InfoType is the item's index plus one, so the first item
// is 1.
const char *const CaptionItems[] = {"Vantoro Title", "Date and Time Infomation",
                                    "System Information"};
// Here the index itself is the stored AlarmType, with 0 for no sound; inserting an item in the
// middle would change the meaning of values already saved.
const char *const SoundItems[] = {"No sound",
                                  "Standard computer beep",
                                  "System Asterick sound",
                                  "System Exclamation sound",
                                  "System Hand sound",
                                  "System Question sound",
                                  "System Default sound"};

// A label without a focus control still shows its accelerator, though no key reaches it:
// the marked letter underlined, the "&" itself not shown.
QString ShownAccelerator(const QString &caption)
{
    // In "C&aption:" the mark is at 1, so "C", an underlined "a" and "ption:" are joined. The
    // pieces are escaped one by one, because escaping the joined text would show the underline
    // tags as characters. An "&" at the very end marks no letter and is left in place.
    const qsizetype at = caption.indexOf(QLatin1Char('&'));
    if (at < 0 || at + 1 >= caption.size())
        return caption.toHtmlEscaped();
    return caption.left(at).toHtmlEscaped() + QStringLiteral("<u>")
        + caption.mid(at + 1, 1).toHtmlEscaped() + QStringLiteral("</u>")
        + caption.mid(at + 2).toHtmlEscaped();
}

} // namespace

QString BoolDigit(bool value)
{
    return value ? QStringLiteral("1") : QStringLiteral("0");
}

void SaveModuleSwitches()
{
    if (!SettingsFile)
        return;
    // One digit for each switch, in array order: with just the third one off the text is "1101".
    // The whole text is rewritten each time, in the form DecodeModuleFlags reads.
    QString mods;
    for (bool on : PendingModuleFlags)
        mods += BoolDigit(on);
    SettingsFile->writeString(SettingsSection, QStringLiteral("Mods"), mods);
}

TSetupfrm::TSetupfrm(QWidget *parent)
    : QDialog(parent)
{
    setupUi(this);
    setObjectName(QStringLiteral("Setupfrm"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                   | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setFixedSize(316, 414);
    setFont(fontForFace(QStringLiteral("MS Sans Serif"), 8));
    // ShownAccelerator returns markup, which a plain-text label would show literally.
    lInfo->setTextFormat(Qt::RichText);
    for (const char *name : SoundItems)
        cbAlarm->addItem(QString::fromLatin1(name));

    // The form sees every key first.
    for (QWidget *w : findChildren<QWidget *>())
        w->installEventFilter(this);

    // These signals come from the user's actions, not from setChecked, setCurrentIndex or setText.
    // Filling the form therefore marks nothing as chosen, and code that sets a text itself must
    // also enable Apply.
    connect(cbSplash, &QCheckBox::clicked, this, &TSetupfrm::cbSplashClick);
    connect(cbTray, &QCheckBox::clicked, this, &TSetupfrm::cbTrayClick);
    connect(cbInfo, &QComboBox::activated, this, &TSetupfrm::cbInfoChange);
    connect(edRun, &QLineEdit::textEdited, this, &TSetupfrm::edRunChange);
    connect(edSave, &QLineEdit::textEdited, this, &TSetupfrm::edSaveChange);
    connect(cbAlarm, &QComboBox::activated, this, &TSetupfrm::cbAlarmChange);
    const std::pair<QCheckBox *, int> includes[] = {
        {IncMenu, modMenu}, {IncEdit, modEdit}, {IncRun, modRun}, {IncAlarm, modAlarm}};
    for (const auto &[box, module] : includes)
        connect(box, &QCheckBox::clicked, this,
                [this, module = module](bool checked) { IncludeClick(module, checked); });
    connect(OKbtn, &QPushButton::clicked, this, &TSetupfrm::OKbtnClick);
    connect(Applybtn, &QPushButton::clicked, this, &TSetupfrm::ApplybtnClick);
    connect(Cancelbtn, &QPushButton::clicked, this, &TSetupfrm::CancelbtnClick);
    connect(Browsebtn, &QPushButton::clicked, this, &TSetupfrm::BrowseBtnClick);
    connect(Browse3btn, &QPushButton::clicked, this, &TSetupfrm::Browse3btnClick);

    FormCreate();

    // Published last, when the form is fully set up. The hook keeps a plain pointer to this
    // object, which is why the destructor clears it.
    Setupfrm = this;
    Hooks.showSetup = [this] { ShowForm(this); };
}

TSetupfrm::~TSetupfrm()
{
    Hooks.showSetup = nullptr;
    if (Setupfrm == this)
        Setupfrm = nullptr;
}

void TSetupfrm::FormCreate()
{
    // Stays set until the first FormShow has filled the controls; meanwhile the alarm and module
    // handlers return without playing a sound or writing the file.
    SetupLoading = true;
    // Nothing but this dialog changes the pending switches, so at creation they are still
    // those that Mods held at the start, also for a module this build lacks.
    m_startFlags = PendingModuleFlags;
    RestoreFormPosition(this, SetupSection, -1, -1, 0, 0);
}

void TSetupfrm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for example when a minimised window is
    // restored. Refilling the form then would throw away edits not yet applied.
    if (!event->spontaneous())
        FormShow();
}

void TSetupfrm::FormShow()
{
    KeepFormOnScreen(this);
    cbSplash->setChecked(ShowSplash);
    cbTray->setChecked(TrayTool);
    cbTrayClick();

    // The list is rebuilt at each showing, so it must be emptied first or the items would pile up.
    cbInfo->clear();
    for (const char *name : CaptionItems)
        cbInfo->addItem(QString::fromLatin1(name));
    cbTray->setText(QStringLiteral("Be a &floating icon (Win 3.1)"));
    cbInfo->setCurrentIndex(InfoType - 1); // a value no item shows selects none

    IncMenu->setChecked(PendingModuleFlags[modMenu]);
    IncEdit->setChecked(PendingModuleFlags[modEdit]);
    IncRun->setChecked(PendingModuleFlags[modRun]);
    IncAlarm->setChecked(PendingModuleFlags[modAlarm]);

    edRun->setText(YourRunProgram);
    edSave->setText(SaveAsDir);
    cbAlarm->setCurrentIndex(ShownAlarmType());
    // Until the user picks from one of these lists, ApplySettings leaves the matching setting
    // alone.
    m_infoChosen = false;
    m_alarmChosen = false;

    setScreenCursor(ScreenCursor::Default);
    cbSplash->setFocus();
    // Must come after the cbTrayClick call above, which enables the button.
    Applybtn->setEnabled(false);
    Cancelbtn->setText(QStringLiteral("Cancel"));
    SetupLoading = false;
}

// With the alarm module on, the live value counts; with it off, the dialog's own copy does.
// Filling the list and detecting a change both use this, so they compare against the same value.
int TSetupfrm::ShownAlarmType() const
{
    if (ModuleFlags[modAlarm])
        return AlarmSettings.AlarmType;
    return m_storedAlarmType;
}

void TSetupfrm::ShowCaptionLabel()
{
    lInfo->setText(ShownAccelerator(QStringLiteral("C&aption:")));
}

void TSetupfrm::cbSplashClick()
{
    Applybtn->setEnabled(true);
}

void TSetupfrm::cbTrayClick()
{
    ShowCaptionLabel();
    Applybtn->setEnabled(true);
}

void TSetupfrm::cbInfoChange()
{
    m_infoChosen = true;
    Applybtn->setEnabled(true);
}

void TSetupfrm::edRunChange()
{
    Applybtn->setEnabled(true);
}

void TSetupfrm::edSaveChange()
{
    Applybtn->setEnabled(true);
}

void TSetupfrm::cbAlarmChange()
{
    if (SetupLoading)
        return;
    m_alarmChosen = true;
    Applybtn->setEnabled(true);
    // The list's choice, whatever the alarm window's sound switch says.
    SoundAlarm(cbAlarm->currentIndex());
}

void TSetupfrm::IncludeClick(int module, bool checked)
{
    if (SetupLoading)
        return;
    // Changes the pending switches and not ModuleFlags, so the running modules stay as they are.
    PendingModuleFlags[size_t(module)] = checked;
    SaveModuleSwitches();
}

// Each setting is compared first, then set in memory, then written if there is a settings file.
// Pressing Apply twice therefore writes nothing the second time.
void TSetupfrm::ApplySettings()
{
    IniFile *ini = SettingsFile;

    // 1. The title screen.
    if (cbSplash->isChecked() != ShowSplash) {
        ShowSplash = cbSplash->isChecked();
        if (ini)
            ini->writeBool(SettingsSection, QStringLiteral("ShowSplash"), ShowSplash);
    }
    // 2. The caption line.
    if (m_infoChosen && cbInfo->currentIndex() >= 0 && cbInfo->currentIndex() + 1 != InfoType) {
        // Index to stored value: picking the second item, index 1, gives InfoType 2.
        InfoType = cbInfo->currentIndex() + 1;
        if (ini)
            ini->writeInteger(SettingsSection, QStringLiteral("InfoType"), InfoType);
    }
    // 3. The Run window's own program.
    if (edRun->text() != YourRunProgram) {
        YourRunProgram = edRun->text();
        if (ini)
            ini->writeString(QStringLiteral("Run"), QStringLiteral("YourRunProgram"),
                             YourRunProgram);
        if (ModuleFlags[modRun] && Hooks.updateYoursButton)
            Hooks.updateYoursButton();
    }
    // 4. The editor's Save As folder, compared exactly: a folder that differs only in
    // letter case is another folder here.
    if (edSave->text() != SaveAsDir) {
        SaveAsDir = edSave->text();
        if (ini)
            ini->writeString(QStringLiteral("Edit"), QStringLiteral("SaveAs"), SaveAsDir);
    }
    // 5. The alarm sound.
    if (m_alarmChosen && cbAlarm->currentIndex() >= 0
        && cbAlarm->currentIndex() != ShownAlarmType()) {
        // Both copies are set, so ShownAlarmType gives the new value whether the alarm module is
        // on or off.
        m_storedAlarmType = cbAlarm->currentIndex();
        AlarmSettings.AlarmType = m_storedAlarmType;
        if (ini)
            ini->writeInteger(QStringLiteral("Alarm"), QStringLiteral("AlarmType"),
                              m_storedAlarmType);
    }
    // 6. One tick at once, for the new caption line.
    if (Mainfrm)
        Mainfrm->TickNow();
    // 7. The floating icon, applied to the bar at once.
    if (cbTray->isChecked() != TrayTool) {
        TrayTool = cbTray->isChecked();
        if (ini)
            ini->writeBool(SettingsSection, QStringLiteral("TrayTool"), TrayTool);
        if (Mainfrm) {
            // With the timer stopped no timed tick can fall into the rearrangement. The direct
            // tick refreshes the bar at once, and start() then begins a full new interval.
            Mainfrm->Timer1->stop();
            ArrangeBar(Mainfrm);
            Mainfrm->Timer1Timer();
            Mainfrm->Timer1->start();
        }
    }
    // 8.
    Cancelbtn->setText(QStringLiteral("Close"));
    // 9. The switches take effect at the next start only.
    const std::array<bool, 4> boxes = {IncMenu->isChecked(), IncEdit->isChecked(),
                                       IncRun->isChecked(), IncAlarm->isChecked()};
    // Compared with the switches at creation, not with the last Apply: a box turned off and on
    // again gives no message, while a lasting difference gives one at each Apply or OK.
    if (boxes != m_startFlags && services().dialogs)
        services().dialogs->messageDlg(
            QStringLiteral("Module inclusion changes take effect the next time you run Vantoro."),
            MsgType::Information, mbOK);
}

void TSetupfrm::OKbtnClick()
{
    // Runs even while Apply is disabled; with nothing changed the comparisons write nothing.
    ApplySettings();
    close();
}

void TSetupfrm::ApplybtnClick()
{
    ApplySettings();
    Applybtn->setEnabled(false);
}

void TSetupfrm::CancelbtnClick()
{
    // Edits not applied are dropped, since the next FormShow overwrites the controls.
    close();
}

void TSetupfrm::reject()
{
    // Esc: a close like any other, which keeps the dialog's place.
    close();
}

void TSetupfrm::closeEvent(QCloseEvent *event)
{
    // QDialog's own closeEvent is deliberately not called: it would call reject(), which in this
    // class calls close() again.
    FormClose();
    event->accept(); // hidden only; the dialog lives for the whole run
}

void TSetupfrm::FormClose()
{
    SaveFormPosition(this, SetupSection);
}

void TSetupfrm::BrowseBtnClick()
{
    const QString picked = BrowseForProgram(QStringLiteral("Your Run Program"));
    if (!picked.isEmpty()) {
        edRun->setText(picked);
        // setText does not raise textEdited, so edRunChange does not run and the button is enabled
        // here.
        Applybtn->setEnabled(true);
    }
    edRun->setFocus();
}

void TSetupfrm::Browse3btnClick()
{
    Dialogs *dialogs = services().dialogs;
    // Without a dialog service the result is empty, so the later uses of the pointer are not
    // reached.
    QString chosen = dialogs ? dialogs->chooseFolder(QStringLiteral("Select Directory"),
                                                     edSave->text())
                             : QString();
    if (!chosen.isEmpty() && !QFileInfo(chosen).isDir()) {
        // A folder named in the dialog that is not there yet is made on the user's word.
        const int answer = dialogs->messageDlg(
            QStringLiteral("The directory ") + chosen
                + QStringLiteral(" does not exist. Create it?"),
            MsgType::Confirmation, mbYes | mbNo);
        if (answer != mrYes) {
            // An empty text stands for no choice from here on: a refused or failed creation leaves
            // the edit field unchanged.
            chosen.clear();
        } else if (!QDir().mkpath(chosen)) {
            dialogs->messageDlg(QStringLiteral("Unable to create directory ") + chosen
                                    + QStringLiteral("."),
                                MsgType::Error, mbOK);
            chosen.clear();
        }
    }
    // The folder only goes into the field here; SaveAsDir and the file change when the settings
    // are applied.
    if (!chosen.isEmpty()) {
        edSave->setText(chosen);
        Applybtn->setEnabled(true);
    }
    edSave->setFocus();
}

void TSetupfrm::keyPressEvent(QKeyEvent *event)
{
    // Serves keys that reach the form itself, as the event filter is installed on its child
    // widgets and not on the form.
    if (FormKeyDown(event))
        return;
    QDialog::keyPressEvent(event);
}

bool TSetupfrm::eventFilter(QObject *watched, QEvent *event)
{
    // The type test must come first, since it is what makes the cast valid. Returning true stops
    // the key before the child widget sees it.
    if (event->type() == QEvent::KeyPress && FormKeyDown(static_cast<QKeyEvent *>(event)))
        return true;
    return QDialog::eventFilter(watched, event);
}

bool TSetupfrm::FormKeyDown(QKeyEvent *event)
{
    if (event->key() != Qt::Key_F1)
        return false;
    // The help file's contents, then the dialog's own topic, as the help key gives it on
    // every window.
    if (Help *help = services().help) {
        help->showContents();
        help->showTopic(HelpTopic);
    }
    // F1 counts as handled even without a help service, so it is not passed on to the focused
    // control.
    return true;
}
