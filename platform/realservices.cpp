/*
 * Fills the shared service table with one implementation per interface, so it has to run before
 * any code uses a service pointer.
 */
#include "platform/realservices.h"
#include "platform/services.h"

void installRealServices()
{
    Services &s = services();
    s.dialogs = realDialogs();
    s.starter = realProgramStarter();
    s.sound = realSound();
    s.clock = realClock();
    s.systemInfo = realSystemInfo();
    s.session = realSessionControl();
    s.help = realHelp();
    s.programGroups = realProgramGroups();
    s.printers = realPrinters();
}
