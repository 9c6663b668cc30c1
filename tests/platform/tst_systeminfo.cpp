/*
 * Checks two pieces of system logic without touching the real system. Memory texts from a table go
 * through parseMemInfo() and then availablePercent(), so no row depends on the machine's own
 * memory. The session test changes two environment variables in turn to show that each is enough
 * to force a dry run, then puts the saved values back.
 */
#include "platform/session.h"
#include "platform/systeminfo.h"

#include <QTest>

class TestSystemInfo : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void memInfo_data();
    void memInfo();
    void sessionEndIsDryRunHere();
};

void TestSystemInfo::memInfo_data()
{
    QTest::addColumn<QByteArray>("text");
    // Holds -1 when the text gives no usable amount; the percentage is then 0.
    QTest::addColumn<qint64>("available");
    QTest::addColumn<int>("percent");

    // MemAvailable wins over MemFree: 4000000 of 16000000 kB is 25 percent, and a kB counts as
    // 1024 bytes.
    QTest::newRow("ordinary")
        << QByteArray("MemTotal:       16000000 kB\nMemFree:         1000000 kB\n"
                      "MemAvailable:    4000000 kB\nBuffers:          200000 kB\n")
        << qint64(4000000) * 1024 << 25;
    // Beyond 2 GB and beyond 4 GB the byte count needs 64 bits.
    QTest::newRow("more than 4 GB available")
        << QByteArray("MemTotal:       67108864 kB\nMemAvailable:   50331648 kB\n")
        << qint64(50331648) * 1024 << 75;
    QTest::newRow("MemFree without MemAvailable")
        << QByteArray("MemTotal:  1000 kB\nMemFree:  500 kB\n") << qint64(500) * 1024 << 50;
    // Zero is a valid reading and stays distinct from the -1 for unknown.
    QTest::newRow("nothing available") << QByteArray("MemTotal: 1000 kB\nMemAvailable: 0 kB\n")
                                       << qint64(0) << 0;
    QTest::newRow("empty") << QByteArray() << qint64(-1) << 0;
    QTest::newRow("not a number") << QByteArray("MemTotal: lots kB\nMemAvailable: some kB\n")
                                  << qint64(-1) << 0;
    QTest::newRow("no unit") << QByteArray("MemTotal: 1000\nMemAvailable: 500\n") << qint64(-1)
                             << 0;
    QTest::newRow("negative") << QByteArray("MemTotal: 1000 kB\nMemAvailable: -5 kB\n")
                              << qint64(-1) << 0;
    // The number itself fits in 64 bits, but multiplied by 1024 it is about 1.02e20, beyond the
    // qint64 limit of about 9.2e18.
    QTest::newRow("too large for bytes")
        << QByteArray("MemTotal: 99999999999999999 kB\nMemAvailable: 99999999999999999 kB\n")
        << qint64(-1) << 0;
    // Only the percentage is capped, at 100; the byte count stays as reported.
    QTest::newRow("more available than total")
        << QByteArray("MemTotal: 1000 kB\nMemAvailable: 2000 kB\n") << qint64(2000) * 1024 << 100;
    // The last line has no newline and must still be read.
    QTest::newRow("garbage lines are skipped")
        << QByteArray(":\n\n::: kB\nMemTotal: 2000 kB\nMemAvailable: 1000 kB") << qint64(1000) * 1024
        << 50;
}

void TestSystemInfo::memInfo()
{
    QFETCH(QByteArray, text);
    QFETCH(qint64, available);
    QFETCH(int, percent);
    const MemInfo info = parseMemInfo(text);
    QCOMPARE(info.availableBytes, available);
    QCOMPARE(availablePercent(info), percent);
}

// The tests run on the offscreen platform with SKVT_SESSION_DRYRUN set; either alone must
// keep the session from being ended.
void TestSystemInfo::sessionEndIsDryRunHere()
{
    const QByteArray savedDryRun = qgetenv("SKVT_SESSION_DRYRUN");
    const QByteArray savedPlatform = qgetenv("QT_QPA_PLATFORM");

    // With the platform set to xcb, only the dry-run variable can give the positive answer. The
    // next block turns this round.
    qputenv("SKVT_SESSION_DRYRUN", "");
    qputenv("QT_QPA_PLATFORM", "xcb");
    QVERIFY(sessionEndIsDryRun()); // set, even to nothing

    qunsetenv("SKVT_SESSION_DRYRUN");
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QVERIFY(sessionEndIsDryRun());

    qputenv("SKVT_SESSION_DRYRUN", savedDryRun);
    qputenv("QT_QPA_PLATFORM", savedPlatform);
    QVERIFY(sessionEndIsDryRun());
    QCOMPARE(sessionEndDescription(SessionEnd::Reboot), QStringLiteral("reboot the computer"));
}

// No GUI application is created, so changing QT_QPA_PLATFORM during the test loads no platform
// plugin.
QTEST_GUILESS_MAIN(TestSystemInfo)
#include "tst_systeminfo.moc"
