// The record store and its upkeep against section Alarms, with a fixed today.

#include "alarms/alarmhistory.h"
#include "alarms/alarmstore.h"
#include "alarms/alarmvalues.h"
#include "platform/dateformat.h"
#include "platform/testing/testservices.h"
#include "testsettings.h"

#include "dateseparators.h"

#include <QHash>
#include <QTest>

namespace {

// Records what the upkeep routines ask of the window.
class FakeView : public AlarmListView {
public:
    // Holds the list from the latest setAlarmRows() call only, so a test that puts a row in
    // beforehand can see whether a load replaced it.
    QList<AlarmRow> rows;
    // Every selection is logged in order, so comparing with {0} proves both the row chosen and
    // that it was chosen once.
    QList<int> selections;
    int updates = 0;
    void setAlarmRows(const QList<AlarmRow> &r) override { rows = r; }
    void selectAlarmRow(int row) override { selections.append(row); }
    void alarmStateUpdate() override { ++updates; }
};

// A record with its date in both places; the rest as given.
QString record(const QString &flags, const QString &date8, const QString &time5,
               const QString &kind, const QString &tail)
{
    // The shown date has '/' here whatever separator is in force, so "20260314" gives
    // "2026/03/14". A test that sets another separator can thus tell a record the code rewrote
    // from one it left alone.
    const QString shown = date8.left(4) + '/' + date8.mid(4, 2) + '/' + date8.mid(6);
    // The parts have fixed widths: two flag characters, eight for the date, five for the time,
    // three for the kind, then ten for the shown date. A '1' as first flag means disabled. In the
    // kind the first digit is 1 for a program and the other two give the recurrence, so "110" is a
    // monthly program.
    return flags + date8 + time5 + kind + shown + tail;
}

// Numbers the values from 1 without a gap, because a load stops at the first missing number. An
// empty value in the list would stop it just the same.
QByteArray section(const QStringList &values)
{
    QByteArray s = "[Alarms]\n";
    for (int i = 0; i < values.size(); ++i)
        s += QByteArray::number(i + 1) + '=' + values.at(i).toUtf8() + '\n';
    return s;
}

// Reads the keys one at a time through the ini object instead of through AlarmSchedule, which
// makes it an independent check on both loading and saving.
QStringList storedAlarms(IniFile *ini)
{
    QStringList v;
    for (int k = 1;; ++k) {
        // The default is an empty string, so a missing key and a key without a value look alike
        // and both end the list.
        const QString s = ini->readString(QStringLiteral("Alarms"), QString::number(k), QString());
        if (s.isEmpty())
            return v;
        v.append(s);
    }
}

} // namespace

// Qt Test runs each private slot as a test and calls a slot once for every row its _data partner
// adds. Tests set the clock, the settings and the separators before they call LoadAlarms(), since
// the load takes no arguments and works from what is in force at that moment.
class TestAlarmStore : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs before every test and every data row. Several tests switch the separators to '.' or
    // '-', and that choice would otherwise leak into the next one.
    void init() { useDateSeparators('/', ':'); }
    void cleanupTestCase() { resetDateTimeLocale(); }

    // Past one-time records leave, past recurring ones move to their first day on or
    // after today; everything else of the record is kept.
    void loadRedates_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("dated");
        QTest::addColumn<QString>("today");
        QTest::addColumn<QString>("expected"); // empty: dropped

        // The record is set for 07:45 and the clock stands at noon, so this row shows that only
        // the date decides: an alarm whose minute has passed today still stays.
        QTest::newRow("once, today, time passed") << 0 << "20260314" << "20260314" << "20260314";
        QTest::newRow("once, tomorrow") << 0 << "20260315" << "20260314" << "20260315";
        QTest::newRow("once, yesterday") << 0 << "20260313" << "20260314" << "";
        QTest::newRow("once, last year") << 0 << "20251231" << "20260101" << "";
        QTest::newRow("daily, past") << 1 << "20260301" << "20260314" << "20260314";
        QTest::newRow("daily, future kept") << 1 << "20260320" << "20260314" << "20260320";
        QTest::newRow("weekdays, last Wed, on Fri") << 2 << "20260304" << "20260313" << "20260313";
        // Kind 2 skips the weekend: 14 March 2026 is a Saturday, so the first weekday on or after
        // it is Monday the 16th. On Friday the 13th, in the row before, the record lands on today
        // itself.
        QTest::newRow("weekdays, last Wed, on Sat") << 2 << "20260304" << "20260314" << "20260316";
        QTest::newRow("weekdays, last Wed, on Sun") << 2 << "20260304" << "20260315" << "20260316";
        QTest::newRow("Mondays, past, on a Monday") << 4 << "20260302" << "20260316" << "20260316";
        QTest::newRow("Mondays, past, on a Saturday") << 4 << "20260302" << "20260314" << "20260316";
        QTest::newRow("Saturdays, past, on a Saturday") << 9 << "20260307" << "20260314" << "20260314";
        // Kinds 3 to 9 stand for Sunday to Saturday. From Sunday 20 December the weekly steps give
        // the 27th, still before the 31st, and then 3 January of the next year.
        QTest::newRow("Sundays, past, at year end") << 3 << "20261220" << "20261231" << "20270103";
        QTest::newRow("monthly 15th, on the 20th") << 10 << "20260315" << "20260320" << "20260415";
        QTest::newRow("monthly 15th, on a later 15th") << 10 << "20260315" << "20260415" << "20260415";
        QTest::newRow("monthly 15th, months missed") << 10 << "20251015" << "20260310" << "20260315";
        // A day the month doesn't have falls back to the month's last day, here from 31 January to
        // 28 February.
        QTest::newRow("monthly 31st, in February") << 10 << "20260131" << "20260210" << "20260228";
        QTest::newRow("monthly 31st, on 29 Feb 2024") << 10 << "20240131" << "20240229" << "20240229";
        // The day of the month comes from the stored date and not from a shortened step in
        // between. April would give the 30th, which is before 1 May, and May then gives the 31st
        // again rather than the 30th.
        QTest::newRow("monthly 31st, after April's end") << 10 << "20260331" << "20260501" << "20260531";
        QTest::newRow("monthly 15th, across the year") << 10 << "20251115" << "20261220" << "20270115";
        QTest::newRow("yearly 29 Feb, in a common year") << 11 << "20240229" << "20260110" << "20260228";
        // As with months, the 29th isn't lost by passing through common years: 2025 to 2027 have
        // no 29 February, yet 2028 gets it back.
        QTest::newRow("yearly 29 Feb, leap year again") << 11 << "20240229" << "20280105" << "20280229";
        QTest::newRow("yearly, its day today") << 11 << "20250314" << "20260314" << "20260314";
        QTest::newRow("yearly, its day passed") << 11 << "20200601" << "20260602" << "20270601";
    }
    void loadRedates()
    {
        QFETCH(int, kind);
        QFETCH(QString, dated);
        QFETCH(QString, today);
        QFETCH(QString, expected);
        TestServices ts;
        // The clock must be set before the load, which compares each record's date with it.
        ts.clock.current = QDateTime(QDate(today.left(4).toInt(), today.mid(4, 2).toInt(),
                                           today.mid(6).toInt()),
                                     QTime(12, 0));
        // Pads the kind to two digits, so 4 becomes "04" and the record carries "004". Without the
        // padding all that follows the kind would shift by one place.
        const QString kk = QStringLiteral("%1").arg(kind, 2, 10, QLatin1Char('0'));
        // The record is disabled (flags "10"), so the rows also show that disabled records are
        // moved and dropped like enabled ones.
        const QString original = record("10", dated, "07450", "0" + kk, " 07:45am  Take the pills");
        TestSettings settings(section({original}));
        useDateSeparators('.', '.'); // a re-dated record takes the separator in force
        AlarmSchedule s;
        s.LoadAlarms();
        if (expected.isEmpty()) {
            QCOMPARE(s.store.Count(), 0);
            // Saving after the drop tells a record that has expired from one that could not be
            // parsed, as the latter would be written back to the section.
            s.SaveAlarms();
            QVERIFY(storedAlarms(settings.ini()).isEmpty());
            return;
        }
        QCOMPARE(s.store.Count(), 1);
        const QString got = s.store.at(0);
        // A record whose date stays must come back character for character. Its shown date still
        // has '/', although '.' is now in force, which proves that it wasn't rebuilt.
        if (expected == dated) {
            QCOMPARE(got, original);
            return;
        }
        // Only the two dates may differ. The weekday record loaded on Saturday the 14th becomes
        // "10", "20260316", "07450", "002", "2026.03.16" and the old tail, in which "07:45am"
        // keeps its colon.
        const QString shown = expected.left(4) + '.' + expected.mid(4, 2) + '.' + expected.mid(6);
        QCOMPARE(got, QStringLiteral("10") + expected + "07450" + "0" + kk + shown
                          + " 07:45am  Take the pills");
    }

    void sortOrder()
    {
        TestServices ts;
        // No special rule is needed for most of this order: the flags come first in the text, then
        // date, time and kind, so comparing whole records puts "00" before "10" and, at 09:30 on
        // the 15th, kind "000" before "100".
        const QString laterEnabled = record("00", "20270101", "00000", "000", " 12:00am  z");
        const QString earlyDisabled = record("10", "20260314", "10000", "000", " 10:00am  a");
        const QString program = record("00", "20260315", "09300", "100", " 09:30am  ls");
        const QString alarm = record("00", "20260315", "09300", "000", " 09:30am  wake");
        const QString apple = record("00", "20260316", "08000", "000", " 08:00am  apple");
        // A comparison that heeds case would put "Banana" before "apple", because capital letters
        // have the lower codes.
        const QString banana = record("00", "20260316", "08000", "000", " 08:00am  Banana");
        // The section lists the records out of order, so the expected list can only come from
        // sorting during the load.
        TestSettings settings(section({earlyDisabled, laterEnabled, banana, program, apple, alarm}));
        AlarmSchedule s;
        s.LoadAlarms();
        // Enabled first whatever the date; at one minute the alarm before the program; the
        // text without regard to letter case.
        QCOMPARE(s.store.items(),
                 QStringList({alarm, program, apple, banana, laterEnabled, earlyDisabled}));
    }

    // Records added at once (the sort on keys of their first characters) go where one Add
    // each would put them, which is the toolkit's order without regard to case, equal
    // texts in the order they came.
    void addAllKeepsAddOrder_data()
    {
        QTest::addColumn<QStringList>("records");
        const QString p = QStringLiteral("0020260314100000000"); // a record's first characters
        // Expected is A, a, a, b, B, C, c: "A" arrived before both "a" and "b" before "B". An
        // unstable sort could swap these.
        QTest::newRow("case only, in the order they came")
            << QStringList({"b", "A", "a", "B", "a", "C", "c"});
        // A short text and the same text followed by a null character are different strings, and
        // the shorter sorts first. A key merely filled up with zeros could not tell "a" from "a"
        // plus a null, so such ties need the full comparison.
        QTest::newRow("shorter than a key, and empty")
            << QStringList({"ab", "", "a", "A", QString(QChar(0)), QStringLiteral("a") + QChar(0), "a"});
        // These signs have codes between 'Z' and 'a', so their place depends on which way case is
        // folded. Qt folds to lower case, which puts "[", "_" and "`" before both "Z" and "z";
        // folding to upper case would put them behind.
        QTest::newRow("signs between the letter cases")
            << QStringList({"[", "_", "`", "Z", "z", "{", "~", "@", "A"});
        // The differing letter stands past the characters the key covers, so equal keys must lead
        // to a comparison of the whole text.
        QTest::newRow("alike in the key's characters, apart after them")
            << QStringList({p + "2026/03/14 10:00am  b", p + "2026/03/14 10:00am  B", p + "2026/03/14 10:00am  a",
                            p + "2026/03/14 10:00am  A", p + "2026/03/14 10:00am  a"});
        // Case folding reaches beyond ASCII: the Kelvin sign U+212A folds to "k", and U+10400 to
        // U+10428, each of which takes two QChar units. A fold of A to Z alone would order these
        // differently from the toolkit.
        QTest::newRow("beyond ASCII among the key's characters")
            << QStringList({p.left(5) + QStringLiteral("\u00e9x"), p.left(5) + "Ex", p.left(5) + QStringLiteral("\u00c9x"),
                            p.left(5) + "ex", p.left(5) + "fx", p.left(5) + QStringLiteral("\u212a"), p.left(5) + "k",
                            p.left(5) + QString::fromUcs4(U"\U00010400"), p.left(5) + QString::fromUcs4(U"\U00010428")});
        QTest::newRow("beyond ASCII after the key's characters")
            << QStringList({p + "2026.03.14 " + QStringLiteral("\u00e9"), p + "2026.03.14 E", p + "2026.03.14 " + QStringLiteral("\u00c9"),
                            p + "2026.03.14 e"});
        // U+5E74 is above '-' in code order, so "2026-03" comes first, followed by the two others,
        // which differ only in their last digit.
        QTest::newRow("a date separator beyond ASCII")
            << QStringList({p + QStringLiteral("2026\u5e7403"), p + QStringLiteral("2026-03"), p + QStringLiteral("2026\u5e7402")});
        // The three "wake" records are equal without regard to case and must keep their order,
        // with "Wake" in the middle, while the program of the same minute goes behind them.
        QTest::newRow("records in any order")
            << QStringList({record("10", "20260314", "10000", "000", " 10:00am  a"),
                            record("00", "20270101", "00000", "000", " 12:00am  z"),
                            record("00", "20260315", "09300", "100", " 09:30am  ls"),
                            record("00", "20260315", "09300", "000", " 09:30am  wake"),
                            record("00", "20260315", "09300", "000", " 09:30am  Wake"),
                            record("00", "20260315", "09300", "000", " 09:30am  wake")});
    }
    void addAllKeepsAddOrder()
    {
        QFETCH(QStringList, records);
        AlarmRecordStore oneByOne;
        for (const QString &r : records)
            oneByOne.Add(r);
        QStringList toolkit = records;
        // The reference is built without the store. It has to be a stable sort, since std::sort
        // may reorder texts that compare equal.
        std::stable_sort(toolkit.begin(), toolkit.end(), [](const QString &a, const QString &b) {
            return QString::compare(a, b, Qt::CaseInsensitive) < 0;
        });
        // Add() is checked against the reference first, so a later failure points to AddAll().
        QCOMPARE(oneByOne.items(), toolkit);

        AlarmRecordStore all;
        all.AddAll(records);
        QCOMPARE(all.items(), toolkit);

        // With the keys given, as a load gives them; the order tells where each came from.
        std::vector<AlarmSortKey> keys;
        // The keys run parallel to the records: keys[i] must be made from records[i], or texts
        // would be ordered by the key of another.
        for (const QString &r : records)
            keys.push_back(AlarmSortKeyOf(r));
        AlarmRecordStore keyed;
        // A copy is handed over because the original list is still needed below. The result maps
        // places in the store to places in the input: for "b", "A", "a" and so on, from[0] is 1,
        // as "A" ends up first.
        const std::vector<int> from = keyed.AddAll(QStringList(records), keys);
        QCOMPARE(keyed.items(), toolkit);
        // The sizes are compared before the loop, which indexes the result without any check of
        // its own.
        QCOMPARE(int(from.size()), records.size());
        for (int i = 0; i < records.size(); ++i)
            QCOMPARE(records.at(from[size_t(i)]), keyed.at(i));

        // Added to records already there: behind the equal ones among them.
        AlarmRecordStore more;
        // Seven records split into three and four. In the first row "b", "A", "a" go in first, so
        // the "a" of the second batch must land behind both "A" and "a", exactly as in a single
        // call.
        more.AddAll(records.mid(0, records.size() / 2));
        more.AddAll(records.mid(records.size() / 2));
        QCOMPARE(more.items(), toolkit);
    }

    void storeKeepsOrderUntilSorted()
    {
        AlarmRecordStore st;
        QCOMPARE(st.Add(QStringLiteral("b")), 0);
        QCOMPARE(st.Add(QStringLiteral("d")), 1);
        // Add() returns the place it chose. "C" goes between "b" and "d" because case is ignored;
        // by character code it would have gone to 0.
        QCOMPARE(st.Add(QStringLiteral("C")), 1);
        QCOMPARE(st.Add(QStringLiteral("a")), 0);
        // Replace() doesn't re-sort: "z" takes the place of "a" at 0 until Sort() is called. Code
        // that holds an index can therefore still use it after a replace.
        st.Replace(0, QStringLiteral("z"));
        QCOMPARE(st.items(), QStringList({"z", "b", "C", "d"}));
        st.Sort();
        QCOMPARE(st.items(), QStringList({"b", "C", "d", "z"}));
        // Ordering ignores case but searching does not, so records that differ only in case remain
        // distinguishable.
        QCOMPARE(st.IndexOf(QStringLiteral("c")), -1); // found again only by its exact text
        QCOMPARE(st.IndexOf(QStringLiteral("C")), 1);
        // An index past the end is ignored, and the count stays at four.
        st.Delete(7);
        QCOMPARE(st.Count(), 4);
    }

    void gapStopsLoad()
    {
        TestServices ts;
        const QString a = record("00", "20260320", "10000", "000", " 10:00am  one");
        const QString b = record("00", "20260321", "10000", "000", " 10:00am  two");
        const QString d = record("00", "20260322", "10000", "000", " 10:00am  four");
        TestSettings settings("[Alarms]\n1=" + a.toUtf8() + "\n2=" + b.toUtf8() + "\n4="
                              + d.toUtf8() + "\n");
        AlarmSchedule s;
        s.LoadAlarms();
        QCOMPARE(s.store.items(), QStringList({a, b}));
        s.SaveAlarms();
        // The save writes back what was loaded and rewrites the section as a whole, so the record
        // behind the gap, under key 4, is gone afterwards.
        QCOMPARE(settings.ini()->sectionKeys(QStringLiteral("Alarms")), QStringList({"1", "2"}));
    }

    // The section's keys "1", "2", ... are read in one pass over its lines: what reads of
    // those keys one by one would give, whatever the order and shape of the lines.
    void keysReadAsReadsGiveThem_data()
    {
        QTest::addColumn<QByteArray>("lines"); // a, b, c, d stand for records
        QTest::addColumn<QString>("expected");
        QTest::newRow("in order") << QByteArray("1=a\n2=b\n3=c\n") << "abc";
        QTest::newRow("out of order") << QByteArray("3=c\n1=a\n2=b\n") << "abc";
        // The first of two lines with the same key counts, so "b" is taken and "d" ignored.
        QTest::newRow("a key on two lines reads its first") << QByteArray("1=a\n2=b\n2=d\n3=c\n") << "abc";
        QTest::newRow("a key again after it was read") << QByteArray("1=a\n2=b\n1=d\n3=c\n") << "abc";
        // Key 2 comes before key 1 and has to be held until its turn; the second line for it must
        // not replace the value being held.
        QTest::newRow("a key twice before its turn") << QByteArray("2=b\n2=d\n1=a\n") << "ab";
        QTest::newRow("blanks around the key") << QByteArray(" 1 =a\n\t2\t=b\n") << "ab";
        // Keys are compared as text, not as numbers: "02" is not "2", so the count stops after 1.
        QTest::newRow("leading zero is another key") << QByteArray("1=a\n02=b\n3=c\n") << "a";
        QTest::newRow("a sign is another key") << QByteArray("1=a\n+2=b\n") << "a";
        // This number doesn't fit a 32-bit int. The line must be passed over without disturbing
        // the reading of key 1 after it.
        QTest::newRow("a number too long for a key") << QByteArray("99999999999=d\n1=a\n") << "a";
        QTest::newRow("a gap stops it") << QByteArray("1=a\n3=c\n4=d\n") << "a";
        QTest::newRow("an empty value stops it") << QByteArray("1=a\n2=\n3=c\n") << "a";
        QTest::newRow("an empty first line of a key stops it") << QByteArray("1=a\n2=\n2=b\n3=c\n") << "a";
        // The empty value of key 2 has to be remembered as well. When key 1 arrives last, the
        // sequence still ends after it, and the waiting "c" is not used.
        QTest::newRow("an empty value while waiting") << QByteArray("3=c\n2=\n1=a\n") << "a";
        QTest::newRow("nothing without key 1") << QByteArray("2=b\n3=c\n") << "";
        QTest::newRow("comments and other lines") << QByteArray("; 1=d\nnote\n1=a\n\n2=b\n") << "ab";
        QTest::newRow("section name in another case") << QByteArray("[ALARMS]\n1=a\n") << "a";
        // Section names match without regard to case, but a second section of that name isn't
        // merged with the first, so key 2 counts as missing.
        QTest::newRow("only the first section of the name") << QByteArray("1=a\n[alarms]\n2=b\n") << "a";
    }
    void keysReadAsReadsGiveThem()
    {
        QFETCH(QByteArray, lines);
        QFETCH(QString, expected);
        TestServices ts;
        // The dates rise from a to d and all lie after the clock's today. The load therefore
        // neither changes nor drops a record, and the sorted store has the same order as the keys.
        const QHash<char, QString> records{
            {'a', record("00", "20260320", "10000", "000", " 10:00am  one")},
            {'b', record("00", "20260321", "10000", "000", " 10:00am  two")},
            {'c', record("00", "20260322", "10000", "000", " 10:00am  three")},
            {'d', record("00", "20260323", "10000", "000", " 10:00am  four")},
        };
        // Rows that bring their own section header start with '[' and get no second one.
        QByteArray file = lines.startsWith('[') ? QByteArray() : QByteArray("[Alarms]\n");
        for (const char ch : lines) {
            // A letter is replaced only directly behind '=', which leaves the 'a' in a header such
            // as "[alarms]" alone.
            if (records.contains(ch) && file.endsWith('='))
                file += records.value(ch).toUtf8();
            else
                file += ch;
        }
        TestSettings settings(file);
        QStringList want;
        for (const QChar ch : expected)
            want.append(records.value(ch.toLatin1()));
        // The reads one key at a time agree.
        QCOMPARE(storedAlarms(settings.ini()), want);
        AlarmSchedule s;
        s.LoadAlarms();
        QCOMPARE(s.store.items(), want);
    }

    // A reload keeps a record that came due while the program ran only when the last
    // load scheduled exactly that text; records alike but for letter case stand together
    // in the store and each is told apart.
    void reloadKeepsOnlyWhatItScheduled()
    {
        TestServices ts;
        // On the 13th both one-time records are still due today, so the first load schedules them.
        ts.clock.current = QDateTime(QDate(2026, 3, 13), QTime(12, 0));
        const QString a = record("00", "20260313", "10000", "000", " 10:00am  Came due");
        const QString upper = record("00", "20260313", "10000", "000", " 10:00am  CAME DUE");
        const QString other = record("00", "20260313", "10000", "000", " 10:00am  came Due");
        const QString later = record("00", "20260320", "10000", "000", " 10:00am  later");
        TestSettings settings(section({later, a, upper}));
        AlarmSchedule s;
        s.LoadAlarms();
        QCOMPARE(s.store.items(), QStringList({a, upper, later}));
        // Now the same records lie in the past, and by date alone a load would drop them.
        ts.clock.current = QDateTime(QDate(2026, 3, 14), QTime(7, 0));
        s.store.Add(other); // confirmed for yesterday: past when it enters
        s.RefreshAlarmList();
        // The save must come before the reload, because the load reads the section and not the
        // store. All four records are written, and only the load drops the one it had not
        // scheduled before.
        s.SaveAlarms();
        s.LoadAlarms();
        QCOMPARE(s.store.items(), QStringList({a, upper, later}));
        // A new schedule (a new start) drops them all.
        AlarmSchedule fresh;
        // The memory of what was scheduled belongs to the AlarmSchedule object and not to the
        // settings, so a new one judges by date alone.
        fresh.LoadAlarms();
        QCOMPARE(fresh.store.items(), QStringList({later}));
    }

    void emptyValueStopsLoad()
    {
        TestServices ts;
        const QString a = record("00", "20260320", "10000", "000", " 10:00am  one");
        // Key 3 holds a perfectly readable record, so a count of 1 shows that the empty key 2
        // ended the load.
        TestSettings settings("[Alarms]\n1=" + a.toUtf8() + "\n2=\n3=" + a.toUtf8() + "\n");
        AlarmSchedule s;
        s.LoadAlarms();
        QCOMPARE(s.store.Count(), 1);
    }

    // A hand-edited record that does not parse stays out of the schedule and is written
    // back behind the valid ones.
    void unreadableRecordsKept_data()
    {
        QTest::addColumn<QString>("bad");
        QTest::newRow("text") << "hello";
        QTest::newRow("letters in the date") << "00abcd0314100000002026/03/14 10:00am  x";
        QTest::newRow("31 April") << "00202604311000000020260431 10:00am  x";
        // The eight-digit date is valid here and only the shown one is impossible, so the shown
        // date has to be checked too.
        QTest::newRow("display date 30 Feb") << "002026031410000000""2026/02/30 10:00am  x";
        QTest::newRow("kind 42") << "002026031410000042""2026/03/14 10:00am  x";
        QTest::newRow("hour 25") << "002026031425000000""2026/03/14 10:00am  x";
        // The text ends after the first of the three kind digits, so a parser must check the
        // length before it reads further.
        QTest::newRow("cut short") << "0020260314100000";
    }
    void unreadableRecordsKept()
    {
        QFETCH(QString, bad);
        TestServices ts;
        const QString a = record("00", "20260320", "10000", "000", " 10:00am  one");
        const QString b = record("00", "20260319", "10000", "000", " 10:00am  two");
        // The bad record has key 1, ahead of the good ones: unlike a gap or an empty value, it
        // doesn't end the load.
        TestSettings settings(section({bad, a, b}));
        FakeView view;
        AlarmSchedule s;
        s.view = &view;
        s.LoadAlarms();
        QCOMPARE(s.store.items(), QStringList({b, a}));
        QCOMPARE(view.rows.size(), 2);
        QCOMPARE(s.unreadable, QStringList({bad}));
        s.SaveAlarms();
        QCOMPARE(storedAlarms(settings.ini()), QStringList({b, a, bad}));
        // and it survives the next round of load and save
        s.LoadAlarms();
        s.SaveAlarms();
        // The bad record is now under key 3 and must still be there just once. If a load added to
        // the unreadable list without clearing it first, this save would write it twice.
        QCOMPARE(storedAlarms(settings.ini()), QStringList({b, a, bad}));
    }

    void rows_data()
    {
        QTest::addColumn<QString>("rec");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("picture");
        // The row's text is the record without its first 18 characters. A one-time record gets no
        // suffix; the recurring ones below get two blanks and the name in brackets.
        QTest::newRow("enabled alarm, once")
            << record("00", "20260320", "10000", "000", " 10:00am  one")
            << "2026/03/20 10:00am  one" << int(AlarmPicture::Alarm);
        QTest::newRow("disabled alarm, Tuesdays")
            << record("10", "20260317", "10000", "005", " 10:00am  two")
            << "2026/03/17 10:00am  two  [Tuedays]" << int(AlarmPicture::DisabledAlarm);
        // In "110" the first digit selects the program picture and "10" the monthly suffix,
        // independently of each other.
        QTest::newRow("program, Monthly")
            << record("00", "20260320", "10000", "110", " 10:00am  ls")
            << "2026/03/20 10:00am  ls  [Monthly]" << int(AlarmPicture::Program);
        QTest::newRow("disabled program, Daily")
            << record("10", "20260320", "10000", "101", " 10:00am  ls")
            << "2026/03/20 10:00am  ls  [Daily]" << int(AlarmPicture::DisabledProgram);
    }
    void rows()
    {
        QFETCH(QString, rec);
        QFETCH(QString, text);
        QFETCH(int, picture);
        const AlarmRow row = AlarmRowOf(rec);
        QCOMPARE(row.text, text);
        QCOMPARE(int(row.picture), picture);
    }

    void loadSelectsFirstRow()
    {
        TestServices ts;
        const QString a = record("00", "20260320", "10000", "000", " 10:00am  one");
        TestSettings settings(section({a}));
        FakeView view;
        AlarmSchedule s;
        s.view = &view;
        s.LoadAlarms();
        QCOMPARE(view.rows, QList<AlarmRow>({AlarmRowOf(a)}));
        // One load must select the first row and select it once; a repeated selection would
        // lengthen this list.
        QCOMPARE(view.selections, QList<int>({0}));
        QVERIFY(view.updates > 0);
    }

    void emptySection()
    {
        TestServices ts;
        TestSettings settings;
        FakeView view;
        // The stale row proves that an empty list is handed to the view too. Skipping that call
        // would leave old alarms on display.
        view.rows.append(AlarmRow{QStringLiteral("stale"), AlarmPicture::Alarm});
        AlarmSchedule s;
        s.view = &view;
        s.LoadAlarms();
        s.SaveAlarms();
        QVERIFY(view.rows.isEmpty());
        QVERIFY(view.selections.isEmpty());
        QVERIFY(view.updates > 0);
        // With nothing to write, the save must not leave an empty section behind.
        QVERIFY(!settings.ini()->sectionExists(QStringLiteral("Alarms")));
    }

    void saveRewritesSection()
    {
        TestServices ts;
        const QString a = record("00", "20260320", "10000", "000", " 10:00am  one");
        const QString b = record("00", "20260321", "10000", "000", " 10:00am  two");
        // The two records are in the wrong order, and key 9 lies beyond the new count. Writing
        // keys 1 and 2 over the old ones would leave "9=stale", so the section has to be cleared
        // first.
        TestSettings settings("[Alarms]\n1=" + b.toUtf8() + "\n2=" + a.toUtf8() + "\n9=stale\n");
        AlarmSchedule s;
        s.LoadAlarms();
        s.SaveAlarms();
        QCOMPARE(settings.ini()->sectionKeys(QStringLiteral("Alarms")), QStringList({"1", "2"}));
        QCOMPARE(storedAlarms(settings.ini()), QStringList({a, b}));
    }

    void samples()
    {
        TestServices ts; // Saturday 14 March 2026
        // Must precede InstallSampleAlarms(), which writes the dates and times with the separators
        // in force.
        useDateSeparators('.', '.');
        // Key 1 is overwritten by the first sample and key 4 is untouched, so installing sets keys
        // 1 to 3 one by one and doesn't clear the section.
        TestSettings settings("[Alarms]\n1=old\n4=kept\n");
        AlarmSchedule s;
        s.InstallSampleAlarms();
        QCOMPARE(settings.ini()->readString("Settings", "InstalledAlarm", ""), QStringLiteral("1"));
        QCOMPARE(settings.ini()->readString("Alarms", "1", ""),
                 QStringLiteral("1019960603100000021996.06.03 10.00am  Break time!"));
        QCOMPARE(settings.ini()->readString("Alarms", "2", ""),
                 QStringLiteral("1019960603113000021996.06.03 11.30am  Lunch!"));
        QCOMPARE(settings.ini()->readString("Alarms", "3", ""),
                 QStringLiteral("1019960603170010021996.06.03 05.00pm  Let's get outta here!"));
        QCOMPARE(settings.ini()->readString("Alarms", "4", ""), QStringLiteral("kept"));
        // The samples are weekday alarms dated 1996. The load moves them from Saturday the 14th to
        // Monday the 16th and leaves them disabled. "kept" doesn't parse as a record, so it isn't
        // among the items.
        s.LoadAlarms();
        QCOMPARE(s.store.items(),
                 QStringList({"1020260316100000022026.03.16 10.00am  Break time!",
                              "1020260316113000022026.03.16 11.30am  Lunch!",
                              "1020260316170010022026.03.16 05.00pm  Let's get outta here!"}));
    }

    void deleteAndRescheduleFirst()
    {
        TestServices ts;
        const QString a = record("00", "20260314", "10000", "001", " 10:00am  daily");
        const QString b = record("00", "20260314", "11000", "000", " 11:00am  once");
        TestSettings settings(section({a, b}));
        AlarmSchedule s;
        s.LoadAlarms();
        useDateSeparators('-', ':');
        // The next daily date after the 14th is the 15th. The record is rewritten in place with
        // the '-' now in force, while the other record keeps its slashes.
        s.RescheduleFirstAlarm(s.store.at(0), rkDaily);
        // Record 0 moved on, not yet sorted.
        QCOMPARE(s.store.items(),
                 QStringList({"002026031510000001""2026-03-15 10:00am  daily", b}));
        // The refresh sorts: the record due on the 14th moves ahead of the one just moved to the
        // 15th. Until then, place 0 still holds the alarm that was rescheduled, so deleting the
        // first would remove that one.
        s.RefreshAlarmList();
        QCOMPARE(s.store.at(0), b);
        s.DeleteFirstAlarm();
        QCOMPARE(s.store.Count(), 1);
        s.DeleteFirstAlarm();
        s.DeleteFirstAlarm(); // on an empty store: nothing
        QCOMPARE(s.store.Count(), 0);
    }

    void alarmValues_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("show");
        QTest::addColumn<bool>("sound");
        QTest::newRow("defaults") << QByteArray() << 1 << true << true;
        // Too high a type is brought down to 6, while the next row shows that a negative one
        // passes through unchanged.
        QTest::newRow("type 9 is 6") << QByteArray("[Alarm]\nAlarmType=9\n") << 6 << true << true;
        QTest::newRow("type -1 stays") << QByteArray("[Alarm]\nAlarmType=-1\n") << -1 << true << true;
        // AlarmSettings is shared by all rows, and the row before leaves the type at -1. Getting 1
        // here shows that a missing key sets the default instead of keeping the old value.
        QTest::newRow("both off") << QByteArray("[Alarm]\nShow=0\nSound=0\n") << 1 << false << false;
    }
    void alarmValues()
    {
        QFETCH(QByteArray, file);
        QFETCH(int, type);
        QFETCH(bool, show);
        QFETCH(bool, sound);
        TestSettings settings(file);
        AlarmSettings.read();
        QCOMPARE(AlarmSettings.AlarmType, type);
        QCOMPARE(AlarmSettings.Show, show);
        QCOMPARE(AlarmSettings.Sound, sound);
    }

    void history_data()
    {
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("message");
        QTest::addColumn<QStringList>("after");
        // With an empty history the text is compared with the default word under the given case
        // rule, so "alarm" equals "Alarm" and isn't stored.
        QTest::newRow("empty: alarm is the default") << QStringList() << "alarm" << true << QStringList();
        QTest::newRow("empty: new message") << QStringList() << "Lunch!" << true << QStringList({"Lunch!"});
        // Once there are items, the default word is left out only when spelled exactly: "alarm" is
        // added here, and "Alarm" in the next row is not.
        QTest::newRow("alarm after Lunch!") << QStringList({"Lunch!"}) << "alarm" << true
                                            << QStringList({"alarm", "Lunch!"});
        QTest::newRow("Alarm after Lunch!") << QStringList({"Lunch!"}) << "Alarm" << true
                                            << QStringList({"Lunch!"});
        QTest::newRow("same as newest, other case") << QStringList({"Lunch!"}) << "LUNCH!" << true
                                                    << QStringList({"Lunch!"});
        // Only the newest item counts as a repeat. An equal item further down isn't moved or
        // removed, so "Lunch!" then appears twice.
        QTest::newRow("equals an older item") << QStringList({"Tea", "Lunch!"}) << "Lunch!" << true
                                              << QStringList({"Lunch!", "Tea", "Lunch!"});
        QTest::newRow("empty: program is not the default") << QStringList() << "program" << false
                                                           << QStringList({"program"});
        QTest::newRow("empty: Program is") << QStringList() << "Program" << false << QStringList();
        // File names on this platform's paths differ by case, so these are two programs and both
        // are kept.
        QTest::newRow("program case matters") << QStringList({"/usr/bin/Top"}) << "/usr/bin/top"
                                              << false << QStringList({"/usr/bin/top", "/usr/bin/Top"});
        QTest::newRow("program same as newest") << QStringList({"ls"}) << "ls" << false
                                                << QStringList({"ls"});
    }
    void history()
    {
        QFETCH(QStringList, before);
        QFETCH(QString, text);
        QFETCH(bool, message);
        QFETCH(QStringList, after);
        const QStringList got = message
            ? AddToAlarmHistory(before, text, QStringLiteral("Alarm"), HistoryCase::IgnoreAsciiCase)
            : AddToAlarmHistory(before, text, QStringLiteral("Program"), HistoryCase::Exact);
        QCOMPARE(got, after);
    }

    void historyWrite()
    {
        QByteArray file = "[Messages]\n";
        for (int i = 1; i <= 24; ++i)
            file += QByteArray::number(i) + "=m" + QByteArray::number(i) + "\n";
        // One key more than the history holds: reading must stop at 24 even though the numbering
        // goes on.
        file += "25=beyond\n";
        TestSettings settings(file);
        QStringList h = ReadAlarmHistory(MessagesSection);
        QCOMPARE(h.size(), 24);
        h = AddToAlarmHistory(h, QStringLiteral("new"), QStringLiteral("Alarm"),
                              HistoryCase::IgnoreAsciiCase);
        WriteAlarmHistory(MessagesSection, h);
        const IniFile *ini = settings.ini();
        QCOMPARE(ini->sectionKeys(MessagesSection).size(), 24);
        QCOMPARE(ini->readString(MessagesSection, "1", ""), QStringLiteral("new"));
        // The new item takes place 1 and moves the others down by one, so m23 ends at 24 and m24,
        // the oldest, falls out.
        QCOMPARE(ini->readString(MessagesSection, "24", ""), QStringLiteral("m23"));
        // An empty history leaves the section as it was.
        WriteAlarmHistory(ExecutesSection, QStringList());
        QVERIFY(!ini->sectionExists(ExecutesSection));
    }

    void historyReadStops()
    {
        TestSettings settings("[Executes]\n1=a\n2=b\n4=d\n");
        // Key 3 is missing, so "d" under key 4 is not reached, the same rule that the alarm
        // records follow.
        QCOMPARE(ReadAlarmHistory(ExecutesSection), QStringList({"a", "b"}));
    }
};

// The class with Q_OBJECT is defined in this source file, so its meta-object code has to be
// included below; without it the program would not link.
QTEST_MAIN(TestAlarmStore)
#include "tst_alarmstore.moc"
