// The editor's Find, Replace and Go To: the three dialogs and their histories, the replace
// loop and its answers, Find Next, the line-start search and its abort, driven through the
// window's own menu items with scripted dialogs.

#include "editor/askerfrm.h"
#include "editor/editfrm.h"
#include "editor/finderfrm.h"
#include "editor/replacerfrm.h"
#include "editor/searchhistory.h"
#include "editor/searchtext.h"
#include "platform/testing/testservices.h"
#include "testsettings.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

// Filled in field order by braces, so {"two", false, true, mrOk} means whole word off and match
// case on. The defaults describe a plain search confirmed with OK.
struct FindAnswer {
    QString text;
    bool wholeWord = false;
    bool matchCase = false;
    int result = mrOk;
};

// A script for the Find or Replace dialog: types the texts, sets the boxes, answers.
std::function<int(QDialog *)> answer(const FindAnswer &a, const QString *replacement = nullptr)
{
    // The text is copied because the script runs later, when the dialog opens. Holding on to the
    // caller's pointer would tie the script to the life of a local variable in the test.
    const QString repl = replacement ? *replacement : QString();
    const bool hasRepl = replacement != nullptr;
    // Everything is captured by value for the same reason: the returned function sits in a queue
    // after answer() has ended. hasRepl keeps "no replacement given" apart from an empty one,
    // which must still be typed into the second box.
    return [a, repl, hasRepl](QDialog *d) {
        d->findChild<QComboBox *>(QStringLiteral("ComboBox1"))->setEditText(a.text);
        if (hasRepl)
            d->findChild<QComboBox *>(QStringLiteral("ComboBox2"))->setEditText(repl);
        // CheckBox2 is whole word and CheckBox1 is match case, the reverse of their numbering.
        // Both are set on each run, as the dialogs live through a whole test and keep the boxes of
        // the search before.
        d->findChild<QCheckBox *>(QStringLiteral("CheckBox2"))->setChecked(a.wholeWord);
        d->findChild<QCheckBox *>(QStringLiteral("CheckBox1"))->setChecked(a.matchCase);
        return a.result;
    };
}

// Reads the drop-down list and not the edit field, so a text that was typed but not taken into the
// history does not show up here. The name must be that of a combo box inside d.
QStringList comboItems(QDialog *d, const char *name)
{
    auto *c = d->findChild<QComboBox *>(QLatin1String(name));
    QStringList out;
    for (int i = 0; i < c->count(); ++i)
        out << c->itemText(i);
    return out;
}

// Collects the values of the keys 1, 2, 3 and so on up to the first empty one. It looks as far as
// 12, past the eight entries a history may store, so that a ninth one written by mistake would
// appear in the result and fail the compare.
QStringList section(IniFile *ini, const QString &name)
{
    QStringList out;
    for (int i = 1; i <= 12; ++i) {
        // The default is an empty string, so a missing key and a key without a value both end the
        // list.
        const QString v = ini->readRaw(name, QString::number(i), QString());
        if (v.isEmpty())
            break;
        out << v;
    }
    return out;
}

} // namespace

// Drives a real editor window and its three search dialogs against scripted services. A test
// queues its dialog answers first and then triggers a menu item, which runs the command to its end
// before trigger() returns. The checks then read the text buffer, the dialogs' boxes, the settings
// and the record of what was asked. init() gives each test function and each data row a fresh set
// of objects.
class TestFinder : public QObject {
    Q_OBJECT

private:
    // The order of these members matters: they are destroyed from the last to the first, so the
    // window and the dialogs go before the fake services and the settings they work with.
    std::unique_ptr<TestSettings> m_settings;
    std::unique_ptr<TestServices> m_fakes;
    std::unique_ptr<TFinderfrm> m_finder;
    std::unique_ptr<TReplacerfrm> m_replacer;
    std::unique_ptr<TAskerfrm> m_asker;
    std::unique_ptr<TEditfrm> m_w;

    // Builds the whole set anew on the given settings text. A test may call it again after init()
    // to start from stored histories, but pointers to editors, actions or dialogs taken before are
    // dead afterwards.
    void start(const QByteArray &ini = QByteArray())
    {
        // The old objects go in full before new ones are made, windows first. Assigning the new
        // settings straight away would destroy the old ones while the old dialogs still stand.
        m_w.reset();
        m_asker.reset();
        m_replacer.reset();
        m_finder.reset();
        m_fakes.reset();
        m_settings.reset();
        // The settings and the fakes come before the windows, because the dialogs already show
        // their stored history when start() returns.
        m_settings = std::make_unique<TestSettings>(ini);
        m_fakes = std::make_unique<TestServices>();
        m_w = std::make_unique<TEditfrm>();
        // Nothing here hands the dialogs to m_w, yet its menu commands work on these very objects,
        // as the tests see by reading m_finder and m_replacer after a trigger. They have to exist
        // before a search command runs.
        m_finder = std::make_unique<TFinderfrm>();
        m_replacer = std::make_unique<TReplacerfrm>();
        m_asker = std::make_unique<TAskerfrm>();
        m_w->resize(700, 400);
    }
    // Replaces the text of the current tab. The editor stays the property of the window, so the
    // pointer is good until the next start() or cleanup().
    TTextFileEditor *editor(const QString &text)
    {
        TTextFileEditor *ed = m_w->CurrentEditor();
        ed->buffer()->setText(text);
        return ed;
    }
    // A failed QVERIFY2 leaves this helper and not the test that called it, so the test goes on to
    // its next line. A disabled action ignores trigger() without a word.
    void trigger(const char *action)
    {
        auto *a = m_w->findChild<QAction *>(QLatin1String(action));
        QVERIFY2(a, action);
        a->trigger();
    }
    FakeDialogs &dialogs() { return m_fakes->dialogs; }
    void find(const FindAnswer &a)
    {
        // The script has to be in the queue before the trigger, since the dialog opens and is
        // answered inside that call.
        dialogs().modalScripts.push_back(answer(a));
        trigger("Find1");
    }
    // Queues one bare result for each confirmation expected, in the order they will come up. Call
    // it after the Replace dialog's own script has been queued, because that dialog opens first.
    void askAnswers(const QList<int> &answers)
    {
        for (int r : answers)
            dialogs().modalScripts.push_back([r](QDialog *) { return r; });
    }
    // A modal dialog is recorded with its object name as the text. The test on the kind keeps
    // message boxes and input prompts out of the count.
    int askedCount(const QString &objectName) const
    {
        int n = 0;
        for (const AskedDialog &a : m_fakes->dialogs.asked)
            n += a.kind == QLatin1String("modal") && a.text == objectName;
        return n;
    }

private slots:
    void init() { start(); }
    void cleanup()
    {
        // The confirmation writes its position while it is being destroyed, as
        // replaceHistoriesAndPositions() shows, so the settings must outlive it. Qt Test calls
        // cleanup() after a failed test too.
        m_w.reset();
        m_asker.reset();
        m_replacer.reset();
        m_finder.reset();
        m_fakes.reset();
        m_settings.reset();
    }

    void dialogsAsBuilt_data();
    void dialogsAsBuilt();
    void confirmationKeys_data();
    void confirmationKeys();
    void historyLoading_data();
    void historyLoading();
    void historyAtClose_data();
    void historyAtClose();
    void nineTextsKeepEight();
    void replaceHistoriesAndPositions();
    void okFollowsTheFindText();

    void findSelectsOrReportsTheMiss();
    void findNextWithoutTextDoesNothing();
    void findNextAfterReplace();
    void replaceLoop_data();
    void replaceLoop();
    void searchMenuStates();

    void goTo_data();
    void goTo();
    void goToNextAndLastLine();
    void lineSearchPastShortLineNumbers();
    void keyStopsLineSearch();
    void tabSwitchStopsLineSearch();
};

void TestFinder::dialogsAsBuilt_data()
{
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QSize>("size");
    QTest::newRow("find") << "Finderfrm" << "Find" << QSize(273, 87);
    QTest::newRow("replace") << "Replacerfrm" << "Replace" << QSize(273, 115);
    QTest::newRow("confirmation") << "Askerfrm" << "Replace" << QSize(217, 71);
}

void TestFinder::dialogsAsBuilt()
{
    QFETCH(QString, dialog);
    QFETCH(QString, caption);
    QFETCH(QSize, size);
    // A name that is neither of the first two picks the confirmation, so a new row for another
    // dialog needs a branch here as well.
    QDialog *d = dialog == QLatin1String("Finderfrm") ? static_cast<QDialog *>(m_finder.get())
                 : dialog == QLatin1String("Replacerfrm") ? static_cast<QDialog *>(m_replacer.get())
                                                          : static_cast<QDialog *>(m_asker.get());
    QCOMPARE(d->objectName(), dialog);
    QCOMPARE(d->windowTitle(), caption);
    QCOMPARE(d->size(), size);
    // Equal minimum and maximum sizes are what stops the user from resizing the dialog.
    QCOMPARE(d->minimumSize(), size);
    QCOMPARE(d->maximumSize(), size);
    // Every label shows its whole text, none of it under the field it names, and the
    // fields still end inside the dialog.
    for (QLabel *label : d->findChildren<QLabel *>()) {
        QVERIFY2(label->width() >= label->sizeHint().width(), qPrintable(label->objectName()));
        // The buddy is the field a label names. Labels without one, such as a plain question, are
        // checked for their width alone.
        if (QWidget *field = label->buddy()) {
            QVERIFY2(label->geometry().right() < field->x(), qPrintable(label->objectName()));
            QVERIFY2(field->geometry().right() < d->width(), qPrintable(field->objectName()));
        }
    }
    if (d == m_asker.get()) {
        QCOMPARE(d->findChild<QLabel *>("Label1")->text(), QStringLiteral("Replace this occurence?"));
        QVERIFY(d->findChild<QPushButton *>("Yesbtn")->isDefault());
        // Esc is Cancel (2).
        d->reject();
        // QDialog's own reject() would leave 0 as the result, so the dialog must turn it into its
        // own Cancel code. The replace loop reads that code as an answer.
        QCOMPARE(d->result(), 2);
    } else {
        QVERIFY(d->findChild<QPushButton *>("OKbtn")->isDefault());
        // The same limit of 255 appears in historyLoading(), where a longer stored value is cut to
        // it.
        QCOMPARE(d->findChild<QComboBox *>("ComboBox1")->lineEdit()->maxLength(), 255);
        d->reject();
        QCOMPARE(d->result(), int(mrCancel));
    }
}

void TestFinder::confirmationKeys_data()
{
    // The rows send 0 for the modifiers, so the bare letter has to answer the question without Alt
    // being held.
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("result");
    QTest::newRow("Y") << int(Qt::Key_Y) << 0 << TAskerfrm::ResultYes;
    QTest::newRow("A") << int(Qt::Key_A) << 0 << TAskerfrm::ResultAll;
    QTest::newRow("N") << int(Qt::Key_N) << 0 << TAskerfrm::ResultNo;
    QTest::newRow("Esc") << int(Qt::Key_Escape) << 0 << TAskerfrm::ResultCancel;
    QTest::newRow("Enter is Yes") << int(Qt::Key_Return) << 0 << TAskerfrm::ResultYes;
}

// The confirmation as the user answers it, its window shown.
void TestFinder::confirmationKeys()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(int, result);
    QWidget *focused = nullptr;
    // exec() blocks, so the key press is arranged beforehand. A timer of 0 fires as soon as the
    // dialog's event loop runs, and the locals captured by reference are still alive then, since
    // exec() has not returned.
    QTimer::singleShot(0, m_asker.get(), [&] {
        focused = m_asker->focusWidget();
        QTest::keyClick(focused ? focused : m_asker.get(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    });
    // Never left open, whatever the keys did.
    QTimer::singleShot(3000, m_asker.get(), [&] { m_asker->done(-1); });
    // Returns when the key has closed the dialog or, failing that, after 3 seconds with -1, so a
    // key without effect cannot hang the run. The guard timer has m_asker as its context object,
    // and destroying that in cleanup() cancels it when it is still pending.
    const int got = m_asker->exec();
    // Yes must hold the focus when the dialog opens, which is where the simulated Return key goes.
    QCOMPARE(focused, m_asker->findChild<QPushButton *>("Yesbtn"));
    QCOMPARE(got, result);
}

void TestFinder::historyLoading_data()
{
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<QString>("text");
    QTest::newRow("none") << QByteArray() << QStringList() << QString();
    // Key 1 is the newest entry. It heads the list and is also put in the edit field.
    QTest::newRow("three") << QByteArray("[Finder History]\n1=gamma\n2=beta\n3=alpha\n")
                           << QStringList{"gamma", "beta", "alpha"} << "gamma";
    QTest::newRow("more than eight keys: eight read")
        << QByteArray("[Finder History]\n1=a\n2=b\n3=c\n4=d\n5=e\n6=f\n7=g\n8=h\n9=i\n")
        << QStringList{"a", "b", "c", "d", "e", "f", "g", "h"} << "a";
    QTest::newRow("an empty key ends the reading")
        << QByteArray("[Finder History]\n1=a\n2=\n3=c\n") << QStringList{"a"} << "a";
    QTest::newRow("a missing key ends the reading")
        << QByteArray("[Finder History]\n1=a\n3=c\n") << QStringList{"a"} << "a";
    // 300 characters are stored and 255 come back, both in the list and in the edit field.
    QTest::newRow("a value over 255 characters is cut to what the box takes")
        << QByteArray("[Finder History]\n1=") + QByteArray(300, 'x') + "\n"
        << QStringList{QString(255, u'x')} << QString(255, u'x');
}

void TestFinder::historyLoading()
{
    QFETCH(QByteArray, ini);
    QFETCH(QStringList, items);
    QFETCH(QString, text);
    // init() has already built a set on empty settings. It is built again here because the history
    // has to be in the settings when the dialogs are created.
    start(ini);
    QCOMPARE(comboItems(m_finder.get(), "ComboBox1"), items);
    QCOMPARE(m_finder->FindText(), text);
}

// Each close of the Find dialog, OK or Cancel: the text goes on top by the history rule and
// the section is rewritten, unless the list is empty.
void TestFinder::historyAtClose_data()
{
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("result");
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<QStringList>("stored");
    const QByteArray abc("[Finder History]\n1=ABC\n2=two\n3=three\n");
    QTest::newRow("Cancel still inserts") << abc << "new" << int(mrCancel)
                                          << QStringList{"new", "ABC", "two", "three"}
                                          << QStringList{"new", "ABC", "two", "three"};
    // The typed text is compared with the top entry without regard to case. "Abc" equals "ABC", so
    // nothing is added and the older spelling stays.
    QTest::newRow("Abc after ABC adds nothing") << abc << "Abc" << int(mrOk)
                                                << QStringList{"ABC", "two", "three"}
                                                << QStringList{"ABC", "two", "three"};
    // The compare stops at the top entry: "three" differs from "ABC" and goes on top, while its
    // older copy further down stays, so the list grows from three to four.
    QTest::newRow("a lower entry comes again on top") << abc << "three" << int(mrOk)
                                                      << QStringList{"three", "ABC", "two", "three"}
                                                      << QStringList{"three", "ABC", "two", "three"};
    QTest::newRow("a cleared box leaves the history") << abc << "" << int(mrCancel)
                                                      << QStringList{"ABC", "two", "three"}
                                                      << QStringList{"ABC", "two", "three"};
    QTest::newRow("the first text of an empty list") << QByteArray() << "only" << int(mrCancel)
                                                     << QStringList{"only"} << QStringList{"only"};
    // Reading stops at the empty key 1, so the list is empty although key 2 holds a value. With
    // nothing typed it is still empty at the close, the section is not rewritten, and "kept"
    // survives under key 2.
    QTest::newRow("an empty list leaves its section")
        << QByteArray("[Finder History]\n1=\n2=kept\n") << "" << int(mrCancel) << QStringList()
        << QStringList();
}

void TestFinder::historyAtClose()
{
    QFETCH(QByteArray, ini);
    QFETCH(QString, typed);
    QFETCH(int, result);
    QFETCH(QStringList, items);
    QFETCH(QStringList, stored);
    start(ini);
    editor(QStringLiteral("text"));
    // In the rows with OK the search really runs and finds neither "Abc" nor "three" in "text".
    // That message is left unchecked here, as the history is what counts.
    find({typed, false, false, result});
    QCOMPARE(comboItems(m_finder.get(), "ComboBox1"), items);
    QCOMPARE(section(m_settings->ini(), FinderHistorySection), stored);
    if (items.isEmpty()) // the section was left as it stood
        QCOMPARE(m_settings->ini()->readRaw(FinderHistorySection, "2", QString()), QStringLiteral("kept"));
    // The position is stored at the same close, after Cancel as well as after OK.
    QVERIFY(!m_settings->ini()->readRaw("Finder", "Position", QString()).isEmpty());
}

void TestFinder::nineTextsKeepEight()
{
    editor(QStringLiteral("text"));
    // Cancel is enough to enter a text in the history, and it saves nine searches.
    for (int i = 1; i <= 9; ++i)
        find({QStringLiteral("t%1").arg(i), false, false, mrCancel});
    QStringList nine;
    for (int i = 9; i >= 1; --i)
        nine << QStringLiteral("t%1").arg(i);
    // The list in the running dialog holds all nine, t9 down to t1. The limit of eight applies to
    // what is written, so t1 is missing from the settings and would be gone at the next start.
    QCOMPARE(comboItems(m_finder.get(), "ComboBox1"), nine);
    QCOMPARE(section(m_settings->ini(), FinderHistorySection), nine.mid(0, 8));
}

void TestFinder::replaceHistoriesAndPositions()
{
    // The Replace dialog has two histories in two sections, one for the text to find and one for
    // the replacement.
    start("[Replacer History]\n1=old\n[Replacer History2]\n1=older\n");
    QCOMPARE(m_replacer->FindText(), QStringLiteral("old"));
    QCOMPARE(m_replacer->ReplaceText(), QStringLiteral("older"));
    editor(QStringLiteral("nothing"));
    const QString repl = QStringLiteral("with");
    dialogs().modalScripts.push_back(answer({"what", false, false, mrCancel}, &repl));
    trigger("Replace1");
    // The cancelled dialog has put each typed text on top of its own list and stored both.
    QCOMPARE(section(m_settings->ini(), ReplacerHistorySection), (QStringList{"what", "old"}));
    QCOMPARE(section(m_settings->ini(), ReplacerHistory2Section), (QStringList{"with", "older"}));
    QVERIFY(!m_settings->ini()->readRaw("Replacer", "Position", QString()).isEmpty());
    // The confirmation keeps its place only when it goes away with the program.
    QVERIFY(m_settings->ini()->readRaw("Asker", "Position", QString()).isEmpty());
    // Destroying the dialog is the event under test here, so the check before this line and the
    // one after it must keep their places.
    m_asker.reset();
    QVERIFY(!m_settings->ini()->readRaw("Asker", "Position", QString()).isEmpty());
    // The editor's shut-down closes the dialogs, which keep their histories once more.
    m_settings->ini()->eraseSection(FinderHistorySection);
    // The section was erased just above, so whatever is found in it below was written by
    // CloseSearchDialogs(). Setting the text does not store it.
    m_finder->SetFindText(QStringLiteral("at exit"));
    // The confirmation is already destroyed at this point, so the call also has to manage without
    // it.
    m_w->CloseSearchDialogs();
    QCOMPARE(section(m_settings->ini(), FinderHistorySection), QStringList{"at exit"});
}

void TestFinder::okFollowsTheFindText()
{
    auto *ok = m_finder->findChild<QPushButton *>("OKbtn");
    auto *box = m_finder->findChild<QComboBox *>("ComboBox1");
    m_finder->show();
    // init() starts on empty settings, so no history fills the box and OK starts out disabled.
    QVERIFY(!ok->isEnabled());
    QTest::keyClicks(box->lineEdit(), QStringLiteral("x"));
    QVERIFY(ok->isEnabled());
    // Emptying the box again must disable OK, so the state follows each change and not just the
    // first letter.
    QTest::keyClick(box->lineEdit(), Qt::Key_Backspace);
    QVERIFY(!ok->isEnabled());
    m_finder->hide();
}

void TestFinder::findSelectsOrReportsTheMiss()
{
    TTextFileEditor *ed = editor(QStringLiteral("one Two two\nthree"));
    // Offsets count from 0: "Two" starts at 4 and "two" at 8. With match case on the first is
    // passed over and the selection starts at 8.
    find({"two", false, true, mrOk});
    QCOMPARE(ed->buffer()->selectedText(), QStringLiteral("two"));
    QCOMPARE(ed->buffer()->selectionStart(), qint64(8));
    // OK copies the find text to the Replace dialog, so that the next Replace starts with it.
    QCOMPARE(m_replacer->FindText(), QStringLiteral("two"));
    QVERIFY(dialogs().messages().isEmpty());
    // Whole word: "thr" is no word.
    find({"thr", true, false, mrOk});
    QCOMPARE(dialogs().messages(), QStringList{"\"thr\" not found."});
    QCOMPARE(m_replacer->FindText(), QStringLiteral("thr"));
    // Cancel searches nothing and copies nothing.
    find({"three", false, false, mrCancel});
    QCOMPARE(m_replacer->FindText(), QStringLiteral("thr"));
    // Still the one message about "thr": the cancelled search for "three" has added none.
    QCOMPARE(dialogs().messages().size(), 1);
}

void TestFinder::findNextWithoutTextDoesNothing()
{
    TTextFileEditor *ed = editor(QStringLiteral("abc"));
    m_finder->SetFindText(QString());
    trigger("FindNext1");
    // Nothing was asked at all, so the command does not fall back on opening the Find dialog when
    // there is no text.
    QVERIFY(dialogs().asked.isEmpty());
    QCOMPARE(ed->buffer()->caret(), qint64(0));
}

// F3 after a Replace looks for the Replace dialog's find text, with the Find dialog's boxes.
void TestFinder::findNextAfterReplace()
{
    TTextFileEditor *ed = editor(QStringLiteral("Cat cat CAT"));
    find({"zzz", false, true, mrCancel}); // Find: match case on
    const QString repl = QStringLiteral("dog");
    // Replace runs with match case off, so its first hit is "Cat" at 0. The Cancel queued next
    // answers that confirmation and leaves the text alone.
    dialogs().modalScripts.push_back(answer({"CAT", false, false, mrOk}, &repl));
    askAnswers({TAskerfrm::ResultCancel});
    trigger("Replace1");
    QCOMPARE(m_finder->FindText(), QStringLiteral("CAT"));
    // Puts all three words ahead of the search again, so that the box settings alone decide which
    // one is found.
    ed->buffer()->setCaret(0);
    trigger("FindNext1");
    // With the Replace dialog's boxes the hit would be "Cat" at 0. An 8 proves that match case
    // came from the Find dialog, whose box stayed set although it was cancelled.
    QCOMPARE(ed->buffer()->selectionStart(), qint64(8)); // only the upper-case one matches
    QCOMPARE(ed->buffer()->text(), QStringLiteral("Cat cat CAT"));
}

void TestFinder::replaceLoop_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("what");
    QTest::addColumn<QString>("repl");
    QTest::addColumn<QList<int>>("answers");
    QTest::addColumn<QString>("result");
    QTest::addColumn<int>("confirmations");
    QTest::addColumn<bool>("missReported");
    const int Y = TAskerfrm::ResultYes, A = TAskerfrm::ResultAll, N = TAskerfrm::ResultNo,
              C = TAskerfrm::ResultCancel;
    const QString three = QStringLiteral("x1 x2 x3");
    // Three matches bring four confirmations. x1 becomes y1, x2 is kept, x3 becomes y3, and the
    // fourth question comes with no match left ahead. Its answer changes nothing, as this row and
    // the next show with Yes and No, and the miss is then reported.
    QTest::newRow("Yes, No, Yes, then once more") << three << "x" << "y" << QList<int>{Y, N, Y, Y}
                                                 << "y1 x2 y3" << 4 << true;
    QTest::newRow("Yes, No, Yes, then No") << three << "x" << "y" << QList<int>{Y, N, Y, N}
                                          << "y1 x2 y3" << 4 << true;
    // All replaces the current match and the rest without asking again, and ends without the "not
    // found" message.
    QTest::newRow("All at the first") << three << "x" << "y" << QList<int>{A} << "y1 y2 y3" << 1
                                     << false;
    // All works forward from the match being asked about. x1, refused before, is not visited
    // again.
    QTest::newRow("All after a No") << three << "x" << "y" << QList<int>{N, A} << "x1 y2 y3" << 2
                                   << false;
    QTest::newRow("Cancel at the first") << three << "x" << "y" << QList<int>{C} << three << 1
                                        << false;
    QTest::newRow("an empty replacement deletes") << three << "x" << "" << QList<int>{Y, Y, Y, Y}
                                                 << "1 2 3" << 4 << true;
    QTest::newRow("no match at all") << three << "z" << "y" << QList<int>{} << three << 0 << true;
    // The search goes on behind the inserted text. Were it to look inside "aa" it would find a new
    // "a" each time and not come to an end. Two matches give the usual one question more, three in
    // all.
    QTest::newRow("a by aa with Yes ends") << "a a" << "a" << "aa" << QList<int>{Y, Y, Y}
                                          << "aa aa" << 3 << true;
    QTest::newRow("a by aa with All ends") << "a a a" << "a" << "aa" << QList<int>{A}
                                          << "aa aa aa" << 1 << false;
}

void TestFinder::replaceLoop()
{
    QFETCH(QString, text);
    QFETCH(QString, what);
    QFETCH(QString, repl);
    QFETCH(QList<int>, answers);
    QFETCH(QString, result);
    QFETCH(int, confirmations);
    QFETCH(bool, missReported);
    TTextFileEditor *ed = editor(text);
    // Scripts are used up in the order they were queued: first the Replace dialog's, then one
    // answer for each confirmation.
    dialogs().modalScripts.push_back(answer({what, false, false, mrOk}, &repl));
    askAnswers(answers);
    trigger("Replace1");
    QCOMPARE(ed->buffer()->text(), result);
    QCOMPARE(askedCount(QStringLiteral("Askerfrm")), confirmations);
    // An empty queue shows that no expected confirmation was left out, which backs up the count
    // above.
    QCOMPARE(dialogs().modalScripts.size(), size_t(0));
    QCOMPARE(dialogs().messages(),
             missReported ? QStringList{QLatin1Char('"') + what + "\" not found."} : QStringList());
    // Replace hands its find text to the Find dialog, the counterpart of what Find does, and Find
    // Next relies on it.
    QCOMPARE(m_finder->FindText(), what);
}

void TestFinder::searchMenuStates()
{
    editor(QStringLiteral("x"));
    auto *findNext = m_w->findChild<QAction *>("FindNext1");
    auto *goToNext = m_w->findChild<QAction *>("GoToNext1");
    m_finder->SetFindText(QString());
    // Called directly in place of opening the menu. The two items get their states in this call,
    // so it is repeated after the texts change.
    m_w->Search1Click();
    QVERIFY(!findNext->isEnabled());
    QVERIFY(!goToNext->isEnabled());
    m_finder->SetFindText(QStringLiteral("x"));
    // Go To Next depends on the kept line start and Find Next on the Find dialog's text, so both
    // have to be filled before both items are enabled.
    m_w->LineStartText = QStringLiteral("X");
    m_w->Search1Click();
    QVERIFY(findNext->isEnabled());
    QVERIFY(goToNext->isEnabled());
}

void TestFinder::goTo_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<qint64>("startLine");
    QTest::addColumn<qint64>("caretLine");
    QTest::addColumn<QString>("lineStartText");
    QTest::addColumn<QStringList>("messages");
    // Forty lines: "line 1" ... ; line 10 and 30 start with include, 20 is blanks.
    QTest::newRow("0 goes to line 1") << "0" << qint64(5) << qint64(1) << "" << QStringList();
    // Numbers are held within the text at both ends: 0 becomes 1 and 500 becomes 40.
    QTest::newRow("500 of 40 goes to 40") << "500" << qint64(5) << qint64(40) << "" << QStringList();
    QTest::newRow("a number with blanks") << "  12  " << qint64(5) << qint64(12) << "" << QStringList();
    // Input that starts with a digit but is no number is not taken for a line start either: the
    // caret stays and no message comes. The line start kept from before is cleared all the same.
    QTest::newRow("12AB does nothing") << "12AB" << qint64(5) << qint64(5) << "" << QStringList();
    QTest::newRow("out of 32-bit range does nothing") << "4294967296" << qint64(5) << qint64(5) << ""
                                                      << QStringList();
    QTest::newRow("-5 is a line start") << "-5" << qint64(5) << qint64(5) << "-5"
                                        << QStringList{"Line starting with \"-5\" not found."};
    QTest::newRow("include, any case, after blanks") << "  include" << qint64(5) << qint64(10)
                                                     << "INCLUDE" << QStringList();
    QTest::newRow("blanks only find a line of blanks") << "   " << qint64(5) << qint64(20) << " "
                                                       << QStringList();
    QTest::newRow("nothing typed") << "" << qint64(5) << qint64(5) << "" << QStringList();
}

void TestFinder::goTo()
{
    QFETCH(QString, input);
    QFETCH(qint64, startLine);
    QFETCH(qint64, caretLine);
    QFETCH(QString, lineStartText);
    QFETCH(QStringList, messages);
    QStringList lines;
    for (int i = 1; i <= 40; ++i)
        lines << (i == 10 ? QStringLiteral("   InClude <a>")
                  : i == 30 ? QStringLiteral("include b")
                  : i == 20 ? QStringLiteral("    ")
                  : i == 21 ? QString()
                            : QStringLiteral("line %1").arg(i));
    TTextFileEditor *ed = editor(lines.join(u'\n'));
    // Column 3 makes a move to column 1 visible even when the caret ends on the line it started
    // from.
    ed->SetCaret(startLine, 3);
    // A value already in place tells "cleared" from "not touched": a number clears it, an empty
    // input leaves it as OLD.
    m_w->LineStartText = QStringLiteral("OLD");
    dialogs().inputAnswers.push_back(input);
    trigger("GoTo1");
    QCOMPARE(dialogs().asked.first().kind, QStringLiteral("input"));
    QCOMPARE(dialogs().asked.first().text, QStringLiteral("Go To Line Number/Line Start"));
    QCOMPARE(dialogs().asked.first().prompt, QStringLiteral("Enter Number -or- Start Text:"));
    // The prompt opens with the current line number already filled in.
    QCOMPARE(dialogs().asked.first().value, QString::number(startLine));
    QCOMPARE(ed->CaretLine(), caretLine);
    if (input.trimmed().isEmpty() && !input.isEmpty())
        QCOMPARE(m_w->LineStartText, lineStartText);
    else if (input.isEmpty())
        QCOMPARE(m_w->LineStartText, QStringLiteral("OLD")); // an empty input does nothing
    else
        QCOMPARE(m_w->LineStartText, lineStartText);
    QCOMPARE(dialogs().messages(), messages);
    if (caretLine != startLine || !lineStartText.isEmpty())
        QCOMPARE(ed->CaretColumn(), 1);
    QVERIFY(!m_w->LineSearchActive);
}

void TestFinder::goToNextAndLastLine()
{
    TTextFileEditor *ed = editor(QStringLiteral("a\n include x\nb\nINCLUDE y\nc"));
    dialogs().inputAnswers.push_back(QStringLiteral("include"));
    trigger("GoTo1");
    QCOMPARE(ed->CaretLine(), qint64(2));
    trigger("GoToNext1");
    QCOMPARE(ed->CaretLine(), qint64(4));
    trigger("GoToNext1"); // none further: back to line 4 with the message
    QCOMPARE(ed->CaretLine(), qint64(4));
    QCOMPARE(dialogs().messages(), QStringList{"Line starting with \"INCLUDE\" not found."});
    // Started on the last line it does nothing at all.
    ed->SetCaret(5, 1);
    trigger("GoToNext1");
    // The count is still 1, so starting on the last line gives no second message.
    QCOMPARE(dialogs().messages().size(), 1);
    QCOMPARE(ed->CaretLine(), qint64(5));
}

void TestFinder::lineSearchPastShortLineNumbers()
{
    QString text = QStringLiteral("x\n").repeated(40000) + QStringLiteral("target");
    TTextFileEditor *ed = editor(text);
    dialogs().inputAnswers.push_back(QStringLiteral("targ"));
    trigger("GoTo1");
    QCOMPARE(ed->CaretLine(), qint64(40001));
    QVERIFY(dialogs().messages().isEmpty());
}

// A key during a long search ends it on the line reached, with the message; the key is not
// typed.
void TestFinder::keyStopsLineSearch()
{
    // Three million lines keep the search busy well past the 120 ms of the timer. If it ended
    // sooner, the message would be "not found" and the test would fail.
    TTextFileEditor *ed = editor(QStringLiteral("x\n").repeated(3000000) + QStringLiteral("absent?"));
    // The timer can fire only because the search lets events through while it runs.
    QTimer::singleShot(120, ed, [ed] { QTest::keyClick(ed, Qt::Key_Q); });
    dialogs().inputAnswers.push_back(QStringLiteral("nowhere"));
    trigger("GoTo1");
    QCOMPARE(dialogs().messages(), QStringList{"Line start search for \"NOWHERE\" aborted."});
    QVERIFY(ed->CaretLine() > 1);
    // 3000001 is the last line, so together with the check above this proves that the search was
    // stopped on the way.
    QVERIFY(ed->CaretLine() < 3000001);
    QCOMPARE(ed->CaretColumn(), 1);
    QVERIFY(!ed->IsModified());
    QVERIFY(!m_w->LineSearchActive);
}

// Another tab made current, or the text changed, ends the search as aborted, so that it
// never goes on in a text its line numbers do not belong to.
void TestFinder::tabSwitchStopsLineSearch()
{
    TTextFileEditor *ed = editor(QStringLiteral("x\n").repeated(3000000));
    auto *next = m_w->findChild<QAction *>("next3");
    QTimer::singleShot(120, this, [next] { next->trigger(); });
    dialogs().inputAnswers.push_back(QStringLiteral("nowhere"));
    trigger("GoTo1");
    QCOMPARE(m_w->CurrentTab(), 2);
    QCOMPARE(dialogs().messages(), QStringList{"Line start search for \"NOWHERE\" aborted."});
    // The first tab keeps the line its search had reached, although another tab is now current.
    QVERIFY(ed->CaretLine() > 1);

    // Go To Next pressed during a search ends it and starts no second one inside it.
    m_w->SelectTab(1);
    // The messages are read from this record, so it is cleared before each further round.
    // Otherwise the earlier message would be listed again.
    dialogs().asked.clear();
    ed->SetCaret(1, 1);
    auto *goToNext = m_w->findChild<QAction *>("GoToNext1");
    // A disabled action would ignore the trigger and the search would run on to its end, so the
    // state the menu left is overridden.
    goToNext->setEnabled(true);
    QTimer::singleShot(120, this, [goToNext] { goToNext->trigger(); });
    dialogs().inputAnswers.push_back(QStringLiteral("nowhere"));
    trigger("GoTo1");
    // Exactly one message: a second search started inside the first would have left one of its
    // own.
    QCOMPARE(dialogs().messages(), QStringList{"Line start search for \"NOWHERE\" aborted."});
    QVERIFY(!m_w->LineSearchActive);

    dialogs().asked.clear();
    ed->SetCaret(1, 1);
    // The inserted line break shifts the lines below it, so the line numbers the search works with
    // no longer fit the text.
    QTimer::singleShot(120, this, [ed] { ed->InsertAtCaret(QStringLiteral("typed\n")); });
    dialogs().inputAnswers.push_back(QStringLiteral("nowhere"));
    trigger("GoTo1");
    QCOMPARE(dialogs().messages(), QStringList{"Line start search for \"NOWHERE\" aborted."});
}

// The generated main() creates the application object the windows need. As the Q_OBJECT class
// stands in a .cpp, its moc output has to be included after it.
QTEST_MAIN(TestFinder)
#include "tst_finder.moc"
