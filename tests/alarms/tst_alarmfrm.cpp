// The alarm window: creation and first run, the state update and day panel, New,
// Properties and Delete through the scripted dialogs, options, font, rows and clicks.

#include "alarms/alarmdofrm.h"
#include "alarms/alarmfrm.h"
#include "alarms/alarmvalues.h"
#include "platform/dateformat.h"
#include "platform/screencursor.h"
#include "platform/testing/testservices.h"
#include "common/globals.h"
#include "common/modulefonts.h"
#include "testsettings.h"
#include "namedchild.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

namespace {

// Puts the window past its first run. A file without InstalledAlarm makes it load the three sample
// alarms, which firstRunShowsSamples checks, so the other tests start their file with this text
// and append their own sections to it.
const QByteArray Installed = "[Settings]\nInstalledAlarm=1\n";

// Builds one record as the Alarms section stores it: disabled digit, a fixed 0, the date, 24-hour
// time, pm digit, program digit, two-digit kind, then the text shown in the row. For example
// rec("20260317", 9, 0, "a") gives 00 20260317 0900 0 0 00 without the spaces, followed by
// "2026/03/17 09:00am  a". The separator affects only the shown date, so it has to match the
// locale under test.
QString rec(const QString &date8, int hour, int minute, const QString &text, int kind = 0,
            bool program = false, bool disabled = false, char sep = '/')
{
    const auto two = [](int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); };
    // Midnight and noon both show as 12: hour 0 gives 12am, hour 12 gives 12pm and hour 13 gives
    // 01pm.
    const int h12 = hour % 12 == 0 ? 12 : hour % 12;
    return QString(disabled ? "1" : "0") + "0" + date8 + two(hour) + two(minute)
        + (hour >= 12 ? "1" : "0") + (program ? "1" : "0") + two(kind) + date8.left(4)
        + QLatin1Char(sep) + date8.mid(4, 2) + QLatin1Char(sep) + date8.mid(6) + " " + two(h12)
        + ":" + two(minute) + (hour >= 12 ? "pm" : "am") + "  " + text;
}

// Message boxes during which something else runs first, as the tick does while a
// confirmation is open.
class BusyDialogs : public FakeDialogs {
public:
    // Run on each message box, so a test that needs it once must open only one box. Left empty,
    // the class behaves as its base does.
    std::function<void()> meanwhile;
    int messageDlg(const QString &text, MsgType type, unsigned buttons, int helpTopic) override
    {
        // Runs before the base class supplies the answer, so the caller gets its confirmation only
        // after the store has already changed.
        if (meanwhile)
            meanwhile();
        return FakeDialogs::messageDlg(text, type, buttons, helpTopic);
    }
};

// Numbers the keys from 1 without gaps, the same order in which stored() reads them back.
QByteArray alarmsSection(const QStringList &records)
{
    QByteArray s = "[Alarms]\n";
    for (int i = 0; i < records.size(); ++i)
        s += QByteArray::number(i + 1) + '=' + records.at(i).toUtf8() + '\n';
    return s;
}

} // namespace

// Each test function, and each data row of one, runs between init and cleanup with fresh fake
// services. A test builds the window with create from the text of a settings file, drives it
// through its public handlers or real events, then compares the rows shown, the records in the
// file and what the fake dialogs were asked. Dialog scripts and answers must be queued before the
// call that opens the dialog, because that call returns only when the dialog is finished.
class TestAlarmfrm : public QObject {
    Q_OBJECT

    std::unique_ptr<TestServices> m_ts;
    std::unique_ptr<TestSettings> m_settings;
    // Declared after the services and settings, so that it would also be destroyed before them if
    // cleanup had not run.
    std::unique_ptr<TAlarmfrm> m_form;
    // Counted by the startTick hook that init installs; no real timer is started through that
    // hook.
    int m_ticksStarted = 0;

    // Replaces the window and its settings file. The settings must exist before the window is
    // built, since construction already reads the place, options and alarms from them.
    TAlarmfrm *create(const QByteArray &file)
    {
        // The old window has to go first. A plain assignment would build the new one while the old
        // still existed, and destroying a window clears the globals Alarmfrm and ModuleWindows, as
        // creation checks.
        m_form.reset();
        m_settings = std::make_unique<TestSettings>(file);
        m_form = std::make_unique<TAlarmfrm>();
        return m_form.get();
    }
    template <typename T>
    T *child(const char *name) const
    {
        return namedChild<T>(m_form.get(), name);
    }
    TSListBox *list() const { return child<TSListBox>("ListBox2"); }
    // The text as the list shows it, which differs from the stored record: the leading digits are
    // missing and a repeat note such as [Weekdays] may follow.
    QStringList rows() const
    {
        QStringList r;
        for (int i = 0; i < list()->count(); ++i)
            r.append(list()->item(i)->text());
        return r;
    }
    // Reads the records from the settings file, not from the window's memory, so a comparison with
    // it also proves that the change was saved.
    QStringList stored()
    {
        QStringList v;
        for (int k = 1;; ++k) {
            const QString s = m_settings->ini()->readString("Alarms", QString::number(k), "");
            // The first missing or empty key ends the list. Records behind a gap in the numbering
            // would not be seen.
            if (s.isEmpty())
                return v;
            v.append(s);
        }
    }
    // Delivers a mouse move without buttons straight to the widget. The handler has run when this
    // returns, and the result does not depend on where the real pointer is.
    static void hover(QWidget *w, const QPoint &p)
    {
        QMouseEvent move(QEvent::MouseMove, QPointF(p), w->mapToGlobal(QPointF(p)), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(w, &move);
    }
    // The properties dialog's script: checks nothing, sets the message, confirms.
    void scriptMessage(const QString &message)
    {
        // The message is captured by value because the script runs later, when the window opens
        // the dialog and scriptMessage has long returned.
        m_ts->dialogs.modalScripts.push_back([message](QDialog *d) {
            d->show();
            d->findChild<QComboBox *>("ComboBox1")->setEditText(message);
            d->findChild<QPushButton *>("OKBtn")->click();
            return d->result();
        });
    }

private Q_SLOTS:
    void init()
    {
        // The clock stands still at this moment, so the expected dates and weekdays in the tests
        // can be fixed text.
        m_ts = std::make_unique<TestServices>(); // Saturday 14 March 2026, 09:26
        // Set anew for each test, because stateUpdate changes the date separator and the locale is
        // shared by the whole process.
        setDateTimeLocale(DateTimeLocale());
        m_ticksStarted = 0;
        // Must be in place before create, as the window asks for the tick while it is being built.
        Hooks.startTick = [this] { ++m_ticksStarted; };
        ModuleFlags = {true, true, true, true};
    }
    void cleanup()
    {
        // The window goes before the settings and services it works with.
        m_form.reset();
        m_settings.reset();
        m_ts.reset();
        // The hook's lambda holds a pointer to this test object, so it is not left behind for
        // later code to call.
        Hooks.startTick = nullptr;
    }
    void cleanupTestCase() { resetDateTimeLocale(); }

    // With an empty file the window supplies its samples, disabled and moved to the next day they
    // apply. Today is Saturday 14 March, so the weekday alarms land on Monday the 16th.
    void firstRunShowsSamples()
    {
        create(QByteArray());
        QCOMPARE(m_form->windowTitle(), QStringLiteral("Vantoro Alarm"));
        QCOMPARE(rows(), QStringList({"2026/03/16 10:00am  Break time!  [Weekdays]",
                                      "2026/03/16 11:30am  Lunch!  [Weekdays]",
                                      "2026/03/16 05:00pm  Let's get outta here!  [Weekdays]"}));
        for (int i = 0; i < 3; ++i)
            QCOMPARE(list()->item(i)->data(Qt::UserRole).toInt(), int(AlarmPicture::DisabledAlarm));
        QCOMPARE(m_settings->ini()->readString("Settings", "InstalledAlarm", ""), QStringLiteral("1"));
        // Re-dated in the file as well.
        QCOMPARE(stored().constFirst(),
                 QStringLiteral("1020260316100000022026/03/16 10:00am  Break time!"));
        // Rebuilt last at creation, the list has no selection until it is shown.
        QCOMPARE(list()->currentRow(), -1);
        m_form->show();
        QCOMPARE(list()->currentRow(), 0);
        QCOMPARE(child<QLabel>("Panel2")->text(), QStringLiteral("(Mon)"));
    }

    // Building the window registers it in the globals, starts the tick once and installs the
    // checkAlarms hook, all without showing it. Destroying it must undo the registrations, or
    // other code would call into a window that is gone.
    void creation()
    {
        create(Installed);
        QCOMPARE(Alarmfrm, m_form.get());
        QCOMPARE(ModuleWindows[modAlarm], static_cast<QWidget *>(m_form.get()));
        QCOMPARE(m_ticksStarted, 1);
        QVERIFY(Hooks.checkAlarms);
        QVERIFY(!m_form->isVisible());
        QVERIFY(rows().isEmpty());
        QCOMPARE(list()->currentRow(), -1);
        // Defaults of the place.
        QCOMPARE(m_form->pos(), QPoint(50, 50));
        QCOMPARE(m_form->size(), QSize(300, 200));
        m_form.reset();
        QCOMPARE(Alarmfrm, nullptr);
        QCOMPARE(ModuleWindows[modAlarm], nullptr);
        QVERIFY(!Hooks.checkAlarms);
    }

    void showOnStartupShowsAtCreation()
    {
        // Position holds left, top, width and height, separated by spaces.
        create(Installed + "[Alarm]\nShowOnStartup=1\nPosition=120 80 320 240\n");
        QVERIFY(m_form->isVisible());
        QCOMPARE(m_form->pos(), QPoint(120, 80));
        QCOMPARE(m_form->size(), QSize(320, 240));
    }

    // Closing only hides the window: the object stays alive and its place is written at that
    // moment, with the moved corner and the unchanged default size of 300 by 200.
    void closeHidesAndSavesPosition()
    {
        create(Installed);
        m_form->show();
        m_form->move(70, 90);
        m_form->Close1Click();
        QVERIFY(!m_form->isVisible());
        QCOMPARE(m_settings->ini()->readString("Alarm", "Position", ""),
                 QStringLiteral("70 90 300 200"));
    }

    void alarmValues_data()
    {
        QTest::addColumn<QByteArray>("alarm");
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("showEnabled");
        QTest::addColumn<bool>("soundEnabled");
        QTest::newRow("defaults") << QByteArray() << 1 << true << true;
        // A type above the range is pulled down to 6, while a negative one is kept as it is.
        QTest::newRow("type 9 is 6") << QByteArray("AlarmType=9\n") << 6 << true << true;
        QTest::newRow("type -1 stays") << QByteArray("AlarmType=-1\n") << -1 << true << true;
        // Each of the two menu items is enabled only while the other option is on. With sound off,
        // Show cannot be switched off as well, but Sound can still be switched on again.
        QTest::newRow("show on, sound off") << QByteArray("Sound=0\n") << 1 << false << true;
        QTest::newRow("both off") << QByteArray("Sound=0\nShow=0\n") << 1 << false << false;
    }
    void alarmValues()
    {
        QFETCH(QByteArray, alarm);
        QFETCH(int, type);
        QFETCH(bool, showEnabled);
        QFETCH(bool, soundEnabled);
        create(Installed + "[Alarm]\n" + alarm);
        QCOMPARE(AlarmSettings.AlarmType, type);
        // Opening the Options menu is what refreshes the enabled state, so it is called before the
        // items are examined.
        m_form->Options1Click();
        QCOMPARE(child<QAction>("ShowAlarms1")->isEnabled(), showEnabled);
        QCOMPARE(child<QAction>("SoundAlarms1")->isEnabled(), soundEnabled);
    }

    // Each menu item writes its option as soon as it is triggered; the file is read back with the
    // window still open. The check marks are examined after Options1Click, which brings the menu
    // in line with the settings.
    void optionsWriteAtOnce()
    {
        create(Installed);
        child<QAction>("ShowOnStartup1")->trigger();
        child<QAction>("SoundAlarms1")->trigger();
        QCOMPARE(m_settings->ini()->readString("Alarm", "ShowOnStartup", ""), QStringLiteral("1"));
        QCOMPARE(m_settings->ini()->readString("Alarm", "Sound", ""), QStringLiteral("0"));
        m_form->Options1Click();
        QVERIFY(child<QAction>("ShowOnStartup1")->isChecked());
        QVERIFY(!child<QAction>("SoundAlarms1")->isChecked());
        QVERIFY(!child<QAction>("ShowAlarms1")->isEnabled());
        child<QAction>("ShowAlarms1")->setEnabled(true);
        child<QAction>("SoundAlarms1")->trigger();
        QCOMPARE(m_settings->ini()->readString("Alarm", "Sound", ""), QStringLiteral("1"));
    }

    void stateUpdate_data()
    {
        QTest::addColumn<char>("sep");
        QTest::newRow("slash") << '/';
        QTest::newRow("dot") << '.';
    }
    // The day panel must find the weekday with either date separator, so the locale and the
    // records are both built with the one under test. 17 March 2026 is a Tuesday and the 18th a
    // Wednesday.
    void stateUpdate()
    {
        QFETCH(char, sep);
        DateTimeLocale l;
        l.dateSeparator = QLatin1Char(sep);
        setDateTimeLocale(l);
        create(Installed + alarmsSection({rec("20260317", 9, 0, "a", 0, false, false, sep),
                                          rec("20260318", 9, 0, "b", 0, false, false, sep)}));
        m_form->show();
        QCOMPARE(list()->currentRow(), 0);
        QVERIFY(child<QToolButton>("sbEdit")->isEnabled());
        QVERIFY(child<QToolButton>("sbDelete")->isEnabled());
        QVERIFY(child<QAction>("Edit1")->isEnabled());
        QCOMPARE(child<QLabel>("Panel2")->text(), QStringLiteral("(Tue)"));
        list()->setItemIndex(1);
        m_form->Alarm1Click();
        QCOMPARE(child<QLabel>("Panel2")->text(), QStringLiteral("(Wed)"));
        list()->setItemIndex(-1);
        m_form->Alarm1Click();
        QVERIFY(!child<QToolButton>("sbEdit")->isEnabled());
        QVERIFY(!child<QAction>("Edit1")->isEnabled());
        QVERIFY(!child<QToolButton>("sbDelete")->isEnabled());
        // Unlike Edit1, this menu item stays enabled without a selection. Delete1Click therefore
        // has to cope with having no row, which nothingSelectedDoesNothing checks.
        QVERIFY(child<QAction>("Delete1")->isEnabled());
        QCOMPARE(child<QLabel>("Panel2")->text(), QString());
    }

    void showSelectsFirstRow()
    {
        create(Installed + alarmsSection({rec("20260317", 9, 0, "a"), rec("20260318", 9, 0, "b")}));
        // Chosen while the window is still hidden, to show that the first display replaces an
        // earlier selection.
        list()->setItemIndex(1);
        m_form->show();
        QCOMPARE(list()->currentRow(), 0);
    }

    void newAddsRecord_data()
    {
        QTest::addColumn<QTime>("now");
        QTest::addColumn<QString>("shownTime");
        QTest::addColumn<QString>("row");
        QTest::newRow("12:30") << QTime(12, 30) << "12:30 PM" << "2026/03/14 12:30pm  Tea";
        // Half past midnight is the case where hour 0 has to appear as 12 in both the dialog and
        // the row.
        QTest::newRow("00:30") << QTime(0, 30) << "12:30 AM" << "2026/03/14 12:30am  Tea";
    }
    void newAddsRecord()
    {
        QFETCH(QTime, now);
        QFETCH(QString, shownTime);
        QFETCH(QString, row);
        m_ts->clock.current = QDateTime(QDate(2026, 3, 14), now);
        create(Installed + alarmsSection({rec("20260320", 9, 0, "later")}));
        QString seen;
        // Capturing a local by reference is fine here because the script runs inside Add1Click,
        // before this function returns. The time is read before anything is edited, so it is the
        // dialog's own proposal taken from the clock.
        m_ts->dialogs.modalScripts.push_back([&seen](QDialog *d) {
            d->show();
            seen = d->findChild<QLineEdit *>("mHour")->text() + ':'
                + d->findChild<QLineEdit *>("mMinute")->text() + ' '
                + d->findChild<QLineEdit *>("mAMPM")->text();
            d->findChild<QComboBox *>("ComboBox1")->setEditText("Tea");
            d->findChild<QPushButton *>("OKBtn")->click();
            return d->result();
        });
        m_form->Add1Click();
        QCOMPARE(seen, shownTime);
        // The new record is sorted by date ahead of the one of 20 March, so it becomes row 0, and
        // the selection follows it there.
        QCOMPARE(rows(), QStringList({row, "2026/03/20 09:00am  later"}));
        QCOMPARE(stored().size(), 2);
        QCOMPARE(list()->currentRow(), 0);
        QCOMPARE(screenCursor(), ScreenCursor::Default);
    }

    void cancelLeavesStoreAndFile()
    {
        create(Installed + alarmsSection({rec("20260320", 9, 0, "one"), rec("20260321", 9, 0, "two")}));
        // The file's whole contents, so that a change to any section would show, not just one to
        // the alarms.
        const QByteArray before = m_settings->contents();
        const QStringList rowsBefore = rows();
        m_ts->dialogs.modalScripts.push_back([](QDialog *d) {
            d->show();
            d->findChild<QComboBox *>("ComboBox1")->setEditText("changed");
            d->findChild<QPushButton *>("CancelBtn")->click();
            return d->result();
        });
        list()->setItemIndex(1);
        m_form->Edit1Click();
        m_form->Add1Click(); // no script: closed with Cancel
        QCOMPARE(rows(), rowsBefore);
        // Only the dialog's own position may have been written.
        m_settings->ini()->eraseSection("AlarmDo");
        QCOMPARE(m_settings->contents(), before);
        QCOMPARE(screenCursor(), ScreenCursor::Default);
    }

    void propertiesReplacesRecord()
    {
        create(Installed + alarmsSection({rec("20260320", 9, 0, "one"), rec("20260321", 9, 0, "two")}));
        list()->setItemIndex(1);
        scriptMessage("second");
        m_form->Edit1Click();
        QCOMPARE(rows(), QStringList({"2026/03/20 09:00am  one", "2026/03/21 09:00am  second"}));
        // Only the message was changed in the dialog; date, time and kind must come through the
        // edit as they were.
        QCOMPARE(stored().constLast(), rec("20260321", 9, 0, "second"));
        QCOMPARE(list()->currentRow(), 1);
    }

    // The tick may change the store while the dialog is open; Properties then finds its
    // record again by its text.
    void propertiesAfterStoreChanged()
    {
        create(Installed + alarmsSection({rec("20260314", 9, 0, "due now"), rec("20260321", 9, 0, "chosen")}));
        list()->setItemIndex(1);
        m_ts->dialogs.modalScripts.push_back([this](QDialog *d) {
            // Meanwhile the first record fires and is deleted.
            AlarmSchedule &s = m_form->alarms();
            // The chosen record moves from row 1 to row 0. An index remembered from before the
            // dialog would now point past the end of the store.
            s.DeleteFirstAlarm();
            s.RefreshAlarmList();
            s.SaveAlarms();
            s.LoadAlarms();
            d->show();
            d->findChild<QComboBox *>("ComboBox1")->setEditText("edited");
            d->findChild<QPushButton *>("OKBtn")->click();
            return d->result();
        });
        m_form->Edit1Click();
        QCOMPARE(stored(), QStringList({rec("20260321", 9, 0, "edited")}));
    }

    // Here the search by text must fail: rescheduling changes the date in the record from the 14th
    // to the 15th. The edit is then dropped although OK was pressed, and neither record is
    // overwritten.
    void propertiesOfRecordGone()
    {
        create(Installed + alarmsSection({rec("20260314", 9, 0, "daily", 1), rec("20260321", 9, 0, "other")}));
        list()->setItemIndex(0);
        m_ts->dialogs.modalScripts.push_back([this](QDialog *d) {
            // Meanwhile the chosen record fires and moves to tomorrow.
            AlarmSchedule &s = m_form->alarms();
            s.RescheduleFirstAlarm(s.store.at(0), 1);
            s.RefreshAlarmList();
            s.SaveAlarms();
            s.LoadAlarms();
            d->show();
            d->findChild<QComboBox *>("ComboBox1")->setEditText("edited");
            d->findChild<QPushButton *>("OKBtn")->click();
            return d->result();
        });
        m_form->Edit1Click();
        QCOMPARE(stored(), QStringList({rec("20260315", 9, 0, "daily", 1), rec("20260321", 9, 0, "other")}));
    }

    void deleteAsksFirst()
    {
        create(Installed + alarmsSection({rec("20260320", 9, 0, "one")}));
        m_ts->dialogs.messageAnswers.push_back(mrCancel);
        list()->setItemIndex(0);
        m_form->Delete1Click();
        QCOMPARE(rows().size(), 1);
        QCOMPARE(m_ts->dialogs.asked.size(), 1);
        const AskedDialog &asked = m_ts->dialogs.asked.constLast();
        QCOMPARE(asked.text, QStringLiteral("Delete this item?"));
        QCOMPARE(asked.type, MsgType::Confirmation);
        QCOMPARE(asked.buttons, unsigned(mbOK | mbCancel));
    }

    void deleteSelects_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("selectedAfter");
        QTest::newRow("first of three") << 3 << 0 << 0;
        QTest::newRow("middle of three") << 3 << 1 << 1;
        // The selection keeps its index, so it passes to the row that moves up. Deleting the last
        // row leaves none there, and the selection goes one up, from 2 to 1.
        QTest::newRow("last of three") << 3 << 2 << 1;
        QTest::newRow("the only row") << 1 << 0 << -1;
    }
    void deleteSelects()
    {
        QFETCH(int, count);
        QFETCH(int, row);
        QFETCH(int, selectedAfter);
        QStringList records;
        for (int i = 0; i < count; ++i)
            records.append(rec(QStringLiteral("2026032%1").arg(i), 9, 0, QStringLiteral("r%1").arg(i)));
        create(Installed + alarmsSection(records));
        list()->setItemIndex(row);
        // No answer is queued for the confirmation; the fake's default lets the deletion go ahead.
        m_form->Delete1Click();
        records.removeAt(row);
        QCOMPARE(stored(), records);
        QCOMPARE(list()->currentRow(), selectedAfter);
        QCOMPARE(child<QToolButton>("sbEdit")->isEnabled(), selectedAfter >= 0);
    }

    // The tick may change the store while the confirmation is open; Delete then removes
    // the record chosen, found again by its text, or nothing when it is gone.
    void deleteAfterStoreChanged_data()
    {
        QTest::addColumn<bool>("chosenFires");
        QTest::addColumn<QStringList>("after");
        // Row 1 chosen; the first record fires and is deleted.
        QTest::newRow("another record fires")
            << false << QStringList({rec("20260321", 9, 0, "third")});
        // Row 0 chosen; it fires and moves to tomorrow.
        QTest::newRow("the chosen record fires and moves on")
            << true << QStringList({rec("20260315", 9, 0, "due now", 1), rec("20260320", 9, 0, "second"),
                                    rec("20260321", 9, 0, "third")});
    }
    void deleteAfterStoreChanged()
    {
        QFETCH(bool, chosenFires);
        QFETCH(QStringList, after);
        create(Installed + alarmsSection({rec("20260314", 9, 0, "due now", chosenFires ? 1 : 0),
                                          rec("20260320", 9, 0, "second"),
                                          rec("20260321", 9, 0, "third")}));
        BusyDialogs dialogs;
        // Stands in for the fake that init installed, for this one deletion.
        services().dialogs = &dialogs;
        dialogs.meanwhile = [this, chosenFires] {
            AlarmSchedule &s = m_form->alarms();
            if (chosenFires)
                s.RescheduleFirstAlarm(s.store.at(0), 1);
            else
                s.DeleteFirstAlarm();
            s.RefreshAlarmList();
            s.SaveAlarms();
            s.LoadAlarms();
        };
        list()->setItemIndex(chosenFires ? 0 : 1);
        m_form->Delete1Click();
        // Restored before the first comparison, since a failing QCOMPARE returns at once and would
        // leave the services pointing at a local object that no longer exists.
        services().dialogs = &m_ts->dialogs;
        QCOMPARE(dialogs.asked.size(), 1);
        QCOMPARE(stored(), after);
    }

    void nothingSelectedDoesNothing()
    {
        create(Installed + alarmsSection({rec("20260320", 9, 0, "one")}));
        list()->setItemIndex(-1);
        m_form->Delete1Click();
        m_form->Edit1Click();
        // The handlers give up before any dialog opens, so the user is not asked about an item
        // that does not exist.
        QVERIFY(m_ts->dialogs.asked.isEmpty());
        QCOMPARE(rows().size(), 1);
    }

    void rowPictures_data()
    {
        QTest::addColumn<QString>("record");
        QTest::addColumn<int>("picture");
        QTest::newRow("alarm") << rec("20260320", 9, 0, "a") << int(AlarmPicture::Alarm);
        QTest::newRow("disabled alarm") << rec("20260320", 9, 0, "a", 0, false, true) << int(AlarmPicture::DisabledAlarm);
        QTest::newRow("program") << rec("20260320", 9, 0, "ls", 0, true) << int(AlarmPicture::Program);
        QTest::newRow("disabled program") << rec("20260320", 9, 0, "ls", 0, true, true) << int(AlarmPicture::DisabledProgram);
    }
    void rowPictures()
    {
        QFETCH(QString, record);
        QFETCH(int, picture);
        create(Installed + alarmsSection({record}));
        // The row keeps its picture number in the item's user data; RowPicture turns that number
        // into the pixmap.
        QCOMPARE(list()->item(0)->data(Qt::UserRole).toInt(), picture);
        const QPixmap p = m_form->RowPicture(AlarmPicture(picture));
        QVERIFY(!p.isNull());
        QCOMPARE(p.size(), QSize(20, 20));
        QCOMPARE(list()->visualItemRect(list()->item(0)).height(), 24);
    }

    void textOffset_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("dy");
        // From 8 to 14 points the offset is 14 minus the size, so smaller text sits lower in the
        // row of fixed height. Size 7 lies outside that range and gets 0, not 7.
        QTest::newRow("8") << 8 << 6;
        QTest::newRow("9") << 9 << 5;
        QTest::newRow("10") << 10 << 4;
        QTest::newRow("11") << 11 << 3;
        QTest::newRow("12") << 12 << 2;
        QTest::newRow("13") << 13 << 1;
        QTest::newRow("14") << 14 << 0;
        QTest::newRow("7") << 7 << 0;
    }
    void textOffset()
    {
        QFETCH(int, size);
        QFETCH(int, dy);
        create(Installed + "[Alarm]\nFontName=MS Sans Serif\nFontSize=" + QByteArray::number(size) + "\n");
        QCOMPARE(list()->font().pointSize(), size);
        // The rectangle is that of the third row, at 2 times 24 pixels. With size 10 the text
        // starts at 26, 52.
        QCOMPARE(m_form->RowTextOrigin(QRect(0, 48, 300, 24)), QPoint(26, 48 + dy));
    }

    // The dialog is limited to 8 to 14 points, the same sizes for which textOffset expects a
    // computed offset. The answer is applied to the list and saved without closing the window.
    void setFontDialog()
    {
        create(Installed);
        QFont chosen = list()->font();
        chosen.setPointSize(12);
        m_ts->dialogs.fontAnswers.push_back(chosen);
        m_form->SetFont();
        QCOMPARE(m_ts->dialogs.asked.size(), 1);
        const AskedDialog &asked = m_ts->dialogs.asked.constLast();
        QCOMPARE(asked.kind, QStringLiteral("font"));
        QCOMPARE(asked.font.minSize, 8);
        QCOMPARE(asked.font.maxSize, 14);
        QVERIFY(!asked.font.fixedPitchOnly);
        QCOMPARE(list()->font().pointSize(), 12);
        QCOMPARE(m_settings->ini()->readString("Alarm", "FontSize", ""), QStringLiteral("12"));
    }

    void helpTopic()
    {
        create(Installed);
        child<QAction>("Help1")->trigger();
        QCOMPARE(m_ts->help.topics, QList<int>({60}));
    }

    // The File menu's shortcuts take their keys before the focused list does.
    void shortcutsReachTheirItems_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("item");
        QTest::newRow("Ins") << int(Qt::Key_Insert) << 0 << "Add1";
        QTest::newRow("Del") << int(Qt::Key_Delete) << 0 << "Delete1";
        QTest::newRow("Alt+Enter") << int(Qt::Key_Return) << int(Qt::AltModifier) << "Edit1";
        // The keypad's Enter has its own key code and modifier, so it needs a shortcut of its own
        // beside Alt+Return.
        QTest::newRow("Alt+Enter, keypad") << int(Qt::Key_Enter) << int(Qt::AltModifier | Qt::KeypadModifier) << "Edit1";
        QTest::newRow("F1") << int(Qt::Key_F1) << 0 << "Help1";
    }
    void shortcutsReachTheirItems()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, item);
        create(Installed + alarmsSection({rec("20260320", 9, 0, "one")}));
        m_form->show();
        m_form->activateWindow();
        // Shortcuts and keyboard focus work only in the active window, and activation may arrive
        // later than the request for it.
        QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
        list()->setFocus();
        QVERIFY(list()->hasFocus());
        QCOMPARE(list()->currentRow(), 0);
        QAction *a = child<QAction>(item.toLatin1().constData());
        QSignalSpy triggered(a, &QAction::triggered);
        // Needed for Del, whose confirmation would otherwise go on to delete the record. The other
        // keys leave it unused.
        m_ts->dialogs.messageAnswers.push_back(mrCancel);
        QTest::keyClick(list(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        // Exactly one: a key taken by the list would give 0, and so would a shortcut that two
        // items share, as Qt then reports it as ambiguous.
        QCOMPARE(triggered.count(), 1);
    }

    void lastAlarmPanel()
    {
        create(Installed);
        m_form->ShowLastAlarm(QStringLiteral("No alarms yet"));
        QCOMPARE(child<QLabel>("Panel3")->text(), QStringLiteral(" Last: No alarms yet"));
    }

    // Only a click on the picture column opens the properties.
    void pictureClick_data()
    {
        QTest::addColumn<int>("x");
        QTest::addColumn<bool>("opens");
        QTest::newRow("x 1") << 1 << false;
        // The column covers x 2 to 21, which is 20 pixels, the width of the row picture. The
        // neighbours on both sides are tested as misses.
        QTest::newRow("x 2") << 2 << true;
        QTest::newRow("x 21") << 21 << true;
        QTest::newRow("x 22") << 22 << false;
    }
    void pictureClick()
    {
        QFETCH(int, x);
        QFETCH(bool, opens);
        create(Installed + alarmsSection({rec("20260320", 9, 0, "one"), rec("20260321", 9, 0, "two")}));
        m_form->show();
        QWidget *viewport = list()->viewport();
        const QPoint p(x, list()->visualItemRect(list()->item(1)).center().y());
        // The window tracks the picture column from mouse moves in OverPicture, so the pointer has
        // to arrive before it clicks.
        hover(viewport, p);
        QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, p);
        QCOMPARE(list()->currentRow(), 1);
        // No script is queued, so the properties dialog closes as cancelled, but the fake still
        // records that it was opened.
        QCOMPARE(m_ts->dialogs.asked.size(), opens ? 1 : 0);
    }

    // A selection change by keyboard must not count as a click on the picture, even with the
    // pointer resting there. The key press clears OverPicture, so moving down to row 1 opens
    // nothing.
    void keysAfterHoverDoNotOpen()
    {
        create(Installed + alarmsSection({rec("20260320", 9, 0, "one"), rec("20260321", 9, 0, "two")}));
        m_form->show();
        QWidget *viewport = list()->viewport();
        hover(viewport, QPoint(10, list()->visualItemRect(list()->item(0)).center().y()));
        QVERIFY(m_form->OverPicture);
        QCOMPARE(m_form->HotRow, 0);
        list()->setFocus();
        QTest::keyClick(list(), Qt::Key_Down);
        QVERIFY(!m_form->OverPicture);
        QCOMPARE(list()->currentRow(), 1);
        QVERIFY(m_ts->dialogs.asked.isEmpty());
    }

    void popupSelectsHotRow()
    {
        create(Installed + alarmsSection({rec("20260320", 9, 0, "one"), rec("20260321", 9, 0, "two")}));
        m_form->show();
        QCOMPARE(m_form->HotRow, 0);
        QWidget *viewport = list()->viewport();
        hover(viewport, list()->visualItemRect(list()->item(1)).center());
        m_form->PopupMenu1Popup();
        QCOMPARE(list()->currentRow(), 1);
        // Two rows of 24 pixels end well above the bottom of the list, so this point lies on no
        // row.
        hover(viewport, QPoint(30, viewport->height() - 2));
        QCOMPARE(m_form->HotRow, -1);
        // A popup over empty space clears the selection and updates the buttons itself; the test
        // makes no call to Alarm1Click here.
        m_form->PopupMenu1Popup();
        QCOMPARE(list()->currentRow(), -1);
        QVERIFY(!child<QToolButton>("sbEdit")->isEnabled());
    }

    void layout()
    {
        create(Installed);
        m_form->show();
        m_form->resize(400, 300);
        // Lets pending resize and layout events run, so the geometry read below is the final one.
        QCoreApplication::processEvents();
        const QWidget *client = child<QWidget>("ClientArea");
        const int W = client->width();
        const int H = client->height();
        QCOMPARE(child<QToolButton>("sbNew")->x(), 4);
        // The positions work out to 4, 34 and 72: Edit overlaps New's step by one pixel, while
        // Delete is set apart by a gap of 7.
        QCOMPARE(child<QToolButton>("sbEdit")->x(), 4 + 31 - 1);
        QCOMPARE(child<QToolButton>("sbDelete")->x(), 34 + 31 + 7);
        QCOMPARE(child<QToolButton>("sbClose")->x(), W - 30 - 4);
        const QWidget *panel = child<QWidget>("Panel1");
        QCOMPARE(panel->geometry(), QRect(4, H - panel->height() - 4, W - 8, panel->height()));
        QCOMPARE(child<QLabel>("Panel3")->width(), panel->width() - 49);
        QCOMPARE(list()->width(), W - 8);
        // QRect::bottom() is the last row of pixels inside, hence the 1 added. The panel starts at
        // H minus its height minus 4, so a gap of 3 pixels remains between list and panel.
        QCOMPARE(list()->geometry().bottom() + 1, H - panel->height() - 7);
    }
};

QTEST_MAIN(TestAlarmfrm)
#include "tst_alarmfrm.moc"
