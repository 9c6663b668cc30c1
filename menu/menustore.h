#pragma once
// The launcher menu's storage: one menu per settings-file section ("Menu: " + title), one
// entry per key "0".."MenuTotal", each entry six fields joined by "|". The menu window
// shows one level at a time from a fixed table of records; the rows of its list reach
// this code only through MenuRowSink.
//
// Model code: QtCore only.

#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <array>

constexpr int MaxMenuEntries = 50;  // entries per menu, rows 0..49
constexpr int MaxMenuLevels = 16;   // levels from the root (1) down
constexpr int MaxMenuTitleLength = 40;
constexpr int MaxMenuFieldLength = 144; // command, directory, icon file
constexpr int MaxMenuItemStringLength = 255;
constexpr int MaxMenuIconIndex = 127;

inline const QString RootMenuTitle = QStringLiteral("Main Menu");
inline const QString BadItemTitle = QStringLiteral("*Bad Item*");
inline const QString MenuModuleSection = QStringLiteral("Menu");

enum class MenuRowKind { Submenu, Item };

// One menu entry in memory. The text fields hold at most their limits: the routines that
// fill a record cut longer text.
struct MenuItemRecord {
    QString Title;      // 40; for a submenu also the name of its section
    QString Command;    // 144; empty for a submenu
    QString Directory;  // 144; empty for a submenu
    QString IconFile;   // 144; empty: the program's own icon of the entry's kind
    qint8 RunState = 0; // -1 submenu; 0 minimized, 1 normal, 2 maximized
    qint8 IconIndex = 0; // 0..127

    // The stored text of an entry that did not parse. While the record is still the
    // untouched placeholder it stands for, this text is written back instead, so a
    // damaged entry is never replaced by the placeholder in the file.
    QString KeptText;
    bool HasKeptText = false;

    bool isSubmenu() const { return RunState == -1; }
    MenuRowKind kind() const { return isSubmenu() ? MenuRowKind::Submenu : MenuRowKind::Item; }
    bool isUntouchedPlaceholder() const;
};

// "Menu: " followed by the title.
QString MenuSection(const QString &title);

// The six fields joined by "|": Title, Command, Directory, RunState, IconFile, IconIndex.
QString MenuItemString(const MenuItemRecord &r);

// Splits an entry text into r. False when the text is not a valid entry; r's fields may
// then be partly overwritten.
bool ParseItemString(const QString &s, MenuItemRecord &r);

// Why a record cannot be stored so that it reads back as it is (a field over its limit,
// a "|" or a line break in a text field, or a joined text over 255 characters); empty
// when it can. Every place that makes or changes an entry asks this before it keeps it.
QString MenuItemProblem(const MenuItemRecord &r);
// The same for a record about to be made from these values.
QString MenuItemProblem(const QString &title, const QString &command,
                        const QString &directory, int runState, const QString &iconFile,
                        int iconIndex);

// Row texts of submenus: the title followed by "...".
QString AddMenuSuffix(const QString &text);
QString StripMenuSuffix(const QString &text);

// Reads key MenuTotal of a menu's section: missing, not a number or below -1 give -1,
// a value above 49 gives 49 (the level shows its first 50 entries).
int ReadMenuTotal(const QString &title);

// Where the storage puts the rows of a level: the menu window's list.
class MenuRowSink {
public:
    virtual ~MenuRowSink() = default;
    virtual void beginUpdate() {}
    virtual void endUpdate() {}
    // Appends a row; its picture comes from the icon file and index, or the default of
    // its kind.
    virtual void addRowWithIcon(const QString &iconFile, const QString &text, int iconIndex,
                                MenuRowKind kind) = 0;
    virtual int rowCount() const = 0;
};

// Which menu is on show and how the user got there.
struct MenuLevelStack {
    int CurrentLevel = 1;
    std::array<QString, MaxMenuLevels + 1> LevelTitles{};  // [1..16]; [1] is the root
    std::array<int, MaxMenuLevels + 1> RememberedRows{};  // [1..16]

    MenuLevelStack() { LevelTitles[1] = RootMenuTitle; }
    QString currentTitle() const { return LevelTitles[size_t(CurrentLevel)]; }
};

// The level on show: its records, its last index and whether it differs from its section.
class MenuStore {
public:
    std::array<MenuItemRecord, MaxMenuEntries> MenuRecords{};
    int MenuTotal = -1;
    bool MenuModified = false;
    MenuLevelStack Levels;

    QString levelTitle() const { return Levels.currentTitle(); }
    QString levelSection() const { return MenuSection(levelTitle()); }

    // The record-filling routines; i outside 0..49 does nothing.
    void ResetItemRecord(int i, const QString &title, bool submenu);
    void NewMenuRecord(int i);
    void NewItemRecord(int i);
    void BadItemRecord(int i);
    bool ParseItemString(int i, const QString &s);

    // MenuTotal := ReadMenuTotal of the level on show.
    void readLevelTotal();

    // Fills the records 0..MenuTotal from the section of the level on show and appends
    // one row per record. Expects an empty list and MenuTotal already read.
    void LoadMenuLevel(MenuRowSink &rows);

    // Rewrites the section of the level on show from the records of the rows, and clears
    // MenuModified. When a record cannot be stored as it is, nothing is written, the
    // level stays modified and error receives the reason.
    bool SaveMenuLevel(const MenuRowSink &rows, QString *error = nullptr);

    // The first-run menu and InstalledMenu; a menu section that already holds keys is
    // left as it is.
    static void WriteDefaultMenu();

    // Record movements of the level on show (menuedit.cpp); the window's rows follow.
    // A level is full at MaxMenuEntries entries.
    bool isFull() const { return MenuTotal >= MaxMenuEntries - 1; }
    // Records p..last move one place down and r goes to p (0..MenuTotal + 1). False, and
    // nothing changes, when the level is full or p is outside.
    bool InsertRecord(int p, const MenuItemRecord &r);
    // Records p + 1..last move one place up. False when p is not an entry.
    bool RemoveRecord(int p);
    // Record s goes to place t, the ones between close up. False when either is outside.
    bool MoveRecord(int s, int t);

    // Whether a menu's section belongs to the root or to a level on the way down to the
    // one on show: such a section is never erased or moved by an entry's command.
    bool isLevelOnStack(const QString &title) const;
    // The section of a deleted submenu entry, erased unless it is a level on the stack.
    void EraseSubmenuSection(const QString &title);
    // Why a submenu entry may not go from title oldTitle to newTitle: its section holds
    // entries and a menu of the new title exists already. Empty when it may.
    QString RenameProblem(const QString &oldTitle, const QString &newTitle) const;
    // Moves the section of a renamed submenu entry, its stored texts whole. Nothing moves
    // when the titles differ only in case, the old menu holds no entries, or it is a level
    // on the stack. False when RenameProblem refuses.
    bool MoveSubmenuSection(const QString &oldTitle, const QString &newTitle);

private:
    // Entries past the 50th of a hand-edited section, kept so that saving the level
    // writes them back after its rows instead of dropping them.
    QString m_surplusSection;
    QStringList m_surplus;
};
