// Launcher menu figures: opening a level of 50 entries whose icons come from icon files
// and executables, a level of 50 entries named by program (/usr/bin/... and names on
// PATH, their icons from the desktop entries and the icon theme) at its first open and
// later, and loading and saving a whole tree of 16 levels of 50 entries. An open counts
// the reading of every row's icon, as painting the rows does.
//
// Prints milliseconds per operation; run it from the build folder:
//   QT_QPA_PLATFORM=offscreen bench/menu_bench [rounds]

#include "menu/menufrm.h"
#include "menu/menustore.h"
#include "platform/iconsource.h"
#include "platform/inifile.h"
#include "common/globals.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtEndian>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

void add16(QByteArray &b, quint16 v)
{
    char c[2];
    qToLittleEndian(v, c);
    b.append(c, 2);
}

void add32(QByteArray &b, quint32 v)
{
    char c[4];
    qToLittleEndian(v, c);
    b.append(c, 4);
}

void put16(QByteArray &b, qsizetype at, quint16 v) { qToLittleEndian(v, b.data() + at); }
void put32(QByteArray &b, qsizetype at, quint32 v) { qToLittleEndian(v, b.data() + at); }

// A 32 x 32 picture of 32 bits per pixel with its mask, as icon resources hold it.
QByteArray dib32(quint32 colour)
{
    QByteArray b;
    add32(b, 40);
    add32(b, 32);
    add32(b, 64);
    add16(b, 1);
    add16(b, 32);
    for (int i = 0; i < 6; ++i)
        add32(b, 0);
    for (int i = 0; i < 32 * 32; ++i)
        add32(b, colour | 0xff000000u);
    b.append(32 * 4, '\0'); // mask: all opaque
    return b;
}

void addDirEntry(QByteArray &b, qsizetype size, quint32 last, bool group)
{
    b.append(char(32));
    b.append(char(32));
    b.append('\0');
    b.append('\0');
    add16(b, 1);
    add16(b, 32);
    add32(b, quint32(size));
    if (group)
        add16(b, quint16(last));
    else
        add32(b, last);
}

QByteArray icoFile(quint32 colour)
{
    const QByteArray image = dib32(colour);
    QByteArray b;
    add16(b, 0);
    add16(b, 1);
    add16(b, 1);
    addDirEntry(b, image.size(), 6 + 16, false);
    return b + image;
}

// A PE executable with one icon group of one image per colour.
QByteArray peFile(const QList<quint32> &colours)
{
    const int n = int(colours.size());
    const quint32 va = 0x1000, raw = 0x200;
    const quint32 iconType = 16 + 2 * 8, groupType = iconType + 16 + 8 * n;
    const quint32 langs = groupType + 16 + 8 * n;
    const quint32 entries = langs + 24 * (2 * n);
    quint32 data = entries + 16 * (2 * n);
    QByteArray r(data, '\0');
    auto entry = [&](quint32 at, quint32 name, quint32 target) {
        put32(r, at, name);
        put32(r, at + 4, target);
    };
    put16(r, 14, 2);
    entry(16, 3, 0x80000000u | iconType);
    entry(24, 14, 0x80000000u | groupType);
    put16(r, iconType + 14, quint16(n));
    put16(r, groupType + 14, quint16(n));
    for (int i = 0; i < 2 * n; ++i) {
        const bool isIcon = i < n;
        const quint32 lang = langs + 24 * i, dataEntry = entries + 16 * i;
        if (isIcon)
            entry(iconType + 16 + 8 * i, quint32(i + 1), 0x80000000u | lang);
        else
            entry(groupType + 16 + 8 * (i - n), quint32(100 + i - n), 0x80000000u | lang);
        put16(r, lang + 14, 1);
        entry(lang + 16, 0x409, dataEntry);
        QByteArray blob;
        if (isIcon) {
            blob = dib32(colours.at(i));
        } else {
            add16(blob, 0);
            add16(blob, 1);
            add16(blob, 1);
            addDirEntry(blob, dib32(0).size(), quint32(i - n + 1), true);
        }
        put32(r, dataEntry, va + data);
        put32(r, dataEntry + 4, quint32(blob.size()));
        r += blob;
        while (r.size() % 4)
            r.append('\0');
        data = quint32(r.size());
    }
    while (r.size() % 0x200)
        r.append('\0');

    QByteArray b(0x40, '\0');
    b[0] = 'M';
    b[1] = 'Z';
    put32(b, 0x3c, 0x40);
    b += QByteArray("PE\0\0", 4);
    add16(b, 0x14c);
    add16(b, 1);
    add32(b, 0);
    add32(b, 0);
    add32(b, 0);
    add16(b, 224);
    add16(b, 0x2102);
    const qsizetype opt = b.size();
    b.append(224, '\0');
    put16(b, opt, 0x10b);
    put32(b, opt + 92, 16);
    put32(b, opt + 96 + 16, va);
    put32(b, opt + 96 + 20, quint32(r.size()));
    b += QByteArray(".rsrc\0\0\0", 8);
    add32(b, quint32(r.size()));
    add32(b, va);
    add32(b, quint32(r.size()));
    add32(b, raw);
    b.append(16, '\0');
    b.resize(raw, '\0');
    return b + r;
}

bool writeFile(const QString &path, const QByteArray &data)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

class CountingSink : public MenuRowSink {
public:
    int rows = 0;
    void addRowWithIcon(const QString &, const QString &, int, MenuRowKind) override { ++rows; }
    int rowCount() const override { return rows; }
};

void report(const char *what, qint64 nanoseconds, int rounds)
{
    std::printf("%-58s %10.3f ms\n", what, double(nanoseconds) / 1e6 / rounds);
}

// Opens the first row's level and reads every row's picture, as its first paint does.
void openLevel(TMenufrm &form)
{
    form.menuList()->setItemIndex(0);
    form.OpenSubmenu();
    for (int i = 0; i < form.menuList()->count(); ++i)
        form.rowPicture(i);
}

// Fifty programs: the first 25 executables of /usr/bin by their path, the next 25 by
// their name alone.
QStringList programNames()
{
    QStringList names;
    const QFileInfoList files = QDir(QStringLiteral("/usr/bin"))
                                    .entryInfoList(QDir::Files | QDir::Executable, QDir::Name);
    for (const QFileInfo &f : files) {
        if (names.size() >= 50)
            break;
        names.append(names.size() < 25 ? f.absoluteFilePath() : f.fileName());
    }
    return names;
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen"
                                                                   : qgetenv("QT_QPA_PLATFORM"));
    QTemporaryDir home;
    qputenv("SKVT_HOME", home.path().toLocal8Bit());
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? qMax(1, QByteArray(argv[1]).toInt()) : 20;

    // Fixtures: 25 icon files and 25 executables of three icons each.
    QDir dir(home.path());
    dir.mkdir(QStringLiteral("icons"));
    QByteArray level = "[Settings]\nInstalledMenu=1\n[Menu: Main Menu]\nMenuTotal=0\n"
                       "0=Icons|||-1||0\n[Menu: Icons]\nMenuTotal=49\n";
    for (int i = 0; i < 50; ++i) {
        QString file;
        int index = 0;
        if (i % 2 == 0) {
            file = dir.filePath(QStringLiteral("icons/icon%1.ico").arg(i));
            writeFile(file, icoFile(0x102030u * quint32(i + 1)));
        } else {
            file = dir.filePath(QStringLiteral("icons/prog%1.exe").arg(i));
            writeFile(file, peFile({0xff0000u, 0x00ff00u, 0x0000ffu}));
            index = i % 3;
        }
        level += QByteArray::number(i) + "=Entry " + QByteArray::number(i) + "|prog.exe||1|"
            + file.toUtf8() + "|" + QByteArray::number(index) + "\n";
    }
    const QString iniPath = dir.filePath(QStringLiteral("SKVT.INI"));
    writeFile(iniPath, level);

    {
        IniFile ini(iniPath);
        SettingsFile = &ini;
        TMenufrm form;
        QElapsedTimer t;
        t.start();
        for (int r = 0; r < rounds; ++r) {
            openLevel(form);
            form.GoBack();
        }
        const qint64 withIcons = t.nsecsElapsed();
        // Check that the rows really show the files' icons.
        openLevel(form);
        const QImage fallback = programIcon(2).pixmap(32, 32).toImage();
        int ownIcons = 0;
        for (int i = 0; i < form.menuList()->count(); ++i)
            if (form.rowPicture(i).toImage() != fallback)
                ++ownIcons;
        std::printf("rows with their file's icon: %d of %d\n", ownIcons, form.menuList()->count());
        form.GoBack();

        form.NormalIcons1Click();
        t.restart();
        for (int r = 0; r < rounds; ++r) {
            openLevel(form);
            form.GoBack();
        }
        const qint64 small = t.nsecsElapsed();
        std::printf("%d rounds\n", rounds);
        report("open 50 entries with ICO/PE icons, and back", withIcons, rounds);
        report("open 50 entries with small pictures, and back", small, rounds);
        SettingsFile = nullptr;
    }

    // A level of 50 entries named by program.
    {
        const QStringList programs = programNames();
        QByteArray text = "[Settings]\nInstalledMenu=1\n[Menu: Main Menu]\nMenuTotal=0\n"
                          "0=Programs|||-1||0\n[Menu: Programs]\nMenuTotal="
            + QByteArray::number(programs.size() - 1) + "\n";
        for (int i = 0; i < programs.size(); ++i)
            text += QByteArray::number(i) + "=" + QFileInfo(programs.at(i)).fileName().toUtf8() + "|"
                + programs.at(i).toUtf8() + "||1|" + programs.at(i).toUtf8() + "|0\n";
        writeFile(iniPath, text);
        IniFile ini(iniPath);
        SettingsFile = &ini;
        TMenufrm form;
        QElapsedTimer t;
        t.start();
        openLevel(form);
        const qint64 first = t.nsecsElapsed();
        const QImage fallback = programIcon(2).pixmap(32, 32).toImage();
        int ownIcons = 0;
        for (int i = 0; i < form.menuList()->count(); ++i)
            if (form.rowPicture(i).toImage() != fallback)
                ++ownIcons;
        form.GoBack();
        std::vector<qint64> later;
        for (int r = 0; r < rounds; ++r) {
            QCoreApplication::processEvents(); // each open in a pass of the event loop of its own
            t.restart();
            openLevel(form);
            later.push_back(t.nsecsElapsed());
            form.GoBack();
        }
        std::sort(later.begin(), later.end());
        std::printf("program-name entries with an icon of their own: %d of %d\n", ownIcons,
                    int(programs.size()));
        report("open 50 program-name entries, first open", first, 1);
        report("open 50 program-name entries, later opens (median)", later[later.size() / 2], 1);
        SettingsFile = nullptr;
    }

    // A tree of 16 levels of 50 entries, the last of each level opening the next.
    QByteArray tree = "[Settings]\nInstalledMenu=1\n";
    for (int l = 1; l <= MaxMenuLevels; ++l) {
        const QByteArray title = l == 1 ? QByteArray("Main Menu") : "Level " + QByteArray::number(l);
        tree += "[Menu: " + title + "]\nMenuTotal=49\n";
        for (int i = 0; i < 49; ++i)
            tree += QByteArray::number(i) + "=Program " + QByteArray::number(i)
                + "|\"/opt/some app/bin/program\" --option value|/opt/some app|1|/usr/share/pixmaps/program.xpm|0\n";
        tree += "49=Level " + QByteArray::number(l + 1) + "|||-1||0\n";
    }
    writeFile(iniPath, tree);
    {
        IniFile ini(iniPath);
        SettingsFile = &ini;
        MenuStore store;
        qint64 loadTime = 0, saveTime = 0, commitTime = 0;
        QElapsedTimer t;
        for (int r = 0; r < rounds; ++r) {
            for (int l = 1; l <= MaxMenuLevels; ++l) {
                store.Levels.CurrentLevel = 1;
                store.Levels.LevelTitles[1] = l == 1 ? RootMenuTitle : QStringLiteral("Level %1").arg(l);
                CountingSink sink;
                t.restart();
                store.readLevelTotal();
                store.LoadMenuLevel(sink);
                loadTime += t.nsecsElapsed();
                store.MenuModified = true;
                t.restart();
                store.SaveMenuLevel(sink);
                saveTime += t.nsecsElapsed();
            }
            t.restart();
            ini.flush();
            commitTime += t.nsecsElapsed();
        }
        report("load 16 levels x 50 entries (storage only)", loadTime, rounds);
        report("save 16 levels x 50 entries (in memory)", saveTime, rounds);
        report("commit the settings file after saving the tree", commitTime, rounds);
        std::printf("settings file: %lld bytes\n", qint64(QFileInfo(iniPath).size()));
        SettingsFile = nullptr;
    }
    return 0;
}
