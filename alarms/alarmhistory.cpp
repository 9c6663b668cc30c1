/*
 * Keeps recent texts as numbered keys of a settings section. A list is read in, passed through the
 * add step with the confirmed text, then written back whole; the add step touches only its own
 * copy, so nothing is stored until the write. Without an open settings file, reading gives an
 * empty list and writing does nothing.
 */
#include "alarms/alarmhistory.h"

#include "platform/inifile.h"
#include "common/globals.h"

const QString MessagesSection = QStringLiteral("Messages");
const QString ExecutesSection = QStringLiteral("Executes");

namespace {

// Equal when only the letters A-Z differ in case.
bool sameIgnoringAsciiCase(const QString &a, const QString &b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        char16_t x = a.at(i).unicode();
        char16_t y = b.at(i).unicode();
        if (x >= 'A' && x <= 'Z')
            x += 'a' - 'A';
        if (y >= 'A' && y <= 'Z')
            y += 'a' - 'A';
        if (x != y)
            return false;
    }
    return true;
}

} // namespace

QStringList ReadAlarmHistory(const QString &section)
{
    QStringList items;
    if (!SettingsFile)
        return items;
    for (int key = 1; key <= MaxAlarmHistory; ++key) {
        const QString value = SettingsFile->readString(section, QString::number(key), QString());
        if (value.isEmpty())
            break;
        items.append(value);
    }
    return items;
}

// Only the newest item is compared, so a text found deeper in the list is added again on top. With
// "Lunch" on top, "LUNCH" is refused when case is ignored and added when the compare is exact. The
// length is not limited here; the write does that.
QStringList AddToAlarmHistory(QStringList history, const QString &text,
                              const QString &defaultText, HistoryCase compare)
{
    const auto same = [compare](const QString &a, const QString &b) {
        return compare == HistoryCase::Exact ? a == b : sameIgnoringAsciiCase(a, b);
    };
    bool add;
    if (history.isEmpty())
        add = !text.isEmpty() && !same(text, defaultText);
    else
        add = !same(text, history.constFirst()) && text != defaultText;
    if (add)
        history.prepend(text);
    return history;
}

void WriteAlarmHistory(const QString &section, const QStringList &history)
{
    if (!SettingsFile || history.isEmpty())
        return;
    // Old keys must go first, since reading runs on to the first gap and would pick up leftovers
    // behind a shorter list.
    SettingsFile->eraseSection(section);
    const int n = std::min(int(history.size()), MaxAlarmHistory);
    for (int i = 0; i < n; ++i)
        SettingsFile->writeString(section, QString::number(i + 1), history.at(i));
}
