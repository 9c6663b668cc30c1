#include "platform/printdialogs.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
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

namespace {

// The rows both dialogs share: the printer (or the PDF file), paper and orientation.
class TargetRows : public QObject {
public:
    TargetRows(QDialog *dlg, QFormLayout *form, const QStringList &printers,
               const PrinterChoice &current, bool withPaper)
        : QObject(dlg), m_current(current)
    {
        printer = new QComboBox(dlg);
        printer->addItems(printers);
        printer->addItem(pdfTargetName());
        m_pdfIndex = int(printers.size());
        int index = int(printers.indexOf(current.printerName));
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
                dlg, QStringLiteral("PDF File"), pdfFile->text(),
                QStringLiteral("PDF files (*.pdf)"));
            if (!name.isEmpty())
                pdfFile->setText(QDir::toNativeSeparators(name));
        });
        const auto follow = [this, browse] {
            const bool pdf = printer->currentIndex() == m_pdfIndex;
            pdfFile->setEnabled(pdf);
            browse->setEnabled(pdf);
        };
        connect(printer, &QComboBox::currentIndexChanged, dlg, follow);
        follow();

        if (!withPaper)
            return;
        paper = new QComboBox(dlg);
        const QList<QPageSize::PageSizeId> sizes = offeredPaperSizes();
        for (QPageSize::PageSizeId id : sizes)
            paper->addItem(QPageSize::name(id), int(id));
        paper->setCurrentIndex(std::max<int>(0, int(sizes.indexOf(current.paper))));
        auto *paperLabel = new QLabel(QStringLiteral("Paper &size:"), dlg);
        paperLabel->setBuddy(paper);
        form->addRow(paperLabel, paper);

        auto *orientation = new QGroupBox(QStringLiteral("Orientation"), dlg);
        auto *row = new QHBoxLayout(orientation);
        portrait = new QRadioButton(QStringLiteral("P&ortrait"), orientation);
        auto *landscape = new QRadioButton(QStringLiteral("&Landscape"), orientation);
        row->addWidget(portrait);
        row->addWidget(landscape);
        (current.orientation == QPageLayout::Landscape ? landscape : portrait)->setChecked(true);
        form->addRow(orientation);
    }

    PrinterChoice choice() const
    {
        PrinterChoice c = m_current;
        c.pdf = printer->currentIndex() == m_pdfIndex;
        c.printerName = c.pdf ? QString() : printer->currentText();
        c.pdfFileName = QDir::fromNativeSeparators(pdfFile->text().trimmed());
        if (paper) {
            c.paper = QPageSize::PageSizeId(paper->currentData().toInt());
            c.orientation = portrait->isChecked() ? QPageLayout::Portrait : QPageLayout::Landscape;
        }
        return c;
    }

    QComboBox *printer = nullptr;
    QLineEdit *pdfFile = nullptr;
    QComboBox *paper = nullptr;
    QRadioButton *portrait = nullptr;

private:
    PrinterChoice m_current;
    int m_pdfIndex = 0;
};

QLabel *noPrinterNote(QDialog *dlg, const QString &text)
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
    return buttons;
}

} // namespace

std::optional<PrinterChoice> runPrintSetupDialog(const PrintSetupRequest &req, QWidget *parent)
{
    QDialog dlg(parent);
    dlg.setObjectName(QStringLiteral("PrinterSetupDialog1"));
    dlg.setWindowTitle(QStringLiteral("Print Setup"));
    auto *layout = new QVBoxLayout(&dlg);
    if (req.printers.isEmpty())
        layout->addWidget(noPrinterNote(&dlg, QStringLiteral("No printer is installed.")));
    auto *form = new QFormLayout;
    layout->addLayout(form);
    TargetRows rows(&dlg, form, req.printers, req.current, true);
    layout->addWidget(okCancel(&dlg));
    if (dlg.exec() != QDialog::Accepted)
        return std::nullopt;
    return rows.choice();
}

std::optional<PrintAnswer> runPrintDialog(const PrintRequest &req, QWidget *parent)
{
    QDialog dlg(parent);
    dlg.setObjectName(QStringLiteral("PrintDialog1"));
    dlg.setWindowTitle(QStringLiteral("Print"));
    auto *layout = new QVBoxLayout(&dlg);
    if (req.warnNoPrinter && req.printers.isEmpty())
        layout->addWidget(noPrinterNote(
            &dlg, QStringLiteral("No printer is installed. You can print to a PDF file%1.")
                      .arg(req.printToFileOffered ? QStringLiteral(" or to a text file")
                                                  : QString())));
    auto *form = new QFormLayout;
    layout->addLayout(form);
    TargetRows rows(&dlg, form, req.printers, req.current, false);

    auto *copies = new QSpinBox(&dlg);
    copies->setRange(1, 999);
    copies->setValue(std::max(1, req.copies));
    auto *copiesLabel = new QLabel(QStringLiteral("&Copies:"), &dlg);
    copiesLabel->setBuddy(copies);
    form->addRow(copiesLabel, copies);

    auto *range = new QGroupBox(QStringLiteral("Print range"), &dlg);
    auto *rangeRow = new QHBoxLayout(range);
    auto *all = new QRadioButton(QStringLiteral("&All"), range);
    auto *selection = new QRadioButton(QStringLiteral("S&election"), range);
    rangeRow->addWidget(all);
    rangeRow->addWidget(selection);
    selection->setEnabled(req.selectionOffered);
    (req.selectionOffered ? selection : all)->setChecked(true);
    form->addRow(range);

    QCheckBox *toFile = nullptr;
    if (req.printToFileOffered) {
        toFile = new QCheckBox(QStringLiteral("Print to &file"), &dlg);
        form->addRow(toFile);
        // A text file needs no printer: the printer's rows rest meanwhile.
        QObject::connect(toFile, &QCheckBox::toggled, &dlg, [&rows, copies](bool on) {
            rows.printer->setEnabled(!on);
            copies->setEnabled(!on);
        });
    }
    layout->addWidget(okCancel(&dlg));
    if (dlg.exec() != QDialog::Accepted)
        return std::nullopt;
    PrintAnswer a;
    a.printer = rows.choice();
    a.copies = copies->value();
    a.selection = selection->isChecked();
    a.printToFile = toFile && toFile->isChecked();
    return a;
}
