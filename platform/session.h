#pragma once
// Ending the desktop session over D-Bus: the desktop's session manager (GNOME, then KDE),
// else logind. No call is made at all when SKVT_SESSION_DRYRUN is set (to any value) or
// the program runs on the offscreen platform: it then prints what it would have done and
// reports a refusal.

#include "platform/services.h"

#include <QString>

// True when ending the session must not really happen.
bool sessionEndIsDryRun();
// What a request does, for messages and the dry run: "log out", "restart the session (log
// out to the login screen)", "reboot the computer".
QString sessionEndDescription(SessionEnd how);
