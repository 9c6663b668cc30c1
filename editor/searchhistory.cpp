/*
 * Reads, grows and writes a history list kept under numbered keys, newest first. The list in
 * memory may outgrow what is stored, since the cut to MaxStoredSearchTexts comes at saving.
 */
#include "editor/searchhistory.h"
#include "platform/inifile.h"

namespace {

bool SameIgnoringAsciiCase(const QString &a, const QString &b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        char16_t x = a.at(i).unicode(), y = b.at(i).unicode();
        // Letters a to z lie 32 above A to Z, so 'q' (113) becomes 'Q' (81); accented letters
        // still differ by case.
        if (x >= u'a' && x <= u'z')
            x -= 32;
        if (y >= u'a' && y <= u'z')
            y -= 32;
        if (x != y)
            return false;
    }
    return true;
}

} // namespace

QStringList LoadSearchHistory(const IniFile &ini, const QString &section)
{
    QStringList texts;
    for (int i = 1; i <= MaxStoredSearchTexts; ++i) {
        const QString value = ini.readRaw(section, QString::number(i), QString());
        if (value.isEmpty())
            break;
        // The boxes take no more than this, so that what is searched is what is stored.
        texts.append(value.left(MaxSearchTextLength));
    }
    return texts;
}

bool AddSearchText(QStringList &history, const QString &text)
{
    if (text.isEmpty())
        return false;
    if (!history.isEmpty() && SameIgnoringAsciiCase(history.constFirst(), text))
        return false;
    history.prepend(text);
    return true;
}

void SaveSearchHistory(IniFile &ini, const QString &section, const QStringList &history)
{
    if (history.isEmpty())
        return;
    // Without the erase, saving 3 entries over 8 would leave keys 4 to 8 to be read back as
    // history.
    ini.eraseSection(section);
    const qsizetype n = std::min<qsizetype>(history.size(), MaxStoredSearchTexts);
    for (qsizetype i = 0; i < n; ++i)
        ini.writeString(section, QString::number(i + 1), history.at(i));
}
