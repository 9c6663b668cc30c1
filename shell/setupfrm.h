#pragma once
// The Setup dialog: the program-wide options (title screen, floating icon, what the
// caption line shows, which modules the next start includes, the editor's Save As folder,
// the Run window's own program, the alarm sound). Created once at start-up whatever the
// modules, shown non-modally from every Setup item; closing only hides it. Each showing
// loads the controls from the values in memory; OK and Apply store what the user changed;
// the Include boxes write the module switches at once.

#include <QDialog>
#include <QString>

#include <array>

#include "ui_setupfrm.h"

// "1" for true, "0" for false.
QString BoolDigit(bool value);
// Writes key Mods of section Settings from PendingModuleFlags.
void SaveModuleSwitches();

class TSetupfrm : public QDialog, private Ui::TSetupfrm {
    Q_OBJECT
public:
    static constexpr int HelpTopic = 80;

    explicit TSetupfrm(QWidget *parent = nullptr);
    ~TSetupfrm() override;

    // True from the creation to the end of the first showing: the Include boxes' and the
    // sound list's handlers then do nothing.
    bool SetupLoading = true;

    void ApplySettings();
    void OKbtnClick();
    void ApplybtnClick();
    void CancelbtnClick();
    void BrowseBtnClick();
    void Browse3btnClick();

    // The module switches as Mods held them when this run started: what the Include boxes
    // are compared with for the information about the next start.
    std::array<bool, 4> StartModuleFlags() const { return m_startFlags; }

    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FormCreate();
    void FormShow();
    void FormClose();
    // True when the key was handled here.
    bool FormKeyDown(QKeyEvent *event);
    void cbSplashClick();
    void cbTrayClick();
    void cbInfoChange();
    void edRunChange();
    void edSaveChange();
    void cbAlarmChange();
    void IncludeClick(int module, bool checked);
    void ShowCaptionLabel();
    // The alarm sound as the memory holds it: the alarm window's value when that module is
    // on, else what this dialog last stored (none at first).
    int ShownAlarmType() const;

    std::array<bool, 4> m_startFlags{};
    // The lists are written only when the user chose in them, so that a value that no item
    // shows (an edited settings file) is not replaced by "no selection".
    bool m_infoChosen = false;
    bool m_alarmChosen = false;
    int m_storedAlarmType = 0; // the value stored here while the alarm module is off
};
