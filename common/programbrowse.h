#pragma once
// The open dialog of every Browse for a program (the Run window, the alarm properties and
// the Setup dialog's own-program field): one set of filters, and the name picked kept as
// the dialog gives it, since names here are case-sensitive and need no extension.
// The launcher menu's entry properties use it too.

#include <QString>
#include <QStringList>

// Programs, help files, all files, executables; the first is shown first.
QStringList ProgramFileFilters();
// Runs the open dialog for one file under the title, starting in the folder when one is
// given; the picked name, or empty when the user cancelled.
QString BrowseForProgram(const QString &title, const QString &directory = QString());
