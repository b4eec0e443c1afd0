// Registration of the driver's COM servers on demand: the discovery
// service, the management server and the management-interface control,
// each left alone when it can be created already.
#pragma once

#include <string>

#include "platform/win32/types.h"

namespace mfd::jobwatch {

// Probes: creating the class for its interface succeeds (the pointer is
// released at once). COM is initialised for the probe and uninitialised
// after it.
bool DiscoveryServiceRegistered();
bool ManagementServerRegistered();
bool ManagementControlRegistered();

// For the printer's server folder: loads its discsvc by full path and calls
// DllRegisterServer; runs "<folder>mgmthost /regserver" and
// "regsvr32 /s <folder>mgtctl.dll" and waits for each; only for the
// components whose probe fails. Nothing runs without a folder.
void RegisterForPrinter(HANDLE printer);

// The installation step: the five map files of the system folder get their
// working names (never replacing a file of that name), then the control and
// the server beside this library are registered when their probes fail.
void RegisterObjects();

// The folder (ending with "/") of the programs and libraries built beside
// this library: regsvr32, mgmthost, mgtctl.
std::string DeliverablesFolder();

}  // namespace mfd::jobwatch
