// A printer's spooler record (PRINTER_INFO_2), read for one call.
#pragma once

#include <optional>
#include <string>

#include "platform/spooler/printer_info.h"
#include "platform/win32/types.h"

namespace mfd::printassist {

using PrinterInfo = spooler::PrinterInfo2A;

// Level 2 of the printer behind `printer` (the caller's open handle), or,
// when it is null, of the printer opened by `name` for this call. nullopt
// when neither gives a record.
std::optional<PrinterInfo> GetPrinterInfo2(const char* name, HANDLE printer);

// The port name of a printer given by name; nullopt when it cannot be read.
std::optional<std::string> PrinterPortName(const char* name);

}  // namespace mfd::printassist
