/*
 * Table-driven checks of helpers for strings, numbers, environment variables, sounds and files.
 * Where a slot has a partner ending in _data, Qt Test runs that one first to build the table, then
 * runs the slot once per row, and QFETCH reads the columns. The environment cases change the
 * variables of the running process, so comspec holds an EnvironmentAside whose destructor undoes
 * its changes. The file case works in a temporary folder, and beep reads back what TestServices
 * recorded.
 */
#include "platform/testing/testservices.h"
#include "common/utils.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cstdlib>
#include <unistd.h>
#include <utility>

// Sets aside every environment variable whose name is one of the given names in any
// letter case, and puts them back as they were when it goes.
class EnvironmentAside {
public:
    // The names must be passed in upper case, because an entry's name is converted to upper case
    // before it is looked up in the list.
    explicit EnvironmentAside(const QList<QByteArray> &names)
        : m_names(names)
    {
        // Matches are only collected here and unset in a second loop, since removing a variable
        // can move the entries of environ while they are being walked.
        for (char **entry = environ; entry && *entry; ++entry) {
            const QByteArray e(*entry);
            const qsizetype eq = e.indexOf('=');
            // Requiring eq > 0 skips entries without '=' or without a name. "ComSpec=a=b" is
            // looked up as COMSPEC but saved as ComSpec with the value "a=b", so its spelling and
            // later equals signs survive.
            if (eq > 0 && names.contains(e.left(eq).toUpper()))
                m_saved.append({e.left(eq), e.mid(eq + 1)});
        }
        for (const auto &[name, value] : std::as_const(m_saved))
            qunsetenv(name.constData());
    }
    // Runs in two stages: first it removes matching variables set in the meantime, then it writes
    // back the saved ones. Without the first stage a "ComSpec" set by a test would remain beside a
    // restored "COMSPEC".
    ~EnvironmentAside()
    {
        // The names are copied out before anything is unset, for the same reason as in the
        // constructor.
        QList<QByteArray> names;
        for (char **entry = environ; entry && *entry; ++entry) {
            const QByteArray e(*entry);
            const qsizetype eq = e.indexOf('=');
            if (eq > 0)
                names.append(e.left(eq));
        }
        for (const QByteArray &name : std::as_const(names))
            if (m_names.contains(name.toUpper()))
                qunsetenv(name.constData());
        for (const auto &[name, value] : std::as_const(m_saved))
            qputenv(name.constData(), value);
    }
    // A copy would restore the same variables a second time, at the end of its own life.
    EnvironmentAside(const EnvironmentAside &) = delete;
    EnvironmentAside &operator=(const EnvironmentAside &) = delete;

private:
    QList<QByteArray> m_names;
    // Name in its original spelling, and value; one name can appear in several spellings.
    QList<std::pair<QByteArray, QByteArray>> m_saved;
};

class TestUtils : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void titleFromFileName_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("expected");
        // The folders go first, then the four characters ".EXE"; of "NOTEPAD" the first letter
        // stays upper case and the rest becomes lower case.
        QTest::newRow("program with extension") << QStringLiteral("/usr/WINDOWS/NOTEPAD.EXE") << QStringLiteral("Notepad");
        QTest::newRow("no extension") << QStringLiteral("README") << QStringLiteral("Readme");
        // An extension is cut only when its dot is the fourth character from the end. Here it is
        // the second, so ".C" stays and is merely lowered.
        QTest::newRow("one-letter extension kept") << QStringLiteral("FILE.C") << QStringLiteral("File.c");
        QTest::newRow("dot not fourth from the end") << QStringLiteral("/apps/MY.PROG") << QStringLiteral("My.prog");
        // Only the T is an ASCII letter, so it alone is lowered; the second É keeps its case
        // although it is not the first letter.
        QTest::newRow("only ASCII changes case") << QStringLiteral("/x/ÉTÉ.TXT") << QStringLiteral("ÉtÉ");
        QTest::newRow("folder names dropped") << QStringLiteral("/a.b/c.d/x.txt") << QStringLiteral("X");
        // The dot is fourth from the end here too, but cutting would leave no title, so the name
        // stays whole.
        QTest::newRow("nothing but an extension") << QStringLiteral("/tmp/.txt") << QStringLiteral(".txt");
        QTest::newRow("short name starting with a dot") << QStringLiteral(".ab") << QStringLiteral(".ab");
        QTest::newRow("path ending in a separator") << QStringLiteral("/home/user/") << QString();
        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("root") << QStringLiteral("/") << QString();
    }
    void titleFromFileName()
    {
        QFETCH(QString, path);
        QFETCH(QString, expected);
        QCOMPARE(TitleFromFileName(path), expected);
    }

    void splitLines_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("lines");
        // CR LF counts as a single break; a lone LF or a lone CR is a break too.
        QTest::newRow("every kind of break") << QStringLiteral("a\r\nb\nc\rd") << QStringList{"a", "b", "c", "d"};
        // A break ends a line instead of opening another, so no empty string follows "a".
        QTest::newRow("break at the end adds no line") << QStringLiteral("a\r\n") << QStringList{"a"};
        QTest::newRow("LF CR is two breaks") << QStringLiteral("a\n\rb") << QStringList{"a", "", "b"};
        QTest::newRow("empty lines kept") << QStringLiteral("\n\nx") << QStringList{"", "", "x"};
        QTest::newRow("empty") << QString() << QStringList();
        QTest::newRow("long line whole") << QString(300, u'x') << QStringList{QString(300, u'x')};
    }
    void splitLines()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, lines);
        QCOMPARE(SplitLines(text), lines);
    }

    void pCharOfOwnsItsCopy()
    {
        // Each copy stays valid however many more are made.
        QList<QByteArray> copies;
        // The number makes each text different, so copies sharing one buffer would show up as
        // repeated texts.
        for (int i = 0; i < 20; ++i)
            copies.append(PCharOf(QStringLiteral("text %1 é").arg(i)));
        // Reading starts only after the twentieth copy exists; checking inside the first loop
        // would miss a copy overwritten later.
        for (int i = 0; i < 20; ++i) {
            QCOMPARE(QString::fromLocal8Bit(copies.at(i).constData()), QStringLiteral("text %1 é").arg(i));
            // The terminator lies one past the last counted byte, where C functions look for it.
            QCOMPARE(copies.at(i).constData()[copies.at(i).size()], '\0');
        }
    }

    void trims_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("both");
        QTest::addColumn<QString>("leading");
        QTest::newRow("empty") << QString() << QString() << QString();
        // Trimming from the front stops at the last character, even when that is a blank: three
        // spaces become one.
        QTest::newRow("three blanks keep one") << QStringLiteral("   ") << QStringLiteral(" ") << QStringLiteral(" ");
        QTest::newRow("blanks only keep the last") << QStringLiteral(" \t\n") << QStringLiteral("\n") << QStringLiteral("\n");
        QTest::newRow("blank, a, blank") << QStringLiteral(" a ") << QStringLiteral("a") << QStringLiteral("a ");
        // The literal is in two pieces because 'a' is a hex digit and would otherwise join the
        // \x1f escape. Codes 0x01 and 0x1f are trimmed, while 0x7f lies above 32 and stops the
        // trimming at the end.
        QTest::newRow("control characters are blanks")
            << QStringLiteral("\x01\x1f" "a b\x7f \x20") << QStringLiteral("a b\x7f") << QStringLiteral("a b\x7f  ");
        QTest::newRow("inner blanks stay") << QStringLiteral("  a  b  ") << QStringLiteral("a  b") << QStringLiteral("a  b  ");
        QTest::newRow("single character") << QStringLiteral("x") << QStringLiteral("x") << QStringLiteral("x");
        QTest::newRow("no-break space is no blank") << QStringLiteral("\u00a0a") << QStringLiteral("\u00a0a") << QStringLiteral("\u00a0a");
    }
    void trims()
    {
        QFETCH(QString, text);
        QFETCH(QString, both);
        QFETCH(QString, leading);
        QCOMPARE(TrimBlanks(text), both);
        QCOMPARE(TrimLeadingBlanks(text), leading);
    }

    void isBlank()
    {
        // Goes through the whole Latin-1 range, so the edge between 32 and 33 and the no-break
        // space at 0xa0 are both covered.
        for (int c = 0; c <= 0xff; ++c)
            QCOMPARE(IsBlank(QChar(c)), c <= 32);
    }

    void asciiCase_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("upper");
        QTest::addColumn<QString>("lower");
        QTest::newRow("letters") << QStringLiteral("Calc.Exe") << QStringLiteral("CALC.EXE") << QStringLiteral("calc.exe");
        // '@', '[', '`' and '{' are the direct neighbours of A, Z, a and z in ASCII, so a range
        // that is off by one would change one of them.
        QTest::newRow("other characters unchanged")
            << QStringLiteral("äÄ ßé 1_[`{@") << QStringLiteral("äÄ ßé 1_[`{@") << QStringLiteral("äÄ ßé 1_[`{@");
        QTest::newRow("empty") << QString() << QString() << QString();
    }
    void asciiCase()
    {
        QFETCH(QString, text);
        QFETCH(QString, upper);
        QFETCH(QString, lower);
        QCOMPARE(UpperCaseAscii(text), upper);
        QCOMPARE(LowerCaseAscii(text), lower);
    }

    void separators_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("added");
        QTest::addColumn<QString>("removed");
        // Adding to empty text gives "/", which is the root and no longer a relative path; a
        // caller must expect that.
        QTest::newRow("empty") << QString() << QStringLiteral("/") << QString();
        QTest::newRow("folder") << QStringLiteral("/usr/dos") << QStringLiteral("/usr/dos/") << QStringLiteral("/usr/dos");
        QTest::newRow("folder with separator") << QStringLiteral("/usr/dos/") << QStringLiteral("/usr/dos/") << QStringLiteral("/usr/dos");
        // The root's only separator is part of its name and is not removed; without it the path
        // would be empty.
        QTest::newRow("root") << QStringLiteral("/") << QStringLiteral("/") << QStringLiteral("/");
        QTest::newRow("only one removed") << QStringLiteral("/a//") << QStringLiteral("/a//") << QStringLiteral("/a/");
        QTest::newRow("relative") << QStringLiteral("docs") << QStringLiteral("docs/") << QStringLiteral("docs");
        QTest::newRow("long path is not cut")
            << QString(300, QLatin1Char('d')) << QString(300, QLatin1Char('d')) + QLatin1Char('/')
            << QString(300, QLatin1Char('d'));
    }
    void separators()
    {
        QFETCH(QString, text);
        QFETCH(QString, added);
        QFETCH(QString, removed);
        QCOMPARE(AddBackslash(text), added);
        QCOMPARE(RemoveBackslash(text), removed);
    }

    void formatThousands_data()
    {
        QTest::addColumn<qint64>("value");
        QTest::addColumn<QString>("expected");
        // The casts matter: Qt Test checks that the streamed type is the column's type, and a
        // plain 0 would be an int.
        QTest::newRow("0") << qint64(0) << QStringLiteral("0");
        QTest::newRow("999") << qint64(999) << QStringLiteral("999");
        // The first value with a comma; 999 just above must have none.
        QTest::newRow("1000") << qint64(1000) << QStringLiteral("1,000");
        QTest::newRow("1234") << qint64(1234) << QStringLiteral("1,234");
        QTest::newRow("123456") << qint64(123456) << QStringLiteral("123,456");
        QTest::newRow("largest 32-bit") << qint64(2147483647) << QStringLiteral("2,147,483,647");
        QTest::newRow("beyond 32 bits") << qint64(8589934592) << QStringLiteral("8,589,934,592");
        QTest::newRow("negative") << qint64(-1234567) << QStringLiteral("-1,234,567");
        // This value has no positive counterpart in qint64, so a method that negates first and
        // then formats would overflow.
        QTest::newRow("smallest") << std::numeric_limits<qint64>::min()
                                  << QStringLiteral("-9,223,372,036,854,775,808");
    }
    void formatThousands()
    {
        QFETCH(qint64, value);
        QFETCH(QString, expected);
        QCOMPARE(FormatThousands(value), expected);
    }

    void parseDecimal_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("skipBlanks");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<int>("value");
        QTest::newRow("digits") << QStringLiteral("1234") << false << true << 1234;
        QTest::newRow("signs") << QStringLiteral("-17") << false << true << -17;
        QTest::newRow("plus") << QStringLiteral("+5") << false << true << 5;
        QTest::newRow("largest") << QStringLiteral("2147483647") << false << true << 2147483647;
        // The magnitude is one more than the largest positive int, so the limit depends on the
        // sign: 2147483648 is refused without the minus.
        QTest::newRow("smallest") << QStringLiteral("-2147483648") << false << true
                                  << std::numeric_limits<int>::min();
        QTest::newRow("beyond 32 bits") << QStringLiteral("2147483648") << false << false << 0;
        QTest::newRow("far beyond") << QStringLiteral("99999999999999999999") << false << false << 0;
        QTest::newRow("empty") << QString() << false << false << 0;
        QTest::newRow("sign only") << QStringLiteral("-") << false << false << 0;
        // skipBlanks applies to the front only; a blank after the digits still makes the text
        // invalid.
        QTest::newRow("trailing blank") << QStringLiteral("12 ") << true << false << 0;
        QTest::newRow("letters") << QStringLiteral("12a") << false << false << 0;
        QTest::newRow("leading blank refused") << QStringLiteral(" 12") << false << false << 0;
        QTest::newRow("leading blanks skipped") << QStringLiteral("  12") << true << true << 12;
        QTest::newRow("blanks only") << QStringLiteral("   ") << true << false << 0;
    }
    void parseDecimal()
    {
        QFETCH(QString, text);
        QFETCH(bool, skipBlanks);
        QFETCH(bool, valid);
        QFETCH(int, value);
        const std::optional<int> got = ParseDecimal(text, skipBlanks);
        QCOMPARE(got.has_value(), valid);
        // An empty optional must not be dereferenced. The 0 in the invalid rows is only filler and
        // is not compared.
        if (valid)
            QCOMPARE(*got, value);
    }

    void environment_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        // Only the first '=' of an entry separates name and value, and the blanks around the value
        // belong to it.
        QTest::newRow("as set") << QStringLiteral("SKVT_TEST_VAR") << QStringLiteral(" value=with=equals ");
        QTest::newRow("any case") << QStringLiteral("skvt_Test_var") << QStringLiteral(" value=with=equals ");
        // A null QString equals an empty one in this comparison, so the row does not tell an
        // absent variable from one set to nothing.
        QTest::newRow("absent") << QStringLiteral("SKVT_NOT_SET") << QString();
        QTest::newRow("prefix is not a match") << QStringLiteral("SKVT_TEST") << QString();
        QTest::newRow("empty name") << QString() << QString();
    }
    void environment()
    {
        QFETCH(QString, name);
        QFETCH(QString, expected);
        // Set again for each row, so a row can be run alone. Both changes stay in the process
        // after the slot ends.
        qputenv("SKVT_TEST_VAR", " value=with=equals ");
        qunsetenv("SKVT_NOT_SET");
        QCOMPARE(GetEnvVar(name), expected);
    }

    // COMSPEC when it is set, else the desktop's terminal emulator. Nothing of the machine
    // counts: the variables in any letter case are set aside, and PATH holds only the
    // fake terminals of the case.
    void comspec_data()
    {
        QTest::addColumn<QByteArray>("comspec");  // null: unset
        QTest::addColumn<QByteArray>("terminal"); // null: unset
        QTest::addColumn<QStringList>("onPath");  // fake terminals in PATH
        QTest::addColumn<QString>("expected");    // %BIN% stands for the PATH folder
        const QStringList both{QStringLiteral("x-terminal-emulator"), QStringLiteral("xterm")};
        QTest::newRow("COMSPEC set") << QByteArray("/bin/dash") << QByteArray("kitty") << both
                                     << QStringLiteral("/bin/dash");
        // The value comes back with its argument, not just the program name, and wins over the
        // terminals found in PATH.
        QTest::newRow("TERMINAL") << QByteArray() << QByteArray("kitty --single") << both
                                  << QStringLiteral("kitty --single");
        // QByteArray("") is empty but not null, so COMSPEC does get set here; an empty value falls
        // through just as an unset one does.
        QTest::newRow("empty COMSPEC") << QByteArray("") << QByteArray() << both
                                       << QStringLiteral("%BIN%/x-terminal-emulator");
        QTest::newRow("empty COMSPEC, TERMINAL set") << QByteArray("") << QByteArray("kitty") << both
                                                     << QStringLiteral("kitty");
        // Both terminals are in the folder, so this fixes their order: x-terminal-emulator before
        // xterm.
        QTest::newRow("x-terminal-emulator") << QByteArray() << QByteArray() << both
                                             << QStringLiteral("%BIN%/x-terminal-emulator");
        QTest::newRow("xterm") << QByteArray() << QByteArray("") << QStringList(QStringLiteral("xterm"))
                               << QStringLiteral("%BIN%/xterm");
        QTest::newRow("none") << QByteArray() << QByteArray() << QStringList() << QString();
    }
    void comspec()
    {
        QFETCH(QByteArray, comspec);
        QFETCH(QByteArray, terminal);
        QFETCH(QStringList, onPath);
        QFETCH(QString, expected);
        QTemporaryDir bin;
        QVERIFY(bin.isValid());
        for (const QString &name : onPath) {
            QFile f(bin.filePath(name));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("#!/bin/sh\nexit 0\n");
            f.close();
            // The owner's execute bit is needed for the fakes to pass as programs in a PATH search
            // that checks permissions.
            QVERIFY(f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        }
        // Must be created before the first qputenv below. Its destructor also runs when a failing
        // QCOMPARE leaves the function, so later cases get the real PATH back.
        const EnvironmentAside aside({"COMSPEC", "TERMINAL", "PATH"});
        // Replaces PATH instead of extending it, so a terminal installed on the machine cannot be
        // found.
        qputenv("PATH", QFile::encodeName(bin.path()));
        // Set as "ComSpec" but asked for as "comspec" below, so the case passes only if the lookup
        // ignores letter case.
        if (!comspec.isNull())
            qputenv("ComSpec", comspec);
        if (!terminal.isNull())
            qputenv("TERMINAL", terminal);
        const QString found = GetEnvVar(QStringLiteral("comspec"));
        // The temporary folder's name is known only now, so the table uses a placeholder for it.
        expected.replace(QLatin1String("%BIN%"), bin.path());
        QCOMPARE(found, expected);
    }

    void beep()
    {
        TestServices services;
        // Two calls must leave two entries: repeated beeps are not merged.
        Beep();
        Beep();
        QCOMPARE(services.sound.played, QList<SystemSound>({SystemSound::Beep, SystemSound::Beep}));
    }

    void fileSizeAndDate()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral(".hidden file"));
        {
            // The inner scope closes the file, which writes out buffered bytes, before its size
            // and time are looked at.
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(QByteArray(1234, 'x'));
        }
        const QDateTime stamp(QDate(2024, 2, 29), QTime(23, 59, 58));
        {
            QFile f(file);
            QVERIFY(f.open(QIODevice::ReadWrite));
            // The file time is set in a separate step after the writing, since a later write would
            // move it again. The extra 750 ms show that FileDateByName cuts to whole seconds:
            // 23:59:58.750 must come back as 23:59:58, where rounding would give 23:59:59.
            QVERIFY(f.setFileTime(stamp.addMSecs(750), QFileDevice::FileModificationTime));
        }
        QCOMPARE(FileSizeByName(file), qint64(1234));
        QCOMPARE(FileDateByName(file), stamp);
        // Relative names are taken from the current folder.
        const QString saved = QDir::currentPath();
        // The current folder belongs to the whole process, so it is put back right after the one
        // check that needs it.
        QVERIFY(QDir::setCurrent(dir.path()));
        QCOMPARE(FileSizeByName(QStringLiteral(".hidden file")), qint64(1234));
        QVERIFY(QDir::setCurrent(saved));

        QCOMPARE(FileSizeByName(dir.path()), qint64(0)); // a folder counts, with no size
        QVERIFY(!FileDateByName(dir.path()).isValid());  // but has no file date
        // -1 separates a missing file from an existing one of size 0.
        QCOMPARE(FileSizeByName(dir.filePath(QStringLiteral("missing"))), qint64(-1));
        QCOMPARE(FileSizeByName(QString()), qint64(-1));
        QVERIFY(!FileDateByName(dir.filePath(QStringLiteral("missing"))).isValid());
    }
};

QTEST_MAIN(TestUtils)
#include "tst_utils.moc"
