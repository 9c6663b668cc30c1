/*
 * Paints text on a paged device, either a QPdfWriter that fills a memory buffer or the device of a
 * printer module job. Opening builds a Job and stores it in m_job only once painting has begun, so
 * an open that fails leaves no job behind. Each written line is split at form feeds, cut to the
 * page width and drawn row by row while y moves down the page. A page that cannot be started sets
 * the failed flag in the Job, which the public methods turn into a result. Closing ends the
 * painter first and only then asks the printer for errors or writes the PDF bytes to disk.
 */
#include "platform/textprinter.h"
#include "platform/atomicfile.h"
#include "platform/printermodule.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QPainter>
#include <QPdfWriter>

namespace {

// The same margins on every target, so that a PDF shows what paper will.
QPageLayout layoutFor(const PrinterChoice &target)
{
    return QPageLayout(QPageSize(target.paper), target.orientation,
                       QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter);
}

PrintResult failure(const PrinterChoice &target, const QString &reason)
{
    PrintResult r;
    r.ok = false;
    if (target.isNone())
        r.error = QStringLiteral("Cannot print: %1.").arg(reason);
    else
        r.error = QStringLiteral("Cannot print to %1: %2.").arg(target.displayName(), reason);
    return r;
}

// A font that keeps its size on any device: pixel sizes are screen pixels.
QFont printableFont(QFont font)
{
    // A font set in pixels reports a point size of -1. At 96 pixels per inch, 16 px become 16 * 72
    // / 96 = 12 points; a font with neither size gets 10.
    if (font.pointSizeF() <= 0) {
        const int px = font.pixelSize();
        font.setPointSizeF(px > 0 ? px * 72.0 / 96.0 : 10.0);
    }
    return font;
}

} // namespace

// The member order matters on destruction, which runs backwards: the painter goes before the PDF
// writer, and the writer before the buffer it writes into.
struct TextPrinter::Job {
    PrinterChoice target;
    std::unique_ptr<SystemPrinterJob> printer;
    QBuffer pdfData;
    std::unique_ptr<QPdfWriter> pdf;
    // Borrowed from pdf or printer, never deleted through this pointer.
    QPagedPaintDevice *device = nullptr;
    QPainter painter;
    std::unique_ptr<QFontMetricsF> metrics;
    // Advances of the printable ASCII characters, so that most lines are measured
    // without shaping them (the sum is never narrower than the shaped text).
    qreal asciiAdvance[95] = {};
    // Page size in device units, the same units as the font metrics and y.
    qreal width = 0, height = 0;
    qreal lineHeight = 1, ascent = 0;
    // Top of the next row; 0 means that nothing stands on the page yet.
    qreal y = 0;
    int pages = 0;
    bool failed = false;
    QString failure;

    // Needs an active painter and a set device, since the metrics are those of the device and not
    // of the screen. It leaves y alone, so the caller decides where the new font begins.
    void setFont(const QFont &font)
    {
        painter.setFont(printableFont(font));
        metrics = std::make_unique<QFontMetricsF>(painter.font(), device);
        // At least 1, so that y grows with every row and a page does fill up.
        lineHeight = std::max<qreal>(1, metrics->lineSpacing());
        ascent = metrics->ascent();
        for (int c = 32; c < 127; ++c)
            asciiAdvance[c - 32] = metrics->horizontalAdvance(QChar(c));
        width = device->width();
        height = device->height();
    }

    // Reports failure through the Job's fields; callers only pass the false upwards until
    // writeLine or open builds the result. The page is counted only after the device has taken it.
    bool newPage()
    {
        if (!device->newPage()) {
            failed = true;
            failure = QStringLiteral("the printer did not take a new page");
            return false;
        }
        ++pages;
        y = 0;
        return true;
    }

    bool ensureRoom()
    {
        // With a height of 1000 and rows of 300, rows start at 0, 300 and 600; at 900 the sum is
        // 1200 and a new page begins. The test for y > 0 keeps a row taller than the page from
        // leaving a blank page before it.
        if (y > 0 && y + lineHeight > height)
            return newPage();
        return true;
    }

    // The end of the longest piece from `from` that fits the width; at least one
    // character (a surrogate pair stays whole).
    // The width of plain ASCII text from the table, or -1 for other text.
    qreal asciiWidth(QStringView s) const
    {
        qreal w = 0;
        for (QChar c : s) {
            const char16_t u = c.unicode();
            // One character outside the table, a tab included, gives up the sum for the whole
            // text, and fitEnd then measures it with the font metrics.
            if (u < 32 || u >= 127)
                return -1;
            w += asciiAdvance[u - 32];
        }
        return w;
    }

    // Tries the whole rest first and walks through single characters only when that is too wide.
    // With a width of 100 and characters of 30, three fit (90) and the fourth would make 120, so
    // the result is from + 3.
    qsizetype fitEnd(QStringView s, qsizetype from) const
    {
        const QStringView rest = s.mid(from);
        qreal w = asciiWidth(rest);
        if (w < 0)
            w = metrics->horizontalAdvance(rest.toString());
        if (w <= width)
            return s.size();
        qreal used = 0;
        qsizetype i = from;
        while (i < s.size()) {
            const qsizetype n =
                (s[i].isHighSurrogate() && i + 1 < s.size() && s[i + 1].isLowSurrogate()) ? 2 : 1;
            const qreal a = n == 1 ? metrics->horizontalAdvance(s[i])
                                   : metrics->horizontalAdvance(s.mid(i, n).toString());
            // The first character is taken even if it alone is wider than the page; otherwise the
            // loop in drawSegment would never advance.
            if (i > from && used + a > width)
                break;
            used += a;
            i += n;
        }
        return i;
    }

    bool drawRow(QStringView row)
    {
        if (!ensureRoom())
            return false;
        // drawText wants the baseline, hence the ascent. An empty row draws nothing but still
        // moves y, which makes a blank line.
        if (!row.isEmpty())
            painter.drawText(QPointF(0, y + ascent), row.toString());
        y += lineHeight;
        return true;
    }

    bool drawSegment(QStringView seg)
    {
        // The loop below would print nothing for an empty segment, so its blank row is drawn here.
        if (seg.isEmpty())
            return drawRow(seg);
        qsizetype from = 0;
        while (from < seg.size()) {
            const qsizetype end = fitEnd(seg, from);
            if (!drawRow(seg.mid(from, end - from)))
                return false;
            from = end;
        }
        return true;
    }
};

TextPrinter::TextPrinter() = default;

TextPrinter::~TextPrinter()
{
    // Simply dropping the Job would end the painter without telling the printer to abort.
    abort();
}

bool TextPrinter::isOpen() const
{
    return m_job != nullptr;
}

int TextPrinter::pageCount() const
{
    return m_job ? m_job->pages : 0;
}

PrintResult TextPrinter::open(const PrinterChoice &target, const QString &title, const QFont &font)
{
    // Copies to one PDF file follow one another, each from a new page.
    if (m_job && m_job->pdf && target.pdf && target.pdfFileName == m_job->target.pdfFileName) {
        if (m_job->failed) {
            const PrintResult r = failure(m_job->target, m_job->failure);
            abort();
            return r;
        }
        if (!m_job->newPage()) {
            const PrintResult r = failure(m_job->target, m_job->failure);
            abort();
            return r;
        }
        // Only the font comes from the new request; title, paper and orientation stay those the
        // document began with.
        m_job->setFont(font);
        return {};
    }
    // Any other target ends the open job first. If that fails, its error is returned and the new
    // job is not started.
    if (m_job) {
        const PrintResult r = close();
        if (!r.ok)
            return r;
    }
    if (target.isNone())
        return failure(target, QStringLiteral("no printer is installed or chosen"));

    auto job = std::make_unique<Job>();
    job->target = target;
    if (target.pdf) {
        // The path is checked now, so that a wrong folder is reported before any line is printed
        // and not at close.
        if (target.pdfFileName.isEmpty())
            return failure(target, QStringLiteral("no file name was given"));
        const QFileInfo info(target.pdfFileName);
        if (info.isDir())
            return failure(target, QStringLiteral("%1 is a folder").arg(info.absoluteFilePath()));
        const QFileInfo folder(info.absolutePath());
        if (!folder.isDir())
            return failure(target, (folder.exists() ? QStringLiteral("%1 is not a folder")
                                                    : QStringLiteral("the folder %1 does not exist"))
                                       .arg(QDir::toNativeSeparators(info.absolutePath())));
        job->pdfData.open(QIODevice::WriteOnly);
        job->pdf = std::make_unique<QPdfWriter>(&job->pdfData);
        job->pdf->setTitle(title);
        job->pdf->setCreator(QStringLiteral("SKVT"));
        job->pdf->setResolution(600);
        job->pdf->setPageLayout(layoutFor(target));
        job->device = job->pdf.get();
    } else {
        QString why;
        const PrinterModule *module = printerModule(&why);
        if (!module)
            return failure(target, QStringLiteral("printing is not available (%1)").arg(why));
        job->printer.reset(module->openJob(target.printerName, title, layoutFor(target)));
        if (!job->printer)
            return failure(target, QStringLiteral("the printer is not available"));
        job->device = job->printer->device();
    }
    if (!job->painter.begin(job->device))
        return failure(target, QStringLiteral("the print job could not be started"));
    // Beginning to paint opens the first page without a call to newPage.
    job->pages = 1;
    job->setFont(font);
    m_job = std::move(job);
    return {};
}

// "a\fb" prints a, then b on a new page; "\f" alone only starts a page; an empty text prints a
// blank row.
PrintResult TextPrinter::writeLine(QStringView text)
{
    if (!m_job)
        return failure(PrinterChoice(), QStringLiteral("no print job is open"));
    Job &j = *m_job;
    if (!j.failed) {
        qsizetype start = 0;
        bool first = true;
        const bool hasFormFeed = text.contains(QLatin1Char('\f'));
        for (;;) {
            const qsizetype ff = text.indexOf(QLatin1Char('\f'), start);
            const QStringView seg = text.mid(start, (ff < 0 ? text.size() : ff) - start);
            if (!first && !j.newPage())
                break;
            // A form feed alone on its line takes no line on the new page.
            if ((!seg.isEmpty() || !hasFormFeed) && !j.drawSegment(seg))
                break;
            if (ff < 0)
                break;
            start = ff + 1;
            first = false;
        }
    }
    if (j.failed) {
        // The result is copied out first, because abort destroys the Job that j refers to.
        const PrintResult r = failure(j.target, j.failure);
        abort();
        return r;
    }
    return {};
}

PrintResult TextPrinter::close()
{
    if (!m_job)
        return {};
    // Taking the job out at once leaves the printer closed on every return below, failed or not.
    std::unique_ptr<Job> job = std::move(m_job);
    if (job->failed) {
        job->painter.end();
        return failure(job->target, job->failure);
    }
    job->painter.end();
    if (job->printer) {
        if (job->printer->hasFailed())
            return failure(job->target, QStringLiteral("the printer reported an error"));
        return {};
    }
    job->pdf.reset(); // finishes the document
    job->pdfData.close();
    const AtomicWriteResult w = writeFileAtomically(job->target.pdfFileName, job->pdfData.data());
    if (!w.ok) {
        PrintResult r;
        r.ok = false;
        r.error = QStringLiteral("Cannot print to %1. %2").arg(job->target.displayName(), w.error);
        return r;
    }
    return {};
}

void TextPrinter::abort()
{
    if (!m_job)
        return;
    // The printer is told while painting is still active, before end() would finish the document.
    // PDF bytes are simply dropped with the buffer.
    if (m_job->printer && m_job->painter.isActive())
        m_job->printer->abort();
    if (m_job->painter.isActive())
        m_job->painter.end();
    m_job.reset();
}
