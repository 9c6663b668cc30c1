#pragma once
// The launcher menu's window: one menu level at a time, each row a picture and a title,
// with the commands to open an entry, go back, go home and set the module's options.
// It lives for the whole run when the menu module is on; closing it only hides it.

#include "menu/menustore.h"
#include "ui_menufrm.h"

#include <QMainWindow>
#include <QPixmap>
#include <QStyleOptionViewItem>

class TMenufrm : public QMainWindow, private Ui::Menufrm {
    Q_OBJECT
public:
    explicit TMenufrm(QWidget *parent = nullptr);
    ~TMenufrm() override;

    static constexpr int HelpTopic = 30;

    // The level on show, for the editing commands and the transfer window.
    MenuStore &store() { return m_store; }
    const MenuStore &store() const { return m_store; }
    TSListBox *menuList() const { return ListBox1; }
    int currentLevel() const { return m_store.Levels.CurrentLevel; }
    QString currentTitle() const { return m_store.levelTitle(); }

    // The menu's own cut and copy buffer; an empty title means empty.
    MenuItemRecord ItemClip;
    // The row last seen by a click or key selection.
    int SelectedMenuRow = -1;

    // Options as read at creation and changed by their commands.
    bool Icons = true;
    bool ShowOnStartup = false;
    bool MinimizeOnUse = false;
    QString HomeMenu;

    // Rows: each shows record i of the level; its picture is the row's own icon in
    // normal-icon mode and the shared small picture of its kind otherwise.
    void AddRowDefault(const QString &text, MenuRowKind kind);
    void AddRowWithIcon(const QString &iconFile, const QString &text, int iconIndex,
                        MenuRowKind kind);
    void InsertRowDefault(int row, const QString &text, MenuRowKind kind);
    void InsertRowWithIcon(const QString &iconFile, const QString &text, int iconIndex,
                           int row, MenuRowKind kind);
    void SetRowIcon(int row, const QString &iconFile, int iconIndex, MenuRowKind kind);
    void SetRowDefaultIcon(int row, MenuRowKind kind);
    // The picture a row shows now (its icon, or the small picture of its kind).
    QPixmap rowPicture(int row) const;
    MenuRowKind rowKind(int row) const;
    // Draws one row: the list is drawn by the window.
    void ListBox1DrawItem(QPainter *painter, int index, const QStyleOptionViewItem &option);

    // Navigation.
    void OpenSubmenu();
    void GoBack();
    void GoOne();
    void GotoHome();
    void ReloadMenuLevel();
    void SetupIcons();

    // State refresh and enabling.
    void UpdateMenuButtons();
    void UpdateNavigationItems();
    void UpdateMenuPanel();
    void ListBox1Change();

    // Saves the level on show when it was changed. False (after telling the user) when
    // it could not be stored; the level then stays modified and on show.
    bool SaveLevelIfModified();

    // Entry editing on the level on show.
    bool EditItemProperties();
    // newEntry: the entry New Menu just made, which has no menu of its own to move.
    bool EditSubmenuProperties(bool newEntry = false);
    void RemoveEntry(bool submenu);
    // Drags onto the list (or beside it) from the list itself or the transfer window;
    // pos in the list's coordinates, a point on no row meaning below the last row.
    bool LBDragOver(const QObject *source) const;
    void LBDragDrop(const QObject *source, const QPoint &pos);
    // Files dropped from outside the program, in order.
    void WMDropFiles(const QStringList &names);
    void AddDroppedFile(const QString &path);

    int menuFontMin() const { return m_menuFontMin; }
    int menuFontMax() const { return m_menuFontMax; }
    bool overRowPicture() const { return m_overRowPicture; }

public Q_SLOTS:
    // File
    void InsertMenu1Click();
    void Insert1Click();
    void Run1Click();
    void Delete1Click();
    void Edit1Click();
    void PreviousMenu1Click();
    void AddPMGroups1Click();
    void StartMenu1Click();
    void Help1Click();
    void Close1Click();
    // Edit
    void Cut1Click();
    void Copy1Click();
    void Paste1Click();
    void Xfer1Click();
    void MoveUp1Click();
    void MoveDown1Click();
    // Options
    void ShowOnStartup1Click();
    void CloseOnUse1Click();
    void NormalIcons1Click();
    void SetFont();
    void HomeMenu1Click();
    void More1Click();
    // Buttons and list
    void New1Click();
    void ListBox1DblClick();
    void ListBox1Click();
    // Menu openings
    void File1Click();
    void Edit3Click();
    void Options1Click();
    void PopupMenu1Popup();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    class RowSink;
    friend class RowSink;

    void FormCreate();
    void FormShow();
    void FormClose();
    void FormResize();
    void ListBox1MouseMove(const QPoint &pos);
    void ListBox1MouseDown();
    bool ListBox1KeyPress(const QString &text);
    void ListBox1KeyDown();

    void connectCommands();
    void applyListFont(const QFont &font);
    void clearList();
    void loadLevel();
    void selectRow(int row);
    int selectedRow() const;
    QListWidgetItem *insertRow(int row, const QString &text, MenuRowKind kind, const QIcon &icon);
    // A row whose icon is read from the file when the row is first painted.
    void insertRowWithIconFile(int row, const QString &text, MenuRowKind kind,
                               const QString &iconFile, int iconIndex);
    QIcon defaultIcon(MenuRowKind kind) const;
    QIcon extractIcon(const QString &iconFile, int iconIndex) const;
    void updateMenuItems();
    bool shiftHeld() const;
    // Entry editing helpers.
    void newEntry(bool submenu);
    bool editProperties(bool submenu, bool newEntry);
    void insertEntry(int row, const MenuItemRecord &r);
    void showFullLevel();
    bool dragEvent(QEvent *event, bool overList);
    bool m_acceptFiles = false;

    // The popups of the list and of the status line.
    QMenu *PopupMenu1 = nullptr;
    QMenu *PopupMenu2 = nullptr;
    MenuStore m_store;
    RowSink *m_sink = nullptr;
    int m_rowUnderMouse = -1;
    bool m_overRowPicture = false;
    bool m_inDoubleClick = false;  // the list handles the second press of a double click
    bool m_pictureOpened = false;  // the last press opened its row from the picture
    bool m_refocusList = true;
    bool m_creating = false;
    int m_menuFontMin = 8;
    int m_menuFontMax = 18;
};
