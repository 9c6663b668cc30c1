#include "shell/startup.h"
#include "platform/services.h"

#include <QApplication>
#include <QByteArray>

#include <cstdio>
#include <exception>

// The program proper, loaded by the launcher once no running instance took the command
// line (shell/launcher.cpp).
extern "C" __attribute__((visibility("default"))) int skvt_program_main(int argc, char *argv[])
{
    // Positions and stay-on-top need the X11 platform; Wayland sessions offer it too.
    const bool askX11 =
        !qEnvironmentVariableIsEmpty("DISPLAY") && !qEnvironmentVariableIsSet("QT_QPA_PLATFORM");
    if (askX11)
        qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("xcb"));
    QApplication app(argc, argv);
    // The choice is ours alone: programs started from here pick their own platform.
    if (askX11)
        qunsetenv("QT_QPA_PLATFORM");
    installRealServices();
    try {
        return ProgramStartup();
    } catch (const std::exception &e) {
        // A window that could not be created ends the program; say why.
        std::fprintf(stderr, "skvt: %s\n", e.what());
        services().dialogs->messageDlg(QString::fromLocal8Bit(e.what()), MsgType::Error, mbOK);
        return 1;
    }
}
