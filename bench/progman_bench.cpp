// Program group figures: opening the link (reading every desktop entry), the group list
// and every group's reply, over the machine's own folders and over 2,000 generated
// entries with a 300-icon theme; and the whole PM Groups import of the menu window.
//
// Prints milliseconds; run it from the build folder:
//   QT_QPA_PLATFORM=offscreen bench/progman_bench [rounds]

#include "menu/menufrm.h"
#include "platform/iconsource.h"
#include "platform/inifile.h"
#include "platform/programgroups.h"
#include "platform/testing/testservices.h"
#include "common/globals.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

constexpr int Entries = 2000;
constexpr int ThemeIcons = 300;
// Entry i takes string i % 13, so the entries go round the whole table evenly; the last string
// puts one entry under two categories.
const char *const Categories[] = {"AudioVideo;Audio;", "Development;", "Education;", "Game;",
                                  "Graphics;", "Network;", "Office;", "Science;",
                                  "Settings;", "System;", "Utility;", "X-Own;", "Game;Utility;"};

// Makes the parent folders first, because QFile creates the file but not the folders above it. The
// path must contain a slash.
void write(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(path.left(path.lastIndexOf(u'/')));
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(bytes);
}

// A hicolor theme of several sizes and the entries that name its icons (a few name
// missing ones), in a home folder and a system folder that hides some of them.
void generate(const QString &root)
{
    const QStringList sizes = {"16x16", "22x22", "24x24", "32x32", "48x48", "64x64", "128x128", "256x256"};
    QByteArray index = "[Icon Theme]\nName=Hicolor\nDirectories=";
    for (const QString &s : sizes)
        index += s.toLatin1() + "/apps,";
    index += "scalable/apps\n";
    // The part before the x is the size, so "128x128" gives Size=128. Each section name must match
    // its item in the Directories list above.
    for (const QString &s : sizes)
        index += "[" + s.toLatin1() + "/apps]\nSize=" + s.section(u'x', 0, 0).toLatin1() + "\nType=Threshold\n";
    index += "[scalable/apps]\nSize=48\nMinSize=16\nMaxSize=512\nType=Scalable\n";
    write(root + "/icons/hicolor/index.theme", index);
    for (int i = 0; i < ThemeIcons; ++i) {
        // Pads to three digits, so 7 becomes icon007; the Icon= lines below pad in the same way,
        // or the names would not meet.
        const QString name = QStringLiteral("icon%1").arg(i, 3, 10, QLatin1Char('0'));
        // Every icon in a size other than 32, about a third in 32 as well.
        write(root + "/icons/hicolor/48x48/apps/" + name + ".png", "x");
        write(root + "/icons/hicolor/scalable/apps/" + name + ".svg", "x");
        if (i % 3 == 0)
            write(root + "/icons/hicolor/32x32/apps/" + name + ".png", "x");
    }
    for (int i = 0; i < Entries; ++i) {
        const QByteArray n = QByteArray::number(i);
        // The icon number steps by 7 through 0 to 319, while only 0 to 299 have files: entry 43
        // gives 301 and so names a missing icon, entry 3 gives 021, which exists.
        QByteArray e = "[Desktop Entry]\nType=Application\nName=Program " + n + "\nName[de]=Programm " + n
            + "\nComment=Generated entry number " + n + "\nExec=/usr/bin/program" + n + " --open %U\n"
            + "Icon=icon" + QByteArray::number((i * 7) % (ThemeIcons + 20)).rightJustified(3, '0') + "\n"
            + "Categories=" + Categories[i % (sizeof Categories / sizeof *Categories)] + "\n";
        if (i % 17 == 0)
            e += "Terminal=true\n";
        if (i % 29 == 0)
            e += "NoDisplay=true\n";
        // Odd entries go to the home folder and even ones to the system folder. Multiples of 10
        // are even, so the sub folder arises only under the system one.
        const QString folder = i % 2 ? root + "/home/applications" : root + "/system/applications";
        write(folder + (i % 10 == 0 ? "/sub/" : "/") + QStringLiteral("program%1.desktop").arg(i), e);
    }
}

// The vectors gain one time per completed round; the counts are those of the latest round.
struct Figures {
    std::vector<double> open, list, replies, close;
    int programs = 0;
    int groups = 0;
    qint64 replyBytes = 0;
};

double ms(QElapsedTimer &t)
{
    // Reading does not stop the timer, so each step calls start() again to count from zero.
    return double(t.nsecsElapsed()) / 1e6;
}

// One link object serves all the rounds, opened and closed in each. If opening fails, the figures
// gathered so far are returned, which may be none.
Figures measureLink(int rounds)
{
    Figures f;
    DesktopProgramGroups link;
    for (int r = 0; r < rounds; ++r) {
        QElapsedTimer t;
        link.setLink(QStringLiteral("Progman"), QStringLiteral("Progman"));
        t.start();
        if (!link.openLink())
            return f;
        f.open.push_back(ms(t));
        f.programs = link.programCount();
        t.start();
        // No reply counts as an empty list, which leaves zero groups to request.
        const QString list = link.requestData(QStringLiteral("Groups"), 1000).value_or(QString());
        f.list.push_back(ms(t));
        // Skipping empty parts keeps a line break at the end of the list from counting as a group.
        const QStringList names = list.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        f.groups = int(names.size());
        // Set back to zero so that the total covers one round and not the sum of them all.
        f.replyBytes = 0;
        t.start();
        for (const QString &g : names)
            f.replyBytes += link.requestData(g, 1000).value_or(QString()).size();
        f.replies.push_back(ms(t));
        t.start();
        link.closeLink();
        f.close.push_back(ms(t));
    }
    return f;
}

// Takes a copy, since sorting would lose which round came first. The median is the element at size
// / 2: the third of 5, and also the third of 4.
void print(const char *what, std::vector<double> v)
{
    if (v.empty()) {
        std::printf("  %-34s no figures\n", what);
        return;
    }
    const double first = v.front();
    std::sort(v.begin(), v.end());
    std::printf("  %-34s first %9.3f ms   best %9.3f ms   median %9.3f ms\n", what, first, v.front(),
                v[v.size() / 2]);
}

void report(const char *title, const Figures &f)
{
    std::printf("%s: %d programs, %d groups, %lld characters of replies\n", title, f.programs, f.groups,
                static_cast<long long>(f.replyBytes));
    print("open the link (read the entries)", f.open);
    print("request Groups", f.list);
    print("request every group", f.replies);
    print("close the link", f.close);
}

} // namespace

int main(int argc, char **argv)
{
    // Must come before QApplication, which picks its platform plugin when constructed; a platform
    // already set is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Text that is not a number gives 0 from atoi, which max raises to one round.
    const int rounds = std::max(1, argc > 1 ? std::atoi(argv[1]) : 5);

    // Runs before the XDG variables are changed below, while they still lead to the machine's own
    // folders.
    report("this machine's folders", measureLink(rounds));

    QTemporaryDir dir;
    QElapsedTimer made;
    made.start();
    generate(dir.path());
    std::printf("(generated %d entries and a %d-icon theme in %.0f ms)\n", Entries, ThemeIcons, ms(made));
    qputenv("XDG_DATA_HOME", (dir.path() + "/home").toLocal8Bit());
    qputenv("XDG_DATA_DIRS", (dir.path() + "/system").toLocal8Bit());
    qputenv("TERMINAL", "/usr/bin/xterm");
    // Names the folder above hicolor, not the theme folder itself.
    setIconSearchPaths({dir.path() + "/icons"});
    report("generated entries", measureLink(rounds));

    // The whole import: confirmation answered, the real provider, a settings file of its own.
    qputenv("SKVT_HOME", dir.path().toLocal8Bit());
    TestServices doubles;
    DesktopProgramGroups link;
    // Replaces only the program group service; the dialogs stay with the doubles.
    services().programGroups = &link;
    IniFile ini(dir.path() + "/SKVT.INI");
    SettingsFile = &ini;
    std::vector<double> imports;
    {
        // The form lives in this inner block, so it is destroyed while the settings file and the
        // link still exist.
        TMenufrm form;
        for (int r = 0; r < rounds; ++r) {
            QElapsedTimer t;
            t.start();
            form.AddPMGroups1Click();
            imports.push_back(ms(t));
        }
        // MenuTotal is the highest entry index, so 49 means 50 groups; a missing key reads as -1
        // and prints 0.
        std::printf("import into the menu: %d groups written, %lld messages\n",
                    ini.readInteger(QStringLiteral("Menu: PM Groups"), QStringLiteral("MenuTotal"), -1) + 1,
                    static_cast<long long>(doubles.dialogs.messages().size()));
        print("PM Groups import (first, then reloads)", imports);
        QElapsedTimer t;
        t.start();
        ini.flush();
        std::printf("  %-34s %9.3f ms\n", "commit of the settings file", ms(t));
    }
    // Both globals point at locals of main. They are reset here because ini and link are destroyed
    // before doubles when main returns.
    SettingsFile = nullptr;
    services().programGroups = &doubles.programGroups;
    return 0;
}
