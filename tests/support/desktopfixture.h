/*
 * Builds a throwaway folder tree and redirects process-wide environment variables to it for the
 * lifetime of one object. The constructor saves and clears the listed variables, creates the
 * folders and theme, then sets the paths; the destructor undoes the environment changes before the
 * folder is removed. Tests add files through the path helpers in between. Because the environment
 * is shared by the whole process, fixtures that overlap must end in reverse order of creation.
 */
#pragma once
// A small desktop of our own in a temporary folder, for the program groups: the data
// folders (applications and a hicolor icon theme with the icons "alpha" and "beta"), a
// bin folder on PATH, and the environment that points at them. Everything is put back
// when the fixture ends.

#include "platform/iconsource.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QTemporaryDir>
#include <utility>

class DesktopFixture {
public:
    DesktopFixture()
    {
        for (const char *name : Variables) {
            const QByteArray n(name);
            // Tests for presence, not content, so a variable that is set but empty is saved too.
            if (qEnvironmentVariableIsSet(name))
                m_saved.append({n, qgetenv(name)});
            qunsetenv(name);
        }
        QDir().mkpath(home() + "/applications");
        QDir().mkpath(system() + "/applications");
        QDir().mkpath(bin());
        const QString theme = icons() + "/hicolor";
        QDir().mkpath(theme + "/32x32/apps");
        // Directories must name the folder that the two icons below are written to.
        write(theme + "/index.theme",
              "[Icon Theme]\nName=Hicolor\nDirectories=32x32/apps\n\n[32x32/apps]\nSize=32\nType=Fixed\n");
        write(theme + "/32x32/apps/alpha.png", "not read");
        write(theme + "/32x32/apps/beta.svg", "not read");
        qputenv("XDG_DATA_HOME", home().toLocal8Bit());
        qputenv("XDG_DATA_DIRS", system().toLocal8Bit());
        qputenv("PATH", bin().toLocal8Bit());
        setIconSearchPaths({icons()});
    }
    ~DesktopFixture()
    {
        // Clears all names first, so a variable that was unset before the fixture ends up unset
        // again; m_saved holds no entry for it.
        for (const char *name : Variables)
            qunsetenv(name);
        for (const auto &[name, value] : std::as_const(m_saved))
            qputenv(name.constData(), value);
        setIconSearchPaths({});
    }
    DesktopFixture(const DesktopFixture &) = delete;
    DesktopFixture &operator=(const DesktopFixture &) = delete;

    QString root() const { return m_dir.path(); }
    QString home() const { return root() + "/home"; }     // $XDG_DATA_HOME
    QString system() const { return root() + "/system"; } // $XDG_DATA_DIRS
    QString homeApps() const { return home() + "/applications"; }
    QString systemApps() const { return system() + "/applications"; }
    QString bin() const { return root() + "/bin"; }
    QString icons() const { return root() + "/icons"; }
    QString themeIcon(const char *file) const { return icons() + "/hicolor/32x32/apps/" + file; }

    static bool write(const QString &path, const QByteArray &bytes)
    {
        // Creates missing parent folders, so callers can write to a new subfolder directly.
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
    }
    // A program on PATH.
    void addProgram(const QString &name, bool executable = true) const
    {
        const QString path = bin() + '/' + name;
        write(path, "#!/bin/sh\n");
        // Set explicitly both ways: owner 0700 for a program, 0600 for a file that a PATH search
        // should pass over.
        QFile::setPermissions(path, executable ? QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                               : QFile::ReadOwner | QFile::WriteOwner);
    }

private:
    // The constructor gives three of these new values; the other five stay unset during the test.
    static constexpr const char *Variables[] = {
        "XDG_DATA_HOME", "XDG_DATA_DIRS", "XDG_CURRENT_DESKTOP", "PATH", "TERMINAL",
        "LC_ALL", "LC_MESSAGES", "LANG",
    };
    QTemporaryDir m_dir;
    QList<std::pair<QByteArray, QByteArray>> m_saved;
};
