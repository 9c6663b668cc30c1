#include "platform/singleinstance.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLoggingCategory>
#include <QPointer>
#include <QStringDecoder>
#include <QSysInfo>
#include <QThread>
#include <QTimer>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcInstance, "skvt.instance", QtInfoMsg)

namespace StarterFrame {

namespace {

void putHeader(QByteArray &out, quint8 kind)
{
    out.append(Magic, 4);
    out.append(char(Version));
    out.append(char(kind));
}

bool hasMagic(const QByteArray &data)
{
    return data.startsWith(QByteArray::fromRawData(Magic, 4));
}

} // namespace

QByteArray encodeRequest(Kind kind, const QString &text)
{
    const QByteArray payload = text.left(MaxTextLength).toUtf8().left(MaxPayload);
    QByteArray out;
    out.reserve(HeaderSize + payload.size());
    putHeader(out, kind);
    out.append(char((payload.size() >> 8) & 0xff));
    out.append(char(payload.size() & 0xff));
    out.append(payload);
    return out;
}

QByteArray encodeAnswer(Kind kind, qint32 answer)
{
    QByteArray out;
    putHeader(out, quint8(kind | 0x80));
    const quint32 v = quint32(answer);
    out.append(char((v >> 24) & 0xff));
    out.append(char((v >> 16) & 0xff));
    out.append(char((v >> 8) & 0xff));
    out.append(char(v & 0xff));
    return out;
}

Status decodeRequest(const QByteArray &data, Request &request, qsizetype &consumed, QString *why)
{
    auto refuse = [why](const char *reason) {
        if (why)
            *why = QString::fromLatin1(reason);
        return Status::Refused;
    };
    // Judge what has arrived as early as possible, so that garbage is dropped at once.
    const qsizetype have = data.size();
    const qsizetype magicPart = qMin<qsizetype>(have, 4);
    if (QByteArray::fromRawData(data.constData(), magicPart)
        != QByteArray::fromRawData(Magic, magicPart))
        return refuse("bad magic");
    if (have >= 5 && quint8(data.at(4)) != Version)
        return refuse("unknown version");
    if (have >= 6) {
        const quint8 kind = quint8(data.at(5));
        if (kind != Activate && kind != Message)
            return refuse("unknown kind");
    }
    if (have < HeaderSize)
        return Status::Incomplete;
    const int length = (quint8(data.at(6)) << 8) | quint8(data.at(7));
    const Kind kind = Kind(quint8(data.at(5)));
    if (kind == Activate && length != 0)
        return refuse("activation with a payload");
    if (length > MaxPayload)
        return refuse("oversized payload");
    if (have < HeaderSize + length)
        return Status::Incomplete;
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8(QByteArrayView(data.constData() + HeaderSize, length));
    if (utf8.hasError())
        return refuse("text is not UTF-8");
    if (text.size() > MaxTextLength)
        return refuse("text longer than 255 characters");
    request.kind = kind;
    request.text = text;
    consumed = HeaderSize + length;
    return Status::Complete;
}

Status decodeAnswer(const QByteArray &data, Kind kind, qint32 &answer)
{
    if (data.size() < AnswerSize)
        return hasMagic(data.left(4)) || data.size() < 4 ? Status::Incomplete : Status::Refused;
    if (!hasMagic(data) || quint8(data.at(4)) != Version || quint8(data.at(5)) != (kind | 0x80))
        return Status::Refused;
    const quint32 v = (quint32(quint8(data.at(6))) << 24) | (quint32(quint8(data.at(7))) << 16)
                      | (quint32(quint8(data.at(8))) << 8) | quint32(quint8(data.at(9)));
    answer = qint32(v);
    return Status::Complete;
}

} // namespace StarterFrame

bool peerIsSameUser(qintptr socketDescriptor)
{
    if (socketDescriptor < 0)
        return false;
    struct ucred cred = {};
    socklen_t len = sizeof cred;
    if (::getsockopt(int(socketDescriptor), SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0
        || len != sizeof cred)
        return false;
    return cred.uid == ::getuid();
}

namespace {

// Longest path a local socket address holds, less its terminating zero.
constexpr int MaxSocketPath = 107;
constexpr int MaxFramesPerConnection = 8;
constexpr int MaxConnections = 16;

bool isPrivateFolderOfOurs(const QByteArray &path, bool requirePrivate)
{
    struct stat st = {};
    if (::lstat(path.constData(), &st) != 0)
        return false;
    if (!S_ISDIR(st.st_mode) || st.st_uid != ::getuid())
        return false;
    return !requirePrivate || (st.st_mode & 0077) == 0;
}

QString userName()
{
    if (const struct passwd *pw = ::getpwuid(::getuid()); pw && pw->pw_name)
        return QString::fromLocal8Bit(pw->pw_name);
    return qEnvironmentVariable("USER");
}

// True when the socket for an instance name fits a socket address in dir.
bool socketPathFits(const QString &dir, const QString &name)
{
    return QFile::encodeName(dir + QLatin1Char('/') + name + QLatin1String(".socket")).size()
           <= MaxSocketPath;
}

// A folder of ours that only we may write in (it may be reached through a link: it is the
// user's own folder, named by the user's own settings).
bool isFolderOnlyWeWrite(const QByteArray &path)
{
    struct stat st = {};
    return ::stat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid()
           && (st.st_mode & 0022) == 0;
}

// Folder leaf in the user's own folder parent, made private; empty when parent is not a
// folder only we write in, or leaf is taken by something that is not a folder of ours.
QString privateSubfolder(const QString &parent, const QString &leaf)
{
    if (parent.isEmpty() || !isFolderOnlyWeWrite(QFile::encodeName(parent)))
        return QString();
    const QByteArray path = QFile::encodeName(parent + QLatin1Char('/') + leaf);
    if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST)
        return QString();
    if (!isPrivateFolderOfOurs(path, false))
        return QString();
    if (!isPrivateFolderOfOurs(path, true) && ::chmod(path.constData(), 0700) != 0)
        return QString();
    return QFile::decodeName(path);
}

// The user's cache folder ($XDG_CACHE_HOME, else ~/.cache), made when missing.
QString cacheFolder()
{
    QString dir = qEnvironmentVariable("XDG_CACHE_HOME");
    if (dir.isEmpty() || !dir.startsWith(QLatin1Char('/'))) {
        const QString home = QDir::homePath();
        if (home.isEmpty() || home == QLatin1String("/"))
            return QString();
        dir = home + QLatin1String("/.cache");
    }
    ::mkdir(QFile::encodeName(dir).constData(), 0700);
    return dir;
}

// Without a usable runtime folder the lock and socket go to a private folder of ours in
// the user's own settings folder, else in the user's cache folder; never in a folder that
// others share, where another user could plant the name first. Empty when none fits.
QString privateFallbackFolder(const QString &settingsDir, const QString &name)
{
    const QString candidates[] = {
        privateSubfolder(settingsDir, QStringLiteral(".skvt-runtime")),
        privateSubfolder(cacheFolder(), QStringLiteral("skvt-runtime")),
    };
    for (const QString &dir : candidates)
        if (!dir.isEmpty() && socketPathFits(dir, name))
            return dir;
    return QString();
}

// True when the process may still be running (it exists, though perhaps not as ours).
bool processExists(qint64 pid)
{
    return pid > 0 && (::kill(pid_t(pid), 0) == 0 || errno == EPERM);
}

// True when a running instance of this user takes a connection on the socket.
bool peerAnswers(const QString &socketPath)
{
    QLocalSocket socket;
    socket.connectToServer(socketPath);
    if (!socket.waitForConnected(500))
        return false;
    const bool ours = peerIsSameUser(socket.socketDescriptor());
    socket.abort();
    return ours;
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

QString SingleInstance::runtimeDirectory(const QString &settingsDir)
{
    const QByteArray env = qgetenv("XDG_RUNTIME_DIR");
    // The runtime folder must be ours; others must not be able to plant names in it.
    if (!env.isEmpty() && env.startsWith('/') && isPrivateFolderOfOurs(env, false)) {
        struct stat st = {};
        if (::stat(env.constData(), &st) == 0 && (st.st_mode & 0022) == 0)
            return QFile::decodeName(env);
    }
    return privateFallbackFolder(settingsDir, instanceName(settingsDir));
}

QString SingleInstance::instanceName(const QString &settingsDir)
{
    QString dir = QFileInfo(settingsDir).canonicalFilePath();
    if (dir.isEmpty())
        dir = QDir(settingsDir).absolutePath();
    const QString key = QString::number(::getuid()) + QLatin1Char(':') + userName()
                        + QLatin1Char(':') + dir;
    const QByteArray hash = QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha256);
    return QStringLiteral("skvt-") + QString::fromLatin1(hash.toHex().left(16));
}

SingleInstance::SingleInstance(const QString &settingsDir, QObject *parent)
    : SingleInstance(runtimeDirectory(settingsDir), instanceName(settingsDir), parent, settingsDir)
{
}

SingleInstance::SingleInstance(const QString &dir, const QString &name, QObject *parent,
                               const QString &settingsDir)
    : QObject(parent)
{
    QString base = dir;
    if (!base.isEmpty() && !socketPathFits(base, name)) {
        // A socket address holds only so much; a long runtime path falls back to our
        // private folder.
        base = privateFallbackFolder(settingsDir, name);
    }
    if (base.isEmpty()) {
        m_error = QStringLiteral("There is no private runtime folder for the instance lock.");
        return;
    }
    m_lockPath = base + QLatin1Char('/') + name + QLatin1String(".lock");
    m_socketPath = base + QLatin1Char('/') + name + QLatin1String(".socket");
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
    StarterConnection(SingleInstance *owner, QLocalSocket *socket)
        : QObject(owner), m_owner(owner), m_socket(socket)
    {
        ++m_owner->m_connections;
        m_socket->setParent(this);
        m_socket->setReadBufferSize(StarterFrame::HeaderSize + StarterFrame::MaxPayload);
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
        connect(m_socket, &QLocalSocket::readyRead, this, &StarterConnection::onReadyRead);
        connect(m_socket, &QLocalSocket::disconnected, this, &StarterConnection::finish);
        m_idle.start();
    }
    ~StarterConnection() override { --m_owner->m_connections; }

    void start()
    {
        if (!peerIsSameUser(m_socket->socketDescriptor())) {
            drop(QStringLiteral("peer of another user"));
            return;
        }
        if (m_socket->bytesAvailable() > 0)
            onReadyRead();
    }

    void drop(const QString &why)
    {
        if (m_done)
            return;
        qCDebug(lcInstance) << "refused:" << why;
        Q_EMIT m_owner->refused(why);
        m_socket->abort();
        finish();
    }

private:
    void finish()
    {
        m_done = true;
        m_idle.stop();
        if (!m_busy)
            deleteLater();
    }

    void onReadyRead()
    {
        if (m_done || m_busy)
            return;
        const qint64 room = StarterFrame::HeaderSize + StarterFrame::MaxPayload - m_buffer.size();
        if (room > 0)
            m_buffer.append(m_socket->read(room));
        for (;;) {
            StarterFrame::Request request;
            qsizetype consumed = 0;
            QString why;
            const auto status = StarterFrame::decodeRequest(m_buffer, request, consumed, &why);
            if (status == StarterFrame::Status::Refused) {
                drop(why);
                return;
            }
            if (status == StarterFrame::Status::Incomplete) {
                if (m_buffer.size() >= StarterFrame::HeaderSize + StarterFrame::MaxPayload)
                    drop(QStringLiteral("frame too long"));
                return;
            }
            m_buffer.remove(0, consumed);
            if (++m_frames > MaxFramesPerConnection) {
                drop(QStringLiteral("too many frames"));
                return;
            }
            if (!handle(request))
                return;
            // More may be waiting behind the frame just handled.
            const qint64 more = StarterFrame::HeaderSize + StarterFrame::MaxPayload - m_buffer.size();
            if (more > 0 && m_socket->bytesAvailable() > 0)
                m_buffer.append(m_socket->read(more));
            if (m_buffer.isEmpty())
                return;
        }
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
        m_socket->write(StarterFrame::encodeAnswer(request.kind, answer));
        m_socket->flush();
        m_idle.start();
        Q_EMIT m_owner->answered(int(request.kind));
        return true;
    }

    SingleInstance *m_owner;
    QLocalSocket *m_socket;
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
    if (m_server) {
        m_server->close(); // removes the socket file
        delete m_server;
        m_server = nullptr;
    }
    if (m_lock)
        m_lock->unlock();
}

bool SingleInstance::listen()
{
    if (m_socketPath.isEmpty())
        return false;
    if (!m_server) {
        m_server = new QLocalServer(this);
        m_server->setSocketOptions(QLocalServer::UserAccessOption);
        connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::onNewConnection);
    }
    if (m_server->isListening())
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
    if (!m_server->listen(m_socketPath)) {
        m_error = QStringLiteral("Cannot listen on %1: %2").arg(m_socketPath, m_server->errorString());
        return false;
    }
    qCDebug(lcInstance).noquote() << "listening on" << m_socketPath;
    return true;
}

void SingleInstance::onNewConnection()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        if (m_connections >= MaxConnections) {
            qCDebug(lcInstance) << "refused: too many connections";
            Q_EMIT refused(QStringLiteral("too many connections"));
            socket->abort();
            socket->deleteLater();
            continue;
        }
        auto *c = new StarterConnection(this, socket);
        c->start();
    }
}

namespace {

// Waits for one answer frame; false when none came in time.
bool readAnswer(QLocalSocket &socket, StarterFrame::Kind kind, const QDeadlineTimer &deadline,
                qint32 &answer)
{
    QByteArray data;
    for (;;) {
        data.append(socket.read(StarterFrame::AnswerSize - data.size()));
        const auto status = StarterFrame::decodeAnswer(data, kind, answer);
        if (status == StarterFrame::Status::Complete)
            return true;
        if (status == StarterFrame::Status::Refused)
            return false;
        if (socket.bytesAvailable() > 0)
            continue;
        if (socket.state() != QLocalSocket::ConnectedState)
            return false;
        const qint64 left = deadline.remainingTime();
        if (left <= 0)
            return false;
        if (!socket.waitForReadyRead(int(left)) && socket.bytesAvailable() == 0)
            return false;
    }
}

bool sendFrame(QLocalSocket &socket, const QByteArray &frame, const QDeadlineTimer &deadline)
{
    if (socket.write(frame) != frame.size())
        return false;
    while (socket.bytesToWrite() > 0) {
        const qint64 left = deadline.remainingTime();
        if (left <= 0 || !socket.waitForBytesWritten(int(left)))
            return false;
    }
    return true;
}

} // namespace

SingleInstance::HandOffResult SingleInstance::handOff(const QString &socketPath,
                                                      const std::optional<QString> &text,
                                                      int timeoutMs)
{
    HandOffResult r;
    const QDeadlineTimer deadline(timeoutMs);
    QLocalSocket socket;
    qint32 answer = 0;
    for (bool turnedAway = false;; turnedAway = true) {
        // The first instance may still be on its way to listening: try again until the
        // limit. After it turned this start away (all its places were taken) it is
        // listening, so a refused connection now means it has gone.
        for (;;) {
            socket.connectToServer(socketPath);
            const qint64 left = deadline.remainingTime();
            if (socket.waitForConnected(int(qMax<qint64>(left, 0))))
                break;
            socket.abort();
            if (turnedAway || deadline.hasExpired()) {
                r.error = QStringLiteral("no running instance answers");
                return r;
            }
            QThread::msleep(quint64(qMin<qint64>(50, deadline.remainingTime())));
        }
        // Hand nothing to a process of another user that sits on our name.
        if (!peerIsSameUser(socket.socketDescriptor())) {
            socket.abort();
            r.error = QStringLiteral("the socket belongs to another user");
            return r;
        }
        r.connected = true;
        const bool sent =
            sendFrame(socket, StarterFrame::encodeRequest(StarterFrame::Activate), deadline);
        if (sent && readAnswer(socket, StarterFrame::Activate, deadline, answer))
            break;
        // Hung up on before any answer: every place was taken; try again while there is
        // time. A silent instance keeps the connection until the limit instead.
        const bool hungUp = socket.state() != QLocalSocket::ConnectedState;
        socket.abort();
        if (!hungUp || deadline.hasExpired()) {
            r.error = QStringLiteral("the running instance did not answer in time");
            return r;
        }
        QThread::msleep(quint64(qMin<qint64>(100, deadline.remainingTime())));
    }
    r.activated = true;
    if (text) {
        if (!sendFrame(socket, StarterFrame::encodeRequest(StarterFrame::Message, *text), deadline)
            || !readAnswer(socket, StarterFrame::Message, deadline, answer)) {
            r.error = QStringLiteral("the running instance did not answer in time");
            socket.abort();
            return r;
        }
        r.delivered = true;
        r.answer = answer;
    }
    socket.disconnectFromServer();
    return r;
}
