// The editor window's printing, print to file and the filter dialogs.

#include "editor/editfrm.h"
#include "editor/filterfrm.h"
#include "common/globals.h"
#include "common/utils.h"
#include "platform/printing.h"
#include "platform/screencursor.h"
#include "platform/textedit/textfile.h"
#include "platform/textprinter.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <memory>

namespace {

// A line of the control as printed: the whole line (tabs expanded as displayed, however
// long), blanks stripped at both ends.
QString wholeLine(const TTextFileEditor *ed, qint64 line)
{
    return ed->buffer()->lineDisplayText(line - 1);
}

// The lines of a range, each as printed; a selection blanks the first line before its
// start column and cuts the last before its end column.
struct PrintRange {
    qint64 first = 1, last = 0;
    int startColumn = 1, endColumn = 0; // 0: no cut at the end
    bool selection = false;

    QString line(const TTextFileEditor *ed, qint64 n) const
    {
        QString text = wholeLine(ed, n);
        if (selection && n == first) {
            const qsizetype blanks = std::min<qsizetype>(startColumn - 1, text.size());
            for (qsizetype i = 0; i < blanks; ++i)
                text[i] = QLatin1Char(' ');
        }
        if (selection && n == last)
            text.truncate(std::max(0, endColumn - 1));
        return TrimBlanks(text);
    }
};

PrintRange rangeOf(const TTextFileEditor *ed, bool useSelection)
{
    PrintRange r;
    r.last = ed->LineTotal();
    qint64 l1 = 0, l2 = 0;
    int c1 = 0, c2 = 0;
    if (useSelection && ed->SelectionBounds(&l1, &c1, &l2, &c2)) {
        r.selection = true;
        r.first = l1;
        r.last = l2;
        r.startColumn = c1;
        r.endColumn = c2;
    }
    return r;
}

PrintResult printLines(TextPrinter &printer, const TTextFileEditor *ed, const PrintRange &range)
{
    for (qint64 n = range.first; n <= range.last; ++n) {
        const PrintResult r = printer.writeLine(range.line(ed, n));
        if (!r.ok)
            return r;
    }
    return {};
}

bool sameFile(const QString &a, const QString &b)
{
    const QFileInfo fa(a), fb(b);
    if (fa.exists() && fb.exists())
        return fa.canonicalFilePath() == fb.canonicalFilePath();
    return QDir::cleanPath(fa.absoluteFilePath()) == QDir::cleanPath(fb.absoluteFilePath());
}

} // namespace

void TEditfrm::PrintSetup1Click()
{
    PrintSetupRequest req;
    req.printers = services().printers->printerNames();
    req.current = CurrentPrinter();
    BeginWait();
    const std::optional<PrinterChoice> chosen = services().dialogs->printerSetup(req);
    EndWait();
    if (chosen)
        CurrentPrinter() = *chosen;
}

// The jobs of one print command, one per copy, on the printer of later jobs; a failure
// is reported with the printer and the reason, and nothing else changes.
static void runPrintJobs(TEditfrm *w, TTextFileEditor *ed, const QString &title, int copies,
                         const PrintRange &range)
{
    PrintResult r;
    {
        const HourGlassCursor busy;
        TextPrinter printer;
        const PrinterChoice target = CurrentPrinter();
        for (int copy = 0; copy < copies && r.ok; ++copy) {
            r = printer.open(target, title, ed->FixedFont());
            if (r.ok)
                r = printLines(printer, ed, range);
        }
        if (r.ok)
            r = printer.close();
    }
    if (!r.ok)
        w->MessageDlg(r.error, MsgType::Error, mbOK);
}

void TEditfrm::sbPrintClick(bool shift)
{
    if (shift) {
        Print1Click();
        return;
    }
    TTextFileEditor *ed = CurrentEditor();
    if (!ed->WordWrap())
        ColumnWrap1Click();
    runPrintJobs(this, ed, QFileInfo(TabFileNames[CurrentTab()]).fileName(), 1,
                 rangeOf(ed, true));
}

void TEditfrm::Print1Click()
{
    TTextFileEditor *ed = CurrentEditor();
    PrintRequest req;
    req.printers = services().printers->printerNames();
    req.current = CurrentPrinter();
    req.copies = 1;
    req.selectionOffered = ed->SelectionBounds(nullptr, nullptr, nullptr, nullptr);
    BeginWait();
    const std::optional<PrintAnswer> answer = services().dialogs->printDialog(req);
    EndWait();
    if (!answer)
        return;
    CurrentPrinter() = answer->printer;
    if (!ed->WordWrap())
        ColumnWrap1Click();
    if (answer->printToFile) {
        PrintLinesToFile();
        return;
    }
    // The selection's bounds are read after the wrap, which moves the lines under them.
    runPrintJobs(this, ed, QFileInfo(TabFileNames[CurrentTab()]).fileName(),
                 std::max(1, answer->copies), rangeOf(ed, answer->selection));
}

void TEditfrm::PrintLinesToFile()
{
    TTextFileEditor *ed = CurrentEditor();
    SaveDialog1.directory = RemoveBackslash(SaveAsDir);
    SaveDialog1.title = QStringLiteral("Print To File");
    const QString name = ExecuteSaveDialog();
    if (name.isEmpty())
        return;
    const QString failed = QStringLiteral("Unable to write to \"") + name + QStringLiteral("\".");
    // Printing over a file that a tab holds would replace it behind the tab's back.
    for (int n = 1; n <= TabCount; ++n) {
        const QString &tabName = TabFileNames[n];
        if (tabName != UntitledTabName(n) && sameFile(tabName, name)) {
            MessageDlg(failed + QStringLiteral(" The file is open in tab %1 of the editor; "
                                               "choose another file.")
                                    .arg(TabDigit(n)),
                       MsgType::Error, mbOK);
            return;
        }
    }
    TextFileResult r;
    {
        const HourGlassCursor busy;
        QString text;
        const qint64 total = ed->LineTotal();
        for (qint64 n = 1; n <= total; ++n) {
            text += TrimBlanks(wholeLine(ed, n));
            text += QLatin1String("\r\n");
        }
        // The tab's encoding, as a save would write it: Latin-1 while every character fits.
        bool latin1 = ed->buffer()->encoding() == TextBuffer::Encoding::Latin1;
        if (latin1)
            latin1 = std::all_of(text.cbegin(), text.cend(),
                                 [](QChar c) { return c.unicode() <= 0xFF; });
        r = writeTextFile(name, latin1 ? text.toLatin1() : text.toUtf8(), false, QString());
    }
    if (!r.ok)
        MessageDlg(failed, MsgType::Error, mbOK);
}

void TEditfrm::FileFilters1Click()
{
    const auto dlg = std::make_unique<TFilterfrm>(FilterDefault, this);
    ExecModal(dlg.get());
}

void TEditfrm::InitPrintItems()
{
    for (QAction *a : {Print1, PrintSetup1, FileFilters1})
        a->setEnabled(true);
    sbPrint->setEnabled(true);
}

bool TEditfrm::CanPrint() const
{
    return true;
}
