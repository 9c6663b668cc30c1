/*
 * Loads, filters, rewrites and extends the list of run commands, and works out how low a row's
 * text is drawn.
 */
#include "run/runhistory.h"
#include "platform/inifile.h"

namespace {
const QString HistorySection = QStringLiteral("History");
}

QStringList LoadRunHistory(const IniFile &ini)
{
    QStringList rows;
    for (int i = 1; i <= MaxRunHistory; ++i) {
        const QString value = ini.readRaw(HistorySection, QString::number(i), QString());
        if (value.isEmpty())
            break;
        rows.append(value);
    }
    return rows;
}

bool IsStorableHistoryRow(const QString &row)
{
    return !row.isEmpty() && !row.contains(QLatin1Char('\n'));
}

void SaveRunHistory(IniFile &ini, const QStringList &rows)
{
    QStringList stored;
    for (const QString &row : rows) {
        // The limit counts rows kept, so a row skipped as unstorable does not use up one of the
        // places.
        if (stored.size() == MaxRunHistory)
            break;
        if (IsStorableHistoryRow(row))
            stored.append(row);
    }
    if (stored.isEmpty())
        return;
    // Erased first, so that a shorter history leaves no old higher-numbered keys for the next
    // load.
    ini.eraseSection(HistorySection);
    for (qsizetype i = 0; i < stored.size(); ++i)
        ini.writeString(HistorySection, QString::number(i + 1), stored.at(i));
}

bool AddToHistory(QStringList &rows, const QString &text)
{
    if (!rows.isEmpty() && rows.constFirst() == text)
        return false;
    rows.prepend(text);
    return true;
}

int HistoryTextOffset(int fontSize)
{
    // Size 8 gives 6 and size 14 gives 0, as do sizes outside that range.
    return fontSize >= 8 && fontSize <= 14 ? 14 - fontSize : 0;
}
