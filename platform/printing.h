#pragma once
// Where print jobs go: the system's printers (the Printers service), the printer that
// later jobs of this run use, and what the Print Setup and Print dialogs are asked and
// answer (the dialogs themselves sit behind the Dialogs service).

#include <QPageLayout>
#include <QPageSize>
#include <QString>
#include <QStringList>

// One print target: a printer of the system, or the "PDF file" target with its file.
struct PrinterChoice {
    QString printerName;          // a system printer; empty for the PDF target or none
    bool pdf = false;             // the "PDF file" target
    QString pdfFileName;          // its file
    QPageSize::PageSizeId paper = QPageSize::A4;
    QPageLayout::Orientation orientation = QPageLayout::Portrait;

    bool isNone() const { return !pdf && printerName.isEmpty(); }
    // How messages and dialogs name the target.
    QString displayName() const;
    bool operator==(const PrinterChoice &) const = default;
};

// The name the dialogs give the PDF target.
QString pdfTargetName();

// The printers installed on this system.
class Printers {
public:
    virtual ~Printers() = default;
    virtual QStringList printerNames() const = 0;
    // The system's default printer; empty when there is none.
    virtual QString defaultPrinterName() const = 0;
};

// The printer of later jobs for the run: at first use the system's default printer (none
// when there is none); Print Setup and Print change it.
PrinterChoice &CurrentPrinter();
// Forgets the choice, so that the next use starts from the system's default again.
void ResetCurrentPrinter();
// The paper of this locale: Letter where the locale measures in inches, else A4.
QPageSize::PageSizeId defaultPaper();
// A file name for the PDF target when none was given yet.
QString defaultPdfFileName();

// The Print Setup dialog: printer, paper size, orientation.
struct PrintSetupRequest {
    QStringList printers;         // installed printers, maybe none
    PrinterChoice current;
};

// The Print dialog: printer, copies, range All / Selection, print to file.
struct PrintRequest {
    QStringList printers;
    PrinterChoice current;
    int copies = 1;
    bool selectionOffered = false; // the Selection range is offered and preselected
    bool printToFileOffered = true;
    bool warnNoPrinter = true;     // says so when no printer is installed
};

struct PrintAnswer {
    PrinterChoice printer;
    int copies = 1;
    bool selection = false;       // range Selection (else All)
    bool printToFile = false;
};

// The paper sizes the dialogs offer, in order.
QList<QPageSize::PageSizeId> offeredPaperSizes();
