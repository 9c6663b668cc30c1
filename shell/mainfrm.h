#pragma once
// The floating bar: a frameless window on top of all others with the caption line (also
// its drag handle) above the buttons that show the module windows and open the exit menu.
// In floating-icon mode it shrinks to the program's icon under a clock. It owns the
// program's one timer, whose tick refreshes the caption line and drives the alarm check.

#include "ui_mainfrm.h"

#include <QDateTime>
#include <QPoint>
#include <QString>
#include <QWidget>

class QMenu;
class QTimer;

// What the caption line shows for an InfoType, by the number of modules on: the title,
// the date and time, or free memory and resources; longer texts for wider bars.
QString InfoTextFor(int infoType, int moduleCount, const QDateTime &now, qint64 freeBytes,
                    int resourcesPercent);
// The clock of floating-icon mode: the hour without a leading zero on the 12-hour clock,
// the time separator and the minutes ("12:07" at 0:07).
QString FloatingClockText(const QDateTime &now);
// The caption line's font for a resolution in pixels per inch: "Small Fonts" 6 below 120,
// else "MS Sans Serif" 8; "MS Sans Serif" 8 when the first cannot be had.
QFont CaptionLineFont(int pixelsPerInch);

// The size above which the size guard warns about the settings file.
constexpr qint64 SettingsSizeWarnBytes = 61440;

class TMainfrm : public QWidget, private Ui::TMainfrm {
    Q_OBJECT
public:
    explicit TMainfrm(QWidget *parent = nullptr);
    ~TMainfrm() override;

    // The one-second tick; the Setup dialog stops and starts it around a floating-icon
    // change.
    QTimer *Timer1 = nullptr;

    // One tick at once (the Setup dialog after applying its values).
    void TickNow() { Timer1Timer(); }
    void Timer1Timer();
    void UpdateInfoLine();
    // The application's idle handler; done is set true (wait for the next message).
    void AppIdle(bool &done);

    // The exit menus' handler: ExitMode := tag, then the bar is closed.
    void Vantoro1Click(int tag);
    void sbExitClick();
    void sbMenuClick();
    void sbEditClick();
    void sbRunClick();
    void sbAlarmClick();
    void Setup1Click();
    void About1Click();

    // The size guard: warns when the settings file in use has grown past 60K.
    void CheckSettingsSize();
    // True when a point (screen coordinates) lies on the drag handle, the caption line.
    bool IsDragHandle(const QPoint &globalPos) const;

    QString infoText() const { return m_infoText; }
    QString captionText() const;
    // The bar's client area (inside its one-pixel border).
    QSize clientSize() const;
    QWidget *button(int tag) const;
    QLabel *captionLine() const { return Label1; }
    QLabel *picture() const { return Image1; }
    QMenu *popupAbout() const { return m_popupAbout; }
    QMenu *popupExit() const { return m_popupExit; }
    // The popup menu in force: PopupAbout in button mode, the starter window's menu in
    // floating-icon mode.
    QMenu *popupMenu() const { return m_popupMenu; }
    QPoint rememberedPlace() const { return m_rememberedPlace; }

    friend void ArrangeBar(TMainfrm *bar);

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FormCreate();
    void FormShow();
    void FormClose();
    void FormKeyDown(QKeyEvent *event);
    void setClientSize(int width, int height);
    void applyCaptionColours();

    QMenu *m_popupAbout = nullptr;
    QMenu *m_popupExit = nullptr;
    QMenu *m_popupMenu = nullptr;
    QString m_infoText;
    QPoint m_rememberedPlace;
    bool m_captionActive = false;
    bool m_coloursSet = false;
    // Dragging by the caption line where the window system cannot move the window itself.
    bool m_dragging = false;
    QPoint m_dragOffset;
};

// Sizes the bar for button mode or floating-icon mode.
void ArrangeBar(TMainfrm *bar);
// The hidden starter window and its popup menu, or null before it exists.
QWidget *StarterWindow();
QMenu *StarterPopupMenu();
