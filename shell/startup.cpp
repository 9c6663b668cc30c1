#include "shell/startup.h"
#include "shell/fakefrm.h"
#include "common/globals.h"
#include "shell/splashscreen.h"
#include "platform/atomicfile.h"
#include "platform/deferredicon.h"
#include "platform/inifile.h"
#include "platform/paths.h"
#include "platform/screencursor.h"
#include "platform/services.h"
#include "platform/signals.h"
#include "platform/singleinstance.h"

// Every window the start-up creates.
#include "alarms/alarmfrm.h"
#include "editor/askerfrm.h"
#include "editor/editfrm.h"
#include "editor/finderfrm.h"
#include "editor/replacerfrm.h"
#include "menu/menufrm.h"
#include "menu/xferfrm.h"
#include "run/runfrm.h"
#include "shell/mainfrm.h"
#include "shell/setupfrm.h"

#include <QApplication>
#include <QDir>
#include <QIcon>
#include <QLoggingCategory>
#include <QPointer>
#include <QScopeGuard>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>

namespace {

// A window whose reference is one of the shell's globals.
template <typename T, T *&Reference>
QWidget *createInto()
{
    auto *w = new T;
    Reference = w;
    return w;
}

template <typename T, T *&Reference>
void forgetReference()
{
    Reference = nullptr;
}

// A window that keeps its reference itself.
template <typename T>
QWidget *createPlain()
{
    return new T;
}

const std::array<FormCreation, FormSlotCount> creationOrder = {{
    {FormSlot::Fakefrm, "Fakefrm", -1, &createInto<TFakefrm, Fakefrm>,
     &forgetReference<TFakefrm, Fakefrm>},
    {FormSlot::Mainfrm, "Mainfrm", -1, &createInto<TMainfrm, Mainfrm>,
     &forgetReference<TMainfrm, Mainfrm>},
    {FormSlot::Editfrm, "Editfrm", modEdit, &createInto<TEditfrm, Editfrm>,
     &forgetReference<TEditfrm, Editfrm>},
    {FormSlot::Finderfrm, "Finderfrm", modEdit, &createPlain<TFinderfrm>, nullptr},
    {FormSlot::Replacerfrm, "Replacerfrm", modEdit, &createPlain<TReplacerfrm>, nullptr},
    {FormSlot::Askerfrm, "Askerfrm", modEdit, &createPlain<TAskerfrm>, nullptr},
    {FormSlot::Menufrm, "Menufrm", modMenu, &createInto<TMenufrm, Menufrm>,
     &forgetReference<TMenufrm, Menufrm>},
    {FormSlot::Xferfrm, "Xferfrm", modMenu, &createInto<TXferfrm, Xferfrm>,
     &forgetReference<TXferfrm, Xferfrm>},
    {FormSlot::Runfrm, "Runfrm", modRun, &createInto<TRunfrm, Runfrm>,
     &forgetReference<TRunfrm, Runfrm>},
    {FormSlot::Alarmfrm, "Alarmfrm", modAlarm, &createInto<TAlarmfrm, Alarmfrm>,
     &forgetReference<TAlarmfrm, Alarmfrm>},
    {FormSlot::Setupfrm, "Setupfrm", -1, &createInto<TSetupfrm, Setupfrm>,
     &forgetReference<TSetupfrm, Setupfrm>},
}};

StartupForms *runningForms = nullptr;

// Start-up's state for a quit request that comes before the windows exist.
bool windowsCreated = false;
bool quitRequestedEarly = false;

// The close request to the main window; true when the program is going to end.
bool RequestClose()
{
    if (!Fakefrm) {
        QCoreApplication::quit();
        return true;
    }
    return Fakefrm->close();
}

// Four digits as Mods holds them, for the log.
QString ModuleSwitchText(const std::array<bool, 4> &flags)
{
    QString text;
    for (bool on : flags)
        text += on ? QLatin1Char('1') : QLatin1Char('0');
    return text;
}

} // namespace

int CountModules(const std::array<bool, 4> &flags)
{
    int n = 0;
    for (bool on : flags)
        n += on ? 1 : 0;
    return n;
}

std::array<bool, 4> BuiltModules()
{
    // Each module by the window that its button and its popup item show.
    static constexpr FormSlot moduleWindows[] = {FormSlot::Menufrm, FormSlot::Editfrm,
                                                 FormSlot::Runfrm, FormSlot::Alarmfrm};
    std::array<bool, 4> built{};
    for (int k = 0; k < 4; ++k)
        built[size_t(k)] = creationOrder[size_t(moduleWindows[k])].create != nullptr;
    return built;
}

std::array<bool, 4> ModulesForRun(const std::array<bool, 4> &stored,
                                  const std::array<bool, 4> &built)
{
    std::array<bool, 4> flags{};
    for (size_t k = 0; k < flags.size(); ++k)
        flags[k] = stored[k] && built[k];
    return flags;
}

const std::array<FormCreation, FormSlotCount> &FormCreationOrder()
{
    return creationOrder;
}

StartupForms::StartupForms()
{
    runningForms = this;
}

StartupForms::~StartupForms()
{
    destroyAll();
    if (runningForms == this)
        runningForms = nullptr;
}

void StartupForms::createAll()
{
    for (const FormCreation &c : creationOrder) {
        if (c.module >= 0 && !ModuleFlags[size_t(c.module)])
            continue;
        QWidget *w = c.create();
        m_forms.emplace_back(c.slot, w);
        qCDebug(lcStartup) << "created" << c.name;
    }
}

void StartupForms::destroyAll()
{
    // Later windows may still write settings when destroyed; the starter window, created
    // first, frees the settings file last.
    while (!m_forms.empty()) {
        const auto [slot, w] = m_forms.back();
        m_forms.pop_back();
        const FormCreation &c = creationOrder[size_t(slot)];
        delete w;
        if (c.forget)
            c.forget();
        qCDebug(lcStartup) << "destroyed" << c.name;
    }
}

QWidget *StartupForms::form(FormSlot slot) const
{
    for (const auto &[s, w] : m_forms)
        if (s == slot)
            return w;
    return nullptr;
}

QStringList StartupForms::createdNames() const
{
    QStringList names;
    for (const auto &entry : m_forms)
        names.append(QString::fromLatin1(creationOrder[size_t(entry.first)].name));
    return names;
}

QWidget *StartupForm(FormSlot slot)
{
    return runningForms ? runningForms->form(slot) : nullptr;
}

void ShowForm(QWidget *form)
{
    if (!form)
        return;
    form->show();
    form->raise();
    form->activateWindow();
}

void ActivateApplication()
{
    QList<QWidget *> windows;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w == Fakefrm || !w->isVisible())
            continue;
        const Qt::WindowType type = w->windowType();
        if (type == Qt::Popup || type == Qt::ToolTip || type == Qt::SplashScreen)
            continue;
        windows.append(w);
    }
    int restored = 0;
    for (QWidget *w : windows) {
        if (w->isMinimized()) {
            w->showNormal();
            ++restored;
        }
    }
    if (restored == 0) {
        // The bar last, so that it ends on top of the module windows.
        QWidget *bar = StartupForm(FormSlot::Mainfrm);
        for (QWidget *w : windows)
            if (w != bar)
                w->raise();
        if (bar && bar->isVisible()) {
            bar->raise();
            bar->activateWindow();
        } else if (!windows.isEmpty()) {
            windows.constLast()->activateWindow();
        }
    }
    qCDebug(lcStartup) << "activated:" << restored << "restored," << windows.size() << "visible";
}

int ProgramStartup()
{
    // 1. Title and help file: the viewer over our own pages stands for the help file. The
    // title is the application's name; a display name would be added to every caption.
    QCoreApplication::setApplicationName(QString::fromLatin1(ApplicationTitle));
    QApplication::setQuitOnLastWindowClosed(false); // closing a module window only hides it

    // 2.-3. The settings file and the module switches.
    SettingsFile = new IniFile(settingsFilePath());
    ModuleFlags = DecodeModuleFlags(
        SettingsFile->readString(QStringLiteral("Settings"), QStringLiteral("Mods"),
                                 QStringLiteral("1111")));
    ModuleCount = CountModules(ModuleFlags);
    PendingModuleFlags = ModuleFlags;

    // 4. A running instance gets this start's command line; this start then ends.
    auto instance = std::make_unique<SingleInstance>(windowsDirectory());
    if (!instance->tryBecomeFirst()) {
        SettingsFile->setReadOnly(true); // a second start never writes the file
        SecondStart(instance->socketPath(), QCoreApplication::arguments().mid(1), SettingsFile);
        // The answer is in and nothing was shown or written: end at once, without tearing
        // down a toolkit (fonts and all) that this start never used.
        std::fflush(nullptr);
        std::_Exit(0);
    }
    // Only the first start shows windows, so only it loads their icon.
    QApplication::setWindowIcon(ProgramIcon());
    instance->onActivate = &ActivateApplication;
    instance->onStarterMessage = [](QString &text) { return Fakefrm ? Fakefrm->WMStarter(text) : 0; };
    if (!instance->isBlocked() && !instance->listen())
        qCWarning(lcStartup).noquote() << instance->error();
    if (instance->isBlocked()) {
        // Something planted where the lock or the socket must go, and it cannot be
        // removed: later starts could never find this one, so this one does not run.
        qCWarning(lcStartup).noquote() << instance->error();
        services().dialogs->messageDlg(instance->error(), MsgType::Error, mbOK);
        delete SettingsFile;
        SettingsFile = nullptr;
        return 1;
    }
    qCDebug(lcStartup) << "first start";
    // Commits that were killed midway left their temporary files; no writer holds them now.
    removeAbandonedTemporaries(SettingsFile->fileName());

    // A termination signal or the session's end is a close request to the main window.
    // Until every window of the run exists it is kept and made once they do, so that a
    // quit at any moment of the start-up ends the program the same way as later.
    SessionEndRequests::install([] {
        if (!windowsCreated) {
            quitRequestedEarly = true;
            return true;
        }
        return RequestClose();
    });

    // A module whose windows this build lacks is off for this run; the switches as stored
    // stay in PendingModuleFlags, so that the Setup dialog writes Mods back unchanged.
    ModuleFlags = ModulesForRun(ModuleFlags, BuiltModules());
    ModuleCount = CountModules(ModuleFlags);
    qCDebug(lcStartup).noquote() << "modules for this run:" << ModuleSwitchText(ModuleFlags)
                                 << "stored:" << ModuleSwitchText(PendingModuleFlags);

    // Pictures that windows take at creation but may never show are read when shown.
    DeferStyleIcons();

    // 5. The title screen.
    setScreenCursor(ScreenCursor::HourGlass);
    AboutMode = false;
    ShowSplash = SettingsFile->readBool(QStringLiteral("Settings"), QStringLiteral("ShowSplash"), true);
    std::unique_ptr<TSplashScreen> splash;
    if (ShowSplash) {
        splash = std::make_unique<TSplashScreen>();
        SplashScreen = splash.get();
        splash->show();
        splash->repaint();
    }

    // 6.-7. The windows of the run; the title screen goes whatever happens.
    StartupForms forms;
    {
        const auto endTitle = qScopeGuard([&splash] {
            splash.reset();
            SplashScreen = nullptr;
            setScreenCursor(ScreenCursor::Default);
        });
        forms.createAll();
        if (splash)
            splash->close();
    }

    // A request made meanwhile runs in the next event loop: the bar's first show may run
    // one of its own (a message box) before the main loop starts.
    windowsCreated = true;
    if (quitRequestedEarly)
        QTimer::singleShot(0, [] { RequestClose(); });

    // 8. The bar, then the message loop. An exit that went through while the bar was
    // being shown ended only that box's loop; the main loop is then not entered at all.
    if (QWidget *bar = forms.form(FormSlot::Mainfrm)) {
        qCDebug(lcStartup) << "showing the bar";
        bar->show();
        bar->repaint();
    }
    QTimer::singleShot(0, [] { qCDebug(lcStartup) << "first idle"; });
    if (!BarClosing && Fakefrm)
        QApplication::exec();
    qCDebug(lcStartup) << "ending";

    forms.destroyAll();
    instance.reset(); // the lock goes last: until here a second start finds us
    return 0;
}
