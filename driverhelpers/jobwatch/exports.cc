// The library's exports, bound by name at run time: "_Name@N" entries are
// exported as "Name" (GetProcAddress finds them under either).

#include "driverhelpers/jobwatch/device_config.h"
#include "driverhelpers/jobwatch/hand_off.h"
#include "driverhelpers/jobwatch/printer_discovery.h"
#include "driverhelpers/jobwatch/registration.h"
#include "driverhelpers/jobwatch/submission_id.h"
#include "platform/base/export.h"
#include "platform/win32/boundary.h"

extern "C" {

// _MvxMonitorJobA@16: the rundll32 form (window, module, text, show state).
MFD_EXPORT void MvxMonitorJobA(void*, void*, char* command_line, int) {
  mfd::Guard("_MvxMonitorJobA@16", 0, [&] {
    mfd::jobwatch::HandOffJob(command_line);
    return 0;
  });
}

// The rundll32 form of the installation step; no argument is used.
MFD_EXPORT void RegisterObject(void*, void*, char*, int) {
  mfd::Guard("RegisterObject", 0, [] {
    mfd::jobwatch::RegisterObjects();
    return 0;
  });
}

MFD_EXPORT int GetSubmissionID(char* destination, int size) {
  return mfd::Guard("GetSubmissionID", 0,
                    [&] { return mfd::jobwatch::MakeSubmissionId(destination, size); });
}

// The printer name is not used: the handle names the printer.
MFD_EXPORT int PnpPrinterDiscovery(char*, HANDLE printer) {
  return mfd::Guard("PnpPrinterDiscovery", 0, [&] {
    mfd::jobwatch::DiscoverPrinter(printer);
    return 0;
  });
}

// 1 read, 0 not read, 2 cancelled by the user.
MFD_EXPORT int GetQV3DeviceCfg(DEVICECFGINFO* info, HANDLE printer) {
  return mfd::Guard("GetQV3DeviceCfg", mfd::jobwatch::kConfigNotRead,
                    [&] { return mfd::jobwatch::RetrieveDeviceConfig(info, printer); });
}

}  // extern "C"
