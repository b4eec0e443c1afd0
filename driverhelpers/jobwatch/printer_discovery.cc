/*
 * Makes sure the printer's COM components are registered before binding the monitor object that
 * runs the discovery, and turns an automation error into a trace line.
 */
#include "driverhelpers/jobwatch/printer_discovery.h"

#include "common/elements/mgmthost_idl.h"
#include "driverhelpers/jobwatch/dispatch_driver.h"
#include "driverhelpers/jobwatch/registration.h"
#include "platform/com/scoped_init.h"
#include "platform/win32/trace.h"

namespace mfd::jobwatch {

void DiscoverPrinter(HANDLE printer) {
  RegisterForPrinter(printer);
  // Declared before `monitor`, so COM is uninitialised only after the driver object is gone.
  mfd::com::ScopedInit com;
  DocMonDriver monitor;
  try {
    if (monitor.Bind(CLSID_MvxDocMonJyr)) monitor.DoNetworkDiscoveryJyr(kPnpDiscoveryCaller);
  } catch (const AutomationError& error) {
    Trace("jobwatch: network discovery failed: %s", error.what());
  }
}

}  // namespace mfd::jobwatch
