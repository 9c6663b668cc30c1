/*
 * Drives IniFile against real files in a temporary folder and compares typed reads, the raw bytes
 * on disk and the file's inode with what is expected. Many tests are table driven: a slot ending
 * in _data fills rows, some of them carrying an edit as a function, and the slot of the same name
 * writes a starting file, applies the edit and checks the outcome. Writes stay in memory until
 * flush, a turn of the event loop, aboutToQuit or the destructor commits them, so a test must pass
 * one of these points before it looks at the disk. The later tests make commits fail on purpose,
 * and the last one kills a separate writer process while it is working.
 */
#include "platform/inifile.h"
#include "platform/atomicfile.h"
#include "platform/testing/testservices.h"

#include <QDateTime>
#include <QDir>
#include <QHash>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

using IniEdit = std::function<void(IniFile &)>;
// Lets a test table hold an edit in a QVariant, which QFETCH needs to hand a row's function to the
// test.
Q_DECLARE_METATYPE(IniEdit)

namespace {

// Gives an empty array when the file cannot be opened, so a missing file and an empty one look
// alike here. The file is opened without text mode, so CR LF arrives as it is stored.
QByteArray readBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Returns 0 when stat fails. Comparing the number before and after an edit shows whether the file
// was replaced by another one, even when the contents are equal.
ino_t inodeOf(const QString &path)
{
    struct stat st;
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

// Truncates and rewrites the file in place. A failing check returns from this helper only: the
// test is marked as failed, but the caller goes on running.
void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
}

// The character lies outside the Basic Multilingual Plane, so each one takes two QChars and four
// UTF-8 bytes: emoji(300) has a size() of 600 and becomes 1200 bytes. The tests use this to tell a
// count of characters from a count of QChars or bytes.
QString emoji(int count)
{
    // Starts empty, so a count of zero gives an empty string.
    QString s;
    for (int i = 0; i < count; ++i)
        s += QString::fromUcs4(U"\U0001F600", 1);
    return s;
}

// A file with everything a hand-edited or older settings file may hold.
const QByteArray LayoutFixture =
    "; written by hand\n"
    "orphan=before any section\n"
    "\n"
    "[Settings]\n"
    "Mods=1111\n"
    "this line means nothing\n"
    "Mods=duplicate, never read\n"
    "\n"
    "[Menu: Main Menu]\n"
    "; the menu\n"
    "MenuTotal=1\n"
    "0=Program Manager|PROGMAN.EXE||1|PROGMAN.EXE|0\n"
    "\n"
    "[Run]\n"
    "Run=winfile.exe\n";

} // namespace

// Qt Test runs the private slots as tests, apart from init and the _data slots, which it calls
// itself. No state passes from one test to the next except m_dir, which init replaces.
class TestIniFile : public QObject {
    Q_OBJECT

private:
    // Needs the folder made by init, and names a file that does not exist until a test or an
    // IniFile writes it.
    QString path() const { return m_dir->filePath(QStringLiteral("SKVT.INI")); }
    // Owns the folder of the current test. Giving it a new value deletes the previous folder with
    // whatever a test left in it.
    std::unique_ptr<QTemporaryDir> m_dir;

private Q_SLOTS:
    // Runs before each test function and before each row of a table, so a row starts without the
    // files of the row before it.
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
    }

    void roundTrip_data()
    {
        QTest::addColumn<QString>("value");
        QTest::newRow("plain") << QStringLiteral("winfile.exe");
        QTest::newRow("blanks at both ends") << QStringLiteral("  Calc  ");
        // A stored empty value has to read back as empty, not as the default "?". QString compares
        // a null and an empty string as equal, so either result passes.
        QTest::newRow("empty") << QString();
        QTest::newRow("blanks only") << QStringLiteral("   ");
        QTest::newRow("tabs at both ends") << QStringLiteral("\tx\t");
        QTest::newRow("equals and semicolons") << QStringLiteral("a=b;c=d");
        QTest::newRow("starts like a comment") << QStringLiteral("; not a comment");
        QTest::newRow("looks like a section") << QStringLiteral("[Settings]");
        QTest::newRow("quotes and backslashes") << QStringLiteral("\"C:\\My Apps\\x.exe\" -a");
        QTest::newRow("non-ASCII") << QStringLiteral("Grüße, café ✓");
        // The one row in which the two kinds of read differ: readRaw must return 1000 characters
        // and readString 255.
        QTest::newRow("longer than 255") << QString(1000, QLatin1Char('z'));
    }
    void roundTrip()
    {
        QFETCH(QString, value);
        {
            // Lives only in this block, so its destructor has committed the value before the file
            // is opened a second time.
            IniFile ini(path());
            ini.writeString(QStringLiteral("Run"), QStringLiteral("Run"), value);
            // Checks the value in memory, before any commit. The same check below goes through the
            // file, so a failure in just one of them tells whether keeping or storing the value
            // went wrong.
            QCOMPARE(ini.readRaw(QStringLiteral("Run"), QStringLiteral("Run"), QStringLiteral("?")), value);
        }
        IniFile again(path());
        QCOMPARE(again.readRaw(QStringLiteral("Run"), QStringLiteral("Run"), QStringLiteral("?")), value);
        // left(255) returns shorter values whole, so one expression serves the whole table.
        QCOMPARE(again.readString(QStringLiteral("Run"), QStringLiteral("Run"), QStringLiteral("?")),
                 value.left(255));
    }

    void typedValues()
    {
        {
            IniFile ini(path());
            ini.writeInteger(QStringLiteral("Alarm"), QStringLiteral("Snooze"), -15);
            ini.writeBool(QStringLiteral("Alarm"), QStringLiteral("Show"), true);
            ini.writeBool(QStringLiteral("Alarm"), QStringLiteral("Sound"), false);
        }
        // Fixes the stored form: booleans as 1 and 0, no blanks around the equals sign, and keys
        // in the order in which they were first written.
        QCOMPARE(readBytes(path()), QByteArray("[Alarm]\nSnooze=-15\nShow=1\nSound=0\n"));
        IniFile ini(path());
        QCOMPARE(ini.readInteger(QStringLiteral("Alarm"), QStringLiteral("Snooze"), 0), -15);
        QCOMPARE(ini.readBool(QStringLiteral("Alarm"), QStringLiteral("Show"), false), true);
        QCOMPARE(ini.readBool(QStringLiteral("Alarm"), QStringLiteral("Sound"), true), false);
        QCOMPARE(ini.readString(QStringLiteral("Alarm"), QStringLiteral("Missing"), QStringLiteral("def")),
                 QStringLiteral("def"));
        // A missing section has to give the default just as a missing key does, even though
        // another section holds a key of that name.
        QCOMPARE(ini.readInteger(QStringLiteral("Nowhere"), QStringLiteral("Snooze"), 7), 7);
        // The section is found under another spelling, while the keys come back as they were
        // written and in file order.
        QCOMPARE(ini.sectionKeys(QStringLiteral("ALARM")),
                 QStringList({QStringLiteral("Snooze"), QStringLiteral("Show"), QStringLiteral("Sound")}));
    }

    void caseRules()
    {
        writeBytes(path(), "[Settings]\nMods=1111\n");
        IniFile ini(path());
        QCOMPARE(ini.readString(QStringLiteral("SETTINGS"), QStringLiteral("mods"), QString()),
                 QStringLiteral("1111"));
        QVERIFY(ini.sectionExists(QStringLiteral("settings")));
        QVERIFY(ini.valueExists(QStringLiteral("sEtTiNgS"), QStringLiteral("MODS")));

        // A write under another spelling changes the stored line and keeps its spelling.
        ini.writeString(QStringLiteral("settings"), QStringLiteral("MODS"), QStringLiteral("0"));
        // Two menus whose titles differ only in case are one menu.
        ini.writeString(QStringLiteral("Menu: Tools"), QStringLiteral("MenuTotal"), QStringLiteral("1"));
        ini.writeString(QStringLiteral("MENU: TOOLS"), QStringLiteral("menutotal"), QStringLiteral("2"));
        QVERIFY(ini.flush());
        // MenuTotal=2 stands once, under the header spelled first, because the second write found
        // the line of the first. A new section follows the last line directly, with no blank line
        // put in between.
        QCOMPARE(readBytes(path()), QByteArray("[Settings]\nMods=0\n[Menu: Tools]\nMenuTotal=2\n"));
    }

    // One pass over a section's key lines gives them in file order, each value as a read
    // gives it, after writes and erases too; the first line of a key is what a read of
    // the key finds.
    void forEachValue_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<IniEdit>("edit");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QStringList>("expected"); // key=value, in file order
        // Typed as IniEdit because a row's data must have exactly the type of its column; a bare
        // lambda has a type of its own. The plain string literals in the rows are turned into
        // QString by Qt Test.
        const IniEdit none = [](IniFile &) {};
        // Both Mods lines are expected here, although a read of the key finds only the first.
        QTest::newRow("as read, a key on two lines") << LayoutFixture << none << "settings"
            << QStringList({"Mods=1111", "Mods=duplicate, never read"});
        // Blanks around a key are dropped and those of a value are kept: " 1 = a " gives the key
        // "1" and the value " a ".
        QTest::newRow("name in another case, blanks around the key")
            << QByteArray("[Alarms]\n 1 = a \n2=b\n") << none << "ALARMS"
            << QStringList({"1= a ", "2=b"});
        // Three kinds of line are passed over: a comment, even one that contains an equals sign, a
        // line without an equals sign, and a line with nothing before it.
        QTest::newRow("comments and other lines") << QByteArray("[Alarms]\n; 1=no\nnothing\n=no key\n1=a\n")
            << none << "Alarms" << QStringList({"1=a"});
        QTest::newRow("missing section") << LayoutFixture << none << "Alarms" << QStringList();
        // A later section of the same name is not merged into the first, so its 1=b and 2=c stay
        // out of the result.
        QTest::newRow("the first of two sections of one name")
            << QByteArray("[Alarms]\n1=a\n[Other]\nx=y\n[ALARMS]\n1=b\n2=c\n") << none << "alarms"
            << QStringList({"1=a"});
        // The second value is cut to 255 characters, which are 510 QChars, so the callback has to
        // count as readString does.
        QTest::newRow("values cut as reads cut them")
            << QByteArray("[Alarms]\n1=" + QByteArray(300, 'z') + "\n2=" + emoji(300).toUtf8() + "\n")
            << none << "Alarms" << QStringList({"1=" + QString(255, 'z'), "2=" + emoji(255)});
        // The changed value stays on its line, while the new keys go below it in the order of the
        // writes and stay above the [Run] header.
        QTest::newRow("a value changed, keys added")
            << QByteArray("[Alarms]\n1=a\n\n[Run]\nRun=x\n") << IniEdit([](IniFile &ini) {
                   ini.writeString(QStringLiteral("Alarms"), QStringLiteral("2"), QStringLiteral("b"));
                   ini.writeString(QStringLiteral("alarms"), QStringLiteral("1"), QStringLiteral("A"));
                   ini.writeString(QStringLiteral("ALARMS"), QStringLiteral("Key"), QStringLiteral("k"));
               })
            << "Alarms" << QStringList({"1=A", "2=b", "Key=k"});
        QTest::newRow("erased") << LayoutFixture << IniEdit([](IniFile &ini) {
            ini.eraseSection(QStringLiteral("SETTINGS"));
        }) << "Settings" << QStringList();
        // Erasing forgets the old lines, so the order is that of the new writes, 3 before 1, and
        // neither Mods line returns.
        QTest::newRow("erased and written anew") << LayoutFixture << IniEdit([](IniFile &ini) {
            ini.eraseSection(QStringLiteral("Settings"));
            ini.writeString(QStringLiteral("settings"), QStringLiteral("3"), QStringLiteral("c"));
            ini.writeString(QStringLiteral("Settings"), QStringLiteral("1"), QStringLiteral("a"));
        }) << "Settings" << QStringList({"3=c", "1=a"});
        // [Run] stands below the erased section, so its lines move up. It must still be found at
        // its new place.
        QTest::newRow("another section erased") << LayoutFixture << IniEdit([](IniFile &ini) {
            ini.eraseSection(QStringLiteral("Settings"));
        }) << "run" << QStringList({"Run=winfile.exe"});
    }
    void forEachValue()
    {
        QFETCH(QByteArray, file);
        QFETCH(IniEdit, edit);
        QFETCH(QString, section);
        QFETCH(QStringList, expected);
        writeBytes(path(), file);
        IniFile ini(path());
        edit(ini);
        QStringList got;
        QHash<QString, QString> firstLines;
        // The callback receives views, and toString copies their text so that the results own what
        // they hold.
        ini.forEachValue(section, [&](QStringView key, QStringView value) {
            got.append(key.toString() + QLatin1Char('=') + value.toString());
            // Keeps the first line of each key, with the key in lower case because reads ignore
            // case. For the fixture's [Settings] it holds mods = 1111 and leaves the duplicate
            // out.
            if (!firstLines.contains(key.toString().toLower()))
                firstLines.insert(key.toString().toLower(), value.toString());
        });
        QCOMPARE(got, expected);
        // The count is of key lines, not of distinct keys, so a key on two lines counts twice.
        QCOMPARE(ini.keyLineCount(section), expected.size());
        for (auto k = firstLines.cbegin(); k != firstLines.cend(); ++k)
            QCOMPARE(k.value(), ini.readString(section, k.key(), QStringLiteral("?")));
    }

    void textCut_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("exactly 255") << QString(255, QLatin1Char('a')) << QString(255, QLatin1Char('a'));
        QTest::newRow("ASCII beyond 255") << QString(300, QLatin1Char('a')) << QString(255, QLatin1Char('a'));
        // Each of these characters takes two bytes in UTF-8, so a limit counted in bytes would
        // stop after about half of them.
        QTest::newRow("counted in characters, not bytes")
            << QString(300, QChar(0xe9)) << QString(255, QChar(0xe9));
        QTest::newRow("a surrogate pair counts once") << emoji(300) << emoji(255);
        // The value has 256 characters, and the cut must leave 254 letters and one whole emoji,
        // which makes 256 QChars. A cut after 255 QChars would end in half of a surrogate pair.
        QTest::newRow("a pair at the edge stays whole")
            << QString(254, QLatin1Char('a')) + emoji(2)
            << QString(254, QLatin1Char('a')) + emoji(1);
    }
    // The limit belongs to readString, not to the file: the value is stored at full length, and
    // readRaw still returns what was written.
    void textCut()
    {
        QFETCH(QString, value);
        QFETCH(QString, expected);
        {
            IniFile ini(path());
            ini.writeString(QStringLiteral("Edit"), QStringLiteral("SaveAs"), value);
        }
        IniFile ini(path());
        QCOMPARE(ini.readString(QStringLiteral("Edit"), QStringLiteral("SaveAs"), QString()), expected);
        QCOMPARE(ini.readRaw(QStringLiteral("Edit"), QStringLiteral("SaveAs"), QString()), value);
    }

    void integers_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<int>("expected");
        QTest::addColumn<bool>("expectedBool");
        // The default is 99 (and true).
        QTest::newRow("number") << QByteArray("42") << 42 << true;
        QTest::newRow("zero") << QByteArray("0") << 0 << false;
        QTest::newRow("negative") << QByteArray("-7") << -7 << true;
        QTest::newRow("blanks around") << QByteArray("  12 ") << 12 << true;
        QTest::newRow("largest") << QByteArray("2147483647") << 2147483647 << true;
        // Written as a subtraction because 2147483648 does not fit into an int, so negating that
        // literal would not be an int expression.
        QTest::newRow("smallest") << QByteArray("-2147483648") << int(-2147483647 - 1) << true;
        // One more than the largest int gives the default; it neither wraps round to a negative
        // number nor stops at the limit.
        QTest::newRow("beyond 32 bits") << QByteArray("2147483648") << 99 << true;
        QTest::newRow("far beyond") << QByteArray("99999999999999999999") << 99 << true;
        QTest::newRow("below 32 bits") << QByteArray("-2147483649") << 99 << true;
        QTest::newRow("text") << QByteArray("yes") << 99 << true;
        // The whole text has to be a number. Digits at the front are not enough, so the result is
        // the default 99 and not 12.
        QTest::newRow("number then text") << QByteArray("12abc") << 99 << true;
        QTest::newRow("fraction") << QByteArray("1.5") << 99 << true;
        QTest::newRow("hex") << QByteArray("0x10") << 99 << true;
        // A key that is present but has an empty value gives the default, as if it held text.
        QTest::newRow("empty") << QByteArray("") << 99 << true;
    }
    void integers()
    {
        QFETCH(QByteArray, stored);
        QFETCH(int, expected);
        QFETCH(bool, expectedBool);
        // The value goes in as raw bytes, not through writeInteger, because most of the rows hold
        // text that an int could not express.
        writeBytes(path(), "[Settings]\nValue=" + stored + "\n");
        IniFile ini(path());
        QCOMPARE(ini.readInteger(QStringLiteral("Settings"), QStringLiteral("Value"), 99), expected);
        QCOMPARE(ini.readBool(QStringLiteral("Settings"), QStringLiteral("Value"), true), expectedBool);
    }

    // Every edit changes only what it must; comments, blank lines, unknown and duplicate
    // lines, and keys before the first section are kept in place.
    void keepsLayout_data()
    {
        QTest::addColumn<IniEdit>("edit");
        QTest::addColumn<QByteArray>("expected");
        // Only the first Mods line is replaced. The duplicate below it has to stay, even though an
        // edit by key name could match it too.
        QByteArray changed = LayoutFixture;
        changed.replace("Mods=1111\n", "Mods=0101\n");
        QTest::newRow("change a value") << IniEdit([](IniFile &ini) {
            ini.writeString(QStringLiteral("settings"), QStringLiteral("mods"), QStringLiteral("0101"));
        }) << changed;

        QByteArray added = LayoutFixture;
        // The new key goes below the last line of its section that is not blank, so the empty line
        // that separates it from [Run] keeps its place.
        added.replace("0=Program Manager|PROGMAN.EXE||1|PROGMAN.EXE|0\n",
                      "0=Program Manager|PROGMAN.EXE||1|PROGMAN.EXE|0\n1=Utilities|||-1||0\n");
        QTest::newRow("add a key before the blank line") << IniEdit([](IniFile &ini) {
            ini.writeString(QStringLiteral("Menu: Main Menu"), QStringLiteral("1"),
                            QStringLiteral("Utilities|||-1||0"));
        }) << added;

        QTest::newRow("add a section at the end") << IniEdit([](IniFile &ini) {
            ini.writeBool(QStringLiteral("Alarm"), QStringLiteral("ShowOnStartup"), false);
        }) << LayoutFixture + "[Alarm]\nShowOnStartup=0\n";

        // Erasing takes the header and what follows it up to the next header: the comment, the
        // keys and the blank line at the end.
        QByteArray erased = LayoutFixture;
        erased.replace("[Menu: Main Menu]\n; the menu\nMenuTotal=1\n"
                       "0=Program Manager|PROGMAN.EXE||1|PROGMAN.EXE|0\n\n", "");
        QTest::newRow("erase a section") << IniEdit([](IniFile &ini) {
            ini.eraseSection(QStringLiteral("MENU: main menu"));
        }) << erased;

        // The rewritten section appears at the end of the file, which is where [Run] stood before,
        // so the lines above it have to stay untouched.
        QTest::newRow("erase and rewrite") << IniEdit([](IniFile &ini) {
            ini.eraseSection(QStringLiteral("Run"));
            ini.writeString(QStringLiteral("Run"), QStringLiteral("1"), QStringLiteral("ls"));
        }) << LayoutFixture.left(LayoutFixture.indexOf("[Run]")) + "[Run]\n1=ls\n";

        QByteArray oneLine = LayoutFixture;
        // A line feed inside a value would start a new line in the file, so each one becomes a
        // blank. The carriage return is kept: "a\nb\r\nc" is stored as "a b\r c".
        oneLine.replace("Run=winfile.exe\n", "Run=a b\r c\n");
        QTest::newRow("a line feed is stored as a blank") << IniEdit([](IniFile &ini) {
            ini.writeString(QStringLiteral("Run"), QStringLiteral("Run"), QStringLiteral("a\nb\r\nc"));
            // The replacement is visible at once, before the commit, so memory and file agree. A
            // failure in here only leaves the lambda, and the test goes on to its own checks.
            QCOMPARE(ini.readRaw(QStringLiteral("Run"), QStringLiteral("Run"), QString()),
                     QStringLiteral("a b\r c"));
        }) << oneLine;
    }
    void keepsLayout()
    {
        QFETCH(IniEdit, edit);
        QFETCH(QByteArray, expected);
        writeBytes(path(), LayoutFixture);
        IniFile ini(path());
        // Keys above the first header belong to no section, and an empty section name does not
        // reach them, so the default comes back.
        QCOMPARE(ini.readString(QStringLiteral(""), QStringLiteral("orphan"), QStringLiteral("x")),
                 QStringLiteral("x"));
        QCOMPARE(ini.readString(QStringLiteral("Settings"), QStringLiteral("Mods"), QString()),
                 QStringLiteral("1111"));
        edit(ini);
        QVERIFY(ini.flush());
        QCOMPARE(readBytes(path()), expected);
    }

    void unchangedFileIsNotWritten_data()
    {
        QTest::addColumn<IniEdit>("edit");
        // The section is spelled differently, but the value matches the stored one, so this does
        // not count as a change.
        QTest::newRow("same value again") << IniEdit([](IniFile &ini) {
            ini.writeString(QStringLiteral("SETTINGS"), QStringLiteral("Mods"), QStringLiteral("1111"));
        });
        QTest::newRow("erase a missing section") << IniEdit([](IniFile &ini) {
            ini.eraseSection(QStringLiteral("Nothing here"));
        });
        // In read-only mode writes and erasures have no effect, and flush still reports success
        // because there is nothing to save.
        QTest::newRow("read-only file") << IniEdit([](IniFile &ini) {
            ini.setReadOnly(true);
            ini.writeString(QStringLiteral("Settings"), QStringLiteral("Mods"), QStringLiteral("0"));
            ini.eraseSection(QStringLiteral("Run"));
            QVERIFY(ini.flush());
        });
    }
    void unchangedFileIsNotWritten()
    {
        QFETCH(IniEdit, edit);
        // No commit at all: a commit would give the file a new inode.
        writeBytes(path(), LayoutFixture);
        const ino_t inode = inodeOf(path());
        {
            IniFile ini(path());
            edit(ini);
            QVERIFY(!ini.isDirty());
            // Gives a commit that was wrongly scheduled the chance to run. The destructor at the
            // end of the block is the second chance, and only then is the file examined.
            QCoreApplication::processEvents();
        }
        QCOMPARE(readBytes(path()), LayoutFixture);
        QCOMPARE(inodeOf(path()), inode);
        // Temporary files of a commit begin with a dot, so QDir::Hidden is needed for a leftover
        // one to show up in the list.
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList(QStringLiteral("SKVT.INI")));
    }

    void identicalCommitWritesNothing_data()
    {
        QTest::addColumn<IniEdit>("edit");
        QTest::addColumn<QByteArray>("expected");
        // Here the edits do mark the object as changed, although they lead back to the same text.
        // The commit must notice by comparing contents that there is nothing to write.
        QTest::newRow("section erased and rewritten the same") << IniEdit([](IniFile &ini) {
            ini.eraseSection(QStringLiteral("Run"));
            ini.writeString(QStringLiteral("Run"), QStringLiteral("Run"), QStringLiteral("winfile.exe"));
        }) << LayoutFixture;
        // The new text has the same length as the old, so a comparison of sizes alone would miss
        // it.
        QByteArray oneByte = LayoutFixture;
        oneByte.replace("Run=winfile.exe\n", "Run=winfile.exf\n");
        QTest::newRow("section rewritten, one byte changed") << IniEdit([](IniFile &ini) {
            ini.eraseSection(QStringLiteral("Run"));
            ini.writeString(QStringLiteral("Run"), QStringLiteral("Run"), QStringLiteral("winfile.exf"));
        }) << oneByte;
        // The added section leaves nothing behind when it is erased, not even a line break at the
        // end of the file.
        QTest::newRow("key added and erased again") << IniEdit([](IniFile &ini) {
            ini.writeString(QStringLiteral("Extra"), QStringLiteral("Key"), QStringLiteral("1"));
            ini.eraseSection(QStringLiteral("Extra"));
        }) << LayoutFixture;
    }
    void identicalCommitWritesNothing()
    {
        QFETCH(IniEdit, edit);
        QFETCH(QByteArray, expected);
        writeBytes(path(), LayoutFixture);
        // An old modification time, so that any write shows even within the clock's step.
        const QDateTime old = QDateTime::currentDateTimeUtc().addDays(-3);
        {
            QFile f(path());
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.setFileTime(old, QFileDevice::FileModificationTime));
        }
        const ino_t inode = inodeOf(path());
        IniFile ini(path());
        edit(ini);
        QVERIFY(ini.isDirty());
        QVERIFY(ini.flush());
        QVERIFY(!ini.isDirty());
        QCOMPARE(readBytes(path()), expected);
        // True for the two rows that end where they began. Inode and modification time must then
        // stay as they were, while in the one-byte row both must differ.
        const bool untouched = expected == LayoutFixture;
        QCOMPARE(inodeOf(path()) == inode, untouched);
        QCOMPARE(QFileInfo(path()).lastModified().toUTC() == old, untouched);
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList(QStringLiteral("SKVT.INI")));
    }

    void lineEnds()
    {
        // Starts with the UTF-8 byte order mark. It must not count as part of the first line, or
        // the [Settings] header would not be recognised, and it must still be there after the
        // commit.
        writeBytes(path(), "\xef\xbb\xbf[Settings]\r\nMods=1111\r\n; note\r\n");
        IniFile ini(path());
        QCOMPARE(ini.readString(QStringLiteral("Settings"), QStringLiteral("Mods"), QString()),
                 QStringLiteral("1111"));
        ini.writeString(QStringLiteral("Settings"), QStringLiteral("ShowSplash"), QStringLiteral("0"));
        QVERIFY(ini.flush());
        // The new key takes the file's CR LF and goes below the comment, since that is the last
        // line of the section that is not blank.
        QCOMPARE(readBytes(path()),
                 QByteArray("\xef\xbb\xbf[Settings]\r\nMods=1111\r\n; note\r\nShowSplash=0\r\n"));
    }

    void latin1FileStaysByteForByte()
    {
        // The byte e9 followed by a full stop is not valid UTF-8, nor are ff and fe, so the file
        // is read as Latin-1, in which each byte is one character.
        const QByteArray original = "[Recent Files]\nRecent1=c:\\caf\xe9.txt\n\xff\xfe junk\n";
        writeBytes(path(), original);
        IniFile ini(path());
        QCOMPARE(ini.readString(QStringLiteral("Recent Files"), QStringLiteral("Recent1"), QString()),
                 QStringLiteral("c:\\caf\u00e9.txt"));
        ini.writeString(QStringLiteral("Recent Files"), QStringLiteral("Recent2"), QStringLiteral("\u00fc.txt"));
        QVERIFY(ini.flush());
        // The added ü has a place in Latin-1, so it is stored as the single byte fc and the old
        // bytes, junk line included, are not converted.
        QCOMPARE(readBytes(path()), original + "Recent2=\xfc.txt\n");

        // A character beyond Latin-1 turns the file into UTF-8, losing none of them.
        ini.writeString(QStringLiteral("Recent Files"), QStringLiteral("Recent3"), QStringLiteral("\u20ac"));
        QVERIFY(ini.flush());
        IniFile again(path());
        QCOMPARE(again.readString(QStringLiteral("Recent Files"), QStringLiteral("Recent1"), QString()),
                 QStringLiteral("c:\\caf\u00e9.txt"));
        QCOMPARE(again.readString(QStringLiteral("Recent Files"), QStringLiteral("Recent3"), QString()),
                 QStringLiteral("\u20ac"));
    }

    // A commit keeps the bytes of what it did not change and the meaning of every value:
    // after it, each key reads back as it did before (or as written).
    void keepsBytesAndMeaning_data()
    {
        QTest::addColumn<QByteArray>("original");
        QTest::addColumn<QString>("key");   // in section A: written with value, unless empty
        QTest::addColumn<QString>("value");
        QTest::addColumn<QByteArray>("expected");

        // The file ends in the first byte of a two-byte sequence, which counts as invalid. It also
        // lacks a final line break: one is put in before the new key, and the new last line again
        // has none.
        QTest::newRow("ends inside a UTF-8 sequence")
            << QByteArray("[A]\nK=caf\xc3") << "N" << "1" << QByteArray("[A]\nK=caf\xc3\nN=1");
        QTest::newRow("ends inside a four-byte sequence")
            << QByteArray("[A]\nK=\xf0\x9f\x98\n") << "N" << "1"
            << QByteArray("[A]\nK=\xf0\x9f\x98\nN=1\n");
        // Read as Latin-1, K is "Ã©tÃ©". With the byte e9 gone the same bytes would be valid UTF-8
        // and would read as "été", so the commit writes the file as UTF-8: Ã becomes c3 83 and ©
        // becomes c2 a9.
        QTest::newRow("Latin-1 whose only invalid byte is overwritten")
            << QByteArray("[A]\nK=\xc3\xa9t\xc3\xa9\nBad=\xe9\n") << "Bad" << "x"
            << QByteArray("[A]\nK=\xc3\x83\xc2\xa9t\xc3\x83\xc2\xa9\nBad=x\n");
        // The byte e9 stays, so the file still reads as Latin-1 afterwards. K keeps its bytes, and
        // ü is added as the single byte fc.
        QTest::newRow("Latin-1 that stays invalid UTF-8")
            << QByteArray("[A]\nK=\xc3\xa9t\xc3\xa9\nBad=\xe9\n") << "N" << "\u00fc"
            << QByteArray("[A]\nK=\xc3\xa9t\xc3\xa9\nBad=\xe9\nN=\xfc\n");
        // The rewritten line keeps its own LF although the lines around it end in CR LF.
        QTest::newRow("mixed line ends, a value changed")
            << QByteArray("[A]\r\nK=1\nL=2\r\n\n") << "K" << "3"
            << QByteArray("[A]\r\nK=3\nL=2\r\n\n");
        QTest::newRow("mixed line ends, a key added")
            << QByteArray("[A]\nK=1\r\nL=2\n") << "M" << "4"
            << QByteArray("[A]\nK=1\r\nL=2\nM=4\n");
        // Only the last CR belongs to the line end, so the value is "v" followed by a CR, and it
        // must not lose that CR.
        QTest::newRow("value ending in CR in a CR LF file")
            << QByteArray("[A]\r\nK=v\r\r\n") << "N" << "1" << QByteArray("[A]\r\nK=v\r\r\nN=1\r\n");
        // With a plain LF the line would end in CR LF and read back as "v". The extra CR keeps the
        // one in the value apart from the line end.
        QTest::newRow("value ending in CR written to a LF file")
            << QByteArray("[A]\nK=1\n") << "K" << "v\r" << QByteArray("[A]\nK=v\r\r\n");
        QTest::newRow("CR inside a value")
            << QByteArray("[A]\nK=a\rb\n") << "N" << "1" << QByteArray("[A]\nK=a\rb\nN=1\n");
        // While nothing follows, the CR is part of the value. Once a line is added below, a single
        // LF would turn it into half of a line end, so this line is closed with CR LF.
        QTest::newRow("CR at the very end, no final line break")
            << QByteArray("[A]\nK=v\r") << "N" << "1" << QByteArray("[A]\nK=v\r\r\nN=1");
    }
    void keepsBytesAndMeaning()
    {
        QFETCH(QByteArray, original);
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(QByteArray, expected);
        writeBytes(path(), original);
        const QString section = QStringLiteral("A");
        QHash<QString, QString> before;
        {
            IniFile ini(path());
            // Remembers the values as they were read before the edit, in full length, as the
            // measure for the file read afterwards.
            for (const QString &k : ini.sectionKeys(section))
                before.insert(k, ini.readRaw(section, k, QString()));
            ini.writeString(section, key, value);
            // Replaces the remembered value when the key existed, as for K and Bad, and otherwise
            // adds the new key, so the size also gives the number of keys to expect.
            before.insert(key, value);
            QVERIFY(ini.flush());
        }
        QCOMPARE(readBytes(path()), expected);
        const IniFile again(path());
        // Together with the loop below, equal sizes show that no key was lost and none appeared.
        QCOMPARE(again.sectionKeys(section).size(), before.size());
        for (auto it = before.cbegin(); it != before.cend(); ++it)
            QCOMPARE(again.readRaw(section, it.key(), QStringLiteral("(missing)")), it.value());
    }

    // Whatever the file holds, it loads, reads answer, and a write keeps its bytes.
    void malformedInput_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QByteArray all;
        // The conversion to char keeps the low eight bits, so this puts the 256 byte values in a
        // row four times, line feeds and zero bytes included.
        for (int i = 0; i < 4 * 256; ++i)
            all += char(i);
        QTest::newRow("every byte value") << all;
        static const char zeros[] = "[Set\0tings]\nMo\0ds=1\0 1\n\0\0\0\n";
        // The length is passed along because a plain C string would end at the first zero byte,
        // after "[Set". The subtraction leaves out only the terminating zero.
        QTest::newRow("zero bytes") << QByteArray(zeros, sizeof zeros - 1);
        QTest::newRow("very long line")
            << "[Settings]\nMods=" + QByteArray(4 * 1024 * 1024, 'x') + "\n";
        QTest::newRow("very long name") << "[" + QByteArray(1024 * 1024, 's') + "]\n";
        QTest::newRow("no final line break") << QByteArray("[Settings]\nMods=1111");
        QTest::newRow("lone bracket") << QByteArray("[\n]\n[]\n[[]]\n[a]b\n");
        QTest::newRow("key without name") << QByteArray("[Settings]\n=1\n  =2\n==\n");
        QTest::newRow("invalid UTF-8") << QByteArray("[Settings]\nMods=\xc3\x28\xa0\xa1\n");
        QTest::newRow("CR only") << QByteArray("[Settings]\rMods=0\r");
        QTest::newRow("empty") << QByteArray();
    }
    void malformedInput()
    {
        QFETCH(QByteArray, bytes);
        writeBytes(path(), bytes);
        IniFile ini(path());
        // The results are ignored on purpose, since they differ from row to row. What counts is
        // that the calls return.
        ini.readString(QStringLiteral("Settings"), QStringLiteral("Mods"), QString());
        ini.readInteger(QStringLiteral("Settings"), QStringLiteral("Mods"), 0);
        ini.sectionKeys(QStringLiteral("Settings"));
        ini.writeString(QStringLiteral("Check"), QStringLiteral("Key"), QStringLiteral("value"));
        QVERIFY(ini.flush());

        const QByteArray after = readBytes(path());
        // The new section may only come after the original bytes. A line break in between is
        // allowed, as needed when the file does not end in one.
        QVERIFY2(after.startsWith(bytes), "the file's own bytes changed");
        IniFile again(path());
        QCOMPARE(again.readString(QStringLiteral("check"), QStringLiteral("KEY"), QString()),
                 QStringLiteral("value"));
    }

    void missingFileIsEmpty()
    {
        // Not even the folder exists. That must look like an empty file, and as nothing is written
        // here, nothing has to be created.
        IniFile ini(m_dir->filePath(QStringLiteral("nothing/SKVT.INI")));
        QVERIFY(!ini.sectionExists(QStringLiteral("Settings")));
        QCOMPARE(ini.readInteger(QStringLiteral("Settings"), QStringLiteral("Mods"), 5), 5);
    }

    void commitsWhenBackInTheEventLoop()
    {
        writeBytes(path(), "[Settings]\nMods=1111\n");
        IniFile ini(path());
        // Fifty writes in one go should leave the commit waiting, not write the file fifty times.
        for (int i = 1; i <= 50; ++i)
            ini.writeInteger(QStringLiteral("History"), QString::number(i), i);
        // Nothing is on disk while the event is being handled...
        QVERIFY(ini.isDirty());
        QCOMPARE(readBytes(path()), QByteArray("[Settings]\nMods=1111\n"));
        // ...and everything is once control is back in the event loop.
        QCoreApplication::processEvents();
        QVERIFY(!ini.isDirty());
        // A second object reads the file afresh, so the values come from the disk and not from the
        // memory of the first.
        IniFile disk(path());
        QCOMPARE(disk.sectionKeys(QStringLiteral("History")).size(), 50);
        QCOMPARE(disk.readInteger(QStringLiteral("History"), QStringLiteral("50"), 0), 50);
    }

    void commitsAtExit()
    {
        {
            IniFile ini(path());
            ini.writeString(QStringLiteral("Settings"), QStringLiteral("Mods"), QStringLiteral("1"));
        } // no event loop ran: the destructor commits
        QCOMPARE(readBytes(path()), QByteArray("[Settings]\nMods=1\n"));

        IniFile ini(path());
        ini.writeString(QStringLiteral("Settings"), QStringLiteral("Mods"), QStringLiteral("2"));
        // Emits the signal without ending the application. A direct connection runs the receivers
        // before the call returns, so the commit has to be done by the next line.
        QVERIFY(QMetaObject::invokeMethod(QCoreApplication::instance(), "aboutToQuit",
                                          Qt::DirectConnection));
        QVERIFY(!ini.isDirty());
        QCOMPARE(readBytes(path()), QByteArray("[Settings]\nMods=2\n"));
    }

    void failedCommitIsReportedOnce()
    {
        // A folder where the file should be: no commit can replace it, not even as root.
        QVERIFY(QDir().mkpath(path()));
        IniFile ini(path());
        // Has to be connected before the first failure. It also makes the object have a listener,
        // so the message goes to the signal and not to a dialog.
        QSignalSpy failed(&ini, &IniFile::writeFailed);
        ini.writeString(QStringLiteral("Settings"), QStringLiteral("Mods"), QStringLiteral("0111"));
        QCoreApplication::processEvents();
        QCOMPARE(failed.count(), 1);
        const QString message = failed.at(0).at(0).toString();
        QVERIFY2(message.contains(path()), qPrintable(message));
        QVERIFY2(message.startsWith(QStringLiteral("The settings could not be saved.")), qPrintable(message));
        QCOMPARE(ini.lastError(), message);

        // Later failures stay quiet, and the values are kept in memory.
        ini.writeString(QStringLiteral("Settings"), QStringLiteral("ShowSplash"), QStringLiteral("0"));
        QCoreApplication::processEvents();
        // A failed flush returns false each time, even while the signal stays silent.
        QVERIFY(!ini.flush());
        QCOMPARE(failed.count(), 1);
        QCOMPARE(ini.readString(QStringLiteral("Settings"), QStringLiteral("Mods"), QString()),
                 QStringLiteral("0111"));

        // Once the way is clear, the next commit writes everything kept.
        QVERIFY(QDir().rmdir(path()));
        QVERIFY(ini.flush());
        QVERIFY(ini.lastError().isEmpty());
        QCOMPARE(readBytes(path()), QByteArray("[Settings]\nMods=0111\nShowSplash=0\n"));

        // A new run of failures is reported again.
        QVERIFY(QFile::remove(path()));
        QVERIFY(QDir().mkpath(path()));
        ini.writeString(QStringLiteral("Settings"), QStringLiteral("Mods"), QStringLiteral("1"));
        QVERIFY(!ini.flush());
        QCOMPARE(failed.count(), 2);
    }

    // A settings file that exists but cannot be read must not be replaced by the few
    // values written since: the settings it holds would be lost.
    void unreadableFileIsNeverReplaced()
    {
        // Permission bits do not keep root from reading, so the situation could not be set up.
        if (::geteuid() == 0)
            QSKIP("root reads every file");
        writeBytes(path(), "[Settings]\nMods=1111\n");
        // Leaves the owner only the right to write, and this has to happen before the IniFile is
        // created, or the load would succeed.
        QVERIFY(::chmod(QFile::encodeName(path()).constData(), 0200) == 0);
        IniFile ini(path());
        QSignalSpy failed(&ini, &IniFile::writeFailed);
        ini.writeString(QStringLiteral("Settings"), QStringLiteral("ShowSplash"), QStringLiteral("0"));
        QVERIFY(!ini.flush());
        QCOMPARE(failed.count(), 1);
        QVERIFY2(ini.lastError().contains(QStringLiteral("Cannot read ") + path()), qPrintable(ini.lastError()));
        QVERIFY(ini.isDirty());
        // Needed for the check itself: readBytes would return an empty array for a file it cannot
        // open.
        QVERIFY(::chmod(QFile::encodeName(path()).constData(), 0600) == 0);
        QCOMPARE(readBytes(path()), QByteArray("[Settings]\nMods=1111\n"));

        // Once the file is gone, the values kept are written.
        QVERIFY(QFile::remove(path()));
        QVERIFY(ini.flush());
        // Mods is missing because it could never be loaded; the object knew only the value written
        // through it.
        QCOMPARE(readBytes(path()), QByteArray("[Settings]\nShowSplash=0\n"));
    }

    void failureWithoutListenerShowsMessage()
    {
        // Catches the dialogs that the code under test would show. It is declared outside the
        // block, so it outlives the IniFile and is still there when the destructor tries to commit
        // once more.
        TestServices services;
        QVERIFY(QDir().mkpath(path()));
        {
            IniFile ini(path());
            ini.writeString(QStringLiteral("Settings"), QStringLiteral("Mods"), QStringLiteral("0"));
            QVERIFY(!ini.flush());
            QVERIFY(!ini.flush());
        }
        // Counted after the destructor, so two failed calls of flush and the attempt at the end
        // together may show one message only.
        QCOMPARE(services.dialogs.asked.size(), 1);
        QCOMPARE(services.dialogs.asked.at(0).type, MsgType::Error);
        QVERIFY(services.dialogs.asked.at(0).text.contains(path()));
    }

    // A process killed in the middle of its bursts of writes leaves the file as it was
    // before a burst or as it is after one, never anything in between.
    void survivesKillMidBurst()
    {
        // Six unknown characters follow the name. The leading dot makes these files hidden, so the
        // searches below need QDir::Hidden.
        const QString leftoverPattern = QStringLiteral(".SKVT.INI.??????");
        const int keys = 200;
        writeBytes(path(), "; kept across every commit\n[Burst]\nGeneration=0\n[Other]\nKeep=me\n");
        int lastGeneration = 0;
        for (int round = 0; round < 60; ++round) {
            QProcess writer;
            writer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            writer.start(QStringLiteral(SKVT_INIWRITER), {path(), QString::number(keys)});
            QVERIFY2(writer.waitForStarted(), qPrintable(writer.errorString()));
            QVERIFY(writer.waitForReadyRead(10000));
            // Moves the kill to another moment in each round: 0, 7, 14, 21, 5 milliseconds and so
            // on. As 7 and 23 have no common factor, 23 rounds go through each delay from 0 to 22.
            QTest::qSleep((round * 7) % 23);
            writer.kill();
            QVERIFY(writer.waitForFinished(10000));
            // A killed process counts as crashed. A normal exit would mean that the writer stopped
            // by itself and the round tested nothing.
            QCOMPARE(writer.exitStatus(), QProcess::CrashExit);

            // The last generation the writer saw on disk.
            int committed = -1;
            const QList<QByteArray> lines = writer.readAllStandardOutput().split('\n');
            for (const QByteArray &line : lines) {
                const QList<QByteArray> words = line.split(' ');
                // Lines of two words carry a generation as the second one, and the last such line
                // wins. Without one the value stays at -1 and the next check fails.
                if (words.size() == 2)
                    committed = words.at(1).toInt();
            }
            QVERIFY(committed >= lastGeneration);

            IniFile ini(path());
            const int generation = ini.readInteger(QStringLiteral("Burst"), QStringLiteral("Generation"), -1);
            // The kill can fall between a commit and the report of it, so the file may be one
            // ahead: after a report of 7 it holds 7 or 8.
            QVERIFY2(generation == committed || generation == committed + 1,
                     qPrintable(QStringLiteral("round %1: file at %2, writer had seen %3")
                                    .arg(round).arg(generation).arg(committed)));
            const QString prefix = QString::number(generation) + QLatin1Char(':');
            // Generation 0 is the starting file, which has no such keys yet, so there is nothing
            // to compare.
            for (int k = 0; k < (generation > 0 ? keys : 0); ++k) {
                const QString v = ini.readRaw(QStringLiteral("Burst"), QStringLiteral("Key%1").arg(k), QString());
                // In generation 12 each value must begin with "12:" and have 303 characters.
                // Another prefix would show a mixture of two generations, a shorter value a torn
                // write. It is longer than 255, which is why readRaw is used.
                QVERIFY2(v.startsWith(prefix) && v.size() == prefix.size() + 300,
                         qPrintable(QStringLiteral("round %1, key %2 is '%3'").arg(round).arg(k).arg(v.left(20))));
            }
            QCOMPARE(ini.readString(QStringLiteral("Other"), QStringLiteral("Keep"), QString()),
                     QStringLiteral("me"));
            QVERIFY(readBytes(path()).startsWith("; kept across every commit\n[Burst]\n"));
            // The next round must not report less than this, or a commit that was already on disk
            // would have been lost.
            lastGeneration = generation;
        }
        QVERIFY2(lastGeneration > 0, "the writer never committed");

        // What the killed writers left behind goes at the next start's clean-up; aged, as
        // a start finds them.
        const QDir dir(m_dir->path());
        for (const QString &name : dir.entryList({leftoverPattern}, QDir::Files | QDir::Hidden)) {
            QFile f(dir.filePath(name));
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.setFileTime(QDateTime::currentDateTime().addSecs(-60),
                                  QFileDevice::FileModificationTime));
        }
        removeAbandonedTemporaries(path());
        QCOMPARE(dir.entryList({leftoverPattern}, QDir::Files | QDir::Hidden), QStringList());
        // The clean-up must take the leftovers only and leave the settings file itself in place.
        QCOMPARE(dir.entryList(QDir::Files | QDir::Hidden), QStringList(QStringLiteral("SKVT.INI")));
    }
};

// Provides the application object, without which the event loop tests and the aboutToQuit call
// would have nothing to work on. The moc output is included below because the Q_OBJECT class is
// defined in a source file.
QTEST_MAIN(TestIniFile)
#include "tst_inifile.moc"
