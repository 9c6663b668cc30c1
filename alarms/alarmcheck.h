#pragma once
// The alarm check of the one-second tick: the status line, whether the store's first
// record is due, and its handling (the program started or the alarm sounded and shown,
// the last alarm recorded, the record deleted or moved on, the snooze added, the store
// saved and reloaded). Model code: the window supplies the status line, the pop-up and
// the row selection.

#include "alarms/alarmstore.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringView>
#include <optional>

// A moment to the minute, comparable as one number: yyyymmddhhmm.
qint64 AlarmMomentKey(const AlarmDate &date, int hour, int minute);
qint64 AlarmMomentKey(const QDateTime &when);
// The record's own moment (positions 3-14); nothing when it cannot be read.
std::optional<qint64> AlarmRecordMoment(QStringView record);

// Due: its moment is at or before now. Late: before now's minute.
bool IsAlarmDueAt(QStringView record, const QDateTime &now);
bool IsAlarmLateAt(QStringView record, const QDateTime &now);
// Whether the record's own date is a day its kind occurs on (weekdays, a weekly day);
// the other kinds always pass.
bool PassesAlarmDayTest(QStringView record);
// The first date after the record's own on which its kind occurs and whose moment, at
// the record's time of day, is after now. Kind 0 gives the record's date.
AlarmDate AlarmMoveOnDate(const QString &record, const QDateTime &now);

// Positions 30-36 as shown: "09:05am" gives "9:05 am".
QString AlarmTimeText(const QString &record);
// The status line's text for the last alarm.
QString LastAlarmStatus(const QString &lastAlarm, const QString &lastAlarm2);
// The record's month and day as plain numbers with the date separator and a blank: "6/3 ".
QString LastAlarmDatePrefix(const QString &record);

// Mark of a snooze copy's text.
extern const QString SnoozeMark; // "  (Snooze)"
// The enabled one-time alarm the minutes after `closed` (when the pop-up was closed),
// with the fired record's text, marked once as a snooze when the mark fits.
QString SnoozeRecord(const QString &fired, int minutes, const QDateTime &closed);

// What the check needs of the alarm window.
class AlarmCheckHost {
public:
    virtual ~AlarmCheckHost() = default;
    virtual void showLastAlarm(const QString &text) = 0;
    // Shows the pop-up and returns when it has closed; SnoozeMinutes holds the choice.
    virtual void showAlarmPopup() = 0;
    virtual void selectFirstAlarmRow() = 0;
};

class AlarmCheck {
public:
    AlarmCheck(AlarmSchedule &schedule, AlarmCheckHost &host);
    ~AlarmCheck();
    AlarmCheck(const AlarmCheck &) = delete;
    AlarmCheck &operator=(const AlarmCheck &) = delete;

    // One tick: the status line, then the first record examined. A due record's handling
    // is queued to run from the event loop, outside the tick, so the tick goes on while the
    // pop-up is open; AlarmBusy holds from here until that handling ends.
    void CheckAlarms();
    // True from a record's start of handling to its end.
    bool handling() const { return !m_fired.isNull(); }

    // Adds the snooze record for the fired record to the store.
    void AddSnoozeRecord(const QString &fired, const QDateTime &closed);

private:
    void handle();
    // Step 8; false when the check went away while the pop-up was open.
    bool fire(const QString &s);
    void moveOn(const QString &s);
    void reload();

    AlarmSchedule &m_schedule;
    AlarmCheckHost &m_host;
    // Receives the queued handling; gone with the check, so no handling outlives it.
    QObject m_context;
    QString m_fired;     // the record being handled, found again by its text
    QDateTime m_examined; // the tick's time when the record was found due
    QDateTime m_closed;   // when the pop-up closed
    bool m_queued = false;
};
