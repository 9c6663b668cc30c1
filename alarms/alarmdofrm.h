#pragma once
// The alarm properties dialog: one alarm or scheduled program edited into a complete
// record. The caller puts the record (or a new record's seed) into EditedAlarmRecord,
// creates the dialog, runs it through services().dialogs->execModal and, on mrOk, takes
// EditedAlarmRecord back.

#include <QDialog>
#include <QString>

#include "ui_alarmdofrm.h"

class TypedLengthValidator;

// The record the dialog edits; on OK the new complete record, after Cancel unchanged.
extern QString EditedAlarmRecord;

class TAlarmDofrm : public QDialog, private Ui::TAlarmDofrm {
    Q_OBJECT
public:
    static constexpr int HelpTopic = 160;

    explicit TAlarmDofrm(QWidget *parent = nullptr);

    // The hour the hour spinner showed before its latest change.
    int PreviousHour = 0;

    void OKBtnClick();
    void SetupChoice();
    void TodayBtnClick();
    void NowBtnClick();
    void ZeroBtnClick();
    void BrowseBtnClick();
    // Moves the time by n minutes through the minute spinner, each step carrying.
    void ShiftMinutes(int n);
    // The day's upper bound for the chosen month, the day lowered to fit.
    void ClampAlarmDay();

    void done(int result) override;
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FormCreate();
    void FormShow();
    void sYearChange();
    void sMonthChange();
    void sDayChange();
    void sHourChange();
    void sMinuteChange();
    void sAMPMChange();
    void ShowDayName();
    QString DisplayedDateText() const;

    QStringList m_messages; // the histories as read at creation
    QStringList m_programs;
    TypedLengthValidator *m_messageLimit = nullptr;
};
