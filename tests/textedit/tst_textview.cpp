// The editor control as a widget: typing, overwrite mode, keys and selection, wrapping and
// scrolling, the fixed font, the status signal, mouse and input methods, and the keys it
// leaves to the editor window's shortcuts.

#include "platform/fontmap.h"
#include "platform/screencursor.h"
#include "platform/testing/testservices.h"
#include "platform/textedit/texteditor.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFile>
#include <QFontDatabase>
#include <QInputMethodEvent>
#include <QMenu>
#include <QPaintEvent>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

// Drives a text editor control with simulated keys, mouse, input method events and resizes, and
// compares the text, caret, wrap column, scroll position and signals with what is expected. Most
// tests build an Editor, which fixes the font and the size before it sets the text, so that pixel
// and row arithmetic holds. A function ending in _data fills a table, and the test of the same
// name runs once per row and fetches its columns. Tests about focus and shortcuts put the control
// into a real window instead. Buffer offsets count UTF-16 units from 0, while the control's own
// lines and columns count from 1.
Q_DECLARE_METATYPE(Qt::Key)
Q_DECLARE_METATYPE(Qt::KeyboardModifiers)

namespace {

// Shared by the helpers and by initTestCase, so the font that is checked for fixed pitch is the
// one whose column width the tests calculate with.
QFont monoFont() { return fontForFace(QStringLiteral("Courier New"), 10); }

// Sizes the control so that its text area holds exactly cols columns and rows rows.
void sizeTo(TTextFileEditor &ed, int cols, int rows)
{
    // The frame and the scroll bars take this much of the widget. Adding it to the wanted viewport
    // size gives the widget size to ask for.
    const int extraW = ed.width() - ed.viewport()->width();
    const int extraH = ed.height() - ed.viewport()->height();
    // The column width can be fractional, so half a pixel is added and the sum rounded up;
    // otherwise rounding could lose the last column. With margins of 12 and 8 and a width of 8.0,
    // 40 columns need 340.5, hence 341 pixels.
    const int w = qCeil(ed.LeftMargin() + ed.RightMargin() + cols * ed.columnWidth() + 0.5);
    // The extra half row leaves a partly visible row that does not count as a visible one. At a
    // row height of 16, ten rows take 168 pixels below the top margin.
    const int h = TextView::TopMargin + rows * ed.rowHeight() + ed.rowHeight() / 2;
    ed.resize(w + extraW, h + extraH);
}

// A shown control with a fixed-pitch font, the text, and the caret at offset caret.
struct Editor {
    explicit Editor(const QString &text = QString(), int cols = 40, int rows = 10)
    {
        // The font has to be set before sizeTo, which multiplies by the column width and row
        // height of the current font.
        fontOk = ed.SetFixedFont(monoFont());
        // Shown before it is measured, so that the viewport has been laid out inside the frame
        // when sizeTo compares the two sizes.
        ed.show();
        sizeTo(ed, cols, rows);
        // Text set through the buffer leaves no undo step and no modified mark;
        // typingIsOneUndoStep depends on both.
        ed.buffer()->setText(text);
    }
    QString text() const { return ed.buffer()->text(); }
    qint64 caret() const { return ed.buffer()->caret(); }
    TTextFileEditor ed;
    // Keeps the answer of SetFixedFont, since a constructor cannot return it. Tests whose figures
    // depend on the font check it first.
    bool fontOk = false;
};

// Numbering starts at 1, so the number in the text equals the control's line number. There is no
// break after the last line: n = 3 gives exactly three lines, not a fourth empty one.
QString numberedLines(int n)
{
    QStringList l;
    for (int i = 1; i <= n; ++i)
        l << QStringLiteral("line %1").arg(i);
    return l.join(u'\n');
}

// Builds one paragraph of five-letter words, the digit repeating after word9. For n = 60 that is
// 300 letters and 59 blanks, 359 characters, long enough to wrap at all the columns used here.
QString words(int n)
{
    QStringList w;
    for (int i = 0; i < n; ++i)
        w << QStringLiteral("word%1").arg(i % 10);
    return w.join(u' ');
}

// Records what was painted.
class PaintRecorder : public TTextFileEditor {
public:
    // Grows with every paint until the test clears it, so an update split over several paint
    // events is still seen whole.
    QRegion painted;

protected:
    void paintEvent(QPaintEvent *e) override
    {
        // Notes the area that was asked for before the base class draws, so the drawing itself is
        // the same as in the plain control.
        painted += e->region();
        TTextFileEditor::paintEvent(e);
    }
};

// A window that records the keys that reach its own key handler.
class KeyWindow : public QWidget {
public:
    QList<int> keys;

protected:
    // The base handler is not called: the key ends here and is recorded in order of arrival.
    void keyPressEvent(QKeyEvent *e) override { keys << e->key(); }
};

} // namespace

// Qt Test finds the private slots through the meta-object and runs them in the order of
// declaration, initTestCase first. A new test has to be declared here, with its _data partner
// under the same name, or it will not run with its table.
class TextViewTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();

    void typing_data();
    void typing();
    void typingIsOneUndoStep_data();
    void typingIsOneUndoStep();
    void insertKeyTogglesCaret();
    void movementKeys_data();
    void movementKeys();
    void upDownKeepColumn();
    void pageKeys();
    void editKeys_data();
    void editKeys();
    void tabStaysInControl();
    void inputMethodText();

    void wrapModes_data();
    void wrapModes();
    void windowWrapFollowsResize();
    void hiddenControlMeasuresItsSize();
    void caretKeptVisible();
    void firstVisibleLine_data();
    void firstVisibleLine();
    void editorCommands();

    void fixedFont_data();
    void fixedFont();
    void statusSignal();
    void wideCharacterCells_data();
    void wideCharacterCells();

    void mouseSelection();
    void contextMenu();
    void clipboard();
    void clipboardRefusesLargeSelection();
    void filesShowFromStart();
    void repaintsOnlyChangedLine();

    void windowShortcutsWin_data();
    void windowShortcutsWin();
    void unusedKeysReachWindow_data();
    void unusedKeysReachWindow();

    void defaults();
    void robustness_data();
    void robustness();

private:
    // Owned by the test object, so it stays alive across all the tests and outlives the controls
    // they create.
    std::unique_ptr<TestServices> m_services;
};

// A failure here makes Qt Test skip the remaining tests. That is wanted: they turn columns into
// pixels by multiplying with one width, which means nothing with a proportional font.
void TextViewTest::initTestCase()
{
    m_services = std::make_unique<TestServices>();
    QVERIFY2(isFixedPitch(monoFont()), "a fixed-pitch font must be installed");
}

// ---- typing ---------------------------------------------------------------------------

void TextViewTest::typing_data()
{
    // anchor and caret are buffer offsets; equal values mean there is no selection. caretAfter is
    // an offset in the resulting text.
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("anchor");
    QTest::addColumn<int>("caret");
    QTest::addColumn<bool>("insertMode");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("caretAfter");

    QTest::newRow("insert at start") << "world" << 0 << 0 << true << "hello " << "hello world" << 6;
    QTest::newRow("insert in middle") << "ad" << 1 << 1 << true << "bc" << "abcd" << 3;
    // Offsets 1 to 4 hold \"bcd\". It goes as a whole, X takes its place and the caret lands at 1
    // + 1 = 2.
    QTest::newRow("insert replaces selection") << "abcdef" << 1 << 4 << true << "X" << "aXef" << 2;
    // X takes the place of b and Y that of c, so the length stays the same.
    QTest::newRow("overwrite in middle") << "abcdef" << 1 << 1 << false << "XY" << "aXYdef" << 3;
    // X replaces b, but then the caret stands before the break, which overwriting must not
    // swallow. Y and Z are inserted there, so the next paragraph is not pulled up.
    QTest::newRow("overwrite stops at paragraph end")
        << "ab\ncd" << 1 << 1 << false << "XYZ" << "aXYZ\ncd" << 4;
    QTest::newRow("overwrite at end of text") << "ab" << 2 << 2 << false << "cd" << "abcd" << 4;
    // The selection \"bc\" already makes room for X. Overwriting d as well would remove one
    // character too many.
    QTest::newRow("overwrite replaces only the selection")
        << "abcdef" << 1 << 3 << false << "X" << "aXdef" << 2;
    // A tab counts as a single character, in both modes: it moves the caret by one offset,
    // whatever its width on the screen.
    QTest::newRow("tab inserted") << "ab" << 1 << 1 << true << "\t" << "a\tb" << 2;
    QTest::newRow("tab overwrites") << "abc" << 1 << 1 << false << "\t" << "a\tc" << 2;
}

void TextViewTest::typing()
{
    QFETCH(QString, text);
    QFETCH(int, anchor);
    QFETCH(int, caret);
    QFETCH(bool, insertMode);
    QFETCH(QString, typed);
    QFETCH(QString, expected);
    QFETCH(int, caretAfter);

    Editor e(text);
    e.ed.SetInsertMode(insertMode);
    // The mode is set first and the selection last, so the keys find exactly the selection of the
    // row.
    e.ed.buffer()->setSelection(anchor, caret);
    // keyClicks sends a press and a release per character, so the choice between inserting and
    // overwriting is made anew for each one.
    QTest::keyClicks(&e.ed, typed);
    QCOMPARE(e.text(), expected);
    QCOMPARE(e.caret(), qint64(caretAfter));
    // Every row types at least one character, so neither a selection nor an unmodified text may be
    // left.
    QVERIFY(!e.ed.buffer()->hasSelection());
    QVERIFY(e.ed.IsModified());
}

void TextViewTest::typingIsOneUndoStep_data()
{
    QTest::addColumn<bool>("insertMode");
    QTest::addColumn<QString>("expected");

    // "ab|cd\nef" and "WXYZ" typed.
    QTest::newRow("insert") << true << "abWXYZcd\nef";
    // W and X replace c and d, then Y and Z meet the paragraph end and are inserted. Undo has to
    // bring back two characters and take away four.
    QTest::newRow("overwrite") << false << "abWXYZ\nef";
}

void TextViewTest::typingIsOneUndoStep()
{
    QFETCH(bool, insertMode);
    QFETCH(QString, expected);

    Editor e(QStringLiteral("abcd\nef"));
    e.ed.SetInsertMode(insertMode);
    e.ed.SetCaret(1, 3);
    QTest::keyClicks(&e.ed, QStringLiteral("WXYZ"));
    QCOMPARE(e.text(), expected);
    QCOMPARE(e.caret(), qint64(6));

    // One call takes back all four characters. The caret returns to where typing began, not to the
    // place of the last character.
    QVERIFY(e.ed.UndoEdit());
    QCOMPARE(e.text(), QStringLiteral("abcd\nef"));
    QCOMPARE(e.caret(), qint64(2));
    // With nothing left to undo, the typing was one step, not four. The modified mark goes with
    // it, because the text is again the one that was set.
    QVERIFY(!e.ed.CanUndoEdit());
    QVERIFY(!e.ed.IsModified());
    QVERIFY(e.ed.RedoEdit());
    QCOMPARE(e.text(), expected);
    QCOMPARE(e.caret(), qint64(6));
}

// Tells the two modes apart by the caret's width: a thin bar for inserting, a block one column
// wide for overwriting. The key itself must leave the text alone.
void TextViewTest::insertKeyTogglesCaret()
{
    Editor e(QStringLiteral("abc"));
    e.ed.setFocus();
    QVERIFY(e.ed.InsertMode());
    // The bar's exact width is not fixed by the test. It is remembered, so that the second press
    // can be checked to bring back the same caret.
    const int thin = e.ed.caretRect().width();
    QVERIFY(thin > 0 && thin < e.ed.columnWidth());

    QTest::keyClick(&e.ed, Qt::Key_Insert);
    QVERIFY(!e.ed.InsertMode());
    // The block covers whole pixels, so a fractional column width is rounded up.
    QCOMPARE(e.ed.caretRect().width(), qCeil(e.ed.columnWidth()));
    QCOMPARE(e.text(), QStringLiteral("abc"));

    QTest::keyClick(&e.ed, Qt::Key_Insert);
    QVERIFY(e.ed.InsertMode());
    QCOMPARE(e.ed.caretRect().width(), thin);
}

// ---- movement and selection -------------------------------------------------------------

void TextViewTest::movementKeys_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("wrapColumn"); // 0: no wrap
    QTest::addColumn<int>("start");
    QTest::addColumn<Qt::Key>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("mods");
    QTest::addColumn<int>("presses");
    QTest::addColumn<int>("anchor");
    QTest::addColumn<int>("caret");

    // Offsets for the rows below: the first paragraph is 0 to 16 with its break at 16, its words
    // start at 0, 6 and 11, the second paragraph starts at 17 and the text ends at 28.
    const QString two = QStringLiteral("alpha beta gamma\nsecond line");
    const Qt::KeyboardModifiers none = Qt::NoModifier, shift = Qt::ShiftModifier,
                                ctrl = Qt::ControlModifier, shiftCtrl = Qt::ShiftModifier | Qt::ControlModifier;

    QTest::newRow("right") << two << 0 << 0 << Qt::Key_Right << none << 2 << 2 << 2;
    QTest::newRow("left") << two << 0 << 5 << Qt::Key_Left << none << 1 << 4 << 4;
    QTest::newRow("left at start stays") << two << 0 << 0 << Qt::Key_Left << none << 1 << 0 << 0;
    QTest::newRow("right at end stays") << "ab" << 0 << 2 << Qt::Key_Right << none << 1 << 2 << 2;
    // The break is one position, so the caret goes from the end of one paragraph straight to the
    // start of the next.
    QTest::newRow("right over paragraph break") << two << 0 << 16 << Qt::Key_Right << none << 1 << 17 << 17;
    // The emoji takes two UTF-16 units, offsets 1 and 2, and the caret must not stop between them.
    // The literal is split before b because b is a hex digit and would be read as part of the
    // escape.
    QTest::newRow("right steps over a surrogate pair")
        << QString::fromUtf8("a\xF0\x9F\x98\x80" "b") << 0 << 1 << Qt::Key_Right << none << 1 << 3 << 3;
    QTest::newRow("left steps over a surrogate pair")
        << QString::fromUtf8("a\xF0\x9F\x98\x80" "b") << 0 << 3 << Qt::Key_Left << none << 1 << 1 << 1;
    // The letter e at 1 and its marks at 2 and 3 form one character for the caret, so a single
    // press goes from 1 to 4.
    QTest::newRow("right steps over combining marks")
        << QStringLiteral("ae\u0301\u0302b") << 0 << 1 << Qt::Key_Right << none << 1 << 4 << 4;
    QTest::newRow("left steps back over combining marks")
        << QStringLiteral("ae\u0301\u0302b") << 0 << 4 << Qt::Key_Left << none << 1 << 1 << 1;
    // Up and down keep the place on the screen, not the character count. Two wide characters put
    // offset 2 at cell 4; four cells into the second line, which starts at 4, is offset 8.
    QTest::newRow("down keeps the column behind wide characters")
        << QStringLiteral("\u6F22\u5B57x\nabcdef") << 0 << 2 << Qt::Key_Down << none << 1 << 8 << 8;
    // Offset 6 is cell 2 of the lower line. The first wide character fills cells 0 and 1, so cell
    // 2 is offset 1 in the upper line.
    QTest::newRow("up into wide characters")
        << QStringLiteral("\u6F22\u5B57\u6F22\nabcdef") << 0 << 6 << Qt::Key_Up << none << 1 << 1 << 1;
    QTest::newRow("shift right selects") << two << 0 << 0 << Qt::Key_Right << shift << 3 << 0 << 3;
    QTest::newRow("shift left selects") << two << 0 << 5 << Qt::Key_Left << shift << 2 << 5 << 3;
    // Here start is not used: the test selects from 3 back to 0 instead. The caret moves on from
    // its own place at 0 to 1, and does not jump to the end of the selection.
    QTest::newRow("right without shift drops the selection") << two << 0 << 0 << Qt::Key_Right << none << 1 << 1 << 1;
    QTest::newRow("end") << two << 0 << 3 << Qt::Key_End << none << 1 << 16 << 16;
    QTest::newRow("shift end") << two << 0 << 6 << Qt::Key_End << shift << 1 << 6 << 16;
    QTest::newRow("home") << two << 0 << 20 << Qt::Key_Home << none << 1 << 17 << 17;
    QTest::newRow("shift home") << two << 0 << 20 << Qt::Key_Home << shift << 1 << 20 << 17;
    QTest::newRow("ctrl home") << two << 0 << 20 << Qt::Key_Home << ctrl << 1 << 0 << 0;
    QTest::newRow("ctrl end") << two << 0 << 3 << Qt::Key_End << ctrl << 1 << 28 << 28;
    QTest::newRow("shift ctrl end") << two << 0 << 3 << Qt::Key_End << shiftCtrl << 1 << 3 << 28;
    // A word move stops at the start of the next word, behind the blank: 0 to 6, then 6 to 11.
    QTest::newRow("ctrl right by word") << two << 0 << 0 << Qt::Key_Right << ctrl << 2 << 11 << 11;
    QTest::newRow("ctrl left by word") << two << 0 << 13 << Qt::Key_Left << ctrl << 1 << 11 << 11;
    QTest::newRow("shift ctrl right selects words") << two << 0 << 0 << Qt::Key_Right << shiftCtrl << 1 << 0 << 6;
    // Column 3 of the first line becomes column 3 of the second, 17 + 3 = 20.
    QTest::newRow("down") << two << 0 << 3 << Qt::Key_Down << none << 1 << 20 << 20;
    QTest::newRow("down on last line stays") << two << 0 << 20 << Qt::Key_Down << none << 1 << 20 << 20;
    // The second line starts at 9 and has two characters, so the caret stops at its end, 11,
    // although it came from column 6.
    QTest::newRow("down to a shorter line ends there") << "abcdefgh\nab" << 0 << 6 << Qt::Key_Down << none << 1 << 11 << 11;
    QTest::newRow("up") << two << 0 << 20 << Qt::Key_Up << none << 1 << 3 << 3;
    QTest::newRow("shift down selects") << two << 0 << 3 << Qt::Key_Down << shift << 1 << 3 << 20;
    // The keypad modifier must not count as a real modifier, or arrow keys that carry it would do
    // nothing.
    QTest::newRow("keypad arrow") << two << 0 << 0 << Qt::Key_Right << Qt::KeyboardModifiers(Qt::KeypadModifier) << 1 << 1 << 1;
    // "alpha beta gamma" wrapped at 10 is "alpha beta " (the blank may stand past the
    // column) and "gamma".
    QTest::newRow("wrapped: down goes to the next displayed line") << two << 10 << 1 << Qt::Key_Down << none << 1 << 12 << 12;
    QTest::newRow("wrapped: home is the displayed line's start") << two << 10 << 14 << Qt::Key_Home << none << 1 << 11 << 11;
    // End stops at 10, before the blank. Offset 11 is already the start of the next displayed
    // line, so the caret would be drawn there.
    QTest::newRow("wrapped: end of a continued line") << two << 10 << 2 << Qt::Key_End << none << 1 << 10 << 10;
    QTest::newRow("wrapped: end of a last piece") << two << 10 << 12 << Qt::Key_End << none << 1 << 16 << 16;
}

void TextViewTest::movementKeys()
{
    QFETCH(QString, text);
    QFETCH(int, wrapColumn);
    QFETCH(int, start);
    QFETCH(Qt::Key, key);
    QFETCH(Qt::KeyboardModifiers, mods);
    QFETCH(int, presses);
    QFETCH(int, anchor);
    QFETCH(int, caret);

    Editor e(text);
    if (wrapColumn > 0) {
        // Wrapping to the window is switched off first, because while it is on the window's width
        // decides and the given column has no effect.
        e.ed.SetWrapToWindow(false);
        e.ed.SetWrapColumn(wrapColumn);
        e.ed.SetWordWrap(true);
    }
    // The table has a start offset but no selection, so the one row that needs a selection is
    // recognised by its name. Renaming that row means changing this line too.
    if (QTest::currentDataTag() == QByteArray("right without shift drops the selection"))
        e.ed.buffer()->setSelection(3, 0);
    else
        e.ed.buffer()->setCaret(start);
    for (int i = 0; i < presses; ++i)
        QTest::keyClick(&e.ed, key, mods);
    // Without Shift the anchor follows the caret, so equal values also prove that no selection was
    // left behind.
    QCOMPARE(e.ed.buffer()->anchor(), qint64(anchor));
    QCOMPARE(e.caret(), qint64(caret));
    QCOMPARE(e.text(), text);
}

// The column aimed at is remembered while shorter lines hold the caret back: from 9 it falls to 4
// and 1 and is 9 again on the last line. Storing the clamped column would leave it at 1.
void TextViewTest::upDownKeepColumn()
{
    Editor e(QStringLiteral("0123456789\nabc\n\n0123456789"));
    e.ed.SetCaret(1, 9);
    QTest::keyClick(&e.ed, Qt::Key_Down);
    QCOMPARE(e.ed.CaretColumn(), 4); // the short line's end
    QTest::keyClick(&e.ed, Qt::Key_Down);
    QCOMPARE(e.ed.CaretColumn(), 1);
    QTest::keyClick(&e.ed, Qt::Key_Down);
    QCOMPARE(e.ed.CaretLine(), qint64(4));
    QCOMPARE(e.ed.CaretColumn(), 9);
    // A sideways move sets a new column.
    QTest::keyClick(&e.ed, Qt::Key_Left);
    QTest::keyClick(&e.ed, Qt::Key_Up);
    QTest::keyClick(&e.ed, Qt::Key_Up);
    QTest::keyClick(&e.ed, Qt::Key_Up);
    // The way up leads over the empty and the short line again, yet the caret arrives at 8, the
    // column set by the Left key.
    QCOMPARE(e.ed.CaretLine(), qint64(1));
    QCOMPARE(e.ed.CaretColumn(), 8);
}

void TextViewTest::pageKeys()
{
    Editor e(numberedLines(100), 40, 10);
    QCOMPARE(e.ed.VisibleRows(), 10);
    e.ed.SetCaret(3, 2);
    QTest::keyClick(&e.ed, Qt::Key_PageDown);
    QCOMPARE(e.ed.CaretLine(), qint64(13));
    QCOMPARE(e.ed.CaretColumn(), 2);
    QCOMPARE(e.ed.FirstVisibleLine(), qint64(11));
    QTest::keyClick(&e.ed, Qt::Key_PageDown, Qt::ShiftModifier);
    QCOMPARE(e.ed.CaretLine(), qint64(23));
    QVERIFY(e.ed.buffer()->hasSelection());
    // Without Shift the page key starts from the caret at 23, not from the other end of the
    // selection, and goes back to 13.
    QTest::keyClick(&e.ed, Qt::Key_PageUp);
    QCOMPARE(e.ed.CaretLine(), qint64(13));
    QCOMPARE(e.ed.FirstVisibleLine(), qint64(11));
    QTest::keyClick(&e.ed, Qt::Key_PageUp);
    QTest::keyClick(&e.ed, Qt::Key_PageUp);
    // The first press goes from 13 to 3. The second has no ten lines left above and ends on the
    // first line instead of doing nothing.
    QCOMPARE(e.ed.CaretLine(), qint64(1));
    QCOMPARE(e.ed.FirstVisibleLine(), qint64(1));
}

// ---- editing keys -------------------------------------------------------------------------

void TextViewTest::editKeys_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("anchor");
    QTest::addColumn<int>("caret");
    QTest::addColumn<bool>("autoIndent");
    QTest::addColumn<Qt::Key>("key");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("caretAfter");

    // As in the typing table, anchor and caret are offsets before the key and caretAfter is the
    // offset after it.
    QTest::newRow("backspace") << "abc" << 2 << 2 << false << Qt::Key_Backspace << "ac" << 1;
    QTest::newRow("backspace at start does nothing") << "abc" << 0 << 0 << false << Qt::Key_Backspace << "abc" << 0;
    QTest::newRow("backspace joins paragraphs") << "ab\ncd" << 3 << 3 << false << Qt::Key_Backspace << "abcd" << 2;
    QTest::newRow("backspace removes the selection") << "abcdef" << 1 << 4 << false << Qt::Key_Backspace << "aef" << 1;
    // Both UTF-16 units go with one press; taking just the last would leave half a character in
    // the text.
    QTest::newRow("backspace removes a surrogate pair")
        << QString::fromUtf8("a\xF0\x9F\x98\x80") << 3 << 3 << false << Qt::Key_Backspace << "a" << 1;
    QTest::newRow("del") << "abc" << 1 << 1 << false << Qt::Key_Delete << "ac" << 1;
    QTest::newRow("del at end does nothing") << "abc" << 3 << 3 << false << Qt::Key_Delete << "abc" << 3;
    QTest::newRow("del joins paragraphs") << "ab\ncd" << 2 << 2 << false << Qt::Key_Delete << "abcd" << 2;
    // The selection was made backwards, with the caret at its front. What is removed and where the
    // caret ends do not depend on the direction.
    QTest::newRow("del removes the selection") << "abcdef" << 4 << 1 << false << Qt::Key_Delete << "aef" << 1;
    QTest::newRow("enter splits") << "abcd" << 2 << 2 << false << Qt::Key_Return << "ab\ncd" << 3;
    QTest::newRow("keypad enter splits") << "abcd" << 2 << 2 << false << Qt::Key_Enter << "ab\ncd" << 3;
    QTest::newRow("enter without auto indent") << "  \tab" << 5 << 5 << false << Qt::Key_Return << "  \tab\n" << 6;
    // The two blanks and the tab are copied as they are, not turned into spaces. The break and
    // three characters take the caret from 5 to 9.
    QTest::newRow("enter with auto indent") << "  \tab" << 5 << 5 << true << Qt::Key_Return << "  \tab\n  \t" << 9;
    // The indent comes from the caret's own line, not from the first or the last. That line has
    // four blanks, so the caret goes from 9 to 9 + 1 + 4 = 14.
    QTest::newRow("auto indent takes the split line's blanks")
        << "x\n    abc\ny" << 9 << 9 << true << Qt::Key_Return << "x\n    abc\n    \ny" << 14;
    // The caret stands after two of the four blanks, so just those two are copied. Together with
    // the two that move down, abc keeps its indent of four; copying all four would push it to six.
    QTest::newRow("auto indent inside the indent")
        << "    abc" << 2 << 2 << true << Qt::Key_Return << "  \n    abc" << 5;
    QTest::newRow("auto indent of a line without blanks") << "abc" << 3 << 3 << true << Qt::Key_Return << "abc\n" << 4;
    // The selection \"bc\" goes first, which leaves \"  ad\" with the caret at 3. The split then
    // indents d by two and puts the caret at 3 + 1 + 2 = 6.
    QTest::newRow("enter replaces the selection") << "  abcd" << 3 << 5 << true << Qt::Key_Return << "  a\n  d" << 6;
}

void TextViewTest::editKeys()
{
    QFETCH(QString, text);
    QFETCH(int, anchor);
    QFETCH(int, caret);
    QFETCH(bool, autoIndent);
    QFETCH(Qt::Key, key);
    QFETCH(QString, expected);
    QFETCH(int, caretAfter);

    Editor e(text);
    e.ed.SetAutoIndent(autoIndent);
    e.ed.buffer()->setSelection(anchor, caret);
    QTest::keyClick(&e.ed, key);
    QCOMPARE(e.text(), expected);
    QCOMPARE(e.caret(), qint64(caretAfter));
    // A key that finds nothing to do must not mark the text as modified, so the expected flag is
    // worked out from whether the text changes.
    QCOMPARE(e.ed.IsModified(), expected != text);
}

void TextViewTest::tabStaysInControl()
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *ed = new TTextFileEditor;
    // A second control that accepts the focus. Without it Tab would have nowhere to go, and the
    // focus would stay even if the key were not handled.
    auto *other = new TTextFileEditor;
    layout->addWidget(ed);
    layout->addWidget(other);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.activateWindow();
    ed->setFocus();
    // The window system may grant activation and focus later, so this keeps checking until the
    // focus arrives or the time is up.
    QTRY_VERIFY(ed->hasFocus());
    // Sent to whichever widget has the focus, as a real key would be, so the way through Qt's own
    // Tab handling is tested too.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QVERIFY(ed->hasFocus());
    QCOMPARE(ed->buffer()->text(), QStringLiteral("\t"));
}

// Committed text has to obey the same rules as typed text: it goes in at the caret, and in
// overwrite mode it replaces what follows.
void TextViewTest::inputMethodText()
{
    Editor e(QStringLiteral("abc"));
    e.ed.buffer()->setCaret(1);
    QInputMethodEvent commit;
    // Two characters beyond ASCII, five bytes in UTF-8 but two UTF-16 units, so the caret moves
    // from 1 to 3.
    commit.setCommitString(QString::fromUtf8("\xC3\xBC\xE2\x82\xAC"));
    QApplication::sendEvent(&e.ed, &commit);
    QCOMPARE(e.text(), QString::fromUtf8("a\xC3\xBC\xE2\x82\xAC" "bc"));
    QCOMPARE(e.caret(), qint64(3));

    // The caret stands before b, so X and Y take the places of b and c although they arrive in a
    // single event.
    e.ed.SetInsertMode(false);
    QInputMethodEvent over;
    over.setCommitString(QStringLiteral("XY"));
    QApplication::sendEvent(&e.ed, &over);
    QCOMPARE(e.text(), QString::fromUtf8("a\xC3\xBC\xE2\x82\xAC" "XY"));

    // A pre-edit text alone changes nothing.
    QInputMethodEvent preedit(QStringLiteral("ka"), {});
    QApplication::sendEvent(&e.ed, &preedit);
    QCOMPARE(e.text(), QString::fromUtf8("a\xC3\xBC\xE2\x82\xAC" "XY"));
}

// ---- wrapping and scrolling ---------------------------------------------------------------

void TextViewTest::wrapModes_data()
{
    QTest::addColumn<bool>("wordWrap");
    QTest::addColumn<bool>("wrapToWindow");
    QTest::addColumn<int>("wrapColumn");
    QTest::addColumn<int>("expectedColumn"); // the column the text is wrapped at; 0: none
    QTest::addColumn<bool>("horizontalScroll");

    // The window holds 40 columns but wraps at 39: the blank at a break may stand one past the
    // wrap column, and this keeps it inside the window. So there is nothing to scroll sideways.
    QTest::newRow("window wrap") << true << true << 96 << 39 << false;
    QTest::newRow("column wrap wider than the window") << true << false << 96 << 96 << true;
    QTest::newRow("column wrap inside the window") << true << false << 20 << 20 << false;
    // With word wrap off neither the window nor the column setting has any effect, and the long
    // paragraph stays one line.
    QTest::newRow("no wrap") << false << true << 79 << 0 << true;
    QTest::newRow("no wrap, column selected") << false << false << 96 << 0 << true;
}

void TextViewTest::wrapModes()
{
    QFETCH(bool, wordWrap);
    QFETCH(bool, wrapToWindow);
    QFETCH(int, wrapColumn);
    QFETCH(int, expectedColumn);
    QFETCH(bool, horizontalScroll);

    // One long paragraph and a short one, so an unwrapped text has exactly two lines.
    Editor e(words(60) + QStringLiteral("\nshort"), 40, 10);
    QCOMPARE(e.ed.VisibleColumns(), 40);
    e.ed.SetWrapToWindow(wrapToWindow);
    e.ed.SetWrapColumn(wrapColumn);
    e.ed.SetWordWrap(wordWrap);
    // The settings are read back as they were given, even where they are not in force at the
    // moment.
    QCOMPARE(e.ed.WordWrap(), wordWrap);
    QCOMPARE(e.ed.WrapToWindow(), wrapToWindow);
    QCOMPARE(e.ed.WrapColumn(), wrapColumn);

    const qint64 paragraphLength = e.ed.buffer()->paragraphLength(0);
    qint64 widest = 0;
    for (qint64 line = 1; line <= e.ed.LineTotal(); ++line)
        widest = std::max<qint64>(widest, e.ed.LineLength(line));
    if (expectedColumn > 0) {
        QCOMPARE(e.ed.buffer()->wrapColumn(), expectedColumn);
        // The one extra column is for the blank at the break. At 96, sixteen words make 95
        // characters and the blank makes 96.
        QVERIFY(widest <= expectedColumn + 1);
        QVERIFY(e.ed.LineTotal() > 2);
    } else {
        QCOMPARE(e.ed.LineTotal(), qint64(2));
        QCOMPARE(widest, paragraphLength);
    }

    QScrollBar *h = e.ed.horizontalScrollBar();
    if (horizontalScroll) {
        // The widest line needs one more column, for the caret behind its last character.
        // Unwrapped that is 359 + 1 - 40 = 320; wrapped at 96 it is 96 + 1 - 40 = 57.
        QCOMPARE(h->maximum(), int(widest + 1 - e.ed.VisibleColumns()));
        // The view follows the caret to the right and back.
        e.ed.SetCaret(1, 1);
        QTest::keyClick(&e.ed, Qt::Key_End);
        const int col = e.ed.CaretColumn() - 1;
        // The view moves just far enough to put the caret in the last visible column. At the
        // unwrapped end that is 359 - 40 + 1 = 320. Wrapped at 96, End stops before the blank at
        // 95, which gives 56.
        QCOMPARE(h->value(), col - e.ed.VisibleColumns() + 1);
        QVERIFY(e.ed.caretRect().right() <= e.ed.viewport()->width());
        QTest::keyClick(&e.ed, Qt::Key_Home);
        QCOMPARE(h->value(), 0);
    } else {
        QCOMPARE(h->maximum(), 0);
    }
}

// Takes one control through a wider window, a larger font, a fixed wrap column and a window
// without room for text. Each part starts from the state the one before it left, so their order
// matters.
void TextViewTest::windowWrapFollowsResize()
{
    Editor e(words(60), 40, 10);
    e.ed.SetWordWrap(true);
    QCOMPARE(e.ed.buffer()->wrapColumn(), 39);
    const qint64 narrowLines = e.ed.LineTotal();

    sizeTo(e.ed, 70, 10);
    QCOMPARE(e.ed.VisibleColumns(), 70);
    QCOMPARE(e.ed.buffer()->wrapColumn(), 69);
    QVERIFY(e.ed.LineTotal() < narrowLines);
    // The limit is 70 rather than 69, because of the blank that may follow a break.
    for (qint64 line = 1; line <= e.ed.LineTotal(); ++line)
        QVERIFY(e.ed.LineLength(line) <= 70);
    QCOMPARE(e.ed.horizontalScrollBar()->maximum(), 0);

    // A font change changes the columns too.
    QFont bigger = monoFont();
    bigger.setPointSize(20);
    QVERIFY(e.ed.SetFixedFont(bigger));
    QVERIFY(e.ed.VisibleColumns() < 40);
    // How many columns fit at this size depends on the installed font, so the rule is checked and
    // not a number.
    QCOMPARE(e.ed.buffer()->wrapColumn(), e.ed.VisibleColumns() - 1);

    // Column wrap does not follow the window.
    e.ed.SetWrapToWindow(false);
    // 79 is the default wrap column. It was kept all the while the window decided, and it comes
    // into force once the window no longer does.
    QCOMPARE(e.ed.buffer()->wrapColumn(), 79);
    sizeTo(e.ed, 20, 10);
    QCOMPARE(e.ed.buffer()->wrapColumn(), 79);

    // A window too narrow to hold a column leaves the wrap column as it was.
    e.ed.SetWrapToWindow(true);
    const int before = e.ed.buffer()->wrapColumn();
    // Makes the viewport exactly as wide as the left margin, so not one column is left. Wrapping
    // at one less than the visible columns would then give a negative column.
    e.ed.resize(e.ed.width() - e.ed.viewport()->width() + e.ed.LeftMargin(), e.ed.height());
    QCOMPARE(e.ed.VisibleColumns(), 0);
    QCOMPARE(e.ed.buffer()->wrapColumn(), before);
}

// The editor window lays out all its tabs, most of them hidden, and reads their columns.
void TextViewTest::hiddenControlMeasuresItsSize()
{
    // Serves as a ruler: its widget size is known to hold 40 columns and 10 rows, and the hidden
    // control is given the same size.
    Editor shown(QStringLiteral("short"), 40, 10);
    TTextFileEditor hidden;
    QVERIFY(hidden.SetFixedFont(monoFont()));
    // Qt holds back the resize event of a hidden widget until it is shown. The columns and rows
    // still have to be right at once, so they cannot depend on that event having arrived.
    hidden.resize(shown.ed.size());
    QCOMPARE(hidden.VisibleColumns(), 40);
    QCOMPARE(hidden.VisibleRows(), 10);
    hidden.buffer()->setText(words(60));
    hidden.SetWordWrap(true);
    QCOMPARE(hidden.buffer()->wrapColumn(), 39);
    // Ten columns wider gives 50. The wrap column has to follow to 49 although the control has
    // still not been shown.
    hidden.resize(shown.ed.width() + qCeil(10 * hidden.columnWidth()), shown.ed.height());
    QCOMPARE(hidden.VisibleColumns(), 50);
    QCOMPARE(hidden.buffer()->wrapColumn(), 49);
}

void TextViewTest::caretKeptVisible()
{
    Editor e(numberedLines(200), 40, 10);
    QTest::keyClick(&e.ed, Qt::Key_End, Qt::ControlModifier);
    QCOMPARE(e.ed.CaretLine(), qint64(200));
    // With ten rows the last page starts at 200 - 10 + 1 = 191.
    QCOMPARE(e.ed.FirstVisibleLine(), qint64(191));

    e.ed.SetCaret(50, 1);
    QCOMPARE(e.ed.FirstVisibleLine(), qint64(50));
    QTest::keyClick(&e.ed, Qt::Key_Up);
    QCOMPARE(e.ed.FirstVisibleLine(), qint64(49));

    // Enter at the bottom row scrolls one line.
    e.ed.SetCaret(58, 1);
    QCOMPARE(e.ed.FirstVisibleLine(), qint64(49));
    QTest::keyClick(&e.ed, Qt::Key_Return);
    QCOMPARE(e.ed.CaretLine(), qint64(59));
    QCOMPARE(e.ed.FirstVisibleLine(), qint64(50));

    // Lines inserted above the screen keep the shown text in place.
    e.ed.SetCaret(105, 1);
    const qint64 top = e.ed.FirstVisibleLine();
    QCOMPARE(top, qint64(96));
    const QString topText = e.ed.LineText(top);
    // Three new lines before the top one raise its number from 96 to 99. The view has to follow by
    // the same three, or the text would jump while it is being read.
    e.ed.buffer()->insertText(0, QStringLiteral("a\nb\nc\n"));
    QCOMPARE(e.ed.FirstVisibleLine(), top + 3);
    QCOMPARE(e.ed.LineText(top + 3), topText);
}

void TextViewTest::firstVisibleLine_data()
{
    QTest::addColumn<qint64>("line");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<qint64>("shown");

    // The values are written as qint64 because Qt Test compares the type of each value with the
    // type of its column; a plain int would not match.
    QTest::newRow("first") << qint64(1) << true << qint64(1);
    QTest::newRow("middle") << qint64(40) << true << qint64(40);
    QTest::newRow("last full page") << qint64(91) << true << qint64(91);
    QTest::newRow("last line keeps the last page full") << qint64(100) << true << qint64(91);
    // In the rows with a wrong line the last value is not read; the test expects the error and the
    // old top line.
    QTest::newRow("zero") << qint64(0) << false << qint64(0);
    QTest::newRow("negative") << qint64(-5) << false << qint64(0);
    QTest::newRow("past the last line") << qint64(101) << false << qint64(0);
}

void TextViewTest::firstVisibleLine()
{
    QFETCH(qint64, line);
    QFETCH(bool, valid);
    QFETCH(qint64, shown);

    Editor e(numberedLines(100), 40, 10);
    // Starts away from the first line, so that a call with no effect would be noticed, and so that
    // there is a place to keep after a refused one.
    e.ed.SetFirstVisibleLine(20);
    const qint64 caret = e.caret();
    if (valid) {
        e.ed.SetFirstVisibleLine(line);
        QCOMPARE(e.ed.FirstVisibleLine(), shown);
        // The scroll bar counts from 0, the control's lines from 1.
        QCOMPARE(e.ed.verticalScrollBar()->value(), int(shown - 1));
    } else {
        try {
            e.ed.SetFirstVisibleLine(line);
            // Reached when no error was raised; it ends the test as failed. Other kinds of
            // exception are not caught here.
            QFAIL("no error");
        } catch (const TextEditError &err) {
            QCOMPARE(err.message(), QStringLiteral("Invalid line or paragraph index"));
        }
        QCOMPARE(e.ed.FirstVisibleLine(), qint64(20));
    }
    QCOMPARE(e.caret(), caret); // the caret never moves with the top line
}

// Runs the commands that a program can give in place of keys. The result says whether the command
// is known, not whether it changed anything.
void TextViewTest::editorCommands()
{
    Editor e(numberedLines(50), 40, 10);
    e.ed.SetCaret(1, 3);
    // Scrolling leaves the caret where it is, even off the screen.
    QVERIFY(e.ed.EditorCommand(TTextFileEditor::ccScrollDown));
    QCOMPARE(e.ed.FirstVisibleLine(), qint64(2));
    QCOMPARE(e.ed.CaretLine(), qint64(1));
    QVERIFY(e.ed.EditorCommand(TTextFileEditor::ccScrollUp));
    QVERIFY(e.ed.EditorCommand(TTextFileEditor::ccScrollUp)); // at the top: nothing
    QCOMPARE(e.ed.FirstVisibleLine(), qint64(1));
    QVERIFY(e.ed.EditorCommand(TTextFileEditor::ccScrollDown));

    QVERIFY(e.ed.EditorCommand(TTextFileEditor::ccDown));
    QCOMPARE(e.ed.CaretLine(), qint64(2));
    QCOMPARE(e.ed.CaretColumn(), 3);
    QCOMPARE(e.ed.FirstVisibleLine(), qint64(2));
    QVERIFY(e.ed.EditorCommand(TTextFileEditor::ccUp));
    QCOMPARE(e.ed.CaretLine(), qint64(1));
    QCOMPARE(e.ed.FirstVisibleLine(), qint64(1));

    e.ed.SetSelectionBounds(1, 1, 2, 1);
    QVERIFY(e.ed.EditorCommand(TTextFileEditor::ccDel));
    QCOMPARE(e.ed.LineText(1), QStringLiteral("line 2"));
    const QString before = e.text();
    // This differs from the Delete key, which without a selection removes the next character.
    QVERIFY(e.ed.EditorCommand(TTextFileEditor::ccDel)); // no selection: nothing
    QCOMPARE(e.text(), before);
    // A number that stands for no command is answered with false and leaves the text alone.
    QVERIFY(!e.ed.EditorCommand(11));
    QCOMPARE(e.text(), before);
}

// ---- font and status ----------------------------------------------------------------------

void TextViewTest::fixedFont_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<bool>("accepted");

    // Two fixed-pitch families that must be taken and two proportional ones that must be refused.
    QTest::newRow("DejaVu Sans Mono") << "DejaVu Sans Mono" << true;
    QTest::newRow("Liberation Mono") << "Liberation Mono" << true;
    QTest::newRow("DejaVu Sans") << "DejaVu Sans" << false;
    QTest::newRow("Liberation Serif") << "Liberation Serif" << false;
}

void TextViewTest::fixedFont()
{
    QFETCH(QString, family);
    QFETCH(bool, accepted);

    Editor e(QStringLiteral("text"));
    QVERIFY(e.fontOk);
    QFont start = monoFont();
    // Starts at 12 points, so that an accepted font of 9 points has to give more columns.
    start.setPointSize(12);
    QVERIFY(e.ed.SetFixedFont(start));
    const QFont before = e.ed.FixedFont();
    const qreal width = e.ed.columnWidth();
    const int columns = e.ed.VisibleColumns();

    QFont f(family, 9);
    // Qt would quietly put another font in place of a missing family, and the result would say
    // nothing about the one named.
    if (!QFontDatabase::families().contains(family))
        QSKIP("font not installed");
    QCOMPARE(e.ed.SetFixedFont(f), accepted);
    if (accepted) {
        QCOMPARE(e.ed.FixedFont(), f);
        QVERIFY(e.ed.VisibleColumns() > columns);
    } else {
        // A refused font must leave no trace: the font, the column width and the number of columns
        // stay together as they were.
        QCOMPARE(e.ed.FixedFont(), before);
        QCOMPARE(e.ed.columnWidth(), width);
        QCOMPARE(e.ed.VisibleColumns(), columns);
    }
}

// Where the caret stands and how wide the overwrite block is next to wide characters and
// marks; the status keeps counting characters.
void TextViewTest::wideCharacterCells_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("caret");
    QTest::addColumn<int>("cell");       // the caret's cell from the left
    QTest::addColumn<int>("status");     // the status column
    QTest::addColumn<int>("blockCells"); // the overwrite block's width in cells

    // The caret stands behind one wide character, so at cell 2, and on another, so the block is
    // two cells wide. The status column is 1 + 1 = 2.
    QTest::newRow("before a wide character") << QStringLiteral("\u6F22\u5B57ab") << 1 << 2 << 2 << 2;
    QTest::newRow("behind two wide characters") << QStringLiteral("\u6F22\u5B57ab") << 2 << 4 << 3 << 1;
    // The mark is drawn over its letter and takes no cell, so the caret is at cell 1. The status
    // still counts it and shows 3.
    QTest::newRow("behind a marked letter") << QStringLiteral("e\u0301x") << 2 << 1 << 3 << 1;
    // The emoji is two UTF-16 units and two cells wide, so the cell is 2 and the status column 3.
    QTest::newRow("behind an emoji") << QStringLiteral("\U0001F600x") << 2 << 2 << 3 << 1;
    QTest::newRow("on an emoji") << QStringLiteral("x\U0001F600") << 1 << 1 << 2 << 2;
    // A tab reaches to the next multiple of eight, both on the screen and in the status. The wide
    // letter fills cells 0 and 1, the tab ends at cell 8, and the status shows 9.
    QTest::newRow("fullwidth then tab") << QStringLiteral("\uFF21\tb") << 2 << 8 << 9 << 1;
}

void TextViewTest::wideCharacterCells()
{
    QFETCH(QString, text);
    QFETCH(int, caret);
    QFETCH(int, cell);
    QFETCH(int, status);
    QFETCH(int, blockCells);
    Editor e(text);
    QVERIFY(e.fontOk);
    // The spy is connected after the control has been set up, so it counts the single caret move
    // that follows. Each row moves the caret away from 0, so there is a signal to count.
    QSignalSpy spy(&e.ed, &TextView::showStatus);
    e.ed.buffer()->setCaret(caret);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.last().at(1).toInt(), status);
    // The cells are multiplied by the exact width before rounding; adding up rounded widths would
    // drift away from the drawn text.
    QCOMPARE(e.ed.caretRect().left(), qRound(e.ed.LeftMargin() + cell * e.ed.columnWidth()));
    // Changes to overwrite mode without moving the caret, so that the caret's rectangle becomes
    // the block.
    QTest::keyClick(&e.ed, Qt::Key_Insert);
    QCOMPARE(e.ed.caretRect().width(), qCeil(e.ed.columnWidth() * blockCells));
}

void TextViewTest::statusSignal()
{
    Editor e(QStringLiteral("abc\n\tdef"));
    QSignalSpy spy(&e.ed, &TextView::showStatus);
    // Takes the newest signal and empties the spy, so the next comparison cannot pass on an old
    // signal. It needs at least one signal to be there.
    auto last = [&] {
        const QList<QVariant> args = spy.takeLast();
        spy.clear();
        return QPair<qint64, int>(args.at(0).toLongLong(), args.at(1).toInt());
    };
    using Pos = QPair<qint64, int>;

    QTest::keyClick(&e.ed, Qt::Key_Right);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(last(), Pos(1, 2));
    QTest::keyClick(&e.ed, Qt::Key_Down);
    QCOMPARE(last(), Pos(2, 1)); // column 2 lies inside the tab
    // The line becomes x, tab, def. The caret stands behind the x, in column 2.
    QTest::keyClicks(&e.ed, QStringLiteral("x"));
    QCOMPARE(last(), Pos(2, 2));
    QTest::keyClick(&e.ed, Qt::Key_End);
    // The tab behind x fills up to column 8 and def takes 9 to 11, so the end of the line is
    // column 12.
    QCOMPARE(last(), Pos(2, 12));
    QTest::keyClick(&e.ed, Qt::Key_Backspace);
    QCOMPARE(last(), Pos(2, 11));
    e.ed.SetCaret(1, 3); // a move by the program
    QCOMPARE(last(), Pos(1, 3));
    // The caret does not move here, but the status is sent again because the mode has changed.
    QTest::keyClick(&e.ed, Qt::Key_Insert);
    QCOMPARE(last(), Pos(1, 3));
    QTest::keyClick(&e.ed, Qt::Key_End, Qt::ShiftModifier);
    QCOMPARE(last(), Pos(1, 4));
    // Keys that do nothing say nothing.
    QTest::keyClick(&e.ed, Qt::Key_Home, Qt::ControlModifier);
    spy.clear();
    // The caret is at the start of the text, so neither key can move it. The spy was cleared just
    // before, since the jump there may send a signal of its own.
    QTest::keyClick(&e.ed, Qt::Key_Left);
    QTest::keyClick(&e.ed, Qt::Key_Up);
    QCOMPARE(spy.count(), 0);
}

// ---- mouse and menus ----------------------------------------------------------------------

void TextViewTest::mouseSelection()
{
    Editor e(QStringLiteral("first line\nsecond line here\nthird"));
    // The viewport gets the mouse events of a scroll area, so clicks are sent to it and not to the
    // control.
    QWidget *vp = e.ed.viewport();
    // The vertical point is the middle of the row, so rounding cannot push it into a neighbouring
    // line.
    auto at = [&](int line, int col) { // 0-based, on the character boundary
        return QPoint(qRound(e.ed.LeftMargin() + col * e.ed.columnWidth()),
                      TextView::TopMargin + line * e.ed.rowHeight() + e.ed.rowHeight() / 2);
    };
    QSignalSpy down(&e.ed, &TextView::mouseDown), up(&e.ed, &TextView::mouseUp);

    QTest::mouseClick(vp, Qt::LeftButton, {}, at(1, 3));
    QCOMPARE(e.ed.CaretLine(), qint64(2));
    QCOMPARE(e.ed.CaretColumn(), 4);
    QVERIFY(!e.ed.buffer()->hasSelection());
    QCOMPARE(down.count(), 1);
    QCOMPARE(up.count(), 1);

    QTest::mouseClick(vp, Qt::LeftButton, Qt::ShiftModifier, at(2, 2));
    QCOMPARE(e.ed.buffer()->selectedText(), QStringLiteral("ond line here\nth"));

    // Past the end of a line and below the text.
    QTest::mouseClick(vp, Qt::LeftButton, {}, at(0, 30));
    QCOMPARE(e.caret(), qint64(10));
    // Below the last line the click counts for that line, while the column still comes from the
    // horizontal position.
    QTest::mouseClick(vp, Qt::LeftButton, {}, at(8, 1));
    QCOMPARE(e.ed.CaretLine(), qint64(3));
    QCOMPARE(e.ed.CaretColumn(), 2);

    // A drag selects.
    QTest::mousePress(vp, Qt::LeftButton, {}, at(0, 6));
    // A move event names no button of its own; the left button among those held down is what makes
    // it a drag.
    QMouseEvent move(QEvent::MouseMove, at(1, 6), vp->mapToGlobal(at(1, 6)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(vp, &move);
    QTest::mouseRelease(vp, Qt::LeftButton, {}, at(1, 6));
    QCOMPARE(e.ed.buffer()->selectedText(), QStringLiteral("line\nsecond"));

    // A double click selects the word.
    QTest::mouseDClick(vp, Qt::LeftButton, {}, at(1, 9));
    QCOMPARE(e.ed.buffer()->selectedText(), QStringLiteral("line"));
    QCOMPARE(e.caret(), qint64(22));
}

void TextViewTest::contextMenu()
{
    Editor e(QStringLiteral("abc"));
    const QPoint p(20, 5);
    QContextMenuEvent none(QContextMenuEvent::Mouse, p, e.ed.viewport()->mapToGlobal(p));
    QApplication::sendEvent(e.ed.viewport(), &none);
    // Without a menu the event is left unaccepted, so that a parent widget can still answer it.
    QVERIFY(!none.isAccepted());

    // The menu lives on the stack of this test, so the control may keep a pointer to it but must
    // not delete it.
    QMenu menu;
    menu.addAction(QStringLiteral("&Undo"));
    QSignalSpy shown(&menu, &QMenu::aboutToShow);
    e.ed.SetPopupMenu(&menu);
    QCOMPARE(e.ed.PopupMenu(), &menu);
    QContextMenuEvent ev(QContextMenuEvent::Mouse, p, e.ed.viewport()->mapToGlobal(p));
    QApplication::sendEvent(e.ed.viewport(), &ev);
    QCOMPARE(shown.count(), 1);
    // The menu is still open after the event has been handled, so it was shown without waiting for
    // a choice; otherwise the test would stop in the call above.
    QVERIFY(menu.isVisible());
    menu.close();
    QCOMPARE(e.caret(), qint64(0)); // the right button does not move the caret
}

void TextViewTest::clipboard()
{
    Editor e(QStringLiteral("one\ntwo\nthree"));
    QClipboard *cb = QGuiApplication::clipboard();
    cb->setText(QStringLiteral("before"));

    e.ed.CopySelection(); // nothing selected: the clipboard keeps its text
    QCOMPARE(cb->text(), QStringLiteral("before"));

    e.ed.SetSelectionBounds(1, 2, 2, 3);
    e.ed.CopySelection();
    // The buffer separates lines by a single line feed, while the clipboard gets a carriage return
    // and a line feed.
    QCOMPARE(cb->text(), QStringLiteral("ne\r\ntw"));
    QCOMPARE(e.text(), QStringLiteral("one\ntwo\nthree"));

    e.ed.CutSelection();
    QCOMPARE(e.text(), QStringLiteral("oo\nthree"));
    QCOMPARE(cb->text(), QStringLiteral("ne\r\ntw"));

    e.ed.SetCaret(2, 6);
    e.ed.PasteText();
    QCOMPARE(e.text(), QStringLiteral("oo\nthreene\ntw"));
    QCOMPARE(e.ed.CaretLine(), qint64(3));
    QCOMPARE(e.ed.CaretColumn(), 3);

    // An empty clipboard must neither change the text nor fail.
    cb->clear();
    const QString before = e.text();
    e.ed.PasteText();
    QCOMPARE(e.text(), before);
}

void TextViewTest::clipboardRefusesLargeSelection()
{
    // 70000 characters are more than the 64K named in the message.
    Editor e(QString(70000, u'x'));
    QClipboard *cb = QGuiApplication::clipboard();
    cb->setText(QStringLiteral("kept"));
    e.ed.SelectAllText();
    // The first round copies and the second cuts, with the same outcome. The size has to be
    // checked before anything is done, so that the clipboard, the text and the selection all
    // survive the refusal.
    for (int cut = 0; cut < 2; ++cut) {
        try {
            if (cut)
                e.ed.CutSelection();
            else
                e.ed.CopySelection();
            QFAIL("no error");
        } catch (const TextEditError &err) {
            QCOMPARE(err.message(), QStringLiteral("Region is too large to copy to clipboard (> 64K)"));
        }
        QCOMPARE(cb->text(), QStringLiteral("kept"));
        QCOMPARE(e.text().size(), 70000);
        QVERIFY(e.ed.buffer()->hasSelection());
    }
}

void TextViewTest::filesShowFromStart()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.txt"));
    {
        // The inner block closes the file, which writes out what is still buffered, before the
        // control reads it.
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(numberedLines(300).toUtf8());
    }
    Editor e(numberedLines(100), 40, 10);
    // Gives a known cursor to compare with, since loading has to leave it at the default both
    // after success and after failure.
    setScreenCursor(ScreenCursor::Default);
    QTest::keyClick(&e.ed, Qt::Key_End, Qt::ControlModifier);
    // The view is scrolled to the last page first; otherwise showing the new file from its first
    // line would prove nothing.
    QCOMPARE(e.ed.FirstVisibleLine(), qint64(91));

    QVERIFY(e.ed.LoadTextFile(path).ok);
    QCOMPARE(e.ed.FirstVisibleLine(), qint64(1));
    QCOMPARE(e.ed.CaretLine(), qint64(1));
    QCOMPARE(e.ed.LineTotal(), qint64(300));
    QCOMPARE(e.ed.FileName(), path);
    QCOMPARE(screenCursor(), ScreenCursor::Default);

    // A failed load keeps the text and the view.
    e.ed.SetFirstVisibleLine(200);
    const TextFileResult r = e.ed.LoadTextFile(dir.filePath(QStringLiteral("missing.txt")));
    QVERIFY(!r.ok);
    QVERIFY(!r.error.isEmpty());
    QCOMPARE(e.ed.LineTotal(), qint64(300));
    QCOMPARE(e.ed.FirstVisibleLine(), qint64(200));
    QCOMPARE(screenCursor(), ScreenCursor::Default);

    e.ed.NewTextFile(QString());
    QCOMPARE(e.ed.FirstVisibleLine(), qint64(1));
    // An empty text still counts as one line.
    QCOMPARE(e.ed.LineTotal(), qint64(1));
    QVERIFY(!e.ed.IsModified());
}

// Typing one character should cost the painting of one line, however much is on the screen. The
// recorder collects what was painted and the test compares it with that line's rectangle.
void TextViewTest::repaintsOnlyChangedLine()
{
    PaintRecorder ed;
    QVERIFY(ed.SetFixedFont(monoFont()));
    ed.show();
    QVERIFY(QTest::qWaitForWindowExposed(&ed));
    sizeTo(ed, 40, 10);
    ed.buffer()->setText(numberedLines(30));
    ed.SetCaret(4, 3);
    // Lets the painting caused by showing, sizing and filling the control happen first. The short
    // wait catches what is still pending, and then the record starts afresh.
    QTRY_VERIFY(!ed.painted.isEmpty());
    QTest::qWait(20);
    ed.painted = QRegion();

    QTest::keyClicks(&ed, QStringLiteral("x"));
    QTRY_VERIFY(!ed.painted.isEmpty());
    QCOMPARE(ed.LineText(4), QStringLiteral("lixne 4"));
    const QRect row = ed.lineRect(3);
    QVERIFY2(row.contains(ed.painted.boundingRect()), "more than the edited line was repainted");
}

// ---- keys left to the window --------------------------------------------------------------

void TextViewTest::windowShortcutsWin_data()
{
    QTest::addColumn<Qt::Key>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("mods");

    const Qt::KeyboardModifiers ctrl = Qt::ControlModifier, shift = Qt::ShiftModifier, alt = Qt::AltModifier,
                                none = Qt::NoModifier;
    // Several of these are keys that text controls commonly take for themselves, such as undo, cut
    // and paste. Here they belong to the window's actions.
    QTest::newRow("Ctrl+Z") << Qt::Key_Z << ctrl;
    QTest::newRow("Shift+Ctrl+Z") << Qt::Key_Z << (ctrl | shift);
    QTest::newRow("Alt+BkSp") << Qt::Key_Backspace << alt;
    QTest::newRow("Shift+Alt+BkSp") << Qt::Key_Backspace << (alt | shift);
    QTest::newRow("Ctrl+X") << Qt::Key_X << ctrl;
    QTest::newRow("Shift+Del") << Qt::Key_Delete << shift;
    QTest::newRow("Ctrl+C") << Qt::Key_C << ctrl;
    QTest::newRow("Ctrl+Ins") << Qt::Key_Insert << ctrl;
    QTest::newRow("Ctrl+V") << Qt::Key_V << ctrl;
    QTest::newRow("Shift+Ins") << Qt::Key_Insert << shift;
    QTest::newRow("Ctrl+Del") << Qt::Key_Delete << ctrl;
    QTest::newRow("Ctrl+A") << Qt::Key_A << ctrl;
    QTest::newRow("Ctrl+L") << Qt::Key_L << ctrl;
    QTest::newRow("Ctrl+W") << Qt::Key_W << ctrl;
    QTest::newRow("Ctrl+Up") << Qt::Key_Up << ctrl;
    QTest::newRow("Ctrl+Down") << Qt::Key_Down << ctrl;
    QTest::newRow("Alt+Up") << Qt::Key_Up << alt;
    QTest::newRow("Alt+Down") << Qt::Key_Down << alt;
    QTest::newRow("Alt+Ins") << Qt::Key_Insert << alt;
    QTest::newRow("Ctrl+I") << Qt::Key_I << ctrl;
    QTest::newRow("F1") << Qt::Key_F1 << none;
    QTest::newRow("F2") << Qt::Key_F2 << none;
    QTest::newRow("F3") << Qt::Key_F3 << none;
    QTest::newRow("Alt+F3") << Qt::Key_F3 << alt;
    QTest::newRow("F4") << Qt::Key_F4 << none;
    QTest::newRow("F5") << Qt::Key_F5 << none;
    QTest::newRow("F6") << Qt::Key_F6 << none;
    QTest::newRow("Ctrl+Tab") << Qt::Key_Tab << ctrl;
    QTest::newRow("Ctrl+1") << Qt::Key_1 << ctrl;
    QTest::newRow("Ctrl+3") << Qt::Key_3 << ctrl;
    QTest::newRow("Shift+Ctrl+2") << Qt::Key_2 << (ctrl | shift);
}

void TextViewTest::windowShortcutsWin()
{
    QFETCH(Qt::Key, key);
    QFETCH(Qt::KeyboardModifiers, mods);

    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *ed = new TTextFileEditor;
    layout->addWidget(ed);
    QAction action(&window);
    // One action is made for the row's key, with the whole window as its context, so it can fire
    // while the editor has the focus.
    action.setShortcut(QKeySequence(QKeyCombination(mods, key)));
    action.setShortcutContext(Qt::WindowShortcut);
    window.addAction(&action);
    QSignalSpy fired(&action, &QAction::triggered);

    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.activateWindow();
    // Qt fires window shortcuts just in the active window, so this has to be waited for before the
    // key is sent.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    ed->setFocus();
    QTRY_VERIFY(ed->hasFocus());
    ed->buffer()->setText(QStringLiteral("one\ntwo\nthree"));
    // With a selection in place, a control that handled a cut, delete or paste key as well would
    // change the text or the selection.
    ed->SetSelectionBounds(2, 1, 2, 3);
    const bool insertMode = ed->InsertMode();

    QTest::keyClick(ed, key, mods);
    // Qt first asks the focused widget whether it wants the key for itself. Had the control said
    // yes, the action would not have fired.
    QCOMPARE(fired.count(), 1);
    QCOMPARE(ed->buffer()->text(), QStringLiteral("one\ntwo\nthree"));
    QCOMPARE(ed->buffer()->selectedText(), QStringLiteral("tw"));
    // The Insert key with a modifier must not change the mode, and the arrow keys with one must
    // not scroll the view.
    QCOMPARE(ed->InsertMode(), insertMode);
    QCOMPARE(ed->FirstVisibleLine(), qint64(1));
}

void TextViewTest::unusedKeysReachWindow_data()
{
    QTest::addColumn<Qt::Key>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("mods");

    QTest::newRow("F1") << Qt::Key_F1 << Qt::KeyboardModifiers();
    QTest::newRow("F7") << Qt::Key_F7 << Qt::KeyboardModifiers();
    QTest::newRow("Escape") << Qt::Key_Escape << Qt::KeyboardModifiers();
    QTest::newRow("Ctrl+Q") << Qt::Key_Q << Qt::KeyboardModifiers(Qt::ControlModifier);
    QTest::newRow("Alt+F") << Qt::Key_F << Qt::KeyboardModifiers(Qt::AltModifier);
    QTest::newRow("Ctrl+Up") << Qt::Key_Up << Qt::KeyboardModifiers(Qt::ControlModifier);
}

void TextViewTest::unusedKeysReachWindow()
{
    QFETCH(Qt::Key, key);
    QFETCH(Qt::KeyboardModifiers, mods);

    // No action is set up in this window. A key gets to its handler because the control leaves it
    // unaccepted and Qt passes it on to the parent.
    KeyWindow window;
    auto *layout = new QVBoxLayout(&window);
    auto *ed = new TTextFileEditor;
    layout->addWidget(ed);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    ed->buffer()->setText(QStringLiteral("abc"));
    // In the middle of the text, so that a caret move in either direction would show.
    ed->buffer()->setCaret(1);
    QSignalSpy down(ed, &TextView::keyDown);

    QTest::keyClick(ed, key, mods);
    // (A click with modifiers presses the modifier keys first.)
    QVERIFY(!window.keys.isEmpty());
    QCOMPARE(window.keys.last(), int(key));
    QVERIFY(!down.isEmpty()); // the control's key event still sees it
    QCOMPARE(down.last().at(0).toInt(), int(key));
    QCOMPARE(ed->buffer()->text(), QStringLiteral("abc"));
    QCOMPARE(ed->buffer()->caret(), qint64(1));
}

// A new control has the settings the editor window's tabs start with.
void TextViewTest::defaults()
{
    // Not shown and given no font, so what is read here comes from the constructor alone.
    TTextFileEditor ed;
    QCOMPARE(ed.BackupExt(), QStringLiteral("BAK"));
    QVERIFY(!ed.MakeBackup());
    QCOMPARE(ed.LeftMargin(), 12);
    QCOMPARE(ed.RightMargin(), 8);
    QCOMPARE(ed.UndoBufferSize(), 65535);
    QVERIFY(!ed.WordWrap());
    QVERIFY(ed.WrapToWindow());
    QCOMPARE(ed.WrapColumn(), 79);
    QVERIFY(!ed.AutoIndent());
    QVERIFY(ed.InsertMode());
    QVERIFY(isFixedPitch(ed.FixedFont()));
    // The expected font is looked up in the same way as for the tests, so it holds whatever face
    // the name is mapped to on the machine.
    QCOMPARE(ed.FixedFont(), fontForFace(QStringLiteral("Fixedsys"), 10));
    QCOMPARE(ed.viewport()->cursor().shape(), Qt::IBeamCursor);
    QCOMPARE(ed.focusPolicy(), Qt::StrongFocus);
    QVERIFY(!ed.IsModified());
    QCOMPARE(ed.TextSize(), qint64(0));
    QCOMPARE(ed.LineTotal(), qint64(1));
    QCOMPARE(ed.CaretLine(), qint64(1));
    QCOMPARE(ed.CaretColumn(), 1);
    QCOMPARE(ed.FirstVisibleLine(), qint64(1));
    QVERIFY(!ed.CanUndoEdit());
    QCOMPARE(ed.PopupMenu(), nullptr);
}

// Outside sizes and texts never crash the control and leave it usable: a huge line, an empty
// text, a resize to nothing and back, a font change while wrapped.
void TextViewTest::robustness_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("wordWrap");
    QTest::addColumn<bool>("wrapToWindow");

    // Three million characters without a blank, so word wrap finds no place to break between
    // words. The tab near the end makes its column differ from the plain character count.
    const QString huge = QString(3'000'000, u'x') + QStringLiteral("\tend");
    QTest::newRow("huge line") << huge << false << true;
    QTest::newRow("huge line, window wrap") << huge << true << true;
    QTest::newRow("huge line, column wrap") << huge << true << false;
    QTest::newRow("empty text") << QString() << false << true;
    QTest::newRow("empty text, window wrap") << QString() << true << true;
    QTest::newRow("words, window wrap") << words(400) << true << true;
}

void TextViewTest::robustness()
{
    QFETCH(QString, text);
    QFETCH(bool, wordWrap);
    QFETCH(bool, wrapToWindow);

    Editor e(text, 40, 10);
    // The wrap settings come before word wrap is switched on, so that the long text is not first
    // laid out at another column.
    e.ed.SetWrapToWindow(wrapToWindow);
    e.ed.SetWrapColumn(96);
    e.ed.SetWordWrap(wordWrap);
    e.ed.setFocus();
    QTest::keyClick(&e.ed, Qt::Key_End, Qt::ControlModifier);
    // repaint draws at once instead of queuing an update, so a failure in drawing shows at this
    // step.
    e.ed.viewport()->repaint();
    const qint64 lastLine = e.ed.LineTotal();
    QCOMPARE(e.ed.CaretLine(), lastLine);
    QVERIFY(e.ed.CaretLine() >= e.ed.FirstVisibleLine());
    // The rows are numbered from the first visible line, so the last full row is that line plus
    // the rows minus one.
    QVERIFY(e.ed.CaretLine() < e.ed.FirstVisibleLine() + e.ed.VisibleRows());
    QVERIFY(!e.ed.caretRect().isNull());

    // Nothing to show: no columns, no rows.
    const QSize normal = e.ed.size();
    e.ed.resize(0, 0);
    QCOMPARE(e.ed.VisibleColumns(), 0);
    QCOMPARE(e.ed.VisibleRows(), 0);
    e.ed.viewport()->repaint();
    // With no rows and no columns, typing, paging and scrolling still have to come back, although
    // a page has no height and the caret cannot be brought into view.
    QTest::keyClicks(&e.ed, QStringLiteral("ab"));
    QTest::keyClick(&e.ed, Qt::Key_Home);
    QTest::keyClick(&e.ed, Qt::Key_PageUp);
    QTest::keyClick(&e.ed, Qt::Key_PageDown);
    QTest::keyClick(&e.ed, Qt::Key_Up);
    QVERIFY(e.ed.EditorCommand(TTextFileEditor::ccScrollDown));
    QVERIFY(e.ed.EditorCommand(TTextFileEditor::ccScrollUp));

    // Back to a size, then a bigger font while wrapped: the caret is on the screen.
    e.ed.resize(normal);
    // The size that was saved holds 40 columns again, so the time without any room has left no
    // trace in the measurements.
    QCOMPARE(e.ed.VisibleColumns(), 40);
    if (wordWrap && wrapToWindow)
        QCOMPARE(e.ed.buffer()->wrapColumn(), 39);
    // The keys sent without a size have moved the caret, so it is put at the end again before the
    // font changes.
    QTest::keyClick(&e.ed, Qt::Key_End, Qt::ControlModifier);
    QFont bigger = monoFont();
    bigger.setPointSize(18);
    // Larger cells mean fewer columns and rows and, when wrapping to the window, more lines. The
    // view has to be worked out again to keep the caret in sight.
    QVERIFY(e.ed.SetFixedFont(bigger));
    e.ed.viewport()->repaint();
    if (wordWrap && wrapToWindow)
        QCOMPARE(e.ed.buffer()->wrapColumn(), e.ed.VisibleColumns() - 1);
    // Compared with the present number of lines, not with the earlier one, because text was typed
    // and the wrapping has changed since.
    QCOMPARE(e.ed.CaretLine(), e.ed.LineTotal());
    QVERIFY(e.ed.CaretLine() >= e.ed.FirstVisibleLine());
    QVERIFY(e.ed.CaretLine() < e.ed.FirstVisibleLine() + e.ed.VisibleRows());
    QVERIFY(!e.ed.caretRect().isNull());
    QVERIFY(e.ed.caretRect().right() <= e.ed.viewport()->width());
}

// Creates the QApplication that widgets need and then runs the test class. The moc output is
// included after it because the class with Q_OBJECT is defined in a source file.
QTEST_MAIN(TextViewTest)
#include "tst_textview.moc"
