#pragma once
// The alarm pop-up: the alarm's time as caption, its message, and the snooze buttons.
// Every button closes it with OK; a snooze button first sets SnoozeMinutes.

#include <QDialog>

#include "ui_alarmshofrm.h"

class TAlarmShofrm : public QDialog, private Ui::TAlarmShofrm {
    Q_OBJECT
public:
    static constexpr int HelpTopic = 60;

    explicit TAlarmShofrm(QWidget *parent = nullptr);

    void btn5Click();
    void btn10Click();
    void btn15Click();
    void btn20Click();
    void OKBtnClick();

    // Esc and the window's close box answer as OK does.
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void FormCreate();
    void snooze(int minutes);
};
