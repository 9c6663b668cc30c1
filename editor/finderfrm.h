#pragma once
// The Find dialog: the text to find with its history, whole word and match case.
// Created once at start-up with the editor and kept to the end of the run.

#include <QDialog>

#include "ui_finderfrm.h"

class TFinderfrm : public QDialog, private Ui::TFinderfrm {
    Q_OBJECT
public:
    explicit TFinderfrm(QWidget *parent = nullptr);
    ~TFinderfrm() override;

    // Shows the dialog modally; the history and the position are kept at every close.
    int Execute();
    QString FindText() const { return ComboBox1->currentText(); }
    void SetFindText(const QString &text) { ComboBox1->setEditText(text); }
    // The option bits of the two check boxes.
    int Options() const;
    // The history and the position, as at the close of the dialog.
    void FormClose();

    void done(int result) override;
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void FormCreate();
    void FormShow();
    void ComboBox1Change();

    bool m_running = false;
};

extern TFinderfrm *Finderfrm;
