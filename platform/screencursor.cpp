#include "platform/screencursor.h"

#include <QGuiApplication>
#include <QPixmap>

namespace {
ScreenCursor g_shape = ScreenCursor::Default;

QCursor cursorFor(ScreenCursor shape)
{
    switch (shape) {
    case ScreenCursor::HourGlass: return QCursor(Qt::WaitCursor);
    case ScreenCursor::Hand: return handCursor();
    case ScreenCursor::Drag: return dragItemCursor();
    case ScreenCursor::Default: break;
    }
    return QCursor(Qt::ArrowCursor);
}

QCursor loadCursor(const char *resource, int hotX, int hotY, Qt::CursorShape fallback)
{
    const QPixmap pm(QString::fromLatin1(resource));
    if (pm.isNull())
        return QCursor(fallback);
    return QCursor(pm, hotX, hotY);
}
} // namespace

void setScreenCursor(ScreenCursor shape)
{
    if (shape == g_shape)
        return;
    // Exactly one override at a time: the screen cursor is one absolute state.
    if (g_shape != ScreenCursor::Default)
        QGuiApplication::restoreOverrideCursor();
    g_shape = shape;
    if (shape != ScreenCursor::Default)
        QGuiApplication::setOverrideCursor(cursorFor(shape));
}

ScreenCursor screenCursor()
{
    return g_shape;
}

QCursor handCursor()
{
    static const QCursor c = loadCursor(":/cursors/hand.png", 5, 0, Qt::PointingHandCursor);
    return c;
}

QCursor dragItemCursor()
{
    static const QCursor c = loadCursor(":/cursors/drag.png", 0, 0, Qt::DragMoveCursor);
    return c;
}
