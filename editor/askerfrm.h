#pragma once
// The confirmation at each match of a Replace: Yes (6), All (4), No (7), Cancel (2).

#include <QDialog>

#include "ui_askerfrm.h"

class TAskerfrm : public QDialog, private Ui::TAskerfrm {
    Q_OBJECT
public:
    static constexpr int ResultYes = 6;
    static constexpr int ResultAll = 4;
    static constexpr int ResultNo = 7;
    static constexpr int ResultCancel = 2;

    explicit TAskerfrm(QWidget *parent = nullptr);
    ~TAskerfrm() override; // keeps the position

    int Execute();
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;
    // Y, A and N answer without Alt too, as in the system's own dialogs where the focus is
    // on a button.
    void keyPressEvent(QKeyEvent *event) override;

private:
    void FormCreate();
    void FormShow();
    void FormDestroy();
};

extern TAskerfrm *Askerfrm;
