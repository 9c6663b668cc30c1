#pragma once
// The text-file editor control of one editor tab: a TextView that owns its TextBuffer and
// offers the editor window the settings and operations it uses, by their names.
//
// Lines, columns and paragraphs count from 1. Operations that get a bad index, and the
// clipboard commands when the buffer or the clipboard refuses, throw TextEditError with
// the control's own message (TextEditMessages); the window catches it and shows it.
// File operations report through TextFileResult instead.
//
// Signals (from TextView): showStatus(line, column) on every caret move, edit and
// insert-mode change; keyDown / keyUp / keyPress / mouseDown / mouseUp as the user works.

#include "platform/textedit/textview.h"

class TTextFileEditor : public TextView {
    Q_OBJECT
public:
    // Codes for EditorCommand.
    enum EditorCommandCode : int {
        ccDel = 10,        // delete the selection
        ccDown = 15,       // caret one line down
        ccScrollDown = 56, // text one line up, the caret stays where it is
        ccScrollUp = 57,   // text one line down, the caret stays where it is
        ccUp = 73,         // caret one line up
    };

    explicit TTextFileEditor(QWidget *parent = nullptr);

    // ---- settings ---------------------------------------------------------------------
    QString BackupExt() const { return buffer()->backupExt(); }
    void SetBackupExt(const QString &ext) { buffer()->setBackupExt(ext); }
    bool MakeBackup() const { return buffer()->makeBackup(); }
    void SetMakeBackup(bool on) { buffer()->setMakeBackup(on); }
    QFont FixedFont() const { return fixedFont(); }
    // False, leaving the font as it was, for a font that is not fixed-pitch.
    [[nodiscard]] bool SetFixedFont(const QFont &font) { return setFixedFont(font); }
    int LeftMargin() const { return leftMargin(); }
    void SetLeftMargin(int pixels) { setLeftMargin(pixels); }
    int RightMargin() const { return rightMargin(); }
    void SetRightMargin(int pixels) { setRightMargin(pixels); }
    int UndoBufferSize() const { return buffer()->undoBufferSize(); }
    void SetUndoBufferSize(int bytes) { buffer()->setUndoBufferSize(bytes); }
    bool WordWrap() const { return wordWrap(); }
    void SetWordWrap(bool on) { setWordWrap(on); }
    bool WrapToWindow() const { return wrapToWindow(); }
    void SetWrapToWindow(bool on) { setWrapToWindow(on); }
    int WrapColumn() const { return wrapColumn(); }
    void SetWrapColumn(int column) { setWrapColumn(column); }
    bool AutoIndent() const { return autoIndent(); }
    void SetAutoIndent(bool on) { setAutoIndent(on); }
    bool InsertMode() const { return insertMode(); }
    void SetInsertMode(bool on) { setInsertMode(on); }
    QMenu *PopupMenu() const { return popupMenu(); }
    void SetPopupMenu(QMenu *menu) { setPopupMenu(menu); }
    int Tag() const { return m_tag; }
    void SetTag(int tag) { m_tag = tag; }
    QString FileName() const { return buffer()->fileName(); }

    // ---- files ------------------------------------------------------------------------
    // Both show the hourglass while they work and put the previous cursor back after.
    // A load that fails leaves the text as it was; a save that fails leaves the file
    // and its backup as they were. Success shows the text from its start.
    TextFileResult LoadTextFile(const QString &path);
    TextFileResult SaveTextFile(const QString &path);
    void NewTextFile(const QString &path);
    bool IsModified() const { return buffer()->isModified(); }
    void SetModified(bool modified) { buffer()->setModified(modified); }
    qint64 TextSize() const { return buffer()->textSize(); }

    // ---- clipboard, undo, markers, search -----------------------------------------------
    // Nothing happens without a selection. A selection over 65520 bytes throws
    // TextEditMessages::ClipboardTooLarge and is left as it is.
    void CutSelection();
    void CopySelection();
    // Inserts the clipboard's text at the caret (over the selection); nothing when the
    // clipboard holds no text.
    void PasteText();
    bool UndoEdit() { return buffer()->undo(); }
    bool RedoEdit() { return buffer()->redo(); }
    bool CanUndoEdit() const { return buffer()->canUndo(); }
    bool CanRedoEdit() const { return buffer()->canRedo(); }
    void SetTextMarker(int n) { buffer()->SetTextMarker(n); }
    bool GotoTextMarker(int n) { return buffer()->GotoTextMarker(n); }
    bool SearchText(const QString &what, int options) { return buffer()->SearchText(what, options); }
    qint64 ReplaceText(const QString &what, const QString &replacement, int options)
    {
        return buffer()->ReplaceText(what, replacement, options);
    }
    // Runs one of the codes above; false for any other code (nothing happens).
    bool EditorCommand(int code);

    // ---- caret, lines, selection ------------------------------------------------------
    qint64 CaretLine() const { return buffer()->CaretLine(); }
    int CaretColumn() const { return buffer()->CaretColumn(); }
    void SetCaret(qint64 line, int column) { buffer()->SetCaret(line, column); }
    qint64 FirstVisibleLine() const { return firstVisibleLine() + 1; }
    // Throws TextEditMessages::InvalidIndex for a line outside 1 to LineTotal; near the
    // end the top line stops where the last line reaches the bottom row.
    void SetFirstVisibleLine(qint64 line);
    int VisibleColumns() const { return visibleColumns(); }
    int VisibleRows() const { return visibleRows(); }
    qint64 LineTotal() const { return buffer()->LineTotal(); }
    qint64 ParagraphCount() const { return buffer()->ParagraphCount(); }
    QString LineText(qint64 line) const { return buffer()->LineText(line); }
    int LineLength(qint64 line) const { return buffer()->LineLength(line); }
    qint64 LineToParagraph(qint64 line, int *column = nullptr) const
    {
        return buffer()->LineToParagraph(line, column);
    }
    qint64 ParagraphToLine(qint64 paragraph, int *column = nullptr) const
    {
        return buffer()->ParagraphToLine(paragraph, column);
    }
    bool SelectionBounds(qint64 *startLine, int *startColumn, qint64 *endLine, int *endColumn,
                         qint64 *length = nullptr) const
    {
        return buffer()->SelectionBounds(startLine, startColumn, endLine, endColumn, length);
    }
    void SetSelectionBounds(qint64 startLine, int startColumn, qint64 endLine, int endColumn)
    {
        buffer()->SetSelectionBounds(startLine, startColumn, endLine, endColumn);
    }
    void SelectAllText() { buffer()->SelectAllText(); }
    void InsertAtCaret(const QString &text) { buffer()->InsertAtCaret(text); }

private:
    void showFromStart();

    int m_tag = 0;
};
