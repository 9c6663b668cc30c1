/*
 * Connects to a Unix-domain stream socket and moves bytes over it. Sockets opened here are
 * non-blocking, so a call that cannot proceed fails with EAGAIN, and the waiting is done in poll()
 * against the caller's deadline. The methods share m_fd, where -1 means no connection; reads and
 * writes then report failure at once.
 */
#include "platform/localsocket.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// Waits until fd is ready for events or the deadline passes; false on time-out.
bool waitReady(int fd, short events, const QDeadlineTimer &deadline)
{
    for (;;) {
        const qint64 left = deadline.remainingTime();
        if (left == 0)
            return false;
        pollfd p{fd, events, 0};
        // No time limit shows as a negative remainder and becomes poll's -1. Longer waits are
        // split so the value fits an int: 150000 ms runs as 60000, 60000 and 30000.
        const int r = ::poll(&p, 1, left < 0 ? -1 : int(qMin<qint64>(left, 60000)));
        // An error or hang-up on the descriptor also counts as ready; the caller's next send or
        // recv then reports it.
        if (r > 0)
            return true;
        if (r < 0 && errno != EINTR)
            return false;
    }
}

} // namespace

LocalSocket::Connect LocalSocket::connectTo(const QString &path, const QDeadlineTimer &deadline)
{
    close();
    const QByteArray name = QFile::encodeName(path);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // One byte must stay free for the terminating zero, which the zeroed addr supplies.
    if (name.isEmpty() || size_t(name.size()) >= sizeof addr.sun_path)
        return Connect::Failed;
    std::memcpy(addr.sun_path, name.constData(), size_t(name.size()));
    for (;;) {
        m_fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (m_fd < 0)
            return Connect::Failed;
        if (::connect(m_fd, reinterpret_cast<const sockaddr *>(&addr), sizeof addr) == 0)
            return Connect::Connected;
        // Saved first, because close() may change errno.
        const int err = errno;
        close();
        if (err == EINTR)
            continue;
        // A full queue: somebody listens but is busy; try again shortly.
        if (err == EAGAIN && !deadline.hasExpired()) {
            ::usleep(useconds_t(qMin<qint64>(10, qMax<qint64>(deadline.remainingTime(), 1)) * 1000));
            continue;
        }
        // EAGAIN gets this far only once the deadline has passed.
        return err == ENOENT || err == ECONNREFUSED || err == EAGAIN || err == ENOTDIR
                       || err == ENOTSOCK
                   ? Connect::NobodyListens
                   : Connect::Failed;
    }
}

void LocalSocket::close()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

bool LocalSocket::writeAll(const QByteArray &data, const QDeadlineTimer &deadline)
{
    qsizetype done = 0;
    while (done < data.size()) {
        if (m_fd < 0)
            return false;
        // MSG_NOSIGNAL turns a vanished peer into an error return; otherwise SIGPIPE would end the
        // process by default. A partial send just advances done.
        const ssize_t n =
            ::send(m_fd, data.constData() + done, size_t(data.size() - done), MSG_NOSIGNAL);
        if (n > 0) {
            done += n;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno == EAGAIN && waitReady(m_fd, POLLOUT, deadline))
            continue;
        return false;
    }
    return true;
}

LocalSocket::Read LocalSocket::readSome(QByteArray &into, qsizetype max, const QDeadlineTimer &deadline)
{
    if (m_fd < 0)
        return Read::HungUp;
    char buf[256];
    for (;;) {
        // max must be above 0, since a zero-length read returns 0 and would pass for a hang-up.
        const ssize_t n = ::recv(m_fd, buf, size_t(qMin<qsizetype>(max, qsizetype(sizeof buf))), 0);
        if (n > 0) {
            into.append(buf, n);
            return Read::Data;
        }
        if (n == 0)
            return Read::HungUp;
        if (errno == EINTR)
            continue;
        if (errno != EAGAIN)
            return Read::HungUp; // reset by the peer
        if (!waitReady(m_fd, POLLIN, deadline))
            return Read::TimedOut;
    }
}

bool LocalSocket::hasHungUp() const
{
    if (m_fd < 0)
        return true;
    char c = 0;
    for (;;) {
        const ssize_t n = ::recv(m_fd, &c, 1, MSG_PEEK | MSG_DONTWAIT);
        if (n < 0 && errno == EINTR)
            continue;
        // The peeked byte stays queued for readSome(), and unread data counts as not hung up.
        return n == 0 || (n < 0 && errno != EAGAIN);
    }
}
