#pragma once
// The record store and its upkeep: the sorted list of alarm records the scheduler works
// on, section "Alarms" of the settings file that keeps them between runs, and the rows of
// the alarm list window built from them.

#include "alarms/alarmrecord.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

// What the store's sort compares first: a record's first characters, folded as the store
// folds letters, packed so that keys compare as those characters do. Most records differ
// within them (flags, date, time, kind); taken where the text is at hand, such keys spare
// the sort reading texts spread over the heap.
struct AlarmSortKey {
    quint64 words[3] = {0, 0, 0};
    // False when a character beyond ASCII stands among them: then the texts decide.
    bool ascii = true;
};
AlarmSortKey AlarmSortKeyOf(QStringView record);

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
    // The same with the records' keys (AlarmSortKeyOf of each, in the same order). Returns,
    // for each index of the store, where its record stood before: the store's records
    // first, then the new ones.
    std::vector<int> AddAll(QStringList &&records, const std::vector<AlarmSortKey> &keys);
    void Replace(int index, const QString &record);
    void Delete(int index);
    void Clear()
    {
        m_items.clear();
        m_sorted = true;
    }
    void Sort();
    // The first record with exactly this text, or -1.
    int IndexOf(const QString &record) const { return int(m_items.indexOf(record)); }

    static bool lessThan(QStringView a, QStringView b);

private:
    // The stable sort by lessThan, on the records' keys (computed when none are given).
    // Returns where each record stood before.
    std::vector<int> stableSort(const std::vector<AlarmSortKey> *keys = nullptr);

    QStringList m_items;
    // False once a Replace may have put a record out of place.
    bool m_sorted = true;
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
    // Hands the rows to the view and runs its state update.
    void showRows();
    void selectFirstRow();
    // True when the last load put exactly this record into the store.
    bool scheduledByLastLoad(QStringView record, const AlarmSortKey &key) const;
    // The records the last load put into the store, sorted (the store as that load left
    // it, shared until the store changes).
    QStringList m_scheduled;
    std::vector<AlarmSortKey> m_scheduledKeys; // their keys, at the same index
    void stateUpdate();
};

// Today by the clock service, as numbers.
AlarmDate AlarmToday();
