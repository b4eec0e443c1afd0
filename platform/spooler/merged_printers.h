// The printers of both sources as one list: registry descriptions first
// choice, CUPS queues of other names beside them.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/registry/registry.h"
#include "platform/spooler/printer_record.h"
#include "platform/win32/types.h"

namespace mfd::spooler {

struct MergedPrinter {
  Printer printer;
  std::string cups_queue;  // the CUPS queue behind it; empty for a registry printer
};

struct MergedPrinters {
  // PRINTER_ENUM_LOCAL ones, then PRINTER_ENUM_CONNECTIONS ones, each part
  // sorted by name without regard to case.
  std::vector<MergedPrinter> printers;
  // The printer of the CUPS default destination; empty for none.
  std::string cups_default;
};

// The printers EnumPrinters gives for `flags` (LOCAL and CONNECTIONS count).
MergedPrinters ReadMergedPrinters(DWORD flags);

// Their names only.
std::vector<std::string> ReadMergedNames(DWORD flags);

// The printer of that name (any case), of either kind.
std::optional<MergedPrinter> FindMergedPrinter(std::string_view name);

// The registry key of a printer's own data (HKEY_LOCAL_MACHINE's printer
// key, or HKEY_CURRENT_USER's connection key): "" for a name of neither
// form.
std::string PrinterKeyPath(const MergedPrinter& printer, HKEY* root);

}  // namespace mfd::spooler
