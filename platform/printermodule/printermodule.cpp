// The printer module: the system's printers and native print jobs through the toolkit's
// printing library, which only this module links.
#include "platform/printermodule.h"

#include <QPrinter>
#include <QPrinterInfo>

#include <memory>

namespace {

class Job final : public SystemPrinterJob {
public:
    explicit Job(std::unique_ptr<QPrinter> printer) : m_printer(std::move(printer)) {}
    QPagedPaintDevice *device() override { return m_printer.get(); }
    bool hasFailed() const override { return m_printer->printerState() == QPrinter::Error; }
    void abort() override { m_printer->abort(); }

private:
    std::unique_ptr<QPrinter> m_printer;
};

QStringList printerNames()
{
    return QPrinterInfo::availablePrinterNames();
}

QString defaultPrinterName()
{
    return QPrinterInfo::defaultPrinterName();
}

SystemPrinterJob *openJob(const QString &printerName, const QString &title, const QPageLayout &layout)
{
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setPrinterName(printerName);
    // An unknown name makes Qt fall back to another printer or to PDF output.
    if (!printer->isValid() || printer->printerName() != printerName
        || printer->outputFormat() != QPrinter::NativeFormat)
        return nullptr;
    printer->setDocName(title);
    printer->setCopyCount(1);
    printer->setPageLayout(layout);
    return new Job(std::move(printer));
}

const PrinterModule module = {&printerNames, &defaultPrinterName, &openJob};

} // namespace

extern "C" Q_DECL_EXPORT const PrinterModule *skvt_printer_module()
{
    return &module;
}
