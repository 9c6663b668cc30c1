// Figures for the editor's printing of a 10 MB text of about 200,000 lines: the paper wrap
// that printing runs first, the quick print to a PDF file and print to file, each with its
// time, the pages or bytes written, and the peak memory while it ran.
//
//   print_bench            in a temporary folder, removed afterwards
//   print_bench --keep     the same, and leave the files in place

#include "bench/benchsupport.h"
#include "editor/editfrm.h"
#include "common/globals.h"
#include "platform/inifile.h"
#include "platform/printing.h"
#include "platform/services.h"
#include "platform/testing/testservices.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <cstring>
#include <memory>

namespace {

constexpr int Lines = 200'000;

// Starts the peak over from the memory in use now.
void resetPeak()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

double mb(qint64 bytes)
{
    return double(bytes) / (1024.0 * 1024.0);
}

// Lines of words of 20 to 80 characters, some indented; deterministic.
bool generate(const QString &path)
{
    static const char *const words[] = {"alpha", "bravo", "charlie", "delta", "echo",
                                        "foxtrot", "golf", "hotel", "india", "juliet",
                                        "kilo", "lima", "mike", "november", "oscar"};
    constexpr int nwords = int(sizeof(words) / sizeof(words[0]));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    quint64 seed = 88172645463325252ull;
    auto next = [&seed] {
        seed ^= seed << 13;
        seed ^= seed >> 7;
        seed ^= seed << 17;
        return seed;
    };
    QByteArray chunk;
    for (int i = 0; i < Lines; ++i) {
        QByteArray line = (i % 7 == 0) ? QByteArray("    ") : QByteArray();
        const int target = 20 + int(next() % 61);
        while (line.size() < target) {
            line += words[next() % nwords];
            line += ' ';
        }
        chunk += line.trimmed();
        chunk += '\n';
        if (chunk.size() > (1 << 20)) {
            if (f.write(chunk) != chunk.size())
                return false;
            chunk.clear();
        }
    }
    return f.write(chunk) == chunk.size();
}

// Pages of a PDF as the file counts them.
int pdfPages(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray data = f.readAll();
    int pages = 0;
    for (qsizetype at = data.indexOf("/Type /Page"); at >= 0; at = data.indexOf("/Type /Page", at + 1))
        if (at + 11 >= data.size() || data.at(at + 11) != 's')
            ++pages;
    return pages;
}

} // namespace

int main(int argc, char **argv)
{
    const bool keep = argc > 1 && std::strcmp(argv[1], "--keep") == 0;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    dir.setAutoRemove(!keep);
    qputenv("SKVT_HOME", dir.path().toLocal8Bit());
    auto ini = std::make_unique<IniFile>(dir.filePath(QStringLiteral("SKVT.INI")));
    SettingsFile = ini.get();
    installRealServices();
    // The doubles answer the dialogs: the Print dialog and the save dialog are scripted below.
    FakeDialogs dialogs;
    services().dialogs = &dialogs;

    const QString text = dir.filePath(QStringLiteral("text.txt"));
    if (!generate(text)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(text));
        return 1;
    }
    std::printf("text: %d lines, %.1f MB\n", Lines, mb(QFileInfo(text).size()));

    auto w = std::make_unique<TEditfrm>();
    w->OpenInEditor(text, w->TabFileNames[w->CurrentTab()], false, true);
    std::printf("loaded: %lld lines in the tab\n", static_cast<long long>(w->CurrentEditor()->LineTotal()));

    // Quick print to a PDF.
    PrinterChoice pdf;
    pdf.pdf = true;
    pdf.pdfFileName = dir.filePath(QStringLiteral("text.pdf"));
    pdf.paper = QPageSize::A4;
    CurrentPrinter() = pdf;
    // The paper wrap that the quick print runs first, on its own.
    QElapsedTimer t;
    t.start();
    w->ColumnWrap1Click();
    std::printf("paper wrap: %lld ms, %lld lines\n", static_cast<long long>(t.elapsed()),
                static_cast<long long>(w->CurrentEditor()->LineTotal()));
    resetPeak();
    const qint64 before = peakMemory();
    t.restart();
    w->sbPrintClick(false);
    const qint64 pdfMs = t.elapsed();
    const qint64 pdfPeak = peakMemory();
    std::printf("quick print to PDF: %lld ms, %d pages, %.1f MB file, "
                "peak memory %.1f MB (%.1f MB above the loaded text)\n",
                static_cast<long long>(pdfMs), pdfPages(pdf.pdfFileName),
                mb(QFileInfo(pdf.pdfFileName).size()), mb(pdfPeak), mb(pdfPeak - before));

    // Print to file.
    const QString printed = dir.filePath(QStringLiteral("printed.txt"));
    PrintAnswer toFile;
    toFile.printer = pdf;
    toFile.printToFile = true;
    dialogs.printAnswers.push_back(toFile);
    dialogs.saveAnswers.push_back(printed);
    resetPeak();
    const qint64 before2 = peakMemory();
    t.restart();
    w->Print1Click();
    const qint64 fileMs = t.elapsed();
    const qint64 filePeak = peakMemory();
    std::printf("print to file: %lld ms, %.1f MB written, peak memory %.1f MB (%.1f MB above "
                "the loaded text)\n",
                static_cast<long long>(fileMs), mb(QFileInfo(printed).size()),
                mb(filePeak), mb(filePeak - before2));

    for (const QString &m : dialogs.messages())
        std::printf("message: %s\n", qPrintable(m));
    w.reset();
    SettingsFile = nullptr;
    if (keep)
        std::printf("files kept in %s\n", qPrintable(dir.path()));
    return 0;
}
