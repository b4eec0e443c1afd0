// The device address of a Windows printer, for the start-up capability
// query: from an Internet printer connection's name, a network path in the
// port or printer name, or the port monitors' settings (through the
// spooler, whichever source the port comes from).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace mfd::bookview {

// `printer` in the ANSI code page (as the entry functions get it). The
// address (dotted IPv4, host name or IPX text, as the sources give it; a
// network path's host is looked up and given as dotted IPv4), or nullopt.
// May block for a host look-up.
std::optional<std::string> PrinterDeviceAddress(std::string_view printer);

}  // namespace mfd::bookview
