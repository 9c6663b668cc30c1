/*
 * Runs the small stay-on-top bar: a caption line that doubles as drag handle, one button for each
 * module that is on, and an Exit button, or just a picture and a clock when TrayTool is set.
 * Creation lays the parts out and restores the position, showing the bar starts a one-second timer
 * that refreshes the text and checks alarms, and each idle moment finishes start-up work and
 * reapplies layout and colours. Clicks reach module windows through the shared flags and the
 * hooks. Exit items set ExitMode and close the bar, and the close query decides whether the
 * program ends.
 */
#include "shell/mainfrm.h"
#include "shell/exit.h"
#include "shell/fakefrm.h"
#include "shell/startup.h"
#include "common/formpos.h"
#include "common/globals.h"
#include "common/utils.h"
#include "platform/dateformat.h"
#include "platform/deferredicon.h"
#include "platform/fontmap.h"
#include "platform/inifile.h"
#include "platform/screencursor.h"
#include "platform/services.h"

#include <QAbstractEventDispatcher>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGuiApplication>
#include <QIcon>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QUrl>
#include <QWindow>

namespace {

// Serves only the bar's default position; the fixed size stands in when there is no primary
// screen.
QSize screenSize()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry().size() : QSize(1024, 768);
}

// The first dropped name that is a local file, or empty.
QString firstLocalFile(const QMimeData *data)
{
    if (!data || !data->hasUrls())
        return QString();
    // Only the first entry counts: when it is a remote address the result is empty, even if a
    // local file follows it.
    const QList<QUrl> urls = data->urls();
    if (urls.isEmpty() || !urls.first().isLocalFile())
        return QString();
    return urls.first().toLocalFile();
}

// A module that is off is skipped, so its button handler does nothing.
void showModule(int index)
{
    if (ModuleFlags[size_t(index)])
        ShowForm(ModuleWindow(index));
}

} // namespace

// The text grows with the number of modules because each module button makes the bar wider. For
// infoType 3 and 85 percent, two modules give "85%", while three with 2097152 free bytes give 2048
// as formatted by FormatThousands, followed by "K 85%". A negative byte count is shown as 0.
QString InfoTextFor(int infoType, int moduleCount, const QDateTime &now, qint64 freeBytes,
                    int resourcesPercent)
{
    const QString resources = QString::number(resourcesPercent) + QLatin1Char('%');
    QString text;
    switch (infoType) {
    case 2:
        if (moduleCount <= 0)
            text = QStringLiteral("VT");
        else if (moduleCount <= 2)
            text = FormatDateTime(QStringLiteral("h:mma/p"), now);
        else if (moduleCount == 3)
            text = FormatDateTime(QStringLiteral("m/d h:mma/p"), now);
        else
            text = FormatDateTime(QStringLiteral("m/d ddd h:mma/p"), now);
        break;
    case 3:
        if (moduleCount <= 0)
            text = QStringLiteral("VT");
        else if (moduleCount <= 2)
            text = resources;
        else
            text = FormatThousands(std::max<qint64>(freeBytes, 0) / 1024)
                + QStringLiteral("K ") + resources;
        break;
    default:
        // The title, also for values that only an edited settings file can hold.
        if (moduleCount <= 1)
            text = QStringLiteral("VT");
        else if (moduleCount <= 3)
            text = QStringLiteral("Vantoro");
        else
            text = QStringLiteral("Skyvane Vantoro");
        break;
    }
    // Cuts whichever text was chosen, so no date format or large memory figure exceeds the limit.
    return text.left(MaxTextLength);
}

QString FloatingClockText(const QDateTime &now)
{
    // "hh:mm a/p" has the hour in its first two characters and the minutes from the fourth.
    const QString t = FormatDateTime(QStringLiteral("hh:mm a/p"), now);
    // "09:05 a" gives hour 9 and minutes 05, and "12:30 p" gives 12 and 30; the a/p mark is
    // dropped to keep the clock narrow.
    const QString hour = t.startsWith(QLatin1Char('0')) ? t.mid(1, 1) : t.left(2);
    return hour + TimeSeparator() + t.mid(3, 2);
}

QFont CaptionLineFont(int pixelsPerInch)
{
    QFont font = pixelsPerInch < 120 ? fontForFace(QStringLiteral("Small Fonts"), 6)
                                     : fontForFace(QStringLiteral("MS Sans Serif"), 8);
    // The face mapped for the small size may not be installed. The 8-size face then replaces it at
    // any resolution, and that one is used without a further test.
    if (!QFontDatabase::hasFamily(font.family()))
        font = fontForFace(QStringLiteral("MS Sans Serif"), 8);
    return font;
}

TMainfrm::TMainfrm(QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setupUi(this);
    // The glyphs are read when first painted, so a hidden window reads none.
    sbMenu->setIcon(DeferredIcon(QStringLiteral(":/glyphs/bar-menu.svg")));
    sbEdit->setIcon(DeferredIcon(QStringLiteral(":/glyphs/bar-edit.svg")));
    sbRun->setIcon(DeferredIcon(QStringLiteral(":/glyphs/bar-run.svg")));
    sbAlarm->setIcon(DeferredIcon(QStringLiteral(":/glyphs/bar-alarm.svg")));
    sbExit->setIcon(DeferredIcon(QStringLiteral(":/glyphs/bar-exit.svg")));
    Mainfrm = this;
    // A stay-on-top bar is rarely the active window, and in floating-icon mode the date
    // and memory are shown only by the hint: hints show whether it is active or not.
    setAttribute(Qt::WA_AlwaysShowToolTips);
    // Separators are plain lines; their "-" caption would be drawn beside them.
    for (QAction *a : {N1, N2})
        a->setText(QString());

    Timer1 = new QTimer(this);
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, &TMainfrm::Timer1Timer);
    // The hook holds a bare pointer to this bar, so the destructor must empty it; a call after
    // that would otherwise reach a destroyed timer.
    Hooks.startTick = [this] { Timer1->start(); };

    m_popupAbout = new QMenu(this);
    m_popupAbout->setObjectName(QStringLiteral("PopupAbout"));
    m_popupAbout->addActions({About1, N2, Setup1});
    m_popupExit = new QMenu(this);
    m_popupExit->setObjectName(QStringLiteral("PopupExit"));
    m_popupExit->addActions({Vantoro1, N1, Windows1, Restart1, Reboot1});

    connect(sbMenu, &QToolButton::clicked, this, &TMainfrm::sbMenuClick);
    connect(sbEdit, &QToolButton::clicked, this, &TMainfrm::sbEditClick);
    connect(sbRun, &QToolButton::clicked, this, &TMainfrm::sbRunClick);
    connect(sbAlarm, &QToolButton::clicked, this, &TMainfrm::sbAlarmClick);
    connect(sbExit, &QToolButton::clicked, this, &TMainfrm::sbExitClick);
    connect(About1, &QAction::triggered, this, &TMainfrm::About1Click);
    connect(Setup1, &QAction::triggered, this, &TMainfrm::Setup1Click);
    // Each item's tag property is the ExitMode it chooses. A missing property would read as 0, for
    // which the close query refuses to close.
    for (QAction *item : {Vantoro1, Windows1, Restart1, Reboot1}) {
        connect(item, &QAction::triggered, this,
                [this, item] { Vantoro1Click(item->property("tag").toInt()); });
    }

    // The label and the picture are child widgets that receive their own mouse events, so the bar
    // handles dragging and picture clicks through eventFilter.
    Label1->installEventFilter(this);
    Image1->installEventFilter(this);
    FormCreate();
}

TMainfrm::~TMainfrm()
{
    // Only the bar that is currently registered clears the global and the hook, so destroying
    // another instance leaves them intact.
    if (Mainfrm == this) {
        Mainfrm = nullptr;
        Hooks.startTick = nullptr;
    }
}

void TMainfrm::FormCreate()
{
    setWindowTitle(QStringLiteral("Vantoro"));
    const QPixmap icon = ProgramIcon().pixmap(32, 32);
    Image1->setPixmap(icon);
    // Without an icon the picture still takes 32 by 32 pixels, because the floating layout derives
    // the window size from it.
    Image1->resize(icon.isNull() ? QSize(32, 32) : icon.size());

    InfoType = SettingsFile
        ? SettingsFile->readInteger(QStringLiteral("Settings"), QStringLiteral("InfoType"), 1)
        : 1;

    // The buttons of the modules that are on, packed so that neighbours overlap by one
    // pixel; a hidden button takes the left of the next visible one.
    Image1->move(0, Image1->y());
    // The order must match ModuleIndex, since k also indexes ModuleFlags. With buttons 30 pixels
    // wide the step is 29; if only the menu module is off, Edit stands at -1, Run at 28, Alarm at
    // 57 and Exit at 86.
    QToolButton *const moduleButtons[] = {sbMenu, sbEdit, sbRun, sbAlarm};
    const int step = sbMenu->width() - 1;
    int before = 0;
    for (int k = 0; k < 4; ++k) {
        moduleButtons[k]->setVisible(ModuleFlags[size_t(k)]);
        moduleButtons[k]->move(-1 + step * before, moduleButtons[k]->y());
        if (ModuleFlags[size_t(k)])
            ++before;
    }
    sbExit->move(-1 + step * before, sbExit->y());

    // The caption line's font decides its height and the top of everything below it.
    Label1->setFont(CaptionLineFont(logicalDpiY()));
    const int h = QFontInfo(Label1->font()).pixelSize() + 2;
    Label1->setGeometry(0, 0, Label1->width(), h);
    Image1->move(Image1->x(), h);
    for (QToolButton *b : {sbMenu, sbEdit, sbRun, sbAlarm, sbExit})
        b->move(b->x(), h);

    // Must come before the position is restored, because the default place below is computed from
    // the final width and height.
    ArrangeBar(this);

    // By default one caption height away from the lower right corner of the screen.
    const int c = style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, this);
    const QSize screen = screenSize();
    RestoreFormPosition(this, QStringLiteral("Main"), screen.width() - width() - c,
                        screen.height() - height() - c, 0, 0);

    // Put back here at the first idle moment.
    m_rememberedPlace = pos();

    // Hand cursor on everything clickable.
    setWindowState(Qt::WindowNoState);
    Image1->setCursor(handCursor());
    for (QToolButton *b : {sbMenu, sbEdit, sbRun, sbAlarm, sbExit})
        b->setCursor(handCursor());

    // The idle handler runs whenever the event queue has run empty.
    if (QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance()) {
        // The done result is dropped here. When AppIdle returns early, the next time the queue
        // runs empty carries on with the rest.
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, [this] {
            bool done = false;
            AppIdle(done);
        });
    }
}

// The window is one pixel larger than the client area on every side, which leaves room for the
// border that paintEvent draws: a client area of 120 by 33 makes a window of 122 by 35. The fixed
// size also keeps the user from resizing the bar.
void TMainfrm::setClientSize(int width, int height)
{
    ClientArea->setGeometry(1, 1, width, height);
    Label1->resize(width, Label1->height());
    setFixedSize(width + 2, height + 2);
}

QSize TMainfrm::clientSize() const
{
    return ClientArea->size();
}

// Switches between the floating picture and the full bar by TrayTool. It runs at creation and
// again from the idle handler, so a changed setting takes effect without recreating the bar. The
// label height and button positions must already be set, as the size is computed from them.
void ArrangeBar(TMainfrm *bar)
{
    if (!bar)
        return;
    if (TrayTool) {
        bar->Image1->setVisible(true); // last in the layout, so above the buttons
        bar->setClientSize(bar->Image1->x() + bar->Image1->width(),
                           bar->Label1->height() + bar->Image1->height() - 1);
        // May be null when there is no starter window; contextMenuEvent checks for that before
        // opening it.
        bar->m_popupMenu = StarterPopupMenu();
    } else {
        bar->Image1->setVisible(false);
        // The Exit button's last pixel column and the buttons' last row fall outside the client
        // area, just as the first button's left column does at x = -1.
        bar->setClientSize(bar->sbExit->x() + bar->sbExit->width() - 1,
                           bar->Label1->height() + bar->sbMenu->height() - 1);
        bar->m_popupMenu = bar->m_popupAbout;
    }
}

QWidget *TMainfrm::button(int tag) const
{
    switch (tag) {
    case 1: return sbMenu;
    case 2: return sbEdit;
    case 3: return sbRun;
    case 4: return sbAlarm;
    // The numbering skips 5, which gives null like any other number without a button.
    case 6: return sbExit;
    default: return nullptr;
    }
}

QString TMainfrm::captionText() const
{
    return Label1->text();
}

void TMainfrm::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Spontaneous show events come from the window system, for example when a minimized window is
    // restored; they must not repeat the size check and its message.
    if (!event->spontaneous())
        FormShow();
}

void TMainfrm::FormShow()
{
    KeepFormOnScreen(this);
    setAcceptDrops(true);
    CheckSettingsSize();
    // Fills the line at once, because the timer's first tick comes only a second after it is
    // started.
    Timer1Timer();
    Timer1->start();
}

void TMainfrm::CheckSettingsSize()
{
    // The settings file actually in use, wherever it lives, and named as it is on disk:
    // an upper-cased name is another file on this file system. Any error shows nothing.
    if (!SettingsFile)
        return;
    // Writes pending changes first, so that the size read below is that of the current settings.
    SettingsFile->flush();
    const QString path = SettingsFile->fileName();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const qint64 size = file.size();
    file.close();
    // A file of exactly the limit gives no warning. The size shown in the message is in whole
    // kilobytes, rounded down.
    if (size <= SettingsSizeWarnBytes)
        return;
    services().dialogs->messageDlg(
        path + QStringLiteral(" now has a file size of ")
            + QString::number(size / 1024)
            + QStringLiteral("K.  Please reduce your VT Menu structure")
            + QStringLiteral(" as Vantoro will not operate correctly (as a 16-bit program) "
                             "when this file reaches 65K.  Thank you."),
        MsgType::Warning, mbOK);
}

void TMainfrm::Timer1Timer()
{
    UpdateInfoLine();
    // The alarm check has no timer of its own here and depends on this tick. The hook stays empty
    // until its provider sets it, and calling an empty std::function would throw.
    if (ModuleFlags[modAlarm] && Hooks.checkAlarms)
        Hooks.checkAlarms();
}

void TMainfrm::UpdateInfoLine()
{
    const Services &s = services();
    const QDateTime now = s.clock ? s.clock->now() : QDateTime::currentDateTime();
    qint64 freeBytes = 0;
    int resources = 0;
    // The system is asked only for figures that InfoTextFor will show: nothing for other info
    // types or without modules, and free memory only from three modules on. This keeps the work
    // done each second small.
    if (InfoType == 3 && ModuleCount > 0 && s.systemInfo) {
        resources = s.systemInfo->freeResourcesPercent();
        if (ModuleCount >= 3)
            freeBytes = s.systemInfo->freeMemoryBytes();
    }
    m_infoText = InfoTextFor(InfoType, ModuleCount, now, freeBytes, resources);
    // In floating mode the label has room only for the clock, so the chosen info text moves to the
    // picture's hint.
    if (TrayTool) {
        Label1->setText(FloatingClockText(now));
        Image1->setToolTip(m_infoText);
    } else if (Label1->text() != m_infoText) {
        // An unchanged line is not repainted.
        Label1->setText(m_infoText);
    }
}

// Runs in three stages: the first-idle placement, done once; the command line, handed over once
// the editor is ready; and the layout and colours, refreshed on each call that gets that far. It
// is called whenever the queue runs empty, so the last stage must stay cheap and must not cause a
// steady stream of new events.
void TMainfrm::AppIdle(bool &done)
{
    if (!FirstIdleDone) {
        FirstIdleDone = true;
        if (QWidget *starter = StarterWindow())
            starter->hide();
        raise();
        move(m_rememberedPlace);
        if (!(windowState() & Qt::WindowMaximized)) {
            // The screen that holds most of the bar, so that a bar on a second screen
            // stays there.
            const QRect screen = ScreenHolding(QRect(pos(), size()));
            // Only the right and bottom edges are corrected. On a screen that starts at x = 1920
            // and is 1920 wide, a bar 122 wide at x = 3800 would end at 3922, past 3840, and is
            // moved to 3718.
            QPoint p = pos();
            if (p.x() + width() > screen.x() + screen.width())
                p.setX(screen.x() + screen.width() - width());
            if (p.y() + height() > screen.y() + screen.height())
                p.setY(screen.y() + screen.height() - height());
            if (p != pos())
                move(p);
        }
    }
    if (ModuleFlags[modEdit] && EditorReady && !CommandLineDone) {
        // Set before the hook is called: if opening a file shows a dialog, its event loop also
        // runs idle, and the files would otherwise be opened a second time.
        CommandLineDone = true;
        if (Hooks.openCommandLine
            && !Hooks.openCommandLine(QCoreApplication::arguments().mid(1)))
            return;
    }
    ArrangeBar(this);
    applyCaptionColours();
    done = true;
}

void TMainfrm::applyCaptionColours()
{
    // The caption line looks like a title bar: the desktop's selection colours while the
    // bar is active, its base colours when not. Set only on a change, so that an idle
    // call paints nothing.
    const bool active = isActiveWindow();
    // The extra flag forces the first call through, when m_captionActive does not yet describe
    // what the label shows.
    if (m_coloursSet && active == m_captionActive)
        return;
    m_coloursSet = true;
    m_captionActive = active;
    const QPalette source = QGuiApplication::palette();
    QPalette p = Label1->palette();
    if (active) {
        p.setColor(QPalette::Window, source.color(QPalette::Active, QPalette::Highlight));
        p.setColor(QPalette::WindowText,
                   source.color(QPalette::Active, QPalette::HighlightedText));
    } else {
        p.setColor(QPalette::Window, source.color(QPalette::Inactive, QPalette::Base));
        p.setColor(QPalette::WindowText, source.color(QPalette::Inactive, QPalette::Text));
    }
    Label1->setPalette(p);
}

void TMainfrm::keyPressEvent(QKeyEvent *event)
{
    FormKeyDown(event);
    // FormKeyDown ignores every key except plain F1, and those go on to the default handling.
    if (!event->isAccepted())
        QWidget::keyPressEvent(event);
}

void TMainfrm::FormKeyDown(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F1 && event->modifiers() == Qt::NoModifier) {
        services().help->showContents();
        event->accept();
        return;
    }
    event->ignore();
}

void TMainfrm::contextMenuEvent(QContextMenuEvent *event)
{
    if (m_popupMenu)
        m_popupMenu->popup(event->globalPos());
    // Accepted even without a menu, so that the request does not travel any further.
    event->accept();
}

void TMainfrm::paintEvent(QPaintEvent *)
{
    // The thin border around the client area.
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    // A one-pixel pen draws the right and bottom lines just beyond the rectangle's size, so it is
    // made one smaller to keep them inside the window.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

bool TMainfrm::IsDragHandle(const QPoint &globalPos) const
{
    // Label1's geometry is relative to the client area, so the global point is converted to those
    // coordinates before the test.
    const QPoint client = ClientArea->mapFromGlobal(globalPos);
    return Label1->geometry().contains(client);
}

// Returning true consumes the event; everything not handled here goes on to the widget as usual.
// On the caption line a left press starts a move, and on the picture a left click opens the menu
// module while a right click opens the starter window's popup.
bool TMainfrm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Label1) {
        // The caption line is the drag handle.
        switch (event->type()) {
        case QEvent::MouseButtonPress: {
            auto *me = static_cast<QMouseEvent *>(event);
            if (me->button() != Qt::LeftButton || !IsDragHandle(me->globalPosition().toPoint()))
                break;
            // The window system is asked to do the move first. Only if it declines does the bar
            // follow the pointer itself, through m_dragging and the two cases below.
            if (windowHandle() && windowHandle()->startSystemMove())
                return true;
            m_dragging = true;
            // The distance from the bar's corner to the pointer stays constant during the drag.
            // Pressed at (510, 20) with the bar at (500, 10) it is (10, 10), so a pointer at (600,
            // 50) puts the bar at (590, 40).
            m_dragOffset = me->globalPosition().toPoint() - pos();
            return true;
        }
        case QEvent::MouseMove:
            if (m_dragging) {
                move(static_cast<QMouseEvent *>(event)->globalPosition().toPoint()
                     - m_dragOffset);
                return true;
            }
            break;
        case QEvent::MouseButtonRelease:
            if (m_dragging) {
                m_dragging = false;
                return true;
            }
            break;
        default:
            break;
        }
    } else if (watched == Image1) {
        // Counts as a click only if the button is released over the picture, so moving off it
        // before letting go cancels.
        if (event->type() == QEvent::MouseButtonRelease
            && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton
            && Image1->rect().contains(static_cast<QMouseEvent *>(event)->position().toPoint())) {
            sbMenuClick();
            return true;
        }
        if (event->type() == QEvent::ContextMenu) {
            if (QMenu *menu = StarterPopupMenu())
                menu->popup(static_cast<QContextMenuEvent *>(event)->globalPos());
            // Consumed even when there is no starter menu; otherwise the event would pass on to
            // the bar's own context menu handler.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Accepts by the file alone, without looking at whether the editor is on; dropEvent tests that
// before it passes the name on.
void TMainfrm::dragEnterEvent(QDragEnterEvent *event)
{
    if (!firstLocalFile(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void TMainfrm::dropEvent(QDropEvent *event)
{
    // The first dropped file only, and only for the editor.
    const QString name = firstLocalFile(event->mimeData());
    if (name.isEmpty())
        return;
    event->acceptProposedAction();
    if (ModuleFlags[modEdit] && Hooks.openDroppedOnBar)
        Hooks.openDroppedOnBar(name);
}

void TMainfrm::sbMenuClick()
{
    showModule(modMenu);
}

void TMainfrm::sbEditClick()
{
    showModule(modEdit);
}

void TMainfrm::sbRunClick()
{
    showModule(modRun);
}

void TMainfrm::sbAlarmClick()
{
    showModule(modAlarm);
}

void TMainfrm::sbExitClick()
{
    // The bar is a top-level window, so pos() is already in screen coordinates and the menu opens
    // at its upper left corner.
    m_popupExit->popup(pos());
}

void TMainfrm::Setup1Click()
{
    if (Hooks.showSetup)
        Hooks.showSetup();
}

void TMainfrm::About1Click()
{
    ShowAboutBox();
}

void TMainfrm::Vantoro1Click(int tag)
{
    // Both values must be set before close(), which runs closeEvent, and with it the close query,
    // before it returns. Shift is read now because the questions asked during the exit bring input
    // events of their own.
    ExitShiftDown = ShiftIsDown();
    ExitMode = tag;
    close();
}

void TMainfrm::closeEvent(QCloseEvent *event)
{
    if (BarClosing) {
        event->accept(); // closed once already: the program is ending
        return;
    }
    // The query can lead back here: while it asks the desktop to end the session, the desktop may
    // ask the bar to close. That inner call gets yes at once and runs FormClose, which sets
    // BarClosing, so the outer call then skips FormClose and the exit is requested only once.
    if (BarCloseQuery()) {
        if (!BarClosing) // not closed meanwhile by a query from inside the session's end
            FormClose();
        event->accept();
    } else {
        event->ignore();
    }
}

void TMainfrm::FormClose()
{
    setAcceptDrops(false);
    // From here on, further close requests are accepted without a new query, so the steps below
    // run once.
    BarClosing = true;
    SaveFormPosition(this, QStringLiteral("Main"));
    setScreenCursor(ScreenCursor::Default);
    // The default function only queues the exit, so closeEvent can still accept its event before
    // the event loop ends.
    if (TerminateApplication)
        TerminateApplication();
}
