#include "platform/iconsource.h"

#include "platform/deferredicon.h"
#include "platform/desktopentry.h"
#include "platform/iconformats.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QImageReader>
#include <QPixmap>
#include <QProcess>
#include <QMutex>
#include <QRecursiveMutex>
#include <QSet>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <sys/resource.h>
#include <sys/stat.h>

namespace {

using IconFormats::IconSize;
using IconFormats::MaxFileSize;

constexpr qint64 MaxTextFileSize = MaxDesktopEntrySize; // desktop entries, index.theme
constexpr qint64 MaxVectorFileSize = 8 * 1024 * 1024; // SVG and XPM pictures
constexpr int MaxPictureSide = 2048;
constexpr int MaxInheritedThemes = 16;
constexpr int MaxThemeDirectories = 1000;
const char *const ThemeExtensions[] = {".png", ".svg", ".xpm"};

// ---------------------------------------------------------------------------------------
// The key file reader of desktop entries serves index.theme too.

QHash<QString, QString> keyFileGroup(const QByteArray &text, const QString &group)
{
    return desktopEntryGroup(text, group);
}

// All groups of a key file, for index.theme.
QHash<QString, QHash<QString, QString>> keyFileGroups(const QByteArray &text)
{
    QHash<QString, QHash<QString, QString>> groups;
    QHash<QString, QString> *current = nullptr;
    for (const QByteArray &raw : text.split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            current = groups.size() <= MaxThemeDirectories + 1 ? &groups[line.mid(1, line.size() - 2)] : nullptr;
            continue;
        }
        const qsizetype eq = line.indexOf(u'=');
        if (!current || eq <= 0)
            continue;
        const QString key = line.left(eq).trimmed();
        if (!current->contains(key))
            current->insert(key, line.mid(eq + 1).trimmed());
    }
    return groups;
}

int toInt(const QString &s, int fallback)
{
    bool ok = false;
    const int v = s.toInt(&ok);
    return ok ? v : fallback;
}

QStringList splitList(const QString &s)
{
    QStringList out;
    for (const QString &part : s.split(u',', Qt::SkipEmptyParts)) {
        const QString t = part.trimmed();
        if (!t.isEmpty())
            out.append(t);
    }
    return out;
}

// ---------------------------------------------------------------------------------------
// Search folders, themes and the desktop-entry index, shared by every lookup.

// The names a folder holds, read once; a name found is still checked to be a file.
using FolderNames = QSet<QString>;
constexpr int MaxFolderNames = 100000;

FolderNames folderNames(const QString &path)
{
    FolderNames names;
    DIR *dir = ::opendir(QFile::encodeName(path).constData());
    if (!dir)
        return names;
    while (const dirent *e = ::readdir(dir)) {
        if (names.size() >= MaxFolderNames)
            break;
        if (e->d_name[0] != '.')
            names.insert(QFile::decodeName(e->d_name));
    }
    ::closedir(dir);
    return names;
}

// What a folder looked like when it was read: a file added, removed or renamed in it
// changes its modification time.
struct FolderStamp {
    QByteArray path;
    bool exists = false;
    qint64 modifiedNs = 0;
    quint64 inode = 0;

    static FolderStamp of(const QString &path)
    {
        FolderStamp f;
        f.path = QFile::encodeName(path);
        f.read(f.exists, f.modifiedNs, f.inode);
        return f;
    }
    void read(bool &e, qint64 &m, quint64 &i) const
    {
        struct stat st;
        e = ::stat(path.constData(), &st) == 0;
        m = e ? qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec : 0;
        i = e ? quint64(st.st_ino) : 0;
    }
    bool current() const
    {
        bool e;
        qint64 m;
        quint64 i;
        read(e, m, i);
        return e == exists && m == modifiedNs && i == inode;
    }
};

struct ThemeDir {
    QStringList paths; // the folders that exist, one per icon folder holding them
    QList<FolderNames> names; // what each of paths holds
    int size = 0;
    int minSize = 0;
    int maxSize = 0;
    int threshold = 2;
    enum Type { Fixed, Scalable, Threshold } type = Threshold;

    bool matches() const
    {
        switch (type) {
        case Fixed: return size == IconSize;
        case Scalable: return minSize <= IconSize && IconSize <= maxSize;
        case Threshold: return size - threshold <= IconSize && IconSize <= size + threshold;
        }
        return false;
    }
    int distance() const
    {
        int low = size, high = size;
        if (type == Scalable) {
            low = minSize;
            high = maxSize;
        } else if (type == Threshold) {
            low = size - threshold;
            high = size + threshold;
        }
        return IconSize < low ? low - IconSize : IconSize > high ? IconSize - high : 0;
    }
    // Whether its pictures are smaller than 32 x 32.
    bool smaller() const { return (type == Scalable ? maxSize : size) < IconSize; }
};

struct Theme {
    bool valid = false;
    QList<ThemeDir> dirs;
    QStringList parents;
};

struct SearchState {
    QRecursiveMutex mutex;
    bool custom = false;
    QStringList iconDirs;
    QStringList applicationDirs;
    QHash<QString, Theme> themes;
    bool indexed = false;
    QHash<QString, QString> programIcons; // program, as named or by its file name -> Icon
    QList<FolderStamp> indexStamps;
    // The theme folders as read: every folder the themes name, whether it exists or not,
    // and each icon folder itself (its plain pictures, new themes).
    QList<FolderStamp> themeStamps;
    QHash<QString, FolderNames> plainPictures; // icon folder -> the names it holds
    // Each name looked up, with the file found or empty, for the chain of themes it was
    // found through; dropped when a theme folder changes.
    QHash<QString, QString> lookups;
    QStringList lookupChain;
    // The folders were compared with their stamps in this pass of the event loop.
    bool checkedThisPass = false;
};


SearchState &searchState()
{
    static SearchState s;
    return s;
}

void forgetThemes(SearchState &s)
{
    s.themes.clear();
    s.themeStamps.clear();
    s.plainPictures.clear();
    s.lookups.clear();
    s.lookupChain.clear();
    s.checkedThisPass = false;
}

// Drops what was read of the theme folders when one of them has changed. Compared once
// per pass of the event loop: the rows of a menu level opened in one pass cost one look
// at the folders, and the next pass sees an icon installed meanwhile.
void checkThemeFolders(SearchState &s)
{
    if (s.checkedThisPass)
        return;
    for (const FolderStamp &f : std::as_const(s.themeStamps)) {
        if (!f.current()) {
            forgetThemes(s);
            break;
        }
    }
    QCoreApplication *app = QCoreApplication::instance();
    if (!app)
        return; // no event loop: compared at every lookup
    s.checkedThisPass = true;
    QMetaObject::invokeMethod(
        app,
        [] {
            SearchState &st = searchState();
            QMutexLocker lock(&st.mutex);
            st.checkedThisPass = false;
        },
        Qt::QueuedConnection);
}

void applyDefaults(SearchState &s)
{
    s.iconDirs.clear();
    s.applicationDirs.clear();
    for (const QString &d : xdgDataDirs()) {
        s.iconDirs.append(d + QStringLiteral("/icons"));
        s.applicationDirs.append(d + QStringLiteral("/applications"));
    }
    s.iconDirs.append(QStringLiteral("/usr/share/pixmaps"));
    s.iconDirs.removeDuplicates();
}

void ensureDirs(SearchState &s)
{
    if (!s.custom && s.iconDirs.isEmpty())
        applyDefaults(s);
}

const Theme &theme(SearchState &s, const QString &name)
{
    auto it = s.themes.find(name);
    if (it != s.themes.end())
        return *it;
    Theme t;
    // The theme's description is the first index.theme found; its folders may stand
    // in any icon folder.
    QSet<QString> themeFolders; // the icon folders that hold a folder of this theme
    for (const QString &base : std::as_const(s.iconDirs)) {
        s.themeStamps.append(FolderStamp::of(base));
        s.themeStamps.append(FolderStamp::of(base + u'/' + name));
        if (s.themeStamps.constLast().exists)
            themeFolders.insert(base);
    }
    for (const QString &base : std::as_const(s.iconDirs)) {
        const QString index = base + u'/' + name + QStringLiteral("/index.theme");
        s.themeStamps.append(FolderStamp::of(index));
        if (!QFileInfo(index).isFile())
            continue;
        const auto groups = keyFileGroups(readSmallFile(index, MaxTextFileSize));
        const auto head = groups.value(QStringLiteral("Icon Theme"));
        t.valid = true;
        t.parents = splitList(head.value(QStringLiteral("Inherits")));
        QStringList dirNames = splitList(head.value(QStringLiteral("Directories")));
        dirNames += splitList(head.value(QStringLiteral("ScaledDirectories")));
        dirNames.removeDuplicates();
        for (const QString &dirName : std::as_const(dirNames)) {
            if (t.dirs.size() >= MaxThemeDirectories)
                break;
            if (dirName.contains(QStringLiteral("..")))
                continue;
            const auto keys = groups.value(dirName);
            ThemeDir d;
            const int scale = std::clamp(toInt(keys.value(QStringLiteral("Scale")), 1), 1, 16);
            d.size = std::clamp(toInt(keys.value(QStringLiteral("Size")), 0), 0, 4096) * scale;
            if (d.size <= 0)
                continue;
            d.minSize = std::clamp(toInt(keys.value(QStringLiteral("MinSize")), d.size / scale), 0, 4096) * scale;
            d.maxSize = std::clamp(toInt(keys.value(QStringLiteral("MaxSize")), d.size / scale), 0, 4096) * scale;
            d.threshold = std::clamp(toInt(keys.value(QStringLiteral("Threshold")), 2), 0, 4096) * scale;
            const QString type = keys.value(QStringLiteral("Type"));
            d.type = type == QLatin1String("Fixed")      ? ThemeDir::Fixed
                     : type == QLatin1String("Scalable") ? ThemeDir::Scalable
                                                          : ThemeDir::Threshold;
            for (const QString &b : std::as_const(s.iconDirs)) {
                // Where the theme's own folder is missing, its stamp stands for all below.
                if (!themeFolders.contains(b))
                    continue;
                const QString path = b + u'/' + name + u'/' + dirName;
                s.themeStamps.append(FolderStamp::of(path));
                if (QFileInfo(path).isDir()) {
                    d.paths.append(path);
                    d.names.append(folderNames(path));
                }
            }
            if (!d.paths.isEmpty())
                t.dirs.append(d);
        }
        break;
    }
    return *s.themes.insert(name, t);
}

// The themes to search: the current one, those it inherits (each once), then hicolor.
QStringList themeChain(SearchState &s)
{
    QStringList chain;
    QString current;
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        current = QIcon::themeName();
    QStringList queue;
    if (!current.isEmpty())
        queue.append(current);
    while (!queue.isEmpty() && chain.size() < MaxInheritedThemes) {
        const QString name = queue.takeFirst();
        if (chain.contains(name) || name == QLatin1String("hicolor") || name.contains(u'/'))
            continue;
        chain.append(name);
        queue += theme(s, name).parents;
    }
    chain.append(QStringLiteral("hicolor"));
    return chain;
}

bool validIconName(const QString &name)
{
    return !name.isEmpty() && name.size() <= 255 && !name.contains(u'/') && !name.startsWith(u'.');
}

// The file of a name in one theme: from the first folder made for 32 x 32, else from the
// folder whose sizes come nearest, a larger one before an equally near smaller one.
QString findInTheme(const Theme &t, const QString &name)
{
    QString best;
    int bestDistance = INT_MAX;
    bool bestSmaller = true;
    for (const ThemeDir &d : t.dirs) {
        const bool exact = d.matches();
        const int distance = d.distance();
        const bool smaller = d.smaller();
        if (!exact && (distance > bestDistance || (distance == bestDistance && (smaller || !bestSmaller))))
            continue;
        QString found;
        for (qsizetype i = 0; i < d.paths.size() && found.isEmpty(); ++i) {
            for (const char *ext : ThemeExtensions) {
                const QString fileName = name + QLatin1String(ext);
                if (!d.names.at(i).contains(fileName))
                    continue;
                const QString file = d.paths.at(i) + u'/' + fileName;
                if (QFileInfo(file).isFile()) {
                    found = file;
                    break;
                }
            }
        }
        if (found.isEmpty())
            continue;
        if (exact)
            return found;
        best = found;
        bestDistance = distance;
        bestSmaller = smaller;
    }
    return best;
}

// ---------------------------------------------------------------------------------------
// Desktop entries: which icon the entry naming a program gives it.

// The program part of an Exec line: its first word, quotes and escapes taken off, after
// an "env" with its variable settings.
QString execProgram(const QString &exec)
{
    QStringList words;
    QString word;
    bool inWord = false, quoted = false;
    for (qsizetype i = 0; i < exec.size() && words.size() < 16; ++i) {
        const QChar c = exec.at(i);
        if (quoted) {
            if (c == u'\\' && i + 1 < exec.size())
                word += exec.at(++i);
            else if (c == u'"')
                quoted = false;
            else
                word += c;
        } else if (c == u'"') {
            quoted = inWord = true;
        } else if (c == u' ' || c == u'\t') {
            if (inWord)
                words.append(word);
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (inWord)
        words.append(word);
    qsizetype i = 0;
    if (i < words.size() && (words.at(i) == QLatin1String("env") || words.at(i) == QLatin1String("/usr/bin/env"))) {
        ++i;
        while (i < words.size() && words.at(i).contains(u'=') && !words.at(i).startsWith(u'='))
            ++i;
    }
    return i < words.size() ? words.at(i) : QString();
}

void addProgram(SearchState &s, const QString &program, const QString &icon)
{
    if (program.isEmpty() || program.startsWith(u'%'))
        return;
    if (!s.programIcons.contains(program))
        s.programIcons.insert(program, icon);
    const QString name = QFileInfo(program).fileName();
    const QString key = QStringLiteral("\x01") + name; // by file name only
    if (!name.isEmpty() && !s.programIcons.contains(key))
        s.programIcons.insert(key, icon);
}

void collectEntries(SearchState &s)
{
    // The first entry of an id hides the later ones, also when it is hidden itself.
    walkDesktopEntries(
        s.applicationDirs,
        [&s](const QString &, const QString &path) {
            const auto keys = keyFileGroup(readSmallFile(path, MaxTextFileSize),
                                           QStringLiteral("Desktop Entry"));
            const QString type = keys.value(QStringLiteral("Type"), QStringLiteral("Application"));
            const QString icon = keys.value(QStringLiteral("Icon"));
            if (type != QLatin1String("Application") || icon.isEmpty()
                || keys.value(QStringLiteral("Hidden")) == QLatin1String("true"))
                return;
            addProgram(s, execProgram(keys.value(QStringLiteral("Exec"))), icon);
            addProgram(s, keys.value(QStringLiteral("TryExec")), icon);
        },
        [&s](const QString &folder) { s.indexStamps.append(FolderStamp::of(folder)); });
}

bool indexIsCurrent(const SearchState &s)
{
    if (!s.indexed)
        return false;
    for (const FolderStamp &st : s.indexStamps) {
        if (!st.current())
            return false;
    }
    return true;
}

QString desktopIconOf(const QString &program)
{
    SearchState &s = searchState();
    QMutexLocker lock(&s.mutex);
    ensureDirs(s);
    if (!indexIsCurrent(s)) {
        s.programIcons.clear();
        s.indexStamps.clear();
        collectEntries(s);
        s.indexed = true;
    }
    const QString exact = s.programIcons.value(program);
    if (!exact.isEmpty())
        return exact;
    return s.programIcons.value(QStringLiteral("\x01") + QFileInfo(program).fileName());
}

// ---------------------------------------------------------------------------------------
// Reading one file.

enum class FileKind { None, Windows, Png, Xpm, Svg, Desktop, Program };

// SVG pictures from outside are rendered by a helper process under limits, as desktop
// thumbnailers do: a hostile picture (densely dashed wide strokes take seconds and
// gigabytes) then costs nothing but the default picture.
constexpr int SvgTimeLimitMs = 2000;
constexpr rlim_t SvgMemoryLimit = rlim_t(512) * 1024 * 1024;
constexpr rlim_t SvgCpuSeconds = 4;
constexpr int MaxCachedPictures = 4096;

QString svgRenderer()
{
    const QString name = QStringLiteral("skvt-svgrender");
    if (QCoreApplication::instance()) {
        const QString beside = QCoreApplication::applicationDirPath() + QLatin1Char('/') + name;
        if (QFileInfo(beside).isExecutable())
            return beside;
    }
#ifdef SKVT_SVG_RENDERER_BUILT
    const QString built = QStringLiteral(SKVT_SVG_RENDERER_BUILT);
    if (QFileInfo(built).isExecutable())
        return built;
#endif
    return QString();
}

// The helper's answer: "SKVTIMG1", width, height (big-endian), premultiplied ARGB rows.
QImage decodeRendered(const QByteArray &out)
{
    if (out.size() < 16 || !out.startsWith("SKVTIMG1"))
        return {};
    const auto number = [&out](int at) {
        return (quint32(quint8(out.at(at))) << 24) | (quint32(quint8(out.at(at + 1))) << 16)
               | (quint32(quint8(out.at(at + 2))) << 8) | quint32(quint8(out.at(at + 3)));
    };
    const quint32 w = number(8);
    const quint32 h = number(12);
    if (w < 1 || h < 1 || w > quint32(IconSize) || h > quint32(IconSize)
        || out.size() != 16 + qsizetype(w) * qsizetype(h) * 4)
        return {};
    QImage img(int(w), int(h), QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < int(h); ++y)
        std::memcpy(img.scanLine(y), out.constData() + 16 + qsizetype(y) * w * 4, size_t(w) * 4);
    return img;
}

QImage renderSvgApart(const QString &path)
{
    const QString helper = svgRenderer();
    if (helper.isEmpty())
        return {};
    QProcess p;
    p.setProgram(helper);
    p.setArguments({QFileInfo(path).absoluteFilePath(), QString::number(IconSize)});
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    p.setProcessEnvironment(env);
    p.setStandardInputFile(QProcess::nullDevice());
    p.setStandardErrorFile(QProcess::nullDevice());
    p.setChildProcessModifier([] {
        const struct rlimit memory = {SvgMemoryLimit, SvgMemoryLimit};
        const struct rlimit cpu = {SvgCpuSeconds, SvgCpuSeconds};
        ::setrlimit(RLIMIT_AS, &memory);
        ::setrlimit(RLIMIT_CPU, &cpu);
    });
    QElapsedTimer clock;
    clock.start();
    p.start();
    if (!p.waitForStarted(SvgTimeLimitMs))
        return {};
    if (!p.waitForFinished(int(qMax<qint64>(1, SvgTimeLimitMs - clock.elapsed())))) {
        p.kill();
        p.waitForFinished(1000);
        return {};
    }
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return {};
    return decodeRendered(p.readAllStandardOutput());
}

// What SVG files gave this run, by path, size and modification time: a level's reload
// renders nothing again, and a count and an image render once.
QImage cachedSvgPicture(const QString &path)
{
    static QMutex mutex;
    static QHash<QString, QImage> cache;
    const QFileInfo fi(path);
    const QString key = fi.absoluteFilePath() + QLatin1Char('\n') + QString::number(fi.size())
                        + QLatin1Char('\n')
                        + QString::number(fi.lastModified().toMSecsSinceEpoch());
    {
        QMutexLocker lock(&mutex);
        const auto it = cache.constFind(key);
        if (it != cache.constEnd())
            return *it;
    }
    const QImage rendered = renderSvgApart(path);
    const QImage img = rendered.isNull() ? QImage() : IconFormats::fitToIconSize(rendered);
    QMutexLocker lock(&mutex);
    if (cache.size() >= MaxCachedPictures)
        cache.clear();
    cache.insert(key, img);
    return img;
}

QImage loadPicture(const QString &path, FileKind kind)
{
    const QByteArray format = kind == FileKind::Png ? "png" : kind == FileKind::Xpm ? "xpm" : "svg";
    QImageReader reader(path, format);
    reader.setDecideFormatFromContent(false);
    QSize size = reader.size();
    if (kind == FileKind::Svg) {
        if (!size.isValid() || size.isEmpty())
            size = QSize(IconSize, IconSize);
        reader.setScaledSize(size.scaled(IconSize, IconSize, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));
    } else if (!size.isValid() || size.isEmpty() || size.width() > MaxPictureSide
               || size.height() > MaxPictureSide) {
        return {};
    }
    const QImage img = reader.read();
    if (img.isNull() || (kind != FileKind::Svg && img.size() != size))
        return {};
    return IconFormats::fitToIconSize(img);
}

FileKind kindOf(const QString &fileName)
{
    if (fileName.isEmpty())
        return FileKind::None;
    const QFileInfo fi(fileName);
    if (!fi.exists()) {
        // A bare name is a program to look up; a missing path is nothing.
        return fileName.contains(u'/') ? FileKind::None : FileKind::Program;
    }
    if (!fi.isFile())
        return FileKind::None;
    QByteArray head;
    {
        QFile f(fileName);
        if (f.open(QIODevice::ReadOnly))
            head = f.read(4096);
    }
    const qint64 size = fi.size();
    const QString suffix = fi.suffix().toLower();
    if (size <= MaxFileSize) {
        if (head.startsWith("MZ") || head.startsWith(QByteArray("\0\0\1\0", 4)))
            return FileKind::Windows;
        if (head.startsWith("\x89PNG\r\n\x1a\n"))
            return FileKind::Png;
    }
    if (size <= MaxVectorFileSize) {
        if (head.startsWith("/* XPM */"))
            return FileKind::Xpm;
        // Compressed SVG is not read: its inflated size cannot be bounded beforehand.
        const QByteArray lead = head.trimmed();
        if (lead.startsWith('<') && head.contains("<svg"))
            return FileKind::Svg;
    }
    if (size <= MaxTextFileSize
        && (suffix == QLatin1String("desktop") || head.startsWith("[Desktop Entry]")))
        return FileKind::Desktop;
    return fi.isExecutable() ? FileKind::Program : FileKind::None;
}

QImage imageOf(const QString &fileName, int index, bool followNames);

// An Icon value of a desktop entry: a file, or a theme name (a picture extension that
// some entries give is taken off).
QImage iconValueImage(const QString &value)
{
    if (QDir::isAbsolutePath(value))
        return imageOf(value, 0, false);
    QString name = value;
    for (const char *ext : ThemeExtensions) {
        if (name.endsWith(QLatin1String(ext)))
            name.chop(int(qstrlen(ext)));
    }
    const QString file = findThemeIcon(name);
    return file.isEmpty() ? QImage() : imageOf(file, 0, false);
}

QImage programImage(const QString &program)
{
    const QString icon = desktopIconOf(program);
    if (!icon.isEmpty()) {
        const QImage img = iconValueImage(icon);
        if (!img.isNull())
            return img;
    }
    const QString file = findThemeIcon(QFileInfo(program).fileName());
    return file.isEmpty() ? QImage() : imageOf(file, 0, false);
}

// followNames: whether a desktop entry or a program name may lead to another file; off
// for the files these lead to, so no chain of names can go round.
QImage imageOf(const QString &fileName, int index, bool followNames)
{
    if (index < 0)
        return {};
    const FileKind kind = kindOf(fileName);
    switch (kind) {
    case FileKind::Windows: {
        const IconFormats::FileSource src(fileName);
        return IconFormats::iconImage(src, index);
    }
    case FileKind::Png:
    case FileKind::Xpm:
        return index == 0 ? loadPicture(fileName, kind) : QImage();
    case FileKind::Svg:
        return index == 0 ? cachedSvgPicture(fileName) : QImage();
    case FileKind::Desktop: {
        if (index != 0 || !followNames)
            return {};
        const auto keys = keyFileGroup(readSmallFile(fileName, MaxTextFileSize), QStringLiteral("Desktop Entry"));
        const QString icon = keys.value(QStringLiteral("Icon"));
        return icon.isEmpty() ? QImage() : iconValueImage(icon);
    }
    case FileKind::Program:
        return index == 0 && followNames ? programImage(fileName) : QImage();
    case FileKind::None:
        break;
    }
    return {};
}

QIcon toIcon(const QImage &img)
{
    // A pixmap needs the GUI application.
    if (img.isNull() || !qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return {};
    return QIcon(QPixmap::fromImage(img));
}

} // namespace

int iconCount(const QString &fileName)
{
    const FileKind kind = kindOf(fileName);
    if (kind == FileKind::None)
        return 0;
    if (kind == FileKind::Windows) {
        const IconFormats::FileSource src(fileName);
        return IconFormats::iconCount(src);
    }
    return imageOf(fileName, 0, true).isNull() ? 0 : 1;
}

QImage iconImageFromFile(const QString &fileName, int index)
{
    return imageOf(fileName, index, true);
}

QIcon iconFromFile(const QString &fileName, int index)
{
    return toIcon(iconImageFromFile(fileName, index));
}

QImage programIconImage(int index)
{
    static const char *const files[] = {":/icons/skvt.svg", ":/icons/submenu.svg", ":/icons/item.svg"};
    if (index < 0 || index > 2)
        return {};
    static QRecursiveMutex mutex;
    static QImage cache[3];
    QMutexLocker lock(&mutex);
    if (cache[index].isNull())
        cache[index] = loadPicture(QLatin1String(files[index]), FileKind::Svg);
    return cache[index];
}

QIcon programIcon(int index)
{
    if (index < 0 || index > 2)
        return {};
    // Rendered at the icon's first use: the menu's rows take these icons when it is made.
    return DeferredIcon([index] { return toIcon(programIconImage(index)); });
}

QString findThemeIcon(const QString &name)
{
    if (!validIconName(name))
        return {};
    SearchState &s = searchState();
    QMutexLocker lock(&s.mutex);
    ensureDirs(s);
    checkThemeFolders(s);
    const QStringList chain = themeChain(s);
    if (chain != s.lookupChain) {
        s.lookups.clear();
        s.lookupChain = chain;
    }
    if (const auto hit = s.lookups.constFind(name); hit != s.lookups.cend())
        return *hit;
    if (s.lookups.size() >= MaxFolderNames)
        s.lookups.clear();
    QString found;
    for (const QString &themeName : chain) {
        const Theme &t = theme(s, themeName);
        if (!t.valid)
            continue;
        found = findInTheme(t, name);
        if (!found.isEmpty())
            break;
    }
    // Pictures that stand in an icon folder itself, as in /usr/share/pixmaps.
    for (qsizetype b = 0; found.isEmpty() && b < s.iconDirs.size(); ++b) {
        const QString &base = s.iconDirs.at(b);
        auto listed = s.plainPictures.find(base);
        if (listed == s.plainPictures.end())
            listed = s.plainPictures.insert(base, folderNames(base));
        for (const char *ext : ThemeExtensions) {
            const QString fileName = name + QLatin1String(ext);
            if (listed->contains(fileName) && QFileInfo(base + u'/' + fileName).isFile()) {
                found = base + u'/' + fileName;
                break;
            }
        }
    }
    s.lookups.insert(name, found);
    return found;
}

void setIconSearchPaths(const QStringList &themeDirs)
{
    SearchState &s = searchState();
    QMutexLocker lock(&s.mutex);
    forgetThemes(s);
    s.indexed = false;
    if (themeDirs.isEmpty()) {
        s.custom = false;
        applyDefaults(s);
        return;
    }
    s.custom = true;
    s.iconDirs = themeDirs;
    s.applicationDirs.clear();
}

void setDesktopEntrySearchPaths(const QStringList &applicationDirs)
{
    SearchState &s = searchState();
    QMutexLocker lock(&s.mutex);
    ensureDirs(s);
    s.applicationDirs = applicationDirs;
    s.indexed = false;
}
