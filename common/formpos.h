#pragma once
// Window places kept in key Position of each window's section: "left top" for fixed-size
// windows, "left top width height" for sizeable ones; -1 as left or top centres.
// A form is fixed-size when its minimum size equals its maximum size.

#include <QRect>
#include <QString>

class QWidget;

constexpr int MaxPositionLength = 24;

bool IsSizeableForm(const QWidget *form);
void RestoreFormPosition(QWidget *form, const QString &section, int defLeft, int defTop,
                         int defWidth, int defHeight);
void SaveFormPosition(QWidget *form, const QString &section);
// Pulls the window back inside the right and bottom edges of the screen that holds most
// of it.
void KeepFormOnScreen(QWidget *form);
// The geometry of the screen that holds most of frame; the primary screen when none does.
QRect ScreenHolding(const QRect &frame);
// A sizeable module window's frame: a system menu, a maximize box, no minimize box.
void SetModuleWindowFlags(QWidget *form);

// The defaults of each window, as the windows pass them at creation.
struct FormPlace {
    const char *window;   // class name
    const char *section;  // section of key Position
    bool sizeable;
    int left, top, width, height; // "centred" windows pass their own centred place
    bool centred;         // left and top computed from the window's own size
    bool keepOnScreen;    // pulled back inside the screen when shown
};
// The place table entry for a section, or null.
const FormPlace *FormPlaceFor(const QString &section);
