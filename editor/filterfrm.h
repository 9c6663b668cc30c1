#pragma once
// The "File Filters" dialog: up to 16 file filters of section Filters, one of them marked
// as the default, added, edited, deleted, reordered by dragging, and written back on OK.
// The close box throws every change away (only the dialog's position is kept).

#include <QDialog>
#include <QPoint>
#include <QString>

#include "ui_filterfrm.h"

class TFilterfrm : public QDialog, private Ui::TFilterfrm {
    Q_OBJECT
public:
    static constexpr int MaxFilterRows = 16;
    // Shown behind the default row's text while the dialog is open; never stored.
    static const QString DefaultMarker;

    // filterDefault: the memory copy of key FilterDefault (1-based), which OK updates.
    explicit TFilterfrm(int &filterDefault, QWidget *parent = nullptr);

    // The 0-based default row: FilterDefault - 1 at creation, the marked row after OK.
    int DefaultFilterRow = 0;

    void AddbtnClick();
    void EditbtnClick();
    void DeletebtnClick();
    void DefaultbtnClick();
    void OKbtnClick();
    void UpdateFilterButtons();
    // Moves the selected row to the row under the point (in the list's viewport); a point
    // below the last row moves it to the end.
    void LBDragDrop(const QPoint &viewportPoint);

    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FormCreate();
    void FormShow();
    void FormClose();
    void ListBox1Change();
    bool LBDragOver() const { return true; }
    void ListBox1EndDrag();
    static bool isMarked(const QString &row);

    int &m_filterDefault;
    // A left press on a row, and whether it has become a drag.
    bool m_pressed = false;
    bool m_dragging = false;
    QPoint m_pressPos;
};
