#pragma once
// The Find dialog: the text to find with its history, whole word and match case.
// Created once at start-up with the editor and kept to the end of the run.

#include "editor/searchdialog.h"

#include "ui_finderfrm.h"

class TFinderfrm : public TSearchDialog, private Ui::TFinderfrm {
    Q_OBJECT
public:
    explicit TFinderfrm(QWidget *parent = nullptr);
    ~TFinderfrm() override;
};

extern TFinderfrm *Finderfrm;
