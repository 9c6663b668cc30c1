#include "platform/singleinstance.h"
#include "platform/localsocket.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>
#include <QLoggingCategory>
#include <QPointer>
#include <QSysInfo>
#include <QThread>
#include <QTimer>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcInstance, "skvt.instance", QtInfoMsg)

namespace {

constexpr int MaxFramesPerConnection = 8;
constexpr int MaxConnections = 16;

// True when the process may still be running (it exists, though perhaps not as ours).
bool processExists(qint64 pid)
{
    return pid > 0 && (::kill(pid_t(pid), 0) == 0 || errno == EPERM);
}

// True when a running instance of this user takes a connection on the socket.
bool peerAnswers(const QString &socketPath)
{
    LocalSocket socket;
    return socket.connectTo(socketPath, QDeadlineTimer(500)) == LocalSocket::Connect::Connected
           && peerIsSameUser(socket.descriptor());
}

// Removes what stands at path (a file, a link, an empty folder); false with the reason
// when it cannot be removed.
bool removeInTheWay(const QString &path, QString *why)
{
    const QByteArray p = QFile::encodeName(path);
    struct stat st = {};
    if (::lstat(p.constData(), &st) != 0)
        return errno == ENOENT;
    const int result = S_ISDIR(st.st_mode) ? ::rmdir(p.constData()) : ::unlink(p.constData());
    if (result == 0 || errno == ENOENT)
        return true;
    if (why)
        *why = QString::fromLocal8Bit(std::strerror(errno));
    return false;
}

} // namespace

SingleInstance::SingleInstance(const QString &settingsDir, QObject *parent)
    : SingleInstance(runtimeDirectory(settingsDir), instanceName(settingsDir), parent, settingsDir)
{
}

SingleInstance::SingleInstance(const QString &dir, const QString &name, QObject *parent,
                               const QString &settingsDir)
    : QObject(parent)
{
    const Paths paths = pathsFor(dir, name, settingsDir);
    m_lockPath = paths.lock;
    m_socketPath = paths.socket;
    m_error = paths.error;
}

bool SingleInstance::tryBecomeFirst()
{
    if (m_lockPath.isEmpty()) {
        // Without a place for the lock every start is a first start.
        m_first = true;
        return true;
    }
    m_lock = std::make_unique<QLockFile>(m_lockPath);
    // Only a dead owner makes a lock stale, never its age: the first instance runs for days.
    m_lock->setStaleLockTime(0);
    const QDeadlineTimer settle(1000);
    for (int takeOvers = 0;; ++takeOvers) {
        if (m_lock->tryLock(0)) {
            m_first = true;
            return true;
        }
        if (m_lock->error() != QLockFile::LockFailedError)
            break;
        // Held by a live instance when one answers on the socket, or when the lock names a
        // process of this machine that is still running (it may not listen yet).
        qint64 pid = 0;
        QString host;
        QString app;
        const bool readable = m_lock->getLockInfo(&pid, &host, &app);
        if (peerAnswers(m_socketPath)
            || (readable && host == QSysInfo::machineHostName() && processExists(pid))
            || takeOvers >= 3) {
            m_lock.reset();
            m_first = false;
            return false;
        }
        // A lock that cannot be read may be one that a start writes this very moment.
        const QFileInfo info(m_lockPath);
        if (!readable && info.isFile() && !info.isSymLink() && !settle.hasExpired()
            && info.lastModified().msecsTo(QDateTime::currentDateTime()) < 1000) {
            QThread::msleep(50);
            continue;
        }
        // Nobody holds it: an empty or garbled file, a dangling link, a folder, a lock of
        // another machine or of a process long gone. Take it over.
        QString why;
        if (!removeInTheWay(m_lockPath, &why)) {
            m_error = QStringLiteral("The instance lock %1 is in the way and cannot be removed: %2. "
                                     "Remove it, then start Vantoro again.")
                          .arg(m_lockPath, why);
            m_blocked = true;
            m_lock.reset();
            m_first = true;
            return true;
        }
        qCDebug(lcInstance).noquote() << "took over the lock" << m_lockPath;
    }
    // The lock cannot be made at all (no permission, no space): run on our own.
    m_error = QStringLiteral("The instance lock %1 cannot be made.").arg(m_lockPath);
    m_lock.reset();
    m_first = true;
    return true;
}

class StarterConnection : public QObject {
public:
    StarterConnection(SingleInstance *owner, int fd)
        : QObject(owner), m_owner(owner), m_notifier(fd, QSocketNotifier::Read)
    {
        ++m_owner->m_connections;
        m_socket.adopt(fd);
        // Each frame must arrive whole within the limit, counted from the connection or
        // from the last answer: a peer that trickles bytes cannot hold its place forever.
        m_idle.setSingleShot(true);
        m_idle.setInterval(owner->frameTimeLimit());
        connect(&m_idle, &QTimer::timeout, this, [this] {
            // A handler that is still working (printing, a question) is not idle.
            if (m_busy)
                m_idle.start();
            else
                drop(QStringLiteral("idle too long"));
        });
        connect(&m_notifier, &QSocketNotifier::activated, this, &StarterConnection::onReadable);
        m_idle.start();
    }
    ~StarterConnection() override
    {
        m_notifier.setEnabled(false); // before its descriptor closes
        --m_owner->m_connections;
    }

    void start()
    {
        if (!peerIsSameUser(m_socket.descriptor())) {
            drop(QStringLiteral("peer of another user"));
            return;
        }
        onReadable();
    }

    void drop(const QString &why)
    {
        if (m_done)
            return;
        qCDebug(lcInstance) << "refused:" << why;
        Q_EMIT m_owner->refused(why);
        finish();
    }

private:
    void finish()
    {
        m_done = true;
        m_idle.stop();
        m_notifier.setEnabled(false);
        m_socket.close();
        if (!m_busy)
            deleteLater();
    }

    void onReadable()
    {
        if (m_done)
            return;
        if (m_busy) {
            // A handler runs: notice a hang-up meanwhile, and leave what else came until
            // it is done (the notifier would fire again and again for it).
            if (m_socket.hasHungUp())
                finish();
            else
                m_notifier.setEnabled(false);
            return;
        }
        for (;;) {
            const qsizetype room = StarterFrame::HeaderSize + StarterFrame::MaxPayload - m_buffer.size();
            const LocalSocket::Read r = room > 0 ? m_socket.readSome(m_buffer, room, QDeadlineTimer(0))
                                                 : LocalSocket::Read::TimedOut;
            if (!handleBuffered())
                return;
            if (r == LocalSocket::Read::HungUp) {
                finish();
                return;
            }
            if (r == LocalSocket::Read::TimedOut)
                return; // nothing more for now
        }
    }

    // Handles the whole frames that have arrived; false when the connection ended.
    bool handleBuffered()
    {
        while (!m_buffer.isEmpty()) {
            StarterFrame::Request request;
            qsizetype consumed = 0;
            QString why;
            const auto status = StarterFrame::decodeRequest(m_buffer, request, consumed, &why);
            if (status == StarterFrame::Status::Refused) {
                drop(why);
                return false;
            }
            if (status == StarterFrame::Status::Incomplete) {
                if (m_buffer.size() >= StarterFrame::HeaderSize + StarterFrame::MaxPayload) {
                    drop(QStringLiteral("frame too long"));
                    return false;
                }
                return true;
            }
            m_buffer.remove(0, consumed);
            if (++m_frames > MaxFramesPerConnection) {
                drop(QStringLiteral("too many frames"));
                return false;
            }
            if (!handle(request))
                return false;
        }
        return true;
    }

    // Runs the handler and answers; false when the connection ended meanwhile.
    bool handle(StarterFrame::Request &request)
    {
        QPointer<StarterConnection> guard(this);
        QPointer<SingleInstance> owner(m_owner);
        qint32 answer = 0;
        m_busy = true;
        // The handler may open dialogs with loops of their own; this connection stays.
        if (request.kind == StarterFrame::Activate) {
            qCDebug(lcInstance) << "activate";
            if (m_owner->onActivate)
                m_owner->onActivate();
        } else {
            qCDebug(lcInstance).noquote() << "starter message:" << request.text;
            if (m_owner->onStarterMessage)
                answer = m_owner->onStarterMessage(request.text);
        }
        if (!guard || !owner)
            return false;
        m_busy = false;
        if (m_done) {
            deleteLater();
            return false;
        }
        // The answer is a few bytes into an empty buffer: it goes at once, or the peer is gone.
        if (!m_socket.writeAll(StarterFrame::encodeAnswer(request.kind, answer), QDeadlineTimer(0))) {
            finish();
            return false;
        }
        m_notifier.setEnabled(true);
        m_idle.start();
        Q_EMIT m_owner->answered(int(request.kind));
        return true;
    }

    SingleInstance *m_owner;
    LocalSocket m_socket;
    QSocketNotifier m_notifier;
    QTimer m_idle;
    QByteArray m_buffer;
    int m_frames = 0;
    bool m_busy = false;
    bool m_done = false;
};

SingleInstance::~SingleInstance()
{
    // The connections count themselves off here, so they go while this object is whole.
    const QObjectList kids = children();
    for (QObject *child : kids)
        delete dynamic_cast<StarterConnection *>(child);
    if (m_listenFd >= 0) {
        delete m_listenNotifier;
        m_listenNotifier = nullptr;
        ::close(m_listenFd);
        m_listenFd = -1;
        ::unlink(QFile::encodeName(m_socketPath).constData());
    }
    if (m_lock)
        m_lock->unlock();
}

bool SingleInstance::listen()
{
    if (m_socketPath.isEmpty())
        return false;
    if (m_listenFd >= 0)
        return true;
    // We hold the lock, so whatever is at the socket's name was left by a crashed
    // instance or planted: it goes, unless it cannot.
    QString why;
    if (!removeInTheWay(m_socketPath, &why)) {
        m_error = QStringLiteral("The instance socket %1 is in the way and cannot be removed: %2. "
                                 "Remove it, then start Vantoro again.")
                      .arg(m_socketPath, why);
        m_blocked = true;
        return false;
    }
    const QByteArray name = QFile::encodeName(m_socketPath);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    if (size_t(name.size()) >= sizeof addr.sun_path) {
        m_error = QStringLiteral("Cannot listen on %1: the name is too long").arg(m_socketPath);
        return false;
    }
    std::memcpy(addr.sun_path, name.constData(), size_t(name.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    // The socket is made for this user alone: the rights set before bind are its file's.
    if (fd < 0 || ::fchmod(fd, 0600) != 0
        || ::bind(fd, reinterpret_cast<const sockaddr *>(&addr), sizeof addr) != 0
        || ::listen(fd, 50) != 0) {
        m_error = QStringLiteral("Cannot listen on %1: %2")
                      .arg(m_socketPath, QString::fromLocal8Bit(std::strerror(errno)));
        if (fd >= 0)
            ::close(fd);
        return false;
    }
    m_listenFd = fd;
    m_listenNotifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(m_listenNotifier, &QSocketNotifier::activated, this, &SingleInstance::onNewConnection);
    qCDebug(lcInstance).noquote() << "listening on" << m_socketPath;
    return true;
}

void SingleInstance::onNewConnection()
{
    for (;;) {
        const int fd = ::accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            return; // none waiting
        }
        if (m_connections >= MaxConnections) {
            qCDebug(lcInstance) << "refused: too many connections";
            Q_EMIT refused(QStringLiteral("too many connections"));
            ::close(fd);
            continue;
        }
        auto *c = new StarterConnection(this, fd);
        c->start();
    }
}
