/*
 * Works out the settings folder afresh from the environment at each call, an empty variable
 * counting as unset, and returns it as an absolute path.
 */
#include "platform/paths.h"

#include <QDir>

QString windowsDirectory()
{
    QString dir = qEnvironmentVariable("SKVT_HOME");
    if (dir.isEmpty()) {
        QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
        if (config.isEmpty())
            config = QDir::homePath() + QLatin1String("/.config");
        dir = config + QLatin1String("/skvt");
    }
    QDir().mkpath(dir);
    return QDir(dir).absolutePath();
}

QString settingsFilePath()
{
    return windowsDirectory() + QLatin1String("/SKVT.INI");
}
