#pragma once
// The menu window's rules that need no window: which commands are enabled, and the
// status line text.

#include <QString>

struct MenuCommandState {
    int currentLevel = 1;
    bool rowSelected = false;
    int menuTotal = -1;        // index of the last entry, -1 for an empty level
    QString currentTitle;
    QString homeMenu;
    bool clipFilled = false;   // the cut and copy buffer holds an entry
    bool transferVisible = false;
};

struct MenuEnabling {
    bool back = false;        // Back button and items, the Esc twin
    bool home = false;        // Home button and items
    bool newItem = false;     // New button, New Item
    bool properties = false;  // Properties button and item, Open
    bool rowCommands = false; // Delete, Cut, Copy and their twins
    bool paste = false;       // Paste and its twin
    bool startMenu = false;   // never
    bool setHomeMenu = false;
    bool transferChecked = false;
};

MenuEnabling menuEnabling(const MenuCommandState &state);

// The first "&" doubled, so that the status line shows it instead of underlining the
// next character; further ones stay single.
QString DoubleFirstAmpersand(const QString &text);
