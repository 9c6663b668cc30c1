/*
 * Checks FormatDateTime() and the DateTimeLocale it takes its separators and day names from. Most
 * of the work is a table of format, moment and expected text, which pins down how letters are read
 * in context, above all m as month or minutes and the hour with or without an a/p mark. The
 * remaining tests read separators out of system locales, format with a locale of their own, and
 * format an invalid date.
 */
#include "platform/dateformat.h"

#include <QTest>

class TestDateFormat : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls this before each test function and each data row. The locale is shared by the
    // whole process, so without it the one set in localeSeparatorsAreUsed() would reach later
    // tests.
    void init() { setDateTimeLocale(DateTimeLocale{}); }
    void cleanupTestCase() { resetDateTimeLocale(); }

    void formats_data();
    void formats();
    void separatorsFromLocale_data();
    void separatorsFromLocale();
    void localeSeparatorsAreUsed();
    void invalidDateGivesNoDayName();
};

void TestDateFormat::formats_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QDateTime>("when");
    QTest::addColumn<QString>("expected");

    // Hour 13 tells the two clocks apart, and 5 and 9 show whether zeros are padded.
    const QDateTime afternoon(QDate(2026, 12, 21), QTime(13, 5, 9)); // a Monday
    const QDateTime midnight(QDate(2026, 3, 4), QTime(0, 7, 0));
    const QDateTime noon(QDate(2026, 3, 4), QTime(12, 0, 0));
    const QDateTime morning(QDate(2009, 1, 2), QTime(9, 30, 0));

    QTest::newRow("caption, two modules") << "h:mma/p" << afternoon << "1:05p";
    QTest::newRow("caption, three modules") << "m/d h:mma/p" << afternoon << "12/21 1:05p";
    QTest::newRow("caption, four modules") << "m/d ddd h:mma/p" << afternoon << "12/21 Mon 1:05p";
    QTest::newRow("floating clock after midnight") << "hh:mm a/p" << midnight << "12:07 a";
    QTest::newRow("noon is pm") << "h:mma/p" << noon << "12:00p";
    QTest::newRow("leading zeros") << "mm/dd/yy hh:mm" << morning << "01/02/09 09:30";
    QTest::newRow("no leading zeros") << "m/d/yy h:m" << morning << "1/2/09 9:30";
    QTest::newRow("24-hour without a mark") << "hh:mm" << afternoon << "13:05";
    QTest::newRow("editor date") << "mm/dd/yy" << afternoon << "12/21/26";
    QTest::newRow("editor date and time") << "mm/dd/yy hh:mmam/pm" << afternoon << "12/21/26 01:05pm";
    QTest::newRow("file panel in capitals")
        << "mm/dd/yy hh:mm:ss AM/PM" << afternoon << "12/21/26 01:05:09 PM";
    QTest::newRow("mark in the case written") << "h A/P" << morning << "9 A";
    QTest::newRow("four-digit year") << "yyyy" << morning << "2009";
    // After a day, m is the month: 2 January gives "2 1", where minutes would give "2 30".
    QTest::newRow("month after a day is a month") << "d m" << morning << "2 1";
    QTest::newRow("minutes after an hour and a separator") << "h:m" << afternoon << "13:5";
    // A mark governs the hour nearest before it, so the first hh stays 13 and the second becomes
    // 01.
    QTest::newRow("mark after the next hour does not count")
        << "hh hh a/p" << afternoon << "13 01 p";
    QTest::newRow("quoted text is copied") << "'at' h:mm" << afternoon << "at 13:05";
    QTest::newRow("unknown letters are copied") << "h:mm x" << afternoon << "13:05 x";
    // Without "/p" or "m/pm" after it, a is no mark, and the hour stays on the 24-hour clock.
    QTest::newRow("lone a is a letter") << "h a" << afternoon << "13 a";
    QTest::newRow("empty format") << "" << afternoon << "";
    // The text runs to the end of the format, and the opening quote is dropped.
    QTest::newRow("unterminated quote") << "h 'rest" << afternoon << "13 rest";
}

void TestDateFormat::formats()
{
    QFETCH(QString, format);
    QFETCH(QDateTime, when);
    QFETCH(QString, expected);
    QCOMPARE(FormatDateTime(format, when), expected);
}

void TestDateFormat::separatorsFromLocale_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QChar>("date");
    QTest::addColumn<QChar>("time");
    QTest::newRow("German") << "de_DE" << QChar('.') << QChar(':');
    QTest::newRow("Dutch") << "nl_NL" << QChar('-') << QChar(':');
    QTest::newRow("US English") << "en_US" << QChar('/') << QChar(':');
    QTest::newRow("Finnish") << "fi_FI" << QChar('.') << QChar('.');
    QTest::newRow("C locale: no date separator") << "C" << QChar('/') << QChar(':');
}

void TestDateFormat::separatorsFromLocale()
{
    QFETCH(QString, locale);
    QFETCH(QChar, date);
    QFETCH(QChar, time);
    const DateTimeLocale l = DateTimeLocale::fromLocale(QLocale(locale));
    QCOMPARE(l.dateSeparator, date);
    QCOMPARE(l.timeSeparator, time);
}

void TestDateFormat::localeSeparatorsAreUsed()
{
    DateTimeLocale l;
    l.dateSeparator = QLatin1Char('.');
    // 'h' is a format letter as well, so "1h05p" also shows that an inserted separator is not read
    // as part of the format.
    l.timeSeparator = QLatin1Char('h');
    // Index 0 is Monday, the weekday of the date below.
    l.shortDayNames[0] = QStringLiteral("Mo");
    setDateTimeLocale(l);
    const QDateTime afternoon(QDate(2026, 12, 21), QTime(13, 5));
    QCOMPARE(FormatDateTime(QStringLiteral("m/d ddd h:mma/p"), afternoon),
             QStringLiteral("12.21 Mo 1h05p"));
    QCOMPARE(DateSeparator(), QChar('.'));
    QCOMPARE(TimeSeparator(), QChar('h'));
}

void TestDateFormat::invalidDateGivesNoDayName()
{
    // QDate gives an invalid date the weekday 0, and with Monday at index 0 a plain "weekday minus
    // one" would look before the start of the names.
    QCOMPARE(FormatDateTime(QStringLiteral("ddd"), QDateTime()), QString());
}

QTEST_MAIN(TestDateFormat)
#include "tst_dateformat.moc"
