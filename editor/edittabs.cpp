/*
 * Derives tab names, captions, size texts and shortened paths from plain values, and plans which
 * tab takes the next file. Nothing here keeps state: PlanFreeTab reads a snapshot of the tab
 * states and returns the tabs to visit, leaving the caller to act on the plan. Placeholder names
 * come from UntitledTabName and are recognised by IsUntitledName from their text alone.
 */
#include "editor/edittabs.h"

#include "common/utils.h"

QChar TabDigit(int n)
{
    const QString two = QString::number(n).rightJustified(2, QLatin1Char('0'));
    return two.at(1);
}

QString UntitledTabName(int n)
{
    return QStringLiteral("- ") + TabDigit(n) + QStringLiteral(" -");
}

bool IsUntitledName(const QString &name)
{
    return name.size() >= 2 && name.startsWith(QLatin1String("- "))
        && name.endsWith(QLatin1String(" -"));
}

QString TabCaptionOf(const QString &name)
{
    QString part = name;
    if (!IsUntitledName(name)) {
        const qsizetype slash = name.lastIndexOf(QLatin1Char('/'));
        part = name.mid(slash + 1);
    }
    part = LowerCaseAscii(part);
    if (part.size() > 14)
        part = part.left(12) + QStringLiteral("..");
    return part;
}

QString StoredTabCaption(const QString &caption)
{
    return caption.left(12);
}

QString StatusSizeText(qint64 bytes)
{
    // Whole kilobytes, rounded down: 2,047 bytes show as 1K.
    if (bytes < 1024)
        return FormatThousands(bytes);
    return FormatThousands(bytes / 1024) + QLatin1Char('K');
}

QString ShortenPath(const QString &path)
{
    if (path.size() <= ShortPathLength)
        return path;
    const QLatin1Char sep('/');
    const qsizetype first = path.indexOf(sep);
    const qsizetype second = first < 0 ? -1 : path.indexOf(sep, first + 1);
    if (second < 0)
        return path.left(3) + QStringLiteral("..") + path.right(45);
    const QString head = path.left(second + 1);
    // The end part begins at a separator; drop directories from its front until the whole
    // fits, but never the file name itself.
    const qsizetype last = path.lastIndexOf(sep);
    qsizetype start = second;
    while (start < last) {
        const QString candidate = head + QStringLiteral("..") + path.mid(start);
        if (candidate.size() <= ShortPathLength)
            return candidate;
        start = path.indexOf(sep, start + 1);
    }
    // Only the file name is left to keep; with a long name or head the result can exceed
    // ShortPathLength.
    return head + QStringLiteral("..") + path.mid(last);
}

FreeTabPlan PlanFreeTab(int current, const TabState (&tabs)[TabCount + 1])
{
    FreeTabPlan plan;
    if (current < 1 || current > TabCount)
        current = 1;
    if (tabs[current].untitled && !tabs[current].modified) {
        plan.taken = current;
        return plan;
    }
    // Tabs after the current one come first, then the order wraps: from tab 8 it is 9, 10, then 1
    // to 7.
    QList<int> order;
    for (int n = current + 1; n <= TabCount; ++n)
        order.append(n);
    for (int n = 1; n < current; ++n)
        order.append(n);
    for (int n : order) {
        plan.probes.append(n);
        ++plan.untitledProbes;
        if (tabs[n].untitled && !tabs[n].modified) {
            plan.taken = n;
            return plan;
        }
    }
    // Second pass over the same tabs, now accepting a named one without changes, so a tab can
    // appear twice in probes. If none qualifies, taken stays 0.
    for (int n : order) {
        plan.probes.append(n);
        if (!tabs[n].modified) {
            plan.taken = n;
            return plan;
        }
    }
    return plan;
}
