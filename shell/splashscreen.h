#pragma once
// The title screen while the windows of the run are created, and the About box.

#include <QDialog>

#include "ui_splashscreen.h"

class TSplashScreen : public QDialog, private Ui::SplashScreen {
    Q_OBJECT
public:
    // The Help button's modal result: the box closes, then help shows its contents.
    static constexpr int HelpResult = 7;

    // Lays itself out for AboutMode: the title screen shows itself at once.
    explicit TSplashScreen(QWidget *parent = nullptr);

    void FormCreate();
    void HelpbtnClick();

    // The texts of this edition.
    static QString rightsNotice();
    static QString versionText();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void reject() override;
};

// The title screen while it exists, else null.
extern TSplashScreen *SplashScreen;
