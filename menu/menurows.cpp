/*
 * Works out where a list row's picture and text go and which font sizes fit, from the arguments
 * alone and with no stored state.
 */
#include "menu/menurows.h"

MenuRowMetrics menuRowMetrics(bool normalIcons)
{
    return normalIcons ? MenuRowMetrics{36, 8, 18} : MenuRowMetrics{24, 8, 14};
}

int clampMenuFontSize(int size, bool normalIcons)
{
    const MenuRowMetrics m = menuRowMetrics(normalIcons);
    if (size >= m.fontMin && size <= m.fontMax)
        return size;
    // Above the limit both modes fall back to 14, so size 20 with normal icons gives 14, not 18.
    return size < m.fontMin ? 8 : 14;
}

QPoint menuRowPicturePos(const QRect &row)
{
    return row.topLeft() + QPoint(2, 2);
}

int smallRowTextOffset(int fontSize)
{
    if (fontSize <= 8)
        return 6;
    if (fontSize >= 14)
        return 0;
    return 14 - fontSize; // 9 gives 5 ... 13 gives 1
}

QPoint menuRowTextPos(const QRect &row, bool normalIcons, int pictureWidth, int fontSize)
{
    if (normalIcons)
        return row.topLeft() + QPoint(pictureWidth + 10, 8);
    return row.topLeft() + QPoint(pictureWidth + 6, smallRowTextOffset(fontSize));
}

bool overMenuRowPicture(int x, bool normalIcons)
{
    return x >= 2 && x <= (normalIcons ? 33 : 21);
}
