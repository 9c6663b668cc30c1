// The entry properties dialog, run through the dialog service as the menu runs it.

#include "menu/propsfrm.h"
#include "platform/iconsource.h"
#include "platform/inifile.h"
#include "platform/screencursor.h"
#include "platform/testing/testservices.h"
#include "common/programbrowse.h"
#include "iconfixtures.h"
#include "testsettings.h"

#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>

using namespace iconfixtures;

namespace {

// The entry a test hands to the dialog. The defaults describe an item with a title and a command
// but no icon file, and a test changes just the fields it is about. handOver copies the entry into
// the Props globals, run() then builds the dialog, drives it through a script and clicks a button,
// and after OK the results are read from the same globals. A run state of -1 stands for a submenu.
struct Entry {
    QString title = QStringLiteral("Editor");
    QString command = QStringLiteral("/usr/bin/editor");
    QString directory;
    int runState = 1;
    QString iconFile;
    int iconIndex = 0;
};

// Sets all six globals, so nothing an earlier test left there reaches the next dialog. The tests
// call it before they construct the dialog, and an entry handed over later would not be the one
// under test.
void handOver(const Entry &e)
{
    PropsTitle = e.title;
    PropsCommand = e.command;
    PropsDirectory = e.directory;
    PropsRunState = e.runState;
    PropsIconFile = e.iconFile;
    PropsIconIndex = e.iconIndex;
}

// Searches all levels of children by type and object name and gives null if there is none. Callers
// use the result at once, so renaming a control in the dialog means changing the names here too.
template <typename T>
T *child(QWidget *d, const char *name)
{
    return d->findChild<T *>(QLatin1String(name));
}

QListWidget *icons(QWidget *d) { return child<QListWidget>(d, "ListBox1"); }
QLineEdit *edit(QWidget *d, const char *name) { return child<QLineEdit>(d, name); }
QRadioButton *radio(QWidget *d, const char *name) { return child<QRadioButton>(d, name); }
QPushButton *button(QWidget *d, const char *name) { return child<QPushButton>(d, name); }

// Lists the icon number behind each row. Row and number differ once an unreadable icon has lost
// its row: with icon 1 of four missing, rows 0, 1, 2 give 0, 2, 3. The const_cast is there because
// the lookup takes a plain QWidget pointer; nothing is changed through it.
QList<int> numbers(const TPropsfrm *d)
{
    QList<int> n;
    for (int row = 0; row < icons(const_cast<TPropsfrm *>(d))->count(); ++row)
        n.append(d->iconNumber(row));
    return n;
}

// Brings icons to one size and one pixel format, since QImage finds images of different formats
// unequal even when they look the same. The fixed format also lets a test mask the colour out of a
// pixel.
QImage imageOf(const QIcon &icon)
{
    return icon.pixmap(32, 32).toImage().convertToFormat(QImage::Format_ARGB32);
}

} // namespace

// Each slot is one test, and a slot ending in _data supplies the rows for the test of the same
// name. The checks inside run() scripts sit in a nested lambda without a result, because QVERIFY
// and QCOMPARE leave the enclosing function with a plain return, which a lambda returning a button
// name cannot contain. A failed check thus still reaches the line that names the button, and the
// dialog closes.
class TestPropsfrm : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void formLayout();
    void ownIconWithoutIconFile_data();
    void ownIconWithoutIconFile();
    void vantoroThenStandardBringsChoiceBack();
    void standardTakesCommandsProgram_data();
    void standardTakesCommandsProgram();
    void iconFileFromCommand_data();
    void iconFileFromCommand();
    void okEnabling_data();
    void okEnabling();
    void runStates_data();
    void runStates();
    void browseProgram_data();
    void browseProgram();
    void browseOnEntryWithIconFile();
    void browseOnEntryWithoutIconFile();
    void iconBrowseThenProgramBrowse();
    void submenuModeDisablesCommandFields();
    void cancelHandsNothingBack();
    void fortyIconsNineInView();
    void iconsReadOnFirstDraw();
    void unreadableIconsKeepNumbers();
    void noReadableIcon();
    void damagedIconFileGivesOwnIcon();
    void okCheckRefusalKeepsDialogOpen();
    void helpFromEveryControlAndPosition();

private:
    // Made anew for each test, so the recorded dialogs, queued answers and help topics start
    // empty.
    std::unique_ptr<TestServices> m_services;
    std::unique_ptr<TestSettings> m_settings;
    // Lives as long as the test object, so the programs written in initTestCase stay there for all
    // tests. The directory is removed with it.
    QTemporaryDir m_dir;
    QString m_threeIcons; // a program with three icons
    QString m_otherIcons; // a program with two icons, in a folder with a blank

    // Runs the dialog as the menu does; body works on it while it is open and answers
    // with the button to click (nullptr: none).
    int run(const std::function<const char *(TPropsfrm *)> &body)
    {
        // The constructor runs after the test's handOver, and the dialog is gone when run()
        // returns. Whatever a test wants to know of its controls has to be copied out inside body.
        TPropsfrm dialog;
        // Queued before execModal, which runs it in place of a user. Capturing body by reference
        // is sound because execModal returns before run() does.
        m_services->dialogs.modalScripts.push_back([&body](QDialog *d) {
            d->show();
            const char *click = body(static_cast<TPropsfrm *>(d));
            if (click)
                child<QPushButton>(d, click)->click();
            // The click has already accepted or rejected the dialog, so its result is known here.
            // With no button to click, the result is whatever the dialog holds at that moment.
            return d->result();
        });
        // Starts from the busy cursor so that a test can see the dialog put the default one back.
        setScreenCursor(ScreenCursor::HourGlass);
        return services().dialogs->execModal(&dialog);
    }
};

void TestPropsfrm::initTestCase()
{
    m_threeIcons = m_dir.filePath("prog.exe");
    QVERIFY(writeFile(m_threeIcons, peFile({0xff0000u, 0x00ff00u, 0x0000ffu})));
    QVERIFY(QDir(m_dir.path()).mkdir("My Tools"));
    m_otherIcons = m_dir.filePath("My Tools/other.exe");
    QVERIFY(writeFile(m_otherIcons, peFile({0x808080u, 0x101010u})));
}

void TestPropsfrm::init()
{
    m_services = std::make_unique<TestServices>();
    m_settings = std::make_unique<TestSettings>(QByteArray());
}

// Takes things down in the reverse order of init, so the services outlive the settings.
void TestPropsfrm::cleanup()
{
    m_settings.reset();
    m_services.reset();
}

// Builds the dialog without running it, as geometry, texts and focus order are fixed by the
// constructor.
void TestPropsfrm::formLayout()
{
    handOver(Entry());
    TPropsfrm d;
    QCOMPARE(d.windowTitle(), QStringLiteral("Item Properties"));
    QCOMPARE(d.objectName(), QStringLiteral("Propsfrm"));
    // The height is the top of the OK button, its height and a margin of 8: 276 + 25 + 8 = 309.
    QCOMPARE(d.size(), QSize(338, 276 + 25 + 8));
    QCOMPARE(child<QLabel>(&d, "Label1")->text(), QStringLiteral("Item &title:"));
    QCOMPARE(child<QLabel>(&d, "Label1")->buddy(), edit(&d, "edName"));
    QCOMPARE(button(&d, "Browsebtn")->geometry(), QRect(240, 88, 73, 25));
    QCOMPARE(button(&d, "OKbtn")->geometry(), QRect(176, 276, 73, 25));
    QVERIFY(button(&d, "OKbtn")->isDefault());
    QCOMPARE(icons(&d)->geometry(), QRect(8, 16, 305, 51));
    QCOMPARE(button(&d, "Browse2btn")->cursor().shape(), handCursor().shape());
    const QStringList order = {"edName", "edCommand", "edDirectory", "Browsebtn", "rbNormal",
                               "rbMinimized", "rbMaximized", "ListBox1", "Browse2btn", "rbStd",
                               "rbVt", "OKbtn", "Cancelbtn"};
    QWidget *w = edit(&d, "edName");
    // Walks the focus chain from edName. After each match it moves on at least one widget, then
    // passes over those that take no focus or are not in the list, such as inner parts of a
    // control. The chain is a ring, so the step after Cancelbtn comes round to edName and ends.
    for (const QString &name : order) {
        QCOMPARE(w->objectName(), name);
        do
            w = w->nextInFocusChain();
        while (w->focusPolicy() == Qt::NoFocus || !order.contains(w->objectName()));
    }
}

void TestPropsfrm::ownIconWithoutIconFile_data()
{
    QTest::addColumn<bool>("submenu");
    QTest::newRow("item") << false;
    QTest::newRow("submenu") << true;
}

// With no icon file the dialog offers the program's own icon as its single row: number 1 for a
// submenu, 2 for an item. OK hands back that number with an empty file name, so the index is not
// the row, which is 0 in both cases.
void TestPropsfrm::ownIconWithoutIconFile()
{
    QFETCH(bool, submenu);
    Entry e;
    if (submenu) {
        e.runState = -1;
        e.command.clear();
    }
    handOver(e);
    const int own = submenu ? 1 : 2;
    // Begins with the value the test must not end with, so a script that never ran fails the
    // check.
    ScreenCursor cursor = ScreenCursor::HourGlass;
    const int result = run([&](TPropsfrm *d) {
        cursor = screenCursor();
        [&] {
            QVERIFY(radio(d, "rbVt")->isChecked());
            QCOMPARE(icons(d)->count(), 1);
            QCOMPARE(icons(d)->currentRow(), 0);
            QCOMPARE(imageOf(d->GetIcon(0)), imageOf(programIcon(own)));
        }();
        return "OKbtn";
    });
    QCOMPARE(cursor, ScreenCursor::Default);
    QCOMPARE(result, int(mrOk));
    QCOMPARE(PropsIconFile, QString());
    QCOMPARE(PropsIconIndex, own);
    QCOMPARE(PropsRunState, submenu ? -1 : 1);
}

// Switching to the own icon and back must not lose the file and icon chosen before. The test
// starts on icon 2 of three, clicks away and back, and expects the same rows, the same selection
// and the same values after OK.
void TestPropsfrm::vantoroThenStandardBringsChoiceBack()
{
    Entry e;
    e.iconFile = m_threeIcons;
    e.iconIndex = 2;
    handOver(e);
    run([&](TPropsfrm *d) {
        [&] {
            QVERIFY(radio(d, "rbStd")->isChecked());
            QCOMPARE(numbers(d), QList<int>({0, 1, 2}));
            QCOMPARE(icons(d)->currentRow(), 2);
            radio(d, "rbVt")->click();
            QCOMPARE(icons(d)->count(), 1);
            // Read while the dialog is still open: the radio button changes this global at once,
            // not at OK.
            QVERIFY(PropsIconFile.isEmpty());
            QVERIFY(!button(d, "Browse2btn")->isEnabled());
            radio(d, "rbStd")->click();
            QCOMPARE(numbers(d), QList<int>({0, 1, 2}));
            QCOMPARE(icons(d)->currentRow(), 2);
            QVERIFY(button(d, "Browse2btn")->isEnabled());
        }();
        return "OKbtn";
    });
    QCOMPARE(PropsIconFile, m_threeIcons);
    QCOMPARE(PropsIconIndex, 2);
}

// The rows use %1 for prog.exe and %2 for other.exe, because the paths exist only once the
// temporary directory does. The test puts them in.
void TestPropsfrm::standardTakesCommandsProgram_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("found");
    QTest::newRow("quoted, with a blank") << "\"%2\" --new" << true;
    QTest::newRow("up to the first blank") << "%1 -a -b" << true;
    QTest::newRow("leading blanks") << "   %1" << true;
    QTest::newRow("no program") << "" << false;
}

// The entry has no icon file, so the dialog starts on the own icon, and the click on rbStd makes
// it look for a program in the command. A program found becomes the icon file and brings all its
// icons, 3 for prog.exe and 2 for other.exe. With an empty command one icon remains, the file name
// stays empty and the icon browse button is disabled.
void TestPropsfrm::standardTakesCommandsProgram()
{
    QFETCH(QString, command);
    QFETCH(bool, found);
    const QString program = command.contains("%2") ? m_otherIcons : m_threeIcons;
    Entry e;
    e.command = QString(command).replace("%1", m_threeIcons).replace("%2", m_otherIcons);
    handOver(e);
    run([&](TPropsfrm *d) {
        [&] {
            radio(d, "rbStd")->click();
            QCOMPARE(PropsIconFile, found ? program : QString());
            QCOMPARE(icons(d)->count(), found ? int(iconCount(program)) : 1);
            QCOMPARE(icons(d)->currentRow(), 0);
            QCOMPARE(button(d, "Browse2btn")->isEnabled(), found);
        }();
        return "Cancelbtn";
    });
}

void TestPropsfrm::iconFileFromCommand_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("file");
    QTest::newRow("plain") << "/bin/ed" << "/bin/ed";
    QTest::newRow("parameters") << "/bin/ed -x y" << "/bin/ed";
    QTest::newRow("quoted") << "\"/opt/a b/ed\" -x" << "/opt/a b/ed";
    // A quote that is never closed gives no file at all, not the text up to the first blank.
    QTest::newRow("one quote only") << "\"/opt/a b/ed" << "";
    QTest::newRow("blanks around") << "  /bin/ed  " << "/bin/ed";
    QTest::newRow("empty") << "" << "";
}

// Calls the parsing function on its own, without a dialog, so the paths need not exist.
void TestPropsfrm::iconFileFromCommand()
{
    QFETCH(QString, command);
    QTEST(IconFileFromCommand(command), "file");
}

void TestPropsfrm::okEnabling_data()
{
    QTest::addColumn<bool>("submenu");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("item with both") << false << "T" << "c" << true;
    QTest::newRow("item without command") << false << "T" << "" << false;
    QTest::newRow("item without title") << false << "" << "c" << false;
    // The fields are tested for being empty, not trimmed, so a single blank is enough to enable
    // OK.
    QTest::newRow("blanks count as a title") << false << "  " << " " << true;
    QTest::newRow("submenu needs only a title") << true << "T" << "" << true;
    QTest::newRow("submenu without title") << true << "" << "" << false;
}

void TestPropsfrm::okEnabling()
{
    QFETCH(bool, submenu);
    QFETCH(QString, title);
    QFETCH(QString, command);
    QFETCH(bool, enabled);
    Entry e;
    e.runState = submenu ? -1 : 1;
    handOver(e);
    // Set to the wrong answer first, so that the test fails if the script does not get as far as
    // reading the button.
    bool seen = !enabled;
    run([&](TPropsfrm *d) {
        // Code that fills the fields is answered as typing is.
        edit(d, "edName")->setText(title);
        edit(d, "edCommand")->setText(command);
        seen = button(d, "OKbtn")->isEnabled();
        return "Cancelbtn";
    });
    QCOMPARE(seen, enabled);
}

void TestPropsfrm::runStates_data()
{
    QTest::addColumn<int>("stored");
    QTest::addColumn<QString>("checked");
    QTest::addColumn<int>("back");
    QTest::newRow("minimized") << 0 << "rbMinimized" << 0;
    QTest::newRow("normal") << 1 << "rbNormal" << 1;
    QTest::newRow("maximized") << 2 << "rbMaximized" << 2;
    // A stored value outside 0 to 2 is shown as normal and is not kept: 7 goes in and 1 comes back
    // after OK.
    QTest::newRow("other value") << 7 << "rbNormal" << 1;
}

void TestPropsfrm::runStates()
{
    QFETCH(int, stored);
    QFETCH(QString, checked);
    QFETCH(int, back);
    Entry e;
    e.runState = stored;
    handOver(e);
    bool isChecked = false;
    run([&](TPropsfrm *d) {
        isChecked = radio(d, checked.toLatin1())->isChecked();
        return "OKbtn";
    });
    QVERIFY(isChecked);
    QCOMPARE(PropsRunState, back);
}

// Only the exact texts "New Item" and "*Bad Item*" and an empty title give way to a name made from
// the picked file: other.exe becomes "Other", without its extension and with a capital. The
// comparison minds case, so "new item" counts as the user's own title.
void TestPropsfrm::browseProgram_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("titleAfter");
    QTest::newRow("New Item") << "New Item" << "Other";
    QTest::newRow("placeholder") << "*Bad Item*" << "Other";
    QTest::newRow("empty") << "" << "Other";
    QTest::newRow("own title stays") << "My Editor" << "My Editor";
    QTest::newRow("new item in other case stays") << "new item" << "new item";
}

void TestPropsfrm::browseProgram()
{
    QFETCH(QString, title);
    QFETCH(QString, titleAfter);
    Entry e;
    e.title = title;
    e.command = "\"" + m_threeIcons + "\" -x";
    handOver(e);
    // The answer must be queued before the click that opens the file dialog. With the queue empty,
    // the file dialog counts as cancelled.
    m_services->dialogs.openAnswers.push_back({m_otherIcons});
    QString name, command, directory;
    run([&](TPropsfrm *d) {
        button(d, "Browsebtn")->click();
        name = edit(d, "edName")->text();
        command = edit(d, "edCommand")->text();
        directory = edit(d, "edDirectory")->text();
        return "Cancelbtn";
    });
    QCOMPARE(name, titleAfter);
    // The picked name has a blank: quoted, so that it starts as one program.
    QCOMPARE(command, "\"" + m_otherIcons + "\"");
    QCOMPARE(directory, m_dir.filePath("My Tools"));
    // Entry 0 is the properties dialog itself, so the file dialog it opened is entry 1.
    const AskedDialog &asked = m_services->dialogs.asked.at(1);
    QCOMPARE(asked.kind, QStringLiteral("open"));
    QCOMPARE(asked.text, QStringLiteral("Find"));
    // No extension is added to a typed name: programs here have none.
    QVERIFY(asked.file.defaultSuffix.isEmpty());
    // The search starts in the folder of the command's present program, prog.exe, found in spite
    // of the quotes and the parameter.
    QCOMPARE(asked.file.directory, m_dir.path());
    QCOMPARE(asked.file.filters, ProgramFileFilters());
}

// Picking another program replaces the icon file as well, but the old choice of icon 1 is dropped
// and no row is selected. OK with no row selected hands back icon 0.
void TestPropsfrm::browseOnEntryWithIconFile()
{
    Entry e;
    e.iconFile = m_threeIcons;
    e.iconIndex = 1;
    handOver(e);
    m_services->dialogs.openAnswers.push_back({m_otherIcons});
    run([&](TPropsfrm *d) {
        button(d, "Browsebtn")->click();
        [&] {
            QCOMPARE(numbers(d), QList<int>({0, 1}));
            QCOMPARE(icons(d)->currentRow(), -1);
            QVERIFY(radio(d, "rbStd")->isChecked());
        }();
        return "OKbtn";
    });
    QCOMPARE(PropsIconFile, m_otherIcons);
    QCOMPARE(PropsIconIndex, 0);
    QCOMPARE(PropsCommand, "\"" + m_otherIcons + "\"");
}

// Picking a program for an entry on its own icon also switches it to the program's icons, and here
// the first row is selected, unlike for an entry that already had an icon file.
void TestPropsfrm::browseOnEntryWithoutIconFile()
{
    handOver(Entry());
    m_services->dialogs.openAnswers.push_back({m_threeIcons});
    run([&](TPropsfrm *d) {
        button(d, "Browsebtn")->click();
        [&] {
            QVERIFY(radio(d, "rbStd")->isChecked());
            QCOMPARE(numbers(d), QList<int>({0, 1, 2}));
            QCOMPARE(icons(d)->currentRow(), 0);
        }();
        return "OKbtn";
    });
    QCOMPARE(PropsIconFile, m_threeIcons);
    QCOMPARE(PropsIconIndex, 0);
    QCOMPARE(PropsTitle, QStringLiteral("Editor"));
}

// One answer is queued for two file dialogs. The icon browse takes it, and the program browse
// after it is cancelled, which must leave both the command and the newly picked icon file alone.
void TestPropsfrm::iconBrowseThenProgramBrowse()
{
    Entry e;
    e.iconFile = m_otherIcons;
    handOver(e);
    m_services->dialogs.openAnswers.push_back({m_threeIcons});
    // currentRow gives -1 when nothing is selected, so -2 can only mean that the script did not
    // run.
    int selected = -2;
    run([&](TPropsfrm *d) {
        button(d, "Browse2btn")->click();
        selected = icons(d)->currentRow();
        button(d, "Browsebtn")->click(); // cancelled
        return "OKbtn";
    });
    QCOMPARE(selected, 0);
    const QList<AskedDialog> &asked = m_services->dialogs.asked;
    QCOMPARE(asked.at(1).text, QStringLiteral("Find Icon"));
    QVERIFY(asked.at(1).file.defaultSuffix.isEmpty());
    QVERIFY(asked.at(1).file.filters.first().contains(QStringLiteral("*.ico")));
    QVERIFY(asked.at(1).file.filters.join(' ').contains(QStringLiteral("*.svg")));
    QCOMPARE(asked.at(2).text, QStringLiteral("Find"));
    QVERIFY(asked.at(2).file.defaultSuffix.isEmpty());
    QCOMPARE(PropsIconFile, m_threeIcons);
    QCOMPARE(PropsIconIndex, 0);
    QCOMPARE(PropsCommand, Entry().command);
}

void TestPropsfrm::submenuModeDisablesCommandFields()
{
    Entry e;
    e.title = "Games";
    e.command.clear();
    e.runState = -1;
    e.iconFile = m_threeIcons; // even with an icon file, Browse gives no submenu a command
    handOver(e);
    run([&](TPropsfrm *d) {
        [&] {
            // The name goes along as the message, so a failure tells which control was left
            // enabled.
            for (const char *name : {"edCommand", "edDirectory", "Browsebtn", "rbNormal", "Label2", "Label3"})
                QVERIFY2(!child<QWidget>(d, name)->isEnabled(), name);
            QVERIFY(!child<QGroupBox>(d, "GroupBox1")->isEnabled());
            QVERIFY(button(d, "Browse2btn")->isEnabled());
            QVERIFY(button(d, "OKbtn")->isEnabled());
        }();
        // Called directly, since clicking a disabled button does nothing. The handler has to
        // refuse a submenu by itself, which shows in the single recorded dialog below, the
        // properties dialog.
        d->BrowsebtnClick();
        return "OKbtn";
    });
    QCOMPARE(m_services->dialogs.asked.size(), 1);
    QCOMPARE(PropsCommand, QString());
    QCOMPARE(PropsRunState, -1);
}

// Changes the three texts and the run state before cancelling; the globals must still hold what
// handOver put there.
void TestPropsfrm::cancelHandsNothingBack()
{
    Entry e;
    e.directory = "/tmp";
    handOver(e);
    const int result = run([&](TPropsfrm *d) {
        edit(d, "edName")->setText("X");
        edit(d, "edCommand")->setText("Y");
        edit(d, "edDirectory")->setText("Z");
        radio(d, "rbMinimized")->setChecked(true);
        return "Cancelbtn";
    });
    QCOMPARE(result, int(mrCancel));
    QCOMPARE(PropsTitle, e.title);
    QCOMPARE(PropsCommand, e.command);
    QCOMPARE(PropsDirectory, e.directory);
    QCOMPARE(PropsRunState, 1);
}

void TestPropsfrm::fortyIconsNineInView()
{
    QList<quint32> colours;
    // Gives each icon its own grey, from 0x010101 up to 0x282828 for the fortieth, with no carry
    // between the colour bytes.
    for (int i = 0; i < 40; ++i)
        colours.append(0x010101u * quint32(i + 1));
    const QString forty = m_dir.filePath("forty.icl");
    QVERIFY(writeFile(forty, peFile(colours)));
    Entry e;
    e.iconFile = forty;
    e.iconIndex = 39;
    handOver(e);
    run([&](TPropsfrm *d) {
        [&] {
            QListWidget *list = icons(d);
            QCOMPARE(list->count(), 40);
            QCOMPARE(list->currentRow(), 39);
            // The list opens on icon 39, so it is taken back to the start before the cells are
            // measured. Rows 0 to 8 must then fit whole on one line, while row 9 reaches past the
            // right edge.
            list->scrollToTop();
            list->horizontalScrollBar()->setValue(0);
            const QRect view = list->viewport()->rect();
            const QRect ninth = list->visualItemRect(list->item(8));
            const QRect tenth = list->visualItemRect(list->item(9));
            QCOMPARE(ninth.height(), TPropsfrm::IconCellHeight);
            QCOMPARE(ninth.top(), list->visualItemRect(list->item(0)).top()); // one line
            QVERIFY(ninth.left() >= view.left() && ninth.right() <= view.right());
            QVERIFY(tenth.right() > view.right());
        }();
        return "OKbtn";
    });
    QCOMPARE(PropsIconIndex, 39);
}

// Icons are read when their cells are drawn, not when the dialog opens, so a file with many icons
// opens quickly. Showing the dialog reads none; the first drawing reads some.
void TestPropsfrm::iconsReadOnFirstDraw()
{
    QList<quint32> colours;
    for (int i = 0; i < 60; ++i)
        colours.append(0x020202u * quint32(i + 1));
    const QString many = m_dir.filePath("many.icl");
    QVERIFY(writeFile(many, peFile(colours)));
    Entry e;
    e.iconFile = many;
    handOver(e);
    run([&](TPropsfrm *d) {
        [&] {
            QCOMPARE(d->iconsRead(), 0);
            QCoreApplication::processEvents();
            icons(d)->viewport()->grab();
            QVERIFY(d->iconsRead() > 0);
            // Nine whole cells fit in the view. The limit of 12 leaves a little room beyond them
            // yet stays far below the 60 icons in the file.
            QVERIFY2(d->iconsRead() <= 12, qPrintable(QString::number(d->iconsRead())));
        }();
        return "Cancelbtn";
    });
}

void TestPropsfrm::unreadableIconsKeepNumbers()
{
    const QString broken = m_dir.filePath("broken.exe");
    // The second list names the icons made unreadable, here number 1.
    QVERIFY(writeFile(broken, peFile({0x111111u, 0x222222u, 0x333333u, 0x444444u}, {1})));
    Entry e;
    e.iconFile = broken;
    e.iconIndex = 3;
    handOver(e);
    run([&](TPropsfrm *d) {
        [&] {
            QCoreApplication::processEvents();
            // Drawing the list is what reads the icons and finds the bad one. Events are handled
            // once more afterwards, so that work posted during the drawing is done before the rows
            // are checked.
            icons(d)->viewport()->grab();
            QCoreApplication::processEvents();
            QCOMPARE(numbers(d), QList<int>({0, 2, 3}));
            QCOMPARE(d->iconNumber(icons(d)->currentRow()), 3);
            // The selected icon 3 now sits in row 2. Its colour, taken at the centre without the
            // alpha byte, proves that GetIcon also goes by number and not by row.
            QCOMPARE(imageOf(d->GetIcon(icons(d)->currentRow())).pixel(16, 16) & 0xffffffu, 0x444444u);
        }();
        return "OKbtn";
    });
    // The icon's own number, not its row.
    QCOMPARE(PropsIconIndex, 3);
}

// When both icons are unreadable the list ends up empty. OK then hands back icon 0 in place of the
// stored 1, but keeps the file name.
void TestPropsfrm::noReadableIcon()
{
    const QString broken = m_dir.filePath("allbroken.exe");
    QVERIFY(writeFile(broken, peFile({0x111111u, 0x222222u}, {0, 1})));
    Entry e;
    e.iconFile = broken;
    e.iconIndex = 1;
    handOver(e);
    int rows = -1;
    run([&](TPropsfrm *d) {
        QCoreApplication::processEvents();
        icons(d)->viewport()->grab();
        QCoreApplication::processEvents();
        rows = icons(d)->count();
        return "OKbtn";
    });
    QCOMPARE(rows, 0);
    QCOMPARE(PropsIconIndex, 0);
    QCOMPARE(PropsIconFile, broken);

    // Chosen before it was drawn, an unreadable icon is not handed back either.
    e.iconIndex = 0;
    handOver(e);
    run([](TPropsfrm *) { return "OKbtn"; });
    QCOMPARE(PropsIconIndex, 0);
}

void TestPropsfrm::damagedIconFileGivesOwnIcon()
{
    const QString damaged = m_dir.filePath("damaged.ico");
    // The length is given because the data holds zero bytes, at the first of which a plain C
    // string would end: 6 bytes and the 7 letters of the word make 13.
    QVERIFY(writeFile(damaged, QByteArray("\0\0\1\0\x05\0garbage", 13)));
    Entry e;
    e.iconFile = damaged;
    handOver(e);
    QImage shown;
    run([&](TPropsfrm *d) {
        shown = imageOf(d->GetIcon(0));
        return "OKbtn";
    });
    // The own icon only stands in on screen. The entry keeps its file name, and the index handed
    // back is 0, not the own icon's 2.
    QCOMPARE(shown, imageOf(programIcon(2)));
    QCOMPARE(PropsIconFile, damaged);
    QCOMPARE(PropsIconIndex, 0);
}

// Does without run(), because OkCheck has to be set on the dialog before it is executed. A text
// returned by the check is shown as a warning and keeps the dialog open; an empty one lets OK go
// through. The check refuses the first click and accepts the second, so it is called twice.
void TestPropsfrm::okCheckRefusalKeepsDialogOpen()
{
    handOver(Entry());
    TPropsfrm dialog;
    QList<PropsValues> checked;
    dialog.OkCheck = [&](const PropsValues &v) {
        checked.append(v);
        return checked.size() == 1 ? QStringLiteral("No.") : QString();
    };
    m_services->dialogs.modalScripts.push_back([](QDialog *d) {
        d->show();
        edit(d, "edName")->setText("Typed");
        button(d, "OKbtn")->click();
        // Taken between the two clicks: after the refusal the dialog must still be visible with
        // the typed title in place.
        const bool open = d->isVisible() && edit(d, "edName")->text() == "Typed";
        button(d, "OKbtn")->click();
        return open ? d->result() : -1;
    });
    QCOMPARE(services().dialogs->execModal(&dialog), int(mrOk));
    QCOMPARE(checked.size(), 2);
    QCOMPARE(checked.first().title, QStringLiteral("Typed"));
    QCOMPARE(checked.first().iconIndex, 2);
    QCOMPARE(m_services->dialogs.messages(), QStringList({"No."}));
    QCOMPARE(m_services->dialogs.asked.at(1).type, MsgType::Warning);
    QCOMPARE(PropsTitle, QStringLiteral("Typed"));
}

// Sends F1 to four different controls and expects the same topic each time. The position is saved
// even though the dialog is cancelled, and a second dialog made under the same settings opens
// there.
void TestPropsfrm::helpFromEveryControlAndPosition()
{
    handOver(Entry());
    run([&](TPropsfrm *d) {
        d->activateWindow();
        for (const char *name : {"edName", "edDirectory", "ListBox1", "OKbtn"}) {
            QWidget *w = child<QWidget>(d, name);
            w->setFocus();
            QTest::keyClick(w, Qt::Key_F1);
        }
        d->move(40, 60);
        return "Cancelbtn";
    });
    QCOMPARE(m_services->help.topics, QList<int>({130, 130, 130, 130}));
    QCOMPARE(m_settings->ini()->readString("Props", "Position", {}), QStringLiteral("40 60"));
    handOver(Entry());
    TPropsfrm again;
    QCOMPARE(again.pos(), QPoint(40, 60));
}

QTEST_MAIN(TestPropsfrm)
#include "tst_propsfrm.moc"
