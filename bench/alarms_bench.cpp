// Alarm store figures with 10,000 records: reading the settings file, loading the store
// (with the re-dating of past records), sorting and rebuilding the rows, saving the
// section and writing the file, and the not-due path of the first-record test that the
// tick runs every second, which must leave the file alone; CheckAlarms itself, not due and
// firing (the record moved on, the store saved, the file written and the store reloaded).
//
// First, LoadAlarms at 2,500 to 40,000 records, which should grow in step with the count:
// a reload into the schedule of the last load (what every change runs), and beside it the
// first load of a run into a new schedule (what the start runs, with nothing to free).
//
// Prints milliseconds (or nanoseconds) per operation; run it from the build folder:
//   bench/alarms_bench [rounds]

#include "alarms/alarmcheck.h"
#include "alarms/alarmrecord.h"
#include "alarms/alarmstore.h"
#include "alarms/alarmvalues.h"
#include "platform/inifile.h"
#include "platform/services.h"
#include "common/globals.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <vector>
#include <cstdio>
#include <ctime>

namespace {

constexpr int RecordCount = 10000;

class BenchClock : public Clock {
public:
    QDateTime current = QDateTime(QDate(2026, 3, 14), QTime(9, 26, 53));
    QDateTime now() const override { return current; }
};

QString two(int n)
{
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

// A record as the properties dialog writes it; about one in ten is past (one-time records
// then drop out, recurring ones are re-dated) and one in five disabled.
QString makeRecord(QRandomGenerator &rng, int i)
{
    const bool past = rng.bounded(10) == 0;
    const int year = past ? 2025 : 2026 + int(rng.bounded(3));
    const int month = 1 + int(rng.bounded(12));
    const int day = 1 + int(rng.bounded(MonthLength(year, month)));
    const int hour = int(rng.bounded(24));
    const int minute = int(rng.bounded(60));
    const int kind = int(rng.bounded(12));
    const bool program = rng.bounded(4) == 0;
    const bool disabled = rng.bounded(5) == 0;
    const int h12 = hour % 12 == 0 ? 12 : hour % 12;
    const QString date = QStringLiteral("%1").arg(year, 4, 10, QLatin1Char('0')) + two(month) + two(day);
    return QString(disabled ? "1" : "0") + "0" + date + two(hour) + two(minute)
        + (hour >= 12 ? "1" : "0") + (program ? "1" : "0") + two(kind) + date.left(4) + "/"
        + date.mid(4, 2) + "/" + date.mid(6) + " " + two(h12) + ":" + two(minute)
        + (hour >= 12 ? "pm" : "am") + "  "
        + (program ? QStringLiteral("/usr/bin/backup --job %1").arg(i)
                   : QStringLiteral("Reminder number %1").arg(i));
}

// Scheduled programs are only counted.
class BenchStarter : public ProgramStarter {
public:
    int starts = 0;
    int shellExecute(const QString &, const QString &, const QString &, int) override
    {
        ++starts;
        return 33;
    }
    int winExec(const QString &, int) override
    {
        ++starts;
        return 33;
    }
};

// The window's side of the check: the status line is counted, there is no pop-up.
class BenchHost : public AlarmCheckHost {
public:
    int statusLines = 0;
    void showLastAlarm(const QString &) override { ++statusLines; }
    void showAlarmPopup() override {}
    void selectFirstAlarmRow() override {}
};

// The first record's own moment.
QDateTime momentOf(const QString &record)
{
    const QDate d(record.mid(2, 4).toInt(), record.mid(6, 2).toInt(), record.mid(8, 2).toInt());
    return QDateTime(d, QTime(record.mid(10, 2).toInt(), record.mid(12, 2).toInt()));
}

// A settings file of count records.
bool writeSettings(const QString &path, int count)
{
    QRandomGenerator rng(20260314);
    QByteArray text = "[Settings]\nInstalledAlarm=1\n[Alarms]\n";
    for (int i = 0; i < count; ++i)
        text += QByteArray::number(i + 1) + '=' + makeRecord(rng, i).toUtf8() + '\n';
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(text) != text.size()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

double threadCpuMilliseconds()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

// Median of the rounds' times in milliseconds of this thread's CPU time, which a busy
// machine's other work does not inflate as it does the wall clock.
template <typename F>
double medianMilliseconds(int rounds, F &&f)
{
    std::vector<double> times;
    for (int i = 0; i < rounds; ++i) {
        const double start = threadCpuMilliseconds();
        f();
        times.push_back(threadCpuMilliseconds() - start);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// Average over the rounds, stopping early once five seconds have gone by.
template <typename F>
double millisecondsPer(int rounds, F &&f)
{
    QElapsedTimer t;
    t.start();
    int done = 0;
    while (done < rounds) {
        f();
        ++done;
        if (t.elapsed() > 5000)
            break;
    }
    return double(t.nsecsElapsed()) / 1e6 / done;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 5;

    BenchClock clock;
    services().clock = &clock;

    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/SKVT.INI");

    std::printf("LoadAlarms by record count (CPU time, median of %d)\n", std::max(rounds, 5));
    for (int count : {2500, 5000, 10000, 20000, 40000}) {
        if (!writeSettings(path, count))
            return 1;
        IniFile ini(path);
        SettingsFile = &ini;
        AlarmSchedule schedule;
        // A reload, as after every change: the store and rows of the last load go first.
        const double ms = medianMilliseconds(std::max(rounds, 5), [&] { schedule.LoadAlarms(); });
        // The start's load, into a new schedule (its destruction not timed).
        std::vector<AlarmSchedule> fresh(size_t(std::max(rounds, 5)));
        size_t next = 0;
        const double first = medianMilliseconds(std::max(rounds, 5), [&] { fresh[next++].LoadAlarms(); });
        fresh.clear();
        // The store alone, the file's records in file order: added all at once as the load
        // does, and, for comparison, inserted one at a time into the sorted list.
        QStringList records;
        for (int key = 1; key <= count; ++key)
            records.append(ini.readString(AlarmSchedule::Section, QString::number(key), QString()));
        const double all = medianMilliseconds(std::max(rounds, 5), [&] {
            AlarmRecordStore st;
            st.AddAll(records);
        });
        const double single = medianMilliseconds(std::max(rounds, 5), [&] {
            AlarmRecordStore st;
            for (const QString &r : records)
                st.Add(r);
        });
        std::printf("  %6d records  LoadAlarms %8.2f ms (%.2f us a record), first load %7.2f ms "
                    "(%.2f us); store: AddAll %7.2f ms, one Add at a time %8.2f ms\n",
                    count, ms, ms * 1000 / count, first, first * 1000 / count, all, single);
        SettingsFile = nullptr;
    }

    if (!writeSettings(path, RecordCount))
        return 1;
    std::printf("alarm store, %d records, %d rounds\n", RecordCount, rounds);

    const double readFile = millisecondsPer(rounds, [&] { IniFile ini(path); });
    std::printf("  read the settings file          %10.2f ms\n", readFile);

    IniFile ini(path);
    SettingsFile = &ini;
    AlarmSchedule schedule;

    const double load = millisecondsPer(rounds, [&] { schedule.LoadAlarms(); });
    std::printf("  LoadAlarms                      %10.2f ms  (%d records kept)\n", load,
                schedule.store.Count());

    QStringList shuffled = schedule.store.items();
    const double sort = millisecondsPer(rounds, [&] {
        std::shuffle(shuffled.begin(), shuffled.end(), *QRandomGenerator::global());
        schedule.store.Clear();
        for (const QString &r : shuffled)
            schedule.store.Add(r);
        schedule.RefreshAlarmList();
    });
    std::printf("  insert sorted + RefreshAlarmList%10.2f ms\n", sort);
    {
        // Adding all at once must give the order of one Add at a time, equal texts included.
        QStringList mixed = shuffled;
        for (int i = 0; i < 500; ++i)
            mixed.append(i % 2 ? shuffled.at(i).toUpper() : shuffled.at(i).toLower());
        std::shuffle(mixed.begin(), mixed.end(), *QRandomGenerator::global());
        AlarmRecordStore one, all;
        for (const QString &r : mixed)
            one.Add(r);
        all.AddAll(mixed);
        std::printf("  AddAll against Add one by one       %s\n",
                    one.items() == all.items() ? "same order" : "ORDER DIFFERS");
        // The store's comparison against the toolkit's, on texts beyond ASCII too.
        const QStringList texts{"a", "A", "b", "B", "ab", "aB", "[", "_", "`", "{", "~",
                                QStringLiteral("\u00e9"), QStringLiteral("\u00c9"),
                                QStringLiteral("\u212a"), "k", "K", QStringLiteral("\u00df"),
                                QStringLiteral("ss"), QString::fromUcs4(U"\U00010400"),
                                QString::fromUcs4(U"\U00010428"), QString::fromUcs4(U"\U0001F600"),
                                QStringLiteral("\uffff"), QStringLiteral("\u0130"), ""};
        int mismatches = 0;
        for (const QString &x : texts)
            for (const QString &y : texts)
                for (const QString &prefix : {QString(), QStringLiteral("0020260314 ")})
                    if (AlarmRecordStore::lessThan(prefix + x, prefix + y + "z")
                            != (QString::compare(prefix + x, prefix + y + "z", Qt::CaseInsensitive) < 0)
                        || AlarmRecordStore::lessThan(prefix + x, prefix + y)
                            != (QString::compare(prefix + x, prefix + y, Qt::CaseInsensitive) < 0))
                        ++mismatches;
        std::printf("  comparison against the toolkit's    %s\n",
                    mismatches ? "DIFFERS" : "same results");
    }

    const double refresh = millisecondsPer(rounds, [&] { schedule.RefreshAlarmList(); });
    std::printf("  RefreshAlarmList (sorted store) %10.2f ms\n", refresh);

    const double save = millisecondsPer(rounds, [&] { schedule.SaveAlarms(); });
    std::printf("  SaveAlarms (in memory)          %10.2f ms\n", save);

    const double write = millisecondsPer(rounds, [&] {
        ini.writeString(QStringLiteral("Alarm"), QStringLiteral("Touch"),
                        QString::number(QRandomGenerator::global()->generate()));
        ini.flush();
    });
    std::printf("  write the whole file            %10.2f ms  (%lld bytes)\n", write,
                static_cast<long long>(QFileInfo(path).size()));

    // The tick's not-due path: busy flag, empty store, today's numbers, the due test of
    // the first record, one minute before it is due. It must not change the file.
    {
        const QString first = schedule.store.at(0);
        const QDate d(first.mid(2, 4).toInt(), first.mid(6, 2).toInt(), first.mid(8, 2).toInt());
        clock.current = QDateTime(d, QTime(first.mid(10, 2).toInt(), first.mid(12, 2).toInt()))
                            .addSecs(-60);
    }
    ini.flush();
    const QFileInfo before(path);
    const QDateTime modified = before.lastModified();
    const qint64 size = before.size();
    constexpr int ticks = 1000000;
    int due = 0;
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < ticks; ++i) {
        if (AlarmBusy || schedule.store.isEmpty())
            continue;
        const QDateTime now = services().clock->now();
        const QDate d = now.date();
        if (IsAlarmDue(schedule.store.at(0), AlarmDate{d.year(), d.month(), d.day()},
                       now.time().hour(), now.time().minute()))
            ++due;
    }
    const double perTick = double(t.nsecsElapsed()) / ticks;
    const QFileInfo after(path);
    std::printf("  not-due first-record test       %10.1f ns  (%d due; file %s, %s)\n", perTick,
                due, after.lastModified() == modified && after.size() == size ? "untouched" : "CHANGED",
                ini.isDirty() ? "writes pending" : "nothing pending");

    // CheckAlarms as the tick runs it: the status line, then the first record examined.
    BenchStarter starter;
    services().starter = &starter;
    BenchHost host;
    AlarmCheck check(schedule, host);
    ModuleFlags[modAlarm] = true;
    AlarmSettings.Show = false;
    AlarmSettings.Sound = false;
    {
        ini.flush();
        const QDateTime modified = QFileInfo(path).lastModified();
        clock.current = momentOf(schedule.store.at(0)).addSecs(-60);
        constexpr int checks = 200000;
        QElapsedTimer t;
        t.start();
        for (int i = 0; i < checks; ++i)
            check.CheckAlarms();
        const double perCheck = double(t.nsecsElapsed()) / checks;
        std::printf("  CheckAlarms, not due            %10.1f ns  (%s, file %s)\n", perCheck,
                    AlarmBusy ? "BUSY" : "not busy",
                    QFileInfo(path).lastModified() == modified && !ini.isDirty() ? "untouched"
                                                                                 : "CHANGED");
    }
    {
        int fired = 0;
        const double firing = millisecondsPer(rounds * 4, [&] {
            clock.current = momentOf(schedule.store.at(0));
            check.CheckAlarms();
            while (AlarmBusy)
                QCoreApplication::processEvents();
            ini.flush();
            ++fired;
        });
        std::printf("  CheckAlarms, one firing         %10.2f ms  (moved on, saved, written, "
                    "reloaded; %d fired, %d records left, %d programs started)\n",
                    firing, fired, schedule.store.Count(), starter.starts);
    }
    services().starter = nullptr;
    SettingsFile = nullptr;
    return 0;
}
