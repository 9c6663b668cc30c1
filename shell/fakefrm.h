#pragma once
// The starter window: the application's first window, created first and destroyed last,
// never on screen. It receives a second start's starter message, resets the flags the
// shell shares with the modules, loads the custom cursors, carries the popup menu that the
// bar uses in floating-icon mode, and at its destruction frees the settings file and
// closes help.

#include <QWidget>

#include "ui_fakefrm.h"

class TFakefrm : public QWidget, private Ui::Fakefrm {
    Q_OBJECT
public:
    explicit TFakefrm(QWidget *parent = nullptr);
    ~TFakefrm() override;

    // The bar takes this popup while it is created (floating-icon mode, its icon picture).
    using Ui_Fakefrm::PopupMenu1;

    // StarterMessage from a second start: the editor takes the file when it is on (through
    // Hooks.starterMessage); the answer is 0 in every case.
    int WMStarter(QString &text);

    void FormCreate();
    void FormDestroy();
    void About1Click();
    void Setup1Click();
    void Menu1Click();
    void Edit1Click();
    void Run1Click();
    void Alarm1Click();

    // The exit side, in fakefrm_exit.cpp: the popup's opening, the four Exit items (tag =
    // the ExitMode they choose) and the close query that every close request runs.
    void PopupMenu1Popup();
    void Vantoro1Click(int tag);
    void FormCloseQuery(bool &canClose);

protected:
    void closeEvent(QCloseEvent *event) override;
};

// The bar's About item: passes the call on to the starter window's About command.
void ShowAboutBox();
