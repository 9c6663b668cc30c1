// The real program, started on the offscreen platform in a settings folder of its own,
// ends cleanly on a termination signal: exit code 0 and the bar's position written.
#include "platform/inifile.h"
#include "programenv.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/types.h>

namespace {

// True once the process has a handler of its own for the signal (its SigCgt mask in
// /proc), so that a signal sent now is a request and not the default death.
bool catches(qint64 pid, int signalNumber)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (!line.startsWith("SigCgt:"))
            continue;
        bool ok = false;
        const quint64 mask = line.mid(7).trimmed().toULongLong(&ok, 16);
        return ok && (mask & (quint64(1) << (signalNumber - 1)));
    }
    return false;
}

} // namespace

// The program itself, built beside the tests.
const QString Binary = QStringLiteral(SKVT_BINARY_DIR "/skvt");

class TestSigterm : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        if (!QFileInfo(Binary).isExecutable())
            QFAIL(qPrintable(QStringLiteral("%1 is missing: build the skvt target first").arg(Binary)));
    }
    void signalEndsTheProgram_data();
    void signalEndsTheProgram();
    void quitDuringStartup_data();
    void quitDuringStartup();
    void hostileMenuIconDoesNotHoldTheStart();
};

void TestSigterm::signalEndsTheProgram_data()
{
    QTest::addColumn<int>("signalNumber");
    QTest::newRow("SIGTERM") << int(SIGTERM);
    QTest::newRow("SIGINT") << int(SIGINT);
    QTest::newRow("SIGHUP") << int(SIGHUP);
}

void TestSigterm::signalEndsTheProgram()
{
    QFETCH(int, signalNumber);

    QTemporaryDir home;
    QVERIFY(home.isValid());
    QVERIFY(prepareProgramHome(home.path()));
    {
        QFile ini(home.path() + QStringLiteral("/SKVT.INI"));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write("[Settings]\nShowSplash=0\n");
    }

    QProcess program;
    program.setProcessEnvironment(programEnvironmentFor(home.path(), home.path() + QStringLiteral("/run")));
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.start(Binary, QStringList());
    QVERIFY2(program.waitForStarted(10000), qPrintable(program.errorString()));

    const QDeadlineTimer ready(30000);
    while (!catches(program.processId(), signalNumber)
           && program.state() == QProcess::Running && !ready.hasExpired())
        QTest::qWait(50);
    QVERIFY2(program.state() == QProcess::Running, "the program ended by itself");
    QVERIFY2(catches(program.processId(), signalNumber),
             "the program never took the termination signals");

    ::kill(pid_t(program.processId()), signalNumber);
    const bool finished = program.waitForFinished(30000);
    if (!finished)
        program.kill();
    QVERIFY2(finished, "the program did not end after the signal");
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);

    const IniFile written(home.path() + QStringLiteral("/SKVT.INI"));
    const QString position =
        written.readString(QStringLiteral("Main"), QStringLiteral("Position"), QString());
    QVERIFY2(QRegularExpression(QStringLiteral("^-?\\d+ -?\\d+$")).match(position).hasMatch(),
             qPrintable(QStringLiteral("Position=") + position));
}

void TestSigterm::quitDuringStartup_data()
{
    QTest::addColumn<bool>("waitForWarning");
    QTest::newRow("as soon as the signal is taken") << false;
    QTest::newRow("while the settings-size warning is open") << true;
}

// A settings file over the size limit opens a warning during the bar's first show, before
// the main loop runs; a quit then must end the program all the same, not leave it running
// with no window and the instance lock held.
void TestSigterm::quitDuringStartup()
{
    QFETCH(bool, waitForWarning);

    QTemporaryDir home;
    QVERIFY(home.isValid());
    QVERIFY(prepareProgramHome(home.path()));
    {
        QFile ini(home.path() + QStringLiteral("/SKVT.INI"));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write("[Settings]\nShowSplash=0\n[Filler]\n");
        for (int i = 0; ini.size() <= 70000; ++i)
            ini.write(QByteArray("Key") + QByteArray::number(i) + '=' + QByteArray(60, 'x') + '\n');
    }

    QProcess program;
    program.setProcessEnvironment(programEnvironmentFor(home.path(), home.path() + QStringLiteral("/run"),
                                                      QStringLiteral("qt.qpa.*=false;skvt.startup.debug=true")));
    program.start(Binary, QStringList());
    QVERIFY2(program.waitForStarted(10000), qPrintable(program.errorString()));

    QByteArray log;
    const QDeadlineTimer ready(30000);
    const auto isReady = [&] {
        log += program.readAllStandardError();
        if (!catches(program.processId(), SIGTERM))
            return false;
        return !waitForWarning || log.contains("showing the bar");
    };
    while (!isReady() && program.state() == QProcess::Running && !ready.hasExpired())
        QTest::qWait(20);
    QVERIFY2(program.state() == QProcess::Running, "the program ended by itself");
    QVERIFY2(isReady(), log.constData());
    if (waitForWarning)
        QTest::qWait(300); // the box's own loop is running by now

    const bool finished = terminateProgram(program, &log);
    QVERIFY2(finished, "the program did not end after the signal");
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);

    const IniFile written(home.path() + QStringLiteral("/SKVT.INI"));
    const QString position =
        written.readString(QStringLiteral("Main"), QStringLiteral("Position"), QString());
    QVERIFY2(QRegularExpression(QStringLiteral("^-?\\d+ -?\\d+$")).match(position).hasMatch(),
             qPrintable(QStringLiteral("Position=") + position));
    // The filler came through the commit untouched.
    QCOMPARE(written.readString(QStringLiteral("Filler"), QStringLiteral("Key0"), QString()),
             QString(60, QLatin1Char('x')));
}

// A menu entry whose icon is an SVG picture that takes the renderer half a minute: the
// start goes on at the rendering's time limit, and the entry shows its default picture. The
// menu window shows at start, so that its rows, and so the icon, are painted then.
void TestSigterm::hostileMenuIconDoesNotHoldTheStart()
{
    QTemporaryDir home;
    QVERIFY(home.isValid());
    QVERIFY(prepareProgramHome(home.path()));
    const QString picture = home.path() + QStringLiteral("/dashed.svg");
    {
        // Densely dashed wide strokes, thousands of dashes for each path.
        QFile svg(picture);
        QVERIFY(svg.open(QIODevice::WriteOnly));
        svg.write("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"32\" height=\"32\" "
                  "viewBox=\"0 0 1000 1000\"><g stroke=\"black\" fill=\"none\" "
                  "stroke-width=\"600\" stroke-dasharray=\"0.05\">");
        for (int i = 0; i < 60000; ++i)
            svg.write("<path d=\"M" + QByteArray::number((i * 37) % 1000) + ' '
                      + QByteArray::number((i * 91) % 1000) + " L"
                      + QByteArray::number((i * 53 + 500) % 1000) + ' '
                      + QByteArray::number((i * 17 + 250) % 1000) + "\"/>");
        svg.write("</g></svg>");
    }
    {
        QFile ini(home.path() + QStringLiteral("/SKVT.INI"));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write("[Settings]\nShowSplash=0\nMods=1000\nInstalledMenu=1\n[Menu]\nIcons=1\nShowOnStartup=1\n"
                  "[Menu: Main Menu]\nMenuTotal=0\n0=Dashed|xterm||1|"
                  + QFile::encodeName(picture) + "|0\n");
    }

    QProcess program;
    program.setProcessEnvironment(programEnvironmentFor(home.path(), home.path() + QStringLiteral("/run"),
                                                      QStringLiteral("qt.qpa.*=false;skvt.startup.debug=true")));
    QElapsedTimer started;
    started.start();
    program.start(Binary, QStringList());
    QVERIFY2(program.waitForStarted(10000), qPrintable(program.errorString()));
    QByteArray log;
    const QDeadlineTimer limit(15000);
    while (!log.contains("first idle") && program.state() == QProcess::Running && !limit.hasExpired()) {
        program.waitForReadyRead(100);
        log += program.readAllStandardError();
    }
    const qint64 ms = started.elapsed();
    QVERIFY2(log.contains("created Menufrm"), log.constData());
    QVERIFY2(log.contains("first idle"), qPrintable(QStringLiteral("no first idle after %1 ms").arg(ms)));

    const bool finished = terminateProgram(program);
    QVERIFY(finished);
    QCOMPARE(program.exitCode(), 0);
}

QTEST_GUILESS_MAIN(TestSigterm)
#include "tst_sigterm.moc"
