/*
 * Finds .desktop files below a list of folders and turns their text into keys and typed values.
 * The pieces chain: walkDesktopEntries reports ids and paths, readSmallFile loads a path,
 * desktopEntryGroup cuts one group out of the bytes, and the value functions decode single values.
 * Group values stay raw up to that last step, because a list can only be split correctly while its
 * escapes are still in place. One WalkState carries the seen ids and the counters through a walk;
 * nothing is kept between calls.
 */
#include "platform/desktopentry.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStringDecoder>

#include <algorithm>

namespace {

// Shared by all folders of one walk, so the limits hold for the walk as a whole and an id found in
// an earlier folder stays taken in later ones.
struct WalkState {
    QSet<QString> seenIds;
    int files = 0;
    int names = 0;
};

void walkFolder(const QString &root, const QString &dir, int depth, WalkState &st,
                const std::function<void(const QString &, const QString &)> &onEntry,
                const std::function<void(const QString &)> &onFolder)
{
    if (onFolder)
        onFolder(dir);
    // The names first, bounded, then in sorted order, so that the result does not depend
    // on the order the file system lists them in.
    QStringList names;
    QDirIterator it(dir, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    // Once the count reaches the limit, folders entered later are still reported to onFolder but
    // list no names.
    while (it.hasNext() && st.names < MaxDesktopDirEntries) {
        it.next();
        ++st.names;
        names.append(it.fileName());
    }
    names.sort();
    const QString prefix = dir + u'/';
    for (const QString &name : std::as_const(names)) {
        if (st.files >= MaxDesktopFiles)
            return;
        const QFileInfo fi(prefix + name);
        if (fi.isDir()) {
            // isDir() also holds for a link to a folder, hence the second test. The root has depth
            // 0, so the deepest folder read is at depth 4.
            if (depth < MaxApplicationDepth && !fi.isSymLink())
                walkFolder(root, fi.filePath(), depth + 1, st, onEntry, onFolder);
            continue;
        }
        if (!name.endsWith(QLatin1String(".desktop")) || !fi.isFile())
            continue;
        // Counted before the id check, so files hidden by an earlier one use up the limit too.
        ++st.files;
        // The root has no trailing slash, so one more character takes off the "/" after it:
        // kde/foo.desktop below the root gets the id kde-foo.desktop.
        QString id = fi.filePath().mid(root.size() + 1);
        id.replace(u'/', u'-');
        if (st.seenIds.contains(id))
            continue;
        st.seenIds.insert(id);
        onEntry(id, fi.filePath());
    }
}

// The value of a key whose name is exact.
QString exactValue(const QHash<QString, QString> &keys, const QString &name)
{
    const auto it = keys.constFind(name);
    return it == keys.constEnd() ? QString() : *it;
}

} // namespace

QByteArray readSmallFile(const QString &path, qint64 limit)
{
    QFile f(path);
    // isFile() is asked before open(), because opening a pipe could block. The bounded read keeps
    // the limit even if the file grows after the size check.
    if (!QFileInfo(path).isFile() || !f.open(QIODevice::ReadOnly) || f.size() > limit)
        return {};
    return f.read(limit);
}

QHash<QString, QString> desktopEntryGroup(const QByteArray &text, const QString &group)
{
    QHash<QString, QString> keys;
    // Most files are valid UTF-8 throughout; only a file that is not is decoded line by
    // line, so that its bad lines alone are left out.
    QStringDecoder whole(QStringDecoder::Utf8);
    const QString decoded = whole(text);
    const bool valid = !whole.hasError();
    const QList<QByteArray> rawLines = valid ? QList<QByteArray>() : text.split('\n');
    const QStringList lines = valid ? decoded.split(u'\n') : QStringList();
    const qsizetype count = valid ? lines.size() : rawLines.size();
    const QString header = u'[' + group + u']';
    bool inGroup = false;
    for (qsizetype i = 0; i < count; ++i) {
        QString line;
        if (valid) {
            line = lines.at(i).trimmed();
        } else {
            // A new decoder per line keeps one line's error from spreading to the next. Splitting
            // the bytes first cannot cut a character, as the newline byte never occurs inside a
            // multi-byte UTF-8 sequence.
            QStringDecoder dec(QStringDecoder::Utf8);
            line = dec(rawLines.at(i));
            if (dec.hasError())
                continue;
            line = line.trimmed();
        }
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        if (line.startsWith(u'[')) {
            // The first header after the group ends the reading, so a second group of the same
            // name adds nothing.
            if (inGroup)
                break;
            inGroup = line == header;
            continue;
        }
        if (!inGroup)
            continue;
        // Only the first "=" splits: "Exec = a --x=1" gives the key "Exec" and the value "a
        // --x=1".
        const qsizetype eq = line.indexOf(u'=');
        if (eq <= 0)
            continue;
        const QString key = line.left(eq).trimmed();
        if (!keys.contains(key))
            keys.insert(key, line.mid(eq + 1).trimmed());
    }
    return keys;
}

QStringList xdgDataDirs()
{
    QStringList out;
    QString home = qEnvironmentVariable("XDG_DATA_HOME");
    // An unset or empty variable is not an absolute path either, so this one test covers all cases
    // for the default.
    if (!QDir::isAbsolutePath(home))
        home = QDir::homePath() + QStringLiteral("/.local/share");
    out.append(QDir::cleanPath(home));
    QString dirs = qEnvironmentVariable("XDG_DATA_DIRS");
    if (dirs.isEmpty())
        dirs = QStringLiteral("/usr/local/share:/usr/share");
    for (const QString &d : dirs.split(u':', Qt::SkipEmptyParts)) {
        if (QDir::isAbsolutePath(d))
            out.append(QDir::cleanPath(d));
    }
    // Works on cleaned paths, so "/usr/share/" and "/usr/share" count as one; the first place in
    // the order is kept.
    out.removeDuplicates();
    return out;
}

QStringList applicationDirs()
{
    QStringList out;
    for (const QString &d : xdgDataDirs())
        out.append(d + QStringLiteral("/applications"));
    return out;
}

void walkDesktopEntries(const QStringList &dirs,
                        const std::function<void(const QString &, const QString &)> &onEntry,
                        const std::function<void(const QString &)> &onFolder)
{
    WalkState st;
    for (const QString &d : dirs) {
        // walkFolder cuts ids by the length of the root, so a trailing slash must go first. A
        // folder that does not exist is still reported to onFolder.
        const QString dir = QDir::cleanPath(d);
        if (QFileInfo(dir).isDir())
            walkFolder(dir, dir, 0, st, onEntry, onFolder);
        else if (onFolder)
            onFolder(dir);
    }
}

QString desktopString(const QString &raw)
{
    if (!raw.contains(u'\\'))
        return raw;
    QString out;
    out.reserve(raw.size());
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const QChar c = raw.at(i);
        if (c != u'\\' || i + 1 >= raw.size()) {
            out += c;
            continue;
        }
        const QChar n = raw.at(++i);
        switch (n.unicode()) {
        case 's': out += u' '; break;
        case 'n': out += u'\n'; break;
        case 't': out += u'\t'; break;
        case 'r': out += u'\r'; break;
        case '\\': out += u'\\'; break;
        default:
            out += c;
            out += n;
            break;
        }
    }
    return out;
}

QStringList desktopStringList(const QString &raw)
{
    QStringList out;
    QString current;
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const QChar c = raw.at(i);
        if (c == u'\\' && i + 1 < raw.size() && raw.at(i + 1) == u';') {
            current += u';';
            ++i;
        } else if (c == u'\\' && i + 1 < raw.size()) {
            current += c;
            current += raw.at(++i);
        } else if (c == u';') {
            if (!current.isEmpty())
                out.append(desktopString(current));
            current.clear();
        } else {
            current += c;
        }
    }
    if (!current.isEmpty())
        out.append(desktopString(current));
    return out;
}

bool desktopBool(const QString &raw)
{
    return raw == QLatin1String("true");
}

QString messagesLocale()
{
    for (const char *name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const QString v = qEnvironmentVariable(name);
        if (!v.isEmpty())
            return v;
    }
    return QString();
}

QString desktopLocaleString(const QHash<QString, QString> &keys, const QString &key,
                            const QString &locale)
{
    // lang_COUNTRY.ENCODING@MODIFIER; the encoding plays no part.
    QString lang = locale, country, modifier;
    // The modifier stands last, so it must be taken before the encoding is cut off.
    // sr_RS.UTF-8@latin gives lang sr, country RS and modifier latin, and the tries sr_RS@latin,
    // sr_RS, sr@latin, sr.
    const qsizetype at = lang.indexOf(u'@');
    if (at >= 0) {
        modifier = lang.mid(at + 1);
        lang.truncate(at);
    }
    const qsizetype dot = lang.indexOf(u'.');
    if (dot >= 0)
        lang.truncate(dot);
    const qsizetype us = lang.indexOf(u'_');
    if (us >= 0) {
        country = lang.mid(us + 1);
        lang.truncate(us);
    }
    QStringList tries;
    if (!lang.isEmpty() && lang != QLatin1String("C") && lang != QLatin1String("POSIX")) {
        if (!country.isEmpty() && !modifier.isEmpty())
            tries.append(lang + u'_' + country + u'@' + modifier);
        if (!country.isEmpty())
            tries.append(lang + u'_' + country);
        if (!modifier.isEmpty())
            tries.append(lang + u'@' + modifier);
        tries.append(lang);
    }
    for (const QString &t : std::as_const(tries)) {
        const QString name = key + u'[' + t + u']';
        if (keys.contains(name))
            return desktopString(exactValue(keys, name));
    }
    if (!keys.contains(key))
        return QString();
    QString value = desktopString(exactValue(keys, key));
    // Keeps a key that is there but empty apart from the missing key above, which gives null.
    if (value.isNull())
        value = QLatin1String("");
    return value;
}
