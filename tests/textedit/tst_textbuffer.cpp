// The editor control's text model: displayed lines, conversions, edits, undo, markers,
// search and replace, and the errors the editor window relies on.

#include "platform/textedit/textbuffer.h"

#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTest>

namespace {

// Displayed lines of a buffer, each as its raw text.
QStringList rawLines(const TextBuffer &b)
{
    QStringList out;
    for (qint64 i = 0; i < b.lineCount(); ++i)
        out << b.lineRawText(i);
    return out;
}

// Display columns of p[i] at column col, for the characters the tests use: CJK ideographs,
// kana, fullwidth forms and the emoji block take two, combining diacritics none.
int refColumns(const QString &p, qsizetype i, int col)
{
    const char16_t u = p[i].unicode();
    // A tab reaches to the next multiple of 8, so its width depends on where it stands: 5 columns
    // at column 3, a full 8 at column 8.
    if (u == u'\t')
        return 8 - col % 8;
    // The width of a pair is counted on its first half, so the second half adds nothing. A lone
    // second half falls through to the one column at the end.
    if (QChar::isLowSurrogate(u) && i > 0 && p[i - 1].isHighSurrogate())
        return 0;
    if (QChar::isHighSurrogate(u) && i + 1 < p.size() && p[i + 1].isLowSurrogate()) {
        const char32_t cp = QChar::surrogateToUcs4(u, p[i + 1].unicode());
        return cp >= 0x1F600 && cp <= 0x1F64F ? 2 : 1;
    }
    if (u >= 0x300 && u <= 0x36F)
        return 0;
    if ((u >= 0x4E00 && u <= 0x9FFF) || (u >= 0x3041 && u <= 0x3096) || (u >= 0xFF01 && u <= 0xFF60))
        return 2;
    return 1;
}

// A straightforward wrap of one paragraph by the rule the buffer documents.
QStringList referenceWrap(const QString &p, int column)
{
    // Each round of the outer loop makes one displayed line starting at s. It takes characters
    // while they fit, remembers the last blank among them, and then chooses where the line ends.
    // The lines put together give the paragraph back unchanged, since blanks stay at the end of
    // their line.
    QStringList out;
    qsizetype s = 0;
    const qsizetype n = p.size();
    for (;;) {
        int col = 0;
        qsizetype i = s, lastBlank = -1;
        while (i < n) {
            const int w = refColumns(p, i, col);
            // A combining mark has width 0, so it still fits on a line that is already full and
            // stays with its letter.
            if (col + w > column)
                break;
            col += w;
            if (p[i] == u' ' || p[i] == u'\t')
                lastBlank = i;
            ++i;
        }
        // The rest fits. An empty paragraph also ends here and gives one empty line.
        if (i >= n) {
            out << p.mid(s);
            return out;
        }
        // The end is chosen in this order. A blank that does not fit hangs on the line:
        // "0123456789 x" at 10 ends behind the blank, at 11. Otherwise the line ends behind its
        // last blank: "aaa bbb ccc ddd" stops at offset 10, the blank is at 7, so the end is 8. A
        // word without a blank is cut where it stops fitting.
        qsizetype end;
        if (p[i] == u' ' || p[i] == u'\t')
            end = i + 1;
        else if (lastBlank >= 0)
            end = lastBlank + 1;
        else if (i > s)
            end = i - s > 1 && p[i - 1].isHighSurrogate() && p[i].isLowSurrogate() ? i - 1 : i;
        else {
            // Not even one character fits: it goes alone, with its marks.
            end = s + 1;
            // Both halves of a pair stay on one line, even though the pair is wider than the
            // column.
            if (end < n && p[s].isHighSurrogate() && p[end].isLowSurrogate())
                ++end;
            while (end < n && p[end] != u'\t' && refColumns(p, end, 0) == 0)
                ++end;
        }
        out << p.mid(s, end - s);
        // Without this return a paragraph that ends with a hanging blank would get an extra empty
        // line.
        if (end >= n)
            return out;
        s = end;
    }
}

// Splitting keeps empty parts, so "\n\nabc" gives three paragraphs, and a text that ends with a
// break gets a last empty one. With wrap off a paragraph is one line, whatever its length.
QStringList referenceLines(const QString &text, bool wrap, int column)
{
    QStringList out;
    for (const QString &p : text.split(u'\n')) {
        if (wrap)
            out << referenceWrap(p, column);
        else
            out << p;
    }
    return out;
}

// Display columns of a displayed line's first upTo units (all when -1), tabs counted from
// its start.
int referenceWidth(const QString &line, qsizetype upTo = -1)
{
    // The running column is handed on to refColumns because a tab's width depends on it; adding up
    // widths taken at column 0 would be wrong behind a tab.
    int col = 0;
    const qsizetype n = upTo < 0 ? line.size() : upTo;
    for (qsizetype i = 0; i < n; ++i)
        col += refColumns(line, i, col);
    return col;
}

// Where each displayed line starts, in text offsets.
QList<qint64> referenceStarts(const QString &text, bool wrap, int column)
{
    QList<qint64> starts;
    qint64 off = 0;
    for (const QString &p : text.split(u'\n')) {
        const QStringList lines = wrap ? referenceWrap(p, column) : QStringList{p};
        for (const QString &l : lines) {
            starts << off;
            off += l.size();
        }
        // The line break takes one offset but belongs to no displayed line. For "ab\ncd" the
        // starts are 0 and 3.
        ++off;
    }
    return starts;
}

} // namespace

// The tests compare the buffer with fixed rows or with the reference functions above, which work
// on plain strings and share no code with TextBuffer. A slot whose name ends in _data supplies the
// rows for the slot of the same name. Calls that begin with a capital, such as LineText and
// SetCaret, count lines and columns from 1; lineRawText, lineAt and columnOf count from 0.
class TestTextBuffer : public QObject {
    Q_OBJECT
private slots:
    void lineTextExpandsTabs_data();
    void lineTextExpandsTabs();
    void lineTextIsCutAt255();
    void wrapAtColumn10_data();
    void wrapAtColumn10();
    void lineParagraphConversion();
    void columnsAndCaretWithTabs();
    void indexFollowsEdits();
    void longParagraphsFollowEdits_data();
    void wideAndCombiningColumns_data();
    void wideAndCombiningColumns();
    void pairsFormedInALongLine();
    void longParagraphsFollowEdits();
    void bigInsertAndDeleteAcrossBlocks();
    void positionsFollowAnEdit_data();
    void positionsFollowAnEdit();
    void markersFollowEdits();
    void undoRedo_data();
    void undoRedo();
    void undoRestoresCaret();
    void deletingAHugeTextCanBeUndone();
    void modifiedTransitions();
    void signalsOnEdit();
    void search_data();
    void search();
    void wholeWords_data();
    void wholeWords();
    void searchTextSelectsMatch();
    void replaceText_data();
    void replaceText();
    void replaceAllOfAByAaEnds();
    void replaceAllIsOneUndoStep();
    void textSizeFollowsEdits();
    void invalidIndexesThrow();
    void selectionBounds();
    void clipboardSizeLimit();
    void lineBreaksInInsertedText();
};

// ---------------------------------------------------------------------------------------

void TestTextBuffer::lineTextExpandsTabs_data()
{
    QTest::addColumn<QString>("paragraph");
    QTest::addColumn<QString>("shown");

    QTest::newRow("no tab") << "abc" << "abc";
    QTest::newRow("tab at start") << "\tx" << "        x";
    QTest::newRow("tab after one char") << "a\tb" << "a       b";
    // Seven characters leave the tab a single column, while the eight of the next row give it a
    // full stop of eight.
    QTest::newRow("tab after seven") << "1234567\tb" << "1234567 b";
    QTest::newRow("tab after eight") << "12345678\tb" << "12345678        b";
    QTest::newRow("two tabs") << "\t\t|" << QString(16, u' ') + u'|';
    QTest::newRow("only a tab") << "\t" << QString(8, u' ');
    QTest::newRow("empty") << "" << "";
}

void TestTextBuffer::lineTextExpandsTabs()
{
    QFETCH(QString, paragraph);
    QFETCH(QString, shown);
    TextBuffer b;
    b.setText(paragraph);
    QCOMPARE(b.LineTotal(), 1);
    // LineText shows the tab as blanks, and LineLength counts that expanded text rather than the
    // stored characters.
    QCOMPARE(b.LineText(1), shown);
    QCOMPARE(b.LineLength(1), shown.size());
}

void TestTextBuffer::lineTextIsCutAt255()
{
    TextBuffer b;
    // The tab starts at column 300, and 300 % 8 is 4, so it adds four columns and the length is
    // 304.
    b.setText(QString(300, u'x') + u'\t');
    QCOMPARE(b.LineText(1), QString(255, u'x'));
    // The length is the whole displayed line (tab to column 304).
    QCOMPARE(b.LineLength(1), 304);
    // Tabs inside the first 255 columns are expanded as far as they reach.
    b.setText(QStringLiteral("ab\t") + QString(250, u'y') + QStringLiteral("\tz"));
    // "ab" and its tab fill 8 columns, which leaves room for 247 of the 250 letters before the cut
    // at 255.
    QCOMPARE(b.LineText(1), QStringLiteral("ab      ") + QString(247, u'y'));
    b.setText(QString(40, u'\t') + u'x');
    // Forty tabs stand for 320 blanks, so the cut falls inside the expansion of a tab and not
    // between two characters.
    QCOMPARE(b.LineText(1), QString(255, u' '));
}

void TestTextBuffer::wrapAtColumn10_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("lines");

    QTest::newRow("fits") << "short" << QStringList{"short"};
    QTest::newRow("exactly ten") << "0123456789" << QStringList{"0123456789"};
    QTest::newRow("break at blank") << "aaa bbb ccc ddd" << QStringList{"aaa bbb ", "ccc ddd"};
    QTest::newRow("blank just past the column hangs")
        << "0123456789 x" << QStringList{"0123456789 ", "x"};
    QTest::newRow("word longer than the column")
        << "abcdefghijklmnopqrstuvwxy" << QStringList{"abcdefghij", "klmnopqrst", "uvwxy"};
    // The blank behind "one" is the last break in the first ten columns, so the long word starts
    // on a new line. There it has no blank to break at and is cut after ten characters; its rest
    // shares a line with "end", again exactly ten.
    QTest::newRow("long word after a short one")
        << "one verylongwordhere end" << QStringList{"one ", "verylongwo", "rdhere end"};
    // The tab ends at column 8 and "bc" fills the line to 10, so "d" does not fit. The tab counts
    // as a blank, and the line breaks behind it.
    QTest::newRow("tab counts to its stop") << "a\tbcdefghij" << QStringList{"a\t", "bcdefghij"};
    QTest::newRow("paragraphs wrap separately")
        << "aaaa bbbb cccc\nx\nyyyyyyyyyyyy"
        << QStringList{"aaaa bbbb ", "cccc", "x", "yyyyyyyyyy", "yy"};
    QTest::newRow("empty paragraphs") << "\n\nabc" << QStringList{"", "", "abc"};
}

void TestTextBuffer::wrapAtColumn10()
{
    QFETCH(QString, text);
    QFETCH(QStringList, lines);
    TextBuffer b;
    b.setWrapColumn(10);
    b.setWordWrap(true);
    b.setText(text);
    QCOMPARE(rawLines(b), lines);
    QCOMPARE(b.LineTotal(), lines.size());

    // Switching wrap off and on again re-wraps the same way.
    b.setWordWrap(false);
    // With wrap off there is one line for each paragraph, which is one more than the number of
    // breaks.
    QCOMPARE(b.LineTotal(), text.count(u'\n') + 1);
    b.setWordWrap(true);
    QCOMPARE(rawLines(b), lines);
}

void TestTextBuffer::lineParagraphConversion()
{
    TextBuffer b;
    b.setWrapColumn(10);
    b.setWordWrap(true);
    // Paragraph 1: three lines; paragraph 2: one; paragraph 3: a word longer than 10.
    b.setText(QStringLiteral("aaa bbb ccc ddd eee\nshort\nabcdefghijklmnopqrstuvwxy"));
    QCOMPARE(rawLines(b), (QStringList{"aaa bbb ", "ccc ddd ", "eee", "short", "abcdefghij", "klmnopqrst", "uvwxy"}));

    // Indexed by line - 1, as the lines of these calls start at 1.
    const qint64 paragraphOfLine[] = {1, 1, 1, 2, 3, 3, 3};
    for (qint64 line = 1; line <= 7; ++line)
        QCOMPARE(b.LineToParagraph(line), paragraphOfLine[line - 1]);

    QCOMPARE(b.ParagraphToLine(1), 1);
    QCOMPARE(b.ParagraphToLine(2), 4);
    QCOMPARE(b.ParagraphToLine(3), 5);

    // With a column: the line that holds that character of the paragraph.
    int column = 12; // 'k'
    QCOMPARE(b.ParagraphToLine(3, &column), 6);
    QCOMPARE(column, 2);
    column = 25; // 'y', the last character
    QCOMPARE(b.ParagraphToLine(3, &column), 7);
    QCOMPARE(column, 5);
    column = 9; // 'c' of "ccc", first character of line 2
    QCOMPARE(b.ParagraphToLine(1, &column), 2);
    QCOMPARE(column, 1);

    // And back: line 6, column 3 is character 13 of paragraph 3.
    column = 3;
    QCOMPARE(b.LineToParagraph(6, &column), 3);
    QCOMPARE(column, 13);
}

void TestTextBuffer::columnsAndCaretWithTabs()
{
    TextBuffer b;
    b.setText(QStringLiteral("a\tb\nxyz"));
    // "a" is column 1, the tab covers columns 2 to 8, and "b" stands at 9. A column inside the tab
    // therefore leads to offset 1 and is reported as 2, the tab's first column.
    b.SetCaret(1, 9); // the 'b' after the tab
    QCOMPARE(b.caret(), 2);
    QCOMPARE(b.CaretColumn(), 9);
    b.SetCaret(1, 5); // inside the tab's blanks: the tab itself
    QCOMPARE(b.caret(), 1);
    QCOMPARE(b.CaretColumn(), 2);
    // A column past the end is no error: the caret goes to offset 3, one column behind "b".
    b.SetCaret(1, 500); // past the end: the end of the line
    QCOMPARE(b.caret(), 3);
    QCOMPARE(b.CaretColumn(), 10);
    b.SetCaret(2, 2);
    QCOMPARE(b.CaretLine(), 2);
    QCOMPARE(b.CaretColumn(), 2);
    QCOMPARE(b.caret(), 5);
}

// Random edits over a text that spans many blocks; after each, the displayed lines must
// be what wrapping the whole text from scratch gives.
void TestTextBuffer::indexFollowsEdits()
{
    // The fixed seed gives the same edits on each run, so a step number from a failure can be
    // reproduced.
    QRandomGenerator rng(20240601);
    const QStringList words{"a", "bb", "ccc", "dddd", "eeeee", "\t", "ffffffffffffffffff", " ", "gg hh"};
    auto randomText = [&](int maxWords, bool breaks) {
        QString s;
        const int n = rng.bounded(maxWords + 1);
        for (int k = 0; k < n; ++k) {
            s += words[rng.bounded(int(words.size()))];
            if (breaks && rng.bounded(4) == 0)
                s += u'\n';
            else if (rng.bounded(2))
                s += u' ';
        }
        return s;
    };
    QString model;
    for (int p = 0; p < 1500; ++p)
        model += randomText(12, false) + u'\n';

    TextBuffer b;
    b.setWrapColumn(10);
    b.setWordWrap(true);
    b.setText(model);

    auto check = [&](int step) {
        // The text is compared first, because the expected lines are computed from the model and
        // mean nothing for the buffer if the two texts differ.
        QCOMPARE(b.text(), model);
        const QStringList expected = referenceLines(model, b.wordWrap(), b.wrapColumn());
        QCOMPARE(b.lineCount(), expected.size());
        QCOMPARE(b.paragraphCount(), model.count(u'\n') + 1);
        // Spot checks in both directions; the whole list every few steps.
        for (int k = 0; k < 20; ++k) {
            const qint64 line = rng.bounded(int(expected.size()));
            QVERIFY2(b.lineRawText(line) == expected[line], qPrintable(QString::number(step)));
            // lineStart and lineAt must undo each other. The start of a wrapped line is also the
            // end of the line before it, and it has to count as the later one.
            QCOMPARE(b.lineAt(b.lineStart(line)), line);
        }
        if (step % 25 == 0)
            QCOMPARE(rawLines(b), expected);
    };
    check(0);
    for (int step = 1; step <= 300; ++step) {
        const qint64 len = model.size();
        const int kind = rng.bounded(10);
        // Half of the steps insert, with kind 0 adding up to 400 words, and four in ten remove,
        // with kind 5 taking up to 2999 characters. The rest switch the wrap or set a column from
        // 5 to 24. An insertion or a removal may turn out empty, and the call must still return
        // true.
        if (kind < 5) {
            const qint64 at = rng.bounded(int(len + 1));
            const QString t = randomText(kind == 0 ? 400 : 6, true);
            QVERIFY(b.insertText(at, t));
            model.insert(at, t);
        } else if (kind < 9) {
            const qint64 from = rng.bounded(int(len + 1));
            // The end is held to the text's length, as the model and the buffer must remove the
            // same range.
            const qint64 to = std::min<qint64>(len, from + rng.bounded(kind == 5 ? 3000 : 30));
            QVERIFY(b.removeText(from, to));
            model.remove(from, to - from);
        } else if (rng.bounded(2)) {
            b.setWordWrap(!b.wordWrap());
        } else {
            b.setWrapColumn(5 + rng.bounded(20));
        }
        check(step);
        // A failed QCOMPARE inside the lambda returns from the lambda alone, so the loop has to
        // ask for itself whether to stop.
        if (QTest::currentTestFailed())
            return;
    }
    // Undo everything back to the start.
    while (b.canUndo())
        QVERIFY(b.undo());
    // The model still holds the text of the last step, so the lines are counted against the
    // buffer's own text after the undos, with the wrap settings it has now.
    QCOMPARE(b.lineCount(), referenceLines(b.text(), b.wordWrap(), b.wrapColumn()).size());
}

// Display columns follow the characters' widths (wide two, combining marks none, a pair
// one character) in columns, wrap and the widest line; the 1-based figures keep counting
// characters of the tab-expanded line.
void TestTextBuffer::wideAndCombiningColumns_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("wrapAt"); // 0: no wrap
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<int>("offset");
    QTest::addColumn<int>("column");      // columnOf(offset)
    QTest::addColumn<int>("caretColumn"); // CaretColumn() with the caret at offset
    QTest::addColumn<int>("widest");

    const QString kanji = QStringLiteral("\u6F22\u5B57"); // two wide characters
    // Offset 2 stands behind two wide characters: that is display column 4, but caret column 3,
    // since CaretColumn counts characters from 1. With the "x" the line is 5 columns wide.
    QTest::newRow("wide") << kanji + u'x' << 0 << QStringList{kanji + u'x'} << 2 << 4 << 3 << 5;
    QTest::newRow("fullwidth") << QStringLiteral("\uFF21\uFF22") << 0 << QStringList{QStringLiteral("\uFF21\uFF22")}
                               << 1 << 2 << 2 << 4;
    // The mark takes no display column but does count as a character, so the "x" is at column 1
    // and at caret column 3.
    QTest::newRow("combining mark") << QStringLiteral("e\u0301x") << 0 << QStringList{QStringLiteral("e\u0301x")} << 2
                                    << 1 << 3 << 2;
    QTest::newRow("emoji pair") << QStringLiteral("\U0001F600a") << 0 << QStringList{QStringLiteral("\U0001F600a")}
                                << 2 << 2 << 3 << 3;
    // The tab is expanded separately in each count. On display it runs from column 2 to 8; counted
    // in characters, one character and seven blanks precede the "x", which gives 9.
    QTest::newRow("tab after wide") << QStringLiteral("\u6F22\tx") << 0 << QStringList{QStringLiteral("\u6F22\tx")}
                                    << 2 << 8 << 9 << 9;
    // Two characters take 4 of the 5 columns, and a third would reach 6, so one column stays free
    // and the widest line is 4.
    QTest::newRow("wide wrapped") << kanji + kanji + QStringLiteral("\u6F22") << 5
                                  << QStringList{kanji, kanji, QStringLiteral("\u6F22")} << 3 << 2 << 2 << 4;
    QTest::newRow("wide wrapped at a blank") << kanji + u' ' + kanji << 5
                                             << QStringList{kanji + u' ', kanji} << 4 << 2 << 2 << 5;
    QTest::newRow("marks stay with their letter")
        << QStringLiteral("e\u0301e\u0301e\u0301") << 2
        << QStringList{QStringLiteral("e\u0301e\u0301"), QStringLiteral("e\u0301")} << 4 << 0 << 1 << 2;
    // A wide character does not fit into one column but still needs a line, so the widest line is
    // 2 although the wrap column is 1.
    QTest::newRow("wide at column 1") << kanji << 1 << QStringList{QStringLiteral("\u6F22"), QStringLiteral("\u5B57")}
                                      << 1 << 0 << 1 << 2;
    QTest::newRow("pair at column 1") << QStringLiteral("\U0001F600\U0001F600") << 1
                                      << QStringList{QStringLiteral("\U0001F600"), QStringLiteral("\U0001F600")} << 2
                                      << 0 << 1 << 2;
}

void TestTextBuffer::wideAndCombiningColumns()
{
    QFETCH(QString, text);
    QFETCH(int, wrapAt);
    QFETCH(QStringList, lines);
    QFETCH(int, offset);
    QFETCH(int, column);
    QFETCH(int, caretColumn);
    QFETCH(int, widest);
    // Once short, once inside a long paragraph (its column index and kept lines).
    for (const bool longText : {false, true}) {
        TextBuffer b;
        if (wrapAt > 0) {
            b.setWrapColumn(wrapAt);
            b.setWordWrap(true);
        }
        // 20000 is a multiple of 8 and of the wrap columns used in the rows. The tab stops behind
        // the filler therefore fall as in the short text, and with wrap on the text starts on a
        // line of its own.
        const QString filler = longText ? QString(20000, u'-') : QString();
        b.setText(filler + text);
        QStringList shown = rawLines(b);
        if (longText) {
            shown = shown.mid(shown.size() - lines.size());
            // With wrap off the filler shares the line with the text, so everything up to its last
            // hyphen is cut away. Where the line has no hyphen, lastIndexOf gives -1 and nothing
            // is removed.
            shown.first().remove(0, shown.first().lastIndexOf(u'-') + 1);
        }
        QCOMPARE(shown, lines);
        const qint64 off = filler.size() + offset;
        // The column where the text begins is taken off, so the row's figures hold with the filler
        // as well as without it.
        const int base = b.columnOf(filler.size());
        QCOMPARE(b.columnOf(off) - base, column);
        QCOMPARE(b.offsetAt(b.lineAt(off), base + column), off);
        b.setCaret(filler.size());
        // CaretColumn starts at 1, so one less is the number of characters in front of the text on
        // its line.
        const int charBase = b.CaretColumn() - 1;
        b.setCaret(off);
        QCOMPARE(b.CaretColumn() - charBase, caretColumn);
        // Behind the filler the widest line would be that of the hyphens, so the row's width holds
        // for the short text alone.
        if (!longText) {
            QCOMPARE(b.maxLineWidth(), widest);
            // The 1-based calls go back from the character column.
            b.SetCaret(b.CaretLine(), caretColumn);
            QCOMPARE(b.caret(), off);
        }
        // An edit in front keeps the columns behind it.
        QVERIFY(b.insertText(filler.size(), QStringLiteral("\u6F22")));
        // The new character moves what follows by one offset and two columns. A tab could absorb
        // the shift, and a wrapped line could break elsewhere, so those rows are left out.
        if (wrapAt == 0 && !text.contains(u'\t'))
            QCOMPARE(b.columnOf(off + 1) - base, column + 2);
    }
}

// A long unwrapped line of lone first halves of pairs gets their second halves one by one:
// each pair formed turns two one-column units into one wide character, wherever it is.
void TestTextBuffer::pairsFormedInALongLine()
{
    const QString model(20000, QChar(0xD83D)); // first halves of U+1F600
    TextBuffer b;
    b.setText(model);
    const int units = int(model.size());
    // A first half without its partner is shown as one column, so at the start columns and units
    // agree.
    QCOMPARE(b.columnOf(units), units);
    int pairs = 0;
    for (qsizetype i = model.size() - 1; i >= 0; --i) {
        // Right to left, so that the offsets in front stay put.
        QVERIFY(b.insertText(i + 1, QString(QChar(0xDE00))));
        ++pairs;
        // The first pair leaves 19999 single units and one wide character, 20001 columns in all.
        // At the end 20000 pairs take 40000.
        QCOMPARE(b.columnOf(b.length()), units + pairs); // each pair: 2 columns for 2 units
        QCOMPARE(b.maxLineWidth(), units + pairs);
    }
}

// Small edits in paragraphs of thousands of characters, typed the way the view does it
// (caret placed, line and column asked after each edit): the displayed lines, the widest
// line and the columns must be what a wrap of the whole text from scratch gives.
void TestTextBuffer::longParagraphsFollowEdits_data()
{
    QTest::addColumn<bool>("wrap");
    QTest::addColumn<int>("column");
    QTest::newRow("wrap at 10") << true << 10;
    // At column 1 nearly each character becomes a line of its own, so a small edit changes the
    // number of lines and moves all the starts behind it.
    QTest::newRow("wrap at 1") << true << 1;
    QTest::newRow("wrap at 79") << true << 79;
    QTest::newRow("wrap off") << false << 79;
}

void TestTextBuffer::longParagraphsFollowEdits()
{
    QFETCH(bool, wrap);
    QFETCH(int, column);
    // The row's settings go into the seed, so the rows run through different texts and edits, yet
    // the same ones each time.
    QRandomGenerator rng(quint32(4711 + column * 2 + wrap));
    const QStringList words{"a",  "bb", "ccc", "dddd", "\t", "ffffffffffffffffffffff", " ", "  ", "g\th",
                            QStringLiteral("\U0001F600"), QStringLiteral("\u6F22\u5B57"), QStringLiteral("e\u0301"),
                            QStringLiteral("\uFF21")};
    auto randomRun = [&](int n) {
        QString s;
        for (int k = 0; k < n; ++k) {
            s += words[rng.bounded(int(words.size()))];
            if (rng.bounded(2))
                s += u' ';
        }
        return s;
    };
    // Three long paragraphs with a short one between them, so edits also happen next to paragraphs
    // that must stay as they are.
    const QString original = randomRun(1500) + QStringLiteral("\nshort line\n") + randomRun(3000) + u'\n'
                             + randomRun(1200);
    QString model = original;
    TextBuffer b;
    b.setWrapColumn(column);
    b.setWordWrap(wrap);
    b.setText(model);

    auto check = [&](int step) {
        const QString where = QStringLiteral("step %1").arg(step);
        QVERIFY2(b.text() == model, qPrintable(where));
        const QStringList lines = referenceLines(model, wrap, column);
        const QList<qint64> starts = referenceStarts(model, wrap, column);
        QVERIFY2(b.lineCount() == lines.size(), qPrintable(where));
        QVERIFY2(rawLines(b) == lines, qPrintable(where));
        int widest = 0;
        for (const QString &l : lines)
            widest = std::max(widest, referenceWidth(l));
        QVERIFY2(b.maxLineWidth() == widest, qPrintable(where));
        for (int k = 0; k < 8; ++k) {
            const qint64 off = rng.bounded(int(model.size() + 1));
            // The line of an offset is the last one that starts at or before it. With starts 0 and
            // 3, offset 3 finds no greater start, so the result is 2 - 1 = 1. An offset where a
            // line wraps thus belongs to the later line.
            const qint64 line = std::upper_bound(starts.begin(), starts.end(), off) - starts.begin() - 1;
            const qint64 lineEnd = line + 1 < starts.size() ? starts[line + 1] : model.size();
            // The piece may include the paragraph's line break, but the width is taken up to off
            // alone, and off is never behind the break within the same line.
            const int col = referenceWidth(model.mid(starts[line], lineEnd - starts[line]), off - starts[line]);
            QVERIFY2(b.lineAt(off) == line, qPrintable(where));
            QVERIFY2(b.columnOf(off) == col, qPrintable(where));
            // Such an offset has the same column as another one, so offsetAt could not lead back
            // to it.
            if (off > 0 && off < model.size() && refColumns(model, off, 0) == 0)
                continue; // inside a pair or on a mark: the caret never stands there
            QVERIFY2(b.offsetAt(line, col) == off, qPrintable(where));
        }
    };
    check(0);
    const QStringList typed{"x", " ", "\t", "yz", QStringLiteral("\U0001F600"), QStringLiteral("\u6F22"),
                            QStringLiteral("\u0301")};
    for (int step = 1; step <= 150; ++step) {
        // A burst of edits in one paragraph, as the view makes them, before the check
        // looks at the rest of the text.
        const qint64 pick = rng.bounded(int(model.size() + 1));
        const int burst = 1 + rng.bounded(8);
        for (int e = 0; e < burst; ++e) {
            // Looks for the paragraph around pick afresh for each edit, since the earlier edits of
            // the burst moved its end. In the first paragraph no break is found, and -1 + 1 gives
            // 0.
            const qint64 ps = model.lastIndexOf(u'\n', std::max<qint64>(pick, 1) - 1) + 1;
            qint64 pe = model.indexOf(u'\n', ps);
            if (pe < 0)
                pe = model.size();
            const qint64 at = ps + rng.bounded(int(pe - ps + 1));
            const int kind = rng.bounded(10);
            if (kind < 6) {
                // The text may land between the halves of a pair or in front of a mark. The model
                // takes the same insertion, so the reference also shows what the split does to the
                // widths.
                const QString t = typed[rng.bounded(int(typed.size()))];
                b.setCaret(at);
                QVERIFY(b.replaceSelection(t, TextBuffer::EditKind::Typing));
                model.insert(at, t);
            } else if (kind < 9) {
                // Held to the paragraph's end, so a deletion never joins two paragraphs. At the
                // very end of the paragraph the range is empty.
                const qint64 to = std::min<qint64>(pe, at + 1 + rng.bounded(4));
                QVERIFY(b.removeText(at, to, TextBuffer::EditKind::Typing));
                model.remove(at, to - at);
            } else {
                const qint64 to = std::min<qint64>(pe, at + rng.bounded(200));
                const QString t = randomRun(rng.bounded(30));
                // Up to 199 characters are replaced by up to 29 words in one call, as against the
                // few characters of the typed edits.
                QVERIFY(b.replaceRange(at, to, t));
                model.replace(at, to - at, t);
            }
            // The answers are not used. Asking after each edit makes the buffer work out positions
            // in the middle of a burst and not just once at its end.
            b.columnOf(b.caret());
            b.lineStart(b.lineAt(b.caret()));
        }
        check(step);
        if (QTest::currentTestFailed())
            return;
    }
    while (b.canUndo())
        QVERIFY(b.undo());
    // All edits are undone, so the text, the lines and the widths must be those of the original.
    // The step -1 marks this check in a failure message.
    model = original;
    check(-1);
}

void TestTextBuffer::bigInsertAndDeleteAcrossBlocks()
{
    TextBuffer b;
    QString big;
    for (int i = 0; i < 5000; ++i)
        big += QStringLiteral("line %1\n").arg(i);
    b.setText(QStringLiteral("head\ntail"));
    // Offset 5 is the start of "tail". The inserted text ends with a break, so "tail" stays a
    // paragraph of its own, and 5000 new paragraphs join the two.
    QVERIFY(b.insertText(5, big));
    QCOMPARE(b.paragraphCount(), 5002);
    QCOMPARE(b.paragraphText(0), QStringLiteral("head"));
    QCOMPARE(b.paragraphText(1), QStringLiteral("line 0"));
    QCOMPARE(b.paragraphText(5000), QStringLiteral("line 4999"));
    QCOMPARE(b.paragraphText(5001), QStringLiteral("tail"));
    QCOMPARE(b.paragraphAt(b.paragraphStart(3000)), 3000);
    // Delete most of it in one go, across many blocks.
    QVERIFY(b.removeText(b.paragraphStart(2), b.paragraphStart(4999)));
    QCOMPARE(b.text(), QStringLiteral("head\nline 0\nline 4998\nline 4999\ntail"));
    QCOMPARE(b.lineCount(), 5);
}

// Where the caret and a marker standing at pos end after replaceRange(from, to, text).
void TestTextBuffer::positionsFollowAnEdit_data()
{
    // The rule behind the rows: a position before from stays, one from from to to inclusive goes
    // behind the new text, and a later one shifts by the difference in length. Replacing 3..5 by
    // three characters sends 4 to 3 + 3 = 6 and 7 to 7 + 1 = 8.
    QTest::addColumn<int>("pos");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("expected");

    // On "abcdefgh".
    QTest::newRow("insert: before") << 1 << 3 << 3 << "XY" << 1;
    // A position exactly at the insertion point is pushed along, which is what makes the caret
    // move on while typing.
    QTest::newRow("insert: at the point") << 3 << 3 << 3 << "XY" << 5;
    QTest::newRow("insert: after") << 6 << 3 << 3 << "XY" << 8;
    QTest::newRow("remove: before") << 1 << 3 << 5 << "" << 1;
    QTest::newRow("remove: at the start") << 3 << 3 << 5 << "" << 3;
    QTest::newRow("remove: inside") << 4 << 3 << 5 << "" << 3;
    QTest::newRow("remove: at the end") << 5 << 3 << 5 << "" << 3;
    QTest::newRow("remove: after") << 7 << 3 << 5 << "" << 5;
    QTest::newRow("replace: before") << 2 << 3 << 5 << "XYZ" << 2;
    QTest::newRow("replace: at the start") << 3 << 3 << 5 << "XYZ" << 6;
    QTest::newRow("replace: inside") << 4 << 3 << 5 << "XYZ" << 6;
    QTest::newRow("replace: at the end") << 5 << 3 << 5 << "XYZ" << 6;
    QTest::newRow("replace: after") << 7 << 3 << 5 << "XYZ" << 8;
    QTest::newRow("overwrite one") << 3 << 3 << 4 << "X" << 4;
}

void TestTextBuffer::positionsFollowAnEdit()
{
    QFETCH(int, pos);
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(QString, text);
    QFETCH(int, expected);

    TextBuffer b;
    b.setText(QStringLiteral("abcdefgh"));
    // Marker and caret start at the same offset, so both can be held to the same expected value.
    // The anchor goes with the caret, and no selection is left behind.
    b.setMarker(4, pos);
    b.setCaret(pos);
    QVERIFY(b.replaceRange(from, to, text));
    QCOMPARE(b.caret(), expected);
    QCOMPARE(b.anchor(), expected);
    QCOMPARE(b.markerOffset(4), expected);
}

void TestTextBuffer::markersFollowEdits()
{
    TextBuffer b;
    b.setText(QStringLiteral("one\ntwo\nthree\nfour\nfive"));
    b.SetCaret(4, 3); // "fo|ur"
    b.SetTextMarker(1);
    b.SetCaret(2, 1);
    b.SetTextMarker(2);
    b.SetCaret(5, 4);
    b.SetTextMarker(9);

    // Three lines inserted above the first marker.
    b.SetCaret(1, 1);
    b.InsertAtCaret(QStringLiteral("new1\nnew2\nnew3\n"));
    QVERIFY(b.GotoTextMarker(1));
    QCOMPARE(b.CaretLine(), 7);
    QCOMPARE(b.CaretColumn(), 3);
    QVERIFY(b.GotoTextMarker(2));
    QCOMPARE(b.CaretLine(), 5);
    QCOMPARE(b.CaretColumn(), 1);

    // Text typed after a marker on its line leaves it where it is.
    b.SetCaret(7, 5);
    b.InsertAtCaret(QStringLiteral("!!"));
    QVERIFY(b.GotoTextMarker(1));
    QCOMPARE(b.CaretColumn(), 3);

    // A deleted range that holds a marker leaves it at the range's start.
    b.SetSelectionBounds(7, 2, 8, 2);
    QVERIFY(b.deleteSelection());
    QVERIFY(b.GotoTextMarker(1));
    QCOMPARE(b.CaretLine(), 7);
    QCOMPARE(b.CaretColumn(), 2);
    QVERIFY(b.GotoTextMarker(9)); // was behind the deletion on the same lines
    QCOMPARE(b.CaretLine(), 7);

    // Unset markers and numbers outside 0..9 do nothing.
    b.SetCaret(1, 1);
    QVERIFY(!b.GotoTextMarker(3));
    QVERIFY(!b.GotoTextMarker(10));
    QCOMPARE(b.caret(), 0);
    // A marker set at offset 0 is a real position and must not be taken for an unset one.
    b.SetTextMarker(0);
    QCOMPARE(b.markerOffset(0), 0);
}

// Scripts of edits: "t:x" types x at the caret, "o:x" types x over the characters at the
// caret, "k:n" sets the caret, "b" Backspace, "e" Enter, "p:x" pastes x (not typing),
// "u" undo, "r" redo, "m" a caret move that ends the typing run.
void TestTextBuffer::undoRedo_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<QStringList>("script");
    QTest::addColumn<QString>("result");
    QTest::addColumn<bool>("canUndo");
    QTest::addColumn<bool>("canRedo");

    QTest::newRow("typing run is one step")
        << "" << QStringList{"t:h", "t:e", "t:l", "t:l", "t:o", "u"} << "" << false << true;
    QTest::newRow("redo brings the run back")
        << "" << QStringList{"t:a", "t:b", "u", "r"} << "ab" << true << false;
    QTest::newRow("enter ends a run")
        << "" << QStringList{"t:a", "t:b", "e", "t:c", "u"} << "ab\n" << true << true;
    // After the "c" and the break are undone, the run "ab" is still one step that can be undone.
    QTest::newRow("enter is its own step")
        << "" << QStringList{"t:a", "t:b", "e", "t:c", "u", "u"} << "ab" << true << true;
    QTest::newRow("a caret move ends a run")
        << "xy" << QStringList{"k:2", "t:1", "m", "t:2", "u"} << "xy1" << true << true;
    // Three Backspaces in a row are undone together, just as typed letters are.
    QTest::newRow("backspaces merge")
        << "abcdef" << QStringList{"k:6", "b", "b", "b", "u"} << "abcdef" << false << true;
    QTest::newRow("overwriting run is one step")
        << "abcdef" << QStringList{"k:1", "o:X", "o:Y", "o:Z", "u"} << "abcdef" << false << true;
    QTest::newRow("overwriting run redone")
        << "abcdef" << QStringList{"k:1", "o:X", "o:Y", "o:Z", "u", "r"} << "aXYZef" << true << false;
    QTest::newRow("paste is not merged")
        << "" << QStringList{"p:one", "p:two", "u"} << "one" << true << true;
    QTest::newRow("new edit clears redo")
        << "" << QStringList{"p:one", "u", "p:two"} << "two" << true << false;
    // The undos beyond the first find nothing to do; they leave the text alone and keep the redo
    // step.
    QTest::newRow("undo past the start does nothing")
        << "base" << QStringList{"p:x", "u", "u", "u"} << "base" << false << true;
    QTest::newRow("undo redo undo")
        << "base" << QStringList{"k:4", "p:!", "p:?", "u", "u", "r", "r", "u"} << "base!" << true << true;
}

void TestTextBuffer::undoRedo()
{
    QFETCH(QString, start);
    QFETCH(QStringList, script);
    QFETCH(QString, result);
    QFETCH(bool, canUndo);
    QFETCH(bool, canRedo);

    TextBuffer b;
    b.setText(start);
    for (const QString &op : script) {
        // Skips the letter and the colon. For operations without an argument, mid gives an empty
        // string.
        const QString arg = op.mid(2);
        switch (op.at(0).unicode()) {
        case 't': QVERIFY(b.replaceSelection(arg, TextBuffer::EditKind::Typing)); break;
        case 'p': QVERIFY(b.replaceSelection(arg)); break;
        case 'e': QVERIFY(b.replaceSelection(QStringLiteral("\n"), TextBuffer::EditKind::Typing)); break;
        // Backspace takes the character in front of the caret, so a script must not use it with
        // the caret at 0.
        case 'b': QVERIFY(b.removeText(b.caret() - 1, b.caret(), TextBuffer::EditKind::Typing)); break;
        case 'o':
            QVERIFY(b.replaceRange(b.caret(), b.caret() + arg.size(), arg, TextBuffer::EditKind::Typing));
            break;
        case 'k': b.setCaret(arg.toLongLong()); break;
        // The caret ends where it was, but moving away and back must still close the typing run.
        // It needs a character in front of the caret.
        case 'm': b.setCaret(b.caret() - 1); b.setCaret(b.caret() + 1); break;
        // The result is not checked, because one script undoes more often than there are steps.
        case 'u': b.undo(); break;
        case 'r': b.redo(); break;
        }
    }
    QCOMPARE(b.text(), result);
    QCOMPARE(b.CanUndoEdit(), canUndo);
    QCOMPARE(b.CanRedoEdit(), canRedo);
}

void TestTextBuffer::undoRestoresCaret()
{
    TextBuffer b;
    b.setText(QStringLiteral("hello world"));
    b.setSelection(6, 11);
    QVERIFY(b.replaceSelection(QStringLiteral("there")));
    // The new word starts at 6 and has five letters. Undo must bring back the selection, anchor 6
    // and caret 11, while redo leaves a plain caret behind the word.
    QCOMPARE(b.caret(), 11);
    QVERIFY(b.undo());
    QCOMPARE(b.text(), QStringLiteral("hello world"));
    QCOMPARE(b.anchor(), 6);
    QCOMPARE(b.caret(), 11);
    QVERIFY(b.redo());
    QCOMPARE(b.text(), QStringLiteral("hello there"));
    QCOMPARE(b.caret(), 11);
    QVERIFY(!b.hasSelection());
}

void TestTextBuffer::deletingAHugeTextCanBeUndone()
{
    // 40 million characters: far more than a fixed bound of 64 MiB would keep.
    TextBuffer b;
    // At two bytes a character this is about 80 million bytes. The length asked for later is
    // 40,000,000 plus the break and "end", so 40,000,004.
    b.setText(QString(40'000'000, u'x') + QStringLiteral("\nend"));
    b.SelectAllText();
    QVERIFY(b.deleteSelection());
    QCOMPARE(b.length(), 0);
    QVERIFY(b.CanUndoEdit());
    QVERIFY(b.undo());
    QCOMPARE(b.length(), 40'000'004);
    QCOMPARE(b.paragraphText(1), QStringLiteral("end"));
}

void TestTextBuffer::modifiedTransitions()
{
    TextBuffer b;
    // Counts the changes of state: NewTextFile on an unmodified buffer sends nothing, and the
    // first insertion sends one signal.
    QSignalSpy spy(&b, &TextBuffer::modifiedChanged);
    QVERIFY(!b.IsModified());
    b.NewTextFile(QString());
    QVERIFY(!b.IsModified());

    b.InsertAtCaret(QStringLiteral("abc"));
    QVERIFY(b.IsModified());
    QCOMPARE(spy.count(), 1);

    QVERIFY(b.undo()); // back to the state of the new text
    QVERIFY(!b.IsModified());
    QVERIFY(b.redo());
    QVERIFY(b.IsModified());

    // The saved state is now the one with "abc" in it, so undo leads away from it and redo leads
    // back.
    b.SetModified(false); // marked saved here
    QVERIFY(!b.IsModified());
    QVERIFY(b.undo());
    QVERIFY(b.IsModified());
    QVERIFY(b.redo());
    QVERIFY(!b.IsModified());

    // Typing after the saved state does not merge into the step that reached it.
    b.setCaret(b.length());
    QVERIFY(b.replaceSelection(QStringLiteral("d"), TextBuffer::EditKind::Typing));
    QVERIFY(b.IsModified());
    // Had the "d" joined the step before it, this undo would go past the saved state and the
    // buffer would still count as modified.
    QVERIFY(b.undo());
    QVERIFY(!b.IsModified());

    b.SetModified(true);
    QVERIFY(b.IsModified());

    b.setText(QStringLiteral("fresh"));
    QVERIFY(!b.IsModified());
    QVERIFY(!b.CanUndoEdit());

    // A saved state that an undo went past and a new edit replaced cannot come back.
    b.InsertAtCaret(QStringLiteral("1"));
    // The saved state includes the "1". Undo leaves it, and inserting "2" drops the redo step that
    // led back to it. The last undo gives "fresh", which was never marked saved after that, so the
    // buffer must stay modified.
    b.SetModified(false);
    QVERIFY(b.undo());
    b.InsertAtCaret(QStringLiteral("2"));
    QVERIFY(b.IsModified());
    QVERIFY(b.undo());
    QVERIFY(b.IsModified());
}

void TestTextBuffer::signalsOnEdit()
{
    TextBuffer b;
    b.setText(QStringLiteral("one\ntwo\nthree"));
    QSignalSpy lines(&b, &TextBuffer::linesChanged);
    QSignalSpy caret(&b, &TextBuffer::caretMoved);
    QVERIFY(b.insertText(b.paragraphStart(1), QStringLiteral("x\ny")));
    QCOMPARE(lines.count(), 1);
    QCOMPARE(lines.at(0).at(0).toLongLong(), 1); // first line
    QCOMPARE(lines.at(0).at(1).toLongLong(), 1); // one line replaced
    QCOMPARE(lines.at(0).at(2).toLongLong(), 2); // by two
    QVERIFY(caret.count() >= 1);
    // Forgets the moves the insertion caused, so that the counts below belong to setCaret. Setting
    // the same offset again must send nothing.
    caret.clear();
    b.setCaret(2);
    QCOMPARE(caret.count(), 1);
    b.setCaret(2);
    QCOMPARE(caret.count(), 1);
}

// ---------------------------------------------------------------------------------------
// Search

void TestTextBuffer::search_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("caret");
    QTest::addColumn<qint64>("anchor");
    QTest::addColumn<QString>("what");
    QTest::addColumn<int>("options");
    QTest::addColumn<qint64>("start"); // -1: no match

    const QString t = QStringLiteral("Cat cat CAT concat");
    //                                 0   4   8   12
    QTest::newRow("forward from the caret") << t << qint64(1) << qint64(1) << "cat" << 0 << qint64(4);
    QTest::newRow("forward from the start") << t << qint64(0) << qint64(0) << "cat" << 0 << qint64(0);
    QTest::newRow("0x04 match case") << t << qint64(0) << qint64(0) << "CAT" << 0x04 << qint64(8);
    QTest::newRow("0x04 match case misses") << t << qint64(0) << qint64(0) << "cAt" << 0x04 << qint64(-1);
    QTest::newRow("without 0x04 any case") << t << qint64(5) << qint64(5) << "cAt" << 0 << qint64(8);
    // The match 8..11 ends exactly at the caret and still counts. With the caret at 10, as in the
    // next row, it would reach past it, and the match at 4 is found instead.
    QTest::newRow("0x02 backward from the caret") << t << qint64(11) << qint64(11) << "cat" << 0x02 << qint64(8);
    QTest::newRow("0x02 backward needs the whole match before the caret")
        << t << qint64(10) << qint64(10) << "cat" << 0x02 << qint64(4);
    QTest::newRow("0x02 backward at the start") << t << qint64(0) << qint64(0) << "cat" << 0x02 << qint64(-1);
    QTest::newRow("0x08 entire text forward") << t << qint64(12) << qint64(12) << "cat" << 0x08 << qint64(0);
    QTest::newRow("0x08 entire text backward") << t << qint64(2) << qint64(2) << "cat" << (0x08 | 0x02) << qint64(15);
    QTest::newRow("0x40 whole words skips concat")
        << t << qint64(9) << qint64(9) << "cat" << 0x40 << qint64(-1);
    QTest::newRow("without 0x40 finds concat") << t << qint64(9) << qint64(9) << "cat" << 0 << qint64(15);
    QTest::newRow("0x80 inside the selection") << t << qint64(12) << qint64(3) << "cat" << 0x80 << qint64(4);
    // The selection is 3..6, while the match would be 4..7, so it sticks out by one character.
    QTest::newRow("0x80 a match must lie inside") << t << qint64(6) << qint64(3) << "cat" << 0x80 << qint64(-1);
    QTest::newRow("0x80 backward from the selection's end")
        << t << qint64(3) << qint64(12) << "cat" << (0x80 | 0x02) << qint64(8);
    // The selection wins over the entire text: the search starts at 3 and finds 4, not the match
    // at 0.
    QTest::newRow("0x80 with 0x08 keeps to the selection")
        << t << qint64(3) << qint64(12) << "cat" << (0x80 | 0x08) << qint64(4);
    QTest::newRow("0x10 and 0x20 do not change a search")
        << t << qint64(1) << qint64(1) << "cat" << (0x10 | 0x20) << qint64(4);
    QTest::newRow("across paragraphs") << "ab\ncd" << qint64(0) << qint64(0) << "b\nc" << 0 << qint64(1);
    // A break is one character in the buffer, so the two characters in the search text must count
    // as one for the match to be found at 1.
    QTest::newRow("CR LF in the search text is a break")
        << "ab\ncd" << qint64(0) << qint64(0) << "b\r\nc" << 0 << qint64(1);
    // "STRASSE" at 7 is passed over: the ß matches itself whatever the case of the letters around
    // it, but not a double S. The hit is the last word, at 15.
    QTest::newRow("non-ASCII without match case")
        << "Straße STRASSE straße" << qint64(1) << qint64(1) << "STRAßE" << 0 << qint64(15);
    QTest::newRow("accented capitals") << "élan ÉLAN" << qint64(1) << qint64(1) << "élan" << 0 << qint64(5);
    QTest::newRow("empty search text") << t << qint64(0) << qint64(0) << "" << 0 << qint64(-1);
    QTest::newRow("longer than the text") << "ab" << qint64(0) << qint64(0) << "abc" << 0 << qint64(-1);
}

void TestTextBuffer::search()
{
    QFETCH(QString, text);
    QFETCH(qint64, caret);
    QFETCH(qint64, anchor);
    QFETCH(QString, what);
    QFETCH(int, options);
    QFETCH(qint64, start);

    TextBuffer b;
    b.setText(text);
    b.setSelection(anchor, caret);
    const TextBuffer::Match m = b.find(what, options);
    QCOMPARE(m.start, start);

    // The same through SearchText: found means selected.
    QCOMPARE(b.SearchText(what, options), start >= 0);
    if (start >= 0) {
        QCOMPARE(b.selectionStart(), start);
        QCOMPARE(b.selectionEnd(), m.end);
    } else {
        QCOMPARE(b.caret(), caret);
        QCOMPARE(b.anchor(), anchor);
    }
}

// A whole word is a match neither preceded nor followed by a word character (a letter, a
// digit or '_').
void TestTextBuffer::wholeWords_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("what");
    QTest::addColumn<bool>("found");

    QTest::newRow("alone") << "cat" << "cat" << true;
    QTest::newRow("between blanks") << "a cat b" << "cat" << true;
    QTest::newRow("punctuation around") << "(cat)." << "cat" << true;
    QTest::newRow("at line ends") << "x\ncat\ny" << "cat" << true;
    QTest::newRow("letter before") << "scat" << "cat" << false;
    QTest::newRow("letter after") << "cats" << "cat" << false;
    QTest::newRow("digit after") << "cat2" << "cat" << false;
    QTest::newRow("underscore before") << "_cat" << "cat" << false;
    QTest::newRow("accented letter after") << "caté" << "cat" << false;
    QTest::newRow("hyphen is a boundary") << "tom-cat" << "cat" << true;
    QTest::newRow("several words") << "the black cat sat" << "black cat" << true;
    QTest::newRow("later occurrence counts") << "cats cat" << "cat" << true;
}

void TestTextBuffer::wholeWords()
{
    QFETCH(QString, text);
    QFETCH(QString, what);
    QFETCH(bool, found);
    TextBuffer b;
    b.setText(text);
    QCOMPARE(b.find(what, TextBuffer::soWholeWords).found(), found);
    // Without the option the text is found in all rows, so a refusal above comes from the word
    // rule and not from a missing text.
    QVERIFY(b.find(what, 0).found());
}

void TestTextBuffer::searchTextSelectsMatch()
{
    TextBuffer b;
    b.setText(QStringLiteral("one two one two"));
    QVERIFY(b.SearchText(QStringLiteral("two"), 0));
    QCOMPARE(b.anchor(), 4);
    QCOMPARE(b.caret(), 7); // caret at the end: the next search continues behind it
    QVERIFY(b.SearchText(QStringLiteral("two"), 0));
    QCOMPARE(b.anchor(), 12);
    QVERIFY(!b.SearchText(QStringLiteral("two"), 0));
    QCOMPARE(b.selectionStart(), 12); // a miss changes nothing
    // Backward: caret at the start of the match.
    QVERIFY(b.SearchText(QStringLiteral("one"), TextBuffer::soBackward));
    QCOMPARE(b.caret(), 8);
    QCOMPARE(b.anchor(), 11);
    QVERIFY(b.SearchText(QStringLiteral("one"), TextBuffer::soBackward));
    QCOMPARE(b.caret(), 0);
}

// ReplaceText: -1 when it neither replaced nor found, else the replacements (0 when it
// only found one).
void TestTextBuffer::replaceText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("anchor");
    QTest::addColumn<qint64>("caret");
    QTest::addColumn<int>("options");
    QTest::addColumn<qint64>("result");
    QTest::addColumn<QString>("after");
    QTest::addColumn<qint64>("selStart"); // selection afterwards
    QTest::addColumn<qint64>("selEnd");

    const QString t = QStringLiteral("x ab y ab z ab");
    //                                 0 2    7    12
    QTest::newRow("no replace bit: finds") << t << qint64(0) << qint64(0) << 0 << qint64(0) << t << qint64(2) << qint64(4);
    QTest::newRow("no replace bit: misses") << t << qint64(13) << qint64(13) << 0 << qint64(-1) << t << qint64(13) << qint64(13);
    // Replaces the selected match, then looks for the next one and selects it, at 7..9. With none
    // left, as in the next row, the caret stays behind the new text.
    QTest::newRow("0x10 selection is a match")
        << t << qint64(2) << qint64(4) << 0x10 << qint64(1) << "x AB y ab z ab" << qint64(7) << qint64(9);
    QTest::newRow("0x10 on the last match")
        << t << qint64(12) << qint64(14) << 0x10 << qint64(1) << "x ab y ab z AB" << qint64(14) << qint64(14);
    // The selected "x" is not the search text, so nothing is replaced. The next match is selected
    // and the result is 0.
    QTest::newRow("0x10 selection is not a match: finds only")
        << t << qint64(0) << qint64(1) << 0x10 << qint64(0) << t << qint64(2) << qint64(4);
    QTest::newRow("0x10 nothing selected, nothing further")
        << t << qint64(13) << qint64(13) << 0x10 << qint64(-1) << t << qint64(13) << qint64(13);
    QTest::newRow("0x20 from the caret")
        << t << qint64(5) << qint64(5) << 0x20 << qint64(2) << "x ab y AB z AB" << qint64(14) << qint64(14);
    // The caret is behind the selected match, but that match is replaced too, which makes three
    // and not two.
    QTest::newRow("0x20 with the selected match")
        << t << qint64(2) << qint64(4) << 0x20 << qint64(3) << "x AB y AB z AB" << qint64(14) << qint64(14);
    QTest::newRow("0x20 with 0x08 from the start")
        << t << qint64(13) << qint64(13) << (0x20 | 0x08) << qint64(3) << "x AB y AB z AB" << qint64(14) << qint64(14);
    // Goes from 10 towards the start, replacing at 7 and then at 2. The caret ends at the start of
    // the last replacement, not behind it.
    QTest::newRow("0x20 backward from the caret")
        << t << qint64(10) << qint64(10) << (0x20 | 0x02) << qint64(2) << "x AB y AB z ab" << qint64(2) << qint64(2);
    QTest::newRow("0x20 inside the selection")
        << t << qint64(1) << qint64(10) << (0x20 | 0x80) << qint64(2) << "x AB y AB z ab" << qint64(9) << qint64(9);
    QTest::newRow("0x20 with nothing to replace")
        << t << qint64(13) << qint64(13) << 0x20 << qint64(-1) << t << qint64(13) << qint64(13);
    QTest::newRow("0x20 whole words and match case")
        << "ab Ab abc ab" << qint64(0) << qint64(0) << (0x20 | 0x40 | 0x04) << qint64(2) << "AB Ab abc AB"
        << qint64(12) << qint64(12);
}

void TestTextBuffer::replaceText()
{
    QFETCH(QString, text);
    QFETCH(qint64, anchor);
    QFETCH(qint64, caret);
    QFETCH(int, options);
    QFETCH(qint64, result);
    QFETCH(QString, after);
    QFETCH(qint64, selStart);
    QFETCH(qint64, selEnd);

    TextBuffer b;
    b.setText(text);
    b.setSelection(anchor, caret);
    QCOMPARE(b.ReplaceText(QStringLiteral("ab"), QStringLiteral("AB"), options), result);
    QCOMPARE(b.text(), after);
    QCOMPARE(b.selectionStart(), selStart);
    QCOMPARE(b.selectionEnd(), selEnd);
    QCOMPARE(b.IsModified(), after != text);
}

void TestTextBuffer::replaceAllOfAByAaEnds()
{
    TextBuffer b;
    b.setText(QStringLiteral("a banana\naa"));
    // One letter in "a", three in "banana" and two in "aa" make six; the letters just put in are
    // not searched again.
    QCOMPARE(b.ReplaceText(QStringLiteral("a"), QStringLiteral("aa"), TextBuffer::soReplaceAll | TextBuffer::soEntireText), 6);
    QCOMPARE(b.text(), QStringLiteral("aa baanaanaa\naaaa"));
    // And backward, too.
    b.setText(QStringLiteral("aXa"));
    b.setCaret(3);
    QCOMPARE(b.ReplaceText(QStringLiteral("A"), QStringLiteral("aA"), TextBuffer::soReplaceAll | TextBuffer::soBackward), 2);
    QCOMPARE(b.text(), QStringLiteral("aAXaA"));
    // An empty replacement deletes.
    b.setText(QStringLiteral("xaxax"));
    QCOMPARE(b.ReplaceText(QStringLiteral("a"), QString(), TextBuffer::soReplaceAll | TextBuffer::soEntireText), 2);
    QCOMPARE(b.text(), QStringLiteral("xxx"));
}

void TestTextBuffer::replaceAllIsOneUndoStep()
{
    TextBuffer b;
    QString text;
    for (int i = 0; i < 2000; ++i)
        text += QStringLiteral("word %1 and word\n").arg(i);
    b.setText(text);
    b.setWrapColumn(10);
    b.setWordWrap(true);
    // Makes a step before the replace-all, so the test can see that undoing the one leaves the
    // other in place. The caret moves behind it, in front of the first "word".
    QVERIFY(b.replaceSelection(QStringLiteral("start\n")));
    const QString before = b.text();
    const qint64 linesBefore = b.lineCount();
    QSignalSpy reset(&b, &TextBuffer::layoutReset);
    // Two matches in each of 2000 lines. The views hear of them through a single layoutReset, not
    // one signal for each match.
    QCOMPARE(b.ReplaceText(QStringLiteral("word"), QStringLiteral("longer text"), TextBuffer::soReplaceAll), 4000);
    QCOMPARE(reset.count(), 1);
    QVERIFY(b.lineCount() > linesBefore);
    QCOMPARE(b.lineCount(), referenceLines(b.text(), true, 10).size());
    QVERIFY(b.undo());
    QCOMPARE(b.text(), before);
    QCOMPARE(b.lineCount(), linesBefore);
    QVERIFY(b.canUndo()); // the insertion before it is a step of its own
    QVERIFY(b.redo());
    QCOMPARE(b.text().count(QStringLiteral("longer text")), 4000);
}

void TestTextBuffer::textSizeFollowsEdits()
{
    TextBuffer b;
    QCOMPARE(b.TextSize(), 0);
    b.setText(QStringLiteral("abc\ndé"));
    // Three letters, the break, "d" and two bytes for the é make 7.
    QCOMPARE(b.TextSize(), 7); // é is two bytes in UTF-8, the break one
    QVERIFY(b.insertText(0, QStringLiteral("€\n")));
    QCOMPARE(b.TextSize(), 11);
    QVERIFY(b.insertText(0, QString::fromUcs4(U"\U0001F600")));
    QCOMPARE(b.TextSize(), 15);
    // Offsets count UTF-16 units, so the emoji is the range 0..2, while it takes four bytes off
    // the size.
    QVERIFY(b.removeText(0, 2));
    QCOMPARE(b.TextSize(), 11);
    QVERIFY(b.undo());
    QCOMPARE(b.TextSize(), 15);
    b.SelectAllText();
    QVERIFY(b.deleteSelection());
    QCOMPARE(b.TextSize(), 0);
}

void TestTextBuffer::invalidIndexesThrow()
{
    TextBuffer b;
    b.setText(QStringLiteral("one\ntwo"));
    // Runs the call and gives back the text of its TextEditError, or an empty string when nothing
    // was thrown, so one comparison covers both outcomes.
    auto message = [](auto &&f) {
        try {
            f();
        } catch (const TextEditError &e) {
            return e.message();
        }
        return QString();
    };
    const QString invalid = QStringLiteral("Invalid line or paragraph index");
    QCOMPARE(message([&] { b.SetCaret(0, 1); }), invalid);
    QCOMPARE(message([&] { b.SetCaret(3, 1); }), invalid);
    // The columns start at 1 as the lines do, so 0 is refused, although a column past the end is
    // accepted.
    QCOMPARE(message([&] { b.SetCaret(1, 0); }), invalid);
    QCOMPARE(message([&] { b.LineText(0); }), invalid);
    QCOMPARE(message([&] { b.LineText(3); }), invalid);
    QCOMPARE(message([&] { b.LineLength(3); }), invalid);
    QCOMPARE(message([&] { b.LineToParagraph(3); }), invalid);
    QCOMPARE(message([&] { b.ParagraphToLine(0); }), invalid);
    QCOMPARE(message([&] { b.ParagraphToLine(3); }), invalid);
    QCOMPARE(message([&] { b.SetSelectionBounds(1, 1, 3, 1); }), QStringLiteral("Invalid line or column"));
    // The valid ones do not throw, and a refused call changed nothing.
    QCOMPARE(message([&] { b.SetCaret(2, 4); }), QString());
    QCOMPARE(b.caret(), 7);
}

void TestTextBuffer::selectionBounds()
{
    TextBuffer b;
    b.setText(QStringLiteral("line one\nline two\nline three"));
    qint64 l1, l2, len;
    int c1, c2;
    b.SetCaret(2, 3);
    // False means that nothing is selected, yet the caret's line and column are still filled in,
    // with a length of 0.
    QVERIFY(!b.SelectionBounds(&l1, &c1, &l2, &c2, &len));
    QCOMPARE(l1, 2);
    QCOMPARE(c1, 3);
    QCOMPARE(len, 0);
    b.SetSelectionBounds(1, 6, 3, 5);
    QVERIFY(b.SelectionBounds(&l1, &c1, &l2, &c2, &len));
    QCOMPARE(l1, 1);
    QCOMPARE(c1, 6);
    QCOMPARE(l2, 3);
    QCOMPARE(c2, 5);
    QCOMPARE(b.CaretLine(), 3); // caret at the end
    // "one\nline two\nline": 17 characters, the two breaks counted twice each.
    QCOMPARE(len, 19);
    b.SelectAllText();
    QVERIFY(b.SelectionBounds(&l1, &c1, &l2, &c2, &len));
    QCOMPARE(l1, 1);
    QCOMPARE(c1, 1);
    QCOMPARE(l2, 3);
    // "line three" has ten characters, so a selection that reaches its end stops at column 11.
    QCOMPARE(c2, 11);
    QCOMPARE(b.caret(), b.length());
}

void TestTextBuffer::clipboardSizeLimit()
{
    TextBuffer b;
    // 65518 characters and one break (two bytes on the clipboard): exactly 65520.
    b.setText(QString(65000, u'x') + u'\n' + QString(518, u'y'));
    b.SelectAllText();
    QString text, error;
    QVERIFY(b.ClipboardText(&text, &error));
    QCOMPARE(text.size(), 65520);
    QVERIFY(text.contains(QStringLiteral("x\r\ny")));
    QVERIFY(error.isEmpty());
    // One more character makes 65521 bytes, one over what was just accepted, so the copy must be
    // refused with the message.
    QVERIFY(b.insertText(0, QStringLiteral("z")));
    b.SelectAllText();
    QVERIFY(!b.ClipboardText(&text, &error));
    QCOMPARE(error, QStringLiteral("Region is too large to copy to clipboard (> 64K)"));
}

void TestTextBuffer::lineBreaksInInsertedText()
{
    TextBuffer b;
    // The pair, the lone CR and the lone LF each become one break, so three breaks give four
    // paragraphs. Taking the pair as two would add an empty one.
    b.InsertAtCaret(QStringLiteral("a\r\nb\rc\nd"));
    QCOMPARE(b.paragraphCount(), 4);
    QCOMPARE(b.text(), QStringLiteral("a\nb\nc\nd"));
}

QTEST_MAIN(TestTextBuffer)
#include "tst_textbuffer.moc"
