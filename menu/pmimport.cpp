/*
 * Turns text replies of the "Progman" service into sections of the launcher menu. A group reply
 * passes through ProgmanGroupEntries, which splits, checks and sorts its item lines; a list of
 * group names passes through PlanProgmanGroups, which settles the menu titles. The two Write
 * functions then store the results in the settings. Planning reads the stored "PM Groups" menu to
 * recognise the groups of an earlier import, so it has to run before WriteProgmanGroupsMenu
 * replaces that menu.
 */
#include "menu/pmimport.h"

#include "platform/inifile.h"
#include "common/utils.h"

#include <QSet>

#include <algorithm>
#include <optional>

namespace {

const QString TotalKey = QStringLiteral("MenuTotal");
const QString PMSuffix = QStringLiteral(" (PM)");

struct Field {
    QString text;
    bool quoted = false;
};

// The fields of a line; nothing when a quoted field is not closed. Blanks before an
// opening quote are skipped; text between a closing quote and the next comma is not
// part of the field.
std::optional<QList<Field>> splitFields(const QString &line)
{
    // The line "A, ""B""",C gives two fields: the quoted text A, "B" and the plain text C. A line
    // that ends in a comma gives a last, empty field.
    QList<Field> fields;
    const qsizetype n = line.size();
    qsizetype i = 0;
    while (true) {
        Field f;
        qsizetype j = i;
        while (j < n && line.at(j) == u' ')
            ++j;
        if (j < n && line.at(j) == u'"') {
            f.quoted = true;
            bool closed = false;
            for (++j; j < n; ++j) {
                if (line.at(j) != u'"') {
                    f.text += line.at(j);
                } else if (j + 1 < n && line.at(j + 1) == u'"') {
                    f.text += u'"';
                    ++j;
                } else {
                    closed = true;
                    ++j;
                    break;
                }
            }
            if (!closed)
                return std::nullopt;
            i = j;
        }
        // After a quoted field i stands behind the closing quote, so commas inside the quotes are
        // not found here. For a plain field i is still its start, so its leading blanks stay in
        // the text.
        const qsizetype comma = line.indexOf(u',', i);
        if (!f.quoted)
            f.text = line.mid(i, comma < 0 ? n - i : comma - i);
        fields.append(f);
        if (comma < 0)
            break;
        i = comma + 1;
    }
    return fields;
}

QString trimmedTitle(const QString &text)
{
    // The second trim removes a blank that the cut at 40 characters can leave at the end.
    return TrimBlanks(TrimBlanks(text).left(MaxMenuTitleLength));
}

bool sameText(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// The submenu titles that the stored "PM Groups" menu lists: an earlier import's groups.
QSet<QString> listedGroups(const IniFile &ini)
{
    QSet<QString> listed;
    const QString section = MenuSection(PMGroupsTitle);
    // A missing total gives -1, and the loop below then does not run.
    const int total = std::clamp(ini.readInteger(section, TotalKey, -1), -1, MaxMenuEntries - 1);
    for (int i = 0; i <= total; ++i) {
        MenuItemRecord r;
        if (ParseItemString(ini.readString(section, QString::number(i), QString()), r)
            && r.isSubmenu())
            listed.insert(r.Title.toCaseFolded());
    }
    return listed;
}

} // namespace

bool ParseGroupItemLine(const QString &line, ProgmanItem &item)
{
    if (line.size() <= 10)
        return false;
    const std::optional<QList<Field>> fields = splitFields(line);
    // Title, command, directory, icon path, X, Y, icon index and one more at least.
    if (!fields || fields->size() < 8 || !fields->at(0).quoted || !fields->at(1).quoted)
        return false;
    const QList<Field> &f = *fields;
    item.Title = f.at(0).text.left(MaxProgmanFieldLength);
    item.Command = f.at(1).text.left(MaxProgmanFieldLength);
    item.Directory = f.at(2).text.left(MaxProgmanFieldLength);
    item.IconPath = f.at(3).text.left(MaxProgmanFieldLength);
    const std::optional<int> y = ParseDecimal(f.at(5).text, true);
    const std::optional<int> index = ParseDecimal(f.at(6).text, true);
    if (y)
        item.Y = *y;
    if (index)
        item.IconIndex = *index;
    return y && index;
}

QStringList SortedIgnoringCase(const QStringList &texts)
{
    QStringList sorted = texts;
    std::stable_sort(sorted.begin(), sorted.end(), [](const QString &a, const QString &b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    return sorted;
}

QString ProgmanItemEntry(const ProgmanItem &item)
{
    MenuItemRecord r;
    r.Title = trimmedTitle(item.Title);
    r.Command = TrimBlanks(item.Command);
    r.Directory = TrimBlanks(item.Directory);
    r.IconFile = TrimBlanks(item.IconPath);
    r.RunState = 1;
    // The index is checked as the full number that was read. Narrowing it first would turn 300
    // into 44 and hide that it is over the limit.
    if (!MenuItemProblem(r.Title, r.Command, r.Directory, 1, r.IconFile, item.IconIndex).isEmpty())
        return QString();
    r.IconIndex = qint8(item.IconIndex);
    return MenuItemString(r);
}

QStringList ProgmanGroupEntries(const QString &reply)
{
    QStringList lines = SplitLines(reply);
    if (!lines.isEmpty())
        lines.removeFirst();
    QStringList entries;
    // The limit counts lines, not entries: a line that gives no entry still uses up one of the 49.
    for (qsizetype i = 0; i < lines.size() && i < MaxProgmanItems; ++i) {
        ProgmanItem item;
        if (!ParseGroupItemLine(lines.at(i), item))
            continue;
        const QString entry = ProgmanItemEntry(item);
        if (!entry.isEmpty())
            entries.append(entry);
    }
    return SortedIgnoringCase(entries);
}

QString ProgmanGroupEntry(const QString &title)
{
    // The title "Games" gives "Games|||-1|PROGMAN.EXE|7": command and directory are empty, and -1
    // marks a submenu.
    return title + QStringLiteral("|||-1|") + ProgmanIconFile + QStringLiteral("|7");
}

QList<ProgmanGroup> PlanProgmanGroups(const QStringList &groupNames, const IniFile &ini)
{
    QStringList names;
    for (const QString &name : groupNames)
        if (!name.trimmed().isEmpty())
            names.append(name);
    // Sorting comes before the cut, so the 49 names kept are the first in the alphabet and not the
    // first in the reply.
    names = SortedIgnoringCase(names);
    if (names.size() > MaxProgmanGroups)
        names.resize(MaxProgmanGroups);

    const QSet<QString> listed = listedGroups(ini);
    QSet<QString> used;
    // An existing section blocks a title unless the stored "PM Groups" menu lists it. A repeated
    // import therefore gets the same title again and replaces its own menu instead of adding a
    // second one.
    auto taken = [&](const QString &title) {
        return sameText(title, RootMenuTitle) || sameText(title, PMGroupsTitle)
            || used.contains(title.toCaseFolded())
            || (ini.sectionExists(MenuSection(title)) && !listed.contains(title.toCaseFolded()));
    };
    auto storable = [](const QString &title) {
        return MenuItemProblem(title, QString(), QString(), -1, ProgmanIconFile, 7).isEmpty();
    };

    QList<ProgmanGroup> groups;
    for (const QString &name : std::as_const(names)) {
        QString title = trimmedTitle(name);
        // The suffix has 5 characters, so the name is cut to 35 and the result stays within 40.
        // With the names "Games", "games" and "GAMES" the second becomes "games (PM)"; the third
        // finds both titles taken and is left out.
        if (taken(title))
            title = TrimBlanks(title.left(MaxMenuTitleLength - int(PMSuffix.size()))) + PMSuffix;
        if (taken(title) || !storable(title))
            continue;
        used.insert(title.toCaseFolded());
        groups.append({name, title});
    }
    return groups;
}

void WriteProgmanGroupsMenu(IniFile &ini, const QList<ProgmanGroup> &groups)
{
    const QString section = MenuSection(PMGroupsTitle);
    // Without the erase, a list that shrinks from ten groups to three would leave the old keys 3
    // to 9 in the section.
    ini.eraseSection(section);
    // MenuTotal is the last index, not a count: three groups store 2, and none store -1.
    ini.writeString(section, TotalKey, QString::number(groups.size() - 1));
    for (qsizetype i = 0; i < groups.size(); ++i)
        ini.writeString(section, QString::number(i), ProgmanGroupEntry(groups.at(i).title));
}

void WriteProgmanGroupMenu(IniFile &ini, const QString &title, const QStringList &entries)
{
    const QString section = MenuSection(title);
    ini.eraseSection(section);
    ini.writeString(section, TotalKey, QString::number(entries.size() - 1));
    // The texts are stored as they come, without a check; ProgmanGroupEntries has already dropped
    // items that cannot be stored.
    for (qsizetype i = 0; i < entries.size(); ++i)
        ini.writeString(section, QString::number(i), entries.at(i));
}
