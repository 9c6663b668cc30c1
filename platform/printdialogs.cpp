/*
 * Builds the print and print setup dialogs and turns the user's picks into plain result values.
 * Both dialogs put a TargetRows into their form; it supplies the printer list, the PDF file row
 * and, on request, paper and orientation, and its choice() reads the widgets back. The PDF target
 * is one more entry in the printer list, and picking it is what enables the file row. The run
 * functions show a dialog modally and return a result only when it was accepted.
 */
#include "platform/printdialogs.h"
#include "platform/dialogbuttons.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QEvent>
#include <QDir>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

// The dialog is the parent of this object and of its widgets, so all of them live exactly as long
// as the dialog. The current choice is copied, because choice() later starts from it.
TargetRows::TargetRows(QDialog *dlg, QFormLayout *form, const QStringList &printers,
                       const PrinterChoice &current, bool withPaper)
    : QObject(dlg), m_current(current)
{
    printer = new QComboBox(dlg);
    printer->setObjectName(QStringLiteral("printer"));
    printer->addItems(printers);
    printer->addItem(pdfTargetName());
    // The PDF entry follows the printers, so its index equals their count: 2 behind two printers,
    // 0 when there are none.
    m_pdfIndex = int(printers.size());
    int index = int(printers.indexOf(current.printerName));
    // A remembered printer that is no longer installed gives -1 and falls back to the first
    // printer, or to the PDF entry when the list is empty.
    if (current.pdf || index < 0)
        index = current.pdf || printers.isEmpty() ? m_pdfIndex : 0;
    printer->setCurrentIndex(index);
    auto *printerLabel = new QLabel(QStringLiteral("&Printer:"), dlg);
    printerLabel->setBuddy(printer);
    form->addRow(printerLabel, printer);

    auto *fileRow = new QHBoxLayout;
    pdfFile = new QLineEdit(QDir::toNativeSeparators(current.pdfFileName), dlg);
    auto *browse = new QPushButton(QStringLiteral("&Browse..."), dlg);
    fileRow->addWidget(pdfFile, 1);
    fileRow->addWidget(browse);
    auto *fileLabel = new QLabel(QStringLiteral("PDF file &name:"), dlg);
    fileLabel->setBuddy(pdfFile);
    form->addRow(fileLabel, fileRow);
    connect(browse, &QPushButton::clicked, dlg, [this, dlg] {
        const QString name = QFileDialog::getSaveFileName(
            dlg, QStringLiteral("PDF File"), pdfFile->text(), QStringLiteral("PDF files (*.pdf)"));
        // Cancelling the file dialog gives an empty name, which must not wipe the path already
        // entered.
        if (!name.isEmpty())
            pdfFile->setText(QDir::toNativeSeparators(name));
    });
    // The file row is usable only while the PDF entry is picked and the printer list itself is
    // enabled, so this has to run again when either one changes.
    const auto follow = [this, browse] {
        const bool pdf = printer->currentIndex() == m_pdfIndex;
        pdfFile->setEnabled(pdf && printer->isEnabled());
        browse->setEnabled(pdfFile->isEnabled());
    };
    connect(printer, &QComboBox::currentIndexChanged, dlg, follow);
    // Print to file rests the printer's rows; the file name follows them.
    printer->installEventFilter(this);
    // Enabling or disabling the list emits no index change, so eventFilter() calls the same
    // function through this copy.
    m_follow = follow;
    // The index was set before the signal was connected, so the starting state has to be applied
    // by hand.
    follow();

    if (!withPaper)
        return;
    paper = new QComboBox(dlg);
    const QList<QPageSize::PageSizeId> sizes = offeredPaperSizes();
    for (QPageSize::PageSizeId id : sizes)
        paper->addItem(QPageSize::name(id), int(id));
    // A paper size that is not on offer gives -1, which is raised to 0 and so selects the first
    // size.
    paper->setCurrentIndex(std::max<int>(0, int(sizes.indexOf(current.paper))));
    auto *paperLabel = new QLabel(QStringLiteral("Paper &size:"), dlg);
    paperLabel->setBuddy(paper);
    form->addRow(paperLabel, paper);

    auto *orientation = new QGroupBox(QStringLiteral("Orientation"), dlg);
    auto *row = new QHBoxLayout(orientation);
    portrait = new QRadioButton(QStringLiteral("P&ortrait"), orientation);
    landscape = new QRadioButton(QStringLiteral("&Landscape"), orientation);
    row->addWidget(portrait);
    row->addWidget(landscape);
    (current.orientation == QPageLayout::Landscape ? landscape : portrait)->setChecked(true);
    form->addRow(orientation);
}

bool TargetRows::eventFilter(QObject *watched, QEvent *event)
{
    // Qt sends EnabledChange after the state has changed, so the function already sees the new
    // isEnabled(). The event is then passed on, not swallowed.
    if (watched == printer && event->type() == QEvent::EnabledChange && m_follow)
        m_follow();
    return QObject::eventFilter(watched, event);
}

PrinterChoice TargetRows::choice() const
{
    // Starting from the initial choice keeps its paper and orientation when those rows were not
    // built.
    PrinterChoice c = m_current;
    c.pdf = printer->currentIndex() == m_pdfIndex;
    // The name is cleared for PDF, so the result never carries a printer name together with the
    // PDF flag.
    c.printerName = c.pdf ? QString() : printer->currentText();
    c.pdfFileName = QDir::fromNativeSeparators(pdfFile->text().trimmed());
    if (paper) {
        // The page size id was stored as the item's data when the list was filled; the visible
        // text is only for display.
        c.paper = QPageSize::PageSizeId(paper->currentData().toInt());
        c.orientation = portrait->isChecked() ? QPageLayout::Portrait : QPageLayout::Landscape;
    }
    return c;
}

namespace {

QLabel *note(QDialog *dlg, const QString &text)
{
    auto *note = new QLabel(text, dlg);
    note->setWordWrap(true);
    return note;
}

QDialogButtonBox *okCancel(QDialog *dlg)
{
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dlg);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dlg, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dlg, &QDialog::reject);
    RemoveButtonGlyphs(buttons->buttons());
    return buttons;
}

} // namespace

PrintSetupDialog::PrintSetupDialog(const PrintSetupRequest &req, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("PrinterSetupDialog1"));
    setWindowTitle(QStringLiteral("Print Setup"));
    auto *layout = new QVBoxLayout(this);
    if (req.printers.isEmpty()) {
        noPrinterNote = note(this, QStringLiteral("No printer is installed."));
        layout->addWidget(noPrinterNote);
    }
    auto *form = new QFormLayout;
    layout->addLayout(form);
    rows = new TargetRows(this, form, req.printers, req.current, true);
    layout->addWidget(okCancel(this));
}

PrinterChoice PrintSetupDialog::choice() const
{
    return rows->choice();
}

PrintDialog::PrintDialog(const PrintRequest &req, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("PrintDialog1"));
    setWindowTitle(QStringLiteral("Print"));
    auto *layout = new QVBoxLayout(this);
    if (req.warnNoPrinter && req.printers.isEmpty()) {
        noPrinterNote = note(this, QStringLiteral("No printer is installed. You can print to a PDF file%1.")
                                       .arg(req.printToFileOffered ? QStringLiteral(" or to a text file")
                                                                   : QString()));
        layout->addWidget(noPrinterNote);
    }
    auto *form = new QFormLayout;
    layout->addLayout(form);
    rows = new TargetRows(this, form, req.printers, req.current, false);

    copies = new QSpinBox(this);
    copies->setRange(1, 999);
    // A count below 1 is raised to 1, and the spin box limits the upper end: 0 becomes 1, 1500
    // becomes 999.
    copies->setValue(std::max(1, req.copies));
    auto *copiesLabel = new QLabel(QStringLiteral("&Copies:"), this);
    copiesLabel->setBuddy(copies);
    form->addRow(copiesLabel, copies);

    auto *range = new QGroupBox(QStringLiteral("Print range"), this);
    auto *rangeRow = new QHBoxLayout(range);
    all = new QRadioButton(QStringLiteral("&All"), range);
    selection = new QRadioButton(QStringLiteral("S&election"), range);
    rangeRow->addWidget(all);
    rangeRow->addWidget(selection);
    // When a selection is offered it is also the preset range; otherwise the button stays visible
    // but disabled and everything is printed.
    selection->setEnabled(req.selectionOffered);
    (req.selectionOffered ? selection : all)->setChecked(true);
    form->addRow(range);

    if (req.printToFileOffered) {
        toFile = new QCheckBox(QStringLiteral("Print to &file"), this);
        form->addRow(toFile);
        // A text file needs no printer: the printer's rows rest meanwhile.
        connect(toFile, &QCheckBox::toggled, this, [this](bool on) {
            // Disabling the list also reaches TargetRows::eventFilter(), which disables the PDF
            // file row, so that row needs no handling here.
            rows->printer->setEnabled(!on);
            copies->setEnabled(!on);
        });
    }
    layout->addWidget(okCancel(this));
}

PrintAnswer PrintDialog::answer() const
{
    PrintAnswer a;
    a.printer = rows->choice();
    a.copies = copies->value();
    a.selection = selection->isChecked();
    // The check box is created only when printing to a file is offered, so the pointer is tested
    // first.
    a.printToFile = toFile && toFile->isChecked();
    return a;
}

std::optional<PrinterChoice> runPrintSetupDialog(const PrintSetupRequest &req, QWidget *parent)
{
    PrintSetupDialog dlg(req, parent);
    // exec() returns once the dialog is closed, but its widgets live until the function ends, so
    // the answer can still be read from them afterwards.
    if (dlg.exec() != QDialog::Accepted)
        return std::nullopt;
    return dlg.choice();
}

std::optional<PrintAnswer> runPrintDialog(const PrintRequest &req, QWidget *parent)
{
    PrintDialog dlg(req, parent);
    if (dlg.exec() != QDialog::Accepted)
        return std::nullopt;
    return dlg.answer();
}
