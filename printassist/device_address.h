// The device behind a printer: printassist's parameters for the shared
// printer-to-device address rules (mgmtshared/printers) and the probes
// built on them.
#pragma once

#include <string>
#include <string_view>

#include "mgmtshared/printers/address_rules.h"
#include "platform/spooler/spooler.h"
#include "platform/win32/types.h"

namespace mfd::printassist {

// Size of the address buffers, terminator included.
inline constexpr std::size_t kAddressSize = 260;

// IsIpAddress splits as strtok does, the .18 arc counts as a family, and a
// probe waits 1000 hundredths of a second (with the library's retries).
const mgmt::AddressRules& PrintAssistRules();

// The shared rules' IsIpAddress with printassist's split.
bool IsIpAddress(std::string_view text);

// The device address of a printer by its port (the shared rules' results:
// 0 found, 10 no information or no rule, 50 not found). With 0 `out`
// (kAddressSize bytes) holds the address, at most 259 bytes and a
// terminator; otherwise it is untouched.
int ResolveDeviceAddress(const PRINTER_INFO_2A* info, char* out, int family,
                         const mgmt::AddressRules& rules = PrintAssistRules());

// ResolveDeviceAddress of the printer given by handle, else by name; empty
// when there is no record or no address.
std::string PrinterDeviceAddress(const char* name, HANDLE printer, int family,
                                 const mgmt::AddressRules& rules = PrintAssistRules());

// IsZelmarchPrinter: 1 a device of the families, 0 another device, 2 no
// host, an unresolvable one, no SNMP channel or no answer.
int ProbeZelmarchPrinter(const char* host, const mgmt::AddressRules& rules = PrintAssistRules());

}  // namespace mfd::printassist
