#pragma once
// The program groups of this desktop, answered in the text form of the "Progman" service:
// the programs of the freedesktop desktop entries, one group per main category.
//
// "Groups": one group name a line (lines end in CR LF), in this order: AudioVideo,
// Development, Education, Game, Graphics, Network, Office, Science, Settings, System,
// Utility, and Other for the programs of no main category; only the groups that hold a
// program. Audio and Video count as AudioVideo; a program shows in each of its groups.
//
// A group (its name in any letter case): a line describing it ("<name>",,<count>,0),
// then one line per program, sorted by title: "<title>","<command>",<directory>,<icon
// file>,0,0,0,0,0. A field in double quotes may hold commas, and "" stands for one
// double quote in it; the directory and icon file are quoted when they hold a comma or a
// double quote.
//
// The entries are read when the link opens and freed when it closes; the service's
// program never runs by itself, so it is never running before and closing it frees what
// is left.

#include "platform/services.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>

// The arguments of an Exec value (its string escapes already undone): split at blanks,
// double quotes grouping with \" \` \$ \\ inside them, every field code removed (an
// argument that was only a field code goes), "%%" giving "%". Nothing when a quote is
// not closed.
std::optional<QStringList> splitDesktopExec(const QString &exec);

// The arguments joined into a command line for the program starter: an empty argument or
// one holding a blank is put in double quotes. Nothing when there is no argument, the
// program is empty, or an argument holds a double quote (the starter cannot pass one).
std::optional<QString> starterCommandLine(const QStringList &args);

// A field of a group line in double quotes, a double quote in it doubled.
QString quotedGroupField(const QString &text);

class DesktopProgramGroups : public ProgramGroups {
public:
    bool setLink(const QString &service, const QString &topic) override;
    bool openLink() override;
    std::optional<QString> requestData(const QString &item, int timeoutMs) override;
    void closeLink() override;
    bool serverRunning() override { return false; }
    void closeServer() override { closeLink(); }

    // The number of programs read when the link opened.
    int programCount() const { return m_programs; }

private:
    bool m_progman = false;
    bool m_linked = false;
    int m_programs = 0;
    QString m_groups;                  // the reply to "Groups"
    QHash<QString, QString> m_replies; // lower-cased group name -> its reply
};
