/*
 * Turns the text of /proc/meminfo into the two memory figures the program asks for. parseMemInfo
 * picks out the wanted lines and kilobytesField converts their values, with -1 standing for
 * unknown all the way through. ProcSystemInfo adds a short-lived cache and maps unknown to 0 for
 * its callers.
 */
#include "platform/systeminfo.h"
#include "platform/realservices.h"

#include <QElapsedTimer>
#include <QFile>
#include <QList>
#include <algorithm>
#include <limits>

namespace {

// "  16314152 kB" -> bytes; -1 when malformed or out of range.
qint64 kilobytesField(QByteArray value)
{
    value = value.trimmed();
    if (!value.endsWith(" kB"))
        return -1;
    value.chop(3);
    value = value.trimmed();
    if (value.isEmpty())
        return -1;
    bool ok = false;
    const qint64 kb = value.toLongLong(&ok, 10);
    // The limit is tested before the multiplication, because a signed overflow in kb * 1024 could
    // not be detected afterwards.
    if (!ok || kb < 0 || kb > std::numeric_limits<qint64>::max() / 1024)
        return -1;
    return kb * 1024;
}

class ProcSystemInfo : public SystemInfo {
public:
    qint64 freeMemoryBytes() const override { return std::max<qint64>(read().availableBytes, 0); }
    int freeResourcesPercent() const override { return availablePercent(read()); }

private:
    // One reading serves both figures of a tick.
    MemInfo read() const
    {
        // A reading younger than 200 ms is handed out again, so both getters called in a row see
        // the same figures.
        if (m_age.isValid() && m_age.elapsed() < 200)
            return m_last;
        QFile f(QStringLiteral("/proc/meminfo"));
        // /proc files report no size: read up to a sane limit.
        m_last = f.open(QIODevice::ReadOnly) ? parseMemInfo(f.read(64 * 1024)) : MemInfo{};
        // Started after a failed open too, so an unknown result is also kept for 200 ms.
        m_age.start();
        return m_last;
    }
    mutable MemInfo m_last;
    mutable QElapsedTimer m_age;
};

} // namespace

MemInfo parseMemInfo(const QByteArray &text)
{
    MemInfo info;
    qint64 memFree = -1;
    for (const QByteArray &line : text.split('\n')) {
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0)
            continue;
        const QByteArray key = line.left(colon);
        if (key == "MemTotal")
            info.totalBytes = kilobytesField(line.mid(colon + 1));
        else if (key == "MemAvailable")
            info.availableBytes = kilobytesField(line.mid(colon + 1));
        else if (key == "MemFree")
            memFree = kilobytesField(line.mid(colon + 1));
    }
    // Covers a missing MemAvailable line and a malformed one alike; without a usable MemFree the
    // figure stays -1.
    if (info.availableBytes < 0)
        info.availableBytes = memFree;
    return info;
}

int availablePercent(const MemInfo &info)
{
    if (info.totalBytes <= 0 || info.availableBytes < 0)
        return 0;
    // Divide first: the product of two byte counts could overflow.
    const long double ratio = static_cast<long double>(info.availableBytes)
        / static_cast<long double>(info.totalBytes);
    return int(std::clamp<long double>(ratio * 100.0L, 0.0L, 100.0L));
}

SystemInfo *realSystemInfo()
{
    static ProcSystemInfo s;
    return &s;
}
