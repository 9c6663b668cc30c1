#pragma once
// The alarm window: the alarms and scheduled programs, one row each, with New, Properties
// and Delete, the alarm options, the module font, and a status line with the selected
// row's day of the week and the last alarm. Created once at start-up when the alarm module
// is on; closing it only hides it. It holds the record store for the whole run.

#include <QMainWindow>
#include <QPixmap>

#include "alarms/alarmcheck.h"
#include "alarms/alarmstore.h"
#include "ui_alarmfrm.h"

class QMenu;

class TAlarmfrm : public QMainWindow,
                  private Ui::TAlarmfrm,
                  private AlarmListView,
                  private AlarmCheckHost {
    Q_OBJECT
public:
    static constexpr int HelpTopic = 60;
    static constexpr int ModuleNumber = 5;
    static constexpr int RowHeight = 24;

    explicit TAlarmfrm(QWidget *parent = nullptr);
    ~TAlarmfrm() override;

    // The store, its rows and the upkeep routines; the alarm check works on these.
    AlarmSchedule &alarms() { return m_schedule; }
    // The tick's alarm check, which Hooks.checkAlarms runs while this window exists.
    AlarmCheck &check() { return m_check; }

    bool InstalledAlarm = false;
    // Row under the pointer as last seen (-1 none), and whether it was over its picture.
    int HotRow = 0;
    bool OverPicture = false;

    // Writes the last-alarm panel of the status line.
    void ShowLastAlarm(const QString &text);
    // Where a row's text is drawn within the row's rectangle.
    QPoint RowTextOrigin(const QRect &row) const;
    static int RowTextOffset(int pointSize);
    QPixmap RowPicture(AlarmPicture picture) const;

    // Handlers; buttons, menu items and the list call these.
    void Alarm1Click();
    void Add1Click();
    void Edit1Click();
    void Delete1Click();
    void Help1Click();
    void Close1Click();
    void Options1Click();
    void ShowOnStartup1Click();
    void ShowAlarms1Click();
    void SoundAlarms1Click();
    void SetFont();
    void VTSetup1Click();
    void ListBox2Click();
    void ListBox2Change();
    void PopupMenu1Popup();
    void FormResize();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FormCreate();
    void FormShow();
    void FormClose();
    void selectRow(int row);

    // What the upkeep routines ask of the window.
    void setAlarmRows(const QList<AlarmRow> &rows) override;
    void selectAlarmRow(int row) override;
    void alarmStateUpdate() override;

    // What the alarm check asks of the window.
    void showLastAlarm(const QString &text) override { ShowLastAlarm(text); }
    void showAlarmPopup() override;
    void selectFirstAlarmRow() override;

    AlarmSchedule m_schedule;
    AlarmCheck m_check{m_schedule, *this};
    QMenu *PopupMenu1 = nullptr;
};
