#pragma once
// The find and replace histories: numbered keys "1" to "8" of their sections, newest
// first. In memory a history grows by one text at the top whenever a new text is used;
// only the newest eight are stored.

#include <QString>
#include <QStringList>

class IniFile;

constexpr int MaxStoredSearchTexts = 8;
// The longest text the find and replace boxes take (and so the longest searched).
constexpr int MaxSearchTextLength = 255;

inline const QString FinderHistorySection = QStringLiteral("Finder History");
inline const QString ReplacerHistorySection = QStringLiteral("Replacer History");
inline const QString ReplacerHistory2Section = QStringLiteral("Replacer History2");

// Keys "1", "2", ... in turn, at most eight; the first empty or missing value ends it.
QStringList LoadSearchHistory(const IniFile &ini, const QString &section);

// Puts text at the top unless it is empty or equals the top entry apart from the case of
// the letters a to z. A text equal to an entry further down is added all the same.
// True when it was added.
bool AddSearchText(QStringList &history, const QString &text);

// Erases the section and writes the first eight entries; an empty history leaves the
// section as it is.
void SaveSearchHistory(IniFile &ini, const QString &section, const QStringList &history);
