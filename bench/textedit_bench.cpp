// Figures for the editor control's text buffer against QPlainTextEdit on a 100 MB text of
// about 2 million lines: loading (with the wrap index at column 79), a search for an absent
// word, replacing 100,000 matches as one undoable step, LineTotal and LineText of the last
// line with wrap on, and the peak memory of each side. Each side runs in its own process
// (this program started again with an argument), so that its peak memory is its own.
// Then the costs that could grow with one line's length: a keystroke at the start, the
// middle and the end of a one-line 100 MB text, Ctrl+End in a 20 MB line, and replacing
// 133,334 matches in a 400 KB line, each with wrap on and off.
//
//   textedit_bench            generate the files in a temporary folder, run both sides
//   textedit_bench --keep     the same, and leave the files in place
//   textedit_bench --long     only the long-line figures

#include "platform/textedit/textbuffer.h"
#include "bench/benchsupport.h"

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextDocument>

#include <cstdio>
#include <algorithm>
#include <cstring>
#include <memory>

namespace {

// runScale gets files of a quarter and half this many lines. 2,000,000 divides evenly by 4, by 2
// and by NeedleEvery, so the three sizes hold exactly 25,000, 50,000 and 100,000 needles.
constexpr qint64 Lines = 2'000'000;
constexpr int NeedleEvery = 20; // 100,000 lines hold the word to replace
// No word in generate's list contains this, so the matches in a file are just the ones put in on
// purpose. The replacement, "thread", has six letters too, so a replace-all leaves the length of
// each line as it was.
const char *const Needle = "needle";
// Neither generate's word list nor the needle can form this word, so a search for it can't stop
// early at a match.
const char *const Absent = "zyzzyva";

// A text of `lines` lines of words, every NeedleEvery-th holding the needle, every tenth
// longer than the wrap column, some with tabs. Written in pieces; deterministic.
bool generate(const QString &path, qint64 lines)
{
    static const char *const words[] = {
        "alpha", "bravo", "charlie", "delta", "echo", "foxtrot", "golf", "hotel", "india",
        "juliet", "kilo", "lima", "mike", "november", "oscar", "papa", "quebec", "romeo",
        "sierra", "tango", "uniform", "victor", "whiskey", "xray", "yankee", "zone", "the",
        "of", "and", "a", "to", "in", "is", "you", "that", "it", "he", "was", "for", "on",
        "are", "as", "with", "his", "they", "at", "be", "this", "have", "from"};
    constexpr int nwords = int(sizeof(words) / sizeof(words[0]));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // The state of a xorshift generator must not be zero, or it would yield zeros for good. As the
    // seed is fixed, each run writes the same text, and a file with fewer lines is the beginning
    // of one with more.
    quint64 seed = 88172645463325252ull;
    auto next = [&] {
        seed ^= seed << 13;
        seed ^= seed >> 7;
        seed ^= seed << 17;
        return seed;
    };
    QByteArray piece;
    piece.reserve(1 << 21);
    for (qint64 i = 0; i < lines; ++i) {
        const int target = i % 10 == 9 ? 100 : 8 + int(next() % 73);
        const qsizetype start = piece.size();
        if (i % 7 == 3)
            piece += '\t';
        if (i % NeedleEvery == 7) {
            piece += Needle;
            piece += ' ';
        }
        while (piece.size() - start < target) {
            piece += words[next() % nwords];
            piece += ' ';
        }
        // The last byte is a blank at this point, whether the loop ran or a tab and the needle
        // alone reached a target of 8. Turning it into the line break therefore costs no letter
        // and leaves no blank at the line's end.
        piece[piece.size() - 1] = '\n';
        if (piece.size() > (1 << 20)) {
            if (f.write(piece) != piece.size())
                return false;
            piece.clear();
        }
    }
    // The flush brings out write errors that QFile's buffer would still hide, and puts the whole
    // text on disk before a child process opens it.
    return f.write(piece) == piece.size() && f.flush();
}

void put(const char *key, double value) { std::printf("%s=%.6f\n", key, value); }

double seconds(const QElapsedTimer &t) { return double(t.nsecsElapsed()) / 1e9; }

// What the view asks after an edit: the caret's line and column, the top line's start, the
// scroll ranges.
qint64 viewQueries(const TextBuffer &b)
{
    // The results are added up and returned so that the caller can store them in a volatile;
    // otherwise the compiler might drop queries whose answers nobody uses.
    const qint64 line = b.lineAt(b.caret());
    return line + b.columnOf(b.caret()) + b.lineStart(line) + b.maxLineWidth() + b.lineCount();
}

struct KeyFigures {
    double firstMs = 0; // the first keystroke after the caret was placed
    double avgMs = 0;   // the ones after it
    double maxMs = 0;
};

// Typed characters at offset at, each followed by the view's queries.
KeyFigures keystrokes(TextBuffer &b, qint64 at, int count)
{
    b.setCaret(at);
    // This round of queries is not timed, so work that placing the caret leaves to them isn't
    // charged to the first keystroke.
    volatile qint64 sink = viewQueries(b);
    KeyFigures f;
    double sum = 0;
    // The loop types count + 1 characters: round 0 goes to firstMs alone, and the remaining count
    // rounds make up the average and the maximum. With count 20 that is 21 characters, which stay
    // in the buffer. count must be above zero because the average divides by it.
    for (int k = 0; k <= count; ++k) {
        QElapsedTimer t;
        t.start();
        b.replaceSelection(QStringLiteral("x"), TextBuffer::EditKind::Typing);
        sink = sink + viewQueries(b);
        const double ms = double(t.nsecsElapsed()) / 1e6;
        if (k == 0) {
            f.firstMs = ms;
        } else {
            sum += ms;
            f.maxMs = std::max(f.maxMs, ms);
        }
    }
    f.avgMs = sum / count;
    return f;
}

void putKeys(const char *prefix, const KeyFigures &f)
{
    // The suffixes first_ms, avg_ms and max_ms are looked up by name in printLong and drive, so a
    // change here has to be made there as well.
    std::printf("%s.first_ms=%.6f\n%s.avg_ms=%.6f\n%s.max_ms=%.6f\n", prefix, f.firstMs, prefix, f.avgMs, prefix,
                f.maxMs);
}

// One paragraph of words, len units, no tabs.
QString oneLine(qint64 len)
{
    static const char *const words[] = {"lorem", "ipsum", "dolor", "sit", "amet", "consectetur", "adipiscing",
                                        "elit", "sed", "do", "eiusmod", "tempor"};
    QString s;
    // The loop stops once len is reached, so the last word and its blank go at most 11 units past
    // it ("consectetur" and a blank are 12). The 16 spare units keep the string from being
    // reallocated.
    s.reserve(len + 16);
    quint64 seed = 2463534242ull;
    while (s.size() < len) {
        seed ^= seed << 13;
        seed ^= seed >> 7;
        seed ^= seed << 17;
        // The 12 is the number of entries in words and must change along with the list.
        s += QLatin1String(words[seed % 12]);
        s += u' ';
    }
    s.truncate(len);
    return s;
}

// The long-line figures, in a process of their own.
int runLong()
{
    {
        // Each block frees its text before the next one builds its own. The text is made once for
        // both wrap settings, while the buffer is new for each, so edits made with wrap off don't
        // carry over to the run with wrap on.
        const QString text = oneLine(100'000'000);
        for (bool wrap : {false, true}) {
            TextBuffer b;
            b.setWrapColumn(79);
            b.setWordWrap(wrap);
            b.setText(text);
            const char *w = wrap ? "on" : "off";
            const qint64 n = b.length();
            putKeys(qPrintable(QStringLiteral("long.%1.start").arg(QLatin1String(w))), keystrokes(b, 10, 20));
            putKeys(qPrintable(QStringLiteral("long.%1.middle").arg(QLatin1String(w))), keystrokes(b, n / 2, 20));
            // The length is read again here because the two calls before have typed into the
            // buffer; n is the length before any typing and would no longer be the end.
            putKeys(qPrintable(QStringLiteral("long.%1.end").arg(QLatin1String(w))), keystrokes(b, b.length(), 20));
        }
    }
    {
        const QString text = oneLine(20'000'000);
        for (bool wrap : {false, true}) {
            TextBuffer b;
            b.setWrapColumn(79);
            b.setWordWrap(wrap);
            b.setText(text);
            QElapsedTimer t;
            t.start();
            b.setCaret(b.length());
            // Ctrl+End is timed together with the view's queries, since the caret's line and
            // column have to be known before anything can be drawn. The volatile keeps the calls
            // from being optimised away.
            volatile qint64 sink = viewQueries(b);
            (void)sink;
            put(wrap ? "long.on.ctrl_end_ms" : "long.off.ctrl_end_ms", double(t.nsecsElapsed()) / 1e6);
        }
    }
    {
        // 133,334 times "ab " gives 400,002 characters with one match in each group of three. The
        // replacement is a character longer than the match, so the line grows to 533,336
        // characters and each match shifts the text behind it.
        const QString text = QStringLiteral("ab ").repeated(133'334);
        for (bool wrap : {false, true}) {
            TextBuffer b;
            b.setWrapColumn(79);
            b.setWordWrap(wrap);
            b.setText(text);
            QElapsedTimer t;
            t.start();
            const qint64 n = b.ReplaceText(QStringLiteral("ab"), QStringLiteral("xyz"),
                                           TextBuffer::soReplaceAll | TextBuffer::soEntireText);
            put(wrap ? "long.on.replace_all_s" : "long.off.replace_all_s", seconds(t));
            put(wrap ? "long.on.replaced" : "long.off.replaced", double(n));
        }
    }
    return 0;
}

void printLong(const QMap<QString, QString> &m)
{
    // A key that the child did not print reads as 0.
    auto v = [&](const QString &k) { return m.value(k).toDouble(); };
    std::printf("\none-line 100 MB text, a typed character and the view's queries (ms):\n");
    std::printf("%-10s %-8s %12s %12s %12s\n", "wrap", "where", "first", "average", "max");
    bool met = true;
    for (const char *w : {"off", "on"}) {
        for (const char *where : {"start", "middle", "end"}) {
            const QString k = QStringLiteral("long.%1.%2.").arg(QLatin1String(w), QLatin1String(where));
            std::printf("%-10s %-8s %12.3f %12.3f %12.3f\n", w, where, v(k + QLatin1String("first_ms")), v(k + QLatin1String("avg_ms")),
                        v(k + QLatin1String("max_ms")));
            // The goal has to hold in all six combinations of wrap and place. The first keystroke
            // after a caret move is shown in the table but isn't part of the goal.
            met = met && v(k + QLatin1String("avg_ms")) < 2.0 && v(k + QLatin1String("max_ms")) < 2.0;
        }
    }
    std::printf("Ctrl+End in a 20 MB line (caret, line, column): wrap off %.3f ms, on %.3f ms\n",
                v(QStringLiteral("long.off.ctrl_end_ms")), v(QStringLiteral("long.on.ctrl_end_ms")));
    std::printf("replace all in a 400 KB line: %.0f matches, wrap off %.3f s, on %.3f s\n",
                v(QStringLiteral("long.off.replaced")), v(QStringLiteral("long.off.replace_all_s")),
                v(QStringLiteral("long.on.replace_all_s")));
    std::printf("goals: keystroke in a 100 MB line < 2 ms: %s; replace all < 0.1 s: %s\n", met ? "met" : "NOT met",
                v(QStringLiteral("long.off.replace_all_s")) < 0.1 && v(QStringLiteral("long.on.replace_all_s")) < 0.1
                    ? "met"
                    : "NOT met");
}

// ---- the two sides --------------------------------------------------------------------

int runOurs(const QString &path)
{
    // Taken before the buffer exists, to show what the process needs by itself. Peak figures can
    // only rise, so each one covers everything done up to that point, and moving a peakMemory call
    // changes its meaning.
    const qint64 base = peakMemory();
    TextBuffer b;
    // Wrap is set up before loading so that the load time includes building the wrap index.
    b.setWrapColumn(79);
    b.setWordWrap(true);
    QElapsedTimer t;
    t.start();
    const TextFileResult r = b.LoadTextFile(path);
    const double load = seconds(t);
    if (!r.ok) {
        std::fprintf(stderr, "%s\n", qPrintable(r.error));
        return 1;
    }
    put("ours.load_s", load);
    put("ours.peak_after_load_bytes", double(peakMemory()));
    put("ours.base_bytes", double(base));

    t.restart();
    // LineText counts lines from 1: the total is itself the number of the last line, and total - 1
    // that of the line before.
    const qint64 total = b.LineTotal();
    const QString last = b.LineText(total);
    put("ours.linetotal_linetext_s", seconds(t));
    put("ours.lines", double(total));
    put("ours.paragraphs", double(b.ParagraphCount()));
    std::printf("ours.last_line=%s\n", qPrintable(last));
    // The file ends with a line break, so its last line is empty: show the one before, too.
    std::printf("ours.line_before_last=%s\n", qPrintable(b.LineText(total - 1)));

    t.restart();
    const bool found = b.SearchText(QString::fromLatin1(Absent), TextBuffer::soEntireText);
    put("ours.search_s", seconds(t));
    put("ours.search_found", found);
    t.restart();
    b.SearchText(QString::fromLatin1(Absent), TextBuffer::soEntireText | TextBuffer::soMatchCase);
    put("ours.search_matchcase_s", seconds(t));

    const qint64 sizeBefore = b.TextSize();
    b.setCaret(0);
    t.restart();
    const qint64 n = b.ReplaceText(QString::fromLatin1(Needle), QStringLiteral("thread"),
                                   TextBuffer::soReplaceAll | TextBuffer::soEntireText);
    put("ours.replace_all_s", seconds(t));
    put("ours.replaced", double(n));
    put("ours.lines_after_replace", double(b.LineTotal()));
    t.restart();
    const bool undone = b.UndoEdit();
    put("ours.undo_s", seconds(t));
    // Nothing has edited the text since it was loaded, so the replace-all should be the only step
    // to undo. Had it been recorded as several steps, CanUndoEdit would still be true after one
    // UndoEdit.
    put("ours.undo_one_step_restores", undone && b.TextSize() == sizeBefore && !b.CanUndoEdit());
    put("ours.peak_bytes", double(peakMemory()));
    // Typing in the middle, after the memory figure so that the figure is the one above.
    putKeys("ours.keys", keystrokes(b, b.paragraphStart(b.paragraphCount() / 2) + 5, 20));
    return 0;
}

// Replace-all alone, for the scale series.
int runScale(const QString &path)
{
    TextBuffer b;
    b.setWrapColumn(79);
    b.setWordWrap(true);
    if (!b.LoadTextFile(path).ok)
        return 1;
    QElapsedTimer t;
    t.start();
    const qint64 n = b.ReplaceText(QString::fromLatin1(Needle), QStringLiteral("thread"),
                                   TextBuffer::soReplaceAll | TextBuffer::soEntireText);
    put("scale.replace_all_s", seconds(t));
    put("scale.replaced", double(n));
    t.restart();
    // This search runs over the text after the replacement, which has the same size as before
    // because both words are equally long.
    b.SearchText(QString::fromLatin1(Absent), TextBuffer::soEntireText);
    put("scale.search_s", seconds(t));
    return 0;
}

int runQt(int argc, char **argv, const QString &path)
{
    QApplication app(argc, argv);
    // Measured after QApplication is up, so the start-up of the GUI library counts as base and not
    // as the cost of the text.
    const qint64 base = peakMemory();
    QPlainTextEdit edit;
    edit.resize(800, 600);
    edit.show();
    // The window is shown and its first events are handled before the clock starts, so the load
    // time doesn't include setting up the widget.
    QCoreApplication::processEvents();
    QElapsedTimer t;
    t.start();
    QString text;
    {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            return 1;
        // The raw bytes are freed at the end of this statement, but for a moment they exist beside
        // the decoded string, which takes two bytes per character of this ASCII text. The peak
        // figure includes that moment.
        text = QString::fromUtf8(f.readAll());
    }
    const double read = seconds(t);
    t.restart();
    edit.setPlainText(text);
    // Handling the pending events inside the timed stretch charges the layout and painting that
    // setPlainText has posted to the load.
    QCoreApplication::processEvents();
    const double set = seconds(t);
    text = QString();
    put("qt.read_decode_s", read);
    put("qt.setplaintext_s", set);
    put("qt.load_s", read + set);
    put("qt.base_bytes", double(base));
    put("qt.blocks", double(edit.document()->blockCount()));

    t.restart();
    // Without the FindCaseSensitively flag, find ignores case, so this is the counterpart of
    // ours.search_s and not of the match-case figure. A null cursor means no match.
    const QTextCursor c = edit.document()->find(QString::fromLatin1(Absent));
    put("qt.search_s", seconds(t));
    put("qt.search_found", !c.isNull());
    // Read before the replace-all below, so this peak covers loading and searching.
    put("qt.peak_bytes", double(peakMemory()));

    // Replace-all as one edit block through one cursor, then its undo, beside ours.
    {
        QTextDocument *doc = edit.document();
        const int charsBefore = doc->characterCount();
        const QString needle = QString::fromLatin1(Needle);
        t.restart();
        QTextCursor c(doc);
        c.beginEditBlock();
        qint64 replaced = 0;
        for (;;) {
            // The search starts at c, which insertText leaves just behind the inserted word. Each
            // round therefore goes on from the last match instead of scanning the text again from
            // the top, and the loop ends when find returns a null cursor.
            const QTextCursor found = doc->find(needle, c);
            if (found.isNull())
                break;
            c.setPosition(found.selectionStart());
            // Moving with KeepAnchor selects the match, and insertText then replaces the
            // selection.
            c.setPosition(found.selectionEnd(), QTextCursor::KeepAnchor);
            c.insertText(QStringLiteral("thread"));
            ++replaced;
        }
        c.endEditBlock();
        QCoreApplication::processEvents();
        put("qt.replace_all_s", seconds(t));
        put("qt.replaced", double(replaced));
        t.restart();
        doc->undo();
        QCoreApplication::processEvents();
        put("qt.undo_s", seconds(t));
        // setPlainText clears the undo history, so if one undo leaves nothing more to undo, the
        // whole edit block was a single step.
        put("qt.undo_one_step_restores", doc->characterCount() == charsBefore && !doc->isUndoAvailable());
    }
    return 0;
}

// ---- the driver ---------------------------------------------------------------------------

QMap<QString, QString> runChild(const QString &mode, const QString &path)
{
    QProcess p;
    // The child's error messages go straight to the terminal, while its standard output is
    // captured and holds the figures.
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The offscreen platform lets the Qt side run without a display; a platform already set in the
    // environment is kept.
    if (!env.contains(QStringLiteral("QT_QPA_PLATFORM")))
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    p.setProcessEnvironment(env);
    p.start(QCoreApplication::applicationFilePath(), {mode, path});
    // -1 waits without limit. The default of 30 seconds could cut off a slow run and lose its
    // figures.
    p.waitForFinished(-1);
    QMap<QString, QString> out;
    for (const QByteArray &line : p.readAllStandardOutput().split('\n')) {
        // The split is at the first '=', so a value may contain more of them:
        // "scale.replaced=25000.000000" becomes the key scale.replaced and its number. Lines
        // without a key, such as the empty piece after the last line break, are skipped.
        const qsizetype eq = line.indexOf('=');
        if (eq > 0)
            out.insert(QString::fromUtf8(line.left(eq)), QString::fromUtf8(line.mid(eq + 1)));
    }
    if (p.exitCode() != 0)
        std::fprintf(stderr, "%s failed (exit %d)\n", qPrintable(mode), p.exitCode());
    return out;
}

double num(const QMap<QString, QString> &m, const char *key) { return m.value(QLatin1String(key)).toDouble(); }

int drive(bool keep)
{
    QTemporaryDir dir;
    // The folder goes when dir is destroyed at the end of this function, so dir has to outlive all
    // the children that read files from it.
    dir.setAutoRemove(!keep);
    const QString big = dir.filePath(QStringLiteral("big.txt"));
    std::printf("generating %lld lines in %s ...\n", static_cast<long long>(Lines), qPrintable(dir.path()));
    // Standard output may be buffered when it goes to a pipe or a file; flushing shows the message
    // before the long wait and ahead of anything a child writes to the error channel.
    std::fflush(stdout);
    if (!generate(big, Lines)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(big));
        return 1;
    }
    const double size = double(QFileInfo(big).size());
    const double mb = size / 1e6;
    std::printf("file: %.1f MB (%.0f bytes), %lld lines, %lld lines with '%s'\n\n", mb, size,
                static_cast<long long>(Lines), static_cast<long long>(Lines / NeedleEvery), Needle);
    std::fflush(stdout);

    // runChild returns only when its process has ended, so the two sides run one after the other
    // and don't compete for processor or memory.
    const auto ours = runChild(QStringLiteral("--ours"), big);
    const auto qt = runChild(QStringLiteral("--qt"), big);

    std::printf("%-44s %12s %12s %9s\n", "", "TextBuffer", "QPlainText", "ratio");
    // The ratios are Qt's time divided by ours, so 10.0x means that TextBuffer took a tenth of the
    // time.
    std::printf("%-44s %11.3fs %11.3fs %8.1fx\n", "load (ours: file + wrap index at col 79)", num(ours, "ours.load_s"),
                num(qt, "qt.load_s"), num(qt, "qt.load_s") / num(ours, "ours.load_s"));
    std::printf("%-44s %12s %11.3fs %8.1fx\n", "  of which setPlainText alone", "", num(qt, "qt.setplaintext_s"),
                num(qt, "qt.setplaintext_s") / num(ours, "ours.load_s"));
    std::printf("%-44s %11.3fs %11.3fs %8.1fx\n", "search for an absent word (whole text)", num(ours, "ours.search_s"),
                num(qt, "qt.search_s"), num(qt, "qt.search_s") / num(ours, "ours.search_s"));
    std::printf("%-44s %11.3fs\n", "  the same with match case", num(ours, "ours.search_matchcase_s"));
    std::printf("%-44s %10.0fMB %10.0fMB\n", "peak memory (VmHWM)", num(ours, "ours.peak_bytes") / 1e6,
                num(qt, "qt.peak_bytes") / 1e6);
    std::printf("%-44s %11.2fx %11.2fx\n", "  peak / file size", num(ours, "ours.peak_bytes") / size,
                num(qt, "qt.peak_bytes") / size);
    std::printf("%-44s %10.0fMB %10.0fMB\n", "  process before loading", num(ours, "ours.base_bytes") / 1e6,
                num(qt, "qt.base_bytes") / 1e6);
    std::printf("%-44s %10.0fMB\n", "  peak right after loading", num(ours, "ours.peak_after_load_bytes") / 1e6);
    std::printf("\n");
    std::printf("replace all: %.0f matches in %.3f s, one undo step (undo %.3f s, restores: %s)\n",
                num(ours, "ours.replaced"), num(ours, "ours.replace_all_s"), num(ours, "ours.undo_s"),
                num(ours, "ours.undo_one_step_restores") > 0 ? "yes" : "NO");
    std::printf("QPlainTextEdit, one edit block: %.0f matches in %.3f s (undo %.3f s, restores: %s)\n",
                num(qt, "qt.replaced"), num(qt, "qt.replace_all_s"), num(qt, "qt.undo_s"),
                num(qt, "qt.undo_one_step_restores") > 0 ? "yes" : "NO");
    std::printf("LineTotal + LineText(last) with wrap on: %.6f s; %.0f lines for %.0f paragraphs\n",
                num(ours, "ours.linetotal_linetext_s"), num(ours, "ours.lines"), num(ours, "ours.paragraphs"));
    std::printf("last line: \"%s\"; the line before: \"%s\"\n",
                qPrintable(ours.value(QStringLiteral("ours.last_line"))),
                qPrintable(ours.value(QStringLiteral("ours.line_before_last"))));
    std::printf("a typed character in the middle of it (ms): first %.3f, average %.3f, max %.3f\n",
                num(ours, "ours.keys.first_ms"), num(ours, "ours.keys.avg_ms"), num(ours, "ours.keys.max_ms"));
    std::printf("QPlainTextEdit blocks: %.0f; absent word found: ours %s, Qt %s\n", num(qt, "qt.blocks"),
                num(ours, "ours.search_found") > 0 ? "yes" : "no", num(qt, "qt.search_found") > 0 ? "yes" : "no");

    // Replace-all against the text's size: a quarter, a half and the whole text.
    std::printf("\nreplace all by size (each in its own process):\n");
    std::printf("%10s %10s %12s %14s %12s\n", "MB", "matches", "seconds", "ns per byte", "search s");
    // If replace-all takes time in proportion to the text, the ns-per-byte column stays level
    // across the three rows; 0.05 s for 100 MB would be 0.5 ns. The smaller files are generated
    // here, and the last row uses the big file again.
    for (int part : {4, 2, 1}) {
        QString file = big;
        if (part != 1) {
            file = dir.filePath(QStringLiteral("part%1.txt").arg(part));
            if (!generate(file, Lines / part))
                return 1;
        }
        const double bytes = double(QFileInfo(file).size());
        const auto s = runChild(QStringLiteral("--scale"), file);
        std::printf("%10.1f %10.0f %12.3f %14.2f %12.3f\n", bytes / 1e6, num(s, "scale.replaced"),
                    num(s, "scale.replace_all_s"), num(s, "scale.replace_all_s") * 1e9 / bytes,
                    num(s, "scale.search_s"));
    }
    std::printf("\ngoals: load >= 10x faster: %s; memory <= 3x file: %s; whole search < 1 s: %s\n",
                num(qt, "qt.load_s") >= 10 * num(ours, "ours.load_s") ? "met" : "NOT met",
                num(ours, "ours.peak_bytes") <= 3 * size ? "met" : "NOT met",
                num(ours, "ours.search_s") < 1.0 ? "met" : "NOT met");
    printLong(runChild(QStringLiteral("--long-child"), QString()));
    if (keep)
        std::printf("files kept in %s\n", qPrintable(dir.path()));
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    const QByteArray mode = argc > 1 ? QByteArray(argv[1]) : QByteArray();
    // This has to come before the QCoreApplication below: a process may have only one application
    // object, and runQt creates a QApplication because it shows a widget.
    if (mode == "--qt" && argc > 2)
        return runQt(argc, argv, QString::fromLocal8Bit(argv[2]));
    QCoreApplication app(argc, argv);
    if (mode == "--ours" && argc > 2)
        return runOurs(QString::fromLocal8Bit(argv[2]));
    if (mode == "--scale" && argc > 2)
        return runScale(QString::fromLocal8Bit(argv[2]));
    if (mode == "--long-child")
        return runLong();
    // --long is the user's option: it starts a child with --long-child, which prints the raw
    // figures, and formats them here.
    if (mode == "--long") {
        printLong(runChild(QStringLiteral("--long-child"), QString()));
        return 0;
    }
    // Whatever matched no mode above ends up here, including a child mode given without its path;
    // only --keep leaves the files in place.
    return drive(mode == "--keep");
}
