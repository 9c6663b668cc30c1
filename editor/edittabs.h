#pragma once
// The editor's tab model: names, placeholders and captions of the ten tabs, the search
// for a tab that can take one more file, the status line's texts and the shortening of
// long paths for menu captions. No window here.

#include <QList>
#include <QString>

constexpr int TabCount = 10;
// Longest name a tab keeps in the settings file's lists.
constexpr int MaxStoredName = 255;

// "1".."9" for tabs 1..9, "0" for tab 10.
QChar TabDigit(int n);
// "- 1 -" .. "- 9 -", "- 0 -".
QString UntitledTabName(int n);
// The name is a placeholder: it begins with "- " and ends with " -".
bool IsUntitledName(const QString &name);
// The caption a tab shows for its name: the name part (after the last "/"; a
// placeholder is its own name part) in lower case, its first 12 characters and ".."
// when it has more than 14.
QString TabCaptionOf(const QString &name);
// What the tab model keeps of a caption: at most its first 12 characters.
QString StoredTabCaption(const QString &caption);

// Status line texts.
QString StatusSizeText(qint64 bytes);  // 1,023 / 1K / 1,024K

// A path of more than 50 characters shortened for a menu caption: the head up to its
// second "/", "..", and an end part that begins at a "/" and keeps the file name; with
// fewer than two separators its first 3 characters, "..", its last 45.
QString ShortenPath(const QString &path);
constexpr int ShortPathLength = 50;

// The free-tab search over the tabs' states (index 0 unused, tabs 1..10): the tabs it
// makes current in turn, and the one it takes (0 when none).
struct TabState {
    bool untitled = true;
    bool modified = false;
};
struct FreeTabPlan {
    QList<int> probes; // tabs made current, in order (the current tab is not among them)
    int untitledProbes = 0; // the first probes look for an untitled tab, the rest for any
    int taken = 0;     // the tab taken: the current one, the last probe, or 0 for none
};
FreeTabPlan PlanFreeTab(int current, const TabState (&tabs)[TabCount + 1]);
