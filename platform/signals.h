#pragma once
// Requests from outside to end the program: SIGTERM, SIGINT and SIGHUP, and the desktop
// session manager's question before the session ends. Both run one close query, which the
// shell supplies; the signals reach it through a self-pipe in the event loop, never inside
// the signal handler.
//
// A second signal that arrives while the first is still being handled ends the program
// the default way, so that a stuck close query can always be interrupted.

#include <functional>

namespace SessionEndRequests {

// Runs the program's close query; true when the program is going to end.
using CloseQuery = std::function<bool()>;

// Installs the signal handlers and the session manager's connection (once; later calls
// only replace the query). Call from the main thread once the application object exists.
void install(CloseQuery query);
// True once install() has run.
bool installed();

} // namespace SessionEndRequests
