#pragma once
// The Replace dialog: the text to find and its replacement, each with its history,
// whole word and match case. Created once at start-up with the editor.

#include "editor/searchdialog.h"

#include "ui_replacerfrm.h"

class TReplacerfrm : public TSearchDialog, private Ui::TReplacerfrm {
    Q_OBJECT
public:
    explicit TReplacerfrm(QWidget *parent = nullptr);
    ~TReplacerfrm() override;

    QString ReplaceText() const { return ComboBox2->currentText(); }

protected:
    void StoreOtherHistories() override;
};

extern TReplacerfrm *Replacerfrm;
