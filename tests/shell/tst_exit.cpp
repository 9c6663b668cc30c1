/*
 * Runs the bar's exit from the request to the end of the program and checks which module windows
 * close, whether the session is asked to end, and what a refusal leaves behind. The module stubs
 * and the fake session write to one shared log, so a single list comparison fixes the order of
 * both. The exit state is held in globals, which init() sets afresh before each test; cleanup()
 * unregisters the stubs before it destroys them. A test first sets the answers and cancels, then
 * starts the exit through a click handler, a menu item or a window close.
 */
#include "shell/exit.h"
#include "shell/fakefrm.h"
#include "common/globals.h"
#include "shell/mainfrm.h"
#include "shell/startup.h"
#include "platform/inifile.h"
#include "platform/testing/testservices.h"
#include "starterfixture.h"
#include "testsettings.h"

#include <QCloseEvent>
#include <QMenu>
#include <QTest>
#include <QWindow>

#include <memory>

namespace {

// Sets the three module globals together, so that none keeps a value from an earlier test. The
// characters stand for menu, editor, Run and alarm in that order: "0100" switches on the editor
// alone.
void setModules(const QString &mods)
{
    ModuleFlags = DecodeModuleFlags(mods);
    PendingModuleFlags = ModuleFlags;
    ModuleCount = CountModules(ModuleFlags);
}

// A module window that logs its close; the editor's may cancel the exit the way the
// editor does, by setting EditorCloseCancelled at a save question.
class ModuleStub : public QWidget {
public:
    // The log is borrowed and must outlive the stub.
    ModuleStub(const QString &name, QStringList *log)
        : m_name(name), m_log(log)
    {
    }
    int cancels = 0; // closes during an exit that answer Cancel, from the first on

protected:
    void closeEvent(QCloseEvent *event) override
    {
        // Logged before the cancel check, so a close that is cancelled still shows in the log.
        // That is why a cancelled exit is expected to leave "Edit" there.
        m_log->append(m_name);
        // A close outside an exit uses up no cancel. The exit code therefore has to set
        // ProgramClosing before it closes the modules, or the stub would let go at once.
        if (ProgramClosing && cancels > 0) {
            --cancels;
            // The refusal travels through this global and not through the event, which is accepted
            // in either case. The caller has to read the flag after the close to learn of it.
            EditorCloseCancelled = true;
        }
        event->accept(); // closing only hides
    }

private:
    QString m_name;
    QStringList *m_log;
};

// Logs each request to end the session in the same log as the modules' closes.
class RecordingSession : public SessionControl {
public:
    explicit RecordingSession(QStringList *log) : m_log(log) {}
    bool refuse = false;
    QString refusal;
    std::function<void()> during; // runs inside the request, as the desktop asking back
    int calls = 0;

    // The request is logged before the callback runs, so whatever the callback causes comes later
    // in the log. The answer is given after the callback returns.
    bool endSession(SessionEnd how, QString *reason) override
    {
        ++calls;
        m_log->append(how == SessionEnd::Logout    ? QStringLiteral("logout")
                      : how == SessionEnd::Restart ? QStringLiteral("restart")
                                                   : QStringLiteral("reboot"));
        if (during)
            during();
        // The reason is written only on a refusal, and a null pointer is allowed.
        if (refuse && reason)
            *reason = refusal;
        return !refuse;
    }

private:
    QStringList *m_log;
};

// Notes how many beeps had sounded when each question came.
class QuestionDialogs : public FakeDialogs {
public:
    // Borrowed, and may stay null; the count is then noted as -1, which no expected number of
    // beeps matches.
    SilentSound *sound = nullptr;
    QList<int> beepsAtQuestion;
    std::function<void()> during;
    // Notes the beeps and runs the callback before the base class sees the question. A request
    // made from the callback thus arrives while the question has no answer yet.
    int messageDlg(const QString &text, MsgType type, unsigned buttons, int helpTopic) override
    {
        beepsAtQuestion.append(sound ? sound->beeps() : -1);
        if (during)
            during();
        return FakeDialogs::messageDlg(text, type, buttons, helpTopic);
    }
};

// Holds Shift down (or lets it go) through the window system, as a user would.
void setShift(QWindow *window, bool down)
{
    // The release is sent only when Shift is really down, so calling this with false is harmless
    // in rows that never pressed it.
    if (down)
        QTest::keyPress(window, Qt::Key_Shift, Qt::ShiftModifier);
    else if (QGuiApplication::keyboardModifiers() & Qt::ShiftModifier)
        QTest::keyRelease(window, Qt::Key_Shift, Qt::NoModifier); // no modifier left after it
}

} // namespace

class TestExit : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void exitTable_data();
    void exitTable();
    void cancelledExitAsksAgain();
    void editorHookMayCancel();
    void closeModules_data();
    void closeModules();
    void refusedSessionEndWarnsAndEnds_data();
    void refusedSessionEndWarnsAndEnds();
    void desktopAskingDuringOwnRequest();
    void requestDuringQuestionIsRefused();
    void exitMenus();
    void starterWindowRoutesToTheBar_data();
    void starterWindowRoutesToTheBar();
    void starterPopupResetsExitMode();
    void starterExitItems_data();
    void starterExitItems();

private:
    // The caller owns the bar. Tests hold it in a local variable, so it is destroyed before
    // cleanup() takes the services away.
    std::unique_ptr<TMainfrm> makeBar();

    std::unique_ptr<TestServices> m_services;
    std::unique_ptr<TestSettings> m_settings;
    std::unique_ptr<QuestionDialogs> m_dialogs;
    std::unique_ptr<RecordingSession> m_session;
    QStringList m_log;
    std::unique_ptr<ModuleStub> m_menu, m_editor, m_run, m_alarm;
    // Counts calls of TerminateApplication, which init() replaces so that an exit does not end the
    // test program.
    int m_terminations = 0;
};

void TestExit::init()
{
    // Comes first because the lines below put this test's own dialogs and session in place of
    // those in services().
    m_services = std::make_unique<TestServices>();
    m_settings = std::make_unique<TestSettings>();
    m_log.clear();
    m_dialogs = std::make_unique<QuestionDialogs>();
    // The sound belongs to m_services; the dialogs only point to it to read the number of beeps.
    m_dialogs->sound = &m_services->sound;
    m_session = std::make_unique<RecordingSession>(&m_log);
    services().dialogs = m_dialogs.get();
    services().session = m_session.get();

    setModules(QStringLiteral("1111"));
    m_menu = std::make_unique<ModuleStub>(QStringLiteral("Menu"), &m_log);
    m_editor = std::make_unique<ModuleStub>(QStringLiteral("Edit"), &m_log);
    m_run = std::make_unique<ModuleStub>(QStringLiteral("Run"), &m_log);
    m_alarm = std::make_unique<ModuleStub>(QStringLiteral("Alarm"), &m_log);
    // The slots are in the order menu, editor, Run, alarm. The closing order is another one: the
    // expected logs begin with Edit although it is the second slot.
    ModuleWindows = {m_menu.get(), m_editor.get(), m_run.get(), m_alarm.get()};

    TrayTool = false;
    FirstIdleDone = true;
    // An exit that went through leaves some of these set, such as BarClosing and the chosen
    // ExitMode. Without the reset the next test would start in the middle of an exit.
    BarClosing = false;
    ExitMode = 1;
    ExitCancelled = false;
    ProgramClosing = false;
    EditorCloseCancelled = false;
    ExitShiftDown = false;
    // With no closeEditor hook, the exit closes the editor's window itself, which is what the stub
    // logs.
    Hooks = ShellHooks{};
    m_terminations = 0;
    TerminateApplication = [this] { ++m_terminations; };
}

void TestExit::cleanup()
{
    // A failed QCOMPARE leaves the test function at once and may skip its own release of Shift, so
    // the key is let go here if a window has the focus.
    if (QWindow *w = QGuiApplication::focusWindow())
        setShift(w, false);
    // The list holds plain pointers, so it is emptied before the stubs they point to are
    // destroyed.
    ModuleWindows = {};
    m_menu.reset();
    m_editor.reset();
    m_run.reset();
    m_alarm.reset();
    m_settings.reset();
    m_services.reset(); // puts back the services in force before
    // The session and dialogs go after the services are put back, because services() held plain
    // pointers to both until then.
    m_session.reset();
    m_dialogs.reset();
}

std::unique_ptr<TMainfrm> TestExit::makeBar()
{
    auto bar = std::make_unique<TMainfrm>();
    // An easily recognised position: an exit that goes through must store it as "321 234".
    bar->move(321, 234);
    bar->show();
    bar->activateWindow();
    if (!QTest::qWaitForWindowActive(bar.get()))
        qWarning("the bar did not become active");
    return bar;
}

// Modes 1 and 2 ask nothing; 3 and 4 ask first, and 4 beeps five times before its question. A
// refusal by the user or the editor sets the mode back to 1 and keeps the bar open. Shift skips
// the closing of the modules, but neither the question nor the session request.
void TestExit::exitTable_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("editorCancels");
    QTest::addColumn<bool>("shift");
    QTest::addColumn<QStringList>("log");      // module closes and the session request
    QTest::addColumn<int>("exitModeAfter");
    QTest::addColumn<bool>("ends");           // the bar closed and the program ends
    QTest::addColumn<QString>("question");
    QTest::addColumn<int>("beeps");

    const QStringList all{"Edit", "Menu", "Run", "Alarm"};
    const QStringList editOnly{"Edit"};
    const QStringList none;
    const QString restartQ = QStringLiteral("Restart Windows?");
    const QString rebootQ = QStringLiteral("ReBOOT System?");

    QTest::newRow("Vantoro") << 1 << 0 << false << false << all << 1 << true << "" << 0;
    QTest::newRow("Vantoro, editor cancels") << 1 << 0 << true << false << editOnly << 1 << false << "" << 0;
    QTest::newRow("Vantoro with Shift") << 1 << 0 << false << true << none << 1 << true << "" << 0;
    // The editor would cancel here, but with Shift it is never asked, so the exit goes through
    // with an empty log.
    QTest::newRow("Vantoro with Shift, unsaved tab") << 1 << 0 << true << true << none << 1 << true << "" << 0;

    QTest::newRow("Windows") << 2 << 0 << false << false << (all + QStringList{"logout"}) << 2 << true << "" << 0;
    QTest::newRow("Windows, editor cancels") << 2 << 0 << true << false << editOnly << 1 << false << "" << 0;
    QTest::newRow("Windows with Shift") << 2 << 0 << false << true << QStringList{"logout"} << 2 << true << "" << 0;

    QTest::newRow("Restart, OK") << 3 << int(mrOk) << false << false << (all + QStringList{"restart"}) << 3 << true << restartQ << 0;
    QTest::newRow("Restart, Cancel") << 3 << int(mrCancel) << false << false << none << 1 << false << restartQ << 0;
    // A question closed without an answer counts as Cancel: no module closes and the mode goes
    // back to 1.
    QTest::newRow("Restart, closed unanswered") << 3 << int(mrNone) << false << false << none << 1 << false << restartQ << 0;
    // The question comes before the modules close. After OK the editor is asked and cancels, so
    // the log stops at Edit and no restart is requested.
    QTest::newRow("Restart, OK, editor cancels") << 3 << int(mrOk) << true << false << editOnly << 1 << false << restartQ << 0;
    QTest::newRow("Restart, OK with Shift") << 3 << int(mrOk) << true << true << QStringList{"restart"} << 3 << true << restartQ << 0;
    QTest::newRow("Restart, Cancel with Shift") << 3 << int(mrCancel) << false << true << none << 1 << false << restartQ << 0;

    QTest::newRow("Reboot, OK") << 4 << int(mrOk) << false << false << (all + QStringList{"reboot"}) << 4 << true << rebootQ << 5;
    // The five beeps sound even though the answer is Cancel, because they come before the
    // question.
    QTest::newRow("Reboot, Cancel") << 4 << int(mrCancel) << false << false << none << 1 << false << rebootQ << 5;
    QTest::newRow("Reboot, OK, editor cancels") << 4 << int(mrOk) << true << false << editOnly << 1 << false << rebootQ << 5;
    QTest::newRow("Reboot, OK with Shift") << 4 << int(mrOk) << false << true << QStringList{"reboot"} << 4 << true << rebootQ << 5;
}

void TestExit::exitTable()
{
    QFETCH(int, mode);
    QFETCH(int, answer);
    QFETCH(bool, editorCancels);
    QFETCH(bool, shift);
    QFETCH(QStringList, log);
    QFETCH(int, exitModeAfter);
    QFETCH(bool, ends);
    QFETCH(QString, question);
    QFETCH(int, beeps);

    m_editor->cancels = editorCancels ? 1 : 0;
    // In modes 1 and 2 no question comes up, so the answer 0 in those rows has no meaning.
    m_dialogs->messageAnswers = {answer};
    auto bar = makeBar();
    setShift(bar->windowHandle(), shift);
    // Checks that the key press took effect before the exit is tried; otherwise a Shift row would
    // fail later for a reason that is hard to see.
    QCOMPARE(bool(QGuiApplication::keyboardModifiers() & Qt::ShiftModifier), shift);

    bar->Vantoro1Click(mode);
    // Shift is released before the comparisons, since the first one to fail returns from the
    // function.
    setShift(bar->windowHandle(), false);

    QCOMPARE(m_log, log);
    QCOMPARE(ExitMode, exitModeAfter);
    QCOMPARE(!bar->isVisible(), ends);
    QCOMPARE(BarClosing, ends);
    QCOMPARE(ExitCancelled, !ends);
    QCOMPARE(m_terminations, ends ? 1 : 0);
    // The flag must be cleared once the exit has acted on it, or the next exit would take it for a
    // new refusal.
    QVERIFY(!EditorCloseCancelled);
    // The modules stay closed for good when the exit goes through; a refusal clears it.
    QCOMPARE(ProgramClosing, ends && !shift);
    // The position is written only when the exit goes through. The empty default shows that a
    // refused exit has stored nothing.
    QCOMPARE(m_settings->ini()->readString(QStringLiteral("Main"), QStringLiteral("Position"),
                                           QString()),
             ends ? QStringLiteral("321 234") : QString());
    QCOMPARE(m_dialogs->messages(), question.isEmpty() ? QStringList() : QStringList{question});
    QCOMPARE(m_services->sound.beeps(), beeps);
    if (!question.isEmpty())
        QCOMPARE(m_dialogs->beepsAtQuestion, QList<int>{beeps}); // the beeps come first
    if (!question.isEmpty())
        QCOMPARE(m_dialogs->asked.first().type, MsgType::Confirmation);
    QVERIFY(!ExitShiftDown);
}

void TestExit::cancelledExitAsksAgain()
{
    // One cancel: the first exit fails at the editor, the second one passes.
    m_editor->cancels = 1;
    auto bar = makeBar();
    bar->Vantoro1Click(1);
    QVERIFY(bar->isVisible());
    QCOMPARE(m_log, QStringList{"Edit"});
    QCOMPARE(ExitMode, 1);
    // A refused exit has to clear this, or the modules would go on behaving as if the program were
    // ending.
    QVERIFY(!ProgramClosing);
    QVERIFY(ExitCancelled);

    // The next exit asks the editor again; this time it lets go.
    bar->Vantoro1Click(1);
    // The log is not cleared in between: the first Edit is from the refused exit, the other four
    // entries are from the second.
    QCOMPARE(m_log, (QStringList{"Edit", "Edit", "Menu", "Run", "Alarm"}));
    QVERIFY(!bar->isVisible());
    QCOMPARE(m_terminations, 1);
}

void TestExit::editorHookMayCancel()
{
    int asked = 0;
    // A hook takes the place of closing the editor's window, so "Edit" is not logged in this test.
    // Returning false cancels the exit, as a Cancel in the editor does.
    Hooks.closeEditor = [&] {
        ++asked;
        return asked > 1; // cancels the first time
    };
    auto bar = makeBar();
    bar->Vantoro1Click(2);
    QCOMPARE(asked, 1);
    QVERIFY(m_log.isEmpty()); // neither the other modules nor the session
    QCOMPARE(ExitMode, 1);
    QVERIFY(bar->isVisible());
    bar->Vantoro1Click(2);
    QCOMPARE(asked, 2);
    // Once the hook agrees, the other modules close first and the session request comes last.
    QCOMPARE(m_log, (QStringList{"Menu", "Run", "Alarm", "logout"}));
}

void TestExit::closeModules_data()
{
    QTest::addColumn<QString>("mods");
    QTest::addColumn<QStringList>("closed");
    QTest::newRow("all off: nothing before the bar") << "0000" << QStringList{};
    QTest::newRow("editor only") << "0100" << QStringList{"Edit"};
    QTest::newRow("menu and Run") << "1010" << QStringList{"Menu", "Run"};
    // The editor goes first because it can cancel. Asked later, it would leave the program running
    // with other modules already closed.
    QTest::newRow("all on, editor first") << "1111" << QStringList{"Edit", "Menu", "Run", "Alarm"};
}

void TestExit::closeModules()
{
    QFETCH(QString, mods);
    QFETCH(QStringList, closed);
    setModules(mods); // the stubs stay registered: a switched-off module is not closed
    // Shown so that its visibility tells whether it was closed: with "1010" it must still be
    // visible at the end, with "0100" it must not.
    m_editor->show();
    QVERIFY(CloseModules());
    QCOMPARE(m_log, closed);
    // Set even when all modules are off and nothing had to be closed.
    QVERIFY(ProgramClosing);
    QCOMPARE(m_editor->isVisible(), !ModuleFlags[modEdit]);
}

void TestExit::refusedSessionEndWarnsAndEnds_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("what");
    QTest::newRow("Windows") << 2 << "end the session (log out)";
    QTest::newRow("Restart") << 3 << "restart the session (log out to the login screen)";
    QTest::newRow("Reboot") << 4 << "reboot the computer";
}

void TestExit::refusedSessionEndWarnsAndEnds()
{
    QFETCH(int, mode);
    QFETCH(QString, what);
    m_session->refuse = true;
    m_session->refusal = QStringLiteral("an editor elsewhere objects");
    // Modes 3 and 4 bring two messages, the question and then the warning; mode 2 brings the
    // warning alone. The checks below therefore look at the last message.
    m_dialogs->messageAnswers = {mrOk, mrOk};
    auto bar = makeBar();
    bar->Vantoro1Click(mode);

    // For mode 4 this reads "Vantoro was unable to reboot the computer: an editor elsewhere
    // objects", followed by the closing sentence. The middle part is the text the session gave as
    // its reason.
    const QString warning = QStringLiteral("Vantoro was unable to ") + what
        + QStringLiteral(": an editor elsewhere objects\n\nVantoro closes all the same.");
    QCOMPARE(m_dialogs->messages().last(), warning);
    QCOMPARE(m_dialogs->asked.last().type, MsgType::Warning);
    // The program ends all the same.
    QVERIFY(!bar->isVisible());
    QCOMPARE(m_terminations, 1);
    // The position is stored as in an exit without trouble, so a refused session request costs the
    // user no settings.
    QCOMPARE(m_settings->ini()->readString(QStringLiteral("Main"), QStringLiteral("Position"),
                                           QString()),
             QStringLiteral("321 234"));
}

void TestExit::desktopAskingDuringOwnRequest()
{
    auto bar = makeBar();
    bool answer = false;
    bool queryAnswer = false;
    // While our own request runs, the desktop asks every window whether it may close:
    // through the window, and straight to the close query, which must say yes without
    // closing the modules again or making a second request.
    m_session->during = [&] {
        // close() returns true only if the window accepted the close event, so this is the answer
        // the desktop would get.
        answer = bar->close();
        queryAnswer = BarCloseQuery();
    };
    bar->Vantoro1Click(2);
    QVERIFY(answer);
    QVERIFY(queryAnswer);
    QVERIFY(!ExitCancelled);
    QCOMPARE(m_session->calls, 1);
    QCOMPARE(m_log, (QStringList{"Edit", "Menu", "Run", "Alarm", "logout"}));
    QVERIFY(!bar->isVisible());
    // At least one, not exactly one: the close made inside the request may end the program as well
    // as the outer exit.
    QVERIFY(m_terminations >= 1);
}

void TestExit::requestDuringQuestionIsRefused()
{
    auto bar = makeBar();
    // Starts as true, so the check below also fails if the callback never ran.
    bool inner = true;
    m_dialogs->messageAnswers = {mrCancel};
    // A termination request arrives while the restart question is open.
    m_dialogs->during = [&] {
        m_dialogs->during = nullptr;
        inner = BarCloseQuery();
    };
    bar->Vantoro1Click(3);
    QVERIFY(!inner);
    QCOMPARE(m_dialogs->messages(), QStringList{"Restart Windows?"}); // asked once
    QVERIFY(m_log.isEmpty());
    QVERIFY(bar->isVisible());
    // The refused inner request must not disturb the outer one, which ends by its own Cancel with
    // the mode back at 1.
    QCOMPARE(ExitMode, 1);
}

void TestExit::exitMenus()
{
    auto bar = makeBar();
    QMenu *menu = bar->popupExit();
    QStringList items;
    QList<int> tags;
    for (QAction *a : menu->actions()) {
        // Separators get a leading "-", so a separator that carried text would show up in the
        // comparison.
        items.append(a->isSeparator() ? QStringLiteral("-") + a->text() : a->text());
        tags.append(a->property("tag").toInt());
    }
    QCOMPARE(items, (QStringList{"&Vantoro", "-", "&Windows", "&Restart...", "Re&boot..."}));
    // The separator is expected to read 0, which is also what a missing property converts to. The
    // others are the modes that Vantoro1Click takes.
    QCOMPARE(tags, (QList<int>{1, 0, 2, 3, 4}));
    QStringList about;
    for (QAction *a : bar->popupAbout()->actions())
        about.append(a->isSeparator() ? QStringLiteral("-") + a->text() : a->text());
    QCOMPARE(about, (QStringList{"&About", "-", "&Setup..."}));

    // The Exit button opens the menu at the bar's top-left corner.
    QTest::mouseClick(bar->button(6), Qt::LeftButton);
    // Waits for the menu to appear, since it need not be visible as soon as the click returns.
    QTRY_VERIFY(menu->isVisible());
    QCOMPARE(menu->pos(), bar->pos());
    menu->close();

    // Choosing an item sets the mode from its tag and closes the bar.
    m_dialogs->messageAnswers = {mrCancel};
    // Row 3 is Restart, because the separator takes row 1. Its Cancel keeps the bar open, so that
    // the first item can be tried on the same bar afterwards.
    menu->actions().at(3)->trigger();
    QCOMPARE(m_dialogs->messages(), QStringList{"Restart Windows?"});
    QCOMPARE(ExitMode, 1);
    menu->actions().at(0)->trigger();
    QVERIFY(!bar->isVisible());
}

void TestExit::starterWindowRoutesToTheBar_data()
{
    QTest::addColumn<bool>("editorCancels");
    QTest::newRow("exit goes through") << false;
    QTest::newRow("editor cancels") << true;
}

void TestExit::starterWindowRoutesToTheBar()
{
    QFETCH(bool, editorCancels);
    StarterFixture starter;
    starter.window->show();
    auto bar = makeBar();
    m_editor->cancels = editorCancels ? 1 : 0;

    // The starter window's own Exit > Vantoro, and a close from outside, run the bar's exit.
    starter.window->Vantoro1Click(1);
    // Both windows share one fate: they stay when the editor cancels and close when it does not.
    QCOMPARE(starter.window->isVisible(), editorCancels);
    QCOMPARE(bar->isVisible(), editorCancels);
    const QStringList expected = editorCancels ? QStringList{"Edit"}
                                               : QStringList{"Edit", "Menu", "Run", "Alarm"};
    QCOMPARE(m_log, expected);
    // After a completed exit there is nothing left to close. In the other row the bar is still
    // open and the editor has used up its single cancel, so the next attempt goes through.
    if (!editorCancels)
        return;
    m_log.clear();
    // As the desktop's task list does, to the hidden starter window of a running program.
    starter.window->hide();
    // A hidden window still gets a close event from close(), and that event must run the bar's
    // whole exit, modules included.
    QVERIFY(starter.window->close());
    QVERIFY(!bar->isVisible());
    QCOMPARE(m_log, (QStringList{"Edit", "Menu", "Run", "Alarm"}));
}

void TestExit::starterPopupResetsExitMode()
{
    StarterFixture starter;
    ExitMode = 4;
    // Sends the signal directly, so the reset is tested without opening the menu. Mode 4 stands
    // for a leftover from an earlier choice.
    Q_EMIT starter.window->PopupMenu1->aboutToShow();
    QCOMPARE(ExitMode, 1);
}

void TestExit::starterExitItems_data()
{
    QTest::addColumn<bool>("floating");   // chosen from the bar in floating-icon mode
    QTest::addColumn<int>("item");        // row in the Exit submenu
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("shift");
    QTest::addColumn<QStringList>("log");
    QTest::addColumn<bool>("ends");
    QTest::addColumn<QString>("question");
    QTest::addColumn<int>("beeps");

    const QStringList all{"Edit", "Menu", "Run", "Alarm"};
    const QString restartQ = QStringLiteral("Restart Windows?");
    const QString rebootQ = QStringLiteral("ReBOOT System?");
    // The same seven cases run for both ways to reach the menu, which makes 14 rows. The item is a
    // row in the submenu and not a mode: Vantoro is row 0 with mode 1, and row 1 is the separator.
    for (const bool floating : {false, true}) {
        const QByteArray where = floating ? "bar's popup: " : "starter's popup: ";
        QTest::newRow(where + "Vantoro") << floating << 0 << 0 << false << all << true << "" << 0;
        QTest::newRow(where + "Vantoro with Shift") << floating << 0 << 0 << true << QStringList() << true << "" << 0;
        QTest::newRow(where + "Windows") << floating << 2 << 0 << false << (all + QStringList{"logout"}) << true << "" << 0;
        QTest::newRow(where + "Restart, Cancel") << floating << 3 << int(mrCancel) << false << QStringList() << false << restartQ << 0;
        QTest::newRow(where + "Restart, OK") << floating << 3 << int(mrOk) << false << (all + QStringList{"restart"}) << true << restartQ << 0;
        QTest::newRow(where + "Reboot, Cancel") << floating << 4 << int(mrCancel) << false << QStringList() << false << rebootQ << 5;
        QTest::newRow(where + "Reboot, OK with Shift") << floating << 4 << int(mrOk) << true << QStringList{"reboot"} << true << rebootQ << 5;
    }
}

void TestExit::starterExitItems()
{
    QFETCH(bool, floating);
    QFETCH(int, item);
    QFETCH(int, answer);
    QFETCH(bool, shift);
    QFETCH(QStringList, log);
    QFETCH(bool, ends);
    QFETCH(QString, question);
    QFETCH(int, beeps);

    // The starter window reads the floating-icon mode when it is created.
    SettingsFile->writeBool(QStringLiteral("Settings"), QStringLiteral("TrayTool"), floating);
    StarterFixture starter;
    // Confirms that the setting was picked up; without this the floating rows could pass while
    // testing the other mode.
    QCOMPARE(TrayTool, floating);
    auto bar = makeBar();
    // Shown (off screen) only so that its closing can be seen.
    starter.window->show();
    m_dialogs->messageAnswers = {answer};

    // The menu opens as the user opens it, from a stale mode, and the item is chosen in it.
    QMenu *popup = floating ? bar->popupMenu() : starter.window->PopupMenu1;
    // In floating mode the bar must hand out the starter window's own menu and not a copy, so both
    // routes share its reset of the mode.
    QCOMPARE(popup, starter.window->PopupMenu1);
    ExitMode = 3;
    popup->popup(QPoint(10, 10));
    QTRY_VERIFY(popup->isVisible());
    // Opening the menu must replace the leftover 3, before any item is chosen.
    QCOMPARE(ExitMode, 1);
    // The submenu is found by its object name, so renaming that object would make this return null
    // and fail the next check.
    QMenu *exitMenu = popup->findChild<QMenu *>(QStringLiteral("Exit1"));
    QVERIFY(exitMenu);
    QAction *chosen = exitMenu->actions().at(item);
    QVERIFY(!chosen->isSeparator());
    // The menu is closed before Shift is pressed, so that the key goes to the bar and not to an
    // open popup. trigger() works on the action without its menu being open.
    popup->close();
    setShift(bar->windowHandle(), shift);
    chosen->trigger();
    setShift(bar->windowHandle(), false);

    QCOMPARE(m_log, log);
    QCOMPARE(m_dialogs->messages(), question.isEmpty() ? QStringList() : QStringList{question});
    QCOMPARE(m_services->sound.beeps(), beeps);
    // The starter window follows the bar: both close, or both stay with the mode reset.
    QCOMPARE(bar->isVisible(), !ends);
    QCOMPARE(starter.window->isVisible(), !ends);
    QCOMPARE(ExitCancelled, !ends);
    QCOMPARE(m_terminations, ends ? 1 : 0);
    // A refused exit falls back to 1; a completed one keeps the chosen item's mode, 3 for Restart.
    // Property names are case-sensitive: these items carry "Tag", those in the bar's own Exit menu
    // "tag", and the wrong spelling would read 0.
    if (!ends)
        QCOMPARE(ExitMode, 1);
    else
        QCOMPARE(ExitMode, chosen->property("Tag").toInt());
    QCOMPARE(m_settings->ini()->readString(QStringLiteral("Main"), QStringLiteral("Position"),
                                           QString()),
             ends ? QStringLiteral("321 234") : QString());
    QVERIFY(!ExitShiftDown);
}

// The tests create widgets and so need a QApplication, which this macro sets up before it runs
// them.
QTEST_MAIN(TestExit)
#include "tst_exit.moc"
