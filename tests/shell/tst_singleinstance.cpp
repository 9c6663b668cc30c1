/*
 * Tests how a second start of the program hands its command line to the one already running. Some
 * tests drive SingleInstance and StarterFrame inside the test process; others launch the real
 * program through Program and runToEnd() and judge it by its stderr log, exit code and files.
 * init() supplies fresh home, runtime and work folders, and programEnvironment() and
 * writeSettings() build a launched program's surroundings from them. An in-process server lives on
 * the test thread and answers while that thread handles events, so a hand-off to it runs on a
 * second thread. The tests that need a peer or listener of another user fork a child and are
 * skipped without root.
 */
#include "platform/singleinstance.h"
#include "shell/startup.h"
#include "programenv.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <chrono>
#include <csignal>
#include <future>
#include <memory>
#include <vector>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <poll.h>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

// Builds the eight bytes in front of a payload: four of magic, the version, the kind, and the
// length. The length is what the caller claims and is not compared with the bytes that follow, so
// a test can announce 65535 bytes and send none.
QByteArray header(char version, char kind, int length)
{
    QByteArray b("SKVT");
    b.append(version);
    b.append(kind);
    // The length goes high byte first: 765 is 0x02fd and becomes the bytes 02 and fd, 300 becomes
    // 01 and 2c.
    b.append(char((length >> 8) & 0xff));
    b.append(char(length & 0xff));
    return b;
}

// A running program: its stderr is collected, and it ends with the test.
class Program {
public:
    // start() returns before the program is up, so a test has to wait for a log line or for
    // waitForStarted() before it relies on it. The working folder matters because the tests expect
    // relative names on the command line to be completed with it.
    Program(const QProcessEnvironment &env, const QString &dir, const QStringList &args = {})
    {
        m_process.setProcessEnvironment(env);
        m_process.setWorkingDirectory(dir);
        m_process.start(QStringLiteral(SKVT_PROGRAM), args);
    }
    // Tests stop the program with SIGSTOP, and a failed check returns before they wake it. A
    // stopped process does not act on SIGTERM, so SIGCONT goes first; then it has five seconds to
    // end by itself before it is killed.
    ~Program()
    {
        // processId() is 0 once the process has ended, and kill() with pid 0 signals the caller's
        // whole process group, the test included. This return keeps that from happening.
        if (m_process.state() == QProcess::NotRunning)
            return;
        ::kill(pid_t(m_process.processId()), SIGCONT);
        m_process.terminate();
        if (!m_process.waitForFinished(5000)) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }
    // Reading drains QProcess's buffer, so a call sees just what came since the last one.
    // Appending to m_log keeps the earlier output, and searches cover the whole run.
    QByteArray log()
    {
        m_log += m_process.readAllStandardError();
        return m_log;
    }
    // Handles events while it waits, which is what lets QProcess collect new output. The whole log
    // is searched, so a needle that was logged earlier matches at once; a test that needs a new
    // occurrence must look for text that could not have appeared before.
    bool waitForLog(const QByteArray &needle, int ms = 20000)
    {
        return QTest::qWaitFor([&] { return log().contains(needle); }, ms);
    }
    // Gives 0 when the process is not running, so it must not be passed to kill() after the
    // program has ended.
    qint64 pid() const { return m_process.processId(); }
    QProcess &process() { return m_process; }

private:
    QProcess m_process;
    // The stderr collected so far. It grows in log(), not by itself.
    QByteArray m_log;
};

// The outcome of one completed run. The exit code means something just when normalExit is true,
// and ms is wall time counted from before the launch, so it includes loading the program.
struct Finished {
    int exitCode = -1;
    bool normalExit = false;
    QByteArray log;
    qint64 ms = 0;
};

// Runs a start to its end.
Finished runToEnd(const QProcessEnvironment &env, const QString &dir, const QStringList &args)
{
    Finished f;
    QProcess p;
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(dir);
    QElapsedTimer t;
    t.start();
    p.start(QStringLiteral(SKVT_PROGRAM), args);
    // This wait does not run the test's event loop. The instance that answers must therefore be a
    // separate process such as a Program; a SingleInstance living on this thread could not reply
    // meanwhile.
    if (!p.waitForFinished(30000)) {
        // A killed process reports a crash exit, so a run that overstays the 30 seconds comes back
        // with normalExit false.
        p.kill();
        p.waitForFinished();
    }
    f.ms = t.elapsed();
    f.exitCode = p.exitCode();
    f.normalExit = p.exitStatus() == QProcess::NormalExit;
    f.log = p.readAllStandardError();
    return f;
}

// What a folder holds, names, sizes, contents and inode numbers, to see that nothing was
// written.
QByteArray snapshot(const QString &dir)
{
    QByteArray out;
    // Sorting by name gives two snapshots the same order, so they can be compared as plain bytes.
    // Hidden entries count too. Subfolders are listed but not entered.
    const QFileInfoList entries = QDir(dir).entryInfoList(QDir::Files | QDir::Dirs | QDir::Hidden
                                                              | QDir::NoDotAndDotDot,
                                                          QDir::Name);
    for (const QFileInfo &fi : entries) {
        // Zeroed first, so an entry that stat() cannot reach is written with inode 0 instead of
        // leftover stack bytes.
        struct stat st = {};
        ::stat(QFile::encodeName(fi.filePath()).constData(), &st);
        // The inode number gives away a file that was replaced by an equal copy, and the
        // modification time one that was rewritten with the same text; contents alone would show
        // neither.
        out += fi.fileName().toUtf8() + ' ' + QByteArray::number(qint64(st.st_ino)) + ' '
               + QByteArray::number(fi.lastModified().toMSecsSinceEpoch()) + '\n';
        if (fi.isFile()) {
            QFile f(fi.filePath());
            if (f.open(QIODevice::ReadOnly))
                out += f.readAll() + '\n';
        }
    }
    return out;
}

// A settings file's text without its [Recent Files] section, which the running editor
// rewrites when a handed-over file opens.
QByteArray withoutRecentFiles(QByteArray text)
{
    // For "A\n[Recent Files]\nRecent1=x\n[Other]\n" start is 2 and the next "\n[" is at 26, so 25
    // characters go and "A\n[Other]\n" stays. Text without the section comes back unchanged.
    const qsizetype start = text.indexOf("[Recent Files]\n");
    if (start < 0)
        return text;
    // The match is the newline before the next section's header. Removing up to and including it
    // puts that header where the removed one stood. With no further section, the rest of the text
    // goes.
    const qsizetype end = text.indexOf("\n[", start + 1);
    text.remove(start, end < 0 ? text.size() - start : end + 1 - start);
    return text;
}

// Connects a plain socket and sends bytes; true when the other end hung up on it.
bool sendAndExpectHangUp(const QString &path, const QByteArray &bytes, QByteArray *answer = nullptr)
{
    QLocalSocket s;
    s.connectToServer(path);
    // The kernel completes a local connection from the listen queue, so this works even when the
    // server lives on this same thread and has not accepted yet. A failed connection returns
    // false, so a missing listener cannot pass for a hang-up.
    if (!s.waitForConnected(2000))
        return false;
    s.write(bytes);
    s.flush();
    // Waiting here handles events, which an in-process server needs to read the bytes and hang up.
    // For a launched program it just lets the socket notice the end.
    const bool hungUp = QTest::qWaitFor([&] { return s.state() == QLocalSocket::UnconnectedState; }, 5000);
    if (answer)
        *answer = s.readAll();
    return hungUp;
}

} // namespace

// The fixture for the tests. A slot ending in _data fills the table for the slot of the same name,
// which then runs once per row, with init() called before each run.
class TestSingleInstance : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();

    void frameDecoding_data();
    void frameDecoding();
    void frameRoundTrip_data();
    void frameRoundTrip();
    void namesFollowUserAndFolder();
    void oneLockPerName();
    void runtimeFolderMustBeOurs_data();
    void runtimeFolderMustBeOurs();
    void longRuntimePathFallsBackToPrivateFolder_data();
    void longRuntimePathFallsBackToPrivateFolder();
    void plantedLockOrSocket_data();
    void plantedLockOrSocket();

    void handOffInProcess();
    void refusedFrames_data();
    void refusedFrames();
    void slowPeersAreDropped_data();
    void slowPeersAreDropped();
    void connectionsAreLimited();
    void frameDuringShutDown();
    void timeLimitOnSilentListener();
    void nobodyListening();
    void peerOfAnotherUserRefused();
    void listenerOfAnotherUserGetsNothing();

    void secondStartHandsOver_data();
    void secondStartHandsOver();
    void secondStartWithEditorOffSendsNothing();
    void secondStartLoadsToolkitOnlyForItsOptions_data();
    void secondStartLoadsToolkitOnlyForItsOptions();
    void hungFirstInstanceCannotHangTheSecond();
    void staleLockAfterKilledInstance();
    void plantedFilesDoNotStopTheProgram_data();
    void plantedFilesDoNotStopTheProgram();
    void garbageDoesNotHurtTheRunningInstance();
    void firstStartLeavesOutModulesNotBuilt();

private:
    QProcessEnvironment programEnvironment() const;
    void writeSettings(const QByteArray &content);

    // Holds SKVT.INI and is the working folder of the first program. The instance name is derived
    // from its path, so programs that share it find one another.
    std::unique_ptr<QTemporaryDir> m_home;
    // Where the tests expect the lock and socket, both of in-process instances and of launched
    // programs.
    std::unique_ptr<QTemporaryDir> m_runtime;
    // The working folder of second starts. It differs from m_home, so a path below it in the first
    // program's log shows whose folder completed the name.
    std::unique_ptr<QTemporaryDir> m_work;
};

// Assigning new folders destroys the previous ones, and QTemporaryDir deletes its folder with what
// is in it. No lock, socket or settings file carries over from one row to the next.
void TestSingleInstance::init()
{
    m_home = std::make_unique<QTemporaryDir>();
    m_runtime = std::make_unique<QTemporaryDir>();
    m_work = std::make_unique<QTemporaryDir>();
    QVERIFY(m_home->isValid() && m_runtime->isValid() && m_work->isValid());
}

// The last argument is in the form of Qt's logging rules. It turns on the debug output of the skvt
// categories, whose lines the tests search for, and mutes the platform plugin's. Without it
// waitForLog() would run to its time limit.
QProcessEnvironment TestSingleInstance::programEnvironment() const
{
    return programEnvironmentFor(m_home->path(), m_runtime->path(),
                                 QStringLiteral("skvt.*.debug=true;qt.qpa.*=false"));
}

// Replaces the whole file, as WriteOnly truncates it. Call it before the program is launched; the
// text is on disk once f goes out of scope at the end.
void TestSingleInstance::writeSettings(const QByteArray &content)
{
    QFile f(m_home->path() + QStringLiteral("/SKVT.INI"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content);
}

// The rows feed the request decoder whole, partial and wrong input. Status travels as an int, and
// the reason is compared just for refused rows, so the others leave it empty.
void TestSingleInstance::frameDecoding_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("status"); // StarterFrame::Status
    QTest::addColumn<QString>("why");

    const int incomplete = int(StarterFrame::Status::Incomplete);
    const int complete = int(StarterFrame::Status::Complete);
    const int refused = int(StarterFrame::Status::Refused);
    QTest::newRow("nothing yet") << QByteArray() << incomplete << QString();
    QTest::newRow("half the magic") << QByteArray("SK") << incomplete << QString();
    // The header announces three bytes that have not come, so the decoder has to ask for more
    // instead of handing out a short text.
    QTest::newRow("header only") << header(1, 2, 3) << incomplete << QString();
    QTest::newRow("activation") << header(1, 1, 0) << complete << QString();
    QTest::newRow("message") << header(1, 2, 3) + "abc" << complete << QString();
    QTest::newRow("empty message") << header(1, 2, 0) << complete << QString();
    QTest::newRow("wrong magic") << QByteArray("HTTP/1.1") << refused << "bad magic";
    // Together with "half the magic" this fixes when the magic is judged: a correct prefix waits
    // for more, while a first byte that cannot match is refused without waiting for the full
    // header.
    QTest::newRow("wrong magic early") << QByteArray("X") << refused << "bad magic";
    QTest::newRow("newer version") << header(2, 2, 0) << refused << "unknown version";
    QTest::newRow("version zero") << header(0, 1, 0) << refused << "unknown version";
    QTest::newRow("unknown kind") << header(1, 9, 0) << refused << "unknown kind";
    // 0x82 is the message kind 2 with the top bit set. A peer that sends answers where requests
    // belong must be refused like one with an unknown kind.
    QTest::newRow("answer kind sent as request") << header(1, char(0x82), 0) << refused
                                                 << "unknown kind";
    QTest::newRow("activation with payload") << header(1, 1, 2) + "ab" << refused
                                             << "activation with a payload";
    // None of the 65535 announced bytes follow, and the result is still a refusal, not Incomplete.
    // The length must be judged from the header alone, or a peer could make the reader wait for
    // and store a huge payload.
    QTest::newRow("oversized") << header(1, 2, 0xffff) << refused << "oversized payload";
    QTest::newRow("just over the limit") << header(1, 2, StarterFrame::MaxPayload + 1) << refused
                                         << "oversized payload";
    QTest::newRow("not UTF-8") << header(1, 2, 2) + QByteArray("\xff\xfe") << refused
                               << "text is not UTF-8";
    // 256 bytes are within the payload limit, which must let the 765 bytes of the last row
    // through. What refuses this row is the separate limit on characters.
    QTest::newRow("256 characters") << header(1, 2, 256) + QByteArray(256, 'a') << refused
                                    << "text longer than 255 characters";
    QTest::newRow("255 characters") << header(1, 2, 255) + QByteArray(255, 'a') << complete
                                    << QString();
    // U+20AC takes three bytes in UTF-8, so 255 of them make 765 bytes. The row must pass because
    // the text limit counts characters, not bytes.
    QTest::newRow("255 characters of three bytes")
        << header(1, 2, 765) + QString(255, QChar(0x20ac)).toUtf8() << complete << QString();
}

void TestSingleInstance::frameDecoding()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, status);
    QFETCH(QString, why);
    StarterFrame::Request request;
    // Starts at -1, a value no successful decode gives, so a decoder that forgets to set it fails
    // the comparison below.
    qsizetype consumed = -1;
    QString reason;
    QCOMPARE(int(StarterFrame::decodeRequest(bytes, request, consumed, &reason)), status);
    if (status == int(StarterFrame::Status::Refused))
        QCOMPARE(reason, why);
    // A row expected to be complete holds exactly one frame, so the decoder must report the whole
    // input as used.
    if (status == int(StarterFrame::Status::Complete))
        QCOMPARE(consumed, bytes.size());
}

// The received column differs from text just in the last row: the encoder cuts 300 characters to
// 255, so what it sends stays within what the decoder accepts.
void TestSingleInstance::frameRoundTrip_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("received");
    QTest::newRow("plain") << "/home/user/a.txt" << "/home/user/a.txt";
    QTest::newRow("print") << "/p /srv/b c.txt" << "/p /srv/b c.txt";
    QTest::newRow("non-ASCII") << "/tmp/Grüße – 日本.txt" << "/tmp/Grüße – 日本.txt";
    QTest::newRow("cut to 255") << QString(300, QLatin1Char('x')) << QString(255, QLatin1Char('x'));
}

void TestSingleInstance::frameRoundTrip()
{
    QFETCH(QString, text);
    QFETCH(QString, received);
    // Two frames back to back show that the count of used bytes leads to the start of the next
    // one. For "/home/user/a.txt" the first frame takes 8 + 16 = 24 bytes, and removing them
    // leaves the activation frame.
    QByteArray stream = StarterFrame::encodeRequest(StarterFrame::Message, text)
                        + StarterFrame::encodeRequest(StarterFrame::Activate);
    StarterFrame::Request r;
    qsizetype used = 0;
    QCOMPARE(StarterFrame::decodeRequest(stream, r, used), StarterFrame::Status::Complete);
    QCOMPARE(r.kind, StarterFrame::Message);
    QCOMPARE(r.text, received);
    stream.remove(0, used);
    QCOMPARE(StarterFrame::decodeRequest(stream, r, used), StarterFrame::Status::Complete);
    QCOMPARE(r.kind, StarterFrame::Activate);
    // The remainder was one frame exactly; nothing may be left over after it.
    QCOMPARE(used, stream.size());

    qint32 answer = -1;
    const QByteArray a = StarterFrame::encodeAnswer(StarterFrame::Message, 0);
    // Five bytes are less than an answer, so the decoder must wait. A starter may well read an
    // answer in pieces.
    QCOMPARE(StarterFrame::decodeAnswer(a.left(5), StarterFrame::Message, answer),
             StarterFrame::Status::Incomplete);
    QCOMPARE(StarterFrame::decodeAnswer(a, StarterFrame::Message, answer), StarterFrame::Status::Complete);
    QCOMPARE(answer, 0);
    // An answer to the other kind of request is not ours.
    QCOMPARE(StarterFrame::decodeAnswer(a, StarterFrame::Activate, answer), StarterFrame::Status::Refused);
}

void TestSingleInstance::namesFollowUserAndFolder()
{
    QTemporaryDir other;
    const QString a = SingleInstance::instanceName(m_home->path());
    // A trailing slash names the same folder and must give the same name; otherwise two starts on
    // one settings folder would miss each other.
    QCOMPARE(SingleInstance::instanceName(m_home->path() + QStringLiteral("/")), a);
    QVERIFY(SingleInstance::instanceName(other.path()) != a);
    QVERIFY(a.startsWith(QStringLiteral("skvt-")));
    // The name becomes part of file names, so it may not hold a separator, a dot or a space.
    for (QChar c : a)
        QVERIFY(c.isLetterOrNumber() || c == QLatin1Char('-'));

    // The runtime folder is ours and closed to others.
    const QString runtime = SingleInstance::runtimeDirectory(m_home->path());
    QVERIFY(!runtime.isEmpty());
    struct stat st = {};
    QCOMPARE(::stat(QFile::encodeName(runtime).constData(), &st), 0);
    QCOMPARE(st.st_uid, ::getuid());
    // 0022 masks the write bits of group and others: mode 0755 gives 0 and passes, 0775 gives 0020
    // and fails. Read access is not judged here.
    QCOMPARE(int(st.st_mode & 0022), 0);

    // This instance follows the environment the test was started in, not m_runtime. Just its paths
    // are read; no lock is taken there, so a program running on the same desktop is left alone.
    const SingleInstance instance(m_home->path());
    QVERIFY(instance.socketPath().startsWith(runtime + QLatin1Char('/') + a));
    QVERIFY(instance.lockPath().startsWith(runtime + QLatin1Char('/') + a));
}

// The three instances live in one process, so the lock has to exclude by name even there and not
// just between processes. "two" shares the folder with "one" and must still be free.
void TestSingleInstance::oneLockPerName()
{
    auto first = std::make_unique<SingleInstance>(m_runtime->path(), QStringLiteral("one"), nullptr);
    SingleInstance second(m_runtime->path(), QStringLiteral("one"), nullptr);
    SingleInstance elsewhere(m_runtime->path(), QStringLiteral("two"), nullptr);
    QVERIFY(first->tryBecomeFirst());
    QVERIFY(!second.tryBecomeFirst());
    QVERIFY(elsewhere.tryBecomeFirst());
    // Destroying the holder releases the lock. The instance that was turned away before can then
    // take it, so a failed attempt must leave it able to try again.
    first.reset();
    QVERIFY(second.tryBecomeFirst());
}

// The rows spell out the order of choice: the folder in XDG_RUNTIME_DIR if it is private and ours,
// else a folder inside the settings folder, else one inside the cache folder, else none. A
// candidate that fails a check is passed over for the next one.
void TestSingleInstance::runtimeFolderMustBeOurs_data()
{
    QTest::addColumn<QString>("runtime");  // what XDG_RUNTIME_DIR names
    QTest::addColumn<QString>("settings"); // the settings folder: "private" or "open"
    QTest::addColumn<QString>("fallback"); // what waits at the settings folder's fallback
    QTest::addColumn<QString>("cache");    // what waits at the cache folder's fallback
    QTest::addColumn<QString>("chosen");   // "runtime", "fallback", "cache" or none

    QTest::newRow("private folder of ours") << "private" << "private" << "" << "" << "runtime";
    QTest::newRow("folder open to all") << "open" << "private" << "" << "" << "fallback";
    QTest::newRow("symlink to a private folder") << "symlink" << "private" << "" << "" << "fallback";
    QTest::newRow("relative path") << "relative" << "private" << "" << "" << "fallback";
    QTest::newRow("missing folder") << "missing" << "private" << "" << "" << "fallback";
    QTest::newRow("unset") << "unset" << "private" << "" << "" << "fallback";
    QTest::newRow("another user's folder") << "foreign" << "private" << "" << "" << "fallback";
    QTest::newRow("fallback taken by another user") << "unset" << "private" << "foreign" << "" << "cache";
    QTest::newRow("fallback is a symlink") << "unset" << "private" << "symlink" << "" << "cache";
    QTest::newRow("fallback is a file") << "unset" << "private" << "file" << "" << "cache";
    // Others may rename and replace entries in a folder open to all, so even a private subfolder
    // in it could be swapped. The settings folder is therefore skipped as a parent and the cache
    // folder is taken.
    QTest::newRow("settings folder open to all") << "unset" << "open" << "" << "" << "cache";
    QTest::newRow("both fallbacks planted") << "unset" << "private" << "symlink" << "symlink" << "";
}

void TestSingleInstance::runtimeFolderMustBeOurs()
{
    QFETCH(QString, runtime);
    QFETCH(QString, settings);
    QFETCH(QString, fallback);
    QFETCH(QString, cache);
    QFETCH(QString, chosen);
    // Giving a folder to another user takes root, so these rows are skipped for ordinary users.
    if ((runtime == QLatin1String("foreign") || fallback == QLatin1String("foreign"))
        && ::getuid() != 0)
        QSKIP("needs root to make a folder of another user");
    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    const QByteArray oldTmp = qgetenv("TMPDIR");
    const QByteArray oldCache = qgetenv("XDG_CACHE_HOME");
    // qgetenv() returns an empty value both for an unset variable and for an empty one. The flag
    // keeps the two apart, so the variable is unset again if it was unset before.
    const bool hadCache = qEnvironmentVariableIsSet("XDG_CACHE_HOME");
    const QByteArray oldRuntime = qgetenv("XDG_RUNTIME_DIR");
    const bool hadRuntime = qEnvironmentVariableIsSet("XDG_RUNTIME_DIR");
    // QVERIFY and QCOMPARE leave the function on failure. The guard restores the environment on
    // that way out too, so a failed row does not mislead the tests after it.
    const auto restore = qScopeGuard([&] {
        qputenv("TMPDIR", oldTmp);
        if (hadCache)
            qputenv("XDG_CACHE_HOME", oldCache);
        else
            qunsetenv("XDG_CACHE_HOME");
        if (hadRuntime)
            qputenv("XDG_RUNTIME_DIR", oldRuntime);
        else
            qunsetenv("XDG_RUNTIME_DIR");
    });
    // The shared temporary folder is never used, whatever waits there.
    QVERIFY(QDir(tmp.path()).mkpath(QStringLiteral("shared")));
    // Set after tmp was created, so the test's own folder is not affected. The last check finds
    // this folder empty unless something fell back on the temporary folder.
    qputenv("TMPDIR", QFile::encodeName(tmp.path() + QStringLiteral("/shared")));
    const QString cacheHome = tmp.path() + QStringLiteral("/cache");
    qputenv("XDG_CACHE_HOME", QFile::encodeName(cacheHome));

    // A folder made as asked: ours and private, open to all, or another user's.
    const auto makeFolder = [](const QString &path, const QString &kind) {
        const QByteArray p = QFile::encodeName(path);
        // The umask can take bits away from mkdir()'s mode, which is why the open folder gets its
        // 0777 from a separate chmod(). For a private folder 0700 is enough as it is.
        if (::mkdir(p.constData(), 0700) != 0)
            return false;
        if (kind == QLatin1String("open"))
            return ::chmod(p.constData(), 0777) == 0;
        if (kind == QLatin1String("foreign"))
            return ::chown(p.constData(), 65534, 65534) == 0;
        return true;
    };
    // The symlink rows point here. The folder itself is private and ours, so when such a row is
    // passed over it is because of the link and not because of what it leads to.
    const QString target = tmp.path() + QStringLiteral("/target");
    QVERIFY(makeFolder(target, QStringLiteral("private")));
    // Something planted at a fallback's name.
    const auto plant = [&](const QString &path, const QString &kind) {
        if (kind == QLatin1String("symlink"))
            return QFile::link(target, path);
        if (kind == QLatin1String("file")) {
            QFile f(path);
            return f.open(QIODevice::WriteOnly);
        }
        // An empty kind plants nothing and counts as success; other kinds are made like ordinary
        // folders.
        return kind.isEmpty() || makeFolder(path, kind);
    };
    const QString runtimePath = tmp.path() + QStringLiteral("/runtime");
    if (runtime == QLatin1String("symlink"))
        QVERIFY(QFile::link(target, runtimePath));
    else if (runtime != QLatin1String("missing") && runtime != QLatin1String("relative")
             && runtime != QLatin1String("unset"))
        QVERIFY(makeFolder(runtimePath, runtime));
    // Three rows leave runtimePath uncreated: "unset" removes the variable, "relative" names a
    // folder without a leading slash, and "missing" falls to the last branch and names the
    // absolute path that does not exist.
    if (runtime == QLatin1String("unset"))
        qunsetenv("XDG_RUNTIME_DIR");
    else if (runtime == QLatin1String("relative"))
        qputenv("XDG_RUNTIME_DIR", "runtime");
    else
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtimePath));

    const QString settingsDir = tmp.path() + QStringLiteral("/settings");
    // Both parents must exist before the planting below, which creates entries inside them.
    QVERIFY(makeFolder(settingsDir, settings));
    QVERIFY(makeFolder(cacheHome, QStringLiteral("private")));
    const QString fallbackPath = settingsDir + QStringLiteral("/.skvt-runtime");
    const QString cachePath = cacheHome + QStringLiteral("/skvt-runtime");
    QVERIFY(plant(fallbackPath, fallback));
    QVERIFY(plant(cachePath, cache));

    // Reads the variables set above, so it has to come after all the preparation.
    const QString dir = SingleInstance::runtimeDirectory(settingsDir);
    if (chosen.isEmpty()) {
        QVERIFY(dir.isEmpty());
        // Nothing of ours lands in a planted folder; every start runs on its own.
        SingleInstance instance(settingsDir);
        QVERIFY(instance.lockPath().isEmpty());
        QVERIFY(instance.socketPath().isEmpty());
    } else if (chosen == QLatin1String("runtime")) {
        // A suitable runtime folder is used directly, with no subfolder of the program's own.
        QCOMPARE(dir, runtimePath);
    } else {
        QCOMPARE(dir, chosen == QLatin1String("fallback") ? fallbackPath : cachePath);
        struct stat st = {};
        // lstat() does not follow links, so a symlink at this name would show up as one and fail
        // the next check. The rows that get here planted nothing at the chosen place, so the
        // folder and its mode 0700 come from the class.
        QCOMPARE(::lstat(QFile::encodeName(dir).constData(), &st), 0);
        QVERIFY(S_ISDIR(st.st_mode));
        QCOMPARE(st.st_uid, ::getuid());
        QCOMPARE(int(st.st_mode & 0777), 0700);
        SingleInstance instance(settingsDir);
        QCOMPARE(QFileInfo(instance.lockPath()).absolutePath(), dir);
        // Taking the lock and listening prove that the folder works, not just that its path was
        // chosen.
        QVERIFY(instance.tryBecomeFirst());
        QVERIFY(instance.listen());
    }
    // An entry here would mean that a planted symlink had been followed.
    QVERIFY(QDir(target).isEmpty());
    QVERIFY(QDir(tmp.path() + QStringLiteral("/shared")).isEmpty());
}

// An open folder at the fallback's name counts as usable when it is ours: the test expects it to
// be tightened to 0700. That differs from an open XDG_RUNTIME_DIR, which is passed over. A symlink
// or a file is refused.
void TestSingleInstance::longRuntimePathFallsBackToPrivateFolder_data()
{
    QTest::addColumn<QString>("planted"); // what waits at the fallback's name beforehand
    QTest::addColumn<bool>("usable");
    QTest::newRow("nothing") << QString() << true;
    QTest::newRow("open folder of ours") << QStringLiteral("open") << true;
    QTest::newRow("symlink to a folder") << QStringLiteral("symlink") << false;
    QTest::newRow("plain file") << QStringLiteral("file") << false;
}

void TestSingleInstance::longRuntimePathFallsBackToPrivateFolder()
{
    QFETCH(QString, planted);
    QFETCH(bool, usable);
    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    const QByteArray oldCache = qgetenv("XDG_CACHE_HOME");
    const bool hadCache = qEnvironmentVariableIsSet("XDG_CACHE_HOME");
    const auto restore = qScopeGuard([&] {
        if (hadCache)
            qputenv("XDG_CACHE_HOME", oldCache);
        else
            qunsetenv("XDG_CACHE_HOME");
    });
    // The settings folder's fallback would be too long as well; the cache folder's is not.
    const QString settingsDir = tmp.path() + QLatin1Char('/') + QString(100, QLatin1Char('s'));
    // A socket address on Linux holds 108 bytes of path. The 100 letters and "/.skvt-runtime"
    // alone make 114, before the temporary folder and the socket's name are added, so this
    // fallback is ruled out by length.
    QVERIFY(QDir().mkpath(settingsDir));
    // Makes tmp the cache folder, so the last fallback is tmp's own skvt-runtime, short enough for
    // a socket address.
    qputenv("XDG_CACHE_HOME", QFile::encodeName(tmp.path()));
    const QString fallback = tmp.path() + QStringLiteral("/skvt-runtime");
    const QString elsewhere = tmp.path() + QStringLiteral("/elsewhere");
    QVERIFY(QDir().mkpath(elsewhere));
    const QByteArray fb = QFile::encodeName(fallback);
    if (planted == QLatin1String("open")) {
        QCOMPARE(::mkdir(fb.constData(), 0700), 0);
        QCOMPARE(::chmod(fb.constData(), 0777), 0);
    } else if (planted == QLatin1String("symlink")) {
        QVERIFY(QFile::link(elsewhere, fallback));
    } else if (planted == QLatin1String("file")) {
        QFile f(fallback);
        QVERIFY(f.open(QIODevice::WriteOnly));
    }

    // Too long for a socket address, so the instance must go elsewhere.
    const QString longDir = m_runtime->path() + QLatin1Char('/') + QString(120, QLatin1Char('d'));
    // longDir is not created, since its length alone must rule it out. settingsDir goes in as the
    // fourth argument so the fallbacks are sought there and in the cache folder.
    SingleInstance instance(longDir, QStringLiteral("long"), nullptr, settingsDir);
    if (!usable) {
        // With no usable folder both paths stay empty and the reason is kept in error(). The empty
        // folder behind the symlink shows that nothing was written through it.
        QVERIFY(instance.lockPath().isEmpty());
        QVERIFY(instance.socketPath().isEmpty());
        QVERIFY(!instance.error().isEmpty());
        QVERIFY(QDir(elsewhere).isEmpty());
        return;
    }
    QCOMPARE(QFileInfo(instance.lockPath()).absolutePath(), fallback);
    QCOMPARE(QFileInfo(instance.socketPath()).absolutePath(), fallback);
    struct stat st = {};
    QCOMPARE(::lstat(fb.constData(), &st), 0);
    QVERIFY(S_ISDIR(st.st_mode));
    QCOMPARE(st.st_uid, ::getuid());
    // In the "open" row the folder was 0777 beforehand, so this proves that the mode was changed
    // and not just accepted.
    QCOMPARE(int(st.st_mode & 0777), 0700);
    QVERIFY(instance.tryBecomeFirst());
}

// What decides a row is whether the thing in the way can be removed. An empty folder can be; one
// with a file in it cannot without deleting someone's data, so it is refused and its content must
// survive.
void TestSingleInstance::plantedLockOrSocket_data()
{
    QTest::addColumn<QString>("at");      // "lock" or "socket"
    QTest::addColumn<QString>("planted"); // what stands at that name
    QTest::addColumn<bool>("refused");    // it cannot be removed

    QTest::newRow("empty lock file") << "lock" << "empty" << false;
    QTest::newRow("garbled lock file") << "lock" << "garbage" << false;
    QTest::newRow("lock of another machine") << "lock" << "other host" << false;
    QTest::newRow("lock of a process gone") << "lock" << "dead pid" << false;
    QTest::newRow("dangling symlink as lock") << "lock" << "dangling" << false;
    QTest::newRow("empty folder as lock") << "lock" << "folder" << false;
    QTest::newRow("full folder as lock") << "lock" << "full folder" << true;
    QTest::newRow("folder as socket") << "socket" << "folder" << false;
    QTest::newRow("dangling symlink as socket") << "socket" << "dangling" << false;
    QTest::newRow("full folder as socket") << "socket" << "full folder" << true;
}

// What no live instance holds is taken over; what cannot be removed is refused with the
// reason, never waited on.
void TestSingleInstance::plantedLockOrSocket()
{
    QFETCH(QString, at);
    QFETCH(QString, planted);
    QFETCH(bool, refused);
    SingleInstance instance(m_runtime->path(), QStringLiteral("planted"), nullptr);
    const QString path = at == QLatin1String("lock") ? instance.lockPath() : instance.socketPath();
    const auto writeFile = [&](const QByteArray &content) {
        QFile f(path);
        return f.open(QIODevice::WriteOnly) && f.write(content) == content.size();
    };
    if (planted == QLatin1String("empty")) {
        QVERIFY(writeFile(QByteArray()));
    } else if (planted == QLatin1String("garbage")) {
        QVERIFY(writeFile(QByteArray("\x01\x02 not a lock\n\xff")));
    } else if (planted == QLatin1String("other host")) {
        // The pid is that of this running test, so a check of the pid alone would take the holder
        // for alive. The foreign host name is what must mark the lock as not held here.
        QVERIFY(writeFile(QByteArray::number(qint64(::getpid())) + "\nskvt\nno-such-host.invalid\n"));
    } else if (planted == QLatin1String("dead pid")) {
        // The number lies above the largest pid Linux hands out, so no process can have it. The
        // host is this machine's own, which lets the pid be judged.
        QVERIFY(writeFile("2147483000\nskvt\n" + QSysInfo::machineHostName().toUtf8() + '\n'));
    } else if (planted == QLatin1String("dangling")) {
        // The link's target does not exist. Opening the lock through the link would create it,
        // which the last check of this test looks for.
        QVERIFY(QFile::link(m_runtime->path() + QStringLiteral("/nowhere"), path));
    } else {
        QVERIFY(QDir().mkpath(path));
        if (planted == QLatin1String("full folder")) {
            QFile f(path + QStringLiteral("/inside"));
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
    }
    // An old file, not one being written right now.
    if (planted == QLatin1String("empty") || planted == QLatin1String("garbage")) {
        // The rows with a pid keep their fresh time: their text tells that the holder is not here,
        // while an empty or garbled file has just its age to go by.
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadWrite));
        QVERIFY(f.setFileTime(QDateTime::currentDateTime().addSecs(-60), QFileDevice::FileModificationTime));
    }

    QElapsedTimer t;
    t.start();
    // True even for the rows that end up refused: with no live holder found, the start counts as
    // first, and isBlocked() tells that its lock or socket could not be set up.
    QVERIFY(instance.tryBecomeFirst());
    if (at == QLatin1String("socket"))
        QCOMPARE(instance.listen(), !refused);
    // Covers taking the lock and, for the socket rows, listening. A wait for a holder that does
    // not exist would show up here.
    QVERIFY2(t.elapsed() < 3000, qPrintable(QString::number(t.elapsed())));
    QCOMPARE(instance.isBlocked(), refused);
    if (refused) {
        // The message has to name the path and the reason, so the user can find and clear what is
        // in the way.
        QVERIFY(instance.error().contains(path));
        QVERIFY(instance.error().contains(QStringLiteral("cannot be removed")));
        QVERIFY(QFile::exists(path + QStringLiteral("/inside")));
        return;
    }
    // In the socket rows this is the second call, so listen() on an instance that already listens
    // must succeed as well.
    QVERIFY(instance.listen());
    // Now held for real: the next start finds it.
    SingleInstance second(m_runtime->path(), QStringLiteral("planted"), nullptr);
    QVERIFY(!second.tryBecomeFirst());
    QVERIFY(!QFile::exists(m_runtime->path() + QStringLiteral("/nowhere")));
}

void TestSingleInstance::handOffInProcess()
{
    // handOff() blocks its caller until it has its answers, and the server needs this thread's
    // events to give them. The call therefore runs through std::async while the test thread keeps
    // handling events.
    SingleInstance server(m_runtime->path(), QStringLiteral("hand"), nullptr);
    QVERIFY(server.tryBecomeFirst());
    QVERIFY(server.listen());
    int activations = 0;
    QStringList texts;
    server.onActivate = [&] { ++activations; };
    // The handler gets the text by reference and may overwrite it, and its return value becomes
    // the answer the second start sees. The copy is taken before the overwrite, so texts holds
    // what was received.
    server.onStarterMessage = [&](QString &text) {
        texts.append(text);
        text = QStringLiteral("changed in place");
        return 0;
    };
    const QString path = server.socketPath();
    auto done = std::async(std::launch::async, [path] {
        return SingleInstance::handOff(path, QStringLiteral("/p /tmp/Grüße.txt"), 5000);
    });
    // Polls the future without blocking, so events go on being handled between the tries. Should
    // this time out, the future's destructor still waits for handOff(), which its own five-second
    // limit ends.
    QTRY_VERIFY_WITH_TIMEOUT(done.wait_for(0ms) == std::future_status::ready, 10000);
    const SingleInstance::HandOffResult r = done.get();
    QVERIFY2(r.connected && r.activated && r.delivered, qPrintable(r.error));
    QCOMPARE(r.answer, 0);
    QCOMPARE(activations, 1);
    QCOMPARE(texts, QStringList{QStringLiteral("/p /tmp/Grüße.txt")});

    // Without a text only the activation goes.
    auto raiseOnly = std::async(std::launch::async,
                                [path] { return SingleInstance::handOff(path, std::nullopt, 5000); });
    QTRY_VERIFY_WITH_TIMEOUT(raiseOnly.wait_for(0ms) == std::future_status::ready, 10000);
    const SingleInstance::HandOffResult r2 = raiseOnly.get();
    QVERIFY(r2.activated && !r2.delivered);
    // The counts go on from the first hand-off: two activations by now, and still a single text.
    QCOMPARE(activations, 2);
    QCOMPARE(texts.size(), 1);
}

// Each row is sent in one write to a live server, which must hang up and report the reason.
// "valid, then garbage" shows that a good first frame does not excuse what follows it.
void TestSingleInstance::refusedFrames_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("why");

    QTest::newRow("garbage") << QByteArray("GET / HTTP/1.0\r\n\r\n") << "bad magic";
    // The extra 4096 bytes leave unread data waiting at the moment the server hangs up.
    QTest::newRow("oversized length") << header(1, 2, 0xffff) + QByteArray(4096, 'x')
                                      << "oversized payload";
    QTest::newRow("newer version") << header(7, 2, 1) + "a" << "unknown version";
    QTest::newRow("unknown kind") << header(1, 3, 0) << "unknown kind";
    // The byte c0 cannot occur in UTF-8, so the text is invalid although its length of three is
    // right.
    QTest::newRow("not UTF-8") << header(1, 2, 3) + QByteArray("a\xc0z") << "text is not UTF-8";
    QTest::newRow("too many characters") << header(1, 2, 300) + QByteArray(300, 'a')
                                         << "text longer than 255 characters";
    QTest::newRow("valid, then garbage") << header(1, 1, 0) + QByteArray("junk") << "bad magic";
    QByteArray flood;
    // Nine valid activations on one connection go past the number of frames the server accepts
    // from a single peer.
    for (int i = 0; i < 9; ++i)
        flood += header(1, 1, 0);
    QTest::newRow("too many frames") << flood << "too many frames";
}

void TestSingleInstance::refusedFrames()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, why);
    SingleInstance server(m_runtime->path(), QStringLiteral("frames"), nullptr);
    QVERIFY(server.tryBecomeFirst());
    QVERIFY(server.listen());
    QStringList reasons;
    QStringList texts;
    connect(&server, &SingleInstance::refused, this, [&](const QString &r) { reasons.append(r); });
    server.onStarterMessage = [&](QString &t) { texts.append(t); return 0; };

    QVERIFY(sendAndExpectHangUp(server.socketPath(), bytes));
    // The list must hold exactly one entry, so a connection is reported once even if more bad
    // bytes were waiting behind the first.
    QTRY_COMPARE(reasons, QStringList{why});
    QVERIFY(texts.isEmpty());

    // The server goes on serving.
    QLocalSocket s;
    s.connectToServer(server.socketPath());
    QVERIFY(s.waitForConnected(2000));
    s.write(StarterFrame::encodeRequest(StarterFrame::Message, QStringLiteral("fine")));
    // Handles events until the complete answer is there, so that the decoder below cannot meet a
    // partial one.
    QTRY_COMPARE(s.bytesAvailable(), qint64(StarterFrame::AnswerSize));
    qint32 answer = -1;
    QCOMPARE(StarterFrame::decodeAnswer(s.readAll(), StarterFrame::Message, answer),
             StarterFrame::Status::Complete);
    QCOMPARE(answer, 0);
    QCOMPARE(texts, QStringList{QStringLiteral("fine")});
}

// A message with "a.txt" is 8 + 5 = 13 bytes. At one byte per 100 ms it needs about 1.3 seconds,
// more than twice the 600 ms the test allows a frame, so no trickled message can complete.
void TestSingleInstance::slowPeersAreDropped_data()
{
    QTest::addColumn<QByteArray>("first");  // sent at once
    QTest::addColumn<QByteArray>("trickle"); // then one byte every 100 ms
    QTest::addColumn<int>("answers");      // answers received before the hang-up

    const QByteArray message = StarterFrame::encodeRequest(StarterFrame::Message, QStringLiteral("a.txt"));
    QTest::newRow("silent") << QByteArray() << QByteArray() << 0;
    QTest::newRow("half a header") << message.left(4) << QByteArray() << 0;
    QTest::newRow("a frame byte by byte") << QByteArray() << message + message << 0;
    // The activation is served, and the frame begun after it gets a time limit of its own. The
    // peer ends up with one answer and is then dropped like the others.
    QTest::newRow("answered, then trickling")
        << StarterFrame::encodeRequest(StarterFrame::Activate) << message + message << 1;
}

void TestSingleInstance::slowPeersAreDropped()
{
    QFETCH(QByteArray, first);
    QFETCH(QByteArray, trickle);
    QFETCH(int, answers);
    SingleInstance server(m_runtime->path(), QStringLiteral("slow"), nullptr);
    // Short enough to keep the test quick, long enough for the peer to connect and send its first
    // bytes.
    server.setFrameTimeLimit(600);
    QVERIFY(server.tryBecomeFirst());
    QVERIFY(server.listen());
    QStringList reasons;
    QStringList texts;
    connect(&server, &SingleInstance::refused, this, [&](const QString &r) { reasons.append(r); });
    server.onStarterMessage = [&](QString &t) { texts.append(t); return 0; };

    QLocalSocket s;
    s.connectToServer(server.socketPath());
    QVERIFY(s.waitForConnected(2000));
    s.write(first);
    s.flush();
    QElapsedTimer t;
    t.start();
    qsizetype sent = 0;
    // Whatever keeps coming, the frame's time runs out.
    while (s.state() == QLocalSocket::ConnectedState && t.elapsed() < 5000) {
        // One byte per pass. If arriving bytes restarted the limit, the 26 bytes would keep the
        // connection open for 2.6 seconds and both messages would be delivered, which the checks
        // below would catch.
        if (sent < trickle.size()) {
            s.write(trickle.mid(sent++, 1));
            s.flush();
        }
        QTest::qWait(100);
    }
    QCOMPARE(s.state(), QLocalSocket::UnconnectedState);
    QVERIFY2(t.elapsed() < 2000, qPrintable(QString::number(t.elapsed())));
    QCOMPARE(reasons, QStringList{QStringLiteral("idle too long")});
    // What arrived before the hang-up can still be read afterwards, so the answers are counted
    // here.
    QCOMPARE(s.readAll().size(), qsizetype(answers * StarterFrame::AnswerSize));
    QVERIFY(texts.isEmpty());
}

void TestSingleInstance::connectionsAreLimited()
{
    SingleInstance server(m_runtime->path(), QStringLiteral("many"), nullptr);
    server.setFrameTimeLimit(800);
    QVERIFY(server.tryBecomeFirst());
    QVERIFY(server.listen());
    QStringList reasons;
    connect(&server, &SingleInstance::refused, this, [&](const QString &r) { reasons.append(r); });

    // Silent peers fill every place; the next one is turned away at once.
    std::vector<std::unique_ptr<QLocalSocket>> silent;
    // The server has places for 16 peers, so the 17th is one too many.
    for (int i = 0; i < 17; ++i) {
        silent.push_back(std::make_unique<QLocalSocket>());
        silent.back()->connectToServer(server.socketPath());
        QVERIFY(silent.back()->waitForConnected(2000));
        // Lets the server accept this peer before the next one connects, so that the one turned
        // away is the last.
        QCoreApplication::processEvents();
    }
    QTRY_COMPARE(reasons.count(QStringLiteral("too many connections")), 1);
    QTRY_COMPARE(silent.back()->state(), QLocalSocket::UnconnectedState);
    // Turning one peer away must not cost an earlier one its place.
    QCOMPARE(silent.front()->state(), QLocalSocket::ConnectedState);

    // A second start turned away now tries again within its own limit, and gets in once
    // the silent peers' time is up.
    const QString path = server.socketPath();
    // Starts while the 16 silent peers still hold their places for up to 800 ms, so a single
    // attempt could be turned away. The limit of five seconds leaves room for further attempts.
    auto done = std::async(std::launch::async,
                           [path] { return SingleInstance::handOff(path, std::nullopt, 5000); });
    QTRY_VERIFY_WITH_TIMEOUT(done.wait_for(0ms) == std::future_status::ready, 10000);
    const SingleInstance::HandOffResult r = done.get();
    QVERIFY2(r.activated, qPrintable(r.error));
    // The 16 peers that got a place run into the time limit; the 17th had none, and the hand-off
    // finished in time.
    QTRY_COMPARE(reasons.count(QStringLiteral("idle too long")), 16);
}

void TestSingleInstance::frameDuringShutDown()
{
    // The running instance has left its message loop and is destroying its windows: a
    // second start that connects now is let go when the channel closes, not at its time
    // limit, and the next start becomes the first.
    auto server = std::make_unique<SingleInstance>(m_runtime->path(), QStringLiteral("bye"), nullptr);
    QVERIFY(server->tryBecomeFirst());
    QVERIFY(server->listen());
    int calls = 0;
    server->onActivate = [&] { ++calls; };
    server->onStarterMessage = [&](QString &) { ++calls; return 0; };
    const QString path = server->socketPath();
    auto done = std::async(std::launch::async, [path] {
        QElapsedTimer t;
        t.start();
        const SingleInstance::HandOffResult r = SingleInstance::handOff(path, QStringLiteral("a.txt"), 5000);
        return std::make_pair(r, t.elapsed());
    });
    // A plain sleep, unlike qWait(), handles no events. The kernel still completes the second
    // start's connection and takes its bytes, so they lie unread when the server goes.
    QThread::msleep(300); // no events are handled now
    server.reset();
    // Three seconds are less than the hand-off's own five, so an end by that limit would fail
    // here.
    QVERIFY(done.wait_for(3s) == std::future_status::ready);
    const auto [r, ms] = done.get();
    QVERIFY(!r.activated && !r.delivered);
    QVERIFY2(ms < 3000, qPrintable(QString::number(ms)));
    // Destroying the server must not serve what was still waiting: the handlers could touch
    // windows that are already gone.
    QCOMPARE(calls, 0);
    // The destructor takes the socket file away, which leaves the name free for the next start.
    QVERIFY(!QFile::exists(path));
    SingleInstance next(m_runtime->path(), QStringLiteral("bye"), nullptr);
    QVERIFY(next.tryBecomeFirst());
    QVERIFY(next.listen());
}

void TestSingleInstance::timeLimitOnSilentListener()
{
    // Takes the connection and never answers, as a hung first instance would.
    QLocalServer silent;
    const QString path = m_runtime->path() + QStringLiteral("/silent.socket");
    // A bare QLocalServer accepts connections but has nothing attached that reads them, so the
    // peer waits in vain.
    QVERIFY(silent.listen(path));
    auto done = std::async(std::launch::async, [path] {
        QElapsedTimer t;
        t.start();
        SingleInstance::HandOffResult r = SingleInstance::handOff(path, QStringLiteral("x"), 700);
        return std::make_pair(r, t.elapsed());
    });
    QTRY_VERIFY_WITH_TIMEOUT(done.wait_for(0ms) == std::future_status::ready, 10000);
    const auto [r, ms] = done.get();
    QVERIFY(r.connected);
    QVERIFY(!r.activated && !r.delivered);
    // The lower bound shows that the limit of 700 ms was waited out, with 100 ms of slack for
    // coarse timers. The upper one leaves room for a slow machine.
    QVERIFY2(ms >= 600 && ms < 5000, qPrintable(QString::number(ms)));
}

void TestSingleInstance::nobodyListening()
{
    // A socket file left behind with nobody on it, and no file at all.
    const QString stale = m_runtime->path() + QStringLiteral("/stale.socket");
    {
        // bind() creates the socket file and close() does not remove it. As listen() was not
        // called, a connection to it is refused, just as after a crash.
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un addr = {};
        addr.sun_family = AF_UNIX;
        qstrncpy(addr.sun_path, QFile::encodeName(stale).constData(), sizeof addr.sun_path);
        QCOMPARE(::bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr), 0);
        ::close(fd);
    }
    for (const QString &path : {stale, m_runtime->path() + QStringLiteral("/none.socket")}) {
        QElapsedTimer t;
        t.start();
        // Called directly on this thread, because no server here depends on its events.
        const SingleInstance::HandOffResult r = SingleInstance::handOff(path, QStringLiteral("x"), 400);
        QVERIFY(!r.connected);
        QVERIFY(t.elapsed() < 5000);
    }
    // A first start takes the stale socket over.
    SingleInstance server(m_runtime->path(), QStringLiteral("stale"), nullptr);
    // The name "stale" leads to the socket file created above, so listen() has to clear it before
    // it can bind.
    QVERIFY(server.tryBecomeFirst());
    QVERIFY(server.listen());
}

void TestSingleInstance::peerOfAnotherUserRefused()
{
    if (::getuid() != 0)
        QSKIP("needs root to run a peer as another user");
    QTemporaryDir open;
    // The other user has to be able to enter the folder. Otherwise the file system would stop the
    // child and the server's own check of its peer would not be reached.
    QFile::setPermissions(open.path(), QFileDevice::Permissions(0x7777));
    SingleInstance server(open.path(), QStringLiteral("peer"), nullptr);
    QVERIFY(server.tryBecomeFirst());
    QVERIFY(server.listen());
    // Opens the socket file for the same reason: the connection must succeed, so that the refusal
    // can come just from the server.
    QVERIFY(::chmod(QFile::encodeName(server.socketPath()).constData(), 0777) == 0);
    QStringList reasons;
    int activations = 0;
    connect(&server, &SingleInstance::refused, this, [&](const QString &r) { reasons.append(r); });
    server.onActivate = [&] { ++activations; };

    // Path and frame are made before fork(), so the child has them ready and needs little beyond
    // system calls.
    const QByteArray path = QFile::encodeName(server.socketPath());
    const QByteArray frame = StarterFrame::encodeRequest(StarterFrame::Activate);
    const pid_t child = ::fork();
    if (child == 0) {
        // The group is changed first, since a process that has given up root may no longer change
        // it. The exit codes tell the failures apart: 3 for the change of user, 2 for connecting,
        // 4 for writing, and 1 for an answer received. _exit() skips the destructors, which would
        // otherwise delete the parent's folders from the child.
        if (::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(3);
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un addr = {};
        addr.sun_family = AF_UNIX;
        qstrncpy(addr.sun_path, path.constData(), sizeof addr.sun_path);
        if (::connect(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0)
            ::_exit(2);
        if (::write(fd, frame.constData(), size_t(frame.size())) != frame.size())
            ::_exit(4);
        pollfd p = {fd, POLLIN, 0};
        char buf[16];
        // An answer means the server served us; end of file means it hung up.
        const bool answered = ::poll(&p, 1, 3000) == 1 && ::read(fd, buf, sizeof buf) > 0;
        ::_exit(answered ? 1 : 0);
    }
    QVERIFY(child > 0);
    int status = -1;
    // Polls with WNOHANG instead of blocking, because the server on this thread must handle events
    // to notice the child and turn it away.
    QVERIFY(QTest::qWaitFor([&] { return ::waitpid(child, &status, WNOHANG) == child; }, 10000));
    QVERIFY(WIFEXITED(status));
    QCOMPARE(WEXITSTATUS(status), 0);
    QCOMPARE(reasons, QStringList{QStringLiteral("peer of another user")});
    QCOMPARE(activations, 0);
}

void TestSingleInstance::listenerOfAnotherUserGetsNothing()
{
    if (::getuid() != 0)
        QSKIP("needs root to run a listener as another user");
    QTemporaryDir open;
    QFile::setPermissions(open.path(), QFileDevice::Permissions(0x7777));
    const QString path = open.path() + QStringLiteral("/foreign.socket");
    const QByteArray encoded = QFile::encodeName(path);
    // The child writes a byte into this pipe once it listens, so the parent does not connect too
    // early.
    int ready[2];
    QCOMPARE(::pipe(ready), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        // The group goes before the user, as root's rights are needed for both. From here on the
        // listener belongs to a user other than the one who hands off.
        if (::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(3);
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un addr = {};
        addr.sun_family = AF_UNIX;
        qstrncpy(addr.sun_path, encoded.constData(), sizeof addr.sun_path);
        if (::bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0 || ::listen(fd, 4) != 0)
            ::_exit(2);
        ::chmod(encoded.constData(), 0777);
        [[maybe_unused]] const ssize_t w = ::write(ready[1], "r", 1);
        // Blocks until someone connects. The child therefore ends, and the test passes, just when
        // handOff() really reached the listener and then let go of it without sending.
        const int peer = ::accept(fd, nullptr, nullptr);
        char buf[64];
        pollfd p = {peer, POLLIN, 0};
        // Whatever comes from the other user's start is a failure.
        const bool got = ::poll(&p, 1, 3000) == 1 && ::read(peer, buf, sizeof buf) > 0;
        ::unlink(encoded.constData());
        ::_exit(got ? 1 : 0);
    }
    QVERIFY(child > 0);
    char c = 0;
    // Waits for the child's byte: from now on the socket exists, listens and is open to this user.
    QCOMPARE(::read(ready[0], &c, 1), ssize_t(1));
    // Can run on this thread, since the listener is a process of its own.
    const SingleInstance::HandOffResult r = SingleInstance::handOff(path, QStringLiteral("/secret.txt"), 2000);
    // The connection itself was made, yet connected stays false: it stands for having reached an
    // instance of our own user. The file name must not leave this process before that is known.
    QVERIFY(!r.connected && !r.activated && !r.delivered);
    QCOMPARE(r.error, QStringLiteral("the socket belongs to another user"));
    int status = -1;
    QVERIFY(QTest::qWaitFor([&] { return ::waitpid(child, &status, WNOHANG) == child; }, 10000));
    QVERIFY(WIFEXITED(status));
    QCOMPARE(WEXITSTATUS(status), 0);
    ::close(ready[0]);
    ::close(ready[1]);
}

// "%1" stands for the second start's folder, which is known just at run time. A relative name must
// arrive completed with that folder, since the running instance works in another one.
void TestSingleInstance::secondStartHandsOver_data()
{
    QTest::addColumn<QStringList>("parameters");
    QTest::addColumn<QString>("received"); // relative to the second start's folder, "%1"

    QTest::newRow("relative name") << QStringList{"notes.txt"} << "%1/notes.txt";
    // The switch stays in front and the name behind it is completed. The next row shows that a
    // path beginning with a slash is not taken for a switch.
    QTest::newRow("print request") << QStringList{"/p", "report.txt"} << "/p %1/report.txt";
    QTest::newRow("absolute name") << QStringList{"/etc/hostname"} << "/etc/hostname";
    // An empty text is still delivered, so the log line expected from the first instance ends
    // right after its colon and space.
    QTest::newRow("no parameters") << QStringList() << "";
    // A toolkit option leaves the command line to the program, which takes the option off.
    QTest::newRow("toolkit option") << QStringList{"-platform", "offscreen", "notes.txt"}
                                    << "%1/notes.txt";
}

void TestSingleInstance::secondStartHandsOver()
{
    QFETCH(QStringList, parameters);
    QFETCH(QString, received);
    // The second digit of Mods stands for the editor: it is on here, and
    // secondStartWithEditorOffSendsNothing() turns it off.
    writeSettings("[Settings]\nMods=0100\n");
    Program first(programEnvironment(), m_home->path());
    // This line marks the end of the start-up. Before it the settings file might still change and
    // spoil the comparison with the state recorded below.
    QVERIFY2(first.waitForLog("skvt.startup: first idle"), first.log().constData());
    QTest::qWait(300); // let the first start's own settings commit settle
    const QByteArray before = snapshot(m_home->path());
    const QString settings = m_home->path() + QStringLiteral("/SKVT.INI");
    QFile beforeFile(settings);
    QVERIFY(beforeFile.open(QIODevice::ReadOnly));
    const QByteArray settingsBefore = beforeFile.readAll();

    // Shares the settings folder through the environment but runs in m_work, so a name completed
    // with the wrong folder would show.
    const Finished second = runToEnd(programEnvironment(), m_work->path(), parameters);
    QVERIFY(second.normalExit);
    QCOMPARE(second.exitCode, 0);
    QVERIFY2(second.log.contains("second start: activated delivered"), second.log.constData());
    // No window of the second start was created.
    QVERIFY(!second.log.contains("created"));
    QVERIFY(!second.log.contains("first start"));

    // The running instance came to the front and got the text.
    QVERIFY2(first.waitForLog("skvt.startup: activated:"), first.log().constData());
    // The line break is part of the needle, so the text has to match to its end. replace() works
    // in place, so it is given a copy and received keeps its "%1" for the use further down.
    const QByteArray line = "skvt.instance: starter message: " + QString(received).replace(QStringLiteral("%1"), m_work->path()).toUtf8() + '\n';
    QVERIFY2(first.waitForLog(line), first.log().constData());
    QVERIFY(first.process().state() == QProcess::Running);

    if (received.isEmpty()) {
        // Nothing was written: the folder is byte for byte as it was.
        QTest::qWait(200);
        QCOMPARE(snapshot(m_home->path()), before);
        return;
    }
    // The second start wrote nothing; the running editor opened the file and put it into
    // its recent files, and changed nothing else.
    const QByteArray name = QFile::encodeName(
        QString(received).replace(QStringLiteral("%1"), m_work->path()).remove(QRegularExpression("^/p ")));
    QByteArray settingsAfter;
    // The editor saves in its own time, so the file is read anew on each try; a failed open counts
    // as empty and is tried again. The expected name is without "/p ", and the test creates
    // neither notes.txt nor report.txt: the name is listed all the same.
    QVERIFY(QTest::qWaitFor([&] {
        QFile f(settings);
        settingsAfter = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        return settingsAfter.contains("Recent1=" + name + '\n');
    }, 10000));
    QCOMPARE(withoutRecentFiles(settingsAfter), withoutRecentFiles(settingsBefore));
    // The lock and socket belong in the runtime folder, and a temporary file from saving must be
    // gone, so the settings file is alone here.
    QCOMPARE(QDir(m_home->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("SKVT.INI")});
}

void TestSingleInstance::secondStartWithEditorOffSendsNothing()
{
    // With the editor's digit at 0 nobody could open the file. The second start must still bring
    // the first to the front and end with 0, but keep its text to itself.
    writeSettings("[Settings]\nMods=1011\nShowSplash=0\n");
    Program first(programEnvironment(), m_home->path());
    QVERIFY2(first.waitForLog("skvt.startup: first idle"), first.log().constData());
    const Finished second = runToEnd(programEnvironment(), m_work->path(), {QStringLiteral("a.txt")});
    QCOMPARE(second.exitCode, 0);
    QVERIFY2(second.log.contains("second start: activated not delivered"), second.log.constData());
    QVERIFY(first.waitForLog("skvt.startup: activated:"));
    // The absence of a message proves something just after it had time to arrive.
    QTest::qWait(200);
    QVERIFY(!first.log().contains("starter message"));
}

void TestSingleInstance::secondStartLoadsToolkitOnlyForItsOptions_data()
{
    QTest::addColumn<QStringList>("parameters");
    QTest::addColumn<bool>("toolkit");

    QTest::newRow("file name") << QStringList{"notes.txt"} << false;
    QTest::newRow("toolkit option") << QStringList{"-platform", "offscreen", "notes.txt"} << true;
}

// A second start that hands over a plain command line loads QtCore alone; one with a
// toolkit option loads the program, which reads the option.
void TestSingleInstance::secondStartLoadsToolkitOnlyForItsOptions()
{
    QFETCH(QStringList, parameters);
    QFETCH(bool, toolkit);
    writeSettings("[Settings]\nMods=0100\nShowSplash=0\n");
    Program first(programEnvironment(), m_home->path());
    QVERIFY2(first.waitForLog("skvt.startup: first idle"), first.log().constData());
    // The first instance is held, so the second one waits for its answer meanwhile.
    QCOMPARE(::kill(pid_t(first.pid()), SIGSTOP), 0);
    Program second(programEnvironment(), m_work->path(), parameters);
    QVERIFY(second.process().waitForStarted(5000));
    // Time for the second start to load its libraries and reach the point where it waits for the
    // answer.
    QTest::qWait(500);
    QFile maps(QStringLiteral("/proc/%1/maps").arg(second.pid()));
    QVERIFY(maps.open(QIODevice::ReadOnly));
    // Read before the first instance is woken: after that the second start may end, and its entry
    // in /proc goes with it.
    const QByteArray mapped = maps.readAll();
    QCOMPARE(::kill(pid_t(first.pid()), SIGCONT), 0);
    QVERIFY(mapped.contains("libQt6Core.so"));
    // Both libraries must be absent for a plain file name, which keeps the common case quick, and
    // present for the toolkit option.
    QCOMPARE(mapped.contains("libQt6Gui.so"), toolkit);
    QCOMPARE(mapped.contains("libskvt-program.so"), toolkit);
    QVERIFY(second.process().waitForFinished(10000));
    QCOMPARE(second.process().exitCode(), 0);
    QVERIFY2(second.log().contains("second start: activated delivered"), second.log().constData());
    QVERIFY(first.waitForLog("starter message: " + QFile::encodeName(m_work->path()) + "/notes.txt"));
}

void TestSingleInstance::hungFirstInstanceCannotHangTheSecond()
{
    writeSettings("[Settings]\nMods=0100\nShowSplash=0\n");
    Program first(programEnvironment(), m_home->path());
    QVERIFY2(first.waitForLog("skvt.startup: first idle"), first.log().constData());
    QCOMPARE(::kill(pid_t(first.pid()), SIGSTOP), 0);
    // The first instance is stopped for the whole of this run, so just the second start's own time
    // limit can end it.
    const Finished second = runToEnd(programEnvironment(), m_work->path(), {QStringLiteral("late.txt")});
    // Woken before the checks, so that the first instance runs again whatever they find.
    QCOMPARE(::kill(pid_t(first.pid()), SIGCONT), 0);
    QVERIFY(second.normalExit);
    QCOMPARE(second.exitCode, 0);
    // Giving up is not a failure to the caller: the exit code is 0 and just the log tells. The
    // time below includes launching the program, hence the wide margin above the limit.
    QVERIFY2(second.log.contains("not activated"), second.log.constData());
    // It gave up at its time limit, not much later.
    QVERIFY2(second.ms >= SingleInstance::HandOffTimeoutMs - 500
                 && second.ms < SingleInstance::HandOffTimeoutMs + 10000,
             qPrintable(QString::number(second.ms)));

    // Woken up, the first instance survives the hung-up connection and serves the next.
    const Finished third = runToEnd(programEnvironment(), m_work->path(), {QStringLiteral("next.txt")});
    QCOMPARE(third.exitCode, 0);
    QVERIFY2(third.log.contains("activated delivered"), third.log.constData());
    QVERIFY(first.waitForLog("starter message: " + QFile::encodeName(m_work->path()) + "/next.txt"));
}

void TestSingleInstance::staleLockAfterKilledInstance()
{
    writeSettings("[Settings]\nMods=0100\nShowSplash=0\n");
    QString lockPath;
    QString socketPath;
    {
        Program crashed(programEnvironment(), m_home->path());
        QVERIFY2(crashed.waitForLog("skvt.startup: first idle"), crashed.log().constData());
        const QByteArray listening = "listening on ";
        const QByteArray log = crashed.log();
        const qsizetype at = log.indexOf(listening);
        QVERIFY(at >= 0);
        // Takes the text between "listening on ", 13 characters long, and the end of that line.
        // With at 40 and the line break at 90 this is mid(53, 37).
        socketPath = QString::fromUtf8(log.mid(at + listening.size(), log.indexOf('\n', at) - at - listening.size()));
        // Lock and socket differ just in their ending: "x.socket" loses its last seven characters
        // and becomes "x.lock".
        lockPath = socketPath.chopped(int(qstrlen(".socket"))) + QStringLiteral(".lock");
        // SIGKILL cannot be handled, so the program has no chance to remove its files. The wait
        // after it lets ~Program() find the process ended.
        QCOMPARE(::kill(pid_t(crashed.pid()), SIGKILL), 0);
        QVERIFY(crashed.process().waitForFinished(5000));
    }
    // The crash left both behind.
    QVERIFY(QFile::exists(lockPath));
    QVERIFY(QFile::exists(socketPath));

    Program next(programEnvironment(), m_home->path());
    QVERIFY2(next.waitForLog("skvt.startup: first idle"), next.log().constData());
    // The new program must have become the first instance itself, not have tried to hand over to
    // the dead one.
    QVERIFY(next.log().contains("skvt.startup: first start"));
    const Finished second = runToEnd(programEnvironment(), m_work->path(), {QStringLiteral("b.txt")});
    QCOMPARE(second.exitCode, 0);
    QVERIFY2(second.log.contains("activated delivered"), second.log.constData());
    QVERIFY(next.waitForLog("starter message: " + QFile::encodeName(m_work->path()) + "/b.txt"));
}

// Just the full folder cannot be removed; the other rows expect a normal first start.
void TestSingleInstance::plantedFilesDoNotStopTheProgram_data()
{
    QTest::addColumn<QString>("at");
    QTest::addColumn<QString>("planted");
    QTest::newRow("empty lock file") << "lock" << "empty";
    QTest::newRow("garbled lock file") << "lock" << "garbage";
    QTest::newRow("dangling symlink as lock") << "lock" << "dangling";
    QTest::newRow("folder as lock") << "lock" << "folder";
    QTest::newRow("folder as socket") << "socket" << "folder";
    QTest::newRow("full folder as lock") << "lock" << "full folder";
}

// The real program with something planted at its lock's or socket's name: it starts as
// the first instance and serves second starts, or, when the thing cannot be removed, says
// so instead of ending silently.
void TestSingleInstance::plantedFilesDoNotStopTheProgram()
{
    QFETCH(QString, at);
    QFETCH(QString, planted);
    writeSettings("[Settings]\nMods=0100\nShowSplash=0\n");
    // Works out in the test the name the program will choose, from the same settings folder, so
    // the obstacle can be in place before the launch.
    const QString base = m_runtime->path() + QLatin1Char('/') + SingleInstance::instanceName(m_home->path());
    const QString path = base + (at == QLatin1String("lock") ? QStringLiteral(".lock") : QStringLiteral(".socket"));
    if (planted == QLatin1String("dangling")) {
        // The folder "nowhere" is not there, so the link leads to nothing.
        QVERIFY(QFile::link(m_runtime->path() + QStringLiteral("/nowhere"), path));
    } else if (planted.endsWith(QLatin1String("folder"))) {
        // The condition above matches both "folder" and "full folder"; the second gets a file
        // inside, which keeps it from being removed.
        QVERIFY(QDir().mkpath(path));
        if (planted == QLatin1String("full folder")) {
            QFile f(path + QStringLiteral("/inside"));
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
    } else {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        if (planted == QLatin1String("garbage"))
            f.write("garbage\n\xff\xfe");
        // The content has to be written out before the time is set back, because a later write on
        // closing would make the file look fresh again.
        QVERIFY(f.flush());
        QVERIFY(f.setFileTime(QDateTime::currentDateTime().addSecs(-60), QFileDevice::FileModificationTime));
    }

    Program first(programEnvironment(), m_home->path());
    if (planted == QLatin1String("full folder")) {
        // Checks that the program names the obstacle, does not report a first start, and leaves
        // the file inside the folder alone.
        QVERIFY2(first.waitForLog("cannot be removed"), first.log().constData());
        QVERIFY(first.log().contains(QFile::encodeName(path)));
        QVERIFY(!first.log().contains("skvt.startup: first start"));
        QVERIFY(QFile::exists(path + QStringLiteral("/inside")));
        return;
    }
    // Half the usual waiting time, so that a long wait on a lock nobody holds would fail.
    QVERIFY2(first.waitForLog("skvt.startup: first idle", 10000), first.log().constData());
    QVERIFY(first.log().contains("skvt.startup: first start"));
    const Finished second = runToEnd(programEnvironment(), m_work->path(), {QStringLiteral("d.txt")});
    QCOMPARE(second.exitCode, 0);
    QVERIFY2(second.log.contains("activated delivered"), second.log.constData());
    QVERIFY(first.waitForLog("starter message: " + QFile::encodeName(m_work->path()) + "/d.txt"));
}

void TestSingleInstance::garbageDoesNotHurtTheRunningInstance()
{
    writeSettings("[Settings]\nMods=0100\nShowSplash=0\n");
    Program first(programEnvironment(), m_home->path());
    QVERIFY2(first.waitForLog("skvt.startup: first idle"), first.log().constData());
    // The program's runtime folder is the one the test gave it.
    const QString socketPath = m_runtime->path() + QLatin1Char('/')
                               + SingleInstance::instanceName(m_home->path()) + QStringLiteral(".socket");
    QVERIFY(QFile::exists(socketPath));

    // More bytes than the length field can announce. The program must refuse by the header and
    // hang up, whatever is still on its way.
    QVERIFY(sendAndExpectHangUp(socketPath, header(1, 2, 0xffff) + QByteArray(70000, 'x')));
    // The quotes are part of the needle because Qt's debug output prints a QString in quotes.
    QVERIFY(first.waitForLog("refused: \"oversized payload\""));
    QVERIFY(sendAndExpectHangUp(socketPath, QByteArray(64, '\0')));
    QVERIFY(first.waitForLog("refused: \"bad magic\""));
    // c3 opens a two-byte character, but 28 is not a valid second byte, so the length is right and
    // just the text is wrong.
    QVERIFY(sendAndExpectHangUp(socketPath, header(1, 2, 2) + QByteArray("\xc3\x28")));
    QVERIFY(first.waitForLog("refused: \"text is not UTF-8\""));

    const Finished second = runToEnd(programEnvironment(), m_work->path(), {QStringLiteral("c.txt")});
    QCOMPARE(second.exitCode, 0);
    QVERIFY2(second.log.contains("activated delivered"), second.log.constData());
    // Three refusals and a normal hand-off later, it must still be the same running process.
    QVERIFY(first.process().state() == QProcess::Running);
}

void TestSingleInstance::firstStartLeavesOutModulesNotBuilt()
{
    writeSettings("[Settings]\nMods=1111\nShowSplash=0\n");
    QByteArray expected;
    // One digit per module in the order BuiltModules() gives them: with the second of four left
    // out of the build, the result is "1011".
    for (bool built : BuiltModules())
        expected += built ? '1' : '0';
    Program first(programEnvironment(), m_home->path());
    QVERIFY2(first.waitForLog("skvt.startup: first idle"), first.log().constData());
    // The settings ask for all four modules, so the digits for this run must equal what was built,
    // while the stored value is reported unchanged.
    QVERIFY2(first.log().contains("skvt.startup: modules for this run: " + expected + " stored: 1111\n"),
             first.log().constData());
    // What is stored is left for a build that has every module.
    QVERIFY(QTest::qWaitFor([&] {
        QFile ini(m_home->path() + QStringLiteral("/SKVT.INI"));
        return ini.open(QIODevice::ReadOnly) && ini.readAll().contains("Mods=1111\n");
    }, 2000));
}

// Supplies main() with the application object the event handling above depends on. The include
// after it is needed because a class with Q_OBJECT is defined in this source file and not in a
// header.
QTEST_MAIN(TestSingleInstance)
#include "tst_singleinstance.moc"
