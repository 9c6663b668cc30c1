/*
 * Turns the desktop entries into programs, sorts them into category groups and prepares the text
 * replies that a link hands out. setLink() notes whether the right service is asked for,
 * openLink() reads the entries and builds every reply, and requestData() only looks replies up
 * until closeLink() frees them. An entry that fails a check in readProgram() is left out and the
 * reading goes on. Its Exec value passes through splitDesktopExec() and then starterCommandLine(),
 * and either of them can refuse it.
 */
#include "platform/programgroups.h"

#include "platform/desktopentry.h"
#include "platform/iconsource.h"
#include "platform/realservices.h"
#include "platform/terminal.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>
#include <array>

namespace {

const QString ProgmanName = QStringLiteral("Progman");
const QString GroupsItem = QStringLiteral("Groups");
const QString LineEnd = QStringLiteral("\r\n");

// The main categories of the freedesktop menus, in the order the groups are listed; the
// last group takes the programs of none of them.
const std::array<const char *, 12> GroupNames = {
    "AudioVideo", "Development", "Education", "Game",   "Graphics", "Network",
    "Office",     "Science",     "Settings",  "System", "Utility",  "Other",
};
constexpr int OtherGroup = int(GroupNames.size()) - 1;

// Gives the index in GroupNames, or -1 for a category that is no group; letter case counts. The 0
// for Audio and Video is the place of AudioVideo, so it must follow if the table is reordered.
int groupOfCategory(const QString &category)
{
    if (category == QLatin1String("Audio") || category == QLatin1String("Video"))
        return 0;
    for (int i = 0; i < OtherGroup; ++i)
        if (category == QLatin1String(GroupNames[size_t(i)]))
            return i;
    return -1;
}

// Control characters count as blanks too, just as in the program starter, so whatever it would
// split at gets quoted here.
bool isBlank(QChar c)
{
    return c.unicode() <= 32;
}

// Text that cannot stand in a line of a reply.
bool breaksLine(const QString &s)
{
    for (QChar c : s)
        if (c == u'\n' || c == u'\r' || c == u'\0')
            return true;
    return false;
}

QString bareOrQuoted(const QString &text)
{
    if (text.contains(u',') || text.contains(u'"'))
        return quotedGroupField(text);
    return text;
}

struct Program {
    QString id;
    QString title;
    QString command;
    QString directory;
    QString icon;
    quint32 groups = 0; // bit i: group i
};

// What the entries are checked against; the same for every entry of one reading.
struct ReadContext {
    QString locale;
    QStringList desktops; // $XDG_CURRENT_DESKTOP
    QString terminal;
    bool terminalLooked = false;
    QHash<QString, QString> icons; // Icon value -> file
};

bool executableFile(const QString &path)
{
    const QFileInfo fi(path);
    return fi.isFile() && fi.isExecutable();
}

// A bare name is searched on the PATH and an absolute path is tested directly; a relative path
// with a slash counts as not found.
bool tryExecFound(const QString &tryExec)
{
    if (QDir::isAbsolutePath(tryExec))
        return executableFile(tryExec);
    if (tryExec.contains(u'/'))
        return false;
    return !QStandardPaths::findExecutable(tryExec).isEmpty();
}

QString iconFile(ReadContext &ctx, const QString &value)
{
    if (value.isEmpty())
        return QString();
    // Failed searches are cached as empty names too, so an icon that many entries share is looked
    // for once in a reading.
    const auto cached = ctx.icons.constFind(value);
    if (cached != ctx.icons.constEnd())
        return *cached;
    QString file;
    if (QDir::isAbsolutePath(value)) {
        if (QFileInfo(value).isFile())
            file = value;
    } else if (!value.contains(u'/')) {
        // Some entries name a theme icon with a picture extension.
        QString name = value;
        for (const char *ext : {".png", ".svg", ".xpm"})
            if (name.endsWith(QLatin1String(ext)))
                name.chop(4);
        file = findThemeIcon(name);
    }
    ctx.icons.insert(value, file);
    return file;
}

std::optional<Program> readProgram(const QString &id, const QString &path, ReadContext &ctx)
{
    const QHash<QString, QString> keys =
        desktopEntryGroup(readSmallFile(path), QStringLiteral("Desktop Entry"));
    auto raw = [&keys](const char *key) { return keys.value(QLatin1String(key)); };
    if (raw("Type") != QLatin1String("Application") || desktopBool(raw("NoDisplay"))
        || desktopBool(raw("Hidden")))
        return std::nullopt;
    // The key's presence is what counts: an empty OnlyShowIn hides the entry everywhere. When the
    // desktop is unknown the list is empty, so any OnlyShowIn hides an entry and NotShowIn hides
    // none.
    if (keys.contains(QStringLiteral("OnlyShowIn"))) {
        const QStringList only = desktopStringList(raw("OnlyShowIn"));
        if (std::none_of(only.begin(), only.end(),
                         [&ctx](const QString &d) { return ctx.desktops.contains(d); }))
            return std::nullopt;
    }
    const QStringList notIn = desktopStringList(raw("NotShowIn"));
    if (std::any_of(notIn.begin(), notIn.end(),
                    [&ctx](const QString &d) { return ctx.desktops.contains(d); }))
        return std::nullopt;
    const QString tryExec = desktopString(raw("TryExec"));
    if (!tryExec.isEmpty() && !tryExecFound(tryExec))
        return std::nullopt;

    Program p;
    p.id = id;
    p.title = desktopLocaleString(keys, QStringLiteral("Name"), ctx.locale);
    if (p.title.trimmed().isEmpty())
        return std::nullopt;
    const std::optional<QStringList> args = splitDesktopExec(desktopString(raw("Exec")));
    if (!args)
        return std::nullopt;
    const std::optional<QString> command = starterCommandLine(*args);
    if (!command)
        return std::nullopt;
    p.command = *command;
    if (desktopBool(raw("Terminal"))) {
        // The flag is needed besides the name, since an empty name may also be the result of a
        // search that found no terminal. The search is put off until the first entry that wants
        // one.
        if (!ctx.terminalLooked) {
            ctx.terminal = terminalEmulator();
            ctx.terminalLooked = true;
        }
        if (ctx.terminal.isEmpty())
            return std::nullopt;
        // With the terminal "xterm" and the command "top" this gives "xterm -e top".
        p.command = ctx.terminal + QStringLiteral(" -e ") + p.command;
    }
    p.directory = desktopString(raw("Path"));
    p.icon = iconFile(ctx, desktopString(raw("Icon")));
    // A program takes exactly one line of a reply, so a line break inside a field would shift all
    // that follows. The id is not checked because it is used for sorting only.
    if (breaksLine(p.title) || breaksLine(p.command) || breaksLine(p.directory)
        || breaksLine(p.icon))
        return std::nullopt;

    for (const QString &category : desktopStringList(raw("Categories"))) {
        const int g = groupOfCategory(category);
        // "Audio;AudioVideo;Network" sets bit 0 twice and bit 5 once, giving 33, so the program
        // shows once in each of two groups.
        if (g >= 0)
            p.groups |= 1u << g;
    }
    if (p.groups == 0)
        p.groups = 1u << OtherGroup;
    return p;
}

} // namespace

std::optional<QStringList> splitDesktopExec(const QString &exec)
{
    QStringList args;
    QString current;
    bool inArgument = false; // something of this argument has been read
    bool quoted = false;
    bool hasCode = false;    // a field code was removed from it
    bool hasText = false;    // it holds text of its own
    auto finish = [&] {
        // An argument that was only a field code goes, but a pair of quotes with nothing between
        // them stays as an empty argument. So app --name=%c %U "" gives three arguments: app,
        // --name= and an empty one.
        if (inArgument && (hasText || !hasCode))
            args.append(current);
        current.clear();
        inArgument = hasCode = hasText = false;
    };
    for (qsizetype i = 0; i < exec.size(); ++i) {
        const QChar c = exec.at(i);
        // Done before the quote handling, so field codes are removed inside quotes as well. A
        // single % at the very end has no code after it and is kept as text.
        if (c == u'%' && i + 1 < exec.size()) {
            const QChar n = exec.at(++i);
            inArgument = true;
            if (n == u'%') {
                current += u'%';
                hasText = true;
            } else {
                hasCode = true;
            }
            continue;
        }
        if (quoted) {
            if (c == u'"') {
                // A closing quote does not end the argument, only a blank outside quotes does: a"b
                // c"d is the one argument ab cd.
                quoted = false;
            } else if (c == u'\\' && i + 1 < exec.size()
                       && QStringView(u"\"`$\\").contains(exec.at(i + 1))) {
                // Stepping over the escaped character keeps an escaped quote from closing the
                // quoted part. A backslash before any other character stays in the text.
                current += exec.at(++i);
            } else {
                current += c;
            }
            continue;
        }
        if (c == u'"') {
            quoted = true;
            inArgument = true;
        } else if (c == u' ' || c == u'\t') {
            finish();
        } else {
            current += c;
            inArgument = hasText = true;
        }
    }
    if (quoted)
        return std::nullopt;
    finish();
    return args;
}

std::optional<QString> starterCommandLine(const QStringList &args)
{
    if (args.isEmpty() || args.first().isEmpty())
        return std::nullopt;
    QStringList parts;
    for (const QString &a : args) {
        // The starter's splitArguments() takes each double quote as a switch and knows no escape,
        // so such an argument could not come out whole.
        if (a.contains(u'"'))
            return std::nullopt;
        // Without quotes the starter would drop an empty argument and split one at its blanks.
        if (a.isEmpty() || std::any_of(a.begin(), a.end(), isBlank))
            parts.append(u'"' + a + u'"');
        else
            parts.append(a);
    }
    return parts.join(u' ');
}

QString quotedGroupField(const QString &text)
{
    QString t = text;
    t.replace(u'"', QStringLiteral("\"\""));
    return u'"' + t + u'"';
}

// Any open link is closed first, even when the new names are then refused, so replies of the old
// link cannot be fetched after this call.
bool DesktopProgramGroups::setLink(const QString &service, const QString &topic)
{
    closeLink();
    m_progman = service.compare(ProgmanName, Qt::CaseInsensitive) == 0
        && topic.compare(ProgmanName, Qt::CaseInsensitive) == 0;
    return m_progman;
}

bool DesktopProgramGroups::openLink()
{
    // An open link keeps the replies it has; entries changed since then show only after it is
    // closed and opened again.
    if (m_linked)
        return true;
    if (!m_progman)
        return false;
    const QStringList dirs = applicationDirs();
    // One usable directory is enough. With none the link fails, whereas usable directories without
    // a single program give an open link with an empty "Groups" reply.
    if (std::none_of(dirs.begin(), dirs.end(), [](const QString &d) {
            const QFileInfo fi(d);
            return fi.isDir() && fi.isReadable() && fi.isExecutable();
        }))
        return false;

    // Made anew for each reading, so the icons and the terminal found earlier are not carried over
    // to the next link.
    ReadContext ctx;
    ctx.locale = messagesLocale();
    ctx.desktops = qEnvironmentVariable("XDG_CURRENT_DESKTOP").split(u':', Qt::SkipEmptyParts);
    QList<Program> programs;
    walkDesktopEntries(dirs, [&](const QString &id, const QString &path) {
        if (std::optional<Program> p = readProgram(id, path, ctx))
            programs.append(std::move(*p));
    });
    // Titles that differ only in letter case are ordered by exact text, and equal titles by id, so
    // the order does not hang on the order in which entries were found.
    std::stable_sort(programs.begin(), programs.end(), [](const Program &a, const Program &b) {
        const int c = a.title.compare(b.title, Qt::CaseInsensitive);
        if (c != 0)
            return c < 0;
        const int d = a.title.compare(b.title);
        return d != 0 ? d < 0 : a.id < b.id;
    });

    m_groups.clear();
    m_replies.clear();
    for (int g = 0; g < int(GroupNames.size()); ++g) {
        const QString name = QLatin1String(GroupNames[size_t(g)]);
        QString lines;
        int count = 0;
        // Going through the sorted list once per group keeps each group sorted by title without
        // another sort.
        for (const Program &p : std::as_const(programs)) {
            if (!(p.groups & (1u << g)))
                continue;
            ++count;
            lines += quotedGroupField(p.title) + u',' + quotedGroupField(p.command) + u','
                + bareOrQuoted(p.directory) + u',' + bareOrQuoted(p.icon)
                + QStringLiteral(",0,0,0,0,0") + LineEnd;
        }
        if (count == 0)
            continue;
        m_groups += name + LineEnd;
        // The key is lower-cased here and the item in requestData(), which makes the lookup ignore
        // case while the reply shows the name as written.
        m_replies.insert(name.toLower(), quotedGroupField(name) + QStringLiteral(",,")
                                             + QString::number(count) + QStringLiteral(",0")
                                             + LineEnd + lines);
    }
    // Each program counts once here, so the counts in the group replies can add up to more.
    m_programs = int(programs.size());
    m_linked = true;
    return true;
}

std::optional<QString> DesktopProgramGroups::requestData(const QString &item, int)
{
    // Every reply is made when the link opens, so a request never waits.
    if (!m_linked)
        return std::nullopt;
    if (item.compare(GroupsItem, Qt::CaseInsensitive) == 0)
        return m_groups;
    const auto it = m_replies.constFind(item.toLower());
    if (it == m_replies.constEnd())
        return std::nullopt;
    return *it;
}

void DesktopProgramGroups::closeLink()
{
    // m_progman is left alone, so openLink() can read the entries again without another setLink().
    m_linked = false;
    m_programs = 0;
    m_groups = QString();
    m_replies = QHash<QString, QString>();
}

ProgramGroups *realProgramGroups()
{
    // All callers share this one object and thus its single link: a setLink() by one of them ends
    // the link another has open.
    static DesktopProgramGroups groups;
    return &groups;
}
