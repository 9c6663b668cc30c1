#pragma once
// Small text, file and environment utilities that every module uses.

#include <QByteArray>
#include <QChar>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

// Longest text a utility returns.
constexpr int MaxTextLength = 255;

QString TitleFromFileName(const QString &path);
// A zero-terminated copy of the text that owns its memory.
QByteArray PCharOf(const QString &text);
bool IsBlank(QChar c);
QString TrimBlanks(const QString &text);
QString TrimLeadingBlanks(const QString &text);
QString GetEnvVar(const QString &name);
void Beep();
qint64 FileSizeByName(const QString &fileName);
QDateTime FileDateByName(const QString &fileName);
QString UpperCaseAscii(const QString &text);
QString LowerCaseAscii(const QString &text);
QString AddBackslash(const QString &text);
QString RemoveBackslash(const QString &text);
QString FormatThousands(qint64 value);
// The text's lines, split at CR LF, a lone LF or a lone CR; a break at the very end adds no
// empty line. Lines are taken whole, however long.
QStringList SplitLines(const QString &text);
// A signed decimal number that fits 32 bits, with nothing after it (not even a blank);
// leading blanks are skipped only when asked for. Nothing for anything else.
std::optional<int> ParseDecimal(QStringView text, bool skipLeadingBlanks = false);
