#pragma once
// Where the program keeps its settings: $SKVT_HOME when set, else $XDG_CONFIG_HOME/skvt,
// else ~/.config/skvt. Stands for the Windows directory of the settings file.

#include <QString>

// The settings folder, created when missing.
QString windowsDirectory();
// The settings file in it.
QString settingsFilePath();
