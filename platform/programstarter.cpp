#include "platform/programstarter.h"
#include "platform/realservices.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace {

bool isBlank(QChar c)
{
    return c.unicode() <= 32;
}

struct WindowsProgram {
    const char *name;
    QStringList counterparts;
};

// Debian's programs for the Windows programs of the first-run data.
const QList<WindowsProgram> &windowsPrograms()
{
    static const QStringList fileManagers = {
        QStringLiteral("pcmanfm-qt"), QStringLiteral("pcmanfm"), QStringLiteral("thunar"),
        QStringLiteral("nautilus"), QStringLiteral("nemo"), QStringLiteral("caja"),
        QStringLiteral("dolphin"), QStringLiteral("spacefm"), QStringLiteral("xfe"),
    };
    static const QList<WindowsProgram> table = {
        {"PROGMAN", fileManagers},
        {"WINFILE", fileManagers},
        {"CALC",
         {QStringLiteral("gnome-calculator"), QStringLiteral("kcalc"), QStringLiteral("galculator"),
          QStringLiteral("mate-calc"), QStringLiteral("qalculate-gtk"), QStringLiteral("qalculate-qt"),
          QStringLiteral("xcalc")}},
        {"PBRUSH",
         {QStringLiteral("kolourpaint"), QStringLiteral("pinta"), QStringLiteral("mtpaint"),
          QStringLiteral("drawing"), QStringLiteral("gpaint"), QStringLiteral("gimp")}},
    };
    return table;
}

// An executable file is run when it is a program the system can start by itself (a
// binary or a script with an interpreter line); a document that merely carries the
// execute bit, as every file on some removable media does, is opened instead.
bool isRunnable(const QFileInfo &fi)
{
    if (!fi.isFile() || !fi.isExecutable())
        return false;
    QFile f(fi.absoluteFilePath());
    if (!f.open(QIODevice::ReadOnly))
        return true; // execute-only: let the system try
    const QByteArray head = f.read(4);
    return head.startsWith("#!") || head == "\x7f" "ELF";
}

int startDetached(const QString &program, const QStringList &arguments, const QString &directory)
{
    return QProcess::startDetached(program, arguments, directory) ? StartedCode : seAccessDenied;
}

int start(const QString &file, const QStringList &arguments, const QString &directory)
{
    if (file.isEmpty())
        return seFileNotFound;
    // A folder that does not exist cannot be the working directory; the program then
    // runs in ours.
    const QString workDir = !directory.isEmpty() && QFileInfo(directory).isDir()
        ? QFileInfo(directory).absoluteFilePath() : QString();

    const bool bare = !file.contains(QLatin1Char('/'));
    if (bare) {
        const QStringList counterparts = windowsCounterparts(file);
        if (!counterparts.isEmpty()) {
            for (const QString &name : counterparts) {
                const QString path = QStandardPaths::findExecutable(name);
                if (!path.isEmpty())
                    return startDetached(path, arguments, workDir);
            }
            return seFileNotFound;
        }
        const QString onPath = QStandardPaths::findExecutable(file);
        if (!onPath.isEmpty() && isRunnable(QFileInfo(onPath)))
            return startDetached(onPath, arguments, workDir);
    }

    const QFileInfo fi(QDir(workDir.isEmpty() ? QDir::currentPath() : workDir).absoluteFilePath(file));
    if (!fi.exists())
        return seFileNotFound;
    if (isRunnable(fi))
        return startDetached(fi.absoluteFilePath(), arguments, workDir);
    if (!fi.isReadable())
        return seAccessDenied;
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (opener.isEmpty())
        return seNoAssociation;
    // The absolute name, so that no name is ever taken for an option of xdg-open.
    return QProcess::startDetached(opener, {fi.absoluteFilePath()}, workDir) ? StartedCode
                                                                             : seNoAssociation;
}

} // namespace

QStringList splitArguments(const QString &text)
{
    QStringList args;
    QString current;
    bool inArgument = false;
    bool quoted = false;
    for (QChar c : text) {
        if (c == QLatin1Char('"')) {
            quoted = !quoted;
            inArgument = true;
        } else if (!quoted && isBlank(c)) {
            if (inArgument)
                args.append(current);
            current.clear();
            inArgument = false;
        } else {
            current += c;
            inArgument = true;
        }
    }
    if (inArgument)
        args.append(current);
    return args;
}

QStringList windowsCounterparts(const QString &name)
{
    QString base = name.toUpper();
    if (base.endsWith(QLatin1String(".EXE")))
        base.chop(4);
    for (const WindowsProgram &p : windowsPrograms())
        if (base == QLatin1String(p.name))
            return p.counterparts;
    return {};
}

// The show command is the started program's business on this desktop; it is not passed on.
int DesktopProgramStarter::shellExecute(const QString &file, const QString &parameters,
                                        const QString &directory, int)
{
    return start(file, splitArguments(parameters), directory);
}

int DesktopProgramStarter::winExec(const QString &commandLine, int)
{
    QStringList args = splitArguments(commandLine);
    if (args.isEmpty())
        return seFileNotFound;
    const QString program = args.takeFirst();
    return start(program, args, QString());
}

ProgramStarter *realProgramStarter()
{
    static DesktopProgramStarter s;
    return &s;
}
