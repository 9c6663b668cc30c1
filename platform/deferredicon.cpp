#include "platform/deferredicon.h"

#include <QApplication>
#include <QHash>
#include <QIconEngine>
#include <QLabel>
#include <QPointer>
#include <QProxyStyle>
#include <QStyle>
#include <QWidget>

#include <functional>
#include <memory>

namespace {

// One picture, made at its first need and then kept.
class Source {
public:
    explicit Source(std::function<QIcon()> make) : m_make(std::move(make)) {}
    explicit Source(const QIcon &icon) : m_icon(icon), m_made(true) {}

    QIcon &icon()
    {
        if (!m_made) {
            m_made = true;
            m_icon = m_make();
            m_make = nullptr;
        }
        return m_icon;
    }

private:
    std::function<QIcon()> m_make;
    QIcon m_icon;
    bool m_made = false;
};

// The files' pictures of this run, one per file. Dropped with the application object, so
// that no picture outlives the toolkit's icon plugins.
QHash<QString, std::shared_ptr<Source>> *fileSources = nullptr;

void dropFileSources()
{
    delete fileSources;
    fileSources = nullptr;
}

std::shared_ptr<Source> fileSource(const QString &resource)
{
    if (!fileSources) {
        fileSources = new QHash<QString, std::shared_ptr<Source>>;
        qAddPostRoutine(dropFileSources);
    }
    std::shared_ptr<Source> &s = (*fileSources)[resource];
    if (!s)
        s = std::make_shared<Source>([resource] { return QIcon(resource); });
    return s;
}

// Hands every question on to the real icon, made at the first question.
class DeferredIconEngine final : public QIconEngine {
public:
    explicit DeferredIconEngine(std::shared_ptr<Source> source) : m_source(std::move(source)) {}

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        m_source->icon().paint(painter, rect, Qt::AlignCenter, mode, state);
    }

    QSize actualSize(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return m_source->icon().actualSize(size, mode, state);
    }

    // The size asked for is in device pixels already: the real icon must not scale it again.
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return m_source->icon().pixmap(size, 1.0, mode, state);
    }

    void addPixmap(const QPixmap &pixmap, QIcon::Mode mode, QIcon::State state) override
    {
        own().addPixmap(pixmap, mode, state);
    }

    void addFile(const QString &fileName, const QSize &size, QIcon::Mode mode,
                 QIcon::State state) override
    {
        own().addFile(fileName, size, mode, state);
    }

    QString key() const override { return QStringLiteral("DeferredIconEngine"); }

    QIconEngine *clone() const override { return new DeferredIconEngine(m_source); }

    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        return m_source->icon().availableSizes(mode, state);
    }

    QString iconName() override { return m_source->icon().name(); }

    bool isNull() override { return m_source->icon().isNull(); }

    void virtual_hook(int id, void *data) override
    {
        switch (id) {
        case QIconEngine::ScaledPixmapHook: {
            auto &arg = *static_cast<QIconEngine::ScaledPixmapArgument *>(data);
            // The size is in device pixels; the real icon takes it in its own pixels.
            const QSize logical = arg.scale > 0 ? arg.size / arg.scale : arg.size;
            arg.pixmap = m_source->icon().pixmap(logical, arg.scale, arg.mode, arg.state);
            break;
        }
        case QIconEngine::IsNullHook:
            *static_cast<bool *>(data) = isNull();
            break;
        default:
            QIconEngine::virtual_hook(id, data);
            break;
        }
    }

private:
    // A picture added to this icon changes this icon alone.
    QIcon &own()
    {
        if (m_source.use_count() > 1)
            m_source = std::make_shared<Source>(m_source->icon());
        return m_source->icon();
    }

    std::shared_ptr<Source> m_source;
};

// The application's style, unchanged, except that the overflow arrows that every menu bar
// takes at creation (and shows only when its menus do not fit) are read when first shown.
class DeferredIconStyle final : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;

    QIcon standardIcon(StandardPixmap standardIcon, const QStyleOption *option,
                       const QWidget *widget) const override
    {
        if ((standardIcon != SP_ToolBarHorizontalExtensionButton
             && standardIcon != SP_ToolBarVerticalExtensionButton)
            || option) // an option lives only for this call
            return QProxyStyle::standardIcon(standardIcon, option, widget);
        const QPointer<QStyle> base(baseStyle());
        const QPointer<QWidget> target(const_cast<QWidget *>(widget));
        return QIcon(new DeferredIconEngine(std::make_shared<Source>([=] {
            return base ? base->standardIcon(standardIcon, nullptr, target.data()) : QIcon();
        })));
    }
};

} // namespace

QIcon DeferredIcon(const QString &resource)
{
    return QIcon(new DeferredIconEngine(fileSource(resource)));
}

QIcon DeferredIcon(std::function<QIcon()> make)
{
    return QIcon(new DeferredIconEngine(std::make_shared<Source>(std::move(make))));
}

QIcon ProgramIcon()
{
    return DeferredIcon(QStringLiteral(":/icons/skvt.svg"));
}

QPixmap ProgramPicture()
{
    return ProgramIcon().pixmap(QSize(32, 32), 1.0);
}

QPixmap HeldPicture(QLabel *holder, const QString &resource)
{
    if (!holder)
        return QPixmap(resource);
    QPixmap picture = holder->pixmap();
    if (picture.isNull()) {
        picture = QPixmap(resource);
        holder->setPixmap(picture);
    }
    return picture;
}

void DeferStyleIcons()
{
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return;
    if (dynamic_cast<DeferredIconStyle *>(QApplication::style()))
        return;
    QApplication::setStyle(new DeferredIconStyle(QApplication::style()->name()));
}
