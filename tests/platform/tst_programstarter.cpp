/*
 * Runs DesktopProgramStarter for real inside a throwaway folder tree and checks what was actually
 * started. Before every test row, init() builds a fresh temporary root, fills it with copies of
 * one helper binary and points PATH at its bin folder. A started copy leaves its working
 * directory, name and arguments in the marker file, which starts() waits for and compares with the
 * row. The splitting and Windows name tables check the free functions directly, without starting
 * anything. PATH belongs to the whole process, so it is saved before the first test and put back
 * after the last.
 */
#include "platform/programstarter.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <unistd.h>

namespace {

// A legal file name, since it holds no slash, that is full of shell syntax. A shell that
// interpreted it would run touch and leave a file called canary, which is what nothingElseRan()
// looks for.
const char *const OddName = "odd name; $(touch canary) `touch canary` 'q' \"x\" & | > c";

// QFile::copy() refuses to overwrite, so an existing target is removed first. The result of the
// removal is ignored because a target that isn't there is the normal case.
bool makeProgram(const QString &path)
{
    QFile::remove(path);
    return QFile::copy(QStringLiteral(SKVT_MARKER), path)
        && QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                           | QFile::ReadGroup | QFile::ExeGroup);
}

// Returns false on a failed open or a short write. The file is closed before the permissions
// change, so the buffered bytes are on their way to disk by then.
bool makeFile(const QString &path, const QByteArray &bytes, bool executable = false)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        return false;
    f.close();
    return !executable
        || QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

} // namespace

class TestProgramStarter : public QObject {
    Q_OBJECT

private:
    // Null until the first init(). Assigning a new directory destroys the old one, and its files
    // go with it, so a marker left by one row can't satisfy the next.
    std::unique_ptr<QTemporaryDir> m_root;
    QByteArray m_savedPath;
    // Without a name this gives the root folder itself; otherwise a path below it, whether or not
    // that path exists.
    QString root(const QString &name = QString()) const
    {
        return name.isEmpty() ? m_root->path() : m_root->filePath(name);
    }
    QString work() const { return root(QStringLiteral("work")); }
    QString marker() const { return root(QStringLiteral("marker")); }

    // What the started program recorded: working directory, program name, arguments.
    QStringList startedAs()
    {
        QFile f(marker());
        if (!f.open(QIODevice::ReadOnly))
            return {};
        // Every field ends in a NUL, so splitting leaves one empty part at the end. For example,
        // "/w\0/b/tool\0-x\0" gives four parts, of which the last is dropped. Only that one goes,
        // so an empty final argument is kept.
        QStringList parts = QString::fromLocal8Bit(f.readAll()).split(QLatin1Char('\0'));
        if (!parts.isEmpty())
            parts.removeLast();
        // The program is cut down to its file name so that the tables can say "tool" whatever path
        // it was started through.
        if (parts.size() >= 2)
            parts[1] = QFileInfo(parts.at(1)).fileName();
        return parts;
    }

    bool nothingElseRan() const
    {
        QDirIterator it(root(), QDir::AllEntries | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext())
            if (it.next().endsWith(QLatin1String("/canary")))
                return false;
        // A program started without a working directory inherits the one of this test process,
        // which lies outside the temporary root and needs its own look. A canary file already
        // lying there makes the check fail too.
        return !QFile::exists(QDir::current().filePath(QStringLiteral("canary")));
    }

private Q_SLOTS:
    void initTestCase() { m_savedPath = qgetenv("PATH"); }
    void cleanupTestCase() { qputenv("PATH", m_savedPath); }

    // The fixture: a PATH with stand-ins for xdg-open and a calculator, all of them the
    // recording helper, and a working folder with programs and documents.
    void init()
    {
        m_root = std::make_unique<QTemporaryDir>();
        QVERIFY(m_root->isValid());
        QVERIFY(QDir(root()).mkpath(QStringLiteral("bin")));
        // Stays without programs: failures() uses it as a PATH on which xdg-open can't be found.
        QVERIFY(QDir(root()).mkpath(QStringLiteral("empty")));
        QVERIFY(QDir(root()).mkpath(QStringLiteral("work/sub dir")));
        QVERIFY(makeProgram(root(QStringLiteral("bin/xdg-open"))));
        QVERIFY(makeProgram(root(QStringLiteral("bin/tool"))));
        QVERIFY(makeProgram(root(QStringLiteral("bin/gnome-calculator"))));
        QVERIFY(makeProgram(root(QStringLiteral("work/local tool"))));
        QVERIFY(makeProgram(root(QStringLiteral("work/")) + QString::fromUtf8(OddName)));
        QVERIFY(makeFile(root(QStringLiteral("work/notes.txt")), "notes\n"));
        QVERIFY(makeFile(root(QStringLiteral("work/-n.txt")), "an option?\n"));
        // Has the execute bit but is plain text without a "#!" line, so the bit alone must not
        // make it count as a program.
        QVERIFY(makeFile(root(QStringLiteral("work/marked.txt")), "text with the execute bit\n", true));
        // PATH names this one folder only, so a lookup can't reach an xdg-open or calculator
        // installed on the machine. Started programs inherit this environment, including the
        // marker path set next.
        qputenv("PATH", QFile::encodeName(root(QStringLiteral("bin"))));
        qputenv("SKVT_MARKER_FILE", QFile::encodeName(marker()));
    }

    void splitsArguments_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("empty") << QString() << QStringList();
        QTest::newRow("blanks only") << QStringLiteral(" \t ") << QStringList();
        QTest::newRow("words") << QStringLiteral("a b  c") << QStringList({"a", "b", "c"});
        QTest::newRow("blanks at the ends") << QStringLiteral("  a\tb ") << QStringList({"a", "b"});
        QTest::newRow("quotes group") << QStringLiteral("\"a b\" c") << QStringList({"a b", "c"});
        // Quotes group blanks but don't end a word: x, "a b" and y join into the single argument
        // xa by.
        QTest::newRow("quotes inside a word") << QStringLiteral("x\"a b\"y") << QStringList({"xa by"});
        // An empty pair of quotes yields an empty argument, whereas a run of blanks yields none.
        QTest::newRow("empty quotes") << QStringLiteral("a \"\" b") << QStringList({"a", "", "b"});
        QTest::newRow("unclosed quote") << QStringLiteral("a \"b c") << QStringList({"a", "b c"});
        // A backslash escapes nothing: here the quote behind it opens a group.
        QTest::newRow("shell characters are plain")
            << QStringLiteral("$(rm -rf ~) ; `id` 'q r' \\\" *")
            << QStringList({"$(rm", "-rf", "~)", ";", "`id`", "'q", "r'", "\\ *"});
    }
    void splitsArguments()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, expected);
        QCOMPARE(splitArguments(text), expected);
    }

    void windowsNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("first");
        QTest::newRow("CALC.EXE") << QStringLiteral("CALC.EXE") << QStringLiteral("gnome-calculator");
        QTest::newRow("lower case") << QStringLiteral("calc.exe") << QStringLiteral("gnome-calculator");
        QTest::newRow("without .exe") << QStringLiteral("Calc") << QStringLiteral("gnome-calculator");
        QTest::newRow("WINFILE.EXE") << QStringLiteral("winfile.exe") << QStringLiteral("pcmanfm-qt");
        QTest::newRow("PROGMAN.EXE") << QStringLiteral("PROGMAN.EXE") << QStringLiteral("pcmanfm-qt");
        QTest::newRow("PBRUSH.EXE") << QStringLiteral("PBrush.Exe") << QStringLiteral("kolourpaint");
        QTest::newRow("another Windows program") << QStringLiteral("NOTEPAD.EXE") << QString();
        // The extension counts: CALC and CALC.EXE are known names, CALC.COM is not.
        QTest::newRow("other extension") << QStringLiteral("CALC.COM") << QString();
    }
    void windowsNames()
    {
        QFETCH(QString, name);
        QFETCH(QString, first);
        const QStringList found = windowsCounterparts(name);
        // Only the preferred candidate is compared. value(0) on an empty list returns a null
        // string, so a row with QString() expects no counterpart.
        QCOMPARE(found.value(0), first);
    }

    void starts_data()
    {
        QTest::addColumn<QString>("service");   // "shell" or "exec"
        QTest::addColumn<QString>("file");      // shell: the file; exec: the command line
        QTest::addColumn<QString>("parameters");
        QTest::addColumn<bool>("inWork");       // the working directory is work/
        QTest::addColumn<QStringList>("expected"); // program, arguments
        // Qt Test builds the table before init() creates the row's folder, so the real path isn't
        // known yet. starts() replaces the placeholder in both the file and the expected
        // arguments.
        const QString w = QStringLiteral("%WORK%");
        // Double quotes group, so "b c" is one argument, while single quotes are ordinary
        // characters and arrive as part of 'q'. The substitutions are merely split at their
        // blanks.
        QTest::newRow("absolute path, shell characters in the arguments")
            << "shell" << w + "/local tool" << "a \"b c\" d;e $(touch canary) `touch canary` 'q'" << false
            << QStringList({"local tool", "a", "b c", "d;e", "$(touch", "canary)", "`touch", "canary`", "'q'"});
        QTest::newRow("relative to the working directory")
            << "shell" << "local tool" << "" << true << QStringList({"local tool"});
        QTest::newRow("relative path with a folder")
            << "shell" << "./local tool" << "-x" << true << QStringList({"local tool", "-x"});
        QTest::newRow("on PATH") << "shell" << "tool" << "one  two" << false
                                 << QStringList({"tool", "one", "two"});
        QTest::newRow("odd name") << "shell" << QString::fromUtf8(OddName) << ";touch canary" << true
                                  << QStringList({QString::fromUtf8(OddName), ";touch", "canary"});
        QTest::newRow("Windows calculator") << "shell" << "CALC.EXE" << "" << false
                                            << QStringList({"gnome-calculator"});
        QTest::newRow("Windows name in lower case without .exe")
            << "shell" << "calc" << "x" << false << QStringList({"gnome-calculator", "x"});
        // A document goes to xdg-open as an absolute path, and the parameters are dropped:
        // "ignored" doesn't appear in the expected list.
        QTest::newRow("document") << "shell" << "notes.txt" << "ignored" << true
                                  << QStringList({"xdg-open", w + "/notes.txt"});
        QTest::newRow("folder") << "shell" << w + "/sub dir" << "" << false
                                << QStringList({"xdg-open", w + "/sub dir"});
        QTest::newRow("document with the execute bit")
            << "shell" << "marked.txt" << "" << true << QStringList({"xdg-open", w + "/marked.txt"});
        // The absolute path keeps the leading dash away from the start of the argument, where
        // xdg-open could take it for an option.
        QTest::newRow("document named like an option")
            << "shell" << "-n.txt" << "" << true << QStringList({"xdg-open", w + "/-n.txt"});
        // winExec() gets program and arguments in one string, so a program path with a blank has
        // to be quoted.
        QTest::newRow("exec, quoted program")
            << "exec" << "\"" + w + "/local tool\" one \"two three\"" << "" << false
            << QStringList({"local tool", "one", "two three"});
        QTest::newRow("exec, program on PATH")
            << "exec" << "tool ;touch canary|x" << "" << false
            << QStringList({"tool", ";touch", "canary|x"});
        QTest::newRow("exec, Windows name") << "exec" << "calc.exe" << "" << false
                                            << QStringList({"gnome-calculator"});
    }
    void starts()
    {
        QFETCH(QString, service);
        QFETCH(QString, file);
        QFETCH(QString, parameters);
        QFETCH(bool, inWork);
        QFETCH(QStringList, expected);
        file.replace(QLatin1String("%WORK%"), work());
        for (QString &e : expected)
            e.replace(QLatin1String("%WORK%"), work());

        DesktopProgramStarter starter;
        const int code = service == QLatin1String("shell")
            ? starter.shellExecute(file, parameters, inWork ? work() : QString(), swNormal)
            : starter.winExec(file, swNormal);
        QCOMPARE(code, StartedCode);
        // The started program runs on its own, so its marker may appear after the call has
        // returned. The wait polls for up to ten seconds.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(marker()), 10000);
        const QStringList started = startedAs();
        // Element 0 is the working directory; the program name and its arguments follow from
        // element 1, in the layout of the expected column.
        QCOMPARE(started.mid(1), expected);
        QCOMPARE(started.value(0), inWork ? work() : QDir::currentPath());
        QVERIFY(nothingElseRan());
    }

    void failures_data()
    {
        QTest::addColumn<QString>("service");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("path"); // folder that PATH names
        QTest::addColumn<int>("expected");
        QTest::newRow("missing absolute path") << "shell" << "/nonexistent/tool" << "bin" << 2;
        QTest::newRow("missing bare name") << "shell" << "no-such-program" << "bin" << 2;
        QTest::newRow("empty name") << "shell" << "" << "bin" << 2;
        // shellExecute() takes the whole string as the file name. Although "local tool" exists in
        // the working directory, "local tool --help" doesn't, and nothing is split off to try
        // again.
        QTest::newRow("name with blanks, not quoted")
            << "shell" << "local tool --help" << "bin" << 2;
        QTest::newRow("Windows program with no counterpart here") << "shell" << "PBRUSH.EXE" << "bin" << 2;
        QTest::newRow("Windows name with a folder is no Windows name")
            << "shell" << "./CALC.EXE" << "bin" << 2;
        // The document exists and only its opener is missing, which gives a different code from a
        // missing file.
        QTest::newRow("document without xdg-open") << "shell" << "notes.txt" << "empty" << 31;
        QTest::newRow("exec, empty") << "exec" << "   " << "bin" << 2;
        QTest::newRow("exec, missing") << "exec" << "no-such-program arg" << "bin" << 2;
    }
    void failures()
    {
        QFETCH(QString, service);
        QFETCH(QString, file);
        QFETCH(QString, path);
        QFETCH(int, expected);
        // Replaces the PATH set by init(), which sets it again before the next row.
        qputenv("PATH", QFile::encodeName(root(path)));
        DesktopProgramStarter starter;
        const int code = service == QLatin1String("shell")
            ? starter.shellExecute(file, QString(), work(), swNormal)
            : starter.winExec(file, swNormal);
        QCOMPARE(code, expected);
        QVERIFY(!QFile::exists(marker()));
    }

    void unreadableDocumentIsDenied()
    {
        // Permission bits don't stop root from reading, so the denial can't be provoked under that
        // account.
        if (::geteuid() == 0)
            QSKIP("root reads every file");
        const QString doc = root(QStringLiteral("work/secret.txt"));
        QVERIFY(makeFile(doc, "x"));
        // The file exists but its owner may only write it, which sets this result apart from the 2
        // for a missing file.
        QVERIFY(QFile::setPermissions(doc, QFile::WriteOwner));
        DesktopProgramStarter starter;
        QCOMPARE(starter.shellExecute(doc, QString(), QString(), swNormal), 5);
    }
};

QTEST_MAIN(TestProgramStarter)
#include "tst_programstarter.moc"
