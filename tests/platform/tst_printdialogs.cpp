// Our own Print Setup and Print dialogs, filled from their requests and read back, never
// run modally.

#include "platform/printdialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>

namespace {

// A choice of the PDF target with a file name. Paper, orientation and printer name keep their
// defaults.
PrinterChoice pdfChoice()
{
    PrinterChoice c;
    c.pdf = true;
    c.pdfFileName = QStringLiteral("/tmp/out.pdf");
    return c;
}

QStringList itemsOf(const QComboBox *box)
{
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items << box->itemText(i);
    return items;
}

} // namespace

// Each test builds a request, constructs a dialog from it, checks or changes the widgets directly
// and reads the result with choice() or answer(). As no event loop runs, the enabled states must
// follow at once from the setters.
class TestPrintDialogs : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void setupStartsFromTheCurrentChoice_data()
    {
        QTest::addColumn<QStringList>("printers");
        QTest::addColumn<QString>("current");   // a printer name, or "pdf", or "" for none
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("note");

        QTest::newRow("no printer: the PDF target") << QStringList() << "" << "PDF file" << true;
        QTest::newRow("no printer, the PDF target chosen") << QStringList() << "pdf" << "PDF file" << true;
        QTest::newRow("the chosen printer") << QStringList{"Office", "Lab"} << "Lab" << "Lab" << false;
        // "Gone" is not among Office and Lab, so the dialog falls back to the first entry, Office,
        // and not to the PDF target.
        QTest::newRow("a printer gone since: the first")
            << QStringList{"Office", "Lab"} << "Gone" << "Office" << false;
        // The note depends on the printer list alone: with Office installed it stays away even
        // though PDF is chosen.
        QTest::newRow("printers, and the PDF target chosen")
            << QStringList{"Office"} << "pdf" << "PDF file" << false;
    }

    void setupStartsFromTheCurrentChoice()
    {
        QFETCH(QStringList, printers);
        QFETCH(QString, current);
        QFETCH(QString, shown);
        QFETCH(bool, note);
        PrintSetupRequest req;
        req.printers = printers;
        // The word "pdf" picks pdfChoice(). Other text, the empty one included, goes into
        // printerName below.
        req.current = current == "pdf" ? pdfChoice() : PrinterChoice();
        if (current != "pdf")
            req.current.printerName = current;
        PrintSetupDialog dlg(req);
        QCOMPARE(dlg.windowTitle(), QStringLiteral("Print Setup"));
        // The PDF entry comes after the printers, so with Office and Lab it is the third item, and
        // with no printers the single one.
        QCOMPARE(itemsOf(dlg.rows->printer), printers + QStringList{"PDF file"});
        QCOMPARE(dlg.rows->printer->currentText(), shown);
        // The file name can be edited just when the PDF entry is the current one.
        QCOMPARE(dlg.rows->pdfFile->isEnabled(), shown == "PDF file");
        QCOMPARE(dlg.noPrinterNote != nullptr, note);
        // The note is a null pointer when it is not shown, so its text may be read only in this
        // case.
        if (note)
            QCOMPARE(dlg.noPrinterNote->text(), QStringLiteral("No printer is installed."));
        const PrinterChoice c = dlg.choice();
        QCOMPARE(c.pdf, shown == "PDF file");
        // For the PDF target the printer name comes back empty; the label "PDF file" must not leak
        // into it.
        QCOMPARE(c.printerName, shown == "PDF file" ? QString() : shown);
    }

    void setupAnswersPaperAndOrientation()
    {
        PrintSetupRequest req;
        req.current = pdfChoice();
        req.current.paper = QPageSize::A4;
        PrintSetupDialog dlg(req);
        QVERIFY(dlg.rows->portrait->isChecked());
        QCOMPARE(dlg.rows->paper->currentText(), QPageSize::name(QPageSize::A4));
        // findText gives -1 for a missing name, which would clear the selection and fail the paper
        // check below.
        dlg.rows->paper->setCurrentIndex(dlg.rows->paper->findText(QPageSize::name(QPageSize::Letter)));
        dlg.rows->landscape->setChecked(true);
        // The blanks around the path are there to show that choice() trims them.
        dlg.rows->pdfFile->setText(QStringLiteral("  /tmp/other.pdf "));
        const PrinterChoice c = dlg.choice();
        QCOMPARE(c.paper, QPageSize::Letter);
        QCOMPARE(c.orientation, QPageLayout::Landscape);
        QCOMPARE(c.pdfFileName, QStringLiteral("/tmp/other.pdf"));
        QVERIFY(c.pdf);
    }

    void printOffersTheRange_data()
    {
        QTest::addColumn<bool>("selectionOffered");
        QTest::newRow("without a selection") << false;
        QTest::newRow("with a selection") << true;
    }

    void printOffersTheRange()
    {
        QFETCH(bool, selectionOffered);
        PrintRequest req;
        req.current = pdfChoice();
        req.selectionOffered = selectionOffered;
        PrintDialog dlg(req);
        QCOMPARE(dlg.windowTitle(), QStringLiteral("Print"));
        QCOMPARE(dlg.copies->value(), 1);
        QCOMPARE(dlg.selection->isEnabled(), selectionOffered);
        // An offered selection is also the preselected range; without one, the whole document is.
        QCOMPARE(dlg.selection->isChecked(), selectionOffered);
        QCOMPARE(dlg.all->isChecked(), !selectionOffered);
        const PrintAnswer a = dlg.answer();
        QCOMPARE(a.selection, selectionOffered);
        QCOMPARE(a.copies, 1);
        QVERIFY(!a.printToFile);
        // An untouched dialog must hand back the printer choice it was given, PDF file name
        // included.
        QCOMPARE(a.printer, req.current);
    }

    void printWithoutPrinterSaysSo()
    {
        // A default request lists no printers and has the warning switched on, which is why the
        // note appears.
        PrintRequest req;
        PrintDialog dlg(req);
        QVERIFY(dlg.noPrinterNote);
        QCOMPARE(dlg.noPrinterNote->text(),
                 QStringLiteral("No printer is installed. You can print to a PDF file or to a text file."));
        QCOMPARE(dlg.rows->printer->currentText(), QStringLiteral("PDF file"));
        QVERIFY(dlg.toFile);
        // The same request without the warning: the note is not created at all, though there is
        // still no printer.
        req.warnNoPrinter = false;
        PrintDialog quiet(req);
        QVERIFY(!quiet.noPrinterNote);
        // With the warning on again, one installed printer is enough to keep the note away.
        req.printers = QStringList{"Office"};
        req.warnNoPrinter = true;
        PrintDialog withPrinter(req);
        QVERIFY(!withPrinter.noPrinterNote);
    }

    void printToFileRestsThePrinter()
    {
        PrintRequest req;
        req.current = pdfChoice();
        PrintDialog dlg(req);
        // Set before the box is ticked, to show that the number survives while its field is
        // disabled.
        dlg.copies->setValue(3);
        dlg.toFile->setChecked(true);
        QVERIFY(!dlg.rows->printer->isEnabled());
        QVERIFY(!dlg.rows->pdfFile->isEnabled());
        QVERIFY(!dlg.copies->isEnabled());
        const PrintAnswer a = dlg.answer();
        QVERIFY(a.printToFile);
        QCOMPARE(a.copies, 3);
        // Unticking gives the file name field back as well, because the PDF target is still the
        // current entry.
        dlg.toFile->setChecked(false);
        QVERIFY(dlg.rows->printer->isEnabled());
        QVERIFY(dlg.rows->pdfFile->isEnabled());
        // When printing to a file is not offered the check box does not exist, and answer() has to
        // cope with the null pointer.
        req.printToFileOffered = false;
        PrintDialog noFile(req);
        QVERIFY(!noFile.toFile);
        QVERIFY(!noFile.answer().printToFile);
    }
};

QTEST_MAIN(TestPrintDialogs)
#include "tst_printdialogs.moc"
