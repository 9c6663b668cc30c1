/*
 * Builds one dialog that serves either as the title screen or as the About box. The constructor
 * does the shared part (picture, fonts, colours, button connections) and ends in FormCreate, which
 * picks the layout from AboutMode, so that flag must be set before construction. The title screen
 * shows itself there and returns early; the About box is only prepared, and the caller shows it.
 * Its buttons, Esc and the window's close all end in done(), whose value tells the caller how the
 * box was left.
 */
#include "shell/splashscreen.h"
#include "common/globals.h"
#include "platform/deferredicon.h"
#include "platform/fontmap.h"
#include "platform/screencursor.h"
#include "platform/services.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>

// Set and cleared by ProgramStartup, which owns the object; still null while the constructor is
// already showing the title screen.
TSplashScreen *SplashScreen = nullptr;

namespace {

const QColor Silver(192, 192, 192);

// The layout names the original's faces; each becomes the installed face that stands in.
void mapStoredFaces(QWidget *form)
{
    QList<QWidget *> widgets = form->findChildren<QWidget *>();
    widgets.prepend(form);
    for (QWidget *w : widgets) {
        // A child without a font of its own inherits the form's, which is mapped first; setting
        // one here would cut that inheritance.
        if (w != form && !w->testAttribute(Qt::WA_SetFont))
            continue;
        QFont f = w->font();
        const QString mapped = mapFaceName(f.family());
        if (mapped != f.family()) {
            f.setFamily(mapped);
            w->setFont(f);
        }
    }
}

void setTextColour(QWidget *w, const QColor &colour)
{
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, colour);
    w->setPalette(p);
}

} // namespace

QString TSplashScreen::rightsNotice()
{
    return QStringLiteral("Copyright (c) the SKVT developers");
}

QString TSplashScreen::versionText()
{
    return QStringLiteral("Version 4.0   (16-bit build for Windows 3.1)");
}

TSplashScreen::TSplashScreen(QWidget *parent)
    : QDialog(parent)
{
    setupUi(this);
    // The program's picture at its own size, which the labels scale: drawn through the icon
    // that the bar and the windows share, so that the file is read once.
    const QPixmap picture = ProgramPicture();
    Image1->setPixmap(picture);
    Logo->setPixmap(picture);
    setObjectName(QStringLiteral("SplashScreen"));
    mapStoredFaces(this);

    QPalette p = palette();
    p.setColor(QPalette::Window, Silver);
    p.setColor(QPalette::Button, Silver);
    setPalette(p);
    setAutoFillBackground(true);
    Panel1->setAutoFillBackground(true);

    // Copied after mapStoredFaces, so the titles keep the mapped face and change only size and
    // style.
    QFont titleFont = Label1->font();
    titleFont.setPixelSize(38);
    titleFont.setBold(true);
    titleFont.setItalic(true);
    Label1->setFont(titleFont);
    Label2->setFont(titleFont);
    setTextColour(Label1, Qt::blue);
    setTextColour(Label2, Qt::white);

    connect(OKBtn, &QPushButton::clicked, this, [this] { done(mrOk); });
    connect(Helpbtn, &QPushButton::clicked, this, &TSplashScreen::HelpbtnClick);

    // Must stay last: for the title screen it shows and paints the window, so everything above has
    // to be in place.
    FormCreate();
}

void TSplashScreen::FormCreate()
{
    QFont small = fontForFace(QStringLiteral("Small Fonts"), 6);
    tm->setFont(small);
    tm->move(tm->x(), 3);
    Label3->setText(rightsNotice());

    const QScreen *screen = QGuiApplication::primaryScreen();
    const QSize screenSize = screen ? screen->geometry().size() : QSize(1024, 768);

    if (!AboutMode) {
        // The title screen: the upper part only, raised, on top of everything.
        setWindowFlags(Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
        Panel1->setFrameShape(QFrame::Panel);
        Panel1->setFrameShadow(QFrame::Raised);
        // The window ends where Information begins, which clips the lower part. With a width of
        // 400 and Information at y 200, it is 400 by 200 and sits at (312, 284) on a 1024 by 768
        // screen.
        const QSize client(width(), Information->y());
        setFixedSize(client);
        Panel1->setGeometry(0, 0, client.width(), client.height());
        move((screenSize.width() - width()) / 2, (screenSize.height() - height()) / 2);
        show();
        // Paints at once, because the main event loop does not run yet while the windows are
        // created.
        repaint();
        return;
    }

    Version->setText(versionText());
    CompuServe->setText(QStringLiteral("not available"));
    InternetSupport->setText(QStringLiteral("support@skvt.example"));
    InternetOrders->setText(QStringLiteral("orders@skvt.example"));
    WWWSite->setText(QStringLiteral("https://skvt.example/"));
    Telephone->setText(QStringLiteral("555-0100"));
    Facsimile->setText(QStringLiteral("555-0199"));

    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                   | Qt::MSWindowsFixedSizeDialogHint);
    setWindowTitle(QStringLiteral("About"));
    Panel1->setFrameShape(QFrame::NoFrame);
    // OKBtn's far corner sets the size, so a control placed beyond it would be clipped. A button
    // at x 300, 75 wide, gives a width of 383.
    const QSize client(OKBtn->x() + OKBtn->width() + 8, OKBtn->y() + OKBtn->height() + 9);
    setFixedSize(client);
    Panel1->setGeometry(0, 0, client.width(), client.height());
    move((screenSize.width() - width()) / 2, (screenSize.height() - height()) / 2);
    OKBtn->setDefault(true);
    OKBtn->setFocus();
    setScreenCursor(ScreenCursor::Default);
}

void TSplashScreen::HelpbtnClick()
{
    OKBtn->setFocus();
    done(HelpResult);
}

void TSplashScreen::keyPressEvent(QKeyEvent *event)
{
    // OK is also the cancel button: Esc closes the box as OK does.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        // Going through the button gives mrOk; QDialog's own handling of Esc would call reject()
        // and give mrCancel.
        OKBtn->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

// QDialog's close handling calls this for a visible window, so the close() at the end of start-up
// comes here too. done() must hide the window, or the close would be refused.
void TSplashScreen::reject()
{
    // Closed by the window system: the box was cancelled.
    done(mrCancel);
}
