#pragma once
// One running instance per user and settings folder, and the channel by which a second
// start hands its command line to it.
//
// The first start holds a lock file and listens on a local socket, both in the user's
// runtime folder under a name derived from the user and the settings folder. A second
// start finds the lock taken, connects, asks the running instance to come to the front and
// may hand it one text (up to 255 characters); it waits for the answer, but never longer
// than a time limit, so that a hung first instance cannot hang it.
//
// Only peers of the same user are served (checked on the socket itself), and every frame
// is checked for its magic, version, kind and length before anything reads its text. A
// lock or socket left behind by a crashed instance is taken over by the next start.
//
// Frames (all numbers big-endian):
//   request: "SKVT", version (1 byte), kind (1 byte), payload length (2 bytes), payload
//   answer:  "SKVT", version (1 byte), kind | 0x80 (1 byte), answer (4 bytes, signed)
// Kinds: 1 activate (no payload), 2 starter message (payload: the text in UTF-8).

#include <QByteArray>
#include <QLockFile>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QSocketNotifier;

namespace StarterFrame {

constexpr char Magic[4] = {'S', 'K', 'V', 'T'};
constexpr quint8 Version = 1;
constexpr int HeaderSize = 8;
constexpr int AnswerSize = 10;
// The starter message holds at most 255 characters; its UTF-8 form is bounded by this.
constexpr int MaxTextLength = 255;
constexpr int MaxPayload = 1024;

enum Kind : quint8 { Activate = 1, Message = 2 };

struct Request {
    Kind kind = Activate;
    QString text;
};

enum class Status { Incomplete, Complete, Refused };

QByteArray encodeRequest(Kind kind, const QString &text = QString());
QByteArray encodeAnswer(Kind kind, qint32 answer);
// Reads one request from the front of data. Complete: request and consumed are set.
// Refused: why says what was wrong; the connection must be dropped.
Status decodeRequest(const QByteArray &data, Request &request, qsizetype &consumed,
                     QString *why = nullptr);
// Reads one answer to a request of the given kind.
Status decodeAnswer(const QByteArray &data, Kind kind, qint32 &answer);

} // namespace StarterFrame

// True when the process at the other end of a connected local socket runs as this user.
bool peerIsSameUser(qintptr socketDescriptor);

class SingleInstance : public QObject {
    Q_OBJECT
public:
    // The longest a second start waits for the running instance, in milliseconds.
    static constexpr int HandOffTimeoutMs = 5000;

    // The lock and socket for one settings folder, in the user's runtime folder.
    explicit SingleInstance(const QString &settingsDir, QObject *parent = nullptr);
    // The lock and socket named name in folder dir (tests use their own folder); when the
    // socket's path is too long there, our private folder for settingsDir is used.
    SingleInstance(const QString &dir, const QString &name, QObject *parent,
                   const QString &settingsDir = QString());
    ~SingleInstance() override;

    // The name for a settings folder: the same for every start of this user on it.
    static QString instanceName(const QString &settingsDir);
    // The user's runtime folder ($XDG_RUNTIME_DIR when it is ours and private, else a
    // private folder of ours in the settings folder, else in the user's cache folder);
    // empty when there is none.
    static QString runtimeDirectory(const QString &settingsDir);
    // Where the lock and the socket named name go in folder dir, as the constructors place
    // them; both empty, with error set, when there is no private place for them.
    struct Paths {
        QString lock;
        QString socket;
        QString error;
    };
    static Paths pathsFor(const QString &dir, const QString &name, const QString &settingsDir);
    // The socket of the instance for a settings folder; empty when there is none.
    static QString socketPathFor(const QString &settingsDir);

    QString lockPath() const { return m_lockPath; }
    QString socketPath() const { return m_socketPath; }

    // Takes the lock. What no live instance holds (no instance answers on the socket and
    // no running process of this machine is named in it) is taken over: a lock of a
    // crashed instance, an empty or garbled file, a dangling link, an empty folder.
    // True: this is the first start (see isBlocked()). False: another instance runs.
    bool tryBecomeFirst();
    // True when something in the way of the lock or the socket cannot be removed; the
    // start must then end, saying error().
    bool isBlocked() const { return m_blocked; }
    bool isFirst() const { return m_first; }
    // The first start listens for second starts; a socket left by a crash is replaced.
    bool listen();
    QString error() const { return m_error; }

    // A connection is dropped when a frame does not arrive whole within this many
    // milliseconds of the connection or of the last answer (2 s: a second start sends at
    // once, and one turned away while every place is taken gets in within its own limit).
    int frameTimeLimit() const { return m_frameTimeLimitMs; }
    void setFrameTimeLimit(int ms) { m_frameTimeLimitMs = ms; }

    // The running instance's side. onActivate brings its windows to the front;
    // onStarterMessage receives the text (which it may change) and returns the answer.
    std::function<void()> onActivate;
    std::function<int(QString &text)> onStarterMessage;

    // The second start's side.
    struct HandOffResult {
        bool connected = false;  // reached a running instance of this user
        bool activated = false;  // it answered the activation
        bool delivered = false;  // it answered the starter message
        qint32 answer = -1;      // its answer to the message
        QString error;           // why not, when something failed
    };
    // Connects to the running instance at socketPath, asks it to come to the front and,
    // when text is set, hands it that text; the whole exchange ends within timeoutMs.
    static HandOffResult handOff(const QString &socketPath, const std::optional<QString> &text,
                                 int timeoutMs = HandOffTimeoutMs);
    // The same, with the text made only once the running instance has answered the
    // activation; when waitForListener is false, a socket nobody listens on ends the
    // attempt at once (connected stays false) instead of being tried until the limit.
    static HandOffResult handOffLazily(const QString &socketPath,
                                       const std::function<std::optional<QString>()> &textFor,
                                       int timeoutMs, bool waitForListener);

Q_SIGNALS:
    // A connection was dropped because of what it sent (or who sent it).
    void refused(const QString &why);
    // A frame was answered.
    void answered(int kind);

private:
    friend class StarterConnection;
    void onNewConnection();

    QString m_lockPath;
    QString m_socketPath;
    std::unique_ptr<QLockFile> m_lock;
    int m_listenFd = -1;
    QSocketNotifier *m_listenNotifier = nullptr;
    bool m_first = false;
    bool m_blocked = false;
    QString m_error;
    int m_connections = 0;
    int m_frameTimeLimitMs = 2000;
};
