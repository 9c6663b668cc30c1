#pragma once
// A connected local (Unix-domain) stream socket on a plain descriptor, with waits bounded
// by a deadline. The second start talks to the running instance through it, so that the
// hand-off needs nothing beyond QtCore.

#include <QByteArray>
#include <QDeadlineTimer>
#include <QString>

class LocalSocket {
public:
    LocalSocket() = default;
    ~LocalSocket() { close(); }
    LocalSocket(const LocalSocket &) = delete;
    LocalSocket &operator=(const LocalSocket &) = delete;

    enum class Connect {
        Connected,
        NobodyListens, // no socket at the path, or nobody takes connections on it
        Failed,        // the path does not fit, or the system refused a socket
    };
    // Connects to the socket at path. A listener whose queue is full is tried again until
    // the deadline.
    Connect connectTo(const QString &path, const QDeadlineTimer &deadline);

    // Takes over a connected descriptor (one a listener accepted, made non-blocking).
    void adopt(int fd)
    {
        close();
        m_fd = fd;
    }
    int descriptor() const { return m_fd; }
    void close();

    // Writes all of data; false when the peer hung up or the deadline passed first.
    bool writeAll(const QByteArray &data, const QDeadlineTimer &deadline);

    enum class Read { Data, HungUp, TimedOut };
    // Appends what arrives, at most max bytes, waiting for some until the deadline.
    Read readSome(QByteArray &into, qsizetype max, const QDeadlineTimer &deadline);
    // True when the peer has closed its end and nothing is left to read.
    bool hasHungUp() const;

private:
    int m_fd = -1;
};
