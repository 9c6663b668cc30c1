#pragma once
// The entry properties dialog: one menu entry's title, and for a program item its command
// line, work directory and run state, and for both kinds the icon its row shows. The
// caller fills the Props values, creates the dialog, runs it through
// services().dialogs->execModal and, on mrOk, reads the values back. The dialog knows
// nothing of menus or the settings file beyond its own position.

#include "ui_propsfrm.h"

#include <QDialog>
#include <QIcon>
#include <QString>
#include <QStyleOptionViewItem>

#include <functional>

// The values handed to the dialog and, after OK, back: the texts as typed.
extern QString PropsTitle;
extern QString PropsCommand;
extern QString PropsDirectory;
extern int PropsRunState;   // -1 submenu; 0 minimized, 1 normal, 2 maximized
extern QString PropsIconFile;   // empty: the program's own icon
extern int PropsIconIndex;

// What OK would hand back, for the caller's check.
struct PropsValues {
    QString title;
    QString command;
    QString directory;
    int runState = 1;
    QString iconFile;
    int iconIndex = 0;
};

// The program named at the start of a command line: the quoted part, or the text up to
// the first blank.
QString IconFileFromCommand(const QString &command);

class TPropsfrm : public QDialog, private Ui::Propsfrm {
    Q_OBJECT
public:
    static constexpr int HelpTopic = 130;
    static constexpr int IconColumns = 9;
    static constexpr int IconCellHeight = 36;

    explicit TPropsfrm(QWidget *parent = nullptr);
    ~TPropsfrm() override;

    // Run by OK with what the dialog would hand back: a non-empty answer is shown as a
    // warning and the dialog stays open with what was typed.
    std::function<QString(const PropsValues &)> OkCheck;

    bool SubmenuMode = false;
    bool PropsLoading = false;
    QString SavedIconFile;
    int SavedIconIndex = 0;

    void FormShow();
    void OKBtnClick();
    void UpdatePropsOk();
    void BrowsebtnClick();
    void Browse2btnClick();
    void IconTypeClick();
    void AddIcon(const QString &file, bool submenu);
    void AddDefaultIcon(bool submenu);
    QIcon ReadIcon(int row) const;
    QIcon GetIcon(int row);
    void FreeIcons();
    void ListBox1DrawItem(QPainter *painter, int row, const QStyleOptionViewItem &option);

    // The icon number a row stands for in its file (or 1, 2 for the program's own).
    int iconNumber(int row) const;
    // The row of an icon number, -1 when the list has none.
    int rowOfIcon(int number) const;
    // How many icons have been read from their files so far (first draws).
    int iconsRead() const { return m_iconsRead; }

    void done(int result) override;
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void FormCreate();
    void FormClose();
    void selectIcon(int number);
    void dropUnreadableRows();
    PropsValues currentValues() const;

    int m_iconsRead = 0;
    bool m_dropScheduled = false;
};
