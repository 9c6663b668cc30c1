/*
 * Shows the last alarm's two texts in a dialog that stays on top, and takes the snooze answer. The
 * constructor copies the texts from AlarmSettings once, so they must be set before the dialog is
 * built. Each way of closing shown here ends in accept(), so the result code does not tell them
 * apart; the snooze buttons alone write SnoozeMinutes, and OK leaves it as it was.
 */
#include "alarms/alarmshofrm.h"

#include "alarms/alarmvalues.h"
#include "platform/fontmap.h"
#include "platform/services.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>

TAlarmShofrm::TAlarmShofrm(QWidget *parent)
    : QDialog(parent)
{
    setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                   | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint
                   | Qt::WindowStaysOnTopHint);
    // Needs setupUi first, which gives the size frozen here.
    setFixedSize(size());

    QFont formFont(mapFaceName(QStringLiteral("MS Sans Serif")));
    formFont.setPixelSize(13);
    setFont(formFont);
    QFont bold = formFont;
    bold.setBold(true);
    Label1->setFont(bold);

    connect(btn5, &QPushButton::clicked, this, &TAlarmShofrm::btn5Click);
    connect(btn10, &QPushButton::clicked, this, &TAlarmShofrm::btn10Click);
    connect(btn15, &QPushButton::clicked, this, &TAlarmShofrm::btn15Click);
    connect(btn20, &QPushButton::clicked, this, &TAlarmShofrm::btn20Click);
    connect(OKBtn, &QPushButton::clicked, this, &TAlarmShofrm::OKBtnClick);

    FormCreate();
}

void TAlarmShofrm::FormCreate()
{
    setWindowTitle(AlarmSettings.LastAlarm);
    Label1->setText(AlarmSettings.LastAlarm2);
    OKBtn->setFocus();
}

void TAlarmShofrm::snooze(int minutes)
{
    SnoozeMinutes = minutes;
    accept();
}

void TAlarmShofrm::btn5Click() { snooze(5); }
void TAlarmShofrm::btn10Click() { snooze(10); }
void TAlarmShofrm::btn15Click() { snooze(15); }
void TAlarmShofrm::btn20Click() { snooze(20); }
void TAlarmShofrm::OKBtnClick() { accept(); }

void TAlarmShofrm::reject()
{
    accept();
}

void TAlarmShofrm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A spontaneous show comes from the window system, such as a restore after minimizing; the
    // window then keeps its place.
    if (event->spontaneous())
        return;
    if (QScreen *screen = QGuiApplication::primaryScreen()) {
        // The frame includes the title bar, and move() places the frame's corner, so the whole
        // window is centred.
        QRect frame = frameGeometry();
        frame.moveCenter(screen->geometry().center());
        move(frame.topLeft());
    }
    OKBtn->setFocus();
}

void TAlarmShofrm::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F1) {
        services().help->showTopic(HelpTopic);
        return;
    }
    QDialog::keyPressEvent(event);
}
