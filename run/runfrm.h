#pragma once
// The Run window: a command line over the history of commands started, buttons for
// Browse, the command interpreter, the user's own program, Open and Close, and a panel
// with the date, time and size of the file the selected row names. Created once at
// start-up; closing it only hides it.

#include <QMainWindow>

#include "ui_runfrm.h"

class QMenu;

class TRunfrm : public QMainWindow, private Ui::TRunfrm {
    Q_OBJECT
public:
    static constexpr int HelpTopic = 50;
    static constexpr int ModuleNumber = 4;

    explicit TRunfrm(QWidget *parent = nullptr);
    ~TRunfrm() override;

    bool ShowOnStartup = false;
    bool MinimizeOnUse = false;
    bool InstalledRun = false;
    // Row under the pointer in the history (-1 for none), and whether the pointer is over
    // that row's picture.
    int HistoryRowUnderMouse = -1;
    bool OverHistoryPicture = false;

    // The own-program button follows YourRunProgram.
    void UpdateYoursButton();
    // Adds the command in front of the history unless it already stands first, selects
    // the first row and puts it into the command line.
    void AddToHistory(const QString &text);
    // The history rows in list order.
    QStringList HistoryRows() const;
    // Where a history row's text is drawn within the row's rectangle.
    QPoint HistoryTextOrigin(const QRect &row) const;

    // Handlers; the buttons and menu items call these.
    void OKBtnClick();
    void DOSbtnClick();
    void sbYourClick();
    // Browse; with shift the chosen file fills the command line without being started.
    void BrowseClick(bool shift);
    void Remove1Click();
    void ShowOnStartup1Click();
    void CloseOnUse1Click();
    void SetFont();
    void VTsetup1Click();
    void Help1Click();
    void ListBox1Click();
    void ListBox1DblClick();
    void ListBox1Change();
    void PopupMenu2Popup();
    // A dropped file becomes the command line; it is not started.
    void SetDroppedCommand(const QString &fileName);
    void ShowFileInfo();
    void UpdateItemStates();
    void SelectCommandText();
    void FormResize();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FormCreate();
    void FormShow();
    void FormClose();
    void InstallRunDefaults();
    void ApplyRunFont(const QFont &font);
    void InsertHistoryRow(int index, const QString &text);
    void CloseIfMinimizeOnUse();
    // Shift state of the input event that started the current command.
    bool takeShift();

    QMenu *PopupMenu1 = nullptr;
    QMenu *PopupMenu2 = nullptr;
    Qt::KeyboardModifiers m_commandModifiers;
    bool m_inDoubleClick = false;  // the list handles the second press of a double click
    bool m_pictureStarted = false; // the last press started its row from the picture
};
