#pragma once
// The second start: what it hands to the running instance and the hand-off itself. QtCore
// only, so that the launcher can do it before the program and its toolkit are loaded.

#include <QLoggingCategory>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

Q_DECLARE_LOGGING_CATEGORY(lcStartup)

// Key Mods of section Settings: switch k (menu, editor, Run, alarm) is off exactly when the
// k-th character is "0"; a missing character switches its module on.
std::array<bool, 4> DecodeModuleFlags(const QString &mods);

// What a second start hands to the running instance: its first parameter, or, when that is
// "/P" in any case, "/P", a blank and the second parameter; a relative file name is made
// absolute against workingDir first (the running instance has a folder of its own). A text
// of more than 255 characters is empty, with *tooLong set: it is not handed over.
QString HandOffText(const QStringList &parameters, const QString &workingDir,
                    bool *tooLong = nullptr);

class IniFile;

// The second start: asks the running instance (reached at socketPath) to come to the
// front and, when the editor switch is on in the settings file (settings, or the file read
// for the purpose when null), hands it the parameters' text. Never writes the settings
// file and creates no window. When waitForListener is false and nobody takes the
// connection at once, nothing is sent and the result is false; otherwise it is true.
bool SecondStart(const QString &socketPath, const QStringList &parameters,
                 const IniFile *settings = nullptr, bool waitForListener = true);

// The launcher's try before the program is loaded: when an instance runs for this
// settings folder, hands it the command line (arguments without the program's name) and
// gives the exit code; nothing when the program must start. Command lines with a toolkit
// option ("-platform", "-display" and the like) are left to the program, which reads them.
std::optional<int> HandOffBeforeStart(const QStringList &arguments);
