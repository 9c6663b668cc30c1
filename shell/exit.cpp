#include "shell/exit.h"
#include "common/globals.h"
#include "shell/mainfrm.h"
#include "common/utils.h"
#include "platform/screencursor.h"
#include "platform/services.h"
#include "platform/session.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QWidget>

bool ExitShiftDown = false;

bool ShiftIsDown()
{
    return QGuiApplication::keyboardModifiers() & Qt::ShiftModifier;
}

std::function<void()> TerminateApplication = [] {
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
};

namespace {

// True while the bar's own request to end the session runs: the desktop may ask the
// program again meanwhile, and must then hear yes without a second request.
bool sessionCallRunning = false;
// True while a close query runs: a request from outside that arrives meanwhile (inside
// one of its questions) is refused, and the running query decides.
bool queryRunning = false;

// The question before a restart or a reboot; false when it was not answered with OK.
bool confirmed(const QString &question)
{
    const int answer = services().dialogs->messageDlg(question, MsgType::Confirmation,
                                                      mbOK | mbCancel);
    if (answer == mrOk)
        return true;
    ExitMode = 1;
    ProgramClosing = false;
    ExitCancelled = true;
    return false;
}

// The program ends whatever the desktop answers; a refusal is shown first so that nobody
// waits for an end that will not come.
void endSession(SessionEnd how)
{
    QString reason;
    sessionCallRunning = true;
    const bool ended = services().session->endSession(how, &reason);
    sessionCallRunning = false;
    if (ended)
        return;
    setScreenCursor(ScreenCursor::Default);
    services().dialogs->messageDlg(
        QStringLiteral("Vantoro was unable to %1: %2\n\nVantoro closes all the same.")
            .arg(sessionEndDescription(how), reason),
        MsgType::Warning, mbOK);
}

// Closes the modules and, when they closed, lets the bar close.
bool closeModulesAndAllow()
{
    if (!CloseModules())
        return false;
    ExitCancelled = false;
    return true;
}

void closeWindow(int index)
{
    if (!ModuleFlags[size_t(index)])
        return;
    if (QWidget *w = ModuleWindow(index))
        w->close();
}

} // namespace

QWidget *ModuleWindow(int index)
{
    if (index < 0 || index >= int(ModuleWindows.size()))
        return nullptr;
    return ModuleWindows[size_t(index)];
}

bool CloseModules()
{
    if (ExitShiftDown)
        return true;
    setScreenCursor(ScreenCursor::HourGlass);
    ProgramClosing = true;
    if (ModuleFlags[modEdit]) {
        bool closed = true;
        if (Hooks.closeEditor)
            closed = Hooks.closeEditor();
        else if (QWidget *editor = ModuleWindow(modEdit))
            editor->close();
        if (!closed || EditorCloseCancelled) {
            ExitMode = 1;
            ProgramClosing = false;
            EditorCloseCancelled = false;
            ExitCancelled = true;
            setScreenCursor(ScreenCursor::Default);
            return false;
        }
    }
    closeWindow(modMenu);
    closeWindow(modRun);
    closeWindow(modAlarm);
    setScreenCursor(ScreenCursor::Default);
    return true;
}

bool BarCloseQuery()
{
    // Asked again while our own request to end the session runs, or after the bar has
    // closed: the modules are closed already and the program is ending.
    if (sessionCallRunning || BarClosing) {
        ExitCancelled = false;
        return true;
    }
    if (queryRunning)
        return false;
    queryRunning = true;
    bool canClose = false;
    ExitCancelled = true;
    switch (ExitMode) {
    case 1:
        canClose = closeModulesAndAllow();
        break;
    case 2:
        canClose = closeModulesAndAllow();
        if (canClose)
            endSession(SessionEnd::Logout);
        break;
    case 3:
        if (confirmed(QStringLiteral("Restart Windows?"))) {
            canClose = closeModulesAndAllow();
            if (canClose)
                endSession(SessionEnd::Restart);
        }
        break;
    case 4:
        for (int i = 0; i < 5; ++i)
            Beep();
        if (confirmed(QStringLiteral("ReBOOT System?"))) {
            canClose = closeModulesAndAllow();
            if (canClose)
                endSession(SessionEnd::Reboot);
        }
        break;
    default:
        break;
    }
    ExitShiftDown = false;
    queryRunning = false;
    return canClose;
}
