/*
 * Answers two questions by look-up: whether a known printer still lacks a cached address, and
 * which address a server name resolves to.
 */
#include "mgmtshared/docmon/printer_lookup.h"

#include "mgmtshared/printers/address_rules.h"
#include "mgmtshared/printers/printers_table.h"

namespace mfd::docmon {

bool IsFirstDiscover(std::string_view printer, int family) {
  const std::string name(printer);
  mfd::mgmt::CMvxPrintersTable table(name.c_str(), false, false, family);
  mfd::mgmt::PrinterEntry* entry = table.GetPrinterByShellName(name);
  if (entry == nullptr) entry = table.GetPrinterByName(name);
  // An unknown printer gives false, just like one whose address is already cached.
  return entry != nullptr && !table.IsInPrinterDiscovery(table.GetPrintablePortName(*entry));
}

std::optional<std::string> ResolveServerAddress(std::string_view server) {
  return mfd::mgmt::ResolveHostName(server);
}

}  // namespace mfd::docmon
