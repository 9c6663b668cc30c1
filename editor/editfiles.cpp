/*
 * Keeps the editor's recent files, quick files and file filters in numbered keys of the settings
 * file, and reads the command text that hands a file to the editor. The recent list changes in
 * memory until save is called, while each change to the quick list is written at once. Stored
 * numbers start at 1 and the arrays at 0, hence the index shifts throughout. Filters go from
 * ReadFilters through FilterText to DialogFilters, which puts them into Qt's form.
 */
#include "editor/editfiles.h"

#include "platform/inifile.h"
#include "common/utils.h"

#include <QDir>

namespace {

const QString RecentSection = QStringLiteral("Recent Files");
const QString QuickSection = QStringLiteral("Quick");
const QString FiltersSection = QStringLiteral("Filters");
const QString AllFiles = QStringLiteral("All Files|*.*");

// File names keep their case here: two names are one file only when they are equal.
// Only characters up to a blank: names no file.
bool isBlankText(const QString &text)
{
    for (QChar c : text)
        if (!IsBlank(c))
            return false;
    return true;
}

bool sameName(const QString &a, const QString &b)
{
    return a == b;
}

} // namespace

// A value takes one line of the settings file, so a name with a line break could not be read back
// whole.
bool IsStorableName(const QString &name)
{
    return name.size() <= 255 && !name.contains(QLatin1Char('\n'))
        && !name.contains(QLatin1Char('\r'));
}

bool RecentFileList::contains(const QString &name) const
{
    for (const QString &e : m_entries)
        if (sameName(e, name))
            return true;
    return false;
}

// New names go in front and the oldest drops off the end. A name already listed is refused and
// keeps its place; it does not move to the front.
bool RecentFileList::add(const QString &name)
{
    if (isBlankText(name) || contains(name) || !IsStorableName(name))
        return false;
    // Goes from the end down, so each entry is copied before it is overwritten.
    for (int i = Count - 1; i > 0; --i)
        m_entries[i] = m_entries[i - 1];
    m_entries[0] = name;
    return true;
}

void RecentFileList::load(const IniFile &ini)
{
    for (int i = 1; i <= Count; ++i)
        m_entries[i - 1] = ini.readString(RecentSection, QStringLiteral("Recent%1").arg(i), {});
}

bool RecentFileList::save(IniFile &ini) const
{
    if (ini.isReadOnly())
        return false;
    // Empty slots are written too, so that no older name stays behind in the file.
    for (int i = 1; i <= Count; ++i)
        ini.writeString(RecentSection, QStringLiteral("Recent%1").arg(i),
                        m_entries[i - 1]);
    return true;
}

void QuickFileList::load(const IniFile &ini)
{
    int count = ini.readInteger(QuickSection, QStringLiteral("Count"), 0);
    // The count comes from a file that users can edit; unclamped, it could index past the array.
    count = std::clamp(count, 0, MaxCount);
    for (int i = 1; i <= MaxCount; ++i)
        m_files[i - 1].clear();
    for (int i = 1; i <= count; ++i)
        m_files[i - 1] = ini.readString(QuickSection, QStringLiteral("Extra%1").arg(i), {});
    m_count = count;
}

// The position counts from 1, as remove expects it; 0 means not found.
int QuickFileList::find(const QString &name) const
{
    for (int i = 1; i <= m_count; ++i)
        if (sameName(m_files[i - 1], name))
            return i;
    return 0;
}

// Does not look for duplicates; CanQuickAdd is the test for that and has to come first.
bool QuickFileList::add(IniFile &ini, const QString &name)
{
    if (m_count >= MaxCount || !IsStorableName(name))
        return false;
    ++m_count;
    m_files[m_count - 1] = name;
    ini.writeInteger(QuickSection, QStringLiteral("Count"), m_count);
    ini.writeString(QuickSection, QStringLiteral("Extra%1").arg(m_count), m_files[m_count - 1]);
    return true;
}

void QuickFileList::remove(IniFile &ini, int k)
{
    if (k < 1 || k > m_count)
        return;
    // Here i counts from 1, so m_files[i] is the entry after entry i. Removing 2 of 4 moves 3 to 2
    // and 4 to 3, then clears slot 4.
    for (int i = k; i < m_count; ++i)
        m_files[i - 1] = m_files[i];
    m_files[m_count - 1].clear();
    --m_count;
    // Erasing first gets rid of the key of the former last entry, which the shorter rewrite would
    // leave behind.
    ini.eraseSection(QuickSection);
    if (m_count > 0) {
        ini.writeInteger(QuickSection, QStringLiteral("Count"), m_count);
        for (int i = 1; i <= m_count; ++i)
            ini.writeString(QuickSection, QStringLiteral("Extra%1").arg(i), m_files[i - 1]);
    }
}

QStringList SystemQuickFiles()
{
    const QString home = QDir::homePath();
    return {home + QStringLiteral("/.profile"), home + QStringLiteral("/.bashrc"),
            QStringLiteral("/etc/environment"), QStringLiteral("/etc/fstab")};
}

// The match is on part of the text: "/tmp/fstab.old" is refused because it contains "fstab".
bool CanQuickAdd(const QString &name, const QuickFileList &quick)
{
    // A name holding a system file's own name anywhere is refused, not only the file itself.
    for (const QString &system : SystemQuickFiles())
        if (name.contains(system.mid(system.lastIndexOf(QLatin1Char('/')) + 1)))
            return false;
    return quick.find(name) == 0;
}

QStringList ReadFilters(const IniFile &ini)
{
    QStringList filters;
    for (int i = 1; i <= MaxFilters; ++i) {
        const QString f = ini.readRaw(FiltersSection, QString::number(i), {});
        // The first gap ends the list: with keys 1, 2 and 4 stored, only two filters are read.
        if (f.isEmpty())
            break;
        filters.append(f);
    }
    return filters;
}

QString FilterText(const QStringList &filters)
{
    if (filters.isEmpty())
        return AllFiles;
    return filters.join(QLatin1Char('|'));
}

// "Text|*.txt;*.ini|All Files|*.*" becomes "Text (*.txt *.ini)" and "All Files (*)". A description
// without masks shows every file.
QStringList DialogFilters(const QString &filterText)
{
    // The text alternates description and mask list; each filter here is one stored
    // entry, split at its first "|".
    QStringList result;
    const QStringList parts = filterText.split(QLatin1Char('|'));
    for (qsizetype i = 0; i < parts.size(); i += 2) {
        const QString description = parts.at(i);
        QString masks = i + 1 < parts.size() ? parts.at(i + 1) : QString();
        if (isBlankText(masks))
            masks = QStringLiteral("*");
        QStringList list = masks.split(QLatin1Char(';'), Qt::SkipEmptyParts);
        for (QString &m : list) {
            m = m.trimmed();
            // As a wildcard "*.*" matches only names with a dot, and many files here have none.
            if (m == QLatin1String("*.*"))
                m = QStringLiteral("*");
        }
        list.removeAll(QString());
        // Masks such as ";" are not blank text but still leave nothing after the split.
        if (list.isEmpty())
            list = {QStringLiteral("*")};
        // Qt reads the part in brackets as the masks; keep brackets out of the description.
        QString text = description;
        text.replace(QLatin1Char('('), QLatin1Char('[')).replace(QLatin1Char(')'), QLatin1Char(']'));
        result.append(text + QStringLiteral(" (") + list.join(QLatin1Char(' ')) + QLatin1Char(')'));
    }
    return result;
}

// The default counts from 1. An empty list counts as one filter, because FilterText then supplies
// All Files.
int ValidFilterDefault(int filterDefault, int filterCount)
{
    if (filterDefault < 1 || filterDefault > std::max(filterCount, 1))
        return 1;
    return filterDefault;
}

void WriteDefaultFilters(IniFile &ini)
{
    ini.writeBool(QStringLiteral("Settings"), QStringLiteral("InstalledEdit"), true);
    ini.writeString(FiltersSection, QStringLiteral("1"), QStringLiteral("Text Files|*.txt"));
    ini.writeString(FiltersSection, QStringLiteral("2"), QStringLiteral("Ini Files|*.ini"));
    ini.writeString(FiltersSection, QStringLiteral("3"), AllFiles);
    ini.writeString(QStringLiteral("Edit"), QStringLiteral("FilterDefault"), QStringLiteral("1"));
}

// "/P notes.txt" in quotes gives the name notes.txt with print set. The closing quote may be
// absent.
HandOff ReadHandOff(const QString &text)
{
    QString t = text;
    if (t.startsWith(QLatin1Char('"'))) {
        t.remove(0, 1);
        if (t.endsWith(QLatin1Char('"')))
            t.chop(1);
    }
    HandOff h;
    QString name = t;
    if (name.startsWith(QLatin1String("/P"), Qt::CaseInsensitive)) {
        h.print = true;
        // Skips the two characters of the switch and the separator after it.
        name = name.mid(3);
    }
    // A fresh result also drops the print flag, so "/P" with no name asks for nothing.
    if (isBlankText(name))
        return HandOff{};
    h.name = name;
    return h;
}
