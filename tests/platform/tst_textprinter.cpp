// The printer as a text device, printing to PDF files in a temporary folder.

#include "platform/textprinter.h"
#include "platform/testing/testservices.h"
#include "pdftext.h"

#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QTemporaryDir>
#include <QTest>

// Runs TextPrinter jobs that print to PDF files and reads the finished files back as text. Most
// layout tests go through printed(), which opens a job, writes the lines, closes it and only then
// has pdftext read the file; the tests of repeated, aborted or failing jobs call open, writeLine
// and close themselves. Jobs outside the two failure tests share one temporary folder, so each
// test picks its own file names. initTestCase has to run first, because page breaks and wrapping
// depend on the font size it sets.
class TestTextPrinter : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QFont m_font = QFontDatabase::systemFont(QFontDatabase::FixedFont);

    PrinterChoice pdfTarget(const QString &name) const
    {
        PrinterChoice c;
        c.pdf = true;
        c.pdfFileName = m_dir.filePath(name);
        c.paper = QPageSize::A4;
        return c;
    }

    // Prints the lines as one job and reads the pages back.
    QList<QStringList> printed(const QStringList &lines, const QString &name, int *pages = nullptr)
    {
        TextPrinter printer;
        PrintResult r = printer.open(pdfTarget(name), QStringLiteral("job"), m_font);
        // A failure only warns. QVERIFY leaves with a bare return, which a function with a result
        // cannot use, so the caller's comparison of the pages is what fails.
        if (!r.ok)
            qWarning() << r.error;
        for (const QString &line : lines)
            printer.writeLine(line);
        // The count is taken while the job is still open; callers compare it with the pages found
        // in the finished file.
        if (pages)
            *pages = printer.pageCount();
        r = printer.close();
        if (!r.ok)
            qWarning() << r.error;
        return pdftext::pages(m_dir.filePath(name));
    }

private Q_SLOTS:
    void initTestCase()
    {
        REQUIRE_PDFTOTEXT();
        QVERIFY(m_dir.isValid());
        // The tests for wrapping and for full pages count on this size: 150 lines must not fit on
        // one A4 page.
        m_font.setPointSize(10);
    }

    void layout_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QList<QStringList>>("pages");

        QTest::newRow("lines one below the other")
            << QStringList{"first line", "second line", "third"}
            << QList<QStringList>{{"first line", "second line", "third"}};
        QTest::newRow("an empty line keeps its place")
            << QStringList{"above", "", "below"}
            << QList<QStringList>{{"above", "", "below"}};
        // The form feed is an element of its own here and leaves no empty row on either page.
        QTest::newRow("a form feed alone starts a new page")
            << QStringList{"page one", "\f", "page two"}
            << QList<QStringList>{{"page one"}, {"page two"}};
        // The rest of the split line opens page two and the next line follows it there, so two
        // input lines give three rows on two pages.
        QTest::newRow("a form feed inside a line splits it over two pages")
            << QStringList{"before\fafter", "next"}
            << QList<QStringList>{{"before"}, {"after", "next"}};
    }

    void layout()
    {
        QFETCH(QStringList, lines);
        QFETCH(QList<QStringList>, pages);
        // Each data row prints to a file named after its tag, so no row can read another's output:
        // "an empty line keeps its place" becomes an_empty_line_keeps_its_place.pdf.
        const QString name = QStringLiteral("%1.pdf").arg(QTest::currentDataTag()).replace(' ', '_');
        int count = 0;
        QCOMPARE(printed(lines, name, &count), pages);
        QCOMPARE(count, pages.size());
    }

    void wideLineGoesOnInTheNextPrintedLine()
    {
        // Thirty pieces from w00- to w29- make 120 characters without a space, so the break cannot
        // wait for a word end. The numbers differ, which makes a lost or repeated piece visible.
        QString wide;
        for (int i = 0; i < 30; ++i)
            wide += QStringLiteral("w%1-").arg(i, 2, 10, QLatin1Char('0'));
        const QList<QStringList> pages = printed({wide, "after"}, "wide.pdf");
        QCOMPARE(pages.size(), 1);
        const QStringList lines = pages.first();
        // At least two rows for the wide line and one for "after".
        QVERIFY2(lines.size() >= 3, qPrintable(lines.join('\n')));
        QCOMPARE(lines.constLast(), QStringLiteral("after"));
        // Nothing lost, nothing repeated: the rows put together are the line.
        QCOMPARE(lines.mid(0, lines.size() - 1).join(QString()), wide);
        for (const QString &row : lines)
            QVERIFY(row.size() < wide.size());
    }

    void fullPageGoesOnOnTheNext()
    {
        QStringList lines;
        for (int i = 1; i <= 150; ++i)
            lines << QStringLiteral("line %1").arg(i);
        int count = 0;
        const QList<QStringList> pages = printed(lines, "long.pdf", &count);
        QVERIFY2(pages.size() >= 2, "150 lines of 10 points fill more than one A4 page");
        QCOMPARE(count, pages.size());
        QStringList all;
        for (const QStringList &page : pages) {
            // An empty page would leave no trace in the joined list, so it is checked here.
            QVERIFY(!page.isEmpty());
            all += page;
        }
        QCOMPARE(all, lines);
    }

    void jobsInOnePdfFollowOneAnother()
    {
        const PrinterChoice target = pdfTarget("copies.pdf");
        TextPrinter printer;
        // open() is called again on the same printer without a close between. Each call starts a
        // new page in the same file, so three copies give three pages, and the one close() after
        // the loop finishes them all.
        for (int copy = 0; copy < 3; ++copy) {
            QVERIFY(printer.open(target, "copies", m_font).ok);
            QVERIFY(printer.writeLine(u"the same text").ok);
        }
        QCOMPARE(printer.pageCount(), 3);
        QVERIFY(printer.close().ok);
        const QList<QStringList> pages = pdftext::pages(target.pdfFileName);
        QCOMPARE(pages, (QList<QStringList>{{"the same text"}, {"the same text"}, {"the same text"}}));
        QCOMPARE(pdftext::info(target.pdfFileName, "Title"), QStringLiteral("copies"));
    }

    void pdfIsCommittedWhole()
    {
        const QString path = m_dir.filePath("kept.pdf");
        {
            // The inner scope closes the file, so the old contents are on disk before the job
            // opens the same path.
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("old contents");
        }
        {
            TextPrinter printer;
            QVERIFY(printer.open(pdfTarget("kept.pdf"), "t", m_font).ok);
            QVERIFY(printer.writeLine(u"new").ok);
            // Nothing reaches the file before the job ends ...
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(f.readAll(), QByteArray("old contents"));
            printer.abort();
        }
        // ... and a job thrown away leaves it as it was.
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("old contents"));
        // Closed before the next job replaces the file, since an open handle can block a
        // replacement on some platforms.
        f.close();
        QCOMPARE(printed({"new"}, "kept.pdf"), (QList<QStringList>{{"new"}}));
        // No temporary file stays behind.
        const QStringList left = QDir(m_dir.path()).entryList(QStringList{"*kept*"},
                                                               QDir::Files | QDir::Hidden);
        // Hidden files are listed as well, because a temporary name may begin with a dot.
        QCOMPARE(left, QStringList{"kept.pdf"});
    }

    void failures_data()
    {
        QTest::addColumn<QString>("target");   // "none", "printer:" and a name, or a file under the folder
        QTest::addColumn<QString>("message");  // %1 the folder

        QTest::newRow("no printer") << "none"
                                    << "Cannot print: no printer is installed or chosen.";
        QTest::newRow("a folder under a regular file")
            << "plain/out.pdf"
            << "Cannot print to PDF file %1/plain/out.pdf: %1/plain is not a folder.";
        QTest::newRow("a missing folder")
            << "missing/out.pdf"
            << "Cannot print to PDF file %1/missing/out.pdf: the folder %1/missing does not exist.";
        // A printer the system does not know: refused before any job starts.
        QTest::newRow("an unknown printer") << "printer:No Such Printer 15"
                                            << "Cannot print to No Such Printer 15: the printer is not available.";
        QTest::newRow("a folder as the file") << "adir"
                                              << "Cannot print to PDF file %1/adir: %1/adir is a folder.";
    }

    void failures()
    {
        QFETCH(QString, target);
        QFETCH(QString, message);
        QTemporaryDir dir;
        // The folder holds a regular file "plain" and a folder "adir"; "missing" is never created.
        // Each target that names a path runs into one of these three.
        QFile plain(dir.filePath("plain"));
        QVERIFY(plain.open(QIODevice::WriteOnly));
        plain.close();
        QVERIFY(QDir(dir.path()).mkdir("adir"));
        PrinterChoice c;
        if (target.startsWith(QLatin1String("printer:"))) {
            // Skips the eight characters of "printer:". The target "none" takes neither branch and
            // leaves the choice as constructed.
            c.printerName = target.mid(8);
        } else if (target != QLatin1String("none")) {
            c.pdf = true;
            c.pdfFileName = dir.filePath(target);
        }
        TextPrinter printer;
        const PrintResult r = printer.open(c, "t", m_font);
        QVERIFY(!r.ok);
        // arg() fills both places of %1 at once, but prints a warning when the text has none,
        // hence the check.
        QCOMPARE(r.error, message.contains("%1") ? message.arg(dir.path()) : message);
        QVERIFY(!printer.isOpen());
        // After a refused open, writing fails but close() still reports success, as there is no
        // job to finish.
        QVERIFY(!printer.writeLine(u"x").ok);
        QVERIFY(printer.close().ok);
    }

    void commitFailureIsReported()
    {
        // The folder goes away while the job runs: the commit fails and says so.
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir("gone"));
        PrinterChoice c;
        c.pdf = true;
        c.pdfFileName = dir.filePath("gone/out.pdf");
        TextPrinter printer;
        QVERIFY(printer.open(c, "t", m_font).ok);
        QVERIFY(printer.writeLine(u"text").ok);
        // Removed only after open and writeLine have succeeded, so the failure can come from
        // nothing but close().
        QVERIFY(QDir(dir.filePath("gone")).removeRecursively());
        const PrintResult r = printer.close();
        QVERIFY(!r.ok);
        QVERIFY2(r.error.startsWith(QStringLiteral("Cannot print to PDF file %1. Cannot write ")
                                        .arg(c.pdfFileName)),
                 qPrintable(r.error));
        QVERIFY(!QFile::exists(c.pdfFileName));
    }

    void printerOfLaterJobsStartsFromTheDefault()
    {
        TestServices fakes;
        QVERIFY(fakes.printers.printerNames().isEmpty());
        QVERIFY(CurrentPrinter().isNone());
        // The assignment goes through the returned reference into state that outlives this test,
        // so the reset below also keeps the choice from reaching later code.
        CurrentPrinter() = pdfTarget("chosen.pdf");
        QVERIFY(CurrentPrinter().pdf);
        ResetCurrentPrinter();
        QVERIFY(CurrentPrinter().isNone());
    }
};

QTEST_MAIN(TestTextPrinter)
#include "tst_textprinter.moc"
