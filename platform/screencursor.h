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

// The hourglass for the lifetime of the object; afterwards the cursor given (the default
// unless the caller wants the one from before back), however the work ends.
class HourGlassCursor {
public:
    explicit HourGlassCursor(ScreenCursor after = ScreenCursor::Default) : m_after(after)
    {
        setScreenCursor(ScreenCursor::HourGlass);
    }
    ~HourGlassCursor() { setScreenCursor(m_after); }
    HourGlassCursor(const HourGlassCursor &) = delete;
    HourGlassCursor &operator=(const HourGlassCursor &) = delete;

private:
    ScreenCursor m_after;
};
