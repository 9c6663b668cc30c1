/*
 * Alarm records are fixed-position text, and the free functions here turn them into moments that
 * compare as plain numbers. Each tick enters at CheckAlarms, which looks at the store's first
 * record and either sets it aside, re-dates it, leaves it or queues it for handle(). There fire()
 * acts on the record, moveOn() deletes or re-dates it, a chosen snooze is added, and reload()
 * saves and reloads the schedule. AlarmBusy closes the tick to further records from queueing until
 * handle() ends, and m_fired keeps the record's text because its index may change meanwhile.
 */
#include "alarms/alarmcheck.h"

#include "alarms/alarmsound.h"
#include "alarms/alarmvalues.h"
#include "platform/dateformat.h"
#include "platform/inifile.h"
#include "platform/services.h"
#include "common/globals.h"
#include "common/launch.h"
#include "common/utils.h"

#include <algorithm>

// The properties dialog removes its own copy of this text on OK, so the two literals must stay the
// same.
const QString SnoozeMark = QStringLiteral("  (Snooze)");

namespace {

QString two(int n)
{
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

QDateTime clockNow()
{
    return services().clock ? services().clock->now() : QDateTime::currentDateTime();
}

} // namespace

qint64 AlarmMomentKey(const AlarmDate &date, int hour, int minute)
{
    // Widened before multiplying, because the result does not fit 32 bits: 3 June 2024 at 14:05
    // gives 20240603 * 10000 + 1400 + 5 = 202406031405.
    return qint64(date.key()) * 10000 + hour * 100 + minute;
}

qint64 AlarmMomentKey(const QDateTime &when)
{
    const QDate d = when.date();
    const QTime t = when.time();
    return AlarmMomentKey(AlarmDate{d.year(), d.month(), d.day()}, t.hour(), t.minute());
}

std::optional<qint64> AlarmRecordMoment(QStringView record)
{
    const auto date = AlarmRecordDate(record);
    // AlarmDigits counts positions from 1, while mid() and at() count from 0.
    const auto h = AlarmDigits(record, 11, 2);
    const auto m = AlarmDigits(record, 13, 2);
    if (!date || !h || !m)
        return std::nullopt;
    return AlarmMomentKey(*date, *h, *m);
}

bool IsAlarmDueAt(QStringView record, const QDateTime &now)
{
    const QDate d = now.date();
    return IsAlarmDue(record, AlarmDate{d.year(), d.month(), d.day()}, now.time().hour(),
                      now.time().minute());
}

bool IsAlarmLateAt(QStringView record, const QDateTime &now)
{
    const auto moment = AlarmRecordMoment(record);
    // An unreadable moment is not late. The comparison is strict, so an alarm for 9:05 is on time
    // through 9:05:59 and late from 9:06.
    return moment && *moment < AlarmMomentKey(now);
}

bool PassesAlarmDayTest(QStringView record)
{
    const auto date = AlarmRecordDate(record);
    const int kind = AlarmRecordKind(record);
    if (!date)
        return false;
    const int weekday = WeekdayNumber(*date);
    if (kind == rkWeekdays)
        return weekday >= 2 && weekday <= 6;
    // A weekly kind is its weekday's number plus 2, so kind 4 passes on weekday 2, the first day
    // of the range tested above.
    if (kind >= rkSundays && kind <= rkSaturdays)
        return weekday == kind - 2;
    return kind >= 0 && kind < RepeatKindCount;
}

AlarmDate AlarmMoveOnDate(const QString &record, const QDateTime &now)
{
    const auto date = AlarmRecordDate(record);
    if (!date)
        return AlarmDate{};
    const int kind = AlarmRecordKind(record);
    const int hour = AlarmDigits(record, 11, 2).value_or(0);
    const int minute = AlarmDigits(record, 13, 2).value_or(0);
    if (kind <= rkNone || kind >= RepeatKindCount)
        return *date;
    const qint64 after = AlarmMomentKey(now);
    AlarmDate n = NextOccurrence(*date, kind);
    // An occurrence in the current minute counts as past, or the moved record would be due again
    // at once. A weekdays record for Monday 3 June at 09:00, handled on Thursday the 6th at 10:00,
    // first gets Tuesday the 4th, then Thursday from LoadDate, and ends on Friday the 7th because
    // 09:00 has gone by.
    if (AlarmMomentKey(n, hour, minute) > after)
        return n;
    // Missed on several days: the first occurrence from today, once.
    const QDate d = now.date();
    n = AlarmSchedule::LoadDate(n, kind, AlarmDate{d.year(), d.month(), d.day()}).value_or(n);
    if (AlarmMomentKey(n, hour, minute) <= after)
        n = NextOccurrence(n, kind);
    return n;
}

QString AlarmTimeText(const QString &record)
{
    QString t = record.mid(29, 7);
    if (t.startsWith(QLatin1Char('0')))
        t.remove(0, 1);
    if (t.size() >= 2)
        t.insert(t.size() - 2, QLatin1Char(' '));
    return t;
}

QString LastAlarmStatus(const QString &lastAlarm, const QString &lastAlarm2)
{
    if (lastAlarm.isEmpty())
        return QStringLiteral("No alarms yet");
    return lastAlarm + QStringLiteral(" - ") + lastAlarm2;
}

QString LastAlarmDatePrefix(const QString &record)
{
    const auto date = AlarmRecordDate(record);
    if (!date)
        return QString();
    return QString::number(date->month) + DateSeparator() + QString::number(date->day)
        + QLatin1Char(' ');
}

QString SnoozeRecord(const QString &fired, int minutes, const QDateTime &closed)
{
    const int hour = closed.time().hour();
    int h12 = hour % 12 == 0 ? 12 : hour % 12;
    bool pm = hour >= 12;
    // One hour at most is carried below, so minutes must not exceed 60. Closing at 23:55 with 10
    // minutes gives 65, so 5 past the next hour: 11 pm becomes 12, pm turns to am, and the result
    // is 00:05 on the next day, shown as 12:05am.
    int n = closed.time().minute() + minutes;
    bool nextDay = false;
    if (n > 59) {
        n -= 60;
        ++h12;
        if (h12 == 12) {
            // Noon turns am to pm; midnight turns pm to am, on the next day.
            nextDay = pm;
            pm = !pm;
        }
        // Going from 12 to 1 leaves am and pm alone: 12:50 pm plus 15 minutes is 01:05pm, hour 13.
        if (h12 > 12)
            h12 -= 12;
    }
    const int h24 = pm ? (h12 == 12 ? 12 : h12 + 12) : (h12 == 12 ? 0 : h12);
    const QDate d = closed.date();
    AlarmDate date{d.year(), d.month(), d.day()};
    if (nextDay)
        NextDay(date);
    // Readers take the fields by position, so each width matters: date at 3, 24-hour time at 11,
    // pm flag at 15, shown time at 30. From index 36 on the fired record's own characters follow,
    // with the message at index 38.
    QString r = QLatin1String("00") + EightDigitDate(date) + two(h24) + two(n)
        + (pm ? QLatin1Char('1') : QLatin1Char('0')) + QLatin1String("000")
        + DisplayDateText(date) + QLatin1Char(' ') + two(h12) + TimeSeparator() + two(n)
        + (pm ? QLatin1String("pm") : QLatin1String("am")) + fired.mid(36);
    // The mark goes on once, and only whole: a cut mark would end the message.
    if (!r.endsWith(SnoozeMark) && r.size() + SnoozeMark.size() <= MaxAlarmRecordLength)
        r += SnoozeMark;
    r.truncate(MaxAlarmRecordLength);
    return r;
}

AlarmCheck::AlarmCheck(AlarmSchedule &schedule, AlarmCheckHost &host)
    : m_schedule(schedule)
    , m_host(host)
{
}

AlarmCheck::~AlarmCheck()
{
    // A handling that was queued or left inside the pop-up ends with the check.
    if (handling())
        AlarmBusy = false;
}

void AlarmCheck::CheckAlarms()
{
    if (!ModuleFlags[modAlarm])
        return;
    m_host.showLastAlarm(LastAlarmStatus(AlarmSettings.LastAlarm, AlarmSettings.LastAlarm2));
    if (BarClosing || AlarmBusy || m_schedule.store.isEmpty())
        return;

    const QDateTime now = clockNow();
    // One record is examined per tick, so the store's order decides which alarm fires first and
    // the others wait behind it.
    const QString s = m_schedule.store.at(0);
    if (!IsValidAlarmRecord(s)) {
        // Not ours to examine: kept in the file behind the others, out of the schedule.
        m_schedule.unreadable.append(s);
        m_schedule.store.Delete(0);
        m_schedule.RefreshAlarmList();
        m_schedule.SaveAlarms();
        m_host.selectFirstAlarmRow();
        return;
    }
    if (!IsAlarmDueAt(s, now))
        return;
    if (!PassesAlarmDayTest(s)) {
        // A weekly record off its day (hand-edited) goes to its next day, unfired.
        m_schedule.store.Replace(0, RedatedAlarmRecord(s, AlarmMoveOnDate(s, now)));
        reload();
        return;
    }

    // Set before the call is queued, or the next tick could queue the same record again.
    AlarmBusy = true;
    m_fired = s;
    m_examined = now;
    m_queued = true;
    QMetaObject::invokeMethod(&m_context, [this] { handle(); }, Qt::QueuedConnection);
}

void AlarmCheck::handle()
{
    if (!m_queued)
        return;
    m_queued = false;
    const QString s = m_fired;
    m_closed = QDateTime();
    bool alive = true;
    try {
        alive = fire(s);
    } catch (...) {
    }
    // The check itself is destroyed here, so no member may be touched; its destructor has already
    // released AlarmBusy.
    if (!alive)
        return;
    // Whatever happened above, the record moves on, or it would fire on every tick.
    try {
        moveOn(s);
    } catch (...) {
    }
    try {
        // Added before reload(), so one save covers both the moved record and its snooze. If
        // fire() threw before noting the closing time, the snooze counts from now.
        if (SnoozeMinutes > 0)
            AddSnoozeRecord(s, m_closed.isValid() ? m_closed : clockNow());
    } catch (...) {
    }
    // Cleared so that the choice does not carry over to a later alarm that opens no pop-up.
    SnoozeMinutes = 0;
    try {
        reload();
    } catch (...) {
    }
    m_fired.clear();
    AlarmBusy = false;
}

bool AlarmCheck::fire(const QString &s)
{
    // A disabled record still returns true, so it moves on silently and leaves the last alarm as
    // it was.
    if (IsAlarmDisabled(s))
        return true;
    if (IsAlarmProgram(s)) {
        const QString cmd = TrimBlanks(s.mid(38));
        // A command of blanks alone is as empty as none.
        if (!std::all_of(cmd.begin(), cmd.end(), IsBlank))
            LaunchProgram(cmd, QString(), 1, true);
        return true;
    }
    if (AlarmSettings.Sound)
        SoundAlarm(AlarmSettings.AlarmType);
    QString t = AlarmTimeText(s);
    if (IsAlarmLateAt(s, m_examined))
        t += QStringLiteral(" -late");
    // Set before the pop-up opens, so the ticks running meanwhile already show this alarm in the
    // status line.
    AlarmSettings.LastAlarm = QStringLiteral("Alarm for ") + t;
    AlarmSettings.LastAlarm2 = QLatin1Char('"') + s.mid(38) + QLatin1Char('"');
    if (AlarmSettings.Show) {
        SnoozeMinutes = 0;
        // Goes null when m_context is destroyed with the check, which can happen inside the
        // pop-up's event loop.
        const QPointer<QObject> alive(&m_context);
        m_host.showAlarmPopup();
        if (!alive)
            return false;
        m_closed = clockNow();
    }
    AlarmSettings.LastAlarm = LastAlarmDatePrefix(s) + AlarmSettings.LastAlarm;
    if (SettingsFile) {
        SettingsFile->writeString(AlarmSection, QStringLiteral("LastAlarm"),
                                  AlarmSettings.LastAlarm);
        SettingsFile->writeString(AlarmSection, QStringLiteral("LastAlarm2"),
                                  AlarmSettings.LastAlarm2);
    }
    return true;
}

void AlarmCheck::moveOn(const QString &s)
{
    // The store may have changed while the pop-up was open: the record is found again by
    // its text, and nothing moves when it is gone.
    const int i = m_schedule.store.IndexOf(s);
    if (i < 0)
        return;
    // A repeating record moves on from the present time, not m_examined, since the pop-up may have
    // stayed open past further occurrences.
    if (AlarmRecordKind(s) == rkNone)
        m_schedule.store.Delete(i);
    else
        m_schedule.store.Replace(i, RedatedAlarmRecord(s, AlarmMoveOnDate(s, clockNow())));
}

void AlarmCheck::AddSnoozeRecord(const QString &fired, const QDateTime &closed)
{
    m_schedule.store.Add(SnoozeRecord(fired, SnoozeMinutes, closed));
}

void AlarmCheck::reload()
{
    // The save must come before the load, or the reload would drop the changes just made to the
    // store.
    m_schedule.RefreshAlarmList();
    m_schedule.SaveAlarms();
    m_schedule.LoadAlarms();
    m_host.selectFirstAlarmRow();
}
