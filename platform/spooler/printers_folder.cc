// The Printers folder built from one EnumPrinters call.

#include "platform/spooler/printers_folder.h"

#include <string_view>

#include "platform/spooler/spooler.h"

namespace mfd::spooler {

namespace {

// "\\srv\prn" -> "prn on srv"; any other name shows as it is.
std::string DisplayNameOf(std::string_view printer) {
  if (printer.size() < 3 || printer.substr(0, 2) != "\\\\") return std::string(printer);
  const std::size_t slash = printer.find('\\', 2);
  if (slash == std::string_view::npos || slash == 2 || slash + 1 >= printer.size()) {
    return std::string(printer);
  }
  return std::string(printer.substr(slash + 1)) + " on " +
         std::string(printer.substr(2, slash - 2));
}

}  // namespace

std::vector<PrintersFolderItem> PrintersFolderItems() {
  std::vector<PrintersFolderItem> items;
  items.push_back({kAddPrinterItem, kAddPrinterItem});
  for (const std::string& name : EnumPrinterNames(PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS)) {
    items.push_back({DisplayNameOf(name), name});
  }
  return items;
}

}  // namespace mfd::spooler
