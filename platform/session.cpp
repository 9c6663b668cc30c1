/*
 * Ends, restarts or reboots the desktop session with blocking D-Bus calls. endSession first rules
 * out a dry run, then picks one route by which session manager is registered on the session bus,
 * and falls back to logind on the system bus. Each route builds its method call and hands it to
 * callOk, which waits for the reply, so the calling thread stands still meanwhile. Failure text
 * travels back through the reason pointers, which may be null.
 */
#include "platform/session.h"
#include "platform/realservices.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QGuiApplication>
#include <QVariant>

#include <cstdio>
#include <unistd.h>

namespace {

// These are bus names; the GNOME one also serves as the interface name in its calls.
const QString gnomeService = QStringLiteral("org.gnome.SessionManager");
const QString kdeService = QStringLiteral("org.kde.ksmserver");
const QString logindService = QStringLiteral("org.freedesktop.login1");

// A missing bus or a failed query counts as not registered, so endSession moves on to the next
// candidate instead of giving up.
bool registered(const QDBusConnection &bus, const QString &service)
{
    if (!bus.isConnected() || !bus.interface())
        return false;
    const QDBusReply<bool> reply = bus.interface()->isServiceRegistered(service);
    return reply.isValid() && reply.value();
}

// Sends one call and waits for its answer; false with the bus's reason on an error.
bool callOk(const QDBusConnection &bus, const QDBusMessage &call, QDBusMessage *answer,
            QString *reason)
{
    const QDBusMessage reply = bus.call(call, QDBus::Block);
    if (reply.type() == QDBusMessage::ErrorMessage) {
        // An error may come without text; its name then stands in, so the caller still has
        // something to show.
        if (reason)
            *reason = reply.errorMessage().isEmpty() ? reply.errorName() : reply.errorMessage();
        return false;
    }
    // Written only on success; after an error the caller's message is unchanged.
    if (answer)
        *answer = reply;
    return true;
}

// Only Reboot has a call of its own; Logout and Restart both log out. True means that the call was
// answered without an error, not that the session is already over.
bool gnomeEnd(SessionEnd how, QString *reason)
{
    const QDBusConnection bus = QDBusConnection::sessionBus();
    QDBusMessage call;
    if (how == SessionEnd::Reboot) {
        // The program has asked already, so no second confirmation.
        call = QDBusMessage::createMethodCall(gnomeService, QStringLiteral("/org/gnome/SessionManager"),
                                              gnomeService, QStringLiteral("RequestReboot"));
    } else {
        call = QDBusMessage::createMethodCall(gnomeService, QStringLiteral("/org/gnome/SessionManager"),
                                              gnomeService, QStringLiteral("Logout"));
        // The type matters: a plain int would go out as a signed D-Bus integer and not match the
        // method's unsigned parameter.
        call << quint32(1); // no confirmation dialog; other programs may still object
    }
    return callOk(bus, call, nullptr, reason);
}

// One method covers every case through its second number: Reboot sends 0, 1, -1, while Logout and
// Restart send 0, 0, -1.
bool kdeEnd(SessionEnd how, QString *reason)
{
    const QDBusConnection bus = QDBusConnection::sessionBus();
    QDBusMessage call = QDBusMessage::createMethodCall(
        kdeService, QStringLiteral("/KSMServer"), QStringLiteral("org.kde.KSMServerInterface"),
        QStringLiteral("logout"));
    // confirm: no; type: 0 log out, 1 reboot; mode: the desktop's default.
    call << 0 << (how == SessionEnd::Reboot ? 1 : 0) << -1;
    return callOk(bus, call, nullptr, reason);
}

// Reboot is one call on the manager object. Logout and Restart take two: the first finds the
// session this process belongs to, the second terminates it, so a failed lookup ends nothing.
bool logindEnd(SessionEnd how, QString *reason)
{
    const QDBusConnection bus = QDBusConnection::systemBus();
    const QString path = QStringLiteral("/org/freedesktop/login1");
    const QString manager = QStringLiteral("org.freedesktop.login1.Manager");
    if (how == SessionEnd::Reboot) {
        QDBusMessage call = QDBusMessage::createMethodCall(logindService, path, manager,
                                                           QStringLiteral("Reboot"));
        call << true; // interactive: the system may ask for authorisation
        return callOk(bus, call, nullptr, reason);
    }
    QDBusMessage call = QDBusMessage::createMethodCall(logindService, path, manager,
                                                       QStringLiteral("GetSessionByPID"));
    call << quint32(::getpid());
    QDBusMessage answer;
    if (!callOk(bus, call, &answer, reason))
        return false;
    const QList<QVariant> args = answer.arguments();
    // A reply without arguments, or with a first argument of another type, gives an empty path,
    // which the next check turns into a failure rather than a call to no object.
    const QDBusObjectPath session = args.isEmpty() ? QDBusObjectPath()
                                                   : args.first().value<QDBusObjectPath>();
    if (session.path().isEmpty()) {
        if (reason)
            *reason = QStringLiteral("The login manager knows no session for this program.");
        return false;
    }
    const QDBusMessage terminate = QDBusMessage::createMethodCall(
        logindService, session.path(), QStringLiteral("org.freedesktop.login1.Session"),
        QStringLiteral("Terminate"));
    return callOk(bus, terminate, nullptr, reason);
}

class DBusSession : public SessionControl {
public:
    // On success reason is left untouched; on failure it gets a text unless it is null.
    bool endSession(SessionEnd how, QString *reason) override
    {
        const QString what = sessionEndDescription(how);
        if (sessionEndIsDryRun()) {
            const QByteArray line = "skvt: dry run: would " + what.toUtf8()
                + " through the session manager (" + gnomeService.toUtf8() + " or "
                + kdeService.toUtf8() + ") or " + logindService.toUtf8() + "\n";
            std::fputs(line.constData(), stdout);
            // Redirected output is buffered, so without the flush the line could appear late or be
            // lost in a crash.
            std::fflush(stdout);
            if (reason)
                *reason = QStringLiteral("This is a dry run: nothing was ended.");
            // Reported as a refusal, so that the caller does not carry on as if the session were
            // ending.
            return false;
        }
        // Collected locally, so the routes can write to it even when the caller passed no reason.
        QString why;
        bool ended = false;
        const QDBusConnection session = QDBusConnection::sessionBus();
        // A desktop's refusal stands: the login manager is only asked when there is no
        // desktop session manager, so as not to force past programs that object.
        if (registered(session, gnomeService))
            ended = gnomeEnd(how, &why);
        else if (registered(session, kdeService))
            ended = kdeEnd(how, &why);
        else
            ended = logindEnd(how, &why);
        if (!ended && reason)
            *reason = why.isEmpty() ? QStringLiteral("No session manager answered.") : why;
        return ended;
    }
};

} // namespace

// The environment value is matched by its beginning, so "offscreen:" followed by options counts
// too, while the running platform's name must match in full.
bool sessionEndIsDryRun()
{
    if (qEnvironmentVariableIsSet("SKVT_SESSION_DRYRUN"))
        return true;
    if (QGuiApplication::platformName().compare(QLatin1String("offscreen"), Qt::CaseInsensitive) == 0)
        return true;
    // Before (or without) a GUI application the platform is the one it would get.
    return qEnvironmentVariable("QT_QPA_PLATFORM").trimmed().startsWith(QLatin1String("offscreen"),
                                                                       Qt::CaseInsensitive);
}

QString sessionEndDescription(SessionEnd how)
{
    switch (how) {
    case SessionEnd::Logout: return QStringLiteral("end the session (log out)");
    case SessionEnd::Restart: return QStringLiteral("restart the session (log out to the login screen)");
    case SessionEnd::Reboot: return QStringLiteral("reboot the computer");
    }
    // Reached only with a value outside the enum; the switch has no default, so a compiler can
    // warn when an enumerator is left out.
    return QString();
}

// The object is a function-local static, so callers must not delete it.
SessionControl *realSessionControl()
{
    static DBusSession s;
    return &s;
}
