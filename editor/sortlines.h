#pragma once
// The Sort Lines step on a block of whole lines, apart from the window: the lines out of
// the block, a case-insensitive sort by the locale's collation, the block back.

#include <QString>
#include <QStringList>

// The largest block sorted (its size with each line break counted as two characters) and
// the most lines.
constexpr qint64 MaxSortBlockSize = 32767;
constexpr int MaxSortLines = 16380;

inline const QString SortClipboardWarning = QStringLiteral(
    "Clipboard contains text data which will be abandoned during the sort process.  Continue?");
inline const QString SortTooLargeMessage =
    QStringLiteral("16-bit version can only sort lines with text totaling up to 32K.");
inline const QString SortTooManyLinesMessage = QStringLiteral("Too many lines to sort.");

// Ascending by the locale's collation, ignoring case; lines that compare equal may change
// places. An empty line sorts first.
void SortLinesNoCase(QStringList &lines);
// Each line followed by CR LF.
QString JoinSortedLines(const QStringList &lines);
