#pragma once
// The system's printers are reached through a small module of their own, loaded when a
// print dialog or a print job first needs them, so that a start that prints nothing does
// not load the toolkit's printing library.

#include <QPageLayout>
#include <QString>
#include <QStringList>

class QPagedPaintDevice;

// A print job on a system printer.
class SystemPrinterJob {
public:
    virtual ~SystemPrinterJob() = default;
    // What the job is painted on.
    virtual QPagedPaintDevice *device() = 0;
    // The printer reported an error.
    virtual bool hasFailed() const = 0;
    // Throws the job away.
    virtual void abort() = 0;
};

struct PrinterModule {
    QStringList (*printerNames)();
    QString (*defaultPrinterName)(); // empty when there is none
    // A job titled as given on the named printer with the page layout; null when that is
    // not a printer of this system that prints natively.
    SystemPrinterJob *(*openJob)(const QString &printerName, const QString &title,
                                 const QPageLayout &layout);
};

// The module, loaded at the first call and kept; null when it cannot be loaded, with the
// reason in error.
const PrinterModule *printerModule(QString *error = nullptr);

// The module's entry point.
extern "C" const PrinterModule *skvt_printer_module();
