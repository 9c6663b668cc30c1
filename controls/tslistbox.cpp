#include "controls/tslistbox.h"

#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollBar>

TSListBox::TSListBox(QWidget *parent)
    : QListWidget(parent)
{
    setSelectionMode(QAbstractItemView::SingleSelection);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The extent follows the rows however they are changed.
    QAbstractItemModel *m = model();
    connect(m, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex &, int first, int last) { widen(first, last); });
    connect(m, &QAbstractItemModel::rowsRemoved, this, [this] { recalculateExtent(); });
    connect(m, &QAbstractItemModel::modelReset, this, [this] { setScrollWidthHorz(0); });
    connect(m, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex &, const QModelIndex &, const QList<int> &roles) {
                if (roles.isEmpty() || roles.contains(Qt::DisplayRole))
                    recalculateExtent();
            });
    connect(m, &QAbstractItemModel::rowsInserted, this, [this] { rowsChanged(); });
    connect(m, &QAbstractItemModel::rowsRemoved, this, [this] { rowsChanged(); });
    connect(m, &QAbstractItemModel::rowsMoved, this, [this] { rowsChanged(); });
    connect(m, &QAbstractItemModel::modelReset, this, [this] { rowsChanged(); });
    connect(m, &QAbstractItemModel::layoutChanged, this, [this] { rowsChanged(); });
    // Only a drag moves the selection as a user's choice while the button is down; what
    // the program selects meanwhile is where the release compares from.
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) {
                if (!m_inMove)
                    m_pressRow = current.row();
            });
}

TSListBox::~TSListBox()
{
    // The model empties itself when the widget's children go; by then this is no list box.
    disconnect(model(), nullptr, this, nullptr);
    disconnect(selectionModel(), nullptr, this, nullptr);
}

void TSListBox::setScrollWidthHorzUse(bool use)
{
    m_scrollWidthHorzUse = use;
}

void TSListBox::setScrollWidthHorz(int width)
{
    if (!m_scrollWidthHorzUse)
        return;
    width = qMax(0, width);
    if (width == m_scrollWidthHorz)
        return;
    m_scrollWidthHorz = width;
    applyExtent();
}

int TSListBox::ItemTextWidth(const QString &text) const
{
    return fontMetrics().horizontalAdvance(text + QLatin1Char('X'));
}

int TSListBox::ItemIndex() const
{
    const QModelIndex current = currentIndex();
    return current.isValid() && selectionModel()->isSelected(current) ? current.row() : -1;
}

void TSListBox::setItemIndex(int index)
{
    setCurrentRow(index);
}

void TSListBox::addString(const QString &text)
{
    addItem(text);
}

void TSListBox::insertString(int index, const QString &text)
{
    insertItem(index, text);
}

void TSListBox::deleteString(int index)
{
    delete takeItem(index);
}

void TSListBox::resetContent()
{
    clear();
}

void TSListBox::Change()
{
    m_lastIndexSeen = ItemIndex();
    Q_EMIT OnChange();
}

void TSListBox::Click()
{
    Q_EMIT OnClick();
    if (ItemIndex() != m_lastIndexSeen)
        Change();
}

void TSListBox::mousePressEvent(QMouseEvent *event)
{
    m_tracking = false;
    m_pressOver = false;
    if (m_inDoubleClick)
        m_pressInDoubleClick = true;
    if (event->button() != Qt::LeftButton) {
        event->accept();
        return;
    }
    // As in the system's list box, a press below the rows keeps the selection.
    if (!indexAt(event->position().toPoint()).isValid()) {
        setFocus(Qt::MouseFocusReason);
        event->accept();
        return;
    }
    const quint64 changes = m_rowChanges;
    QListWidget::mousePressEvent(event);
    pressed(event, changes);
}

void TSListBox::pressed(QMouseEvent *event, quint64 rowChangesBefore)
{
    // The press's own handling changed the rows: this press is over.
    if (m_rowChanges != rowChangesBefore) {
        m_tracking = false;
        m_pressOver = true;
        return;
    }
    if (indexAt(event->position().toPoint()).isValid()) {
        m_tracking = true;
        m_pressRow = currentRow();
        Click();
    }
}

void TSListBox::mouseMoveEvent(QMouseEvent *event)
{
    // The rows this press was on are gone: the rebuilt list is not dragged over.
    if (m_pressOver && (event->buttons() & Qt::LeftButton)) {
        event->accept();
        return;
    }
    m_inMove = true;
    QListWidget::mouseMoveEvent(event);
    m_inMove = false;
}

void TSListBox::mouseReleaseEvent(QMouseEvent *event)
{
    QListWidget::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton)
        return;
    // The selection was dragged to another item before the button came up.
    const bool dragged = m_tracking && currentRow() != m_pressRow;
    m_tracking = false;
    m_pressOver = false;
    if (dragged)
        Click();
}

void TSListBox::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        event->accept();
        return;
    }
    const quint64 changes = m_rowChanges;
    m_inDoubleClick = true;
    m_pressInDoubleClick = false;
    QListWidget::mouseDoubleClickEvent(event);
    m_inDoubleClick = false;
    // On another item than the press before it, the view takes it as a press, which
    // has clicked already.
    if (m_pressInDoubleClick)
        return;
    pressed(event, changes);
}

void TSListBox::keyPressEvent(QKeyEvent *event)
{
    const int before = ItemIndex();
    QListWidget::keyPressEvent(event);
    if (ItemIndex() != before)
        Click();
}

void TSListBox::changeEvent(QEvent *event)
{
    QListWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        recalculateExtent();
}

void TSListBox::updateGeometries()
{
    QListWidget::updateGeometries();
    applyExtent();
}

// The horizontal bar shows exactly when the extent is wider than the client area, and
// its range is the extent's, not the one the view would take from its items: without an
// extent there is no horizontal scrolling at all, and rows are cut at the right edge.
void TSListBox::applyExtent()
{
    const int page = viewport()->width();
    const bool wide = m_scrollWidthHorz > page;
    const Qt::ScrollBarPolicy policy = wide ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff;
    if (horizontalScrollBarPolicy() != policy) {
        setHorizontalScrollBarPolicy(policy);
        // Rows are laid out anew: as wide as their texts, or cut to the client area.
        scheduleDelayedItemsLayout();
    }
    QScrollBar *bar = horizontalScrollBar();
    bar->setRange(0, wide ? m_scrollWidthHorz - page : 0);
    bar->setPageStep(page);
}

void TSListBox::widen(int first, int last)
{
    // Without the extent in use no width is kept: measuring the texts (shaping each one)
    // would cost every added row for nothing.
    if (!m_scrollWidthHorzUse)
        return;
    int widest = 0;
    for (int row = first; row <= last; ++row)
        if (const QListWidgetItem *it = item(row))
            widest = qMax(widest, ItemTextWidth(it->text()));
    if (m_scrollWidthHorz < widest)
        setScrollWidthHorz(widest);
}

void TSListBox::rowsChanged()
{
    ++m_rowChanges;
    if (m_tracking) {
        m_tracking = false;
        m_pressOver = true;
    }
}

void TSListBox::recalculateExtent()
{
    if (!m_scrollWidthHorzUse)
        return;
    int widest = 0;
    for (int row = 0; row < count(); ++row)
        widest = qMax(widest, ItemTextWidth(item(row)->text()));
    setScrollWidthHorz(widest);
}

void TSListBox::setDragCursor(const QCursor &cursor)
{
    m_dragCursor = cursor;
    m_hasDragCursor = true;
}

void TSListBox::startDrag(Qt::DropActions)
{
    const int row = ItemIndex();
    if (row < 0)
        return;
    const QModelIndex index = model()->index(row, 0);
    QMimeData *data = model()->mimeData({index});
    if (!data)
        return;
    QPointer<TSListBox> self(this);
    auto *drag = new QDrag(this);
    drag->setMimeData(data);
    if (m_hasDragCursor) {
        const QPixmap picture = m_dragCursor.pixmap();
        if (!picture.isNull())
            drag->setDragCursor(picture, Qt::CopyAction);
    }
    m_dragRow = index.row();
    // A copy only: whatever the target does, no row leaves this list by the drag.
    drag->exec(Qt::CopyAction, Qt::CopyAction);
    if (self)
        m_dragRow = -1;
}
