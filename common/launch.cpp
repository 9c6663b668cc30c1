/*
 * Splits a command line into program and parameters and hands them to the program starter, first
 * through shellExecute, then winExec, taking a code below 32 as failure. When both fail, an
 * unquoted line goes through the same steps again in quotes, so one launch can make four attempts.
 */
#include "common/launch.h"

#include "platform/screencursor.h"
#include "platform/services.h"
#include "common/utils.h"

namespace {


// An exception counts as code 0, which is below 32, so the caller goes on to its next attempt.
template <typename Call>
int guarded(Call call)
{
    HourGlassCursor busy;
    try {
        return call();
    } catch (...) {
        return 0;
    }
}

} // namespace

SplitCommand SplitCommandLine(const QString &commandLine)
{
    SplitCommand result;
    QString s = TrimBlanks(commandLine);
    if (s.startsWith(QLatin1Char('"'))) {
        s.remove(0, 1);
        const qsizetype q = s.indexOf(QLatin1Char('"'));
        if (q < 0) {
            // No closing quote: program stays empty and all the text becomes parameters.
            result.parameters = s;
        } else {
            s.remove(q, 1);
            result.program = s.left(q);
            result.parameters = s.mid(q);
        }
        return result;
    }
    qsizetype b = 0;
    while (b < s.size() && !IsBlank(s.at(b)))
        ++b;
    result.program = s.left(b);
    // Without a blank, b equals the size and mid gives an empty string.
    result.parameters = s.mid(b + 1);
    return result;
}

// The whole texts go to the program starter: nothing is cut to a buffer's size.
int LaunchProgram(const QString &commandLine, const QString &directory, int show, bool report)
{
    const SplitCommand split = SplitCommandLine(commandLine);
    ProgramStarter *starter = services().starter;
    int result = 0;
    if (starter)
        result = guarded([&] {
            return starter->shellExecute(split.program, split.parameters, directory, show);
        });
    if (result < 32 && starter)
        result = guarded([&] {
            return starter->winExec(TrimBlanks(split.program + QLatin1Char(' ') + split.parameters), show);
        });
    if (result < 32) {
        // The added quote ends the recursion after one retry, and only that inner call can report,
        // so at most one message appears.
        if (!commandLine.startsWith(QLatin1Char('"'))) {
            // Once more as one name, for a path with blanks in it.
            result = LaunchProgram(QLatin1Char('"') + commandLine + QLatin1Char('"'), directory, show, report);
        } else if (report && services().dialogs) {
            services().dialogs->messageDlg(QStringLiteral("Unable to open ")
                                               + UpperCaseAscii(TrimBlanks(commandLine))
                                               + QLatin1Char('.'),
                                           MsgType::Warning, mbOK);
        }
    }
    return result;
}
