/*
 * A window that starts programs from a command line and keeps the commands in a history list.
 * Edit1 holds the current command; selecting a row, browsing or dropping a file changes its text,
 * and OKBtnClick enters it in the history and launches it. The event filter sees mouse events
 * before the list does and records the row, the picture hit and the double click state that the
 * list's click handlers then read. FormCreate loads settings and history once, at the end of
 * construction. FormShow and FormClose run on each show and close, and the history is saved only
 * in the latter.
 */
#include "run/runfrm.h"
#include "controls/picturerowdelegate.h"
#include "run/runfileinfo.h"
#include "run/runhistory.h"
#include "common/formpos.h"
#include "common/globals.h"
#include "common/launch.h"
#include "common/modulefonts.h"
#include "common/programbrowse.h"
#include "common/utils.h"
#include "platform/deferredicon.h"
#include "platform/inifile.h"
#include "platform/screencursor.h"
#include "platform/services.h"

#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>

namespace {

const QString RunSection = QStringLiteral("Run");
const QString SettingsSection = QStringLiteral("Settings");
const QString DefaultYourRunProgram = QStringLiteral("winfile.exe");
constexpr int HistoryRowHeight = 24;
constexpr int LayoutMargin = 4;

} // namespace

// FormCreate comes last because it fills the widgets and may show the window: the connections and
// filters must already be in place, so that setting Edit1's text updates the item states.
TRunfrm::TRunfrm(QWidget *parent)
    : QMainWindow(parent)
{
    setupUi(this);
    // The glyphs are read when first painted, so a hidden window reads none.
    sbNew->setIcon(DeferredIcon(QStringLiteral(":/icons/run-new.svg")));
    sbDOS->setIcon(DeferredIcon(QStringLiteral(":/icons/run-dos.svg")));
    sbYour->setIcon(DeferredIcon(QStringLiteral(":/icons/run-yours.svg")));
    sbRun->setIcon(DeferredIcon(QStringLiteral(":/icons/run-open.svg")));
    sbClose->setIcon(DeferredIcon(QStringLiteral(":/icons/run-close.svg")));
    SetModuleWindowFlags(this);
    Runfrm = this;
    ModuleWindows[modRun] = this;
    // The lambda holds this window, so the destructor has to clear the hook.
    Hooks.updateYoursButton = [this] { UpdateYoursButton(); };

    Run2->setShortcuts({QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    PopupMenu1->addAction(Close2);
    PopupMenu2 = new QMenu(this);
    PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
    PopupMenu2->addAction(Remove1);
    PopupMenu2->addSeparator();
    PopupMenu2->addAction(MenuItem1);

    // The delegate reads each row's picture from the decoration role that InsertHistoryRow fills,
    // and asks this window where the text begins, so the text can follow the font size.
    ListBox1->setItemDelegate(new PictureRowDelegate(
        this, HistoryRowHeight,
        [](const QModelIndex &index) { return index.data(Qt::DecorationRole).value<QPixmap>(); },
        [this](const QRect &row) { return HistoryTextOrigin(row); }));
    // Without tracking, moves arrive only while a button is down, and the hand cursor and the row
    // under the mouse would lag behind.
    ListBox1->viewport()->setMouseTracking(true);

    // The signals carry no modifiers, so both ways to browse use the Shift state that the event
    // filter saved.
    connect(sbNew, &QToolButton::clicked, this, [this] { BrowseClick(takeShift()); });
    connect(Browse, &QAction::triggered, this, [this] { BrowseClick(takeShift()); });
    connect(sbRun, &QToolButton::clicked, this, &TRunfrm::OKBtnClick);
    connect(Run2, &QAction::triggered, this, &TRunfrm::OKBtnClick);
    connect(sbDOS, &QToolButton::clicked, this, &TRunfrm::DOSbtnClick);
    connect(RunDOS2, &QAction::triggered, this, &TRunfrm::DOSbtnClick);
    connect(sbYour, &QToolButton::clicked, this, &TRunfrm::sbYourClick);
    connect(RunYours1, &QAction::triggered, this, &TRunfrm::sbYourClick);
    connect(Help1, &QAction::triggered, this, &TRunfrm::Help1Click);
    for (QAction *closer : {Close1, Close2, MenuItem1})
        connect(closer, &QAction::triggered, this, &QWidget::close);
    connect(sbClose, &QToolButton::clicked, this, &QWidget::close);
    connect(ShowOnStartup1, &QAction::triggered, this, &TRunfrm::ShowOnStartup1Click);
    connect(CloseOnUse1, &QAction::triggered, this, &TRunfrm::CloseOnUse1Click);
    connect(SetFont1, &QAction::triggered, this, &TRunfrm::SetFont);
    connect(VTsetup1, &QAction::triggered, this, &TRunfrm::VTsetup1Click);
    connect(Remove1, &QAction::triggered, this, &TRunfrm::Remove1Click);
    connect(File1, &QMenu::aboutToShow, this, &TRunfrm::UpdateItemStates);
    // The ticks are taken from the global flags each time the menu opens.
    connect(Options1, &QMenu::aboutToShow, this, [this] {
        ShowOnStartup1->setChecked(ShowOnStartup);
        CloseOnUse1->setChecked(MinimizeOnUse);
    });
    // The item states follow every change of the line, the program's own included.
    connect(Edit1, &QLineEdit::textChanged, this, &TRunfrm::UpdateItemStates);
    connect(ListBox1, &TSListBox::OnClick, this, &TRunfrm::ListBox1Click);
    connect(ListBox1, &TSListBox::OnChange, this, &TRunfrm::ListBox1Change);
    // Starts from the list run after the list's own handling of the mouse event: a start
    // may show a message box or close the window. The list ignores the rest of a click
    // whose rows the start has moved.
    connect(
        ListBox1, &QAbstractItemView::doubleClicked, this,
        [this] {
            // A double click starts once: not again when its first click was on the picture.
            if (!m_pictureStarted)
                ListBox1DblClick();
        },
        Qt::QueuedConnection);
    // The row is selected and Remove enabled or disabled before the menu appears.
    connect(ListBox1, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        PopupMenu2Popup();
        PopupMenu2->popup(ListBox1->viewport()->mapToGlobal(pos));
    });
    connect(Panel1, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        PopupMenu1->popup(Panel1->mapToGlobal(pos));
    });

    Edit1->installEventFilter(this);
    // Both are watched because keys go to the list itself and mouse events to its viewport.
    ListBox1->installEventFilter(this);
    ListBox1->viewport()->installEventFilter(this);
    sbNew->installEventFilter(this);
    File1->installEventFilter(this);
    ClientArea->installEventFilter(this);

    FormCreate();
}

TRunfrm::~TRunfrm()
{
    // The font callback holds this window and must be dropped before it is gone.
    SetModuleFontTarget(ModuleNumber, nullptr);
    // The globals are cleared only while they still point here, so another window that has taken
    // the place stays registered.
    if (Runfrm == this)
        Runfrm = nullptr;
    if (ModuleWindows[modRun] == this)
        ModuleWindows[modRun] = nullptr;
    Hooks.updateYoursButton = nullptr;
}

// The order counts: settings first, then font and history, then the layout, which depends on the
// font's height. Showing comes last, since FormShow selects a history row and needs the list
// filled.
void TRunfrm::FormCreate()
{
    if (SettingsFile) {
        InstalledRun = SettingsFile->readBool(SettingsSection, QStringLiteral("InstalledRun"), false);
        ShowOnStartup = SettingsFile->readBool(RunSection, QStringLiteral("ShowOnStartup"), false);
        MinimizeOnUse = SettingsFile->readBool(RunSection, QStringLiteral("MinimizeOnUse"), false);
        // Taken whole: a program name is never cut before it is started.
        YourRunProgram = SettingsFile->readRaw(RunSection, QStringLiteral("YourRunProgram"),
                                               DefaultYourRunProgram);
    } else {
        YourRunProgram = DefaultYourRunProgram;
    }
    if (!YourRunProgram.isEmpty())
        UpdateYoursButton();

    RestoreFormPosition(this, RunSection, 50, 300, 270, 220);
    // Registered before LoadModuleFont, so that a font loaded there can reach ApplyRunFont.
    SetModuleFontTarget(ModuleNumber, [this](const QFont &font) {
        ApplyRunFont(font);
        return true;
    });
    LoadModuleFont(ModuleNumber);

    // Rows are appended in the order they were saved, and the first one becomes the current
    // command.
    const QStringList history = SettingsFile ? LoadRunHistory(*SettingsFile) : QStringList();
    for (const QString &row : history)
        InsertHistoryRow(ListBox1->count(), row);
    Edit1->setText(history.isEmpty() ? QString() : history.constFirst());

    if (!InstalledRun)
        InstallRunDefaults();

    for (QToolButton *b : {sbNew, sbDOS, sbYour, sbRun, sbClose})
        b->setCursor(handCursor());
    FormResize();
    UpdateItemStates();
    if (ShowOnStartup)
        show();
}

// The first run writes the defaults, replacing a program that stands in the file
// without the installed flag.
void TRunfrm::InstallRunDefaults()
{
    InstalledRun = true;
    YourRunProgram = DefaultYourRunProgram;
    if (SettingsFile) {
        // The next start reads this flag as true and skips the defaults, so a program stored later
        // is kept.
        SettingsFile->writeBool(SettingsSection, QStringLiteral("InstalledRun"), true);
        SettingsFile->writeString(RunSection, QStringLiteral("YourRunProgram"), YourRunProgram);
    }
    UpdateYoursButton();
}

// Only the command line's height changes here. Moving the list below it is left to FormResize,
// which the caller has to run.
void TRunfrm::ApplyRunFont(const QFont &font)
{
    Edit1->setFont(font);
    ListBox1->setFont(font);
    // The command line's height follows its font.
    Edit1->resize(Edit1->width(), Edit1->sizeHint().height());
}

void TRunfrm::FormShow()
{
    KeepFormOnScreen(this);
    setAcceptDrops(true);
    // A row selected before the window was hidden stays selected; otherwise the first one is, so
    // that the file panel has a row to describe.
    if (ListBox1->ItemIndex() < 0 && ListBox1->count() > 0)
        ListBox1->setItemIndex(0);
    UpdateItemStates();
    ShowFileInfo();
}

// This is the only place that saves the history, so rows added or removed reach the settings file
// when the window closes.
void TRunfrm::FormClose()
{
    setAcceptDrops(false);
    SaveFormPosition(this, RunSection);
    if (SettingsFile)
        SaveRunHistory(*SettingsFile, HistoryRows());
}

void TRunfrm::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // Spontaneous events come from the window system, such as restoring a minimized window, and
    // need no new set-up.
    if (!event->spontaneous())
        FormShow();
}

void TRunfrm::closeEvent(QCloseEvent *event)
{
    FormClose();
    event->accept();
}

void TRunfrm::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    // On each activation the command is selected whole, so that typing replaces it.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        SelectCommandText();
}

// The steps depend on each other: each button takes its place from the one to its left, so the row
// must be laid out from left to right.
void TRunfrm::FormResize()
{
    const int m = LayoutMargin;
    const int W = ClientArea->width();
    const int H = ClientArea->height();
    Bevel1->setGeometry(0, 0, W, Bevel1->height());
    Panel1->setVisible(true);
    // With H at 200 and a panel 20 high, its top is at 200 - 20 - 4 = 176, which leaves the margin
    // free below it.
    Panel1->setGeometry(m, H - Panel1->height() - m, W - 2 * m, Panel1->height());
    sbNew->move(m, sbNew->y());
    sbDOS->move(sbNew->x() + sbNew->width() + 7, sbDOS->y());
    // Yours keeps its place while it is hidden.
    sbYour->move(sbDOS->x() + sbDOS->width() + 7, sbYour->y());
    sbRun->move(sbYour->x() + sbYour->width() + 7, sbRun->y());
    Edit1->move(m, Edit1->y());
    ListBox1->move(m, ListBox1->y());
    // Uses the list's top from before it follows the command line, which is why a font
    // change lays the window out twice.
    ListBox1->resize(ListBox1->width(), H - ListBox1->y() - Panel1->height() - 7);
    // The Run button takes the width that is left. With W at 300, its x at 150 and a Close button
    // 40 wide, it gets 300 - 150 - 40 - 12 = 98 and ends at 248; Close then starts at 256, a gap
    // of 8.
    sbRun->resize(W - sbRun->x() - sbClose->width() - 12, sbRun->height());
    sbClose->move(W - sbClose->width() - m, sbClose->y());
    ListBox1->move(ListBox1->x(), Edit1->y() + Edit1->height() + 2);
    Edit1->resize(W - 2 * m, Edit1->height());
    ListBox1->resize(W - 2 * m, ListBox1->height());
}

void TRunfrm::UpdateYoursButton()
{
    sbYour->setVisible(!YourRunProgram.isEmpty());
    if (!YourRunProgram.isEmpty())
        sbYour->setToolTip(QStringLiteral("Yours: ") + YourRunProgram);
}

// Disabling Run2 also turns off its Return and Enter shortcuts, so they start nothing while the
// line is empty.
void TRunfrm::UpdateItemStates()
{
    const bool hasCommand = !Edit1->text().isEmpty();
    Run2->setEnabled(hasCommand);
    sbRun->setEnabled(hasCommand);
    RunYours1->setVisible(!YourRunProgram.isEmpty());
}

void TRunfrm::SelectCommandText()
{
    Edit1->setFocus();
    Edit1->selectAll();
}

QStringList TRunfrm::HistoryRows() const
{
    QStringList rows;
    rows.reserve(ListBox1->count());
    for (int i = 0; i < ListBox1->count(); ++i)
        rows.append(ListBox1->item(i)->text());
    return rows;
}

void TRunfrm::InsertHistoryRow(int index, const QString &text)
{
    ListBox1->insertString(index, text);
    // The picture goes into the decoration role, where the delegate from the constructor finds it.
    if (QListWidgetItem *item = ListBox1->item(index))
        item->setData(Qt::DecorationRole,
                      HeldPicture(itembmp, QStringLiteral(":/icons/run-item.svg")));
}

void TRunfrm::AddToHistory(const QString &text)
{
    QStringList rows = HistoryRows();
    // The free function decides on a copy of the rows whether the text is entered; the list gets a
    // new first row only when it returns true.
    if (::AddToHistory(rows, text))
        InsertHistoryRow(0, text);
    ListBox1->setItemIndex(0);
    Edit1->setText(ListBox1->item(0)->text());
}

QPoint TRunfrm::HistoryTextOrigin(const QRect &row) const
{
    // With a row at left 0 and a picture 16 pixels wide, the text begins at 0 + 16 + 6 = 22.
    return QPoint(row.left() + itembmp->width() + 6,
                  row.top() + HistoryTextOffset(ModuleFontSize[ModuleNumber]));
}

// Closing runs FormClose, which saves position and history, so anything to be saved must be in the
// list before this call.
void TRunfrm::CloseIfMinimizeOnUse()
{
    if (MinimizeOnUse)
        close();
}

void TRunfrm::OKBtnClick()
{
    SelectCommandText();
    if (Edit1->text().isEmpty()) {
        Beep();
        return;
    }
    // Entered before the window may close, because closing saves the history.
    AddToHistory(Edit1->text());
    CloseIfMinimizeOnUse();
    if (ListBox1->ItemIndex() >= 0)
        Edit1->setText(ListBox1->item(ListBox1->ItemIndex())->text());
    ShowFileInfo();
    UpdateItemStates();
    // Launching comes last, when list, panel and command line are already up to date, and takes
    // the command from Edit1 as the steps above left it.
    LaunchProgram(Edit1->text(), QString(), swNormal, true);
}

// Starts the command interpreter that the COMSPEC variable names. Neither the command line's text
// nor the history changes.
void TRunfrm::DOSbtnClick()
{
    SelectCommandText();
    CloseIfMinimizeOnUse();
    LaunchProgram(GetEnvVar(QStringLiteral("COMSPEC")), QString(), swNormal, true);
}

// Like DOSbtnClick, this bypasses the history.
void TRunfrm::sbYourClick()
{
    SelectCommandText();
    CloseIfMinimizeOnUse();
    LaunchProgram(YourRunProgram, QString(), swNormal, true);
}

void TRunfrm::BrowseClick(bool shift)
{
    SelectCommandText();
    // An empty result leaves the command line as it was. With Shift held the chosen program is
    // only entered, so that parameters can be added before it is run.
    const QString chosen = BrowseForProgram(QStringLiteral("Run Program"));
    if (!chosen.isEmpty()) {
        Edit1->setText(chosen);
        if (!shift)
            OKBtnClick();
    }
    SelectCommandText();
}

bool TRunfrm::takeShift()
{
    const bool shift = m_commandModifiers & Qt::ShiftModifier;
    // Cleared once read, so that an old Shift does not affect a later browse whose start the event
    // filter did not see.
    m_commandModifiers = {};
    return shift;
}

// A drop only fills in the command; the user still has to run it.
void TRunfrm::SetDroppedCommand(const QString &fileName)
{
    Edit1->setText(fileName);
}

namespace {

// The first local file of a drop, empty when it carries none.
QString firstDroppedFile(const QMimeData *mime)
{
    if (!mime || !mime->hasUrls())
        return QString();
    // Web addresses and other non-local entries are passed over, and after the first local file
    // the rest of the drop is ignored.
    for (const QUrl &url : mime->urls())
        if (url.isLocalFile() && !url.toLocalFile().isEmpty())
            return url.toLocalFile();
    return QString();
}

} // namespace

void TRunfrm::dragEnterEvent(QDragEnterEvent *event)
{
    // Accepting here is what lets the drop arrive later; a drag without a local file is not
    // accepted.
    if (!firstDroppedFile(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void TRunfrm::dragMoveEvent(QDragMoveEvent *event)
{
    if (!firstDroppedFile(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void TRunfrm::dropEvent(QDropEvent *event)
{
    const QString fileName = firstDroppedFile(event->mimeData());
    if (fileName.isEmpty())
        return;
    event->acceptProposedAction();
    SetDroppedCommand(fileName);
}

// Works on what the event filter recorded for the press behind this click. A click on the picture
// starts the row, a click elsewhere only copies its text to the command line.
void TRunfrm::ListBox1Click()
{
    UpdateItemStates();
    if (OverHistoryPicture) {
        // The second click of a double click leaves the start to the double click.
        if (m_inDoubleClick)
            return;
        // Set before the start is queued, so that a second click arriving in the meantime is
        // already recognised as part of the same start.
        m_pictureStarted = true;
        QMetaObject::invokeMethod(this, &TRunfrm::ListBox1DblClick, Qt::QueuedConnection);
        return;
    }
    // Checked against the count because rows can go after the last mouse event recorded one.
    if (HistoryRowUnderMouse >= 0 && HistoryRowUnderMouse < ListBox1->count())
        Edit1->setText(ListBox1->item(HistoryRowUnderMouse)->text());
}

// Shared by the double click and the click on the picture. The selected row replaces whatever was
// typed before the launch.
void TRunfrm::ListBox1DblClick()
{
    if (ListBox1->ItemIndex() >= 0)
        Edit1->setText(ListBox1->item(ListBox1->ItemIndex())->text());
    OKBtnClick();
}

// With no row selected the command line keeps its text, while the file panel is emptied.
void TRunfrm::ListBox1Change()
{
    UpdateItemStates();
    if (ListBox1->ItemIndex() >= 0)
        Edit1->setText(ListBox1->item(ListBox1->ItemIndex())->text());
    ShowFileInfo();
}

void TRunfrm::PopupMenu2Popup()
{
    const int row = HistoryRowUnderMouse;
    // A click below the last row gives -1, which clears the selection and so disables Remove.
    ListBox1->setItemIndex(row >= 0 && row < ListBox1->count() ? row : -1);
    ListBox1Change();
    Remove1->setEnabled(ListBox1->ItemIndex() >= 0);
}

void TRunfrm::Remove1Click()
{
    const int row = ListBox1->ItemIndex();
    if (row < 0)
        return;
    ListBox1->deleteString(row);
    // No neighbouring row takes over the selection, so choosing Remove again does nothing until a
    // row is selected.
    ListBox1->setItemIndex(-1);
}

void TRunfrm::ShowFileInfo()
{
    const int row = ListBox1->ItemIndex();
    Panel1->setText(row >= 0 ? RunFileInfoText(ListBox1->item(row)->text()) : QString());
}

void TRunfrm::ShowOnStartup1Click()
{
    // The global flag is what counts. The tick is set from it afterwards, whatever state the
    // action gave itself when it was clicked. Unlike the history, the choice is saved at once.
    ShowOnStartup = !ShowOnStartup;
    ShowOnStartup1->setChecked(ShowOnStartup);
    if (SettingsFile)
        SettingsFile->writeBool(RunSection, QStringLiteral("ShowOnStartup"), ShowOnStartup);
}

void TRunfrm::CloseOnUse1Click()
{
    MinimizeOnUse = !MinimizeOnUse;
    CloseOnUse1->setChecked(MinimizeOnUse);
    if (SettingsFile)
        SettingsFile->writeBool(RunSection, QStringLiteral("MinimizeOnUse"), MinimizeOnUse);
}

void TRunfrm::SetFont()
{
    if (RunModuleFontDialog(ModuleNumber, ListBox1->font(), 8, 14, false)) {
        // Say H is 200, the panel 20 high and the list's top moves from 60 to 66. The first pass
        // computes 200 - 60 - 20 - 7 = 113, so the list would end at 179, below the panel's top at
        // 176. The second pass starts from 66 and gets 107, ending at 173.
        FormResize();
        FormResize();
    }
}

void TRunfrm::VTsetup1Click()
{
    // The hook may be unset, and then the item does nothing.
    if (Hooks.showSetup)
        Hooks.showSetup();
}

void TRunfrm::Help1Click()
{
    services().help->showTopic(HelpTopic);
}

// Runs before the watched widget handles the event. Returning true keeps the event from it; the
// other branches only take notes or adjust the window and let the event go on.
bool TRunfrm::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    // The layout follows the client area and not the window, whose height also includes the menu
    // bar.
    if (watched == ClientArea && type == QEvent::Resize) {
        FormResize();
    } else if (watched == Edit1) {
        if (type == QEvent::KeyPress
            && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape)
            return true; // swallowed
        if (type == QEvent::FocusIn)
            Edit1->selectAll();
    } else if (watched == ListBox1->viewport()) {
        // The first click started its row from the picture, which put a row in front:
        // the second click of the double click lands on another row and must neither
        // select it nor start anything; the started row stays selected, as after Open.
        if (type == QEvent::MouseButtonDblClick && m_pictureStarted
            && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton)
            return true;
        // Recorded before the list reacts, so its click signals find the values of this very
        // event. A plain press starts a new click sequence and clears the started flag; moves
        // leave the double click flag as it is.
        if (type == QEvent::MouseMove || type == QEvent::MouseButtonPress
            || type == QEvent::MouseButtonDblClick) {
            if (type == QEvent::MouseButtonPress)
                m_pictureStarted = false;
            // The second press of a double click comes as its own event type.
            if (type != QEvent::MouseMove)
                m_inDoubleClick = type == QEvent::MouseButtonDblClick;
            const QPoint pos = static_cast<QMouseEvent *>(event)->position().toPoint();
            const QModelIndex index = ListBox1->indexAt(pos);
            HistoryRowUnderMouse = index.isValid() ? index.row() : -1;
            // The picture's zone runs from x 2 to 21 inclusive, in viewport coordinates; at 22 a
            // click counts as one on the text. Below the last row there is no picture to hit.
            OverHistoryPicture = index.isValid() && pos.x() >= 2 && pos.x() <= 21;
            if (OverHistoryPicture)
                ListBox1->viewport()->setCursor(handCursor());
            else
                ListBox1->viewport()->unsetCursor();
        }
    } else if (watched == ListBox1) {
        // A click signal that follows from the keyboard must not be taken for a click on the
        // picture, even with the mouse resting there.
        if (type == QEvent::KeyPress)
            OverHistoryPicture = false;
    } else if (watched == sbNew || watched == File1) {
        // Browse looks at Shift as it was in the event that started it.
        if (type == QEvent::MouseButtonRelease || type == QEvent::KeyPress)
            m_commandModifiers = static_cast<QInputEvent *>(event)->modifiers();
    }
    return QMainWindow::eventFilter(watched, event);
}
