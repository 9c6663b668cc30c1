/*
 * Runs writeFileAtomically() and removeAbandonedTemporaries() against real files, each test in its
 * own temporary folder, so the tests share no state. A write is judged by its result, by the bytes
 * and permissions read back, and by what the folder lists afterwards. The table-driven tests build
 * chains of symbolic links or an obstacle from their rows, then make the one write under test. The
 * clean-up test sets leftovers beside a settings file and compares the names that survive.
 */
#include "platform/atomicfile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Gives an empty array when the file cannot be opened, so a missing file fails a comparison
// because the tests expect non-empty bytes.
QByteArray readBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Permission bits alone, without the file type that st_mode also holds. It follows links, and 0
// means stat() failed, which matches neither mode the tests expect.
mode_t modeOf(const QString &path)
{
    struct stat st;
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

} // namespace

class TestAtomicFile : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void abandonedTemporariesAreRemoved();
    void writesAndReplaces()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("SKVT.INI"));
        // A new file's mode depends on the umask of whoever runs the test. With 022 set, 0666
        // loses the two write bits and gives the 0644 checked below. The old mask goes back before
        // the first check, because a failing QVERIFY2 returns from the function at once.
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
        // The target is relative, so it is resolved from the folder that holds the link, not from
        // the working directory of the test.
        QVERIFY(QFile::link(QStringLiteral("dotfiles/skvt.ini"), link));
        const AtomicWriteResult r = writeFileAtomically(link, "new");
        QVERIFY2(r.ok, qPrintable(r.error));
        // Renaming a temporary file over the link's own name would have put a plain file here and
        // left the real one with its old bytes.
        QVERIFY(QFileInfo(link).isSymLink());
        QCOMPARE(readBytes(real), QByteArray("new"));
    }

    // Whatever the chain of links, the file at its end is written and every link stays.
    void symbolicLinks_data()
    {
        QTest::addColumn<QStringList>("links"); // "name>target", made in this order
        QTest::addColumn<QString>("written");   // the file the bytes must reach
        QTest::newRow("link to a file") << QStringList({"SKVT.INI>real.ini"}) << "real.ini";
        // symbolicLinks() does not create new.ini, so the write has to create the file the link
        // names.
        QTest::newRow("dangling link") << QStringList({"SKVT.INI>new.ini"}) << "new.ini";
        QTest::newRow("chain of links")
            << QStringList({"SKVT.INI>mid", "mid>sub/real.ini"}) << "sub/real.ini";
        QTest::newRow("dangling chain") << QStringList({"SKVT.INI>mid", "mid>sub/new.ini"})
                                        << "sub/new.ini";
        // The folder's name is not known when the rows are built, so symbolicLinks() puts it in
        // place of %DIR%.
        QTest::newRow("absolute target") << QStringList({"SKVT.INI>%DIR%/sub/real.ini"})
                                         << "sub/real.ini";
        // sub/mid points to real.ini as seen from sub, so the bytes belong in sub/real.ini.
        // Resolved from the top folder, the same text would name the other real.ini, which exists
        // too: the write would succeed, and the comparison of bytes would catch it.
        QTest::newRow("link in a linked folder") << QStringList({"SKVT.INI>sub/mid", "sub/mid>real.ini"})
                                                 << "sub/real.ini";
    }
    void symbolicLinks()
    {
        QFETCH(QStringList, links);
        QFETCH(QString, written);
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("sub")));
        QVERIFY(writeFileAtomically(dir.filePath(QStringLiteral("real.ini")), "old").ok);
        QVERIFY(writeFileAtomically(dir.filePath(QStringLiteral("sub/real.ini")), "old").ok);
        // Works on a copy of each entry, so links keeps its text for the loop after the write.
        for (QString l : links) {
            l.replace(QLatin1String("%DIR%"), dir.path());
            const QStringList parts = l.split(QLatin1Char('>'));
            // symlink() stores the target text exactly as given, so relative, dangling and chained
            // targets reach the writer unaltered.
            QVERIFY(::symlink(QFile::encodeName(parts.at(1)).constData(),
                              QFile::encodeName(dir.filePath(parts.at(0))).constData()) == 0);
        }
        const AtomicWriteResult r = writeFileAtomically(dir.filePath(QStringLiteral("SKVT.INI")), "new");
        QVERIFY2(r.ok, qPrintable(r.error));
        QCOMPARE(readBytes(dir.filePath(written)), QByteArray("new"));
        // The part before '>' is the link's name: "mid>sub/real.ini" checks mid.
        for (const QString &l : links)
            QVERIFY2(QFileInfo(dir.filePath(l.section(QLatin1Char('>'), 0, 0))).isSymLink(), qPrintable(l));
        QVERIFY(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral(".XX")).isEmpty());
    }

    // A loop of links names no file: refused, and the links stay as they were.
    void linkLoopIsRefused()
    {
        QTemporaryDir dir;
        const QString a = dir.filePath(QStringLiteral("SKVT.INI"));
        const QString b = dir.filePath(QStringLiteral("other"));
        QVERIFY(::symlink("other", QFile::encodeName(a).constData()) == 0);
        QVERIFY(::symlink("SKVT.INI", QFile::encodeName(b).constData()) == 0);
        const AtomicWriteResult r = writeFileAtomically(a, "new");
        QVERIFY(!r.ok);
        // The message names the path the caller passed, not one reached while following links.
        QVERIFY2(r.error.startsWith(QStringLiteral("Cannot write ") + a + QStringLiteral(": ")),
                 qPrintable(r.error));
        QVERIFY(QFileInfo(a).isSymLink());
        QVERIFY(QFileInfo(b).isSymLink());
        QCOMPARE(QFileInfo(b).symLinkTarget(), a);
        // QDir lists links that lead nowhere as system entries, so without QDir::System neither
        // would be counted. Exactly two entries also means that no temporary file stayed behind.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System).size(), 2);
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
        // Stays null in the rows with no old file, which is how the check after the write knows to
        // skip the comparison.
        QByteArray before;
        if (setup == QLatin1String("missing")) {
            path = dir.filePath(QStringLiteral("gone/SKVT.INI"));
        } else if (setup == QLatin1String("folder")) {
            // Makes a folder at the very path to be written.
            QVERIFY(QDir().mkpath(path));
        } else {
            if (::geteuid() == 0)
                QSKIP("root may write any file");
            before = "kept";
            QVERIFY(writeFileAtomically(path, before).ok);
            // The folder itself stays writable, so a rename over the file would still be allowed.
            // The refusal therefore has to come from the file's own permissions.
            QVERIFY(::chmod(QFile::encodeName(path).constData(), 0444) == 0);
        }
        const AtomicWriteResult r = writeFileAtomically(path, "new bytes");
        QVERIFY(!r.ok);
        QVERIFY2(r.error.startsWith(QStringLiteral("Cannot write ") + path + QStringLiteral(": ")),
                 qPrintable(r.error));
        QVERIFY(r.error.endsWith(QLatin1Char('.')));
        if (!before.isNull())
            QCOMPARE(readBytes(path), before);
        // Temporaries carry the file's name behind a dot, as in .SKVT.INI.a1B2c3. The filter
        // catches those and passes over SKVT.INI, which has no leading dot.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral(".SKVT")),
                 QStringList());
    }
};

void TestAtomicFile::abandonedTemporariesAreRemoved()
{
    // What killed writers of SKVT.INI left goes; what a live writer holds, what is young,
    // and what belongs to other files stays.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("SKVT.INI"));
    QVERIFY(writeFileAtomically(path, "settings").ok);
    // Makes a seven-byte leftover, dated a minute back if old is set. The flush has to come before
    // the date is set: bytes still buffered would be written on closing and make the file young
    // again.
    const auto make = [&](const QString &name, bool old) {
        QFile f(dir.filePath(name));
        if (!f.open(QIODevice::WriteOnly) || f.write("partial") != 7 || !f.flush())
            return false;
        return !old || f.setFileTime(QDateTime::currentDateTime().addSecs(-60),
                                     QFileDevice::FileModificationTime);
    };
    QVERIFY(make(QStringLiteral(".SKVT.INI.a1B2c3"), true));
    QVERIFY(make(QStringLiteral(".SKVT.INI.zzzzzz"), true));
    // Differs from the two above in its age alone.
    QVERIFY(make(QStringLiteral(".SKVT.INI.young1"), false));
    QVERIFY(make(QStringLiteral(".SKVT.INI.held01"), true));
    QVERIFY(make(QStringLiteral(".OTHER.INI.a1B2c3"), true));
    // Eight characters after the last dot, where the names that get removed have six.
    QVERIFY(make(QStringLiteral(".SKVT.INI.toolong1"), true));
    // Six characters again, but not all letters and digits.
    QVERIFY(make(QStringLiteral(".SKVT.INI.a-b_c."), true));
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral(".SKVT.INI.folder")));
    // The link leads to an old plain file, so a check that followed it could take the link for a
    // leftover.
    QVERIFY(QFile::link(dir.filePath(QStringLiteral(".OTHER.INI.a1B2c3")),
                        dir.filePath(QStringLiteral(".SKVT.INI.link01"))));
    // Plays the live writer. A flock() lock belongs to this one opening of the file, so another
    // open() meets it even within the same process. Closing the descriptor releases it, which the
    // last check relies on.
    const int held = ::open(QFile::encodeName(dir.filePath(QStringLiteral(".SKVT.INI.held01"))).constData(),
                            O_RDONLY | O_CLOEXEC);
    QVERIFY(held >= 0);
    QCOMPARE(::flock(held, LOCK_EX | LOCK_NB), 0);

    // The two are a1B2c3 and zzzzzz.
    QCOMPARE(removeAbandonedTemporaries(path), 2);
    ::close(held);
    // Lists folders, hidden entries and system entries as well, so that whatever was removed
    // wrongly shows up as a missing name.
    QStringList left = QDir(dir.path()).entryList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::System
                                                  | QDir::NoDotAndDotDot, QDir::Name);
    QCOMPARE(left, (QStringList{".OTHER.INI.a1B2c3", ".SKVT.INI.a-b_c.", ".SKVT.INI.folder",
                                ".SKVT.INI.held01", ".SKVT.INI.link01", ".SKVT.INI.toolong1",
                                ".SKVT.INI.young1", "SKVT.INI"}));
    QCOMPARE(readBytes(path), QByteArray("settings"));
    // Released, the held one goes too.
    QCOMPARE(removeAbandonedTemporaries(path), 1);
}

QTEST_MAIN(TestAtomicFile)
#include "tst_atomicfile.moc"
