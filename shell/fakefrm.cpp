#include "shell/fakefrm.h"
#include "common/globals.h"
#include "shell/splashscreen.h"
#include "shell/startup.h"
#include "platform/inifile.h"
#include "platform/screencursor.h"
#include "platform/services.h"

#include <QAction>
#include <QCloseEvent>
#include <QMenu>

#include <memory>

TFakefrm::TFakefrm(QWidget *parent)
    : QWidget(parent)
{
    // The reference is set before the creation handler runs, as the windows after it
    // expect.
    ::Fakefrm = this;
    setupUi(this);
    // A "-" caption makes a separator, a plain line without the caption beside it.
    for (QAction *a : findChildren<QAction *>()) {
        if (a->text() == QLatin1String("-")) {
            a->setSeparator(true);
            a->setText(QString());
        }
    }

    connect(About1, &QAction::triggered, this, &TFakefrm::About1Click);
    connect(Setup1, &QAction::triggered, this, &TFakefrm::Setup1Click);
    connect(Menu1, &QAction::triggered, this, &TFakefrm::Menu1Click);
    connect(Edit1, &QAction::triggered, this, &TFakefrm::Edit1Click);
    connect(Run1, &QAction::triggered, this, &TFakefrm::Run1Click);
    connect(Alarm1, &QAction::triggered, this, &TFakefrm::Alarm1Click);
    for (QAction *exitItem : {Vantoro1, Windows1, Restart1, Reboot1})
        connect(exitItem, &QAction::triggered, this,
                [this, exitItem] { Vantoro1Click(exitItem->property("Tag").toInt()); });
    connect(PopupMenu1, &QMenu::aboutToShow, this, &TFakefrm::PopupMenu1Popup);

    FormCreate();
}

TFakefrm::~TFakefrm()
{
    FormDestroy();
    if (::Fakefrm == this)
        ::Fakefrm = nullptr;
}

void TFakefrm::FormCreate()
{
    // There are no system error boxes to switch off here, and the message boxes of the
    // dialogs service already have plain buttons without glyphs.

    // Never on screen: off the top-left corner, on top of the others.
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    setWindowFlag(Qt::Tool, true);
    move(-500 - width(), -500 - height());

    // The custom cursors; a missing picture leaves the default shape.
    handCursor();
    dragItemCursor();

    TrayTool = SettingsFile
        && SettingsFile->readBool(QStringLiteral("Settings"), QStringLiteral("TrayTool"), false);

    EditorReady = false;
    ProgramClosing = false;
    ExitCancelled = false;
    ExitMode = 1;
    PrintMode = false;
    FirstIdleDone = false;
    CommandLineDone = false;

    Menu1->setVisible(ModuleFlags[modMenu]);
    Edit1->setVisible(ModuleFlags[modEdit]);
    Run1->setVisible(ModuleFlags[modRun]);
    Alarm1->setVisible(ModuleFlags[modAlarm]);
    sepMods->setVisible(ModuleCount > 0);
}

void TFakefrm::FormDestroy()
{
    // Destroyed last of all windows: nobody needs the settings file after this.
    if (SettingsFile) {
        SettingsFile->flush();
        delete SettingsFile;
        SettingsFile = nullptr;
    }
    if (services().help)
        services().help->quit();
}

int TFakefrm::WMStarter(QString &text)
{
    if (ModuleFlags[modEdit] && !text.isEmpty() && Hooks.starterMessage)
        Hooks.starterMessage(text);
    return 0;
}

void TFakefrm::About1Click()
{
    AboutMode = true;
    setScreenCursor(ScreenCursor::HourGlass);
    int result = mrNone;
    {
        const auto box = std::make_unique<TSplashScreen>();
        result = services().dialogs->execModal(box.get());
    }
    setScreenCursor(ScreenCursor::Default);
    if (result == TSplashScreen::HelpResult && services().help)
        services().help->showContents();
}

void TFakefrm::Setup1Click()
{
    if (Hooks.showSetup)
        Hooks.showSetup();
}

void TFakefrm::Menu1Click()
{
    ShowForm(StartupForm(FormSlot::Menufrm));
}

void TFakefrm::Edit1Click()
{
    ShowForm(StartupForm(FormSlot::Editfrm));
}

void TFakefrm::Run1Click()
{
    ShowForm(StartupForm(FormSlot::Runfrm));
}

void TFakefrm::Alarm1Click()
{
    ShowForm(StartupForm(FormSlot::Alarmfrm));
}

void TFakefrm::closeEvent(QCloseEvent *event)
{
    bool canClose = true;
    FormCloseQuery(canClose);
    event->setAccepted(canClose);
}

void ShowAboutBox()
{
    if (Fakefrm)
        Fakefrm->About1Click();
}
