#pragma once
// The text of one editor tab, without any widget: paragraphs kept in one gap buffer of
// UTF-16 units, the displayed lines for a wrap column, caret and selection, undo and redo,
// markers 0..9, search and replace, and loading and saving files. The view paints it and
// turns keys and mouse into the calls below.
//
// Two sets of calls:
//  - offsets (qint64, 0-based, in UTF-16 units; paragraphs are joined by one '\n') and
//    0-based lines and paragraphs, for the view; they never throw and clamp what is out
//    of range;
//  - the editor window's operations, with 1-based lines, columns and paragraphs
//    (`LineTotal` ... `InsertAtCaret`); those that get a bad index throw TextEditError.
//
// Columns of a line (0-based calls) are display columns: a tab runs to the next multiple
// of TabWidth, an East Asian wide or fullwidth character takes two columns, a combining
// mark none, every other character one (a surrogate pair is one character). Tab stops
// count from the start of each displayed line. The 1-based operations count columns as
// characters of the tab-expanded line instead: a tab its blanks, every other UTF-16 unit
// one. With wrap on, a paragraph is broken after the last blank (space or tab)
// that still fits the wrap column (that blank may stand one column past it); a word longer
// than the column is broken at the column. Every character belongs to exactly one
// displayed line; an offset at a break belongs to the following line.

#include <QObject>
#include <QString>
#include <QStringView>

#include <memory>

// What the 1-based operations throw: a message for the user.
class TextEditError {
public:
    explicit TextEditError(QString message) : m_message(std::move(message)) {}
    const QString &message() const { return m_message; }

private:
    QString m_message;
};

// The control's own messages.
namespace TextEditMessages {
inline const QString InvalidIndex = QStringLiteral("Invalid line or paragraph index");
inline const QString InvalidLineOrColumn = QStringLiteral("Invalid line or column");
inline const QString ClipboardTooLarge =
    QStringLiteral("Region is too large to copy to clipboard (> 64K)");
} // namespace TextEditMessages

// The outcome of a file operation; error is a sentence naming the file and the reason.
struct TextFileResult {
    bool ok = false;
    QString error;
    QString warning; // set when the save succeeded but something secondary failed (the backup)
};

class TextBuffer : public QObject {
    Q_OBJECT
public:
    // `SearchOptions` bits.
    enum SearchOption : int {
        soBackward = 0x02,     // toward the start of the text
        soMatchCase = 0x04,    // else compared upper-cased, unit by unit
        soEntireText = 0x08,   // start at the beginning (forward) or the end (backward)
        soReplace = 0x10,      // replace the selection when it is a match, then find the next
        soReplaceAll = 0x20,   // replace every match from there on in the search direction
        soWholeWords = 0x40,   // neither preceded nor followed by a word character
        soSelectedOnly = 0x80, // only inside the selection
    };
    // How an edit joins the undo log: Typing merges a run of typed characters (or of
    // Backspace / Del presses) into one step; Other is always a step of its own.
    enum class EditKind { Other, Typing };
    enum class Encoding { Utf8, Latin1 };
    enum class LineBreak { Lf, CrLf };

    static constexpr int TabWidth = 8;
    static constexpr int MaxLineTextLength = 255;   // `LineText` returns at most this much
    static constexpr qint64 MaxClipboardBytes = 65520;
    static constexpr int DefaultUndoBufferSize = 65535;

    explicit TextBuffer(QObject *parent = nullptr);
    ~TextBuffer() override;

    // ---- whole text -------------------------------------------------------------------
    QString text() const;                 // paragraphs joined by '\n'
    void setText(const QString &text);    // replaces all; clears undo; not modified; caret at 0
    qint64 length() const;                // units, '\n' between paragraphs included
    QChar charAt(qint64 offset) const;    // '\0' outside the text
    QString textRange(qint64 from, qint64 to) const;

    // ---- paragraphs (0-based) ---------------------------------------------------------
    qint64 paragraphCount() const;        // at least 1
    qint64 paragraphAt(qint64 offset) const;
    qint64 paragraphStart(qint64 paragraph) const;
    qint64 paragraphLength(qint64 paragraph) const; // without its '\n'
    QString paragraphText(qint64 paragraph) const;

    // ---- wrapping and displayed lines (0-based) ----------------------------------------
    // Off: each paragraph is one line. Changing either re-wraps the whole text (signal
    // layoutReset); edits re-wrap only the paragraphs they touch, and inside one long
    // paragraph only the lines they change.
    void setWordWrap(bool on);
    bool wordWrap() const;
    void setWrapColumn(int column);       // values below 1 are ignored
    int wrapColumn() const;               // 79 by default

    qint64 lineCount() const;             // at least 1
    qint64 lineAt(qint64 offset) const;
    qint64 lineStart(qint64 line) const;
    qint64 lineEnd(qint64 line) const;    // offset after its last character (before '\n')
    qint64 firstLineOfParagraph(qint64 paragraph) const;
    qint64 paragraphOfLine(qint64 line) const;
    QString lineRawText(qint64 line) const;      // as stored, tabs not expanded
    QString lineDisplayText(qint64 line) const;  // tabs expanded, uncut
    int lineDisplayWidth(qint64 line) const;
    // Widest displayed line in columns (for the horizontal scroll bar).
    qint64 maxLineWidth() const;
    // Display column (0-based) of an offset within its line, and back. offsetAtColumn
    // clamps to the line; a column inside a tab's blanks gives the tab's offset.
    int columnOf(qint64 offset) const;
    qint64 offsetAt(qint64 line, int column) const;
    static QString expandTabs(QStringView text);
    static int displayWidth(QStringView text);
    // Display columns of one character (not a tab): 0, 1 or 2.
    static int codePointColumns(char32_t cp);
    // Display columns the unit at offset takes when it stands at column (a tab runs to the
    // next stop; the second unit of a pair takes none); 0 outside the text.
    int unitColumns(qint64 offset, int column) const;

    // ---- caret and selection ----------------------------------------------------------
    qint64 caret() const;
    qint64 anchor() const;                // == caret() when nothing is selected
    bool hasSelection() const;
    qint64 selectionStart() const;
    qint64 selectionEnd() const;
    QString selectedText() const;
    void setCaret(qint64 offset, bool keepAnchor = false); // clamps; keepAnchor extends
    void setSelection(qint64 anchor, qint64 caret);
    // Word movement and the definition of a word for whole-word search: letters, digits
    // and '_'.
    static bool isWordChar(QChar c);
    qint64 previousWordStart(qint64 offset) const;
    qint64 nextWordStart(qint64 offset) const;

    // ---- editing ----------------------------------------------------------------------
    // CR LF, CR and LF in inserted text all become paragraph breaks. The caret, the
    // anchor and the markers follow as if [from, to) were removed and the text then
    // inserted at from: a position inside a removed range goes to its start, and a
    // position at or after an insertion point moves behind the inserted text. So after a
    // replacement every position from `from` to `to` stands behind the new text (typing
    // over characters leaves the caret behind what was typed).
    // False, with the reason in lastError(), when the edit was refused (a paragraph or the
    // memory would overflow); the text is then unchanged.
    bool insertText(qint64 offset, const QString &text, EditKind kind = EditKind::Other);
    bool removeText(qint64 from, qint64 to, EditKind kind = EditKind::Other);
    bool replaceRange(qint64 from, qint64 to, const QString &text, EditKind kind = EditKind::Other);
    // Replaces the selection (or inserts at the caret); the caret ends behind the text.
    bool replaceSelection(const QString &text, EditKind kind = EditKind::Other);
    bool deleteSelection();               // `ccDel`
    QString lastError() const;
    // The next Typing edit starts a new undo step (the view calls this on caret moves).
    void breakUndoMerge();

    // ---- undo -------------------------------------------------------------------------
    // The log keeps at least UndoBufferSize bytes of changes and never more than the
    // largest of UndoBufferSize, 64 MiB and two copies of the text at its longest since it
    // was loaded (so that deleting all of it can be undone); older steps are dropped first.
    // A single step larger than that bound cannot be undone: the log is emptied.
    void setUndoBufferSize(int bytes);
    int undoBufferSize() const;
    bool canUndo() const;
    bool canRedo() const;
    bool undo();                          // false when there was nothing to undo
    bool redo();
    void clearUndo();

    // ---- state ------------------------------------------------------------------------
    // Modified means: differs from the state last loaded, saved, emptied or marked saved
    // (an undo back to that state counts as not modified).
    bool isModified() const;
    void setModified(bool modified);
    // Bytes the text takes in its file: its encoding (UTF-8, or Latin-1 while every
    // character fits) and its line breaks.
    qint64 textSize() const;

    // ---- markers 0..9 -----------------------------------------------------------------
    void setMarker(int n, qint64 offset);
    qint64 markerOffset(int n) const;     // -1 when unset or n outside 0..9

    // ---- search -----------------------------------------------------------------------
    struct Match {
        qint64 start = -1;
        qint64 end = -1;
        bool found() const { return start >= 0; }
    };
    // The next match of what by the option bits (the replace bits are ignored), from the
    // caret (or as soEntireText / soSelectedOnly say). Does not move the caret.
    Match find(const QString &what, int options) const;
    // Match inside [from, to): forward the first starting at or after from, backward the
    // last ending at or before to.
    Match findIn(const QString &what, int options, qint64 from, qint64 to) const;
    // Whether [start, end) is a match of what under these options.
    bool isMatchAt(const QString &what, int options, qint64 start, qint64 end) const;

    // ---- files ------------------------------------------------------------------------
    QString fileName() const;
    void setFileName(const QString &name);
    Encoding encoding() const;
    LineBreak lineBreak() const;          // a new text gets LF
    bool endsWithLineBreak() const;       // the last paragraph is empty (and not the only one)
    bool makeBackup() const;
    void setMakeBackup(bool on);
    QString backupExt() const;            // "BAK"
    void setBackupExt(const QString &ext);
    // The backup's name: the file's name with its extension (after the last '.', not a
    // leading one) replaced by "." + ext.
    static QString backupFileName(const QString &path, const QString &ext);

    // ---- the editor window's operations (1-based; errors throw TextEditError) ------------
    // Load: UTF-8 when the bytes are valid UTF-8, else Latin-1; line breaks CR LF when
    // every break is CR LF, else LF (a CR before LF then stays in the text). A failure
    // leaves the text as it was and returns the reason.
    TextFileResult LoadTextFile(const QString &path);
    // Save: the text in its encoding and line breaks, written atomically; with MakeBackup
    // the old file becomes the backup only once the new text is safely written. A failure
    // leaves the old file and any old backup as they were.
    TextFileResult SaveTextFile(const QString &path);
    void NewTextFile(const QString &path); // empty text, caret at start, not modified
    bool IsModified() const { return isModified(); }
    void SetModified(bool modified) { setModified(modified); }
    qint64 TextSize() const { return textSize(); }

    qint64 LineTotal() const { return lineCount(); }
    qint64 ParagraphCount() const { return paragraphCount(); }
    QString LineText(qint64 line) const; // tabs expanded, cut to 255 characters
    int LineLength(qint64 line) const;   // display width of the whole line
    qint64 CaretLine() const;
    int CaretColumn() const;
    void SetCaret(qint64 line, int column); // a column past the end goes to the line's end
    // Line and display column -> paragraph and character column (1-based), and back.
    qint64 LineToParagraph(qint64 line, int *column = nullptr) const;
    qint64 ParagraphToLine(qint64 paragraph, int *column = nullptr) const;
    // False without a selection (the bounds then give the caret). length: the selected
    // text's size with each paragraph break counted as two characters.
    bool SelectionBounds(qint64 *startLine, int *startColumn, qint64 *endLine, int *endColumn,
                         qint64 *length = nullptr) const;
    void SetSelectionBounds(qint64 startLine, int startColumn, qint64 endLine, int endColumn);
    void SelectAllText();                 // line 1, column 1 to the end; caret at the end
    void InsertAtCaret(const QString &text); // throws when the edit is refused
    bool UndoEdit() { return undo(); }
    bool RedoEdit() { return redo(); }
    bool CanUndoEdit() const { return canUndo(); }
    bool CanRedoEdit() const { return canRedo(); }
    void SetTextMarker(int n);            // at the caret
    bool GotoTextMarker(int n);           // false (nothing happens) when unset
    // Finds the next match and selects it (caret at its end going forward, at its start
    // going backward).
    bool SearchText(const QString &what, int options);
    // -1 when it neither replaced nor found; otherwise the number of replacements (0 when
    // it only found and selected a match). Replace-all is one undo step.
    qint64 ReplaceText(const QString &what, const QString &replacement, int options);
    // The selection as clipboard text (CR LF between lines); false with
    // TextEditMessages::ClipboardTooLarge in *error when it is over 65520 bytes.
    bool ClipboardText(QString *text, QString *error) const;

signals:
    // Displayed lines [firstLine, firstLine + removedLines) became
    // [firstLine, firstLine + insertedLines).
    void linesChanged(qint64 firstLine, qint64 removedLines, qint64 insertedLines);
    // Everything may have changed (load, new text, re-wrap, replace-all, multi-part undo).
    void layoutReset();
    void caretMoved();                    // caret or anchor moved
    void modifiedChanged(bool modified);
    void undoStateChanged();

public:
    struct Impl; // the inside, declared here only so that its helpers can name it

private:
    std::unique_ptr<Impl> d;
};
