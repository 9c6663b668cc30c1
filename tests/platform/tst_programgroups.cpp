// The program groups of this desktop: desktop entries read from the data folders of the
// environment and answered as group lists and group replies.

#include "platform/desktopentry.h"
#include "platform/programgroups.h"
#include "desktopfixture.h"

#include <QDir>
#include <QFile>
#include <QtTest>

#include <unistd.h>

namespace {

// Every line of every group reply after its first, as "<group>: <line>".
QStringList allLines(DesktopProgramGroups &groups)
{
    QStringList out;
    const std::optional<QString> list = groups.requestData(QStringLiteral("Groups"), 1000);
    // Failures are returned as text lines, so the caller's comparison fails and shows which step
    // went wrong.
    if (!list)
        return {QStringLiteral("no group list")};
    // The list ends with a line break, so a plain split would add an empty group name at the end.
    for (const QString &g : list->split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) {
        const std::optional<QString> reply = groups.requestData(g, 1000);
        if (!reply) {
            out.append(g + QStringLiteral(": no reply"));
            continue;
        }
        QStringList lines = reply->split(QStringLiteral("\r\n"));
        // The first line describes the group itself, such as "Game",,3,0. split() gives at least
        // one part, so there is a line to remove.
        lines.removeFirst();
        for (const QString &l : std::as_const(lines))
            if (!l.isEmpty())
                out.append(g + QStringLiteral(": ") + l);
    }
    return out;
}

// Opens a fresh link, collects the lines of all groups and closes it again. Closing first drops
// programs read earlier, so the result reflects the files and environment of this moment.
QStringList linesOf(DesktopProgramGroups &groups)
{
    groups.closeLink();
    if (!groups.setLink(QStringLiteral("Progman"), QStringLiteral("Progman")) || !groups.openLink())
        return {QStringLiteral("no link")};
    const QStringList lines = allLines(groups);
    groups.closeLink();
    return lines;
}

// Builds an application entry from its remaining keys, each of which must end with a line break.
// Rows about the type or about foreign sections write their file out in full instead.
QByteArray entry(const QByteArray &keys)
{
    return "[Desktop Entry]\nType=Application\n" + keys;
}

} // namespace

// The tests write desktop entries below the folders of a DesktopFixture and then use
// DesktopProgramGroups in a fixed order: setLink, openLink, requestData, closeLink. Entries are
// read at openLink, so files and variables must be in place before it. A failed request is an
// empty optional, which differs from an empty reply.
class TestProgramGroups : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test runs a slot once for each row of the function with the same name and "_data" at its
    // end.
    void execArguments_data();
    void execArguments();
    void entryLines_data();
    void entryLines();
    void groupReplies();
    void desktopFileIds();
    void linkLifetime();
    void noApplicationsFolder();
    void badInputIsSkipped();
    void manyFilesAreBounded();
};

// Each row gives the Exec text, whether it can be split, the arguments, and the command line
// joined from them again. Splitting and joining can fail separately, so some valid rows have no
// command line.
void TestProgramGroups::execArguments_data()
{
    QTest::addColumn<QString>("exec");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("commandLine"); // empty: none

    QTest::newRow("words") << "frob --x 1" << true << QStringList{"frob", "--x", "1"} << "frob --x 1";
    // %U and %i are whole words and vanish, while --name=%c loses just the code and stays as
    // "--name=".
    QTest::newRow("field codes go")
        << "frob %U --name=%c %i" << true << QStringList{"frob", "--name="} << "frob --name=";
    QTest::newRow("percent") << "printf 100%%" << true << QStringList{"printf", "100%"} << "printf 100%";
    // A percent sign with nothing after it is kept as it is.
    QTest::newRow("lone percent at the end") << "printf 5%" << true << QStringList{"printf", "5%"} << "printf 5%";
    // An argument that becomes empty by losing its code is dropped, even in quotes. The next row
    // shows that a written "" is kept.
    QTest::newRow("quoted code only") << "frob \"%f\" x" << true << QStringList{"frob", "x"} << "frob x";
    // When joined again, arguments that are empty or contain blanks get quotes; --title needs
    // none.
    QTest::newRow("quoted blanks")
        << "\"/opt/my app/run\" --title \"a b\" \"\"" << true
        << QStringList{"/opt/my app/run", "--title", "a b", ""}
        << "\"/opt/my app/run\" --title \"a b\" \"\"";
    // Inside quotes a backslash before $, a backquote or another backslash is removed. Joining
    // does not put these backslashes back, so the command line ends with a single one before the
    // closing quote.
    QTest::newRow("escapes in quotes")
        << "sh -c \"echo \\$HOME \\`x\\` \\\\\"" << true << QStringList{"sh", "-c", "echo $HOME `x` \\"}
        << "sh -c \"echo $HOME `x` \\\"";
    // Before any other character, here an n, the backslash is an ordinary character and stays. The
    // argument has no blank, so it is joined without quotes.
    QTest::newRow("other backslash kept") << "a \"b\\nc\"" << true << QStringList{"a", "b\\nc"} << "a b\\nc";
    QTest::newRow("tabs separate") << "a\tb" << true << QStringList{"a", "b"} << "a b";
    // Splitting works and gives a"b, but the command line has no form for a quote within an
    // argument, so joining gives nothing.
    QTest::newRow("escaped quote cannot be passed")
        << "say \"a\\\"b\"" << true << QStringList{"say", "a\"b"} << "";
    QTest::newRow("unclosed quote") << "frob \"abc" << false << QStringList() << "";
    // Dropping the code leaves no arguments. That is a valid split, but there is no program to
    // start.
    QTest::newRow("only a field code") << "%U" << true << QStringList() << "";
    QTest::newRow("empty") << "" << true << QStringList() << "";
    // An empty argument is fine later in the list but not as the program, so there is no command
    // line.
    QTest::newRow("empty program") << "\"\" x" << true << QStringList{"", "x"} << "";
}

void TestProgramGroups::execArguments()
{
    QFETCH(QString, exec);
    QFETCH(bool, valid);
    QFETCH(QStringList, args);
    QFETCH(QString, commandLine);
    const std::optional<QStringList> split = splitDesktopExec(exec);
    QCOMPARE(split.has_value(), valid);
    // The row expected a failed split and got it; there is no value to read below.
    if (!split)
        return;
    QCOMPARE(*split, args);
    const std::optional<QString> line = starterCommandLine(*split);
    // No command line and an empty one compare equal here, which is how the table writes "none".
    QCOMPARE(line.value_or(QString()), commandLine);
}

// Each row is one entry file with the lines expected from all groups. A line holds the quoted
// title, the quoted command line, the directory, the icon file and five zeros; directory and icon
// stay empty when there is none. An empty list means that the entry is left out.
void TestProgramGroups::entryLines_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QByteArrayList>("env");  // NAME=value
    QTest::addColumn<QStringList>("lines");   // with @ALPHA@ for the theme file of alpha

    const QByteArrayList none;
    QTest::newRow("plain") << entry("Name=Frob\nExec=frob --x %U\nCategories=Utility;\n") << none
                           << QStringList{"Utility: \"Frob\",\"frob --x\",,,0,0,0,0,0"};
    // A category that is not one of the groups puts the program into Other instead of losing it.
    QTest::newRow("no main category")
        << entry("Name=Frob\nExec=frob\nCategories=X-Mine;\n") << none
        << QStringList{"Other: \"Frob\",\"frob\",,,0,0,0,0,0"};
    // Audio and Video both lead to AudioVideo, where the program appears once and not twice.
    // Development gets its own copy of the line.
    QTest::newRow("audio and video are one group, each group gets it")
        << entry("Name=Play\nExec=play\nCategories=Audio;Video;Development;\n") << none
        << QStringList{"AudioVideo: \"Play\",\"play\",,,0,0,0,0,0",
                       "Development: \"Play\",\"play\",,,0,0,0,0,0"};
    QTest::newRow("not an application") << QByteArray("[Desktop Entry]\nType=Link\nName=L\nExec=l\n")
                                        << none << QStringList();
    QTest::newRow("no type") << QByteArray("[Desktop Entry]\nName=L\nExec=l\n") << none << QStringList();
    QTest::newRow("no display") << entry("Name=F\nExec=f\nNoDisplay=true\n") << none << QStringList();
    QTest::newRow("hidden") << entry("Name=F\nExec=f\nHidden=true\n") << none << QStringList();
    // The value counts, not the presence of the key.
    QTest::newRow("no display false") << entry("Name=F\nExec=f\nNoDisplay=false\n") << none
                                      << QStringList{"Other: \"F\",\"f\",,,0,0,0,0,0"};
    // With no current desktop there is nothing to match, so an OnlyShowIn entry stays out.
    QTest::newRow("only show in, no desktop") << entry("Name=F\nExec=f\nOnlyShowIn=GNOME;\n") << none
                                              << QStringList();
    // The variable is a list parted by colons and the key one parted by semicolons. One common
    // name, here GNOME, is enough.
    QTest::newRow("only show in, one of the desktops")
        << entry("Name=F\nExec=f\nOnlyShowIn=KDE;GNOME;\n")
        << QByteArrayList{"XDG_CURRENT_DESKTOP=ubuntu:GNOME"}
        << QStringList{"Other: \"F\",\"f\",,,0,0,0,0,0"};
    QTest::newRow("not show in") << entry("Name=F\nExec=f\nNotShowIn=GNOME;\n")
                                 << QByteArrayList{"XDG_CURRENT_DESKTOP=ubuntu:GNOME"} << QStringList();
    QTest::newRow("not show in another desktop") << entry("Name=F\nExec=f\nNotShowIn=KDE;\n")
                                                 << QByteArrayList{"XDG_CURRENT_DESKTOP=GNOME"}
                                                 << QStringList{"Other: \"F\",\"f\",,,0,0,0,0,0"};
    // "tool" is created as an executable by entryLines() and found by its bare name; "plainfile"
    // in the next row exists too, but without the right to execute.
    QTest::newRow("try exec on path") << entry("Name=F\nExec=f\nTryExec=tool\n") << none
                                      << QStringList{"Other: \"F\",\"f\",,,0,0,0,0,0"};
    QTest::newRow("try exec not executable") << entry("Name=F\nExec=f\nTryExec=plainfile\n") << none
                                             << QStringList();
    QTest::newRow("try exec missing") << entry("Name=F\nExec=f\nTryExec=/no/such/tool\n") << none
                                      << QStringList();
    // LC_ALL goes before LANG, and the encoding after the dot is ignored. The full de_DE name wins
    // over the one for de.
    QTest::newRow("localised name")
        << entry("Name=Hello\nName[de]=Hallo\nName[de_DE]=Hallo DE\nExec=h\n")
        << QByteArrayList{"LC_ALL=de_DE.UTF-8", "LANG=fr_FR"}
        << QStringList{"Other: \"Hallo DE\",\"h\",,,0,0,0,0,0"};
    // There is no name for de_AT, so the one for its language, de, is taken. The name for de_DE is
    // a different country and must not match.
    QTest::newRow("localised name, language only")
        << entry("Name=Hello\nName[de]=Hallo\nName[de_DE]=Hallo DE\nExec=h\n")
        << QByteArrayList{"LC_MESSAGES=de_AT.UTF-8", "LANG=fr_FR"}
        << QStringList{"Other: \"Hallo\",\"h\",,,0,0,0,0,0"};
    // There is no name for sr_RS, but the modifier still counts: sr@latin is preferred to plain
    // sr.
    QTest::newRow("localised name, modifier")
        << entry("Name=Hello\nName[sr]=Zdravo\nName[sr@latin]=Zdravo L\nExec=h\n")
        << QByteArrayList{"LANG=sr_RS@latin"} << QStringList{"Other: \"Zdravo L\",\"h\",,,0,0,0,0,0"};
    QTest::newRow("localised name, no match")
        << entry("Name=Hello\nName[de]=Hallo\nExec=h\n") << QByteArrayList{"LANG=C.UTF-8"}
        << QStringList{"Other: \"Hello\",\"h\",,,0,0,0,0,0"};
    // \s becomes a blank, \t a tab and a doubled backslash a single one. This happens before Exec
    // is split, so a\sb is the program a with the argument b.
    QTest::newRow("string escapes") << entry("Name=A\\sB\\\\C\\tD\nExec=a\\sb\n") << none
                                    << QStringList{"Other: \"A B\\C\tD\",\"a b\",,,0,0,0,0,0"};
    // Replies are made of lines, so a title with a break in it would be read as two; the entry is
    // left out.
    QTest::newRow("line break in the name") << entry("Name=A\\nB\nExec=a\n") << none << QStringList();
    QTest::newRow("no name") << entry("Exec=a\n") << none << QStringList();
    QTest::newRow("no exec") << entry("Name=A\n") << none << QStringList();
    // Within a quoted field each quote is doubled. The empty argument "" thus becomes four quotes,
    // and a fifth closes the field.
    QTest::newRow("exec quoting")
        << entry("Name=Run\nExec=\"/opt/my app/run\" --title \"a b\" \"\" %f\n") << none
        << QStringList{"Other: \"Run\",\"\"\"/opt/my app/run\"\" --title \"\"a b\"\" \"\"\"\"\",,,0,0,0,0,0"};
    // Two rounds of unescaping: the file has two backslashes before $HOME, the string rules leave
    // one, and the quoting rules of Exec remove that.
    QTest::newRow("exec escapes") << entry("Name=S\nExec=sh -c \"echo \\\\$HOME\"\n") << none
                                  << QStringList{"Other: \"S\",\"sh -c \"\"echo $HOME\"\"\",,,0,0,0,0,0"};
    QTest::newRow("unclosed quote") << entry("Name=S\nExec=sh \"x\n") << none << QStringList();
    // The file has a\\"b within the quotes. The string rules make it a\"b and the Exec rules a"b,
    // which cannot be joined into a command line, so the entry is left out.
    QTest::newRow("argument with a quote") << entry("Name=S\nExec=say \"a\\\\\"b\"\n") << none
                                           << QStringList();
    // A terminal program is started through the terminal named in TERMINAL, with -e before its own
    // command.
    QTest::newRow("terminal") << entry("Name=Top\nExec=htop\nTerminal=true\n")
                              << QByteArrayList{"TERMINAL=/opt/term"}
                              << QStringList{"Other: \"Top\",\"/opt/term -e htop\",,,0,0,0,0,0"};
    // Without TERMINAL a known terminal is looked for on the path; entryLines() puts an xterm
    // there and replaces @BIN@ by its folder.
    QTest::newRow("terminal found on the path") << entry("Name=Top\nExec=htop\nTerminal=true\n") << none
                                                << QStringList{"Other: \"Top\",\"@BIN@/xterm -e htop\",,,0,0,0,0,0"};
    // The comma makes the directory need quotes, as commas part the fields. The title is quoted
    // anyway and has its own quotes doubled.
    QTest::newRow("title and directory with commas")
        << entry("Name=Tom, Jerry \"TJ\"\nExec=tj\nPath=/srv/a,b\n") << none
        << QStringList{"Other: \"Tom, Jerry \"\"TJ\"\"\",\"tj\",\"/srv/a,b\",,0,0,0,0,0"};
    QTest::newRow("directory") << entry("Name=D\nExec=d\nPath=/srv/d\n") << none
                               << QStringList{"Other: \"D\",\"d\",/srv/d,,0,0,0,0,0"};
    QTest::newRow("theme icon") << entry("Name=I\nExec=i\nIcon=alpha\n") << none
                                << QStringList{"Other: \"I\",\"i\",,@ALPHA@,0,0,0,0,0"};
    // The extension is ignored in the theme lookup, so this gives the same file as the bare name.
    QTest::newRow("theme icon with extension") << entry("Name=I\nExec=i\nIcon=alpha.png\n") << none
                                               << QStringList{"Other: \"I\",\"i\",,@ALPHA@,0,0,0,0,0"};
    QTest::newRow("icon file") << entry("Name=I\nExec=i\nIcon=@ROOT@/pic.png\n") << none
                               << QStringList{"Other: \"I\",\"i\",,@ROOT@/pic.png,0,0,0,0,0"};
    // An icon that cannot be found costs only the icon field; the program is still listed.
    QTest::newRow("missing icon file") << entry("Name=I\nExec=i\nIcon=@ROOT@/none.png\n") << none
                                       << QStringList{"Other: \"I\",\"i\",,,0,0,0,0,0"};
    QTest::newRow("unknown icon name") << entry("Name=I\nExec=i\nIcon=no-such-icon\n") << none
                                       << QStringList{"Other: \"I\",\"i\",,,0,0,0,0,0"};
    // Keys count only within [Desktop Entry], whatever sections come before or after. Blanks
    // around the equals sign are dropped, and of two Name keys the first wins.
    QTest::newRow("other groups and comments")
        << QByteArray("# c\n[Desktop Action new]\nName=Wrong\nExec=wrong\n[Desktop Entry]\n"
                      "Type=Application\n# inside\nName = Right\nName=Second\nExec=right\n[Other]\nName=No\n")
        << none << QStringList{"Other: \"Right\",\"right\",,,0,0,0,0,0"};
    // Decoding goes line by line. The broken Name is ignored, so the second one becomes the first
    // valid one, and the cut-off character at the end of Comment does not swallow the Exec line.
    QTest::newRow("invalid UTF-8 line is left out")
        << entry("Name=Bad\xff\xfe\nName=Good\nComment=\xc3\nExec=g\n") << none
        << QStringList{"Other: \"Good\",\"g\",,,0,0,0,0,0"};
}

void TestProgramGroups::entryLines()
{
    QFETCH(QByteArray, file);
    QFETCH(QByteArrayList, env);
    QFETCH(QStringList, lines);
    DesktopFixture fx;
    // These three serve the TryExec and terminal rows: two executables and, with false, a file
    // that cannot be executed.
    fx.addProgram(QStringLiteral("tool"));
    fx.addProgram(QStringLiteral("xterm"));
    fx.addProgram(QStringLiteral("plainfile"), false);
    DesktopFixture::write(fx.root() + "/pic.png", "not read");
    for (const QByteArray &e : std::as_const(env)) {
        // Split at the first equals sign, so a value may contain more of them.
        const qsizetype eq = e.indexOf('=');
        qputenv(e.left(eq).constData(), e.mid(eq + 1));
    }
    // The fixture's folder is known only now, so the rows carry marks that are replaced in both
    // the file and the expected lines.
    file.replace("@ROOT@", fx.root().toUtf8());
    // Checked because a failed write would let every row that expects no lines pass.
    QVERIFY(DesktopFixture::write(fx.homeApps() + "/test.desktop", file));
    for (QString &l : lines) {
        l.replace(QStringLiteral("@ALPHA@"), fx.themeIcon("alpha.png"));
        l.replace(QStringLiteral("@ROOT@"), fx.root());
        l.replace(QStringLiteral("@BIN@"), fx.bin());
    }
    DesktopProgramGroups groups;
    QCOMPARE(linesOf(groups), lines);
}

void TestProgramGroups::groupReplies()
{
    DesktopFixture fx;
    DesktopFixture::write(fx.homeApps() + "/b.desktop", entry("Name=beta\nExec=b\nCategories=Game;Utility;\n"));
    DesktopFixture::write(fx.homeApps() + "/a.desktop", entry("Name=Alpha\nExec=a\nCategories=Game;\n"));
    // BoardGame is not a group of its own, so Chess is listed under Game alone.
    DesktopFixture::write(fx.homeApps() + "/c.desktop", entry("Name=Chess\nExec=c\nCategories=Game;BoardGame;\n"));
    DesktopFixture::write(fx.homeApps() + "/z.desktop", entry("Name=Zed\nExec=z\n"));
    DesktopFixture::write(fx.homeApps() + "/n.desktop", entry("Name=Net\nExec=n\nCategories=Network;\n"));
    DesktopProgramGroups groups;
    QVERIFY(groups.setLink(QStringLiteral("Progman"), QStringLiteral("Progman")));
    QVERIFY(groups.openLink());
    // Counts programs, not lines: beta is in two groups but counts once among the five files.
    QCOMPARE(groups.programCount(), 5);
    // Groups without programs are not listed, and Other comes last, behind Utility.
    QCOMPARE(groups.requestData(QStringLiteral("Groups"), 1000).value_or("failed"),
             QStringLiteral("Game\r\nNetwork\r\nUtility\r\nOther\r\n"));
    // Sorted by title without regard to letter case.
    QCOMPARE(groups.requestData(QStringLiteral("Game"), 1000).value_or("failed"),
             QStringLiteral("\"Game\",,3,0\r\n"
                            "\"Alpha\",\"a\",,,0,0,0,0,0\r\n"
                            "\"beta\",\"b\",,,0,0,0,0,0\r\n"
                            "\"Chess\",\"c\",,,0,0,0,0,0\r\n"));
    // The group name is matched without regard to letter case, and the reply uses the group's own
    // spelling.
    QCOMPARE(groups.requestData(QStringLiteral("oTHER"), 1000).value_or("failed"),
             QStringLiteral("\"Other\",,1,0\r\n\"Zed\",\"z\",,,0,0,0,0,0\r\n"));
    // A known group without programs is refused just like an unknown name; neither gives an empty
    // reply.
    QVERIFY(!groups.requestData(QStringLiteral("Office"), 1000));
    QVERIFY(!groups.requestData(QStringLiteral("Nonsense"), 1000));
    groups.closeLink();
}

void TestProgramGroups::desktopFileIds()
{
    DesktopFixture fx;
    // The first file of an id hides the later ones, a hidden one too; a subfolder gives
    // "-" in the id.
    DesktopFixture::write(fx.homeApps() + "/shown.desktop", entry("Name=Home Shown\nExec=a\n"));
    DesktopFixture::write(fx.systemApps() + "/shown.desktop", entry("Name=System Shown\nExec=a\n"));
    // The hidden entry still takes the id, so "System Gone" below must not appear in its place.
    DesktopFixture::write(fx.homeApps() + "/gone.desktop", entry("Name=Gone\nExec=a\nHidden=true\n"));
    DesktopFixture::write(fx.systemApps() + "/gone.desktop", entry("Name=System Gone\nExec=a\n"));
    // The subfolder makes this id kde-edit.desktop, the same as the system file in the next line,
    // which it therefore hides.
    DesktopFixture::write(fx.homeApps() + "/kde/edit.desktop", entry("Name=Home Kde Edit\nExec=a\n"));
    DesktopFixture::write(fx.systemApps() + "/kde-edit.desktop", entry("Name=System Kde Edit\nExec=a\n"));
    DesktopFixture::write(fx.systemApps() + "/only.desktop", entry("Name=System Only\nExec=a\n"));
    // The content is a valid entry, but the file name does not end in .desktop.
    DesktopFixture::write(fx.systemApps() + "/notes.txt", entry("Name=Not An Entry\nExec=a\n"));
    DesktopProgramGroups groups;
    QCOMPARE(linesOf(groups), QStringList({"Other: \"Home Kde Edit\",\"a\",,,0,0,0,0,0",
                                           "Other: \"Home Shown\",\"a\",,,0,0,0,0,0",
                                           "Other: \"System Only\",\"a\",,,0,0,0,0,0"}));

    // A relative XDG_DATA_HOME counts as unset; unset XDG_DATA_DIRS is the system's.
    qputenv("XDG_DATA_HOME", "relative/path");
    qunsetenv("XDG_DATA_DIRS");
    // The home folder comes first, which is the order that lets a user's file hide one of the
    // system.
    QCOMPARE(xdgDataDirs(), QStringList({QDir::homePath() + "/.local/share", "/usr/local/share", "/usr/share"}));
}

void TestProgramGroups::linkLifetime()
{
    DesktopFixture fx;
    DesktopFixture::write(fx.homeApps() + "/a.desktop", entry("Name=A\nExec=a\n"));
    DesktopProgramGroups groups;
    // Stays false even while a link is open, as checked again below: the groups are answered from
    // files and no server runs.
    QVERIFY(!groups.serverRunning());
    QVERIFY(!groups.requestData(QStringLiteral("Groups"), 1000));
    // The service name is checked here and not first at opening. With no accepted name, openLink
    // then fails as well.
    QVERIFY(!groups.setLink(QStringLiteral("Other"), QStringLiteral("Progman")));
    QVERIFY(!groups.openLink());
    QVERIFY(groups.setLink(QStringLiteral("PROGMAN"), QStringLiteral("progman")));
    QVERIFY(groups.openLink());
    // Opening an open link succeeds and leaves it usable.
    QVERIFY(groups.openLink()); // already open
    QCOMPARE(groups.requestData(QStringLiteral("Groups"), 1000).value_or("failed"), QStringLiteral("Other\r\n"));
    QVERIFY(!groups.serverRunning());
    groups.closeLink();
    // Closing forgets the programs, so a later request has nothing to answer from.
    QCOMPARE(groups.programCount(), 0);
    QVERIFY(!groups.requestData(QStringLiteral("Groups"), 1000));
    // Read anew at the next opening.
    DesktopFixture::write(fx.homeApps() + "/b.desktop", entry("Name=B\nExec=b\nCategories=Office;\n"));
    QVERIFY(groups.setLink(QStringLiteral("Progman"), QStringLiteral("Progman")));
    QVERIFY(groups.openLink());
    QCOMPARE(groups.requestData(QStringLiteral("Groups"), 1000).value_or("failed"),
             QStringLiteral("Office\r\nOther\r\n"));
    // Ends the open link too, not just a server.
    groups.closeServer();
    QVERIFY(!groups.requestData(QStringLiteral("Groups"), 1000));
}

void TestProgramGroups::noApplicationsFolder()
{
    DesktopFixture fx;
    QDir(fx.homeApps()).removeRecursively();
    QDir(fx.systemApps()).removeRecursively();
    DesktopProgramGroups groups;
    QVERIFY(groups.setLink(QStringLiteral("Progman"), QStringLiteral("Progman")));
    // With neither folder present the opening fails, so the caller can tell a missing desktop from
    // one without programs.
    QVERIFY(!groups.openLink());
    QVERIFY(!groups.requestData(QStringLiteral("Groups"), 1000));
    // An empty folder is a desktop without programs.
    QDir().mkpath(fx.systemApps());
    // The names given to setLink survive the failed opening, so it can be tried again without
    // them. One of the two folders is enough.
    QVERIFY(groups.openLink());
    // An empty text is a real reply here; a refused request would show as "failed".
    QCOMPARE(groups.requestData(QStringLiteral("Groups"), 1000).value_or("failed"), QString());
}

// Puts good and bad files side by side in one folder: the bad ones must neither appear nor keep
// the good ones from being read.
void TestProgramGroups::badInputIsSkipped()
{
    DesktopFixture fx;
    DesktopFixture::write(fx.homeApps() + "/good.desktop", entry("Name=Good\nExec=g\n"));
    // Over the size limit.
    QByteArray big = entry("Name=Big\nExec=b\nComment=");
    // The comment alone fills the limit, so the lines before it push the file over.
    big.append(QByteArray(MaxDesktopEntrySize, 'x'));
    DesktopFixture::write(fx.homeApps() + "/big.desktop", big);
    // One very long line within the limit is read.
    QByteArray longLine = entry("Name=Long\nExec=l\nComment=");
    longLine.append(QByteArray(500000, 'y'));
    DesktopFixture::write(fx.homeApps() + "/long.desktop", longLine);
    // Binary noise, an empty file, a folder named like an entry, a link loop.
    QByteArray noise;
    // Repeatable noise: the factor is odd, so each run of 256 bytes holds every byte value once,
    // zeros and line breaks included.
    for (int i = 0; i < 4096; ++i)
        noise.append(char((i * 7919) & 0xff));
    DesktopFixture::write(fx.homeApps() + "/noise.desktop", noise);
    DesktopFixture::write(fx.homeApps() + "/empty.desktop", QByteArray());
    QDir().mkpath(fx.homeApps() + "/folder.desktop");
    // Points back to its own parent. If the walk followed it, the good entries would turn up again
    // under ids such as loop-good.desktop.
    QVERIFY(QFile::link(fx.homeApps(), fx.homeApps() + "/loop"));
    QVERIFY(QFile::link(fx.homeApps() + "/nowhere", fx.homeApps() + "/dangling.desktop"));
    // Deeper than the walk goes.
    DesktopFixture::write(fx.homeApps() + "/1/2/3/4/5/deep.desktop", entry("Name=Deep\nExec=d\n"));
    // Four folders down is still read, while the entry five folders down above is not.
    DesktopFixture::write(fx.homeApps() + "/1/2/3/4/shallow.desktop", entry("Name=Shallow\nExec=s\n"));
    // Unreadable (not for root, who reads everything).
    DesktopFixture::write(fx.homeApps() + "/locked.desktop", entry("Name=Locked\nExec=x\n"));
    // Takes away all permissions, so opening the file fails for an ordinary user.
    QFile::setPermissions(fx.homeApps() + "/locked.desktop", QFileDevice::Permissions());
    const bool root = geteuid() == 0;

    DesktopProgramGroups groups;
    QStringList expected = {"Other: \"Good\",\"g\",,,0,0,0,0,0", "Other: \"Long\",\"l\",,,0,0,0,0,0",
                            "Other: \"Shallow\",\"s\",,,0,0,0,0,0"};
    // Lines are sorted by title, and Locked belongs between Good and Long, at index 1.
    if (root)
        expected.insert(1, "Other: \"Locked\",\"x\",,,0,0,0,0,0");
    QCOMPARE(linesOf(groups), expected);
}

void TestProgramGroups::manyFilesAreBounded()
{
    DesktopFixture fx;
    // Numbers padded to five digits give every file its own id, so none hides another and the
    // limit alone decides the count.
    for (int i = 0; i < MaxDesktopFiles + 20; ++i)
        DesktopFixture::write(fx.homeApps() + QStringLiteral("/e%1.desktop").arg(i, 5, 10, QLatin1Char('0')),
                              entry("Name=E\nExec=e\n"));
    DesktopProgramGroups groups;
    QVERIFY(groups.setLink(QStringLiteral("Progman"), QStringLiteral("Progman")));
    QVERIFY(groups.openLink());
    // Files beyond the limit are left out, but the opening still succeeds with the programs read
    // so far.
    QCOMPARE(groups.programCount(), MaxDesktopFiles);
    groups.closeLink();
}

// No widgets are used, so the tests run with a core application and need no display.
QTEST_GUILESS_MAIN(TestProgramGroups)
#include "tst_programgroups.moc"
