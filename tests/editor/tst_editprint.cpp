// The editor window's printing: quick print, the Print dialog, print to file, Print
// Setup, a second start's "/P", and the File Filters command. Every job goes to a PDF in
// a temporary folder, read back with pdftotext.

#include "editor/editfrm.h"
#include "editor/filterfrm.h"
#include "common/globals.h"
#include "platform/printing.h"
#include "platform/screencursor.h"
#include "platform/testing/testservices.h"
#include "pdftext.h"
#include "testsettings.h"

#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QProcess>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Drives a real TEditfrm through its menu and button handlers, and checks what comes out in the
// PDF, in written files and in the fake dialogs' record. init builds settings, fakes, a temporary
// folder and the window anew for each test row and points the global CurrentPrinter at a PDF in
// that folder. A test loads text through a file, queues answers in m_fakes->dialogs, then calls
// the handler. The queue must be filled first, because the handler asks its dialogs while it runs;
// with no answer queued a dialog counts as cancelled.
struct Selection {
    qint64 l1 = 0;
    int c1 = 0;
    qint64 l2 = 0;
    int c2 = 0;
    bool none() const { return l1 == 0; }
};

using Pages = QList<QStringList>;

// A missing file and an empty one both give an empty array, so a test that must tell them apart
// asks QFile::exists instead.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Opening for writing truncates what was there. A short write counts as failure, so a test never
// goes on with half of its input.
bool writeAll(const QString &path, const QByteArray &data)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

} // namespace

// Lets QTest carry a Selection through addColumn and QFETCH. The macro specialises a Qt template
// and so has to stand outside the unnamed namespace. Pages needs no such line, since Qt registers
// a QList of a known type by itself.
Q_DECLARE_METATYPE(Selection)

class TestEditPrint : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TestSettings> m_settings;
    std::unique_ptr<TestServices> m_fakes;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<TEditfrm> m_w;

    // Valid only between init and cleanup, as it reads m_dir.
    QString pdfPath() const { return m_dir->filePath(QStringLiteral("out.pdf")); }

    // The printer of later jobs: a landscape PDF, wide enough for a paper-wrapped line.
    void printToPdf()
    {
        // Replaces the whole global choice, so nothing of a printer set by an earlier test
        // remains.
        PrinterChoice c;
        c.pdf = true;
        c.pdfFileName = pdfPath();
        c.paper = QPageSize::A4;
        c.orientation = QPageLayout::Landscape;
        CurrentPrinter() = c;
    }

    // Loads the text into the current tab from a file of the temporary folder.
    TTextFileEditor *load(const QByteArray &text, const QString &name = QStringLiteral("doc.txt"))
    {
        // The text travels through a file so that encoding, line breaks and the tab's name come
        // about as they do for a user. The returned editor belongs to the window and must not be
        // used after cleanup; null means the file could not be written.
        const QString path = m_dir->filePath(name);
        if (!writeAll(path, text))
            return nullptr;
        m_w->OpenInEditor(path, m_w->TabFileNames[m_w->CurrentTab()], false, true);
        return m_w->CurrentEditor();
    }

    // Shown and wide enough that window wrap leaves a line of 400 columns whole.
    void wideWindow()
    {
        // The events are processed here so that the new width has reached the editor before a test
        // turns window wrap on.
        m_w->show();
        m_w->resize(6000, 400);
        QCoreApplication::processEvents();
    }

    static void select(TTextFileEditor *ed, const Selection &s)
    {
        if (!s.none())
            ed->SetSelectionBounds(s.l1, s.c1, s.l2, s.c2);
    }

    PrintAnswer pdfAnswer(int copies = 1, bool selection = false, bool toFile = false) const
    {
        // Takes the printer as it is at this moment, so a test that changes CurrentPrinter must do
        // so before it builds the answer.
        PrintAnswer a;
        a.printer = CurrentPrinter();
        a.copies = copies;
        a.selection = selection;
        a.printToFile = toFile;
        return a;
    }

private Q_SLOTS:
    void initTestCase() { REQUIRE_PDFTOTEXT(); }

    void init()
    {
        // Settings and fakes exist before the window is built, so its constructor already works
        // with them. printToPdf comes last because the PDF's path needs m_dir.
        m_settings = std::make_unique<TestSettings>();
        m_fakes = std::make_unique<TestServices>();
        m_dir = std::make_unique<QTemporaryDir>();
        m_w = std::make_unique<TEditfrm>();
        m_w->resize(700, 400);
        printToPdf();
    }

    void cleanup()
    {
        // The window goes first, while the fakes and settings it may still use exist. The folder
        // goes last and takes the files of the test with it.
        m_w.reset();
        m_fakes.reset();
        m_settings.reset();
        m_dir.reset();
    }

    void itemsAreOffered()
    {
        // The actions are looked up by object name, so renaming one in the window breaks this
        // test. The null check comes first in the condition, which keeps isEnabled from being
        // called on a missing action.
        for (const char *name : {"Print1", "PrintSetup1", "FileFilters1"}) {
            auto *a = m_w->findChild<QAction *>(QLatin1String(name));
            QVERIFY2(a && a->isEnabled(), name);
        }
        QVERIFY(m_w->CanPrint());
    }

    void printedLines_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<Selection>("selection");
        QTest::addColumn<Pages>("pages");

        // The rows go through sbPrintClick(false), so each expected page shows the text after
        // trimming, selection and page breaks.
        QTest::newRow("indented lines lose their indentation")
            << QByteArray("   indented\n\ttabbed\nplain  ") << Selection{}
            << Pages{{"indented", "tabbed", "plain"}};
        QTest::newRow("a line of blanks prints as one blank")
            << QByteArray("above\n      \nbelow") << Selection{} << Pages{{"above", "", "below"}};
        // Column 7 of "first line" is the "l" of "line", and column 6 of "third line" is the blank
        // after "third", which is left out. The line between is taken whole.
        QTest::newRow("mid-line to mid-line")
            << QByteArray("first line\nsecond line\nthird line") << Selection{1, 7, 3, 6}
            << Pages{{"line", "second line", "third"}};
        // The third line contributes no characters, and the empty row at the end of the page does
        // not appear in the text read back, so two rows are expected.
        QTest::newRow("a selection ending at column 1 prints its last line empty")
            << QByteArray("first line\nsecond line\nthird line") << Selection{1, 1, 3, 1}
            << Pages{{"first line", "second line"}};
        QTest::newRow("a selection inside one line")
            << QByteArray("alpha beta gamma") << Selection{1, 7, 1, 11} << Pages{{"beta"}};
        QTest::newRow("a form feed starts a new page")
            << QByteArray("page one\n\f\npage two") << Selection{} << Pages{{"page one"}, {"page two"}};
        // The tab fills columns 1 to 8, so "ab" stands in columns 9 and 10. The range also takes
        // the blank in column 11, which trimming removes. Counted in characters, column 9 would
        // lie past the end of this six-character line.
        QTest::newRow("the selection of a tabbed line counts displayed columns")
            << QByteArray("\tab cd") << Selection{1, 9, 1, 12} << Pages{{"ab"}};
    }

    void printedLines()
    {
        QFETCH(QByteArray, text);
        QFETCH(Selection, selection);
        QFETCH(Pages, pages);
        TTextFileEditor *ed = load(text);
        QVERIFY(ed);
        select(ed, selection);
        m_w->sbPrintClick(false);
        // Compared before the PDF, so that a refused job fails with its own message instead of a
        // mere difference in pages.
        QCOMPARE(m_fakes->dialogs.messages(), QStringList());
        QCOMPARE(pdftext::pages(pdfPath()), pages);
    }

    void jobTitleIsTheFileName()
    {
        QVERIFY(load("text", "report.txt"));
        m_w->sbPrintClick(false);
        QCOMPARE(pdftext::info(pdfPath(), "Title"), QStringLiteral("report.txt"));
    }

    void jobsUseTheTabsFont_data()
    {
        QTest::addColumn<QString>("family");
        QTest::addColumn<QString>("inPdf");
        // Font names inside a PDF have no blanks, hence the second column.
        QTest::newRow("Liberation Mono") << "Liberation Mono" << "LiberationMono";
        QTest::newRow("DejaVu Sans Mono") << "DejaVu Sans Mono" << "DejaVuSansMono";
    }

    void jobsUseTheTabsFont()
    {
        QFETCH(QString, family);
        QFETCH(QString, inPdf);
        if (!QFontDatabase::families().contains(family))
            QSKIP("the face is not installed");
        TTextFileEditor *ed = load("in the tab's font");
        // The font is set on the editor after loading and before printing, since the job takes it
        // from the tab.
        QVERIFY(ed->SetFixedFont(QFont(family, 12)));
        m_w->sbPrintClick(false);
        QProcess fonts;
        fonts.start(QStringLiteral("pdffonts"), {pdfPath()});
        QVERIFY(fonts.waitForFinished(30000));
        const QString listed = QString::fromUtf8(fonts.readAllStandardOutput());
        // Searched as a substring because pdffonts prints a table, and an embedded subset has a
        // tag in front of its name.
        QVERIFY2(listed.contains(inPdf), qPrintable(listed));
        QCOMPARE(pdftext::pages(pdfPath()), Pages{{"in the tab's font"}});
    }

    void lineWiderThanThePageIsPrintedWhole()
    {
        // Window wrap on a window wide enough that the 300 columns stay one line.
        QString line;
        // Each piece is ten characters long, such as "07-abcdef,", so thirty make 300. The numbers
        // make a lost, doubled or swapped piece visible, and with no blanks the line can only be
        // broken inside its text.
        for (int i = 0; i < 30; ++i)
            line += QStringLiteral("%1-abcdef,").arg(i, 2, 10, QLatin1Char('0'));
        QCOMPARE(line.size(), 300);
        TTextFileEditor *ed = load(line.toLatin1() + "\nnext");
        wideWindow();
        // Turns wrapping on while window wrap is in force, which the next check confirms.
        m_w->Wordwrap1Click();
        QVERIFY(ed->WordWrap() && ed->WrapToWindow());
        QCOMPARE(ed->LineTotal(), 2);
        QCOMPARE(ed->LineText(1).size(), 255); // the control's own limit stays for others
        m_w->sbPrintClick(false);
        const Pages pages = pdftext::pages(pdfPath());
        QCOMPARE(pages.size(), 1);
        const QStringList rows = pages.first();
        // The 300 columns need at least two rows on the page, and "next" takes one more.
        QVERIFY2(rows.size() >= 3, qPrintable(rows.join('\n')));
        QCOMPARE(rows.constLast(), QStringLiteral("next"));
        // Joined without a separator, the rows must give back the line exactly: a character
        // dropped or repeated at a row break would show.
        QCOMPARE(rows.mid(0, rows.size() - 1).join(QString()), line);
    }

    void quickPrintPaperWrapsAndKeepsIt()
    {
        QByteArray para;
        // The words "word0" to "word39" with their blanks come to 269 characters after trimming,
        // more than the paper wrap column of an ordinary font size.
        for (int i = 0; i < 40; ++i)
            para += "word" + QByteArray::number(i) + ' ';
        TTextFileEditor *ed = load(para.trimmed());
        // The starting state matters: window wrap is chosen but wrapping is off. From here a quick
        // print turns paper wrap on, while the next test starts from paper wrap and ends
        // elsewhere.
        QVERIFY(!ed->WordWrap() && ed->WrapToWindow());
        m_w->sbPrintClick(false);
        // Paper wrap with wrapping on, at 960 div the font size, kept after printing.
        QVERIFY(ed->WordWrap());
        QVERIFY(!ed->WrapToWindow());
        // Integer division: a 12 point font gives column 80, a 10 point font 96.
        QCOMPARE(m_w->PaperWrapColumn(), 960 / ed->FixedFont().pointSize());
        QCOMPARE(ed->WrapColumn(), m_w->PaperWrapColumn());
        // The expected rows can be read from the editor after the job only because the wrap is
        // kept. They are trimmed as the printed lines are.
        QStringList expected;
        for (qint64 n = 1; n <= ed->LineTotal(); ++n)
            expected << ed->LineText(n).trimmed();
        // Without this check the comparison would also pass if nothing had been wrapped.
        QVERIFY(expected.size() > 1);
        for (const QString &row : expected)
            QVERIFY(row.size() <= m_w->PaperWrapColumn());
        QCOMPARE(pdftext::pages(pdfPath()), Pages{expected});
    }

    void paperWrapSwitchedOffGoesBackToWindowWrap()
    {
        QByteArray para;
        for (int i = 0; i < 40; ++i)
            para += "word" + QByteArray::number(i) + ' ';
        TTextFileEditor *ed = load(para.trimmed());
        m_w->ColumnWrap1Click(); // paper wrap, wrapping on
        m_w->Wordwrap1Click();   // wrapping off, still paper wrap
        QVERIFY(!ed->WordWrap() && !ed->WrapToWindow());
        m_w->sbPrintClick(false);
        // Back to window wrap, still without wrapping: the paragraph prints unwrapped.
        QVERIFY(!ed->WordWrap());
        QVERIFY(ed->WrapToWindow());
        const Pages pages = pdftext::pages(pdfPath());
        QCOMPARE(pages.size(), 1);
        // Blanks are removed on both sides because the paragraph is still broken into rows on the
        // page, and the blank at a break may be lost. The words and their order must survive.
        QCOMPARE(pages.first().join(QString()).remove(' '), QString::fromLatin1(para).remove(' '));
    }

    void printDialogRequest_data()
    {
        QTest::addColumn<Selection>("selection");
        QTest::newRow("no selection: all only") << Selection{};
        QTest::newRow("a selection is offered and preselected") << Selection{1, 2, 1, 4};
    }

    void printDialogRequest()
    {
        QFETCH(Selection, selection);
        TTextFileEditor *ed = load("some text");
        select(ed, selection);
        // No answer is queued, yet the fake records the request, which is what the checks below
        // read.
        m_w->Print1Click(); // cancelled
        QCOMPARE(m_fakes->dialogs.asked.size(), 1);
        // Refers into the list of recorded dialogs, so no further dialog may be opened while it is
        // in use.
        const AskedDialog &asked = m_fakes->dialogs.asked.constFirst();
        QCOMPARE(asked.kind, QStringLiteral("print"));
        QCOMPARE(asked.print.copies, 1);
        QCOMPARE(asked.print.selectionOffered, !selection.none());
        QVERIFY(asked.print.printToFileOffered);
        QVERIFY(asked.print.warnNoPrinter);
        QCOMPARE(asked.print.printers, QStringList());
        // The dialog starts from the global choice, the same one quick print uses.
        QCOMPARE(asked.print.current, CurrentPrinter());
        // Cancel changes nothing: no wrap, no job.
        QVERIFY(!ed->WordWrap());
        QVERIFY(!QFile::exists(pdfPath()));
    }

    void shiftQuickPrintOpensThePrintDialog()
    {
        load("text");
        // The argument stands for the Shift key: true leads to the same dialog as Print1Click
        // instead of printing at once.
        m_w->sbPrintClick(true);
        QCOMPARE(m_fakes->dialogs.asked.size(), 1);
        QCOMPARE(m_fakes->dialogs.asked.constFirst().kind, QStringLiteral("print"));
        QVERIFY(!QFile::exists(pdfPath()));
    }

    void copies_data()
    {
        QTest::addColumn<int>("copies");
        QTest::addColumn<int>("pages");
        // The text fills one page, so the page count equals the number of copies made. Counts
        // below one are raised to one, so an odd answer never yields an empty job.
        QTest::newRow("three copies, each from a new page") << 3 << 3;
        QTest::newRow("no copies print once") << 0 << 1;
        QTest::newRow("below zero prints once") << -2 << 1;
    }

    void copies()
    {
        QFETCH(int, copies);
        QFETCH(int, pages);
        load("one\ntwo");
        m_fakes->dialogs.printAnswers.push_back(pdfAnswer(copies));
        m_w->Print1Click();
        // Round brackets choose the constructor that repeats a value: three copies give three
        // equal pages.
        const Pages expected(pages, QStringList{"one", "two"});
        QCOMPARE(pdftext::pages(pdfPath()), expected);
    }

    void selectionIsReadAfterTheWrap()
    {
        // One long paragraph that does not wrap; the selection lies far along its one line.
        QByteArray para;
        // Thirty words of five characters with their blanks make 150, so "w120" starts at index
        // 100.
        for (int i = 0; i < 30; ++i)
            para += "w" + QByteArray::number(100 + i) + ' ';
        TTextFileEditor *ed = load(para);
        QVERIFY(!ed->WordWrap());
        const int start = para.indexOf("w120");
        ed->SetSelectionBounds(1, start + 1, 1, start + 14);
        QCOMPARE(para.mid(start, 13), QByteArray("w120 w121 w12"));
        m_fakes->dialogs.printAnswers.push_back(pdfAnswer(1, true));
        m_w->Print1Click();
        QVERIFY(ed->WordWrap());
        // The same text as selected, though it lies on other lines now.
        const Pages pages = pdftext::pages(pdfPath());
        QCOMPARE(pages.size(), 1);
        // The selection may now straddle two rows. Joining with a blank replaces the one lost at
        // the break, and simplified removes any doubled one.
        QCOMPARE(pages.first().join(' ').simplified(), QStringLiteral("w120 w121 w12"));
    }

    void printerChosenInTheDialogsIsKept()
    {
        load("kept");
        CurrentPrinter() = PrinterChoice(); // none, as at start without printers
        PrinterChoice setup;
        setup.pdf = true;
        setup.pdfFileName = m_dir->filePath("setup.pdf");
        setup.orientation = QPageLayout::Landscape;
        // The answer names another file than out.pdf, so the print below shows which printer was
        // really used.
        m_fakes->dialogs.printSetupAnswers.push_back(setup);
        m_w->PrintSetup1Click();
        QCOMPARE(m_fakes->dialogs.asked.constLast().kind, QStringLiteral("printsetup"));
        QCOMPARE(m_fakes->dialogs.asked.constLast().printSetup.printers, QStringList());
        QVERIFY(m_fakes->dialogs.asked.constLast().printSetup.current.isNone());
        QCOMPARE(CurrentPrinter(), setup);
        m_w->sbPrintClick(false);
        QCOMPARE(pdftext::pages(setup.pdfFileName), Pages{{"kept"}});
        // Cancel keeps it.
        m_w->PrintSetup1Click();
        // The queue is empty again by now, so this second Print Setup is cancelled.
        QCOMPARE(CurrentPrinter(), setup);
        // The Print dialog's printer serves later quick prints.
        PrintAnswer a = pdfAnswer();
        a.printer.pdfFileName = m_dir->filePath("print.pdf");
        m_fakes->dialogs.printAnswers.push_back(a);
        m_w->Print1Click();
        // The dialog's own job has just written this file. Removing it means that the text read
        // next can only come from the quick print.
        QFile::remove(a.printer.pdfFileName);
        m_w->sbPrintClick(false);
        QCOMPARE(pdftext::pages(a.printer.pdfFileName), Pages{{"kept"}});
    }

    void failingJobSaysWhyAndChangesNothingElse_data()
    {
        QTest::addColumn<bool>("none");
        QTest::addColumn<QString>("message"); // %1 the folder
        QTest::newRow("no printer") << true << "Cannot print: no printer is installed or chosen.";
        QTest::newRow("a PDF under a regular file")
            << false
            << "Cannot print to PDF file %1/plain/x.pdf: %1/plain is not a folder.";
    }

    void failingJobSaysWhyAndChangesNothingElse()
    {
        QFETCH(bool, none);
        QFETCH(QString, message);
        TTextFileEditor *ed = load("text");
        // A path that leads through a regular file cannot be opened whatever rights the user has,
        // so the failure does not depend on who runs the test.
        QVERIFY(writeAll(m_dir->filePath("plain"), "regular"));
        // Left as constructed, this is the choice that means no printer.
        PrinterChoice c;
        if (!none) {
            c.pdf = true;
            c.pdfFileName = m_dir->filePath("plain/x.pdf");
        }
        CurrentPrinter() = c;
        m_w->sbPrintClick(false);
        // The row without a marker skips arg, which would print a Qt warning. In the other row arg
        // fills both places marked %1.
        QCOMPARE(m_fakes->dialogs.messages(),
                 QStringList{message.contains("%1") ? message.arg(m_dir->path()) : message});
        QCOMPARE(m_fakes->dialogs.asked.constLast().type, MsgType::Error);
        QCOMPARE(m_fakes->dialogs.asked.constLast().buttons, unsigned(mbOK));
        QCOMPARE(readAll(m_dir->filePath("plain")), QByteArray("regular"));
        QVERIFY(!ed->IsModified());
        // The busy cursor must be gone after a failed job too, not only after a finished one.
        QCOMPARE(screenCursor(), ScreenCursor::Default);
    }

    void printToFile_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<Selection>("selection");
        QTest::addColumn<QByteArray>("written");

        // The line of three blanks is written as a single blank, not as an empty line, matching
        // the rule for printed pages.
        QTest::newRow("trimmed lines, each with CR LF")
            << QByteArray("  first  \n\tsecond\n   \nlast") << Selection{}
            << QByteArray("first\r\nsecond\r\n \r\nlast\r\n");
        QTest::newRow("the range is ignored")
            << QByteArray("one\ntwo\nthree") << Selection{2, 2, 3, 2}
            << QByteArray("one\r\ntwo\r\nthree\r\n");
        // The text after the last line break counts as a third, empty line. It gets its own CR LF,
        // so the file ends with two.
        QTest::newRow("a final line break gives a last empty line")
            << QByteArray("a\r\nb\r\n") << Selection{} << QByteArray("a\r\nb\r\n\r\n");
        QTest::newRow("Latin-1 stays Latin-1")
            << QByteArray("caf\xe9 cr\xe8me\n\xc0 bient\xf4t") << Selection{}
            << QByteArray("caf\xe9 cr\xe8me\r\n\xc0 bient\xf4t\r\n");
        QTest::newRow("UTF-8 stays UTF-8")
            << QByteArray("caf\xc3\xa9 \xe2\x82\xac") << Selection{}
            << QByteArray("caf\xc3\xa9 \xe2\x82\xac\r\n");
        // The marked ends show that neither side of the 400 columns was cut, for instance at the
        // 255 that LineText stops at.
        QByteArray longLine(400, 'x');
        longLine[0] = 'A';
        longLine[399] = 'Z';
        QTest::newRow("a line over 255 columns is written whole")
            << longLine << Selection{} << longLine + "\r\n";
    }

    void printToFile()
    {
        QFETCH(QByteArray, text);
        QFETCH(Selection, selection);
        QFETCH(QByteArray, written);
        TTextFileEditor *ed = load(text);
        // Window wrap on a wide window, so that the lines are the text's own.
        wideWindow();
        // Wrapping has to be on already: with it off, printing would switch to paper wrap and
        // split the 400-column line. The selection is set after this step.
        m_w->Wordwrap1Click();
        QVERIFY(ed->WordWrap());
        select(ed, selection);
        // Set with a closing slash, while the dialog is expected to receive the folder without it.
        SaveAsDir = m_dir->path() + QLatin1Char('/');
        const QString out = m_dir->filePath("printed.txt");
        // Asks for three copies and, in one row, the selection. The expected text is still the
        // whole document once, so both are ignored when printing to a file.
        m_fakes->dialogs.printAnswers.push_back(pdfAnswer(3, !selection.none(), true));
        // A second queue: the Print dialog is answered first, then the save dialog that follows
        // from printToFile.
        m_fakes->dialogs.saveAnswers.push_back(out);
        m_w->Print1Click();
        QCOMPARE(m_fakes->dialogs.messages(), QStringList());
        QCOMPARE(readAll(out), written);
        QVERIFY(!QFile::exists(pdfPath()));
        const AskedDialog &save = m_fakes->dialogs.asked.constLast();
        QCOMPARE(save.kind, QStringLiteral("save"));
        QCOMPARE(save.file.title, QStringLiteral("Print To File"));
        QCOMPARE(save.file.directory, m_dir->path());
        QCOMPARE(save.file.filters.size(), 3);
        QCOMPARE(save.file.filters, DialogFilters(m_w->BuildFilterString()));
        // FilterDefault counts from 1 and the dialog's index from 0, so filter 1 is passed as 0.
        QCOMPARE(save.file.filterIndex, m_w->FilterDefault - 1);
    }

    void printToFileOffersTheNameLastHeld()
    {
        load("text");
        // Only the Print dialog gets an answer. The save dialog is cancelled, but its recorded
        // request holds the name it was opened with.
        m_w->SaveDialog1.fileName = m_dir->filePath("last.txt");
        m_fakes->dialogs.printAnswers.push_back(pdfAnswer(1, false, true));
        m_w->Print1Click(); // the save dialog is cancelled
        QCOMPARE(m_fakes->dialogs.asked.constLast().file.fileName, m_dir->filePath("last.txt"));
        QCOMPARE(m_fakes->dialogs.messages(), QStringList());
    }

    void printToFileFailure()
    {
        load("text");
        QVERIFY(writeAll(m_dir->filePath("plain"), "regular"));
        // The parent of this path is a regular file, so it cannot be created, and the file in the
        // way must keep its content.
        const QString out = m_dir->filePath("plain/out.txt");
        m_fakes->dialogs.printAnswers.push_back(pdfAnswer(1, false, true));
        m_fakes->dialogs.saveAnswers.push_back(out);
        m_w->Print1Click();
        QCOMPARE(m_fakes->dialogs.messages(),
                 QStringList{QStringLiteral("Unable to write to \"%1\".").arg(out)});
        QCOMPARE(m_fakes->dialogs.asked.constLast().type, MsgType::Error);
        QCOMPARE(m_fakes->dialogs.asked.constLast().buttons, unsigned(mbOK));
        QCOMPARE(readAll(m_dir->filePath("plain")), QByteArray("regular"));
    }

    void printToFileRefusesAFileOpenInATab()
    {
        // Tab 1 holds the document; tab 2 prints onto it.
        TTextFileEditor *first = load("  the document  \n", "held.txt");
        // Tabs count from 1, here as in the message the user sees.
        const QString held = m_w->TabFileNames[1];
        m_w->SelectTab(2);
        load("other text", "other.txt");
        m_fakes->dialogs.printAnswers.push_back(pdfAnswer(1, false, true));
        m_fakes->dialogs.saveAnswers.push_back(m_dir->filePath("held.txt"));
        m_w->Print1Click();
        QCOMPARE(m_fakes->dialogs.messages(),
                 QStringList{QStringLiteral("Unable to write to \"%1\". The file is open in tab 1 "
                                            "of the editor; choose another file.")
                                 .arg(m_dir->filePath("held.txt"))});
        // The bytes on disk must still have their blanks and lone line feed. A job that wrote
        // first and checked later would have trimmed them.
        QCOMPARE(readAll(held), QByteArray("  the document  \n"));
        QVERIFY(!first->IsModified());
    }

    void secondStartPrints()
    {
        QVERIFY(writeAll(m_dir->filePath("handed.txt"), "  handed over\nsecond line\n"));
        QVERIFY(Hooks.starterMessage);
        // The message is the switch, a blank and the path. The missing-file test sends "/p", so
        // both cases of the letter are covered.
        QString text = QStringLiteral("/P ") + m_dir->filePath("handed.txt");
        Hooks.starterMessage(text);
        QCOMPARE(m_fakes->dialogs.asked.size(), 0);
        // The extra brackets keep the comma inside the braces from splitting the macro's
        // arguments.
        QCOMPARE(pdftext::pages(pdfPath()), (Pages{{"handed over", "second line"}}));
        // The tab is emptied again, the editor stays hidden, print mode is over.
        const int n = m_w->CurrentTab();
        // Printing borrows the current tab, so it must get its untitled name back as well as lose
        // its text.
        QCOMPARE(m_w->TabFileNames[n], UntitledTabName(n));
        QCOMPARE(m_w->CurrentEditor()->LineTotal(), 1);
        QCOMPARE(m_w->CurrentEditor()->LineText(1), QString());
        QVERIFY(!m_w->isVisible());
        QVERIFY(!PrintMode);
    }

    void secondStartPrintsNothingForAMissingOrUnreadableFile_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("missing") << "missing.txt";
        QTest::newRow("a folder") << "folder";
    }

    void secondStartPrintsNothingForAMissingOrUnreadableFile()
    {
        QFETCH(QString, name);
        // Made for both rows, though only the second one names it. A folder exists but cannot be
        // read as text, which is a different way to fail than a missing file.
        QVERIFY(QDir(m_dir->path()).mkdir("folder"));
        QString text = QStringLiteral("/p ") + m_dir->filePath(name);
        Hooks.starterMessage(text);
        QVERIFY(!QFile::exists(pdfPath()));
        // The failure is silent: no message box may appear while the editor is hidden.
        QCOMPARE(m_fakes->dialogs.messages(), QStringList());
        const int n = m_w->CurrentTab();
        QCOMPARE(m_w->TabFileNames[n], UntitledTabName(n));
        QVERIFY(!m_w->isVisible());
        QVERIFY(!PrintMode);
    }

    void fileFiltersReachTheOpenDialogWhole()
    {
        QStringList filters;
        for (int i = 1; i <= 16; ++i)
            filters << QStringLiteral("Filter number %1 with a long description|").arg(i)
                           + QStringLiteral("*.f%1;*.g%1;*.h%1;*.i%1;*.j%1;*.k%1").arg(i);
        // Scripts stand in for the user in modal dialogs. This one captures by reference, which
        // holds because FileFilters1Click runs it before the local variables go away.
        m_fakes->dialogs.modalScripts.push_back([&](QDialog *d) {
            d->show();
            auto *add = d->findChild<QPushButton *>("Addbtn");
            for (const QString &f : filters) {
                // Queued just before the click on Add, since that click opens the entry dialog and
                // does not return until the script has closed it.
                m_fakes->dialogs.modalScripts.push_back([f](QDialog *e) {
                    e->show();
                    // Splits at the first bar only: the description goes to one field, all the
                    // patterns to the other.
                    e->findChild<QLineEdit *>("Edit1")->setText(f.section('|', 0, 0));
                    e->findChild<QLineEdit *>("Edit2")->setText(f.section('|', 1));
                    e->findChild<QPushButton *>("OKbtn")->click();
                    return e->result();
                });
                add->click();
            }
            // Sixteen rows fill the list.
            if (add->isEnabled())
                return int(QDialog::Rejected);
            // Only OK stores the list. If Add were still enabled, the script would have rejected
            // the dialog and the settings check below would fail.
            d->findChild<QPushButton *>("OKbtn")->click();
            return d->result();
        });
        // Start from an empty list so that all sixteen are ours.
        SettingsFile->eraseSection("Filters");
        m_w->FileFilters1Click();
        QCOMPARE(m_fakes->dialogs.asked.constFirst().kind, QStringLiteral("modal"));
        QCOMPARE(m_fakes->dialogs.asked.constFirst().text, QStringLiteral("Filterfrm"));
        for (int i = 1; i <= 16; ++i)
            QCOMPARE(SettingsFile->readString("Filters", QString::number(i), QString()),
                     filters.at(i - 1));
        m_w->Open1Click(); // cancelled
        const AskedDialog &open = m_fakes->dialogs.asked.constLast();
        QCOMPARE(open.kind, QStringLiteral("open"));
        QCOMPARE(open.file.filters.size(), 16);
        // In the open dialog the patterns follow the description in brackets, separated by blanks
        // instead of semicolons. The last entry is compared because any limit on the total length
        // would cut it first.
        QCOMPARE(open.file.filters.constLast(),
                 QStringLiteral("Filter number 16 with a long description "
                                "(*.f16 *.g16 *.h16 *.i16 *.j16 *.k16)"));
    }
};

// Supplies main with an application object. The .moc include after it is needed because a class
// with Q_OBJECT is defined in a .cpp file.
QTEST_MAIN(TestEditPrint)
#include "tst_editprint.moc"
