#pragma once
// The real implementations of the services, one factory per service, each defined in the
// file of its service. Only installRealServices() calls them.

#include "platform/services.h"

Dialogs *realDialogs();
ProgramStarter *realProgramStarter();
Sound *realSound();
Clock *realClock();
SystemInfo *realSystemInfo();
SessionControl *realSessionControl();
Help *realHelp();
ProgramGroups *realProgramGroups();
Printers *realPrinters();
