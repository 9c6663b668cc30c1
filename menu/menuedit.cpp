// The level's record movements and what the editing commands do to submenu sections.

#include "menu/menustore.h"
#include "platform/inifile.h"
#include "common/globals.h"
#include "common/utils.h"

#include <optional>

namespace {

const QString TotalKey = QStringLiteral("MenuTotal");

// Titles that differ only in case count as one menu.
bool sameTitle(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// The stored index of a section's last entry; -1 when there is none.
int storedTotal(const IniFile &ini, const QString &section)
{
    return ini.readInteger(section, TotalKey, -1);
}

} // namespace

bool MenuStore::InsertRecord(int p, const MenuItemRecord &r)
{
    // MenuTotal is the index of the last record, -1 for an empty level, so p = MenuTotal + 1
    // appends. Fullness is checked first because the shift writes one slot past the last record.
    if (isFull() || p < 0 || p > MenuTotal + 1)
        return false;
    // Runs from the end down so no record is overwritten before it is copied: with MenuTotal 3 and
    // p 1, slots 3, 2, 1 go to 4, 3, 2.
    for (int k = MenuTotal; k >= p; --k)
        MenuRecords[size_t(k + 1)] = MenuRecords[size_t(k)];
    MenuRecords[size_t(p)] = r;
    ++MenuTotal;
    return true;
}

bool MenuStore::RemoveRecord(int p)
{
    if (p < 0 || p > MenuTotal)
        return false;
    for (int k = p; k < MenuTotal; ++k)
        MenuRecords[size_t(k)] = MenuRecords[size_t(k + 1)];
    // The vacated last slot is reset so no stale copy remains beyond MenuTotal.
    MenuRecords[size_t(MenuTotal)] = MenuItemRecord();
    --MenuTotal;
    return true;
}

bool MenuStore::MoveRecord(int s, int t)
{
    if (s < 0 || s > MenuTotal || t < 0 || t > MenuTotal)
        return false;
    const MenuItemRecord kept = MenuRecords[size_t(s)];
    // The records between shift toward s: moving 1 to 3 puts 2 into 1 and 3 into 2, then the kept
    // record lands in 3. With s equal to t nothing shifts.
    if (t < s)
        for (int k = s - 1; k >= t; --k)
            MenuRecords[size_t(k + 1)] = MenuRecords[size_t(k)];
    else
        for (int k = s + 1; k <= t; ++k)
            MenuRecords[size_t(k - 1)] = MenuRecords[size_t(k)];
    MenuRecords[size_t(t)] = kept;
    return true;
}

bool MenuStore::isLevelOnStack(const QString &title) const
{
    if (sameTitle(title, RootMenuTitle))
        return true;
    for (int l = 1; l <= Levels.CurrentLevel && l <= MaxMenuLevels; ++l)
        if (sameTitle(title, Levels.LevelTitles[size_t(l)]))
            return true;
    return false;
}

void MenuStore::EraseSubmenuSection(const QString &title)
{
    // A title on the level stack, the root included, keeps its section.
    if (!SettingsFile || title.isEmpty() || isLevelOnStack(title))
        return;
    SettingsFile->eraseSection(MenuSection(title));
}

QString MenuStore::RenameProblem(const QString &oldTitle, const QString &newTitle) const
{
    // An empty result means no objection, which includes the cases where nothing would be moved.
    if (!SettingsFile || sameTitle(oldTitle, newTitle) || isLevelOnStack(oldTitle))
        return QString();
    if (storedTotal(*SettingsFile, MenuSection(oldTitle)) < 0)
        return QString();
    if (SettingsFile->sectionExists(MenuSection(newTitle)) || isLevelOnStack(newTitle))
        return QStringLiteral("A menu titled \"%1\" already exists.").arg(newTitle);
    return QString();
}

bool MenuStore::MoveSubmenuSection(const QString &oldTitle, const QString &newTitle)
{
    if (!RenameProblem(oldTitle, newTitle).isEmpty())
        return false;
    IniFile *ini = SettingsFile;
    // RenameProblem is also empty when there is nothing to move, so those cases are sorted out
    // here and count as success.
    if (!ini || sameTitle(oldTitle, newTitle) || isLevelOnStack(oldTitle))
        return true;
    const QString from = MenuSection(oldTitle);
    const int total = storedTotal(*ini, from);
    if (total < 0)
        return true;
    // The texts as stored, every entry up to the stored total (a hand-edited section may
    // hold more than a level shows); the keys present decide, so a huge total costs nothing.
    QList<QPair<QString, QString>> entries;
    entries.append({TotalKey, ini->readRaw(from, TotalKey, QString())});
    for (const QString &key : ini->sectionKeys(from)) {
        // With a total of 4, keys 0 to 4 move along with the total; a key 7 goes with the erased
        // section.
        const std::optional<int> n = ParseDecimal(key);
        if (n && *n >= 0 && *n <= total)
            entries.append({key, ini->readRaw(from, key, QString())});
    }
    const QString to = MenuSection(newTitle);
    // The values must be read before this, since afterwards the old section is gone.
    ini->eraseSection(from);
    for (const auto &[key, value] : std::as_const(entries))
        ini->writeString(to, key, value);
    return true;
}
