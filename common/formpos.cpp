#include "common/formpos.h"
#include "common/globals.h"
#include "common/utils.h"
#include "platform/inifile.h"

#include <QDeadlineTimer>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <limits>
#include <optional>

namespace {

QSize screenSize()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry().size() : QSize(1024, 768);
}

// How much of a rectangle lies on a screen.
qint64 overlap(const QRect &a, const QRect &b)
{
    const QRect common = a.intersected(b);
    return common.isEmpty() ? 0 : qint64(common.width()) * common.height();
}

bool isNormalState(const QWidget *form)
{
    return !(form->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized
                                    | Qt::WindowFullScreen));
}

// A field of a Position value: leading blanks, an optional sign and digits, nothing else
// (a trailing blank fails as well).
std::optional<int> parseField(QStringView s)
{
    return ParseDecimal(s, true);
}

const FormPlace places[] = {
    {"TMainfrm", "Main", false, 0, 0, 0, 0, false, true},
    {"TSetupfrm", "Setup", false, -1, -1, 0, 0, false, true},
    {"TMenufrm", "Menu", true, 1600, 0, 200, 450, false, true},
    {"TXferfrm", "Xfer", true, 0, 0, 150, 250, false, true},
    {"TPropsfrm", "Props", false, -1, 50, 0, 0, false, false},
    {"TRunfrm", "Run", true, 50, 300, 270, 220, false, true},
    {"TEditfrm", "Edit", true, -1, -1, 460, 260, false, true},
    {"TFinderfrm", "Finder", false, 0, 0, 0, 0, true, false},
    {"TReplacerfrm", "Replacer", false, 0, 0, 0, 0, true, false},
    {"TAskerfrm", "Asker", false, 0, 0, 0, 0, true, false},
    {"TFilterfrm", "Filter", false, 0, 0, 0, 0, true, true},
    {"TFEditfrm", "FilterEdit", false, 0, 0, 0, 0, true, false},
    {"TAlarmfrm", "Alarm", true, 50, 50, 300, 200, false, true},
    {"TAlarmDofrm", "AlarmDo", false, -1, 50, 0, 0, false, false},
};

} // namespace

bool IsSizeableForm(const QWidget *form)
{
    return form->minimumSize() != form->maximumSize();
}

const FormPlace *FormPlaceFor(const QString &section)
{
    for (const FormPlace &p : places)
        if (section.compare(QLatin1String(p.section), Qt::CaseInsensitive) == 0)
            return &p;
    return nullptr;
}

namespace {

enum class Parse { Defaults, Placed, Failed };

// Reads a Position value into L, T, W, H (which hold the form's current size on entry).
Parse parsePosition(QStringView s, bool sizeable, int &L, int &T, int &W, int &H,
                    int currentW, int currentH)
{
    if (s.isEmpty())
        return Parse::Defaults;
    qsizetype p = s.indexOf(QLatin1Char(' '));
    if (p < 0)
        return Parse::Defaults;
    const auto l = parseField(s.left(p));
    if (!l)
        return Parse::Failed;
    L = *l;
    s = s.mid(p + 1);

    p = s.indexOf(QLatin1Char(' '));
    if (p < 0) {
        // Two fields: a sizeable form drops them for its defaults.
        if (sizeable)
            return Parse::Defaults;
        const auto t = parseField(s);
        if (!t)
            return Parse::Failed;
        T = *t;
        return Parse::Placed;
    }
    const auto t = parseField(s.left(p));
    if (!t)
        return Parse::Failed;
    T = *t;
    s = s.mid(p + 1);

    p = s.indexOf(QLatin1Char(' '));
    if (p < 0) {
        // A third field alone is ignored: the form keeps its size.
        W = currentW;
        return Parse::Placed;
    }
    const auto w = parseField(s.left(p));
    if (!w)
        return Parse::Failed;
    W = *w;
    // The height is all the rest, so a fifth field fails.
    const auto h = parseField(s.mid(p + 1));
    if (!h)
        return Parse::Failed;
    H = *h <= 0 ? currentH : *h;
    return Parse::Placed;
}

} // namespace

void RestoreFormPosition(QWidget *form, const QString &section, int defLeft, int defTop,
                         int defWidth, int defHeight)
{
    if (!form || !isNormalState(form))
        return;
    const bool sizeable = IsSizeableForm(form);
    const QString value = SettingsFile
        ? SettingsFile->readString(section, QStringLiteral("Position"), QString())
              .left(MaxPositionLength)
        : QString();
    int L = 0, T = 0, W = form->width(), H = form->height();
    switch (parsePosition(value, sizeable, L, T, W, H, form->width(), form->height())) {
    case Parse::Failed:
        return; // the form stays where its design put it
    case Parse::Defaults:
        L = defLeft;
        T = defTop;
        W = defWidth;
        H = defHeight;
        break;
    case Parse::Placed:
        break;
    }
    if (!sizeable) {
        W = form->width();
        H = form->height();
    }
    const QSize screen = screenSize();
    if (L == -1)
        L = (screen.width() - W) / 2;
    if (T == -1)
        T = (screen.height() - H) / 2;
    form->move(L, T);
    if (sizeable)
        form->resize(W, H);
}

void SaveFormPosition(QWidget *form, const QString &section)
{
    if (!form || !SettingsFile || !isNormalState(form))
        return;
    QString s = (QString::number(form->x()) + QLatin1Char(' ') + QString::number(form->y()))
                    .left(MaxPositionLength);
    if (IsSizeableForm(form))
        s = (s + QLatin1Char(' ') + QString::number(form->width()) + QLatin1Char(' ')
             + QString::number(form->height()))
                .left(MaxPositionLength);
    SettingsFile->writeString(section, QStringLiteral("Position"), s);
}

QRect ScreenHolding(const QRect &frame)
{
    const QScreen *best = nullptr;
    qint64 bestArea = 0;
    for (const QScreen *screen : QGuiApplication::screens()) {
        const qint64 area = overlap(frame, screen->geometry());
        if (area > bestArea) {
            best = screen;
            bestArea = area;
        }
    }
    if (!best)
        best = QGuiApplication::primaryScreen();
    return best ? best->geometry() : QRect(QPoint(0, 0), screenSize());
}

namespace {

// A window shown for the first time has no frame yet: the window manager adds it after the
// window is mapped, and until then a move places the window's inside where its frame should
// go (its title bar then lies above a top of 0). This puts the frame where it was meant to
// be once the frame is known, and pulls the framed window back inside the screen.
class FramePlacement : public QObject {
public:
    FramePlacement(QWidget *form, const QPoint &frameTopLeft)
        : QObject(form), m_form(form), m_window(form->windowHandle()), m_want(frameTopLeft),
          m_until(2000)
    {
        // Moves reach the window, its first exposure (once framed) only its native side.
        form->installEventFilter(this);
        if (m_window)
            m_window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!m_form || (watched != m_form && watched != m_window))
            return false;
        const QEvent::Type type = event->type();
        if (type == QEvent::Hide || m_until.hasExpired()) {
            finish();
        } else if (type == QEvent::Move || type == QEvent::Expose || type == QEvent::Show) {
            const QWindow *window = m_form->windowHandle();
            if (window && !window->frameMargins().isNull()) {
                finish();
                if (m_form->pos() != m_want)
                    m_form->move(m_want);
                KeepFormOnScreen(m_form); // now with the frame's real size
            }
        }
        return false;
    }

private:
    void finish()
    {
        m_form->removeEventFilter(this);
        if (m_window)
            m_window->removeEventFilter(this);
        deleteLater();
    }

    QPointer<QWidget> m_form;
    QPointer<QWindow> m_window;
    QPoint m_want;
    QDeadlineTimer m_until;
};

bool hasFramePlacement(const QWidget *form)
{
    for (const QObject *child : form->children())
        if (dynamic_cast<const FramePlacement *>(child))
            return true;
    return false;
}

} // namespace

void KeepFormOnScreen(QWidget *form)
{
    if (!form || (form->windowState() & Qt::WindowMaximized))
        return;
    // The window's outer size, frame included, is what must fit, on the screen that
    // holds most of it (a window on a second screen stays there).
    const QRect frame(form->pos(), form->frameGeometry().size());
    const QRect screen = ScreenHolding(frame);
    const int right = screen.x() + screen.width();
    const int bottom = screen.y() + screen.height();
    int left = form->x(), top = form->y();
    if (left + frame.width() > right)
        left = right - frame.width();
    if (top + frame.height() > bottom)
        top = bottom - frame.height();
    if (left != form->x() || top != form->y())
        form->move(left, top);
    // Not framed yet: place the frame again once the window manager has added it.
    const QWindow *window = form->windowHandle();
    if (window && window->isTopLevel() && window->frameMargins().isNull()
        && !(form->windowFlags() & Qt::FramelessWindowHint)
        && !hasFramePlacement(form))
        new FramePlacement(form, QPoint(left, top));
}

void SetModuleWindowFlags(QWidget *form)
{
    form->setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                         | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint
                         | Qt::WindowCloseButtonHint);
}
