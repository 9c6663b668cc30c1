#pragma once
// The Run window's file panel: date, time and size of the file a history row names.

#include <QString>

// " <date> <time>  <size> bytes" when the whole text names an existing file (a row with
// parameters never does; relative names are looked up in the current directory), else
// empty. The date and time read "mm/dd/yy hh:mm:ss AM/PM" with the locale's separators.
QString RunFileInfoText(const QString &fileName);
