#pragma once
// Inside of TextBuffer, shared by textbuffer.cpp and textfile.cpp.

#include "platform/textedit/textbuffer.h"

#include <QtGlobal>

#include <cstdint>
#include <deque>
#include <vector>

namespace textbuffer_detail {

// The characters: one array with a movable hole at the edit point, so that local edits
// move only the characters between the old and the new edit point.
class GapBuffer {
public:
    GapBuffer() = default;
    GapBuffer(const GapBuffer &) = delete;
    GapBuffer &operator=(const GapBuffer &) = delete;
    ~GapBuffer();

    qint64 size() const { return m_cap - (m_gapEnd - m_gapStart); }
    char16_t at(qint64 i) const { return i < m_gapStart ? m_buf[i] : m_buf[i + (m_gapEnd - m_gapStart)]; }
    // Takes over a malloc'ed array holding len units (capacity cap).
    void adopt(char16_t *buf, qint64 len, qint64 cap);
    // Marks the first len units of the array as the text (after filling it directly).
    void setLength(qint64 len) { m_gapStart = len; m_gapEnd = m_cap; }
    void swap(GapBuffer &other);
    void clear();
    // Replaces [from, to) by s. Throws std::bad_alloc before changing anything.
    void replace(qint64 from, qint64 to, QStringView s);
    // Room for n more units, so that edits growing the text by up to n cannot fail.
    void reserve(qint64 n) { reserveGap(n); }
    void copyOut(qint64 from, qint64 to, char16_t *dst) const;
    // [from, to) as one view: straight into the array when it lies on one side of the hole,
    // else copied into scratch.
    QStringView view(qint64 from, qint64 to, QString &scratch) const;
    // [from, to) as one view, moving the hole out of the way if needed (for long scans).
    const char16_t *contiguous(qint64 from, qint64 to) const;
    qint64 gapStart() const { return m_gapStart; }
    // The two runs of text: [0, gapStart) and [gapStart, size()).
    const char16_t *before() const { return m_buf; }
    const char16_t *after() const { return m_buf + m_gapEnd; }

private:
    void moveGap(qint64 pos) const;
    void reserveGap(qint64 n);

    // The hole may move during const reads: that changes no content.
    mutable char16_t *m_buf = nullptr;
    qint64 m_cap = 0;
    mutable qint64 m_gapStart = 0;
    mutable qint64 m_gapEnd = 0;
};

// Asks the kernel for large pages under a big text array (far fewer page faults while it
// fills); a hint only.
void adviseLargeArray(void *p, qint64 bytes);

// One paragraph: its length in units (without '\n'), its displayed lines and its widest line.
struct Para {
    quint32 len = 0;
    quint32 lines = 1;
    quint32 width = 0;
};

struct Sums {
    qint64 units = 0; // sum of len + 1
    qint64 lines = 0;
    qint64 paras = 0;
    Sums &operator+=(const Sums &o) { units += o.units; lines += o.lines; paras += o.paras; return *this; }
    Sums &operator-=(const Sums &o) { units -= o.units; lines -= o.lines; paras -= o.paras; return *this; }
};

constexpr size_t BlockTarget = 256;
constexpr size_t BlockMax = 512;
constexpr size_t BlockMin = 32;

// Paragraph records come in blocks of at most BlockMax; a Fenwick tree over the blocks'
// totals finds the block for a paragraph, a line or an offset in O(log n), and the
// block is then scanned (at most BlockMax records).
struct Block {
    std::vector<Para> paras;
    Sums sums;
    quint32 maxWidth = 0;
    void recompute();
};

class BlockIndex {
public:
    void build(const std::vector<Block> &blocks);
    void add(size_t block, const Sums &delta);
    Sums prefix(size_t block) const; // totals of the blocks before this one
    Sums total() const { return prefix(m_n); }
    // The block in which the running total of member m passes target; target becomes the
    // remainder inside that block. Clamps to the last block.
    size_t find(qint64 Sums::*m, qint64 &target, const std::vector<Block> &blocks) const;

private:
    size_t m_n = 0;
    size_t m_top = 0;
    std::vector<Sums> m_t;
};

// Where a paragraph sits.
struct Loc {
    size_t block = 0;
    size_t index = 0;    // within the block
    qint64 para = 0;
    qint64 start = 0;    // offset of its first character
    qint64 firstLine = 0;
    qint64 rem = 0;      // the remainder of the looked-up value inside the paragraph
};

struct WrapResult {
    quint32 lines = 1;
    quint32 width = 0;
};
// Breaks one paragraph into displayed lines; starts (when given) receives each line's
// first index, widths (when given) each line's width. tabs: 1 when t holds a tab, 0 when
// it holds none, -1 when not known.
WrapResult wrapParagraph(QStringView t, bool wrap, int column, std::vector<quint32> *starts, int tabs = -1,
                         std::vector<quint32> *widths = nullptr);

// Paragraphs at least this long keep their line starts (wrap on) or their column index
// (wrap off) while they are edited, so that an edit re-wraps only the lines it changes.
constexpr qint64 LongParagraph = 4096;
// A scan for a column longer than this uses the column index instead.
constexpr qint64 LongScan = 16384;
constexpr qint64 ChunkUnits = 8192;

// How a run of characters moves the column: without a tab it adds a; with one, the first
// tab (reached at column c + a) goes to the next tab stop and r more columns follow.
struct ColumnSpan {
    bool tab = false;
    qint64 a = 0;
    qint64 r = 0;
    qint64 apply(qint64 c) const;
};

// A piece of a long paragraph in its column index.
struct Chunk {
    quint32 len = 0;
    ColumnSpan span;  // display columns
    ColumnSpan chars; // characters of the tab-expanded text
};

// One edit as the undo log keeps it: at pos, removedLen units were replaced by insertedLen.
struct UndoEditRec {
    qint64 pos = 0;
    qint64 removedLen = 0;
    qint64 insertedLen = 0;
};

struct UndoStep {
    std::vector<UndoEditRec> edits;
    QString removed;  // the removed texts one after the other
    QString inserted; // the inserted texts one after the other
    qint64 caretBefore = 0, anchorBefore = 0, caretAfter = 0, anchorAfter = 0;
    quint64 idBefore = 0, idAfter = 0;
    bool typing = false;
    bool closed = false; // takes no further typing
    size_t bytes() const
    {
        return edits.size() * sizeof(UndoEditRec) + size_t(removed.size() + inserted.size()) * 2 + 128;
    }
};

// UTF-8 bytes of text ('\n' counts 1); a surrogate unit counts 2 so that a pair counts 4
// however the edits split it.
inline qint64 utf8Units(char16_t c)
{
    return c < 0x80 ? 1 : c < 0x800 ? 2 : (c >= 0xD800 && c <= 0xDFFF) ? 2 : 3;
}

} // namespace textbuffer_detail

struct TextBuffer::Impl {
    using GapBuffer = textbuffer_detail::GapBuffer;
    using Para = textbuffer_detail::Para;
    using Block = textbuffer_detail::Block;
    using Loc = textbuffer_detail::Loc;
    using UndoStep = textbuffer_detail::UndoStep;

    explicit Impl(TextBuffer *owner);

    TextBuffer *q;
    GapBuffer text;
    std::vector<Block> blocks;
    textbuffer_detail::BlockIndex index;

    bool wrap = false;
    int column = 79;

    qint64 caret = 0;
    qint64 anchor = 0;
    qint64 markers[10];

    // Size bookkeeping for TextSize.
    qint64 utf8Bytes = 0;
    qint64 wideUnits = 0; // units above 0xFF (do not fit Latin-1)

    QString fileName;
    Encoding encoding = Encoding::Utf8;
    LineBreak lineBreak = LineBreak::Lf;
    bool makeBackup = false;
    QString backupExt = QStringLiteral("BAK");
    QString lastError;

    // Undo.
    std::deque<UndoStep> undoStack;
    std::deque<UndoStep> redoStack;
    size_t undoBytes = 0;
    qint64 peakUnits = 0; // the longest the text has been since it was loaded or replaced
    int undoBufferSize = TextBuffer::DefaultUndoBufferSize;
    quint64 currentId = 0;
    quint64 nextId = 1;
    quint64 cleanId = 0;
    bool mergeBroken = true;
    bool compoundActive = false;
    UndoStep compound;

    // The paragraph looked at or edited last: its line starts and the width of each line,
    // how many lines have the widest width, and (wrap off, long paragraphs, built when
    // first needed) its column index. Edits of a long paragraph keep them up to date.
    mutable qint64 cachePara = -1;
    mutable std::vector<quint32> cacheStarts;
    // Starts from line cacheShiftFrom on are stored cacheShiftBy too small.
    static constexpr size_t NoShift = ~size_t(0);
    mutable size_t cacheShiftFrom = NoShift;
    mutable qint64 cacheShiftBy = 0;
    mutable std::vector<quint32> cacheWidths;
    mutable quint32 cacheMaxWidth = 0;
    mutable qint64 cacheAtMax = 0;
    mutable bool cacheHasChunks = false;
    mutable std::vector<textbuffer_detail::Chunk> cacheChunks;
    mutable qint64 cachedMaxWidth = -1;
    mutable qint64 shortPara = -1;             // the short paragraph looked at last
    mutable std::vector<quint32> shortCache;   // and its line starts

    // ---- structure
    void resetToEmpty();
    void rebuildIndex();
    Loc locate(qint64 textbuffer_detail::Sums::*m, qint64 value) const;
    Loc locPara(qint64 p) const;
    Loc locOffset(qint64 off) const;
    Loc locLine(qint64 line) const;
    const Para &para(const Loc &l) const { return blocks[l.block].paras[l.index]; }
    qint64 paraCount() const { return index.total().paras; }
    qint64 lineTotal() const { return index.total().lines; }
    qint64 length() const { return text.size(); }
    const std::vector<quint32> &lineStarts(const Loc &l) const;
    void ensureChunks(const Loc &l) const;
    std::vector<textbuffer_detail::Chunk> chunkify(qint64 from, qint64 to) const;
    textbuffer_detail::ColumnSpan spanOf(qint64 from, qint64 to, textbuffer_detail::ColumnSpan *chars) const;
    // Column of paragraph index rel, and the paragraph index at a column; display columns,
    // or characters of the tab-expanded line.
    qint64 chunkColumn(const Loc &l, qint64 rel, bool display) const;
    qint64 chunkOffset(const Loc &l, qint64 column, bool display) const;
    qint64 columnAt(qint64 offset, bool display) const;
    qint64 offsetAtColumn(qint64 line, qint64 column, bool display) const;
    void rescanCacheWidth() const;
    const std::vector<quint32> &shortStarts(const Loc &l) const;
    // Start of line `line` of paragraph l, and its line holding index rel (either slot).
    qint64 startIn(const Loc &l, qint64 line) const;
    qint64 lineIn(const Loc &l, qint64 rel) const;
    qint64 cacheStart(size_t line) const;  // start of a line of the cached paragraph
    size_t cacheLineOf(qint64 rel) const;  // its line holding paragraph index rel
    void followEdit(qint64 from, qint64 to, qint64 insLen);
    void countUnits(QStringView removed, QStringView ins);
    void replaceParas(qint64 p1, qint64 p2, std::vector<Para> &&np);
    void rewrapAll();
    QString range(qint64 from, qint64 to) const;
    // Takes a freshly read text (its characters and paragraph blocks) as the new content.
    void adoptLoaded(GapBuffer &t, std::vector<Block> &b, qint64 bytes, qint64 wide);

    // ---- editing
    struct LineChange {
        qint64 first = 0, removed = 0, inserted = 0;
    };
    // An edit inside one long paragraph: [rel, rel + remLen) of paragraph l became insLen
    // units; the cached lines or column index follow, and the paragraph's record is set.
    void editLongParagraph(const Loc &l, qint64 rel, qint64 remLen, qint64 insLen, LineChange *lc);
    // Replaces [from, to) by ins (no CR handling) and returns what was removed.
    QString rawReplace(qint64 from, qint64 to, QStringView ins, LineChange *lc);
    // Many edits at once, each paragraph they touch re-wrapped once: [from, to) in the
    // coordinates before the batch, ascending and not overlapping. Throws TextEditError or
    // std::bad_alloc before changing anything. removed (when given) receives the removed
    // texts one after the other.
    struct BatchEdit {
        qint64 from = 0, to = 0;
        QStringView ins;
    };
    void applyBatch(const std::vector<BatchEdit> &edits, QString *removed);
    // One recorded edit; throws TextEditError or std::bad_alloc before changing anything.
    void edit(qint64 from, qint64 to, const QString &ins, EditKind kind, LineChange *lc);
    void record(qint64 pos, const QString &removed, QStringView inserted, EditKind kind,
                qint64 caretBefore, qint64 anchorBefore);
    void pushStep(UndoStep &&step);
    void enforceUndoLimit();
    size_t undoLimit() const;
    void applyStep(const UndoStep &step, bool undo);
    void beginCompound();
    void endCompound();

    // ---- search
    struct Matcher;
    Match findRange(const Matcher &m, int options, qint64 from, qint64 to) const;
    bool matchAt(const Matcher &m, qint64 start, qint64 end) const;

    bool wholeWordAt(qint64 start, qint64 end) const;
    qint64 textSize() const;
};
