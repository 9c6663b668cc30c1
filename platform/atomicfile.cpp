#include "platform/atomicfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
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

} // namespace

AtomicWriteResult writeFileAtomically(const QString &path, const QByteArray &data)
{
    AtomicWriteResult r;
    QFileInfo info(path);
    // A symbolic link stays a link: the file it points to is the one replaced.
    if (info.isSymLink()) {
        const QString canonical = info.canonicalFilePath();
        info = QFileInfo(canonical.isEmpty() ? info.symLinkTarget() : canonical);
    }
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
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }

    const int fd = ::mkstemp(tmpl.data());
    if (fd < 0) {
        r.error = QStringLiteral("Cannot write %1: %2.").arg(info.absoluteFilePath(), reason(errno));
        return r;
    }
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
    const int dfd = ::open(QFile::encodeName(dir).constData(), O_RDONLY | O_DIRECTORY);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    r.ok = true;
    return r;
}
