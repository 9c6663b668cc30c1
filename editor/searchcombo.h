#pragma once
// The find and replace boxes: an editable combo box whose item list is the history.

#include <QString>

class QComboBox;
class QDialog;

// Limits the box to the longest search text and fills it from the stored history; the
// box then shows the newest entry, or nothing.
void LoadComboHistory(QComboBox *box, const QString &section);
// Adds the box's text to its list by the history rule and writes the section.
void StoreComboHistory(QComboBox *box, const QString &section);
// The fixed-size dialog frame and the dialogs' font.
void SetupSearchDialog(QDialog *dialog, bool systemMenu);
