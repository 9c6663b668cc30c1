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
#include "tests/support/iconfixtures.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

using namespace iconfixtures;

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
    level += iconEntryLines(dir.filePath(QStringLiteral("icons")), 50);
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
