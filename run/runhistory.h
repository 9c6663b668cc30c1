#pragma once
// The Run window's history of commands: read from and written to section History of the
// settings file, newest first. Kept apart from the window so it can be tested alone.

#include <QString>
#include <QStringList>

class IniFile;

// Rows kept in the settings file; in memory the history has no limit.
constexpr int MaxRunHistory = 24;

// Keys "1", "2", ... of section History, up to MaxRunHistory; reading stops at the first
// missing or empty value. Values are taken whole.
QStringList LoadRunHistory(const IniFile &ini);

// Rewrites section History from the rows in list order, at most MaxRunHistory of them.
// A history with nothing to store leaves the section as it is. A row the file cannot hold as
// one value (a line feed) is left out rather than split, so that a later start never
// offers a different command; every row read (a carriage return in it too) is written
// back, and long rows are stored whole, as they are read.
void SaveRunHistory(IniFile &ini, const QStringList &rows);

// Whether a row can be stored as it is.
bool IsStorableHistoryRow(const QString &row);

// Adds a command in front unless it already stands first, spelled exactly the same (names
// are case-sensitive here). True when a row was inserted.
bool AddToHistory(QStringList &rows, const QString &text);

// Vertical offset of a history row's text from the row's top, by the Run font's size in
// points: rows are 24 pixels high and smaller fonts sit lower.
int HistoryTextOffset(int fontSize);
