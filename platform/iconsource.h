#pragma once
// Icons taken from files, 32 x 32, by file and index:
// - icon files (.ico): one icon, the image nearest to 32 x 32;
// - Windows PE and NE executables and icon libraries: one icon per icon group resource,
//   in the order of the resource directory;
// - PNG, XPM and SVG pictures: one icon;
// - desktop entries (.desktop): one icon, named by their Icon key (a path or a theme name);
// - programs by name ("xterm", "/usr/bin/gimp"): one icon, from the desktop entry whose
//   Exec names the program, else the theme icon of the program's name.
// Theme names are looked up in the freedesktop icon theme folders: the current theme and
// the themes it inherits, then hicolor, then the plain pictures of each folder
// (/usr/share/pixmaps).
// A theme's description is read once and its folders' names once; each name's result,
// found or not, is kept until one of the folders changes, which is looked at once per pass
// of the event loop (at every lookup without an application).
//
// A damaged, truncated or hostile file gives no icon; it never crashes the program. SVG
// pictures from files are rendered in a helper process (skvt-svgrender) under a memory
// limit and a 2 s time limit, and cached for the run by path, size and modification time;
// one that fails there gives no icon.

#include <QIcon>
#include <QImage>
#include <QString>
#include <QStringList>

// The number of icons in a file; 0 when it has none or cannot be read.
int iconCount(const QString &fileName);

// Icon number index of a file, 32 x 32; a null icon when there is none.
QIcon iconFromFile(const QString &fileName, int index);

// The program's own icons: 0 the application icon (MAINICON), 1 a submenu entry's picture
// (ICON_1), 2 a program entry's picture (ICON_2). A null icon for any other index.
QIcon programIcon(int index);

// The icon folders searched for theme names, in order: each folder may hold themes
// (<folder>/<theme>/index.theme and its size folders) and plain pictures, as
// /usr/share/pixmaps does. A non-empty list also stops the search of the desktop entries
// of the system (set them with setDesktopEntrySearchPaths), so tests see only their own
// files. An empty list restores the defaults: $XDG_DATA_HOME/icons, each
// $XDG_DATA_DIRS/icons, /usr/share/pixmaps, and the applications folders beside them.
void setIconSearchPaths(const QStringList &themeDirs);

// The folders searched for desktop entries when a program is named; an empty list after
// setIconSearchPaths with folders searches none.
void setDesktopEntrySearchPaths(const QStringList &applicationDirs);

// The picture behind iconFromFile and programIcon (32 x 32, or null).
QImage iconImageFromFile(const QString &fileName, int index);
QImage programIconImage(int index);

// The file that a theme icon name stands for, the size nearest 32 x 32; empty when none.
QString findThemeIcon(const QString &name);
