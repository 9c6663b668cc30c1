#pragma once
// One display font per module, kept in the module's own section of the settings file.
//
// Module numbers: 2 launcher menu ("Menu"), 3 editor ("Edit"), 4 Run ("Run"), 5 alarm
// list ("Alarm"); 6 is the Setup dialog's section. Every module font passes through the
// one font carrier FontDialog1: loading puts the stored font into it, Set Font runs it,
// saving reads the choice from it and applying copies it to the module's controls.

#include <QFont>
#include <QString>
#include <functional>

// Section names by module number; 0 and 1 are empty and never used.
extern const char *const ModuleSectionNames[7];
QString ModuleSectionName(int n); // empty for numbers outside 2..6

// The program's one font dialog.
struct FontCarrier {
    QFont font;
    int minFontSize = 8;
    int maxFontSize = 14;
    bool fixedPitchOnly = false;
    // Runs the dialog through the dialogs service; true when the user confirmed, and
    // then font holds the choice. The dialog offers no effects: underline and strike-out
    // stay as they were in the font it started with.
    bool execute();
};
extern FontCarrier FontDialog1;

// The tables, per module number 2..5.
extern QString ModuleFontName[6];
extern short ModuleFontSize[6];
extern short ModuleFontStyle[6];

void LoadModuleFont(int n);
void SaveModuleFont(int n);
void ApplyModuleFont(int n);

// A module window registers the controls that take its font. The function returns false
// when it refuses the font (the editor refuses a font that is not fixed-pitch, and then
// must leave its controls as they were). The editor (3) never gets a proportional font:
// such a font is replaced by Courier New 10 in memory, with the warning
// "DU Deza must use a fixed font." once the editor is ready.
using ModuleFontTarget = std::function<bool(const QFont &)>;
void SetModuleFontTarget(int n, ModuleFontTarget target);

// The Set Font protocol: limits and pitch into the carrier, the module's current font
// into it, the dialog, and SaveModuleFont on OK. True when a font was saved.
bool RunModuleFontDialog(int n, const QFont &current, int minSize, int maxSize,
                         bool fixedPitchOnly);

// Style bits of the settings file.
constexpr int FontStyleBold = 1;
constexpr int FontStyleItalic = 2;
constexpr int FontStyleUnderline = 4;
constexpr int FontStyleStrikeOut = 8;
void ApplyFontStyle(QFont &font, int style);
int FontStyleOf(const QFont &font);
