// The alarm check on the tick: what fires when, with which sound, pop-up, program start,
// last-alarm keys and status line; the snooze records; missed and moved clocks; the bar's
// own timer going on while the pop-up is open; and the real program ending on SIGTERM
// while the pop-up is open.

#include "alarms/alarmcheck.h"
#include "alarms/alarmfrm.h"
#include "alarms/alarmsound.h"
#include "alarms/alarmvalues.h"
#include "platform/dateformat.h"
#include "platform/inifile.h"
#include "platform/testing/testservices.h"
#include "common/globals.h"
#include "shell/mainfrm.h"
#include "testsettings.h"
#include "programenv.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <csignal>
#include <stdexcept>
#include <sys/types.h>

namespace {

QString two(int n)
{
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

// A record as the properties dialog writes it.
QString rec(const QString &date8, int hour, int minute, const QString &text, int kind = 0,
            bool program = false, bool disabled = false)
{
    const int h12 = hour % 12 == 0 ? 12 : hour % 12;
    return QString(disabled ? "1" : "0") + "0" + date8 + two(hour) + two(minute)
        + (hour >= 12 ? "1" : "0") + (program ? "1" : "0") + two(kind) + date8.left(4) + "/"
        + date8.mid(4, 2) + "/" + date8.mid(6) + " " + two(h12) + ":" + two(minute)
        + (hour >= 12 ? "pm" : "am") + "  " + text;
}

QDateTime at(int y, int mo, int d, int h, int mi, int s = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s));
}

// Writes a settings file with the alarm module installed and the records numbered from 1 without a
// gap, the form stored() reads back. The records go in as given, in the caller's order; sorting
// them and dropping past ones is left to the load.
QByteArray iniWith(const QStringList &records, bool show = true, bool sound = true,
                   int alarmType = 1)
{
    QByteArray s = "[Settings]\nInstalledAlarm=1\n[Alarm]\nShow=" + QByteArray(show ? "1" : "0")
        + "\nSound=" + QByteArray(sound ? "1" : "0") + "\nAlarmType="
        + QByteArray::number(alarmType) + "\n[Alarms]\n";
    for (int i = 0; i < records.size(); ++i)
        s += QByteArray::number(i + 1) + '=' + records.at(i).toUtf8() + '\n';
    return s;
}

QString soundsText(const QList<SystemSound> &played)
{
    // Indexed by the value of SystemSound, so the order here has to match the enum's, and a new
    // sound needs its name at the same place.
    static const char *names[] = {"Beep", "Asterisk", "Exclamation", "Hand", "Question"};
    QStringList parts;
    for (SystemSound s : played)
        parts.append(QLatin1String(names[int(s)]));
    return parts.join(QLatin1Char(' '));
}

} // namespace

// Drives the alarm window and its tick with a settable clock. A test builds the window with
// create(), queues answers for the pop-ups with scriptPopups() and calls tick() for each moment.
// Afterwards it compares the recorded sounds, pop-ups and program starts, and what the settings
// file holds, with what it expects. The tick hook marks a due alarm as busy and leaves the firing
// to the event loop, so results are read after AlarmBusy has gone down. The last test runs the
// built program instead.
class TestAlarmFire : public QObject {
    Q_OBJECT

    std::unique_ptr<TestServices> m_ts;
    std::unique_ptr<TestSettings> m_settings;
    std::unique_ptr<TAlarmfrm> m_form;
    // Each pop-up's caption and message, as shown.
    QStringList m_popups;
    // Snooze buttons the next pop-ups press ("" for OK).
    QStringList m_presses;
    // Run inside each pop-up before it closes.
    std::function<void(QDialog *)> m_whilePopupOpen;

    TAlarmfrm *create(const QByteArray &file, const QDateTime &now)
    {
        // The old window goes before the settings it was built on are replaced. The clock is set
        // before the new window is built, because loading drops or re-dates records that are
        // already past at that moment.
        m_form.reset();
        m_ts->clock.current = now;
        m_settings = std::make_unique<TestSettings>(file);
        m_form = std::make_unique<TAlarmfrm>();
        return m_form.get();
    }
    // One tick, and the handling it queued.
    void tick(const QDateTime &now)
    {
        m_ts->clock.current = now;
        // init() emptied the hooks, so a callable one here means that building the window has set
        // it. A failed check returns from tick() and not from the test that called it.
        QVERIFY(Hooks.checkAlarms);
        Hooks.checkAlarms();
        // The hook sets AlarmBusy and leaves the firing to the event loop. QTRY_VERIFY keeps that
        // loop running until the flag is down again, so the caller sees the finished result, with
        // the record deleted or moved on.
        QTRY_VERIFY(!AlarmBusy);
    }
    QStringList stored()
    {
        m_settings->ini()->flush();
        QStringList v;
        // Reads keys 1, 2, 3 and so on up to the first empty one, so a gap in the numbering would
        // cut the list short and show as missing records.
        for (int k = 1;; ++k) {
            const QString s = m_settings->ini()->readString("Alarms", QString::number(k), "");
            if (s.isEmpty())
                return v;
            v.append(s);
        }
    }
    QString status() const { return m_form->findChild<QLabel *>("Panel3")->text(); }
    QString key(const char *name) const
    {
        return m_settings->ini()->readString(AlarmSection, QLatin1String(name), "(none)");
    }
    QStringList starts() const
    {
        QStringList s;
        for (const auto &c : m_ts->starter.calls)
            s.append(c.file + QLatin1Char('|') + c.parameters);
        return s;
    }
    // Queues one answer per expected pop-up. Each notes the caption and message, runs the hook
    // while the dialog is still open, then presses the next name from m_presses, or OK when that
    // list is empty. Answers not used stay queued, so a test can offer one more than it expects
    // and catch a surplus pop-up by the count.
    void scriptPopups(int count)
    {
        for (int i = 0; i < count; ++i) {
            m_ts->dialogs.modalScripts.push_back([this](QDialog *d) {
                m_popups.append(d->windowTitle() + QStringLiteral(" / ")
                                + d->findChild<QLabel *>("Label1")->text());
                // Comes before the button is pressed, so a clock moved in here is the one a snooze
                // is counted from.
                if (m_whilePopupOpen)
                    m_whilePopupOpen(d);
                const QString press = m_presses.isEmpty() ? QString() : m_presses.takeFirst();
                d->findChild<QPushButton *>(press.isEmpty() ? QStringLiteral("OKBtn") : press)
                    ->click();
                return d->result() == QDialog::Accepted ? int(mrOk) : int(mrCancel);
            });
        }
    }

private Q_SLOTS:
    void init()
    {
        m_ts = std::make_unique<TestServices>();
        setDateTimeLocale(DateTimeLocale());
        // These globals outlive a test, and one that fails halfway can leave AlarmBusy or
        // BarClosing set. The ticks of the next test would then look at no alarm.
        Hooks = ShellHooks{};
        ModuleFlags = {true, true, true, true};
        BarClosing = false;
        AlarmBusy = false;
        SnoozeMinutes = 0;
        m_popups.clear();
        m_presses.clear();
        m_whilePopupOpen = nullptr;
    }
    void cleanup()
    {
        // The window goes first, while its settings and services are still there. The hooks are
        // emptied as well, so that none is left pointing to the destroyed window.
        m_form.reset();
        m_settings.reset();
        m_ts.reset();
        Hooks = ShellHooks{};
    }
    void cleanupTestCase() { resetDateTimeLocale(); }

    void fire_data()
    {
        QTest::addColumn<QStringList>("records");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<bool>("show");
        QTest::addColumn<bool>("sound");
        QTest::addColumn<int>("alarmType");
        QTest::addColumn<QString>("sounds");
        QTest::addColumn<QStringList>("popups");
        QTest::addColumn<QStringList>("starts");
        QTest::addColumn<QString>("lastAlarm");
        QTest::addColumn<QString>("lastAlarm2");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QStringList>("after");

        const QString brk = rec("20260314", 10, 0, "Break");
        const QString tenBeeps = QStringList(10, QStringLiteral("Beep")).join(' ');
        // The seconds do not make an alarm late: 10:00:30 still belongs to the minute 10:00. Type
        // 1 plays ten beeps. The record has kind 0, one-time, and so is gone from the file
        // afterwards.
        QTest::newRow("10:00 at 10:00")
            << QStringList{brk} << at(2026, 3, 14, 10, 0, 30) << true << true << 1 << tenBeeps
            << QStringList{"Alarm for 10:00 am / \"Break\""} << QStringList()
            << "3/14 Alarm for 10:00 am" << "\"Break\""
            << " Last: 3/14 Alarm for 10:00 am - \"Break\"" << QStringList();
        QTest::newRow("10:00 at 10:07 is late")
            << QStringList{brk} << at(2026, 3, 14, 10, 7) << true << true << 3 << "Exclamation"
            << QStringList{"Alarm for 10:00 am -late / \"Break\""} << QStringList()
            << "3/14 Alarm for 10:00 am -late" << "\"Break\""
            << " Last: 3/14 Alarm for 10:00 am -late - \"Break\"" << QStringList();
        QTest::newRow("a minute early")
            << QStringList{brk} << at(2026, 3, 14, 9, 59, 59) << true << true << 1 << ""
            << QStringList() << QStringList() << "(none)" << "(none)" << " Last: No alarms yet"
            << QStringList{brk};
        // Kind 1 is daily. After firing on the 14th the record stays with the 15th as its date, in
        // the digits as well as in the readable part.
        QTest::newRow("9:05 pm, daily, moves to tomorrow")
            << QStringList{rec("20260314", 21, 5, "Pills", 1)} << at(2026, 3, 14, 21, 5)
            << true << true << 6 << "Beep" << QStringList{"Alarm for 9:05 pm / \"Pills\""}
            << QStringList() << "3/14 Alarm for 9:05 pm" << "\"Pills\""
            << " Last: 3/14 Alarm for 9:05 pm - \"Pills\""
            << QStringList{rec("20260315", 21, 5, "Pills", 1)};
        QTest::newRow("disabled one-time: deleted silently")
            << QStringList{rec("20260314", 10, 0, "Off", 0, false, true)}
            << at(2026, 3, 14, 10, 0) << true << true << 1 << "" << QStringList()
            << QStringList() << "(none)" << "(none)" << " Last: No alarms yet" << QStringList();
        // Disabled records are still dealt with when their time comes, without a sound or a key.
        // Kind 9 goes a week ahead, from the 14th to the 21st, while the one-time record above is
        // deleted.
        QTest::newRow("disabled weekly: moves on silently")
            << QStringList{rec("20260314", 10, 0, "Off", 9, false, true)}
            << at(2026, 3, 14, 10, 0) << true << true << 1 << "" << QStringList()
            << QStringList() << "(none)" << "(none)" << " Last: No alarms yet"
            << QStringList{rec("20260321", 10, 0, "Off", 9, false, true)};
        // The blanks at both ends are dropped and the command is split at the space into file and
        // parameters. A program start makes no sound, opens no pop-up and leaves the last-alarm
        // keys alone.
        QTest::newRow("program started, trimmed")
            << QStringList{rec("20260314", 10, 0, " xclock -digital ", 0, true)}
            << at(2026, 3, 14, 10, 1) << true << true << 1 << "" << QStringList()
            << QStringList{"xclock|-digital"} << "(none)" << "(none)" << " Last: No alarms yet"
            << QStringList();
        // Having nothing to start does not keep a record in place: this daily one moves to the
        // 15th, and the blank one-time one below is deleted, so neither comes up again on the next
        // tick.
        QTest::newRow("program with an empty command")
            << QStringList{rec("20260314", 10, 0, "", 1, true)} << at(2026, 3, 14, 10, 1)
            << true << true << 1 << "" << QStringList() << QStringList() << "(none)" << "(none)"
            << " Last: No alarms yet" << QStringList{rec("20260315", 10, 0, "", 1, true)};
        QTest::newRow("program with a blank command")
            << QStringList{rec("20260314", 10, 0, "   ", 0, true)} << at(2026, 3, 14, 10, 1)
            << true << true << 1 << "" << QStringList() << QStringList() << "(none)" << "(none)"
            << " Last: No alarms yet" << QStringList();
        QTest::newRow("Show off: sound and keys, no pop-up")
            << QStringList{brk} << at(2026, 3, 14, 10, 0) << false << true << 4 << "Hand"
            << QStringList() << QStringList() << "3/14 Alarm for 10:00 am" << "\"Break\""
            << " Last: 3/14 Alarm for 10:00 am - \"Break\"" << QStringList();
        QTest::newRow("Sound off")
            << QStringList{brk} << at(2026, 3, 14, 10, 0) << true << false << 1 << ""
            << QStringList{"Alarm for 10:00 am / \"Break\""} << QStringList()
            << "3/14 Alarm for 10:00 am" << "\"Break\""
            << " Last: 3/14 Alarm for 10:00 am - \"Break\"" << QStringList();
        QTest::newRow("AlarmType 0")
            << QStringList{brk} << at(2026, 3, 14, 10, 0) << true << true << 0 << ""
            << QStringList{"Alarm for 10:00 am / \"Break\""} << QStringList()
            << "3/14 Alarm for 10:00 am" << "\"Break\""
            << " Last: 3/14 Alarm for 10:00 am - \"Break\"" << QStringList();
        QTest::newRow("AlarmType -1")
            << QStringList{brk} << at(2026, 3, 14, 10, 0) << true << true << -1 << ""
            << QStringList{"Alarm for 10:00 am / \"Break\""} << QStringList()
            << "3/14 Alarm for 10:00 am" << "\"Break\""
            << " Last: 3/14 Alarm for 10:00 am - \"Break\"" << QStringList();
        // Comparing hours alone would call 23:00 early at 8:00. The date decides, so this alarm is
        // late. The key keeps the day it was meant for, 3/13, and not the day on which it fired.
        QTest::newRow("missed yesterday: fires once, late by the date")
            << QStringList{rec("20260313", 23, 0, "Late")} << at(2026, 3, 14, 8, 0) << true
            << true << 2 << "Asterisk" << QStringList{"Alarm for 11:00 pm -late / \"Late\""}
            << QStringList() << "3/13 Alarm for 11:00 pm -late" << "\"Late\""
            << " Last: 3/13 Alarm for 11:00 pm -late - \"Late\"" << QStringList();
        QTest::newRow("later hour on an earlier day is late too")
            << QStringList{rec("20260313", 10, 0, "Same hour")} << at(2026, 3, 14, 10, 0)
            << true << true << 5 << "Question" << QStringList{"Alarm for 10:00 am -late / \"Same hour\""}
            << QStringList() << "3/13 Alarm for 10:00 am -late" << "\"Same hour\""
            << " Last: 3/13 Alarm for 10:00 am -late - \"Same hour\"" << QStringList();
    }
    void fire()
    {
        QFETCH(QStringList, records);
        QFETCH(QDateTime, now);
        QFETCH(bool, show);
        QFETCH(bool, sound);
        QFETCH(int, alarmType);
        // Created the evening before, so a record of the day before survives the load.
        create(iniWith(records, show, sound, alarmType), at(2026, 3, 13, 20, 0));
        scriptPopups(1);
        tick(now);
        QTEST(soundsText(m_ts->sound.played), "sounds");
        QTEST(m_popups, "popups");
        QTEST(starts(), "starts");
        QTEST(key("LastAlarm"), "lastAlarm");
        QTEST(key("LastAlarm2"), "lastAlarm2");
        QVERIFY(m_ts->dialogs.messages().isEmpty());
        QCOMPARE(stored(), m_form->alarms().store.items());
        QTEST(stored(), "after");
        // The next tick shows what this one recorded.
        Hooks.checkAlarms();
        QTEST(status(), "status");
        QCOMPARE(m_ts->dialogs.asked.size(), m_popups.size());
    }

    void unstartableProgramIsReportedAndMovesOn()
    {
        const QString r = rec("20260314", 10, 0, "nosuchprogram", 0, true);
        create(iniWith({r}), at(2026, 3, 14, 9, 0));
        m_ts->starter.defaultAnswer = 2;
        tick(at(2026, 3, 14, 10, 0));
        QCOMPARE(m_ts->dialogs.messages(), QStringList{"Unable to open \"NOSUCHPROGRAM\"."});
        QVERIFY(!m_ts->starter.calls.isEmpty());
        QCOMPARE(stored(), QStringList());
        const auto tries = m_ts->starter.calls.size();
        tick(at(2026, 3, 14, 10, 0, 1));
        QCOMPARE(m_ts->starter.calls.size(), tries);
        QCOMPARE(m_ts->dialogs.messages().size(), 1);
    }

    // A failure while the alarm fires skips the rest of the firing, never the move-on:
    // the record would otherwise fire again on every tick.
    void failureWhileFiringStillMovesOn()
    {
        create(iniWith({rec("20260314", 10, 0, "Daily", 1)}), at(2026, 3, 14, 9, 0));
        // The return type is spelled out because the body has no return statement. The lambda
        // would otherwise be void and not fit a script that yields an int.
        m_ts->dialogs.modalScripts.push_back(
            [](QDialog *) -> int { throw std::runtime_error("the pop-up failed"); });
        tick(at(2026, 3, 14, 10, 0));
        QCOMPARE(stored(), QStringList{rec("20260315", 10, 0, "Daily", 1)});
        QVERIFY(m_ts->dialogs.messages().isEmpty());
        // The last-alarm keys are written after the pop-up, so the exception leaves them out,
        // while the daily record above already has its new date.
        QCOMPARE(key("LastAlarm"), QStringLiteral("(none)"));
        tick(at(2026, 3, 14, 10, 0, 1));
        QCOMPARE(m_ts->dialogs.asked.size(), 1);
    }

    void twoInOneMinuteFireOnTwoTicks()
    {
        create(iniWith({rec("20260314", 10, 0, "One"), rec("20260314", 10, 0, "Two")}),
               at(2026, 3, 14, 9, 0));
        scriptPopups(3);
        tick(at(2026, 3, 14, 10, 0, 5));
        QCOMPARE(m_popups, QStringList{"Alarm for 10:00 am / \"One\""});
        tick(at(2026, 3, 14, 10, 0, 6));
        tick(at(2026, 3, 14, 10, 0, 7));
        QCOMPARE(m_popups,
                 QStringList({"Alarm for 10:00 am / \"One\"", "Alarm for 10:00 am / \"Two\""}));
        QCOMPARE(stored(), QStringList());
    }

    void ticksWhileBusyOnlyShowTheStatus()
    {
        create(iniWith({rec("20260314", 10, 0, "One"), rec("20260314", 10, 0, "Two")}),
               at(2026, 3, 14, 9, 0));
        scriptPopups(2);
        QStringList seen;
        m_whilePopupOpen = [&](QDialog *) {
            // The record found again later is the one that fired, even when the store
            // changed meanwhile.
            m_form->alarms().store.Add(rec("20260314", 8, 0, "Added meanwhile"));
            // A tick from inside the pop-up. AlarmBusy is still set, so it refreshes the status
            // line and starts no second firing, although Two is due and the added 8:00 record is
            // overdue.
            Hooks.checkAlarms();
            seen.append(status());
        };
        m_ts->clock.current = at(2026, 3, 14, 10, 0);
        Hooks.checkAlarms();
        QVERIFY(AlarmBusy);
        Hooks.checkAlarms(); // before the queued handling: examines nothing
        QTRY_VERIFY(!AlarmBusy);
        QCOMPARE(m_popups.size(), 1);
        // While the pop-up is open the line has no date in front. The form with 3/14 comes from a
        // tick after the firing, as the rows of fire_data() show.
        QCOMPARE(seen, QStringList{" Last: Alarm for 10:00 am - \"One\""});
        // The added record sorts to the front, into the place One had. A firing that remembered
        // the position would delete it and leave One to fire again.
        QCOMPARE(stored(), QStringList({rec("20260314", 8, 0, "Added meanwhile"),
                                        rec("20260314", 10, 0, "Two")}));
    }

    void firedRecordGoneMovesNothing()
    {
        const QString daily = rec("20260314", 10, 0, "Daily", 1);
        create(iniWith({daily}), at(2026, 3, 14, 9, 0));
        scriptPopups(1);
        // Removes the daily record itself while its pop-up is open. Moving on must then find
        // nothing, and must not bring the record back with the next day's date.
        m_whilePopupOpen = [&](QDialog *) { m_form->alarms().store.Delete(0); };
        tick(at(2026, 3, 14, 10, 0));
        QCOMPARE(m_popups.size(), 1);
        QCOMPARE(stored(), QStringList());
    }

    void snooze_data()
    {
        // The alarm fires at due; closed is the clock when the button is pressed, and the snooze
        // counts from that. The snooze column is the whole expected record: flags, date and time,
        // then marks and kind, then the readable part.
        QTest::addColumn<QString>("fired");
        QTest::addColumn<QDateTime>("due");
        QTest::addColumn<QDateTime>("closed");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("snooze");

        // The seconds are dropped: 23:55:40 plus 10 minutes gives 00:05, and as this passes
        // midnight the date goes to the 15th.
        QTest::newRow("11:55 pm + 10: 12:05 am the next day")
            << rec("20260314", 23, 55, "Bed") << at(2026, 3, 14, 23, 55)
            << at(2026, 3, 14, 23, 55, 40) << "btn10"
            << "00202603150005" "0000" "2026/03/15 12:05am  Bed  (Snooze)";
        QTest::newRow("12:50 am + 15: 01:05 am the same day")
            << rec("20260314", 0, 50, "Night") << at(2026, 3, 14, 0, 50)
            << at(2026, 3, 14, 0, 50) << "btn15"
            << "00202603140105" "0000" "2026/03/14 01:05am  Night  (Snooze)";
        QTest::newRow("11:50 am + 15: 12:05 pm")
            << rec("20260314", 11, 50, "Lunch") << at(2026, 3, 14, 11, 50)
            << at(2026, 3, 14, 11, 50, 59) << "btn15"
            << "00202603141205" "1000" "2026/03/14 12:05pm  Lunch  (Snooze)";
        // The fired record is daily, but its snooze has kind 00 and so fires once, while the daily
        // one moves on beside it. In 1000 the first digit is the pm mark, then come the program
        // mark and the kind.
        QTest::newRow("+5 within the hour")
            << rec("20260314", 14, 20, "Tea", 1) << at(2026, 3, 14, 14, 20)
            << at(2026, 3, 14, 14, 20) << "btn5"
            << "00202603141425" "1000" "2026/03/14 02:25pm  Tea  (Snooze)";
        QTest::newRow("+20 from 12:45 pm")
            << rec("20260314", 12, 45, "Call") << at(2026, 3, 14, 12, 45)
            << at(2026, 3, 14, 12, 45) << "btn20"
            << "00202603141305" "1000" "2026/03/14 01:05pm  Call  (Snooze)";
        QTest::newRow("a snooze of a snooze keeps one mark")
            << rec("20260314", 9, 0, "Wake  (Snooze)") << at(2026, 3, 14, 9, 0)
            << at(2026, 3, 14, 9, 0) << "btn5"
            << "00202603140905" "0000" "2026/03/14 09:05am  Wake  (Snooze)";
        // Counted from the alarm's own 23:50 this would give 23:55, already past. Counted from the
        // closing at 00:10 it is 00:15 on the 15th.
        QTest::newRow("pop-up closed after midnight")
            << rec("20260314", 23, 50, "Late show") << at(2026, 3, 14, 23, 50)
            << at(2026, 3, 15, 0, 10) << "btn5"
            << "00202603150015" "0000" "2026/03/15 12:15am  Late show  (Snooze)";
        // With the 38 characters in front of the text the record has 248. The mark and its two
        // spaces are ten more and would make 258, which is too long for a record, so the message
        // is kept and the mark left out.
        const QString longText(210, QLatin1Char('x'));
        QTest::newRow("no room for the mark: the text whole, unmarked")
            << rec("20260314", 9, 0, longText) << at(2026, 3, 14, 9, 0)
            << at(2026, 3, 14, 9, 0) << "btn5"
            << "00202603140905" "0000" "2026/03/14 09:05am  " + longText;
    }
    void snooze()
    {
        QFETCH(QString, fired);
        QFETCH(QDateTime, due);
        QFETCH(QDateTime, closed);
        QFETCH(QString, button);
        QFETCH(QString, snooze);
        create(iniWith({fired}), due.addSecs(-3600));
        scriptPopups(1);
        m_presses = {button};
        m_whilePopupOpen = [&](QDialog *) { m_ts->clock.current = closed; };
        tick(due);
        QCOMPARE(m_popups.size(), 1);
        QCOMPARE(SnoozeMinutes, 0);
        // Checked with contains() and not as an equal list, since a repeating record such as Tea
        // stays in the file beside its snooze.
        const QStringList after = stored();
        QVERIFY2(after.contains(snooze), qPrintable(after.join('\n')));
        QVERIFY(snooze.size() <= MaxAlarmRecordLength);
        // The snooze fires in its own time, once.
        scriptPopups(2);
        // Takes the due moment out of the expected record by offset: year at 2, month 6, day 8,
        // hour 10, minute 12. The digits 00202603150005 give 15 March 2026, 00:05.
        const QDate d(snooze.mid(2, 4).toInt(), snooze.mid(6, 2).toInt(), snooze.mid(8, 2).toInt());
        const QDateTime snoozeAt(d, QTime(snooze.mid(10, 2).toInt(), snooze.mid(12, 2).toInt()));
        // One second early it must stay quiet. The names in m_presses are used up by now, so the
        // second pop-up is closed with OK and leaves no further snooze.
        tick(snoozeAt.addSecs(-1));
        QCOMPARE(m_popups.size(), 1);
        tick(snoozeAt);
        QCOMPARE(m_popups.size(), 2);
        QVERIFY(!stored().contains(snooze));
    }

    void time_data()
    {
        QTest::addColumn<QDateTime>("created");
        QTest::addColumn<QStringList>("records");
        QTest::addColumn<QList<QDateTime>>("ticks");
        QTest::addColumn<QStringList>("popups");
        QTest::addColumn<QStringList>("after");

        // Created at 22:00, before A and B are due, so the load keeps them. Three records are
        // overdue at 7:00 and one fires per tick, the oldest first; the fourth tick finds nothing.
        QTest::newRow("asleep across midnight: two one-time alarms and a daily one")
            << at(2026, 3, 13, 22, 0)
            << QStringList{rec("20260313", 23, 0, "A"), rec("20260313", 23, 30, "B"),
                           rec("20260314", 6, 0, "C", 1)}
            << QList<QDateTime>{at(2026, 3, 14, 7, 0, 0), at(2026, 3, 14, 7, 0, 1),
                                at(2026, 3, 14, 7, 0, 2), at(2026, 3, 14, 7, 0, 3)}
            << QStringList{"Alarm for 11:00 pm -late / \"A\"", "Alarm for 11:30 pm -late / \"B\"",
                           "Alarm for 6:00 am -late / \"C\""}
            << QStringList{rec("20260315", 6, 0, "C", 1)};
        // A daily record missed for days fires once and goes to the next time still ahead. At
        // 12:00 on the 17th that day's 10:00 is past, so it becomes the 18th. The Monday record
        // goes from the 16th to the 23rd.
        QTest::newRow("three days forward: daily and weekly fire once")
            << at(2026, 3, 14, 9, 0)
            << QStringList{rec("20260314", 10, 0, "D", 1), rec("20260316", 8, 0, "Mon", 4)}
            << QList<QDateTime>{at(2026, 3, 17, 12, 0), at(2026, 3, 17, 12, 0, 1),
                                at(2026, 3, 17, 12, 0, 2)}
            << QStringList{"Alarm for 10:00 am -late / \"D\"", "Alarm for 8:00 am -late / \"Mon\""}
            << QStringList{rec("20260318", 10, 0, "D", 1), rec("20260323", 8, 0, "Mon", 4)};
        // Once has kind 00 and fires before D with 01, though the file lists D first. Then the
        // clock returns to 9:05 and reaches 10:00 again; D is dated the 15th by that time and Once
        // is gone, so neither repeats.
        QTest::newRow("an hour back: nothing fires twice")
            << at(2026, 3, 14, 9, 0)
            << QStringList{rec("20260314", 10, 0, "D", 1), rec("20260314", 10, 0, "Once")}
            << QList<QDateTime>{at(2026, 3, 14, 10, 0), at(2026, 3, 14, 10, 0, 1),
                                at(2026, 3, 14, 9, 5), at(2026, 3, 14, 10, 0),
                                at(2026, 3, 14, 10, 1)}
            << QStringList{"Alarm for 10:00 am / \"Once\"", "Alarm for 10:00 am / \"D\""}
            << QStringList{rec("20260315", 10, 0, "D", 1)};
        // 14 March 2026 is a Saturday, so a Monday record dated that day is moved to the 16th
        // without firing, and it must not hold up E behind it.
        QTest::newRow("a hand-edited weekly record off its day, ahead of a due one")
            << at(2026, 3, 14, 7, 0)
            << QStringList{rec("20260314", 8, 0, "Mondays on a Saturday", 4),
                           rec("20260314", 9, 0, "E")}
            << QList<QDateTime>{at(2026, 3, 14, 9, 30), at(2026, 3, 14, 9, 30, 1)}
            << QStringList{"Alarm for 9:00 am -late / \"E\""}
            << QStringList{rec("20260316", 8, 0, "Mondays on a Saturday", 4)};
        QTest::newRow("a weekday record over the weekend")
            << at(2026, 3, 13, 18, 0) << QStringList{rec("20260313", 18, 30, "Go home", 2)}
            << QList<QDateTime>{at(2026, 3, 15, 12, 0)}
            << QStringList{"Alarm for 6:30 pm -late / \"Go home\""}
            << QStringList{rec("20260316", 18, 30, "Go home", 2)};
    }
    void time()
    {
        QFETCH(QDateTime, created);
        QFETCH(QStringList, records);
        QFETCH(QList<QDateTime>, ticks);
        create(iniWith(records, true, false), created);
        scriptPopups(ticks.size());
        for (const QDateTime &t : ticks)
            tick(t);
        QTEST(m_popups, "popups");
        QTEST(stored(), "after");
    }

    // A reload from the window (a change, or another record's firing) keeps a record that
    // came due while the program ran; records already past when loaded still go.
    void reloadKeepsWhatCameDue()
    {
        const QString a = rec("20260313", 23, 0, "Came due");
        const QString w = rec("20260313", 8, 0, "Weekly came due", 8);
        // Loaded at 7:00 on the 13th, when both records are still ahead. This is what later sets
        // them apart from records that were past on entry.
        create(iniWith({a, w}), at(2026, 3, 13, 7, 0));
        m_ts->clock.current = at(2026, 3, 14, 7, 0);
        m_form->alarms().LoadAlarms();
        QCOMPARE(m_form->alarms().store.items(), QStringList({w, a}));
        // A record confirmed for yesterday is past when it enters.
        m_form->alarms().store.Add(rec("20260313", 6, 0, "Set for yesterday"));
        // Saving and loading again has to drop the 6:00 record, which was past when it was added,
        // and keep the other two, although all three lie before the clock's 7:00 on the 14th.
        m_form->alarms().RefreshAlarmList();
        m_form->alarms().SaveAlarms();
        m_form->alarms().LoadAlarms();
        QCOMPARE(m_form->alarms().store.items(), QStringList({w, a}));
        // A new start drops and re-dates as ever.
        create(iniWith({a, w}), at(2026, 3, 14, 7, 0));
        // The same file read by a new window: the one-time record is dropped, and the weekly one
        // goes from Friday the 13th to Friday the 20th.
        QCOMPARE(m_form->alarms().store.items(), QStringList{rec("20260320", 8, 0, "Weekly came due", 8)});
    }

    void unreadableFirstRecordIsSetAside()
    {
        const QString good = rec("20260314", 10, 0, "Good");
        create(iniWith({good}), at(2026, 3, 14, 9, 0));
        // An x takes the place of a month digit, and everything from offset 10 on is copied from
        // the good record. The year 2025 brings the record to the front of the list, ahead of the
        // one that is due.
        const QString bad = QStringLiteral("00" "2025x314") + good.mid(10);
        m_form->alarms().store.Add(bad);
        QCOMPARE(m_form->alarms().store.at(0), bad);
        scriptPopups(1);
        // This tick is spent on moving the bad record behind the good one, and Good fires on the
        // next. The bad one stays in the file and is not deleted.
        tick(at(2026, 3, 14, 10, 0));
        QCOMPARE(m_popups.size(), 0);
        QCOMPARE(stored(), QStringList({good, bad}));
        tick(at(2026, 3, 14, 10, 0, 1));
        QCOMPARE(m_popups.size(), 1);
        QCOMPARE(stored(), QStringList({bad}));
    }

    void earlyReturns_data()
    {
        QTest::addColumn<int>("what");
        QTest::newRow("module off") << 0;
        QTest::newRow("bar closing") << 1;
        QTest::newRow("busy") << 2;
    }
    void earlyReturns()
    {
        QFETCH(int, what);
        const QString r = rec("20260314", 10, 0, "Break");
        create(iniWith({r}), at(2026, 3, 14, 9, 0));
        // Puts a text on the line that a working tick replaces, so the line tells afterwards how
        // far the tick got. With the module off the text stays; in the other two cases the status
        // is refreshed but no alarm is looked at.
        m_form->ShowLastAlarm("before");
        if (what == 0)
            ModuleFlags[modAlarm] = false;
        BarClosing = what == 1;
        AlarmBusy = what == 2;
        m_ts->clock.current = at(2026, 3, 14, 10, 0);
        Hooks.checkAlarms();
        QTest::qWait(20);
        QCOMPARE(status(), what == 0 ? QStringLiteral(" Last: before")
                                     : QStringLiteral(" Last: No alarms yet"));
        QCOMPARE(m_ts->dialogs.asked.size(), 0);
        QCOMPARE(stored(), QStringList{r});
        BarClosing = false;
        AlarmBusy = false;
    }

    void soundTable_data()
    {
        QTest::addColumn<int>("alarmType");
        QTest::addColumn<QString>("sounds");
        QTest::newRow("0") << 0 << "";
        QTest::newRow("1") << 1 << QStringList(10, QStringLiteral("Beep")).join(' ');
        QTest::newRow("2") << 2 << "Asterisk";
        QTest::newRow("3") << 3 << "Exclamation";
        QTest::newRow("4") << 4 << "Hand";
        QTest::newRow("5") << 5 << "Question";
        QTest::newRow("6") << 6 << "Beep";
        QTest::newRow("7") << 7 << "";
        QTest::newRow("-1") << -1 << "";
    }
    void soundTable()
    {
        QFETCH(int, alarmType);
        SoundAlarm(alarmType);
        QTEST(soundsText(m_ts->sound.played), "sounds");
    }

    void popupForm()
    {
        // Collects what the pop-up showed, to be compared after the tick. The checks cannot stand
        // in the script itself, since a failing QVERIFY or QCOMPARE returns without a value and
        // the lambda has to yield an int.
        struct Seen {
            QString caption, label1, label2;
            QSize size;
            bool onTop = false, bold = false, wrap = false, centred = false, okDefault = false;
            int pixels = 0;
            QStringList captions;
            bool okFocused = false;
            QList<int> help;
            int resultAfterEsc = -1;
        } seen;
        m_ts->dialogs.modalScripts.push_back([&](QDialog *d) {
            d->show();
            d->activateWindow();
            seen.caption = d->windowTitle();
            seen.size = d->size();
            seen.onTop = d->windowFlags() & Qt::WindowStaysOnTopHint;
            seen.pixels = d->font().pixelSize();
            auto *label1 = d->findChild<QLabel *>("Label1");
            seen.label1 = label1->text();
            seen.bold = label1->font().bold();
            seen.wrap = label1->wordWrap();
            seen.centred = label1->alignment() & Qt::AlignHCenter;
            seen.label2 = d->findChild<QLabel *>("Label2")->text();
            for (const char *n : {"btn5", "btn10", "btn15", "btn20", "OKBtn"})
                seen.captions.append(d->findChild<QPushButton *>(n)->text());
            auto *ok = d->findChild<QPushButton *>("OKBtn");
            seen.okDefault = ok->isDefault();
            seen.okFocused =
                QTest::qWaitFor([&] { return QApplication::focusWidget() == ok; }, 2000);
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : d,
                            Qt::Key_F1);
            seen.help = m_ts->help.topics;
            // Escape has to close the pop-up just as OK does, with Accepted as the result and no
            // snooze added.
            QTest::keyClick(ok, Qt::Key_Escape);
            seen.resultAfterEsc = d->result();
            return d->result() == QDialog::Accepted ? int(mrOk) : int(mrCancel);
        });
        create(iniWith({rec("20260314", 10, 0, "Break")}, true, false), at(2026, 3, 14, 9, 0));
        tick(at(2026, 3, 14, 10, 0));
        QCOMPARE(m_ts->dialogs.asked.value(0).text, QStringLiteral("AlarmShofrm"));
        QCOMPARE(seen.caption, QStringLiteral("Alarm for 10:00 am"));
        QCOMPARE(seen.label1, QStringLiteral("\"Break\""));
        QCOMPARE(seen.size, QSize(313, 106));
        QVERIFY(seen.onTop);
        QCOMPARE(seen.pixels, 13);
        QVERIFY(seen.bold);
        QVERIFY(seen.wrap);
        QVERIFY(seen.centred);
        QCOMPARE(seen.label2, QStringLiteral("(Snooze?)"));
        QCOMPARE(seen.captions, QStringList({"5", "10", "15", "20", "OK"}));
        QVERIFY(seen.okDefault);
        QVERIFY(seen.okFocused);
        QCOMPARE(seen.help, QList<int>{60});
        QCOMPARE(seen.resultAfterEsc, int(QDialog::Accepted));
        QCOMPARE(SnoozeMinutes, 0);
        QCOMPARE(stored(), QStringList());
    }

    // The bar's own timer goes on while the pop-up waits: the caption clock and the status
    // line move, and no second handling starts.
    void barTimerRunsWhilePopupOpen()
    {
        ModuleCount = 4;
        TrayTool = false;
        create(iniWith({rec("20260314", 10, 0, "One"), rec("20260314", 10, 0, "Two")}, true,
                       false),
               at(2026, 3, 14, 9, 59));
        m_settings->ini()->writeInteger("Settings", "InfoType", 2);
        TMainfrm bar;
        bar.Timer1->start();
        QStringList captions;
        QStringList statuses;
        scriptPopups(2);
        m_whilePopupOpen = [&](QDialog *) {
            captions.append(bar.captionLine()->text());
            m_ts->clock.current = at(2026, 3, 14, 10, 7);
            // Runs the event loop inside the pop-up's script, so Timer1 keeps ticking. Within 2.5
            // seconds the caption has to follow the clock from 10:00 to 10:07, and the status line
            // has to show the alarm that is still open.
            QTest::qWait(2500);
            captions.append(bar.captionLine()->text());
            statuses.append(status());
            bar.Timer1->stop(); // the second record stays for later
        };
        // From here Timer1 brings the firing about. The test does not call tick(), so it also
        // covers the way from the bar's timer to the alarm check.
        m_ts->clock.current = at(2026, 3, 14, 10, 0);
        QTRY_COMPARE_WITH_TIMEOUT(m_popups.size(), 1, 5000);
        QTRY_VERIFY(!AlarmBusy);
        bar.Timer1->stop();
        QCOMPARE(captions.size(), 2);
        QVERIFY2(captions.at(0) != captions.at(1), qPrintable(captions.join(" | ")));
        QCOMPARE(statuses, QStringList{" Last: Alarm for 10:00 am - \"One\""});
        QCOMPARE(m_popups.size(), 1);
    }

    // The real program with a due alarm's pop-up open ends on SIGTERM with exit code 0,
    // the record moved on and the last alarm written.
    void sigtermWhilePopupOpen()
    {
        const QString binary = QStringLiteral(SKVT_BINARY_DIR "/skvt");
        QVERIFY2(QFileInfo(binary).isExecutable(), qPrintable(binary));
        QTemporaryDir home;
        QVERIFY(home.isValid());
        QVERIFY(prepareProgramHome(home.path()));
        // The program runs as a process of its own with the real clock, out of reach of the test
        // services, so the record is dated today.
        const QDate today = QDate::currentDate();
        const QString date8 = today.toString(QStringLiteral("yyyyMMdd"));
        // Daily at midnight: due at once, whatever the hour.
        const QString daily = rec(date8, 0, 0, "Wake up", 1);
        {
            // The block closes the file, and so writes it out in full, before the program starts
            // and reads it.
            QFile ini(home.path() + QStringLiteral("/SKVT.INI"));
            QVERIFY(ini.open(QIODevice::WriteOnly));
            ini.write("[Settings]\nShowSplash=0\nInstalledAlarm=1\n[Alarm]\nShow=1\nSound=0\n"
                      "[Alarms]\n1=" + daily.toUtf8() + "\n");
        }
        QProcess program;
        program.setProcessEnvironment(
            programEnvironmentFor(home.path(), home.path() + QStringLiteral("/run"),
                                  QStringLiteral("qt.qpa.*=false;skvt.alarms.debug=true")));
        program.start(binary, QStringList());
        QVERIFY2(program.waitForStarted(10000), qPrintable(program.errorString()));

        QByteArray log;
        const QDeadlineTimer ready(30000);
        // Ends on the log line, on the program's exit or after 30 seconds. By default
        // waitForReadyRead() watches standard output, so its 100 ms limit is what brings the loop
        // round to reading standard error.
        while (!log.contains("alarm pop-up open") && program.state() == QProcess::Running
               && !ready.hasExpired()) {
            program.waitForReadyRead(100);
            log += program.readAllStandardError();
        }
        QVERIFY2(log.contains("alarm pop-up open"), log.constData());
        QTest::qWait(300); // the pop-up's own loop runs by now

        const bool finished = terminateProgram(program, &log);
        QVERIFY2(finished, "the program did not end after the signal");
        // NormalExit rules out an end by the signal itself: the program has to catch SIGTERM and
        // leave in the ordinary way with code 0.
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);

        const IniFile written(home.path() + QStringLiteral("/SKVT.INI"));
        const QString moved = written.readString(QStringLiteral("Alarms"), QStringLiteral("1"), QString());
        // The flags stay 00, the date is tomorrow's, and the eight digits from offset 10 keep
        // hour, minute, marks and kind. The readable date at 18 to 27 changes too, so the next
        // comparison starts again at 28.
        QCOMPARE(moved.left(18), QStringLiteral("00") + today.addDays(1).toString("yyyyMMdd")
                                     + daily.mid(10, 8));
        QCOMPARE(moved.mid(28), daily.mid(28));
        QVERIFY(written.readString(QStringLiteral("Alarms"), QStringLiteral("2"), QString()).isEmpty());
        QCOMPARE(written.readString(AlarmSection, QStringLiteral("LastAlarm2"), QString()),
                 QStringLiteral("\"Wake up\""));
        // Not compared whole, since the date in front and a possible -late behind depend on when
        // the test runs.
        QVERIFY(written.readString(AlarmSection, QStringLiteral("LastAlarm"), QString())
                    .contains(QStringLiteral(" Alarm for 12:00 am")));
    }
};

QTEST_MAIN(TestAlarmFire)
#include "tst_alarmfire.moc"
