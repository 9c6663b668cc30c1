#pragma once
// Icons whose picture is read when it is first needed (painted, measured or asked for)
// instead of when the window is made, so that the glyphs of windows that stay hidden cost
// nothing at start. The picture itself is drawn by the toolkit's own icon for the file,
// so it looks the same and stays sharp at every scale.

#include <QIcon>
#include <QPixmap>
#include <QString>

#include <functional>

class QLabel;

// The icon of one of our SVG pictures (a resource name such as ":/glyphs/bar-menu.svg").
// All icons of one file share one picture, read once.
QIcon DeferredIcon(const QString &resource);

// The program's own icon, and its picture at the picture's own size (32 x 32) as an image
// file of it would give.
QIcon ProgramIcon();
QPixmap ProgramPicture();

// The picture that a hidden label of a window holds for the window's rows: read into the
// label at its first use (not when the window is made) and kept there.
QPixmap HeldPicture(QLabel *holder, const QString &resource);

// An icon that make() gives at the icon's first use.
QIcon DeferredIcon(std::function<QIcon()> make);

// Makes the application's style hand out the few pictures of its own that windows take at
// creation (the menu bar's overflow arrow) in the same deferred way. Call once, after the
// application object exists and before the first window is made.
void DeferStyleIcons();
