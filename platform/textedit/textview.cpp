#include "platform/textedit/textview.h"

#include "platform/fontmap.h"
#include "platform/services.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QFontMetricsF>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QResizeEvent>
#include <QScrollBar>
#include <QStyleHints>
#include <QtMath>

#include <algorithm>
#include <limits>

namespace {

constexpr int IntMax = std::numeric_limits<int>::max();
constexpr qint64 ToBottom = std::numeric_limits<qint64>::max();
constexpr int AutoScrollInterval = 50;

inline int clampInt(qint64 v) { return int(std::clamp<qint64>(v, 0, IntMax)); }

// The modifiers that choose a command; the keypad and the AltGr group change nothing.
inline Qt::KeyboardModifiers commandModifiers(Qt::KeyboardModifiers m)
{
    return m & ~(Qt::KeypadModifier | Qt::GroupSwitchModifier);
}

// Text a key or an input method typed: no control characters.
bool isTypedText(const QString &t)
{
    if (t.isEmpty())
        return false;
    for (QChar c : t) {
        const char16_t u = c.unicode();
        if (u < 0x20 || (u >= 0x7F && u <= 0x9F))
            return false;
    }
    return true;
}

inline bool isBlank(QChar c) { return c == u' ' || c == u'\t'; }

inline int tabAdvance(qint64 col) { return TextBuffer::TabWidth - int(col % TextBuffer::TabWidth); }

} // namespace

TextView::TextView(TextBuffer *buffer, QWidget *parent)
    : QAbstractScrollArea(parent), m_buf(buffer), m_font(fontForFace(QStringLiteral("Fixedsys"), 10))
{
    Q_ASSERT(m_buf);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled);
    viewport()->setCursor(Qt::IBeamCursor);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(true);
    // The vertical bar always takes its room: a bar that came and went would change the
    // width, and with it the window wrap column and the number of lines.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);

    m_wrapColumn = m_buf->wrapColumn();
    m_oldCaret = m_buf->caret();
    m_oldAnchor = m_buf->anchor();

    connect(m_buf, &TextBuffer::linesChanged, this, &TextView::onLinesChanged);
    connect(m_buf, &TextBuffer::layoutReset, this, &TextView::onLayoutReset);
    connect(m_buf, &TextBuffer::caretMoved, this, &TextView::onCaretMoved);

    updateMetrics();
    updateScrollBars();
}

TextView::~TextView() = default;

// ---------------------------------------------------------------------------------------
// Settings

void TextView::setInsertMode(bool on)
{
    if (on == m_insertMode)
        return;
    m_insertMode = on;
    const qint64 line = m_buf->lineAt(m_buf->caret());
    updateLines(line, line);
    restartBlink();
    emit showStatus(m_buf->CaretLine(), m_buf->CaretColumn());
}

bool TextView::wordWrap() const { return m_buf->wordWrap(); }

void TextView::setWordWrap(bool on)
{
    applyWrap(on);
    updateScrollBars();
}

void TextView::setWrapToWindow(bool on)
{
    if (on == m_wrapToWindow)
        return;
    m_wrapToWindow = on;
    applyWrap(wordWrap());
    updateScrollBars();
}

void TextView::setWrapColumn(int column)
{
    if (column < 1)
        return;
    m_wrapColumn = column;
    if (!m_wrapToWindow)
        applyWrap(wordWrap());
    updateScrollBars();
}

// Gives the buffer the wrap state and the column in force: the window's columns less one
// for window wrap (left as it was while the window is too narrow to say), else the
// wrap column.
void TextView::applyWrap(bool wrap)
{
    if (wrap) {
        const int column = m_wrapToWindow ? visibleColumns() - 1 : m_wrapColumn;
        if (column >= 1)
            m_buf->setWrapColumn(column);
    }
    m_buf->setWordWrap(wrap);
}

bool TextView::setFixedFont(const QFont &font)
{
    if (!isFixedPitch(font))
        return false;
    m_font = font;
    updateMetrics();
    if (wordWrap() && m_wrapToWindow)
        applyWrap(true);
    updateScrollBars();
    ensureCaretVisible();
    viewport()->update();
    return true;
}

void TextView::setLeftMargin(int pixels)
{
    m_leftMargin = std::max(0, pixels);
    if (wordWrap() && m_wrapToWindow)
        applyWrap(true);
    updateScrollBars();
    viewport()->update();
}

void TextView::setRightMargin(int pixels)
{
    m_rightMargin = std::max(0, pixels);
    if (wordWrap() && m_wrapToWindow)
        applyWrap(true);
    updateScrollBars();
    viewport()->update();
}

void TextView::updateMetrics()
{
    const QFontMetricsF fm(m_font);
    m_charWidth = fm.horizontalAdvance(QLatin1Char('x'));
    if (m_charWidth <= 0)
        m_charWidth = std::max<qreal>(1, fm.averageCharWidth());
    m_lineHeight = std::max(1, qCeil(fm.lineSpacing()));
    m_ascent = qRound(fm.ascent());
}

// ---------------------------------------------------------------------------------------
// What is shown

qint64 TextView::firstVisibleLine() const { return verticalScrollBar()->value(); }
int TextView::firstVisibleColumn() const { return horizontalScrollBar()->value(); }

void TextView::setFirstVisibleLine(qint64 line)
{
    verticalScrollBar()->setValue(clampInt(line));
    rememberTop();
}

// A hidden widget that was resized gets its resize event only when shown, and until then
// its viewport keeps the old size. The editor window measures hidden tabs, so the
// pending resize is delivered as soon as anything asks for the size.
void TextView::syncGeometry() const
{
    auto *self = const_cast<TextView *>(this);
    if (testAttribute(Qt::WA_PendingResizeEvent)) {
        // Lays out the scroll bars and the viewport.
        self->setAttribute(Qt::WA_PendingResizeEvent, false);
        QResizeEvent e(size(), QSize());
        QCoreApplication::sendEvent(self, &e);
    }
    QWidget *vp = viewport();
    if (vp->testAttribute(Qt::WA_PendingResizeEvent)) {
        // Reaches resizeEvent() (the window wrap column and the scroll ranges).
        vp->setAttribute(Qt::WA_PendingResizeEvent, false);
        QResizeEvent e(vp->size(), QSize());
        QCoreApplication::sendEvent(vp, &e);
    }
}

int TextView::visibleColumns() const
{
    syncGeometry();
    const qreal room = viewport()->width() - m_leftMargin - m_rightMargin;
    return room <= 0 ? 0 : int(std::floor(room / m_charWidth + 1e-6));
}

int TextView::visibleRows() const
{
    syncGeometry();
    const int room = viewport()->height() - TopMargin;
    return room <= 0 ? 0 : room / m_lineHeight;
}

void TextView::updateScrollBars()
{
    const int rows = std::max(1, visibleRows());
    QScrollBar *v = verticalScrollBar();
    v->setRange(0, clampInt(m_buf->lineCount() - rows));
    v->setPageStep(rows);
    v->setSingleStep(1);

    // Window wrap never needs the horizontal bar; otherwise it covers the widest line and
    // the caret standing behind it.
    const int cols = std::max(1, visibleColumns());
    qint64 hmax = 0;
    if (!(wordWrap() && m_wrapToWindow))
        hmax = m_buf->maxLineWidth() + 1 - cols;
    QScrollBar *h = horizontalScrollBar();
    h->setRange(0, clampInt(hmax));
    h->setPageStep(cols);
    h->setSingleStep(1);
}

void TextView::rememberTop() { m_topOffset = m_buf->lineStart(firstVisibleLine()); }

void TextView::scrollContentsBy(int, int)
{
    rememberTop();
    viewport()->update();
}

void TextView::scrollLines(qint64 delta) { setFirstVisibleLine(firstVisibleLine() + delta); }

void TextView::ensureCaretVisible()
{
    const qint64 caret = m_buf->caret();
    const qint64 line = m_buf->lineAt(caret);
    const qint64 rows = std::max(1, visibleRows());
    const qint64 top = firstVisibleLine();
    if (line < top)
        setFirstVisibleLine(line);
    else if (line >= top + rows)
        setFirstVisibleLine(line - rows + 1);

    QScrollBar *h = horizontalScrollBar();
    if (h->maximum() > 0 || h->value() > 0) {
        const int col = m_buf->columnOf(caret);
        const int cols = std::max(1, visibleColumns());
        const int left = h->value();
        if (col < left)
            h->setValue(col);
        else if (col >= left + cols)
            h->setValue(col - cols + 1);
    }
}

QRect TextView::lineRect(qint64 line) const
{
    const qint64 row = line - firstVisibleLine();
    const qint64 y = TopMargin + row * m_lineHeight;
    if (row < 0 || y > viewport()->height())
        return QRect();
    return QRect(0, int(y), viewport()->width(), m_lineHeight);
}

QRect TextView::caretRect() const
{
    const qint64 caret = m_buf->caret();
    const QRect row = lineRect(m_buf->lineAt(caret));
    if (row.isNull())
        return QRect();
    const int col = m_buf->columnOf(caret);
    const qreal x = m_leftMargin + (qint64(col) - firstVisibleColumn()) * m_charWidth;
    if (x < m_leftMargin - m_charWidth || x > viewport()->width())
        return QRect();
    if (m_insertMode)
        return QRect(qRound(x), row.top(), 2, m_lineHeight);
    // The block covers the character under the caret: two cells for a wide one.
    const int cells = std::max(1, m_buf->charAt(caret) == u'\t' ? 1 : m_buf->unitColumns(caret, col));
    return QRect(qRound(x), row.top(), qCeil(m_charWidth * cells), m_lineHeight);
}

qint64 TextView::offsetAtPoint(const QPoint &pos) const
{
    const int dy = pos.y() - TopMargin;
    const qint64 row = dy >= 0 ? dy / m_lineHeight : -((-dy + m_lineHeight - 1) / m_lineHeight);
    const qint64 line = std::clamp<qint64>(firstVisibleLine() + row, 0, m_buf->lineCount() - 1);
    const qreal col = (pos.x() - m_leftMargin) / m_charWidth + firstVisibleColumn();
    return m_buf->offsetAt(line, clampInt(qint64(std::floor(col + 0.5))));
}

// The column of an offset inside or at the end of a line (an offset at a wrap break
// belongs to the next line for the buffer, but is this line's end here).
qint64 TextView::columnInLine(qint64 line, qint64 offset) const
{
    const qint64 end = m_buf->lineEnd(line);
    if (offset < end || endsParagraph(line) || offset == m_buf->lineStart(line))
        return m_buf->columnOf(offset);
    const qint64 col = m_buf->columnOf(offset - 1);
    return col + m_buf->unitColumns(offset - 1, clampInt(col));
}

bool TextView::endsParagraph(qint64 line) const
{
    const qint64 end = m_buf->lineEnd(line);
    return end >= m_buf->length() || m_buf->charAt(end) == u'\n';
}

void TextView::updateLines(qint64 from, qint64 to)
{
    const qint64 top = firstVisibleLine();
    const qint64 bottom = top + visibleRows() + 1;
    from = std::max(from, top);
    to = std::min(to, bottom);
    if (from > to)
        return;
    const int y0 = int(TopMargin + (from - top) * m_lineHeight);
    const int y1 = to >= bottom ? viewport()->height() : int(TopMargin + (to - top + 1) * m_lineHeight);
    viewport()->update(QRect(0, y0, viewport()->width(), y1 - y0));
}

// ---------------------------------------------------------------------------------------
// Following the buffer

void TextView::onLinesChanged(qint64 first, qint64 removed, qint64 inserted)
{
    // Lines added or removed above the screen keep the shown text where it is.
    const qint64 top = firstVisibleLine();
    const qint64 delta = inserted - removed;
    qint64 newTop = top;
    if (delta != 0 && first < top)
        newTop = first + removed <= top ? top + delta : first;
    updateScrollBars();
    if (newTop != firstVisibleLine())
        setFirstVisibleLine(newTop);
    rememberTop();
    updateLines(first, delta == 0 ? first + inserted - 1 : ToBottom);
}

void TextView::onLayoutReset()
{
    updateScrollBars();
    setFirstVisibleLine(m_buf->lineAt(std::min(m_topOffset, m_buf->length())));
    viewport()->update();
}

void TextView::onCaretMoved()
{
    if (!m_keepGoal)
        m_goalColumn = -1;
    const qint64 caret = m_buf->caret(), anchor = m_buf->anchor();
    const qint64 ns = std::min(caret, anchor), ne = std::max(caret, anchor);
    const qint64 os = std::min(m_oldCaret, m_oldAnchor), oe = std::max(m_oldCaret, m_oldAnchor);
    // Repaint where the selection's ends moved and where the caret was and is.
    if (ns != os)
        updateLines(m_buf->lineAt(std::min(ns, os)), m_buf->lineAt(std::max(ns, os)));
    if (ne != oe)
        updateLines(m_buf->lineAt(std::min(ne, oe)), m_buf->lineAt(std::max(ne, oe)));
    const qint64 oldLine = m_buf->lineAt(m_oldCaret);
    updateLines(oldLine, oldLine);
    m_oldCaret = caret;
    m_oldAnchor = anchor;
    ensureCaretVisible();
    const qint64 line = m_buf->lineAt(caret);
    updateLines(line, line);
    restartBlink();
    emit showStatus(line + 1, m_buf->CaretColumn());
}

// ---------------------------------------------------------------------------------------
// Painting

void TextView::paintEvent(QPaintEvent *e)
{
    QPainter p(viewport());
    p.setFont(m_font);
    const QPalette &pal = palette();
    const QRect area = e->rect();
    const int width = viewport()->width();
    p.setClipRect(QRect(m_leftMargin, 0, std::max(0, width - m_leftMargin), viewport()->height()) & area);

    const qint64 top = firstVisibleLine();
    const int left = firstVisibleColumn();
    const qint64 lines = m_buf->lineCount();
    const qint64 length = m_buf->length();
    const qint64 selStart = m_buf->selectionStart(), selEnd = m_buf->selectionEnd();
    const int cols = visibleColumns() + 2;
    auto xOf = [&](qint64 col) { return m_leftMargin + (col - left) * m_charWidth; };

    const qint64 firstRow = std::max(0, (area.top() - TopMargin) / m_lineHeight);
    const qint64 lastRow = std::max(0, (area.bottom() - TopMargin) / m_lineHeight);
    for (qint64 r = firstRow; r <= lastRow && top + r < lines; ++r) {
        const qint64 line = top + r;
        const qreal y = TopMargin + r * m_lineHeight;
        const qint64 ls = m_buf->lineStart(line), le = m_buf->lineEnd(line);

        // Only the characters that reach the screen are fetched.
        qint64 from = ls;
        qint64 col = 0;
        if (left > 0) {
            from = m_buf->offsetAt(line, left);
            col = columnInLine(line, from);
        }
        const qint64 to = std::min(le, from + cols + 1);

        if (selStart < selEnd) {
            const qint64 a = std::max(selStart, ls), b = std::min(selEnd, le);
            if (a < b) {
                const qint64 c0 = columnInLine(line, a), c1 = columnInLine(line, b);
                p.fillRect(QRectF(xOf(c0), y, (c1 - c0) * m_charWidth, m_lineHeight), pal.highlight());
            }
            // The paragraph break: one cell behind the line.
            if (selStart <= le && selEnd > le && le < length && endsParagraph(line))
                p.fillRect(QRectF(xOf(columnInLine(line, le)), y, m_charWidth, m_lineHeight), pal.highlight());
        }

        if (from < to) {
            const QString raw = m_buf->textRange(from, to);
            const qreal baseline = y + m_ascent;
            // Runs of plain ASCII in one colour go out in one call; anything else is drawn
            // cell by cell so that it keeps to the column grid.
            QString run;
            qint64 runCol = 0;
            bool runSelected = false;
            auto flush = [&] {
                if (run.isEmpty())
                    return;
                p.setPen(runSelected ? pal.color(QPalette::HighlightedText) : pal.color(QPalette::Text));
                p.drawText(QPointF(xOf(runCol), baseline), run);
                run.clear();
            };
            // Whether the unit at i takes no column of its own (the second half of a pair,
            // a combining mark): it is drawn with the character before it.
            auto joins = [&](qsizetype i) {
                return i < raw.size() && raw.at(i).unicode() >= 0x300 && m_buf->unitColumns(from + i, 0) == 0;
            };
            for (qsizetype i = 0; i < raw.size(); ++i) {
                const QChar c = raw.at(i);
                const qint64 off = from + i;
                const bool selected = off >= selStart && off < selEnd;
                if (c == u'\t') {
                    flush();
                    col += tabAdvance(col);
                    continue;
                }
                if (c.unicode() >= 0x20 && c.unicode() < 0x7F && !joins(i + 1)) {
                    if (!run.isEmpty() && selected != runSelected)
                        flush();
                    if (run.isEmpty()) {
                        runCol = col;
                        runSelected = selected;
                    }
                    run += c;
                    ++col;
                    continue;
                }
                flush();
                // One character with what joins it, in the cells it takes (two when wide).
                qsizetype j = i + 1;
                while (joins(j))
                    ++j;
                const int w = m_buf->unitColumns(off, clampInt(col));
                if (c.unicode() >= 0x20 && !(c.unicode() >= 0x7F && c.unicode() <= 0x9F)
                    && !(c.isLowSurrogate() && w == 0)) {
                    p.setPen(selected ? pal.color(QPalette::HighlightedText) : pal.color(QPalette::Text));
                    p.drawText(QPointF(xOf(col), baseline), raw.mid(i, j - i));
                }
                col += w;
                i = j - 1;
            }
            flush();
        }
    }

    // The caret: a thin bar in insert mode, a block over the character in overwrite mode.
    if (hasFocus() && m_caretOn) {
        const QRect cr = caretRect();
        if (!cr.isNull() && cr.intersects(area)) {
            p.fillRect(cr, pal.text());
            if (!m_insertMode) {
                const qint64 caret = m_buf->caret();
                const QChar c = m_buf->charAt(caret);
                if (caret < length && c.unicode() > 0x20 && c != QChar(0x7F) && !c.isSurrogate()) {
                    p.setPen(pal.color(QPalette::Base));
                    p.drawText(QPointF(cr.left(), cr.top() + m_ascent), QString(c));
                }
            }
        }
    }
}

void TextView::resizeEvent(QResizeEvent *e)
{
    QAbstractScrollArea::resizeEvent(e);
    if (wordWrap() && m_wrapToWindow)
        applyWrap(true);
    updateScrollBars();
}

void TextView::changeEvent(QEvent *e)
{
    if (e->type() == QEvent::PaletteChange)
        viewport()->update();
    QAbstractScrollArea::changeEvent(e);
}

void TextView::restartBlink()
{
    m_caretOn = true;
    const int flash = QGuiApplication::styleHints()->cursorFlashTime();
    if (hasFocus() && flash > 0)
        m_blink.start(flash / 2, this);
    else
        m_blink.stop();
    const QRect cr = caretRect();
    if (!cr.isNull())
        viewport()->update(cr);
}

void TextView::timerEvent(QTimerEvent *e)
{
    if (e->timerId() == m_blink.timerId()) {
        m_caretOn = !m_caretOn;
        const QRect cr = caretRect();
        if (!cr.isNull())
            viewport()->update(cr);
        return;
    }
    if (e->timerId() == m_autoScroll.timerId()) {
        if (m_dragging)
            autoScrollTo(m_dragPos);
        else
            m_autoScroll.stop();
        return;
    }
    QAbstractScrollArea::timerEvent(e);
}

void TextView::focusInEvent(QFocusEvent *e)
{
    QAbstractScrollArea::focusInEvent(e);
    restartBlink();
}

void TextView::focusOutEvent(QFocusEvent *e)
{
    QAbstractScrollArea::focusOutEvent(e);
    m_blink.stop();
    const QRect cr = caretRect();
    if (!cr.isNull())
        viewport()->update(cr);
}

// ---------------------------------------------------------------------------------------
// Keys

bool TextView::event(QEvent *e)
{
    if (e->type() == QEvent::ShortcutOverride) {
        // Only the control's own keys win over shortcuts; everything else stays with the
        // window's actions.
        auto *k = static_cast<QKeyEvent *>(e);
        if (handleKey(k, true)) {
            k->accept();
            return true;
        }
    } else if (e->type() == QEvent::KeyPress) {
        // The Tab key goes to the text, not to the focus chain.
        auto *k = static_cast<QKeyEvent *>(e);
        if (k->key() == Qt::Key_Tab && commandModifiers(k->modifiers()) == Qt::NoModifier) {
            keyPressEvent(k);
            return true;
        }
    }
    return QAbstractScrollArea::event(e);
}

void TextView::keyPressEvent(QKeyEvent *e)
{
    emit keyDown(e->key(), e->modifiers());
    if (handleKey(e, false)) {
        e->accept();
        if (!e->text().isEmpty())
            emit keyPress(e->text());
    } else {
        e->ignore();
    }
}

void TextView::keyReleaseEvent(QKeyEvent *e)
{
    emit keyUp(e->key(), e->modifiers());
    e->ignore();
}

bool TextView::handleKey(const QKeyEvent *e, bool dryRun)
{
    const Qt::KeyboardModifiers mods = commandModifiers(e->modifiers());
    const bool shift = mods & Qt::ShiftModifier;
    const Qt::KeyboardModifiers base = mods & ~Qt::ShiftModifier;
    const bool plain = base == Qt::NoModifier;
    const bool ctrl = base == Qt::ControlModifier;
    const qint64 caret = m_buf->caret();

    switch (e->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right: {
        if (!plain && !ctrl)
            return false;
        if (dryRun)
            return true;
        const bool right = e->key() == Qt::Key_Right;
        qint64 to;
        if (ctrl) {
            to = right ? m_buf->nextWordStart(caret) : m_buf->previousWordStart(caret);
        } else if (right) {
            // Over a character with its pair's second half and its marks.
            to = std::min(caret + 1, m_buf->length());
            while (to < m_buf->length() && m_buf->charAt(to) != u'\n' && m_buf->charAt(to).unicode() >= 0x300
                   && m_buf->unitColumns(to, 0) == 0)
                ++to;
        } else {
            to = std::max<qint64>(caret - 1, 0);
            while (to > 0 && m_buf->charAt(to).unicode() >= 0x300 && m_buf->unitColumns(to, 0) == 0)
                --to;
        }
        moveCaret(to, shift);
        return true;
    }
    case Qt::Key_Up:
    case Qt::Key_Down:
        if (!plain)
            return false;
        if (!dryRun)
            moveCaretLines(e->key() == Qt::Key_Up ? -1 : 1, shift);
        return true;
    case Qt::Key_PageUp:
    case Qt::Key_PageDown: {
        if (!plain)
            return false;
        if (dryRun)
            return true;
        const qint64 rows = std::max(1, visibleRows());
        const qint64 delta = e->key() == Qt::Key_PageUp ? -rows : rows;
        scrollLines(delta);
        moveCaretLines(delta, shift);
        return true;
    }
    case Qt::Key_Home:
    case Qt::Key_End: {
        if (!plain && !ctrl)
            return false;
        if (dryRun)
            return true;
        const bool home = e->key() == Qt::Key_Home;
        qint64 to;
        if (ctrl) {
            to = home ? 0 : m_buf->length();
        } else {
            const qint64 line = m_buf->lineAt(caret);
            to = home ? m_buf->lineStart(line) : m_buf->offsetAt(line, IntMax);
        }
        moveCaret(to, shift);
        return true;
    }
    case Qt::Key_Backspace:
        if (mods != Qt::NoModifier && mods != Qt::ShiftModifier)
            return false;
        if (!dryRun)
            backspace();
        return true;
    case Qt::Key_Delete:
        if (mods != Qt::NoModifier)
            return false;
        if (!dryRun)
            deleteForward();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (!plain)
            return false;
        if (!dryRun)
            insertBreak();
        return true;
    case Qt::Key_Tab:
        if (mods != Qt::NoModifier)
            return false;
        if (!dryRun)
            typeText(QStringLiteral("\t"));
        return true;
    case Qt::Key_Insert:
        if (mods != Qt::NoModifier)
            return false;
        if (!dryRun)
            setInsertMode(!m_insertMode);
        return true;
    default:
        break;
    }

    if (mods & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    const QString text = e->text();
    if (!isTypedText(text))
        return false;
    if (!dryRun)
        typeText(text);
    return true;
}

void TextView::moveCaret(qint64 offset, bool keepAnchor) { m_buf->setCaret(offset, keepAnchor); }

void TextView::moveCaretLines(qint64 delta, bool keepAnchor)
{
    const qint64 caret = m_buf->caret();
    const qint64 line = m_buf->lineAt(caret);
    const qint64 target = std::clamp<qint64>(line + delta, 0, m_buf->lineCount() - 1);
    if (target == line)
        return;
    if (m_goalColumn < 0)
        m_goalColumn = m_buf->columnOf(caret);
    const qint64 to = m_buf->offsetAt(target, clampInt(m_goalColumn));
    m_keepGoal = true;
    m_buf->setCaret(to, keepAnchor);
    m_keepGoal = false;
}

void TextView::typeText(const QString &text)
{
    bool ok;
    if (m_insertMode || m_buf->hasSelection()) {
        ok = m_buf->replaceSelection(text, TextBuffer::EditKind::Typing);
    } else {
        // Overwrite: one character under the caret per character typed, up to the end of
        // the paragraph.
        const qint64 from = m_buf->caret();
        const qint64 length = m_buf->length();
        qint64 to = from;
        for (QChar c : text) {
            if (c.isLowSurrogate())
                continue;
            if (to >= length || m_buf->charAt(to) == u'\n')
                break;
            to += m_buf->charAt(to).isHighSurrogate() && m_buf->charAt(to + 1).isLowSurrogate() ? 2 : 1;
        }
        // The buffer leaves the caret behind what was typed; no caret move of our own, so
        // that a run of typing stays one undo step.
        ok = m_buf->replaceRange(from, to, text, TextBuffer::EditKind::Typing);
    }
    if (!ok)
        refused();
}

void TextView::insertBreak()
{
    QString text(QLatin1Char('\n'));
    if (m_autoIndent) {
        // The leading blanks of the line being split, as far as they stand before the caret.
        const qint64 at = m_buf->selectionStart();
        const qint64 start = m_buf->paragraphStart(m_buf->paragraphAt(at));
        qint64 i = start;
        while (i < at && isBlank(m_buf->charAt(i)))
            ++i;
        text += m_buf->textRange(start, i);
    }
    if (!m_buf->replaceSelection(text))
        refused();
}

void TextView::backspace()
{
    bool ok = true;
    if (m_buf->hasSelection()) {
        ok = m_buf->deleteSelection();
    } else {
        const qint64 caret = m_buf->caret();
        if (caret == 0)
            return;
        qint64 from = caret - 1;
        if (from > 0 && m_buf->charAt(from).isLowSurrogate() && m_buf->charAt(from - 1).isHighSurrogate())
            --from;
        ok = m_buf->removeText(from, caret, TextBuffer::EditKind::Typing);
    }
    if (!ok)
        refused();
}

void TextView::deleteForward()
{
    bool ok = true;
    if (m_buf->hasSelection()) {
        ok = m_buf->deleteSelection();
    } else {
        const qint64 caret = m_buf->caret();
        if (caret >= m_buf->length())
            return;
        qint64 to = caret + 1;
        if (m_buf->charAt(caret).isHighSurrogate() && m_buf->charAt(to).isLowSurrogate())
            ++to;
        ok = m_buf->removeText(caret, to, TextBuffer::EditKind::Typing);
    }
    if (!ok)
        refused();
}

// An edit from the keyboard that the buffer refused: its reason in a message box, as
// for any error of the control that no caller catches. The text is unchanged.
void TextView::refused()
{
    const QString reason = m_buf->lastError();
    if (services().dialogs && !reason.isEmpty())
        services().dialogs->messageDlg(reason, MsgType::Error, mbOK);
    else
        QApplication::beep();
}

// ---------------------------------------------------------------------------------------
// Mouse and input methods

void TextView::mousePressEvent(QMouseEvent *e)
{
    emit mouseDown(e->button(), e->modifiers());
    if (e->button() == Qt::LeftButton) {
        m_buf->setCaret(offsetAtPoint(e->position().toPoint()), e->modifiers() & Qt::ShiftModifier);
        m_dragging = true;
    }
    e->accept();
}

void TextView::mouseMoveEvent(QMouseEvent *e)
{
    if (!m_dragging || !(e->buttons() & Qt::LeftButton))
        return;
    const QPoint pos = e->position().toPoint();
    if (viewport()->rect().contains(pos)) {
        m_autoScroll.stop();
        m_buf->setCaret(offsetAtPoint(pos), true);
    } else {
        // Outside the window the text scrolls toward the pointer while the button is held.
        m_dragPos = pos;
        autoScrollTo(pos);
        if (!m_autoScroll.isActive())
            m_autoScroll.start(AutoScrollInterval, this);
    }
}

void TextView::autoScrollTo(const QPoint &pos)
{
    const QRect r = viewport()->rect();
    if (pos.y() < r.top())
        scrollLines(-1);
    else if (pos.y() > r.bottom())
        scrollLines(1);
    QScrollBar *h = horizontalScrollBar();
    if (pos.x() < r.left())
        h->setValue(h->value() - 1);
    else if (pos.x() > r.right())
        h->setValue(h->value() + 1);
    const QPoint inside(std::clamp(pos.x(), r.left(), r.right()), std::clamp(pos.y(), r.top(), r.bottom()));
    m_buf->setCaret(offsetAtPoint(inside), true);
}

void TextView::mouseReleaseEvent(QMouseEvent *e)
{
    if (e->button() == Qt::LeftButton) {
        m_dragging = false;
        m_autoScroll.stop();
    }
    emit mouseUp(e->button(), e->modifiers());
    e->accept();
}

void TextView::mouseDoubleClickEvent(QMouseEvent *e)
{
    emit mouseDown(e->button(), e->modifiers());
    if (e->button() != Qt::LeftButton)
        return;
    // The word under the pointer (letters, digits and '_').
    const qint64 at = offsetAtPoint(e->position().toPoint());
    qint64 start = at, end = at;
    while (start > 0 && TextBuffer::isWordChar(m_buf->charAt(start - 1)))
        --start;
    const qint64 length = m_buf->length();
    while (end < length && TextBuffer::isWordChar(m_buf->charAt(end)))
        ++end;
    if (start < end)
        m_buf->setSelection(start, end);
    m_dragging = false;
    e->accept();
}

void TextView::contextMenuEvent(QContextMenuEvent *e)
{
    if (m_popupMenu) {
        m_popupMenu->popup(e->globalPos());
        e->accept();
    } else {
        e->ignore();
    }
}

void TextView::inputMethodEvent(QInputMethodEvent *e)
{
    const QString commit = e->commitString();
    if (!commit.isEmpty()) {
        typeText(commit);
        emit keyPress(commit);
    }
    e->accept();
}

QVariant TextView::inputMethodQuery(Qt::InputMethodQuery query) const
{
    switch (query) {
    case Qt::ImEnabled:
        return true;
    case Qt::ImCursorRectangle: {
        QRect r = caretRect();
        if (r.isNull())
            r = QRect(m_leftMargin, TopMargin, 1, m_lineHeight);
        return r.translated(viewport()->pos());
    }
    case Qt::ImFont:
        return m_font;
    default:
        return QAbstractScrollArea::inputMethodQuery(query);
    }
}
