#pragma once
// Texts of the find, replace and go-to commands, apart from the window.

#include <QString>
#include <QStringView>

#include <optional>

// The message of a find or replace that found nothing.
QString NotFoundMessage(const QString &findText);
QString LineSearchAbortedMessage(const QString &lineStartText);
QString LineStartNotFoundMessage(const QString &lineStartText);

// What Go To makes of its input.
struct GoToRequest {
    enum Kind { Nothing, Line, BadNumber, LineStart } kind = Nothing;
    qint64 line = 0;   // Line: already clamped to 1..lineTotal
    QString text;      // LineStart: the text to look for, upper case
};
// The input stripped of blanks at both ends and upper-cased (a to z); a leading digit
// makes it a line number (BadNumber when it does not convert to a 32-bit number, else
// clamped to the text's lines), anything else a line-start text.
GoToRequest ParseGoTo(const QString &input, qint64 lineTotal);

// Whether a line, leading blanks stripped (a line of blanks keeps one) and upper-cased
// (a to z), begins with text (upper case already). The same as stripping, upper-casing and
// cutting to the text's length, without making any of those copies.
bool LineStartMatches(QStringView line, QStringView upperText);
