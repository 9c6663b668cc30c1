// The alarm record's fixed positions and the scheduler's date arithmetic.

#include "alarms/alarmrecord.h"
#include "platform/dateformat.h"

#include "dateseparators.h"

#include <QTest>

// Checks the alarm date and record functions against tables of literal expected values. Each slot
// whose name ends in _data fills rows, and QTest runs the slot of the same name once per row,
// fetching columns by name, so a column's name and type must agree in both. The calendar checks
// come first, then the record ones, which build, validate and read strings by character position.
// The separators used in displayed dates and times are state outside the class, set before a test
// and restored at the end. Tests take the current date and time as arguments, so results do not
// depend on the clock.
class TestAlarmRecord : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // QTest calls this before each data row, not just once per function. The dot row of
    // builtRecord therefore cannot leak its separators into later tests, and the expected strings
    // with slashes and colons hold whatever the machine's locale is.
    void init() { useDateSeparators('/', ':'); }
    // Runs once, after the last test, to undo the separators that init() and builtRecord() put in
    // place.
    void cleanupTestCase() { resetDateTimeLocale(); }

    void monthLength_data()
    {
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("month");
        QTest::addColumn<int>("days");
        QTest::newRow("January") << 2026 << 1 << 31;
        QTest::newRow("February 2026") << 2026 << 2 << 28;
        QTest::newRow("February 2024 leap") << 2024 << 2 << 29;
        QTest::newRow("February 1996 leap") << 1996 << 2 << 29;
        // 1900, 2000 and 2100 pin both century rules: a year divisible by 100 is common unless 400
        // divides it too.
        QTest::newRow("February 2000 leap (by 400)") << 2000 << 2 << 29;
        QTest::newRow("February 1900 common (by 100)") << 1900 << 2 << 28;
        QTest::newRow("February 2100 common") << 2100 << 2 << 28;
        // The usual Gregorian rule makes 4000 a leap year, since 400 divides it. These rows expect
        // 28 days for multiples of 4000, so swapping in a standard calendar routine such as
        // QDate's would fail here.
        QTest::newRow("February 4000 common (by 4000)") << 4000 << 2 << 28;
        QTest::newRow("February 8000 common") << 8000 << 2 << 28;
        QTest::newRow("April") << 2026 << 4 << 30;
        QTest::newRow("June") << 2026 << 6 << 30;
        QTest::newRow("July") << 2026 << 7 << 31;
        QTest::newRow("August") << 2026 << 8 << 31;
        QTest::newRow("September") << 2026 << 9 << 30;
        QTest::newRow("November") << 2026 << 11 << 30;
        QTest::newRow("December") << 2026 << 12 << 31;
    }
    void monthLength()
    {
        QFETCH(int, year);
        QFETCH(int, month);
        QFETCH(int, days);
        QCOMPARE(MonthLength(year, month), days);
    }

    // Weekdays count from Sunday = 1 to Saturday = 7. That leaves 0 free to mean that the date
    // does not exist.
    void weekdayNumber_data()
    {
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("month");
        QTest::addColumn<int>("day");
        QTest::addColumn<int>("weekday");
        QTest::newRow("Monday 3 June 1996") << 1996 << 6 << 3 << 2;
        QTest::newRow("Saturday 1 January 2000") << 2000 << 1 << 1 << 7;
        QTest::newRow("Tuesday 29 February 2000") << 2000 << 2 << 29 << 3;
        QTest::newRow("Monday 1 January 1900") << 1900 << 1 << 1 << 2;
        QTest::newRow("Thursday 29 February 2024") << 2024 << 2 << 29 << 5;
        QTest::newRow("Friday 13 March 2026") << 2026 << 3 << 13 << 6;
        QTest::newRow("Sunday 15 March 2026") << 2026 << 3 << 15 << 1;
        QTest::newRow("Thursday 31 December 2026") << 2026 << 12 << 31 << 5;
        QTest::newRow("Monday 1 March 2100") << 2100 << 3 << 1 << 2;
        // The day is checked against the length of that month in that year: 29 February passes for
        // 2000 but yields 0 for 1900.
        QTest::newRow("30 February does not exist") << 2026 << 2 << 30 << 0;
        QTest::newRow("29 February 1900 does not exist") << 1900 << 2 << 29 << 0;
        QTest::newRow("month 13") << 2026 << 13 << 1 << 0;
        QTest::newRow("day 0") << 2026 << 1 << 0 << 0;
    }
    void weekdayNumber()
    {
        QFETCH(int, year);
        QFETCH(int, month);
        QFETCH(int, day);
        QFETCH(int, weekday);
        QCOMPARE(WeekdayNumber(year, month, day), weekday);
    }

    // Dates are eight digits, year first. For a usable date and a kind from 1 to 11 the result
    // lies strictly after the input, unless the year would pass 9999; otherwise the input comes
    // back unchanged.
    void nextOccurrence_data()
    {
        QTest::addColumn<QString>("date");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("next");

        QTest::newRow("daily: year end 1999") << "19991231" << 1 << "20000101";
        QTest::newRow("daily: 28 Feb 2000 leap") << "20000228" << 1 << "20000229";
        QTest::newRow("daily: 29 Feb 2000") << "20000229" << 1 << "20000301";
        QTest::newRow("daily: 28 Feb 2024 leap") << "20240228" << 1 << "20240229";
        QTest::newRow("daily: 28 Feb 1900 common") << "19000228" << 1 << "19000301";
        QTest::newRow("daily: 28 Feb 2100 common") << "21000228" << 1 << "21000301";
        QTest::newRow("daily: 30 April") << "20260430" << 1 << "20260501";
        QTest::newRow("daily: mid month") << "20260115" << 1 << "20260116";

        // Kind 2 skips the weekend: Friday the 13th moves three days, Saturday two and Sunday one,
        // all landing on Monday the 16th.
        QTest::newRow("weekdays: Friday") << "20260313" << 2 << "20260316";
        QTest::newRow("weekdays: Saturday") << "20260314" << 2 << "20260316";
        QTest::newRow("weekdays: Sunday") << "20260315" << 2 << "20260316";
        QTest::newRow("weekdays: Monday") << "20260316" << 2 << "20260317";
        QTest::newRow("weekdays: Thursday at year end") << "20261231" << 2 << "20270101";
        QTest::newRow("weekdays: Friday at year start") << "20270101" << 2 << "20270104";
        QTest::newRow("weekdays: Friday 28 Feb 2020") << "20200228" << 2 << "20200302";

        // Kinds 3 to 9 are the weekly ones, in weekday order, so the kind is the weekday number
        // plus 2: Sunday 1 is kind 3, Saturday 7 is kind 9.
        QTest::newRow("Sundays from Saturday") << "20260314" << 3 << "20260315";
        QTest::newRow("Mondays from Saturday") << "20260314" << 4 << "20260316";
        QTest::newRow("Tuesdays from Saturday") << "20260314" << 5 << "20260317";
        QTest::newRow("Wednesdays from Saturday") << "20260314" << 6 << "20260318";
        QTest::newRow("Thursdays from Saturday") << "20260314" << 7 << "20260319";
        QTest::newRow("Fridays from Saturday") << "20260314" << 8 << "20260320";
        // A date already on the wanted weekday moves a full week, 14 to 21 March. Returning the
        // same day would leave a repeating alarm stuck on its date.
        QTest::newRow("Saturdays from Saturday: a week on") << "20260314" << 9 << "20260321";
        QTest::newRow("Mondays from Monday: a week on") << "20260316" << 4 << "20260323";
        QTest::newRow("Mondays across a month end") << "20260131" << 4 << "20260202";
        QTest::newRow("Sundays across a year end") << "20261231" << 3 << "20270103";
        QTest::newRow("Fridays from 29 Feb 2024") << "20240229" << 8 << "20240301";
        // 29 February 2024 is itself a Thursday, so seven days are added: 29 + 7 = 36, less the 29
        // days of that February, gives 7 March.
        QTest::newRow("Thursdays from 29 Feb 2024") << "20240229" << 7 << "20240307";
        QTest::newRow("Wednesdays across 28 Feb 2100") << "21000227" << 4 << "21000301";

        QTest::newRow("monthly: 15 December") << "20261215" << 10 << "20270115";
        // The day is cut to the length of the target month, so 31 January becomes 28 February
        // rather than spilling into March. The returned string holds just the shortened day; the
        // 31 cannot be recovered from it.
        QTest::newRow("monthly: 31 Jan to end of Feb") << "20260131" << 10 << "20260228";
        QTest::newRow("monthly: 31 Jan to 29 Feb 2024") << "20240131" << 10 << "20240229";
        QTest::newRow("monthly: 31 Jan to 29 Feb 2000") << "20000131" << 10 << "20000229";
        QTest::newRow("monthly: 31 Jan to 28 Feb 1900") << "19000131" << 10 << "19000228";
        QTest::newRow("monthly: 30 Jan to 28 Feb 2100") << "21000130" << 10 << "21000228";
        QTest::newRow("monthly: 31 March to 30 April") << "20260331" << 10 << "20260430";
        QTest::newRow("monthly: 31 December") << "20261231" << 10 << "20270131";
        QTest::newRow("monthly: 30 August") << "20260830" << 10 << "20260930";

        QTest::newRow("yearly: 1 March") << "20260301" << 11 << "20270301";
        // The same cut applies to years: 29 February has no match in 2025, so the 28th is taken.
        QTest::newRow("yearly: 29 Feb 2024 to 28 Feb") << "20240229" << 11 << "20250228";
        QTest::newRow("yearly: 29 Feb 2096 to 2097") << "20960229" << 11 << "20970228";
        QTest::newRow("yearly: 31 December") << "20261231" << 11 << "20271231";

        // From here on nothing can be computed and the input text is expected back as it was, even
        // when it is malformed. A caller can tell that no advance took place by comparing the two
        // strings.
        QTest::newRow("kind 0 unchanged") << "20260314" << 0 << "20260314";
        QTest::newRow("kind 12 unchanged") << "20260314" << 12 << "20260314";
        QTest::newRow("kind -1 unchanged") << "20260314" << -1 << "20260314";
        QTest::newRow("impossible date unchanged") << "20260230" << 1 << "20260230";
        QTest::newRow("month 13 unchanged") << "20261301" << 4 << "20261301";
        QTest::newRow("not digits unchanged") << "2026ab14" << 1 << "2026ab14";
        QTest::newRow("too short unchanged") << "2026031" << 1 << "2026031";
        // The day after would fall in year 10000, which needs nine digits and would shift the
        // fields behind the date in a record. The rows below hold the other kinds to the same
        // limit.
        QTest::newRow("no five-digit year") << "99991231" << 1 << "99991231";
        QTest::newRow("weekdays: no five-digit year") << "99991231" << 2 << "99991231";
        QTest::newRow("Mondays: no five-digit year") << "99991231" << 4 << "99991231";
        QTest::newRow("monthly: no five-digit year") << "99991231" << 10 << "99991231";
        QTest::newRow("yearly: no five-digit year") << "99990101" << 11 << "99990101";
    }
    void nextOccurrence()
    {
        QFETCH(QString, date);
        QFETCH(int, kind);
        QFETCH(QString, next);
        QCOMPARE(NextOccurrence(date, kind), next);
    }

    // The text is month, day, year, unlike the year-first dates in records. A null name in the
    // table stands for an empty optional, which is why failing rows use QString() and not "".
    void dayNameOf_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("name"); // null: fails
        QTest::newRow("slash") << "03/14/2026" << "(Sat)";
        QTest::newRow("dot") << "03.14.2026" << "(Sat)";
        // Digits are taken by position: month at 0, day at 3, year at 6. The characters at 2 and 5
        // may be anything, so the result does not depend on the separators set in init().
        QTest::newRow("separators are not read") << "06x03y1996" << "(Mon)";
        QTest::newRow("leap day 2024") << "02/29/2024" << "(Thu)";
        QTest::newRow("Sunday") << "03/15/2026" << "(Sun)";
        QTest::newRow("30 February") << "02/30/2026" << QString();
        QTest::newRow("29 February 2100") << "02/29/2100" << QString();
        QTest::newRow("month 13") << "13/01/2026" << QString();
        QTest::newRow("day 0") << "03/00/2026" << QString();
        QTest::newRow("letters") << "ab/cd/efgh" << QString();
        QTest::newRow("too short") << "03/14/202" << QString();
        QTest::newRow("empty") << "" << QString();
    }
    void dayNameOf()
    {
        QFETCH(QString, text);
        QFETCH(QString, name);
        const std::optional<QString> got = DayNameOf(text);
        QCOMPARE(got.has_value(), !name.isNull());
        // QCOMPARE returns from the function on a mismatch, so an empty value reaching this point
        // was expected and must not be dereferenced.
        if (got)
            QCOMPARE(*got, name);
    }

    void repeatMarks_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("suffix");
        // Kind 0 has a name for display but adds no suffix, so alarms that do not repeat stay
        // unmarked.
        QTest::newRow("0") << 0 << "(none)" << "";
        QTest::newRow("1") << 1 << "Daily" << "  [Daily]";
        QTest::newRow("2") << 2 << "Weekdays" << "  [Weekdays]";
        QTest::newRow("3") << 3 << "Sundays" << "  [Sundays]";
        QTest::newRow("4") << 4 << "Mondays" << "  [Mondays]";
        // Name and suffix differ here, "Tuesdays" against "[Tuedays]", so the suffix cannot be
        // built from the name. Both spellings are pinned.
        QTest::newRow("5 keeps its spelling") << 5 << "Tuesdays" << "  [Tuedays]";
        QTest::newRow("6") << 6 << "Wednesdays" << "  [Wednesdays]";
        QTest::newRow("7") << 7 << "Thursdays" << "  [Thursdays]";
        QTest::newRow("8") << 8 << "Fridays" << "  [Fridays]";
        QTest::newRow("9") << 9 << "Saturdays" << "  [Saturdays]";
        QTest::newRow("10") << 10 << "Monthly" << "  [Monthly]";
        QTest::newRow("11") << 11 << "Yearly" << "  [Yearly]";
        // Kinds outside 0 to 11 give empty texts. QString treats null and empty as equal in
        // comparison, so either would pass.
        QTest::newRow("12") << 12 << "" << "";
        QTest::newRow("-1") << -1 << "" << "";
    }
    void repeatMarks()
    {
        QFETCH(int, kind);
        QFETCH(QString, name);
        QFETCH(QString, suffix);
        QCOMPARE(RepeatKindName(kind), name);
        QCOMPARE(RepeatSuffix(kind), suffix);
    }

    void validRecord_data()
    {
        QTest::addColumn<QString>("record");
        QTest::addColumn<bool>("valid");
        // Positions from 0: disabled flag at 0, date at 2, 24-hour hour at 10, minute at 12, pm
        // flag at 14, program flag at 15, two-digit kind at 16, display date at 18 to 27, then the
        // time text and message. The literal is split at 18 to make the offsets used below easier
        // to count.
        const QString good = QStringLiteral("002026031610000002""2026/03/16 10:00am  Break");
        QTest::newRow("good") << good << true;
        QTest::newRow("disabled program") << QStringLiteral("102026031610000102""2026/03/16 10:00am  ls") << true;
        // 28 characters, 18 of fixed fields plus 10 of display date, is the shortest accepted
        // record; one fewer fails.
        QTest::newRow("display date only, no time texts") << good.left(28) << true;
        QTest::newRow("shorter than the display date") << good.left(27) << false;
        QTest::newRow("empty") << QString() << false;
        // replace() edits its string in place, so each row changes a fresh copy and spoils a
        // single field.
        QTest::newRow("disabled flag 2") << QString(good).replace(0, 1, QStringLiteral("2")) << false;
        QTest::newRow("program flag x") << QString(good).replace(15, 1, QStringLiteral("x")) << false;
        QTest::newRow("date letters") << QString(good).replace(2, 4, QStringLiteral("abcd")) << false;
        QTest::newRow("date 31 April") << QString(good).replace(6, 4, QStringLiteral("0431")) << false;
        // Position 23 is the month and day of the display date. The stored date at 2 is still
        // valid here, so the two are checked separately.
        QTest::newRow("display date 30 Feb") << QString(good).replace(23, 5, QStringLiteral("02/30")) << false;
        QTest::newRow("hour 24") << QString(good).replace(10, 2, QStringLiteral("24")) << false;
        QTest::newRow("minute 60") << QString(good).replace(12, 2, QStringLiteral("60")) << false;
        QTest::newRow("kind 12") << QString(good).replace(16, 2, QStringLiteral("12")) << false;
        QTest::newRow("kind blank") << QString(good).replace(16, 2, QStringLiteral(" 1")) << false;
        QTest::newRow("kind 11") << QString(good).replace(16, 2, QStringLiteral("11")) << true;
    }
    void validRecord()
    {
        QFETCH(QString, record);
        QFETCH(bool, valid);
        QCOMPARE(IsValidAlarmRecord(record), valid);
    }

    void builtRecord_data()
    {
        QTest::addColumn<int>("hour12");
        QTest::addColumn<bool>("pm");
        QTest::addColumn<char>("dateSep");
        QTest::addColumn<char>("timeSep");
        QTest::addColumn<QString>("record");
        // The digits hold a 24-hour time while the text keeps the 12-hour one: 12 am is stored as
        // 00, 12 pm stays 12, and 11 pm becomes 23 with the flag at 14 set to 1.
        QTest::newRow("12:05 AM") << 12 << false << '/' << ':'
                                  << "002026031600050000""2026/03/16 12:05am  Wake";
        QTest::newRow("12:05 PM") << 12 << true << '/' << ':'
                                  << "002026031612051000""2026/03/16 12:05pm  Wake";
        QTest::newRow("1:05 AM") << 1 << false << '/' << ':'
                                 << "002026031601050000""2026/03/16 01:05am  Wake";
        QTest::newRow("11:05 PM") << 11 << true << '/' << ':'
                                  << "002026031623051000""2026/03/16 11:05pm  Wake";
        // Separators affect just the readable part; the first 18 characters match those of the
        // 12:05 PM row.
        QTest::newRow("dot separators") << 12 << true << '.' << '.'
                                        << "002026031612051000""2026.03.16 12.05pm  Wake";
    }
    void builtRecord()
    {
        QFETCH(int, hour12);
        QFETCH(bool, pm);
        QFETCH(char, dateSep);
        QFETCH(char, timeSep);
        QFETCH(QString, record);
        // Replaces the separators from init() and must come before the record is built.
        useDateSeparators(dateSep, timeSep);
        AlarmEdit e;
        e.date = AlarmDate{2026, 3, 16};
        e.hour12 = hour12;
        e.minute = 5;
        e.pm = pm;
        e.text = QStringLiteral("Wake");
        QCOMPARE(BuildAlarmRecord(e), record);
    }

    void builtRecordFlags()
    {
        AlarmEdit e;
        e.disabled = true;
        e.program = true;
        e.kind = rkDaily;
        e.date = AlarmDate{2026, 3, 16};
        e.hour12 = 9;
        e.minute = 30;
        e.text = QStringLiteral("xterm -e top");
        QCOMPARE(BuildAlarmRecord(e), QStringLiteral("102026031609300101""2026/03/16 09:30am  xterm -e top"));
        // The parts before the message take 38 characters, so the uncut record would have 338. The
        // message has to be shortened to meet the limit.
        e.text = QString(300, QLatin1Char('x'));
        QCOMPARE(BuildAlarmRecord(e).size(), MaxAlarmRecordLength);
    }

    // The first date a confirmed record takes for its kind.
    void firstDate_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("first");
        // A weekly or weekday kind moves the chosen date forward to the first day that fits, and a
        // day that already fits stays. Monday 16 March is kept here, whereas NextOccurrence would
        // give the 23rd.
        QTest::newRow("Weekdays on a Saturday") << "20260314" << 2 << "20260316";
        QTest::newRow("Weekdays on a Sunday") << "20260315" << 2 << "20260316";
        QTest::newRow("Weekdays on a Friday") << "20260313" << 2 << "20260313";
        QTest::newRow("Mondays on a Wednesday") << "20260311" << 4 << "20260316";
        QTest::newRow("Mondays on a Monday") << "20260316" << 4 << "20260316";
        QTest::newRow("Saturdays on a Friday at month end") << "20260130" << 9 << "20260131";
        QTest::newRow("Sundays on a Thursday at year end") << "20261231" << 3 << "20270103";
        QTest::newRow("Monthly on the 31st") << "20260131" << 10 << "20260131";
        QTest::newRow("Yearly on 29 Feb") << "20240229" << 11 << "20240229";
        QTest::newRow("Daily") << "20260314" << 1 << "20260314";
        QTest::newRow("none") << "20260314" << 0 << "20260314";
    }
    void firstDate()
    {
        QFETCH(QString, chosen);
        QFETCH(int, kind);
        QFETCH(QString, first);
        AlarmEdit e;
        e.date = AlarmDate{chosen.left(4).toInt(), chosen.mid(4, 2).toInt(), chosen.mid(6).toInt()};
        e.kind = kind;
        e.text = QStringLiteral("x");
        const QString r = BuildAlarmRecord(e);
        QCOMPARE(r.mid(2, 8), first);
        // The display date must move together with the stored one. The slashes in the expected
        // text rely on init().
        QCOMPARE(r.mid(18, 10), first.left(4) + '/' + first.mid(4, 2) + '/' + first.mid(6));
        QCOMPARE(AlarmRecordKind(r), kind);
    }

    void seed_data()
    {
        QTest::addColumn<int>("hour");
        QTest::addColumn<int>("minute");
        QTest::addColumn<QString>("seed");
        // The seed's time text has its own form, with one letter and no message: hour 12 reads
        // 00:30p and hour 0 reads 12:30a, while the digits before it keep 24-hour time.
        QTest::newRow("12:30 noon hour") << 12 << 30 << "0020260314123010002026/03/14 00:30p";
        QTest::newRow("00:30 midnight hour") << 0 << 30 << "0020260314003000002026/03/14 12:30a";
        QTest::newRow("09:26") << 9 << 26 << "0020260314092600002026/03/14 09:26a";
        QTest::newRow("23:59") << 23 << 59 << "0020260314235910002026/03/14 11:59p";
    }
    void seed()
    {
        QFETCH(int, hour);
        QFETCH(int, minute);
        QFETCH(QString, seed);
        const QString got = NewAlarmSeed(AlarmDate{2026, 3, 14}, hour, minute);
        QCOMPARE(got, seed);
        // 18 fixed characters, 10 for the date, a space and 6 for the time make 35.
        QCOMPARE(got.size(), 35);
    }

    void due_data()
    {
        QTest::addColumn<QString>("record");
        QTest::addColumn<int>("hour");
        QTest::addColumn<int>("minute");
        QTest::addColumn<bool>("due");
        const QString r = QStringLiteral("002026031410000002""2026/03/14 10:00am  Break");
        QTest::newRow("a minute early") << r << 9 << 59 << false;
        QTest::newRow("on the minute") << r << 10 << 0 << true;
        QTest::newRow("late") << r << 10 << 7 << true;
        QTest::newRow("later hour") << r << 11 << 0 << true;
        // Only the stored day changes; the display date still says the 14th. The false result
        // shows that the digits decide, not the readable text.
        QTest::newRow("another day") << QString(r).replace(8, 2, QStringLiteral("15")) << 23 << 59 << false;
        // The date outranks the time: at 00:00 the clock is before 10:00, yet an alarm from the
        // 13th is overdue and still due.
        QTest::newRow("missed on the day before")
            << QString(r).replace(8, 2, QStringLiteral("13")) << 0 << 0 << true;
        QTest::newRow("missed in an earlier year")
            << QString(r).replace(2, 4, QStringLiteral("2025")) << 9 << 0 << true;
        // At 23:59 any readable time on this date would be due, so false can come just from
        // rejecting the hour "x0".
        QTest::newRow("unreadable time") << QString(r).replace(10, 2, QStringLiteral("x0")) << 23 << 59 << false;
    }
    void due()
    {
        QFETCH(QString, record);
        QFETCH(int, hour);
        QFETCH(int, minute);
        QFETCH(bool, due);
        QCOMPARE(IsAlarmDue(record, AlarmDate{2026, 3, 14}, hour, minute), due);
    }
};

// Supplies main(). The .moc include after it is needed because the Q_OBJECT class is declared in a
// source file, not a header.
QTEST_MAIN(TestAlarmRecord)
#include "tst_alarmrecord.moc"
