/*
 * Sorts lines ignoring case and joins them into one text block. The sort works on a list of
 * indexes, with a comparison key prepared per line, so the strings stay put until the final order
 * is known; the caller's list is then replaced in one go.
 */
#include "editor/sortlines.h"

#include <QCollator>
#include <QCollatorSortKey>

#include <algorithm>
#include <numeric>
#include <vector>

void SortLinesNoCase(QStringList &lines)
{
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::vector<qsizetype> order(size_t(lines.size()));
    std::iota(order.begin(), order.end(), qsizetype(0));
    // Returns true when at least one line is empty, with the answer in less. Two empty lines give
    // false both ways, which std::sort needs for equal elements.
    auto emptyFirst = [&](qsizetype a, qsizetype b, bool *less) {
        const bool ea = lines.at(a).isEmpty(), eb = lines.at(b).isEmpty();
        *less = ea && !eb;
        return ea || eb;
    };
    if (collator.locale().language() == QLocale::C) {
        // The C locale collates by code unit, ignoring case; its sort keys would keep the
        // case. Case-folded copies, made once, compare the same way.
        std::vector<QString> folded;
        // folded keeps the original line order, so the indexes stay valid while order is
        // rearranged.
        folded.reserve(size_t(lines.size()));
        for (const QString &line : std::as_const(lines))
            folded.push_back(line.toCaseFolded());
        std::sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) {
            bool less;
            if (emptyFirst(a, b, &less))
                return less;
            return QtPrivate::compareStrings(folded[size_t(a)], folded[size_t(b)], Qt::CaseSensitive) < 0;
        });
    } else {
        // Keys once per line: comparing keys is far cheaper than collating at each
        // comparison.
        std::vector<QCollatorSortKey> keys;
        keys.reserve(size_t(lines.size()));
        for (const QString &line : std::as_const(lines))
            keys.push_back(collator.sortKey(line));
        std::sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) {
            bool less;
            if (emptyFirst(a, b, &less))
                return less;
            return keys[size_t(a)].compare(keys[size_t(b)]) < 0;
        });
    }
    QStringList sorted;
    sorted.reserve(lines.size());
    for (qsizetype i : order)
        sorted.append(lines.at(i));
    lines = std::move(sorted);
}

QString JoinSortedLines(const QStringList &lines)
{
    qsizetype total = 0;
    // The 2 is the CR LF: "ab" and an empty line reserve 4 + 2 = 6 characters.
    for (const QString &line : lines)
        total += line.size() + 2;
    QString out;
    out.reserve(total);
    for (const QString &line : lines) {
        out += line;
        out += QLatin1String("\r\n");
    }
    return out;
}
