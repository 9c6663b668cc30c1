// Each system sound's events, looked up in the installed freedesktop sound theme as the
// theme lookup does (the theme's directories, the usual extensions): the first event that
// resolves is a file of the theme, so a sound plays before the X bell is needed.

#include "platform/soundevents.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QTest>

namespace {

QStringList dataDirs()
{
    QStringList dirs;
    const QString home = qEnvironmentVariable("XDG_DATA_HOME");
    if (!home.isEmpty())
        dirs.append(home);
    QString system = qEnvironmentVariable("XDG_DATA_DIRS");
    if (system.isEmpty())
        system = QStringLiteral("/usr/local/share:/usr/share");
    dirs.append(system.split(QLatin1Char(':'), Qt::SkipEmptyParts));
    return dirs;
}

// The file of the event in the freedesktop theme, or empty.
QString themeFile(const QString &event)
{
    for (const QString &dir : dataDirs()) {
        const QString theme = dir + QStringLiteral("/sounds/freedesktop");
        const QSettings index(theme + QStringLiteral("/index.theme"), QSettings::IniFormat);
        const QStringList subdirs = index.value(QStringLiteral("Sound Theme/Directories"))
                                        .toString()
                                        .split(QLatin1Char(','), Qt::SkipEmptyParts);
        for (const QString &sub : subdirs) {
            for (const char *ext : {".oga", ".ogg", ".wav"}) {
                const QString path = theme + QLatin1Char('/') + sub.trimmed() + QLatin1Char('/')
                    + event + QLatin1String(ext);
                if (QFileInfo(path).isFile())
                    return path;
            }
        }
    }
    return QString();
}

} // namespace

class TestSoundEvents : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void eachSoundResolves_data()
    {
        QTest::addColumn<int>("sound");
        QTest::addColumn<QString>("event");
        QTest::newRow("Beep") << int(SystemSound::Beep) << "bell";
        QTest::newRow("Asterisk") << int(SystemSound::Asterisk) << "dialog-information";
        QTest::newRow("Exclamation") << int(SystemSound::Exclamation) << "dialog-warning";
        QTest::newRow("Hand") << int(SystemSound::Hand) << "dialog-error";
        QTest::newRow("Question") << int(SystemSound::Question) << "window-question";
    }
    void eachSoundResolves()
    {
        QFETCH(int, sound);
        QFETCH(QString, event);
        QString played;
        for (const QString &id : SoundEventIds(SystemSound(sound))) {
            if (!themeFile(id).isEmpty()) {
                played = id;
                break;
            }
        }
        QVERIFY2(!played.isEmpty(), "no event of this sound is in the freedesktop theme");
        QCOMPARE(played, event);
    }
};

QTEST_GUILESS_MAIN(TestSoundEvents)
#include "tst_soundevents.moc"
