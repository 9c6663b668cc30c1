#pragma once
// State that the shell shares with the modules for the whole run.

#include <QString>
#include <array>
#include <functional>
#include <QtContainerFwd>

class IniFile;
class TFakefrm;
class TMainfrm;
class TEditfrm;
class TMenufrm;
class TXferfrm;
class TRunfrm;
class TAlarmfrm;
class TSetupfrm;
class QWidget;

// The one settings file, open from start-up to the starter window's destruction.
extern IniFile *SettingsFile;

// Module switches in the order menu, editor, Run, alarms.
enum ModuleIndex { modMenu = 0, modEdit = 1, modRun = 2, modAlarm = 3 };
extern std::array<bool, 4> ModuleFlags;
extern std::array<bool, 4> PendingModuleFlags;
extern int ModuleCount;

extern bool ShowSplash;
extern bool AboutMode;
extern bool EditorReady;
extern bool ProgramClosing;
extern bool ExitCancelled;
extern bool EditorCloseCancelled;
extern bool PrintMode;
extern bool FirstIdleDone;
extern bool CommandLineDone;
extern int ExitMode;
extern bool BarClosing;   // the bar is closing: the tick's alarm check examines no record
extern int InfoType;      // what the bar's caption line shows: 1 title, 2 date and time, 3 memory
extern bool TrayTool;     // floating-icon mode of the bar

// Window references; null for the windows of a module that is off.
extern TFakefrm *Fakefrm;
extern TMainfrm *Mainfrm;
extern TEditfrm *Editfrm;
extern TMenufrm *Menufrm;
extern TXferfrm *Xferfrm;
extern TRunfrm *Runfrm;
extern TAlarmfrm *Alarmfrm;
extern TSetupfrm *Setupfrm;

// The module windows as plain widgets, indexed by ModuleIndex, so that the shell can close
// them without knowing their classes. Each module window sets its slot when it is created
// and clears it when it is destroyed; null for a module that is off.
extern std::array<QWidget *, 4> ModuleWindows;

// Entry points by which one subsystem reaches another without including it. Each is set
// by the module that provides it when its window is created, and empty otherwise.
struct ShellHooks {
    std::function<void()> checkAlarms;       // the alarm check the tick runs
    std::function<void()> updateYoursButton; // the Run window's own-program button
    // Switches the bar's one-second timer on; the alarm window's creation calls it.
    std::function<void()> startTick;
    // The first start's parameters at the bar's first idle moment; false when the editor
    // had no free tab (that idle call then ends there).
    std::function<bool(const QStringList &parameters)> openCommandLine;
    // Closes the editor window for an exit; false when the user cancelled at a save
    // question. Unset: the shell closes ModuleWindows[modEdit] itself.
    std::function<bool()> closeEditor;
    // A file dropped on the bar (the first one only), when the editor is on.
    std::function<void(const QString &fileName)> openDroppedOnBar;
    // A second start's starter message text, when the editor is on and the text is not
    // empty: the editor opens (or, for "/P", prints) the file. The handler may change the
    // text. Unset: the message is answered 0 and nothing else happens.
    std::function<void(QString &text)> starterMessage;
    // Shows the Setup dialog (non-modal, brought to the front). Set by the dialog's creation
    // and cleared at its destruction; every module's Setup item calls it.
    std::function<void()> showSetup;
};
extern ShellHooks Hooks;

// The Run window's own program (key YourRunProgram of section Run), loaded by the Run
// window; the Setup dialog shows and edits it.
extern QString YourRunProgram;

// The editor's folder for Save As and Print To File (key SaveAs of section Edit); empty
// until the editor window loads it. The Setup dialog shows and edits it.
extern QString SaveAsDir;
