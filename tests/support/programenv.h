#pragma once
// The environment of the program itself when a test starts it: headless, no session
// ended, its settings and runtime folders the test's own, and the log rules asked for.

#include <QProcessEnvironment>
#include <QString>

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
