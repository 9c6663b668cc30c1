#pragma once
// Small helpers the benchmarks share.

#include <QByteArray>
#include <QFile>

// Peak resident memory of this process, in bytes (VmHWM); -1 when it cannot be read.
inline qint64 peakMemory()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong() * 1024;
    return -1;
}
