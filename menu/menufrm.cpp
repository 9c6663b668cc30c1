/*
 * Runs a window that shows one level of a nested launcher menu and lets the user start, edit, move
 * and import its entries. m_store holds the records of the level on show and ListBox1 holds their
 * rows in the same order, so a record and its row must change together, at the same index.
 * MenuTotal is the index of the last record, -1 for an empty level. Changing level means saving,
 * clearing the list, setting CurrentLevel, calling readLevelTotal and then loading. Edits set
 * MenuModified, and SaveLevelIfModified writes them out before a level is replaced or the window
 * closes.
 */
#include "menu/menufrm.h"
#include "menu/menurows.h"
#include "menu/menurules.h"
#include "menu/pmimport.h"
#include "menu/propsfrm.h"
#include "menu/xferfrm.h"
#include "platform/deferredicon.h"
#include "platform/fontmap.h"
#include "platform/iconsource.h"
#include "platform/inifile.h"
#include "platform/screencursor.h"
#include "platform/services.h"
#include "common/formpos.h"
#include "common/globals.h"
#include "common/launch.h"
#include "common/modulefonts.h"
#include "common/utils.h"

#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QShowEvent>
#include <QStyledItemDelegate>
#include <QTimer>

namespace {

// Number of this window in the per-module font calls and its index in ModuleFontSize.
constexpr int MenuModule = 2;
constexpr int KindRole = Qt::UserRole;      // MenuRowKind of the row
constexpr int IconRole = Qt::UserRole + 1;  // the row's own icon (normal-icon mode)
// Where the row's icon comes from, until the row is first painted: most rows of a level are
// never seen, and a hidden window paints none.
constexpr int IconFileRole = Qt::UserRole + 2;
// Has a meaning only while IconFileRole is filled: rowPicture empties the file role after reading
// and leaves this one as it was.
constexpr int IconIndexRole = Qt::UserRole + 3;
// Side in pixels of a picture in normal-icon mode; the small pictures of the other mode keep their
// own size.
constexpr int IconSide = 32;

const QString KeyIcons = QStringLiteral("Icons");
const QString KeyShowOnStartup = QStringLiteral("ShowOnStartup");
const QString KeyMinimizeOnUse = QStringLiteral("MinimizeOnUse");
const QString KeyHomeMenu = QStringLiteral("HomeMenu");

bool isRoot(const QString &title)
{
    return title.compare(RootMenuTitle, Qt::CaseInsensitive) == 0;
}

// Windows' show command for a menu entry's run state.
int showCommandFor(int runState)
{
    // Any state other than 0 and 2 opens normally, so 1 from a dropped file and an out-of-range
    // value such as 7 both give swNormal.
    switch (runState) {
    case 0: return swMinimized;
    case 2: return swMaximized;
    default: return swNormal;
    }
}

// Draws the rows: picture at the left, title beside it.
class MenuRowDelegate : public QStyledItemDelegate {
public:
    // The form is made the Qt parent because setItemDelegate takes no ownership; the delegate is
    // deleted along with the form it points to.
    explicit MenuRowDelegate(TMenufrm *form) : QStyledItemDelegate(form), m_form(form) {}

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override
    {
        m_form->ListBox1DrawItem(painter, index.row(), option);
    }

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const override
    {
        // The height comes from the picture mode alone and not from the font, which is why
        // SetupIcons has to keep the font within the limits of the mode. A width of 1 stands in
        // until the view has a real one.
        return QSize(option.rect.width() > 0 ? option.rect.width() : 1,
                     menuRowMetrics(m_form->Icons).rowHeight);
    }

private:
    TMenufrm *m_form;
};

} // namespace

// The list as the storage sees it.
class TMenufrm::RowSink : public MenuRowSink {
public:
    explicit RowSink(TMenufrm *form) : m_form(form) {}
    // Painting is held off while the storage adds its rows, so a long level appears in one go.
    void beginUpdate() override { m_form->ListBox1->setUpdatesEnabled(false); }
    void endUpdate() override { m_form->ListBox1->setUpdatesEnabled(true); }
    void addRowWithIcon(const QString &iconFile, const QString &text, int iconIndex,
                        MenuRowKind kind) override
    {
        // Rows loaded from storage go through the same path as rows added by hand, so the picture
        // mode and the late icon reading apply to both.
        m_form->AddRowWithIcon(iconFile, text, iconIndex, kind);
    }
    int rowCount() const override { return m_form->ListBox1->count(); }

private:
    TMenufrm *m_form;
};

TMenufrm::TMenufrm(QWidget *parent)
    : QMainWindow(parent)
{
    // Creates the widgets and actions used from here on, so it has to come first.
    setupUi(this);
    // The glyphs are read when first painted, so a hidden window reads none.
    sbNew->setIcon(DeferredIcon(QStringLiteral(":/icons/menu-new.svg")));
    sbEdit->setIcon(DeferredIcon(QStringLiteral(":/icons/menu-props.svg")));
    sbStart->setIcon(DeferredIcon(QStringLiteral(":/icons/menu-back.svg")));
    sbHome->setIcon(DeferredIcon(QStringLiteral(":/icons/menu-home.svg")));
    sbClose->setIcon(DeferredIcon(QStringLiteral(":/icons/menu-close.svg")));
    SetModuleWindowFlags(this);
    ::Menufrm = this;
    ModuleWindows[modMenu] = this;
    // The sink must exist before FormCreate, which loads the first level through it.
    m_sink = new RowSink(this);
    FormCreate();
}

TMenufrm::~TMenufrm()
{
    // The registered handler captures this window, so it is taken out before the window goes.
    SetModuleFontTarget(MenuModule, {});
    // The global pointers are cleared only if they still name this window; another instance may
    // have put itself there since.
    if (::Menufrm == this)
        ::Menufrm = nullptr;
    if (ModuleWindows[modMenu] == this)
        ModuleWindows[modMenu] = nullptr;
    delete m_sink;
}

// ---------------------------------------------------------------------------------------
// Creation, showing, closing

void TMenufrm::FormCreate()
{
    // While this is set, GotoHome leaves the hourglass on after loading.
    m_creating = true;
    m_refocusList = true;
    ListBox1->setItemDelegate(new MenuRowDelegate(this));
    ListBox1->setScrollWidthHorzUse(false);
    ListBox1->setSelectionMode(QAbstractItemView::SingleSelection);
    ListBox1->viewport()->setMouseTracking(true);
    // Two filters are needed: the mouse and drag events of a scroll area arrive at its viewport,
    // the key events at the list itself.
    ListBox1->viewport()->installEventFilter(this);
    ListBox1->installEventFilter(this);
    // Drops on the list are taken by this window, never by the list itself.
    ListBox1->viewport()->setAcceptDrops(true);
    ListBox1->setDragCursor(dragItemCursor());
    ClientArea->installEventFilter(this);
    Panel1->setBuddy(ListBox1); // so that "&&" shows as one ampersand
    connectCommands();

    // Stays false without a settings file as well, so the default menu is then written too.
    bool installed = false;
    if (SettingsFile) {
        installed = SettingsFile->readBool(QStringLiteral("Settings"),
                                           QStringLiteral("InstalledMenu"), false);
        Icons = SettingsFile->readBool(MenuModuleSection, KeyIcons, true);
        ShowOnStartup = SettingsFile->readBool(MenuModuleSection, KeyShowOnStartup, false);
        MinimizeOnUse = SettingsFile->readBool(MenuModuleSection, KeyMinimizeOnUse, false);
        HomeMenu = SettingsFile->readString(MenuModuleSection, KeyHomeMenu, QString());
    }
    // A place found for this section is used as the fallback position; without one the window
    // falls back to 200 by 450 at 1600, 0.
    const FormPlace *place = FormPlaceFor(MenuModuleSection);
    if (place)
        RestoreFormPosition(this, MenuModuleSection, place->left, place->top, place->width,
                            place->height);
    else
        RestoreFormPosition(this, MenuModuleSection, 1600, 0, 200, 450);

    // The list still has its 10-point design font, inside both modes' limits: this pass
    // never clamps the desktop's font and stores it over the menu's own.
    SetupIcons();
    // Registered before LoadModuleFont, so that the handler is in place when the stored font is
    // loaded.
    SetModuleFontTarget(MenuModule, [this](const QFont &font) {
        applyListFont(font);
        return true;
    });
    LoadModuleFont(MenuModule);

    if (!installed)
        MenuStore::WriteDefaultMenu();

    // Start at the root with a fresh level stack. This follows the writing of the default menu, so
    // a first start already reads those entries.
    m_store.Levels = MenuLevelStack();
    m_store.readLevelTotal();
    ItemClip = MenuItemRecord();
    if (m_store.MenuTotal != -1)
        m_store.LoadMenuLevel(*m_sink);
    // Loading is not an edit: without this reset the first change of level could write back a
    // level nobody touched.
    m_store.MenuModified = false;

    // On an empty level selectRow turns 0 into -1, so no check is needed here.
    selectRow(0);
    // Called directly so that the title panel and the commands are right even if setting the row
    // raised no change signal.
    ListBox1Change();
    if (!HomeMenu.isEmpty())
        GotoHome();

    for (QToolButton *b : {sbNew, sbEdit, sbStart, sbHome, sbClose})
        b->setCursor(handCursor());

    m_creating = false;
    if (ShowOnStartup)
        show();
}

void TMenufrm::connectCommands()
{
    // Commands that appear in several places have one action for each place. They share a slot
    // here, and updateMenuItems or UpdateNavigationItems must enable them together.
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    PopupMenu1->addActions({PopBack1, PopHome1});
    PopupMenu1->addSeparator();
    PopupMenu1->addActions({PopCut1, PopCopy1, PopPaste1});
    PopupMenu1->addSeparator();
    PopupMenu1->addAction(PopClose1);
    PopupMenu2 = new QMenu(this);
    PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
    PopupMenu2->addAction(PopClose2);

    // The hidden twins exist only for their shortcuts.
    addActions({previous2, Cut2, Copy2, Paste2, MoveUp1, MoveDown1});
    // Qt tells the main Return key from the Enter key of the number pad, so both are listed.
    Run1->setShortcuts({QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
    Edit1->setShortcuts({QKeySequence(Qt::ALT | Qt::Key_Return),
                         QKeySequence(Qt::ALT | Qt::Key_Enter)});

    connect(InsertMenu1, &QAction::triggered, this, &TMenufrm::InsertMenu1Click);
    connect(Insert1, &QAction::triggered, this, &TMenufrm::Insert1Click);
    connect(Run1, &QAction::triggered, this, &TMenufrm::Run1Click);
    connect(Delete1, &QAction::triggered, this, &TMenufrm::Delete1Click);
    connect(Edit1, &QAction::triggered, this, &TMenufrm::Edit1Click);
    connect(PreviousMenu1, &QAction::triggered, this, &TMenufrm::PreviousMenu1Click);
    connect(previous2, &QAction::triggered, this, &TMenufrm::PreviousMenu1Click);
    connect(PopBack1, &QAction::triggered, this, &TMenufrm::PreviousMenu1Click);
    connect(Home1, &QAction::triggered, this, &TMenufrm::GotoHome);
    connect(PopHome1, &QAction::triggered, this, &TMenufrm::GotoHome);
    connect(AddPMGroups1, &QAction::triggered, this, &TMenufrm::AddPMGroups1Click);
    connect(StartMenu1, &QAction::triggered, this, &TMenufrm::StartMenu1Click);
    connect(Help1, &QAction::triggered, this, &TMenufrm::Help1Click);
    connect(Close1, &QAction::triggered, this, &TMenufrm::Close1Click);
    connect(PopClose1, &QAction::triggered, this, &TMenufrm::Close1Click);
    connect(PopClose2, &QAction::triggered, this, &TMenufrm::Close1Click);

    connect(Cut1, &QAction::triggered, this, &TMenufrm::Cut1Click);
    connect(Cut2, &QAction::triggered, this, &TMenufrm::Cut1Click);
    connect(PopCut1, &QAction::triggered, this, &TMenufrm::Cut1Click);
    connect(Copy1, &QAction::triggered, this, &TMenufrm::Copy1Click);
    connect(Copy2, &QAction::triggered, this, &TMenufrm::Copy1Click);
    connect(PopCopy1, &QAction::triggered, this, &TMenufrm::Copy1Click);
    connect(Paste1, &QAction::triggered, this, &TMenufrm::Paste1Click);
    connect(Paste2, &QAction::triggered, this, &TMenufrm::Paste1Click);
    connect(PopPaste1, &QAction::triggered, this, &TMenufrm::Paste1Click);
    connect(Xfer1, &QAction::triggered, this, &TMenufrm::Xfer1Click);
    connect(MoveUp1, &QAction::triggered, this, &TMenufrm::MoveUp1Click);
    connect(MoveDown1, &QAction::triggered, this, &TMenufrm::MoveDown1Click);

    connect(ShowOnStartup1, &QAction::triggered, this, &TMenufrm::ShowOnStartup1Click);
    connect(CloseOnUse1, &QAction::triggered, this, &TMenufrm::CloseOnUse1Click);
    connect(NormalIcons1, &QAction::triggered, this, &TMenufrm::NormalIcons1Click);
    connect(SetFont1, &QAction::triggered, this, &TMenufrm::SetFont);
    connect(HomeMenu1, &QAction::triggered, this, &TMenufrm::HomeMenu1Click);
    connect(More1, &QAction::triggered, this, &TMenufrm::More1Click);

    connect(sbNew, &QToolButton::clicked, this, &TMenufrm::New1Click);
    connect(sbEdit, &QToolButton::clicked, this, &TMenufrm::Edit1Click);
    connect(sbStart, &QToolButton::clicked, this, &TMenufrm::PreviousMenu1Click);
    connect(sbHome, &QToolButton::clicked, this, &TMenufrm::GotoHome);
    connect(sbClose, &QToolButton::clicked, this, &TMenufrm::Close1Click);

    connect(ListBox1, &QListWidget::itemDoubleClicked, this, &TMenufrm::ListBox1DblClick);
    connect(ListBox1, &TSListBox::OnClick, this, &TMenufrm::ListBox1Click);
    connect(ListBox1, &TSListBox::OnChange, this, &TMenufrm::ListBox1Change);

    // The check marks and enabled states are worked out again just before a menu opens, because
    // the selection, the buffer or the transfer window may have changed.
    connect(File1, &QMenu::aboutToShow, this, &TMenufrm::File1Click);
    connect(Edit3, &QMenu::aboutToShow, this, &TMenufrm::Edit3Click);
    connect(Options1, &QMenu::aboutToShow, this, &TMenufrm::Options1Click);
    connect(PopupMenu1, &QMenu::aboutToShow, this, &TMenufrm::PopupMenu1Popup);
    // The position arrives in viewport coordinates. ListBox1MouseMove runs first to note the row
    // below it, since PopupMenu1Popup selects that row as the menu opens.
    connect(ListBox1, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        ListBox1MouseMove(pos);
        PopupMenu1->popup(ListBox1->viewport()->mapToGlobal(pos));
    });
    connect(Panel1, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        PopupMenu2->popup(Panel1->mapToGlobal(pos));
    });
}

void TMenufrm::showEvent(QShowEvent *event)
{
    // Spontaneous show events come from the window system, for instance when a minimized window is
    // restored; the set-up is meant only for a show made by the program.
    if (!event->spontaneous())
        FormShow();
    QMainWindow::showEvent(event);
}

void TMenufrm::FormShow()
{
    KeepFormOnScreen(this);
    UpdateMenuButtons();
    setAcceptDrops(true);
    // Goes with setAcceptDrops and is undone in FormClose. dragEvent checks this flag itself
    // because the list viewport has its own drop setting, which stays on.
    m_acceptFiles = true;
}

void TMenufrm::closeEvent(QCloseEvent *event)
{
    // The event is accepted whatever FormClose does; if the level can't be saved, the user gets
    // the message and the window still closes.
    FormClose();
    event->accept();
}

void TMenufrm::FormClose()
{
    setAcceptDrops(false);
    m_acceptFiles = false;
    // The transfer window does not stay open without this one.
    if (::Xferfrm && ::Xferfrm->isVisible())
        ::Xferfrm->close();
    SaveFormPosition(this, MenuModuleSection);
    // Must come before the flush below, so that the flush also covers the level saved here.
    SaveLevelIfModified();
    // Commit now, so that a failing write is reported while the user can still see
    // which window it came from; the settings file reports it once.
    if (SettingsFile)
        SettingsFile->flush();
}

// Lays the widgets out by hand, each one from the place of the one before it, so the order of the
// moves matters. Neighbouring buttons overlap by one pixel to share a border.
void TMenufrm::FormResize()
{
    const int w = ClientArea->width();
    const int h = ClientArea->height();
    Bevel1->setGeometry(0, 0, w, Bevel1->height());
    Panel1->setVisible(true);
    Panel1->setGeometry(4, h - Panel1->height() - 4, w - 8, Panel1->height());
    sbNew->move(4, sbNew->y());
    sbEdit->move(sbNew->x() + sbNew->width() - 1, sbEdit->y());
    sbStart->move(sbEdit->x() + sbEdit->width() + 7, sbStart->y());
    sbHome->move(sbStart->x() + sbStart->width() - 1, sbHome->y());
    sbClose->move(w - sbClose->width() - 4, sbClose->y());
    // The 7 is the panel's 4-pixel bottom margin plus a gap of 3. With h 400, a list top of 40 and
    // a panel height of 20, the list is 333 high and ends at 373, and the panel starts at 376.
    // qMax keeps the height from going negative in a very low window.
    ListBox1->setGeometry(4, ListBox1->y(), w - 8,
                          qMax(0, h - ListBox1->y() - Panel1->height() - 7));
}

// Returning true keeps an event from its widget. Drag events on the viewport and the "+" and "-"
// keys are kept back; mouse events are only noted here and go on to the list, which still does its
// own selecting.
bool TMenufrm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ClientArea && event->type() == QEvent::Resize) {
        FormResize();
    } else if (watched == ListBox1->viewport()) {
        if (dragEvent(event, true))
            return true;
        switch (event->type()) {
        case QEvent::MouseMove:
            ListBox1MouseMove(static_cast<QMouseEvent *>(event)->position().toPoint());
            break;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            // The second press of a double click comes as its own event type.
            m_inDoubleClick = event->type() == QEvent::MouseButtonDblClick;
            // A plain press begins a new gesture, so the mark of an earlier opening goes. The
            // second press of a double click keeps it, because ListBox1DblClick has yet to look at
            // it.
            if (!m_inDoubleClick)
                m_pictureOpened = false;
            // The position is taken again at the press, so that m_overRowPicture fits this click
            // even if no move event came before it.
            ListBox1MouseMove(static_cast<QMouseEvent *>(event)->position().toPoint());
            ListBox1MouseDown();
            break;
        case QEvent::Leave:
            // Without this, the last row passed would still count as being under the mouse after
            // the pointer has left.
            m_rowUnderMouse = -1;
            break;
        default:
            break;
        }
    } else if (watched == ListBox1 && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        ListBox1KeyDown();
        if (ListBox1KeyPress(key->text()))
            return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------------------
// Rows

QIcon TMenufrm::defaultIcon(MenuRowKind kind) const
{
    // Picture 1 stands for a submenu and picture 2 for an item.
    return programIcon(kind == MenuRowKind::Submenu ? 1 : 2);
}

QIcon TMenufrm::extractIcon(const QString &iconFile, int iconIndex) const
{
    // A null icon means "none found"; rowPicture then falls back to the picture of the row's kind.
    if (iconFile.isEmpty())
        return QIcon();
    return iconFromFile(iconFile, iconIndex);
}

// A row outside the list, such as -1 or the current count, appends. The icon is kept only in
// normal-icon mode, so rows built in the other mode have none and a change of mode needs
// ReloadMenuLevel. The list owns the new item.
QListWidgetItem *TMenufrm::insertRow(int row, const QString &text, MenuRowKind kind,
                                     const QIcon &icon)
{
    auto *item = new QListWidgetItem(text);
    item->setData(KindRole, int(kind));
    if (Icons)
        item->setData(IconRole, icon);
    if (row < 0 || row >= ListBox1->count())
        ListBox1->addItem(item);
    else
        ListBox1->insertItem(row, item);
    return item;
}

void TMenufrm::AddRowDefault(const QString &text, MenuRowKind kind)
{
    insertRow(-1, text, kind, Icons ? defaultIcon(kind) : QIcon());
}

void TMenufrm::AddRowWithIcon(const QString &iconFile, const QString &text, int iconIndex,
                              MenuRowKind kind)
{
    // With small pictures no icon file is noted, so none is ever read for these rows.
    if (!Icons) {
        AddRowDefault(text, kind);
        return;
    }
    insertRowWithIconFile(-1, text, kind, iconFile, iconIndex);
}

void TMenufrm::InsertRowDefault(int row, const QString &text, MenuRowKind kind)
{
    insertRow(row, text, kind, Icons ? defaultIcon(kind) : QIcon());
}

void TMenufrm::InsertRowWithIcon(const QString &iconFile, const QString &text, int iconIndex,
                                 int row, MenuRowKind kind)
{
    if (!Icons) {
        InsertRowDefault(row, text, kind);
        return;
    }
    insertRowWithIconFile(row, text, kind, iconFile, iconIndex);
}

void TMenufrm::insertRowWithIconFile(int row, const QString &text, MenuRowKind kind,
                                     const QString &iconFile, int iconIndex)
{
    // Without a file there is nothing to put off: the row gets the default picture of its kind at
    // once.
    if (iconFile.isEmpty()) {
        InsertRowDefault(row, text, kind);
        return;
    }
    QListWidgetItem *item = insertRow(row, text, kind, QIcon());
    // Only the file name and index are kept here; rowPicture reads the icon when the row is first
    // painted.
    item->setData(IconFileRole, iconFile);
    item->setData(IconIndexRole, iconIndex);
}

void TMenufrm::SetRowIcon(int row, const QString &iconFile, int iconIndex, MenuRowKind kind)
{
    // The small pictures depend on the kind alone, so a new icon file changes nothing on screen in
    // that mode.
    if (!Icons)
        return;
    QListWidgetItem *item = ListBox1->item(row);
    if (!item)
        return;
    if (iconFile.isEmpty()) {
        SetRowDefaultIcon(row, kind);
        return;
    }
    item->setData(KindRole, int(kind));
    // The old picture is dropped and the new source noted, so the next paint reads the icon
    // afresh.
    item->setData(IconRole, QVariant());
    item->setData(IconFileRole, iconFile);
    item->setData(IconIndexRole, iconIndex);
}

void TMenufrm::SetRowDefaultIcon(int row, MenuRowKind kind)
{
    QListWidgetItem *item = ListBox1->item(row);
    if (!item)
        return;
    item->setData(KindRole, int(kind));
    // A file still waiting to be read would otherwise replace the default icon at the next paint.
    item->setData(IconFileRole, QVariant());
    if (Icons)
        item->setData(IconRole, defaultIcon(kind));
}

MenuRowKind TMenufrm::rowKind(int row) const
{
    const QListWidgetItem *item = ListBox1->item(row);
    // A row that does not exist counts as a plain item, so callers get a usable kind without a
    // check of their own.
    if (!item)
        return MenuRowKind::Item;
    return MenuRowKind(item->data(KindRole).toInt());
}

// Gives the picture to draw and, in normal-icon mode, fills the row's icon cache as it goes: the
// method is const for the form but writes to the list item.
QPixmap TMenufrm::rowPicture(int row) const
{
    QListWidgetItem *item = ListBox1->item(row);
    if (!item)
        return QPixmap();
    if (!Icons)
        return rowKind(row) == MenuRowKind::Submenu
                   ? HeldPicture(menubmp, QStringLiteral(":/icons/menu-small-submenu.svg"))
                   : HeldPicture(itembmp, QStringLiteral(":/icons/menu-small-item.svg"));
    if (const QVariant file = item->data(IconFileRole); file.isValid()) {
        // Read now, the first time the row is shown; a file without the icon gives the
        // kind's own picture.
        QIcon icon = extractIcon(file.toString(), item->data(IconIndexRole).toInt());
        if (icon.isNull())
            icon = defaultIcon(rowKind(row));
        // Emptying this role marks the file as read. Without it the icon would be extracted again
        // at each paint, and a file without an icon would be tried over and over.
        item->setData(IconFileRole, QVariant());
        item->setData(IconRole, icon);
    }
    const QIcon icon = item->data(IconRole).value<QIcon>();
    return icon.isNull() ? QPixmap() : icon.pixmap(IconSide, IconSide);
}

void TMenufrm::ListBox1DrawItem(QPainter *painter, int index, const QStyleOptionViewItem &option)
{
    const QRect rect = option.rect;
    const bool selected = option.state & QStyle::State_Selected;
    painter->save();
    painter->fillRect(rect, selected ? option.palette.highlight() : option.palette.base());
    const QPixmap picture = rowPicture(index);
    // The text starts after this width. In normal-icon mode it is fixed, so the titles line up
    // whatever the icons measure; a missing small picture counts as 20.
    const int pictureWidth = Icons ? IconSide : (picture.isNull() ? 20 : picture.width());
    if (!picture.isNull()) {
        const QPoint at = menuRowPicturePos(rect);
        // QIcon may return a pixmap smaller than asked for, so it is drawn into the full square
        // and stretched if needed. Small pictures are drawn at their own size.
        if (Icons)
            painter->drawPixmap(QRect(at, QSize(IconSide, IconSide)), picture);
        else
            painter->drawPixmap(at, picture);
    }
    const QPoint textAt = menuRowTextPos(rect, Icons, pictureWidth, ModuleFontSize[MenuModule]);
    painter->setFont(option.font);
    painter->setPen(option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
    const QListWidgetItem *item = ListBox1->item(index);
    if (item)
        painter->drawText(QRect(textAt, QPoint(rect.right(), rect.bottom())),
                          Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, item->text());
    painter->restore();
}

void TMenufrm::clearList()
{
    // Removes the rows only; the records in m_store stay until the storage reads another level.
    ListBox1->clear();
}

int TMenufrm::selectedRow() const
{
    return ListBox1->ItemIndex();
}

void TMenufrm::selectRow(int row)
{
    // A row outside the list clears the selection. Callers rely on this for empty levels and for
    // remembered rows that no longer exist.
    ListBox1->setItemIndex(row >= 0 && row < ListBox1->count() ? row : -1);
}

// Adds the rows of the current level to whatever the list holds, so the callers clear it and call
// readLevelTotal first.
void TMenufrm::loadLevel()
{
    setScreenCursor(ScreenCursor::HourGlass);
    m_store.LoadMenuLevel(*m_sink);
    setScreenCursor(ScreenCursor::Default);
}

// ---------------------------------------------------------------------------------------
// Fonts and picture modes

void TMenufrm::applyListFont(const QFont &font)
{
    // Only the family is replaced; size and style stay as they were given. The layout is redone
    // because the view keeps its row positions from before.
    QFont f(font);
    f.setFamily(mapFaceName(font.family()));
    ListBox1->setFont(f);
    ListBox1->doItemsLayout();
    ListBox1->viewport()->update();
}

// Applies the limits of the picture mode to the font dialog and then brings the present font
// within them. If the size already fits, the work ends with a new layout; otherwise the clamped
// font is stored and the level reloaded.
void TMenufrm::SetupIcons()
{
    SaveLevelIfModified();
    const MenuRowMetrics m = menuRowMetrics(Icons);
    m_menuFontMin = m.fontMin;
    m_menuFontMax = m.fontMax;
    FontDialog1.minFontSize = m.fontMin;
    FontDialog1.maxFontSize = m.fontMax;
    ListBox1->doItemsLayout();
    ListBox1->viewport()->update();

    const int size = ListBox1->font().pointSize();
    // A font set in pixels reports a point size of -1 and is left alone.
    if (size < 0 || clampMenuFontSize(size, Icons) == size)
        return;
    QFont f = ListBox1->font();
    f.setPointSize(clampMenuFontSize(size, Icons));
    // Set before the call below, which is given only the module number and no font.
    FontDialog1.font = f;
    SaveModuleFont(MenuModule);
    ReloadMenuLevel();
}

void TMenufrm::ReloadMenuLevel()
{
    setScreenCursor(ScreenCursor::HourGlass);
    // The rows are about to be rebuilt from storage, so unsaved edits have to be there first. If
    // they can't be written, the list stays as it is and the edits are kept.
    if (!SaveLevelIfModified()) {
        setScreenCursor(ScreenCursor::Default);
        return;
    }
    // Clearing the list loses the selection, so the row is noted before that and chosen again
    // after loading.
    const int row = selectedRow();
    ListBox1->hide();
    clearList();
    m_store.LoadMenuLevel(*m_sink);
    selectRow(row);
    ListBox1->show();
    setScreenCursor(ScreenCursor::Default);
}

// ---------------------------------------------------------------------------------------
// Navigation

bool TMenufrm::SaveLevelIfModified()
{
    // Nothing to save counts as success. A false result means that the edits exist only in memory,
    // so a caller about to replace the level must stop.
    if (!m_store.MenuModified)
        return true;
    QString error;
    if (m_store.SaveMenuLevel(*m_sink, &error))
        return true;
    // The hourglass of a caller would otherwise stay on while the message waits for an answer.
    setScreenCursor(ScreenCursor::Default);
    services().dialogs->messageDlg(error, MsgType::Warning, mbOK);
    return false;
}

void TMenufrm::OpenSubmenu()
{
    const int row = selectedRow();
    if (row < 0 || row > m_store.MenuTotal)
        return;
    MenuLevelStack &levels = m_store.Levels;
    // Checked before anything changes, so LevelTitles is written at MaxMenuLevels at the most.
    if (levels.CurrentLevel >= MaxMenuLevels) {
        setScreenCursor(ScreenCursor::Default);
        services().dialogs->messageDlg(QStringLiteral("Already at maximum sub-menu level."),
                                       MsgType::Information, mbOK);
        return;
    }
    ListBox1->hide();
    if (!SaveLevelIfModified()) {
        ListBox1->show();
        return;
    }
    // The title must be taken before the next level replaces the records. From level 1 with row 3
    // "Games" selected, LevelTitles[2] becomes "Games", RememberedRows[1] becomes 3 and
    // CurrentLevel becomes 2; GoBack later selects row 3 again.
    levels.LevelTitles[size_t(levels.CurrentLevel + 1)] = m_store.MenuRecords[size_t(row)].Title;
    levels.RememberedRows[size_t(levels.CurrentLevel)] = row;
    clearList();
    ++levels.CurrentLevel;
    m_store.readLevelTotal();
    // An empty submenu is shown as the cleared list; there is nothing to load or select.
    if (m_store.MenuTotal != -1) {
        loadLevel();
        selectRow(0);
    }
    ListBox1->show();
    // The title panel and the buttons depend on the level, so they are refreshed even when the new
    // level has no rows.
    ListBox1Change();
}

void TMenufrm::GoBack()
{
    MenuLevelStack &levels = m_store.Levels;
    if (levels.CurrentLevel <= 1) {
        Beep();
        return;
    }
    ListBox1->hide();
    // A failed save leaves the level and its rows in place, so the user can go on from there.
    if (!SaveLevelIfModified()) {
        ListBox1->show();
        return;
    }
    clearList();
    --levels.CurrentLevel;
    m_store.readLevelTotal();
    loadLevel();
    selectRow(0);
    // CurrentLevel has already been lowered, so this reads the row from which the submenu was
    // opened.
    selectRow(levels.RememberedRows[size_t(levels.CurrentLevel)]);
    ListBox1->show();
    ListBox1Change();
}

// Goes straight to the root from any depth, and at the root just selects the first row. After a
// failed save it returns with CurrentLevel unchanged, which AddPMGroups1Click uses to notice the
// failure.
void TMenufrm::GoOne()
{
    MenuLevelStack &levels = m_store.Levels;
    if (levels.CurrentLevel > 1) {
        if (!SaveLevelIfModified())
            return;
        levels.CurrentLevel = 1;
        m_store.readLevelTotal();
        clearList();
        loadLevel();
    }
    if (m_store.MenuTotal != -1)
        selectRow(0);
    ListBox1Change();
}

void TMenufrm::GotoHome()
{
    // The root is level 1 and has no place at level 2, so it is reached through GoOne.
    if (isRoot(HomeMenu)) {
        GoOne();
        return;
    }
    if (!SaveLevelIfModified())
        return;
    MenuLevelStack &levels = m_store.Levels;
    // The home menu is always shown as level 2, directly below the root, however deep it was when
    // it was chosen. GoBack from there leads to the root, and the remembered row 0 puts the
    // selection on its first entry.
    levels.LevelTitles[2] = HomeMenu;
    levels.RememberedRows[1] = 0;
    clearList();
    levels.CurrentLevel = 2;
    m_store.readLevelTotal();
    if (m_store.MenuTotal != -1) {
        setScreenCursor(ScreenCursor::HourGlass);
        m_store.LoadMenuLevel(*m_sink);
        selectRow(0);
        // While the window is created, start-up owns the cursor.
        if (!m_creating)
            setScreenCursor(ScreenCursor::Default);
    }
    ListBox1Change();
}

bool TMenufrm::shiftHeld() const
{
    return QGuiApplication::keyboardModifiers() & Qt::ShiftModifier;
}

void TMenufrm::PreviousMenu1Click()
{
    // Shift turns "one level back" into "back to the root", for the button as well as for the menu
    // items that share this slot.
    if (shiftHeld())
        GoOne();
    else
        GoBack();
}

void TMenufrm::Run1Click()
{
    const int row = selectedRow();
    if (row < 0 || row > m_store.MenuTotal) {
        Beep();
        return;
    }
    // A copy rather than a reference, since close() may save the level before the record is last
    // used.
    const MenuItemRecord r = m_store.MenuRecords[size_t(row)];
    if (r.isSubmenu()) {
        OpenSubmenu();
        return;
    }
    const int show = showCommandFor(r.RunState);
    // Despite its name the setting closes the window, and it does so before the program starts.
    // Submenus have returned above, so opening one keeps the window open.
    if (MinimizeOnUse)
        close();
    LaunchProgram(r.Command, r.Directory, show, true);
}

void TMenufrm::ListBox1DblClick()
{
    // A double click opens once: not again when its first click was on the picture.
    if (m_pictureOpened)
        return;
    Run1Click();
}

// ---------------------------------------------------------------------------------------
// State refresh and enabling

void TMenufrm::ListBox1Change()
{
    UpdateMenuPanel();
    UpdateMenuButtons();
    if (m_refocusList)
        ListBox1->setFocus();
    else
        m_refocusList = true;
}

void TMenufrm::UpdateMenuPanel()
{
    // Panel1 has a buddy, so a single ampersand would be taken as the mark of a shortcut letter;
    // doubling it keeps it visible. The leading blank sets the title off from the edge.
    Panel1->setText(QLatin1Char(' ') + DoubleFirstAmpersand(currentTitle()));
}

// Gathers what the enabling rules look at, so that menuEnabling can decide without touching the
// window. A command that depends on something new needs its value filled in here.
static MenuCommandState commandState(const TMenufrm &form, int selected)
{
    MenuCommandState s;
    s.currentLevel = form.currentLevel();
    s.rowSelected = selected >= 0;
    s.menuTotal = form.store().MenuTotal;
    s.currentTitle = form.currentTitle();
    s.homeMenu = form.HomeMenu;
    s.clipFilled = !form.ItemClip.Title.isEmpty();
    s.transferVisible = ::Xferfrm && ::Xferfrm->isVisible();
    return s;
}

void TMenufrm::UpdateMenuButtons()
{
    const MenuEnabling e = menuEnabling(commandState(*this, selectedRow()));
    sbStart->setEnabled(e.back);
    sbHome->setEnabled(e.home);
    sbNew->setEnabled(e.newItem);
    sbEdit->setEnabled(e.properties);
    UpdateNavigationItems();
    // The menus' items follow too, so that their shortcuts never act on a stale state.
    updateMenuItems();
}

void TMenufrm::UpdateNavigationItems()
{
    const MenuEnabling e = menuEnabling(commandState(*this, selectedRow()));
    PreviousMenu1->setEnabled(e.back);
    previous2->setEnabled(e.back);
    PopBack1->setEnabled(e.back);
    Home1->setEnabled(e.home);
    PopHome1->setEnabled(e.home);
}

void TMenufrm::updateMenuItems()
{
    const MenuEnabling e = menuEnabling(commandState(*this, selectedRow()));
    Insert1->setEnabled(e.newItem);
    Edit1->setEnabled(e.properties);
    Run1->setEnabled(e.properties);
    Delete1->setEnabled(e.rowCommands);
    StartMenu1->setEnabled(e.startMenu);
    // The hidden twins are switched together with the visible actions: a disabled action ignores
    // its shortcut, so a twin left enabled would still act.
    for (QAction *a : {Cut1, Cut2, PopCut1, Copy1, Copy2, PopCopy1})
        a->setEnabled(e.rowCommands);
    for (QAction *a : {Paste1, Paste2, PopPaste1})
        a->setEnabled(e.paste);
    // The transfer command can be used at any time; its check mark shows whether that window is
    // open.
    Xfer1->setEnabled(true);
    Xfer1->setChecked(e.transferChecked);
    HomeMenu1->setEnabled(e.setHomeMenu);
    ShowOnStartup1->setChecked(ShowOnStartup);
    CloseOnUse1->setChecked(MinimizeOnUse);
    NormalIcons1->setChecked(Icons);
}

void TMenufrm::File1Click()
{
    updateMenuItems();
}

void TMenufrm::Edit3Click()
{
    updateMenuItems();
}

void TMenufrm::Options1Click()
{
    updateMenuItems();
}

void TMenufrm::PopupMenu1Popup()
{
    // The row under the mouse is selected first, so that the commands act on it. A click below the
    // last row gives -1, and the states are then worked out for no selected row.
    selectRow(m_rowUnderMouse);
    updateMenuItems();
    UpdateNavigationItems();
    UpdateMenuButtons();
}

// ---------------------------------------------------------------------------------------
// Mouse and keys

void TMenufrm::ListBox1MouseMove(const QPoint &pos)
{
    const QModelIndex index = ListBox1->indexAt(pos);
    m_rowUnderMouse = index.isValid() ? index.row() : -1;
    m_overRowPicture = m_rowUnderMouse >= 0 && overMenuRowPicture(pos.x(), Icons);
    if (m_overRowPicture) {
        ListBox1->viewport()->setCursor(handCursor());
        // A press on the picture opens the entry and a press on the title may start a drag, so
        // dragging is switched off while the pointer is over the picture.
        ListBox1->setDragEnabled(false);
    } else {
        ListBox1->viewport()->unsetCursor();
        ListBox1->setDragEnabled(true);
    }
}

void TMenufrm::ListBox1MouseDown()
{
    // Tells the next ListBox1Change not to move the focus in the middle of a mouse press.
    m_refocusList = false;
}

void TMenufrm::ListBox1Click()
{
    UpdateMenuButtons();
    SelectedMenuRow = selectedRow();
    // The second click of a double click leaves the opening to the double click.
    if (!m_overRowPicture || m_inDoubleClick)
        return;
    // Lets ListBox1DblClick see that this gesture has already opened the row.
    m_pictureOpened = true;
    // Opened once the click is over: opening rebuilds the list, which must not happen in
    // the middle of the list's own handling of the mouse button.
    const int row = selectedRow();
    // The window is the timer's context, so nothing runs if it is destroyed first. The row is
    // compared again because the selection may have moved before the timer fires.
    QTimer::singleShot(0, this, [this, row] {
        if (selectedRow() == row)
            Run1Click();
    });
}

void TMenufrm::ListBox1KeyDown()
{
    // ListBox1Click opens a row only while this flag is set, so a pointer resting on a picture
    // must not make a key press look like a click there.
    m_overRowPicture = false;
}

bool TMenufrm::ListBox1KeyPress(const QString &text)
{
    m_overRowPicture = false;
    // Both keys are consumed even when they do nothing, as with "+" on a plain item; passed on,
    // they would start the list's search by typed text.
    if (text == QLatin1String("+")) {
        const int row = selectedRow();
        if (row >= 0 && row <= m_store.MenuTotal && m_store.MenuRecords[size_t(row)].isSubmenu())
            OpenSubmenu();
        return true;
    }
    if (text == QLatin1String("-")) {
        if (currentLevel() > 1)
            GoBack();
        return true;
    }
    return false;
}

// ---------------------------------------------------------------------------------------
// Options

void TMenufrm::ShowOnStartup1Click()
{
    // The switch is written as soon as it changes; without a settings file it holds for this run
    // only.
    ShowOnStartup = !ShowOnStartup;
    ShowOnStartup1->setChecked(ShowOnStartup);
    if (SettingsFile)
        SettingsFile->writeBool(MenuModuleSection, KeyShowOnStartup, ShowOnStartup);
}

void TMenufrm::CloseOnUse1Click()
{
    MinimizeOnUse = !MinimizeOnUse;
    CloseOnUse1->setChecked(MinimizeOnUse);
    if (SettingsFile)
        SettingsFile->writeBool(MenuModuleSection, KeyMinimizeOnUse, MinimizeOnUse);
}

void TMenufrm::NormalIcons1Click()
{
    Icons = !Icons;
    NormalIcons1->setChecked(Icons);
    if (SettingsFile)
        SettingsFile->writeBool(MenuModuleSection, KeyIcons, Icons);
    // The limits for the new mode come first, then the reload, which is needed because rows built
    // in the other mode hold no icon data. SetupIcons reloads by itself only when it has to clamp
    // the font.
    SetupIcons();
    ReloadMenuLevel();
}

void TMenufrm::SetFont()
{
    // The dialog is limited to the sizes of the present picture mode, and SetupIcons checks the
    // result once more after it is confirmed.
    if (RunModuleFontDialog(MenuModule, ListBox1->font(), m_menuFontMin, m_menuFontMax, false))
        SetupIcons();
}

void TMenufrm::HomeMenu1Click()
{
    // Only the title is kept, not the path to it, which is why GotoHome can place this menu at
    // level 2.
    HomeMenu = currentTitle();
    if (SettingsFile)
        SettingsFile->writeString(MenuModuleSection, KeyHomeMenu, HomeMenu);
    UpdateMenuButtons();
}

void TMenufrm::More1Click()
{
    if (Hooks.showSetup)
        Hooks.showSetup();
}

void TMenufrm::Help1Click()
{
    services().help->showTopic(HelpTopic);
}

void TMenufrm::Close1Click()
{
    close();
}

// ---------------------------------------------------------------------------------------
void TMenufrm::StartMenu1Click() {}

// ---------------------------------------------------------------------------------------
// Entry editing: new, properties, delete, moves, the cut and copy buffer, drags and
// dropped files. Each command works on the level on show and marks it modified; only a
// confirmed properties dialog saves it at once.

namespace {

const QString FullLevelText = QStringLiteral("Already have maximum items here.");
const QString NewItemTitle = QStringLiteral("New Item");
const QString NewMenuTitle = QStringLiteral("New Menu");

QString rowTextOf(const MenuItemRecord &r)
{
    // The suffix belongs to the row text alone; a record keeps the bare title, by which its
    // submenu is found.
    return r.isSubmenu() ? AddMenuSuffix(r.Title) : r.Title;
}

// A dropped name without the separator a folder may end with; "/" stays.
QString withoutTrailingSlash(QString path)
{
    // The length check keeps the root: "/srv/tools//" becomes "/srv/tools", while "/" stays as it
    // is.
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path;
}

} // namespace

void TMenufrm::showFullLevel()
{
    services().dialogs->messageDlg(FullLevelText, MsgType::Information, mbOK);
}

void TMenufrm::insertEntry(int row, const MenuItemRecord &r)
{
    // The record goes in first; if the store refuses it, no row is added and the list still
    // matches the records.
    if (!m_store.InsertRecord(row, r))
        return;
    InsertRowWithIcon(r.IconFile, rowTextOf(r), r.IconIndex, row, r.kind());
}

void TMenufrm::New1Click()
{
    if (shiftHeld())
        InsertMenu1Click();
    else
        Insert1Click();
}

void TMenufrm::Insert1Click()
{
    newEntry(false);
}

void TMenufrm::InsertMenu1Click()
{
    newEntry(true);
}

void TMenufrm::newEntry(bool submenu)
{
    if (m_store.isFull()) {
        showFullLevel();
        return;
    }
    // The new entry goes in before the selected row, or at the top when none is selected.
    int p = selectedRow();
    if (p < 0 || p > m_store.MenuTotal)
        p = 0;
    // Makes room with a blank record, which the calls below then fill in place.
    if (!m_store.InsertRecord(p, MenuItemRecord()))
        return;
    if (submenu)
        m_store.NewMenuRecord(p);
    else
        m_store.NewItemRecord(p);
    const MenuItemRecord &r = m_store.MenuRecords[size_t(p)];
    InsertRowWithIcon(QString(), rowTextOf(r), 0, p, r.kind());
    selectRow(p);
    m_store.MenuModified = true;
    ListBox1Change();
    // Painted at once, so the new row can be seen behind the dialog that opens next.
    ListBox1->viewport()->repaint();

    // The dialog edits an entry that is already in the list, found through the selection made
    // above. Cancelling therefore has to take it out again.
    const bool confirmed = submenu ? EditSubmenuProperties(true) : EditItemProperties();
    if (!confirmed) {
        // The new entry never had a menu of its own: nothing is erased for it.
        RemoveEntry(false);
        ListBox1Change();
    }
}

void TMenufrm::Edit1Click()
{
    const int r = selectedRow();
    if (r < 0 || r > m_store.MenuTotal) {
        Beep();
        return;
    }
    if (m_store.MenuRecords[size_t(r)].isSubmenu())
        EditSubmenuProperties();
    else
        EditItemProperties();
}

bool TMenufrm::EditItemProperties()
{
    return editProperties(false, false);
}

bool TMenufrm::EditSubmenuProperties(bool newEntry)
{
    return editProperties(true, newEntry);
}

// Passes the record to the dialog through the Props fields and copies them back only after OK, so
// cancelling leaves the record untouched. It returns false on cancel or without a valid row, and
// newEntry then removes its entry.
bool TMenufrm::editProperties(bool submenu, bool newEntry)
{
    const int r = selectedRow();
    if (r < 0 || r > m_store.MenuTotal)
        return false;
    // The dialog turns the hourglass back once it has filled itself; this ends it
    // however the dialog ends.
    setScreenCursor(ScreenCursor::HourGlass);
    struct CursorBack {
        ~CursorBack() { setScreenCursor(ScreenCursor::Default); }
    } cursorBack;

    // A copy of the state before editing. It is needed for the comparison and the rename below,
    // and OkCheck refers to it while the dialog is open.
    const MenuItemRecord old = m_store.MenuRecords[size_t(r)];
    PropsTitle = old.Title;
    PropsCommand = old.Command;
    PropsDirectory = old.Directory;
    PropsRunState = old.RunState;
    PropsIconFile = old.IconFile;
    PropsIconIndex = old.IconIndex;

    TPropsfrm dialog(this);
    // A submenu's entries are stored under its title, so a new title means moving them. A submenu
    // just created has no entries yet.
    const bool moveSection = submenu && !newEntry;
    // Returns the text of the problem, or an empty string to let the dialog close. The entry's own
    // fields are checked first, and only a valid title is tested for a rename.
    dialog.OkCheck = [this, &old, moveSection](const PropsValues &v) {
        const QString problem = MenuItemProblem(v.title, v.command, v.directory, v.runState,
                                                v.iconFile, v.iconIndex);
        if (!problem.isEmpty() || !moveSection)
            return problem;
        return m_store.RenameProblem(old.Title, v.title);
    };
    if (services().dialogs->execModal(&dialog) != mrOk)
        return false;

    MenuItemRecord &rec = m_store.MenuRecords[size_t(r)];
    rec.Title = PropsTitle;
    rec.Command = PropsCommand;
    rec.Directory = PropsDirectory;
    // Run state and icon index are held as qint8, so they have to lie between -128 and 127.
    rec.RunState = qint8(PropsRunState);
    rec.IconFile = PropsIconFile;
    rec.IconIndex = qint8(PropsIconIndex);
    if (QListWidgetItem *item = ListBox1->item(r))
        item->setText(rowTextOf(rec));
    selectRow(r);
    // Only a changed icon is set again; otherwise a picture already read would be thrown away and
    // read once more.
    if (rec.IconFile != old.IconFile || rec.IconIndex != old.IconIndex)
        SetRowIcon(r, rec.IconFile, rec.IconIndex, rec.kind());
    // Uses the old title from the copy, since the record already has the new one.
    if (moveSection)
        m_store.MoveSubmenuSection(old.Title, rec.Title);
    m_store.MenuModified = true;
    // Saved now because the submenu's section may already have moved: the stored entry has to
    // carry the same title as the section.
    SaveLevelIfModified();
    return true;
}

void TMenufrm::Delete1Click()
{
    const int p = selectedRow();
    if (p < 0 || p > m_store.MenuTotal) {
        Beep();
        return;
    }
    const bool submenu = m_store.MenuRecords[size_t(p)].isSubmenu();
    const QString question = submenu ? QStringLiteral("Delete this menu (and all items below)?")
                                     : QStringLiteral("Delete this item?");
    if (services().dialogs->messageDlg(question, MsgType::Confirmation, mbOK | mbCancel) == mrOk)
        RemoveEntry(submenu);
    // Also runs after Cancel, which brings the focus back to the list.
    ListBox1Change();
}

// Removes the selected entry from both the records and the list. With submenu set, the entries
// stored below it go too, and that step comes first because it needs the title of the record.
void TMenufrm::RemoveEntry(bool submenu)
{
    const int p = selectedRow();
    if (p < 0 || p > m_store.MenuTotal)
        return;
    // By the record's own title: a row text may end in "..." of its own.
    if (submenu)
        m_store.EraseSubmenuSection(m_store.MenuRecords[size_t(p)].Title);
    m_store.RemoveRecord(p);
    // takeItem hands the item over to the caller, so it has to be deleted here.
    delete ListBox1->takeItem(p);
    // The entry that moves up into the gap becomes selected. Removing row 1 of five selects row 1
    // again; removing the last one, row 4, leaves four rows and selects row 3.
    if (ListBox1->count() > 0)
        selectRow(qMin(p, ListBox1->count() - 1));
    else
        selectRow(-1);
    m_store.MenuModified = true;
}

void TMenufrm::MoveUp1Click()
{
    const int p = selectedRow();
    if (p <= 0 || p > m_store.MenuTotal) {
        Beep();
        return;
    }
    // The record and the row make the same move, and then the selection follows, so that repeated
    // presses carry the same entry further.
    m_store.MoveRecord(p, p - 1);
    // The row goes with its text and picture.
    ListBox1->insertItem(p - 1, ListBox1->takeItem(p));
    selectRow(p - 1);
    ListBox1Change();
    m_store.MenuModified = true;
}

void TMenufrm::MoveDown1Click()
{
    const int p = selectedRow();
    // The last record has nothing below it, so p may be at most MenuTotal - 1.
    if (p < 0 || p >= m_store.MenuTotal) {
        Beep();
        return;
    }
    m_store.MoveRecord(p, p + 1);
    ListBox1->insertItem(p + 1, ListBox1->takeItem(p));
    selectRow(p + 1);
    ListBox1Change();
    m_store.MenuModified = true;
}

void TMenufrm::Cut1Click()
{
    const int p = selectedRow();
    if (p < 0 || p > m_store.MenuTotal) {
        Beep();
        return;
    }
    // Copied before RemoveEntry, which takes the record away.
    ItemClip = m_store.MenuRecords[size_t(p)];
    // False even for a submenu: its stored entries must outlive the cut, so that pasting the
    // record finds them again by title.
    RemoveEntry(false);
    ListBox1Change();
    m_store.MenuModified = true;
}

void TMenufrm::Copy1Click()
{
    const int p = selectedRow();
    if (p < 0 || p > m_store.MenuTotal) {
        Beep();
        return;
    }
    // Only the record is copied, not the entries below a submenu; a pasted copy leads by its title
    // to the same stored submenu.
    ItemClip = m_store.MenuRecords[size_t(p)];
}

void TMenufrm::Paste1Click()
{
    // An empty title means that nothing has been cut or copied yet. The buffer is not emptied by
    // pasting, so the same entry can be pasted again.
    if (m_store.isFull() || ItemClip.Title.isEmpty()) {
        Beep();
        return;
    }
    int p = selectedRow();
    if (p < 0 || p > m_store.MenuTotal)
        p = 0;
    insertEntry(p, ItemClip);
    selectRow(p);
    ListBox1Change();
    m_store.MenuModified = true;
}

void TMenufrm::Xfer1Click()
{
    if (::Xferfrm) {
        if (::Xferfrm->isVisible())
            ::Xferfrm->close();
        else
            ::Xferfrm->show();
    }
    // Brings the check mark of the transfer command in line with the window just opened or closed.
    UpdateMenuButtons();
}

// ---------------------------------------------------------------------------------------
// Drags and dropped files

bool TMenufrm::LBDragOver(const QObject *source) const
{
    // A drag from another program has no source object here; dragEvent deals with such drags as
    // files.
    if (!source)
        return false;
    return source == ListBox1 || (::Xferfrm && source == ::Xferfrm->transferList());
}

void TMenufrm::LBDragDrop(const QObject *source, const QPoint &pos)
{
    if (!LBDragOver(source))
        return;
    const QModelIndex at = ListBox1->indexAt(pos);
    if (source == ListBox1) {
        const int s = ListBox1->DraggedRow();
        if (s < 0 || s > m_store.MenuTotal)
            return;
        // A drop below the last row, or beside the list, moves the entry to the end.
        const int t = at.isValid() ? at.row() : ListBox1->count() - 1;
        if (t != s) {
            m_store.MoveRecord(s, t);
            // The target index is the final place, since the row is taken out before it is put
            // back. In A B C D, dragging B from 1 to 3 leaves A C D and then A C D B; dragging D
            // from 3 to 1 gives A D B C.
            ListBox1->insertItem(t, ListBox1->takeItem(s));
        }
        selectRow(t);
        m_store.MenuModified = true;
        return;
    }
    TXferfrm *xfer = ::Xferfrm;
    if (m_store.isFull()) {
        showFullLevel();
        return;
    }
    const int s = xfer->TransferSelectedRow;
    if (s < 0 || s >= xfer->entryCount())
        return;
    // One past the last record appends, unlike a move within the list, where the last place is
    // MenuTotal itself.
    const int t = at.isValid() ? at.row() : m_store.MenuTotal + 1;
    insertEntry(t, xfer->TransferRecords[size_t(s)]);
    selectRow(t);
    ListBox1->setFocus();
    // Must follow the insertion, which still reads the record at this index.
    xfer->RemoveXferItem(s);
    m_store.MenuModified = true;
}

void TMenufrm::WMDropFiles(const QStringList &names)
{
    for (const QString &name : names) {
        // Checked for each name, and the loop ends at the first one that no longer fits, so the
        // message appears once and not for each file left.
        if (m_store.isFull()) {
            showFullLevel();
            break;
        }
        AddDroppedFile(name);
    }
}

// Builds an entry from a dropped path, checks it and appends it. For "/opt/my tools/run.sh" the
// command is the whole path in quotes, while the icon file is the same path without them.
void TMenufrm::AddDroppedFile(const QString &path)
{
    if (m_store.isFull()) {
        showFullLevel();
        return;
    }
    const QString file = withoutTrailingSlash(path);
    MenuItemRecord r;
    r.Title = TitleFromFileName(file);
    // A name with a blank is quoted, so that it starts as one program.
    r.Command = file.contains(QLatin1Char(' ')) ? QLatin1Char('"') + file + QLatin1Char('"') : file;
    const qsizetype slash = file.lastIndexOf(QLatin1Char('/'));
    // The slash is kept in the part handed over, so a file directly under the root gives "/" and
    // not an empty text. A name without a slash gets no directory.
    r.Directory = slash < 0 ? QString() : RemoveBackslash(file.left(slash + 1));
    r.RunState = 1;
    r.IconFile = file;
    r.IconIndex = 0;
    const QString problem = MenuItemProblem(r);
    if (!problem.isEmpty()) {
        services().dialogs->messageDlg(problem, MsgType::Warning, mbOK);
        return;
    }
    // Dropped files go to the end whatever row is selected; AddRowWithIcon appends too, which
    // keeps the row and the record at the same index.
    const int row = m_store.MenuTotal + 1;
    if (!m_store.InsertRecord(row, r))
        return;
    AddRowWithIcon(r.IconFile, r.Title, r.IconIndex, MenuRowKind::Item);
    selectRow(ListBox1->count() - 1);
    m_store.MenuModified = true;
    ListBox1Change();
}

// The list never takes a drop itself: its viewport's drag events come here, and so do
// the window's own, where a row dropped beside the list counts as below its last row.
bool TMenufrm::dragEvent(QEvent *event, bool overList)
{
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto *e = static_cast<QDragMoveEvent *>(event);
        // Files count only when the drag comes from outside the program and the window is open for
        // drops.
        const bool files = !e->source() && m_acceptFiles && e->mimeData()->hasUrls();
        if (files || LBDragOver(e->source())) {
            e->setDropAction(Qt::CopyAction);
            e->accept();
        } else {
            e->ignore();
        }
        // True even for a refused drag, so that the list never handles one on its own.
        return true;
    }
    case QEvent::DragLeave:
        return true;
    case QEvent::Drop: {
        auto *e = static_cast<QDropEvent *>(event);
        if (LBDragOver(e->source())) {
            e->setDropAction(Qt::CopyAction);
            e->accept();
            // The position is relative to the viewport only when the event came from there.
            // Otherwise (-1, -1) is passed, which hits no row and so means the end.
            LBDragDrop(e->source(), overList ? e->position().toPoint() : QPoint(-1, -1));
        } else if (!e->source() && m_acceptFiles && e->mimeData()->hasUrls()) {
            QStringList names;
            // Addresses that are not local files are left out; if none remain, the drop is
            // accepted but adds nothing.
            for (const QUrl &url : e->mimeData()->urls())
                if (url.isLocalFile() && !url.toLocalFile().isEmpty())
                    names.append(url.toLocalFile());
            e->setDropAction(Qt::CopyAction);
            e->accept();
            WMDropFiles(names);
        } else {
            e->ignore();
        }
        return true;
    }
    default:
        return false;
    }
}

void TMenufrm::dragEnterEvent(QDragEnterEvent *event)
{
    dragEvent(event, false);
}

void TMenufrm::dragMoveEvent(QDragMoveEvent *event)
{
    dragEvent(event, false);
}

void TMenufrm::dropEvent(QDropEvent *event)
{
    dragEvent(event, false);
}

// ---------------------------------------------------------------------------------------
// Import of the program groups

namespace {

const QString ProgmanConfirmation = QStringLiteral(
    "Load (or reload) Program Manager groups into \"PM Groups\" submenu under \"Main Menu\"?");
const QString ProgmanFailure = QStringLiteral("Unable to converse with Program Manager.");

void warnNoConversation()
{
    // The import may have the hourglass on when it fails, so the normal cursor comes back before
    // the message waits for the user.
    setScreenCursor(ScreenCursor::Default);
    Beep();
    services().dialogs->messageDlg(ProgmanFailure, MsgType::Warning, mbOK);
}

} // namespace

void TMenufrm::AddPMGroups1Click()
{
    // The cursor ends as the default, however the import ends.
    struct CursorBack {
        ~CursorBack() { setScreenCursor(ScreenCursor::Default); }
    } cursorBack;

    // The imported groups hang under the root, so the root has to be on show before its entry can
    // be looked up or added.
    GoOne();
    // The level that was on show could not be stored; the user has been told.
    if (currentLevel() != 1)
        return;
    int found = -1;
    // An entry from an earlier import is used again whatever the case of its title; found stays -1
    // if there is none, and one is then added below.
    for (int i = 0; i <= m_store.MenuTotal; ++i) {
        if (m_store.MenuRecords[size_t(i)].Title.compare(PMGroupsTitle, Qt::CaseInsensitive) == 0) {
            found = i;
            break;
        }
    }
    if (found >= 0)
        selectRow(found);
    ListBox1Change();

    if (services().dialogs->messageDlg(ProgmanConfirmation, MsgType::Confirmation,
                                       mbOK | mbCancel) != mrOk)
        return;
    if (m_store.isFull()) {
        showFullLevel();
        return;
    }

    // The root level itself is written later, when it is left or the window closes. The group
    // menus below go straight to the settings file.
    m_store.MenuModified = true;
    if (found < 0) {
        int row = selectedRow();
        // On an empty root nothing is selected, so -1 becomes 0 and the entry is the first one.
        if (row < 0 || row > m_store.MenuTotal + 1)
            row = 0;
        MenuItemRecord entry;
        entry.Title = PMGroupsTitle;
        entry.RunState = -1;
        entry.IconFile = ProgmanIconFile;
        entry.IconIndex = 0;
        m_store.InsertRecord(row, entry);
        InsertRowWithIcon(ProgmanIconFile, AddMenuSuffix(PMGroupsTitle), 0, row,
                          MenuRowKind::Submenu);
        selectRow(row);
    }

    grps->clear();
    setScreenCursor(ScreenCursor::HourGlass);
    ProgramGroups *progman = services().programGroups;
    // The import needs both the program-group service and a settings file to write to.
    if (!progman || !SettingsFile) {
        warnNoConversation();
        return;
    }
    try {
        // Noted before the link is opened, so that a server which was not running before can be
        // closed again after the import.
        const bool wasRunning = progman->serverRunning();
        if (!progman->setLink(ProgmanService, ProgmanService)) {
            warnNoConversation();
            return;
        }
        if (!progman->openLink()) {
            progman->closeLink();
            warnNoConversation();
            return;
        }
        // An empty optional means that no answer came, which is not the same as an empty list of
        // groups.
        const std::optional<QString> groupList =
            progman->requestData(QStringLiteral("Groups"), ProgmanRequestTimeout);
        if (!groupList) {
            // Without the list, the menus of an earlier import stay as they are.
            progman->closeLink();
            setScreenCursor(ScreenCursor::Default);
            ListBox1Change();
            if (!wasRunning && progman->serverRunning())
                progman->closeServer();
            warnNoConversation();
            return;
        }

        // The titles are settled for all groups first, because the same title is used in the
        // groups menu and for each group's own menu.
        const QList<ProgmanGroup> groups = PlanProgmanGroups(SplitLines(*groupList), *SettingsFile);
        for (const ProgmanGroup &g : groups)
            grps->addItem(g.title);
        WriteProgmanGroupsMenu(*SettingsFile, groups);
        for (const ProgmanGroup &g : groups) {
            // A group whose request fails keeps the menu it had.
            const std::optional<QString> reply = progman->requestData(g.name, ProgmanRequestTimeout);
            if (!reply)
                continue;
            const QStringList entries = ProgmanGroupEntries(*reply);
            Ui::Menufrm::data->clear();
            Ui::Menufrm::data->addItems(entries);
            WriteProgmanGroupMenu(*SettingsFile, g.title, entries);
        }

        progman->closeLink();
        setScreenCursor(ScreenCursor::Default);
        ListBox1Change();
        // Lets the waiting paint events through, so the window is up to date before the server is
        // closed.
        QCoreApplication::processEvents();
        if (!wasRunning && progman->serverRunning())
            progman->closeServer();
    } catch (...) {
        // An exception can come after the link was opened, so it is closed here too.
        progman->closeLink();
        warnNoConversation();
    }
}
