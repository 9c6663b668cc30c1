#pragma once
// Fixes the date and time separators for a test, whatever the machine's locale.

#include "platform/dateformat.h"

inline void useDateSeparators(char date, char time)
{
    DateTimeLocale l;
    l.dateSeparator = QLatin1Char(date);
    l.timeSeparator = QLatin1Char(time);
    setDateTimeLocale(l);
}
