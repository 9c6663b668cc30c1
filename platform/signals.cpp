/*
 * Turns termination signals and the session manager's request into calls of one stored close
 * query. A signal handler only writes a byte to a socket pair; a notifier in the event loop then
 * drains it and runs the query, where ordinary code is allowed. The pending flag spans both
 * halves, from the signal until the query returns.
 */
#include "platform/signals.h"

#include <QGuiApplication>
#include <QSessionManager>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int pipeFds[2] = {-1, -1};             // [0] written by the handler, [1] read in the loop
volatile std::sig_atomic_t pending = 0; // a signal is queued or being handled
SessionEndRequests::CloseQuery closeQuery;
bool isInstalled = false;

const int handledSignals[] = {SIGTERM, SIGINT, SIGHUP};

extern "C" void onSignal(int signalNumber)
{
    // The interrupted code may be about to read errno, which write can change.
    const int savedErrno = errno;
    if (pending) {
        // Asked again while the first request still runs: end the default way.
        std::signal(signalNumber, SIG_DFL);
        // The signal is blocked while its own handler runs, so the default action strikes when
        // this handler returns.
        std::raise(signalNumber);
        errno = savedErrno;
        return;
    }
    // Set before the write, because another handled signal can interrupt this handler and must
    // already find it set.
    pending = 1;
    const unsigned char byte = static_cast<unsigned char>(signalNumber);
    [[maybe_unused]] const ssize_t written = ::write(pipeFds[0], &byte, 1);
    errno = savedErrno;
}

// The answer is dropped, since a signal has no sender waiting for one.
void runQuery()
{
    if (closeQuery)
        closeQuery();
}

void drainAndRun()
{
    unsigned char buffer[16];
    bool any = false;
    for (;;) {
        // The socket does not block, so once it is empty read fails with EAGAIN and the loop ends.
        const ssize_t n = ::read(pipeFds[1], buffer, sizeof buffer);
        if (n > 0) {
            any = true;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        break;
    }
    if (any)
        runQuery();
    // Cleared only after the query returns; if it declined, the next signal starts a fresh
    // request.
    pending = 0;
}

bool setUpPipe()
{
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, pipeFds) != 0) {
        pipeFds[0] = pipeFds[1] = -1;
        return false;
    }
    return true;
}

} // namespace

namespace SessionEndRequests {

void install(CloseQuery query)
{
    closeQuery = std::move(query);
    if (isInstalled)
        return;
    isInstalled = true;

    // The pair and its notifier come before the handlers, so no signal writes to descriptor -1. If
    // the pair fails, signals keep their previous handling.
    if (setUpPipe()) {
        auto *notifier = new QSocketNotifier(pipeFds[1], QSocketNotifier::Read,
                                             QCoreApplication::instance());
        QObject::connect(notifier, &QSocketNotifier::activated, notifier, [] { drainAndRun(); });
        struct sigaction action = {};
        action.sa_handler = onSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        for (const int s : handledSignals)
            ::sigaction(s, &action, nullptr);
    }

    if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        QObject::connect(app, &QGuiApplication::commitDataRequest, app,
                         [](QSessionManager &manager) {
                             // The close query may ask about unsaved work.
                             manager.allowsInteraction();
                             // Without a query nothing objects and the session may end.
                             const bool ending = closeQuery ? closeQuery() : true;
                             if (!ending)
                                 manager.cancel();
                             manager.release();
                         });
    }
}

bool installed()
{
    return isInstalled;
}

} // namespace SessionEndRequests
