#pragma once
// Writing a whole file without ever leaving a half-written one: the bytes go to a
// temporary file in the same folder, which is flushed, synced and renamed over the target
// only when complete. A failure leaves the old file as it was.

#include <QByteArray>
#include <QString>

struct AtomicWriteResult {
    bool ok = false;
    QString error; // a sentence for the user when !ok, naming the file and the reason
};

// Writes data to path atomically. An existing file keeps its permissions.
AtomicWriteResult writeFileAtomically(const QString &path, const QByteArray &data);

// True when path (its links followed) is a regular file holding exactly data; a commit of
// those bytes would change nothing.
bool fileHoldsExactly(const QString &path, const QByteArray &data);

// Removes the temporary files that writes to path left behind when their process was
// killed: those no live writer holds and that are at least minimumAgeSeconds old. Returns
// how many were removed.
int removeAbandonedTemporaries(const QString &path, int minimumAgeSeconds = 2);
