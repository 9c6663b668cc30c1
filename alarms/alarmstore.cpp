#include "alarms/alarmstore.h"

#include "platform/dateformat.h"
#include "platform/inifile.h"
#include "platform/services.h"
#include "common/globals.h"

#include <algorithm>

const QString AlarmSchedule::Section = QStringLiteral("Alarms");

bool AlarmRecordStore::lessThan(const QString &a, const QString &b)
{
    // Records are mostly ASCII (digits, then the text): letters folded here are what the
    // toolkit's case-insensitive comparison gives, at a fraction of its cost. From the first
    // character beyond ASCII on, the toolkit compares the rest (every character before was
    // a whole one, so no pair of surrogates is split).
    const qsizetype n = std::min(a.size(), b.size());
    const QChar *pa = a.constData();
    const QChar *pb = b.constData();
    for (qsizetype i = 0; i < n; ++i) {
        char16_t ca = pa[i].unicode();
        char16_t cb = pb[i].unicode();
        if (ca >= 0x80 || cb >= 0x80)
            return QStringView(a).mid(i).compare(QStringView(b).mid(i), Qt::CaseInsensitive) < 0;
        if (ca == cb)
            continue;
        if (ca >= u'A' && ca <= u'Z')
            ca += u'a' - u'A';
        if (cb >= u'A' && cb <= u'Z')
            cb += u'a' - u'A';
        if (ca != cb)
            return ca < cb;
    }
    return a.size() < b.size();
}

int AlarmRecordStore::Add(const QString &record)
{
    // Behind records that compare equal, as a sorted list box inserts.
    const auto at = std::upper_bound(m_items.begin(), m_items.end(), record, lessThan);
    const int index = int(at - m_items.begin());
    m_items.insert(index, record);
    return index;
}

void AlarmRecordStore::AddAll(const QStringList &records)
{
    // Appended and sorted once; a stable sort keeps equal records in the order they came,
    // each behind those already present, as Add places them.
    m_items.append(records);
    std::stable_sort(m_items.begin(), m_items.end(), lessThan);
}

void AlarmRecordStore::Replace(int index, const QString &record)
{
    if (index >= 0 && index < Count())
        m_items[index] = record;
}

void AlarmRecordStore::Delete(int index)
{
    if (index >= 0 && index < Count())
        m_items.removeAt(index);
}

void AlarmRecordStore::Sort()
{
    // A stable sort leaves a sorted list as it is; most refreshes find it so.
    if (!std::is_sorted(m_items.cbegin(), m_items.cend(), lessThan))
        std::stable_sort(m_items.begin(), m_items.end(), lessThan);
}

AlarmRow AlarmRowOf(const QString &record)
{
    AlarmRow row;
    row.text = record.mid(18) + RepeatSuffix(AlarmRecordKind(record));
    row.text.truncate(MaxAlarmRecordLength);
    const bool disabled = IsAlarmDisabled(record);
    if (IsAlarmProgram(record))
        row.picture = disabled ? AlarmPicture::DisabledProgram : AlarmPicture::Program;
    else
        row.picture = disabled ? AlarmPicture::DisabledAlarm : AlarmPicture::Alarm;
    return row;
}

AlarmDate AlarmToday()
{
    const QDate d = services().clock->now().date();
    return AlarmDate{d.year(), d.month(), d.day()};
}

void AlarmSchedule::InstallSampleAlarms()
{
    if (!SettingsFile)
        return;
    SettingsFile->writeBool(QStringLiteral("Settings"), QStringLiteral("InstalledAlarm"), true);
    const QChar d = DateSeparator();
    const QChar t = TimeSeparator();
    const QString date = QLatin1String("1996") + d + QLatin1String("06") + d + QLatin1String("03 ");
    SettingsFile->writeString(Section, QStringLiteral("1"),
                              QLatin1String("101996060310000002") + date + QLatin1String("10")
                                  + t + QLatin1String("00am  Break time!"));
    SettingsFile->writeString(Section, QStringLiteral("2"),
                              QLatin1String("101996060311300002") + date + QLatin1String("11")
                                  + t + QLatin1String("30am  Lunch!"));
    SettingsFile->writeString(Section, QStringLiteral("3"),
                              QLatin1String("101996060317001002") + date + QLatin1String("05")
                                  + t + QLatin1String("00pm  Let's get outta here!"));
}

std::optional<AlarmDate> AlarmSchedule::LoadDate(const AlarmDate &date, int kind,
                                                 const AlarmDate &today)
{
    if (!(date < today))
        return date;
    switch (kind) {
    case rkNone:
        return std::nullopt;
    case rkDaily:
        return today;
    case rkMonthly: {
        // The record's own day in this month, or in the next when that has passed; a day
        // the month lacks becomes its last.
        AlarmDate n{today.year, today.month, std::min(date.day, MonthLength(today.year, today.month))};
        if (n < today) {
            n.day = date.day;
            NextMonth(n);
        }
        return IsValidAlarmDate(n) ? n : date;
    }
    case rkYearly: {
        AlarmDate n{today.year, date.month, std::min(date.day, MonthLength(today.year, date.month))};
        if (n < today) {
            ++n.year;
            n.day = std::min(date.day, MonthLength(n.year, n.month));
        }
        return IsValidAlarmDate(n) ? n : date;
    }
    default:
        return FirstOccurrenceFrom(today, kind);
    }
}

void AlarmSchedule::LoadAlarms()
{
    store.Clear();
    rows.clear();
    unreadable.clear();
    if (view)
        view->setAlarmRows(rows);
    const AlarmDate today = AlarmToday();
    QStringList loaded;
    for (int key = 1; SettingsFile; ++key) {
        const QString value = SettingsFile->readString(Section, QString::number(key), QString());
        if (value.isEmpty())
            break;
        if (!IsValidAlarmRecord(value)) {
            unreadable.append(value);
            continue;
        }
        const AlarmDate shown = *AlarmDisplayDate(value);
        const auto n = m_scheduled.contains(value) ? std::optional<AlarmDate>(shown)
                                                   : LoadDate(shown, AlarmRecordKind(value), today);
        if (!n)
            continue;
        loaded.append(*n == shown ? value : RedatedAlarmRecord(value, *n));
    }
    store.AddAll(loaded);
    m_scheduled = QSet<QString>(store.items().begin(), store.items().end());
    RefreshAlarmList();
    selectFirstRow();
    stateUpdate();
}

void AlarmSchedule::SaveAlarms()
{
    if (SettingsFile) {
        SettingsFile->eraseSection(Section);
        int key = 1;
        for (const QString &r : store.items())
            SettingsFile->writeString(Section, QString::number(key++), r);
        for (const QString &r : unreadable)
            SettingsFile->writeString(Section, QString::number(key++), r);
    }
    selectFirstRow();
    stateUpdate();
}

void AlarmSchedule::RefreshAlarmList()
{
    store.Sort();
    rows.clear();
    rows.reserve(store.Count());
    for (const QString &r : store.items())
        rows.append(AlarmRowOf(r));
    if (view)
        view->setAlarmRows(rows);
    stateUpdate();
}

void AlarmSchedule::DeleteFirstAlarm()
{
    store.Delete(0);
}

void AlarmSchedule::RescheduleFirstAlarm(const QString &record, int kind)
{
    if (store.isEmpty())
        return;
    const auto date = AlarmRecordDate(record);
    if (!date)
        return;
    store.Replace(0, RedatedAlarmRecord(record, NextOccurrence(*date, kind)));
}

void AlarmSchedule::selectFirstRow()
{
    if (view && !rows.isEmpty())
        view->selectAlarmRow(0);
}

void AlarmSchedule::stateUpdate()
{
    if (view)
        view->alarmStateUpdate();
}
