/*
 * Carries out the editor's commands by passing text work to the buffer and scrolling to the base
 * view, and turns a refusal into a thrown TextEditError. Loading and saving hand back the buffer's
 * TextFileResult instead. Callers count lines from 1, while the view's own scrolling counts from
 * 0.
 */
#include "platform/textedit/texteditor.h"

#include "platform/screencursor.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QScrollBar>

// The buffer is a child of the control, so it lives exactly as long as the control.
TTextFileEditor::TTextFileEditor(QWidget *parent) : TextView(new TextBuffer, parent)
{
    buffer()->setParent(this);
}

void TTextFileEditor::showFromStart()
{
    setFirstVisibleLine(0);
    horizontalScrollBar()->setValue(0);
}

TextFileResult TTextFileEditor::LoadTextFile(const QString &path)
{
    HourGlassCursor busy(screenCursor());
    TextFileResult r = buffer()->LoadTextFile(path);
    if (r.ok)
        showFromStart();
    return r;
}

TextFileResult TTextFileEditor::SaveTextFile(const QString &path)
{
    HourGlassCursor busy(screenCursor());
    return buffer()->SaveTextFile(path);
}

void TTextFileEditor::NewTextFile(const QString &path)
{
    buffer()->NewTextFile(path);
    showFromStart();
}

void TTextFileEditor::CopySelection()
{
    if (!buffer()->hasSelection())
        return;
    QString text, error;
    if (!buffer()->ClipboardText(&text, &error))
        throw TextEditError(error);
    QGuiApplication::clipboard()->setText(text);
}

void TTextFileEditor::CutSelection()
{
    if (!buffer()->hasSelection())
        return;
    // Copying comes first because it throws when the buffer refuses the clipboard text; the
    // deletion is then not reached and the selection stays in the text.
    CopySelection();
    if (!buffer()->deleteSelection())
        throw TextEditError(buffer()->lastError());
}

void TTextFileEditor::PasteText()
{
    const QString text = QGuiApplication::clipboard()->text();
    if (text.isEmpty())
        return;
    if (!buffer()->replaceSelection(text))
        throw TextEditError(buffer()->lastError());
}

bool TTextFileEditor::EditorCommand(int code)
{
    switch (code) {
    case ccDel:
        // Without a selection there is nothing to delete, yet the result is still true, because it
        // tells that the code was recognised.
        if (buffer()->hasSelection() && !buffer()->deleteSelection())
            throw TextEditError(buffer()->lastError());
        return true;
    case ccDown:
        moveCaretLines(1);
        return true;
    case ccUp:
        moveCaretLines(-1);
        return true;
    case ccScrollDown:
        scrollLines(1);
        return true;
    case ccScrollUp:
        scrollLines(-1);
        return true;
    default:
        return false;
    }
}

void TTextFileEditor::SetFirstVisibleLine(qint64 line)
{
    // The check uses the caller's count: with 10 lines, 10 is accepted and passed on as 9, while 0
    // and 11 throw.
    if (line < 1 || line > LineTotal())
        throw TextEditError(TextEditMessages::InvalidIndex);
    setFirstVisibleLine(line - 1);
}
