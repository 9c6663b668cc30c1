// The editor window: creation, tabs and the free-tab search, captions and status line,
// open, save, save as, update, the wraps, recent and quick files, filters, the exit's
// questions through the shell, and the files handed over by the shell's three roads.

#include "editor/editfrm.h"
#include "platform/inifile.h"
#include "platform/testing/testservices.h"
#include "shell/exit.h"
#include "shell/fakefrm.h"
#include "common/globals.h"
#include "shell/mainfrm.h"
#include "shell/startup.h"
#include "common/utils.h"
#include "starterfixture.h"
#include "testsettings.h"
#include "namedchild.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMimeData>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QUrl>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// InstalledEdit=1 marks the first run as done, so the window leaves the filters as given here and
// does not write its own. The text ends with a line break because several tests append an [Edit],
// [Quick] or [Recent Files] section to it.
const QByteArray Installed = "[Settings]\nInstalledEdit=1\n[Filters]\n1=Text Files|*.txt\n"
                             "2=Ini Files|*.ini\n3=All Files|*.*\n";

// A file that cannot be opened reads as empty, so an empty result does not tell a missing file
// from an empty one. Tests that care ask QFile::exists as well.
QByteArray readBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A failed QVERIFY in a helper marks the test as failed but returns from the helper only, so the
// calling test still runs on with the file unwritten.
void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// Writes into a folder fail while this lives: the folder is made read-only, or, for root,
// who writes anywhere, files may not grow past a few kilobytes (texts in these tests are
// larger).
class BlockedWrites {
public:
    // Must stay below the 8000 bytes that bigText makes and above the short texts, or writes would
    // be blocked or let through at the wrong moment when the tests run as root.
    static constexpr int Limit = 4096;
    // Start this after the test's own files are in place. Mode 0555 stops files from being
    // created, renamed or removed in the folder but does not stop writing into an existing file,
    // while the size limit for root holds for the whole process, not just for this folder.
    explicit BlockedWrites(const QString &dir) : m_dir(QFile::encodeName(dir))
    {
        if (::geteuid() == 0) {
            ::getrlimit(RLIMIT_FSIZE, &m_saved);
            // Going past the limit raises SIGXFSZ, which would end the test program. With the
            // signal ignored, the write fails with an error the editor can report. The signal
            // stays ignored after lift.
            std::signal(SIGXFSZ, SIG_IGN);
            rlimit small = m_saved;
            // Lowering the soft limit alone keeps the hard one as it was, so lift can raise the
            // limit again.
            small.rlim_cur = Limit;
            ::setrlimit(RLIMIT_FSIZE, &small);
        } else {
            ::chmod(m_dir.constData(), 0555);
        }
    }
    ~BlockedWrites() { lift(); }
    // May be called early, from a dialog that is about to answer Retry, and is called again by the
    // destructor. The flag makes the second call do nothing.
    void lift()
    {
        if (m_lifted)
            return;
        m_lifted = true;
        if (::geteuid() == 0)
            ::setrlimit(RLIMIT_FSIZE, &m_saved);
        else
            ::chmod(m_dir.constData(), 0755);
    }

private:
    QByteArray m_dir;
    // Filled in the root branch alone, and lift reads it under the same check of the user id.
    rlimit m_saved{};
    bool m_lifted = false;
};

// Dialogs during which something else happens first, as a second start's hand-off does
// while a box is open.
class BusyDialogs : public FakeDialogs {
public:
    // Runs once, at the next message or save dialog and before that dialog's queued answer is
    // returned. What it changes is therefore already in force when the editor acts on the answer,
    // for example a folder that is writable again when Retry comes back.
    std::function<void()> meanwhile;
    int messageDlg(const QString &text, MsgType type, unsigned buttons, int helpTopic) override
    {
        run();
        return FakeDialogs::messageDlg(text, type, buttons, helpTopic);
    }
    QString saveFile(const FileDialogRequest &req, int *selectedFilter) override
    {
        run();
        return FakeDialogs::saveFile(req, selectedFilter);
    }

private:
    void run()
    {
        // The member is emptied before the call. The function can then store a successor for the
        // following dialog, and a dialog opened from inside it does not run it again.
        if (auto f = std::exchange(meanwhile, nullptr))
            f();
    }
};

// A text larger than BlockedWrites lets through.
QByteArray bigText(char c)
{
    // A hundred lines of 79 letters and a line break make 8000 bytes, about twice
    // BlockedWrites::Limit.
    QByteArray b;
    for (int i = 0; i < 100; ++i)
        b += QByteArray(79, c) + '\n';
    return b;
}

} // namespace

// Drives a real TEditfrm through its actions and methods, with the services replaced by fakes:
// answers are queued before a command runs, and what the window asked is read back afterwards.
// Each test starts from init, calls create with the settings text it needs and then brings the
// tabs into shape with load or setTabs. Tabs, editors and menu entries are numbered from 1. The
// hooks and flags such as ProgramClosing are globals, so one test's values would reach the next if
// init and cleanup did not reset the flags.
class TestEditfrm : public QObject {
    Q_OBJECT

    std::unique_ptr<TestServices> m_ts;
    std::unique_ptr<TestSettings> m_settings;
    // Declared after the services and the settings, so it is destroyed before them even if cleanup
    // has not run.
    std::unique_ptr<TEditfrm> m_form;
    std::unique_ptr<QTemporaryDir> m_work;

    // The window reads its settings while it is being built, so they have to be in place first. An
    // earlier window goes before its settings are replaced, which also means that pointers from an
    // earlier create call are dead.
    TEditfrm *create(const QByteArray &ini = Installed)
    {
        m_form.reset();
        m_settings = std::make_unique<TestSettings>(ini);
        m_form = std::make_unique<TEditfrm>();
        return m_form.get();
    }
    template <typename T>
    T *child(const char *name) const
    {
        return namedChild<T>(m_form.get(), name);
    }
    QAction *action(const char *name) const { return child<QAction>(name); }
    QString file(const QString &name, const QByteArray &bytes = "text\n") const
    {
        const QString path = m_work->filePath(name);
        // The name may hold folders, as in "Mixed Case/Notes.TXT"; they are made here because
        // opening a file for writing does not create them.
        QDir().mkpath(QFileInfo(path).path());
        writeBytes(path, bytes);
        return path;
    }
    QString path(const QString &name) const { return m_work->filePath(name); }
    // Opens a file into tab n as the shell would, without a message on failure.
    void load(int n, const QString &path)
    {
        // OpenInEditor is given no tab number and fills the current tab, so the tab has to be
        // selected first. Files loaded this way get no recent entry, which is why tests can expect
        // an empty recent list after load.
        m_form->SelectTab(n);
        m_form->OpenInEditor(path, m_form->TabFileNames[n], false, false);
    }
    // Ten characters, one per tab: u untitled, U untitled and changed, f a file, F a
    // changed file.
    void setTabs(const QString &states)
    {
        for (int n = 1; n <= TabCount; ++n) {
            const QChar c = states.at(n - 1);
            if (c.toLower() == QLatin1Char('f'))
                load(n, file(QStringLiteral("tab%1.txt").arg(n), "tab text\n"));
            if (c.isUpper()) {
                m_form->SelectTab(n);
                m_form->EditorOf(n)->InsertAtCaret(QStringLiteral("changed "));
            }
        }
    }
    // The list counts from 0, so tab 1 is at index 0.
    QStringList names() const
    {
        QStringList list;
        for (int n = 1; n <= TabCount; ++n)
            list << m_form->TabFileNames[n];
        return list;
    }
    // A text that ends in a line break has an empty last line, and joining the lines gives the
    // break back: "two\n" on disk reads as "two\n" here.
    QString textOf(int n) const
    {
        TTextFileEditor *ed = m_form->EditorOf(n);
        QStringList lines;
        for (qint64 i = 1; i <= ed->LineTotal(); ++i)
            lines << ed->LineText(i);
        return lines.join(QLatin1Char('\n'));
    }

private slots:
    void init()
    {
        // The fakes have to be there before create builds a window, which asks the services from
        // then on.
        m_ts = std::make_unique<TestServices>();
        m_work = std::make_unique<QTemporaryDir>();
        // The exit, the print request and the editor's on-off switch work through these globals.
        // Each test begins with the modules on and no close or print under way, whatever the test
        // before it left behind.
        ModuleFlags = {true, true, true, true};
        ProgramClosing = false;
        EditorCloseCancelled = false;
        PrintMode = false;
        ExitShiftDown = false;
        SaveAsDir.clear();
    }
    void cleanup()
    {
        // The window goes first, while the settings and services it works with still exist.
        m_form.reset();
        m_settings.reset();
        m_ts.reset();
        ProgramClosing = false;
        EditorCloseCancelled = false;
    }

    void firstStart()
    {
        // Empty settings make this a first run: the window then writes the three filters, the
        // default filter and the InstalledEdit mark, which are checked further down.
        TEditfrm *f = create(QByteArray());
        QCOMPARE(f->windowTitle(), QStringLiteral("Vantoro Edit"));
        QCOMPARE(f->CurrentTab(), 1);
        // -1 stands for no earlier tab. F4 then has nowhere to go, hence the beep expected below.
        QCOMPARE(f->LastTab, -1);
        QVERIFY(EditorReady);
        // Building the window also registers it with the shell. The shell reaches the editor
        // through these entries and hooks, so the later tests for hand-offs and the exit depend on
        // them.
        QVERIFY(ModuleWindows[modEdit] == f);
        QVERIFY(BuiltModules()[modEdit]);
        QVERIFY(Hooks.starterMessage && Hooks.openCommandLine && Hooks.openDroppedOnBar
                && Hooks.closeEditor);
        for (int n = 1; n <= TabCount; ++n) {
            QCOMPARE(f->TabSetCaption(n), UntitledTabName(n));
            QCOMPARE(f->TabFileNames[n], UntitledTabName(n));
            QVERIFY(!f->EditorOf(n)->IsModified());
            QCOMPARE(f->EditorOf(n)->Tag(), n);
        }
        QCOMPARE(f->StatusPanel(8), QString());
        QCOMPARE(f->StatusPanel(2), QStringLiteral("1:1"));
        QVERIFY(!f->isVisible());
        // First-run filters and their keys.
        QCOMPARE(m_settings->ini()->readString("Filters", "1", {}), QStringLiteral("Text Files|*.txt"));
        QCOMPARE(m_settings->ini()->readString("Filters", "3", {}), QStringLiteral("All Files|*.*"));
        QCOMPARE(m_settings->ini()->readString("Edit", "FilterDefault", {}), QStringLiteral("1"));
        QVERIFY(m_settings->ini()->readBool("Settings", "InstalledEdit", false));
        QCOMPARE(f->WindowsDir, m_settings->dir());
        // F4 with no earlier tab beeps.
        action("Last1")->trigger();
        QCOMPARE(m_ts->sound.beeps(), 1);
        // The items of the later commands exist but are not offered yet.
        for (const char *name : {"Find1", "Replace1", "GoTo1", "Print1", "PrintSetup1"})
            QVERIFY2(action(name) != nullptr, name);
    }

    // An action has one shortcut here, so a second key for a command is a second action. Such a
    // twin has no ampersand in its text, and the test tells twins from menu items by that.
    void menusAndShortcuts_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shortcut");
        QTest::newRow("New") << "New1" << "&New" << "Ctrl+N";
        QTest::newRow("Open") << "Open1" << "&Open..." << "Ctrl+O";
        QTest::newRow("Save") << "Save1" << "&Save" << "Ctrl+S";
        QTest::newRow("Backup") << "Backup1" << "Save && &Backup" << "";
        QTest::newRow("Print") << "Print1" << "&Print..." << "Ctrl+P";
        QTest::newRow("Help") << "Help1" << "&Help" << "F1";
        QTest::newRow("Window wrap") << "Wordwrap1" << "&Window Wrap  F2  /" << "Ctrl+W";
        QTest::newRow("Window wrap twin") << "wordwrap2" << "Window Wrap" << "F2";
        QTest::newRow("Paper wrap") << "ColumnWrap1" << "Pap&er Wrap" << "Ctrl+E";
        QTest::newRow("Last tab") << "Last1" << "&Last Tab" << "F4";
        QTest::newRow("Previous tab twin") << "previous2" << "Previous Tab" << "Ctrl+Shift+Tab";
        QTest::newRow("Next tab twin") << "next3" << "Next Tab" << "Ctrl+Tab";
        QTest::newRow("Undo twin") << "Undo21" << "Undo" << "Alt+Backspace";
        QTest::newRow("Replace twin") << "repl1" << "Replace" << "Ctrl+R";
        QTest::newRow("Setup") << "VTSetup1" << "&Setup..." << "";
    }
    void menusAndShortcuts()
    {
        QFETCH(QString, name);
        QFETCH(QString, text);
        QFETCH(QString, shortcut);
        create();
        QAction *a = action(name.toLatin1().constData());
        QCOMPARE(a->text(), text);
        // A QAction's shortcut works only when the action belongs to a widget. Twins appear in no
        // menu, so they must be among the window's own actions or their keys would be dead.
        QCOMPARE(a->shortcut().toString(), shortcut);
        // Hidden twins work from the window itself.
        if (!a->text().contains(QLatin1Char('&')))
            QVERIFY(m_form->actions().contains(a));
    }

    // An untitled, unchanged current tab is taken at once. Otherwise the search walks on from the
    // current tab and around the end, first for an untitled tab, then for an unchanged file. In
    // the last row the current tab's own unchanged file does not count, so nothing is free.
    void freeTabSearch_data()
    {
        QTest::addColumn<int>("current");
        QTest::addColumn<QString>("states");
        QTest::addColumn<int>("taken");
        QTest::addColumn<int>("lastTab");
        QTest::newRow("current untitled") << 1 << "uuuuuuuuuu" << 1 << -1;
        QTest::newRow("from 10, only tab 3 free") << 10 << "FFuFFFFFFF" << 3 << 2;
        QTest::newRow("unchanged file after untitled search") << 2 << "FFFFfFFFFF" << 5 << 4;
        QTest::newRow("all ten changed") << 4 << "FFFFFFFFFF" << 0 << 3;
        QTest::newRow("current unchanged file, others changed") << 3 << "FFfFFFFFFF" << 0 << 2;
    }
    // Besides its result, EditorHasFreeTab selects the tab it found, moves LastTab and shows the
    // message when there is none, so all four are checked. LastTab ends up as the neighbour before
    // the tab where the walk stopped: from 10 to tab 3 it is 2.
    void freeTabSearch()
    {
        QFETCH(int, current);
        QFETCH(QString, states);
        QFETCH(int, taken);
        QFETCH(int, lastTab);
        TEditfrm *f = create();
        setTabs(states);
        f->SelectTab(current);
        // Selecting the starting tab has changed LastTab already, so it is set back for the search
        // alone to be measured.
        f->LastTab = -1;
        const int messagesBefore = int(m_ts->dialogs.messages().size());
        QCOMPARE(f->EditorHasFreeTab(), taken != 0);
        QCOMPARE(f->CurrentTab(), taken != 0 ? taken : current);
        QCOMPARE(f->LastTab, lastTab);
        const QStringList shown = m_ts->dialogs.messages().mid(messagesBefore);
        QCOMPARE(shown, taken != 0 ? QStringList()
                                   : QStringList{"No - new - or unmodified tabs left for additional file(s)."});
    }

    // Three forms of one name: the tab shows up to 14 characters, longer names as 12 and two dots,
    // and the stored caption is cut at 12 in either case. "abcdefghij.txt" has exactly 14, so it
    // is shown whole but stored as "abcdefghij.t". Captions are in lower case.
    void tabCaptions_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("stored");
        QTest::newRow("17 characters") << "Abcdefghijklm.txt" << "abcdefghijkl.." << "abcdefghijkl";
        QTest::newRow("14 characters") << "abcdefghij.txt" << "abcdefghij.txt" << "abcdefghij.t";
        QTest::newRow("an ampersand") << "a&b.txt" << "a&b.txt" << "a&b.txt";
    }
    void tabCaptions()
    {
        QFETCH(QString, name);
        QFETCH(QString, caption);
        QFETCH(QString, stored);
        TEditfrm *f = create();
        const QString p = file(name);
        load(1, p);
        QCOMPARE(f->TabFileNames[1], p);
        QCOMPARE(f->TabSetCaption(1), caption);
        QCOMPARE(f->TabCaptions[1], stored);
        // The status line shows the path in lower case after a blank, while TabFileNames keeps the
        // real case, since that is the name used to open and save.
        QCOMPARE(f->StatusPanel(8), QLatin1Char(' ') + p.toLower());
    }

    // The panel numbers are fixed: 2 the caret's line and column, 3 the size, 4 the change mark, 5
    // the wrap, 6 insert or overwrite, 7 auto-indent, 8 the file name. A new state must show
    // without the user switching tabs.
    void statusPanels()
    {
        TEditfrm *f = create(Installed + "[Edit]\nAutoIndent=1\n");
        // 2048 bytes show as 2K, and the one character typed below does not alter that.
        load(1, file("s.txt", QByteArray(2048, 'x')));
        QCOMPARE(f->StatusPanel(3), QStringLiteral("2K"));
        QCOMPARE(f->StatusPanel(4), QString());
        QCOMPARE(f->StatusPanel(6), QStringLiteral("Ins"));
        QCOMPARE(f->StatusPanel(7), QStringLiteral("Ind"));
        f->CurrentEditor()->setFocus();
        QTest::keyClicks(f->CurrentEditor(), QStringLiteral("y"));
        QCOMPARE(f->StatusPanel(4), QStringLiteral("Mod"));
        QCOMPARE(f->StatusPanel(3), QStringLiteral("2K"));
        QCOMPARE(f->StatusPanel(2), QStringLiteral("1:2"));
        QVERIFY(child<QToolButton>("sbSave")->isEnabled());
        f->CurrentEditor()->SetInsertMode(false);
        QCOMPARE(f->StatusPanel(6), QStringLiteral("Ovr"));
        // Switching tabs shows the other tab's state.
        f->SelectTab(2);
        QCOMPARE(f->StatusPanel(4), QString());
        QCOMPARE(f->StatusPanel(8), QString());
        QVERIFY(!child<QToolButton>("sbSave")->isEnabled());
    }

    void layout()
    {
        TEditfrm *f = create();
        f->resize(600, 400);
        f->show();
        // Positions are set for the size on screen, so they are read after the window has been
        // shown.
        QVERIFY(QTest::qWaitForWindowExposed(f));
        auto *newb = child<QToolButton>("sbNew");
        auto *open = child<QToolButton>("sbOpen");
        auto *print = child<QToolButton>("sbPrint");
        auto *save = child<QToolButton>("sbSave");
        auto *close = child<QToolButton>("sbClose");
        QCOMPARE(newb->x(), 4);
        // Neighbouring buttons overlap by one pixel so that their borders fall together; Save and
        // Print have a gap of 7 between them.
        QCOMPARE(open->x(), newb->x() + newb->width() - 1);
        QCOMPARE(print->x(), save->x() + save->width() + 7);
        auto *client = child<QWidget>("ClientArea");
        QCOMPARE(close->x(), client->width() - close->width() - 4);
        auto *panel1 = child<QWidget>("Panel1");
        QCOMPARE(panel1->geometry(), QRect(4, client->height() - panel1->height() - 4,
                                           client->width() - 8, panel1->height()));
        auto *panel8 = child<QLabel>("Panel8");
        QCOMPARE(panel8->x() + panel8->width(), panel1->width());
        auto *tabs = child<QTabBar>("TabSet1");
        QCOMPARE(tabs->x(), 5);
        // The tab row ends 6 pixels above the top of a panel placed at the very bottom. Panel1
        // itself sits 4 pixels up, so 2 pixels stay free between them.
        QCOMPARE(tabs->y(), client->height() - tabs->height() - panel1->height() - 6);
        QCOMPARE(f->CurrentEditor()->geometry(), child<QWidget>("ListBox1")->geometry());
    }

    // For "FFFuFFuFFF" the first file takes untitled tab 4 and the second untitled tab 7. No
    // untitled tab is left for the third, so the search goes on to unchanged files and comes round
    // to tab 4, replacing the first file. In the other row files 11 and 12 replace those in tabs 1
    // and 2 in the same way.
    void openManyFiles_data()
    {
        QTest::addColumn<QString>("states");
        QTest::addColumn<int>("count");
        QTest::addColumn<QList<int>>("tabs"); // where each chosen file ends up, in order
        QTest::newRow("twelve into ten untitled tabs")
            << "uuuuuuuuuu" << 12 << QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 1, 2};
        QTest::newRow("three into tabs 4 and 7") << "FFFuFFuFFF" << 3 << QList<int>{4, 7, 4};
    }
    void openManyFiles()
    {
        QFETCH(QString, states);
        QFETCH(int, count);
        QFETCH(QList<int>, tabs);
        TEditfrm *f = create();
        setTabs(states);
        f->SelectTab(1);
        QStringList chosen;
        for (int i = 1; i <= count; ++i)
            chosen << file(QStringLiteral("open%1.txt").arg(i), QByteArray("file ") + QByteArray::number(i));
        m_ts->dialogs.openAnswers.push_back(chosen);
        action("Open1")->trigger();
        // The last file each tab took is what it holds.
        QMap<int, int> lastInTab;
        // Later files overwrite earlier ones in the map as they do in the tabs. With twelve files,
        // tab 1 maps to index 10, so it must hold "file 11".
        for (int i = 0; i < tabs.size(); ++i)
            lastInTab[tabs.at(i)] = i;
        for (auto it = lastInTab.cbegin(); it != lastInTab.cend(); ++it) {
            QCOMPARE(f->TabFileNames[it.key()], chosen.at(it.value()));
            QCOMPARE(textOf(it.key()), QStringLiteral("file %1").arg(it.value() + 1));
        }
        QCOMPARE(f->CurrentTab(), tabs.constLast());
        QCOMPARE(m_ts->dialogs.messages(), QStringList());
        // The dialog was asked for several files, offered to create a typed one, and its
        // filters came from the settings file.
        const AskedDialog &asked = m_ts->dialogs.asked.constFirst();
        QCOMPARE(asked.kind, QStringLiteral("open"));
        QVERIFY(asked.file.multiple);
        QVERIFY(asked.file.createPrompt);
        // No default extension: the dialog would add it to an existing "Makefile" too.
        QVERIFY(asked.file.defaultSuffix.isEmpty());
        QCOMPARE(asked.file.filters.size(), 3);
        // The dialog counts filters from 0, the FilterDefault key from 1.
        QCOMPARE(asked.file.filterIndex, 0);
    }

    // A name that does not exist yet opens as an empty, unchanged tab with that name and goes into
    // the recent list. The file itself appears at the first save, so opening a mistyped name
    // leaves nothing on the disk.
    void openTypedNewName()
    {
        TEditfrm *f = create();
        const QString typed = path("Brand New.txt");
        m_ts->dialogs.openAnswers.push_back({typed});
        action("Open1")->trigger();
        QCOMPARE(f->TabFileNames[1], typed);
        QVERIFY(!f->CurrentEditor()->IsModified());
        QCOMPARE(f->RecentFiles.entry(1), typed);
        QVERIFY(!QFile::exists(typed));
        f->CurrentEditor()->InsertAtCaret(QStringLiteral("fresh"));
        action("Save1")->trigger();
        QCOMPARE(readBytes(typed), QByteArray("fresh"));
    }

    void openDialogKeepsLongName()
    {
        // The dialog starts from the receiving tab's name, whole.
        TEditfrm *f = create();
        const QString longName = file(QString(120, 'n') + ".txt");
        // Tab 1 is untitled but changed, so it cannot receive. Tab 2, with its unchanged file, is
        // the one free tab, and Open has to pick it before the dialog is shown in order to offer
        // its name.
        setTabs("UuFFFFFFFF");
        load(2, longName);
        f->SelectTab(1);
        f->Open1Click();
        QCOMPARE(f->CurrentTab(), 2);
        QCOMPARE(m_ts->dialogs.asked.constLast().file.fileName, longName);
    }

    // A failure in the middle of a selection concerns that file alone: the first stays open, tab 2
    // keeps its untitled name, and there is one message.
    void unreadableSecondFile()
    {
        TEditfrm *f = create();
        const QString first = file("first.txt", "one");
        const QString folder = path("a folder");
        QVERIFY(QDir().mkpath(folder));
        m_ts->dialogs.openAnswers.push_back({first, folder});
        action("Open1")->trigger();
        QCOMPARE(f->TabFileNames[1], first);
        QCOMPARE(f->TabFileNames[2], UntitledTabName(2));
        QCOMPARE(m_ts->dialogs.messages(), QStringList{"Unable to open: " + folder + "."});
    }

    // None of these is an ordinary file. Opening a fifo for reading waits until somebody writes to
    // it, which would hang the editor, and /dev/null reads as an empty text, so neither may be
    // opened just to see what happens.
    void refusedFiles_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("folder") << "folder";
        QTest::newRow("fifo") << "fifo";
        QTest::newRow("device") << "device";
    }
    void refusedFiles()
    {
        QFETCH(QString, kind);
        TEditfrm *f = create();
        const QString kept = file("kept.txt", "kept text\n");
        setTabs("FuFFFFFFFF");
        load(2, kept);
        f->SelectTab(2);
        QString bad = path("bad");
        if (kind == QLatin1String("folder"))
            QVERIFY(QDir().mkpath(bad));
        else if (kind == QLatin1String("fifo"))
            QCOMPARE(::mkfifo(QFile::encodeName(bad).constData(), 0600), 0);
        else
            bad = QStringLiteral("/dev/null");
        // Tab 2 holds an unchanged file, so it is the one that receives: a failure leaves
        // it with its own file and text, and a later Save writes that text, not nothing.
        f->SelectTab(1);
        // OpenDroppedFile looks for the free tab first, so tab 2 is already current when the file
        // is refused. Its old text must not have been cleared by then.
        f->OpenDroppedFile(bad);
        QCOMPARE(f->CurrentTab(), 2);
        QCOMPARE(f->TabFileNames[2], kept);
        QCOMPARE(textOf(2), QStringLiteral("kept text\n"));
        QCOMPARE(m_ts->dialogs.messages(), QStringList{"Unable to open: " + bad + "."});
        f->CurrentEditor()->InsertAtCaret(QStringLiteral("more "));
        action("Save1")->trigger();
        QCOMPARE(readBytes(kept), QByteArray("more kept text\n"));
    }

    // The two paths differ in case alone and are different files here. Comparing them without
    // regard to case anywhere on the way would open one in place of the other or drop one from the
    // recent list.
    void namesKeepTheirCase()
    {
        TEditfrm *f = create();
        const QString mixed = file("Mixed Case/Notes.TXT", "x");
        const QString lower = file("mixed case/notes.txt", "y");
        f->OpenDroppedFile(mixed);
        f->OpenDroppedFile(lower);
        QCOMPARE(f->TabFileNames[1], mixed);
        QCOMPARE(f->TabFileNames[2], lower);
        QCOMPARE(textOf(1), QStringLiteral("x"));
        QCOMPARE(f->RecentFiles.entry(1), lower);
        QCOMPARE(f->RecentFiles.entry(2), mixed);
        // Read back after reopening, so the case is checked as it was stored and not just in
        // memory.
        m_settings->reopen();
        QCOMPARE(m_settings->ini()->readString("Recent Files", "Recent2", {}), mixed);
        QCOMPARE(f->TabSetCaption(1), QStringLiteral("notes.txt"));
    }

    void nameTooLongToStore()
    {
        // Opened and saved as it is, but kept out of the lists the settings file would cut.
        TEditfrm *f = create();
        // The length is spread over a folder and a file, since most file systems take no single
        // name above 255 bytes.
        const QString p = file(QString(200, 'd') + "/" + QString(80, 'f') + ".txt", "long\n");
        QVERIFY(p.size() > 255);
        f->OpenDroppedFile(p);
        QCOMPARE(f->TabFileNames[1], p);
        QCOMPARE(textOf(1), QStringLiteral("long\n"));
        QCOMPARE(f->RecentFiles.entry(1), QString());
        // The File menu works out its states when it opens, so this call has to come before the
        // actions are looked at.
        f->File1Click();
        QVERIFY(!action("QuickAdd1")->isEnabled());
        QVERIFY(!action("Recent1")->isVisible());
        f->CurrentEditor()->InsertAtCaret(QStringLiteral("still "));
        action("Save1")->trigger();
        QCOMPARE(readBytes(p), QByteArray("still long\n"));
    }

    // Each failed attempt shows the message once and takes one answer. Retry then Ignore means two
    // messages, while a Retry that succeeds means one. The folder is made writable during the
    // first message in the rows that end in success.
    void saveFailures_data()
    {
        QTest::addColumn<bool>("saveAs");
        QTest::addColumn<QList<int>>("answers");
        QTest::addColumn<bool>("liftOnFirstMessage");
        QTest::addColumn<bool>("written");
        QTest::newRow("save, ignore") << false << QList<int>{mrIgnore} << false << false;
        QTest::newRow("save, retry, ignore") << false << QList<int>{mrRetry, mrIgnore} << false << false;
        QTest::newRow("save, retry succeeds") << false << QList<int>{mrRetry} << true << true;
        QTest::newRow("save as, ignore") << true << QList<int>{mrIgnore} << false << false;
        QTest::newRow("save as, retry succeeds") << true << QList<int>{mrRetry} << true << true;
    }
    void saveFailures()
    {
        QFETCH(bool, saveAs);
        QFETCH(QList<int>, answers);
        QFETCH(bool, liftOnFirstMessage);
        QFETCH(bool, written);
        auto *dialogs = new BusyDialogs;
        std::unique_ptr<BusyDialogs> own(dialogs);
        // The editor finds its dialogs through the services, so the replacement is set before the
        // window is built. The last line of the test points the services back before these dialogs
        // are deleted.
        services().dialogs = dialogs;
        TEditfrm *f = create();
        const QString folder = path("locked");
        QVERIFY(QDir().mkpath(folder));
        const QString old = folder + "/old.txt";
        writeBytes(old, "old text\n");
        load(1, old);
        f->CurrentEditor()->SelectAllText();
        f->CurrentEditor()->InsertAtCaret(QString::fromLatin1(bigText('n')));
        const QString target = saveAs ? folder + "/new.txt" : old;
        if (saveAs)
            dialogs->saveAnswers.push_back(target);
        for (int a : answers)
            dialogs->messageAnswers.push_back(a);
        // From here on saves fail. The old file had to be written before, as the block would have
        // stopped that too.
        BlockedWrites block(folder);
        // Save As shows its own dialog before any message, and that dialog would use up the
        // function. So the first function does no more than store a second one, which lifts the
        // block when the failure message appears.
        if (liftOnFirstMessage && saveAs) // the save dialog comes first
            dialogs->meanwhile = [&] { dialogs->meanwhile = [&] { block.lift(); }; };
        else if (liftOnFirstMessage)
            dialogs->meanwhile = [&] { block.lift(); };
        action(saveAs ? "SaveAs1" : "Save1")->trigger();
        block.lift();

        // Save and Save As word their message differently: Save has a colon after "write to".
        const QString message = saveAs ? "Unable to write to " + target + "."
                                       : "Unable to write to: " + target + ".";
        // One message for each queued answer shows that no attempt was reported twice or passed
        // over in silence.
        QCOMPARE(dialogs->messages(), QStringList(answers.size(), message));
        if (written) {
            QCOMPARE(readBytes(target), bigText('n'));
            QVERIFY(!f->CurrentEditor()->IsModified());
            QCOMPARE(f->TabFileNames[1], target);
        } else {
            // Nothing is lost: the text stays unsaved and the tab keeps its name.
            QCOMPARE(readBytes(old), QByteArray("old text\n"));
            QVERIFY(f->CurrentEditor()->IsModified());
            QCOMPARE(f->TabFileNames[1], old);
            QVERIFY(!QFile::exists(folder + "/new.txt"));
            QCOMPARE(f->RecentFiles.entry(1), QString());
        }
        // A successful Save As gives the tab a new name and lists it as recent. A plain Save
        // leaves the list alone, as the name was already known.
        QCOMPARE(f->RecentFiles.entry(1), saveAs && written ? target : QString());
        services().dialogs = &m_ts->dialogs;
    }

    // The title is made from the stored caption in capitals. For the second row that is the 12
    // characters without the two dots seen on the tab.
    void saveAsDialog_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("title");
        QTest::newRow("untitled tab 3") << 3 << QString() << "Save - 3 - As";
        QTest::newRow("a cut caption") << 1 << "abcdefghijklmnop.txt" << "Save ABCDEFGHIJKL As";
    }
    void saveAsDialog()
    {
        QFETCH(int, tab);
        QFETCH(QString, name);
        QFETCH(QString, title);
        TEditfrm *f = create();
        // The global ends with a slash, while the dialog gets the folder without one, as the check
        // below shows.
        SaveAsDir = m_work->path() + "/";
        QString p;
        if (!name.isEmpty()) {
            p = file(name);
            load(tab, p);
        }
        f->SelectTab(tab);
        // No save answer is queued, so the dialog counts as cancelled; the request it was given is
        // still recorded.
        f->SaveAs1Click();
        const AskedDialog &asked = m_ts->dialogs.asked.constLast();
        QCOMPARE(asked.kind, QStringLiteral("save"));
        QCOMPARE(asked.text, title);
        QCOMPARE(asked.file.directory, m_work->path());
        QCOMPARE(asked.file.fileName, p);
        QCOMPARE(asked.file.filters.size(), 3);
        QVERIFY(asked.file.defaultSuffix.isEmpty());
    }

    void saveWarningIsShown()
    {
        TEditfrm *f = create();
        const QString p = file("w.txt", "old");
        // The backup's name is a folder that is not empty: the text is saved, the backup
        // is not, and the user hears of it.
        QVERIFY(QDir().mkpath(path("w.BAK/inside")));
        load(1, p);
        f->CurrentEditor()->InsertAtCaret(QStringLiteral("new "));
        action("Backup1")->trigger();
        QCOMPARE(readBytes(p), QByteArray("new old"));
        QCOMPARE(m_ts->dialogs.asked.size(), 1);
        QCOMPARE(m_ts->dialogs.asked.constFirst().type, MsgType::Warning);
        QVERIFY(!f->CurrentEditor()->MakeBackup());
    }

    void saveAndBackup()
    {
        TEditfrm *f = create();
        const QString p = file("b.txt", "first");
        load(1, p);
        f->CurrentEditor()->SelectAllText();
        f->CurrentEditor()->InsertAtCaret(QStringLiteral("second"));
        action("Backup1")->trigger();
        QCOMPARE(readBytes(p), QByteArray("second"));
        QCOMPARE(readBytes(path("b.BAK")), QByteArray("first"));
        // The request for a backup holds for one save. If it stayed on, the next plain Save would
        // overwrite b.BAK with the newer text.
        QVERIFY(!f->CurrentEditor()->MakeBackup());
        QCOMPARE(m_ts->dialogs.messages(), QStringList());
    }

    // Yes counts as done only if the save worked: when it fails and the user ignores it, the
    // command stops as with Cancel and the text stays. No goes on without writing, so the tab is
    // emptied and the file on disk is unchanged.
    void saveQuestion_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("saveFails");
        QTest::addColumn<bool>("emptied");
        QTest::newRow("new, yes") << "New1" << int(mrYes) << false << true;
        QTest::newRow("new, no") << "New1" << int(mrNo) << false << true;
        QTest::newRow("new, cancel") << "New1" << int(mrCancel) << false << false;
        QTest::newRow("new, yes but the save fails") << "New1" << int(mrYes) << true << false;
        QTest::newRow("update, cancel") << "Update1" << int(mrCancel) << false << false;
        QTest::newRow("update, yes but the save fails") << "Update1" << int(mrYes) << true << false;
    }
    void saveQuestion()
    {
        QFETCH(QString, command);
        QFETCH(int, answer);
        QFETCH(bool, saveFails);
        QFETCH(bool, emptied);
        TEditfrm *f = create();
        const QString folder = path("q");
        QVERIFY(QDir().mkpath(folder));
        const QString p = folder + "/q.txt";
        writeBytes(p, "on disk\n");
        load(1, p);
        f->CurrentEditor()->InsertAtCaret(QString::fromLatin1(bigText('q')));
        m_ts->dialogs.messageAnswers.push_back(answer);
        // This second answer is for the failure message and is used only in the rows where the
        // save fails.
        m_ts->dialogs.messageAnswers.push_back(mrIgnore);
        std::unique_ptr<BlockedWrites> block;
        if (saveFails)
            block = std::make_unique<BlockedWrites>(folder);
        action(command.toLatin1().constData())->trigger();
        block.reset();
        QCOMPARE(m_ts->dialogs.messages().constFirst(), p + "\n has changed; save it?");
        if (!emptied) {
            QVERIFY(f->CurrentEditor()->IsModified());
            QCOMPARE(f->TabFileNames[1], p);
            // The text was inserted at the start of the file, so the unsaved version begins with
            // the letters and the version on disk does not.
            QVERIFY(textOf(1).startsWith(QStringLiteral("qqq")));
        } else {
            QVERIFY(!f->CurrentEditor()->IsModified());
            QCOMPARE(f->TabFileNames[1], UntitledTabName(1));
            QCOMPARE(textOf(1), QString());
        }
        if (answer == mrYes && !saveFails)
            QVERIFY(readBytes(p).startsWith("qqq"));
        else
            QCOMPARE(readBytes(p), QByteArray("on disk\n"));
    }

    void untitledSaveAsCancelledKeepsTab()
    {
        TEditfrm *f = create();
        f->CurrentEditor()->InsertAtCaret(QStringLiteral("unsaved"));
        // One answer and no file name: the question gets its Yes, then the Save As that follows is
        // cancelled. That has to stop New, or the text would be lost after the user asked to keep
        // it.
        m_ts->dialogs.messageAnswers.push_back(mrYes);
        action("New1")->trigger(); // Yes runs Save As, whose dialog is cancelled
        QCOMPARE(textOf(1), QStringLiteral("unsaved"));
        QVERIFY(f->CurrentEditor()->IsModified());
    }

    // Update reads the file again. A deleted file gives an empty tab that keeps its name, with no
    // message, just as a new name would. A folder in the file's place cannot be read and leaves
    // the old text standing.
    void update_data()
    {
        QTest::addColumn<QString>("change"); // what happens to the file meanwhile
        QTest::newRow("reloaded") << "rewrite";
        QTest::newRow("deleted meanwhile") << "delete";
        QTest::newRow("replaced by a folder") << "folder";
    }
    void update()
    {
        QFETCH(QString, change);
        TEditfrm *f = create();
        QByteArray text;
        for (int i = 1; i <= 40; ++i)
            text += "line " + QByteArray::number(i) + " with some words to wrap\n";
        const QString p = file("u.txt", text);
        load(1, p);
        // Paper wrap is not the default, so a reload that put the wrap back to its starting state
        // would be noticed below.
        f->ColumnWrap1Click(); // paper wrap, wrapping on
        TTextFileEditor *ed = f->CurrentEditor();
        ed->SetCaret(5, 3);
        if (change == QLatin1String("rewrite")) {
            writeBytes(p, "changed on disk\n" + text);
        } else if (change == QLatin1String("delete")) {
            QVERIFY(QFile::remove(p));
        } else {
            QVERIFY(QFile::remove(p));
            QVERIFY(QDir().mkpath(p));
        }
        action("Update1")->trigger();
        QCOMPARE(f->TabFileNames[1], p);
        QVERIFY(!ed->IsModified());
        QVERIFY(ed->WordWrap());
        QVERIFY(!ed->WrapToWindow());
        if (change == QLatin1String("rewrite")) {
            QCOMPARE(ed->LineText(1), QStringLiteral("changed on disk"));
            QCOMPARE(ed->CaretLine(), 5);
            QCOMPARE(ed->CaretColumn(), 3);
            QCOMPARE(m_ts->dialogs.messages(), QStringList());
        } else if (change == QLatin1String("delete")) {
            QCOMPARE(textOf(1), QString());
            QCOMPARE(m_ts->dialogs.messages(), QStringList());
        } else {
            // The reload failed: the tab is as it was.
            QCOMPARE(ed->LineText(1), QStringLiteral("line 1 with some words to wrap"));
            QCOMPARE(m_ts->dialogs.messages(), QStringList{"Unable to open: " + p + "."});
        }
    }

    void updateCancelled()
    {
        TEditfrm *f = create();
        const QString p = file("c.txt", "disk\n");
        load(1, p);
        f->CurrentEditor()->InsertAtCaret(QStringLiteral("mine "));
        // The file changes on disk too, so the test would notice if Cancel still reloaded it: the
        // tab must show "mine disk", not "other".
        writeBytes(p, "other\n");
        m_ts->dialogs.messageAnswers.push_back(mrCancel);
        action("Update1")->trigger();
        QCOMPARE(textOf(1), QStringLiteral("mine disk\n"));
        QVERIFY(f->CurrentEditor()->IsModified());
        QCOMPARE(f->TabFileNames[1], p);
    }

    // Point size times column is 960 in each row: 10 by 96, 12 by 80, 8 by 120. A larger font gets
    // fewer columns on the same paper width.
    void wrapToggles_data()
    {
        QTest::addColumn<int>("pointSize");
        QTest::addColumn<int>("column");
        QTest::newRow("10 points") << 10 << 96;
        QTest::newRow("12 points") << 12 << 80;
        QTest::newRow("8 points") << 8 << 120;
    }
    // Two switches are at work, wrapping on or off and the edge at the window or at the paper.
    // Going to paper turns wrapping on. Going back to the window leaves wrapping as it is at that
    // moment, on in the second step and off in the last.
    void wrapToggles()
    {
        QFETCH(int, pointSize);
        QFETCH(int, column);
        TEditfrm *f = create(Installed + "[Edit]\nFontName=DejaVu Sans Mono\nFontSize="
                             + QByteArray::number(pointSize) + "\n");
        TTextFileEditor *ed = f->CurrentEditor();
        QCOMPARE(ed->FixedFont().pointSize(), pointSize);
        QVERIFY(!ed->WordWrap());
        QVERIFY(ed->WrapToWindow());
        QCOMPARE(f->StatusPanel(5), QString());

        // Paper wrap from window wrap without wrapping turns wrapping on at the column.
        action("ColumnWrap1")->trigger();
        QVERIFY(ed->WordWrap());
        QVERIFY(!ed->WrapToWindow());
        QCOMPARE(ed->WrapColumn(), column);
        QCOMPARE(f->PaperWrapColumn(), column);
        // Menu marks and pressed buttons are separate controls that show one state, so they are
        // checked together.
        QVERIFY(action("Wordwrap1")->isChecked());
        QVERIFY(action("ColumnWrap1")->isChecked());
        QVERIFY(child<QToolButton>("sbWrap")->isChecked());
        QVERIFY(child<QToolButton>("sbEWrap")->isChecked());
        ed->InsertAtCaret(QStringLiteral("a"));
        QCOMPARE(f->StatusPanel(5), QStringLiteral("W%1").arg(column));

        // Back to window wrap: wrapping stays on.
        action("ColumnWrap1")->trigger();
        QVERIFY(ed->WordWrap());
        QVERIFY(ed->WrapToWindow());
        QVERIFY(!child<QToolButton>("sbEWrap")->isChecked());
        ed->InsertAtCaret(QStringLiteral("a"));
        QCOMPARE(f->StatusPanel(5), QStringLiteral("Wrp"));

        // Paper wrap, wrapping switched off, then paper wrap again: window wrap, no wrapping.
        action("ColumnWrap1")->trigger();
        // The F2 twin turns wrapping off but leaves the edge at the paper. That gives the one
        // combination the paper wrap command cannot reach by itself.
        action("wordwrap2")->trigger();
        QVERIFY(!ed->WordWrap());
        QVERIFY(!ed->WrapToWindow());
        action("ColumnWrap1")->trigger();
        QVERIFY(!ed->WordWrap());
        QVERIFY(ed->WrapToWindow());
        QVERIFY(!action("Wordwrap1")->isChecked());
        ed->InsertAtCaret(QStringLiteral("a"));
        QCOMPARE(f->StatusPanel(5), QString());
    }

    void paperColumnWithoutPointSize()
    {
        TEditfrm *f = create();
        QFont font = f->CurrentEditor()->FixedFont();
        // A QFont set in pixels reports a point size of -1, so a column worked out from it would
        // be useless. The expected 96 is the same as for 10 points.
        font.setPixelSize(13); // no point size
        // The font is set in all tabs, so the result does not depend on which editor is asked for
        // it.
        for (int n = 1; n <= TabCount; ++n)
            QVERIFY(f->EditorOf(n)->SetFixedFont(font));
        QCOMPARE(f->PaperWrapColumn(), 96);
    }

    void takingATabResetsItsWrap()
    {
        TEditfrm *f = create();
        // Tab 1 has the one unchanged file, so the search from tab 2 has to end there. The wrap
        // chosen for the old file must not carry over to the next one.
        setTabs("fFFFFFFFFF");
        f->SelectTab(1);
        f->ColumnWrap1Click();
        f->SelectTab(2);
        QVERIFY(f->EditorHasFreeTab());
        QCOMPARE(f->CurrentTab(), 1);
        QVERIFY(!f->CurrentEditor()->WordWrap());
        QVERIFY(f->CurrentEditor()->WrapToWindow());
    }

    void tabSwitching()
    {
        TEditfrm *f = create();
        // Right after start-up Previous Tab is still offered on tab 1 and wraps to tab 10.
        action("Previous1")->trigger();
        QCOMPARE(f->CurrentTab(), 10);
        QCOMPARE(f->LastTab, 1);
        // On tab 10 the menu item is switched off and does not wrap, while its hidden twin goes on
        // to tab 1.
        QVERIFY(!action("Next1")->isEnabled());
        action("Next1")->trigger(); // disabled: nothing
        QCOMPARE(f->CurrentTab(), 10);
        action("next3")->trigger(); // the hidden twin always wraps, and refreshes the states
        QCOMPARE(f->CurrentTab(), 1);
        action("Next1")->trigger();
        QCOMPARE(f->CurrentTab(), 2);
        // F4 toggles between the two latest tabs.
        action("Last1")->trigger();
        QCOMPARE(f->CurrentTab(), 1);
        action("Last1")->trigger();
        QCOMPARE(f->CurrentTab(), 2);
        QCOMPARE(f->LastTab, 1);
        // A click on a tab goes through the tab set's events as well.
        child<QTabBar>("TabSet1")->setCurrentIndex(6);
        // The tab bar counts from 0, so index 6 is tab 7.
        QCOMPARE(f->CurrentTab(), 7);
        QCOMPARE(f->LastTab, 2);
    }

    // Tabs 2 and 5 are changed, and the questions come in that order. The first Cancel ends them,
    // so "cancel at the first" asks once. In the last row Yes on an untitled tab leads to Save As,
    // and cancelling that stops the exit as well.
    void shutDown_data()
    {
        QTest::addColumn<QString>("tab5");           // f: named, u: untitled
        QTest::addColumn<QList<int>>("answers");
        QTest::addColumn<bool>("closed");
        QTest::addColumn<int>("questions");
        QTest::newRow("no, no") << "f" << QList<int>{mrNo, mrNo} << true << 2;
        QTest::newRow("no, cancel") << "f" << QList<int>{mrNo, mrCancel} << false << 2;
        QTest::newRow("yes, yes") << "f" << QList<int>{mrYes, mrYes} << true << 2;
        QTest::newRow("cancel at the first") << "f" << QList<int>{mrCancel} << false << 1;
        QTest::newRow("no, yes on untitled, save as cancelled")
            << "u" << QList<int>{mrNo, mrYes} << false << 2;
    }
    void shutDown()
    {
        QFETCH(QString, tab5);
        QFETCH(QList<int>, answers);
        QFETCH(bool, closed);
        QFETCH(int, questions);
        TEditfrm *f = create();
        f->show();
        const QString two = file("two.txt", "two\n");
        const QString five = file("five.txt", "five\n");
        load(2, two);
        if (tab5 == QLatin1String("f"))
            load(5, five);
        for (int n : {2, 5}) {
            f->SelectTab(n);
            f->CurrentEditor()->InsertAtCaret(QStringLiteral("edited "));
        }
        // Starting from an unchanged tab shows that the exit goes through all tabs, not just the
        // current one.
        f->SelectTab(7);
        for (int a : answers)
            m_ts->dialogs.messageAnswers.push_back(a);

        // The question goes the way a real exit does, through the shell and the hook the window
        // has set, not by a direct call to the editor.
        QCOMPARE(CloseModules(), closed);
        const QStringList asked = m_ts->dialogs.messages();
        QCOMPARE(int(asked.size()), questions);
        QCOMPARE(asked.constFirst(), two + "\n has changed; save it?");
        if (questions > 1)
            QCOMPARE(asked.at(1), (tab5 == QLatin1String("f") ? five : UntitledTabName(5))
                                      + "\n has changed; save it?");
        // The cancel mark is used up within the attempt. If it stayed set, it could stop the next
        // exit before a question was asked.
        QVERIFY(!EditorCloseCancelled);
        QCOMPARE(f->isVisible(), !closed);
        // No is carried out at once, tab by tab. In "no, cancel" the program stays open, yet tab 2
        // has already lost its name and its change mark; its text is kept.
        if (answers.constFirst() == mrNo) {
            // Given up: untitled, not changed, the text still there.
            QCOMPARE(f->TabSetCaption(2), UntitledTabName(2));
            QVERIFY(!f->EditorOf(2)->IsModified());
            QCOMPARE(textOf(2), QStringLiteral("edited two\n"));
        }
        if (answers.constFirst() == mrYes)
            QCOMPARE(readBytes(two), QByteArray("edited two\n"));
        if (closed)
            QCOMPARE(f->CurrentTab(), 1);
        else
            QVERIFY(f->EditorOf(5)->IsModified() || answers.constFirst() == mrCancel);
        ProgramClosing = false;
    }

    void shutDownSaveFails()
    {
        TEditfrm *f = create();
        const QString folder = path("ro");
        QVERIFY(QDir().mkpath(folder));
        const QString p = folder + "/r.txt";
        writeBytes(p, "disk\n");
        load(3, p);
        f->CurrentEditor()->InsertAtCaret(QString::fromLatin1(bigText('r')));
        m_ts->dialogs.messageAnswers.push_back(mrYes);
        // Yes starts a save that fails, and Ignore gives up on it. For the exit this counts as a
        // cancel, since closing now would lose the text.
        m_ts->dialogs.messageAnswers.push_back(mrIgnore);
        {
            BlockedWrites block(folder);
            QVERIFY(!CloseModules());
        }
        // The exit stops; nothing is lost.
        QVERIFY(f->EditorOf(3)->IsModified());
        QCOMPARE(readBytes(p), QByteArray("disk\n"));
        QVERIFY(!ProgramClosing);
        QVERIFY(!EditorCloseCancelled);
    }

    void shutDownWithNothingChanged()
    {
        TEditfrm *f = create();
        f->SelectTab(6);
        QVERIFY(CloseModules());
        // Counts every dialog, not just the save question, so an exit without changes has to be
        // silent.
        QCOMPARE(m_ts->dialogs.asked.size(), 0);
        QCOMPARE(f->CurrentTab(), 1);
        ProgramClosing = false;
    }

    // Closing the window is not the end of the editor: the text stays in memory, so no question is
    // needed. The recent list and the window's position are stored all the same, because the
    // program may end later without the window being shown again.
    void closeOnlyHides()
    {
        TEditfrm *f = create();
        f->show();
        const QString p = file("keep.txt");
        f->OpenDroppedFile(p);
        f->CurrentEditor()->InsertAtCaret(QStringLiteral("unsaved"));
        action("Close1")->trigger();
        QVERIFY(!f->isVisible());
        QVERIFY(f->CurrentEditor()->IsModified());
        QCOMPARE(m_ts->dialogs.messages(), QStringList());
        m_settings->reopen();
        QCOMPARE(m_settings->ini()->readString("Recent Files", "Recent1", {}), p);
        QVERIFY(m_settings->ini()->valueExists("Edit", "Position"));
    }

    void recentFiles()
    {
        TEditfrm *f = create();
        QStringList opened;
        for (int i = 1; i <= 11; ++i) {
            opened << file(QStringLiteral("r%1.txt").arg(i));
            // This sets where the search starts, not where the file lands. Once tab 1 holds a
            // file, the next one goes to the first untitled tab after it.
            f->SelectTab(1);
            f->OpenDroppedFile(opened.constLast());
        }
        // The list of names counts from 0 and the oldest is first: r11.txt is at index 10 and must
        // be entry 1, r2.txt at index 1 must be entry 10, and r1.txt has dropped out.
        QCOMPARE(f->RecentFiles.entry(1), opened.at(10));
        QCOMPARE(f->RecentFiles.entry(10), opened.at(1));
        QVERIFY(action("Recent10")->isVisible());
        // The tenth entry has 0 as its key, since a menu key is a single character.
        QVERIFY(action("Recent10")->text().startsWith(QStringLiteral("&0 ")));
        QCOMPARE(action("Recent1")->text(), "&1 " + ShortenPath(opened.at(10)));
        // Reopening neither moves the entry nor adds one.
        f->RecentXClick(5);
        // Entry 5 is r7.txt, at index 6. It keeps its place after being opened, so the menu does
        // not change order under the user's hand.
        QCOMPARE(f->TabFileNames[f->CurrentTab()], opened.at(6));
        QCOMPARE(f->RecentFiles.entry(5), opened.at(6));
        QCOMPARE(f->RecentFiles.entry(1), opened.at(10));
        // Opening a listed name again leaves the list as it is.
        f->OpenDroppedFile(opened.at(3));
        QCOMPARE(f->RecentFiles.entry(1), opened.at(10));
    }

    void recentMenuHidesEmptyEntries()
    {
        TEditfrm *f = create(Installed + "[Recent Files]\nRecent1=/a/one.txt\nRecent3=/a/three.txt\n");
        QVERIFY(action("Recent1")->isVisible());
        QVERIFY(!action("Recent2")->isVisible());
        // The third entry stays number 3 with the key 3. Numbering the visible items afresh would
        // make the item open a different entry from the one it shows.
        QVERIFY(action("Recent3")->isVisible());
        QCOMPARE(action("Recent3")->text(), QStringLiteral("&3 /a/three.txt"));
        QCOMPARE(f->RecentFiles.entry(3), QStringLiteral("/a/three.txt"));
    }

    // Adding needs a named file that is not a system file, not listed yet and a list with room;
    // deleting needs a file that is listed. With twenty others listed, plain.txt fails both.
    void quickMenuStates_data()
    {
        QTest::addColumn<QString>("tab");      // what tab 1 holds
        QTest::addColumn<int>("quickFiles");   // user quick files before
        QTest::addColumn<bool>("canAdd");
        QTest::addColumn<bool>("canDelete");
        QTest::newRow("untitled") << "" << 0 << false << false;
        QTest::newRow("a plain file") << "plain.txt" << 0 << true << false;
        QTest::newRow("holds a system file's name") << "my.bashrc" << 0 << false << false;
        QTest::newRow("already quick") << "quick1" << 3 << false << true;
        QTest::newRow("twenty quick files") << "plain.txt" << 20 << false << false;
    }
    void quickMenuStates()
    {
        QFETCH(QString, tab);
        QFETCH(int, quickFiles);
        QFETCH(bool, canAdd);
        QFETCH(bool, canDelete);
        QByteArray ini = Installed;
        if (quickFiles > 0) {
            ini += "[Quick]\nCount=" + QByteArray::number(quickFiles) + "\n";
            // The listed paths lie in the work folder, so that the file quick1 opened in tab 1
            // matches Extra1 exactly. The others need not exist, since showing the menu does not
            // open them.
            for (int i = 1; i <= quickFiles; ++i)
                ini += "Extra" + QByteArray::number(i) + "=" + QFile::encodeName(path(QStringLiteral("quick%1").arg(i))) + "\n";
        }
        TEditfrm *f = create(ini);
        if (!tab.isEmpty())
            load(1, file(tab));
        // Works out the states for the current tab; without it the actions would still show how
        // they stood before the file was loaded.
        f->File1Click();
        QCOMPARE(action("QuickAdd1")->isEnabled(), canAdd);
        QCOMPARE(action("QuickDelete1")->isEnabled(), canDelete);
        QCOMPARE(action("Update1")->isEnabled(), !tab.isEmpty());
        QCOMPARE(action("Backup1")->isEnabled(), !tab.isEmpty());
    }

    void quickAddAndDelete()
    {
        TEditfrm *f = create();
        const QString a = file("qa.txt", "a");
        const QString b = file("qb.txt", "b");
        load(1, a);
        // Adds the file of the current tab, which load has just selected.
        f->QuickAdd1Click();
        load(2, b);
        f->QuickAdd1Click();
        QCOMPARE(m_settings->ini()->readInteger("Quick", "Count", 0), 2);
        QCOMPARE(m_settings->ini()->readString("Quick", "Extra2", {}), b);
        // Fills the Quick menu from the lists, so the item texts and their visibility are read
        // after this call.
        f->Quick1Click();
        QVERIFY(action("Run1")->isVisible());
        QVERIFY(action("Run2")->isVisible());
        QVERIFY(!action("Run3")->isVisible());
        QCOMPARE(action("Run2")->text(), ShortenPath(b));
        // The menu key is set before the file's name, not at the start of the path, because the
        // paths begin alike.
        QCOMPARE(action("Sys3")->text(), QStringLiteral("/etc/&environment"));
        QCOMPARE(action("Sys4")->text(), QStringLiteral("/etc/&fstab"));
        QCOMPARE(action("Sys1")->text(), LowerCaseAscii(QDir::homePath()) + "/.&profile");
        // A quick item opens its file into a free tab.
        f->RunExtraClick(1);
        QCOMPARE(f->TabFileNames[f->CurrentTab()], a);
        f->SelectTab(1);
        f->File1Click();
        QVERIFY(action("QuickDelete1")->isEnabled());
        // Deletes the entry for the current tab's file. The second file moves from Extra2 to
        // Extra1, and once it is deleted too, the whole section goes.
        f->QuickDelete1Click();
        QCOMPARE(m_settings->ini()->readInteger("Quick", "Count", 0), 1);
        QCOMPARE(m_settings->ini()->readString("Quick", "Extra1", {}), b);
        f->SelectTab(2);
        f->QuickDelete1Click();
        QVERIFY(!m_settings->ini()->sectionExists("Quick"));
        f->Quick1Click();
        QVERIFY(!action("Run1")->isVisible());
    }

    void systemQuickFileOpens()
    {
        TEditfrm *f = create();
        // The four system files follow the twenty places for the user's own, so 24 is the fourth
        // of them, /etc/fstab, even when the user has no quick files.
        f->RunExtraClick(24);
        QCOMPARE(f->TabFileNames[1], QStringLiteral("/etc/fstab"));
        QCOMPARE(f->RecentFiles.entry(1), QString()); // quick items add no recent entry
    }

    // The key counts from 1 and the dialog from 0, so 2 becomes index 1. A value of 5 with three
    // filters, or one below 1, falls back to the first filter, index 0.
    void filterDefault_data()
    {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<int>("index");
        QTest::addColumn<QStringList>("filters");
        QTest::newRow("no filters") << QByteArray("[Settings]\nInstalledEdit=1\n") << 0
                                    << QStringList{"All Files (*)"};
        QTest::newRow("three filters, default 5")
            << (Installed + "[Edit]\nFilterDefault=5\n") << 0
            << QStringList{"Text Files (*.txt)", "Ini Files (*.ini)", "All Files (*)"};
        QTest::newRow("default 2") << (Installed + "[Edit]\nFilterDefault=2\n") << 1
                                   << QStringList{"Text Files (*.txt)", "Ini Files (*.ini)", "All Files (*)"};
        QTest::newRow("default below 1") << (Installed + "[Edit]\nFilterDefault=-3\n") << 0
                                         << QStringList{"Text Files (*.txt)", "Ini Files (*.ini)", "All Files (*)"};
    }
    void filterDefault()
    {
        QFETCH(QByteArray, ini);
        QFETCH(int, index);
        QFETCH(QStringList, filters);
        TEditfrm *f = create(ini);
        // Read before the dialog opens, to show that correcting the number in memory does not
        // write it back. "none" stands for a missing key, so a newly added key would be noticed as
        // well.
        const QString stored = m_settings->ini()->readString("Edit", "FilterDefault", "none");
        f->SaveAs1Click();
        const AskedDialog &asked = m_ts->dialogs.asked.constLast();
        QCOMPARE(asked.file.filters, filters);
        QCOMPARE(asked.file.filterIndex, index);
        QCOMPARE(f->FilterDefault, index + 1);
        // The key is left as it was.
        QCOMPARE(m_settings->ini()->readString("Edit", "FilterDefault", "none"), stored);
    }

    // Files dropped on the window are all opened, one free tab after the other, and each is put in
    // front of the recent list, so the third is entry 1.
    void windowDrop()
    {
        TEditfrm *f = create();
        f->show();
        const QStringList dropped = {file("d1.txt"), file("d2.txt"), file("d3.txt")};
        QMimeData data;
        QList<QUrl> urls;
        for (const QString &p : dropped)
            urls << QUrl::fromLocalFile(p);
        data.setUrls(urls);
        // The events are sent straight to the window, without a mouse. A real drop follows only if
        // the enter event was accepted, so that is checked first.
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(f, &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(f, &drop);
        QCOMPARE(names().mid(0, 3), dropped);
        QCOMPARE(f->RecentFiles.entry(1), dropped.at(2));
    }

    void windowDropWithNoFreeTab()
    {
        TEditfrm *f = create();
        setTabs("FFFFFFFFFF");
        const QStringList before = names();
        // Three files but a single message are expected: the first failed search ends the whole
        // drop, instead of repeating the message for each file.
        f->DropFiles({file("x1.txt"), file("x2.txt"), file("x3.txt")});
        QCOMPARE(names(), before);
        QCOMPARE(m_ts->dialogs.messages(),
                 QStringList{"No - new - or unmodified tabs left for additional file(s)."});
    }

    // The %1 is replaced by the work folder. On this road a missing file opens as a new one, and a
    // folder brings up the window but no message. Texts that name nothing leave the window hidden
    // and the tabs as they were.
    void starterRoad_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("opened"); // empty: nothing opens
        QTest::addColumn<bool>("shown");
        QTest::newRow("a file") << "%1/s.txt" << "%1/s.txt" << true;
        QTest::newRow("in quotes") << "\"%1/s.txt\"" << "%1/s.txt" << true;
        QTest::newRow("a missing file") << "%1/missing.txt" << "%1/missing.txt" << true;
        QTest::newRow("a folder: no message") << "%1/sub" << "" << true;
        QTest::newRow("a lone quote") << "\"" << "" << false;
        QTest::newRow("print alone") << "/P" << "" << false;
        QTest::newRow("blanks") << "   " << "" << false;
    }
    void starterRoad()
    {
        QFETCH(QString, text);
        QFETCH(QString, opened);
        QFETCH(bool, shown);
        TEditfrm *f = create();
        StarterFixture starter;
        file("s.txt", "handed over\n");
        QVERIFY(QDir().mkpath(path("sub")));
        load(3, file("three.txt"));
        QString message = text.arg(m_work->path());
        QCOMPARE(starter.window->WMStarter(message), 0);
        QCOMPARE(f->isVisible(), shown);
        QCOMPARE(m_ts->dialogs.messages(), QStringList());
        // Tab 3 holds a file and is current, so a handed-over file goes to tab 4; a text
        // that names nothing switches no tab.
        QCOMPARE(f->CurrentTab(), shown ? 4 : 3);
        if (opened.isEmpty()) {
            QCOMPARE(f->TabFileNames[4], UntitledTabName(4));
            QCOMPARE(f->RecentFiles.entry(1), QString());
        } else {
            QCOMPARE(f->TabFileNames[4], opened.arg(m_work->path()));
            QCOMPARE(f->RecentFiles.entry(1), opened.arg(m_work->path()));
        }
        QVERIFY(!PrintMode);
    }

    void starterPrintRequest()
    {
        TEditfrm *f = create();
        StarterFixture starter;
        const QString p = file("print me.txt", "to print\n");
        QString message = "/p " + p;
        starter.window->WMStarter(message);
        QVERIFY(!f->isVisible());
        QVERIFY(!PrintMode);
        // While CanPrint is false the request is refused with a beep. The checks outside this
        // branch hold in both cases: printing neither shows the window nor leaves a file in tab 1.
        if (!f->CanPrint()) {
            // Printing is not offered yet: the request beeps and opens nothing.
            QCOMPARE(m_ts->sound.beeps(), 1);
            QVERIFY(!names().contains(p));
        }
        QCOMPARE(f->TabFileNames[1], UntitledTabName(1));
        QVERIFY(!f->CurrentEditor()->IsModified());
    }

    void starterWithEditorOff()
    {
        TEditfrm *f = create();
        StarterFixture starter;
        // Switched off after the window was built, so the window and its hooks exist and the flag
        // alone has to stop the hand-off. The sender still gets 0.
        ModuleFlags[modEdit] = false;
        QString message = file("off.txt");
        QCOMPARE(starter.window->WMStarter(message), 0);
        QCOMPARE(f->TabFileNames[1], UntitledTabName(1));
        QVERIFY(!f->isVisible());
    }

    // Were a file opened while Save As is waiting, it could switch tabs, and the save would go on
    // with the wrong one. So hand-offs are put aside and opened in the order they came, once the
    // dialog is done.
    void handOffWaitsForOpenDialogs()
    {
        auto *dialogs = new BusyDialogs;
        std::unique_ptr<BusyDialogs> own(dialogs);
        services().dialogs = dialogs;
        TEditfrm *f = create();
        const QString first = file("h1.txt", "first hand-off\n");
        const QString second = file("h2.txt", "second hand-off\n");
        const QString target = path("saved.txt");
        f->CurrentEditor()->InsertAtCaret(QStringLiteral("tab one's text"));
        dialogs->saveAnswers.push_back(target);
        // Two hand-offs arrive while the Save As dialog is open.
        dialogs->meanwhile = [&] {
            QString a = first;
            QString b = second;
            Hooks.starterMessage(a);
            Hooks.starterMessage(b);
        };
        action("Save1")->trigger(); // untitled: Save As
        QCOMPARE(readBytes(target), QByteArray("tab one's text"));
        QCOMPARE(f->TabFileNames[1], target);
        // Still untitled right after the command: the files are opened from the event loop later.
        // The next check runs that loop while it waits, and waiting for the second file covers the
        // first.
        QCOMPARE(f->TabFileNames[2], UntitledTabName(2));
        QTRY_COMPARE(f->TabFileNames[3], second);
        QCOMPARE(f->TabFileNames[2], first);
        QCOMPARE(textOf(2), QStringLiteral("first hand-off\n"));
        services().dialogs = &m_ts->dialogs;
    }

    // The parameters are joined with a blank, so a name that was split at its blanks is whole
    // again. A missing file or a folder opens nothing here, without a message, unlike the road
    // from a second start, where a missing name opens as a new file.
    void commandLine_data()
    {
        QTest::addColumn<QStringList>("parameters");
        QTest::addColumn<QString>("opened");
        QTest::newRow("none") << QStringList{} << "";
        QTest::newRow("a name in parts") << QStringList{"%1/with", "blanks.txt"} << "%1/with blanks.txt";
        QTest::newRow("a missing file") << QStringList{"%1/nothing.txt"} << "";
        QTest::newRow("a folder") << QStringList{"%1/sub"} << "";
    }
    void commandLine()
    {
        QFETCH(QStringList, parameters);
        QFETCH(QString, opened);
        TEditfrm *f = create();
        file("with blanks.txt", "joined\n");
        QVERIFY(QDir().mkpath(path("sub")));
        for (QString &p : parameters)
            p = p.arg(m_work->path());
        // Tab 4 is free and current, yet the file must go to tab 1.
        f->SelectTab(4);
        QVERIFY(Hooks.openCommandLine(parameters));
        QCOMPARE(f->isVisible(), !opened.isEmpty());
        if (!opened.isEmpty()) {
            QCOMPARE(f->CurrentTab(), 1);
            QCOMPARE(f->TabFileNames[1], opened.arg(m_work->path()));
            QCOMPARE(textOf(1), QStringLiteral("joined\n"));
        } else {
            QCOMPARE(f->TabFileNames[1], UntitledTabName(1));
        }
        QCOMPARE(m_ts->dialogs.messages(), QStringList());
    }

    void commandLineWithNoFreeTab()
    {
        create();
        setTabs("FFFFFFFFFF");
        // The hook returns false when no tab could be found. The rows above return true even if
        // there was nothing to open.
        QVERIFY(!Hooks.openCommandLine({file("c.txt")}));
    }

    // A drop on the bar differs from one on the editor window: it opens the first file only and
    // brings up the editor, which was hidden until then.
    void barDrop()
    {
        TEditfrm *f = create();
        TMainfrm bar;
        bar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bar));
        const QStringList dropped = {file("Bar One.TXT"), file("bar2.txt"), file("bar3.txt")};
        QMimeData data;
        QList<QUrl> urls;
        for (const QString &p : dropped)
            urls << QUrl::fromLocalFile(p);
        data.setUrls(urls);
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&bar, &enter);
        QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&bar, &drop);
        QVERIFY(f->isVisible());
        QCOMPARE(f->TabFileNames[1], dropped.at(0));
        QCOMPARE(f->TabFileNames[2], UntitledTabName(2));
        QCOMPARE(f->RecentFiles.entry(1), dropped.at(0));
    }

    // Guarded runs the function it is given and returns true if nothing was thrown. An editor
    // error is shown with its own text and running out of memory with a fixed one; both return
    // false, so the caller can stop without handling exceptions itself.
    void guardShowsControlErrors()
    {
        TEditfrm *f = create();
        QVERIFY(!f->Guarded([] { throw TextEditError(QStringLiteral("Invalid line or column")); }));
        QVERIFY(!f->Guarded([] { throw std::bad_alloc(); }));
        QVERIFY(f->Guarded([] {}));
        QCOMPARE(m_ts->dialogs.messages(),
                 (QStringList{"Invalid line or column", "insufficient memory for requested operation"}));
        QCOMPARE(m_ts->dialogs.asked.constFirst().type, MsgType::Error);
    }

    void showOnStartup()
    {
        TEditfrm *f = create(Installed + "[Edit]\nShowOnStartup=1\n");
        QVERIFY(f->isVisible());
        // Sets the mark in the Options menu from the current setting. The trigger then switches it
        // and writes the key at once, not when the window closes.
        f->Options1Click();
        QVERIFY(action("ShowOnStartup1")->isChecked());
        action("ShowOnStartup1")->trigger();
        QVERIFY(!action("ShowOnStartup1")->isChecked());
        QCOMPARE(m_settings->ini()->readString("Edit", "ShowOnStartup", {}), QStringLiteral("0"));
    }

    void helpAndSetup()
    {
        create();
        int setups = 0;
        // The function refers to a local counter, so the hook is cleared before the test ends. The
        // last trigger shows that Setup does nothing while no hook is set: the count stays at 1.
        Hooks.showSetup = [&] { ++setups; };
        action("Help1")->trigger();
        action("VTSetup1")->trigger();
        Hooks.showSetup = nullptr;
        action("VTSetup1")->trigger();
        QCOMPARE(m_ts->help.topics, QList<int>{40});
        QCOMPARE(setups, 1);
    }
};

QTEST_MAIN(TestEditfrm)
#include "tst_editfrm.moc"
