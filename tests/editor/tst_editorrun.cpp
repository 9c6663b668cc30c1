// The program itself: a second start's file reaches the running instance's editor and its
// recent files; a name too long to hand over is refused by the second start, which says why.

#include "programenv.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

namespace {

QByteArray readBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TestEditorRun : public QObject {
    Q_OBJECT

    QTemporaryDir m_home;
    QTemporaryDir m_runtime;
    QTemporaryDir m_work;

    QProcessEnvironment environment() const
    {
        return programEnvironmentFor(m_home.path(), m_runtime.path(),
                                     QStringLiteral("skvt.*.debug=true;qt.qpa.*=false"));
    }
    QString settingsPath() const { return m_home.path() + QStringLiteral("/SKVT.INI"); }

    struct Run {
        int exitCode = -1;
        QByteArray log;
    };
    Run secondStart(const QStringList &args)
    {
        QProcess p;
        p.setProcessEnvironment(environment());
        p.setWorkingDirectory(m_work.path());
        p.start(QStringLiteral(SKVT_PROGRAM), args);
        if (!p.waitForFinished(30000))
            p.kill();
        p.waitForFinished();
        return {p.exitCode(), p.readAllStandardError()};
    }

private slots:
    void secondStartReachesRecentFiles()
    {
        QProcess first;
        first.setProcessEnvironment(environment());
        first.setWorkingDirectory(m_work.path());
        first.setProcessChannelMode(QProcess::SeparateChannels);
        first.start(QStringLiteral(SKVT_PROGRAM));
        QByteArray log;
        QVERIFY(QTest::qWaitFor(
            [&] {
                log += first.readAllStandardError();
                return log.contains("skvt.startup: first idle");
            },
            20000));

        // A relative name: the second start makes it absolute against its own folder.
        QFile note(m_work.filePath(QStringLiteral("Second Start.txt")));
        QVERIFY(note.open(QIODevice::WriteOnly));
        note.write("from the second start\n");
        note.close();
        const Run second = secondStart({QStringLiteral("Second Start.txt")});
        QCOMPARE(second.exitCode, 0);

        const QByteArray expected =
            "Recent1=" + QFile::encodeName(m_work.filePath(QStringLiteral("Second Start.txt")));
        QVERIFY2(QTest::qWaitFor([&] { return readBytes(settingsPath()).contains(expected); }, 20000),
                 readBytes(settingsPath()).constData());

        // Too long for the hand-off: nothing is handed over, and the second start says why.
        const Run tooLong = secondStart({m_work.path() + QLatin1Char('/') + QString(300, 'x')});
        QCOMPARE(tooLong.exitCode, 0);
        QVERIFY2(tooLong.log.contains("longer than 255 characters"), tooLong.log.constData());

        first.terminate();
        QVERIFY(first.waitForFinished(20000));
        QVERIFY(readBytes(settingsPath()).contains(expected));
        QVERIFY(!readBytes(settingsPath()).contains("xxxxxxxxxx"));
    }
};

QTEST_MAIN(TestEditorRun)
#include "tst_editorrun.moc"
