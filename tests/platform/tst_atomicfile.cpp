#include "platform/atomicfile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

namespace {

QByteArray readBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

mode_t modeOf(const QString &path)
{
    struct stat st;
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

} // namespace

class TestAtomicFile : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void writesAndReplaces()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("SKVT.INI"));
        const mode_t old = ::umask(022);
        AtomicWriteResult r = writeFileAtomically(path, "first");
        ::umask(old);
        QVERIFY2(r.ok, qPrintable(r.error));
        QCOMPARE(readBytes(path), QByteArray("first"));
        QCOMPARE(modeOf(path), mode_t(0644));

        // An existing file keeps its permissions.
        QVERIFY(::chmod(QFile::encodeName(path).constData(), 0600) == 0);
        r = writeFileAtomically(path, "second");
        QVERIFY2(r.ok, qPrintable(r.error));
        QCOMPARE(readBytes(path), QByteArray("second"));
        QCOMPARE(modeOf(path), mode_t(0600));
        // No temporary file is left behind.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList(QStringLiteral("SKVT.INI")));
    }

    void writesThroughSymbolicLink()
    {
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("dotfiles")));
        const QString real = dir.filePath(QStringLiteral("dotfiles/skvt.ini"));
        const QString link = dir.filePath(QStringLiteral("SKVT.INI"));
        QVERIFY(writeFileAtomically(real, "old").ok);
        QVERIFY(QFile::link(QStringLiteral("dotfiles/skvt.ini"), link));
        const AtomicWriteResult r = writeFileAtomically(link, "new");
        QVERIFY2(r.ok, qPrintable(r.error));
        QVERIFY(QFileInfo(link).isSymLink());
        QCOMPARE(readBytes(real), QByteArray("new"));
    }

    void failureLeavesOldFile_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::newRow("folder missing") << QStringLiteral("missing");
        QTest::newRow("a folder in the way") << QStringLiteral("folder");
        QTest::newRow("write-protected file") << QStringLiteral("readonly");
    }
    void failureLeavesOldFile()
    {
        QFETCH(QString, setup);
        QTemporaryDir dir;
        QString path = dir.filePath(QStringLiteral("SKVT.INI"));
        QByteArray before;
        if (setup == QLatin1String("missing")) {
            path = dir.filePath(QStringLiteral("gone/SKVT.INI"));
        } else if (setup == QLatin1String("folder")) {
            QVERIFY(QDir().mkpath(path));
        } else {
            if (::geteuid() == 0)
                QSKIP("root may write any file");
            before = "kept";
            QVERIFY(writeFileAtomically(path, before).ok);
            QVERIFY(::chmod(QFile::encodeName(path).constData(), 0444) == 0);
        }
        const AtomicWriteResult r = writeFileAtomically(path, "new bytes");
        QVERIFY(!r.ok);
        QVERIFY2(r.error.startsWith(QStringLiteral("Cannot write ") + path + QStringLiteral(": ")),
                 qPrintable(r.error));
        QVERIFY(r.error.endsWith(QLatin1Char('.')));
        if (!before.isNull())
            QCOMPARE(readBytes(path), before);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral(".SKVT")),
                 QStringList());
    }
};

QTEST_MAIN(TestAtomicFile)
#include "tst_atomicfile.moc"
