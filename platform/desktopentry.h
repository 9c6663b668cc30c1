#pragma once
// Reading freedesktop desktop entries (.desktop files): finding them in the applications
// folders, reading the keys of one group, and the value types of the keys.
//
// Desktop entries are outside input. Every read is bounded: files over
// MaxDesktopEntrySize are not read, a walk stops after MaxDesktopFiles entries and
// MaxDesktopDirEntries names, goes at most MaxApplicationDepth folders deep and never
// follows a link to a folder (so a link loop is never entered); a line that is not valid
// UTF-8 is skipped as if it were not there.

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>

constexpr qint64 MaxDesktopEntrySize = 1024 * 1024; // also the limit of index.theme
constexpr int MaxDesktopFiles = 10000;
constexpr int MaxDesktopDirEntries = 100000;
constexpr int MaxApplicationDepth = 4;

// A file read whole when it is a regular file of at most limit bytes; empty otherwise.
QByteArray readSmallFile(const QString &path, qint64 limit = MaxDesktopEntrySize);

// The keys of one group ("Desktop Entry") of a key file, values raw (no escapes undone,
// blanks around "=" and at the ends taken off). The first line of a key counts; localised
// keys stay under their full name ("Name[de]").
QHash<QString, QString> desktopEntryGroup(const QByteArray &text, const QString &group);

// $XDG_DATA_HOME (default ~/.local/share), then each of $XDG_DATA_DIRS (default
// /usr/local/share:/usr/share); relative paths are ignored, each folder once.
QStringList xdgDataDirs();
// The applications folder of each of xdgDataDirs(), in order.
QStringList applicationDirs();

// Walks applications folders in order and calls onEntry for each *.desktop file whose
// desktop file id (its path below the folder, "/" turned into "-") has not been seen in
// an earlier file: the first file of an id hides the later ones. Within a folder, names
// are taken in sorted order. onFolder, when set, is called for every folder entered.
void walkDesktopEntries(const QStringList &dirs,
                        const std::function<void(const QString &id, const QString &path)> &onEntry,
                        const std::function<void(const QString &folder)> &onFolder = {});

// A string value with its escapes \s \n \t \r \\ undone (an unknown escape is kept).
QString desktopString(const QString &raw);
// The entries of a list value separated by ";" ("\;" stands for a ";" inside an entry),
// each with its escapes undone; empty entries are dropped.
QStringList desktopStringList(const QString &raw);
// A Boolean value: only "true" is true.
bool desktopBool(const QString &raw);

// The locale that localised keys are matched against: LC_ALL, LC_MESSAGES or LANG, the
// first that is set and not empty.
QString messagesLocale();
// A localised key ("Name"): the value of the best match of the locale
// (lang_COUNTRY@MODIFIER, lang_COUNTRY, lang@MODIFIER, lang, then the key itself), with
// its escapes undone. Null when the key is missing.
QString desktopLocaleString(const QHash<QString, QString> &keys, const QString &key,
                            const QString &locale);
