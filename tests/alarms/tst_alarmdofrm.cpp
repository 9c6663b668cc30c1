// The alarm properties dialog: filling from a record, the spinners' wrap and carry, the
// buttons, and the record and histories written on OK.

#include "alarms/alarmdofrm.h"
#include "alarms/alarmhistory.h"
#include "alarms/alarmrecord.h"
#include "platform/dateformat.h"
#include "platform/testing/testservices.h"
#include "common/programbrowse.h"
#include "testsettings.h"
#include "namedchild.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>

namespace {

// A stored record written out by hand: 24-hour time, the 12-hour display with ":".
QString rec(const QString &date8, int hour, int minute, int kind = 0, bool program = false,
            bool disabled = false, const QString &text = QStringLiteral("Break"))
{
    const auto two = [](int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); };
    // Hours 0 and 12 both give 12 here, the rest go by the remainder: 17 gives 5 and 9 stays 9.
    // The am or pm behind the time is what tells 0 from 12.
    const int h12 = hour % 12 == 0 ? 12 : hour % 12;
    // Offsets of the fields: disabled mark 0, a constant 0 at 1, date 2 to 9, hour 10, minute 12,
    // pm mark 14, program mark 15, kind 16 and 17, display date 18 to 27, 12-hour time from 29, am
    // or pm at 34, text from 38. For 17:45 on 16 March 2026 with kind 2, program and disabled set,
    // this gives 102026031617451102 and then 2026/03/16 05:45pm.
    return QString(disabled ? "1" : "0") + "0" + date8 + two(hour) + two(minute)
        + (hour >= 12 ? "1" : "0") + (program ? "1" : "0") + two(kind) + date8.left(4) + "/"
        + date8.mid(4, 2) + "/" + date8.mid(6) + " " + two(h12) + ":" + two(minute)
        + (hour >= 12 ? "pm" : "am") + "  " + text;
}

// Callers use the result at once without a null test, so the name has to be that of an existing
// child of type T. The compiler does not notice a control renamed in the dialog.
template <typename T>
T *child(QObject *parent, const char *name)
{
    return namedChild<T>(parent, name);
}

// What the displays show, as "yyyy/mm/dd hh:mm AM".
QString shown(QDialog *d)
{
    // Reads the line edits and not the spinners, so a step that changes a spinner without updating
    // the text beside it fails the comparison. AM and PM are capitals here, small letters in the
    // record.
    return child<QLineEdit>(d, "mYear")->text() + '/' + child<QLineEdit>(d, "mMonth")->text()
        + '/' + child<QLineEdit>(d, "mDay")->text() + ' ' + child<QLineEdit>(d, "mHour")->text()
        + ':' + child<QLineEdit>(d, "mMinute")->text() + ' '
        + child<QLineEdit>(d, "mAMPM")->text();
}

} // namespace

// Drives the dialog through its named controls. A test puts a record in with open(), works the
// widgets, clicks OKBtn or CancelBtn and reads the outcome from result(), from EditedAlarmRecord
// and from the histories. Qt Test calls init() before each data row as well, so no row sees the
// clock or the history another one left. A dialog is a local of its test and is gone before
// cleanup() takes the settings and services away.
class TestAlarmDofrm : public QObject {
    Q_OBJECT

    std::unique_ptr<TestServices> m_services;
    std::unique_ptr<TestSettings> m_settings;

    // A dialog shown on a record, as the alarm window runs it.
    std::unique_ptr<TAlarmDofrm> open(const QString &record)
    {
        // The dialog takes its record from this global and not from an argument, so it has to be
        // set before the constructor runs. OK writes the new record to the same place, and a
        // second open() replaces what the first dialog left there.
        EditedAlarmRecord = record;
        auto d = std::make_unique<TAlarmDofrm>();
        // show() returns at once, where exec() would hold the test in the dialog's own loop. The
        // test goes on sending keys and clicks, and result() still tells afterwards how the dialog
        // was closed.
        d->show();
        return d;
    }

private Q_SLOTS:
    void init()
    {
        // The year spinner's range in the rows below starts at 2026 because of this clock. A test
        // that needs another moment sets clock.current itself, before or after open() depending on
        // what it checks.
        m_services = std::make_unique<TestServices>(); // Saturday 14 March 2026, 09:26
        m_settings = std::make_unique<TestSettings>();
        setDateTimeLocale(DateTimeLocale());
    }
    void cleanup()
    {
        m_settings.reset();
        m_services.reset();
    }
    void cleanupTestCase() { resetDateTimeLocale(); }

    // The minute is fixed at 30 by the test. The rows are the hours where a 12-hour display can go
    // wrong: 12 must stay 12 and be PM, 0 must become 12 and be AM, and 9 needs its leading zero.
    void newRecordShows_data()
    {
        QTest::addColumn<int>("hour");
        QTest::addColumn<QString>("display");
        QTest::newRow("12:30 in the afternoon") << 12 << "2026/03/14 12:30 PM";
        QTest::newRow("00:30 after midnight") << 0 << "2026/03/14 12:30 AM";
        QTest::newRow("9:30") << 9 << "2026/03/14 09:30 AM";
    }
    void newRecordShows()
    {
        QFETCH(int, hour);
        QFETCH(QString, display);
        auto d = open(NewAlarmSeed(AlarmDate{2026, 3, 14}, hour, 30));
        QCOMPARE(d->windowTitle(), QStringLiteral("Item Properties"));
        QCOMPARE(shown(d.get()), display);
        QCOMPARE(child<QComboBox>(d.get(), "ComboBox2")->currentText(), QStringLiteral("(none)"));
        QVERIFY(child<QRadioButton>(d.get(), "rbAlarm")->isChecked());
        QCOMPARE(child<QComboBox>(d.get(), "ComboBox1")->currentText(), QStringLiteral("Alarm"));
        QCOMPARE(child<QComboBox>(d.get(), "ComboBox3")->currentText(), QStringLiteral("Program"));
        QVERIFY(!child<QCheckBox>(d.get(), "cbDis")->isChecked());
        QCOMPARE(child<QLabel>(d.get(), "Daybtn")->text(), QStringLiteral("(Sat)"));
        // The dialog's focusWidget() gives the child that last took the focus within it, so this
        // holds even when the window system has not made the window active.
        QCOMPARE(d->focusWidget(), child<QSpinBox>(d.get(), "sHour"));
    }

    void existingProgramShows()
    {
        auto d = open(rec("20260316", 17, 45, 2, true, true, "/usr/bin/backup --all"));
        QCOMPARE(shown(d.get()), QStringLiteral("2026/03/16 05:45 PM"));
        QVERIFY(child<QRadioButton>(d.get(), "rbPgm")->isChecked());
        QCOMPARE(child<QComboBox>(d.get(), "ComboBox3")->currentText(),
                 QStringLiteral("/usr/bin/backup --all"));
        QCOMPARE(child<QComboBox>(d.get(), "ComboBox2")->currentIndex(), 2);
        QVERIFY(child<QCheckBox>(d.get(), "cbDis")->isChecked());
        QVERIFY(child<QToolButton>(d.get(), "BrowseBtn")->isVisibleTo(d.get()));
        QVERIFY(!child<QComboBox>(d.get(), "ComboBox1")->isVisibleTo(d.get()));
        QCOMPARE(child<QLabel>(d.get(), "llabel")->text(), QStringLiteral("Pr&ogram:"));
        QCOMPARE(child<QLabel>(d.get(), "Daybtn")->text(), QStringLiteral("(Mon)"));
    }

    // An existing record fills only its own kind's box; the other one starts empty, not
    // with the newest history item, so switching the kind and confirming gives the default.
    void otherBoxStartsEmpty_data()
    {
        // Widget names are passed as text, so one test body serves both directions. In the first
        // row the record is an alarm, the other box is ComboBox3, and after rbPgm and OK the empty
        // box yields Program.
        QTest::addColumn<bool>("program");
        QTest::addColumn<QString>("otherBox");
        QTest::addColumn<QString>("otherRadio");
        QTest::addColumn<QString>("expectedText");
        QTest::newRow("alarm record") << false << "ComboBox3" << "rbPgm" << "Program";
        QTest::newRow("program record") << true << "ComboBox1" << "rbAlarm" << "Alarm";
    }
    void otherBoxStartsEmpty()
    {
        QFETCH(bool, program);
        QFETCH(QString, otherBox);
        QFETCH(QString, otherRadio);
        QFETCH(QString, expectedText);
        // Replaces the settings from init() before open(), with one entry in each section, so the
        // count of 1 below holds whichever box is the other one.
        m_settings = std::make_unique<TestSettings>(
            "[Messages]\n1=Lunch!\n[Executes]\n1=/usr/bin/top\n");
        auto d = open(rec("20260316", 10, 15, 0, program, false, "mine"));
        QComboBox *other = child<QComboBox>(d.get(), otherBox.toLatin1().constData());
        QCOMPARE(other->currentText(), QString());
        QCOMPARE(other->count(), 1); // the history is still offered
        child<QRadioButton>(d.get(), otherRadio.toLatin1().constData())->click();
        child<QPushButton>(d.get(), "OKBtn")->click();
        // The am and the two spaces belong to the compared end, so the default has to be the whole
        // text and not merely the end of a longer one.
        QVERIFY2(EditedAlarmRecord.endsWith("am  " + expectedText), qPrintable(EditedAlarmRecord));
    }

    // A hand-edited record whose month or day cannot be read, or is zero, takes the lower
    // bound, which wraps as a step down to it does: the record built on OK holds a date
    // that exists.
    void unreadableDateWraps_data()
    {
        QTest::addColumn<QString>("date8");
        QTest::addColumn<QString>("display");
        QTest::addColumn<QString>("recordDate");
        QTest::newRow("month not digits") << "2026xx16" << "2026/12/16" << "20261216";
        QTest::newRow("month 00") << "20260016" << "2026/12/16" << "20261216";
        QTest::newRow("day not digits") << "202604xx" << "2026/04/30" << "20260430";
        // The wrap goes to the last day of the month shown, so day zero in February 2026 gives 28
        // and not 31. In the next row the month has to be settled first: it becomes December, and
        // that gives the 31.
        QTest::newRow("day 00") << "20260200" << "2026/02/28" << "20260228";
        QTest::newRow("both not digits") << "2026xxxx" << "2026/12/31" << "20261231";
        QTest::newRow("day past the month") << "20260440" << "2026/04/30" << "20260430";
    }
    void unreadableDateWraps()
    {
        QFETCH(QString, date8);
        QFETCH(QString, display);
        QFETCH(QString, recordDate);
        // The display date stays readable, as the store needs it to load the record.
        QString record = rec("20260316", 10, 15);
        // Overwrites just the eight date digits at offset 2. The date with slashes at offset 18
        // still says 2026/03/16, so the checks below also show that the dialog goes by the digits.
        record.replace(2, 8, date8);
        auto d = open(record);
        QCOMPARE(shown(d.get()), display + " 10:15 AM");
        child<QPushButton>(d.get(), "OKBtn")->click();
        QCOMPARE(EditedAlarmRecord.mid(2, 8), recordDate);
        // OK writes the date twice, as digits at offset 2 and with slashes at offset 18. Both have
        // to carry the corrected value, so the old 2026/03/16 must be gone here.
        QCOMPARE(EditedAlarmRecord.mid(18, 10), QString(recordDate.left(4) + '/' + recordDate.mid(4, 2) + '/' + recordDate.mid(6)));
    }

    // Each row: a start, one step of one spinner, and what the displays show then.
    void spinners_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("spinner");
        QTest::addColumn<int>("step");
        QTest::addColumn<QString>("display");
        const QString am11 = rec("20260316", 11, 30);
        QTest::newRow("hour up 11 AM -> 12 PM") << am11 << "sHour" << 1 << "2026/03/16 12:30 PM";
        QTest::newRow("hour up 12 PM -> 1 PM") << rec("20260316", 12, 30) << "sHour" << 1 << "2026/03/16 01:30 PM";
        QTest::newRow("hour down 1 AM -> 12 AM") << rec("20260316", 1, 30) << "sHour" << -1 << "2026/03/16 12:30 AM";
        QTest::newRow("hour down 12 AM -> 11 PM") << rec("20260316", 0, 30) << "sHour" << -1 << "2026/03/16 11:30 PM";
        QTest::newRow("hour up 12 AM -> 1 AM") << rec("20260316", 0, 30) << "sHour" << 1 << "2026/03/16 01:30 AM";
        // A minute step past 59 or below 0 moves the hour too, and with it AM or PM where the hour
        // passes between 11 and 12: 11:59 AM becomes 12:00 PM.
        QTest::newRow("minute up 10:59 carries") << rec("20260316", 10, 59) << "sMinute" << 1 << "2026/03/16 11:00 AM";
        QTest::newRow("minute up 11:59 AM -> 12:00 PM") << rec("20260316", 11, 59) << "sMinute" << 1 << "2026/03/16 12:00 PM";
        QTest::newRow("minute down 12:00 PM -> 11:59 AM") << rec("20260316", 12, 0) << "sMinute" << -1 << "2026/03/16 11:59 AM";
        QTest::newRow("minute up 12:59 PM -> 1:00 PM") << rec("20260316", 12, 59) << "sMinute" << 1 << "2026/03/16 01:00 PM";
        // The carry ends at the hour. 23:59 goes to 00:00 of the same 16 March, so one press moves
        // the alarm almost a whole day back.
        QTest::newRow("minute up 11:59 PM, same date") << rec("20260316", 23, 59) << "sMinute" << 1 << "2026/03/16 12:00 AM";
        QTest::newRow("AM/PM up") << am11 << "sAMPM" << 1 << "2026/03/16 11:30 PM";
        QTest::newRow("AM/PM down") << am11 << "sAMPM" << -1 << "2026/03/16 11:30 PM";
        // Month, year and day wrap within their own range and carry nothing upwards: December 2026
        // steps to January 2026, and 31 January to 1 January.
        QTest::newRow("month up 12 -> 1, year kept") << rec("20261215", 9, 0) << "sMonth" << 1 << "2026/01/15 09:00 AM";
        QTest::newRow("month down 1 -> 12") << rec("20270115", 9, 0) << "sMonth" << -1 << "2027/12/15 09:00 AM";
        QTest::newRow("year up 2079 -> this year") << rec("20790601", 9, 0) << "sYear" << 1 << "2026/06/01 09:00 AM";
        QTest::newRow("year down this year -> 2079") << rec("20260601", 9, 0) << "sYear" << -1 << "2079/06/01 09:00 AM";
        QTest::newRow("day up 31 Jan -> 1") << rec("20270131", 9, 0) << "sDay" << 1 << "2027/01/01 09:00 AM";
        QTest::newRow("day down 1 Feb 2028 -> 29") << rec("20280201", 9, 0) << "sDay" << -1 << "2028/02/29 09:00 AM";
        QTest::newRow("day down 1 Feb 2027 -> 28") << rec("20270201", 9, 0) << "sDay" << -1 << "2027/02/28 09:00 AM";
        QTest::newRow("day up 30 Apr -> 1") << rec("20260430", 9, 0) << "sDay" << 1 << "2026/04/01 09:00 AM";
    }
    void spinners()
    {
        QFETCH(QString, start);
        QFETCH(QString, spinner);
        QFETCH(int, step);
        QFETCH(QString, display);
        auto d = open(start);
        QSpinBox *s = child<QSpinBox>(d.get(), spinner.toLatin1().constData());
        // One key press is one step, sent through the widget's own key handling, so the display is
        // updated the way it is for a user.
        QTest::keyClick(s, step > 0 ? Qt::Key_Up : Qt::Key_Down);
        QCOMPARE(shown(d.get()), display);
    }

    // A day the new month lacks comes down to its last day; it never wraps to 1.
    void dayFollowsMonth_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("afterFebruary");
        QTest::addColumn<QString>("dayName");
        QTest::addColumn<QString>("backInJanuary");
        // The corrected day is the one that counts from then on. 31 January becomes 28 February,
        // and going back gives 28 January, as the 31 is not remembered.
        QTest::newRow("2027") << rec("20270131", 9, 0) << "2027/02/28 09:00 AM" << "(Sun)" << "2027/01/28 09:00 AM";
        QTest::newRow("2028 leap") << rec("20280131", 9, 0) << "2028/02/29 09:00 AM" << "(Tue)" << "2028/01/29 09:00 AM";
    }
    void dayFollowsMonth()
    {
        QFETCH(QString, start);
        QFETCH(QString, afterFebruary);
        QFETCH(QString, dayName);
        QFETCH(QString, backInJanuary);
        auto d = open(start);
        QSpinBox *month = child<QSpinBox>(d.get(), "sMonth");
        QTest::keyClick(month, Qt::Key_Up);
        QCOMPARE(shown(d.get()), afterFebruary);
        QCOMPARE(child<QLabel>(d.get(), "Daybtn")->text(), dayName);
        QTest::keyClick(month, Qt::Key_Down);
        QCOMPARE(shown(d.get()), backInJanuary);
    }

    void leapDayFollowsYear()
    {
        auto d = open(rec("20280229", 9, 0));
        QTest::keyClick(child<QSpinBox>(d.get(), "sYear"), Qt::Key_Up);
        QCOMPARE(shown(d.get()), QStringLiteral("2029/02/28 09:00 AM"));
    }

    void shiftButtons_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("display");
        QTest::newRow("20> at 11:50 AM") << rec("20260316", 11, 50) << "btn20" << "2026/03/16 12:10 PM";
        // Crossing midnight keeps the date, as with the spinners: 12:02 AM less 5 minutes shows
        // 11:57 PM of the same 16 March.
        QTest::newRow("<5 at 12:02 AM, same date") << rec("20260316", 0, 2) << "btnm5" << "2026/03/16 11:57 PM";
        QTest::newRow("<20 at 1:10 PM") << rec("20260316", 13, 10) << "btnm20" << "2026/03/16 12:50 PM";
        QTest::newRow("15> at 9:50 AM") << rec("20260316", 9, 50) << "btn15" << "2026/03/16 10:05 AM";
        QTest::newRow("10> at 9:00 AM") << rec("20260316", 9, 0) << "btn10" << "2026/03/16 09:10 AM";
        QTest::newRow("<15 at 9:00 AM") << rec("20260316", 9, 0) << "btnm15" << "2026/03/16 08:45 AM";
        QTest::newRow("<10 at 9:05 AM") << rec("20260316", 9, 5) << "btnm10" << "2026/03/16 08:55 AM";
        QTest::newRow("5> at 11:58 PM") << rec("20260316", 23, 58) << "btn5" << "2026/03/16 12:03 AM";
        QTest::newRow("Zero at 10:37, no carry") << rec("20260316", 10, 37) << "ZeroBtn" << "2026/03/16 10:00 AM";
    }
    void shiftButtons()
    {
        QFETCH(QString, start);
        QFETCH(QString, button);
        QFETCH(QString, display);
        auto d = open(start);
        child<QPushButton>(d.get(), button.toLatin1().constData())->click();
        QCOMPARE(shown(d.get()), display);
    }

    void todayAndNow()
    {
        // Set before open() and away from the record's own date and time, so a change in the
        // display can be traced to a button. Today takes over the date and leaves 06:15 AM alone;
        // Now then brings 21:07 in as 09:07 PM.
        m_services->clock.current = QDateTime(QDate(2026, 3, 14), QTime(21, 7));
        auto d = open(rec("20270520", 6, 15));
        child<QPushButton>(d.get(), "TodayBtn")->click();
        QCOMPARE(shown(d.get()), QStringLiteral("2026/03/14 06:15 AM"));
        child<QPushButton>(d.get(), "NowBtn")->click();
        QCOMPARE(shown(d.get()), QStringLiteral("2026/03/14 09:07 PM"));
        // Moved while the dialog is open: Now has to read the clock when clicked, not when the
        // dialog was built. Hour 0 must show as 12 AM here too.
        m_services->clock.current = QDateTime(QDate(2026, 3, 14), QTime(0, 5));
        child<QPushButton>(d.get(), "NowBtn")->click();
        QCOMPARE(shown(d.get()), QStringLiteral("2026/03/14 12:05 AM"));
    }

    // Digits typed into a spinner never leave a value outside its range.
    void typedDigits_data()
    {
        QTest::addColumn<QString>("spinner");
        QTest::addColumn<QString>("typed");
        QTest::newRow("month 45") << "sMonth" << "45";
        QTest::newRow("month 0") << "sMonth" << "0";
        QTest::newRow("day 99") << "sDay" << "99";
        QTest::newRow("day 0") << "sDay" << "0";
        QTest::newRow("hour 123") << "sHour" << "123";
        QTest::newRow("minute 75") << "sMinute" << "75";
        QTest::newRow("year 2") << "sYear" << "2";
        QTest::newRow("year 1999") << "sYear" << "1999";
        QTest::newRow("AM/PM 7") << "sAMPM" << "7";
    }
    void typedDigits()
    {
        QFETCH(QString, spinner);
        QFETCH(QString, typed);
        auto d = open(rec("20270228", 9, 30));
        QSpinBox *s = child<QSpinBox>(d.get(), spinner.toLatin1().constData());
        s->setFocus();
        s->selectAll();
        QTest::keyClicks(s, typed);
        // click() does not move the focus, so the spinner still has the typed text in it when OK
        // is handled.
        child<QPushButton>(d.get(), "OKBtn")->click();
        QCOMPARE(d->result(), int(mrOk));
        QVERIFY2(IsValidAlarmRecord(EditedAlarmRecord), qPrintable(EditedAlarmRecord));
        const int hour12 = EditedAlarmRecord.mid(29, 2).toInt();
        QVERIFY(hour12 >= 1 && hour12 <= 12);
        QCOMPARE(EditedAlarmRecord.mid(2, 8).toInt() / 10000 >= 2026, true);
    }

    // The record built on OK, exact to the character.
    void okRecord_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("record");
        // The first literal is the 18 leading digits, the second the readable part, and the
        // compiler joins them. 12:05 AM has hour 00 and pm mark 0, the row after it hour 12 and pm
        // mark 1, although both read 12:05.
        QTest::newRow("12:05 AM") << rec("20260316", 0, 5) << 0
                                  << "002026031600050000""2026/03/16 12:05am  Break";
        QTest::newRow("12:05 PM") << rec("20260316", 12, 5) << 0
                                  << "002026031612051000""2026/03/16 12:05pm  Break";
        // OK moves the date forward to the first day the kind allows. Kind 2 takes Saturday the
        // 14th and Sunday the 15th to Monday the 16th, while Friday the 20th stays.
        QTest::newRow("Weekdays on a Saturday") << rec("20260314", 8, 0) << 2
                                                << "002026031608000002""2026/03/16 08:00am  Break";
        QTest::newRow("Weekdays on a Sunday") << rec("20260315", 8, 0) << 2
                                              << "002026031608000002""2026/03/16 08:00am  Break";
        QTest::newRow("Weekdays on a Friday") << rec("20260320", 8, 0) << 2
                                              << "002026032008000002""2026/03/20 08:00am  Break";
        // Kind 4 looks for the next Monday, here from Wednesday the 18th to the 23rd. A date that
        // is already a Monday stays and is not moved a week on.
        QTest::newRow("Mondays on a Wednesday") << rec("20260318", 8, 0) << 4
                                                << "002026032308000004""2026/03/23 08:00am  Break";
        QTest::newRow("Mondays on a Monday") << rec("20260316", 8, 0) << 4
                                             << "002026031608000004""2026/03/16 08:00am  Break";
        QTest::newRow("Monthly on the 31st") << rec("20260331", 8, 0) << 10
                                             << "002026033108000010""2026/03/31 08:00am  Break";
    }
    void okRecord()
    {
        QFETCH(QString, start);
        QFETCH(int, kind);
        QFETCH(QString, record);
        auto d = open(start);
        // The index in the list is the number written to the record as its kind, so the order of
        // the entries is part of the record format.
        child<QComboBox>(d.get(), "ComboBox2")->setCurrentIndex(kind);
        child<QPushButton>(d.get(), "OKBtn")->click();
        QCOMPARE(d->result(), int(mrOk));
        QCOMPARE(EditedAlarmRecord, record);
    }

    void okProgramAndDisabled()
    {
        auto d = open(NewAlarmSeed(AlarmDate{2026, 3, 14}, 9, 26));
        child<QRadioButton>(d.get(), "rbPgm")->click();
        QVERIFY(child<QComboBox>(d.get(), "ComboBox3")->isVisibleTo(d.get()));
        child<QComboBox>(d.get(), "ComboBox3")->setEditText(QStringLiteral("xterm"));
        child<QComboBox>(d.get(), "ComboBox1")->setEditText(QString());
        child<QCheckBox>(d.get(), "cbDis")->setChecked(true);
        child<QPushButton>(d.get(), "OKBtn")->click();
        QCOMPARE(EditedAlarmRecord, QStringLiteral("102026031409260100""2026/03/14 09:26am  xterm"));
        // The empty message became the default; it is not a history entry.
        QCOMPARE(ReadAlarmHistory(MessagesSection), QStringList());
        QCOMPARE(ReadAlarmHistory(ExecutesSection), QStringList({"xterm"}));
    }

    void okDropsSnoozeMark()
    {
        auto d = open(rec("20260316", 10, 15, 0, false, false, "Lunch!  (Snooze)"));
        child<QPushButton>(d.get(), "OKBtn")->click();
        QCOMPARE(EditedAlarmRecord, QStringLiteral("002026031610150000""2026/03/16 10:15am  Lunch!"));
    }

    void okWritesHistories()
    {
        // The stored program differs from the one typed below in one capital letter. Comparing
        // without regard to case would merge the two; both have to stay, the newer one in front.
        m_settings = std::make_unique<TestSettings>(
            "[Messages]\n1=Lunch!\n[Executes]\n1=/usr/bin/Top\n");
        auto d = open(rec("20260316", 10, 15, 0, false, false, "alarm"));
        // This box is not the one in use, as the record is an alarm. OK still adds its text to the
        // program history.
        child<QComboBox>(d.get(), "ComboBox3")->setEditText(QStringLiteral("/usr/bin/top"));
        child<QPushButton>(d.get(), "OKBtn")->click();
        QCOMPARE(ReadAlarmHistory(MessagesSection), QStringList({"alarm", "Lunch!"}));
        QCOMPARE(ReadAlarmHistory(ExecutesSection), QStringList({"/usr/bin/top", "/usr/bin/Top"}));
    }

    void cancelChangesNothing()
    {
        m_settings = std::make_unique<TestSettings>("[Messages]\n1=Lunch!\n");
        const QString start = rec("20260316", 10, 15);
        auto d = open(start);
        child<QComboBox>(d.get(), "ComboBox1")->setEditText(QStringLiteral("Other"));
        QTest::keyClick(child<QSpinBox>(d.get(), "sHour"), Qt::Key_Up);
        child<QPushButton>(d.get(), "CancelBtn")->click();
        QCOMPARE(d->result(), int(mrCancel));
        QCOMPARE(EditedAlarmRecord, start);
        QCOMPARE(ReadAlarmHistory(MessagesSection), QStringList({"Lunch!"}));
        QVERIFY(!m_settings->ini()->sectionExists(ExecutesSection));
        // Only the position is kept.
        QVERIFY(m_settings->ini()->valueExists(QStringLiteral("AlarmDo"), QStringLiteral("Position")));
    }

    void escapeInSpinnerCancels()
    {
        auto d = open(rec("20260316", 10, 15));
        // The key goes to the spinner, which has the keyboard while a user edits the time. It must
        // be passed on to the dialog and not end there.
        QTest::keyClick(child<QSpinBox>(d.get(), "sMinute"), Qt::Key_Escape);
        QCOMPARE(d->result(), int(mrCancel));
        QVERIFY(!d->isVisible());
    }

    // F1 opens the dialog's topic from the dialog and from the controls that take keys.
    void helpKey_data()
    {
        QTest::addColumn<QString>("target"); // empty: the dialog itself
        QTest::newRow("dialog") << "";
        QTest::newRow("hour spinner") << "sHour";
        QTest::newRow("repeat list") << "ComboBox2";
        QTest::newRow("message box") << "ComboBox1";
        QTest::newRow("OK") << "OKBtn";
    }
    void helpKey()
    {
        QFETCH(QString, target);
        auto d = open(rec("20260316", 10, 15));
        QWidget *w = target.isEmpty() ? d.get() : child<QWidget>(d.get(), target.toLatin1().constData());
        // In an editable box the keys arrive at the line edit inside it, so F1 is sent there. A
        // box that is not editable takes the key itself.
        if (auto *box = qobject_cast<QComboBox *>(w); box && box->isEditable())
            w = box->lineEdit();
        QTest::keyClick(w, Qt::Key_F1);
        // The whole list is compared, so a key handled both by the control and by the dialog,
        // which would open the topic twice, fails as well.
        QCOMPARE(m_services->help.topics, QList<int>({160}));
    }

    void browseKeepsCase()
    {
        // One answer for two clicks: the second Browse finds none left, and that counts as
        // cancelling.
        m_services->dialogs.openAnswers.push_back({QStringLiteral("/opt/Tools/MyBackup.SH")});
        auto d = open(rec("20260316", 10, 15, 0, true, false, "old"));
        child<QToolButton>(d.get(), "BrowseBtn")->click();
        QCOMPARE(child<QComboBox>(d.get(), "ComboBox3")->currentText(),
                 QStringLiteral("/opt/Tools/MyBackup.SH"));
        const AskedDialog &asked = m_services->dialogs.asked.constLast();
        QCOMPARE(asked.text, QStringLiteral("Schedule Program"));
        QCOMPARE(asked.file.filters, ProgramFileFilters());
        // Cancelled: the text stays.
        child<QToolButton>(d.get(), "BrowseBtn")->click();
        QCOMPARE(child<QComboBox>(d.get(), "ComboBox3")->currentText(),
                 QStringLiteral("/opt/Tools/MyBackup.SH"));
    }

    // At most 50 characters can be typed; a longer stored message is kept whole.
    void messageLength()
    {
        auto d = open(NewAlarmSeed(AlarmDate{2026, 3, 14}, 9, 26));
        QComboBox *box = child<QComboBox>(d.get(), "ComboBox1");
        box->lineEdit()->clear();
        QTest::keyClicks(box->lineEdit(), QString(60, QLatin1Char('m')));
        QCOMPARE(box->currentText().size(), 50);

        // Five characters over the typing limit. A plain maximum length on the line edit would cut
        // the text as it is filled in, and OK would then save the shortened message.
        const QString longText = QString(55, QLatin1Char('x'));
        auto e = open(rec("20260316", 10, 15, 0, false, false, longText));
        QCOMPARE(child<QComboBox>(e.get(), "ComboBox1")->currentText(), longText);
        child<QPushButton>(e.get(), "OKBtn")->click();
        QVERIFY(EditedAlarmRecord.endsWith(longText));
    }

    // A record from an earlier year (missed across the turn of the year) shows this year;
    // a leap day that this year lacks becomes the month's last day, not the 1st.
    void pastYearIsNotWrapped_data()
    {
        QTest::addColumn<QString>("record");
        QTest::addColumn<QString>("display");
        QTest::newRow("31 December") << rec("20261231", 23, 0) << "2029/12/31 11:00 PM";
        QTest::newRow("29 February") << rec("20280229", 23, 0) << "2029/02/28 11:00 PM";
    }
    void pastYearIsNotWrapped()
    {
        QFETCH(QString, record);
        QFETCH(QString, display);
        // Has to come before open(), because the range of years the dialog offers starts with the
        // clock's year.
        m_services->clock.current = QDateTime(QDate(2029, 1, 1), QTime(8, 0));
        auto d = open(record);
        QCOMPARE(shown(d.get()), display);
    }
};

// Makes the QApplication that widgets need before it runs the slots. The moc include below is
// there because a class with Q_OBJECT is defined in this .cpp and not in a header.
QTEST_MAIN(TestAlarmDofrm)
#include "tst_alarmdofrm.moc"
