#pragma once
// State that the shell shares with the modules for the whole run.

#include <array>
#include <functional>

class IniFile;
class TFakefrm;
class TMainfrm;
class TEditfrm;
class TMenufrm;
class TXferfrm;
class TRunfrm;
class TAlarmfrm;
class TSetupfrm;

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

// Window references; null for the windows of a module that is off.
extern TFakefrm *Fakefrm;
extern TMainfrm *Mainfrm;
extern TEditfrm *Editfrm;
extern TMenufrm *Menufrm;
extern TXferfrm *Xferfrm;
extern TRunfrm *Runfrm;
extern TAlarmfrm *Alarmfrm;
extern TSetupfrm *Setupfrm;

// Entry points by which one subsystem reaches another without including it. Each is set
// by the module that provides it when its window is created, and empty otherwise.
struct ShellHooks {
    std::function<void()> checkAlarms;       // the alarm check the tick runs
    std::function<void()> updateYoursButton; // the Run window's own-program button
};
extern ShellHooks Hooks;
