// Writes bursts into a settings file until it is killed: each burst, one event's writes,
// gives every key of section [Burst] the next generation number. After each commit it
// prints the generation now on disk, so a test that kills it knows what must be there.

#include "platform/inifile.h"

#include <QCoreApplication>
#include <QTimer>

#include <cstdio>
#include <unistd.h>

namespace {

void say(const char *what, int generation)
{
    char line[64];
    const int n = std::snprintf(line, sizeof line, "%s %d\n", what, generation);
    if (n > 0 && ::write(STDOUT_FILENO, line, size_t(n)) < 0)
        std::_Exit(3);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc < 3)
        return 2;
    const QString path = QString::fromLocal8Bit(argv[1]);
    const int keys = std::atoi(argv[2]);
    IniFile ini(path);
    int generation = ini.readInteger(QStringLiteral("Burst"), QStringLiteral("Generation"), 0);
    say("start", generation);
    const QString padding(300, QLatin1Char('v'));

    QTimer burst;
    QObject::connect(&burst, &QTimer::timeout, [&] {
        if (ini.isDirty())
            return; // the last burst is not on disk yet
        say("committed", generation);
        ++generation;
        const QString value = QString::number(generation) + QLatin1Char(':') + padding;
        for (int k = 0; k < keys; ++k)
            ini.writeString(QStringLiteral("Burst"), QStringLiteral("Key%1").arg(k), value);
        ini.writeInteger(QStringLiteral("Burst"), QStringLiteral("Generation"), generation);
    });
    burst.start(0);
    return app.exec();
}
