#pragma once
// The printer as a text device: a job on a printer or a PDF file in one font, lines one
// below the other. Text wider than the page goes on in the next printed line; a page
// that is full, and a form feed, start a new page. Closing the device ends the job.
//
// Margins come from the page layout; the job is titled as the caller says. A PDF file is
// written as documents are: the whole file is committed once the job ends (temporary
// file, rename), so a failed job leaves an existing file as it was.
//
// Every failure comes back as a result with a sentence for the user that names the
// printer and the reason.

#include "platform/printing.h"

#include <QFont>
#include <QString>
#include <QStringView>
#include <memory>

struct PrintResult {
    bool ok = true;
    QString error;
};

class TextPrinter {
public:
    TextPrinter();
    ~TextPrinter();                 // a job still open is thrown away
    TextPrinter(const TextPrinter &) = delete;
    TextPrinter &operator=(const TextPrinter &) = delete;

    // Starts a job on the target in the font. A job that is still open ends first; on a
    // PDF target the file stays open instead and the new job begins on a new page, so
    // copies follow one another in one file.
    PrintResult open(const PrinterChoice &target, const QString &title, const QFont &font);
    // Prints one line and moves below it.
    PrintResult writeLine(QStringView text);
    // Ends the job; a PDF is committed now.
    PrintResult close();
    // Throws the job away: nothing more is printed, a PDF is not written.
    void abort();

    bool isOpen() const;
    // Pages begun in the present document (a PDF counts every job in it).
    int pageCount() const;

private:
    struct Job;
    std::unique_ptr<Job> m_job;
};
