#pragma once
// The editor control's window: paints the displayed lines of a TextBuffer in one
// fixed-pitch font and turns keys, mouse and input-method text into buffer calls.
//
// Only the rows on screen are ever looked at; the buffer's change signals say which rows
// to repaint. Lines, columns and rows here are 0-based; TTextFileEditor (texteditor.h)
// gives the editor window its 1-based operations on top of this.
//
// Keys: the view handles the editing and movement keys itself (arrows, Home/End,
// Ctrl+Home/End, PgUp/PgDn, Ctrl+Left/Right, each with Shift to select; Backspace, Del,
// Enter, Tab, Insert; typed text). Every other key combination, in particular the ones
// the editor window binds to its menu items (Ctrl+Z, Shift+Del, Ctrl+Ins, Ctrl+Up, Alt+Up,
// F2..F6, Ctrl+1 ...), is left alone so that the window's shortcuts and key handler get it.

#include "platform/textedit/textbuffer.h"

#include <QAbstractScrollArea>
#include <QBasicTimer>
#include <QFont>
#include <QMenu>
#include <QPointer>

class TextView : public QAbstractScrollArea {
    Q_OBJECT
public:
    // The view does not own the buffer; the buffer must outlive it.
    explicit TextView(TextBuffer *buffer, QWidget *parent = nullptr);
    ~TextView() override;

    TextBuffer *buffer() const { return m_buf; }

    // ---- settings ---------------------------------------------------------------------
    // Insert mode (default) inserts typed text; overwrite mode replaces the characters
    // under the caret (never a paragraph break) and shows a block caret.
    bool insertMode() const { return m_insertMode; }
    void setInsertMode(bool on);
    // Enter starts the new line with the leading blanks of the line it splits.
    bool autoIndent() const { return m_autoIndent; }
    void setAutoIndent(bool on) { m_autoIndent = on; }
    // Wrapping: off, at the window's width (wrapToWindow: the column is visibleColumns() - 1,
    // recomputed on every resize and font change), or at wrapColumn() (which may be wider
    // than the window; the horizontal scroll bar then covers the rest).
    bool wordWrap() const;
    void setWordWrap(bool on);
    bool wrapToWindow() const { return m_wrapToWindow; }
    void setWrapToWindow(bool on);
    int wrapColumn() const { return m_wrapColumn; }
    void setWrapColumn(int column); // values below 1 are ignored
    // The display font; false (and nothing changes) for a font that is not fixed-pitch.
    QFont fixedFont() const { return m_font; }
    [[nodiscard]] bool setFixedFont(const QFont &font);
    // Blank space in pixels left of the first column and right of the last whole one.
    int leftMargin() const { return m_leftMargin; }
    void setLeftMargin(int pixels);
    int rightMargin() const { return m_rightMargin; }
    void setRightMargin(int pixels);
    // The context menu, owned by the caller; none by default.
    QMenu *popupMenu() const { return m_popupMenu; }
    void setPopupMenu(QMenu *menu) { m_popupMenu = menu; }

    // ---- what is shown ----------------------------------------------------------------
    qint64 firstVisibleLine() const;
    // Clamped to the lines there are (the last page stays full when it can).
    void setFirstVisibleLine(qint64 line);
    int firstVisibleColumn() const;
    int visibleColumns() const; // whole columns that fit, at least 0
    int visibleRows() const;    // whole rows that fit, at least 0
    qreal columnWidth() const { return m_charWidth; }
    int rowHeight() const { return m_lineHeight; }
    static constexpr int TopMargin = 2;

    // Scrolls by whole lines without moving the caret.
    void scrollLines(qint64 delta);
    // Moves the caret delta lines up (negative) or down, keeping its column.
    void moveCaretLines(qint64 delta, bool keepAnchor = false);
    void ensureCaretVisible();

    // Geometry in viewport coordinates: the caret as painted, a line's row, and the
    // offset under a point (the nearest character boundary).
    QRect caretRect() const;
    QRect lineRect(qint64 line) const;
    qint64 offsetAtPoint(const QPoint &pos) const;

    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

signals:
    // The caret's line and column (1-based) after every caret move, edit and insert-mode
    // change.
    void showStatus(qint64 line, int column);
    // Every key press and release that reaches the control (not those a shortcut took),
    // and every typed text.
    void keyDown(int key, Qt::KeyboardModifiers modifiers);
    void keyUp(int key, Qt::KeyboardModifiers modifiers);
    void keyPress(const QString &text);
    void mouseDown(Qt::MouseButton button, Qt::KeyboardModifiers modifiers);
    void mouseUp(Qt::MouseButton button, Qt::KeyboardModifiers modifiers);

protected:
    bool event(QEvent *e) override;
    void paintEvent(QPaintEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    void scrollContentsBy(int dx, int dy) override;
    void keyPressEvent(QKeyEvent *e) override;
    void keyReleaseEvent(QKeyEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;
    void contextMenuEvent(QContextMenuEvent *e) override;
    void focusInEvent(QFocusEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;
    void inputMethodEvent(QInputMethodEvent *e) override;
    void timerEvent(QTimerEvent *e) override;
    void changeEvent(QEvent *e) override;

private:
    // Runs (or with dryRun only recognises) one of the control's own keys.
    bool handleKey(const QKeyEvent *e, bool dryRun);
    void typeText(const QString &text);
    void insertBreak();
    void backspace();
    void deleteForward();
    void moveCaret(qint64 offset, bool keepAnchor);
    void refused();

    void onLinesChanged(qint64 first, qint64 removed, qint64 inserted);
    void onLayoutReset();
    void onCaretMoved();

    void syncGeometry() const;
    void updateMetrics();
    void applyWrap(bool wrap);
    void updateScrollBars();
    void rememberTop();
    void updateLines(qint64 from, qint64 to); // inclusive, clipped to the screen
    void restartBlink();
    qint64 columnInLine(qint64 line, qint64 offset) const;
    bool endsParagraph(qint64 line) const;
    void autoScrollTo(const QPoint &pos);

    TextBuffer *m_buf;
    QFont m_font;
    qreal m_charWidth = 8;
    int m_lineHeight = 16;
    int m_ascent = 12;
    int m_leftMargin = 12;
    int m_rightMargin = 8;

    bool m_insertMode = true;
    bool m_autoIndent = false;
    bool m_wrapToWindow = true;
    int m_wrapColumn = 79;

    qint64 m_topOffset = 0;  // start of the top line, to find it again after a re-wrap
    qint64 m_goalColumn = -1; // column kept over up/down moves
    bool m_keepGoal = false;
    qint64 m_oldCaret = 0, m_oldAnchor = 0;

    bool m_caretOn = true;
    QBasicTimer m_blink;
    bool m_dragging = false;
    QPoint m_dragPos;
    QBasicTimer m_autoScroll;
    QPointer<QMenu> m_popupMenu;
};
