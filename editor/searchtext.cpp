/*
 * Builds the search messages, turns a Go To input into a line number or a line-start text, and
 * tests lines against such a text. ParseGoTo returns its text already upper-cased, as
 * LineStartMatches requires, since that raises only the line's letters.
 */
#include "editor/searchtext.h"
#include "common/utils.h"

#include <algorithm>

QString NotFoundMessage(const QString &findText)
{
    return QLatin1Char('"') + findText + QStringLiteral("\" not found.");
}

QString LineSearchAbortedMessage(const QString &lineStartText)
{
    return QStringLiteral("Line start search for \"") + lineStartText + QStringLiteral("\" aborted.");
}

QString LineStartNotFoundMessage(const QString &lineStartText)
{
    return QStringLiteral("Line starting with \"") + lineStartText + QStringLiteral("\" not found.");
}

GoToRequest ParseGoTo(const QString &input, qint64 lineTotal)
{
    GoToRequest r;
    const QString s = UpperCaseAscii(TrimBlanks(input));
    if (s.isEmpty())
        return r;
    const QChar c = s.at(0);
    if (c >= u'0' && c <= u'9') {
        const std::optional<int> n = ParseDecimal(s);
        if (!n) {
            r.kind = GoToRequest::BadNumber;
            return r;
        }
        r.kind = GoToRequest::Line;
        // The inner max keeps the range valid for an empty text; with 120 lines, 0 gives 1 and 900
        // gives 120.
        r.line = std::clamp<qint64>(*n, 1, std::max<qint64>(lineTotal, 1));
        return r;
    }
    r.kind = GoToRequest::LineStart;
    r.text = s;
    return r;
}

bool LineStartMatches(QStringView line, QStringView upperText)
{
    qsizetype start = 0;
    // Stopping before the last character keeps one blank of an all-blank line; for an empty line
    // the signed bound is -1 and nothing is read.
    while (start < line.size() - 1 && IsBlank(line.at(start)))
        ++start;
    const qsizetype n = upperText.size();
    if (line.size() - start < n)
        return false;
    for (qsizetype k = 0; k < n; ++k) {
        char16_t c = line.at(start + k).unicode();
        if (c >= u'a' && c <= u'z')
            c -= 32;
        if (c != upperText.at(k).unicode())
            return false;
    }
    return true;
}
