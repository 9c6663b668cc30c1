/*
 * Reads, builds, re-dates and tests fixed-position alarm records, and does the calendar arithmetic
 * that moves them to their next date. Reading turns digit positions into numbers and rejects what
 * does not parse; the date steps work on those numbers, and the writers put the result back at the
 * same positions. Dates are checked on the way into the stepping functions and again on the way
 * out, so a step that fails hands back the date it was given. Apart from constant tables no state
 * is kept, and the calls need no set order.
 */
#include "alarms/alarmrecord.h"

#include "platform/dateformat.h"

#include <array>

namespace {

// Indexed by the repeat kind, as are the row marks below, so both tables must keep the order of
// RepeatKind and grow together with RepeatKindCount.
const char *const kindNames[RepeatKindCount] = {
    "(none)",     "Daily",     "Weekdays", "Sundays", "Mondays", "Tuesdays",
    "Wednesdays", "Thursdays", "Fridays",  "Saturdays", "Monthly", "Yearly",
};

// The row marks as the list has always spelled them.
const char *const kindSuffixes[RepeatKindCount] = {
    "",                "  [Daily]",     "  [Weekdays]", "  [Sundays]",
    "  [Mondays]",     "  [Tuedays]",   "  [Wednesdays]", "  [Thursdays]",
    "  [Fridays]",     "  [Saturdays]", "  [Monthly]",  "  [Yearly]",
};

// Indexed by the weekday number less one, Sunday first.
const char *const dayNames[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};

constexpr int MaxYear = 9999;

// The width is a minimum: a larger number is written in full and would shift the positions after
// it.
QString digits(int value, int width)
{
    return QStringLiteral("%1").arg(value, width, 10, QLatin1Char('0'));
}

// The same digits appended, without the general formatter (dates are written for every
// re-dated record of a load).
void appendDigits(QString &out, int value, int width)
{
    // The remainder of a negative number is negative and would not give a digit character, so the
    // general formatter takes these.
    if (value < 0) {
        out += digits(value, width);
        return;
    }
    char buf[16];
    int n = 0;
    // Digits come out lowest first and are written back in reverse after the padding: 7 at width 2
    // leaves "7" in the buffer, one zero is added, and the result is "07". The loop runs at least
    // once so that 0 still gives a digit.
    do {
        buf[n++] = char('0' + value % 10);
        value /= 10;
    } while (value > 0);
    for (int i = n; i < width; ++i)
        out += QLatin1Char('0');
    while (n > 0)
        out += QLatin1Char(buf[--n]);
}

void appendEightDigitDate(QString &out, const AlarmDate &d)
{
    appendDigits(out, d.year, 4);
    appendDigits(out, d.month, 2);
    appendDigits(out, d.day, 2);
}

void appendDisplayDate(QString &out, const AlarmDate &d, QChar sep)
{
    appendDigits(out, d.year, 4);
    out += sep;
    appendDigits(out, d.month, 2);
    out += sep;
    appendDigits(out, d.day, 2);
}

} // namespace

QString RepeatKindName(int kind)
{
    if (kind < 0 || kind >= RepeatKindCount)
        return QString();
    return QString::fromLatin1(kindNames[kind]);
}

QString RepeatSuffix(int kind)
{
    return RepeatSuffixText(kind);
}

// The result only points into the constant table and owns nothing, so it stays valid for the whole
// run and costs no allocation per row.
QLatin1String RepeatSuffixText(int kind)
{
    if (kind < 0 || kind >= RepeatKindCount)
        return QLatin1String();
    return QLatin1String(kindSuffixes[kind]);
}

// 2024 and 2000 have a 29 February; 1900 has none, and multiples of 4000 count as common years
// too.
bool IsLeapYear(int year)
{
    return year % 4 == 0 && year % 4000 != 0 && (year % 100 != 0 || year % 400 == 0);
}

int MonthLength(int year, int month)
{
    switch (month) {
    case 2:
        return IsLeapYear(year) ? 29 : 28;
    case 4:
    case 6:
    case 9:
    case 11:
        return 30;
    default:
        return 31;
    }
}

bool IsValidAlarmDate(const AlarmDate &d)
{
    // The month is tested before its length is asked for, because MonthLength answers 31 for a
    // month that does not exist.
    return d.year >= 1 && d.year <= MaxYear && d.month >= 1 && d.month <= 12 && d.day >= 1
        && d.day <= MonthLength(d.year, d.month);
}

int WeekdayNumber(int year, int month, int day)
{
    if (!IsValidAlarmDate(AlarmDate{year, month, day}))
        return 0;
    // Gregorian day of the week from the numbers alone (0 Sunday).
    static constexpr std::array<int, 12> offsets{0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
    // January and February count with the year before, which puts the leap day at the end of the
    // counted year. For 29 February 2024, y is 2023 and the sum is 2023 + 505 - 20 + 5 + 3 + 29 =
    // 2545; the remainder by 7 is 4, plus 1 gives 5, a Thursday.
    const int y = month < 3 ? year - 1 : year;
    return (y + y / 4 - y / 100 + y / 400 + offsets[size_t(month - 1)] + day) % 7 + 1;
}

bool IsLastDayOfMonth(const AlarmDate &d)
{
    if (d.month < 1 || d.month > 12)
        return false;
    return d.day == MonthLength(d.year, d.month);
}

// The shortened day is not remembered: 31 January goes to 28 February in a common year, and the
// next step from there gives 28 March.
void NextMonth(AlarmDate &d)
{
    if (d.month == 12) {
        d.month = 1;
        ++d.year;
    } else {
        ++d.month;
    }
    // A day the new month lacks would never come: take the month's last day.
    const int length = MonthLength(d.year, d.month);
    if (d.day > length)
        d.day = length;
}

void NextDay(AlarmDate &d)
{
    if (IsLastDayOfMonth(d)) {
        // The day is set to 1 before the month moves, so NextMonth has nothing to shorten; with
        // the 31st still in place, 31 January would end up on the last day of February.
        d.day = 1;
        NextMonth(d);
    } else {
        ++d.day;
    }
}

// The search starts on the following day, so a Monday asked for Monday moves a full week. A
// weekday outside 1 to 7 leaves the date alone.
void AdvanceToDayOfWeek(AlarmDate &d, int weekday)
{
    if (weekday < 1 || weekday > 7)
        return;
    // A week at most: past the last four-digit year no day has a weekday, and the search
    // must still end (the caller then keeps its date).
    for (int i = 0; i < 7; ++i) {
        NextDay(d);
        if (WeekdayNumber(d) == weekday)
            return;
    }
}

// Friday and Saturday both end on Monday. A date past year 9999 has weekday 0, which is neither 1
// nor 7, so the loop ends there as well.
void AdvanceToWorkday(AlarmDate &d)
{
    int w;
    do {
        NextDay(d);
        w = WeekdayNumber(d);
    } while (w == 1 || w == 7);
}

AlarmDate NextOccurrence(const AlarmDate &date, int kind)
{
    if (!IsValidAlarmDate(date))
        return date;
    AlarmDate d = date;
    switch (kind) {
    case rkDaily:
        NextDay(d);
        break;
    case rkWeekdays:
        AdvanceToWorkday(d);
        break;
    case rkSundays:
    case rkMondays:
    case rkTuesdays:
    case rkWednesdays:
    case rkThursdays:
    case rkFridays:
    case rkSaturdays:
        // Weekly kinds run two ahead of the weekday numbers: rkSundays is 3 and Sunday is 1,
        // rkSaturdays is 9 and Saturday is 7.
        AdvanceToDayOfWeek(d, kind - 2);
        break;
    case rkMonthly:
        NextMonth(d);
        break;
    case rkYearly:
        ++d.year;
        if (d.day > MonthLength(d.year, d.month))
            d.day = MonthLength(d.year, d.month); // 29 February in a common year
        break;
    default:
        break;
    }
    // A step past the last four-digit year has no record form.
    return IsValidAlarmDate(d) ? d : date;
}

QString NextOccurrence(const QString &date, int kind)
{
    // AlarmDigits accepts a longer text as long as the digits are there, so the exact length is
    // tested here.
    if (date.size() != 8)
        return date;
    const auto y = AlarmDigits(date, 1, 4);
    const auto m = AlarmDigits(date, 5, 2);
    const auto d = AlarmDigits(date, 7, 2);
    if (!y || !m || !d)
        return date;
    const AlarmDate start{*y, *m, *d};
    if (!IsValidAlarmDate(start))
        return date;
    return EightDigitDate(NextOccurrence(start, kind));
}

// A date that already fits is kept, unlike in NextOccurrence, which always tries to move on. For
// weekdays, a Saturday becomes the Monday after it, while a Wednesday stays.
AlarmDate FirstOccurrenceFrom(const AlarmDate &date, int kind)
{
    if (!IsValidAlarmDate(date))
        return date;
    const int w = WeekdayNumber(date);
    if (kind == rkWeekdays)
        return (w >= 2 && w <= 6) ? date : NextOccurrence(date, kind);
    if (kind >= rkSundays && kind <= rkSaturdays)
        return w == kind - 2 ? date : NextOccurrence(date, kind);
    return date;
}

// The text is month first, unlike the dates inside a record: "02/29/2024" gives "(Thu)". The
// characters between the numbers are not looked at.
std::optional<QString> DayNameOf(const QString &text)
{
    const auto m = AlarmDigits(text, 1, 2);
    const auto d = AlarmDigits(text, 4, 2);
    const auto y = AlarmDigits(text, 7, 4);
    if (!m || !d || !y)
        return std::nullopt;
    const int w = WeekdayNumber(*y, *m, *d);
    if (w == 0)
        return std::nullopt;
    return QLatin1Char('(') + QString::fromLatin1(dayNames[w - 1]) + QLatin1Char(')');
}

std::optional<int> AlarmDigits(QStringView record, int pos, int len)
{
    // The range is checked before any character is read, so a short record gives nothing instead
    // of reading past its end.
    if (pos < 1 || len < 1 || pos - 1 + len > record.size())
        return std::nullopt;
    int value = 0;
    for (int i = pos - 1; i < pos - 1 + len; ++i) {
        const QChar c = record.at(i);
        // Compared with '0' and '9' directly because digits of other scripts would not convert by
        // subtracting '0'.
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
        value = value * 10 + (c.unicode() - '0');
    }
    return value;
}

namespace {

// A date of a record from the positions of its year, month and day digits.
std::optional<AlarmDate> dateAt(QStringView record, int yearPos, int monthPos, int dayPos)
{
    const auto y = AlarmDigits(record, yearPos, 4);
    const auto m = AlarmDigits(record, monthPos, 2);
    const auto d = AlarmDigits(record, dayPos, 2);
    if (!y || !m || !d)
        return std::nullopt;
    return AlarmDate{*y, *m, *d};
}

} // namespace

std::optional<AlarmDate> AlarmRecordDate(QStringView record)
{
    return dateAt(record, 3, 7, 9);
}

std::optional<AlarmDate> AlarmDisplayDate(QStringView record)
{
    return dateAt(record, 19, 24, 27);
}

// The number is not checked against the known kinds; only text that is not digits gives -1.
int AlarmRecordKind(QStringView record)
{
    return AlarmDigits(record, 17, 2).value_or(-1);
}

namespace {

// The number in n digits from 0-based index i of a text long enough; -1 unless all are
// ASCII digits.
inline int digitsAt(const QChar *p, int i, int n)
{
    // No bounds are checked here; the caller must have made sure that i + n characters exist.
    int value = 0;
    for (int k = i; k < i + n; ++k) {
        const char16_t c = p[k].unicode();
        if (c < u'0' || c > u'9')
            return -1;
        value = value * 10 + (c - u'0');
    }
    return value;
}

inline bool isFlag(QChar c)
{
    return c == QLatin1Char('0') || c == QLatin1Char('1');
}

} // namespace

std::optional<AlarmRecordFields> ReadAlarmRecord(QStringView record)
{
    // This must come before the direct reads below, which reach up to index 27, the last character
    // of a record of the minimum length.
    if (record.size() < MinAlarmRecordLength)
        return std::nullopt;
    const QChar *p = record.data();
    // Indexes count from 0 here: 0 is the disabled flag and 15 the program flag. The reserved
    // character at index 1 is not examined.
    if (!isFlag(p[0]) || !isFlag(p[15]))
        return std::nullopt;
    // A field that is not digits reads -1, which no date, time or kind accepts.
    AlarmRecordFields f;
    f.date = AlarmDate{digitsAt(p, 2, 4), digitsAt(p, 6, 2), digitsAt(p, 8, 2)};
    f.shown = AlarmDate{digitsAt(p, 18, 4), digitsAt(p, 23, 2), digitsAt(p, 26, 2)};
    // Each date must exist, but the two are not required to agree; both are returned so that the
    // caller can compare them.
    if (!IsValidAlarmDate(f.date) || !IsValidAlarmDate(f.shown))
        return std::nullopt;
    const int hour = digitsAt(p, 10, 2);
    const int minute = digitsAt(p, 12, 2);
    // The pm flag only has to be a digit; it is not checked against the hour.
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || digitsAt(p, 14, 1) < 0)
        return std::nullopt;
    f.kind = digitsAt(p, 16, 2);
    if (f.kind < 0 || f.kind >= RepeatKindCount)
        return std::nullopt;
    return f;
}

bool IsValidAlarmRecord(QStringView record)
{
    return ReadAlarmRecord(record).has_value();
}

QString EightDigitDate(const AlarmDate &d)
{
    QString r;
    r.reserve(8);
    appendEightDigitDate(r, d);
    return r;
}

QString DisplayDateText(const AlarmDate &d)
{
    QString r;
    r.reserve(10);
    appendDisplayDate(r, d, DateSeparator());
    return r;
}

QString RedatedAlarmRecord(QStringView record, const AlarmDate &date)
{
    return RedatedAlarmRecord(record, date, DateSeparator());
}

QString RedatedAlarmRecord(QStringView record, const AlarmDate &date, QChar dateSeparator)
{
    // Built in one piece: positions 1-2, the date, 11-18, the display date, 29 on.
    const QStringView tail = record.mid(28);
    QString r;
    r.reserve(28 + tail.size());
    // Only the dates change, so the time, flags, kind and text keep their places. This relies on a
    // four-digit year and a one-character separator, which make the new dates as long as the old
    // ones.
    r += record.left(2);
    appendEightDigitDate(r, date);
    r += record.mid(10, 8);
    appendDisplayDate(r, date, dateSeparator);
    r += tail;
    r.truncate(MaxAlarmRecordLength);
    return r;
}

// The disabled flag is not looked at, so the caller has to test it. At 10:05 a record for 09:30
// today is due by its hour alone; the minutes count only when the hours are equal.
bool IsAlarmDue(QStringView record, const AlarmDate &today, int hour, int minute)
{
    const auto date = AlarmRecordDate(record);
    if (!date || today < *date)
        return false;
    const auto h = AlarmDigits(record, 11, 2);
    const auto n = AlarmDigits(record, 13, 2);
    if (!h || !n)
        return false;
    return *date < today || *h < hour || (*h == hour && *n <= minute);
}

QString BuildAlarmRecord(const AlarmEdit &e)
{
    const int kind = (e.kind >= 0 && e.kind < RepeatKindCount) ? e.kind : rkNone;
    // The date is moved to a day that fits the kind before anything is written, so both date
    // fields get the same day. A weekly Monday alarm set on a Saturday is stored with the Monday
    // after it.
    const AlarmDate first = FirstOccurrenceFrom(e.date, kind);
    // The remainder turns 12 into 0 before the afternoon is added: 12 am gives 0, 12 pm gives 12
    // and 3 pm gives 15.
    int hour24 = e.hour12 % 12;
    if (e.pm)
        hour24 += 12;
    QString r;
    r += e.disabled ? QLatin1Char('1') : QLatin1Char('0');
    r += QLatin1Char('0');
    r += EightDigitDate(first);
    r += digits(hour24, 2) + digits(e.minute, 2);
    r += e.pm ? QLatin1Char('1') : QLatin1Char('0');
    r += e.program ? QLatin1Char('1') : QLatin1Char('0');
    r += digits(kind, 2);
    r += DisplayDateText(first);
    r += QLatin1Char(' ');
    r += digits(e.hour12, 2) + TimeSeparator() + digits(e.minute, 2);
    r += e.pm ? QLatin1String("pm") : QLatin1String("am");
    r += QLatin1String("  ");
    r += e.text;
    // The fixed part takes 38 characters with one-character separators, which leaves 217 for the
    // text; the end of a longer text is lost.
    r.truncate(MaxAlarmRecordLength);
    return r;
}

QString NewAlarmSeed(const AlarmDate &today, int hour, int minute)
{
    // The 12-hour hour of the seed reads "00" in the noon hour; the dialog shows it as 12.
    const int hour12 = hour == 0 ? 12 : (hour < 12 ? hour : hour - 12);
    const bool pm = hour >= 12;
    // The "000" is the program flag and repeat kind 0. At 13:05 the time fields read "1305" and
    // "1", and the text after the display date is " 01:05p" with a colon as separator. The seed
    // has no message, but it is long enough for ReadAlarmRecord to accept.
    return QLatin1String("00") + EightDigitDate(today) + digits(hour, 2) + digits(minute, 2)
        + (pm ? QLatin1Char('1') : QLatin1Char('0')) + QLatin1String("000")
        + DisplayDateText(today) + QLatin1Char(' ') + digits(hour12, 2) + TimeSeparator()
        + digits(minute, 2) + (pm ? QLatin1Char('p') : QLatin1Char('a'));
}
