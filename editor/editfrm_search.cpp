// The editor window's find, replace and go to commands.

#include "editor/askerfrm.h"
#include "editor/editfrm.h"
#include "editor/finderfrm.h"
#include "editor/replacerfrm.h"
#include "editor/searchtext.h"
#include "platform/screencursor.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPointer>

namespace {

const QString GoToCaption = QStringLiteral("Go To Line Number/Line Start");
const QString GoToPrompt = QStringLiteral("Enter Number -or- Start Text:");

// How long the line-start search scans between two looks at the window's events.
constexpr int LineSearchSliceMs = 50;

} // namespace

void TEditfrm::Find1Click(bool shift)
{
    if (shift) {
        Replace1Click();
        return;
    }
    if (!Finderfrm)
        return;
    BeginWait();
    const int result = Finderfrm->Execute();
    EndWait();
    if (result != mrOk)
        return;
    const QString text = Finderfrm->FindText();
    if (!CurrentEditor()->SearchText(text, Finderfrm->Options()))
        MessageDlg(NotFoundMessage(text), MsgType::Information, mbOK);
    if (Replacerfrm)
        Replacerfrm->SetFindText(text);
    Search1Click();
}

void TEditfrm::FindNext1Click()
{
    // Nothing to search for: no search and no message.
    if (!Finderfrm || Finderfrm->FindText().isEmpty())
        return;
    const QString text = Finderfrm->FindText();
    if (!CurrentEditor()->SearchText(text, Finderfrm->Options()))
        MessageDlg(NotFoundMessage(text), MsgType::Information, mbOK);
}

void TEditfrm::Replace1Click()
{
    if (!Replacerfrm || !Askerfrm)
        return;
    BeginWait();
    const int result = Replacerfrm->Execute();
    EndWait();
    if (result != mrOk)
        return;
    TTextFileEditor *ed = CurrentEditor();
    int options = Replacerfrm->Options();
    qint64 found = ed->ReplaceText(Replacerfrm->FindText(), Replacerfrm->ReplaceText(), options);
    if (found == -1) {
        MessageDlg(NotFoundMessage(Replacerfrm->FindText()), MsgType::Information, mbOK);
    } else {
        bool endedByUser = false;
        while (found != -1 && !endedByUser) {
            BeginWait();
            const int answer = Askerfrm->Execute();
            EndWait();
            switch (answer) {
            case TAskerfrm::ResultYes:
                options |= TextBuffer::soReplace;
                found = ed->ReplaceText(Replacerfrm->FindText(), Replacerfrm->ReplaceText(), options);
                break;
            case TAskerfrm::ResultAll:
                options &= ~TextBuffer::soReplace;
                options |= TextBuffer::soReplaceAll;
                ed->ReplaceText(Replacerfrm->FindText(), Replacerfrm->ReplaceText(), options);
                endedByUser = true;
                break;
            case TAskerfrm::ResultNo:
                options &= ~TextBuffer::soReplace;
                found = ed->ReplaceText(Replacerfrm->FindText(), Replacerfrm->ReplaceText(), options);
                break;
            default: // Cancel, Esc
                endedByUser = true;
                break;
            }
        }
        if (!endedByUser)
            MessageDlg(NotFoundMessage(Replacerfrm->FindText()), MsgType::Information, mbOK);
    }
    if (Finderfrm)
        Finderfrm->SetFindText(Replacerfrm->FindText());
    Search1Click();
}

void TEditfrm::GoTo1Click()
{
    TTextFileEditor *ed = CurrentEditor();
    BeginWait();
    const std::optional<QString> input =
        services().dialogs->inputQuery(GoToCaption, GoToPrompt, QString::number(ed->CaretLine()));
    EndWait();
    if (!input)
        return;
    // The box may have let other commands run: take the tab that is current now.
    ed = CurrentEditor();
    const GoToRequest r = ParseGoTo(*input, ed->LineTotal());
    switch (r.kind) {
    case GoToRequest::Nothing:
        break;
    case GoToRequest::BadNumber:
        LineStartText.clear();
        break;
    case GoToRequest::Line:
        LineStartText.clear();
        try {
            ed->SetCaret(r.line, 1);
        } catch (const TextEditError &) {
            // A line the control refuses leaves the caret where it is.
        }
        break;
    case GoToRequest::LineStart:
        LineStartText = r.text;
        LineStartSearch(ed->CaretLine(), int(r.text.size()), r.text);
        break;
    }
}

void TEditfrm::GoToNext1Click()
{
    if (LineStartText.isEmpty())
        return;
    LineStartSearch(CurrentEditor()->CaretLine(), int(LineStartText.size()), LineStartText);
}

void TEditfrm::sbFindMouseDown(Qt::MouseButton button)
{
    if (button != Qt::RightButton)
        return;
    if (Finderfrm && !Finderfrm->FindText().isEmpty())
        FindNext1Click();
    else
        Find1Click(false);
}

void TEditfrm::Search1Click()
{
    FindNext1->setEnabled(Finderfrm && !Finderfrm->FindText().isEmpty());
    GoToNext1->setEnabled(!LineStartText.isEmpty());
    Last1->setEnabled(LastTab != -1);
    Previous1->setEnabled(TabSet1->currentIndex() > 0);
    Next1->setEnabled(TabSet1->currentIndex() < TabSet1->count() - 1);
}

// Scans the lines after fromLine for one that starts, after its blanks and in any case of
// the letters, with text. The window stays usable: every LineSearchSliceMs the scan lets
// the window's events through and shows the line it has reached. A key press (the key
// handler sets LineSearchAborted) ends it as aborted; so does anything that changes the
// text under it or makes another tab current, since its line numbers would no longer hold.
void TEditfrm::LineStartSearch(qint64 fromLine, int length, const QString &text)
{
    if (LineSearchActive) {
        // A shortcut for another search, pressed while one runs: like any key, it ends
        // the running search, and starts none inside it.
        LineSearchAborted = true;
        LineSearchActive = false;
        return;
    }
    QPointer<TTextFileEditor> ed = CurrentEditor();
    if (ed->LineTotal() <= fromLine)
        return;
    const QString s = text.left(length);
    LineSearchAborted = false;
    LineSearchActive = true;
    setScreenCursor(ScreenCursor::HourGlass);
    BeginWait();

    bool textChanged = false;
    TextBuffer *buf = ed->buffer();
    const QMetaObject::Connection c1 =
        connect(buf, &TextBuffer::linesChanged, this, [&textChanged] { textChanged = true; });
    const QMetaObject::Connection c2 =
        connect(buf, &TextBuffer::layoutReset, this, [&textChanged] { textChanged = true; });

    enum { NotFound, Found, Aborted } outcome = NotFound;
    qint64 i = fromLine + 1;
    QElapsedTimer slice;
    bool yieldNow = true;
    for (;; ++i) {
        if (yieldNow || slice.elapsed() >= LineSearchSliceMs) {
            QCoreApplication::processEvents();
            slice.start();
            yieldNow = false;
            if (!ed || textChanged || CurrentEditor() != ed) {
                outcome = Aborted;
                break;
            }
            if (i > ed->LineTotal())
                break;
            ed->SetCaret(i, 1); // the view follows the search
        }
        if (i > ed->LineTotal())
            break;
        if (LineStartMatches(ed->LineText(i), s)) {
            outcome = Found;
            break;
        }
        if (LineSearchAborted) {
            outcome = Aborted;
            break;
        }
    }

    disconnect(c1);
    disconnect(c2);
    LineSearchActive = false;
    EndWait();
    setScreenCursor(ScreenCursor::Default);
    // The caret: on the line found or reached, or back on the line it started from. A
    // text that changed under the search may no longer hold that line.
    auto place = [&](qint64 line) {
        if (ed && line >= 1 && line <= ed->LineTotal())
            ed->SetCaret(line, 1);
    };
    switch (outcome) {
    case Found:
        place(i);
        break;
    case Aborted:
        if (!textChanged)
            place(i);
        MessageDlg(LineSearchAbortedMessage(LineStartText), MsgType::Information, mbOK);
        break;
    case NotFound:
        place(fromLine);
        MessageDlg(LineStartNotFoundMessage(LineStartText), MsgType::Information, mbOK);
        break;
    }
}

void TEditfrm::InitSearchItems()
{
    // The items keep their design state (all enabled) until the Search menu's rule runs.
}

void TEditfrm::CloseSearchDialogs()
{
    // The dialogs are hidden between uses: closing them here only keeps their histories
    // and places, as each close of theirs does.
    if (Finderfrm) {
        Finderfrm->FormClose();
        Finderfrm->hide();
    }
    if (Replacerfrm) {
        Replacerfrm->FormClose();
        Replacerfrm->hide();
    }
}
