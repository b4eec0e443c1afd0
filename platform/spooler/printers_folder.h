// The shell's Printers folder (CSIDL_PRINTERS, read through IShellFolder's
// EnumObjects and GetDisplayNameOf) as a view of the spooler's printers
// (spooler.h), so that callers that list printers the way the shell shows
// them see the same printers.
//
// The folder's items, in this order:
// - the "Add Printer" item first (both names "Add Printer"), as the shell
//   enumerates it first;
// - every printer in EnumPrinters order (local printers, then connections):
//   a local printer shows and is addressed by its printer name; a
//   connection "\\srv\prn" shows as "prn on srv" and keeps "\\srv\prn" as
//   its address-bar name.
//
// Differences from Windows: no other shell items (faxes, the printer
// wizard's own entries), no icons, no PIDLs; names are UTF-8.
#pragma once

#include <string>
#include <vector>

namespace mfd::spooler {

struct PrintersFolderItem {
  std::string display_name;  // SHGDN_NORMAL
  std::string address_name;  // SHGDN_FORADDRESSBAR
};

inline constexpr char kAddPrinterItem[] = "Add Printer";

// The items above, read afresh at each call (names only, not the
// printers' settings).
std::vector<PrintersFolderItem> PrintersFolderItems();

}  // namespace mfd::spooler
