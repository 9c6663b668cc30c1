#pragma once
// Starting programs and opening documents: the program's only way to do either.

#include <QString>

struct SplitCommand {
    QString program;
    QString parameters;
};

SplitCommand SplitCommandLine(const QString &commandLine);

// Starts a command line in a working directory with a show command (1 normal,
// 2 minimized, 3 maximized). Returns the last code of the program starter: 32 and above
// means started. With report set, a failure shows "Unable to open ...".
int LaunchProgram(const QString &commandLine, const QString &directory, int show, bool report);
