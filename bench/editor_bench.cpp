// Figures for the editor window against its bare editor control:
//  - ten generated 10 MB files opened at once through File > Open (a dialog stand-in
//    answers with the ten names) until the tenth tab shows its text, against ten bare
//    LoadTextFile calls on ten controls: time per file, the ratio, and peak memory against
//    the files' size (goal: window overhead under 20 %, memory at most 3x the files);
//  - Save and Save & Backup of a 10 MB tab;
//  - one keystroke in a tab holding a one-line file of 10 and of 100 MB, wrap off and on,
//    through the window and on a bare control.
// Each measurement runs in its own process (this program started again with an argument),
// so that its peak memory is its own. The window runs over the services' test doubles, so
// no box, sound or dialog reaches the desktop.
//
//   editor_bench            generate the files in a temporary folder and run every part
//   editor_bench --keep     the same, and leave the files in place

#include "bench/benchsupport.h"
#include "editor/editfrm.h"
#include "platform/inifile.h"
#include "platform/services.h"
#include "platform/testing/testservices.h"
#include "common/globals.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

#include <unistd.h>

namespace {

constexpr int Files = 10;
constexpr qint64 FileBytes = 10 * 1024 * 1024;
constexpr int Keystrokes = 50;

// Lines of words, about `bytes` long; one line when oneLine. Deterministic.
bool generate(const QString &path, qint64 bytes, bool oneLine, int seed)
{
    static const char *const words[] = {"alpha", "bravo", "charlie", "delta", "echo", "foxtrot",
                                        "golf", "hotel", "india", "juliet", "kilo", "lima"};
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    quint64 x = 88172645463325252ull + quint64(seed);
    QByteArray chunk;
    qint64 written = 0;
    int column = 0;
    while (written < bytes) {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        const char *w = words[x % 12];
        chunk += w;
        column += int(std::strlen(w)) + 1;
        if (!oneLine && column > 70) {
            chunk += '\n';
            column = 0;
        } else {
            chunk += ' ';
        }
        if (chunk.size() > 65536) {
            written += f.write(chunk);
            chunk.clear();
        }
    }
    written += f.write(chunk);
    if (!oneLine)
        f.write("\n");
    return written > 0;
}

// The window over the services' doubles: the open dialog answers with the names it is given.
struct Window {
    TestServices services;
    std::unique_ptr<IniFile> ini;
    std::unique_ptr<TEditfrm> form;
    explicit Window(const QString &folder)
    {
        ini = std::make_unique<IniFile>(folder + QStringLiteral("/SKVT.INI"));
        SettingsFile = ini.get();
        form = std::make_unique<TEditfrm>();
        form->resize(640, 480);
        form->show();
        QApplication::processEvents();
    }
    ~Window()
    {
        form.reset();
        SettingsFile = nullptr;
    }
};

QStringList benchFiles(const QString &folder)
{
    QStringList names;
    for (int i = 1; i <= Files; ++i)
        names << folder + QStringLiteral("/file%1.txt").arg(i);
    return names;
}

double msSince(const QElapsedTimer &t)
{
    return double(t.nsecsElapsed()) / 1e6;
}

void sendKey(QWidget *to)
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
    QCoreApplication::sendEvent(to, &press);
    QCoreApplication::sendEvent(to, &release);
    QApplication::processEvents();
}

// ---- the sides, each in a process of its own; each prints one line of figures ----------------

int openWindow(const QString &folder)
{
    Window w(folder);
    w.services.dialogs.openAnswers.push_back(benchFiles(folder));
    QElapsedTimer t;
    t.start();
    w.form->Open1Click();
    QApplication::processEvents();
    const double ms = msSince(t);
    if (w.form->CurrentTab() != Files || w.form->CurrentEditor()->LineTotal() < 2) {
        std::fprintf(stderr, "the tenth tab does not show its file\n");
        return 1;
    }
    std::printf("%.3f %lld\n", ms / Files, static_cast<long long>(peakMemory()));
    return 0;
}

int openBare(const QString &folder)
{
    std::unique_ptr<TTextFileEditor> editors[Files];
    for (auto &e : editors) {
        e = std::make_unique<TTextFileEditor>();
        e->resize(620, 380);
    }
    const QStringList names = benchFiles(folder);
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < Files; ++i)
        if (!editors[i]->LoadTextFile(names.at(i)).ok)
            return 1;
    editors[Files - 1]->show();
    QApplication::processEvents();
    const double ms = msSince(t);
    std::printf("%.3f %lld\n", ms / Files, static_cast<long long>(peakMemory()));
    return 0;
}

int saves(const QString &folder)
{
    Window w(folder);
    const QString name = benchFiles(folder).constFirst();
    w.form->OpenInEditor(name, w.form->TabFileNames[1], false, true);
    TTextFileEditor *ed = w.form->CurrentEditor();
    ed->InsertAtCaret(QStringLiteral("x"));
    QElapsedTimer t;
    t.start();
    w.form->Save1Click();
    const double save = msSince(t);
    ed->InsertAtCaret(QStringLiteral("y"));
    t.restart();
    w.form->Backup1Click();
    const double backup = msSince(t);
    std::printf("%.3f %.3f\n", save, backup);
    return 0;
}

int keystroke(const QString &file, bool wrap, bool window)
{
    QTemporaryDir home;
    double ms = 0;
    if (window) {
        Window w(home.path());
        w.form->OpenInEditor(file, w.form->TabFileNames[1], false, true);
        if (wrap)
            w.form->Wordwrap1Click();
        TTextFileEditor *ed = w.form->CurrentEditor();
        ed->setFocus();
        sendKey(ed);
        QElapsedTimer t;
        t.start();
        for (int i = 0; i < Keystrokes; ++i)
            sendKey(ed);
        ms = msSince(t) / Keystrokes;
    } else {
        TTextFileEditor ed;
        ed.resize(620, 380);
        ed.show();
        if (!ed.LoadTextFile(file).ok)
            return 1;
        ed.SetWordWrap(wrap);
        ed.setFocus();
        sendKey(&ed);
        QElapsedTimer t;
        t.start();
        for (int i = 0; i < Keystrokes; ++i)
            sendKey(&ed);
        ms = msSince(t) / Keystrokes;
    }
    std::printf("%.3f\n", ms);
    return 0;
}

// ---- the driver -------------------------------------------------------------------------------

QByteArray runSide(const QStringList &args)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(QCoreApplication::applicationFilePath(), args);
    if (!p.waitForFinished(-1) || p.exitCode() != 0) {
        std::fprintf(stderr, "side %s failed\n", qPrintable(args.join(' ')));
        return {};
    }
    return p.readAllStandardOutput().trimmed();
}

int drive(bool keep)
{
    QTemporaryDir dir;
    dir.setAutoRemove(!keep);
    const QString folder = dir.path();
    std::printf("generating %d files of %lld MB and two one-line files in %s\n", Files,
                static_cast<long long>(FileBytes >> 20), qPrintable(folder));
    std::fflush(stdout);
    const QStringList names = benchFiles(folder);
    qint64 total = 0;
    for (int i = 0; i < Files; ++i) {
        if (!generate(names.at(i), FileBytes, false, i))
            return 1;
        total += QFileInfo(names.at(i)).size();
    }
    const QString line10 = folder + QStringLiteral("/line10.txt");
    const QString line100 = folder + QStringLiteral("/line100.txt");
    if (!generate(line10, FileBytes, true, 90) || !generate(line100, 10 * FileBytes, true, 91))
        return 1;

    // The files reach the disk before anything is timed; each side runs three times, in
    // turn, and its best time counts (the machine's other work only ever adds).
    ::sync();
    double winMs = 1e300, bareMs = 1e300, winPeak = 0, barePeak = 0;
    for (int round = 0; round < 3; ++round) {
        const QList<QByteArray> bare = runSide({"--open-bare", folder}).split(' ');
        const QList<QByteArray> win = runSide({"--open-window", folder}).split(' ');
        if (win.size() < 2 || bare.size() < 2)
            return 1;
        winMs = std::min(winMs, win.at(0).toDouble());
        bareMs = std::min(bareMs, bare.at(0).toDouble());
        winPeak = std::max(winPeak, win.at(1).toDouble());
        barePeak = std::max(barePeak, bare.at(1).toDouble());
    }
    const double mb = double(total) / (1 << 20);
    std::printf("\nopen ten files of %.1f MB (%.0f MB in all)\n", mb / Files, mb);
    std::printf("  through File > Open   %9.1f ms a file   peak %7.0f MB (%.2fx the files)\n",
                winMs, winPeak / (1 << 20), winPeak / double(total));
    std::printf("  bare LoadTextFile     %9.1f ms a file   peak %7.0f MB (%.2fx the files)\n",
                bareMs, barePeak / (1 << 20), barePeak / double(total));
    std::printf("  window / bare         %9.2f   (goal: below 1.20; memory at most 3x)\n",
                bareMs > 0 ? winMs / bareMs : 0.0);

    const QList<QByteArray> s = runSide({"--saves", folder}).split(' ');
    if (s.size() >= 2)
        std::printf("\nsave a 10 MB tab          %9.1f ms\nsave & backup a 10 MB tab %9.1f ms\n",
                    s.at(0).toDouble(), s.at(1).toDouble());

    std::printf("\none keystroke in a one-line file (average of %d)\n", Keystrokes);
    for (const auto &[file, label] : {std::pair{line10, "10 MB"}, std::pair{line100, "100 MB"}})
        for (bool wrap : {false, true}) {
            const QByteArray w = runSide({"--key", file, wrap ? "1" : "0", "1"});
            const QByteArray b = runSide({"--key", file, wrap ? "1" : "0", "0"});
            std::printf("  %-6s wrap %-3s  window %9.3f ms   bare control %9.3f ms\n", label,
                        wrap ? "on" : "off", w.toDouble(), b.toDouble());
        }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    const QString side = args.value(0);
    if (side == QLatin1String("--open-window"))
        return openWindow(args.value(1));
    if (side == QLatin1String("--open-bare"))
        return openBare(args.value(1));
    if (side == QLatin1String("--saves"))
        return saves(args.value(1));
    if (side == QLatin1String("--key"))
        return keystroke(args.value(1), args.value(2) == QLatin1String("1"),
                         args.value(3) == QLatin1String("1"));
    return drive(side == QLatin1String("--keep"));
}
