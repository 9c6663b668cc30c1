#pragma once
// One absolute screen cursor over Qt's override cursor: the hourglass while the program
// works, the default otherwise. Also the program's own hand and drag cursors.

#include <QCursor>

enum class ScreenCursor { Default, HourGlass, Hand, Drag };

void setScreenCursor(ScreenCursor shape);
ScreenCursor screenCursor();
// The custom cursors, loaded from our own pictures (the default arrow when missing).
QCursor handCursor();
QCursor dragItemCursor();
