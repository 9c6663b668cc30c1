#pragma once
// The message and program histories of the alarm properties dialog: keys "1" to "24" of
// sections "Messages" and "Executes", newest first.

#include <QString>
#include <QStringList>

constexpr int MaxAlarmHistory = 24;

extern const QString MessagesSection;  // "Messages"
extern const QString ExecutesSection;  // "Executes"

// Keys "1" upward, until the first missing or empty value or key "24".
QStringList ReadAlarmHistory(const QString &section);

// The history after a confirmed text. The text goes to the top when it is new there: an
// empty history takes any text but the default, otherwise the text must differ from the
// newest item and must not be the default. Messages compare A-Z without regard to case
// (and only the empty history's default test does), programs exactly.
enum class HistoryCase { IgnoreAsciiCase, Exact };
QStringList AddToAlarmHistory(QStringList history, const QString &text,
                              const QString &defaultText, HistoryCase compare);

// Rewrites the section with the first 24 items; an empty history leaves it as it was.
void WriteAlarmHistory(const QString &section, const QStringList &history);
