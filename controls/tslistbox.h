#pragma once
// The program's list box: a QListWidget with a change event that fires only when the
// user's click or key really moved the selection to another item, and an optional
// horizontal scroll extent that follows the widest item text.
//
// Rows are items of the QListWidget (text, and data in Qt::UserRole for what the rows
// stand for); windows that draw their rows themselves set an item delegate.

#include <QListWidget>

class TSListBox : public QListWidget {
    Q_OBJECT
public:
    explicit TSListBox(QWidget *parent = nullptr);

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

    // The item index, -1 when none (the class library's ItemIndex).
    int ItemIndex() const { return currentRow(); }
    // Selects a row from the program: fires no event.
    void setItemIndex(int index);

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
    // ... (implementation details for the user-only events and the extent)
    bool m_scrollWidthHorzUse = false;
    int m_scrollWidthHorz = 0;
    int m_lastIndexSeen = -1;
};
