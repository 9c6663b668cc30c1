#include "platform/screencursor.h"

#include <QGuiApplication>
#include <QImageReader>
#include <QPixmap>

namespace {
ScreenCursor g_shape = ScreenCursor::Default;
bool g_overridden = false; // whether our override is on Qt's stack

bool haveGui()
{
    return qobject_cast<QGuiApplication *>(QCoreApplication::instance()) != nullptr;
}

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
    // Our cursors are XPM pictures (two colours and transparency), read by the toolkit's own
    // reader: no image-format plugin is loaded to guess the format, and no PNG decoder.
    QImageReader reader(QString::fromLatin1(resource), "xpm");
    reader.setAutoDetectImageFormat(false);
    const QImage image = reader.read();
    if (image.isNull())
        return QCursor(fallback);
    return QCursor(QPixmap::fromImage(image), hotX, hotY);
}
} // namespace

void setScreenCursor(ScreenCursor shape)
{
    if (shape == g_shape)
        return;
    g_shape = shape;
    if (!haveGui())
        return; // no screen: the state alone is kept
    // Exactly one override of ours at a time: the screen cursor is one absolute state.
    if (shape == ScreenCursor::Default) {
        if (g_overridden)
            QGuiApplication::restoreOverrideCursor();
        g_overridden = false;
    } else if (g_overridden) {
        QGuiApplication::changeOverrideCursor(cursorFor(shape));
    } else {
        QGuiApplication::setOverrideCursor(cursorFor(shape));
        g_overridden = true;
    }
}

ScreenCursor screenCursor()
{
    return g_shape;
}

QCursor handCursor()
{
    if (!haveGui())
        return QCursor(Qt::PointingHandCursor);
    static const QCursor c = loadCursor(":/cursors/hand.xpm", 5, 0, Qt::PointingHandCursor);
    return c;
}

QCursor dragItemCursor()
{
    if (!haveGui())
        return QCursor(Qt::DragMoveCursor);
    static const QCursor c = loadCursor(":/cursors/drag.xpm", 0, 0, Qt::DragMoveCursor);
    return c;
}
