#pragma once
// Everything that ends the program goes through the bar's close query, which acts by
// ExitMode: 1 close the program, 2 end the session, 3 restart the session, 4 reboot.
// The module windows are closed first, the editor first, because it asks about modified
// tabs and may cancel the whole exit.

#include <functional>

// Whether Shift was down in the event that started the exit being carried out; Shift
// skips closing the modules. The exit menus set it from their click; every close query
// clears it when done, so a later request from outside never inherits it.
extern bool ExitShiftDown;
// Whether Shift is down as of the input event being handled.
bool ShiftIsDown();

class QWidget;

// A module's window by ModuleIndex, or null when it does not exist.
QWidget *ModuleWindow(int index);

// Closes the module windows for an exit; false when the editor cancelled it.
bool CloseModules();

// The bar's close query: true when the bar may close. Asks the desktop to end the session
// for ExitMode 2 to 4 once the modules are closed.
bool BarCloseQuery();

// How the bar's close tells the application to end: a queued exit with code 0, so that
// the messages already queued are handled first. Tests replace it.
extern std::function<void()> TerminateApplication;
