/*
 * Holds a text as UTF-16 units in a gap buffer and, beside it, a record of length, line count and
 * width for each paragraph. The records sit in blocks whose totals feed a tree of sums, so an
 * offset, line or paragraph number is found by descending the tree and scanning one block. A
 * single edit goes through rawReplace, which changes text, records, caret and markers; record then
 * logs it for undo. Forward replace-all and its replay hand many edits to applyBatch at once.
 * Editing calls open a Notifier first, whose destructor sends the signals when the state is final.
 */
#include "platform/textedit/textbuffer.h"
#include "platform/textedit/textbuffer_p.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <sys/mman.h>
#include <unistd.h>

using namespace textbuffer_detail;

namespace {

const QString ParagraphTooLong = QStringLiteral("Current operation will exceed the maximum paragraph size");
const QString OutOfMemory = QStringLiteral("insufficient memory for requested operation");

// Lower bound of the undo budget, 64 MiB; undoLimit does not go below it, however small a size the
// caller sets.
constexpr size_t UndoFloorBytes = size_t(64) << 20;

inline bool isBlank(char16_t c) { return c == u' ' || c == u'\t'; }

// Paragraph records hold their figures in 32 bits, so a larger one is held at the maximum instead
// of wrapping round to a small number.
inline quint32 saturate(qint64 v)
{
    return v > qint64(std::numeric_limits<quint32>::max()) ? std::numeric_limits<quint32>::max()
                                                           : quint32(v);
}

// Columns from col to the next tab stop, from 1 to TabWidth; a tab that starts on a stop takes the
// full width.
inline int tabAdvance(qint64 col) { return TextBuffer::TabWidth - int(col % TextBuffer::TabWidth); }

// CR LF and lone CR become LF.
QString normalizeBreaks(const QString &s)
{
    // Text without a CR is returned as it is, sharing its data. Otherwise the LF of a CR LF pair
    // is skipped, since its CR has already produced the break: a CR LF b CR c comes out as a LF b
    // LF c, five units from six.
    if (!s.contains(u'\r'))
        return s;
    QString out;
    out.reserve(s.size());
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s.at(i);
        if (c == u'\r') {
            out += u'\n';
            if (i + 1 < s.size() && s.at(i + 1) == u'\n')
                ++i;
        } else {
            out += c;
        }
    }
    return out;
}

// Simple upper-case mapping of one unit, as both texts are compared without match case.
inline char16_t upperUnit(char16_t c)
{
    if (c < 0x80)
        return (c >= u'a' && c <= u'z') ? char16_t(c - 0x20) : c;
    // A mapping that leaves the 16-bit range is dropped in favour of the unit itself, because the
    // search compares one unit with one unit.
    const char32_t u = QChar::toUpper(char32_t(c));
    return u <= 0xFFFF ? char16_t(u) : c;
}

} // namespace

// ---------------------------------------------------------------------------------------
// Gap buffer

namespace textbuffer_detail {

void adviseLargeArray(void *p, qint64 bytes)
{
#ifdef MADV_HUGEPAGE
    constexpr qint64 Large = qint64(8) << 20;
    if (bytes < Large)
        return;
    const qint64 page = ::sysconf(_SC_PAGESIZE);
    // The range is narrowed to the whole pages inside the array, start rounded up and end rounded
    // down, because madvise wants an aligned start. With 4096-byte pages an array at 10000 is
    // advised from 12288. The call is a hint, so its result is not looked at.
    const quintptr start = (quintptr(p) + quintptr(page) - 1) & ~quintptr(page - 1);
    const quintptr end = (quintptr(p) + quintptr(bytes)) & ~quintptr(page - 1);
    if (end > start)
        ::madvise(reinterpret_cast<void *>(start), size_t(end - start), MADV_HUGEPAGE);
#else
    Q_UNUSED(p);
    Q_UNUSED(bytes);
#endif
}

GapBuffer::~GapBuffer() { std::free(m_buf); }

// Takes ownership of buf, which must come from malloc or realloc because it is later given to free
// and realloc. The text already fills the first len units, and the rest up to cap becomes the gap.
void GapBuffer::adopt(char16_t *buf, qint64 len, qint64 cap)
{
    std::free(m_buf);
    m_buf = buf;
    m_cap = cap;
    m_gapStart = len;
    m_gapEnd = cap;
}

void GapBuffer::swap(GapBuffer &o)
{
    std::swap(m_buf, o.m_buf);
    std::swap(m_cap, o.m_cap);
    std::swap(m_gapStart, o.m_gapStart);
    std::swap(m_gapEnd, o.m_gapEnd);
}

void GapBuffer::clear()
{
    std::free(m_buf);
    m_buf = nullptr;
    m_cap = m_gapStart = m_gapEnd = 0;
}

// The text lies in [0, m_gapStart) and [m_gapEnd, m_cap), and moving the gap carries the units in
// between across it. With the gap at 6 to 16, moveGap(4) copies units 4 and 5 to 14 and 15 and
// leaves the gap at 4 to 14. The method is const because the text stays the same, yet pointers and
// views taken earlier may no longer fit.
void GapBuffer::moveGap(qint64 pos) const
{
    if (pos < m_gapStart) {
        const qint64 k = m_gapStart - pos;
        std::memmove(m_buf + m_gapEnd - k, m_buf + pos, size_t(k) * 2);
        m_gapStart = pos;
        m_gapEnd -= k;
    } else if (pos > m_gapStart) {
        const qint64 k = pos - m_gapStart;
        std::memmove(m_buf + m_gapStart, m_buf + m_gapEnd, size_t(k) * 2);
        m_gapStart += k;
        m_gapEnd += k;
    }
}

void GapBuffer::reserveGap(qint64 n)
{
    const qint64 gap = m_gapEnd - m_gapStart;
    if (gap >= n)
        return;
    // Grows by at least a sixteenth of the capacity, held between 4096 and 4 Mi units, so a run of
    // small insertions does not reallocate each time. A capacity of 1600000 grows by 100000, and
    // an empty buffer by 4096 unless more is asked for.
    const qint64 grow = std::max(n - gap, std::clamp<qint64>(m_cap / 16, 4096, qint64(4) << 20));
    const qint64 newCap = m_cap + grow;
    // realloc leaves the old block alone when it fails, and no member has changed yet, so after
    // bad_alloc the text is as it was.
    auto *nb = static_cast<char16_t *>(std::realloc(m_buf, size_t(newCap) * 2));
    if (!nb)
        throw std::bad_alloc();
    m_buf = nb;
    adviseLargeArray(m_buf, newCap * 2);
    // The part behind the gap has to end at the new capacity, so it moves to the end of the larger
    // array and the added room joins the gap.
    const qint64 tail = m_cap - m_gapEnd;
    std::memmove(m_buf + newCap - tail, m_buf + m_gapEnd, size_t(tail) * 2);
    m_gapEnd = newCap - tail;
    m_cap = newCap;
}

void GapBuffer::replace(qint64 from, qint64 to, QStringView s)
{
    // Removed units become gap, so the net growth is enough, and it is reserved first because this
    // is the step that can throw. s must not point into this buffer, as the reallocation or the
    // gap move could change what it refers to.
    reserveGap(s.size() - (to - from));
    // A gap at or before from is brought to from and its end pushed over the removed range. A gap
    // further back is brought to the end of the range and its start pulled back over it. Either
    // way it then starts at from.
    if (m_gapStart <= from) {
        moveGap(from);
        m_gapEnd += to - from;
    } else {
        moveGap(to);
        m_gapStart = from;
    }
    if (!s.isEmpty())
        std::memcpy(m_buf + m_gapStart, s.utf16(), size_t(s.size()) * 2);
    m_gapStart += s.size();
}

void GapBuffer::copyOut(qint64 from, qint64 to, char16_t *dst) const
{
    if (from < m_gapStart) {
        const qint64 e = std::min(to, m_gapStart);
        std::memcpy(dst, m_buf + from, size_t(e - from) * 2);
        dst += e - from;
        from = e;
    }
    if (from < to)
        std::memcpy(dst, m_buf + m_gapEnd + (from - m_gapStart), size_t(to - from) * 2);
}

QStringView GapBuffer::view(qint64 from, qint64 to, QString &scratch) const
{
    // A range on one side of the gap is returned as a view straight into the buffer; one that
    // straddles it is copied to scratch. The view lasts until the text or the gap changes or
    // scratch is used again.
    if (to <= m_gapStart)
        return QStringView(m_buf + from, to - from);
    if (from >= m_gapStart)
        return QStringView(m_buf + m_gapEnd + (from - m_gapStart), to - from);
    scratch.resize(to - from);
    copyOut(from, to, reinterpret_cast<char16_t *>(scratch.data()));
    return QStringView(scratch);
}

const char16_t *GapBuffer::contiguous(qint64 from, qint64 to) const
{
    if (to <= m_gapStart)
        return m_buf + from;
    if (from >= m_gapStart)
        return m_buf + m_gapEnd + (from - m_gapStart);
    // The range straddles the gap, so the gap goes to the end of it that needs fewer units copied.
    // For 0 to 100 with the gap at 90, moving it to 100 copies 10 units instead of 90. The pointer
    // returned holds until the gap next moves.
    if (to - m_gapStart <= m_gapStart - from) {
        moveGap(to);
        return m_buf + from;
    }
    moveGap(from);
    return m_buf + m_gapEnd;
}

// ---------------------------------------------------------------------------------------
// Paragraph blocks and their index

void Block::recompute()
{
    // Each paragraph counts one unit more than its length, for the line break behind it. The last
    // one has no break, so the total over the blocks is the text length plus 1. The width is a
    // maximum and cannot be updated by differences like the sums, so it is kept apart from them.
    Sums s;
    quint32 w = 0;
    for (const Para &p : paras) {
        s.units += qint64(p.len) + 1;
        s.lines += p.lines;
        w = std::max(w, p.width);
    }
    s.paras = qint64(paras.size());
    sums = s;
    maxWidth = w;
}

// A Fenwick tree: entry i covers as many blocks as its lowest set bit, i & (~i + 1), ending with
// block i - 1. The values are stored one by one and then added to the next entry that includes
// them, so one pass builds it. For five blocks, entry 4 covers blocks 0 to 3 and entry 5 covers
// block 4 alone.
void BlockIndex::build(const std::vector<Block> &blocks)
{
    m_n = blocks.size();
    m_t.assign(m_n + 1, Sums());
    for (size_t i = 0; i < m_n; ++i)
        m_t[i + 1] = blocks[i].sums;
    for (size_t i = 1; i <= m_n; ++i) {
        const size_t j = i + (i & (~i + 1));
        if (j <= m_n)
            m_t[j] += m_t[i];
    }
    // The largest power of two not above the block count, 4 for five blocks; the descent in find
    // starts with this step.
    m_top = 1;
    while (m_top * 2 <= m_n)
        m_top *= 2;
}

// Blocks count from 0 and entries from 1. For block 2 of five, entries 3 and 4 receive the delta,
// as both cover it. This holds while the number of blocks stays the same; otherwise the tree must
// be built again.
void BlockIndex::add(size_t block, const Sums &delta)
{
    for (size_t i = block + 1; i <= m_n; i += i & (~i + 1))
        m_t[i] += delta;
}

// Sums of the blocks before this one, without it: prefix(3) adds entries 3 and 2, and prefix(0) is
// zero.
Sums BlockIndex::prefix(size_t block) const
{
    Sums s;
    for (size_t i = block; i > 0; i -= i & (~i + 1))
        s += m_t[i];
    return s;
}

// Finds the block that holds position target in measure m and leaves in target the distance from
// that block's start. With blocks of 10, 5 and 20 units, target 12 gives block 1 and distance 2.
// Equality steps on, so target 10 is the start of block 1 and not the end of block 0.
size_t BlockIndex::find(qint64 Sums::*m, qint64 &target, const std::vector<Block> &blocks) const
{
    size_t pos = 0;
    for (size_t step = m_top; step; step >>= 1) {
        if (pos + step <= m_n && m_t[pos + step].*m <= target) {
            pos += step;
            target -= m_t[pos].*m;
        }
    }
    // A target at or past the total has stepped over the last block too. It is put back there with
    // its distance restored, so 35 in the blocks of 10, 5 and 20 gives block 2 and distance 20.
    if (pos >= m_n) {
        pos = m_n - 1;
        target += blocks[pos].sums.*m;
    }
    return pos;
}

// ---------------------------------------------------------------------------------------
// Wrapping

qint64 ColumnSpan::apply(qint64 c) const
{
    // Without a tab the span adds its columns. With one, a is the width before the first tab and r
    // the width behind it, and r holds for any start because it is measured from a tab stop. Were
    // TabWidth 8, the units a, b, tab, c would have a = 2 and r = 1, and from column 5 they would
    // end at (7 / 8 + 1) * 8 + 1 = 9.
    return tab ? ((c + a) / TextBuffer::TabWidth + 1) * TextBuffer::TabWidth + r : c + a;
}

namespace {

// Display columns of the unit at i (not a tab) of a run of n units read through at: a
// surrogate pair takes its character's columns on its first unit and none on its second.
template <class At>
inline int unitCols(const At &at, qint64 i, qint64 n)
{
    const char16_t c = at(i);
    if (c < 0x300)
        return 1;
    if (QChar::isHighSurrogate(c)) {
        if (i + 1 < n && QChar::isLowSurrogate(at(i + 1)))
            return TextBuffer::codePointColumns(QChar::surrogateToUcs4(c, at(i + 1)));
        // A surrogate half without its partner counts as one column of its own.
        return 1;
    }
    if (QChar::isLowSurrogate(c))
        return i > 0 && QChar::isHighSurrogate(at(i - 1)) ? 0 : 1;
    return TextBuffer::codePointColumns(c);
}

// Columns the unit at i takes at column col: display columns, or (Display false) the
// characters of the tab-expanded line, one for every unit but a tab.
template <bool Display = true, class At>
inline int advance(const At &at, qint64 i, qint64 n, qint64 col)
{
    if (at(i) == u'\t')
        return tabAdvance(col);
    if constexpr (Display)
        return unitCols(at, i, n);
    else
        return 1;
}

// Whether a unit may need more than the one-column rule (a tab, a mark, a wide character,
// a surrogate).
inline bool complexUnit(char16_t c) { return c == u'\t' || c >= 0x300; }

struct LineBreakResult {
    qint64 end = 0;   // index after the line's last unit
    // May exceed the wrap column: a blank that does not fit hangs past it, and a character wider
    // than the column stands alone.
    qint64 width = 0;
};

// The displayed line that starts at s in a paragraph of n units read through at.
template <class At>
LineBreakResult breakLine(const At &at, qint64 s, qint64 n, int column)
{
    // Takes units while they fit and remembers the place behind the last blank as the break to
    // fall back on. With column 5, "abc defg" stops at e, goes back to the blank and ends at 4,
    // while "hello world" ends at 6 with width 6. The end lies beyond s whenever s < n, which the
    // loops that call this need in order to finish.
    qint64 col = 0;
    qint64 i = s;
    qint64 lastBlank = -1;
    qint64 colAfterBlank = 0;
    int w = 0;
    while (i < n) {
        w = advance(at, i, n, col);
        // col is at most column here, so a unit of zero columns passes; a mark stays on the line
        // of a character that fitted.
        if (col + w > column)
            break;
        col += w;
        if (isBlank(at(i))) {
            lastBlank = i;
            colAfterBlank = col;
        }
        ++i;
    }
    if (i >= n)
        return {n, col};
    if (isBlank(at(i))) // the blank that does not fit stays at the end of this line
        return {i + 1, col + w};
    if (lastBlank >= 0)
        return {lastBlank + 1, colAfterBlank};
    if (i > s) {
        // A word longer than the column; never split a surrogate pair.
        if (i - s > 1 && QChar::isHighSurrogate(at(i - 1)) && QChar::isLowSurrogate(at(i)))
            return {i - 1, col - advance(at, i - 1, n, col)};
        return {i, col};
    }
    // Not even the first character fits: it goes alone, with its pair's second unit and
    // the marks on it.
    qint64 e = s + 1;
    if (e < n && QChar::isHighSurrogate(at(s)) && QChar::isLowSurrogate(at(e)))
        ++e;
    while (e < n && at(e) != u'\t' && unitCols(at, e, n) == 0)
        ++e;
    return {e, w};
}

} // namespace

// Counts the displayed lines of one paragraph and finds its widest; on request it lists where each
// line starts and how wide it is. starts begins with 0, so both lists have one entry per line.
// tabs says whether some unit may take other than one column, and a negative value makes the
// function look for itself. Plain text takes an arithmetic path and the rest goes through
// breakLine. The two must break alike, since editLongParagraph uses breakLine on lines laid out
// here.
WrapResult wrapParagraph(QStringView t, bool wrap, int column, std::vector<quint32> *starts, int tabs,
                         std::vector<quint32> *widths)
{
    const qsizetype n = t.size();
    const char16_t *p = t.utf16();
    if (starts) {
        starts->clear();
        starts->push_back(0);
    }
    if (widths)
        widths->clear();
    if (tabs < 0)
        tabs = std::find_if(p, p + n, complexUnit) != p + n;
    if (!wrap || n <= column) {
        // One line, unless tabs widen a short paragraph past the wrap column.
        if (!tabs || !wrap) {
            const WrapResult r{1, saturate(tabs ? TextBuffer::displayWidth(t) : n)};
            if (widths)
                widths->push_back(r.width);
            return r;
        }
    }
    if (!tabs) {
        // Every unit one column wide (no tab, mark, wide character or surrogate): each line is at most column units, plus a blank that
        // does not fit.
        quint32 lines = 0;
        qint64 width = 0;
        qsizetype s = 0;
        for (;;) {
            ++lines;
            if (n - s <= column) {
                width = std::max<qint64>(width, n - s);
                if (widths)
                    widths->push_back(saturate(n - s));
                break;
            }
            const qsizetype e = s + column; // the first unit that does not fit
            qsizetype end;
            // A blank at the first place that does not fit stays on this line, which is then
            // column + 1 wide: 6 for "hello world" with column 5.
            if (isBlank(p[e])) {
                end = e + 1;
            } else {
                // Looks back for the last blank of the line and breaks behind it. With none down
                // to s the word is longer than the line and is cut at the column.
                qsizetype b = e - 1;
                while (b >= s && !isBlank(p[b]))
                    --b;
                if (b >= s) {
                    end = b + 1;
                } else {
                    end = e;
                    if (end - s > 1 && QChar::isHighSurrogate(p[end - 1]) && QChar::isLowSurrogate(p[end]))
                        --end;
                }
            }
            width = std::max<qint64>(width, end - s);
            if (widths)
                widths->push_back(saturate(end - s));
            // True when a hanging blank was the last unit of the paragraph: "hello " with column 5
            // is one line of width 6, without an empty second one.
            if (end >= n)
                break;
            if (starts)
                starts->push_back(quint32(end));
            s = end;
        }
        return {lines, saturate(width)};
    }
    const auto at = [p](qint64 i) { return p[i]; };
    quint32 lines = 0;
    qint64 width = 0;
    qint64 s = 0;
    for (;;) {
        ++lines;
        const LineBreakResult br = breakLine(at, s, n, column);
        width = std::max(width, br.width);
        if (widths)
            widths->push_back(saturate(br.width));
        if (br.end >= n)
            break;
        if (starts)
            starts->push_back(quint32(br.end));
        s = br.end;
    }
    return {lines, saturate(width)};
}

} // namespace textbuffer_detail

// ---------------------------------------------------------------------------------------
// Change notification: one per public call, sent when the call is done.

namespace {

// Compares the state at its construction with the state at its destruction and emits the signals
// that the difference calls for. It must exist before the state it compares changes and outlive
// the last change. An edit refused before anything changed sends nothing.
class Notifier {
public:
    explicit Notifier(TextBuffer::Impl *d)
        : m_d(d), m_caret(d->caret), m_anchor(d->anchor), m_modified(d->currentId != d->cleanId),
          m_canUndo(!d->undoStack.empty()), m_canRedo(!d->redoStack.empty())
    {
    }
    ~Notifier();
    void lines(const TextBuffer::Impl::LineChange &c)
    {
        // One change is reported by its lines. From the second on the count alone matters: the
        // first one's line numbers may no longer describe the result, so the destructor sends
        // layoutReset.
        if (m_changes++ == 0)
            m_lc = c;
    }
    void reset() { m_reset = true; }

private:
    TextBuffer::Impl *m_d;
    qint64 m_caret, m_anchor;
    bool m_modified, m_canUndo, m_canRedo;
    int m_changes = 0;
    bool m_reset = false;
    TextBuffer::Impl::LineChange m_lc;
};

} // namespace

Notifier::~Notifier()
{
    TextBuffer *q = m_d->q;
    const bool modified = m_d->currentId != m_d->cleanId;
    const bool edited = m_reset || m_changes > 0;
    if (m_reset || m_changes > 1)
        emit q->layoutReset();
    else if (m_changes == 1)
        emit q->linesChanged(m_lc.first, m_lc.removed, m_lc.inserted);
    // Sent after any edit even if the offsets are the same, because the line and column that
    // belong to an offset may have changed.
    if (edited || m_caret != m_d->caret || m_anchor != m_d->anchor)
        emit q->caretMoved();
    if (modified != m_modified)
        emit q->modifiedChanged(modified);
    if (edited || m_canUndo != !m_d->undoStack.empty() || m_canRedo != !m_d->redoStack.empty())
        emit q->undoStateChanged();
}

// ---------------------------------------------------------------------------------------
// Structure

TextBuffer::Impl::Impl(TextBuffer *owner) : q(owner)
{
    std::fill(std::begin(markers), std::end(markers), -1);
    resetToEmpty();
}

void TextBuffer::Impl::resetToEmpty()
{
    // An empty text still has one block with one paragraph of one line. locate reads ps.size() - 1
    // and find falls back to the last block, so neither the block list nor a block may be left
    // without entries.
    text.clear();
    blocks.clear();
    blocks.emplace_back();
    blocks.back().paras.push_back(Para{0, 1, 0});
    blocks.back().recompute();
    rebuildIndex();
    caret = anchor = 0;
    std::fill(std::begin(markers), std::end(markers), -1);
    utf8Bytes = 0;
    wideUnits = 0;
}

void TextBuffer::Impl::rebuildIndex()
{
    // Needed whenever blocks are added, removed or exchanged. The line caches and the widest-line
    // figure go with it, because they are tied to paragraph numbers and records that may now be
    // different ones.
    index.build(blocks);
    cachePara = -1;
    shortPara = -1;
    cachedMaxWidth = -1;
}

// Turns a position measured in units, lines or paragraphs into its paragraph, with that
// paragraph's start offset and first line; rem is what is left inside it. The tree gives the block
// and the totals before it, and a scan of the block does the rest. With paragraphs of 3 and 5
// units, offset 3 is the end of the first (rem 3) and offset 4 the start of the second (rem 0).
TextBuffer::Impl::Loc TextBuffer::Impl::locate(qint64 Sums::*m, qint64 value) const
{
    qint64 target = std::max<qint64>(0, value);
    const size_t b = index.find(m, target, blocks);
    const Sums pre = index.prefix(b);
    Loc l;
    l.block = b;
    l.para = pre.paras;
    l.start = pre.units;
    l.firstLine = pre.lines;
    const std::vector<Para> &ps = blocks[b].paras;
    size_t i = 0;
    // The scans stop at the last paragraph whatever remains of target, so a position past the end
    // lands there; locOffset and locLine cap rem for that reason.
    const size_t last = ps.size() - 1;
    if (m == &Sums::units) {
        for (; i < last; ++i) {
            const qint64 v = qint64(ps[i].len) + 1;
            if (target < v)
                break;
            target -= v;
            l.start += v;
            l.firstLine += ps[i].lines;
        }
    } else if (m == &Sums::lines) {
        for (; i < last; ++i) {
            const qint64 v = ps[i].lines;
            if (target < v)
                break;
            target -= v;
            l.start += qint64(ps[i].len) + 1;
            l.firstLine += v;
        }
    } else {
        for (; i < last && target > 0; ++i) {
            --target;
            l.start += qint64(ps[i].len) + 1;
            l.firstLine += ps[i].lines;
        }
    }
    l.index = i;
    l.para += qint64(i);
    l.rem = target;
    return l;
}

TextBuffer::Impl::Loc TextBuffer::Impl::locPara(qint64 p) const
{
    // Numbers outside the text are clamped, here and in the two lookups below: -1 gives the first
    // paragraph and too large a number the last.
    return locate(&Sums::paras, std::clamp<qint64>(p, 0, paraCount() - 1));
}

TextBuffer::Impl::Loc TextBuffer::Impl::locOffset(qint64 off) const
{
    Loc l = locate(&Sums::units, std::clamp<qint64>(off, 0, length()));
    l.rem = std::min<qint64>(l.rem, para(l).len);
    return l;
}

TextBuffer::Impl::Loc TextBuffer::Impl::locLine(qint64 line) const
{
    Loc l = locate(&Sums::lines, std::clamp<qint64>(line, 0, lineTotal() - 1));
    l.rem = std::min<qint64>(l.rem, qint64(para(l).lines) - 1);
    return l;
}

// Fills the cache for one paragraph with its line widths and its line starts, counted from the
// paragraph's own start. The vector returned is raw: after an edit a shift may be pending on its
// tail, so callers read the entries through cacheStart. A paragraph of one line is answered from
// its record, without reading the text.
const std::vector<quint32> &TextBuffer::Impl::lineStarts(const Loc &l) const
{
    if (cachePara != l.para) {
        const Para &p = para(l);
        if (!wrap || p.lines == 1) {
            cacheStarts.assign(1, 0);
            cacheWidths.assign(1, p.width);
        } else {
            QString scratch;
            const QStringView v = text.view(l.start, l.start + p.len, scratch);
            wrapParagraph(v, wrap, column, &cacheStarts, -1, &cacheWidths);
        }
        cachePara = l.para;
        // Fresh starts carry no shift, and the column index of the former paragraph is dropped
        // until ensureChunks asks for a new one.
        cacheShiftFrom = NoShift;
        cacheShiftBy = 0;
        cacheHasChunks = false;
        cacheChunks.clear();
        rescanCacheWidth();
    }
    return cacheStarts;
}

// Short paragraphs have a cache slot of their own, so that looking at them (painting the
// lines around a long paragraph) does not drop the long one's lines.
const std::vector<quint32> &TextBuffer::Impl::shortStarts(const Loc &l) const
{
    if (shortPara != l.para) {
        QString scratch;
        const QStringView v = text.view(l.start, l.start + para(l).len, scratch);
        wrapParagraph(v, wrap, column, &shortCache);
        shortPara = l.para;
    }
    return shortCache;
}

// line counts from 0 within the paragraph and the result is relative to the paragraph's start. The
// two lengths use separate cache slots, and the long one needs cacheStart because a shift may be
// pending.
qint64 TextBuffer::Impl::startIn(const Loc &l, qint64 line) const
{
    if (para(l).len < LongParagraph)
        return shortStarts(l)[size_t(line)];
    lineStarts(l);
    return cacheStart(size_t(line));
}

qint64 TextBuffer::Impl::lineIn(const Loc &l, qint64 rel) const
{
    if (para(l).len < LongParagraph) {
        const std::vector<quint32> &st = shortStarts(l);
        return qint64(std::upper_bound(st.begin(), st.end(), quint32(rel)) - st.begin()) - 1;
    }
    lineStarts(l);
    return qint64(cacheLineOf(rel));
}

qint64 TextBuffer::Impl::cacheStart(size_t i) const
{
    // Entries from cacheShiftFrom on lag behind the text by cacheShiftBy, which is added on
    // reading.
    return qint64(cacheStarts[i]) + (i >= cacheShiftFrom ? cacheShiftBy : 0);
}

size_t TextBuffer::Impl::cacheLineOf(qint64 rel) const
{
    size_t lo = 0, hi = cacheStarts.size();
    while (hi - lo > 1) {
        const size_t mid = lo + (hi - lo) / 2;
        if (cacheStart(mid) <= rel)
            lo = mid;
        else
            hi = mid;
    }
    return lo;
}

void TextBuffer::Impl::rescanCacheWidth() const
{
    // The number of lines that share the maximum is kept so that editLongParagraph can tell,
    // without a scan, when the last of the widest lines has gone.
    cacheMaxWidth = 0;
    cacheAtMax = 0;
    for (quint32 w : cacheWidths) {
        if (w > cacheMaxWidth) {
            cacheMaxWidth = w;
            cacheAtMax = 1;
        } else if (w == cacheMaxWidth) {
            ++cacheAtMax;
        }
    }
}

// Sums up a range so that ColumnSpan::apply can give its end column for any start column. chars,
// when given, receives the same for the tab-expanded line, where each unit but a tab counts one.
ColumnSpan TextBuffer::Impl::spanOf(qint64 from, qint64 to, ColumnSpan *chars) const
{
    // Units are read in the whole text, so that a pair split by the range's ends is seen.
    const qint64 n = length();
    const auto at = [this](qint64 i) { return text.at(i); };
    QString scratch;
    const QStringView v = text.view(from, to, scratch);
    const char16_t *p = v.utf16();
    const qint64 len = to - from;
    ColumnSpan sp;
    qint64 i = 0, a = 0;
    for (; i < len; ++i) {
        const char16_t c = p[i];
        if (c == u'\t')
            break;
        a += c < 0x300 ? 1 : unitCols(at, from + i, n);
    }
    sp.a = a;
    if (chars) {
        chars->tab = i < len;
        chars->a = i;
        chars->r = 0;
    }
    if (i == len)
        return sp;
    sp.tab = true;
    // Behind the first tab, columns are counted from 0 at a tab stop, which keeps later tabs right
    // whatever column the range starts in.
    qint64 r = 0, rc = 0;
    for (++i; i < len; ++i) {
        const char16_t c = p[i];
        if (c == u'\t') {
            r = (r / TabWidth + 1) * TabWidth;
            rc = (rc / TabWidth + 1) * TabWidth;
        } else {
            r += c < 0x300 ? 1 : unitCols(at, from + i, n);
            ++rc;
        }
    }
    sp.r = r;
    if (chars)
        chars->r = rc;
    return sp;
}

// Cuts the range into pieces of ChunkUnits units and sums each up; a piece takes one unit more
// rather than split a surrogate pair. An empty range gives one empty piece, because
// editLongParagraph reads a first piece without asking.
std::vector<Chunk> TextBuffer::Impl::chunkify(qint64 from, qint64 to) const
{
    std::vector<Chunk> out;
    out.reserve(size_t((to - from) / ChunkUnits + 1));
    qint64 s = from;
    while (s < to || out.empty()) {
        qint64 e = std::min(to, s + ChunkUnits);
        if (e < to && QChar::isHighSurrogate(text.at(e - 1)) && QChar::isLowSurrogate(text.at(e)))
            ++e;
        Chunk c{quint32(e - s), {}, {}};
        c.span = spanOf(s, e, &c.chars);
        out.push_back(c);
        s = e;
    }
    return out;
}

void TextBuffer::Impl::ensureChunks(const Loc &l) const
{
    // Comes first because it makes this paragraph the cached one and, if another was cached,
    // clears cacheHasChunks. The test below then speaks about the right paragraph.
    lineStarts(l);
    if (!cacheHasChunks) {
        cacheChunks = chunkify(l.start, l.start + para(l).len);
        cacheHasChunks = true;
    }
}

qint64 TextBuffer::Impl::chunkColumn(const Loc &l, qint64 rel, bool display) const
{
    // Pieces that end at or before rel are passed by their spans, and the remaining units are
    // counted singly. The cost is the number of pieces plus about one piece, not rel units.
    ensureChunks(l);
    qint64 pos = 0, col = 0;
    size_t k = 0;
    for (; k + 1 < cacheChunks.size() && pos + cacheChunks[k].len <= rel; ++k) {
        pos += cacheChunks[k].len;
        col = (display ? cacheChunks[k].span : cacheChunks[k].chars).apply(col);
    }
    const qint64 n = length();
    const auto at = [this](qint64 i) { return text.at(i); };
    for (qint64 i = l.start + pos, e = l.start + rel; i < e; ++i)
        col += display ? advance<true>(at, i, n, col) : advance<false>(at, i, n, col);
    return col;
}

qint64 TextBuffer::Impl::chunkOffset(const Loc &l, qint64 column, bool display) const
{
    // The reverse of chunkColumn: skips the pieces that end at or before column, then goes through
    // units until one covers it. A column inside a tab or a wide character gives the offset of
    // that unit, and one past the end gives the paragraph's length.
    ensureChunks(l);
    qint64 pos = 0, col = 0;
    size_t k = 0;
    for (; k + 1 < cacheChunks.size(); ++k) {
        const qint64 next = (display ? cacheChunks[k].span : cacheChunks[k].chars).apply(col);
        if (column < next)
            break;
        pos += cacheChunks[k].len;
        col = next;
    }
    const qint64 n = length();
    const auto at = [this](qint64 i) { return text.at(i); };
    const qint64 end = l.start + para(l).len;
    for (qint64 i = l.start + pos; i < end; ++i) {
        const int w = display ? advance<true>(at, i, n, col) : advance<false>(at, i, n, col);
        if (column < col + w)
            return i - l.start;
        col += w;
    }
    return para(l).len;
}

namespace {
// Replaces v[first, last) by src, moving the rest once at most.
void splice(std::vector<quint32> &v, size_t first, size_t last, const std::vector<quint32> &src)
{
    const size_t old = last - first;
    if (src.size() > old)
        v.insert(v.begin() + qsizetype(last), src.size() - old, 0);
    else if (src.size() < old)
        v.erase(v.begin() + qsizetype(first + src.size()), v.begin() + qsizetype(last));
    std::copy(src.begin(), src.end(), v.begin() + qsizetype(first));
}
} // namespace

// Updates the cached layout and the record of one long paragraph after an edit inside it. The text
// must already hold the new units, while l, the cache and the record still describe the old ones;
// rawReplace loads the cache before it changes the text for this reason. rel counts from the
// paragraph's start, and the edit must not add or remove a line break.
void TextBuffer::Impl::editLongParagraph(const Loc &l, qint64 rel, qint64 remLen, qint64 insLen, LineChange *lc)
{
    const Para old = para(l);
    const qint64 n = qint64(old.len) - remLen + insLen;
    const qint64 d = insLen - remLen;
    Para np{quint32(n), 1, 0};
    qint64 firstChanged = 0, removedLines = 1, insertedLines = 1;
    if (wrap) {
        // Re-wrap from two lines before the edit (a line's break looks at most one column
        // past its end) until a break falls where an old one stood in the unchanged rest.
        std::vector<quint32> &S = cacheStarts;
        std::vector<quint32> &W = cacheWidths;
        const size_t L = S.size();
        // Old line k contains rel, so the starts up to and including its own lie at or before the
        // edit and hold for the new text as well.
        const size_t k = cacheLineOf(rel);
        const size_t first = k >= 2 ? k - 2 : 0;
        const qint64 base = l.start;
        const auto at = [this, base](qint64 i) { return text.at(base + i); };
        std::vector<quint32> ns, nw;
        qint64 s = cacheStart(first);
        size_t j = k + 1;
        size_t resync = L;
        for (;;) {
            ns.push_back(quint32(s));
            const LineBreakResult br = breakLine(at, s, n, column);
            nw.push_back(saturate(br.width));
            if (br.end >= n)
                break;
            s = br.end;
            if (s >= rel + insLen) {
                // The same place in old offsets. With 3 units inserted, a new line that starts at
                // 33 corresponds to an old start of 30. The text behind is unchanged and a line's
                // break does not depend on the lines before it, so from there on the old breaks
                // stand and wrapping can stop.
                const qint64 was = s - d;
                while (j < L && cacheStart(j) < was)
                    ++j;
                if (j < L && cacheStart(j) == was) {
                    resync = j;
                    break;
                }
            }
        }
        // The lines that go leave the count of widest lines before the new ones are counted. If
        // none is left at the maximum, the rescan below finds the new one.
        for (size_t q = first; q < resync; ++q)
            if (W[q] == cacheMaxWidth)
                --cacheAtMax;
        for (quint32 w : nw) {
            if (w > cacheMaxWidth) {
                cacheMaxWidth = w;
                cacheAtMax = 1;
            } else if (w == cacheMaxWidth) {
                ++cacheAtMax;
            }
        }
        // The lines behind the edit move by d. That shift is kept pending from one line on,
        // so typing in one place shifts nothing; only the lines between a pending shift
        // and a new edit elsewhere are brought up to date.
        const size_t P = cacheShiftFrom;
        const qint64 D = P < L ? cacheShiftBy : 0;
        size_t from = resync;
        if (P < L && P > resync) {
            for (size_t q = resync; q < P; ++q)
                S[q] = quint32(qint64(S[q]) + d);
            from = P;
        } else if (P < first) {
            for (size_t q = P; q < first; ++q)
                S[q] = quint32(qint64(S[q]) + D);
        }
        splice(S, first, resync, ns);
        splice(W, first, resync, nw);
        // from is an index into the old list; this turns it into one after the splice, where
        // ns.size() lines have replaced resync - first.
        cacheShiftFrom = from - resync + first + ns.size();
        cacheShiftBy = D + d;
        if (cacheShiftBy == 0 || cacheShiftFrom >= S.size()) {
            cacheShiftFrom = NoShift;
            cacheShiftBy = 0;
        }
        if (cacheAtMax <= 0)
            rescanCacheWidth();
        np.lines = saturate(qint64(S.size()));
        np.width = cacheMaxWidth;
        firstChanged = qint64(first);
        removedLines = qint64(resync - first);
        insertedLines = qint64(ns.size());
    } else {
        // The pieces of the column index that the edit touches (and a neighbour it
        // borders, for a surrogate pair formed or split there) are rebuilt.
        std::vector<Chunk> &C = cacheChunks;
        // c1 becomes the piece that contains rel and c2 the one in which the removed range ends,
        // both found in old offsets.
        size_t c1 = 0;
        qint64 pos1 = 0;
        while (c1 + 1 < C.size() && pos1 + C[c1].len <= rel)
            pos1 += C[c1++].len;
        size_t c2 = c1;
        qint64 end2 = pos1 + C[c2].len;
        while (c2 + 1 < C.size() && end2 < rel + remLen)
            end2 += C[++c2].len;
        if (c1 > 0 && rel == pos1)
            pos1 -= C[--c1].len;
        if (c2 + 1 < C.size() && rel + remLen == end2)
            end2 += C[++c2].len;
        // end2 is an old offset, so d is added to reach the same place in the new text, which
        // chunkify reads.
        std::vector<Chunk> fresh = chunkify(l.start + pos1, l.start + end2 + d);
        C.erase(C.begin() + qsizetype(c1), C.begin() + qsizetype(c2) + 1);
        C.insert(C.begin() + qsizetype(c1), fresh.begin(), fresh.end());
        // The spans are run through from the start again, because a tab's width depends on the
        // column where it begins, so an edit can change the width of what follows. This takes one
        // step per piece.
        qint64 col = 0;
        for (const Chunk &c : C)
            col = c.span.apply(col);
        np.width = saturate(col);
        cacheWidths.assign(1, np.width);
        rescanCacheWidth();
    }
    // The paragraph's record, its block's totals and the widest-line figure.
    Block &b = blocks[l.block];
    // The difference goes into the tree instead of a rebuild: the number of blocks is the same,
    // and rebuildIndex would drop the cache that has just been brought up to date.
    const Sums before = b.sums;
    b.paras[l.index] = np;
    b.recompute();
    Sums delta = b.sums;
    delta -= before;
    index.add(l.block, delta);
    // A paragraph at least as wide as the maximum sets it at once. If the widest one has shrunk,
    // another may be the widest now, so the figure is marked unknown and maxLineWidth works it out
    // again.
    if (cachedMaxWidth >= 0) {
        if (np.width >= cachedMaxWidth)
            cachedMaxWidth = np.width;
        else if (old.width >= cachedMaxWidth)
            cachedMaxWidth = -1;
    }
    if (lc) {
        lc->first = l.firstLine + firstChanged;
        lc->removed = removedLines;
        lc->inserted = insertedLines;
    }
}

// Exchanges the records of paragraphs p1 to p2, both included, for np, which must hold at least
// one record. The text itself is not touched; the callers have changed it already.
void TextBuffer::Impl::replaceParas(qint64 p1, qint64 p2, std::vector<Para> &&np)
{
    const Loc l1 = locPara(p1);
    const Loc l2 = p2 == p1 ? l1 : locPara(p2);
    if (l1.block == l2.block) {
        Block &b = blocks[l1.block];
        const size_t removed = l2.index - l1.index + 1;
        const size_t newSize = b.paras.size() - removed + np.size();
        // The short way: one block changes and stays within its size limits, so the tree receives
        // the difference. Otherwise the blocks are laid out again and the tree is rebuilt.
        if (newSize >= 1 && newSize <= BlockMax) {
            const Sums before = b.sums;
            if (removed == 1 && np.size() == 1) {
                b.paras[l1.index] = np.front();
            } else {
                b.paras.erase(b.paras.begin() + qsizetype(l1.index),
                              b.paras.begin() + qsizetype(l2.index) + 1);
                b.paras.insert(b.paras.begin() + qsizetype(l1.index), np.begin(), np.end());
            }
            b.recompute();
            Sums delta = b.sums;
            delta -= before;
            index.add(l1.block, delta);
            cachePara = -1;
            shortPara = -1;
            cachedMaxWidth = -1;
            return;
        }
    }
    std::vector<Para> merged;
    size_t endBlock = l2.block + 1;
    const std::vector<Para> &first = blocks[l1.block].paras;
    const std::vector<Para> &last = blocks[l2.block].paras;
    merged.reserve(l1.index + np.size() + (last.size() - l2.index - 1) + BlockMax);
    // Joins what stays in front of the range, the new records and what stays behind it. A result
    // below BlockMin also takes in the next block, so that deletions do not leave a trail of tiny
    // blocks.
    merged.insert(merged.end(), first.begin(), first.begin() + qsizetype(l1.index));
    merged.insert(merged.end(), np.begin(), np.end());
    merged.insert(merged.end(), last.begin() + qsizetype(l2.index) + 1, last.end());
    if (merged.size() < BlockMin && endBlock < blocks.size()) {
        const std::vector<Para> &next = blocks[endBlock].paras;
        merged.insert(merged.end(), next.begin(), next.end());
        ++endBlock;
    }
    std::vector<Block> fresh;
    const size_t count = std::max<size_t>(1, (merged.size() + BlockTarget - 1) / BlockTarget);
    fresh.resize(count);
    size_t pos = 0;
    for (size_t k = 0; k < count; ++k) {
        // Spreads what is left over the blocks still to fill: 10 records over 3 blocks go as 3, 3
        // and 4. The last block is divided by 1 and so takes the rest.
        const size_t take = (merged.size() - pos) / (count - k);
        fresh[k].paras.assign(merged.begin() + qsizetype(pos), merged.begin() + qsizetype(pos + take));
        fresh[k].recompute();
        pos += take;
    }
    // first and last refer into these blocks, so the erase has to wait until their records have
    // been copied to merged.
    blocks.erase(blocks.begin() + qsizetype(l1.block), blocks.begin() + qsizetype(endBlock));
    blocks.insert(blocks.begin() + qsizetype(l1.block), std::make_move_iterator(fresh.begin()),
                  std::make_move_iterator(fresh.end()));
    rebuildIndex();
}

void TextBuffer::Impl::rewrapAll()
{
    // off runs along with the paragraphs, the extra 1 being the line break. Lengths stay, but line
    // counts and widths change, so the block sums and the tree are made anew.
    qint64 off = 0;
    QString scratch;
    for (Block &b : blocks) {
        for (Para &p : b.paras) {
            const WrapResult w = wrapParagraph(text.view(off, off + p.len, scratch), wrap, column, nullptr);
            p.lines = w.lines;
            p.width = w.width;
            off += qint64(p.len) + 1;
        }
        b.recompute();
    }
    rebuildIndex();
}

// ---------------------------------------------------------------------------------------
// Editing

void TextBuffer::Impl::countUnits(QStringView removed, QStringView ins)
{
    // Keeps the UTF-8 size and the number of units above 0xFF current from the changed units
    // alone, so that textSize need not read the text.
    for (QChar c : removed) {
        utf8Bytes -= utf8Units(c.unicode());
        wideUnits -= c.unicode() > 0xFF;
    }
    for (QChar c : ins) {
        utf8Bytes += utf8Units(c.unicode());
        wideUnits += c.unicode() > 0xFF;
    }
}

// As if [from, to) were removed and then insLen units inserted at from: a position inside
// the removed range goes to its start, and one at the insertion point moves behind them.
void TextBuffer::Impl::followEdit(qint64 from, qint64 to, qint64 insLen)
{
    const qint64 delta = insLen - (to - from);
    auto follow = [&](qint64 &p) {
        // The test against to comes first, so when from equals to a position at the insertion
        // point moves behind the new text. With [4, 7) replaced by 2 units, 9 becomes 8 and 5
        // becomes 6. Unset markers hold -1 and are left out below.
        if (p >= to)
            p += delta;
        else if (p >= from)
            p = from + insLen;
    };
    follow(caret);
    follow(anchor);
    for (qint64 &m : markers)
        if (m >= 0)
            follow(m);
}

// Replaces [from, to) by ins, brings records, counters, caret, anchor and markers up to date and
// returns the removed text. It does not log the edit: a caller that wants it undoable passes the
// result to record. Breaks in ins must already be LF, as no other kind is looked for. lc, if
// given, receives the first line and the numbers of lines replaced and inserted.
QString TextBuffer::Impl::rawReplace(qint64 from, qint64 to, QStringView ins, LineChange *lc)
{
    const Loc l1 = locOffset(from);
    const Loc l2 = to == from ? l1 : locOffset(to);
    const qint64 prefixLen = from - l1.start;
    const qint64 suffixLen = l2.start + para(l2).len - to;

    std::vector<qsizetype> breaks;
    for (qsizetype i = 0; i < ins.size(); ++i)
        if (ins[i] == u'\n')
            breaks.push_back(i);
    const qint64 maxLen = std::numeric_limits<quint32>::max();
    // Lengths of the first and last paragraph after the edit. Inserting X LF Y in the middle of
    // abcd gives firstLen 2 + 1 = 3 for abX and lastLen 1 + 2 = 3 for Ycd. They are checked before
    // anything changes, because a record holds a length in 32 bits; paragraphs wholly inside ins
    // are covered by the check on its size.
    const qint64 firstLen = prefixLen + (breaks.empty() ? ins.size() + suffixLen : breaks.front());
    const qint64 lastLen = breaks.empty() ? firstLen : (ins.size() - breaks.back() - 1) + suffixLen;
    if (firstLen > maxLen || lastLen > maxLen || ins.size() > maxLen)
        throw TextEditError(ParagraphTooLong);

    if (l1.para == l2.para && breaks.empty() && para(l1).len >= LongParagraph) {
        // Inside one long paragraph: only the lines the edit changes are re-wrapped.
        if (wrap)
            lineStarts(l1);
        else
            ensureChunks(l1);
        // The removed units must be copied out before replace turns them into gap. The cache call
        // above must come first too, as it lays out the old text.
        QString removed = range(from, to);
        text.replace(from, to, ins);
        countUnits(removed, ins);
        editLongParagraph(l1, from - l1.start, to - from, ins.size(), lc);
        peakUnits = std::max(peakUnits, length());
        followEdit(from, to, ins.size());
        return removed;
    }

    const qint64 oldLines = l2.firstLine + para(l2).lines - l1.firstLine;
    QString removed = range(from, to);
    std::vector<Para> np;
    np.reserve(breaks.size() + 1);
    text.replace(from, to, ins);

    countUnits(removed, ins);

    qint64 start = l1.start;
    qint64 newLines = 0;
    QString scratch;
    // One record for each resulting paragraph: the first includes the kept front, the last the
    // kept tail, and those between are bounded by two breaks. start moves by len + 1 to pass the
    // break.
    for (size_t k = 0; k <= breaks.size(); ++k) {
        qint64 len;
        if (breaks.empty())
            len = firstLen;
        else if (k == 0)
            len = firstLen;
        else if (k == breaks.size())
            len = lastLen;
        else
            len = breaks[k] - breaks[k - 1] - 1;
        const WrapResult w = wrapParagraph(text.view(start, start + len, scratch), wrap, column, nullptr);
        np.push_back(Para{quint32(len), w.lines, w.width});
        newLines += w.lines;
        start += len + 1;
    }
    replaceParas(l1.para, l2.para, std::move(np));
    cachePara = -1;
    shortPara = -1;
    cachedMaxWidth = -1;

    peakUnits = std::max(peakUnits, length());
    followEdit(from, to, ins.size());
    if (lc) {
        lc->first = l1.firstLine;
        lc->removed = oldLines;
        lc->inserted = newLines;
    }
    return removed;
}

// Makes many replacements in one go and wraps each touched stretch of paragraphs once. The edits
// must be in ascending order, must not overlap, and give their ranges in the text as it is before
// the call. removed, if given, has the removed texts appended one after another.
void TextBuffer::Impl::applyBatch(const std::vector<BatchEdit> &edits, QString *removed)
{
    if (edits.empty())
        return;
    // Runs of edits that touch the same or overlapping paragraphs, in old coordinates.
    struct Run {
        qint64 pa, pb;       // first and last paragraph touched
        qint64 start, end;   // start of pa, end of pb (before its '\n')
        size_t e1, e2;       // edits [e1, e2)
    };
    std::vector<Run> runs;
    qint64 growth = 0, maxGrowth = 0;
    for (size_t k = 0; k < edits.size(); ++k) {
        const BatchEdit &e = edits[k];
        const Loc la = locOffset(e.from);
        const Loc lb = e.to == e.from ? la : locOffset(e.to);
        // An edit that starts in a paragraph the current run already covers joins that run; a run
        // of its own would list the shared paragraph twice.
        if (!runs.empty() && la.para <= runs.back().pb) {
            Run &r = runs.back();
            if (lb.para > r.pb) {
                r.pb = lb.para;
                r.end = lb.start + para(lb).len;
            }
            r.e2 = k + 1;
        } else {
            runs.push_back({la.para, lb.para, la.start, lb.start + para(lb).len, k, k + 1});
        }
        growth += e.ins.size() - (e.to - e.from);
        // What the gap must hold is the highest point of the running growth, not its final value.
        // Edits of +3, -5 and +4 run through 3, -2 and 2, so 3 units are asked for, and the
        // replacements below then need no further room.
        maxGrowth = std::max(maxGrowth, growth);
    }
    const qint64 maxLen = std::numeric_limits<quint32>::max();
    for (const Run &r : runs) {
        // The limit is applied to the whole run with its breaks, so whichever paragraphs are cut
        // from it below have lengths that fit 32 bits.
        qint64 len = r.end - r.start;
        for (size_t k = r.e1; k < r.e2; ++k)
            len += edits[k].ins.size() - (edits[k].to - edits[k].from);
        if (len > maxLen)
            throw TextEditError(ParagraphTooLong);
    }
    // The paragraphs between the runs keep their records.
    std::vector<Para> np;
    np.reserve(size_t(runs.back().pb - runs.front().pa + 1) + edits.size());
    text.reserve(maxGrowth);
    if (removed) {
        qint64 total = 0;
        for (const BatchEdit &e : edits)
            total += e.to - e.from;
        removed->reserve(removed->size() + total);
    }

    // From here on nothing may fail half-way: the text, then the paragraph records.
    qint64 shift = 0;
    auto follow = [](qint64 &p, qint64 from, qint64 to, qint64 insLen) {
        if (p >= to)
            p += insLen - (to - from);
        else if (p >= from)
            p = from + insLen;
    };
    for (const BatchEdit &e : edits) {
        // The ranges are in old offsets; shift is the net growth of the edits already made in
        // front of this one.
        const qint64 f = e.from + shift, t = e.to + shift;
        for (qint64 i = f; i < t; ++i) {
            const char16_t c = text.at(i);
            utf8Bytes -= utf8Units(c);
            wideUnits -= c > 0xFF;
            if (removed)
                removed->append(QChar(c));
        }
        for (QChar c : e.ins) {
            utf8Bytes += utf8Units(c.unicode());
            wideUnits += c.unicode() > 0xFF;
        }
        text.replace(f, t, e.ins);
        follow(caret, f, t, e.ins.size());
        follow(anchor, f, t, e.ins.size());
        for (qint64 &m : markers)
            if (m >= 0)
                follow(m, f, t, e.ins.size());
        shift += e.ins.size() - (e.to - e.from);
    }

    shift = 0;
    QString scratch;
    for (size_t r = 0; r < runs.size(); ++r) {
        const Run &run = runs[r];
        if (r > 0) {
            // Unchanged paragraphs between the previous run and this one.
            const qint64 p1 = runs[r - 1].pb + 1;
            if (p1 < run.pa) {
                // The blocks still hold the old records, since replaceParas comes last. The walk
                // goes from block to block and copies them without wrapping their text again.
                Loc l = locPara(p1);
                for (qint64 p = p1; p < run.pa; ++p) {
                    np.push_back(blocks[l.block].paras[l.index]);
                    if (++l.index == blocks[l.block].paras.size()) {
                        ++l.block;
                        l.index = 0;
                    }
                }
            }
        }
        qint64 runDelta = 0;
        for (size_t k = run.e1; k < run.e2; ++k)
            runDelta += edits[k].ins.size() - (edits[k].to - edits[k].from);
        // Where the run lies in the new text: shift is the growth of the runs before it and
        // runDelta its own.
        const qint64 ns = run.start + shift, ne = run.end + shift + runDelta;
        const QStringView v = text.view(ns, ne, scratch);
        qsizetype s = 0;
        for (;;) {
            const qsizetype brk = v.indexOf(u'\n', s);
            const qsizetype end = brk < 0 ? v.size() : brk;
            const textbuffer_detail::WrapResult w = wrapParagraph(v.mid(s, end - s), wrap, column, nullptr);
            np.push_back(Para{quint32(end - s), w.lines, w.width});
            if (brk < 0)
                break;
            s = brk + 1;
        }
        shift += runDelta;
    }
    replaceParas(runs.front().pa, runs.back().pb, std::move(np));
    cachePara = -1;
    shortPara = -1;
    cachedMaxWidth = -1;
    peakUnits = std::max(peakUnits, length());
}

size_t TextBuffer::Impl::undoLimit() const
{
    // Room for two copies of the text at its longest, so that deleting all of it can be
    // undone however large it is.
    const size_t text = size_t(peakUnits) * 2 * 2 + (size_t(1) << 20);
    // A text that has reached 40 million units gets 160 million bytes plus 1 MiB, which is above
    // the floor. The size set by the caller counts when it is the largest of the three.
    return std::max({size_t(std::max(undoBufferSize, 0)), UndoFloorBytes, text});
}

void TextBuffer::Impl::enforceUndoLimit()
{
    // undoBytes counts both logs. The oldest undo steps go first, except the newest one, and then
    // the front of the redo log, which is the step that would be redone last. If what remains is
    // still too large, both logs are emptied.
    const size_t limit = undoLimit();
    while (undoBytes > limit && undoStack.size() > 1) {
        undoBytes -= undoStack.front().bytes();
        undoStack.pop_front();
    }
    while (undoBytes > limit && !redoStack.empty()) {
        undoBytes -= redoStack.front().bytes();
        redoStack.pop_front();
    }
    if (undoBytes > limit) {
        undoStack.clear();
        redoStack.clear();
        undoBytes = 0;
    }
}

void TextBuffer::Impl::pushStep(UndoStep &&step)
{
    // A new edit makes the undone steps unusable, as they belong to a text that no longer exists,
    // so their bytes are taken off and the redo log is emptied first.
    for (const UndoStep &s : redoStack)
        undoBytes -= s.bytes();
    redoStack.clear();
    undoBytes += step.bytes();
    currentId = step.idAfter;
    undoStack.push_back(std::move(step));
    enforceUndoLimit();
}

// Logs an edit that rawReplace has made. caret and anchor must have their final values by now,
// because they are stored as the state after the step; those from before are passed in. Inside a
// compound the edit is just collected, and endCompound makes one step of it.
void TextBuffer::Impl::record(qint64 pos, const QString &removed, QStringView inserted, EditKind kind,
                              qint64 caretBefore, qint64 anchorBefore)
{
    const UndoEditRec e{pos, removed.size(), inserted.size()};
    if (compoundActive) {
        compound.edits.push_back(e);
        compound.removed += removed;
        compound.inserted += inserted;
        return;
    }
    const bool typing = kind == EditKind::Typing;
    const bool hasBreak = inserted.contains(u'\n');
    if (typing && !hasBreak && !mergeBroken && redoStack.empty() && !undoStack.empty()) {
        UndoStep &last = undoStack.back();
        // The step to extend must be typing without a line break and consist of one edit. It must
        // not end at the saved state either: merging gives it a new id, and undo could then no
        // longer stop at the text that was saved.
        if (last.typing && !last.closed && last.idAfter != cleanId && last.edits.size() == 1) {
            UndoEditRec &le = last.edits.front();
            const size_t before = last.bytes();
            bool merged = true;
            if (e.insertedLen > 0 && le.insertedLen > 0 && e.pos == le.pos + le.insertedLen) {
                // Typing on: a at 5 and then b at 6 become one insertion of 2 units at 5.
                le.removedLen += e.removedLen;
                le.insertedLen += e.insertedLen;
                last.removed += removed;
                last.inserted += inserted;
            } else if (e.insertedLen == 0 && le.insertedLen == 0 && e.pos + e.removedLen == le.pos) {
                // Backspace: the unit removed lies right in front of the earlier one, so its text
                // goes first and the position moves back.
                le.pos = e.pos;
                le.removedLen += e.removedLen;
                last.removed.prepend(removed);
            } else if (e.insertedLen == 0 && le.insertedLen == 0 && e.pos == le.pos) {
                // Forward delete: the position stays the same and the removed text is appended.
                le.removedLen += e.removedLen;
                last.removed += removed;
            } else {
                merged = false;
            }
            if (merged) {
                undoBytes += last.bytes() - before;
                last.caretAfter = caret;
                last.anchorAfter = anchor;
                // The merged text is a new state and gets an id of its own, which the comparison
                // in isModified relies on.
                last.idAfter = nextId++;
                currentId = last.idAfter;
                enforceUndoLimit();
                return;
            }
        }
    }
    UndoStep step;
    step.edits.push_back(e);
    step.removed = removed;
    step.inserted = inserted.toString();
    step.caretBefore = caretBefore;
    step.anchorBefore = anchorBefore;
    step.caretAfter = caret;
    step.anchorAfter = anchor;
    step.idBefore = currentId;
    step.idAfter = nextId++;
    step.typing = typing;
    step.closed = hasBreak;
    pushStep(std::move(step));
    // After anything but typing without a break, the next typed unit starts a new step.
    mergeBroken = !typing || hasBreak;
}

void TextBuffer::Impl::beginCompound()
{
    // Edits recorded from here to endCompound become one undo step. Caret and anchor are taken
    // now, before the edits move them.
    compound = UndoStep();
    compound.caretBefore = caret;
    compound.anchorBefore = anchor;
    compound.idBefore = currentId;
    compoundActive = true;
}

void TextBuffer::Impl::endCompound()
{
    compoundActive = false;
    mergeBroken = true;
    // Without edits nothing is logged and currentId stays, so the text does not count as modified.
    if (compound.edits.empty())
        return;
    compound.caretAfter = caret;
    compound.anchorAfter = anchor;
    compound.idAfter = nextId++;
    compound.closed = true;
    pushStep(std::move(compound));
    compound = UndoStep();
}

void TextBuffer::Impl::edit(qint64 from, qint64 to, const QString &ins, EditKind kind, LineChange *lc)
{
    // Offsets may come in either order and outside the text. An edit that would change nothing
    // returns before lc is touched, which tells replaceRange that there is nothing to report.
    from = std::clamp<qint64>(from, 0, length());
    to = std::clamp<qint64>(to, 0, length());
    if (from > to)
        std::swap(from, to);
    if (from == to && ins.isEmpty())
        return;
    // rawReplace moves caret and anchor along with the text, so the undo step needs them saved
    // beforehand.
    const qint64 caretBefore = caret;
    const qint64 anchorBefore = anchor;
    const QString removed = rawReplace(from, to, ins, lc);
    record(from, removed, ins, kind, caretBefore, anchorBefore);
}

void TextBuffer::Impl::applyStep(const UndoStep &step, bool undo)
{
    const qsizetype n = qsizetype(step.edits.size());
    // A step of many edits each behind the one before (a replace-all) is applied as one
    // batch, so that a long paragraph is re-wrapped once, not at every edit.
    bool ascending = n > 1;
    for (qsizetype k = 1; k < n && ascending; ++k) {
        const UndoEditRec &a = step.edits[size_t(k - 1)], &b = step.edits[size_t(k)];
        // Positions were recorded in the text as the earlier edits of the step had left it. When
        // each edit starts at or behind the end of the one before, no later edit has moved an
        // earlier one, so the positions also hold in the finished text.
        ascending = b.pos >= a.pos + a.insertedLen;
    }
    if (ascending) {
        std::vector<BatchEdit> batch;
        batch.reserve(size_t(n));
        qsizetype rOff = 0, iOff = 0;
        qint64 shift = 0;
        for (qsizetype k = 0; k < n; ++k) {
            const UndoEditRec &e = step.edits[size_t(k)];
            const QStringView rem = QStringView(step.removed).mid(rOff, e.removedLen);
            const QStringView ins = QStringView(step.inserted).mid(iOff, e.insertedLen);
            if (undo) // positions of the text as the step left it
                batch.push_back({e.pos, e.pos + e.insertedLen, rem});
            else // positions of the text before the step
                batch.push_back({e.pos - shift, e.pos - shift + e.removedLen, ins});
            // Take 3-unit matches at 2 and 7, each replaced by 1 unit, recorded at 2 and 5. For
            // the second edit shift is -2, so redo works on [7, 10) of the old text, while undo
            // uses 5 as it stands and works on [5, 6).
            shift += e.insertedLen - e.removedLen;
            rOff += e.removedLen;
            iOff += e.insertedLen;
        }
        applyBatch(batch, nullptr);
        return;
    }
    if (undo) {
        // Undone from the last edit to the first, so that each one finds the text as it had left
        // it; rOff runs backward through the joined removed texts.
        qsizetype rOff = step.removed.size();
        for (qsizetype k = n - 1; k >= 0; --k) {
            const UndoEditRec &e = step.edits[size_t(k)];
            rOff -= e.removedLen;
            rawReplace(e.pos, e.pos + e.insertedLen, QStringView(step.removed).mid(rOff, e.removedLen),
                       nullptr);
        }
    } else {
        qsizetype iOff = 0;
        for (qsizetype k = 0; k < n; ++k) {
            const UndoEditRec &e = step.edits[size_t(k)];
            rawReplace(e.pos, e.pos + e.removedLen, QStringView(step.inserted).mid(iOff, e.insertedLen),
                       nullptr);
            iOff += e.insertedLen;
        }
    }
}

qint64 TextBuffer::Impl::textSize() const
{
    // Latin-1 needs one byte per unit as long as no unit is above 0xFF; otherwise the UTF-8 size
    // is taken. With CR LF each break costs one byte more, and there is one break fewer than there
    // are paragraphs.
    const qint64 breaks = paraCount() - 1;
    const qint64 base = (encoding == Encoding::Latin1 && wideUnits == 0) ? length() : utf8Bytes;
    return base + (lineBreak == LineBreak::CrLf ? breaks : 0);
}

bool TextBuffer::Impl::wholeWordAt(qint64 start, qint64 end) const
{
    // Looks at the text around the match even beyond the range searched, so the edge of a
    // selection inside a word is no word boundary, whereas the ends of the text are.
    if (start > 0 && TextBuffer::isWordChar(QChar(text.at(start - 1))))
        return false;
    if (end < length() && TextBuffer::isWordChar(QChar(text.at(end))))
        return false;
    return true;
}

// ---------------------------------------------------------------------------------------
// Search

struct TextBuffer::Impl::Matcher {
    std::vector<char16_t> needle; // upper-cased unless matchCase
    bool matchCase = false;
    bool wholeWords = false;
    const std::array<quint8, 65536> *first = nullptr; // units that may start a match

    // Prepares the search text once. Its breaks are made LF as in the buffer, so text with CR LF
    // can be found, and its units are upper-cased unless case counts. An empty text gives an empty
    // needle, which the searches answer with no match.
    Matcher(const QString &what, int options)
    {
        matchCase = options & soMatchCase;
        wholeWords = options & soWholeWords;
        const QString w = normalizeBreaks(what);
        needle.reserve(size_t(w.size()));
        for (QChar c : w)
            needle.push_back(matchCase ? c.unicode() : upperUnit(c.unicode()));
        if (!needle.empty() && !matchCase)
            first = &firstTable(needle.front());
    }

    // Units whose upper case is key; kept for the last key asked for.
    static const std::array<quint8, 65536> &firstTable(char16_t key)
    {
        // One table serves the Matchers that ignore case, so such a Matcher is usable until one
        // with another first unit is made. ReplaceText has two at a time, both from the same text
        // and so with the same key.
        static std::array<quint8, 65536> table;
        static int built = -1;
        if (built != key) {
            for (int c = 0; c < 65536; ++c)
                table[size_t(c)] = upperUnit(char16_t(c)) == key;
            built = key;
        }
        return table;
    }

    bool restMatches(const char16_t *p) const
    {
        // Starts at index 1, so the caller must have compared the first unit already.
        const size_t n = needle.size();
        if (matchCase) {
            for (size_t k = 1; k < n; ++k)
                if (p[k] != needle[k])
                    return false;
        } else {
            for (size_t k = 1; k < n; ++k)
                if (upperUnit(p[k]) != needle[k])
                    return false;
        }
        return true;
    }
};

// Returns the first match that lies wholly inside [from, to), or the last one when searching
// backward. The range is made contiguous, which may move the gap, so that the loops can read
// through a plain pointer.
TextBuffer::Match TextBuffer::Impl::findRange(const Matcher &m, int options, qint64 from, qint64 to) const
{
    const qint64 len = qint64(m.needle.size());
    from = std::clamp<qint64>(from, 0, length());
    to = std::clamp<qint64>(to, from, length());
    if (len == 0 || to - from < len)
        return {};
    const char16_t *p = text.contiguous(from, to);
    const qint64 last = to - from - len;
    const char16_t n0 = m.needle.front();
    auto accept = [&](qint64 i) {
        return m.restMatches(p + i) && (!m.wholeWords || wholeWordAt(from + i, from + i + len));
    };
    if (!(options & soBackward)) {
        if (m.matchCase) {
            for (qint64 i = 0; i <= last; ++i)
                if (p[i] == n0 && accept(i))
                    return {from + i, from + i + len};
        } else {
            // One lookup rejects a unit that cannot start a match, so upper-casing is left to the
            // candidates.
            const quint8 *t = m.first->data();
            for (qint64 i = 0; i <= last; ++i)
                if (t[p[i]] && accept(i))
                    return {from + i, from + i + len};
        }
    } else {
        if (m.matchCase) {
            for (qint64 i = last; i >= 0; --i)
                if (p[i] == n0 && accept(i))
                    return {from + i, from + i + len};
        } else {
            const quint8 *t = m.first->data();
            for (qint64 i = last; i >= 0; --i)
                if (t[p[i]] && accept(i))
                    return {from + i, from + i + len};
        }
    }
    return {};
}

bool TextBuffer::Impl::matchAt(const Matcher &m, qint64 start, qint64 end) const
{
    const qint64 len = qint64(m.needle.size());
    // The range must have exactly the needle's length, so a selection that merely contains the
    // text does not match.
    if (len == 0 || start < 0 || end > length() || end - start != len)
        return false;
    const char16_t *p = text.contiguous(start, end);
    const char16_t c = m.matchCase ? p[0] : upperUnit(p[0]);
    return c == m.needle.front() && m.restMatches(p) && (!m.wholeWords || wholeWordAt(start, end));
}

// ---------------------------------------------------------------------------------------
// TextBuffer

TextBuffer::TextBuffer(QObject *parent) : QObject(parent), d(std::make_unique<Impl>(this)) {}

TextBuffer::~TextBuffer() = default;

QString TextBuffer::text() const { return textRange(0, length()); }

void TextBuffer::setText(const QString &t)
{
    Notifier n(d.get());
    const QString norm = normalizeBreaks(t);
    // The new text is built in a separate Impl with the same wrap settings and taken over by swaps
    // once that has succeeded. If it fails, the old text, its undo log and the caret remain and
    // lastError is set.
    Impl fresh(this);
    fresh.wrap = d->wrap;
    fresh.column = d->column;
    try {
        fresh.rawReplace(0, 0, norm, nullptr);
    } catch (...) {
        d->lastError = OutOfMemory;
        return;
    }
    d->text.swap(fresh.text);
    d->blocks.swap(fresh.blocks);
    d->rebuildIndex();
    d->utf8Bytes = fresh.utf8Bytes;
    d->wideUnits = fresh.wideUnits;
    d->peakUnits = d->length();
    d->caret = d->anchor = 0;
    std::fill(std::begin(d->markers), std::end(d->markers), -1);
    clearUndo();
    // A new id that is the clean one at once, so the text just set counts as unmodified.
    d->currentId = d->nextId++;
    d->cleanId = d->currentId;
    n.reset();
}

qint64 TextBuffer::length() const { return d->length(); }

QChar TextBuffer::charAt(qint64 offset) const
{
    if (offset < 0 || offset >= length())
        return QChar(u'\0');
    return QChar(d->text.at(offset));
}

QString TextBuffer::Impl::range(qint64 from, qint64 to) const
{
    from = std::clamp<qint64>(from, 0, length());
    to = std::clamp<qint64>(to, 0, length());
    if (from >= to)
        return QString();
    QString s(to - from, Qt::Uninitialized);
    text.copyOut(from, to, reinterpret_cast<char16_t *>(s.data()));
    return s;
}

QString TextBuffer::textRange(qint64 from, qint64 to) const { return d->range(from, to); }

qint64 TextBuffer::paragraphCount() const { return d->paraCount(); }
qint64 TextBuffer::paragraphAt(qint64 offset) const { return d->locOffset(offset).para; }
qint64 TextBuffer::paragraphStart(qint64 paragraph) const { return d->locPara(paragraph).start; }

qint64 TextBuffer::paragraphLength(qint64 paragraph) const
{
    const Impl::Loc l = d->locPara(paragraph);
    return d->para(l).len;
}

QString TextBuffer::paragraphText(qint64 paragraph) const
{
    const Impl::Loc l = d->locPara(paragraph);
    return textRange(l.start, l.start + d->para(l).len);
}

void TextBuffer::setWordWrap(bool on)
{
    if (d->wrap == on)
        return;
    Notifier n(d.get());
    d->wrap = on;
    d->rewrapAll();
    n.reset();
}

bool TextBuffer::wordWrap() const { return d->wrap; }

void TextBuffer::setWrapColumn(int column)
{
    if (column < 1 || column == d->column)
        return;
    Notifier n(d.get());
    d->column = column;
    // Lines depend on the column while wrapping is on. Otherwise the value is kept for
    // setWordWrap, which lays out the whole text when it is switched on.
    if (d->wrap) {
        d->rewrapAll();
        n.reset();
    }
}

int TextBuffer::wrapColumn() const { return d->column; }

qint64 TextBuffer::lineCount() const { return d->lineTotal(); }

qint64 TextBuffer::lineAt(qint64 offset) const
{
    const Impl::Loc l = d->locOffset(offset);
    if (d->para(l).lines == 1)
        return l.firstLine;
    return l.firstLine + d->lineIn(l, l.rem);
}

qint64 TextBuffer::lineStart(qint64 line) const
{
    const Impl::Loc l = d->locLine(line);
    if (l.rem == 0)
        return l.start;
    return l.start + d->startIn(l, l.rem);
}

qint64 TextBuffer::lineEnd(qint64 line) const
{
    const Impl::Loc l = d->locLine(line);
    const Para &p = d->para(l);
    // The last line of a paragraph ends before the line break; another line ends where the next
    // one starts, so the blank at a wrap belongs to the line before it.
    if (l.rem + 1 >= qint64(p.lines))
        return l.start + p.len;
    return l.start + d->startIn(l, l.rem + 1);
}

qint64 TextBuffer::firstLineOfParagraph(qint64 paragraph) const { return d->locPara(paragraph).firstLine; }
qint64 TextBuffer::paragraphOfLine(qint64 line) const { return d->locLine(line).para; }

QString TextBuffer::lineRawText(qint64 line) const { return textRange(lineStart(line), lineEnd(line)); }
QString TextBuffer::lineDisplayText(qint64 line) const { return expandTabs(lineRawText(line)); }
int TextBuffer::lineDisplayWidth(qint64 line) const
{
    const Impl::Loc l = d->locLine(line);
    if (d->para(l).lines == 1)
        return int(std::min<qint64>(d->para(l).width, std::numeric_limits<int>::max()));
    return int(std::min<qint64>(displayWidth(lineRawText(line)), std::numeric_limits<int>::max()));
}

qint64 TextBuffer::maxLineWidth() const
{
    // Worked out when asked for and kept until an edit marks it unknown. The blocks' own maxima
    // are enough, so no paragraph is visited.
    if (d->cachedMaxWidth < 0) {
        quint32 w = 0;
        for (const Block &b : d->blocks)
            w = std::max(w, b.maxWidth);
        d->cachedMaxWidth = w;
    }
    return d->cachedMaxWidth;
}

qint64 TextBuffer::Impl::columnAt(qint64 offset, bool display) const
{
    offset = std::clamp<qint64>(offset, 0, length());
    const Loc l = locOffset(offset);
    // An offset far into an unwrapped paragraph goes through the column index, and so does a near
    // one if the index exists already. Otherwise the units are counted from the start of the line.
    if (!wrap && (l.rem > LongScan || (cachePara == l.para && cacheHasChunks)))
        return chunkColumn(l, l.rem, display);
    const qint64 start = q->lineStart(q->lineAt(offset));
    const qint64 n = length();
    const auto at = [this](qint64 i) { return text.at(i); };
    qint64 col = 0;
    for (qint64 i = start; i < offset; ++i)
        col += display ? advance<true>(at, i, n, col) : advance<false>(at, i, n, col);
    return col;
}

qint64 TextBuffer::Impl::offsetAtColumn(qint64 line, qint64 column, bool display) const
{
    line = std::clamp<qint64>(line, 0, lineTotal() - 1);
    column = std::max<qint64>(column, 0);
    if (!wrap) {
        const Loc l = locLine(line);
        if (para(l).len > LongScan && (column > LongScan || (cachePara == l.para && cacheHasChunks)))
            return l.start + chunkOffset(l, column, display);
    }
    const qint64 start = q->lineStart(line);
    const qint64 end = q->lineEnd(line);
    const qint64 n = length();
    const auto at = [this](qint64 i) { return text.at(i); };
    qint64 col = 0;
    for (qint64 i = start; i < end; ++i) {
        const int w = display ? advance<true>(at, i, n, col) : advance<false>(at, i, n, col);
        // The column falls within this unit, so its offset is the answer; a column in the middle
        // of a tab gives the tab.
        if (column < col + w)
            return i;
        col += w;
    }
    // Past the end: the end of the paragraph, or before the last character of a line that
    // a wrap continues (its end is the next line's start).
    const bool lastOfParagraph =
        line + 1 >= lineTotal() || q->paragraphOfLine(line + 1) != q->paragraphOfLine(line);
    if (lastOfParagraph || end == start)
        return end;
    qint64 last = end - 1;
    while (last > start && at(last) != u'\t' && unitCols(at, last, n) == 0)
        --last; // not inside a pair or behind a mark
    return last;
}

int TextBuffer::columnOf(qint64 offset) const
{
    return int(std::min<qint64>(d->columnAt(offset, true), std::numeric_limits<int>::max()));
}

qint64 TextBuffer::offsetAt(qint64 line, int column) const { return d->offsetAtColumn(line, column, true); }

int TextBuffer::codePointColumns(char32_t cp)
{
    if (cp < 0x300)
        return 1;
    // Marks are tested before the table because some of them, such as 0x3099, lie inside one of
    // its wide ranges.
    const QChar::Category cat = QChar::category(cp);
    if (cat == QChar::Mark_NonSpacing || cat == QChar::Mark_Enclosing)
        return 0;
    // East Asian wide and fullwidth characters.
    static constexpr char32_t wide[][2] = {
        {0x1100, 0x115F},   {0x231A, 0x231B},   {0x2329, 0x232A},   {0x23E9, 0x23EC},   {0x23F0, 0x23F0},
        {0x23F3, 0x23F3},   {0x25FD, 0x25FE},   {0x2614, 0x2615},   {0x2648, 0x2653},   {0x267F, 0x267F},
        {0x2693, 0x2693},   {0x26A1, 0x26A1},   {0x26AA, 0x26AB},   {0x26BD, 0x26BE},   {0x26C4, 0x26C5},
        {0x26CE, 0x26CE},   {0x26D4, 0x26D4},   {0x26EA, 0x26EA},   {0x26F2, 0x26F3},   {0x26F5, 0x26F5},
        {0x26FA, 0x26FA},   {0x26FD, 0x26FD},   {0x2705, 0x2705},   {0x270A, 0x270B},   {0x2728, 0x2728},
        {0x274C, 0x274C},   {0x274E, 0x274E},   {0x2753, 0x2755},   {0x2757, 0x2757},   {0x2795, 0x2797},
        {0x27B0, 0x27B0},   {0x27BF, 0x27BF},   {0x2B1B, 0x2B1C},   {0x2B50, 0x2B50},   {0x2B55, 0x2B55},
        {0x2E80, 0x2E99},   {0x2E9B, 0x2EF3},   {0x2F00, 0x2FD5},   {0x2FF0, 0x2FFB},   {0x3000, 0x303E},
        {0x3041, 0x3096},   {0x3099, 0x30FF},   {0x3105, 0x312F},   {0x3131, 0x318E},   {0x3190, 0x31E3},
        {0x31F0, 0x321E},   {0x3220, 0x3247},   {0x3250, 0x4DBF},   {0x4E00, 0xA48C},   {0xA490, 0xA4C6},
        {0xA960, 0xA97C},   {0xAC00, 0xD7A3},   {0xF900, 0xFAFF},   {0xFE10, 0xFE19},   {0xFE30, 0xFE52},
        {0xFE54, 0xFE66},   {0xFE68, 0xFE6B},   {0xFF01, 0xFF60},   {0xFFE0, 0xFFE6},   {0x16FE0, 0x16FE4},
        {0x16FF0, 0x16FF1}, {0x17000, 0x187F7}, {0x18800, 0x18CD5}, {0x18D00, 0x18D08}, {0x1AFF0, 0x1AFFE},
        {0x1B000, 0x1B122}, {0x1B132, 0x1B132}, {0x1B150, 0x1B152}, {0x1B155, 0x1B155}, {0x1B164, 0x1B167},
        {0x1B170, 0x1B2FB}, {0x1F004, 0x1F004}, {0x1F0CF, 0x1F0CF}, {0x1F18E, 0x1F18E}, {0x1F191, 0x1F19A},
        {0x1F200, 0x1F202}, {0x1F210, 0x1F23B}, {0x1F240, 0x1F248}, {0x1F250, 0x1F251}, {0x1F260, 0x1F265},
        {0x1F300, 0x1F320}, {0x1F32D, 0x1F335}, {0x1F337, 0x1F37C}, {0x1F37E, 0x1F393}, {0x1F3A0, 0x1F3CA},
        {0x1F3CF, 0x1F3D3}, {0x1F3E0, 0x1F3F0}, {0x1F3F4, 0x1F3F4}, {0x1F3F8, 0x1F43E}, {0x1F440, 0x1F440},
        {0x1F442, 0x1F4FC}, {0x1F4FF, 0x1F53D}, {0x1F54B, 0x1F54E}, {0x1F550, 0x1F567}, {0x1F57A, 0x1F57A},
        {0x1F595, 0x1F596}, {0x1F5A4, 0x1F5A4}, {0x1F5FB, 0x1F64F}, {0x1F680, 0x1F6C5}, {0x1F6CC, 0x1F6CC},
        {0x1F6D0, 0x1F6D2}, {0x1F6D5, 0x1F6D7}, {0x1F6DC, 0x1F6DF}, {0x1F6EB, 0x1F6EC}, {0x1F6F4, 0x1F6FC},
        {0x1F7E0, 0x1F7EB}, {0x1F7F0, 0x1F7F0}, {0x1F90C, 0x1F93A}, {0x1F93C, 0x1F945}, {0x1F947, 0x1F9FF},
        {0x1FA70, 0x1FA7C}, {0x1FA80, 0x1FA88}, {0x1FA90, 0x1FABD}, {0x1FABF, 0x1FAC5}, {0x1FACE, 0x1FADB},
        {0x1FAE0, 0x1FAE8}, {0x1FAF0, 0x1FAF8}, {0x20000, 0x2FFFD}, {0x30000, 0x3FFFD},
    };
    if (cp < wide[0][0])
        return 1;
    // Finds the first range that starts behind cp, which leaves the one before it as the
    // candidate. For 0x2616 that is 0x2614 to 0x2615, which ends too early, so the answer is 1.
    // The table must stay sorted by start and free of overlaps.
    const auto it = std::upper_bound(std::begin(wide), std::end(wide), cp,
                                     [](char32_t v, const char32_t(&r)[2]) { return v < r[0]; });
    return it != std::begin(wide) && cp <= (*(it - 1))[1] ? 2 : 1;
}

int TextBuffer::unitColumns(qint64 offset, int column) const
{
    if (offset < 0 || offset >= length())
        return 0;
    const qint64 n = length();
    const auto at = [this](qint64 i) { return d->text.at(i); };
    return advance<true>(at, offset, n, column);
}

QString TextBuffer::expandTabs(QStringView t)
{
    if (!t.contains(u'\t'))
        return t.toString();
    QString out;
    out.reserve(t.size() + 16);
    for (QChar c : t) {
        // The size of out serves as the column, so this counts characters, one for each unit, and
        // agrees with advance<false> rather than with display columns.
        if (c == u'\t')
            out.append(QString(tabAdvance(out.size()), u' '));
        else
            out += c;
    }
    return out;
}

int TextBuffer::displayWidth(QStringView t)
{
    const auto at = [t](qint64 i) { return char16_t(t[i].unicode()); };
    const qint64 n = t.size();
    qint64 col = 0;
    for (qint64 i = 0; i < n; ++i)
        col += advance<true>(at, i, n, col);
    return int(std::min<qint64>(col, std::numeric_limits<int>::max()));
}

qint64 TextBuffer::caret() const { return d->caret; }
qint64 TextBuffer::anchor() const { return d->anchor; }
bool TextBuffer::hasSelection() const { return d->caret != d->anchor; }
qint64 TextBuffer::selectionStart() const { return std::min(d->caret, d->anchor); }
qint64 TextBuffer::selectionEnd() const { return std::max(d->caret, d->anchor); }
QString TextBuffer::selectedText() const { return textRange(selectionStart(), selectionEnd()); }

void TextBuffer::setCaret(qint64 offset, bool keepAnchor)
{
    offset = std::clamp<qint64>(offset, 0, length());
    // A call that changes nothing leaves undo merging alone. A real move ends it below, so typing
    // at a new place starts a new undo step.
    if (offset == d->caret && (keepAnchor || d->anchor == offset))
        return;
    Notifier n(d.get());
    d->caret = offset;
    if (!keepAnchor)
        d->anchor = offset;
    d->mergeBroken = true;
}

void TextBuffer::setSelection(qint64 anchor, qint64 caret)
{
    anchor = std::clamp<qint64>(anchor, 0, length());
    caret = std::clamp<qint64>(caret, 0, length());
    if (anchor == d->anchor && caret == d->caret)
        return;
    Notifier n(d.get());
    d->anchor = anchor;
    d->caret = caret;
    d->mergeBroken = true;
}

bool TextBuffer::isWordChar(QChar c)
{
    const char16_t u = c.unicode();
    if (u < 0x80)
        return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u'_';
    // Judged unit by unit, so the halves of a surrogate pair are not word characters; marks are,
    // and so do not cut a word in two.
    return c.isLetterOrNumber() || c.isMark();
}

qint64 TextBuffer::previousWordStart(qint64 offset) const
{
    qint64 i = std::clamp<qint64>(offset, 0, length());
    // Skips back over what lies between words and then over the word itself. In "foo, bar" offset
    // 8 gives 5 and offset 5 gives 0.
    while (i > 0 && !isWordChar(charAt(i - 1)))
        --i;
    while (i > 0 && isWordChar(charAt(i - 1)))
        --i;
    return i;
}

qint64 TextBuffer::nextWordStart(qint64 offset) const
{
    const qint64 n = length();
    qint64 i = std::clamp<qint64>(offset, 0, n);
    // Leaves the current word first and then goes up to the next: in "foo, bar" offset 0 gives 5.
    // Without a further word the result is the end of the text.
    while (i < n && isWordChar(charAt(i)))
        ++i;
    while (i < n && !isWordChar(charAt(i)))
        ++i;
    return i;
}

namespace {
// Runs one editing call: refusals become lastError and false.
template <typename F>
bool guarded(TextBuffer::Impl *d, F &&f)
{
    // Turns a refused edit and a lack of memory into lastError and false; other exceptions pass
    // through. Success clears the previous message.
    try {
        f();
        d->lastError.clear();
        return true;
    } catch (const TextEditError &e) {
        d->lastError = e.message();
    } catch (const std::bad_alloc &) {
        d->lastError = OutOfMemory;
    }
    return false;
}
} // namespace

bool TextBuffer::insertText(qint64 offset, const QString &text, EditKind kind)
{
    return replaceRange(offset, offset, text, kind);
}

bool TextBuffer::removeText(qint64 from, qint64 to, EditKind kind)
{
    return replaceRange(from, to, QString(), kind);
}

bool TextBuffer::replaceRange(qint64 from, qint64 to, const QString &text, EditKind kind)
{
    Notifier n(d.get());
    return guarded(d.get(), [&] {
        Impl::LineChange lc;
        // Still -1 after edit when there was nothing to do, and then no line change is reported.
        lc.first = -1;
        d->edit(from, to, normalizeBreaks(text), kind, &lc);
        if (lc.first >= 0)
            n.lines(lc);
    });
}

bool TextBuffer::replaceSelection(const QString &text, EditKind kind)
{
    Notifier n(d.get());
    return guarded(d.get(), [&] {
        const qint64 from = selectionStart();
        const QString ins = normalizeBreaks(text);
        Impl::LineChange lc;
        lc.first = -1;
        const qint64 caretBefore = d->caret, anchorBefore = d->anchor;
        if (from == selectionEnd() && ins.isEmpty())
            return;
        const QString removed = d->rawReplace(from, selectionEnd(), ins, &lc);
        // The caret goes behind the new text and the selection ends. This has to precede record,
        // which stores both values as the state after the edit.
        d->caret = d->anchor = from + ins.size();
        d->record(from, removed, ins, kind, caretBefore, anchorBefore);
        n.lines(lc);
    });
}

bool TextBuffer::deleteSelection()
{
    if (!hasSelection())
        return true;
    return replaceSelection(QString());
}

QString TextBuffer::lastError() const { return d->lastError; }

void TextBuffer::breakUndoMerge() { d->mergeBroken = true; }

void TextBuffer::setUndoBufferSize(int bytes)
{
    d->undoBufferSize = std::max(bytes, 0);
    Notifier n(d.get());
    d->enforceUndoLimit();
}

int TextBuffer::undoBufferSize() const { return d->undoBufferSize; }
bool TextBuffer::canUndo() const { return !d->undoStack.empty(); }
bool TextBuffer::canRedo() const { return !d->redoStack.empty(); }

namespace {
// Undo and redo: the newest step of one log is applied backward (undo) or forward (redo)
// and handed to the other log.
bool replayStep(TextBuffer *q, TextBuffer::Impl *d, bool undoing)
{
    auto &from = undoing ? d->undoStack : d->redoStack;
    auto &to = undoing ? d->redoStack : d->undoStack;
    if (from.empty())
        return false;
    Notifier n(d);
    // The step leaves its log and the byte count before it is applied, and joins the other log
    // after it has succeeded.
    UndoStep step = std::move(from.back());
    from.pop_back();
    d->undoBytes -= step.bytes();
    const bool ok = guarded(d, [&] { d->applyStep(step, undoing); });
    if (!ok) {
        // The text may be half restored: the log no longer matches it.
        q->clearUndo();
        n.reset();
        return false;
    }
    d->caret = std::clamp<qint64>(undoing ? step.caretBefore : step.caretAfter, 0, q->length());
    d->anchor = std::clamp<qint64>(undoing ? step.anchorBefore : step.anchorAfter, 0, q->length());
    // The id of the state reached comes back too, so isModified turns false again when undo or
    // redo arrives at the saved text.
    d->currentId = undoing ? step.idBefore : step.idAfter;
    d->mergeBroken = true;
    d->undoBytes += step.bytes();
    to.push_back(std::move(step));
    n.reset();
    return true;
}
} // namespace

bool TextBuffer::undo()
{
    return replayStep(this, d.get(), true);
}

bool TextBuffer::redo()
{
    return replayStep(this, d.get(), false);
}

void TextBuffer::clearUndo()
{
    Notifier n(d.get());
    d->undoStack.clear();
    d->redoStack.clear();
    d->undoBytes = 0;
    d->mergeBroken = true;
}

bool TextBuffer::isModified() const { return d->currentId != d->cleanId; }

void TextBuffer::setModified(bool modified)
{
    Notifier n(d.get());
    if (modified) {
        if (d->currentId == d->cleanId)
            d->cleanId = ~quint64(0); // a state no edit reaches
    } else {
        // The current state becomes the clean one: undoing past it counts as a modification, and
        // redoing back to it does not.
        d->cleanId = d->currentId;
    }
}

qint64 TextBuffer::textSize() const { return d->textSize(); }

void TextBuffer::setMarker(int n, qint64 offset)
{
    // Markers are numbered 0 to 9. Other numbers are ignored here, and markerOffset answers them
    // with -1, the value of an unset marker.
    if (n < 0 || n > 9)
        return;
    d->markers[n] = std::clamp<qint64>(offset, 0, length());
}

qint64 TextBuffer::markerOffset(int n) const
{
    if (n < 0 || n > 9)
        return -1;
    return d->markers[n];
}

TextBuffer::Match TextBuffer::find(const QString &what, int options) const
{
    const Impl::Matcher m(what, options);
    qint64 from, to;
    // soSelectedOnly takes precedence over soEntireText. With neither, a forward search runs from
    // the caret to the end and a backward one from the start to the caret, so the match lies
    // wholly on one side of the caret.
    if (options & soSelectedOnly) {
        from = selectionStart();
        to = selectionEnd();
    } else if (options & soBackward) {
        from = 0;
        to = (options & soEntireText) ? length() : d->caret;
    } else {
        from = (options & soEntireText) ? 0 : d->caret;
        to = length();
    }
    return d->findRange(m, options, from, to);
}

TextBuffer::Match TextBuffer::findIn(const QString &what, int options, qint64 from, qint64 to) const
{
    return d->findRange(Impl::Matcher(what, options), options, from, to);
}

bool TextBuffer::isMatchAt(const QString &what, int options, qint64 start, qint64 end) const
{
    return d->matchAt(Impl::Matcher(what, options), start, end);
}

QString TextBuffer::fileName() const { return d->fileName; }
void TextBuffer::setFileName(const QString &name) { d->fileName = name; }
TextBuffer::Encoding TextBuffer::encoding() const { return d->encoding; }
TextBuffer::LineBreak TextBuffer::lineBreak() const { return d->lineBreak; }

bool TextBuffer::endsWithLineBreak() const
{
    const qint64 n = paragraphCount();
    // What follows the last break is a paragraph of its own, so a final break shows as an empty
    // last paragraph. An empty text has one paragraph and does not end with a break.
    return n > 1 && paragraphLength(n - 1) == 0;
}

bool TextBuffer::makeBackup() const { return d->makeBackup; }
void TextBuffer::setMakeBackup(bool on) { d->makeBackup = on; }
QString TextBuffer::backupExt() const { return d->backupExt; }
void TextBuffer::setBackupExt(const QString &ext) { d->backupExt = ext; }

QString TextBuffer::backupFileName(const QString &path, const QString &ext)
{
    const qsizetype slash = path.lastIndexOf(u'/');
    const QString dir = path.left(slash + 1);
    const QString name = path.mid(slash + 1);
    const qsizetype dot = name.lastIndexOf(u'.');
    // A dot at the front of the name does not begin an extension: with bak, notes.txt gives
    // notes.bak and .profile gives .profile.bak. A path without a slash has slash -1 and so an
    // empty dir.
    const QString base = dot > 0 ? name.left(dot) : name;
    return dir + base + u'.' + ext;
}

void TextBuffer::Impl::adoptLoaded(GapBuffer &t, std::vector<Block> &b, qint64 bytes, qint64 wide)
{
    // Takes over a text built elsewhere by swapping, so t and b hold the old contents afterwards.
    // The records in b and both counts are used as given; they must fit the text and the present
    // wrap settings, since nothing but the index is computed here.
    Notifier n(this);
    text.swap(t);
    blocks.swap(b);
    rebuildIndex();
    utf8Bytes = bytes;
    wideUnits = wide;
    peakUnits = length();
    caret = anchor = 0;
    std::fill(std::begin(markers), std::end(markers), -1);
    undoStack.clear();
    redoStack.clear();
    undoBytes = 0;
    mergeBroken = true;
    currentId = nextId++;
    cleanId = currentId;
    n.reset();
}

void TextBuffer::NewTextFile(const QString &path)
{
    setText(QString());
    Notifier n(d.get());
    d->fileName = path;
    d->encoding = Encoding::Utf8;
    d->lineBreak = LineBreak::Lf;
    d->cleanId = d->currentId;
    n.reset();
}

namespace {
// The 1-based operations count characters of the tab-expanded line.
int charColumn(const TextBuffer::Impl *d, qint64 offset)
{
    return int(std::min<qint64>(d->columnAt(offset, false), std::numeric_limits<int>::max()));
}
} // namespace

QString TextBuffer::LineText(qint64 line) const
{
    if (line < 1 || line > lineCount())
        throw TextEditError(TextEditMessages::InvalidIndex);
    // Every unit takes at least one column, so the line's first MaxLineTextLength units
    // are all that is needed (a long line is never copied whole).
    const qint64 start = lineStart(line - 1);
    const qint64 end = std::min<qint64>(lineEnd(line - 1), start + MaxLineTextLength);
    QString t = expandTabs(textRange(start, end));
    // Tabs can widen the units taken beyond the limit, so the expanded text is cut once more.
    if (t.size() > MaxLineTextLength)
        t.truncate(MaxLineTextLength);
    return t;
}

int TextBuffer::LineLength(qint64 line) const
{
    if (line < 1 || line > lineCount())
        throw TextEditError(TextEditMessages::InvalidIndex);
    // Characters of the tab-expanded line.
    const Impl::Loc l = d->locLine(line - 1);
    qint64 col = 0;
    if (!d->wrap && d->para(l).len > LongScan) {
        // The column of the paragraph's end is its length in characters; the index saves reading a
        // long line unit by unit.
        col = d->chunkColumn(l, d->para(l).len, false);
    } else {
        const qint64 start = lineStart(line - 1), end = lineEnd(line - 1);
        const qint64 n = length();
        const auto at = [this](qint64 i) { return d->text.at(i); };
        for (qint64 i = start; i < end; ++i)
            col += advance<false>(at, i, n, col);
    }
    return int(std::min<qint64>(col, std::numeric_limits<int>::max()));
}

qint64 TextBuffer::CaretLine() const { return lineAt(d->caret) + 1; }
int TextBuffer::CaretColumn() const { return charColumn(d.get(), d->caret) + 1; }

void TextBuffer::SetCaret(qint64 line, int column)
{
    if (line < 1 || line > lineCount() || column < 1)
        throw TextEditError(TextEditMessages::InvalidIndex);
    // Line and column come in counted from 1. The column counts characters of the tab-expanded
    // line, and offsetAtColumn brings one past the end back into the line.
    setCaret(d->offsetAtColumn(line - 1, column - 1, false));
}

qint64 TextBuffer::LineToParagraph(qint64 line, int *column) const
{
    if (line < 1 || line > lineCount())
        throw TextEditError(TextEditMessages::InvalidIndex);
    const qint64 p = paragraphOfLine(line - 1);
    if (column) {
        // Takes the column in characters of the displayed line and gives it back in units from the
        // start of the paragraph, so tabs and earlier lines of the same paragraph change the
        // number.
        const qint64 off = d->offsetAtColumn(line - 1, std::max(*column, 1) - 1, false);
        *column = int(off - paragraphStart(p) + 1);
    }
    return p + 1;
}

qint64 TextBuffer::ParagraphToLine(qint64 paragraph, int *column) const
{
    if (paragraph < 1 || paragraph > paragraphCount())
        throw TextEditError(TextEditMessages::InvalidIndex);
    const qint64 p = paragraph - 1;
    if (!column)
        return firstLineOfParagraph(p) + 1;
    // The way back from LineToParagraph: a position in units, up to len + 1 for the end of the
    // paragraph, becomes a column of the line on which it falls.
    const qint64 col = std::clamp<qint64>(*column, 1, paragraphLength(p) + 1);
    const qint64 off = paragraphStart(p) + col - 1;
    *column = charColumn(d.get(), off) + 1;
    return lineAt(off) + 1;
}

bool TextBuffer::SelectionBounds(qint64 *startLine, int *startColumn, qint64 *endLine, int *endColumn,
                                 qint64 *length) const
{
    const qint64 s = selectionStart(), e = selectionEnd();
    if (startLine)
        *startLine = lineAt(s) + 1;
    if (startColumn)
        *startColumn = charColumn(d.get(), s) + 1;
    if (endLine)
        *endLine = lineAt(e) + 1;
    if (endColumn)
        *endColumn = charColumn(d.get(), e) + 1;
    // Each line break in the selection counts as two characters: ab LF cd is 5 units over 2
    // paragraphs and gives 6.
    if (length)
        *length = (e - s) + (paragraphAt(e) - paragraphAt(s));
    return s != e;
}

void TextBuffer::SetSelectionBounds(qint64 startLine, int startColumn, qint64 endLine, int endColumn)
{
    const qint64 n = lineCount();
    if (startLine < 1 || startLine > n || endLine < 1 || endLine > n || startColumn < 1 || endColumn < 1)
        throw TextEditError(TextEditMessages::InvalidLineOrColumn);
    setSelection(d->offsetAtColumn(startLine - 1, startColumn - 1, false),
                 d->offsetAtColumn(endLine - 1, endColumn - 1, false));
}

void TextBuffer::SelectAllText() { setSelection(0, length()); }

void TextBuffer::InsertAtCaret(const QString &text)
{
    if (!replaceSelection(text))
        throw TextEditError(d->lastError);
}

void TextBuffer::SetTextMarker(int n) { setMarker(n, d->caret); }

bool TextBuffer::GotoTextMarker(int n)
{
    const qint64 off = markerOffset(n);
    if (off < 0)
        return false;
    setCaret(off);
    return true;
}

bool TextBuffer::SearchText(const QString &what, int options)
{
    const Match m = find(what, options);
    if (!m.found())
        return false;
    // The caret goes to the end of the match that lies in the direction of the search, so
    // repeating the search from the caret goes on beyond this match.
    if (options & soBackward)
        setSelection(m.end, m.start);
    else
        setSelection(m.start, m.end);
    return true;
}

// Works in one of three ways. Replace-all forward collects the matches and applies them as a
// batch; replace-all backward replaces them one by one towards the start. Otherwise the selection
// is replaced if soReplace is set and it is a match, and the next match is selected. Returns the
// number replaced, 0 when a match was merely found, and -1 when there was none.
qint64 TextBuffer::ReplaceText(const QString &what, const QString &replacement, int options)
{
    const Impl::Matcher m(what, options);
    if (m.needle.empty())
        return -1;
    const QString repl = normalizeBreaks(replacement);
    const bool backward = options & soBackward;
    const qint64 rlen = repl.size();

    if ((options & soReplaceAll) && !backward) {
        Notifier n(d.get());
        qint64 count = 0;
        const bool ok = guarded(d.get(), [&] {
            const bool selectedOnly = options & soSelectedOnly;
            const bool entire = (options & soEntireText) && !selectedOnly;
            qint64 lo = selectedOnly ? selectionStart() : entire ? 0 : d->caret;
            const qint64 hi = selectedOnly ? selectionEnd() : length();
            // The matches are found in the text as it is and replaced in one batch. Each
            // search goes on behind the previous match, as if it had been replaced, so a
            // replacement that holds the find text is never searched again; for whole
            // words, a match right behind the previous one sees the replacement's last
            // character before it.
            std::vector<Impl::BatchEdit> edits;
            const QStringView r(repl);
            bool haveOut = false; // whether anything precedes lo in the replaced text
            QChar lastOut;
            auto noteReplaced = [&](qint64 s, qint64 e) {
                // Keeps the character that will stand before the next search position. A
                // replacement ends in its own last character. With an empty one it is the
                // character before the match, unless the match touches the previous one and the
                // earlier answer still holds: removing both ab from xabab leaves x in front each
                // time.
                if (!r.isEmpty()) {
                    haveOut = true;
                    lastOut = r.back();
                } else if (edits.empty() || s != edits.back().to) {
                    haveOut = s > 0;
                    if (haveOut)
                        lastOut = QChar(d->text.at(s - 1));
                }
                edits.push_back({s, e, r});
            };
            // After a forward search the caret stands behind the match found, and a search from
            // there would miss it, so a selected match is taken first. With soSelectedOnly or
            // soEntireText the range includes it anyway.
            if (!entire && !selectedOnly && hasSelection()
                && d->matchAt(m, selectionStart(), selectionEnd())) {
                noteReplaced(selectionStart(), selectionEnd());
                lo = selectionEnd();
            }
            // Searches without the whole-word test, which would look at the unreplaced text in
            // front of a match; the test is made below with lastOut.
            const Impl::Matcher plain(what, options & ~soWholeWords);
            for (;;) {
                const Match mt = d->findRange(plain, options & ~soWholeWords, lo, hi);
                if (!mt.found())
                    break;
                if (m.wholeWords) {
                    bool left;
                    if (!edits.empty() && mt.start == edits.back().to)
                        left = !haveOut || !isWordChar(lastOut);
                    else
                        left = mt.start == 0 || !isWordChar(QChar(d->text.at(mt.start - 1)));
                    const bool right = mt.end >= length() || !isWordChar(QChar(d->text.at(mt.end)));
                    if (!left || !right) {
                        // A rejected place may overlap a valid match, so the search goes on one
                        // unit further and not behind the whole candidate.
                        lo = mt.start + 1;
                        continue;
                    }
                }
                noteReplaced(mt.start, mt.end);
                lo = mt.end;
            }
            if (edits.empty())
                return;
            d->beginCompound();
            QString removed;
            try {
                d->applyBatch(edits, &removed);
            } catch (...) {
                // The compound is given up without a step, and the exception goes on to guarded,
                // which turns it into lastError.
                d->compoundActive = false;
                throw;
            }
            qint64 shift = 0;
            for (const Impl::BatchEdit &e : edits) {
                // Recorded as if the matches had been replaced one after another, the form
                // applyStep expects, although applyBatch took them in old offsets.
                d->compound.edits.push_back({e.from + shift, e.to - e.from, rlen});
                shift += rlen - (e.to - e.from);
            }
            d->compound.removed = std::move(removed);
            d->compound.inserted = repl.repeated(qsizetype(edits.size()));
            count = qint64(edits.size());
            // shift is now the total growth, so this is the place right behind the last
            // replacement.
            const qint64 caretAfter = edits.back().to + shift;
            d->caret = d->anchor = caretAfter;
            d->endCompound();
        });
        if (count > 0)
            n.reset();
        return ok && count > 0 ? count : -1;
    }

    if (options & soReplaceAll) {
        Notifier n(d.get());
        qint64 count = 0;
        const bool ok = guarded(d.get(), [&] {
            // record only collects while the compound is open, so the single replacements below
            // become one undo step.
            d->beginCompound();
            const bool selectedOnly = options & soSelectedOnly;
            const bool entire = (options & soEntireText) && !selectedOnly;
            qint64 lo, hi;
            if (selectedOnly) {
                lo = selectionStart();
                hi = selectionEnd();
            } else if (backward) {
                lo = 0;
                hi = entire ? length() : d->caret;
            } else {
                lo = entire ? 0 : d->caret;
                hi = length();
            }
            qint64 caretAfter = -1;
            auto replaceAt = [&](qint64 s, qint64 e) {
                const QString removed = d->rawReplace(s, e, repl, nullptr);
                d->record(s, removed, repl, EditKind::Other, d->caret, d->anchor);
                ++count;
                caretAfter = backward ? s : s + rlen;
            };
            if (!entire && !selectedOnly && hasSelection()
                && d->matchAt(m, selectionStart(), selectionEnd())) {
                const qint64 s = selectionStart(), e = selectionEnd();
                replaceAt(s, e);
                if (backward)
                    hi = s;
                else
                    lo = s + rlen, hi = length();
            }
            for (;;) {
                const Match mt = d->findRange(m, options, lo, hi);
                if (!mt.found())
                    break;
                replaceAt(mt.start, mt.end);
                if (backward) {
                    // The text in front of the match has not moved, so the next search ends at its
                    // start without any correction and does not look into the replacement.
                    hi = mt.start;
                } else {
                    lo = mt.start + rlen;
                    hi += rlen - (mt.end - mt.start);
                }
            }
            if (caretAfter >= 0)
                d->caret = d->anchor = caretAfter;
            d->endCompound();
        });
        if (!ok)
            d->endCompound(); // keep what was replaced undoable
        if (count > 0)
            n.reset();
        return count > 0 ? count : -1;
    }

    qint64 replaced = 0;
    // The selection must be the match itself, as SearchText leaves it, so repeated calls replace
    // one match and step to the next. The result is 1 after a replacement even if no further match
    // is found.
    if ((options & soReplace) && hasSelection() && d->matchAt(m, selectionStart(), selectionEnd())) {
        Notifier n(d.get());
        const bool ok = guarded(d.get(), [&] {
            const qint64 s = selectionStart(), e = selectionEnd();
            Impl::LineChange lc;
            const qint64 cb = d->caret, ab = d->anchor;
            const QString removed = d->rawReplace(s, e, repl, &lc);
            // The caret is put past the replacement in the direction of the search, so that a
            // search from the caret below does not find text inside it.
            d->caret = d->anchor = backward ? s : s + rlen;
            d->record(s, removed, repl, EditKind::Other, cb, ab);
            d->mergeBroken = true;
            n.lines(lc);
        });
        if (ok)
            replaced = 1;
    }
    const bool found = SearchText(what, options);
    if (replaced)
        return replaced;
    return found ? 0 : -1;
}

bool TextBuffer::ClipboardText(QString *text, QString *error) const
{
    const qint64 s = selectionStart(), e = selectionEnd();
    qint64 bytes = 0;
    for (qint64 i = s; i < e; ++i) {
        const char16_t c = d->text.at(i);
        // Adds up the size with two bytes for each break before anything is copied, and stops as
        // soon as the limit is passed. The breaks are expanded to CR LF below to match.
        bytes += c == u'\n' ? 2 : utf8Units(c);
        if (bytes > MaxClipboardBytes) {
            if (error)
                *error = TextEditMessages::ClipboardTooLarge;
            return false;
        }
    }
    if (text) {
        QString t = textRange(s, e);
        t.replace(u'\n', QStringLiteral("\r\n"));
        *text = t;
    }
    if (error)
        error->clear();
    return true;
}
