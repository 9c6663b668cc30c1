#pragma once
// Date and time texts in the program's own format letters, with the date and time
// separators of the desktop's locale (one character each).
//
// Format letters (any case, except that am/pm and a/p print as written):
//   d  dd      day without / with a leading zero      ddd   short day name ("Mon")
//   m  mm      month without / with a leading zero; minutes right after an hour field
//   yy yyyy    year in two / four digits
//   h  hh      hour without / with a leading zero; 12-hour when an am/pm mark follows
//   s  ss      seconds without / with a leading zero
//   am/pm a/p  "am"/"pm" or "a"/"p", in the case the format writes them
//   /  :       the date separator and the time separator
// Text in single or double quotes is copied without its quotes; any other character is
// copied as it stands.
//
// Tests fix the separators and day names with setDateTimeLocale().

#include <QChar>
#include <QDateTime>
#include <QLocale>
#include <QString>
#include <array>

struct DateTimeLocale {
    QChar dateSeparator = QLatin1Char('/');
    QChar timeSeparator = QLatin1Char(':');
    // Short day names, Monday first.
    std::array<QString, 7> shortDayNames{
        QStringLiteral("Mon"), QStringLiteral("Tue"), QStringLiteral("Wed"),
        QStringLiteral("Thu"), QStringLiteral("Fri"), QStringLiteral("Sat"),
        QStringLiteral("Sun")};

    // The separators of a locale's short formats and its short day names; "/" and ":"
    // where the formats show no separator.
    static DateTimeLocale fromLocale(const QLocale &locale);
    // The desktop's locale.
    static DateTimeLocale fromSystem();
};

// The locale in force: the system's, unless fixed.
const DateTimeLocale &dateTimeLocale();
void setDateTimeLocale(const DateTimeLocale &locale);
// Back to the system's locale.
void resetDateTimeLocale();

QChar DateSeparator();
QChar TimeSeparator();

QString FormatDateTime(const QString &format, const QDateTime &when);
