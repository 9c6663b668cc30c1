#pragma once
// The record store and its upkeep: the sorted list of alarm records the scheduler works
// on, section "Alarms" of the settings file that keeps them between runs, and the rows of
// the alarm list window built from them.

#include "alarms/alarmrecord.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>

// The hidden sorted list: records in ascending order of their text, letter case ignored.
// Adding inserts at the sorted place; replacing leaves the new text where it is until the
// next Sort.
class AlarmRecordStore {
public:
    int Count() const { return int(m_items.size()); }
    bool isEmpty() const { return m_items.isEmpty(); }
    const QString &at(int index) const { return m_items.at(index); }
    const QStringList &items() const { return m_items; }

    // Returns the index the record went to.
    int Add(const QString &record);
    // Adds many records, in the places one Add each in turn would give them.
    void AddAll(const QStringList &records);
    void Replace(int index, const QString &record);
    void Delete(int index);
    void Clear() { m_items.clear(); }
    void Sort();
    // The first record with exactly this text, or -1.
    int IndexOf(const QString &record) const { return int(m_items.indexOf(record)); }

    static bool lessThan(const QString &a, const QString &b);

private:
    QStringList m_items;
};

// The picture of a row.
enum class AlarmPicture { Alarm, DisabledAlarm, Program, DisabledProgram };

struct AlarmRow {
    QString text;
    AlarmPicture picture = AlarmPicture::Alarm;
    friend bool operator==(const AlarmRow &a, const AlarmRow &b)
    {
        return a.text == b.text && a.picture == b.picture;
    }
};

// The row for a record: positions 19 on and its kind's mark, cut at 255 characters.
AlarmRow AlarmRowOf(const QString &record);

// What the upkeep routines need of the window that shows the rows.
class AlarmListView {
public:
    virtual ~AlarmListView() = default;
    // Replaces every row; no row is selected afterwards.
    virtual void setAlarmRows(const QList<AlarmRow> &rows) = 0;
    virtual void selectAlarmRow(int row) = 0;
    // The window's state update (Properties and Delete enabled, the day panel).
    virtual void alarmStateUpdate() = 0;
};

// The store, the visible rows, and the routines that move records between them and the
// settings file. Today comes from the clock service.
class AlarmSchedule {
public:
    static const QString Section;      // "Alarms"

    AlarmRecordStore store;
    // The rows last handed to the view, one per record at the same index.
    QList<AlarmRow> rows;
    // Records of the section that do not parse (hand-edited): not scheduled, but written
    // back after the valid ones so nothing of the file is lost.
    QStringList unreadable;
    AlarmListView *view = nullptr;

    // Writes the three sample records and InstalledAlarm.
    void InstallSampleAlarms();
    // Reads the section: past one-time records are dropped, past recurring ones re-dated,
    // except a record an earlier load of this run scheduled: that one came due while the
    // program ran and stays as it is until it has fired.
    void LoadAlarms();
    // Rewrites the section from the store.
    void SaveAlarms();
    // Sorts the store and rebuilds the rows.
    void RefreshAlarmList();
    void DeleteFirstAlarm();
    // Record 0 becomes the record moved to its next occurrence for the kind.
    void RescheduleFirstAlarm(const QString &record, int kind);

    // The date a record read at load time takes: its own when not past, else its first
    // occurrence on or after today; nothing for a past one-time record.
    static std::optional<AlarmDate> LoadDate(const AlarmDate &recordDate, int kind,
                                             const AlarmDate &today);

private:
    void selectFirstRow();
    // The records the last load put into the store.
    QSet<QString> m_scheduled;
    void stateUpdate();
};

// Today by the clock service, as numbers.
AlarmDate AlarmToday();
