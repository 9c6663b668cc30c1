#pragma once
// The transfer window: a small holding list that carries menu entries from one menu level
// to another. An entry dragged onto it from the menu is copied in; an entry dragged from
// it into the menu leaves it. Created at start-up with the menu window, it lives for the
// whole run; closing it only hides it, so its entries stay until the program ends.

#include "menu/menustore.h"
#include "ui_xferfrm.h"

#include <QWidget>
#include <array>

class TXferfrm : public QWidget, private Ui::Xferfrm {
    Q_OBJECT
public:
    static constexpr int HelpTopic = 30;
    static constexpr int MaxTransferEntries = 49;
    static constexpr int RowHeight = 13;

    explicit TXferfrm(QWidget *parent = nullptr);
    ~TXferfrm() override;

    // Record i belongs to row i of the list.
    std::array<MenuItemRecord, MaxMenuEntries> TransferRecords{};
    // The selected row, the entry a drop on the menu takes.
    int TransferSelectedRow = 0;

    TSListBox *transferList() const { return ListBox1; }
    int entryCount() const { return ListBox1->count(); }

    void ListBox1Click();
    // Only drags from the menu window's list are taken.
    bool LBDragOver(const QObject *source) const;
    // pos in the list's coordinates; a point on no row means after the last row.
    void LBDragDrop(const QObject *source, const QPoint &pos);
    // Removes a row and its record after its entry went into the menu.
    void RemoveXferItem(int row);

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FormCreate();
    void FormShow();
    void FormClose();
    void FormResize();
    // A drag event over the list or the window; true when it was handled.
    bool dragEvent(QEvent *event, bool overList);
};
