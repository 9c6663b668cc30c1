#include "platform/inifile.h"
#include "platform/paths.h"
#include "platform/services.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    installRealServices();
    IniFile settings(settingsFilePath());
    return 0;
}
