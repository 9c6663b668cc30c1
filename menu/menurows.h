#pragma once
// Geometry of the menu list's rows in its two picture modes: normal icons (32 x 32) and
// small pictures (20 x 20).

#include <QPoint>
#include <QRect>

struct MenuRowMetrics {
    int rowHeight;
    int fontMin;
    int fontMax;
};

// 36 high with font sizes 8..18 for normal icons, 24 high with 8..14 for small pictures.
MenuRowMetrics menuRowMetrics(bool normalIcons);

// The font size that the icon mode accepts: the size itself when it lies within the
// mode's limits, else 8 below them and 14 above them (in both modes).
int clampMenuFontSize(int size, bool normalIcons);

// Where a row's picture and text start. In normal-icon mode the text begins 10 pixels
// right of the icon and 8 below the row's top; with small pictures 6 right of the
// picture, and lower the smaller the menu font is.
QPoint menuRowPicturePos(const QRect &row);
QPoint menuRowTextPos(const QRect &row, bool normalIcons, int pictureWidth, int fontSize);
int smallRowTextOffset(int fontSize);

// Whether x (in list coordinates) lies over the picture of a row.
bool overMenuRowPicture(int x, bool normalIcons);
