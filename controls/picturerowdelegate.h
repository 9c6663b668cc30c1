#pragma once
// Draws list rows the way the Run and alarm windows show them: the row's picture at 2,2
// and its text, in the list's font, from an origin that the window works out.

#include <QStyledItemDelegate>

#include <functional>

class PictureRowDelegate : public QStyledItemDelegate {
public:
    using Picture = std::function<QPixmap(const QModelIndex &)>;
    using TextOrigin = std::function<QPoint(const QRect &row)>;

    PictureRowDelegate(QObject *parent, int rowHeight, Picture picture, TextOrigin textOrigin);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    int m_rowHeight;
    Picture m_picture;
    TextOrigin m_textOrigin;
};
