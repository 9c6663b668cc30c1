#pragma once
// The program's list box: a QListWidget with a change event that fires only when the
// user's click or key really moved the selection to another item, and an optional
// horizontal scroll extent that follows the widest item text.
//
// Rows are items of the QListWidget (text, and data in Qt::UserRole for what the rows
// stand for); windows that draw their rows themselves set an item delegate.
//
// Events: a left-button press on an item, the second click of a double click, a drag of
// the selection to another item, and a key that moves the current item are user
// selections: each fires OnClick, then OnChange when the item differs from LastIndexSeen.
// Anything the program does (setItemIndex, setCurrentRow, adding or removing rows) fires
// neither. As in the system's list box, a click with another button selects nothing, nor
// does a click below the rows (the selection stays as it was).
// A press is over once the rows change under it (a window that rebuilds its list from a
// click): its release and its drags select and fire nothing.
//
// Extent: however rows are added (addString, insertString, addItem, insertItem), the
// extent grows to the new text's width; however they are removed (deleteString,
// takeItem) or their text or the font changes, it is recomputed; clearing sets it to 0.
// It is shown through the horizontal scroll bar's range.
//
// Drags: a drag of a row carries the row as a copy, with the drag cursor when one is
// set; the list itself never moves or removes rows for a drag or a drop. Windows take
// the drops on the viewport themselves.

#include <QCursor>
#include <QListWidget>

class TSListBox : public QListWidget {
    Q_OBJECT
public:
    explicit TSListBox(QWidget *parent = nullptr);
    ~TSListBox() override;

    // When on, the horizontal extent follows the widest text plus one "X".
    bool ScrollWidthHorzUse() const { return m_scrollWidthHorzUse; }
    void setScrollWidthHorzUse(bool use);
    // The horizontal extent in pixels; setting it does nothing unless ScrollWidthHorzUse.
    int ScrollWidthHorz() const { return m_scrollWidthHorz; }
    void setScrollWidthHorz(int width);

    // The item index the last change event reported; -1 before the first.
    int LastIndexSeen() const { return m_lastIndexSeen; }

    // Width of a text followed by one "X" in the control's font.
    virtual int ItemTextWidth(const QString &text) const;

    // The item index, -1 when no row is selected (the class library's ItemIndex). The
    // view's current row alone is no selection: the view moves it to the first row when
    // it gets the focus with none.
    int ItemIndex() const;
    // Selects a row from the program: fires no event.
    void setItemIndex(int index);

    // The cursor shown while a row of this list is dragged over a place that takes it;
    // the platform's own until one is set.
    bool hasDragCursor() const { return m_hasDragCursor; }
    QCursor DragCursor() const { return m_dragCursor; }
    void setDragCursor(const QCursor &cursor);
    // The row a drag in progress started from; the selected row when no drag runs.
    int DraggedRow() const { return m_dragRow >= 0 ? m_dragRow : ItemIndex(); }

    // Adding, inserting, deleting and clearing through these keep the extent right.
    void addString(const QString &text);
    void insertString(int index, const QString &text);
    void deleteString(int index);
    void resetContent();

Q_SIGNALS:
    // On every user selection (click or key), before OnChange.
    void OnClick();
    // When a user selection reached another item than the one last reported.
    void OnChange();

protected:
    virtual void Change();
    // One user selection: OnClick, then Change when the item is not the one last reported.
    virtual void Click();

    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void changeEvent(QEvent *event) override;
    void updateGeometries() override;
    void startDrag(Qt::DropActions supportedActions) override;

    bool m_scrollWidthHorzUse = false;
    int m_scrollWidthHorz = 0;
    int m_lastIndexSeen = -1;

private:
    void applyExtent();
    void widen(int first, int last);
    void recalculateExtent();
    void rowsChanged();
    // After the view's own handling of a press or double click.
    void pressed(QMouseEvent *event, quint64 rowChangesBefore);

    bool m_tracking = false;   // a left press on an item, until its release
    bool m_pressOver = false;  // the rows changed under the press: ignored until its release
    bool m_inMove = false;     // the view is following a drag
    bool m_inDoubleClick = false;
    bool m_pressInDoubleClick = false; // the view took a double click as a press
    int m_pressRow = -1;       // current row after the press, or as the program set it since
    quint64 m_rowChanges = 0;
    QCursor m_dragCursor;
    bool m_hasDragCursor = false;
    int m_dragRow = -1;
};
