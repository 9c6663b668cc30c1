// The bar's tick: what one tick of the caption line costs for each InfoType, and what the
// idle program costs in CPU time over a stretch of ticks, against a minimal Qt program
// that shows one window whose label a 1 s timer sets, run side by side with it.
//
// Run from the build folder:
//   QT_QPA_PLATFORM=offscreen bench/tick_bench [--seconds N] [--ticks N]
// --seconds is the idle stretch (60 by default), --ticks the rounds per tick figure.
// The idle figures start the real program (../skvt next to bench/) in a settings folder
// of its own; the minimal program is this program started with --minimal-qt.

#include "common/globals.h"
#include "shell/mainfrm.h"
#include "platform/inifile.h"
#include "platform/services.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTime>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <sys/types.h>
#include <unistd.h>
#include <vector>

namespace {

// On-CPU time of a process in nanoseconds: /proc/<pid>/schedstat, else the clock ticks
// of /proc/<pid>/stat.
std::optional<qint64> cpuNanoseconds(qint64 pid)
{
    QFile sched(QStringLiteral("/proc/%1/schedstat").arg(pid));
    if (sched.open(QIODevice::ReadOnly)) {
        const QList<QByteArray> f = sched.readAll().trimmed().split(' ');
        bool ok = false;
        const qint64 ns = f.isEmpty() ? 0 : f.first().toLongLong(&ok);
        if (ok)
            return ns;
    }
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray text = stat.readAll();
    // The command name may hold blanks: the fields after it start behind the last ')'.
    const qsizetype close = text.lastIndexOf(')');
    if (close < 0)
        return std::nullopt;
    const QList<QByteArray> f = text.mid(close + 2).split(' ');
    if (f.size() < 13)
        return std::nullopt;
    bool okU = false, okS = false;
    const qint64 ticks = f.at(11).toLongLong(&okU) + f.at(12).toLongLong(&okS);
    if (!okU || !okS)
        return std::nullopt;
    return ticks * (1000000000 / sysconf(_SC_CLK_TCK));
}

struct IdleFigure {
    bool ok = false;
    qint64 cpuNs = 0;
    QString error;
};

struct IdleProgram {
    QString program;
    QStringList args;
};

// Starts the programs side by side, lets them settle, and measures the CPU time of each
// over the same stretch, so that both see the same machine.
std::vector<IdleFigure> idleCpu(const std::vector<IdleProgram> &programs, int seconds)
{
    std::vector<IdleFigure> results(programs.size());
    std::vector<std::unique_ptr<QTemporaryDir>> homes;
    std::vector<std::unique_ptr<QProcess>> processes;
    for (size_t i = 0; i < programs.size(); ++i) {
        auto home = std::make_unique<QTemporaryDir>();
        QDir(home->path()).mkpath(QStringLiteral("run"));
        QFile::setPermissions(home->path() + QStringLiteral("/run"),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                  | QFileDevice::ExeOwner);
        {
            QFile ini(home->path() + QStringLiteral("/SKVT.INI"));
            if (ini.open(QIODevice::WriteOnly))
                ini.write("[Settings]\nShowSplash=0\nInfoType=2\n");
        }
        auto p = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        if (!env.contains(QStringLiteral("QT_QPA_PLATFORM")))
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("SKVT_SESSION_DRYRUN"), QStringLiteral("1"));
        env.insert(QStringLiteral("SKVT_HOME"), home->path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home->path() + QStringLiteral("/xdg"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home->path() + QStringLiteral("/run"));
        p->setProcessEnvironment(env);
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p->start(programs[i].program, programs[i].args);
        if (!p->waitForStarted(10000))
            results[i].error = p->errorString();
        homes.push_back(std::move(home));
        processes.push_back(std::move(p));
    }
    QThread::sleep(2); // past the start-up
    std::vector<std::optional<qint64>> before;
    for (auto &p : processes)
        before.push_back(cpuNanoseconds(p->processId()));
    QThread::sleep(seconds);
    for (size_t i = 0; i < processes.size(); ++i) {
        QProcess &p = *processes[i];
        if (!results[i].error.isEmpty())
            continue;
        const std::optional<qint64> after = cpuNanoseconds(p.processId());
        const bool running = p.state() == QProcess::Running;
        ::kill(pid_t(p.processId()), SIGTERM);
        if (!p.waitForFinished(20000))
            p.kill();
        if (!running || !before[i] || !after) {
            results[i].error = running ? QStringLiteral("no CPU figures in /proc")
                                       : QStringLiteral("the program ended early");
            continue;
        }
        results[i].ok = true;
        results[i].cpuNs = *after - *before[i];
    }
    return results;
}

// The minimal Qt program: one small window whose label a 1 s timer sets to the time, as
// the bar's caption line is set every second, and the event loop.
int minimalQt(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    QWidget w(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    w.resize(121, 36);
    QLabel label(&w);
    label.setGeometry(0, 0, 121, 36);
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, &label, [&label] {
        label.setText(QTime::currentTime().toString(QStringLiteral("h:mm:ss AP")));
    });
    timer.start(1000);
    w.show();
    return QApplication::exec();
}

void tickFigures(int rounds)
{
    installRealServices();
    IniFile settings(QDir::temp().filePath(QStringLiteral("tick_bench_%1.ini")
                                               .arg(QCoreApplication::applicationPid())));
    settings.setReadOnly(true);
    SettingsFile = &settings;
    ModuleFlags = {true, true, true, true};
    ModuleCount = 4;

    std::printf("one tick, caption line only (%d rounds each):\n", rounds);
    for (bool tray : {false, true}) {
        for (int type : {1, 2, 3}) {
            TrayTool = tray;
            TMainfrm bar;
            InfoType = type;
            bar.TickNow(); // the first one sets the line
            QElapsedTimer t;
            t.start();
            for (int i = 0; i < rounds; ++i)
                bar.TickNow();
            const double ns = double(t.nsecsElapsed()) / rounds;
            std::printf("  %-9s InfoType %d: %9.0f ns  (%s)\n", tray ? "floating" : "buttons",
                        type, ns, qPrintable(bar.infoText()));
        }
    }
    // Back to back, the memory figures of one reading serve many ticks; a real tick comes
    // a second after the last and reads them afresh.
    {
        TrayTool = false;
        TMainfrm bar;
        InfoType = 3;
        constexpr int spaced = 10;
        qint64 total = 0;
        for (int i = 0; i < spaced; ++i) {
            QThread::msleep(250);
            QElapsedTimer t;
            t.start();
            bar.TickNow();
            total += t.nsecsElapsed();
        }
        std::printf("  %-9s InfoType 3: %9.0f ns  (fresh memory figures, %d ticks 250 ms apart)\n",
                    "buttons", double(total) / spaced, spaced);
    }
    SettingsFile = nullptr;
}

} // namespace

int main(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--minimal-qt") == 0)
            return minimalQt(argc, argv);

    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    int seconds = 60;
    int rounds = 20000;
    const QStringList args = QCoreApplication::arguments();
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args.at(i) == QLatin1String("--seconds"))
            seconds = std::max(1, args.at(i + 1).toInt());
        else if (args.at(i) == QLatin1String("--ticks"))
            rounds = std::max(1, args.at(i + 1).toInt());
    }

    tickFigures(rounds);

    const QString skvt = QDir(QCoreApplication::applicationDirPath())
                             .absoluteFilePath(QStringLiteral("../skvt"));
    if (!QFileInfo(skvt).isExecutable()) {
        std::printf("idle: %s is missing; build the skvt target\n", qPrintable(skvt));
        return 0;
    }
    std::printf("idle CPU time over %d s of ticks, both programs side by side:\n", seconds);
    std::printf("  minimal program: tick_bench --minimal-qt (a label set by a 1 s timer)\n");
    std::fflush(stdout);
    const std::vector<IdleFigure> figures =
        idleCpu({{skvt, {}},
                 {QCoreApplication::applicationFilePath(), {QStringLiteral("--minimal-qt")}}},
                seconds);
    const IdleFigure &program = figures[0];
    const IdleFigure &minimal = figures[1];
    if (!program.ok || !minimal.ok) {
        std::printf("  not measured: %s\n",
                    qPrintable(program.ok ? minimal.error : program.error));
        return 0;
    }
    std::printf("  skvt:               %10.3f ms  (%.1f us per second)\n", program.cpuNs / 1e6,
                program.cpuNs / 1e3 / seconds);
    std::printf("  minimal Qt program: %10.3f ms  (%.1f us per second)\n", minimal.cpuNs / 1e6,
                minimal.cpuNs / 1e3 / seconds);
    if (minimal.cpuNs > 0)
        std::printf("  ratio:              %10.2f\n", double(program.cpuNs) / double(minimal.cpuNs));
    else
        std::printf("  ratio:              n/a (the minimal program used no measurable time)\n");
    return 0;
}
