/*
 * Runs the dialog that edits one menu entry and picks its icon. The Props variables carry the
 * values: FormShow copies them into the controls, and OKBtnClick writes them back once OkCheck, if
 * set, has no objection. PropsIconFile and PropsIconIndex are also working state that changes
 * while the dialog is open, so they hold a result only after OK. Icon rows start without a
 * picture; GetIcon reads it when the row is drawn or OK is pressed, and rows that fail are removed
 * later from the event loop.
 */
#include "menu/propsfrm.h"

#include "platform/fontmap.h"
#include "platform/iconsource.h"
#include "platform/screencursor.h"
#include "platform/services.h"
#include "common/formpos.h"
#include "common/programbrowse.h"
#include "common/utils.h"

#include <QPainter>
#include <QPointer>
#include <QKeyEvent>
#include <QShowEvent>
#include <QStyledItemDelegate>
#include <QTimer>

QString PropsTitle;
QString PropsCommand;
QString PropsDirectory;
// The same values as MenuItemRecord::RunState; -1 puts the dialog into submenu mode.
int PropsRunState = 0;
QString PropsIconFile;
int PropsIconIndex = 0;

namespace {

const QString PropsSection = QStringLiteral("Props");
constexpr int IconSide = 32;
constexpr int NumberRole = Qt::UserRole;       // the icon's number in its file
constexpr int IconRole = Qt::UserRole + 1;     // the icon, once read
constexpr int OwnIconRole = Qt::UserRole + 2;  // the program's own icon, not the file's
constexpr int FailedRole = Qt::UserRole + 3;   // the file's icon could not be read

// The folder part of a name without its last separator; "/" stays.
QString folderOf(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    if (slash < 0)
        return QString();
    // The slash is passed along, so that for "/vi" RemoveBackslash gets "/" and not an empty text.
    return RemoveBackslash(path.left(slash + 1));
}

// Hands the painting back to the form, which holds the icons. The form is its parent and deletes
// it, since a view does not own its delegate. The cell size is fixed at construction.
class IconCellDelegate : public QStyledItemDelegate {
public:
    IconCellDelegate(TPropsfrm *form, QSize cell) : QStyledItemDelegate(form), m_form(form), m_cell(cell) {}
    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override
    {
        m_form->ListBox1DrawItem(painter, index.row(), option);
    }
    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        return m_cell;
    }

private:
    TPropsfrm *m_form;
    QSize m_cell;
};

} // namespace

QString IconFileFromCommand(const QString &command)
{
    // A command "/opt/my app/run" -x, quoted as shown, gives /opt/my app/run, and run -x gives
    // run. An opening quote that is never closed gives an empty name.
    const QString s = TrimBlanks(command);
    if (s.startsWith(QLatin1Char('"'))) {
        const qsizetype end = s.indexOf(QLatin1Char('"'), 1);
        return end < 0 ? QString() : s.mid(1, end - 1);
    }
    const qsizetype blank = s.indexOf(QLatin1Char(' '));
    return blank < 0 ? s : s.left(blank);
}

TPropsfrm::TPropsfrm(QWidget *parent)
    : QDialog(parent)
{
    setupUi(this);
    setObjectName(QStringLiteral("Propsfrm"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                   | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    QFont formFont(mapFaceName(QStringLiteral("MS Sans Serif")));
    formFont.setPixelSize(11);
    setFont(formFont);

    ListBox1->setFlow(QListView::LeftToRight);
    ListBox1->setWrapping(false);
    ListBox1->setUniformItemSizes(true);
    ListBox1->setSelectionMode(QAbstractItemView::SingleSelection);
    ListBox1->setHorizontalScrollMode(QAbstractItemView::ScrollPerItem);
    ListBox1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ListBox1->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The list's width without its frame is shared among IconColumns cells; qMax keeps a very
    // narrow list from getting cells of no width.
    const int inner = ListBox1->width() - 2 * ListBox1->frameWidth();
    ListBox1->setItemDelegate(
        new IconCellDelegate(this, QSize(qMax(1, inner / IconColumns), IconCellHeight)));

    connect(OKbtn, &QPushButton::clicked, this, &TPropsfrm::OKBtnClick);
    connect(Cancelbtn, &QPushButton::clicked, this, &TPropsfrm::reject);
    connect(Browsebtn, &QPushButton::clicked, this, &TPropsfrm::BrowsebtnClick);
    connect(Browse2btn, &QPushButton::clicked, this, &TPropsfrm::Browse2btnClick);
    // Code that changes the fields or the icon type runs these as a user's change does.
    connect(edName, &QLineEdit::textChanged, this, &TPropsfrm::UpdatePropsOk);
    connect(edCommand, &QLineEdit::textChanged, this, &TPropsfrm::UpdatePropsOk);
    // A switch between the two buttons sends toggled twice, once for the button going off and once
    // for the one going on. Testing "on" makes IconTypeClick run once per switch.
    for (QRadioButton *b : {rbStd, rbVt})
        connect(b, &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                IconTypeClick();
        });
    FormCreate();
}

TPropsfrm::~TPropsfrm()
{
    FreeIcons();
}

void TPropsfrm::FormCreate()
{
    // Fixed size first, so that only left and top are restored and stored.
    setFixedSize(width(), OKbtn->y() + OKbtn->height() + 8);
    RestoreFormPosition(this, PropsSection, -1, 50, 0, 0);
    edName->setFocus();
    Browsebtn->setCursor(handCursor());
    Browse2btn->setCursor(handCursor());
}

void TPropsfrm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for example when a minimized window is
    // restored. Loading the fields again then would throw away what the user has typed.
    if (!event->spontaneous())
        FormShow();
}

void TPropsfrm::FormShow()
{
    // Resets the cursor and the loading flag on every way out of this function, an exception
    // included.
    struct Finally {
        TPropsfrm *form;
        ~Finally()
        {
            setScreenCursor(ScreenCursor::Default);
            form->PropsLoading = false;
        }
    } finally{this};
    // Checking a radio button below can fire toggled. Without this flag IconTypeClick would then
    // rebuild the list and change PropsIconFile and PropsIconIndex in the middle of loading.
    PropsLoading = true;
    edName->setText(PropsTitle);
    edCommand->setText(PropsCommand);
    edDirectory->setText(PropsDirectory);
    SubmenuMode = PropsRunState == -1;
    ListBox1->clear();
    // The list must be filled before a row can be selected. When the file gives no icons, AddIcon
    // shows the program's own icon and sets PropsIconIndex to its number, so the index saved below
    // can differ from the one passed in.
    AddIcon(PropsIconFile, SubmenuMode);
    selectIcon(PropsIconIndex);
    SavedIconFile = PropsIconFile;
    SavedIconIndex = PropsIconIndex;
    if (SubmenuMode) {
        // A submenu has no command: its Browse would give it one.
        for (QWidget *w : std::initializer_list<QWidget *>{edCommand, Label2, edDirectory, Label3,
                                                           Browsebtn, GroupBox1})
            w->setEnabled(false);
    } else {
        switch (PropsRunState) {
        case 0: rbMinimized->setChecked(true); break;
        case 2: rbMaximized->setChecked(true); break;
        case 1: rbNormal->setChecked(true); break;
        default: break;
        }
    }
    if (PropsIconFile.isEmpty())
        rbVt->setChecked(true);
    else
        rbStd->setChecked(true);
    // Needed although textChanged is connected: that signal comes only when a text really changes,
    // and the texts were set before SubmenuMode was known.
    UpdatePropsOk();
}

void TPropsfrm::UpdatePropsOk()
{
    OKbtn->setEnabled(!edName->text().isEmpty()
                      && (SubmenuMode || !edCommand->text().isEmpty()));
}

PropsValues TPropsfrm::currentValues() const
{
    PropsValues v;
    v.title = edName->text();
    v.command = edCommand->text();
    v.directory = edDirectory->text();
    if (SubmenuMode)
        v.runState = -1;
    else if (rbNormal->isChecked())
        v.runState = 1;
    else if (rbMinimized->isChecked())
        v.runState = 0;
    else
        v.runState = 2;
    // The file name is handed back even if its icon cannot be shown. The index is then 0, because
    // the number 1 or 2 of the program's own icon does not count icons in that file. Only with an
    // empty file name does the index become 1 for a submenu or 2 for a program. No selected row
    // gives 0 as well.
    v.iconFile = PropsIconFile;
    const int row = ListBox1->currentRow();
    const QListWidgetItem *item = row >= 0 ? ListBox1->item(row) : nullptr;
    if (!item)
        v.iconIndex = 0;
    else if (PropsIconFile.isEmpty())
        v.iconIndex = SubmenuMode ? 1 : 2;
    else if (item->data(OwnIconRole).toBool() || item->data(FailedRole).toBool())
        v.iconIndex = 0;
    else
        v.iconIndex = item->data(NumberRole).toInt();
    return v;
}

void TPropsfrm::OKBtnClick()
{
    if (!OKbtn->isEnabled())
        return;
    // An icon chosen before it was ever drawn is read now, so that an unreadable one is
    // never handed back.
    if (const int row = ListBox1->currentRow(); row >= 0)
        GetIcon(row);
    // Taken after GetIcon, so that a failure it has just marked counts: a chosen icon 5 that
    // cannot be read gives index 0.
    const PropsValues v = currentValues();
    if (OkCheck) {
        // A problem leaves the dialog open and the Props variables for title, command, directory
        // and run state unchanged.
        const QString problem = OkCheck(v);
        if (!problem.isEmpty()) {
            services().dialogs->messageDlg(problem, MsgType::Warning, mbOK);
            return;
        }
    }
    // PropsIconFile is not assigned here because it already holds the current file; v.iconFile was
    // copied from it.
    PropsTitle = v.title;
    PropsCommand = v.command;
    PropsDirectory = v.directory;
    PropsRunState = v.runState;
    PropsIconIndex = v.iconIndex;
    done(mrOk);
}

void TPropsfrm::reject()
{
    done(mrCancel);
}

void TPropsfrm::keyPressEvent(QKeyEvent *event)
{
    // F1 from any control that does not take it itself.
    if (event->key() == Qt::Key_F1) {
        services().help->showTopic(HelpTopic);
        return;
    }
    QDialog::keyPressEvent(event);
}

void TPropsfrm::done(int result)
{
    // OK and Cancel both end here, so the position is saved and the icons are released either way,
    // before QDialog::done hides the window.
    FormClose();
    QDialog::done(result);
}

void TPropsfrm::FormClose()
{
    SaveFormPosition(this, PropsSection);
    FreeIcons();
}

// ---------------------------------------------------------------------------------------
// The icon list

void TPropsfrm::AddIcon(const QString &file, bool submenu)
{
    // PropsIconFile must already name the same file as the argument: the argument only gives the
    // number of rows, while ReadIcon later reads from PropsIconFile.
    FreeIcons();
    ListBox1->clear();
    const int n = file.isEmpty() ? 0 : iconCount(file);
    if (n <= 0) {
        AddDefaultIcon(submenu);
        return;
    }
    // Each row keeps its icon's own number; the icons are read when first drawn.
    for (int i = 0; i < n; ++i) {
        auto *item = new QListWidgetItem;
        item->setData(NumberRole, i);
        ListBox1->addItem(item);
    }
}

void TPropsfrm::AddDefaultIcon(bool submenu)
{
    const int number = submenu ? 1 : 2;
    auto *item = new QListWidgetItem;
    item->setData(NumberRole, number);
    item->setData(OwnIconRole, true);
    ListBox1->addItem(item);
    // Replaces the index the caller had set: IconTypeClick puts 0 there first and ends up with 1
    // or 2.
    PropsIconIndex = number;
}

QIcon TPropsfrm::ReadIcon(int row) const
{
    const QListWidgetItem *item = ListBox1->item(row);
    if (!item)
        return QIcon();
    const int number = item->data(NumberRole).toInt();
    if (item->data(OwnIconRole).toBool())
        return programIcon(number);
    return iconFromFile(PropsIconFile, number);
}

QIcon TPropsfrm::GetIcon(int row)
{
    QListWidgetItem *item = ListBox1->item(row);
    // A row that failed once is not read again while it waits to be removed.
    if (!item || item->data(FailedRole).toBool())
        return QIcon();
    QIcon icon = item->data(IconRole).value<QIcon>();
    if (!icon.isNull())
        return icon;
    icon = ReadIcon(row);
    // Counts attempts to read from the file, failed ones included; icons already held and the
    // program's own icon do not count.
    if (!item->data(OwnIconRole).toBool())
        ++m_iconsRead;
    if (icon.isNull()) {
        if (!item->data(OwnIconRole).toBool()) {
            // Left out of the list once the drawing is over.
            item->setData(FailedRole, true);
            // One timer serves all rows that fail before it fires. The row is not deleted here
            // because the view may be painting it at this moment.
            if (!m_dropScheduled) {
                m_dropScheduled = true;
                QTimer::singleShot(0, this, &TPropsfrm::dropUnreadableRows);
            }
        }
        return QIcon();
    }
    item->setData(IconRole, icon);
    return icon;
}

void TPropsfrm::dropUnreadableRows()
{
    m_dropScheduled = false;
    // Going from the last row up keeps the rows still to be checked in place when one is taken
    // out. The marks belong to the items, so a list filled anew in the meantime loses nothing by
    // an older timer. takeItem gives up ownership, hence the delete.
    for (int row = ListBox1->count() - 1; row >= 0; --row)
        if (ListBox1->item(row)->data(FailedRole).toBool())
            delete ListBox1->takeItem(row);
}

void TPropsfrm::FreeIcons()
{
    // Only the pictures go. Numbers and failure marks stay, so a row drawn again reads its icon
    // anew.
    for (int row = 0; row < ListBox1->count(); ++row)
        ListBox1->item(row)->setData(IconRole, QVariant());
}

void TPropsfrm::ListBox1DrawItem(QPainter *painter, int row, const QStyleOptionViewItem &option)
{
    const bool selected = option.state & QStyle::State_Selected;
    painter->fillRect(option.rect, selected ? option.palette.highlight() : option.palette.base());
    // The first drawing of a row reads its icon; if that fails, only the background is painted.
    const QIcon icon = GetIcon(row);
    if (!icon.isNull())
        painter->drawPixmap(QRect(option.rect.topLeft(), QSize(IconSide, IconSide)),
                            icon.pixmap(IconSide, IconSide));
}

int TPropsfrm::iconNumber(int row) const
{
    const QListWidgetItem *item = ListBox1->item(row);
    return item ? item->data(NumberRole).toInt() : -1;
}

int TPropsfrm::rowOfIcon(int number) const
{
    // Row and icon number drift apart once unreadable rows are removed: with icon 1 gone, icon 3
    // stands in row 2. The program's own icon is passed over because its number does not belong to
    // the file.
    for (int row = 0; row < ListBox1->count(); ++row)
        if (!ListBox1->item(row)->data(OwnIconRole).toBool()
            && ListBox1->item(row)->data(NumberRole).toInt() == number)
            return row;
    return -1;
}

void TPropsfrm::selectIcon(int number)
{
    const int row = rowOfIcon(number);
    // A number that is not in the list falls back to the first row, and an empty list has no
    // selection.
    ListBox1->setCurrentRow(row >= 0 ? row : (ListBox1->count() > 0 ? 0 : -1));
}

// ---------------------------------------------------------------------------------------
// Browse and the icon type

void TPropsfrm::BrowsebtnClick()
{
    if (SubmenuMode)
        return;
    const QString file = BrowseForProgram(QStringLiteral("Find"),
                                          folderOf(IconFileFromCommand(edCommand->text())));
    if (!file.isEmpty()) {
        const QString title = edName->text();
        // Only an empty title or one of the two placeholder titles is replaced; a name the user
        // has given stays.
        if (title.isEmpty() || title == QLatin1String("New Item") || title == QLatin1String("*Bad Item*"))
            edName->setText(TitleFromFileName(file));
        // A name with a blank is quoted, so that it starts as one program.
        edCommand->setText(file.contains(QLatin1Char(' ')) ? QLatin1Char('"') + file + QLatin1Char('"')
                                                           : file);
        edDirectory->setText(folderOf(file));
        PropsIconFile = file;
        {
            const HourGlassCursor busy;
            AddIcon(file, SubmenuMode);
        }
        // No icon is preselected for the new program; OK without a choice then stores index 0.
        ListBox1->setCurrentRow(-1);
    }
    if (PropsIconFile.isEmpty())
        rbVt->setChecked(true);
    else
        rbStd->setChecked(true);
    edCommand->setFocus();
}

void TPropsfrm::Browse2btnClick()
{
    FileDialogRequest request;
    request.title = QStringLiteral("Find Icon");
    // No default extension: the dialog would add it to every name without a dot, so a
    // program named by path (whose icon comes from the desktop) could not be picked.
    request.directory = folderOf(IconFileFromCommand(edCommand->text()));
    request.filters = {QStringLiteral("Icon Files (*.ico *.exe *.dll *.png *.svg *.xpm)"),
                       QStringLiteral("Libraries (*.icl *.nil)"),
                       QStringLiteral("Icons (*.ico)"),
                       QStringLiteral("Pictures (*.png *.svg *.xpm)"),
                       QStringLiteral("All Files (*)")};
    const QStringList chosen = services().dialogs->openFiles(request);
    // A cancelled dialog leaves the file, the index and the list as they are.
    if (!chosen.isEmpty() && !chosen.constFirst().isEmpty()) {
        PropsIconFile = chosen.constFirst();
        // The index of the former file means nothing in the new one, so the selection starts at
        // its first icon.
        PropsIconIndex = 0;
        const HourGlassCursor busy;
        AddIcon(PropsIconFile, SubmenuMode);
        selectIcon(PropsIconIndex);
    }
    ListBox1->setFocus();
}

void TPropsfrm::IconTypeClick()
{
    if (PropsLoading)
        return;
    FreeIcons();
    ListBox1->clear();
    if (rbVt->isChecked()) {
        // Remembers the file's icon so that switching back can restore it. PropsIconFile is then
        // emptied, since an empty name stands for the program's own icon.
        SavedIconFile = PropsIconFile;
        SavedIconIndex = PropsIconIndex;
        PropsIconFile.clear();
        PropsIconIndex = 0;
        AddDefaultIcon(SubmenuMode);
        ListBox1->setCurrentRow(0);
    } else {
        // The remembered file is used once and then forgotten. Without one, the program in the
        // command supplies the icon: "vi notes.txt" gives "vi".
        if (!SavedIconFile.isEmpty()) {
            PropsIconFile = SavedIconFile;
            PropsIconIndex = SavedIconIndex;
            SavedIconFile.clear();
            SavedIconIndex = 0;
        } else {
            PropsIconFile = IconFileFromCommand(edCommand->text());
            PropsIconIndex = 0;
        }
        const HourGlassCursor busy;
        AddIcon(PropsIconFile, SubmenuMode);
        selectIcon(PropsIconIndex);
    }
    // Browsing for an icon is offered only while a file is named, so it is off for the program's
    // own icon and also when the command yields no name.
    Browse2btn->setEnabled(!PropsIconFile.isEmpty());
}
