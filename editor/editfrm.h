#pragma once
// The editor window: ten tabs of plain text files, one editor control each, with a
// toolbar, the file, edit, search, quick and options menus, a tab set and a status line.
// Created once at start-up when the editor module is on; closing it only hides it.
//
// The window's code is split over several files: editfrm.cpp (window, tabs, files,
// hand-offs, wraps), editfrm_search.cpp (find, replace, go to), editfrm_text.cpp (text
// commands) and editfrm_print.cpp (printing and the filter dialogs).

#include <QMainWindow>
#include <QStringList>
#include <deque>
#include <functional>

#include "editor/editfiles.h"
#include "editor/edittabs.h"
#include "platform/services.h"
#include "platform/textedit/texteditor.h"
#include "ui_editfrm.h"

class QMenu;
class QListWidget;

class TEditfrm : public QMainWindow, private Ui::TEditfrm {
    Q_OBJECT
public:
    static constexpr int HelpTopic = 40;
    static constexpr int ModuleNumber = 3;
    static constexpr int LayoutMargin = 4;

    explicit TEditfrm(QWidget *parent = nullptr);
    ~TEditfrm() override;

    // ---- tabs -----------------------------------------------------------------------------
    // The editor of the current tab (tab 1's for an index outside the ten).
    TTextFileEditor *CurrentEditor() const;
    // The editor of tab n (1..10).
    TTextFileEditor *EditorOf(int n) const;
    // The current tab's number, 1..10.
    int CurrentTab() const { return CurrentEditor()->Tag(); }
    // Makes tab n current through the tab set, so that its change and click events run.
    void SelectTab(int n);
    bool IsUntitledTab() const;
    void UpdateTabCaption();
    void UpdateEditorState();
    bool EditorHasFreeTab();
    bool TryUntitledTab(int n);
    bool TryUnmodifiedTab(int n);
    bool PromptSaveCurrent();
    bool PromptSaveOnClose();
    void ShowEditorStatus(const QString &position);
    void LayoutEditorPage(QListWidget *list, TTextFileEditor *editor);
    void ResetWrapMode();
    // The tab set's captions, for callers that show or test them.
    QString TabSetCaption(int n) const;
    QString StatusPanel(int panel) const; // 2..8

    // Per tab, 1..10 (index 0 unused).
    QString TabFileNames[TabCount + 1];
    QString TabCaptions[TabCount + 1];
    int LastTab = -1;
    bool ShowOnStartupOn = false; // key ShowOnStartup of section Edit
    bool AutoIndentOn = false;    // key AutoIndent of section Edit
    QString WindowsDir;

    // ---- files ----------------------------------------------------------------------------
    void OpenInEditor(const QString &Name, const QString &PrevName, bool AddRecent,
                      bool ShowError);
    void OpenDroppedFile(const QString &name);
    // Files dropped on the window, in order; the drop handler calls it.
    void DropFiles(const QStringList &names);
    void InstallDefaultFilters();
    // The filter text for the open and save dialogs ("All Files|*.*" without filters);
    // sets FilterDefault back to 1 in memory when it names no filter.
    QString BuildFilterString();
    void OpenRecentFile(int n);
    void LoadRecentFiles();
    void SaveRecentFiles();
    void AddRecentFile(const QString &name);
    void LoadQuickFiles();
    // The path a quick item opens (Tags 1..20 user files, 21..24 system files).
    QString QuickFilePath(int tag) const;

    RecentFileList RecentFiles;
    QuickFileList QuickFiles;
    int QuickDeleteNumber = 0;
    int FilterDefault = 1;       // key FilterDefault of section Edit, 1-based
    bool InstalledEdit = false;  // the default filters were written once
    bool DropContinue = true;
    // The open and save dialogs: what they are asked to show. SaveDialog1 keeps the name
    // last chosen in it (Save As and Print To File share it).
    FileDialogRequest OpenDialog1;
    FileDialogRequest SaveDialog1;
    // Runs SaveDialog1 with the filters of BuildFilterString and FilterDefault; the chosen
    // name, or empty when cancelled. The dialog keeps the chosen name.
    QString ExecuteSaveDialog();

    // ---- the shell's three roads ------------------------------------------------------------
    // A second start's text: opens (or prints, for "/P") the file it names.
    void StarterMessage(const QString &text);
    // The first start's parameters; false when no tab was free.
    bool OpenCommandLine(const QStringList &parameters);
    // A file dropped on the bar (the first one).
    void OpenDroppedOnBar(const QString &name);
    // The exit's questions: closes the window with ProgramClosing set; false when cancelled.
    bool CloseForExit();

    // ---- running commands -------------------------------------------------------------------
    // Runs one command; an error of the editor control (or memory running out) is shown in
    // an error box and the program goes on. True when the command ran to its end.
    bool Guarded(const std::function<void()> &command);
    // Message boxes and modal windows of the editor: while one is open, files handed over
    // from outside wait and are opened when it ends.
    int MessageDlg(const QString &text, MsgType type, unsigned buttons);
    int ExecModal(QDialog *dialog);
    // Holds and releases hand-overs around other waits (a line-start search).
    void BeginWait();
    void EndWait();
    bool Waiting() const { return m_waitDepth > 0; }
    // Shows the window in front, as the bar's Edit button does.
    void ShowEditorWindow();

    // ---- menus and commands of the window ---------------------------------------------------
    void New1Click();
    void Open1Click();
    void Save1Click();
    void SaveRoot(bool shift);
    void SaveAs1Click();
    void Backup1Click();
    void sbUpdateClick();
    void Close1Click();
    void RecentXClick(int tag);
    void File1Click();
    void QuickAdd1Click();
    void QuickDelete1Click();
    void Quick1Click();
    void RunExtraClick(int tag);
    void Help1Click();
    void ShowOnStartup1Click();
    void VTSetup1Click();
    void Last1Click();
    void Previous1Click();
    void Next1Click();
    void Edit1Click();
    void Options1Click();
    void Wordwrap1Click();
    void ColumnWrap1Click();
    int PaperWrapColumn() const;
    void FormResize();

    // Find, replace and go to
    void Find1Click(bool shift = false);
    void FindNext1Click();
    void Replace1Click();
    void GoTo1Click();
    void GoToNext1Click();
    void sbFindMouseDown(Qt::MouseButton button);
    void Search1Click();
    void LineStartSearch(qint64 fromLine, int length, const QString &text);
    QString LineStartText;
    bool LineSearchActive = false;
    bool LineSearchAborted = false;
    // Items' states at creation, before any command of this block is offered.
    void InitSearchItems();
    // The exit's last step: the find and replace dialogs close (and keep their histories).
    void CloseSearchDialogs();
    // end of find, replace and go to

    // Text commands
    void Undo1Click();
    void Redo1Click();
    void CutClick();
    void CopyClick();
    void PasteClick();
    void Delete1Click();
    void Sort1Click();
    void SelectAll1Click();
    void Date1Click();
    void DateTime1Click();
    void moveup1Click();
    void movedown1Click();
    void prevpara1Click();
    void nextpara1Click();
    void SetMarkerClick(int tag);
    void GotoMarkerClick(int tag);
    void AutoIndent1Click();
    void SetFont();
    void PopupMenu1Popup();
    bool HasSelection() const;
    // The enabled states of the Edit menu's items (Edit1Click adds the check marks).
    void EditMenuStates();
    void InitTextItems();
    // Whether the clipboard offers text. Asked of the clipboard only when it says it
    // changed, never at each state refresh (that would copy another program's text each
    // time on X11).
    bool ClipboardHasText();
    bool m_clipboardWatched = false;
    bool m_clipboardHasText = false;
    // end of text commands

    // Printing and file filters
    void sbPrintClick(bool shift = false);
    void Print1Click();
    void PrintSetup1Click();
    void PrintLinesToFile();
    void FileFilters1Click();
    void InitPrintItems();
    // A second start's "/P" prints only when printing is offered; else it beeps.
    bool CanPrint() const;
    // end of printing and file filters

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void FormCreate();
    void FormShow();
    bool FormCloseQuery();
    void FormClose();
    bool FormKeyDown(QKeyEvent *event);
    void TabSet1Click();
    void TabSet1Change(int leaving);
    void TabSet1MouseDown(QMouseEvent *event);
    void MemoShowStatus(qint64 line, int column);
    void wireCommands();
    void runQueued();
    void queueOrRun(std::function<void()> job);

    QMenu *PopupMenu1 = nullptr;
    QMenu *PopupMenu2 = nullptr;
    QMenu *PopupMenu3 = nullptr;
    TTextFileEditor *m_memos[TabCount + 1] = {};
    QListWidget *m_lists[TabCount + 1] = {};
    QAction *m_sysQuick[4] = {};
    QAction *m_runQuick[QuickFileList::MaxCount] = {};
    QAction *m_recent[RecentFileList::Count] = {};
    QAction *QuickSep1 = nullptr;
    int m_currentIndex = 0;       // the tab set's index as the window last made it
    bool m_switching = false;     // the tab set's own signals are the window's doing
    int m_waitDepth = 0;
    int m_commandDepth = 0;
    bool m_runningQueue = false;
    std::deque<std::function<void()>> m_queued;
    QString m_panel8;
};
