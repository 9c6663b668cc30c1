#pragma once
// The editor's text files on disk: telling UTF-8 from Latin-1, and saving with a backup.
// TextBuffer::LoadTextFile and SaveTextFile are built on these.

#include "platform/textedit/textbuffer.h"

#include <QByteArray>
#include <QString>

// Checks UTF-8 piece by piece (a sequence may span two pieces): no overlong forms, no
// surrogates, nothing above U+10FFFF, no sequence cut off at the end.
class Utf8Validator {
public:
    void feed(const unsigned char *p, qint64 n);
    bool finish() const { return m_ok && m_need == 0; }
    bool ok() const { return m_ok; }
    qint64 utf16Units() const { return m_units; } // units the text takes in UTF-16

private:
    int m_need = 0;
    unsigned char m_lo = 0x80, m_hi = 0xBF;
    bool m_ok = true;
    qint64 m_units = 0;
};

bool isValidUtf8(const QByteArray &bytes);

// Writes data to path atomically (the file's permissions kept). With makeBackup, when the
// file exists and backupPath differs from it, the old file becomes backupPath only after
// the new text is safely written (a failed backup is a warning: the text is saved). A
// failed write leaves the old file and the old backup as they were. A path that names
// something other than a regular file (a folder, a device) is refused.
TextFileResult writeTextFile(const QString &path, const QByteArray &data, bool makeBackup,
                             const QString &backupPath);
