#pragma once
// The program starter of this desktop. An existing executable (absolute, relative to the
// working directory, or on PATH) is started detached with its arguments; any other
// existing file or folder is opened with xdg-open. Nothing goes through a shell: the
// arguments are split by splitArguments alone and nothing in them is expanded.
//
// The Windows programs that the first-run data names (PROGMAN.EXE, WINFILE.EXE,
// CALC.EXE, PBRUSH.EXE, as bare names in any case, with or without ".exe") start this
// desktop's counterparts: the first of windowsCounterparts() found on PATH.

#include "platform/services.h"

#include <QString>
#include <QStringList>

// Codes below 32 that the starter returns.
enum StartError : int {
    seFileNotFound = 2,
    seAccessDenied = 5,
    seNoAssociation = 31,
};
// The code of a successful start.
constexpr int StartedCode = 33;

// Splits parameters into arguments: blanks (character codes 0 to 32) separate, double
// quotes group (and are dropped), "" is an empty argument, an unclosed quote runs to the
// end. No other character is special.
QStringList splitArguments(const QString &text);

// The programs that stand in for a Windows program name, in the order they are tried;
// empty when the name is not one of them.
QStringList windowsCounterparts(const QString &name);

class DesktopProgramStarter : public ProgramStarter {
public:
    int shellExecute(const QString &file, const QString &parameters,
                     const QString &directory, int show) override;
    int winExec(const QString &commandLine, int show) override;
};
