#pragma once
// The alarm record: one fixed-position text per alarm or scheduled program, and the date
// arithmetic of the scheduler.
//
// Positions count from 1:
//   1 disabled flag, 2 reserved "0", 3-10 date yyyymmdd, 11-12 hour 00-23, 13-14 minute,
//   15 pm flag, 16 program flag, 17-18 repeat kind, 19-28 display date "yyyy/mm/dd",
//   29 blank, 30-31 12-hour hour, 32 time separator, 33-34 minute, 35-36 "am"/"pm",
//   37-38 two blanks, 39 on the message or the command line.
// Readers take every number from its fixed digits and never depend on the separators.
// Dates are compared and stepped as year, month and day numbers only.

#include <QString>
#include <QStringView>
#include <optional>

// Longest record kept; a longer text is cut.
constexpr int MaxAlarmRecordLength = 255;
// Shortest record the scheduler can read: up to the end of the display date.
constexpr int MinAlarmRecordLength = 28;

enum RepeatKind : int {
    rkNone = 0,
    rkDaily = 1,
    rkWeekdays = 2,
    rkSundays = 3,
    rkMondays = 4,
    rkTuesdays = 5,
    rkWednesdays = 6,
    rkThursdays = 7,
    rkFridays = 8,
    rkSaturdays = 9,
    rkMonthly = 10,
    rkYearly = 11,
};
constexpr int RepeatKindCount = 12;

// Name of a kind in the properties dialog's Repeat list; empty outside 0..11.
QString RepeatKindName(int kind);
// Mark appended to a visible row ("  [Daily]"); empty for kind 0 and unknown kinds.
QString RepeatSuffix(int kind);
QLatin1String RepeatSuffixText(int kind);

struct AlarmDate {
    int year = 0;
    int month = 0;
    int day = 0;

    // Comparable as one number, yyyymmdd.
    int key() const { return year * 10000 + month * 100 + day; }
    friend bool operator==(const AlarmDate &a, const AlarmDate &b) { return a.key() == b.key(); }
    friend bool operator<(const AlarmDate &a, const AlarmDate &b) { return a.key() < b.key(); }
};

bool IsLeapYear(int year);
// Days of a month, 28 to 31; months outside 1..12 count 31.
int MonthLength(int year, int month);
// True for a date that exists, years 1 to 9999.
bool IsValidAlarmDate(const AlarmDate &date);
// Day of the week, 1 Sunday to 7 Saturday; 0 for a date that does not exist.
int WeekdayNumber(int year, int month, int day);
inline int WeekdayNumber(const AlarmDate &d) { return WeekdayNumber(d.year, d.month, d.day); }

// The steps of NextOccurrence, on a date that exists.
bool IsLastDayOfMonth(const AlarmDate &date);
// The next month, the day kept unless that month is shorter: then its last day.
void NextMonth(AlarmDate &date);
void NextDay(AlarmDate &date);
void AdvanceToDayOfWeek(AlarmDate &date, int weekday);
void AdvanceToWorkday(AlarmDate &date);

// The next occurrence strictly after the date for a kind; kind 0, unknown kinds and a
// date that does not exist come back unchanged.
AlarmDate NextOccurrence(const AlarmDate &date, int kind);
// The same on eight digits yyyymmdd; a text that is not such a date comes back as given.
QString NextOccurrence(const QString &date, int kind);
// The first day on or after the date on which a weekly kind (2..9) occurs; other kinds
// give the date itself.
AlarmDate FirstOccurrenceFrom(const AlarmDate &date, int kind);

// "(Mon)" for a text with the month in characters 1-2, the day in 4-5 and the year in
// 7-10; nothing when they do not give a date that exists.
std::optional<QString> DayNameOf(const QString &text);

// Digits at 1-based position pos, len characters; nothing unless all are ASCII digits.
std::optional<int> AlarmDigits(QStringView record, int pos, int len);
// The date in positions 3-10, and the display date in 19-22, 24-25, 27-28.
std::optional<AlarmDate> AlarmRecordDate(QStringView record);
std::optional<AlarmDate> AlarmDisplayDate(QStringView record);
// The repeat kind in positions 17-18, or -1 when they are not digits.
int AlarmRecordKind(QStringView record);
// True for a record the scheduler can handle: the flags, a date, time and kind in range,
// and a display date that exists. A hand-edited record that fails stays out of the
// schedule.
bool IsValidAlarmRecord(QStringView record);
// What a load reads of a record the scheduler can handle, in one pass over its digits;
// nothing for a record that IsValidAlarmRecord refuses.
struct AlarmRecordFields {
    AlarmDate date;   // positions 3-10
    AlarmDate shown;  // the display date, 19-28
    int kind = 0;     // 17-18
};
std::optional<AlarmRecordFields> ReadAlarmRecord(QStringView record);
inline bool IsAlarmDisabled(QStringView record) { return record.startsWith(QLatin1Char('1')); }
inline bool IsAlarmProgram(QStringView record)
{
    return record.size() >= 16 && record.at(15) == QLatin1Char('1');
}

QString EightDigitDate(const AlarmDate &date);
// Year, date separator, month, separator, day, with the separator in force.
QString DisplayDateText(const AlarmDate &date);

// The record with both dates (3-10 and 19-28) replaced by the given one; every other
// character is kept.
QString RedatedAlarmRecord(QStringView record, const AlarmDate &date);
// The same with a given date separator (one read of the locale for many records).
QString RedatedAlarmRecord(QStringView record, const AlarmDate &date, QChar dateSeparator);

// The due test of the first record: its date and time at or before now, so a record
// missed on an earlier day is due too. False for a record whose date or time positions
// cannot be read.
bool IsAlarmDue(QStringView record, const AlarmDate &today, int hour, int minute);

// What the properties dialog confirms.
struct AlarmEdit {
    bool disabled = false;
    AlarmDate date;      // the chosen date; the record takes its first occurrence
    int hour12 = 12;     // 1..12
    int minute = 0;      // 0..59
    bool pm = false;
    bool program = false;
    int kind = 0;        // 0..11
    QString text;
};
// The complete record for the dialog's choices, cut at 255 characters.
QString BuildAlarmRecord(const AlarmEdit &edit);
// The 35-character seed of a new record at a moment.
QString NewAlarmSeed(const AlarmDate &today, int hour, int minute);
