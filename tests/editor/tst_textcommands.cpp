// The editor's text commands: the Edit menu's states, the clipboard, Sort Lines with its
// limits, the dates, markers, auto indent, the font and its re-wrap, and the scroll and
// paragraph moves, driven through the window's own menu items.

#include "editor/editfrm.h"
#include "editor/sortlines.h"
#include "dateseparators.h"
#include "platform/testing/testservices.h"
#include "common/globals.h"
#include "testsettings.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QTest>

namespace {

// The clipboard belongs to the application and not to a test object, so its content would carry
// over from one test to the next. That is why init() and cleanup() both clear it.
QClipboard *clipboard() { return QGuiApplication::clipboard(); }

} // namespace

// Runs the editor's commands on a real window with fake dialogs, a fake clock and its own
// settings. A test sets the text and the selection through the helpers, which also refresh the
// menu states, then triggers an action by name and reads back the buffer, the clipboard or the
// record of dialogs. Lines and columns count from 1 in the editor's calls.
class TestTextCommands : public QObject {
    Q_OBJECT

private:
    // Declared in the order of creation, so that the window is destroyed first and the settings
    // last.
    std::unique_ptr<TestSettings> m_settings;
    std::unique_ptr<TestServices> m_fakes;
    std::unique_ptr<TEditfrm> m_w;

    TTextFileEditor *editor(const QString &text)
    {
        TTextFileEditor *ed = m_w->CurrentEditor();
        ed->buffer()->setText(text);
        // The text is set on the buffer behind the window's back, so the menu states are brought
        // up to date by hand.
        m_w->UpdateEditorState();
        return ed;
    }
    QAction *action(const char *name) { return m_w->findChild<QAction *>(QLatin1String(name)); }
    // The states matter here: a disabled action ignores trigger(), and a test would then see a
    // text that has not changed. A failed check ends this helper but not the calling test.
    void trigger(const char *name)
    {
        QAction *a = action(name);
        QVERIFY2(a, name);
        a->trigger();
    }
    // Selects and refreshes the states, as the mouse-up after a selection does.
    void select(TTextFileEditor *ed, qint64 l1, int c1, qint64 l2, int c2)
    {
        // The end column is not included: from column 1 to column 7 selects six characters, "alpha
        // " in clipboardUndoRedo().
        ed->SetSelectionBounds(l1, c1, l2, c2);
        // Without this refresh Cut, Copy and Sort would stay disabled after a selection made by
        // code.
        m_w->UpdateEditorState();
    }
    FakeDialogs &dialogs() { return m_fakes->dialogs; }

private slots:
    void init()
    {
        m_settings = std::make_unique<TestSettings>();
        m_fakes = std::make_unique<TestServices>();
        m_w = std::make_unique<TEditfrm>();
        m_w->resize(700, 400);
        clipboard()->clear();
    }
    void cleanup()
    {
        m_w.reset();
        m_fakes.reset();
        m_settings.reset();
        // dateAndTime() changes the separators through a free function, so building a new window
        // does not undo it. Doing it here covers a failed test as well.
        resetDateTimeLocale();
        clipboard()->clear();
    }

    void editMenuStates();
    void clipboardUndoRedo();
    void sortExtendsToWholeLines_data();
    void sortExtendsToWholeLines();
    void sortOrder();
    void sortLimits_data();
    void sortLimits();
    void sortAsksAboutTheClipboard();
    void sortKeepsLongLines();
    void dateAndTime_data();
    void dateAndTime();
    void markers();
    void autoIndent();
    void fontRewrapsPaperWrap();
    void paragraphMoves_data();
    void paragraphMoves();
    void scrollKeepsTheCaretInView();
};

void TestTextCommands::editMenuStates()
{
    TTextFileEditor *ed = editor(QStringLiteral("one\ntwo\nthree"));
    QVERIFY(!action("Cut1")->isEnabled());
    QVERIFY(!action("Copy2")->isEnabled());
    QVERIFY(!action("Delete3")->isEnabled());
    QVERIFY(!action("Sort1")->isEnabled());
    QVERIFY(!action("Undo1")->isEnabled());
    QVERIFY(!action("Undo21")->isEnabled());
    QVERIFY(!action("Redo3")->isEnabled());
    // Paste is off because init() has emptied the clipboard.
    QVERIFY(!action("Paste1")->isEnabled());
    QVERIFY(action("SelectAll1")->isEnabled());
    QVERIFY(action("Date1")->isEnabled());
    select(ed, 1, 2, 2, 2);
    // A command has several actions with numbered names, and they must change state together.
    for (const char *name : {"Cut1", "Cut2", "Cut3", "Copy1", "Copy2", "Copy3", "Delete1", "Delete3", "Sort1"})
        QVERIFY2(action(name)->isEnabled(), name);
    // A tab that wraps does not sort, even with a selection.
    trigger("Wordwrap1");
    select(ed, 1, 2, 2, 2);
    // Cut is still enabled, which proves that the selection is there and that wrapping alone has
    // switched Sort off.
    QVERIFY(action("Cut1")->isEnabled());
    QVERIFY(!action("Sort1")->isEnabled());
    // Paste follows the clipboard's offer of text, refreshed when it changes.
    clipboard()->setText(QStringLiteral("clip"));
    m_w->UpdateEditorState();
    QVERIFY(action("Paste1")->isEnabled());
    QVERIFY(action("Paste3")->isEnabled());
    clipboard()->clear();
    m_w->UpdateEditorState();
    QVERIFY(!action("Paste2")->isEnabled());
}

void TestTextCommands::clipboardUndoRedo()
{
    TTextFileEditor *ed = editor(QStringLiteral("alpha beta"));
    select(ed, 1, 1, 1, 7);
    trigger("Cut1");
    QCOMPARE(ed->buffer()->text(), QStringLiteral("beta"));
    QCOMPARE(clipboard()->text(), QStringLiteral("alpha "));
    // No refresh is called here, so the Cut command must have updated the states of Paste and Undo
    // itself.
    QVERIFY(action("Paste1")->isEnabled());
    QVERIFY(action("Undo1")->isEnabled());
    // Column 5 is the place behind the last letter of "beta".
    ed->SetCaret(1, 5);
    trigger("Paste1");
    QCOMPARE(ed->buffer()->text(), QStringLiteral("betaalpha "));
    trigger("Undo1");
    QCOMPARE(ed->buffer()->text(), QStringLiteral("beta"));
    QVERIFY(action("Redo1")->isEnabled());
    trigger("Redo1");
    QCOMPARE(ed->buffer()->text(), QStringLiteral("betaalpha "));
    trigger("SelectAll1");
    QCOMPARE(ed->buffer()->selectedText(), QStringLiteral("betaalpha "));
    trigger("Copy1");
    trigger("Delete1");
    QCOMPARE(ed->buffer()->text(), QString());
    // Delete removes the text without touching the clipboard, which still holds what Copy put
    // there.
    QCOMPARE(clipboard()->text(), QStringLiteral("betaalpha "));
}

void TestTextCommands::sortExtendsToWholeLines_data()
{
    QTest::addColumn<qint64>("l1");
    QTest::addColumn<int>("c1");
    QTest::addColumn<qint64>("l2");
    QTest::addColumn<int>("c2");
    QTest::addColumn<QString>("result");
    // Lines 1..6: f e d c b a.
    QTest::newRow("middle of 3 to middle of 5 sorts 3 to 5 whole")
        << qint64(3) << 2 << qint64(5) << 1 + 1 << QStringLiteral("f\ne\nb\nc\nd\na");
    QTest::newRow("to column 1 of 6 leaves 6 out") << qint64(2) << 1 << qint64(6) << 1
                                                   << QStringLiteral("f\nb\nc\nd\ne\na");
    QTest::newRow("to the last line gains a line break")
        << qint64(4) << 1 << qint64(6) << 2 << QStringLiteral("f\ne\nd\na\nb\nc\n");
}

void TestTextCommands::sortExtendsToWholeLines()
{
    QFETCH(qint64, l1);
    QFETCH(int, c1);
    QFETCH(qint64, l2);
    QFETCH(int, c2);
    QFETCH(QString, result);
    TTextFileEditor *ed = editor(QStringLiteral("f\ne\nd\nc\nb\na"));
    select(ed, l1, c1, l2, c2);
    trigger("Sort1");
    QCOMPARE(ed->buffer()->text(), result);
    // The clipboard was empty, so there was nothing to warn about. sortAsksAboutTheClipboard()
    // covers the other case.
    QVERIFY(dialogs().asked.isEmpty());
    QCOMPARE(clipboard()->text(), QString());
}

void TestTextCommands::sortOrder()
{
    TTextFileEditor *ed = editor(QStringLiteral("b\nA\n\na\nB2\nend"));
    select(ed, 1, 1, 6, 1);
    trigger("Sort1");
    const QStringList lines = ed->buffer()->text().split(u'\n');
    QCOMPARE(lines.size(), 6);
    QCOMPARE(lines.at(0), QString());
    // "A" and "a" count as equal, and which one comes first is left open, so the two are compared
    // in lower case.
    QCOMPARE(QStringList({lines.at(1), lines.at(2)}).join(u',').toLower(), QStringLiteral("a,a"));
    QCOMPARE(lines.at(3), QStringLiteral("b"));
    QCOMPARE(lines.at(4), QStringLiteral("B2"));
    QCOMPARE(lines.at(5), QStringLiteral("end"));
    // One undo gives the block back.
    trigger("Undo1");
    QCOMPARE(ed->buffer()->text(), QStringLiteral("b\nA\n\na\nB2\nend"));
}

// Block sizes count each line break as two characters.
void TestTextCommands::sortLimits_data()
{
    QTest::addColumn<QString>("block");
    QTest::addColumn<QString>("message");
    const QString line98 = QString(98, u'x');
    // A line of 98 characters and a break counted as two make 100, and 327 of them 32700. A last
    // line of 65 and its break bring 32767, the largest block allowed; one character more gives
    // 32768.
    const QString base = (line98 + u'\n').repeated(327); // 32700
    QTest::newRow("32767 sorts") << base + QString(65, u'a') + u'\n' << QString();
    QTest::newRow("32768 is too large") << base + QString(66, u'a') + u'\n' << SortTooLargeMessage;
    // Empty lines count two each, so 16381 of them make 32762. That is below the size limit, and
    // the line limit alone is what refuses the block.
    QTest::newRow("16380 lines sort") << QStringLiteral("\n").repeated(16380) << QString();
    QTest::newRow("16381 lines are too many") << QStringLiteral("\n").repeated(16381)
                                              << SortTooManyLinesMessage;
}

void TestTextCommands::sortLimits()
{
    QFETCH(QString, block);
    QFETCH(QString, message);
    // The extra line lets the selection end in column 1 behind the block, so that exactly the
    // block is sorted and no line break is added.
    const QString text = block + QStringLiteral("last");
    TTextFileEditor *ed = editor(text);
    const qint64 lines = ed->LineTotal();
    select(ed, 1, 1, lines, 1);
    trigger("Sort1");
    QCOMPARE(dialogs().messages(), message.isEmpty() ? QStringList() : QStringList{message});
    if (message.isEmpty()) {
        // Sorting empty lines gives the same text again, so the modified mark is the sign that the
        // sort ran.
        QVERIFY(ed->IsModified());
    } else {
        QCOMPARE(ed->buffer()->text(), text);
        QVERIFY(!ed->IsModified());
    }
    QCOMPARE(clipboard()->text(), QString());
}

void TestTextCommands::sortAsksAboutTheClipboard()
{
    TTextFileEditor *ed = editor(QStringLiteral("b\na\n"));
    clipboard()->setText(QStringLiteral("kept"));
    select(ed, 1, 1, 3, 1);
    // The answer is queued first, since the warning appears inside the trigger.
    dialogs().messageAnswers.push_back(mrCancel);
    trigger("Sort1");
    QCOMPARE(dialogs().messages(), QStringList{SortClipboardWarning});
    QCOMPARE(dialogs().asked.first().buttons, unsigned(mbOK | mbCancel));
    QCOMPARE(ed->buffer()->text(), QStringLiteral("b\na\n"));
    QCOMPARE(clipboard()->text(), QStringLiteral("kept"));
    dialogs().messageAnswers.push_back(mrOk);
    // No new selection is made, so the cancelled sort must have left the old one in place.
    trigger("Sort1");
    QCOMPARE(ed->buffer()->text(), QStringLiteral("a\nb\n"));
    // Agreeing to the warning costs the clipboard its content, and Paste is disabled with it.
    QCOMPARE(clipboard()->text(), QString());
    QVERIFY(!action("Paste1")->isEnabled());
}

// Lines over 255 characters are sorted whole.
void TestTextCommands::sortKeepsLongLines()
{
    const QString longLine = QStringLiteral("b") + QString(600, u'y');
    TTextFileEditor *ed = editor(longLine + QStringLiteral("\na\n"));
    select(ed, 1, 1, 3, 1);
    trigger("Sort1");
    QCOMPARE(ed->buffer()->text(), QStringLiteral("a\n") + longLine + u'\n');
}

void TestTextCommands::dateAndTime_data()
{
    QTest::addColumn<QTime>("time");
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("dateTime");
    // Half past midnight is 12.30am and noon is 12.00pm: the hour runs from 12 through 1 to 11,
    // with two digits, as in 01.05pm for 13:05.
    QTest::newRow("00:30") << QTime(0, 30) << "12-21-26" << "12-21-26 12.30am";
    QTest::newRow("12:00") << QTime(12, 0) << "12-21-26" << "12-21-26 12.00pm";
    QTest::newRow("13:05") << QTime(13, 5) << "12-21-26" << "12-21-26 01.05pm";
}

void TestTextCommands::dateAndTime()
{
    QFETCH(QTime, time);
    QFETCH(QString, date);
    QFETCH(QString, dateTime);
    useDateSeparators('-', '.');
    // The 21st cannot be taken for a month, so the date shows that the month comes first.
    m_fakes->clock.current = QDateTime(QDate(2026, 12, 21), time);
    TTextFileEditor *ed = editor(QStringLiteral("[sel]"));
    select(ed, 1, 1, 1, 6); // the selection is replaced
    trigger("Date1");
    QCOMPARE(ed->buffer()->text(), date);
    trigger("DateTime1");
    // The second insertion follows directly on the first, with no blank between them, as the caret
    // stands behind the inserted date.
    QCOMPARE(ed->buffer()->text(), date + dateTime);
}

void TestTextCommands::markers()
{
    TTextFileEditor *ed = editor(QStringLiteral("one\ntwo\nthree"));
    ed->SetCaret(2, 2);
    // The first digit in the name is the marker, the second the command: 1 sets it at the caret, 2
    // goes to it. N21 sets marker 2 and N22 returns to it.
    trigger("N21");
    ed->SetCaret(3, 4);
    trigger("N31");
    ed->SetCaret(1, 1);
    trigger("N12"); // marker 1 unset: nothing
    QCOMPARE(ed->CaretLine(), qint64(1));
    trigger("N22");
    QCOMPARE(ed->CaretLine(), qint64(2));
    QCOMPARE(ed->CaretColumn(), 2);
    trigger("N32");
    QCOMPARE(ed->CaretLine(), qint64(3));
    QCOMPARE(ed->CaretColumn(), 4);
}

void TestTextCommands::autoIndent()
{
    editor(QString());
    auto *panel7 = m_w->findChild<QLabel *>("Panel7");
    // The state is read for the toggle check, but the "1" expected below also requires that auto
    // indent starts switched off.
    const bool before = m_w->AutoIndentOn;
    trigger("AutoIndent1");
    QCOMPARE(m_w->AutoIndentOn, !before);
    QCOMPARE(m_settings->ini()->readRaw("Edit", "AutoIndent", QString()), QStringLiteral("1"));
    QCOMPARE(panel7->text(), QStringLiteral("Ind"));
    QVERIFY(action("AutoIndent1")->isChecked());
    // The setting applies to the ten tabs at once and not just to the current one.
    for (int n = 1; n <= 10; ++n)
        QVERIFY(m_w->EditorOf(n)->AutoIndent());
    // A second action for the same switch. It must undo what the first one did, in the settings,
    // the panel and the editors.
    trigger("ai1");
    QCOMPARE(m_settings->ini()->readRaw("Edit", "AutoIndent", QString()), QStringLiteral("0"));
    QCOMPARE(panel7->text(), QString());
    QVERIFY(!m_w->EditorOf(3)->AutoIndent());
}

// A new font size moves a paper-wrapped tab's wrap column with it.
void TestTextCommands::fontRewrapsPaperWrap()
{
    TTextFileEditor *ed = editor(QString(300, u'w'));
    trigger("ColumnWrap1"); // paper wrap turns wrapping on
    QVERIFY(ed->WordWrap());
    QVERIFY(!ed->WrapToWindow());
    // Paper wrap derives the column from the point size with a whole-number division: 960 / 12
    // gives 80.
    QCOMPARE(ed->WrapColumn(), 960 / ed->FixedFont().pointSize());
    QFont f(QStringLiteral("DejaVu Sans Mono"));
    f.setPointSize(12);
    dialogs().fontAnswers.push_back(f);
    trigger("SetFont1");
    QCOMPARE(dialogs().asked.first().font.minSize, 8);
    QCOMPARE(dialogs().asked.first().font.maxSize, 24);
    QVERIFY(dialogs().asked.first().font.fixedPitchOnly);
    QCOMPARE(ed->FixedFont().pointSize(), 12);
    QCOMPARE(ed->WrapColumn(), 80);
    QVERIFY(ed->WordWrap());
    QVERIFY(!ed->WrapToWindow());
    // The total counts wrapped lines: 80 + 80 + 80 + 60 characters make four.
    QCOMPARE(ed->LineTotal(), qint64(4)); // 300 characters at 80 a line
    // Cancel changes nothing.
    trigger("SetFont1");
    // The one queued font was used up by the first call, so this second dialog comes back as
    // cancelled.
    QCOMPARE(ed->FixedFont().pointSize(), 12);
}

void TestTextCommands::paragraphMoves_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("command");
    QTest::addColumn<qint64>("from");
    QTest::addColumn<qint64>("to");
    QTest::newRow("up on the first paragraph") << "a\nb" << "prevpara1" << qint64(1) << qint64(1);
    QTest::newRow("up over empty lines to text") << "a\n\n\nb" << "prevpara1" << qint64(4) << qint64(1);
    QTest::newRow("up over empty lines to line 1") << "\n\nb" << "prevpara1" << qint64(3) << qint64(1);
    QTest::newRow("up to the line before") << "a\nb\nc" << "prevpara1" << qint64(3) << qint64(2);
    QTest::newRow("down over empty lines to text") << "a\n\n\nb\nc" << "nextpara1" << qint64(1)
                                                   << qint64(4);
    QTest::newRow("down on the last paragraph") << "a\nb" << "nextpara1" << qint64(2) << qint64(2);
    QTest::newRow("down over trailing empty lines stops on the last")
        << "a\nb\n\n\n" << "nextpara1" << qint64(2) << qint64(5);
}

void TestTextCommands::paragraphMoves()
{
    QFETCH(QString, text);
    QFETCH(QString, command);
    QFETCH(qint64, from);
    QFETCH(qint64, to);
    TTextFileEditor *ed = editor(text);
    ed->SetCaret(from, 1);
    // The action name arrives as a QString while trigger() takes plain characters. The temporary
    // byte array lives until the call has returned.
    trigger(command.toLatin1().constData());
    QCOMPARE(ed->CaretLine(), to);
    QCOMPARE(ed->CaretColumn(), 1);
    QVERIFY(dialogs().asked.isEmpty());
}

void TestTextCommands::scrollKeepsTheCaretInView()
{
    m_w->show();
    // The number of visible rows depends on the window's real size, so the test waits until it is
    // on the screen.
    QVERIFY(QTest::qWaitForWindowExposed(m_w.get()));
    QStringList lines;
    for (int i = 1; i <= 200; ++i)
        lines << QStringLiteral("line %1").arg(i);
    TTextFileEditor *ed = editor(lines.join(u'\n'));
    const int rows = ed->VisibleRows();
    QVERIFY(rows > 2);
    ed->SetFirstVisibleLine(50);
    const qint64 last = 50 + rows - 1;
    ed->SetCaret(last, 1);
    // Set again in case placing the caret has scrolled the view.
    ed->SetFirstVisibleLine(50);
    trigger("moveup1"); // Ctrl+Up: the text moves down a line and the caret with it
    QCOMPARE(ed->FirstVisibleLine(), qint64(49));
    // The view now starts at 49, so its last row is one line higher. The caret would have dropped
    // out below and is taken along.
    QCOMPARE(ed->CaretLine(), last - 1);
    ed->SetCaret(50, 1);
    ed->SetFirstVisibleLine(50);
    trigger("movedown1"); // Ctrl+Down from the top row
    QCOMPARE(ed->FirstVisibleLine(), qint64(51));
    QCOMPARE(ed->CaretLine(), qint64(51));
    // In the middle the caret stays on its line.
    ed->SetCaret(60, 1);
    ed->SetFirstVisibleLine(55);
    trigger("moveup1");
    QCOMPARE(ed->CaretLine(), qint64(60));
}

QTEST_MAIN(TestTextCommands)
#include "tst_textcommands.moc"
