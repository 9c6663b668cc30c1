// The help file: our own pages (resources/help, one page per topic number) in a small
// viewer window with Contents, Back and Close.
#include "platform/realservices.h"

#include <QApplication>
#include <QFile>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>
#include <QWidget>

namespace {

const QString ContentsPage = QStringLiteral("qrc:/help/contents.html");

// The file check needs the resource path and the browser its URL form: topic 7 is looked up as
// :/help/topic7.html and returned as qrc:/help/topic7.html. A topic of 0 or below, or one without
// a page, gives the contents page.
QUrl pageFor(int topic)
{
    const QString page = QStringLiteral("/help/topic%1.html").arg(topic);
    if (topic > 0 && QFile::exists(QLatin1Char(':') + page))
        return QUrl(QStringLiteral("qrc") + QLatin1Char(':') + page);
    return QUrl(ContentsPage);
}

class HelpWindow : public QWidget {
public:
    HelpWindow()
    {
        setObjectName(QStringLiteral("HelpViewer"));
        setWindowTitle(QStringLiteral("SKVT Help"));
        // An open help window must not keep the application running after its main windows have
        // closed.
        setAttribute(Qt::WA_QuitOnClose, false);
        resize(520, 420);

        m_browser = new QTextBrowser(this);
        m_browser->setObjectName(QStringLiteral("HelpText"));
        // Only our own pages: a link elsewhere opens nothing.
        m_browser->setOpenExternalLinks(false);
        // The browser must not follow links by itself, or the checks in the handler below would be
        // bypassed.
        m_browser->setOpenLinks(false);
        connect(m_browser, &QTextBrowser::anchorClicked, this, [this](const QUrl &url) {
            // Only to one of our own help pages; any other link leaves the page as it is
            // rather than showing an empty one.
            if (url.scheme() != QLatin1String("qrc") && !url.isRelative())
                return;
            // A relative link is resolved first, because one with .. in it could lead out of
            // /help/; the test has to see the final path.
            const QUrl target = m_browser->source().resolved(url);
            const QString path = target.path();
            if (target.scheme() == QLatin1String("qrc") && target.host().isEmpty()
                && path.startsWith(QLatin1String("/help/")) && QFile::exists(QLatin1Char(':') + path))
                m_browser->setSource(target);
        });
        connect(m_browser, &QTextBrowser::sourceChanged, this,
                [this] { setWindowTitle(QStringLiteral("SKVT Help - ") + m_browser->documentTitle()); });

        auto *contents = new QPushButton(QStringLiteral("&Contents"), this);
        auto *back = new QPushButton(QStringLiteral("&Back"), this);
        auto *close = new QPushButton(QStringLiteral("C&lose"), this);
        connect(contents, &QPushButton::clicked, this, [this] { show(QUrl(ContentsPage)); });
        connect(back, &QPushButton::clicked, m_browser, &QTextBrowser::backward);
        connect(m_browser, &QTextBrowser::backwardAvailable, back, &QPushButton::setEnabled);
        connect(close, &QPushButton::clicked, this, &QWidget::close);
        // There is no history yet; backwardAvailable switches the button from here on.
        back->setEnabled(false);

        auto *buttons = new QHBoxLayout;
        buttons->addWidget(contents);
        buttons->addWidget(back);
        buttons->addStretch(1);
        buttons->addWidget(close);
        auto *layout = new QVBoxLayout(this);
        layout->addLayout(buttons);
        layout->addWidget(m_browser, 1);
    }

    void show(const QUrl &page)
    {
        // Loading the same page again would scroll it back to the top.
        if (m_browser->source() != page)
            m_browser->setSource(page);
        QWidget::show();
        raise();
        activateWindow();
    }

private:
    QTextBrowser *m_browser = nullptr;
};

class ViewerHelp : public Help {
public:
    void showContents() override { open(QUrl(ContentsPage)); }
    void showTopic(int topic) override { open(pageFor(topic)); }
    void quit() override
    {
        if (m_window) {
            m_window->close();
            // The window has no parent and QPointer does not own it. Deleting it also clears
            // m_window, so a later open() builds a new one.
            delete m_window.data();
        }
    }

private:
    void open(const QUrl &page)
    {
        if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
            return; // no windows without the widget application
        // Close merely hides the window, so it is reused with its page history until quit()
        // deletes it.
        if (!m_window)
            m_window = new HelpWindow;
        m_window->show(page);
    }

    QPointer<HelpWindow> m_window;
};

} // namespace

Help *realHelp()
{
    // Owned here; callers must not delete it.
    static ViewerHelp h;
    return &h;
}
