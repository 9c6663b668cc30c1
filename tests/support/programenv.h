#pragma once
// The environment of the program itself when a test starts it: headless, no session
// ended, its settings and runtime folders the test's own, and the log rules asked for.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

#include <csignal>

inline QProcessEnvironment programEnvironmentFor(const QString &home, const QString &runtime,
                                                 const QString &logRules = QStringLiteral("qt.qpa.*=false"))
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("SKVT_SESSION_DRYRUN"), QStringLiteral("1"));
    env.insert(QStringLiteral("SKVT_HOME"), home);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/xdg"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    env.insert(QStringLiteral("QT_LOGGING_RULES"), logRules);
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    return env;
}

// The test's settings folder with the private runtime folder "run" that the environment
// above names; false when either cannot be made.
inline bool prepareProgramHome(const QString &home)
{
    return QDir(home).mkpath(QStringLiteral("run"))
        && QFile::setPermissions(home + QStringLiteral("/run"),
                                 QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                     | QFileDevice::ExeOwner);
}

// Sends SIGTERM and waits up to 30 s for the program to end, killing it past that; what it
// wrote to standard error meanwhile is added to the log. True when it ended by itself.
inline bool terminateProgram(QProcess &program, QByteArray *log = nullptr)
{
    ::kill(pid_t(program.processId()), SIGTERM);
    const bool finished = program.waitForFinished(30000);
    if (!finished)
        program.kill();
    if (log)
        *log += program.readAllStandardError();
    return finished;
}
