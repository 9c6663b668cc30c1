/*
 * Paints a list row in three layers: background, picture, then text. What differs between windows
 * comes from two callbacks given at construction, one for the row's picture and one for the text
 * origin; paint calls both for each row, so neither may be empty.
 */
#include "controls/picturerowdelegate.h"

#include <QPainter>

PictureRowDelegate::PictureRowDelegate(QObject *parent, int rowHeight, Picture picture,
                                       TextOrigin textOrigin)
    : QStyledItemDelegate(parent),
      m_rowHeight(rowHeight),
      m_picture(std::move(picture)),
      m_textOrigin(std::move(textOrigin))
{
}

void PictureRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                               const QModelIndex &index) const
{
    const bool selected = option.state & QStyle::State_Selected;
    painter->save();
    // Rows have a fixed height, so a tall picture or a long text must be cut here or it would run
    // into its neighbours.
    painter->setClipRect(option.rect);
    painter->fillRect(option.rect, selected ? option.palette.highlight() : option.palette.base());
    const QPixmap picture = m_picture(index);
    if (!picture.isNull())
        painter->drawPixmap(option.rect.left() + 2, option.rect.top() + 2, picture);
    const QPoint origin = m_textOrigin(option.rect);
    painter->setFont(option.font);
    painter->setPen(option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
    painter->drawText(QRect(origin, option.rect.bottomRight()),
                      Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                      index.data(Qt::DisplayRole).toString());
    painter->restore();
}

QSize PictureRowDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const
{
    // The width does not depend on the text, so long rows do not widen the list's layout.
    return QSize(1, m_rowHeight);
}
