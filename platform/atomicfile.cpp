#include "platform/atomicfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString reason(int err)
{
    return QString::fromLocal8Bit(std::strerror(err));
}

bool writeAll(int fd, const char *p, qint64 n)
{
    while (n > 0) {
        const ssize_t w = ::write(fd, p, size_t(n));
        if (w < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        p += w;
        n -= w;
    }
    return true;
}

// The file a chain of symbolic links ends at, followed link by link so that a dangling
// chain creates the file at its end instead of replacing the link in the middle. Empty,
// with errno set, for a loop or a link that cannot be read.
QString resolveLinks(const QString &path)
{
    QString current = QFileInfo(path).absoluteFilePath();
    for (int hops = 0; hops < 40; ++hops) {
        const QByteArray name = QFile::encodeName(current);
        struct stat st;
        if (::lstat(name.constData(), &st) != 0 || !S_ISLNK(st.st_mode))
            return current;
        QByteArray target(qsizetype(st.st_size > 0 ? st.st_size : PATH_MAX) + 1, '\0');
        const ssize_t n = ::readlink(name.constData(), target.data(), size_t(target.size()));
        if (n < 0)
            return QString();
        if (n >= target.size()) {
            errno = ENAMETOOLONG;
            return QString();
        }
        target.truncate(n);
        current = QDir::cleanPath(QFileInfo(current).absoluteDir().absoluteFilePath(
            QFile::decodeName(target)));
    }
    errno = ELOOP;
    return QString();
}

// The process's umask, read without changing it (another thread may be creating files).
mode_t currentUmask()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        const QByteArray text = status.readAll();
        const qsizetype at = text.indexOf("\nUmask:");
        if (at >= 0) {
            bool ok = false;
            const uint mask = text.mid(at + 7, text.indexOf('\n', at + 1) - at - 7).trimmed().toUInt(&ok, 8);
            if (ok)
                return mode_t(mask & 0777);
        }
    }
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

} // namespace

AtomicWriteResult writeFileAtomically(const QString &path, const QByteArray &data)
{
    AtomicWriteResult r;
    // A symbolic link stays a link: the file it points to is the one replaced.
    const QString resolved = resolveLinks(path);
    if (resolved.isEmpty()) {
        r.error = QStringLiteral("Cannot write %1: %2.").arg(QFileInfo(path).absoluteFilePath(),
                                                           reason(errno));
        return r;
    }
    const QFileInfo info(resolved);
    const QString dir = info.absolutePath();
    const QByteArray target = QFile::encodeName(info.absoluteFilePath());
    QByteArray tmpl = QFile::encodeName(dir + QLatin1String("/.") + info.fileName()
                                        + QLatin1String(".XXXXXX"));

    mode_t mode = 0644;
    struct stat st;
    bool existed = ::stat(target.constData(), &st) == 0;
    if (existed) {
        mode = st.st_mode & 07777;
        // Replacing the file would get round its write protection.
        if (S_ISREG(st.st_mode) && ::access(target.constData(), W_OK) != 0) {
            r.error = QStringLiteral("Cannot write %1: %2.")
                          .arg(QFile::decodeName(target), reason(errno));
            return r;
        }
    } else {
        mode = 0666 & ~currentUmask();
    }

    // Private (0600) until complete, and never inherited by a program started meanwhile.
    const int fd = ::mkostemp(tmpl.data(), O_CLOEXEC);
    if (fd < 0) {
        r.error = QStringLiteral("Cannot write %1: %2.").arg(info.absoluteFilePath(), reason(errno));
        return r;
    }
    // Held while we write, so that a clean-up of abandoned ones leaves it alone.
    ::flock(fd, LOCK_EX | LOCK_NB);
    auto fail = [&](int err) {
        ::close(fd);
        ::unlink(tmpl.constData());
        r.error = QStringLiteral("Cannot write %1: %2.").arg(info.absoluteFilePath(), reason(err));
        return r;
    };
    if (!writeAll(fd, data.constData(), data.size()))
        return fail(errno);
    if (::fchmod(fd, mode) != 0)
        return fail(errno);
    if (::fsync(fd) != 0)
        return fail(errno);
    if (::close(fd) != 0) {
        const int err = errno;
        ::unlink(tmpl.constData());
        r.error = QStringLiteral("Cannot write %1: %2.").arg(info.absoluteFilePath(), reason(err));
        return r;
    }
    if (::rename(tmpl.constData(), target.constData()) != 0) {
        const int err = errno;
        ::unlink(tmpl.constData());
        r.error = QStringLiteral("Cannot write %1: %2.").arg(info.absoluteFilePath(), reason(err));
        return r;
    }
    // Make the rename itself durable.
    const int dfd = ::open(QFile::encodeName(dir).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    r.ok = true;
    return r;
}

bool fileHoldsExactly(const QString &path, const QByteArray &data)
{
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st;
    bool same = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size == data.size();
    // Compared block by block; the size check above keeps a longer file from matching.
    char block[16384];
    qint64 at = 0;
    while (same) {
        const ssize_t n = ::read(fd, block, sizeof block);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            same = false;
        } else if (n == 0) {
            same = at == data.size();
            break;
        } else if (at + n > data.size()
                   || std::memcmp(block, data.constData() + at, size_t(n)) != 0) {
            same = false;
        } else {
            at += n;
        }
    }
    ::close(fd);
    return same;
}

int removeAbandonedTemporaries(const QString &path, int minimumAgeSeconds)
{
    const QString resolved = resolveLinks(path);
    if (resolved.isEmpty())
        return 0;
    const QFileInfo info(resolved);
    const QString prefix = QLatin1Char('.') + info.fileName() + QLatin1Char('.');
    const QDir dir(info.absolutePath());
    // The names are matched here rather than by a wildcard filter, which would compile a
    // regular expression at every start.
    const QStringList names = dir.entryList(QDir::Files | QDir::Hidden | QDir::System);
    const time_t now = ::time(nullptr);
    int removed = 0;
    for (const QString &name : names) {
        // Only what our own writer names: six letters or digits behind the prefix, whose
        // letter case is not compared.
        if (!name.startsWith(prefix, Qt::CaseInsensitive))
            continue;
        const QStringView suffix = QStringView(name).mid(prefix.size());
        if (suffix.size() != 6
            || !std::all_of(suffix.begin(), suffix.end(), [](QChar c) {
                   return c.unicode() < 0x80 && (c.isLetterOrNumber());
               }))
            continue;
        const QByteArray file = QFile::encodeName(dir.absoluteFilePath(name));
        const int fd = ::open(file.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat st;
        // A writer at work holds its file locked; a young one may be about to lock it.
        const bool abandoned = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)
                               && st.st_uid == ::getuid()
                               && now - st.st_mtime >= minimumAgeSeconds
                               && ::flock(fd, LOCK_EX | LOCK_NB) == 0;
        if (abandoned && ::unlink(file.constData()) == 0)
            ++removed;
        ::close(fd);
    }
    return removed;
}
