/*
 * Shows the stored file filters as list rows that can be added, edited, deleted, reordered by
 * dragging and marked as the default. The list box is the working copy: FormCreate fills it from
 * the settings, the buttons and drags change only its rows, and OKbtnClick alone writes the
 * filters back. The default is carried as a suffix on its row's text, so it moves with the row,
 * and it becomes a number again on OK. Adding and editing run TFEditfrm, with the entry passed
 * both ways in the global EditedFilterEntry.
 */
#include "editor/filterfrm.h"
#include "editor/feditfrm.h"
#include "common/formpos.h"
#include "common/globals.h"
#include "platform/fontmap.h"
#include "platform/inifile.h"
#include "platform/screencursor.h"
#include "platform/services.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QShowEvent>
#include <QStyledItemDelegate>

#include <memory>

// This suffix is part of the row's text, so it has to come off before a row is edited or stored.
const QString TFilterfrm::DefaultMarker = QStringLiteral(" (default)");

namespace {

const QString FilterSection = QStringLiteral("Filter");
const QString FiltersSection = QStringLiteral("Filters");
const QString EditSection = QStringLiteral("Edit");

// Rows 13 pixels high, as the list was laid out for.
class RowHeightDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        return QSize(QStyledItemDelegate::sizeHint(option, index).width(), 13);
    }
};

} // namespace

TFilterfrm::TFilterfrm(int &filterDefault, QWidget *parent)
    : QDialog(parent), m_filterDefault(filterDefault)
{
    setupUi(this);
    setObjectName(QStringLiteral("Filterfrm"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                   | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setFixedSize(size());
    QFont formFont(mapFaceName(QStringLiteral("MS Sans Serif")));
    formFont.setPixelSize(11);
    setFont(formFont);
    ListBox1->setItemDelegate(new RowHeightDelegate(ListBox1));
    ListBox1->setScrollWidthHorzUse(true);
    // An item view receives its mouse events on the viewport, so the drag handling in eventFilter
    // has to watch that widget and not the list itself.
    ListBox1->viewport()->installEventFilter(this);

    // The rows are loaded before OnChange is connected, so filling the list cannot call
    // ListBox1Change.
    FormCreate();

    connect(ListBox1, &TSListBox::OnChange, this, &TFilterfrm::ListBox1Change);
    connect(Addbtn, &QPushButton::clicked, this, &TFilterfrm::AddbtnClick);
    connect(Editbtn, &QPushButton::clicked, this, &TFilterfrm::EditbtnClick);
    connect(Deletebtn, &QPushButton::clicked, this, &TFilterfrm::DeletebtnClick);
    connect(Defaultbtn, &QPushButton::clicked, this, &TFilterfrm::DefaultbtnClick);
    connect(OKbtn, &QPushButton::clicked, this, &TFilterfrm::OKbtnClick);
}

bool TFilterfrm::isMarked(const QString &row)
{
    return row.endsWith(DefaultMarker);
}

void TFilterfrm::FormCreate()
{
    RestoreFormPosition(this, FilterSection, -1, -1, width(), height());
    // The stored default counts from 1 and the rows count from 0: filter 3 is row 2.
    DefaultFilterRow = m_filterDefault - 1;
    // Entries are numbered from 1 without gaps; the first missing or empty one ends the list.
    // Without a settings file the list stays empty.
    for (int i = 1; i <= MaxFilterRows && SettingsFile; ++i) {
        const QString entry = SettingsFile->readString(FiltersSection, QString::number(i), QString());
        if (entry.isEmpty())
            break;
        ListBox1->addString(i == m_filterDefault ? entry + DefaultMarker : entry);
    }
    ListBox1->setDragCursor(dragItemCursor());
}

void TFilterfrm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Only a show made by the program selects the first row; a window restored by the system keeps
    // its selection.
    if (!event->spontaneous())
        FormShow();
}

void TFilterfrm::FormShow()
{
    KeepFormOnScreen(this);
    if (ListBox1->count() > 0) {
        ListBox1->setItemIndex(0);
        ListBox1Change();
    }
    // Also covers an empty list, where nothing is selected and Edit, Delete and Default must be
    // off.
    UpdateFilterButtons();
}

void TFilterfrm::UpdateFilterButtons()
{
    Addbtn->setEnabled(ListBox1->count() < MaxFilterRows);
    const bool selected = ListBox1->ItemIndex() >= 0 && ListBox1->ItemIndex() < ListBox1->count();
    Editbtn->setEnabled(selected);
    Deletebtn->setEnabled(selected);
    Defaultbtn->setEnabled(selected);
}

void TFilterfrm::ListBox1Change()
{
    UpdateFilterButtons();
}

void TFilterfrm::AddbtnClick()
{
    if (!Addbtn->isEnabled())
        return;
    ListBox1->setFocus();
    {
        const auto dlg = std::make_unique<TFEditfrm>(this);
        // Has to precede execModal, since the dialog reads the entry when it is shown; an empty
        // one leaves both fields blank.
        EditedFilterEntry.clear();
        if (services().dialogs->execModal(dlg.get()) == mrOk) {
            ListBox1->addString(EditedFilterEntry);
            ListBox1->setItemIndex(ListBox1->count() - 1);
        }
    }
    UpdateFilterButtons();
}

void TFilterfrm::EditbtnClick()
{
    const int row = ListBox1->ItemIndex();
    if (row < 0 || row >= ListBox1->count())
        return;
    ListBox1->setFocus();
    {
        const auto dlg = std::make_unique<TFEditfrm>(this);
        const QString text = ListBox1->item(row)->text();
        const bool marked = isMarked(text);
        // Without this the marker would appear in the mask field: "All Files|*.* (default)" is
        // handed over as "All Files|*.*". The marker goes back on when the edit is accepted, so
        // the row stays the default.
        EditedFilterEntry = marked ? text.left(text.size() - DefaultMarker.size()) : text;
        if (services().dialogs->execModal(dlg.get()) == mrOk) {
            ListBox1->item(row)->setText(marked ? EditedFilterEntry + DefaultMarker
                                                : EditedFilterEntry);
            ListBox1->setItemIndex(row);
        }
    }
    UpdateFilterButtons();
}

void TFilterfrm::DeletebtnClick()
{
    const int k = ListBox1->ItemIndex();
    if (k < 0 || k >= ListBox1->count())
        return;
    ListBox1->setFocus();
    if (services().dialogs->messageDlg(QStringLiteral("Delete this item?"), MsgType::Confirmation,
                                       mbYes | mbNo)
        == mrYes) {
        ListBox1->deleteString(k);
        const int n = ListBox1->count();
        // The selection stays at the same position, or moves to the new last row when the last one
        // went: of four rows, deleting row 1 selects row 1 again, deleting row 3 selects row 2.
        if (n > 0)
            ListBox1->setItemIndex(k == 0 ? 0 : k < n ? k : n - 1);
    }
    UpdateFilterButtons();
}

void TFilterfrm::DefaultbtnClick()
{
    const int s = ListBox1->ItemIndex();
    if (s < 0 || s >= ListBox1->count())
        return;
    // The old marker is removed from the rows first, the selected one included, so choosing the
    // present default again does not add a second suffix.
    for (int i = 0; i < ListBox1->count(); ++i) {
        QListWidgetItem *item = ListBox1->item(i);
        if (isMarked(item->text()))
            item->setText(item->text().left(item->text().size() - DefaultMarker.size()));
    }
    ListBox1->item(s)->setText(ListBox1->item(s)->text() + DefaultMarker);
    ListBox1->setItemIndex(s);
    ListBox1->setFocus();
    ListBox1Change();
}

void TFilterfrm::OKbtnClick()
{
    if (SettingsFile) {
        // Erased first because a shorter list would otherwise leave old entries under the higher
        // numbers, and FormCreate would read them back.
        SettingsFile->eraseSection(FiltersSection);
        const int n = ListBox1->count();
        for (int i = 0; i < n; ++i) {
            QString row = ListBox1->item(i)->text();
            // The marked row's index becomes the default, after any dragging or deleting, and the
            // filter is stored without its suffix.
            if (isMarked(row)) {
                row.chop(DefaultMarker.size());
                ListBox1->item(i)->setText(row);
                DefaultFilterRow = i;
            }
            SettingsFile->writeString(FiltersSection, QString::number(i + 1), row);
        }
        // An emptied list is stored as one catch-all filter, which is also the default, so the
        // next load finds a row.
        if (n == 0) {
            SettingsFile->writeString(FiltersSection, QStringLiteral("1"),
                                      QStringLiteral("All Files|*.*"));
            DefaultFilterRow = 0;
        }
        // Back to counting from 1, and written only when it changed: row 2 is stored as 3.
        if (DefaultFilterRow + 1 != m_filterDefault) {
            m_filterDefault = DefaultFilterRow + 1;
            SettingsFile->writeInteger(EditSection, QStringLiteral("FilterDefault"),
                                       m_filterDefault);
        }
    }
    accept();
}

void TFilterfrm::LBDragDrop(const QPoint &viewportPoint)
{
    const int from = ListBox1->ItemIndex();
    const int n = ListBox1->count();
    if (from < 0 || from >= n || !LBDragOver())
        return;
    const QModelIndex under = ListBox1->indexAt(viewportPoint);
    // Below the last row the target is n - 1, which is the end of the list once the dragged row
    // has been taken out.
    const int to = under.isValid() ? under.row() : n - 1;
    if (to != from) {
        // takeItem hands the item over without deleting it, and insertItem gives it back to the
        // list. The row ends up at the index it was dropped on: in A B C D, A dropped on C gives B
        // C A D, and D dropped on B gives A D B C.
        QListWidgetItem *item = ListBox1->takeItem(from);
        ListBox1->insertItem(to, item);
    }
    ListBox1->setItemIndex(to);
}

void TFilterfrm::ListBox1EndDrag()
{
    UpdateFilterButtons();
}

// Dragging a row: a left press on a row selects it as usual; moving past the drag
// distance drags it (the list's own following of the pointer rests meanwhile), and the
// release drops it on the row under the pointer, or at the end below the last row.
bool TFilterfrm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != ListBox1->viewport())
        return QDialog::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto *e = static_cast<QMouseEvent *>(event);
        // The press still goes on to the list, whose own selection of the row gives LBDragDrop its
        // source.
        m_pressed = e->button() == Qt::LeftButton
                    && ListBox1->indexAt(e->position().toPoint()).isValid();
        m_dragging = false;
        m_pressPos = e->position().toPoint();
        break;
    }
    case QEvent::MouseMove: {
        auto *e = static_cast<QMouseEvent *>(event);
        if (!m_pressed || !(e->buttons() & Qt::LeftButton))
            break;
        if (!m_dragging
            && (e->position().toPoint() - m_pressPos).manhattanLength()
                   >= QApplication::startDragDistance()) {
            m_dragging = true;
            ListBox1->viewport()->setCursor(ListBox1->DragCursor());
        }
        // Moves are kept from the list even before the drag distance is reached; otherwise the
        // selection could follow the pointer and the wrong row would be dragged.
        return true;
    }
    case QEvent::MouseButtonRelease: {
        auto *e = static_cast<QMouseEvent *>(event);
        if (e->button() != Qt::LeftButton || !m_pressed)
            break;
        // Remembered before the flags are reset, since a release without a drag must still reach
        // the list as an ordinary click.
        const bool dropped = m_dragging;
        m_pressed = m_dragging = false;
        if (dropped) {
            ListBox1->viewport()->unsetCursor();
            // A drop outside the list goes nowhere.
            if (ListBox1->viewport()->rect().contains(e->position().toPoint()))
                LBDragDrop(e->position().toPoint());
            ListBox1EndDrag();
            // The drag's release is not a click of the list's own: it selects nothing.
            return true;
        }
        break;
    }
    default:
        break;
    }
    return QDialog::eventFilter(watched, event);
}

// Runs for accept() and reject() alike, so the window position is saved even when the filters are
// not.
void TFilterfrm::done(int result)
{
    FormClose();
    QDialog::done(result);
}

void TFilterfrm::FormClose()
{
    SaveFormPosition(this, FilterSection);
}

bool TFilterfrm::event(QEvent *event)
{
    // F1 means nothing here: no help topic, and no window behind gets it either.
    if (event->type() == QEvent::ShortcutOverride
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_F1) {
        // Accepting the override makes Qt deliver F1 as a plain key press instead of trying it as
        // a shortcut; keyPressEvent then swallows it.
        event->accept();
        return true;
    }
    return QDialog::event(event);
}

void TFilterfrm::keyPressEvent(QKeyEvent *event)
{
    // F1 does nothing; without a Cancel button neither does Esc.
    if (event->key() == Qt::Key_F1 || event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
