/*
 * The window lists the schedule's records and lets the user add, edit and delete them, with each
 * row's index matching the record's index in the store. The three commands work alike: change the
 * store, refresh the rows, save, reload, then select a row and update the buttons through
 * Alarm1Click. The constructor registers the window and FormCreate loads the schedule before it
 * hands the tick to m_check; the destructor takes these links back. The event filter keeps HotRow
 * and OverPicture current, and the click and context menu handlers rely on them. EditedAlarmRecord
 * carries a record into the properties dialog and back.
 */
#include "alarms/alarmfrm.h"

#include "alarms/alarmdofrm.h"
#include "alarms/alarmrecord.h"
#include "alarms/alarmshofrm.h"
#include "alarms/alarmvalues.h"
#include "controls/picturerowdelegate.h"
#include "platform/dateformat.h"
#include "platform/deferredicon.h"
#include "platform/inifile.h"
#include "platform/screencursor.h"
#include "platform/services.h"
#include "common/formpos.h"
#include "common/globals.h"
#include "common/modulefonts.h"

#include <QCloseEvent>
#include <QLoggingCategory>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>

namespace {

// The category starts at info level, so the pop-up's debug lines appear only when logging rules
// turn them on.
Q_LOGGING_CATEGORY(lcAlarms, "skvt.alarms", QtInfoMsg)

const QString SettingsSection = QStringLiteral("Settings");
constexpr int LayoutMargin = 4;
constexpr int PictureRole = Qt::UserRole;

} // namespace

TAlarmfrm::TAlarmfrm(QWidget *parent)
    : QMainWindow(parent)
{
    setupUi(this);
    // The glyphs are read when first painted, so a hidden window reads none.
    sbNew->setIcon(DeferredIcon(QStringLiteral(":/icons/alarm-new.svg")));
    sbEdit->setIcon(DeferredIcon(QStringLiteral(":/icons/alarm-props.svg")));
    sbDelete->setIcon(DeferredIcon(QStringLiteral(":/icons/alarm-delete.svg")));
    sbClose->setIcon(DeferredIcon(QStringLiteral(":/icons/alarm-close.svg")));
    SetModuleWindowFlags(this);
    // The window and the view are registered before FormCreate runs, because the first
    // RefreshAlarmList there needs a view to fill.
    Alarmfrm = this;
    ModuleWindows[modAlarm] = this;
    m_schedule.view = this;

    // Return is the main key and Enter the one on the keypad, so both need an entry.
    Edit1->setShortcuts({QKeySequence(Qt::ALT | Qt::Key_Return),
                         QKeySequence(Qt::ALT | Qt::Key_Enter)});
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    PopupMenu1->addAction(Close2);

    // The delegate asks for the picture and the text origin through these callbacks, so a changed
    // picture or font size shows at the next paint without a new delegate.
    ListBox2->setItemDelegate(new PictureRowDelegate(
        this, RowHeight,
        [this](const QModelIndex &index) {
            return RowPicture(AlarmPicture(index.data(PictureRole).toInt()));
        },
        [this](const QRect &row) { return RowTextOrigin(row); }));
    ListBox2->setScrollWidthHorzUse(false);
    // Without tracking, moves arrive only while a button is held, and the hand cursor would not
    // follow the mouse over the pictures.
    ListBox2->viewport()->setMouseTracking(true);

    connect(sbNew, &QToolButton::clicked, this, &TAlarmfrm::Add1Click);
    connect(Add1, &QAction::triggered, this, &TAlarmfrm::Add1Click);
    connect(sbEdit, &QToolButton::clicked, this, &TAlarmfrm::Edit1Click);
    connect(Edit1, &QAction::triggered, this, &TAlarmfrm::Edit1Click);
    connect(sbDelete, &QToolButton::clicked, this, &TAlarmfrm::Delete1Click);
    connect(Delete1, &QAction::triggered, this, &TAlarmfrm::Delete1Click);
    connect(Help1, &QAction::triggered, this, &TAlarmfrm::Help1Click);
    connect(sbClose, &QToolButton::clicked, this, &TAlarmfrm::Close1Click);
    connect(Close1, &QAction::triggered, this, &TAlarmfrm::Close1Click);
    connect(Close2, &QAction::triggered, this, &TAlarmfrm::Close1Click);
    connect(ShowOnStartup1, &QAction::triggered, this, &TAlarmfrm::ShowOnStartup1Click);
    connect(ShowAlarms1, &QAction::triggered, this, &TAlarmfrm::ShowAlarms1Click);
    connect(SoundAlarms1, &QAction::triggered, this, &TAlarmfrm::SoundAlarms1Click);
    connect(SetFont1, &QAction::triggered, this, &TAlarmfrm::SetFont);
    connect(VTSetup1, &QAction::triggered, this, &TAlarmfrm::VTSetup1Click);
    connect(Alarm1, &QMenu::aboutToShow, this, &TAlarmfrm::Alarm1Click);
    connect(Options1, &QMenu::aboutToShow, this, &TAlarmfrm::Options1Click);
    connect(ListBox2, &TSListBox::OnClick, this, &TAlarmfrm::ListBox2Click);
    connect(ListBox2, &TSListBox::OnChange, this, &TAlarmfrm::ListBox2Change);
    connect(ListBox2, &QAbstractItemView::doubleClicked, this, &TAlarmfrm::Edit1Click);
    // The row under the mouse is selected before the menu opens, so its commands act on that row.
    connect(ListBox2, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        PopupMenu1Popup();
        PopupMenu1->popup(ListBox2->viewport()->mapToGlobal(pos));
    });
    connect(Panel1, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        PopupMenu1Popup();
        PopupMenu1->popup(Panel1->mapToGlobal(pos));
    });

    // An item view gets its keys itself but its mouse events through the viewport, so both are
    // watched. ClientArea is watched for its size.
    ListBox2->installEventFilter(this);
    ListBox2->viewport()->installEventFilter(this);
    ClientArea->installEventFilter(this);

    FormCreate();
}

TAlarmfrm::~TAlarmfrm()
{
    // The hook and the font target hold lambdas that use this window, so they must go before it
    // does, or the next tick or font change would call into a destroyed object.
    Hooks.checkAlarms = nullptr;
    SetModuleFontTarget(ModuleNumber, nullptr);
    m_schedule.view = nullptr;
    // The globals are cleared only while they still point here, so another window registered since
    // then keeps its place.
    if (Alarmfrm == this)
        Alarmfrm = nullptr;
    if (ModuleWindows[modAlarm] == this)
        ModuleWindows[modAlarm] = nullptr;
}

void TAlarmfrm::FormCreate()
{
    // Without a settings file this is false, so the sample alarms are installed.
    InstalledAlarm = SettingsFile
        && SettingsFile->readBool(SettingsSection, QStringLiteral("InstalledAlarm"), false);
    AlarmSettings.read();
    if (!InstalledAlarm) {
        m_schedule.InstallSampleAlarms();
        InstalledAlarm = true;
    }

    RestoreFormPosition(this, AlarmSection, 50, 50, 300, 200);
    // Set before LoadModuleFont, so that a target is in place when the font is loaded.
    SetModuleFontTarget(ModuleNumber, [this](const QFont &font) {
        ListBox2->setFont(font);
        ListBox2->viewport()->update();
        return true;
    });
    LoadModuleFont(ModuleNumber);

    m_schedule.LoadAlarms();
    // Saved straight after the load, so that any change the load makes to the records also reaches
    // the file.
    m_schedule.SaveAlarms();
    m_schedule.RefreshAlarmList();
    Alarm1Click();

    // A value left at true would make CheckAlarms return early on each tick. The hook follows the
    // load, so the first tick finds the records in place.
    AlarmBusy = false;
    Hooks.checkAlarms = [this] { m_check.CheckAlarms(); };
    for (QToolButton *b : {sbNew, sbEdit, sbDelete, sbClose})
        b->setCursor(handCursor());
    // The first layout is made directly; later ones follow the resize events of ClientArea.
    FormResize();
    // The tick runs from here on, also while the bar is hidden.
    if (Hooks.startTick)
        Hooks.startTick();
    if (AlarmSettings.ShowOnStartup)
        show();
}

void TAlarmfrm::FormShow()
{
    KeepFormOnScreen(this);
    if (ListBox2->count() > 0)
        selectRow(0);
    Alarm1Click();
}

void TAlarmfrm::FormClose()
{
    SaveFormPosition(this, AlarmSection);
}

void TAlarmfrm::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // Spontaneous show events come from the window system, for instance when a minimized window is
    // restored; they leave the selection as it is.
    if (!event->spontaneous())
        FormShow();
}

void TAlarmfrm::closeEvent(QCloseEvent *event)
{
    // Closing saves the position but leaves the tick hook set; the destructor is what clears it.
    FormClose();
    event->accept();
}

void TAlarmfrm::FormResize()
{
    const int m = LayoutMargin;
    const int W = ClientArea->width();
    const int H = ClientArea->height();
    Bevel1->setGeometry(0, 0, W, Bevel1->height());
    Panel1->setVisible(true);
    Panel1->setGeometry(m, H - Panel1->height() - m, W - 2 * m, Panel1->height());
    Panel2->setGeometry(0, 0, Panel2->width(), Panel1->height());
    Panel3->setGeometry(Panel2->width(), 0, Panel1->width() - Panel2->width(), Panel1->height());
    sbNew->move(m, sbNew->y());
    // The one-pixel overlap lets the two buttons share a border, while Delete stands 7 pixels
    // apart.
    sbEdit->move(sbNew->x() + sbNew->width() - 1, sbEdit->y());
    sbDelete->move(sbEdit->x() + sbEdit->width() + 7, sbDelete->y());
    // The 7 is the panel's bottom margin of 4 plus a gap of 3. With a client height of 200, a list
    // top of 30 and a panel height of 20, the list is 143 high and ends at 173, and the panel
    // starts at 176. A window too low for this gives height 0, not a negative one.
    ListBox2->setGeometry(m, ListBox2->y(), W - 2 * m,
                          std::max(0, H - ListBox2->y() - Panel1->height() - 7));
    sbClose->move(W - sbClose->width() - m, sbClose->y());
}

int TAlarmfrm::RowTextOffset(int pointSize)
{
    // From 8 to 13 points the offset is 14 minus the size, which moves smaller text down in a row
    // of fixed height. Other sizes start at the row's top.
    switch (pointSize) {
    case 8: return 6;
    case 9: return 5;
    case 10: return 4;
    case 11: return 3;
    case 12: return 2;
    case 13: return 1;
    default: return 0;
    }
}

QPoint TAlarmfrm::RowTextOrigin(const QRect &row) const
{
    // The width of menubmp stands for all the row pictures, so the texts line up. With a picture
    // 16 wide in a row starting at 0, the text begins at 22, just right of the strip the event
    // filter treats as the picture.
    return QPoint(row.left() + 2 + menubmp->width() + 4,
                  row.top() + RowTextOffset(ModuleFontSize[ModuleNumber]));
}

QPixmap TAlarmfrm::RowPicture(AlarmPicture picture) const
{
    switch (picture) {
    case AlarmPicture::Alarm:
        return HeldPicture(menubmp, QStringLiteral(":/icons/alarm-row-alarm.svg"));
    case AlarmPicture::DisabledAlarm:
        return HeldPicture(menuxbmp, QStringLiteral(":/icons/alarm-row-alarm-off.svg"));
    case AlarmPicture::Program:
        return HeldPicture(itembmp, QStringLiteral(":/icons/alarm-row-program.svg"));
    case AlarmPicture::DisabledProgram:
        return HeldPicture(itemxbmp, QStringLiteral(":/icons/alarm-row-program-off.svg"));
    }
    // Reached when the number stored with an item matches none of the pictures above; the row then
    // gets an empty one.
    return QPixmap();
}

void TAlarmfrm::setAlarmRows(const QList<AlarmRow> &rows)
{
    // The rows must come in the store's order, because Edit1Click and Delete1Click use a row's
    // index as the record's index.
    ListBox2->resetContent();
    for (const AlarmRow &row : rows) {
        ListBox2->addString(row.text);
        if (QListWidgetItem *item = ListBox2->item(ListBox2->count() - 1))
            item->setData(PictureRole, int(row.picture));
    }
    // Filling the list leaves nothing selected, so the commands select a row again once they have
    // reloaded.
    ListBox2->setItemIndex(-1);
}

void TAlarmfrm::selectAlarmRow(int row)
{
    selectRow(row);
}

void TAlarmfrm::alarmStateUpdate()
{
    Alarm1Click();
}

void TAlarmfrm::showAlarmPopup()
{
    // Owned by no window: the pop-up shows also while this window is hidden.
    TAlarmShofrm popup;
    qCDebug(lcAlarms) << "alarm pop-up open";
    // Runs an event loop until the pop-up closes, with ticks going on meanwhile. Nothing of this
    // window is used afterwards, since it may have been destroyed by then; fire() tests for that
    // when this returns.
    services().dialogs->execModal(&popup);
    qCDebug(lcAlarms) << "alarm pop-up closed";
}

void TAlarmfrm::selectFirstAlarmRow()
{
    selectRow(0);
}

void TAlarmfrm::selectRow(int row)
{
    // A row outside the list clears the selection, so callers may pass 0 for an empty list or -1
    // for no row.
    ListBox2->setItemIndex(row >= 0 && row < ListBox2->count() ? row : -1);
}

void TAlarmfrm::ShowLastAlarm(const QString &text)
{
    Panel3->setText((QLatin1String(" Last: ") + text).left(255));
}

void TAlarmfrm::Alarm1Click()
{
    const int row = ListBox2->ItemIndex();
    const bool selected = row >= 0;
    sbEdit->setEnabled(selected);
    Edit1->setEnabled(sbEdit->isEnabled());
    sbDelete->setEnabled(selected);
    // Delete stays enabled in the menu even with no row selected; Delete1Click then returns
    // without asking.
    Delete1->setEnabled(true);
    QString day;
    if (selected) {
        // The row begins with the display date, year first.
        const QString r = ListBox2->item(row)->text();
        const QChar sep = DateSeparator();
        // DayNameOf takes month, day and year, so the parts are reordered: a row starting
        // 2024-06-03 gives 06/03/2024 where the separator is a slash. Text it cannot read leaves
        // the panel empty.
        day = DayNameOf(r.mid(5, 2) + sep + r.mid(8, 2) + sep + r.left(4)).value_or(QString());
    }
    Panel2->setText(day);
}

void TAlarmfrm::Add1Click()
{
    const QDateTime now = services().clock->now();
    const QDate d = now.date();
    // The seed is the dialog's input. On OK the same variable holds the finished record, and on
    // Cancel the store is left alone.
    EditedAlarmRecord = NewAlarmSeed(AlarmDate{d.year(), d.month(), d.day()},
                                     now.time().hour(), now.time().minute());
    // Covers the building of the dialog, whose FormShow puts the default cursor back once it is
    // visible.
    const HourGlassCursor busy;
    TAlarmDofrm dialog(this);
    if (services().dialogs->execModal(&dialog) != mrOk)
        return;
    m_schedule.store.Add(EditedAlarmRecord);
    m_schedule.RefreshAlarmList();
    // Saved before LoadAlarms, or the reload would lose the new record.
    m_schedule.SaveAlarms();
    m_schedule.LoadAlarms();
    selectRow(0);
    Alarm1Click();
}

void TAlarmfrm::Edit1Click()
{
    const int k = ListBox2->ItemIndex();
    if (k < 0 || k >= m_schedule.store.Count())
        return;
    // Copied, because this text is what finds the record again after the dialog; the index k may
    // be stale by then.
    const QString chosen = m_schedule.store.at(k);
    EditedAlarmRecord = chosen;
    const HourGlassCursor busy;
    TAlarmDofrm dialog(this);
    if (services().dialogs->execModal(&dialog) != mrOk)
        return;
    // The tick may have fired, moved or reloaded records while the dialog was open: the
    // record is found again by its text, and left alone when it is gone.
    const int i = m_schedule.store.IndexOf(chosen);
    if (i < 0)
        return;
    m_schedule.store.Replace(i, EditedAlarmRecord);
    m_schedule.RefreshAlarmList();
    m_schedule.SaveAlarms();
    m_schedule.LoadAlarms();
    selectRow(i);
    Alarm1Click();
}

void TAlarmfrm::Delete1Click()
{
    const int k = ListBox2->ItemIndex();
    if (k < 0 || k >= m_schedule.store.Count())
        return;
    const QString chosen = m_schedule.store.at(k);
    if (services().dialogs->messageDlg(QStringLiteral("Delete this item?"), MsgType::Confirmation,
                                       mbOK | mbCancel)
        != mrOk)
        return;
    // Found again by its text, as in Properties.
    const int i = m_schedule.store.IndexOf(chosen);
    if (i < 0)
        return;
    m_schedule.store.Delete(i);
    m_schedule.RefreshAlarmList();
    m_schedule.SaveAlarms();
    m_schedule.LoadAlarms();
    // Counted after the reload. The selection stays at the deleted row's place, now held by the
    // next record: deleting the last of three rows (i = 2, count 2) selects row 1, and deleting
    // the only one passes -1, which selects nothing.
    const int count = ListBox2->count();
    selectRow(i < count ? i : i - 1);
    Alarm1Click();
}

void TAlarmfrm::Help1Click()
{
    services().help->showTopic(HelpTopic);
}

void TAlarmfrm::Close1Click()
{
    close();
}

void TAlarmfrm::Options1Click()
{
    // The marks are set from AlarmSettings whenever the menu opens, so the menu needs no update
    // when a setting changes elsewhere.
    ShowOnStartup1->setChecked(AlarmSettings.ShowOnStartup);
    ShowAlarms1->setChecked(AlarmSettings.Show);
    SoundAlarms1->setChecked(AlarmSettings.Sound);
    // Each can be turned off only while the other is on.
    ShowAlarms1->setEnabled(AlarmSettings.Sound);
    SoundAlarms1->setEnabled(AlarmSettings.Show);
}

void TAlarmfrm::ShowOnStartup1Click()
{
    // The setting is flipped and the check mark then follows it, so the two agree whatever state
    // the action was in.
    AlarmSettings.ShowOnStartup = !AlarmSettings.ShowOnStartup;
    ShowOnStartup1->setChecked(AlarmSettings.ShowOnStartup);
    if (SettingsFile)
        SettingsFile->writeBool(AlarmSection, QStringLiteral("ShowOnStartup"),
                                AlarmSettings.ShowOnStartup);
}

void TAlarmfrm::ShowAlarms1Click()
{
    // fire() reads this setting at each alarm, so the change counts from the next one. Which of
    // the two items may be turned off is worked out again when the menu opens.
    AlarmSettings.Show = !AlarmSettings.Show;
    ShowAlarms1->setChecked(AlarmSettings.Show);
    if (SettingsFile)
        SettingsFile->writeBool(AlarmSection, QStringLiteral("Show"), AlarmSettings.Show);
}

void TAlarmfrm::SoundAlarms1Click()
{
    AlarmSettings.Sound = !AlarmSettings.Sound;
    SoundAlarms1->setChecked(AlarmSettings.Sound);
    if (SettingsFile)
        SettingsFile->writeBool(AlarmSection, QStringLiteral("Sound"), AlarmSettings.Sound);
}

void TAlarmfrm::SetFont()
{
    RunModuleFontDialog(ModuleNumber, ListBox2->font(), 8, 14, false);
}

void TAlarmfrm::VTSetup1Click()
{
    if (Hooks.showSetup)
        Hooks.showSetup();
}

void TAlarmfrm::ListBox2Click()
{
    Alarm1Click();
    // A click on a row's picture opens its properties; elsewhere it only selects.
    if (OverPicture)
        Edit1Click();
}

void TAlarmfrm::ListBox2Change()
{
    Alarm1Click();
}

void TAlarmfrm::PopupMenu1Popup()
{
    // HotRow is -1 when the mouse was last below the rows, which clears the selection and disables
    // Properties.
    selectRow(HotRow);
    Alarm1Click();
}

bool TAlarmfrm::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (watched == ClientArea && type == QEvent::Resize) {
        FormResize();
    } else if (watched == ListBox2->viewport()) {
        if (type == QEvent::MouseMove || type == QEvent::MouseButtonPress
            || type == QEvent::MouseButtonDblClick) {
            // The cast holds because the three event types tested above are all delivered as
            // QMouseEvent.
            const QPoint pos = static_cast<QMouseEvent *>(event)->position().toPoint();
            const QModelIndex index = ListBox2->indexAt(pos);
            HotRow = index.isValid() ? index.row() : -1;
            // The picture strip runs from x = 2 to 21 in the viewport, so a click at 22 is on the
            // text and only selects. Presses update this too, so the click handler sees the place
            // of the press.
            OverPicture = HotRow != -1 && pos.x() >= 2 && pos.x() <= 21;
            if (OverPicture)
                ListBox2->viewport()->setCursor(handCursor());
            else
                ListBox2->viewport()->unsetCursor();
        }
    } else if (watched == ListBox2) {
        // A selection made with the keys never opens the properties.
        if (type == QEvent::KeyPress)
            OverPicture = false;
    }
    // None of the branches swallows its event, so the list still does its own selecting and
    // scrolling.
    return QMainWindow::eventFilter(watched, event);
}
