#pragma once
// Our own Print Setup and Print dialogs (the real side of the Dialogs service): the
// printer or the "PDF file" target with its file, and for Print the copies, the range and
// print to file. Each is filled from its request and read back into its answer.

#include "platform/printing.h"

#include <QDialog>
#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QSpinBox;
class TargetRows;

class PrintSetupDialog : public QDialog {
    Q_OBJECT
public:
    explicit PrintSetupDialog(const PrintSetupRequest &req, QWidget *parent = nullptr);
    PrinterChoice choice() const;

    QLabel *noPrinterNote = nullptr; // only when no printer is installed
    TargetRows *rows = nullptr;
};

class PrintDialog : public QDialog {
    Q_OBJECT
public:
    explicit PrintDialog(const PrintRequest &req, QWidget *parent = nullptr);
    PrintAnswer answer() const;

    QLabel *noPrinterNote = nullptr;
    TargetRows *rows = nullptr;
    QSpinBox *copies = nullptr;
    QRadioButton *all = nullptr;
    QRadioButton *selection = nullptr;
    QCheckBox *toFile = nullptr; // only when print to file is offered
};

// The rows both dialogs share.
class TargetRows : public QObject {
    Q_OBJECT
public:
    TargetRows(QDialog *dlg, class QFormLayout *form, const QStringList &printers,
               const PrinterChoice &current, bool withPaper);
    PrinterChoice choice() const;
    bool eventFilter(QObject *watched, QEvent *event) override;

    QComboBox *printer = nullptr;  // the printers, then the PDF target
    QLineEdit *pdfFile = nullptr;
    QComboBox *paper = nullptr;    // Print Setup only
    QRadioButton *portrait = nullptr;
    QRadioButton *landscape = nullptr;

private:
    PrinterChoice m_current;
    int m_pdfIndex = 0;
    std::function<void()> m_follow;
};

std::optional<PrinterChoice> runPrintSetupDialog(const PrintSetupRequest &req, QWidget *parent);
std::optional<PrintAnswer> runPrintDialog(const PrintRequest &req, QWidget *parent);
