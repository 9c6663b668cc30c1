#pragma once
// A fresh settings file in a temporary folder, installed as the program's SettingsFile
// for the fixture's lifetime. SKVT_HOME points at the same folder.

#include "platform/inifile.h"
#include "common/globals.h"

#include <QFile>
#include <QTemporaryDir>
#include <memory>

class TestSettings {
public:
    explicit TestSettings(const QByteArray &initialContent = QByteArray())
    {
        qputenv("SKVT_HOME", m_dir.path().toLocal8Bit());
        if (!initialContent.isNull()) {
            QFile f(path());
            if (f.open(QIODevice::WriteOnly))
                f.write(initialContent);
        }
        reopen();
    }
    ~TestSettings()
    {
        if (SettingsFile == m_ini.get())
            SettingsFile = nullptr;
    }
    TestSettings(const TestSettings &) = delete;
    TestSettings &operator=(const TestSettings &) = delete;

    QString dir() const { return m_dir.path(); }
    QString path() const { return m_dir.path() + QStringLiteral("/SKVT.INI"); }
    IniFile *ini() const { return m_ini.get(); }

    // Commits and reads the file anew, as a later start would.
    void reopen()
    {
        if (m_ini)
            m_ini->flush();
        m_ini = std::make_unique<IniFile>(path());
        SettingsFile = m_ini.get();
    }
    // The file's bytes on disk after a commit.
    QByteArray contents()
    {
        m_ini->flush();
        QFile f(path());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

private:
    QTemporaryDir m_dir;
    std::unique_ptr<IniFile> m_ini;
};
