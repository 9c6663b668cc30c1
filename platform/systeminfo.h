#pragma once
// Free memory figures for the bar's caption line, from the kernel's /proc/meminfo.

#include <QByteArray>
#include <QtGlobal>

struct MemInfo {
    qint64 totalBytes = -1;     // MemTotal; -1 when unknown
    qint64 availableBytes = -1; // MemAvailable (MemFree on kernels without it); -1 when unknown
};

// Reads the text of /proc/meminfo. Lines it does not understand are skipped; a value that
// is not a decimal number of kB, or does not fit 64 bits in bytes, counts as unknown.
MemInfo parseMemInfo(const QByteArray &text);
// Available memory as a percentage of the total, 0 to 100; 0 when unknown.
int availablePercent(const MemInfo &info);
