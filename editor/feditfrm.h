#pragma once
// The "File Filter" dialog: the description and the mask list of one file filter. The
// caller puts the entry into EditedFilterEntry (empty for a new filter), runs the dialog
// through services().dialogs->execModal and, on mrOk, takes EditedFilterEntry back as
// "description|masks".

#include <QDialog>
#include <QString>

#include "ui_feditfrm.h"

// The entry handed to the dialog and back; at most MaxFilterEntryLength characters.
extern QString EditedFilterEntry;
constexpr int MaxFilterEntryLength = 255;

class TFEditfrm : public QDialog, private Ui::TFEditfrm {
    Q_OBJECT

public:
    explicit TFEditfrm(QWidget *parent = nullptr);

    void OKbtnClick();
    void UpdateFilterOk();

    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void FitTexts();
    void FormCreate();
    void FormShow();
    void FormClose();
    void Edit1Change();
    void Edit2Change();
};
