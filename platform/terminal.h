#pragma once
// The desktop's terminal emulator: what stands in for the DOS command interpreter, and
// what runs the programs that want a terminal.

#include <QString>

// $TERMINAL when it is set, else x-terminal-emulator, else xterm found on PATH; empty
// when there is none.
QString terminalEmulator();
