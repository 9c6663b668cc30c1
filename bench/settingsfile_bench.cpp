// Settings file figures: loading a 60 KB file, 1,000 reads, and 50 writes committed as
// one event's writes (one atomic commit with its fsync).
//
// Prints milliseconds per round; run it from the build folder:
//   bench/settingsfile_bench [rounds]

#include "platform/inifile.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// A settings file of about 60 KB as a large launcher menu makes it: many menu sections
// of 50 entries, and the other modules' sections.
QByteArray sixtyKilobytes(QStringList *sections)
{
    QByteArray out = "[Settings]\nMods=1111\nShowSplash=1\nTrayTool=0\n\n"
                     "[Edit]\nFontName=Courier New\nFontSize=10\nSaveAs=/home/user/docs\n\n";
    sections->append(QStringLiteral("Settings"));
    sections->append(QStringLiteral("Edit"));
    for (int menu = 0; out.size() < 60 * 1024; ++menu) {
        const QByteArray name = "Menu: Utilities " + QByteArray::number(menu);
        sections->append(QString::fromLatin1(name));
        out += "[" + name + "]\nMenuTotal=49\n";
        for (int i = 0; i < 50 && out.size() < 60 * 1024; ++i)
            out += QByteArray::number(i) + "=Program " + QByteArray::number(i)
                + "|/usr/bin/program" + QByteArray::number(i) + " --option||1|/usr/bin/program|0\n";
        out += "\n";
    }
    return out;
}

struct Figures {
    std::vector<double> ms;
    void add(qint64 ns) { ms.push_back(double(ns) / 1e6); }
    void print(const char *what) const
    {
        std::vector<double> s = ms;
        std::sort(s.begin(), s.end());
        double sum = 0;
        for (double v : s)
            sum += v;
        std::printf("%-44s median %8.3f ms  mean %8.3f ms  min %8.3f ms  max %8.3f ms\n", what,
                    s[s.size() / 2], sum / double(s.size()), s.front(), s.back());
    }
};

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("SKVT.INI"));
    QStringList sections;
    const QByteArray content = sixtyKilobytes(&sections);
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(content) != content.size()) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
    }
    std::printf("settings file: %lld bytes, %lld sections, %d rounds\n",
                static_cast<long long>(content.size()), static_cast<long long>(sections.size()), rounds);

    Figures load, reads, writes;
    qint64 checksum = 0;
    for (int round = 0; round < rounds; ++round) {
        QElapsedTimer t;
        t.start();
        IniFile ini(path);
        load.add(t.nsecsElapsed());

        t.restart();
        for (int i = 0; i < 1000; ++i) {
            const QString &section = sections.at(i % sections.size());
            if (i % 4 == 0)
                checksum += ini.readInteger(section, QStringLiteral("MenuTotal"), 0);
            else
                checksum += ini.readString(section, QString::number(i % 50), QString()).size();
        }
        reads.add(t.nsecsElapsed());

        // One event's writes: 50 values, then the one commit that runs when control is back
        // in the event loop.
        t.restart();
        for (int i = 0; i < 50; ++i)
            ini.writeString(sections.at((round + i) % sections.size()), QString::number(i),
                            QStringLiteral("Changed %1|/usr/bin/changed||1||0").arg(round));
        QCoreApplication::processEvents();
        writes.add(t.nsecsElapsed());
        if (ini.isDirty()) {
            std::fprintf(stderr, "commit failed: %s\n", qPrintable(ini.lastError()));
            return 1;
        }
    }
    load.print("load 60 KB");
    reads.print("1,000 reads");
    writes.print("50 writes and their one commit");
    std::printf("(checksum %lld)\n", static_cast<long long>(checksum));
    return 0;
}
