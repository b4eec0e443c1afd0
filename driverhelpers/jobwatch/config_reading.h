// The reading itself, on the worker thread: InitPrinter, the getters and
// ExitPrinter of a bound MvxPrinterConfigZELMARCH into the caller's record.
#pragma once

#include <string>

#include "driverhelpers/jobwatch/device_config.h"
#include "driverhelpers/jobwatch/dispatch_driver.h"

namespace mfd::jobwatch {

// True when the configuration was read. Throws AutomationError when the
// server raised one (the record then holds what was read up to there).
// ExitPrinter follows InitPrinter on every path.
bool ReadConfiguration(const PrinterConfigDriver& config, HANDLE printer,
                       const std::string& event_name, DEVICECFGINFO* info);

// The ANSI text a "S" getter's BSTR carries in its storage, at most 63
// bytes, into a 64-byte field, terminated.
void CopyAnsiText(const VARIANT& value, char (&field)[64]);

}  // namespace mfd::jobwatch
