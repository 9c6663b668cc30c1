#pragma once
// Saving the editor's text files with a backup; TextBuffer::SaveTextFile is built on it.

#include "platform/textedit/textbuffer.h"

#include <QByteArray>
#include <QString>

// Writes data to path atomically (the file's permissions kept). With makeBackup, when the
// file exists and backupPath differs from it, the old file becomes backupPath only after
// the new text is safely written (a failed backup is a warning: the text is saved). A
// failed write leaves the old file and the old backup as they were. A path that names
// something other than a regular file (a folder, a device) is refused.
TextFileResult writeTextFile(const QString &path, const QByteArray &data, bool makeBackup,
                             const QString &backupPath);
