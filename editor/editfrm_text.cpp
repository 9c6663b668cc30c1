// The editor window's text commands: clipboard, undo, sort, dates, markers, scrolling,
// paragraphs, auto indent and the editor font.

#include "editor/editfrm.h"
#include "editor/sortlines.h"
#include "platform/dateformat.h"
#include "platform/inifile.h"
#include "platform/screencursor.h"
#include "common/globals.h"
#include "common/modulefonts.h"
#include "common/utils.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace {

const QString EditSection = QStringLiteral("Edit");

// Runs a step of a paragraph move; false when the control refused it.
template <typename F>
bool quietly(F &&step)
{
    try {
        step();
        return true;
    } catch (const TextEditError &) {
        return false;
    }
}

} // namespace

void TEditfrm::Undo1Click()
{
    CurrentEditor()->UndoEdit();
    UpdateEditorState();
}

void TEditfrm::Redo1Click()
{
    CurrentEditor()->RedoEdit();
    UpdateEditorState();
}

void TEditfrm::CutClick()
{
    CurrentEditor()->CutSelection();
    UpdateEditorState();
}

void TEditfrm::CopyClick()
{
    CurrentEditor()->CopySelection();
    UpdateEditorState();
}

void TEditfrm::PasteClick()
{
    CurrentEditor()->PasteText();
    UpdateEditorState();
}

void TEditfrm::Delete1Click()
{
    CurrentEditor()->EditorCommand(TTextFileEditor::ccDel);
    UpdateEditorState();
}

void TEditfrm::Sort1Click()
{
    TTextFileEditor *ed = CurrentEditor();
    // 1. What the clipboard holds is lost by the sort: ask first.
    if (ClipboardHasText()
        && MessageDlg(SortClipboardWarning, MsgType::Information, mbOK | mbCancel) != mrOk)
        return;

    // 2. Whole lines: from column 1 of the first line to column 1 of the line after the
    // last (or the end of the text).
    qint64 l1 = 0, l2 = 0;
    int c1 = 0, c2 = 0;
    ed->SelectionBounds(&l1, &c1, &l2, &c2);
    if (c2 != 1) {
        if (l2 < ed->LineTotal()) {
            ++l2;
            c2 = 1;
        } else {
            c2 = ed->LineLength(l2) + 1;
        }
    }
    ed->SetSelectionBounds(l1, 1, l2, c2);

    // 3. The size limit.
    qint64 size = 0;
    ed->SelectionBounds(nullptr, nullptr, nullptr, nullptr, &size);
    if (size > MaxSortBlockSize) {
        MessageDlg(SortTooLargeMessage, MsgType::Information, mbOK);
        return;
    }

    // 4-7. Sort; the clipboard ends empty whatever happens.
    bool sorted = false;
    bool reported = false;
    {
        HourGlassCursor hourglass;
        struct EmptyClipboard {
            ~EmptyClipboard()
            {
                if (QClipboard *cb = QGuiApplication::clipboard())
                    cb->clear();
            }
        } emptyAfter;
        QString block, error;
        if (!ed->buffer()->ClipboardText(&block, &error))
            throw TextEditError(error);
        QStringList lines = SplitLines(block);
        if (lines.size() > MaxSortLines) {
            setScreenCursor(ScreenCursor::Default);
            MessageDlg(SortTooManyLinesMessage, MsgType::Information, mbOK);
            reported = true;
        } else {
            // The text stays as it was unless the sorted block goes back whole.
            try {
                SortLinesNoCase(lines);
                ed->InsertAtCaret(JoinSortedLines(lines));
                sorted = true;
            } catch (const TextEditError &) {
            } catch (const std::bad_alloc &) {
            }
            if (!sorted) {
                setScreenCursor(ScreenCursor::Default);
                MessageDlg(SortTooManyLinesMessage, MsgType::Information, mbOK);
                reported = true;
            }
        }
    }
    // 8.
    if (sorted || reported)
        UpdateEditorState();
}

void TEditfrm::SelectAll1Click()
{
    CurrentEditor()->SelectAllText();
    UpdateEditorState();
}

void TEditfrm::Date1Click()
{
    CurrentEditor()->InsertAtCaret(FormatDateTime(QStringLiteral("mm/dd/yy"), services().clock->now()));
}

void TEditfrm::DateTime1Click()
{
    CurrentEditor()->InsertAtCaret(
        FormatDateTime(QStringLiteral("mm/dd/yy hh:mmam/pm"), services().clock->now()));
}

void TEditfrm::moveup1Click()
{
    TTextFileEditor *ed = CurrentEditor();
    ed->EditorCommand(TTextFileEditor::ccScrollUp);
    if (ed->CaretLine() > ed->FirstVisibleLine() + ed->VisibleRows() - 1)
        ed->EditorCommand(TTextFileEditor::ccUp);
}

void TEditfrm::movedown1Click()
{
    TTextFileEditor *ed = CurrentEditor();
    ed->EditorCommand(TTextFileEditor::ccScrollDown);
    if (ed->CaretLine() < ed->FirstVisibleLine())
        ed->EditorCommand(TTextFileEditor::ccDown);
}

// To the first line of the paragraph before, passing empty lines; the control's refusal
// (no paragraph before) ends it where it is.
void TEditfrm::prevpara1Click()
{
    TTextFileEditor *ed = CurrentEditor();
    for (;;) {
        qint64 line = 0;
        const bool ok = quietly([&] {
            int column = ed->CaretColumn();
            const qint64 p = ed->LineToParagraph(ed->CaretLine(), &column) - 1;
            line = ed->ParagraphToLine(p);
            ed->SetCaret(line, 1);
        });
        if (!ok)
            return;
        bool empty = false;
        if (!quietly([&] { empty = ed->LineText(line).isEmpty(); }))
            return;
        if (!empty || line <= 1)
            return;
    }
}

// To the first line of the next paragraph, then down over empty lines to the first line
// with text or the last line.
void TEditfrm::nextpara1Click()
{
    TTextFileEditor *ed = CurrentEditor();
    const bool ok = quietly([&] {
        int column = ed->CaretColumn();
        const qint64 p = ed->LineToParagraph(ed->CaretLine(), &column) + 1;
        ed->SetCaret(ed->ParagraphToLine(p), 1);
    });
    if (!ok)
        return;
    quietly([&] {
        bool empty = false;
        qint64 line = 0;
        do {
            line = ed->CaretLine();
            empty = ed->LineText(line).isEmpty();
            if (empty)
                ed->EditorCommand(TTextFileEditor::ccDown);
        } while (empty && line < ed->LineTotal() - 1);
    });
}

void TEditfrm::SetMarkerClick(int tag) { CurrentEditor()->SetTextMarker(tag); }

void TEditfrm::GotoMarkerClick(int tag) { CurrentEditor()->GotoTextMarker(tag); }

void TEditfrm::AutoIndent1Click()
{
    AutoIndentOn = !AutoIndentOn;
    if (SettingsFile)
        SettingsFile->writeBool(EditSection, QStringLiteral("AutoIndent"), AutoIndentOn);
    FormResize();
    UpdateEditorState();
    Panel7->setText(AutoIndentOn ? QStringLiteral("Ind") : QString());
}

void TEditfrm::SetFont()
{
    BeginWait();
    const bool chosen = RunModuleFontDialog(ModuleNumber, EditorOf(1)->FixedFont(), 8, 24, true);
    EndWait();
    if (!chosen)
        return;
    // The current tab wraps again, so that its wrap column follows the new size.
    TTextFileEditor *ed = CurrentEditor();
    ed->SetWordWrap(!ed->WordWrap());
    ed->SetWordWrap(!ed->WordWrap());
    if (ed->WordWrap()) {
        ColumnWrap1Click();
        ColumnWrap1Click();
    }
}

void TEditfrm::PopupMenu1Popup()
{
    Edit1Click();
    Search1Click();
}

bool TEditfrm::HasSelection() const
{
    qint64 l1 = 0, l2 = 0;
    int c1 = 0, c2 = 0;
    return CurrentEditor()->SelectionBounds(&l1, &c1, &l2, &c2);
}

bool TEditfrm::ClipboardHasText()
{
    QClipboard *cb = QGuiApplication::clipboard();
    if (!cb)
        return false;
    if (!m_clipboardWatched) {
        m_clipboardWatched = true;
        auto refresh = [this] {
            const QMimeData *data = QGuiApplication::clipboard()->mimeData();
            m_clipboardHasText = data && data->hasText();
        };
        connect(cb, &QClipboard::dataChanged, this, refresh);
        refresh();
    }
    return m_clipboardHasText;
}

void TEditfrm::EditMenuStates()
{
    TTextFileEditor *ed = CurrentEditor();
    const bool undo = ed->CanUndoEdit();
    for (QAction *a : {Undo1, Undo3, Undo21})
        a->setEnabled(undo);
    const bool redo = ed->CanRedoEdit();
    for (QAction *a : {Redo1, redo2, Redo3})
        a->setEnabled(redo);
    const bool selection = HasSelection();
    for (QAction *a : {Cut1, Cut2, Cut3, Copy1, Copy2, Copy3, Delete1, Delete3})
        a->setEnabled(selection);
    const bool paste = ClipboardHasText();
    for (QAction *a : {Paste1, Paste2, Paste3})
        a->setEnabled(paste);
    Sort1->setEnabled(selection && !ed->WordWrap());
}

void TEditfrm::InitTextItems()
{
    // The items keep their design state until the first state refresh.
}
