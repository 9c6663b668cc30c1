#include "platform/singleinstance.h"
#include "platform/localsocket.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QThread>

#include <cerrno>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

// The second start's side of the instance channel and the names both sides agree on; this
// part needs QtCore only, so that a second start can hand off before loading a toolkit.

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


SingleInstance::Paths SingleInstance::pathsFor(const QString &dir, const QString &name,
                                              const QString &settingsDir)
{
    Paths p;
    QString base = dir;
    if (!base.isEmpty() && !socketPathFits(base, name)) {
        // A socket address holds only so much; a long runtime path falls back to our
        // private folder.
        base = privateFallbackFolder(settingsDir, name);
    }
    if (base.isEmpty()) {
        p.error = QStringLiteral("There is no private runtime folder for the instance lock.");
        return p;
    }
    p.lock = base + QLatin1Char('/') + name + QLatin1String(".lock");
    p.socket = base + QLatin1Char('/') + name + QLatin1String(".socket");
    return p;
}

QString SingleInstance::socketPathFor(const QString &settingsDir)
{
    return pathsFor(runtimeDirectory(settingsDir), instanceName(settingsDir), settingsDir).socket;
}

namespace {

enum class Answer { Answered, HungUp, Failed };

// Waits for one answer frame to a request of the given kind.
Answer readAnswer(LocalSocket &socket, StarterFrame::Kind kind, const QDeadlineTimer &deadline,
                  qint32 &answer)
{
    QByteArray data;
    for (;;) {
        const auto status = StarterFrame::decodeAnswer(data, kind, answer);
        if (status == StarterFrame::Status::Complete)
            return Answer::Answered;
        if (status == StarterFrame::Status::Refused)
            return Answer::Failed;
        switch (socket.readSome(data, StarterFrame::AnswerSize - data.size(), deadline)) {
        case LocalSocket::Read::Data: break;
        case LocalSocket::Read::HungUp: return Answer::HungUp;
        case LocalSocket::Read::TimedOut: return Answer::Failed;
        }
    }
}

// Sends one request and waits for its answer.
Answer exchange(LocalSocket &socket, const QByteArray &frame, StarterFrame::Kind kind,
                const QDeadlineTimer &deadline, qint32 &answer)
{
    if (!socket.writeAll(frame, deadline))
        return deadline.hasExpired() ? Answer::Failed : Answer::HungUp;
    return readAnswer(socket, kind, deadline, answer);
}

} // namespace

SingleInstance::HandOffResult SingleInstance::handOff(const QString &socketPath,
                                                      const std::optional<QString> &text,
                                                      int timeoutMs)
{
    return handOffLazily(socketPath, [&text] { return text; }, timeoutMs, true);
}

SingleInstance::HandOffResult SingleInstance::handOffLazily(
    const QString &socketPath, const std::function<std::optional<QString>()> &textFor,
    int timeoutMs, bool waitForListener)
{
    HandOffResult r;
    const QDeadlineTimer deadline(timeoutMs);
    LocalSocket socket;
    qint32 answer = 0;
    for (bool turnedAway = false;; turnedAway = true) {
        // The first instance may still be on its way to listening: try again until the
        // limit, when asked to. After it turned this start away (all its places were
        // taken) it is listening, so a refused connection now means it has gone.
        for (;;) {
            const LocalSocket::Connect c = socket.connectTo(socketPath, deadline);
            if (c == LocalSocket::Connect::Connected)
                break;
            if (c == LocalSocket::Connect::Failed || !waitForListener || turnedAway
                || deadline.hasExpired()) {
                r.error = QStringLiteral("no running instance answers");
                return r;
            }
            QThread::msleep(quint64(qMin<qint64>(50, deadline.remainingTime())));
        }
        // Hand nothing to a process of another user that sits on our name.
        if (!peerIsSameUser(socket.descriptor())) {
            r.error = QStringLiteral("the socket belongs to another user");
            return r;
        }
        r.connected = true;
        const Answer a = exchange(socket, StarterFrame::encodeRequest(StarterFrame::Activate),
                                  StarterFrame::Activate, deadline, answer);
        if (a == Answer::Answered)
            break;
        // Hung up on before any answer: every place was taken; try again while there is
        // time. A silent instance keeps the connection until the limit instead.
        socket.close();
        if (a != Answer::HungUp || deadline.hasExpired()) {
            r.error = QStringLiteral("the running instance did not answer in time");
            return r;
        }
        QThread::msleep(quint64(qMin<qint64>(100, deadline.remainingTime())));
    }
    r.activated = true;
    if (const std::optional<QString> text = textFor()) {
        if (exchange(socket, StarterFrame::encodeRequest(StarterFrame::Message, *text),
                     StarterFrame::Message, deadline, answer)
            != Answer::Answered) {
            r.error = QStringLiteral("the running instance did not answer in time");
            return r;
        }
        r.delivered = true;
        r.answer = answer;
    }
    return r;
}
