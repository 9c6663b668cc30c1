#pragma once
// Copying the program groups of the "Progman" service into the launcher menu: a submenu
// entry "PM Groups" in the root, one submenu entry per group in it, one program entry per
// item of a group in the group's menu. This is the part that needs no window: reading the
// replies, the entry texts, their order, the titles the groups get, and the writing of
// the menus' sections.
//
// Model code: QtCore only.

#include "menu/menustore.h"

#include <QList>
#include <QString>
#include <QStringList>

class IniFile;

constexpr int MaxProgmanGroups = MaxMenuEntries - 1; // groups imported at most
constexpr int MaxProgmanItems = MaxMenuEntries - 1;  // item lines of a group looked at
constexpr int ProgmanRequestTimeout = 1000;          // ms
constexpr int MaxProgmanFieldLength = 255;
inline const QString PMGroupsTitle = QStringLiteral("PM Groups");
inline const QString ProgmanService = QStringLiteral("Progman");
inline const QString ProgmanIconFile = QStringLiteral("PROGMAN.EXE");

// What an item line of a group reply gives.
struct ProgmanItem {
    QString Title;     // up to 255 characters each
    QString Command;
    QString Directory;
    QString IconPath;
    qint32 Y = 0;      // read (it must be a number) but not used
    qint32 IconIndex = 0;
};

// An item line: comma-separated fields, the title and the command line in double quotes,
// then the directory, the icon path, X, Y, the icon index and at least one more field.
// A field in double quotes may hold commas, and "" in it stands for one double quote; the
// fields after the command may be quoted too. True when the line is an item line and Y
// and the icon index are numbers (the other fields are filled even when they are not).
bool ParseGroupItemLine(const QString &line, ProgmanItem &item);

// The texts in alphabetical order without regard to letter case; texts that differ only
// in case keep their order.
QStringList SortedIgnoringCase(const QStringList &texts);

// The entry of an item: a program entry in normal state, its title trimmed and cut to
// 40 characters, its other fields trimmed as the reader trims them. Empty when that entry
// cannot be stored so that it reads back as written (MenuItemProblem).
QString ProgmanItemEntry(const ProgmanItem &item);

// The entries of a group reply, in the order they are written: the first line (the
// group's own) is skipped, of the others the first 49 are looked at, and those that give
// an entry come sorted without regard to letter case.
QStringList ProgmanGroupEntries(const QString &reply);

// The submenu entry of a group under "PM Groups", with the service's group icon.
QString ProgmanGroupEntry(const QString &title);

// A group to import: its name as the service knows it (for the request) and the title
// its menu gets (its submenu entry and its section).
struct ProgmanGroup {
    QString name;
    QString title;
};

// The groups of a "Groups" reply that are imported, in order: blank lines are no groups;
// the names sorted without regard to letter case, the first 49 of them. A name is trimmed
// and cut to 40 characters once; a title that would overwrite another menu ("Main Menu",
// "PM Groups", an earlier group's, or an existing menu that the "PM Groups" menu being
// replaced does not list) becomes the name followed by " (PM)" when that is free, else
// the group is left out; so is a group whose entry cannot be stored.
QList<ProgmanGroup> PlanProgmanGroups(const QStringList &groupNames, const IniFile &ini);

// Rewrites "Menu: PM Groups" with one submenu entry per group.
void WriteProgmanGroupsMenu(IniFile &ini, const QList<ProgmanGroup> &groups);
// Rewrites a group's menu with its entries.
void WriteProgmanGroupMenu(IniFile &ini, const QString &title, const QStringList &entries);
