/*
 * Finds the shared library that holds the printing code, loads it and hands out its function
 * table. The search runs once, at the first call of printerModule(), and its outcome is kept
 * whether it is a table or an error text, so a failed load is not tried again in the same run.
 * Candidate paths are taken in order, and the first file that loads and has the entry point ends
 * the search.
 */
#include "platform/printermodule.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <dlfcn.h>

namespace {

const char ModuleFile[] = "libskvt-printer.so";

// Beside the program's own library (or executable), else where the build put it.
QStringList candidates()
{
    QStringList files;
    Dl_info info{};
    // The address of a function of this code leads to the binary that contains it, be it a library
    // or the executable.
    if (::dladdr(reinterpret_cast<void *>(&printerModule), &info) && info.dli_fname)
        files.append(QFileInfo(QFile::decodeName(info.dli_fname)).absolutePath() + QLatin1Char('/')
                     + QLatin1String(ModuleFile));
    if (QCoreApplication::instance())
        files.append(QCoreApplication::applicationDirPath() + QLatin1Char('/')
                     + QLatin1String(ModuleFile));
#ifdef SKVT_PRINTER_MODULE_BUILT
    files.append(QStringLiteral(SKVT_PRINTER_MODULE_BUILT));
#endif
    return files;
}

struct Loaded {
    const PrinterModule *module = nullptr;
    QString error;
};

Loaded load()
{
    Loaded l;
    for (const QString &file : candidates()) {
        if (!QFileInfo(file).isFile())
            continue;
        // Kept for the run: its jobs and printers may live until the end.
        void *handle = ::dlopen(QFile::encodeName(file).constData(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            l.error = QString::fromLocal8Bit(::dlerror());
            continue;
        }
        using Entry = const PrinterModule *(*)();
        if (auto entry = reinterpret_cast<Entry>(::dlsym(handle, "skvt_printer_module"))) {
            l.module = entry();
            l.error.clear();
            return l;
        }
        l.error = QStringLiteral("%1 has no entry point").arg(file);
    }
    // The error of a file that was there but did not work is kept; with several such files the
    // last one's stands.
    if (l.error.isEmpty())
        l.error = QStringLiteral("%1 was not found").arg(QLatin1String(ModuleFile));
    return l;
}

} // namespace

const PrinterModule *printerModule(QString *error)
{
    static const Loaded loaded = load();
    if (!loaded.module && error)
        *error = loaded.error;
    return loaded.module;
}
