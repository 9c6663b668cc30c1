// The control's replace-all: the same result as replacing one match after another, each
// touched paragraph wrapped as a fresh text wraps it, caret and markers following, and
// undo and redo giving back each state whole.

#include "platform/textedit/textbuffer.h"

#include <QTest>

namespace {

// The underscore counts as part of a word, so in "cat concat cat_ cat. (cat)" the match in "cat_"
// is refused, while the full stop and the brackets end a word.
bool wordChar(QChar c) { return c.isLetterOrNumber() || c == u'_'; }

// One match after another on a plain string (ASCII texts: upper-casing is toUpper), going
// on behind each replacement; whole words look at the text as replaced so far.
QString referenceReplaceAll(QString t, const QString &what, const QString &repl, int options,
                            qint64 from, int *count)
{
    const bool matchCase = options & TextBuffer::soMatchCase;
    const bool whole = options & TextBuffer::soWholeWords;
    *count = 0;
    qsizetype pos = from;
    // The search text must not be empty: an empty piece would match wherever pos stands, and the
    // text would grow as fast as pos moves, so the loop would not end.
    while (pos + what.size() <= t.size()) {
        const QString piece = t.mid(pos, what.size());
        const bool same = matchCase ? piece == what : piece.toUpper() == what.toUpper();
        // Both neighbours are read from t after the earlier replacements. With ",,,", "," and "w"
        // from offset 1, the second comma becomes "w" and the third is then refused because a word
        // character now stands before it: the result is ",w," with a count of 1.
        const bool left = !whole || pos == 0 || !wordChar(t.at(pos - 1));
        const bool right = !whole || pos + what.size() >= t.size() || !wordChar(t.at(pos + what.size()));
        if (same && left && right) {
            t.replace(pos, what.size(), repl);
            // Stepping over the new text keeps it from being searched again; with "a" replaced by
            // "aa" the loop would otherwise match its own output for ever.
            pos += repl.size();
            ++*count;
        } else {
            ++pos;
        }
    }
    return t;
}

// The displayed lines a fresh buffer gives for the same text and wrap.
QStringList freshLines(const QString &text, bool wrap, int column)
{
    // This buffer has no edits behind it, so its lines come from laying out the finished text.
    // Both sides of the comparison use TextBuffer, so it shows that a replace-all ends in the same
    // lines, not that the wrap rule itself is right.
    TextBuffer b;
    b.setWrapColumn(column);
    b.setWordWrap(wrap);
    b.setText(text);
    QStringList out;
    for (qint64 i = 0; i < b.lineCount(); ++i)
        out << b.lineRawText(i);
    return out;
}

QStringList lines(const TextBuffer &b)
{
    QStringList out;
    for (qint64 i = 0; i < b.lineCount(); ++i)
        out << b.lineRawText(i);
    return out;
}

} // namespace

class TestReplaceAll : public QObject {
    Q_OBJECT
private slots:
    void matchesOneByOne_data();
    void matchesOneByOne();
    void markersFollow();
    void longParagraphStaysUsable();
};

void TestReplaceAll::matchesOneByOne_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("what");
    QTest::addColumn<QString>("repl");
    // The options of a row leave out soReplaceAll, which matchesOneByOne adds itself.
    QTest::addColumn<int>("options");
    QTest::addColumn<bool>("wrap");

    // 59 characters with ten commas; repeated 40 times it is one paragraph of 2360 characters with
    // 400 matches.
    const QString para = QStringLiteral("one, two, three, four, five, six, seven, eight, nine, ten, ");
    QTest::newRow("commas in one long wrapped line") << para.repeated(40) << QStringLiteral(",")
                                                     << QStringLiteral(";\t") << 0 << true;
    QTest::newRow("commas in one long line, wrap off") << para.repeated(40) << QStringLiteral(", ")
                                                       << QString() << 0 << false;
    // From offset 1 and without match case eight letters are replaced: three in "banana", two in
    // "aa" and three in "AAA". The first "a" lies before the start.
    QTest::newRow("a by aa never ends otherwise") << QStringLiteral("a banana\naa\n\nAAA")
                                                  << QStringLiteral("a") << QStringLiteral("aa") << 0
                                                  << true;
    QTest::newRow("match case") << QStringLiteral("Abc abc ABC abc") << QStringLiteral("abc")
                                << QStringLiteral("x") << int(TextBuffer::soMatchCase) << false;
    QTest::newRow("replacement joins lines") << QStringLiteral("a\nb\nc\nd\n") << QStringLiteral("\n")
                                            << QStringLiteral(" ") << 0 << true;
    // Five hyphens become breaks, so three paragraphs turn into eight, some of them empty.
    QTest::newRow("replacement breaks lines") << QStringLiteral("x-y-z\n-\n--") << QStringLiteral("-")
                                             << QStringLiteral("\n") << 0 << false;
    // The occurrence at offset 0 lies before the start, so just the one at offset 10 is replaced.
    // The text becomes "end\nstart E", and three paragraphs become two.
    QTest::newRow("find text over a line break") << QStringLiteral("end\nstart end\nstart")
                                                << QStringLiteral("end\nstart") << QStringLiteral("E")
                                                << 0 << true;
    QTest::newRow("whole words") << QStringLiteral("cat concat cat_ cat. (cat)")
                                 << QStringLiteral("cat") << QStringLiteral("dog")
                                 << int(TextBuffer::soWholeWords) << false;
    QTest::newRow("whole words right behind a replacement")
        << QStringLiteral(",b,b,b") << QStringLiteral(",b") << QStringLiteral(",")
        << int(TextBuffer::soWholeWords) << false;
    QTest::newRow("whole words behind an emptied match")
        << QStringLiteral("x,,,") << QStringLiteral(",") << QString()
        << int(TextBuffer::soWholeWords) << false;
    QTest::newRow("whole words behind a word replacement")
        << QStringLiteral(",,,") << QStringLiteral(",") << QStringLiteral("w")
        << int(TextBuffer::soWholeWords) << false;
    QTest::newRow("no match") << QStringLiteral("nothing here") << QStringLiteral("zz")
                              << QStringLiteral("y") << 0 << true;
}

void TestReplaceAll::matchesOneByOne()
{
    QFETCH(QString, text);
    QFETCH(QString, what);
    QFETCH(QString, repl);
    QFETCH(int, options);
    QFETCH(bool, wrap);
    const int column = 17;

    TextBuffer b;
    b.setWrapColumn(column);
    b.setWordWrap(wrap);
    b.setText(text);
    // The caret has to stand at the same offset that the reference gets as its start, or the two
    // would cover different matches.
    b.setCaret(1); // from the caret on
    int count = 0;
    const QString expected = referenceReplaceAll(text, what, repl, options, 1, &count);

    const qint64 result = b.ReplaceText(what, repl, options | TextBuffer::soReplaceAll);
    // ReplaceText reports -1 rather than 0 when a replace-all found nothing, so the reference
    // count is mapped before comparing.
    QCOMPARE(result, count > 0 ? qint64(count) : qint64(-1));
    QCOMPARE(b.text(), expected);
    QCOMPARE(lines(b), freshLines(expected, wrap, column));
    QCOMPARE(b.isModified(), count > 0);
    if (count == 0)
        return;
    QVERIFY(!b.hasSelection());

    // A single undo must take back all replacements together, along with the caret at 1 and the
    // unmodified state that followed setText.
    QVERIFY(b.undo());
    QCOMPARE(b.text(), text);
    QCOMPARE(lines(b), freshLines(text, wrap, column));
    QCOMPARE(b.caret(), qint64(1));
    QVERIFY(!b.isModified());
    QVERIFY(b.redo());
    QCOMPARE(b.text(), expected);
    QCOMPARE(lines(b), freshLines(expected, wrap, column));
}

// Caret and markers behind, inside and before the replaced matches.
void TestReplaceAll::markersFollow()
{
    TextBuffer b;
    b.setText(QStringLiteral("xx ab yy ab zz"));
    b.setMarker(1, 1);  // before every match
    b.setMarker(2, 4);  // inside the first match
    b.setMarker(3, 7);  // between the matches
    b.setMarker(4, 14); // at the end
    // The matches are 3..5 and 9..11, and each grows by two. Marker 2, inside the first match,
    // goes to 3 + 4 = 7; marker 3 shifts by one growth to 9, marker 4 by two to 18. The last
    // replacement starts at 11, so the caret ends at 15.
    QCOMPARE(b.ReplaceText(QStringLiteral("ab"), QStringLiteral("ABCD"), TextBuffer::soReplaceAll | TextBuffer::soEntireText), 2);
    QCOMPARE(b.text(), QStringLiteral("xx ABCD yy ABCD zz"));
    QCOMPARE(b.markerOffset(1), qint64(1));
    QCOMPARE(b.markerOffset(2), qint64(7)); // behind the new text
    QCOMPARE(b.markerOffset(3), qint64(9));
    QCOMPARE(b.markerOffset(4), qint64(18));
    QCOMPARE(b.caret(), qint64(15)); // behind the last replacement
}

// Many matches in one paragraph: the result and the lines are right, and the buffer
// takes further edits at both ends.
void TestReplaceAll::longParagraphStaysUsable()
{
    QString text = QStringLiteral("a,").repeated(20000);
    TextBuffer b;
    b.setWrapColumn(60);
    b.setWordWrap(true);
    b.setText(text + QStringLiteral("\nlast"));
    QCOMPARE(b.ReplaceText(QStringLiteral(","), QStringLiteral(", "), TextBuffer::soReplaceAll | TextBuffer::soEntireText), 20000);
    const QString expected = QStringLiteral("a, ").repeated(20000) + QStringLiteral("\nlast");
    QCOMPARE(b.text(), expected);
    QCOMPARE(lines(b), freshLines(expected, true, 60));
    QVERIFY(b.insertText(0, QStringLiteral("first ")));
    QVERIFY(b.insertText(b.length(), QStringLiteral("!")));
    QCOMPARE(b.paragraphCount(), qint64(2));
    QCOMPARE(b.paragraphText(1), QStringLiteral("last!"));
    // Three steps are taken back in turn: the "!" at the end, "first " at the start, then the
    // whole replace-all.
    QVERIFY(b.undo());
    QVERIFY(b.undo());
    QVERIFY(b.undo());
    QCOMPARE(b.text(), text + QStringLiteral("\nlast"));
}

QTEST_GUILESS_MAIN(TestReplaceAll)
#include "tst_replaceall.moc"
