/*
 * Runs a window whose list mirrors an array of menu records, row for row, so a change to one must
 * be made to the other. A drop from the menu window's list, on the list or on the margin around
 * it, ends in LBDragDrop, which copies the dragged record into both at the same position;
 * RemoveXferItem takes one out of both. The window's place is restored on creation and saved on
 * close.
 */
#include "menu/xferfrm.h"

#include "menu/menufrm.h"
#include "platform/fontmap.h"
#include "platform/screencursor.h"
#include "platform/services.h"
#include "common/formpos.h"
#include "common/globals.h"

#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QShowEvent>
#include <QStyledItemDelegate>

namespace {

const QString XferSection = QStringLiteral("Xfer");
const QString FullLevel = QStringLiteral("Already have maximum items here.");

// Plain rows of a fixed height.
class FixedRowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // The width stays the text's own; the height is fixed, which lets the list treat its rows
        // as uniform.
        return QSize(QStyledItemDelegate::sizeHint(option, index).width(), TXferfrm::RowHeight);
    }
};

const TSListBox *menuList()
{
    return ::Menufrm ? ::Menufrm->menuList() : nullptr;
}

} // namespace

TXferfrm::TXferfrm(QWidget *parent)
    : QWidget(parent)
{
    setupUi(this);
    // Sizeable, with the system menu and the close box only.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                   | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    QFont formFont(mapFaceName(QStringLiteral("MS Sans Serif")));
    formFont.setPixelSize(11);
    setFont(formFont);
    ListBox1->setItemDelegate(new FixedRowDelegate(ListBox1));
    ListBox1->setUniformItemSizes(true);
    ListBox1->setScrollWidthHorzUse(false);
    // A drag goes to the widget under the pointer that accepts drops. The viewport must accept
    // them for eventFilter to see the events before the window does.
    ListBox1->viewport()->setAcceptDrops(true);
    ListBox1->viewport()->installEventFilter(this);
    setAcceptDrops(true);
    connect(ListBox1, &TSListBox::OnClick, this, &TXferfrm::ListBox1Click);
    ::Xferfrm = this;
    FormCreate();
}

TXferfrm::~TXferfrm()
{
    if (::Xferfrm == this)
        ::Xferfrm = nullptr;
}

void TXferfrm::FormCreate()
{
    TransferRecords = {};
    const FormPlace *place = FormPlaceFor(XferSection);
    if (place)
        RestoreFormPosition(this, XferSection, place->left, place->top, place->width,
                            place->height);
    else
        RestoreFormPosition(this, XferSection, 0, 0, 150, 250);
    ListBox1->setDragCursor(dragItemCursor());
    // Qt holds back the resize events of a hidden window, so the list is laid out here once by
    // hand.
    FormResize();
}

void TXferfrm::showEvent(QShowEvent *event)
{
    // Spontaneous show events come from the window system, for instance after minimizing, and do
    // not count as a new showing.
    if (!event->spontaneous())
        FormShow();
    QWidget::showEvent(event);
}

void TXferfrm::FormShow()
{
    KeepFormOnScreen(this);
}

void TXferfrm::closeEvent(QCloseEvent *event)
{
    FormClose();
    event->accept();
    // The menu's Edit menu shows whether this window is visible.
    if (::Menufrm)
        ::Menufrm->UpdateMenuButtons();
}

void TXferfrm::FormClose()
{
    SaveFormPosition(this, XferSection);
}

void TXferfrm::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    FormResize();
}

void TXferfrm::FormResize()
{
    // Four pixels stay free on each side: a client area of 150 by 250 gives a list of 142 by 242.
    // The clamp keeps the size from going negative in a tiny window.
    ListBox1->setGeometry(4, 4, qMax(0, width() - 8), qMax(0, height() - 8));
}

void TXferfrm::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F1) {
        services().help->showTopic(HelpTopic);
        return;
    }
    // The menu's Transfer key closes the window from here as well.
    if (event->key() == Qt::Key_T && event->modifiers() == Qt::ControlModifier && ::Menufrm) {
        ::Menufrm->Xfer1Click();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TXferfrm::ListBox1Click()
{
    TransferSelectedRow = ListBox1->ItemIndex();
}

bool TXferfrm::LBDragOver(const QObject *source) const
{
    // The source is null for a drag from another program, and menuList() is null without a menu
    // window, so the first test keeps two nulls from matching.
    return source && source == menuList();
}

void TXferfrm::LBDragDrop(const QObject *source, const QPoint &pos)
{
    if (!LBDragOver(source) || !::Menufrm)
        return;
    const int count = ListBox1->count();
    if (count >= MaxTransferEntries) {
        services().dialogs->messageDlg(FullLevel, MsgType::Information, mbOK);
        return;
    }
    // The row the drag started from, and never a record past the level's last entry.
    const MenuStore &store = ::Menufrm->store();
    const int s = ::Menufrm->menuList()->DraggedRow();
    if (s < 0 || s > store.MenuTotal)
        return;
    const MenuItemRecord entry = store.MenuRecords[size_t(s)];
    const QModelIndex at = ListBox1->indexAt(pos);
    const int t = at.isValid() ? at.row() : count;
    // Works from the end backwards, so no record is overwritten before it has moved. With three
    // rows and a drop on row 1, records 2 and 1 move to 3 and 2, then the new one goes to 1.
    for (int k = count - 1; k >= t; --k)
        TransferRecords[size_t(k + 1)] = TransferRecords[size_t(k)];
    TransferRecords[size_t(t)] = entry;
    ListBox1->insertItem(t, entry.Title);
    ListBox1->setItemIndex(t);
    TransferSelectedRow = t;
    ListBox1->setFocus();
}

void TXferfrm::RemoveXferItem(int row)
{
    const int count = ListBox1->count();
    if (row < 0 || row >= count)
        return;
    delete ListBox1->takeItem(row);
    // Closes the gap from the front, then clears the freed last slot: removing row 1 of three
    // copies record 2 to 1 and empties 2.
    for (int k = row; k < count - 1; ++k)
        TransferRecords[size_t(k)] = TransferRecords[size_t(k + 1)];
    TransferRecords[size_t(count - 1)] = MenuItemRecord();
    if (ListBox1->count() > 0) {
        ListBox1->setItemIndex(qMin(row, ListBox1->count() - 1));
        TransferSelectedRow = ListBox1->ItemIndex();
    }
}

// ---------------------------------------------------------------------------------------
// Drags. The list never takes a drop itself: its viewport's events come here, and a drop
// on the margins beside the list counts as one below its last row.

bool TXferfrm::dragEvent(QEvent *event, bool overList)
{
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        // QDragEnterEvent derives from QDragMoveEvent, so this cast holds for both cases.
        auto *e = static_cast<QDragMoveEvent *>(event);
        if (LBDragOver(e->source())) {
            e->setDropAction(Qt::CopyAction);
            e->accept();
        } else {
            e->ignore();
        }
        return true;
    }
    case QEvent::DragLeave:
        return true;
    case QEvent::Drop: {
        auto *e = static_cast<QDropEvent *>(event);
        if (!LBDragOver(e->source())) {
            e->ignore();
            return true;
        }
        e->setDropAction(Qt::CopyAction);
        e->accept();
        // Positions from the filter are already in viewport coordinates, as indexAt needs. A drop
        // on the margin passes a point outside every row instead, so its entry is appended.
        LBDragDrop(e->source(), overList ? e->position().toPoint() : QPoint(-1, -1));
        return true;
    }
    default:
        return false;
    }
}

bool TXferfrm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ListBox1->viewport() && dragEvent(event, true))
        return true;
    return QWidget::eventFilter(watched, event);
}

void TXferfrm::dragEnterEvent(QDragEnterEvent *event)
{
    dragEvent(event, false);
}

void TXferfrm::dragMoveEvent(QDragMoveEvent *event)
{
    dragEvent(event, false);
}

void TXferfrm::dropEvent(QDropEvent *event)
{
    dragEvent(event, false);
}
