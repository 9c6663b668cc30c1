// Loading and saving the editor control's files: every byte comes back, line ends and
// the final line break are kept, and failed saves and loads lose nothing.

#include "platform/textedit/textbuffer.h"
#include "platform/textedit/textfile.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The marker text for a file that won't open keeps a missing file apart from an empty one; a plain
// empty result would let the "empty file" round trip pass with nothing saved.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray("<missing>");
    return f.readAll();
}

// Fails on a short write as well as on a failed open. The file closes on return, so the bytes are
// in place before the caller loads them.
bool writeAll(const QString &path, const QByteArray &data)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(data) == data.size();
}

// Hidden files are listed so that a leftover temporary file with a leading dot shows up too.
// Subfolders are left out, and sorting by name lets callers compare against a fixed list.
QStringList entries(const QString &dir)
{
    return QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// Makes every write past `bytes` fail (EFBIG) while it lives.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &m_old);
        // SIGXFSZ ends the process by default. It has to be ignored before the limit drops, so
        // that an oversized write returns an error instead of killing the test run.
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        // Starting from the old values keeps the hard limit. Only the soft limit is lowered, which
        // an unprivileged process may raise again in the destructor.
        rlimit lim = m_old;
        lim.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &lim);
    }
    // Undoes the constructor in reverse: the limit goes back first, so the signal is still ignored
    // for as long as the low limit applies. The limit holds for the whole process, so keep the
    // object's scope short.
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }

private:
    rlimit m_old;
    void (*m_oldHandler)(int);
};

} // namespace

class TestTextFile : public QObject {
    Q_OBJECT
private slots:
    // Qt Test pairs each function with the one of the same name ending in _data and runs it once
    // per row. Renaming one means renaming the other.
    void roundTrip_data();
    void roundTrip();
    void utf8Validation_data();
    void utf8Validation();
    void editedTextKeepsFormat();
    void wideCharacterInLatin1File();
    void loadFailureKeepsText_data();
    void loadFailureKeepsText();
    void backupName_data();
    void backupName();
    void saveWithBackup();
    void saveWithBackupOfLinkedFile();
    void backupNameEqualToFile();
    void savePermissionsKept();
    void saveToMissingFolder();
    void saveWriteErrorKeepsFileAndBackup();
    void saveRefusesNonRegularTarget();
    void newTextFile();
};

void TestTextFile::roundTrip_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("utf8");
    QTest::addColumn<bool>("crlf");
    QTest::addColumn<bool>("finalBreak");
    // The line count is the number of line breaks plus one, so "one\ntwo\n" has 3 lines and an
    // empty file has 1. Row values need the exact column type, hence the qint64 casts.
    QTest::addColumn<qint64>("lines");

    QTest::newRow("LF") << QByteArray("one\ntwo\n") << true << false << true << qint64(3);
    QTest::newRow("CR LF") << QByteArray("one\r\ntwo\r\n") << true << true << true << qint64(3);
    QTest::newRow("no final line break") << QByteArray("one\r\ntwo") << true << true << false << qint64(2);
    QTest::newRow("empty file") << QByteArray() << true << false << false << qint64(1);
    QTest::newRow("only a break") << QByteArray("\n") << true << false << true << qint64(2);
    QTest::newRow("tabs") << QByteArray("\tindented\n\t\tmore\tinside\n") << true << false << true << qint64(3);
    QTest::newRow("UTF-8") << QByteArray("caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80\n") << true << false << true << qint64(2);
    // The three BOM bytes must come back on saving, and they count in the text size: 9 bytes here,
    // not 6.
    QTest::newRow("UTF-8 with a BOM") << QByteArray("\xef\xbb\xbfhello\n") << true << false << true << qint64(2);
    QTest::newRow("invalid UTF-8 is Latin-1") << QByteArray("caf\xe9\nna\xefve\n") << false << false << true << qint64(3);
    QTest::newRow("Latin-1 with CR LF") << QByteArray("caf\xe9\r\nx\r\n") << false << true << true << qint64(3);
    // CR LF is reported only when all breaks are CR LF. The single bare LF here makes the file
    // count as LF, and the CRs before the other two breaks must still survive the save.
    QTest::newRow("Latin-1 with mixed line ends")
        << QByteArray("a\r\n\xe9\nc\r\n") << false << false << true << qint64(4);
    // Bytes from 0x80 up in plain counting order are not valid UTF-8, so this loads as Latin-1.
    // The CR (13) comes after the LF (10) and is followed by 14, so there is one LF break and no
    // CR LF: 2 lines, with 0xFF last and no final break.
    QTest::newRow("every byte value")
        << [] {
               QByteArray b;
               for (int i = 0; i < 256; ++i)
                   b += char(i);
               return b;
           }()
        << false << false << false << qint64(2);
    QTest::newRow("mixed line ends stay as they are")
        << QByteArray("a\r\nb\nc\r\n") << true << false << true << qint64(4);
    // A CR without an LF after it is an ordinary character: it adds no line and does not turn the
    // file into one with mixed breaks. Two CR LF breaks give 3 lines.
    QTest::newRow("lone CR is text") << QByteArray("a\rb\r\nc\r\n") << true << true << true << qint64(3);
    QTest::newRow("CR at the end") << QByteArray("a\r\nb\r") << true << true << false << qint64(2);
    // The explicit length is needed, because the constructor would otherwise stop at the NUL and
    // the row would test only "a".
    QTest::newRow("NUL bytes") << QByteArray("a\0b\n", 4) << true << false << true << qint64(2);
    QTest::newRow("a very long line")
        << QByteArray(3 * 1024 * 1024 + 17, 'x') + "\r\nend" << true << true << false << qint64(2);
    // The three-byte character starts at offset 1048575, so a 1 MiB boundary falls after its first
    // byte. Checking each piece on its own would wrongly find the file invalid.
    QTest::newRow("sequence across the read pieces")
        << QByteArray(1024 * 1024 - 1, 'a') + "\xe2\x82\xac\n" << true << false << true << qint64(2);
    // Here the CR is the last byte before the 1 MiB boundary and the LF the first one after it.
    // They must still count as one CR LF break.
    QTest::newRow("CR LF across the read pieces")
        << QByteArray(1024 * 1024 - 1, 'a') + "\r\nb" << true << true << false << qint64(2);
}

void TestTextFile::roundTrip()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, utf8);
    QFETCH(bool, crlf);
    QFETCH(bool, finalBreak);
    QFETCH(qint64, lines);

    QTemporaryDir dir;
    const QString in = dir.filePath(QStringLiteral("in.txt"));
    const QString out = dir.filePath(QStringLiteral("out.txt"));
    QVERIFY(writeAll(in, bytes));

    TextBuffer b;
    const TextFileResult r = b.LoadTextFile(in);
    QVERIFY2(r.ok, qPrintable(r.error));
    QCOMPARE(b.encoding() == TextBuffer::Encoding::Utf8, utf8);
    QCOMPARE(b.lineBreak() == TextBuffer::LineBreak::CrLf, crlf);
    QCOMPARE(b.endsWithLineBreak(), finalBreak);
    QCOMPARE(b.LineTotal(), lines);
    // The size is counted in bytes as saved, not in QString units. The "UTF-8" row has 15 bytes
    // but only 10 UTF-16 units.
    QCOMPARE(b.TextSize(), bytes.size());
    QCOMPARE(b.fileName(), in);
    QVERIFY(!b.IsModified());

    // Saving goes to a second file, so the comparison below can't succeed merely because the input
    // was left untouched.
    const TextFileResult w = b.SaveTextFile(out);
    QVERIFY2(w.ok, qPrintable(w.error));
    QVERIFY(w.warning.isEmpty());
    QCOMPARE(readAll(out), bytes);
}

void TestTextFile::utf8Validation_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("valid");

    QTest::newRow("ASCII") << QByteArray("plain") << true;
    QTest::newRow("two bytes") << QByteArray("\xc3\xa9") << true;
    QTest::newRow("largest code point") << QByteArray("\xf4\x8f\xbf\xbf") << true;
    // C0 AF would decode to 0x2F, a slash that fits in one byte. UTF-8 allows only the shortest
    // form, so this and the three-byte variant below are invalid.
    QTest::newRow("overlong slash") << QByteArray("\xc0\xaf") << false;
    QTest::newRow("overlong three bytes") << QByteArray("\xe0\x80\xaf") << false;
    // ED A0 80 would decode to U+D800, a surrogate, which UTF-8 may not encode.
    QTest::newRow("encoded surrogate") << QByteArray("\xed\xa0\x80") << false;
    // F4 90 80 80 would be U+110000, one past the largest code point in the valid row above.
    QTest::newRow("above U+10FFFF") << QByteArray("\xf4\x90\x80\x80") << false;
    QTest::newRow("stray continuation") << QByteArray("a\x80") << false;
    QTest::newRow("cut off at the end") << QByteArray("a\xe2\x82") << false;
    QTest::newRow("lead without continuation") << QByteArray("\xc3z") << false;
    QTest::newRow("FF byte") << QByteArray("\xff") << false;
    // The bad byte comes after 3 MiB of ASCII, so the choice of encoding can't rest on the start
    // of the file. Text already decoded as UTF-8 has to end up as Latin-1 too.
    QTest::newRow("invalid after a long valid start") << QByteArray(3 << 20, 'a') + "\xe9" << false;
    QTest::newRow("invalid after some lines") << QByteArray("a\nb\n\xe9") << false;
}

void TestTextFile::utf8Validation()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, valid);

    // A file that is not valid UTF-8 loads byte for byte as Latin-1.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("f"));
    QVERIFY(writeAll(path, bytes));
    TextBuffer b;
    QVERIFY(b.LoadTextFile(path).ok);
    QCOMPARE(b.encoding() == TextBuffer::Encoding::Utf8, valid);
    if (!valid)
        QCOMPARE(b.text(), QString::fromLatin1(bytes));
    else
        QCOMPARE(b.text(), QString::fromUtf8(bytes));
}

void TestTextFile::editedTextKeepsFormat()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("crlf.txt"));
    QVERIFY(writeAll(path, "first\r\nsecond\r\n"));
    TextBuffer b;
    QVERIFY(b.LoadTextFile(path).ok);
    // Line and column count from 1, so column 7 is just behind the six letters of "second", before
    // its line break.
    b.SetCaret(2, 7);
    b.InsertAtCaret(QStringLiteral("\nthird"));
    QVERIFY(b.IsModified());
    // The inserted "\n" takes the file's CR LF form when counted: 15 bytes loaded plus 2 for the
    // break and 5 for "third" make 22.
    QCOMPARE(b.TextSize(), 22);
    const TextFileResult r = b.SaveTextFile(path);
    QVERIFY2(r.ok, qPrintable(r.error));
    QVERIFY(!b.IsModified());
    QCOMPARE(readAll(path), QByteArray("first\r\nsecond\r\nthird\r\n"));
}

void TestTextFile::wideCharacterInLatin1File()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("latin.txt"));
    QVERIFY(writeAll(path, "caf\xe9\n"));
    TextBuffer b;
    QVERIFY(b.LoadTextFile(path).ok);
    QCOMPARE(b.encoding(), TextBuffer::Encoding::Latin1);
    QCOMPARE(b.TextSize(), 5);
    b.setCaret(b.length());
    b.InsertAtCaret(QStringLiteral("€"));
    // The euro sign has no Latin-1 code, so the whole text is measured as UTF-8: 3 for "caf", 2
    // for the é, 1 for the break and 3 for the euro sign.
    QCOMPARE(b.TextSize(), 9); // from now on it counts as UTF-8
    const TextFileResult r = b.SaveTextFile(path);
    QVERIFY(r.ok);
    // The save succeeds but reports the change of encoding as a warning, since the é that was one
    // byte on disk becomes two.
    QVERIFY(r.warning.contains(QStringLiteral("UTF-8")));
    QCOMPARE(readAll(path), QByteArray("caf\xc3\xa9\n\xe2\x82\xac"));
    QCOMPARE(b.encoding(), TextBuffer::Encoding::Utf8);
}

void TestTextFile::loadFailureKeepsText_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("missing file") << QStringLiteral("nothing-here.txt");
    QTest::newRow("a folder") << QStringLiteral("sub");
    QTest::newRow("missing folder") << QStringLiteral("no/such/dir/file.txt");
}

void TestTextFile::loadFailureKeepsText()
{
    QFETCH(QString, name);
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("sub")));
    TextBuffer b;
    b.setText(QStringLiteral("keep me"));
    b.setFileName(QStringLiteral("old.txt"));
    // This edit gives the buffer an undo step and the modified flag, so the checks below can tell
    // whether a failed load reset them. setText leaves the caret at the start, hence "!keep me".
    b.InsertAtCaret(QStringLiteral("!"));
    const TextFileResult r = b.LoadTextFile(dir.filePath(name));
    QVERIFY(!r.ok);
    QVERIFY(r.error.contains(dir.filePath(name)));
    QCOMPARE(b.text(), QStringLiteral("!keep me"));
    QCOMPARE(b.fileName(), QStringLiteral("old.txt"));
    QVERIFY(b.IsModified());
    QVERIFY(b.CanUndoEdit());
}

void TestTextFile::backupName_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("backup");
    // The new extension replaces what follows the last dot of the file name. Dots in folder names
    // and a leading dot don't count, so "/d/.profile" gets the extension appended.
    QTest::newRow("extension replaced") << "/d/notes.txt" << "/d/notes.BAK";
    QTest::newRow("no extension") << "/d/notes" << "/d/notes.BAK";
    QTest::newRow("last extension only") << "/d/a.tar.gz" << "/d/a.tar.BAK";
    QTest::newRow("dot in the folder") << "/d.d/file" << "/d.d/file.BAK";
    QTest::newRow("hidden file keeps its name") << "/d/.profile" << "/d/.profile.BAK";
    QTest::newRow("relative") << "x.txt" << "x.BAK";
}

void TestTextFile::backupName()
{
    QFETCH(QString, path);
    QFETCH(QString, backup);
    QCOMPARE(TextBuffer::backupFileName(path, QStringLiteral("BAK")), backup);
}

void TestTextFile::saveWithBackup()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("notes.txt"));
    const QString bak = dir.filePath(QStringLiteral("notes.BAK"));
    QVERIFY(writeAll(path, "old text\n"));
    QVERIFY(writeAll(bak, "older backup\n"));
    TextBuffer b;
    QVERIFY(b.LoadTextFile(path).ok);
    // The insertion replaces the selection, so the saved file holds only the new text.
    b.SelectAllText();
    b.InsertAtCaret(QStringLiteral("new text\n"));
    b.setMakeBackup(true);
    QCOMPARE(b.backupExt(), QStringLiteral("BAK"));
    const TextFileResult r = b.SaveTextFile(path);
    QVERIFY2(r.ok, qPrintable(r.error));
    QVERIFY2(r.warning.isEmpty(), qPrintable(r.warning));
    QCOMPARE(readAll(path), QByteArray("new text\n"));
    QCOMPARE(readAll(bak), QByteArray("old text\n"));
    // Nothing else is left behind in the folder.
    QCOMPARE(entries(dir.path()), (QStringList{"notes.BAK", "notes.txt"}));

    // Without MakeBackup the backup stays as it is.
    b.setMakeBackup(false);
    b.InsertAtCaret(QStringLiteral("more "));
    QVERIFY(b.SaveTextFile(path).ok);
    // The file held "new text\n" before this second save; a backup made now would have put that
    // here.
    QCOMPARE(readAll(bak), QByteArray("old text\n"));
}

void TestTextFile::saveWithBackupOfLinkedFile()
{
    // A file with a second name is backed up by a copy; the other name keeps the old text.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.txt"));
    const QString other = dir.filePath(QStringLiteral("other.txt"));
    QVERIFY(writeAll(path, "old\n"));
    // Both names now refer to one file. Writing into it in place would change the text under the
    // other name too, so the save has to give the path a new file.
    QCOMPARE(::link(QFile::encodeName(path).constData(), QFile::encodeName(other).constData()), 0);
    TextBuffer b;
    QVERIFY(b.LoadTextFile(path).ok);
    b.InsertAtCaret(QStringLiteral("new "));
    b.setMakeBackup(true);
    const TextFileResult r = b.SaveTextFile(path);
    QVERIFY2(r.ok && r.warning.isEmpty(), qPrintable(r.error + r.warning));
    QCOMPARE(readAll(path), QByteArray("new old\n"));
    QCOMPARE(readAll(dir.filePath(QStringLiteral("a.BAK"))), QByteArray("old\n"));
    QCOMPARE(readAll(other), QByteArray("old\n"));
}

void TestTextFile::backupNameEqualToFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("keep.BAK"));
    QVERIFY(writeAll(path, "old\n"));
    TextBuffer b;
    QVERIFY(b.LoadTextFile(path).ok);
    b.InsertAtCaret(QStringLiteral("x"));
    b.setMakeBackup(true);
    QVERIFY(b.SaveTextFile(path).ok);
    QCOMPARE(readAll(path), QByteArray("xold\n"));
    // The backup name of "keep.BAK" is the file itself. The save must go through without a backup,
    // and without losing the file by moving it aside.
    QCOMPARE(entries(dir.path()), QStringList{"keep.BAK"});
}

void TestTextFile::savePermissionsKept()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("private.txt"));
    QVERIFY(writeAll(path, "secret\n"));
    // A mode unlike the usual defaults shows that it is carried over to the new file and the
    // backup, rather than coming from the umask.
    QCOMPARE(::chmod(QFile::encodeName(path).constData(), 0640), 0);
    TextBuffer b;
    QVERIFY(b.LoadTextFile(path).ok);
    b.InsertAtCaret(QStringLiteral("more "));
    b.setMakeBackup(true);
    QVERIFY(b.SaveTextFile(path).ok);
    struct stat st;
    QCOMPARE(::stat(QFile::encodeName(path).constData(), &st), 0);
    // The mask drops the file type bits from st_mode and keeps the permissions and the set-id and
    // sticky bits.
    QCOMPARE(st.st_mode & 07777, mode_t(0640));
    QCOMPARE(::stat(QFile::encodeName(dir.filePath(QStringLiteral("private.BAK"))).constData(), &st), 0);
    QCOMPARE(st.st_mode & 07777, mode_t(0640));
}

void TestTextFile::saveToMissingFolder()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("missing/file.txt"));
    TextBuffer b;
    b.InsertAtCaret(QStringLiteral("text"));
    const TextFileResult r = b.SaveTextFile(path);
    QVERIFY(!r.ok);
    QVERIFY(r.error.contains(path));
    QVERIFY(b.IsModified());
    // The buffer takes on the new name only once a save has succeeded.
    QVERIFY(b.fileName().isEmpty());
    QVERIFY(entries(dir.path()).isEmpty());
}

void TestTextFile::saveWriteErrorKeepsFileAndBackup()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("data.txt"));
    const QString bak = dir.filePath(QStringLiteral("data.BAK"));
    QVERIFY(writeAll(path, "the original\n"));
    QVERIFY(writeAll(bak, "the old backup\n"));
    TextBuffer b;
    QVERIFY(b.LoadTextFile(path).ok);
    b.setCaret(b.length());
    // The new text comes to 20013 bytes, well past the 4096 limit below, while the 13-byte
    // original stays under it. A backup copy could therefore succeed, and it is the new text that
    // fails.
    b.InsertAtCaret(QString(20000, u'z'));
    b.setMakeBackup(true);
    TextFileResult r;
    {
        const FileSizeLimit limit(4096);
        r = b.SaveTextFile(path);
    }
    QVERIFY(!r.ok);
    QVERIFY(r.error.contains(path));
    QCOMPARE(readAll(path), QByteArray("the original\n"));
    // The old backup may be replaced only after the new text has been written in full; otherwise a
    // failed save would cost the user that backup.
    QCOMPARE(readAll(bak), QByteArray("the old backup\n"));
    QCOMPARE(entries(dir.path()), (QStringList{"data.BAK", "data.txt"}));
    QVERIFY(b.IsModified());

    // Once writing works again the same save goes through.
    r = b.SaveTextFile(path);
    QVERIFY2(r.ok, qPrintable(r.error));
    QCOMPARE(readAll(bak), QByteArray("the original\n"));
    QVERIFY(!b.IsModified());
}

void TestTextFile::saveRefusesNonRegularTarget()
{
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder")));
    TextBuffer b;
    b.InsertAtCaret(QStringLiteral("x"));
    QVERIFY(!b.SaveTextFile(dir.filePath(QStringLiteral("folder"))).ok);
    QVERIFY(QFileInfo(dir.filePath(QStringLiteral("folder"))).isDir());
    // A device is never replaced by a file.
    const TextFileResult r = b.SaveTextFile(QStringLiteral("/dev/null"));
    QVERIFY(!r.ok);
    QVERIFY(QFileInfo(QStringLiteral("/dev/null")).exists());
    struct stat st;
    QCOMPARE(::stat("/dev/null", &st), 0);
    // Existence alone would also hold for a regular file put in its place, so the type is checked
    // as well.
    QVERIFY(S_ISCHR(st.st_mode));
}

void TestTextFile::newTextFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("crlf.txt"));
    QVERIFY(writeAll(path, "a\r\nb\r\n"));
    TextBuffer b;
    QVERIFY(b.LoadTextFile(path).ok);
    // Caret, marker, undo step and CR LF are all set away from their defaults first, so each check
    // below shows a real reset.
    b.SetCaret(2, 1);
    b.SetTextMarker(1);
    b.InsertAtCaret(QStringLiteral("x"));
    b.NewTextFile(QString());
    QCOMPARE(b.text(), QString());
    QCOMPARE(b.caret(), 0);
    QVERIFY(!b.IsModified());
    QVERIFY(!b.CanUndoEdit());
    QVERIFY(!b.GotoTextMarker(1));
    QCOMPARE(b.lineBreak(), TextBuffer::LineBreak::Lf);
    QCOMPARE(b.fileName(), QString());
}

// Supplies main(). The moc output is included below because the Q_OBJECT class is declared in this
// source file and not in a header.
QTEST_MAIN(TestTextFile)
#include "tst_textfile.moc"
