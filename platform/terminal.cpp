/*
 * Chooses the terminal to run: TERMINAL is returned unchanged and unchecked, while a fallback name
 * is returned as the path found.
 */
#include "platform/terminal.h"

#include <QStandardPaths>

QString terminalEmulator()
{
    const QString terminal = qEnvironmentVariable("TERMINAL");
    if (!terminal.isEmpty())
        return terminal;
    for (const char *name : {"x-terminal-emulator", "xterm"}) {
        const QString path = QStandardPaths::findExecutable(QString::fromLatin1(name));
        if (!path.isEmpty())
            return path;
    }
    return QString();
}
