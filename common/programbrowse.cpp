/*
 * Fills one open-dialog request with the shared filters and hands it to the platform's dialogs
 * service. Of the names that come back the first is used; a cancelled dialog and an absent service
 * both give an empty string.
 */
#include "common/programbrowse.h"

#include "platform/services.h"

QStringList ProgramFileFilters()
{
    return {QStringLiteral("Programs (*.exe *.pif *.com *.bat)"),
            QStringLiteral("Help Files (*.hlp)"),
            QStringLiteral("All Files (*)"),
            // Programs here have no extension; a filter named for them shows every file.
            QStringLiteral("Executable files (*)")};
}

QString BrowseForProgram(const QString &title, const QString &directory)
{
    Dialogs *dialogs = services().dialogs;
    if (!dialogs)
        return QString();
    FileDialogRequest request;
    request.title = title;
    request.directory = directory;
    request.filters = ProgramFileFilters();
    const QStringList chosen = dialogs->openFiles(request);
    return chosen.isEmpty() ? QString() : chosen.constFirst();
}
