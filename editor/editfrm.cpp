/*
 * Runs the editor window: ten fixed tabs, one text control per tab, and a toolbar, menus and
 * status line that follow the current tab. Menu and button commands run through Guarded, which
 * turns text-control errors into a message; requests from outside that arrive during a command or
 * dialog wait in a queue. Opening a file takes two steps in order: EditorHasFreeTab makes a usable
 * tab current, then OpenInEditor fills it. The tabs share TabFileNames, TabCaptions and the
 * controls' modified flags, indexed from 1. The constructor builds the widgets and connections
 * before FormCreate reads the settings and prepares the tabs.
 */
#include "editor/editfrm.h"

#include "platform/deferredicon.h"
#include "platform/inifile.h"
#include "platform/paths.h"
#include "platform/screencursor.h"
#include "common/formpos.h"
#include "common/globals.h"
#include "common/modulefonts.h"
#include "common/utils.h"

#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QTimer>
#include <QUrl>

#include <new>

namespace {

const QString EditSection = QStringLiteral("Edit");
const QString SettingsSection = QStringLiteral("Settings");
const QString NoFreeTabMessage =
    QStringLiteral("No - new - or unmodified tabs left for additional file(s).");
const QString NoMemoryMessage = QStringLiteral("insufficient memory for requested operation");

bool shiftHeld()
{
    return QGuiApplication::keyboardModifiers() & Qt::ShiftModifier;
}

// A file name as a menu or tab caption shows it: "&" is a mnemonic there.
QString captionText(const QString &text)
{
    // "R&D.txt" becomes "R&&D.txt", which Qt paints as "R&D.txt". TabSetCaption undoes the
    // doubling when a caption is read back.
    QString t = text;
    return t.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

// A system file's menu caption: the path in lower case with the menu key before the first
// letter of its file name.
QString systemQuickCaption(const QString &path)
{
    // "/etc/.Profile" gives "/etc/.&profile": the last slash is at 4, the dot at 5 is skipped, and
    // the key lands on the "p" at 6. Without a slash lastIndexOf gives -1, so the search starts at
    // 0.
    const QString lower = LowerCaseAscii(path);
    const qsizetype slash = lower.lastIndexOf(QLatin1Char('/'));
    qsizetype key = slash + 1;
    while (key < lower.size() && !lower.at(key).isLetterOrNumber())
        ++key;
    // With no letter or digit in the file name there is nothing to carry a menu key, so the plain
    // caption is used.
    if (key >= lower.size())
        return captionText(lower);
    // The two halves are escaped separately so that the "&" put between them stays single and acts
    // as the mnemonic.
    return captionText(lower.left(key)) + QLatin1Char('&') + captionText(lower.mid(key));
}

// Works on the text of the path alone, so a name whose file does not exist yet still gets a full
// path; OpenInEditor needs that for new files.
QString fullPathOf(const QString &name)
{
    return QDir::cleanPath(QFileInfo(name).absoluteFilePath());
}

} // namespace

// The order matters: the widget arrays, popup menus and connections must stand before FormCreate,
// which walks through the tabs and refreshes menus, buttons and the status line.
TEditfrm::TEditfrm(QWidget *parent)
    : QMainWindow(parent)
{
    setupUi(this);
    // The glyphs are read when first painted, so a hidden window reads none.
    sbNew->setIcon(DeferredIcon(QStringLiteral(":/glyphs/edit-new.svg")));
    sbOpen->setIcon(DeferredIcon(QStringLiteral(":/glyphs/edit-open.svg")));
    sbSave->setIcon(DeferredIcon(QStringLiteral(":/glyphs/edit-save.svg")));
    sbPrint->setIcon(DeferredIcon(QStringLiteral(":/glyphs/edit-print.svg")));
    sbCut->setIcon(DeferredIcon(QStringLiteral(":/glyphs/edit-cut.svg")));
    sbCopy->setIcon(DeferredIcon(QStringLiteral(":/glyphs/edit-copy.svg")));
    sbPaste->setIcon(DeferredIcon(QStringLiteral(":/glyphs/edit-paste.svg")));
    sbFind->setIcon(DeferredIcon(QStringLiteral(":/glyphs/edit-find.svg")));
    sbWrap->setIcon(DeferredIcon(QStringLiteral(":/glyphs/edit-wrap.svg")));
    sbEWrap->setIcon(DeferredIcon(QStringLiteral(":/glyphs/edit-ewrap.svg")));
    sbClose->setIcon(DeferredIcon(QStringLiteral(":/glyphs/edit-close.svg")));
    SetModuleWindowFlags(this);
    // Both global pointers name this window until the destructor clears them.
    Editfrm = this;
    ModuleWindows[modEdit] = this;

    TTextFileEditor *memos[] = {Memo1, Memo2, Memo3, Memo4, Memo5,
                                Memo6, Memo7, Memo8, Memo9, Memo10};
    QListWidget *lists[] = {ListBox1, ListBox2, ListBox3, ListBox4, ListBox5,
                            ListBox6, ListBox7, ListBox8, ListBox9, ListBox10};
    // The source arrays count from 0 but tabs are numbered from 1, so index 0 of m_memos and
    // m_lists stays unused and m_memos[n] belongs to tab n.
    for (int n = 1; n <= TabCount; ++n) {
        m_memos[n] = memos[n - 1];
        m_lists[n] = lists[n - 1];
    }
    m_sysQuick[0] = Sys1;
    m_sysQuick[1] = Sys2;
    m_sysQuick[2] = Sys3;
    m_sysQuick[3] = Sys4;
    QAction *runs[] = {Run1,  Run2,  Run3,  Run4,  Run5,  Run6,  Run7,  Run8,  Run9,  Run10,
                       Run11, Run12, Run13, Run14, Run15, Run16, Run17, Run18, Run19, Run20};
    for (int i = 0; i < QuickFileList::MaxCount; ++i)
        m_runQuick[i] = runs[i];
    QAction *recent[] = {Recent1, Recent2, Recent3, Recent4, Recent5,
                         Recent6, Recent7, Recent8, Recent9, Recent10};
    for (int i = 0; i < RecentFileList::Count; ++i)
        m_recent[i] = recent[i];
    // Separates the system files from the user's quick files; Quick1Click hides it when the user
    // has none.
    QuickSep1 = Quick1->insertSeparator(Run1);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    PopupMenu1->addActions({Undo3, Redo3});
    PopupMenu1->addSeparator();
    PopupMenu1->addActions({Cut3, Copy3, Paste3, Delete3});
    PopupMenu1->addSeparator();
    PopupMenu1->addAction(Close3);
    PopupMenu2 = new QMenu(this);
    PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
    PopupMenu2->addAction(New2);
    PopupMenu2->addSeparator();
    PopupMenu2->addAction(Close4);
    PopupMenu3 = new QMenu(this);
    PopupMenu3->setObjectName(QStringLiteral("PopupMenu3"));
    PopupMenu3->addAction(Close5);

    // The hidden items carry their shortcuts from the window itself.
    addActions({Undo21, redo2, Cut2, Copy2, Paste2, wordwrap2, moveup1, movedown1, prevpara1,
                nextpara1, repl1, previous2, next3, ai1});

    for (int n = 1; n <= TabCount; ++n) {
        TTextFileEditor *m = m_memos[n];
        m->SetTag(n);
        m->SetBackupExt(QStringLiteral("BAK"));
        m->SetMakeBackup(false);
        m->SetLeftMargin(12);
        m->SetRightMargin(8);
        m->SetUndoBufferSize(65535);
        // Every tab starts unwrapped with wrapping set to the window. ResetWrapMode brings a tab
        // back to this same state before another file goes into it.
        m->SetWordWrap(false);
        m->SetWrapToWindow(true);
        m->SetWrapColumn(79);
        m->SetPopupMenu(PopupMenu1);
        m->setCursor(Qt::IBeamCursor);
        // The text control has the focus while the user types, so its key events must pass
        // eventFilter for a key to be able to stop a line-start search.
        m->installEventFilter(this);
        // A control in a background tab may also report its caret; its position must not overwrite
        // the status line of the tab on show.
        connect(m, &TextView::showStatus, this, [this, m](qint64 line, int column) {
            if (m == CurrentEditor())
                MemoShowStatus(line, column);
        });
        // Keys and mouse clicks can change the selection, the caret or the modified state, so the
        // buttons and status line are refreshed after each of these signals.
        connect(m, &TextView::keyUp, this, [this] { UpdateEditorState(); });
        connect(m, &TextView::keyDown, this, [this] { UpdateEditorState(); });
        connect(m, &TextView::keyPress, this, [this] { UpdateEditorState(); });
        connect(m, &TextView::mouseDown, this, [this] { UpdateEditorState(); });
        connect(m, &TextView::mouseUp, this, [this] { UpdateEditorState(); });
        Notebook1->widget(n - 1)->installEventFilter(this);
    }
    TabSet1->setDrawBase(false);
    TabSet1->setExpanding(false);
    TabSet1->setUsesScrollButtons(true);
    TabSet1->setFocusPolicy(Qt::NoFocus);
    TabSet1->installEventFilter(this);
    // The layout is done by hand in FormResize, which eventFilter calls when this widget is
    // resized.
    ClientArea->installEventFilter(this);
    installEventFilter(this);

    wireCommands();
    InitSearchItems();
    InitTextItems();
    InitPrintItems();

    // These hooks capture this window, so the destructor has to empty them before the object is
    // gone.
    Hooks.starterMessage = [this](QString &text) { StarterMessage(text); };
    Hooks.openCommandLine = [this](const QStringList &parameters) {
        return OpenCommandLine(parameters);
    };
    Hooks.openDroppedOnBar = [this](const QString &name) { OpenDroppedOnBar(name); };
    Hooks.closeEditor = [this] { return CloseForExit(); };

    FormCreate();
}

TEditfrm::~TEditfrm()
{
    // The font target set in FormCreate is a lambda holding this window; it is withdrawn so that a
    // later font change cannot call into a destroyed object.
    SetModuleFontTarget(ModuleNumber, nullptr);
    Hooks.starterMessage = nullptr;
    Hooks.openCommandLine = nullptr;
    Hooks.openDroppedOnBar = nullptr;
    Hooks.closeEditor = nullptr;
    EditorReady = false;
    // Cleared only while it still points here, so that another editor window that has taken the
    // place keeps its pointer.
    if (Editfrm == this)
        Editfrm = nullptr;
    if (ModuleWindows[modEdit] == this)
        ModuleWindows[modEdit] = nullptr;
}

void TEditfrm::wireCommands()
{
    // Every command runs under the guard, so that the control's errors never reach Qt.
    auto on = [this](QAction *action, auto method) {
        // The connected methods take no arguments, so the checked state that QAction::triggered
        // sends is dropped here. Commands that need a tag or the Shift state are connected
        // separately below.
        connect(action, &QAction::triggered, this, [this, method] { Guarded([&] { (this->*method)(); }); });
    };
    auto onButton = [this](QToolButton *button, auto method) {
        connect(button, &QToolButton::clicked, this, [this, method] { Guarded([&] { (this->*method)(); }); });
    };

    on(New1, &TEditfrm::New1Click);
    on(New2, &TEditfrm::New1Click);
    onButton(sbNew, &TEditfrm::New1Click);
    on(Open1, &TEditfrm::Open1Click);
    onButton(sbOpen, &TEditfrm::Open1Click);
    on(Save1, &TEditfrm::Save1Click);
    connect(sbSave, &QToolButton::clicked, this, [this] {
        // Shift is read at the click itself, before the command can open a dialog during which the
        // key may be released.
        const bool shift = shiftHeld();
        Guarded([&] { SaveRoot(shift); });
    });
    on(SaveAs1, &TEditfrm::SaveAs1Click);
    on(Backup1, &TEditfrm::Backup1Click);
    on(Update1, &TEditfrm::sbUpdateClick);
    for (QAction *a : {Close1, Close3, Close4, Close5})
        on(a, &TEditfrm::Close1Click);
    onButton(sbClose, &TEditfrm::Close1Click);
    for (int i = 0; i < RecentFileList::Count; ++i) {
        // The tag counts from 1, as RecentFileList::entry expects, and is captured by value
        // because the loop variable is gone when the action fires.
        const int tag = i + 1;
        connect(m_recent[i], &QAction::triggered, this,
                [this, tag] { Guarded([&] { RecentXClick(tag); }); });
    }
    for (int i = 0; i < 4; ++i) {
        // The tags 21 to 24 stand apart from the user files' 1 to 20, so RunExtraClick can serve
        // both groups and QuickFilePath can tell them apart.
        const int tag = 21 + i;
        connect(m_sysQuick[i], &QAction::triggered, this,
                [this, tag] { Guarded([&] { RunExtraClick(tag); }); });
    }
    for (int i = 0; i < QuickFileList::MaxCount; ++i) {
        const int tag = i + 1;
        connect(m_runQuick[i], &QAction::triggered, this,
                [this, tag] { Guarded([&] { RunExtraClick(tag); }); });
    }
    on(QuickAdd1, &TEditfrm::QuickAdd1Click);
    on(QuickDelete1, &TEditfrm::QuickDelete1Click);
    on(Help1, &TEditfrm::Help1Click);
    on(ShowOnStartup1, &TEditfrm::ShowOnStartup1Click);
    on(VTSetup1, &TEditfrm::VTSetup1Click);
    on(Last1, &TEditfrm::Last1Click);
    on(Previous1, &TEditfrm::Previous1Click);
    on(previous2, &TEditfrm::Previous1Click);
    on(Next1, &TEditfrm::Next1Click);
    on(next3, &TEditfrm::Next1Click);
    on(Wordwrap1, &TEditfrm::Wordwrap1Click);
    on(wordwrap2, &TEditfrm::Wordwrap1Click);
    onButton(sbWrap, &TEditfrm::Wordwrap1Click);
    on(ColumnWrap1, &TEditfrm::ColumnWrap1Click);
    onButton(sbEWrap, &TEditfrm::ColumnWrap1Click);

    // Find, replace and go to.
    connect(Find1, &QAction::triggered, this, [this] { Guarded([&] { Find1Click(false); }); });
    connect(sbFind, &QToolButton::clicked, this, [this] {
        const bool shift = shiftHeld();
        Guarded([&] { Find1Click(shift); });
    });
    on(FindNext1, &TEditfrm::FindNext1Click);
    on(Replace1, &TEditfrm::Replace1Click);
    on(repl1, &TEditfrm::Replace1Click);
    on(GoTo1, &TEditfrm::GoTo1Click);
    on(GoToNext1, &TEditfrm::GoToNext1Click);
    // A QToolButton's clicked signal comes from the left button; the right button press is picked
    // out in eventFilter.
    sbFind->installEventFilter(this);

    // Text commands.
    for (QAction *a : {Undo1, Undo21, Undo3})
        on(a, &TEditfrm::Undo1Click);
    for (QAction *a : {Redo1, redo2, Redo3})
        on(a, &TEditfrm::Redo1Click);
    for (QAction *a : {Cut1, Cut2, Cut3})
        on(a, &TEditfrm::CutClick);
    onButton(sbCut, &TEditfrm::CutClick);
    for (QAction *a : {Copy1, Copy2, Copy3})
        on(a, &TEditfrm::CopyClick);
    onButton(sbCopy, &TEditfrm::CopyClick);
    for (QAction *a : {Paste1, Paste2, Paste3})
        on(a, &TEditfrm::PasteClick);
    onButton(sbPaste, &TEditfrm::PasteClick);
    on(Delete1, &TEditfrm::Delete1Click);
    on(Delete3, &TEditfrm::Delete1Click);
    on(Sort1, &TEditfrm::Sort1Click);
    on(SelectAll1, &TEditfrm::SelectAll1Click);
    on(Date1, &TEditfrm::Date1Click);
    on(DateTime1, &TEditfrm::DateTime1Click);
    on(moveup1, &TEditfrm::moveup1Click);
    on(movedown1, &TEditfrm::movedown1Click);
    on(prevpara1, &TEditfrm::prevpara1Click);
    on(nextpara1, &TEditfrm::nextpara1Click);
    on(AutoIndent1, &TEditfrm::AutoIndent1Click);
    on(ai1, &TEditfrm::AutoIndent1Click);
    on(SetFont1, &TEditfrm::SetFont);
    QAction *setMarkers[] = {N11, N21, N31};
    QAction *gotoMarkers[] = {N12, N22, N32};
    for (int i = 0; i < 3; ++i) {
        const int tag = i + 1;
        connect(setMarkers[i], &QAction::triggered, this,
                [this, tag] { Guarded([&] { SetMarkerClick(tag); }); });
        connect(gotoMarkers[i], &QAction::triggered, this,
                [this, tag] { Guarded([&] { GotoMarkerClick(tag); }); });
    }

    // Printing and file filters.
    on(Print1, &TEditfrm::Print1Click);
    on(PrintSetup1, &TEditfrm::PrintSetup1Click);
    connect(sbPrint, &QToolButton::clicked, this, [this] {
        const bool shift = shiftHeld();
        Guarded([&] { sbPrintClick(shift); });
    });
    on(FileFilters1, &TEditfrm::FileFilters1Click);

    // Menus refresh their items as they open.
    connect(File1, &QMenu::aboutToShow, this, [this] { Guarded([&] { File1Click(); }); });
    connect(Edit1, &QMenu::aboutToShow, this, [this] { Guarded([&] { Edit1Click(); }); });
    connect(Search1, &QMenu::aboutToShow, this, [this] { Guarded([&] { Search1Click(); }); });
    connect(Quick1, &QMenu::aboutToShow, this, [this] { Guarded([&] { Quick1Click(); }); });
    connect(Options1, &QMenu::aboutToShow, this, [this] { Guarded([&] { Options1Click(); }); });
    connect(PopupMenu1, &QMenu::aboutToShow, this, [this] { Guarded([&] { PopupMenu1Popup(); }); });
    connect(PopupMenu2, &QMenu::aboutToShow, this, [this] { Guarded([&] { PopupMenu1Popup(); }); });

    // QTabBar sends this signal for changes made by code too. SelectTab sets m_switching around
    // its own change because it does the same steps itself; without the test they would run twice.
    connect(TabSet1, &QTabBar::currentChanged, this, [this](int index) {
        if (m_switching)
            return;
        // The user picked a tab: the bar has already moved.
        Guarded([&] {
            // m_currentIndex still holds the tab being left. Going from the first tab to the
            // third, it is 0, so tab 1 is recorded as the one left, and then it becomes 2.
            TabSet1Change(m_currentIndex + 1);
            m_currentIndex = index;
            TabSet1Click();
        });
    });
    connect(Panel1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { PopupMenu3->popup(Panel1->mapToGlobal(pos)); });
}

// ---- creation and the window's events ------------------------------------------------------

void TEditfrm::FormCreate()
{
    LineSearchActive = false;
    LineStartText.clear();
    Panel1->setVisible(true);

    // Without a settings file the values keep what they had before, and the later reads and writes
    // are skipped in the same way.
    if (SettingsFile) {
        InstalledEdit = SettingsFile->readBool(SettingsSection, QStringLiteral("InstalledEdit"), false);
        SaveAsDir = RemoveBackslash(SettingsFile->readString(EditSection, QStringLiteral("SaveAs"), {}));
        ShowOnStartupOn = SettingsFile->readBool(EditSection, QStringLiteral("ShowOnStartup"), false);
        AutoIndentOn = SettingsFile->readBool(EditSection, QStringLiteral("AutoIndent"), false);
    }
    RestoreFormPosition(this, EditSection, -1, -1, 460, 260);
    if (!InstalledEdit)
        InstallDefaultFilters();
    if (SettingsFile)
        FilterDefault = SettingsFile->readInteger(EditSection, QStringLiteral("FilterDefault"), 1);
    LoadQuickFiles();
    LoadRecentFiles();

    // Stops and reports false at the first control that refuses the font. The target is set before
    // LoadModuleFont is called, so that the stored font has somewhere to go.
    SetModuleFontTarget(ModuleNumber, [this](const QFont &font) {
        for (int n = 1; n <= TabCount; ++n)
            if (!m_memos[n]->SetFixedFont(font))
                return false;
        // The wrap columns depend on the font, through the visible columns or the point size, so a
        // new font needs a new layout.
        FormResize();
        return true;
    });
    LoadModuleFont(ModuleNumber);

    WindowsDir = windowsDirectory();

    for (int n = 1; n <= TabCount; ++n)
        TabSet1->addTab(Notebook1->widget(n - 1)->windowTitle());
    // The first tab added becomes current and fires currentChanged, so the index is taken again
    // here once the whole bar is filled.
    m_currentIndex = TabSet1->currentIndex();
    for (int n = 1; n <= TabCount; ++n) {
        // The names are set before SelectTab, because selecting a tab refreshes the status line,
        // which reads the current tab's name.
        TabFileNames[n] = UntitledTabName(n);
        TabCaptions[n] = UntitledTabName(n);
        SelectTab(n);
        CurrentEditor()->SetModified(false);
    }
    SelectTab(1);

    for (QToolButton *b : {sbNew, sbOpen, sbSave, sbPrint, sbCut, sbCopy, sbPaste, sbFind, sbWrap,
                           sbEWrap, sbClose})
        b->setCursor(handCursor());

    EditorCloseCancelled = false;
    Memo->move(-100, -100);
    // The walk through the tabs above recorded tabs as left. -1 wipes that, so Last1Click beeps
    // until a tab is really left.
    LastTab = -1;
    FormResize();
    UpdateEditorState();
    // Set when the tabs, lists and layout are complete, and before the window may be shown.
    EditorReady = true;
    if (ShowOnStartupOn)
        show();
}

void TEditfrm::FormShow()
{
    // Runs at each show by the program, not just the first. Dropping files is switched on here and
    // off again in FormClose.
    KeepFormOnScreen(this);
    UpdateEditorState();
    setAcceptDrops(true);
}

bool TEditfrm::FormCloseQuery()
{
    // An ordinary close of the window asks nothing; the question about changed texts belongs to
    // the end of the program.
    if (!ProgramClosing)
        return true;
    for (int n = 1; n <= TabCount; ++n) {
        if (!m_memos[n]->IsModified())
            continue;
        // PromptSaveOnClose and Save1Click work on the current tab, so the tab must be selected
        // first; it also shows the user which text the question is about.
        SelectTab(n);
        if (!PromptSaveOnClose())
            return false;
    }
    SelectTab(1);
    CloseSearchDialogs();
    return true;
}

void TEditfrm::FormClose()
{
    setAcceptDrops(false);
    SaveFormPosition(this, EditSection);
    SaveRecentFiles();
}

bool TEditfrm::CloseForExit()
{
    // Starts as false so that an error caught by Guarded counts as a refusal and stops the exit
    // instead of losing a text.
    bool ok = false;
    Guarded([&] { ok = FormCloseQuery(); });
    if (!ok)
        return false;
    // A hidden window has been through FormClose already or was not shown at all, so its position
    // is left alone and just the recent files are written.
    if (isVisible()) {
        FormClose();
        hide();
    } else {
        SaveRecentFiles();
    }
    return true;
}

void TEditfrm::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // Spontaneous show events come from the window system, for example when a minimized window is
    // restored, and need no new setup.
    if (!event->spontaneous())
        Guarded([&] { FormShow(); });
}

void TEditfrm::closeEvent(QCloseEvent *event)
{
    // As in CloseForExit, an error during the query leaves this false and the window open.
    bool ok = false;
    Guarded([&] { ok = FormCloseQuery(); });
    if (!ok) {
        event->ignore();
        return;
    }
    FormClose();
    event->accept();
}

bool TEditfrm::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    // The filter sits on the text controls, their pages, the tab bar, the client area, the Find
    // button and the window, so a key is seen whichever of these receives it. Returning true
    // swallows it.
    case QEvent::KeyPress:
        if (FormKeyDown(static_cast<QKeyEvent *>(event)))
            return true;
        break;
    case QEvent::Resize:
        if (watched == ClientArea)
            Guarded([&] { FormResize(); });
        break;
    case QEvent::MouseButtonPress:
        if (watched == TabSet1) {
            auto *m = static_cast<QMouseEvent *>(event);
            // The right button is handled here and kept from the tab bar. A left press goes on to
            // the bar, which switches the tab and reports it through currentChanged.
            if (m->button() == Qt::RightButton) {
                Guarded([&] { TabSet1MouseDown(m); });
                return true;
            }
        } else if (watched == sbFind) {
            auto *m = static_cast<QMouseEvent *>(event);
            if (m->button() == Qt::RightButton) {
                Guarded([&] { sbFindMouseDown(m->button()); });
                return true;
            }
        }
        break;
    default:
        break;
    }
    return QMainWindow::eventFilter(watched, event);
}

bool TEditfrm::FormKeyDown(QKeyEvent *)
{
    // A key pressed while a line-start search runs stops it and goes nowhere else.
    if (!LineSearchActive)
        return false;
    LineSearchAborted = true;
    LineSearchActive = false;
    return true;
}

void TEditfrm::dragEnterEvent(QDragEnterEvent *event)
{
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void TEditfrm::dropEvent(QDropEvent *event)
{
    QStringList names;
    // Links to remote places are passed over. If nothing local remains, the drop is not accepted.
    for (const QUrl &url : event->mimeData()->urls())
        if (url.isLocalFile() && !url.toLocalFile().isEmpty())
            names.append(url.toLocalFile());
    if (names.isEmpty())
        return;
    event->acceptProposedAction();
    // A drop can arrive while a dialog of this window runs its own event loop. The job then waits,
    // and it holds a copy of the names because the event is gone by that time.
    queueOrRun([this, names] { DropFiles(names); });
}

// ---- tabs ------------------------------------------------------------------------------------

TTextFileEditor *TEditfrm::CurrentEditor() const
{
    // Never returns null once the arrays are filled: while the bar has no tabs yet, as when
    // FormCreate loads the font, the index is -1 and tab 1's control stands in.
    const int index = TabSet1->currentIndex();
    if (index < 0 || index >= TabCount)
        return m_memos[1];
    return m_memos[index + 1];
}

TTextFileEditor *TEditfrm::EditorOf(int n) const
{
    return (n >= 1 && n <= TabCount) ? m_memos[n] : m_memos[1];
}

void TEditfrm::SelectTab(int n)
{
    // A number out of range or the current tab itself changes nothing, and LastTab keeps its value
    // as well.
    const int index = n - 1;
    if (index < 0 || index >= TabSet1->count() || index == TabSet1->currentIndex())
        return;
    // The tab being left must be recorded while the bar still points to it.
    TabSet1Change(CurrentTab());
    // Keeps the currentChanged handler quiet, since the steps it would take follow here.
    m_switching = true;
    TabSet1->setCurrentIndex(index);
    m_switching = false;
    m_currentIndex = index;
    TabSet1Click();
}

void TEditfrm::TabSet1Change(int leaving)
{
    LastTab = leaving;
}

void TEditfrm::TabSet1Click()
{
    // The bar and the pages are separate widgets, so the page has to be moved along with the bar.
    Notebook1->setCurrentIndex(TabSet1->currentIndex());
    if (isVisible())
        CurrentEditor()->setFocus();
    UpdateEditorState();
}

void TEditfrm::TabSet1MouseDown(QMouseEvent *event)
{
    const QPoint global = TabSet1->mapToGlobal(event->position().toPoint());
    const int index = TabSet1->tabAt(event->position().toPoint());
    if (index >= 0) {
        SelectTab(index + 1);
        // SelectTab returns at once when the clicked tab is already current, so the page, focus
        // and button states are brought up to date here for that case too.
        Notebook1->setCurrentIndex(index);
        if (isVisible())
            CurrentEditor()->setFocus();
        UpdateEditorState();
        PopupMenu2->popup(global);
    } else {
        PopupMenu3->popup(global);
    }
}

QString TEditfrm::TabSetCaption(int n) const
{
    QString text = TabSet1->tabText(n - 1);
    return text.replace(QStringLiteral("&&"), QStringLiteral("&"));
}

bool TEditfrm::IsUntitledTab() const
{
    return IsUntitledName(TabFileNames[CurrentTab()]);
}

void TEditfrm::UpdateTabCaption()
{
    // Must follow each change of the current tab's name. The bar gets the text with "&" doubled;
    // TabCaptions keeps its own form, which the Save As title uses.
    const int n = CurrentTab();
    const QString caption = TabCaptionOf(TabFileNames[n]);
    TabSet1->setTabText(n - 1, captionText(caption));
    TabCaptions[n] = StoredTabCaption(caption);
}

void TEditfrm::UpdateEditorState()
{
    TTextFileEditor *ed = CurrentEditor();
    sbSave->setEnabled(ed->IsModified());
    // Goes first because it sets the menu items that the buttons below copy, and the wrap check
    // marks that ShowEditorStatus reads for its wrap panel.
    Edit1Click();
    Options1Click();
    sbCut->setEnabled(Cut1->isEnabled());
    sbCopy->setEnabled(Copy1->isEnabled());
    sbPaste->setEnabled(Paste1->isEnabled());
    sbWrap->setChecked(ed->WordWrap());
    sbWrap2->setChecked(!ed->WordWrap());
    // The button and its menu item mean wrapping at the paper column, the opposite of
    // WrapToWindow; hence the negation.
    sbEWrap->setChecked(!ed->WrapToWindow());
    sbEWrap2->setChecked(ed->WrapToWindow());
    // The status line follows the states just set, also after a change of tab or name.
    MemoShowStatus(ed->CaretLine(), ed->CaretColumn());
}

void TEditfrm::Edit1Click()
{
    EditMenuStates();
    TTextFileEditor *ed = CurrentEditor();
    Wordwrap1->setChecked(ed->WordWrap());
    ColumnWrap1->setChecked(!ed->WrapToWindow());
}

void TEditfrm::Options1Click()
{
    ShowOnStartup1->setChecked(ShowOnStartupOn);
    AutoIndent1->setChecked(AutoIndentOn);
}

// On success a usable tab is current and has its wraps reset. On failure the starting tab is
// current again and the user has been told. Callers must read the tab's name after this call,
// since the current tab may be another one.
bool TEditfrm::EditorHasFreeTab()
{
    const int c = CurrentTab();
    TabState tabs[TabCount + 1];
    // The plan is made from a snapshot; the tabs it suggests are tested again when they are
    // selected.
    for (int n = 1; n <= TabCount; ++n) {
        tabs[n].untitled = IsUntitledName(TabFileNames[n]);
        tabs[n].modified = m_memos[n]->IsModified();
    }
    const FreeTabPlan plan = PlanFreeTab(c, tabs);
    // The current tab can be used as it is, so there is nothing to probe.
    if (plan.taken == c && plan.probes.isEmpty()) {
        ResetWrapMode();
        UpdateEditorState();
        return true;
    }
    for (qsizetype i = 0; i < plan.probes.size(); ++i) {
        // The first untitledProbes entries must be untitled and unmodified; for the rest
        // unmodified is enough, so a named file may be replaced. With three probes and
        // untitledProbes at 2, positions 0 and 1 get the strict test and position 2 the loose one.
        const int n = plan.probes.at(i);
        const bool taken = i < plan.untitledProbes ? TryUntitledTab(n) : TryUnmodifiedTab(n);
        if (taken) {
            ResetWrapMode();
            UpdateEditorState();
            return true;
        }
    }
    SelectTab(c);
    if (isVisible())
        CurrentEditor()->setFocus();
    UpdateEditorState();
    MessageDlg(NoFreeTabMessage, MsgType::Information, mbOK);
    return false;
}

bool TEditfrm::TryUntitledTab(int n)
{
    // The tab is selected before it is tested, so a successful probe leaves it current, ready for
    // OpenInEditor.
    SelectTab(n);
    return IsUntitledTab() && !CurrentEditor()->IsModified();
}

bool TEditfrm::TryUnmodifiedTab(int n)
{
    SelectTab(n);
    return !CurrentEditor()->IsModified();
}

bool TEditfrm::PromptSaveCurrent()
{
    // True means the caller may replace the text. After No the control still counts as modified;
    // it is the caller that then puts new text in.
    TTextFileEditor *ed = CurrentEditor();
    if (!ed->IsModified())
        return true;
    setScreenCursor(ScreenCursor::Default);
    const int answer =
        MessageDlg(TabFileNames[CurrentTab()] + QStringLiteral("\n has changed; save it?"),
                   MsgType::Warning, mbYes | mbNo | mbCancel);
    if (answer == mrYes) {
        Save1Click();
        // Only a tab that really was saved may be emptied.
        return !ed->IsModified();
    }
    return answer == mrNo;
}

// Differs from PromptSaveCurrent in that No gives the text up at once, and a Cancel or failed save
// is recorded in EditorCloseCancelled.
bool TEditfrm::PromptSaveOnClose()
{
    TTextFileEditor *ed = CurrentEditor();
    if (!ed->IsModified())
        return true;
    const int n = CurrentTab();
    setScreenCursor(ScreenCursor::Default);
    const int answer = MessageDlg(TabFileNames[n] + QStringLiteral("\n has changed; save it?"),
                                  MsgType::Warning, mbYes | mbNo | mbCancel);
    if (answer == mrYes) {
        Save1Click();
        if (ed->IsModified()) {
            // Not saved: the exit stops, as at Cancel, and nothing is lost.
            EditorCloseCancelled = true;
            return false;
        }
        setScreenCursor(ScreenCursor::HourGlass);
        return true;
    }
    if (answer == mrNo) {
        // The tab becomes an unmodified, untitled one, so a repeated exit query passes over it and
        // it counts as free for another file.
        ed->SetModified(false);
        TabFileNames[n] = UntitledTabName(n);
        UpdateTabCaption();
        ResetWrapMode();
        setScreenCursor(ScreenCursor::HourGlass);
        return true;
    }
    EditorCloseCancelled = true;
    return false;
}

void TEditfrm::MemoShowStatus(qint64 line, int column)
{
    ShowEditorStatus(QString::number(line) + QLatin1Char(':') + QString::number(column));
}

void TEditfrm::ShowEditorStatus(const QString &position)
{
    TTextFileEditor *ed = CurrentEditor();
    Panel2->setText(position);
    Panel3->setText(StatusSizeText(ed->TextSize()));
    Panel4->setText(ed->IsModified() ? QStringLiteral("Mod") : QString());
    // Three states: empty without word wrap, "Wrp" when wrapping to the window, and "W" with the
    // column when wrapping for paper, such as "W96" with a 10 point font. The menu check marks are
    // read, so they must be current.
    if (Wordwrap1->isChecked())
        Panel5->setText(ColumnWrap1->isChecked()
                            ? QStringLiteral("W") + QString::number(PaperWrapColumn())
                            : QStringLiteral("Wrp"));
    else
        Panel5->setText(QString());
    Panel6->setText(ed->InsertMode() ? QStringLiteral("Ins") : QStringLiteral("Ovr"));
    Panel7->setText(AutoIndentOn ? QStringLiteral("Ind") : QString());
    const QString name = IsUntitledTab()
        ? QString()
        : QLatin1Char(' ') + LowerCaseAscii(TabFileNames[CurrentTab()]);
    // The status is refreshed at every key, so the label is touched only when the name differs
    // from the one last shown.
    if (name != m_panel8) {
        m_panel8 = name;
        Panel8->setText(name);
    }
}

QString TEditfrm::StatusPanel(int panel) const
{
    // The panels are numbered from 2, so panel 8 is read at index 6; other numbers give an empty
    // text.
    const QLabel *panels[] = {Panel2, Panel3, Panel4, Panel5, Panel6, Panel7, Panel8};
    if (panel < 2 || panel > 8)
        return {};
    return panels[panel - 2]->text();
}

// Lays everything out from the client area's size: the status line at the bottom, the tab bar
// above it, and the pages in what remains. The max calls keep sizes from going negative in a very
// small window.
void TEditfrm::FormResize()
{
    const int m = LayoutMargin;
    const int W = ClientArea->width();
    const int H = ClientArea->height();
    Bevel1->setGeometry(0, 0, W, Bevel1->height());

    Panel1->setVisible(true);
    const int ph = Panel1->height();
    Panel1->setGeometry(m, H - ph - m, std::max(0, W - 2 * m), ph);
    int x = 0;
    // These panels keep their widths and stand side by side; Panel8, which shows the file name,
    // takes the rest of the line.
    for (QLabel *p : {Panel2, Panel3, Panel4, Panel5, Panel6, Panel7}) {
        p->setGeometry(x, 0, p->width(), ph);
        x += p->width();
    }
    Panel8->setGeometry(x, 0, std::max(0, Panel1->width() - x), ph);

    // Each button is placed from the one before it, so the calls must run from left to right. A
    // gap of -1 lets neighbours share a border; 7 sets groups apart.
    auto after = [](QToolButton *b, QToolButton *prev, int gap) {
        b->move(prev->x() + prev->width() + gap, b->y());
    };
    sbNew->move(m, sbNew->y());
    after(sbOpen, sbNew, -1);
    after(sbSave, sbOpen, -1);
    after(sbPrint, sbSave, 7);
    after(sbCut, sbPrint, 7);
    after(sbCopy, sbCut, -1);
    after(sbPaste, sbCopy, -1);
    after(sbFind, sbPaste, 7);
    after(sbWrap, sbFind, 7);
    after(sbEWrap, sbWrap, -1);
    sbClose->move(W - sbClose->width() - m, sbClose->y());

    const int th = TabSet1->height();
    Notebook1->setGeometry(m, Notebook1->y(), std::max(0, W - 2 * m),
                           std::max(0, H - Notebook1->y() - th - ph - 3));
    // The bar overlaps the pages by 3 pixels, so that tabs and page join. With H 300, a bar of 24,
    // a status line of 20 and pages starting at 40, the pages are 213 high and end at 253, while
    // the bar starts at 250.
    TabSet1->setGeometry(5, H - th - ph - 6, std::max(0, W - 2 * m - 2), th);
    // Hidden pages are laid out too, so a tab has the right size and wrap column when it is
    // selected later.
    for (int n = 1; n <= TabCount; ++n)
        LayoutEditorPage(m_lists[n], m_memos[n]);
}

void TEditfrm::LayoutEditorPage(QListWidget *list, TTextFileEditor *editor)
{
    // The bounds come from Notebook1's size, which must be set before this is called. The list and
    // the text control share the same place on the page.
    const QRect bounds(1, 1, std::max(0, Notebook1->width() - 2),
                       std::max(0, Notebook1->height() - 7));
    list->setGeometry(bounds);
    editor->setGeometry(bounds);
    if (editor->WordWrap()) {
        // Window wrap leaves one column free: 80 visible columns wrap at 79. A column below 1, as
        // in a window too small to show text, is ignored, and an unchanged one is not set again.
        const int column = editor->WrapToWindow() ? editor->VisibleColumns() - 1 : PaperWrapColumn();
        if (column >= 1 && column != editor->WrapColumn())
            editor->SetWrapColumn(column);
    }
    // A changed AutoIndentOn reaches the controls through this layout step.
    editor->SetAutoIndent(AutoIndentOn);
}

void TEditfrm::ResetWrapMode()
{
    // Both methods toggle, so each is called only when its mode is on. Switching the column wrap
    // off does not bring word wrap back, so the tab ends unwrapped and set to the window.
    if (CurrentEditor()->WordWrap())
        Wordwrap1Click();
    if (!CurrentEditor()->WrapToWindow())
        ColumnWrap1Click();
}

void TEditfrm::Last1Click()
{
    if (LastTab == -1) {
        Beep();
        return;
    }
    // Taken out first because LastTab is about to name the current tab. On tab 3 with LastTab 7,
    // this goes to 7 and leaves 3, so repeating the command swaps between the two.
    const int t = LastTab;
    LastTab = CurrentTab();
    SelectTab(t);
}

void TEditfrm::Previous1Click()
{
    LastTab = CurrentTab();
    const int index = TabSet1->currentIndex();
    // The index counts from 0, so it already equals the number of the tab before: on tab 5 it is
    // 4. The first tab goes round to the last.
    SelectTab(index <= 0 ? TabCount : index);
    if (isVisible())
        CurrentEditor()->setFocus();
    Search1Click();
}

void TEditfrm::Next1Click()
{
    LastTab = CurrentTab();
    const int index = TabSet1->currentIndex();
    // Index plus 2 is the number of the next tab: on tab 5 the index is 4 and the result 6. The
    // last tab goes round to the first.
    SelectTab(index >= TabCount - 1 ? 1 : index + 2);
    if (isVisible())
        CurrentEditor()->setFocus();
    Search1Click();
}

void TEditfrm::ShowOnStartup1Click()
{
    ShowOnStartupOn = !ShowOnStartupOn;
    // Written at once, so the choice does not depend on how the program ends.
    if (SettingsFile)
        SettingsFile->writeBool(EditSection, QStringLiteral("ShowOnStartup"), ShowOnStartupOn);
    Options1Click();
}

void TEditfrm::VTSetup1Click()
{
    if (Hooks.showSetup)
        Hooks.showSetup();
}

void TEditfrm::Help1Click()
{
    services().help->showTopic(HelpTopic);
}

void TEditfrm::Close1Click()
{
    // Goes through closeEvent, so the button and menu items follow the same path as the window's
    // own close box.
    close();
}

// ---- wraps -------------------------------------------------------------------------------------

void TEditfrm::Wordwrap1Click()
{
    TTextFileEditor *ed = CurrentEditor();
    {
        HourGlassCursor busy;
        ed->SetWordWrap(!ed->WordWrap());
    }
    // The new mode needs its wrap column, which LayoutEditorPage works out during the layout.
    FormResize();
    UpdateEditorState();
}

void TEditfrm::ColumnWrap1Click()
{
    TTextFileEditor *ed = CurrentEditor();
    {
        HourGlassCursor busy;
        ed->SetWrapToWindow(!ed->WrapToWindow());
    }
    // Wrapping at the paper column has an effect only with word wrap on, so choosing it switches
    // word wrap on too. Going back to the window leaves word wrap as it is.
    if (!ed->WrapToWindow() && !ed->WordWrap())
        Wordwrap1Click();
    FormResize();
    UpdateEditorState();
}

int TEditfrm::PaperWrapColumn() const
{
    // The point size of the font in use; a font without one (or a bad stored size) wraps as
    // at 10 points.
    const int size = CurrentEditor()->FixedFont().pointSize();
    // Qt reports -1 as the point size of a font given in pixels. Without this test such a font
    // would give a negative column, and a size of 0 a division by zero.
    if (size < 1)
        return 96;
    // A larger font fits fewer columns: 12 points give 80, 10 give 96, and 11 give 87 because the
    // division drops the remainder.
    return 960 / size;
}

// ---- files -------------------------------------------------------------------------------------

void TEditfrm::OpenInEditor(const QString &Name, const QString &PrevName, bool AddRecent,
                            bool ShowError)
{
    // The caller must have made a free tab current and passes its name as PrevName; the text in it
    // is replaced here without a question.
    TTextFileEditor *ed = CurrentEditor();
    const int n = CurrentTab();
    const QString s = fullPathOf(Name);
    const QFileInfo info(s);
    bool loaded = false; // the file's text is in the tab
    if (!info.exists()) {
        // A new file under this name: an empty tab that Save creates.
        ed->NewTextFile(QString());
        // The name is kept although no file exists, so the tab no longer counts as untitled and
        // Save writes there without asking for a name.
        TabFileNames[n] = s;
        if (AddRecent)
            AddRecentFile(s);
    } else {
        TextFileResult r;
        // Only a regular file is read: a folder, a device or a pipe is refused unopened.
        if (info.isFile())
            r = ed->LoadTextFile(s);
        if (r.ok) {
            loaded = true;
            TabFileNames[n] = s;
            if (AddRecent)
                AddRecentFile(s);
        } else {
            // The control keeps its text on a failed load, so the tab stays as it was.
            setScreenCursor(ScreenCursor::Default);
            if (ShowError)
                MessageDlg(QStringLiteral("Unable to open: ") + s + QLatin1Char('.'),
                           MsgType::Warning, mbOK);
            // PrevName goes back with the text that is still in the control, so Save cannot write
            // the old text over the file that failed to open.
            TabFileNames[n] = PrevName;
        }
    }
    UpdateTabCaption();
    UpdateEditorState();
    if (PrintMode) {
        // A handed-over print request prints the file itself, never an empty page for a
        // file that is missing or cannot be read (a tab that kept its own text keeps it
        // too); Shift is not read here.
        if (loaded)
            sbPrintClick(false);
        // The tab was borrowed for the print; emptying it removes the name and leaves it free for
        // the next request.
        if (loaded || !info.exists())
            New1Click();
    }
}

void TEditfrm::OpenDroppedFile(const QString &name)
{
    if (!EditorHasFreeTab()) {
        // Tells DropFiles to stop: when no tab is free for this name, the following ones would
        // just repeat the message.
        DropContinue = false;
        return;
    }
    // Read after EditorHasFreeTab, which may have moved to another tab.
    const QString prev = TabFileNames[CurrentTab()];
    OpenInEditor(name, prev, true, true);
}

void TEditfrm::DropFiles(const QStringList &names)
{
    for (const QString &name : names) {
        // Set again for each name, so a file that cannot be opened does not stop the ones after
        // it; a lack of free tabs does.
        DropContinue = true;
        OpenDroppedFile(name);
        if (!DropContinue)
            break;
    }
}

void TEditfrm::New1Click()
{
    // New empties the current tab instead of looking for another one. Cancel or a failed save
    // leaves it untouched.
    if (!PromptSaveCurrent())
        return;
    const int n = CurrentTab();
    CurrentEditor()->NewTextFile(QString());
    TabFileNames[n] = UntitledTabName(n);
    UpdateTabCaption();
    ResetWrapMode();
    UpdateEditorState();
    if (isVisible())
        CurrentEditor()->setFocus();
}

void TEditfrm::Open1Click()
{
    // Asked before the dialog, so that the user does not choose files for which there is no tab.
    if (!EditorHasFreeTab())
        return;
    OpenDialog1.title = QStringLiteral("Open");
    // Comes before FilterDefault is read, because BuildFilterString also corrects a FilterDefault
    // that names no filter.
    OpenDialog1.filters = DialogFilters(BuildFilterString());
    // The settings count filters from 1, the dialog from 0.
    OpenDialog1.filterIndex = FilterDefault - 1;
    OpenDialog1.fileName = IsUntitledTab() ? QString() : TabFileNames[CurrentTab()];
    OpenDialog1.multiple = true;
    OpenDialog1.createPrompt = true;
    // No default extension (here or in Save As): the dialog adds it to every name without
    // a dot, so an existing "Makefile" or "README" could be neither opened nor saved over.
    QStringList names;
    BeginWait();
    names = services().dialogs->openFiles(OpenDialog1);
    EndWait();
    if (names.isEmpty())
        return;
    ListBox11->clear();
    ListBox11->addItems(names);
    for (int i = 0; i < ListBox11->count(); ++i) {
        // Checked again for every name, as the file just opened has taken a tab. When none is
        // left, the remaining names are dropped after the message.
        if (!EditorHasFreeTab())
            break;
        const QString prev = TabFileNames[CurrentTab()];
        OpenInEditor(ListBox11->item(i)->text(), prev, true, true);
    }
    ListBox11->clear();
}

void TEditfrm::SaveRoot(bool shift)
{
    if (shift)
        SaveAs1Click();
    else
        Save1Click();
}

void TEditfrm::Save1Click()
{
    // An untitled tab has no path to write to, so the user must choose one first.
    if (IsUntitledTab()) {
        SaveAs1Click();
        return;
    }
    TTextFileEditor *ed = CurrentEditor();
    const QString name = TabFileNames[CurrentTab()];
    // Repeats while the user answers Retry. Nothing is returned, so callers such as
    // PromptSaveCurrent look at the modified flag to learn whether the text was saved.
    for (;;) {
        const TextFileResult r = ed->SaveTextFile(name);
        if (r.ok) {
            // A warning comes with a file that was written, so the save still counts as done.
            if (!r.warning.isEmpty())
                MessageDlg(r.warning, MsgType::Warning, mbOK);
            break;
        }
        setScreenCursor(ScreenCursor::Default);
        const int answer = MessageDlg(QStringLiteral("Unable to write to: ") + name + QLatin1Char('.'),
                                      MsgType::Warning, mbRetry | mbIgnore);
        // Ignore leaves the text unsaved and the tab modified, so nothing is lost unasked.
        if (answer != mrRetry)
            break;
    }
    UpdateEditorState();
}

QString TEditfrm::ExecuteSaveDialog()
{
    // BuildFilterString has to run before FilterDefault is used on the next line, as in
    // Open1Click.
    SaveDialog1.filters = DialogFilters(BuildFilterString());
    SaveDialog1.filterIndex = FilterDefault - 1;
    BeginWait();
    const QString name = services().dialogs->saveFile(SaveDialog1);
    EndWait();
    // A cancelled dialog returns an empty name and leaves the remembered one alone.
    if (!name.isEmpty())
        SaveDialog1.fileName = name;
    return name;
}

void TEditfrm::SaveAs1Click()
{
    TTextFileEditor *ed = CurrentEditor();
    const int n = CurrentTab();
    // Save As writes without a backup, even when Backup1Click led here from an untitled tab.
    ed->SetMakeBackup(false);
    SaveDialog1.directory = RemoveBackslash(SaveAsDir);
    SaveDialog1.title = QStringLiteral("Save ") + UpperCaseAscii(TabCaptions[n]) + QStringLiteral(" As");
    SaveDialog1.fileName = IsUntitledTab() ? QString() : TabFileNames[n];
    const QString name = ExecuteSaveDialog();
    if (name.isEmpty()) {
        UpdateEditorState();
        return;
    }
    bool saved = false;
    for (;;) {
        const TextFileResult r = ed->SaveTextFile(name);
        if (r.ok) {
            saved = true;
            if (!r.warning.isEmpty())
                MessageDlg(r.warning, MsgType::Warning, mbOK);
            break;
        }
        setScreenCursor(ScreenCursor::Default);
        const int answer = MessageDlg(QStringLiteral("Unable to write to ") + name + QLatin1Char('.'),
                                      MsgType::Warning, mbRetry | mbIgnore);
        if (answer != mrRetry)
            break;
    }
    // Only a written file gives the tab its new name; after Ignore the tab keeps its old
    // name and stays modified.
    if (saved) {
        TabFileNames[n] = name;
        AddRecentFile(name);
        ed->SetModified(false);
        UpdateTabCaption();
    }
    UpdateEditorState();
}

void TEditfrm::Backup1Click()
{
    TTextFileEditor *ed = CurrentEditor();
    ed->SetMakeBackup(true);
    // The destructor switches the backup off on every way out, also when an error leaves
    // Save1Click and travels on to Guarded. Otherwise later plain saves of this tab would make
    // backups as well.
    struct Off {
        TTextFileEditor *ed;
        ~Off() { ed->SetMakeBackup(false); }
    } off{ed};
    Save1Click();
}

void TEditfrm::sbUpdateClick()
{
    if (IsUntitledTab())
        return;
    TTextFileEditor *ed = CurrentEditor();
    const int n = CurrentTab();
    const QString name = TabFileNames[n];
    // The view is noted before anything is asked or loaded, since loading and resetting the wraps
    // would change it.
    const qint64 top = ed->FirstVisibleLine();
    const qint64 line = ed->CaretLine();
    const int column = ed->CaretColumn();
    const bool wrap = ed->WordWrap();
    const bool paper = !ed->WrapToWindow();
    // No means that the changes are given up and the file is read again; Cancel or a failed save
    // ends the command.
    if (!PromptSaveCurrent())
        return;

    // The file is read before the tab is emptied, so a failed reload leaves it as it was.
    const QFileInfo info(name);
    if (info.exists()) {
        TextFileResult r;
        if (info.isFile())
            r = ed->LoadTextFile(name);
        if (!r.ok) {
            setScreenCursor(ScreenCursor::Default);
            MessageDlg(QStringLiteral("Unable to open: ") + name + QLatin1Char('.'),
                       MsgType::Warning, mbOK);
            UpdateEditorState();
            return;
        }
    } else {
        // The file is gone from the disk: the tab becomes empty but keeps its name, so a save can
        // create the file again.
        ed->NewTextFile(QString());
    }
    TabFileNames[n] = name;
    UpdateTabCaption();
    // The wrap commands below toggle, so they need a known start: unwrapped and set to the window.
    ResetWrapMode();
    UpdateEditorState();

    try {
        // ColumnWrap1Click switches word wrap on by itself, so calling Wordwrap1Click as well
        // would switch it off again.
        if (paper)
            ColumnWrap1Click();
        else if (wrap)
            Wordwrap1Click();
        ed->SetCaret(line, column);
        ed->SetFirstVisibleLine(top);
    } catch (const TextEditError &) {
        // A shorter text: what could be put back stays.
    }
}

void TEditfrm::RecentXClick(int tag)
{
    OpenRecentFile(tag);
}

void TEditfrm::OpenRecentFile(int n)
{
    const QString entry = RecentFiles.entry(n);
    if (entry.isEmpty())
        return;
    if (!EditorHasFreeTab())
        return;
    const QString prev = TabFileNames[CurrentTab()];
    // The entry comes from the recent list itself, so it is not added again and the order of the
    // list stays the same.
    OpenInEditor(entry, prev, false, true);
}

void TEditfrm::LoadRecentFiles()
{
    // Hides every item first, so that entries that are now empty leave no old caption in the menu.
    for (QAction *a : m_recent)
        a->setVisible(false);
    if (SettingsFile)
        RecentFiles.load(*SettingsFile);
    for (int i = 1; i <= RecentFileList::Count; ++i) {
        const QString entry = RecentFiles.entry(i);
        if (entry.isEmpty())
            continue;
        // The digit is the menu key: entries 1 to 9 get their own number and entry 10 gets "&0",
        // so one keystroke is enough for each.
        m_recent[i - 1]->setText(QLatin1Char('&') + QString::number(i % 10) + QLatin1Char(' ')
                                 + captionText(ShortenPath(entry)));
        m_recent[i - 1]->setVisible(true);
    }
}

void TEditfrm::SaveRecentFiles()
{
    if (SettingsFile)
        RecentFiles.save(*SettingsFile);
}

void TEditfrm::AddRecentFile(const QString &name)
{
    if (!RecentFiles.add(name))
        return;
    // Saving must come before loading, because LoadRecentFiles reads the list back from the
    // settings file and would otherwise not find the new name.
    SaveRecentFiles();
    LoadRecentFiles();
}

void TEditfrm::LoadQuickFiles()
{
    if (SettingsFile)
        QuickFiles.load(*SettingsFile);
}

QString TEditfrm::QuickFilePath(int tag) const
{
    // Tags 1 to 20 are user files, where a tag above the count gives an empty path; 21 to 24 map
    // to the system files 0 to 3. RunExtraClick ignores an empty path.
    if (tag >= 1 && tag <= QuickFileList::MaxCount)
        return QuickFiles.file(tag);
    if (tag >= 21 && tag <= 24)
        return SystemQuickFiles().at(tag - 21);
    return {};
}

void TEditfrm::File1Click()
{
    const bool named = !IsUntitledTab();
    const QString name = TabFileNames[CurrentTab()];
    Update1->setEnabled(named);
    Backup1->setEnabled(named);
    // Adding needs a real file name, room in the list, a name not in either group yet, and one
    // that the settings file can keep whole.
    QuickAdd1->setEnabled(named && QuickFiles.count() < QuickFileList::MaxCount
                          && CanQuickAdd(name, QuickFiles) && IsStorableName(name));
    QuickDeleteNumber = QuickFiles.find(name);
    QuickDelete1->setEnabled(named && QuickFiles.count() > 0 && QuickDeleteNumber > 0);
}

void TEditfrm::QuickAdd1Click()
{
    const QString name = TabFileNames[CurrentTab()];
    // Tested here again because the menu states date from the last time the menu opened.
    if (IsUntitledTab() || !CanQuickAdd(name, QuickFiles) || !SettingsFile)
        return;
    QuickFiles.add(*SettingsFile, name);
}

void TEditfrm::QuickDelete1Click()
{
    // The number is looked up anew instead of using QuickDeleteNumber, which belongs to the tab
    // that was current when the menu opened.
    const int k = QuickFiles.find(TabFileNames[CurrentTab()]);
    if (k < 1 || !SettingsFile)
        return;
    QuickFiles.remove(*SettingsFile, k);
}

void TEditfrm::Quick1Click()
{
    const QStringList system = SystemQuickFiles();
    for (int i = 0; i < 4; ++i)
        m_sysQuick[i]->setText(systemQuickCaption(system.at(i)));
    QuickSep1->setVisible(QuickFiles.count() > 0);
    // The twenty items exist from the start; those beyond the count are hidden, not removed, so
    // their connections and tags stay valid.
    for (int i = 1; i <= QuickFileList::MaxCount; ++i) {
        m_runQuick[i - 1]->setText(captionText(ShortenPath(QuickFiles.file(i))));
        m_runQuick[i - 1]->setVisible(i <= QuickFiles.count());
    }
}

void TEditfrm::RunExtraClick(int tag)
{
    const QString path = QuickFilePath(tag);
    if (path.isEmpty())
        return;
    if (!EditorHasFreeTab())
        return;
    const QString prev = TabFileNames[CurrentTab()];
    OpenInEditor(path, prev, false, true);
}

void TEditfrm::InstallDefaultFilters()
{
    InstalledEdit = true;
    if (SettingsFile)
        WriteDefaultFilters(*SettingsFile);
}

QString TEditfrm::BuildFilterString()
{
    const QStringList filters = SettingsFile ? ReadFilters(*SettingsFile) : QStringList();
    // A number that fits no filter becomes 1, so the index handed to a dialog is never below 0.
    // The filters are read afresh on each call, so edits to them take effect at the next dialog.
    FilterDefault = ValidFilterDefault(FilterDefault, int(filters.size()));
    return FilterText(filters);
}

// ---- the shell's roads --------------------------------------------------------------------------

void TEditfrm::StarterMessage(const QString &text)
{
    // The text is read at once, but opening waits for its turn, since a second start can come in
    // while a dialog is up here.
    const HandOff request = ReadHandOff(text);
    if (request.name.isEmpty())
        return;
    queueOrRun([this, request] {
        // Tested when the job runs, not when the message arrives, and before a tab is taken for
        // it.
        if (request.print && !CanPrint()) {
            Beep();
            return;
        }
        if (!EditorHasFreeTab())
            return;
        const QString prev = TabFileNames[CurrentTab()];
        // OpenInEditor reads this flag to print after loading. The Reset object clears it even if
        // an error ends the job early, so the next file opened is not printed by mistake.
        PrintMode = request.print;
        struct Reset {
            ~Reset() { PrintMode = false; }
        } reset;
        // Failures stay silent here, since ShowError is false. The window comes up for a show
        // request whether or not the file could be read.
        OpenInEditor(request.name, prev, true, false);
        if (!request.print)
            ShowEditorWindow();
    });
}

bool TEditfrm::OpenCommandLine(const QStringList &parameters)
{
    if (parameters.isEmpty())
        return true;
    // Turns false only when no tab is free; a name that is missing or is a folder is passed over
    // and still gives true.
    bool result = true;
    Guarded([&] {
        SelectTab(1);
        QString line;
        // The parameters are joined into one name, so a path with blanks that was split up is
        // whole again: "My" and "File.txt" become "My File.txt". At most one file is opened this
        // way.
        for (const QString &p : parameters)
            line += p + QLatin1Char(' ');
        line = TrimBlanks(line);
        if (!EditorHasFreeTab()) {
            result = false;
            return;
        }
        const QString prev = TabFileNames[CurrentTab()];
        const QFileInfo info(line);
        // Unlike StarterMessage, a name without a file opens no empty tab and leaves the window as
        // it is.
        if (!line.isEmpty() && info.exists() && !info.isDir()) {
            OpenInEditor(line, prev, true, false);
            ShowEditorWindow();
        }
    });
    return result;
}

void TEditfrm::OpenDroppedOnBar(const QString &name)
{
    if (name.isEmpty())
        return;
    queueOrRun([this, name] {
        ShowEditorWindow();
        DropContinue = true;
        OpenDroppedFile(name);
    });
}

void TEditfrm::ShowEditorWindow()
{
    // Show alone does not bring back a minimized window, so it is restored first.
    if (isMinimized())
        showNormal();
    show();
    raise();
    activateWindow();
}

// ---- the guard and the waits --------------------------------------------------------------------

bool TEditfrm::Guarded(const std::function<void()> &command)
{
    // Counts nested commands, so that outside requests wait until the outermost one has ended.
    // Returns true when the command ran to its end without one of the errors caught below.
    ++m_commandDepth;
    bool done = false;
    try {
        command();
        done = true;
    } catch (const TextEditError &e) {
        // A command may have set the hourglass before it failed, so the normal cursor is put back
        // before the message. The message counts as part of the command, and the queue does not
        // start under it.
        setScreenCursor(ScreenCursor::Default);
        MessageDlg(e.message(), MsgType::Error, mbOK);
    } catch (const std::bad_alloc &) {
        setScreenCursor(ScreenCursor::Default);
        MessageDlg(NoMemoryMessage, MsgType::Error, mbOK);
    }
    --m_commandDepth;
    // Started through a timer of 0 instead of a direct call, so that the caller returns to the
    // event loop before a queued job changes tabs or texts.
    if (m_commandDepth == 0 && m_waitDepth == 0 && !m_queued.empty())
        QTimer::singleShot(0, this, [this] { runQueued(); });
    return done;
}

int TEditfrm::MessageDlg(const QString &text, MsgType type, unsigned buttons)
{
    // The dialog runs its own event loop, in which drops and hand-offs can arrive; the wait count
    // makes queueOrRun hold them back.
    BeginWait();
    const int answer = services().dialogs->messageDlg(text, type, buttons, 0);
    EndWait();
    return answer;
}

int TEditfrm::ExecModal(QDialog *dialog)
{
    BeginWait();
    const int result = services().dialogs->execModal(dialog);
    EndWait();
    return result;
}

void TEditfrm::BeginWait()
{
    ++m_waitDepth;
}

void TEditfrm::EndWait()
{
    if (m_waitDepth > 0)
        --m_waitDepth;
    // The same test as in Guarded: whichever of the two counts reaches 0 last starts the queue.
    if (m_waitDepth == 0 && m_commandDepth == 0 && !m_queued.empty())
        QTimer::singleShot(0, this, [this] { runQueued(); });
}

void TEditfrm::queueOrRun(std::function<void()> job)
{
    // A queue that is not empty also makes a new job wait, even when nothing is running, so that
    // jobs keep the order in which they came.
    if (m_waitDepth > 0 || m_commandDepth > 0 || !m_queued.empty()) {
        m_queued.push_back(std::move(job));
        return;
    }
    Guarded(job);
}

void TEditfrm::runQueued()
{
    // One job at a time; each one may open a dialog, and the rest wait for it again.
    while (!m_queued.empty() && m_waitDepth == 0 && m_commandDepth == 0) {
        // The job leaves the queue before it runs, so it cannot be started twice if the queue is
        // looked at again meanwhile. A second timer that finds the queue empty does nothing.
        std::function<void()> job = std::move(m_queued.front());
        m_queued.pop_front();
        Guarded(job);
    }
}
