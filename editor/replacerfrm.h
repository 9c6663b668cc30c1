#pragma once
// The Replace dialog: the text to find and its replacement, each with its history,
// whole word and match case. Created once at start-up with the editor.

#include <QDialog>

#include "ui_replacerfrm.h"

class TReplacerfrm : public QDialog, private Ui::TReplacerfrm {
    Q_OBJECT
public:
    explicit TReplacerfrm(QWidget *parent = nullptr);
    ~TReplacerfrm() override;

    int Execute();
    QString FindText() const { return ComboBox1->currentText(); }
    void SetFindText(const QString &text) { ComboBox1->setEditText(text); }
    QString ReplaceText() const { return ComboBox2->currentText(); }
    int Options() const;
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

extern TReplacerfrm *Replacerfrm;
