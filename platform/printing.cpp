/*
 * Holds the print target that later jobs of the run use and supplies the defaults it starts from.
 * CurrentPrinter() fills the one shared choice at its first use from the locale, the documents
 * folder and the Printers service, then returns a reference to it, so callers change it in place.
 * ResetCurrentPrinter() empties it and the next call fills it anew. The system's printers come
 * through the printer module, and a module that cannot be loaded reads as no printers.
 */
#include "platform/printing.h"
#include "platform/printermodule.h"
#include "platform/realservices.h"
#include "platform/services.h"

#include <QDir>
#include <QGuiApplication>
#include <QLocale>
#include <QStandardPaths>
#include <optional>

namespace {

// The printers as the print system (CUPS) lists them, through the printer module. On the
// offscreen platform, where the program runs headless under tests, it lists none, so that
// no run there reaches a printer.
class SystemPrinters : public Printers {
public:
    QStringList printerNames() const override
    {
        // Tested before printerModule() is called, so a headless run does not even load the module
        // from here.
        if (headless())
            return QStringList();
        const PrinterModule *m = printerModule();
        return m ? m->printerNames() : QStringList();
    }
    QString defaultPrinterName() const override
    {
        if (headless())
            return QString();
        const PrinterModule *m = printerModule();
        return m ? m->defaultPrinterName() : QString();
    }

private:
    static bool headless()
    {
        return QGuiApplication::platformName() == QLatin1String("offscreen");
    }
};

// Empty means not asked for yet, which differs from a choice that names no printer.
std::optional<PrinterChoice> &currentChoice()
{
    static std::optional<PrinterChoice> choice;
    return choice;
}

} // namespace

QString pdfTargetName()
{
    return QStringLiteral("PDF file");
}

QString PrinterChoice::displayName() const
{
    if (pdf)
        return QStringLiteral("%1 %2").arg(pdfTargetName(), QDir::toNativeSeparators(pdfFileName));
    if (printerName.isEmpty())
        return QStringLiteral("(no printer)");
    return printerName;
}

QPageSize::PageSizeId defaultPaper()
{
    return QLocale::system().measurementSystem() == QLocale::ImperialUSSystem ? QPageSize::Letter
                                                                              : QPageSize::A4;
}

QString defaultPdfFileName()
{
    QString dir = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (dir.isEmpty() || !QDir(dir).exists())
        dir = QDir::homePath();
    return QDir(dir).filePath(QStringLiteral("print.pdf"));
}

PrinterChoice &CurrentPrinter()
{
    std::optional<PrinterChoice> &choice = currentChoice();
    if (!choice) {
        PrinterChoice c;
        c.paper = defaultPaper();
        c.pdfFileName = defaultPdfFileName();
        // Without the service or a default printer the name stays empty and pdf is false, so
        // isNone() holds for the new choice.
        if (const Printers *p = services().printers)
            c.printerName = p->defaultPrinterName();
        choice = c;
    }
    return *choice;
}

void ResetCurrentPrinter()
{
    // This destroys the stored choice, so a reference taken from CurrentPrinter() earlier must not
    // be used afterwards.
    currentChoice().reset();
}

QList<QPageSize::PageSizeId> offeredPaperSizes()
{
    return {QPageSize::A4, QPageSize::Letter, QPageSize::Legal, QPageSize::A3,
            QPageSize::A5, QPageSize::B5, QPageSize::Executive};
}

Printers *realPrinters()
{
    static SystemPrinters printers;
    return &printers;
}
