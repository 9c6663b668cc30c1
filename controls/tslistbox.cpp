#include "controls/tslistbox.h"

#include <QMouseEvent>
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
}

TSListBox::~TSListBox()
{
    // The model empties itself when the widget's children go; by then this is no list box.
    disconnect(model(), nullptr, this, nullptr);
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
    m_lastIndexSeen = currentRow();
    Q_EMIT OnChange();
}

void TSListBox::Click()
{
    Q_EMIT OnClick();
    if (currentRow() != m_lastIndexSeen)
        Change();
}

void TSListBox::mousePressEvent(QMouseEvent *event)
{
    m_tracking = false;
    if (event->button() != Qt::LeftButton) {
        event->accept();
        return;
    }
    QListWidget::mousePressEvent(event);
    if (indexAt(event->position().toPoint()).isValid()) {
        m_tracking = true;
        m_pressRow = currentRow();
        Click();
    }
}

void TSListBox::mouseReleaseEvent(QMouseEvent *event)
{
    QListWidget::mouseReleaseEvent(event);
    // The selection was dragged to another item before the button came up.
    if (m_tracking && event->button() == Qt::LeftButton) {
        m_tracking = false;
        if (currentRow() != m_pressRow)
            Click();
    }
}

void TSListBox::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        event->accept();
        return;
    }
    QListWidget::mouseDoubleClickEvent(event);
    if (indexAt(event->position().toPoint()).isValid()) {
        m_tracking = true;
        m_pressRow = currentRow();
        Click();
    }
}

void TSListBox::keyPressEvent(QKeyEvent *event)
{
    const int before = currentRow();
    QListWidget::keyPressEvent(event);
    if (currentRow() != before)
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
    int widest = 0;
    for (int row = first; row <= last; ++row)
        if (const QListWidgetItem *it = item(row))
            widest = qMax(widest, ItemTextWidth(it->text()));
    if (m_scrollWidthHorz < widest)
        setScrollWidthHorz(widest);
}

void TSListBox::recalculateExtent()
{
    int widest = 0;
    for (int row = 0; row < count(); ++row)
        widest = qMax(widest, ItemTextWidth(item(row)->text()));
    setScrollWidthHorz(widest);
}
