/*
 * Turns a date and time into text by scanning a format once from left to right, with separators
 * and short day names from the current locale record. That record is the one given to
 * setDateTimeLocale until it is reset, otherwise the system's. Field letters count in either case,
 * and two depend on their surroundings: m on the field before it, h on an am/pm mark after it.
 */
#include "platform/dateformat.h"

#include <cstdlib>
#include <optional>

namespace {

// The first separator character in one of Qt's locale formats ("dd/MM/yyyy", "HH:mm"),
// outside quoted text; the fallback when the format has none (blanks do not count: the C
// locale's "d MMM yyyy" has no date separator).
QChar separatorIn(const QString &format, QChar fallback)
{
    // Each quote toggles the state, so quoted letters and marks are passed over: H'h'mm has no
    // separator outside the quotes and gives the fallback.
    bool quoted = false;
    for (const QChar c : format) {
        if (c == QLatin1Char('\'')) {
            quoted = !quoted;
            continue;
        }
        if (quoted || c.isLetter() || c.isSpace())
            continue;
        return c;
    }
    return fallback;
}

// Empty means that no locale was set and the system's applies.
std::optional<DateTimeLocale> &fixedLocale()
{
    static std::optional<DateTimeLocale> fixed;
    return fixed;
}

QString twoDigits(int n)
{
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

bool startsWithAt(const QString &s, qsizetype i, QLatin1StringView what)
{
    return QStringView(s).mid(i).startsWith(what, Qt::CaseInsensitive);
}

// True when an am/pm mark follows the hour field that ends at i, before the next hour
// field: the hour is then on the 12-hour clock.
bool twelveHourAfter(const QString &format, qsizetype i)
{
    // The scan starts behind the hour field, so that field's own letters cannot end it. Quoted
    // text is skipped: h:mm am/pm is on the 12-hour clock, h:mm 'am/pm' is not.
    QChar quote;
    for (; i < format.size(); ++i) {
        const QChar c = format.at(i);
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
            continue;
        }
        const QChar l = c.toLower();
        if (l == QLatin1Char('h'))
            return false;
        if (l == QLatin1Char('a'))
            return startsWithAt(format, i, QLatin1StringView("am/pm"))
                || startsWithAt(format, i, QLatin1StringView("a/p"));
    }
    return false;
}

} // namespace

DateTimeLocale DateTimeLocale::fromSystem()
{
    return fromLocale(QLocale::system());
}

DateTimeLocale DateTimeLocale::fromLocale(const QLocale &system)
{
    DateTimeLocale l;
    l.dateSeparator = separatorIn(system.dateFormat(QLocale::ShortFormat), QLatin1Char('/'));
    l.timeSeparator = separatorIn(system.timeFormat(QLocale::ShortFormat), QLatin1Char(':'));
    // Qt counts days from 1, Monday, to 7, Sunday; the slots run from 0 to 6. A day without a name
    // keeps its slot's initial value.
    for (int day = 1; day <= 7; ++day) {
        const QString name = system.dayName(day, QLocale::ShortFormat);
        if (!name.isEmpty())
            l.shortDayNames[size_t(day - 1)] = name;
    }
    return l;
}

// The result may refer to the fixed locale, so it must not be held across a set or reset. The
// system's is read when first needed and then kept; later changes to the system settings are not
// seen.
const DateTimeLocale &dateTimeLocale()
{
    if (fixedLocale())
        return *fixedLocale();
    static const DateTimeLocale system = DateTimeLocale::fromSystem();
    return system;
}

void setDateTimeLocale(const DateTimeLocale &locale)
{
    fixedLocale() = locale;
}

void resetDateTimeLocale()
{
    fixedLocale().reset();
}

QChar DateSeparator()
{
    return dateTimeLocale().dateSeparator;
}

QChar TimeSeparator()
{
    return dateTimeLocale().timeSeparator;
}

QString FormatDateTime(const QString &format, const QDateTime &when)
{
    const DateTimeLocale &loc = dateTimeLocale();
    const QDate date = when.date();
    const QTime time = when.time();
    QString out;
    out.reserve(format.size() + 8);
    bool afterHour = false; // the last letter field was an hour: "m" means minutes

    qsizetype i = 0;
    const qsizetype n = format.size();
    // Length of the run of one letter from i on, in either case, without moving i. The letter must
    // be passed in lower case.
    auto runOf = [&](QChar letter) {
        qsizetype count = 0;
        while (i + count < n && format.at(i + count).toLower() == letter)
            ++count;
        return count;
    };

    while (i < n) {
        const QChar c = format.at(i);
        const QChar l = c.toLower();
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            // Without a closing quote the rest of the format is literal. The hour flag is left
            // alone, so h'h'mm at 9:05 gives 9h05.
            const qsizetype end = format.indexOf(c, i + 1);
            const qsizetype stop = end < 0 ? n : end;
            out += QStringView(format).mid(i + 1, stop - i - 1);
            i = end < 0 ? n : end + 1;
            continue;
        }
        if (c == QLatin1Char('/')) {
            out += loc.dateSeparator;
            ++i;
            continue;
        }
        if (c == QLatin1Char(':')) {
            out += loc.timeSeparator;
            ++i;
            continue;
        }
        if (l == QLatin1Char('a')) {
            const bool pm = time.hour() >= 12;
            if (startsWithAt(format, i, QLatin1StringView("am/pm"))) {
                // "am" or "pm" in the case the format writes them.
                out += pm ? format.mid(i + 3, 2) : format.mid(i, 2);
                i += 5;
            } else if (startsWithAt(format, i, QLatin1StringView("a/p"))) {
                out += pm ? format.at(i + 2) : format.at(i);
                i += 3;
            } else {
                out += c;
                ++i;
            }
            afterHour = false;
            continue;
        }
        if (l == QLatin1Char('d')) {
            const qsizetype count = runOf(l);
            if (count >= 3) {
                const int dow = date.dayOfWeek(); // 0 for an invalid date
                if (dow >= 1 && dow <= 7)
                    out += loc.shortDayNames[size_t(dow - 1)];
                i += 3;
            } else {
                out += count == 2 ? twoDigits(date.day()) : QString::number(date.day());
                i += count;
            }
            afterHour = false;
            continue;
        }
        if (l == QLatin1Char('m')) {
            const qsizetype count = std::min<qsizetype>(runOf(l), 2);
            // With / and : as separators, mm/dd hh:mm on 4 March at 9:05 gives 03/04 09:05. The
            // first mm follows no hour; the second does, since separators leave the flag alone.
            const int value = afterHour ? time.minute() : date.month();
            out += count == 2 ? twoDigits(value) : QString::number(value);
            i += count;
            afterHour = false;
            continue;
        }
        if (l == QLatin1Char('y')) {
            const qsizetype count = runOf(l);
            // The year 2007 gives 2007 for three or more letters, otherwise 07.
            if (count > 2)
                out += QStringLiteral("%1").arg(date.year(), 4, 10, QLatin1Char('0'));
            else
                out += twoDigits(std::abs(date.year()) % 100);
            i += count;
            afterHour = false;
            continue;
        }
        if (l == QLatin1Char('h')) {
            const qsizetype count = std::min<qsizetype>(runOf(l), 2);
            i += count;
            int hour = time.hour();
            // The search needs i to be past this field already. With a mark, 0 becomes 12 and 13
            // becomes 1, while 12 stays.
            if (twelveHourAfter(format, i)) {
                if (hour == 0)
                    hour = 12;
                else if (hour > 12)
                    hour -= 12;
            }
            out += count == 2 ? twoDigits(hour) : QString::number(hour);
            afterHour = true;
            continue;
        }
        if (l == QLatin1Char('s')) {
            const qsizetype count = std::min<qsizetype>(runOf(l), 2);
            out += count == 2 ? twoDigits(time.second()) : QString::number(time.second());
            i += count;
            afterHour = false;
            continue;
        }
        out += c;
        // Other letters end the hour's hold on m; blanks and punctuation do not, so h mm still
        // shows minutes.
        if (c.isLetter())
            afterHour = false;
        ++i;
    }
    return out;
}
