/*
 * Turns menu levels into settings file sections and back: a section holds the index of its last
 * entry and one "|"-separated text for each numbered entry. Loading fills the record slots and
 * hands each row to a sink; saving checks the records, then rewrites the section. The level total
 * must be set before loading, which works from MenuTotal as it stands. Texts that cannot be
 * parsed, or that lie beyond the slots, are carried along so that a save can write them back.
 */
#include "menu/menustore.h"
#include "platform/inifile.h"
#include "common/globals.h"
#include "common/utils.h"

#include <algorithm>
#include <limits>
#include <optional>

namespace {

const QString TotalKey = QStringLiteral("MenuTotal");
const QString Separator = QStringLiteral("|");

// The low 8 bits of a number, taken as a signed number.
qint8 low8(int value)
{
    // Wraps rather than clamps: 255 gives -1, 200 gives -56 and 257 gives 1, so callers test the
    // range afterwards.
    return qint8(quint8(quint32(value) & 0xFFu));
}

bool holdsLineBreak(const QString &s)
{
    return s.contains(QLatin1Char('\n')) || s.contains(QLatin1Char('\r'));
}

// Fetched at each use and null while no file is open, so callers test it first.
IniFile *settings()
{
    return SettingsFile;
}

} // namespace

// True while the record still equals what BadItemRecord set up, so that a save returns the kept
// text instead of the placeholder. Changing a single field makes it false, and the record is then
// checked and stored like any other. The constants here must match those in ResetItemRecord.
bool MenuItemRecord::isUntouchedPlaceholder() const
{
    return HasKeptText && Title == BadItemTitle && Command.isEmpty() && Directory.isEmpty()
        && IconFile.isEmpty() && RunState == 1 && IconIndex == 0;
}

QString MenuSection(const QString &title)
{
    return QStringLiteral("Menu: ") + title;
}

QString MenuItemString(const MenuItemRecord &r)
{
    return r.Title + Separator + r.Command + Separator + r.Directory + Separator
        + QString::number(r.RunState) + Separator + r.IconFile + Separator
        + QString::number(r.IconIndex);
}

// Cuts the text at its first five separators, one field at a time:
// "Calculator|CALC.EXE||1|CALC.EXE|0" gives an empty directory, run state 1 and icon index 0. On
// failure r keeps the fields already read, so the caller has to reset it.
bool ParseItemString(const QString &text, MenuItemRecord &r)
{
    QStringView s(text);
    qsizetype p = s.indexOf(Separator);
    if (p < 0)
        return false;
    // The title keeps its surrounding blanks; the other text fields are trimmed before they are
    // cut to length.
    r.Title = s.left(p).left(MaxMenuTitleLength).toString();
    if (r.Title.isEmpty())
        return false;

    s = s.mid(p + 1);
    p = s.indexOf(Separator);
    if (p < 0)
        return false;
    r.Command = TrimBlanks(s.left(p).toString()).left(MaxMenuFieldLength);

    s = s.mid(p + 1);
    p = s.indexOf(Separator);
    if (p < 0)
        return false;
    r.Directory = TrimBlanks(s.left(p).toString()).left(MaxMenuFieldLength);

    s = s.mid(p + 1);
    p = s.indexOf(Separator);
    if (p < 0)
        return false;
    const std::optional<int> runState = ParseDecimal(s.left(p));
    if (!runState)
        return false;
    // 255 wraps to -1, the submenu value, while 3 falls outside the range and becomes 1.
    r.RunState = low8(*runState);
    if (r.RunState < -1 || r.RunState > 2)
        r.RunState = 1;

    s = s.mid(p + 1);
    p = s.indexOf(Separator);
    if (p < 0)
        return false;
    r.IconFile = TrimBlanks(s.left(p).toString()).left(MaxMenuFieldLength);

    // The rest, a further "|" included, is the icon index.
    const std::optional<int> iconIndex = ParseDecimal(s.mid(p + 1));
    if (!iconIndex)
        return false;
    // 200 wraps to -56 and ends as 0; 260 wraps to 4.
    r.IconIndex = low8(*iconIndex);
    if (r.IconIndex < 0)
        r.IconIndex = 0;
    return true;
}

// Returns the first reason found for refusing an entry, or an empty string when it can be stored.
// The checks keep the stored text readable by ParseItemString, where an extra "|" inside a field
// would push the later fields one place along.
QString MenuItemProblem(const QString &title, const QString &command,
                        const QString &directory, int runState, const QString &iconFile,
                        int iconIndex)
{
    const QString name = title.isEmpty() ? QStringLiteral("(untitled)") : title;
    const QString head = QStringLiteral("The entry \"%1\" cannot be stored: ").arg(name);
    struct Field {
        const QString &text;
        const char *what;
        int limit;
    };
    const Field fields[] = {
        {title, "title", MaxMenuTitleLength},
        {command, "command line", MaxMenuFieldLength},
        {directory, "work directory", MaxMenuFieldLength},
        {iconFile, "icon file", MaxMenuFieldLength},
    };
    if (title.isEmpty())
        return head + QStringLiteral("it has no title.");
    for (const Field &f : fields) {
        const QString what = QString::fromLatin1(f.what);
        if (f.text.contains(Separator))
            return head + QStringLiteral("its %1 holds the character \"|\".").arg(what);
        if (holdsLineBreak(f.text))
            return head + QStringLiteral("its %1 holds a line break.").arg(what);
        if (f.text.size() > f.limit)
            return head
                + QStringLiteral("its %1 is longer than %2 characters.").arg(what).arg(f.limit);
    }
    if (runState < -1 || runState > 2)
        return head + QStringLiteral("its run state %1 is not one of -1, 0, 1 and 2.").arg(runState);
    if (iconIndex < 0 || iconIndex > MaxMenuIconIndex)
        return head
            + QStringLiteral("its icon number %1 is outside 0 to %2.").arg(iconIndex).arg(MaxMenuIconIndex);
    // Building the real text counts the separators and digits too. The range checks come first
    // because qint8 would wrap a larger run state to another value.
    MenuItemRecord r;
    r.Title = title;
    r.Command = command;
    r.Directory = directory;
    r.IconFile = iconFile;
    r.RunState = qint8(runState);
    r.IconIndex = qint8(iconIndex);
    const qsizetype length = MenuItemString(r).size();
    if (length > MaxMenuItemStringLength)
        return head
            + QStringLiteral("together its fields come to %1 characters, and an entry holds "
                             "at most %2. Shorten the command line, work directory or icon "
                             "file.")
                  .arg(length)
                  .arg(MaxMenuItemStringLength);
    return QString();
}

QString MenuItemProblem(const MenuItemRecord &r)
{
    return MenuItemProblem(r.Title, r.Command, r.Directory, r.RunState, r.IconFile,
                           r.IconIndex);
}

QString StripMenuSuffix(const QString &text)
{
    if (text.endsWith(QLatin1String("...")))
        return text.left(text.size() - 3);
    return text;
}

// Strips first so that the suffix does not double: "Games" and "Games..." both give "Games...".
QString AddMenuSuffix(const QString &text)
{
    return StripMenuSuffix(text) + QStringLiteral("...");
}

// The result is the index of the last entry, not a count: 0 means one entry, and -1 an empty
// level, a missing key or no settings file. The upper clamp keeps later loops inside MenuRecords.
int ReadMenuTotal(const QString &title)
{
    if (!settings())
        return -1;
    const int total = settings()->readInteger(MenuSection(title), TotalKey, -1);
    return std::clamp(total, -1, MaxMenuEntries - 1);
}

void MenuStore::ResetItemRecord(int i, const QString &title, bool submenu)
{
    if (i < 0 || i >= MaxMenuEntries)
        return;
    MenuItemRecord &r = MenuRecords[size_t(i)];
    r = MenuItemRecord();
    r.Title = title.left(MaxMenuTitleLength);
    r.RunState = submenu ? -1 : 1;
    r.IconIndex = 0;
}

void MenuStore::NewMenuRecord(int i)
{
    ResetItemRecord(i, QStringLiteral("New Menu"), true);
}

void MenuStore::NewItemRecord(int i)
{
    ResetItemRecord(i, QStringLiteral("New Item"), false);
}

void MenuStore::BadItemRecord(int i)
{
    ResetItemRecord(i, BadItemTitle, false);
}

bool MenuStore::ParseItemString(int i, const QString &s)
{
    if (i < 0 || i >= MaxMenuEntries)
        return false;
    MenuItemRecord &r = MenuRecords[size_t(i)];
    // The parser called below leaves the kept text alone, so a slot reused from another level
    // would otherwise carry the old one.
    r.KeptText.clear();
    r.HasKeptText = false;
    // The leading :: is needed, as the bare name would find this member.
    return ::ParseItemString(s, r);
}

void MenuStore::readLevelTotal()
{
    MenuTotal = ReadMenuTotal(levelTitle());
}

void MenuStore::LoadMenuLevel(MenuRowSink &rows)
{
    // Pairs endUpdate with beginUpdate on every way out of the load.
    struct UpdateGuard {
        MenuRowSink &rows;
        explicit UpdateGuard(MenuRowSink &r) : rows(r) { rows.beginUpdate(); }
        ~UpdateGuard() { rows.endUpdate(); }
    } guard(rows);

    const QString section = levelSection();
    m_surplus.clear();
    m_surplusSection.clear();
    MenuTotal = std::clamp(MenuTotal, -1, MaxMenuEntries - 1);
    IniFile *ini = settings();
    for (int i = 0; i <= MenuTotal; ++i) {
        const QString key = QString::number(i);
        const QString text = ini ? ini->readString(section, key, QString()) : QString();
        if (!ParseItemString(i, text)) {
            BadItemRecord(i);
            // Set after BadItemRecord, which replaces the whole record and would discard the kept
            // text.
            MenuItemRecord &r = MenuRecords[size_t(i)];
            r.KeptText = ini ? ini->readRaw(section, key, QString()) : QString();
            r.HasKeptText = true;
        }
        const MenuItemRecord &r = MenuRecords[size_t(i)];
        if (r.isSubmenu())
            rows.addRowWithIcon(r.IconFile, AddMenuSuffix(r.Title), r.IconIndex,
                                MenuRowKind::Submenu);
        else
            rows.addRowWithIcon(r.IconFile, r.Title, r.IconIndex, MenuRowKind::Item);
    }

    // A full level of a hand-edited section may hold more entries than fit: keep their
    // texts, in key order, for the next save of this level.
    if (ini && MenuTotal == MaxMenuEntries - 1) {
        // Read again because MenuTotal is already clamped. With N slots and a stored total of N +
        // 1, keys N and N + 1 are kept; numbered keys above the stored total are not.
        const int stored = ini->readInteger(section, TotalKey, -1);
        QList<QPair<int, QString>> extra;
        for (const QString &key : ini->sectionKeys(section)) {
            const std::optional<int> n = ParseDecimal(key.trimmed());
            if (n && *n >= MaxMenuEntries && *n <= stored)
                extra.append({*n, ini->readRaw(section, key, QString())});
        }
        std::sort(extra.begin(), extra.end(),
                  [](const auto &a, const auto &b) { return a.first < b.first; });
        for (qsizetype k = 0; k < extra.size(); ++k)
            if (k == 0 || extra[k].first != extra[k - 1].first)
                m_surplus.append(extra[k].second);
        if (!m_surplus.isEmpty())
            m_surplusSection = section;
    }
}

// Checks everything before erasing, so a refused entry or an absent settings file leaves the
// stored section and MenuModified as they were. The number of entries comes from the rows, and
// error may be null.
bool MenuStore::SaveMenuLevel(const MenuRowSink &rows, QString *error)
{
    const int count = std::clamp(rows.rowCount(), 0, MaxMenuEntries);
    for (int i = 0; i < count; ++i) {
        const MenuItemRecord &r = MenuRecords[size_t(i)];
        if (r.isUntouchedPlaceholder())
            continue;
        const QString problem = MenuItemProblem(r);
        if (!problem.isEmpty()) {
            if (error)
                *error = problem;
            return false;
        }
    }
    IniFile *ini = settings();
    if (!ini) {
        if (error)
            *error = QStringLiteral("The menu cannot be saved: no settings file is open.");
        return false;
    }

    const QString section = levelSection();
    const bool keepSurplus = !m_surplus.isEmpty()
        && section.compare(m_surplusSection, Qt::CaseInsensitive) == 0;
    ini->eraseSection(section);
    // Surplus texts follow the last row without a gap: 10 rows and 2 surplus texts give a total of
    // 11, with the surplus at keys 10 and 11.
    const int total = keepSurplus ? count + int(m_surplus.size()) - 1 : MenuTotal;
    ini->writeString(section, TotalKey, QString::number(total));
    for (int i = 0; i < count; ++i) {
        const MenuItemRecord &r = MenuRecords[size_t(i)];
        ini->writeString(section, QString::number(i),
                         r.isUntouchedPlaceholder() ? r.KeptText : MenuItemString(r));
    }
    if (keepSurplus)
        for (qsizetype k = 0; k < m_surplus.size(); ++k)
            ini->writeString(section, QString::number(count + k), m_surplus[k]);
    MenuModified = false;
    return true;
}

void MenuStore::WriteDefaultMenu()
{
    IniFile *ini = settings();
    if (!ini)
        return;
    ini->writeBool(QStringLiteral("Settings"), QStringLiteral("InstalledMenu"), true);
    // A menu that is already there (a file that lost its InstalledMenu) is the user's:
    // the default never writes over it.
    auto writeMenu = [ini](const QString &title, const QStringList &entries) {
        const QString section = MenuSection(title);
        // Tested for each section, so one menu may be created while the other is left alone.
        if (!ini->sectionKeys(section).isEmpty())
            return;
        ini->writeString(section, TotalKey, QString::number(entries.size() - 1));
        for (qsizetype i = 0; i < entries.size(); ++i)
            ini->writeString(section, QString::number(i), entries[i]);
    };
    // The second entry's run state -1 marks a submenu, and its title matches the menu written
    // next.
    writeMenu(RootMenuTitle, {QStringLiteral("Program Manager|PROGMAN.EXE||1|PROGMAN.EXE|0"),
                              QStringLiteral("Utilities|||-1||0")});
    writeMenu(QStringLiteral("Utilities"),
              {QStringLiteral("File Manager|WINFILE.EXE||1|WINFILE.EXE|0"),
               QStringLiteral("Calculator|CALC.EXE||1|CALC.EXE|0"),
               QStringLiteral("Paintbrush|PBRUSH.EXE||1|PBRUSH.EXE|0")});
}
