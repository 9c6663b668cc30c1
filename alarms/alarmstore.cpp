#include "alarms/alarmstore.h"

#include "platform/dateformat.h"
#include "platform/inifile.h"
#include "platform/services.h"
#include "common/globals.h"

#include <algorithm>
#include <map>
#include <utility>
#include <vector>

const QString AlarmSchedule::Section = QStringLiteral("Alarms");

bool AlarmRecordStore::lessThan(QStringView a, QStringView b)
{
    // Records are mostly ASCII (digits, then the text): letters folded here are what the
    // toolkit's case-insensitive comparison gives, at a fraction of its cost. From the first
    // character beyond ASCII on, the toolkit compares the rest (every character before was
    // a whole one, so no pair of surrogates is split).
    const qsizetype n = std::min(a.size(), b.size());
    const QChar *pa = a.data();
    const QChar *pb = b.data();
    for (qsizetype i = 0; i < n; ++i) {
        char16_t ca = pa[i].unicode();
        char16_t cb = pb[i].unicode();
        if (ca >= 0x80 || cb >= 0x80)
            return a.mid(i).compare(b.mid(i), Qt::CaseInsensitive) < 0;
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
    stableSort();
}

std::vector<int> AlarmRecordStore::AddAll(QStringList &&records, const std::vector<AlarmSortKey> &keys)
{
    if (m_items.isEmpty()) {
        m_items = std::move(records);
        return stableSort(&keys);
    }
    // The keys of the records already here are taken again.
    std::vector<AlarmSortKey> all;
    all.reserve(size_t(m_items.size() + records.size()));
    for (const QString &r : std::as_const(m_items))
        all.push_back(AlarmSortKeyOf(r));
    all.insert(all.end(), keys.begin(), keys.end());
    m_items.append(records);
    return stableSort(&all);
}

void AlarmRecordStore::Replace(int index, const QString &record)
{
    if (index >= 0 && index < Count()) {
        m_items[index] = record;
        m_sorted = false;
    }
}

void AlarmRecordStore::Delete(int index)
{
    if (index >= 0 && index < Count())
        m_items.removeAt(index);
}

void AlarmRecordStore::Sort()
{
    // A stable sort leaves a sorted list as it is; most refreshes find it so. Only a
    // Replace can put a record out of place (Add inserts at the sorted place).
    if (m_sorted)
        return;
    if (!std::is_sorted(m_items.cbegin(), m_items.cend(), lessThan))
        stableSort();
    m_sorted = true;
}

namespace {

// Characters a key holds: 24, three words of eight.
constexpr qsizetype SortKeyChars = 24;

struct SortEntry {
    AlarmSortKey key;
    int index = 0;
};

// lessThan of two records, on their keys where the keys decide: keys that differ decide
// as lessThan would, for the first difference lies among the keys' characters, all
// ASCII, or one record ends there (the shorter, which comes first). Equal keys fall back
// to the texts.
inline bool keyedLessThan(const AlarmSortKey &ka, QStringView a, const AlarmSortKey &kb,
                          QStringView b)
{
    if (ka.ascii && kb.ascii) {
        for (int w = 0; w < 3; ++w)
            if (ka.words[w] != kb.words[w])
                return ka.words[w] < kb.words[w];
    }
    return AlarmRecordStore::lessThan(a, b);
}

} // namespace

AlarmSortKey AlarmSortKeyOf(QStringView record)
{
    // Characters past the end count as 0. Any character beyond ASCII shows in `seen`.
    AlarmSortKey k;
    const qsizetype n = std::min(record.size(), SortKeyChars);
    const QChar *p = record.data();
    char16_t seen = 0;
    for (qsizetype i = 0; i < n; ++i) {
        char16_t c = p[i].unicode();
        seen |= c;
        if (char16_t(c - u'A') < 26)
            c += u'a' - u'A';
        k.words[i / 8] |= quint64(c & 0xff) << (8 * (7 - i % 8));
    }
    k.ascii = seen < 0x80;
    return k;
}

std::vector<int> AlarmRecordStore::stableSort(const std::vector<AlarmSortKey> *keys)
{
    // By lessThan, and records equal by it in the order they stood in: the order a
    // stable sort by lessThan gives.
    const qsizetype n = m_items.size();
    std::vector<SortEntry> entries(static_cast<size_t>(n));
    for (qsizetype i = 0; i < n; ++i) {
        entries[size_t(i)].key = keys ? (*keys)[size_t(i)] : AlarmSortKeyOf(m_items.at(i));
        entries[size_t(i)].index = int(i);
    }
    const QStringList &items = m_items;
    std::sort(entries.begin(), entries.end(), [&items](const SortEntry &a, const SortEntry &b) {
        if (a.key.ascii && b.key.ascii) {
            for (int w = 0; w < 3; ++w)
                if (a.key.words[w] != b.key.words[w])
                    return a.key.words[w] < b.key.words[w];
        }
        const QString &ta = items.at(a.index);
        const QString &tb = items.at(b.index);
        if (lessThan(ta, tb))
            return true;
        if (lessThan(tb, ta))
            return false;
        return a.index < b.index;
    });
    std::vector<int> from(static_cast<size_t>(n));
    QStringList sorted;
    sorted.reserve(n);
    for (qsizetype i = 0; i < n; ++i) {
        const int j = entries[size_t(i)].index;
        from[size_t(i)] = j;
        sorted.append(std::move(m_items[j]));
    }
    m_items = std::move(sorted);
    m_sorted = true;
    return from;
}

AlarmRow AlarmRowOf(const QString &record)
{
    AlarmRow row;
    // Positions 19 on and the mark, in one piece.
    const QStringView text = QStringView(record).mid(18);
    const QLatin1String suffix = RepeatSuffixText(AlarmRecordKind(record));
    const qsizetype size = std::min(text.size() + suffix.size(), qsizetype(MaxAlarmRecordLength));
    const qsizetype fromText = std::min(text.size(), size);
    row.text = QString(size, Qt::Uninitialized);
    QChar *out = row.text.data();
    std::copy_n(text.data(), fromText, out);
    for (qsizetype i = fromText; i < size; ++i)
        out[i] = QLatin1Char(suffix.data()[i - fromText]);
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

namespace {

// The number a key of the section stands for, as QString::number writes it (no sign, no
// leading zero; the settings file's letter case does not touch digits), or 0.
int keyNumber(QStringView key)
{
    if (key.isEmpty() || key.size() > 9 || key.front() == u'0')
        return 0;
    int k = 0;
    for (const QChar c : key) {
        if (c < u'0' || c > u'9')
            return 0;
        k = k * 10 + (c.unicode() - u'0');
    }
    return k;
}

// Calls take(value) for the values of keys "1", "2", ... in turn, as reads of those keys
// give them, until a key is missing or take returns false; in one pass over the
// section's lines, each value taken while its line is at hand. A key on several lines
// reads its first; keys out of order wait until those before them have come.
template <typename F>
void forEachNumberedValue(const IniFile &ini, const QString &section, F &&take)
{
    int next = 1;
    bool stopped = false;
    std::map<int, QStringView> waiting;
    ini.forEachValue(section, [&](QStringView key, QStringView value) {
        if (stopped)
            return;
        const int k = keyNumber(key);
        if (k < next) // not a number, or a later line of a key already taken
            return;
        if (k > next) {
            waiting.emplace(k, value); // the first line of the key stays
            return;
        }
        if (!take(value)) {
            stopped = true;
            return;
        }
        ++next;
        for (auto w = waiting.begin(); w != waiting.end() && w->first == next;
             w = waiting.erase(w)) {
            if (!take(w->second)) {
                stopped = true;
                return;
            }
            ++next;
        }
    });
}

} // namespace

void AlarmSchedule::LoadAlarms()
{
    store.Clear();
    rows.clear();
    unreadable.clear();
    if (view)
        view->setAlarmRows(rows);
    const AlarmDate today = AlarmToday();
    const QChar dateSeparator = DateSeparator();
    const qsizetype count = SettingsFile ? SettingsFile->keyLineCount(Section) : 0;
    QStringList loaded;
    loaded.reserve(count);
    // Each record's key is taken while its text is at hand.
    std::vector<AlarmSortKey> keys;
    keys.reserve(size_t(count));
    if (SettingsFile)
        forEachNumberedValue(*SettingsFile, Section, [&](QStringView value) {
            if (value.isEmpty())
                return false;
            const auto fields = ReadAlarmRecord(value);
            if (!fields) {
                unreadable.append(value.toString());
                return true;
            }
            const AlarmDate shown = fields->shown;
            std::optional<AlarmDate> n = shown;
            if (shown < today && !scheduledByLastLoad(value, AlarmSortKeyOf(value)))
                n = LoadDate(shown, fields->kind, today);
            if (!n)
                return true;
            QString r = *n == shown ? value.toString() : RedatedAlarmRecord(value, *n, dateSeparator);
            keys.push_back(AlarmSortKeyOf(r));
            loaded.append(std::move(r));
            return true;
        });
    // The rows in a pass of their own, so that the records and the rows each lie
    // together on the heap (freed together at the next load, they leave whole blocks
    // instead of holes between live records); the records are read in the order they
    // were written.
    QList<AlarmRow> loadedRows;
    loadedRows.reserve(loaded.size());
    for (const QString &r : std::as_const(loaded))
        loadedRows.append(AlarmRowOf(r));
    // The store is empty, so the order is of the loaded records.
    const std::vector<int> from = store.AddAll(std::move(loaded), keys);
    // Shared with the store until it changes.
    m_scheduled = store.items();
    m_scheduledKeys.clear();
    m_scheduledKeys.reserve(from.size());
    for (const int i : from)
        m_scheduledKeys.push_back(keys[size_t(i)]);
    // What RefreshAlarmList gives: the store is sorted, its rows are the loaded ones in
    // the store's order.
    rows.reserve(qsizetype(from.size()));
    for (const int i : from)
        rows.append(std::move(loadedRows[i]));
    showRows();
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
    showRows();
}

void AlarmSchedule::showRows()
{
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

bool AlarmSchedule::scheduledByLastLoad(QStringView record, const AlarmSortKey &key) const
{
    // The list is sorted: the records equal to this one but for letter case stand
    // together. Searched on the keys, which lie side by side.
    qsizetype lo = 0;
    qsizetype hi = m_scheduled.size();
    while (lo < hi) {
        const qsizetype mid = lo + (hi - lo) / 2;
        if (keyedLessThan(m_scheduledKeys[size_t(mid)], m_scheduled.at(mid), key, record))
            lo = mid + 1;
        else
            hi = mid;
    }
    for (qsizetype i = lo; i < m_scheduled.size()
         && !keyedLessThan(key, record, m_scheduledKeys[size_t(i)], m_scheduled.at(i));
         ++i)
        if (m_scheduled.at(i) == record)
            return true;
    return false;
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
