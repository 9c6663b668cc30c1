// The Run window: creation from the settings file, Open, Browse, drops, the file panel,
// the own-program button, the options, the keys and what it writes when it closes.

#include "run/runfrm.h"
#include "controls/tslistbox.h"
#include "common/globals.h"
#include "common/modulefonts.h"
#include "platform/dateformat.h"
#include "platform/testing/testservices.h"
#include "testsettings.h"
#include "namedchild.h"

#include <QAction>
#include <QDropEvent>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QUrl>
#include <memory>

// Builds TRunfrm from settings text, works it through child widgets found by name, and checks the
// history rows, the command line, the settings file and the recorded starts. init() sets up the
// services before a window exists, create() puts the settings in place before it constructs the
// form, and cleanup() takes all of it down in reverse. Starts are read from m_ts->starter.calls,
// and dialog answers are queued before the dialog is asked for. A start from the history list runs
// from the event loop, so those tests call processEvents() before they count.
class TestRunfrm : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void creationReadsSettings();
    void layout();
    void firstRun_data();
    void firstRun();
    void yoursButtonFollowsTheProgram();
    void closeWritesPositionAndHistory();
    void emptiedHistoryLeavesSection();
    void closeOfHiddenWindowWritesToo();
    void openWithEmptyLineBeeps();
    void openStartsAndAddsRow();
    void openStartsTheCommandUncut();
    void closeOnUseHidesAndWritesBeforeStart();
    void msDosAndYoursLeaveTheHistory();
    void browse_data();
    void browse();
    void browseByMenuTakesShiftFromItsEvent();
    void dropTakesFirstFileOnly();
    void dropWithoutFilesIsRefused();
    void filePanel_data();
    void filePanel();
    void textOffsetFollowsRunFont_data();
    void textOffsetFollowsRunFont();
    void rowPicture();
    void clickOnPictureStartsRow();
    void doubleClickStartsRow();
    void startFromListWithReleaseLater_data();
    void startFromListWithReleaseLater();
    void popupSelectsRowUnderPointerAndRemoves();
    void options();
    void showOnStartupShowsAtCreation();
    void setFont();
    void keys();

private:
    std::unique_ptr<TRunfrm> create(const QByteArray &settings = QByteArray());
    // Looks below the current form, so it can be used only once the test has stored the result of
    // create() in m_form.
    template <typename T> T *child(const char *name) { return namedChild<T>(m_form.get(), name); }
    QLineEdit *edit() { return child<QLineEdit>("Edit1"); }
    QListWidget *list() { return child<QListWidget>("ListBox1"); }
    QStringList rows();
    void dropUrls(const QList<QUrl> &urls);
    void hover(QWidget *widget, QPoint pos);

    // Members are destroyed in reverse order of declaration, so the form goes first, while its
    // settings and services still exist.
    std::unique_ptr<TestServices> m_ts;
    std::unique_ptr<TestSettings> m_settings;
    std::unique_ptr<TRunfrm> m_form;
};

void TestRunfrm::initTestCase()
{
    // Fixes the separators so that the date and time expected in filePanel() do not depend on the
    // machine's locale.
    DateTimeLocale fixed;
    fixed.dateSeparator = QLatin1Char('/');
    fixed.timeSeparator = QLatin1Char(':');
    setDateTimeLocale(fixed);
}

void TestRunfrm::init()
{
    // New services for each test, so recorded starts, beeps and dialog questions begin at none.
    m_ts = std::make_unique<TestServices>();
    ModuleFlags = {true, true, true, true};
    // The environment outlives a test, so a value left by one that stopped early is removed here.
    qunsetenv("COMSPEC");
}

void TestRunfrm::cleanup()
{
    // The order matters: the form is destroyed while the settings and services it was built on are
    // still there.
    m_form.reset();
    m_settings.reset();
    m_ts.reset();
}

std::unique_ptr<TRunfrm> TestRunfrm::create(const QByteArray &settings)
{
    // An earlier form has to be gone before the settings file it was created from is replaced.
    m_form.reset();
    // Asks for null, not for empty. Without an argument the file already holds InstalledRun=1, so
    // the first-run step stays out of most tests. The QByteArray("") of the "fresh file" row is
    // empty but not null, and goes in as an empty file.
    m_settings = std::make_unique<TestSettings>(
        settings.isNull() ? QByteArray("[Settings]\nInstalledRun=1\n") : settings);
    return std::make_unique<TRunfrm>();
}

QStringList TestRunfrm::rows()
{
    QStringList r;
    for (int i = 0; i < list()->count(); ++i)
        r.append(list()->item(i)->text());
    return r;
}

void TestRunfrm::dropUrls(const QList<QUrl> &urls)
{
    // As a drag from a file manager arrives: entered, then dropped on the target that
    // took the entry.
    QMimeData mime;
    mime.setUrls(urls);
    // sendEvent() delivers before it returns, so both events may point to the mime data on this
    // stack.
    QDragEnterEvent enter(QPoint(60, 60), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(m_form.get(), &enter);
    QDropEvent drop(QPointF(60, 60), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(m_form.get(), &drop);
}

// Moves the pointer there; the extra step makes sure the move is delivered even when
// the pointer stood at that place already.
void TestRunfrm::hover(QWidget *widget, QPoint pos)
{
    QTest::mouseMove(widget, pos + QPoint(0, 1));
    QTest::mouseMove(widget, pos);
}

void TestRunfrm::creationReadsSettings()
{
    m_form = create("[Settings]\nInstalledRun=1\n[Run]\nYourRunProgram=gimp\n"
                    "[History]\n1=notepad readme.txt\n2=Write\n");
    QCOMPARE(Runfrm, m_form.get());
    QCOMPARE(m_form->windowTitle(), QStringLiteral("Vantoro Run"));
    // The rows keep the order of their numbered keys, and the first one also fills the command
    // line.
    QCOMPARE(rows(), (QStringList{"notepad readme.txt", "Write"}));
    QCOMPARE(edit()->text(), QStringLiteral("notepad readme.txt"));
    QCOMPARE(YourRunProgram, QStringLiteral("gimp"));
    QVERIFY(!m_form->isVisible());
    // No stored place: the defaults.
    QCOMPARE(m_form->pos(), QPoint(50, 300));
    QCOMPARE(m_form->size(), QSize(270, 220));
    // The Run font reaches the command line and the history.
    QCOMPARE(edit()->font(), FontDialog1.font);
    QCOMPARE(list()->font(), FontDialog1.font);
    // The settings hold no FontSize, so this is the default size.
    QCOMPARE(ModuleFontSize[4], short(10));

    // Destroying the form must clear the global pointer and the hook as well, or later code could
    // call into a deleted window.
    m_form.reset();
    QVERIFY(!Runfrm);
    QVERIFY(!Hooks.updateYoursButton);
}

void TestRunfrm::layout()
{
    m_form = create();
    m_form->show();
    const QWidget *client = m_form->centralWidget();
    const int W = client->width(), H = client->height();
    auto *sbRun = child<QToolButton>("sbRun");
    auto *sbClose = child<QToolButton>("sbClose");
    auto *panel = child<QLabel>("Panel1");
    QCOMPARE(child<QToolButton>("sbNew")->x(), 4);
    QCOMPARE(child<QToolButton>("sbDOS")->x(), 42);
    QCOMPARE(child<QToolButton>("sbYour")->x(), 79);
    QCOMPARE(sbRun->x(), 117);
    QCOMPARE(sbClose->x(), W - sbClose->width() - 4);
    // Open takes the width left between its fixed left edge and Close, with a gap of 8. With W =
    // 270 and a Close button 40 wide, Open is 270 - 117 - 40 - 12 = 101 wide and ends at 218,
    // while Close begins at 226.
    QCOMPARE(sbRun->width(), W - 117 - sbClose->width() - 12);
    QCOMPARE(edit()->geometry().left(), 4);
    QCOMPARE(edit()->width(), W - 8);
    QCOMPARE(list()->y(), edit()->y() + edit()->height() + 2);
    QCOMPARE(list()->width(), W - 8);
    QCOMPARE(panel->geometry(), QRect(4, H - panel->height() - 4, W - 8, panel->height()));
    // The list ends 3 pixels above the panel, whose top is at H - height - 4.
    QCOMPARE(list()->y() + list()->height(), H - panel->height() - 7);

    // The places at the right and bottom edges must be worked out again from the new size.
    m_form->resize(400, 300);
    QCOMPARE(sbClose->x(), client->width() - sbClose->width() - 4);
    QCOMPARE(panel->y(), client->height() - panel->height() - 4);
}

void TestRunfrm::firstRun_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("stored"); // "<none>" for no key

    QTest::newRow("fresh file") << QByteArray("") << "winfile.exe" << "winfile.exe";
    // Without InstalledRun the file counts as not set up yet, so even a program already stored
    // there gives way to the default.
    QTest::newRow("a program without InstalledRun is replaced")
        << QByteArray("[Run]\nYourRunProgram=mc\n") << "winfile.exe" << "winfile.exe";
    QTest::newRow("installed, own program kept")
        << QByteArray("[Settings]\nInstalledRun=1\n[Run]\nYourRunProgram=Thunar --daemon\n")
        << "Thunar --daemon" << "Thunar --daemon";
    // The default is used in memory only; the file still has no key afterwards.
    QTest::newRow("installed, no key gives the default")
        << QByteArray("[Settings]\nInstalledRun=1\n") << "winfile.exe" << "<none>";
    // A key that is present but empty is a choice of its own: no default steps in, and the button
    // stays hidden.
    QTest::newRow("installed, empty program stays empty")
        << QByteArray("[Settings]\nInstalledRun=1\n[Run]\nYourRunProgram=\n") << "" << "";
}

void TestRunfrm::firstRun()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, program);
    QFETCH(QString, stored);
    m_form = create(file);
    QCOMPARE(YourRunProgram, program);
    QVERIFY(m_form->InstalledRun);
    auto *sbYour = child<QToolButton>("sbYour");
    // The form is never shown here, so isVisible() would be false for each child; isHidden() tells
    // whether the button itself was hidden.
    QCOMPARE(!sbYour->isHidden(), !program.isEmpty());
    if (!program.isEmpty())
        QCOMPARE(sbYour->toolTip(), QStringLiteral("Yours: ") + program);
    // Reopened so that the values compared come from the file and not from memory.
    m_settings->reopen();
    QVERIFY(m_settings->ini()->readBool("Settings", "InstalledRun", false));
    QCOMPARE(m_settings->ini()->readRaw("Run", "YourRunProgram", "<none>"), stored);
}

void TestRunfrm::yoursButtonFollowsTheProgram()
{
    m_form = create("[Settings]\nInstalledRun=1\n[Run]\nYourRunProgram=\n");
    m_form->show();
    auto *sbYour = child<QToolButton>("sbYour");
    auto *sbRun = child<QToolButton>("sbRun");
    auto *yoursItem = child<QAction>("RunYours1");
    // Remembered to show that Open stays in place whether the button beside it is shown or hidden.
    const int openLeft = sbRun->x();
    QVERIFY(sbYour->isHidden());
    QVERIFY(!yoursItem->isVisible());

    YourRunProgram = QStringLiteral("krusader");
    QVERIFY(Hooks.updateYoursButton);
    // Changing the variable alone does not touch the window; the hook brings the button and its
    // tooltip up to date.
    Hooks.updateYoursButton();
    QVERIFY(!sbYour->isHidden());
    QCOMPARE(sbYour->toolTip(), QStringLiteral("Yours: krusader"));
    QCOMPARE(sbRun->x(), openLeft);
    // The menu item follows when the File menu opens.
    QVERIFY(!yoursItem->isVisible());
    // Emitting the signal stands in for opening the menu, the moment at which the item takes its
    // visibility from the program.
    Q_EMIT child<QMenu>("File1")->aboutToShow();
    QVERIFY(yoursItem->isVisible());

    YourRunProgram.clear();
    Hooks.updateYoursButton();
    QVERIFY(sbYour->isHidden());
    QCOMPARE(sbRun->x(), openLeft);
    Q_EMIT child<QMenu>("File1")->aboutToShow();
    QVERIFY(!yoursItem->isVisible());
}

void TestRunfrm::closeWritesPositionAndHistory()
{
    m_form = create("[Settings]\nInstalledRun=1\n[History]\n1=b\n2=a\n3=stale\n");
    m_form->show();
    m_form->AddToHistory(QStringLiteral("c"));
    m_form->move(60, 70);
    m_form->resize(300, 250);
    // The new entry went on top, so the rows are c, b, a, stale and row 2 is "a".
    list()->setCurrentRow(2);
    child<QAction>("Remove1")->trigger();
    QCOMPARE(rows(), (QStringList{"c", "b", "stale"}));
    QCOMPARE(edit()->text(), QStringLiteral("c"));

    m_form->close();
    QVERIFY(!m_form->isVisible());
    m_settings->reopen();
    // Left, top, width and height, as set by the move and resize above.
    QCOMPARE(m_settings->ini()->readString("Run", "Position", ""), QStringLiteral("60 70 300 250"));
    QCOMPARE(m_settings->ini()->sectionKeys("History"), (QStringList{"1", "2", "3"}));
    QCOMPARE(m_settings->ini()->readString("History", "1", ""), QStringLiteral("c"));
    // "stale" is the third remaining row and is written back under key 3; it is no leftover of the
    // old section.
    QCOMPARE(m_settings->ini()->readString("History", "3", ""), QStringLiteral("stale"));
    // The window lives on and keeps its rows.
    QCOMPARE(rows().size(), 3);
}

void TestRunfrm::emptiedHistoryLeavesSection()
{
    m_form = create("[Settings]\nInstalledRun=1\n[History]\n1=b\n2=a\n");
    m_form->show();
    // Removing moves the rest up, so taking row 0 each time ends with an empty list.
    while (list()->count() > 0) {
        list()->setCurrentRow(0);
        child<QAction>("Remove1")->trigger();
    }
    m_form->close();
    m_settings->reopen();
    // Closing with no rows leaves the stored keys in place instead of clearing the section. Their
    // values are not checked.
    QCOMPARE(m_settings->ini()->sectionKeys("History"), (QStringList{"1", "2"}));
}

void TestRunfrm::closeOfHiddenWindowWritesToo()
{
    // The shell closes the window at exit whether or not it is shown.
    m_form = create();
    m_form->AddToHistory(QStringLiteral("xterm"));
    // QWidget::close() sends its close event even to a window that was never shown, so the writing
    // still takes place.
    m_form->close();
    QCOMPARE(m_settings->ini()->readString("History", "1", ""), QStringLiteral("xterm"));
    QVERIFY(m_settings->ini()->valueExists("Run", "Position"));
}

void TestRunfrm::openWithEmptyLineBeeps()
{
    m_form = create("[Settings]\nInstalledRun=1\n[History]\n1=notepad\n");
    m_form->show();
    edit()->clear();
    QVERIFY(!child<QAction>("Run2")->isEnabled());
    QVERIFY(!child<QToolButton>("sbRun")->isEnabled());
    // Called directly, because the disabled button and menu item would not pass a click on. The
    // method checks the empty line itself: one beep, no start and no new row.
    m_form->OKBtnClick();
    QCOMPARE(m_ts->sound.beeps(), 1);
    QVERIFY(m_ts->starter.calls.isEmpty());
    QCOMPARE(rows(), QStringList{"notepad"});
}

void TestRunfrm::openStartsAndAddsRow()
{
    m_form = create("[Settings]\nInstalledRun=1\n[History]\n1=notepad\n");
    m_form->show();
    edit()->setText(QStringLiteral("Mousepad notes.txt"));
    QTest::mouseClick(child<QToolButton>("sbRun"), Qt::LeftButton);
    // The started command becomes the first row and the older ones move down.
    QCOMPARE(rows(), (QStringList{"Mousepad notes.txt", "notepad"}));
    QCOMPARE(list()->currentRow(), 0);
    QCOMPARE(edit()->text(), QStringLiteral("Mousepad notes.txt"));
    // MinimizeOnUse is not set in this file, so the window stays open after the start.
    QVERIFY(m_form->isVisible());
    // constFirst() needs a list that is not empty, so this check has to come first.
    QVERIFY(!m_ts->starter.calls.isEmpty());
    const RecordingStarter::Call call = m_ts->starter.calls.constFirst();
    // The command is split at the space: the program goes into one field and the rest into the
    // parameters, both with their letter case kept.
    QCOMPARE(call.file, QStringLiteral("Mousepad"));
    QCOMPARE(call.parameters, QStringLiteral("notes.txt"));
    QCOMPARE(call.directory, QString());
    QCOMPARE(call.show, 1);

    // Started again in another letter case: a row of its own, started as typed.
    m_ts->starter.calls.clear();
    edit()->setText(QStringLiteral("mousepad notes.txt"));
    m_form->OKBtnClick();
    QCOMPARE(rows(), (QStringList{"mousepad notes.txt", "Mousepad notes.txt", "notepad"}));
    QCOMPARE(m_ts->starter.calls.constFirst().file, QStringLiteral("mousepad"));
}

void TestRunfrm::openStartsTheCommandUncut()
{
    m_form = create();
    m_form->show();
    const QString program = QStringLiteral("/opt/") + QString(280, QLatin1Char('p'));
    edit()->setText(program + QStringLiteral(" --flag"));
    m_form->OKBtnClick();
    QVERIFY(!m_ts->starter.calls.isEmpty());
    QCOMPARE(m_ts->starter.calls.constFirst().file, program);
    QCOMPARE(m_ts->starter.calls.constFirst().parameters, QStringLiteral("--flag"));
    QCOMPARE(rows().constFirst(), program + QStringLiteral(" --flag"));
}

void TestRunfrm::closeOnUseHidesAndWritesBeforeStart()
{
    m_form = create("[Settings]\nInstalledRun=1\n[Run]\nMinimizeOnUse=1\n[History]\n1=old\n");
    m_form->show();
    QVERIFY(m_form->MinimizeOnUse);
    edit()->setText(QStringLiteral("galculator"));
    bool checked = false;
    // The callback runs inside the start, so it sees the window as it is at that moment: already
    // hidden, with the new row in the list and in the settings. Checking after OKBtnClick() could
    // not show this order.
    m_ts->starter.onCall = [&](const RecordingStarter::Call &) {
        // Only the first call is examined; a further one returns without checks.
        if (checked)
            return;
        checked = true;
        QVERIFY(!m_form->isVisible());
        QCOMPARE(rows(), (QStringList{"galculator", "old"}));
        QCOMPARE(SettingsFile->readString("History", "1", ""), QStringLiteral("galculator"));
        QCOMPARE(SettingsFile->readString("History", "2", ""), QStringLiteral("old"));
    };
    m_form->OKBtnClick();
    // Without this the test would pass even if the callback had never run.
    QVERIFY(checked);
}

void TestRunfrm::msDosAndYoursLeaveTheHistory()
{
    m_form = create("[Settings]\nInstalledRun=1\n[Run]\nYourRunProgram=pcmanfm\n"
                    "[History]\n1=old\n");
    m_form->show();
    // Set after the window was created, so the value must be looked up when the button is clicked.
    qputenv("COMSPEC", "/usr/bin/lxterminal");
    QTest::mouseClick(child<QToolButton>("sbDOS"), Qt::LeftButton);
    QVERIFY(!m_ts->starter.calls.isEmpty());
    QCOMPARE(m_ts->starter.calls.constFirst().file, QStringLiteral("/usr/bin/lxterminal"));
    m_ts->starter.calls.clear();
    QTest::mouseClick(child<QToolButton>("sbYour"), Qt::LeftButton);
    QVERIFY(!m_ts->starter.calls.isEmpty());
    QCOMPARE(m_ts->starter.calls.constFirst().file, QStringLiteral("pcmanfm"));
    // Neither button adds a row or changes the command line, unlike Open.
    QCOMPARE(rows(), QStringList{"old"});
    QCOMPARE(edit()->text(), QStringLiteral("old"));
    QVERIFY(m_form->isVisible());
    // A failed check returns before this line; init() clears the variable again for the next test.
    qunsetenv("COMSPEC");
}

void TestRunfrm::browse_data()
{
    QTest::addColumn<QStringList>("answer");
    QTest::addColumn<bool>("shift");
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("started");

    QTest::newRow("cancelled") << QStringList() << false << "old" << false;
    QTest::newRow("cancelled with shift") << QStringList() << true << "old" << false;
    // A picked program is started at once and enters the history, its letter case unchanged.
    QTest::newRow("picked: started, case kept")
        << QStringList{"/Home/Ann/Bin/MyTool"} << false << "/Home/Ann/Bin/MyTool" << true;
    // With Shift the pick only goes into the command line, so it can be completed before Open.
    QTest::newRow("picked with shift: only filled")
        << QStringList{"/Home/Ann/Bin/MyTool"} << true << "/Home/Ann/Bin/MyTool" << false;
}

void TestRunfrm::browse()
{
    QFETCH(QStringList, answer);
    QFETCH(bool, shift);
    QFETCH(QString, line);
    QFETCH(bool, started);
    m_form = create("[Settings]\nInstalledRun=1\n[History]\n1=old\n");
    m_form->show();
    // With no answer queued the dialog counts as cancelled.
    if (!answer.isEmpty())
        m_ts->dialogs.openAnswers.push_back(answer);
    QTest::mouseClick(child<QToolButton>("sbNew"), Qt::LeftButton,
                      shift ? Qt::ShiftModifier : Qt::NoModifier);

    QCOMPARE(m_ts->dialogs.asked.size(), 1);
    const AskedDialog &asked = m_ts->dialogs.asked.constFirst();
    QCOMPARE(asked.kind, QStringLiteral("open"));
    QCOMPARE(asked.text, QStringLiteral("Run Program"));
    QCOMPARE(asked.file.filters,
             (QStringList{"Programs (*.exe *.pif *.com *.bat)", "Help Files (*.hlp)",
                          "All Files (*)", "Executable files (*)"}));
    QVERIFY(!asked.file.multiple);
    QCOMPARE(edit()->text(), line);
    QCOMPARE(!m_ts->starter.calls.isEmpty(), started);
    if (started) {
        QCOMPARE(m_ts->starter.calls.constFirst().file, line);
        // Only a started program gets a row; a cancelled dialog or a pick with Shift leaves the
        // list alone.
        QCOMPARE(rows(), (QStringList{line, "old"}));
    } else {
        QCOMPARE(rows(), QStringList{"old"});
    }
    // Holds in all four cases: the whole line is selected afterwards, even when the dialog was
    // cancelled.
    QCOMPARE(edit()->selectedText(), line);
}

void TestRunfrm::browseByMenuTakesShiftFromItsEvent()
{
    // A Shift-click on the button must not carry over to a later Browse from the menu.
    m_form = create();
    m_form->show();
    m_ts->dialogs.openAnswers.push_back({"/usr/bin/first"});
    QTest::mouseClick(child<QToolButton>("sbNew"), Qt::LeftButton, Qt::ShiftModifier);
    // The first pick only fills the line, so a Shift state that stuck would show below as a
    // missing start.
    QVERIFY(m_ts->starter.calls.isEmpty());
    m_ts->dialogs.openAnswers.push_back({"/usr/bin/second"});
    child<QAction>("Browse")->trigger();
    QVERIFY(!m_ts->starter.calls.isEmpty());
    QCOMPARE(m_ts->starter.calls.constFirst().file, QStringLiteral("/usr/bin/second"));
}

void TestRunfrm::dropTakesFirstFileOnly()
{
    m_form = create("[Settings]\nInstalledRun=1\n[History]\n1=old\n");
    m_form->show();
    QVERIFY(m_form->acceptDrops());
    dropUrls({QUrl::fromLocalFile("/Data/Photos/Holiday.JPG"),
              QUrl::fromLocalFile("/data/second.txt"), QUrl::fromLocalFile("/data/third")});
    // Only the first of the three files reaches the command line, with its case kept. It is
    // neither started nor added to the history.
    QCOMPARE(edit()->text(), QStringLiteral("/Data/Photos/Holiday.JPG"));
    QVERIFY(m_ts->starter.calls.isEmpty());
    QCOMPARE(rows(), QStringList{"old"});

    m_form->close();
    // Closing also switches drops off, although the form object lives on.
    QVERIFY(!m_form->acceptDrops());
}

void TestRunfrm::dropWithoutFilesIsRefused()
{
    m_form = create("[Settings]\nInstalledRun=1\n[History]\n1=old\n");
    m_form->show();
    QMimeData mime;
    // A web address is a valid URL but no local file, so the drag must be refused on entry.
    mime.setUrls({QUrl("https://example.org/x")});
    QDragEnterEvent enter(QPoint(60, 60), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(m_form.get(), &enter);
    QVERIFY(!enter.isAccepted());
    // Even when it reaches the window, a drop without a local file changes nothing.
    QDropEvent drop(QPointF(60, 60), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    // QApplication hands a drop only to a widget that took the entry, so this one goes straight to
    // event(). QWidget::event() is protected while QObject::event() is public, hence the cast; the
    // virtual call still ends in the window.
    static_cast<QObject *>(m_form.get())->event(&drop);
    QVERIFY(!drop.isAccepted());
    QCOMPARE(edit()->text(), QStringLiteral("old"));
}

void TestRunfrm::filePanel_data()
{
    QTest::addColumn<QString>("row"); // "$F" stands for the test file, "$D" for its folder
    QTest::addColumn<bool>("shown");
    QTest::newRow("a file") << "$F" << true;
    // The row is taken as a file name as a whole, so one with parameters names no file and the
    // panel stays empty.
    QTest::newRow("a row with parameters") << "$F readme.txt" << false;
    QTest::newRow("a folder") << "$D" << false;
    QTest::newRow("a missing file") << "$D/missing.exe" << false;
}

void TestRunfrm::filePanel()
{
    QFETCH(QString, row);
    QFETCH(bool, shown);
    QTemporaryDir dir;
    const QString fileName = dir.path() + QStringLiteral("/Tool.bin");
    {
        QFile f(fileName);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(1234, 'x'));
        // Flushed before the time is set, since a later write of buffered bytes would give the
        // file a new modification time.
        QVERIFY(f.flush());
        QVERIFY(f.setFileTime(QDateTime(QDate(2026, 3, 14), QTime(13, 5, 8)),
                              QFileDevice::FileModificationTime));
    }
    row.replace(QLatin1String("$F"), fileName).replace(QLatin1String("$D"), dir.path());
    m_form = create("[Settings]\nInstalledRun=1\n[History]\n1=" + row.toUtf8() + "\n2=other\n");
    m_form->show();
    auto *panel = child<QLabel>("Panel1");
    QCOMPARE(list()->currentRow(), 0);
    // 13:05:08 appears in twelve-hour form, the year with two digits, and the 1234 bytes with a
    // thousands separator.
    QCOMPARE(panel->text(), shown ? QStringLiteral(" 03/14/26 01:05:08 PM  1,234 bytes") : QString());

    // Another row selected by the user empties it; back to the first fills it again.
    list()->setCurrentRow(1);
    // Called by hand, in place of a selection made by the user. It fills the command line and
    // refreshes the panel for the new row.
    m_form->ListBox1Change();
    QCOMPARE(panel->text(), QString());
    QCOMPARE(edit()->text(), QStringLiteral("other"));
    list()->setCurrentRow(0);
    m_form->ListBox1Change();
    // The full text was compared above, so here it is enough that the panel is filled or empty as
    // before.
    QCOMPARE(!panel->text().isEmpty(), shown);
}

void TestRunfrm::textOffsetFollowsRunFont_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("offset");
    // From 8 to 14 points, the range the font dialog offers, these rows fit an offset of 14 minus
    // the size: 6 at 8, 1 at 13 and 0 at 14. Sizes outside it, such as 7 or a hand-edited 16, get
    // 0.
    QTest::newRow("7") << 7 << 0;
    QTest::newRow("8") << 8 << 6;
    QTest::newRow("13") << 13 << 1;
    QTest::newRow("14") << 14 << 0;
    QTest::newRow("16, hand-edited") << 16 << 0;
}

void TestRunfrm::textOffsetFollowsRunFont()
{
    QFETCH(int, size);
    QFETCH(int, offset);
    m_form = create("[Settings]\nInstalledRun=1\n[Run]\nFontSize=" + QByteArray::number(size) + "\n");
    QCOMPARE(list()->font().pointSize(), size);
    // The rectangle is that of the third row, 2 * 24 = 48 pixels down. At 8 points the text starts
    // at (26, 54); the left edge of 26 stays the same for each size.
    QCOMPARE(m_form->HistoryTextOrigin(QRect(0, 48, 300, 24)), QPoint(26, 48 + offset));
}

void TestRunfrm::rowPicture()
{
    m_form = create("[Settings]\nInstalledRun=1\n[History]\n1=a\n");
    // Read as a QPixmap: an item holding another type, such as a QIcon, would give a null picture
    // here.
    const QPixmap picture = list()->item(0)->data(Qt::DecorationRole).value<QPixmap>();
    QVERIFY(!picture.isNull());
    QCOMPARE(picture.size(), QSize(20, 20));
    // Rows added later need the picture too, not only those read at creation.
    m_form->AddToHistory(QStringLiteral("b"));
    QVERIFY(!list()->item(0)->data(Qt::DecorationRole).value<QPixmap>().isNull());
    // This height is the one assumed in the rectangles given to HistoryTextOrigin().
    QCOMPARE(list()->visualItemRect(list()->item(0)).height(), 24);
}

void TestRunfrm::clickOnPictureStartsRow()
{
    m_form = create("[Settings]\nInstalledRun=1\n[History]\n1=first\n2=second\n");
    m_form->show();
    const QRect second = list()->visualItemRect(list()->item(1));
    QWidget *viewport = list()->viewport();

    // On the text: the row only fills the command line.
    hover(viewport, second.center());
    // The row and the picture flag come from pointer moves, so each click in this test is preceded
    // by hover().
    QCOMPARE(m_form->HistoryRowUnderMouse, 1);
    QVERIFY(!m_form->OverHistoryPicture);
    QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, second.center());
    // Lets a start that was put off run now; without it the check for no start would prove
    // nothing.
    QCoreApplication::processEvents();
    QCOMPARE(edit()->text(), QStringLiteral("second"));
    QVERIFY(m_ts->starter.calls.isEmpty());

    // On the picture: started.
    const QPoint onPicture(second.left() + 10, second.center().y());
    // Ten pixels from the row's left edge falls within the picture, which is 20 wide.
    hover(viewport, onPicture);
    QVERIFY(m_form->OverHistoryPicture);
    QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, onPicture);
    QCoreApplication::processEvents();
    QCOMPARE(m_ts->starter.calls.size(), 1);
    QCOMPARE(m_ts->starter.calls.constFirst().file, QStringLiteral("second"));
    // The started command is added on top and its old row stays, so first, second becomes second,
    // first, second.
    QCOMPARE(rows(), (QStringList{"second", "first", "second"}));

    // Below the last row there is none.
    hover(viewport, QPoint(10, viewport->height() - 2));
    QCOMPARE(m_form->HistoryRowUnderMouse, -1);
    QVERIFY(!m_form->OverHistoryPicture);
}

void TestRunfrm::doubleClickStartsRow()
{
    m_form = create("[Settings]\nInstalledRun=1\n[History]\n1=first\n2=second\n");
    m_form->show();
    QWidget *viewport = list()->viewport();
    // Fixed before the clicks, because the rows move when the start runs and this point then lies
    // over another one.
    const QPoint onText = list()->visualItemRect(list()->item(1)).center();
    hover(viewport, onText);
    // As the system delivers a double click: press, release, double-click press, release.
    QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, onText);
    QTest::mouseDClick(viewport, Qt::LeftButton, Qt::NoModifier, onText);
    QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, onText);
    QCoreApplication::processEvents();
    // The first click and the double click both reach the list, yet the command starts once.
    QCOMPARE(m_ts->starter.calls.size(), 1);
    QCOMPARE(m_ts->starter.calls.constFirst().file, QStringLiteral("second"));
    QCOMPARE(rows(), (QStringList{"second", "first", "second"}));
    // The rows moved under the pointer; the line keeps what was started.
    QCOMPARE(edit()->text(), QStringLiteral("second"));
}

// As a user clicks: the button comes up only after the start from the list has run and
// moved the rows under the pointer. The release must not start anything again, nor copy
// another row into the command line.
void TestRunfrm::startFromListWithReleaseLater_data()
{
    QTest::addColumn<bool>("onPicture");
    QTest::addColumn<bool>("doubleClick");
    QTest::addColumn<bool>("moved"); // the pointer moves a little before the release
    QTest::addColumn<bool>("startFirst"); // the start runs before the double click's second press
    QTest::newRow("click on the picture") << true << false << false << false;
    QTest::newRow("click on the picture, pointer moved") << true << false << true << false;
    QTest::newRow("double click on the text") << false << true << false << false;
    QTest::newRow("double click on the text, pointer moved") << false << true << true << false;
    QTest::newRow("double click on the picture") << true << true << false << false;
    QTest::newRow("double click on the picture, started before the second press")
        << true << true << false << true;
}

void TestRunfrm::startFromListWithReleaseLater()
{
    QFETCH(bool, onPicture);
    QFETCH(bool, doubleClick);
    QFETCH(bool, moved);
    QFETCH(bool, startFirst);
    m_form = create("[Settings]\nInstalledRun=1\n[History]\n1=a\n2=b\n3=c\n");
    m_form->show();
    QWidget *viewport = list()->viewport();
    const QRect row = list()->visualItemRect(list()->item(1));
    const QPoint at = onPicture ? QPoint(row.left() + 10, row.center().y()) : row.center();
    hover(viewport, at);
    if (doubleClick) {
        QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, at);
        // Here the first click's start runs before the second press. The rows are then b, a, b, c,
        // so the second press falls on "a" where "b" was, and it must neither start "a" nor start
        // "b" again.
        if (startFirst)
            QCoreApplication::processEvents();
        QTest::mouseDClick(viewport, Qt::LeftButton, Qt::NoModifier, at);
    } else {
        // Pressed without a release, so the button is still down while the start runs.
        QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, at);
    }
    // The pending start runs here and moves the rows, with the release still to come.
    QCoreApplication::processEvents();
    if (moved)
        QTest::mouseMove(viewport, at + QPoint(1, 0));
    QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, at);
    QCoreApplication::processEvents();
    QCOMPARE(m_ts->starter.calls.size(), 1);
    QCOMPARE(m_ts->starter.calls.constFirst().file, QStringLiteral("b"));
    // The list was a, b, c and the start put "b" on top. A second start would show as a further
    // row.
    QCOMPARE(rows(), (QStringList{"b", "a", "b", "c"}));
    QCOMPARE(edit()->text(), QStringLiteral("b"));
    // The row that was started stays selected, and the panel shows it.
    QCOMPARE(list()->currentRow(), 0);
    // TSListBox answers with an index of its own, which must agree with the current row of the Qt
    // list.
    QCOMPARE(static_cast<TSListBox *>(list())->ItemIndex(), 0);
    QVERIFY(list()->item(0)->isSelected());
}

void TestRunfrm::popupSelectsRowUnderPointerAndRemoves()
{
    m_form = create("[Settings]\nInstalledRun=1\n[History]\n1=a\n2=b\n3=c\n");
    m_form->show();
    QWidget *viewport = list()->viewport();
    hover(viewport, list()->visualItemRect(list()->item(1)).center());
    // Called directly, as happens when the context menu opens. It takes the row under the pointer,
    // so no click is needed, and copies it into the command line.
    m_form->PopupMenu2Popup();
    QCOMPARE(list()->currentRow(), 1);
    QCOMPARE(edit()->text(), QStringLiteral("b"));
    QVERIFY(child<QAction>("Remove1")->isEnabled());
    child<QAction>("Remove1")->trigger();
    QCOMPARE(rows(), (QStringList{"a", "c"}));
    // Removing a row leaves the command line as it was, so the command can still be started.
    QCOMPARE(edit()->text(), QStringLiteral("b"));

    hover(viewport, QPoint(10, viewport->height() - 2));
    m_form->PopupMenu2Popup();
    // Below the last row there is nothing to act on, so the selection is cleared and Remove is
    // disabled.
    QCOMPARE(list()->currentRow(), -1);
    QVERIFY(!child<QAction>("Remove1")->isEnabled());
}

void TestRunfrm::options()
{
    m_form = create();
    auto *showItem = child<QAction>("ShowOnStartup1");
    auto *closeItem = child<QAction>("CloseOnUse1");
    // The check marks are brought up to date when the menu opens, so the signal is emitted before
    // each reading.
    Q_EMIT child<QMenu>("Options1")->aboutToShow();
    QVERIFY(!showItem->isChecked());
    QVERIFY(!closeItem->isChecked());

    showItem->trigger();
    // An option is written as soon as it is switched; the window need not be closed first.
    QCOMPARE(m_settings->ini()->readString("Run", "ShowOnStartup", ""), QStringLiteral("1"));
    closeItem->trigger();
    QCOMPARE(m_settings->ini()->readString("Run", "MinimizeOnUse", ""), QStringLiteral("1"));
    QVERIFY(m_form->ShowOnStartup && m_form->MinimizeOnUse);
    Q_EMIT child<QMenu>("Options1")->aboutToShow();
    QVERIFY(showItem->isChecked());
    QVERIFY(closeItem->isChecked());

    showItem->trigger();
    // Switching off stores "0" and does not remove the key.
    QCOMPARE(m_settings->ini()->readString("Run", "ShowOnStartup", ""), QStringLiteral("0"));
    QVERIFY(!m_form->ShowOnStartup);
}

void TestRunfrm::showOnStartupShowsAtCreation()
{
    m_form = create("[Settings]\nInstalledRun=1\n[Run]\nShowOnStartup=1\n[History]\n1=a\n2=b\n");
    // create() never calls show(), so the window can only be visible because of the setting.
    QVERIFY(m_form->isVisible());
    // Showing selects the first row without touching the command line.
    QCOMPARE(list()->currentRow(), 0);
    QCOMPARE(edit()->text(), QStringLiteral("a"));
}

void TestRunfrm::setFont()
{
    m_form = create();
    m_form->show();
    QFont chosen = FontDialog1.font;
    chosen.setPointSize(13);
    chosen.setBold(true);
    // Queued before the menu item is triggered, as the dialog is answered during that call.
    m_ts->dialogs.fontAnswers.push_back(chosen);
    child<QAction>("SetFont1")->trigger();

    QCOMPARE(m_ts->dialogs.asked.size(), 1);
    const FontDialogRequest req = m_ts->dialogs.asked.constFirst().font;
    QCOMPARE(req.minSize, 8);
    QCOMPARE(req.maxSize, 14);
    QVERIFY(!req.fixedPitchOnly);
    QCOMPARE(m_settings->ini()->readInteger("Run", "FontSize", 0), 13);
    // Bold alone is stored as 1.
    QCOMPARE(m_settings->ini()->readInteger("Run", "FontStyle", 0), 1);
    QCOMPARE(edit()->font().pointSize(), 13);
    QCOMPARE(list()->font().pointSize(), 13);
    // At 13 points the text moves down by 14 - 13 = 1 pixel.
    QCOMPARE(m_form->HistoryTextOrigin(QRect(0, 0, 100, 24)).y(), 1);
    // Laid out again for the command line's new height.
    QCOMPARE(list()->y(), edit()->y() + edit()->height() + 2);
    const int H = m_form->centralWidget()->height();
    const int panelHeight = child<QLabel>("Panel1")->height();
    QCOMPARE(list()->y() + list()->height(), H - panelHeight - 7);

    // Cancelled: nothing changes.
    child<QAction>("SetFont1")->trigger();
    // The one queued answer is used up, so the second dialog counts as cancelled and the size
    // stays at 13.
    QCOMPARE(edit()->font().pointSize(), 13);
}

void TestRunfrm::keys()
{
    m_form = create("[Settings]\nInstalledRun=1\n[History]\n1=xclock\n");
    m_form->show();
    m_form->activateWindow();
    // Key presses and the selection checked next depend on the window being active, and activation
    // may arrive late.
    QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
    // Activation selects the whole command line.
    QCOMPARE(edit()->selectedText(), QStringLiteral("xclock"));

    QTest::keyClick(edit(), Qt::Key_Escape);
    // Escape neither closes the window nor clears the line.
    QVERIFY(m_form->isVisible());
    QCOMPARE(edit()->text(), QStringLiteral("xclock"));

    QTest::keyClick(edit(), Qt::Key_F1);
    QCOMPARE(m_ts->help.topics, QList<int>{50});

    QTest::keyClick(edit(), Qt::Key_Return);
    QCOMPARE(m_ts->starter.calls.size() > 0, true);
    // Enter in the command line acts as Open.
    QCOMPARE(m_ts->starter.calls.constFirst().file, QStringLiteral("xclock"));

    // Enter does nothing while Open is disabled.
    m_ts->starter.calls.clear();
    edit()->clear();
    QTest::keyClick(edit(), Qt::Key_Return);
    QVERIFY(m_ts->starter.calls.isEmpty());
    // Calling OKBtnClick() on an empty line beeps, as openWithEmptyLineBeeps() shows. No beep here
    // means that Enter did not get that far.
    QCOMPARE(m_ts->sound.beeps(), 0);
}

QTEST_MAIN(TestRunfrm)
#include "tst_runfrm.moc"
