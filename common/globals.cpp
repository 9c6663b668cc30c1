/*
 * Gives the shared state its storage and its values before start-up: no settings file, no windows
 * and empty hooks, so code that may run early tests SettingsFile for null, as the form placement
 * does.
 */
#include "common/globals.h"

IniFile *SettingsFile = nullptr;

std::array<bool, 4> ModuleFlags{true, true, true, true};
std::array<bool, 4> PendingModuleFlags{true, true, true, true};
int ModuleCount = 4;

bool ShowSplash = true;
bool AboutMode = false;
bool EditorReady = false;
bool ProgramClosing = false;
bool ExitCancelled = false;
bool EditorCloseCancelled = false;
bool PrintMode = false;
bool FirstIdleDone = false;
bool CommandLineDone = false;
int ExitMode = 1;
bool BarClosing = false;
int InfoType = 1;
bool TrayTool = false;

TFakefrm *Fakefrm = nullptr;
TMainfrm *Mainfrm = nullptr;
TEditfrm *Editfrm = nullptr;
TMenufrm *Menufrm = nullptr;
TXferfrm *Xferfrm = nullptr;
TRunfrm *Runfrm = nullptr;
TAlarmfrm *Alarmfrm = nullptr;
TSetupfrm *Setupfrm = nullptr;

// The empty braces set all four slots to null.
std::array<QWidget *, 4> ModuleWindows{};

ShellHooks Hooks;

QString YourRunProgram;
QString SaveAsDir;
