/*
 * Joins printers described in the registry with CUPS queues into one list, comparing names without
 * regard to case. Merge builds the part for one kind, and ReadMergedPrinters puts the local part
 * before the connections. The name list and the look-up are built on that call, so a look-up asks
 * both sources again and nothing is kept here in between. PrinterKeyPath turns a found printer
 * into the place of its registry data.
 */
#include "platform/spooler/merged_printers.h"

#include <algorithm>

#include "platform/spooler/cups_source.h"
#include "platform/spooler/registry_source.h"
#include "platform/win32/ascii.h"

namespace mfd::spooler {
namespace {

bool SameName(std::string_view a, std::string_view b) { return win32::EqualsNoCase(a, b); }

// Registry printers of one kind, with the CUPS queues of that kind that no
// registry description names; sorted.
std::vector<MergedPrinter> Merge(std::vector<Printer> described, const CupsQueues& cups,
                                 bool connections) {
  std::vector<MergedPrinter> merged;
  for (Printer& printer : described) merged.push_back({std::move(printer), {}});
  for (const CupsQueue& queue : cups.queues) {
    if (queue.printer.connection() != connections) continue;
    // Two queues may lead to one queue of another server: the first stays.
    const bool named = std::any_of(merged.begin(), merged.end(), [&](const MergedPrinter& m) {
      return SameName(m.printer.name, queue.printer.name);
    });
    // The new entry joins the list being searched, so it also shuts out later queues of the same
    // name. With "Office" in the registry, a queue whose printer is "office" is left out and the
    // entry keeps an empty cups_queue.
    if (!named) merged.push_back({queue.printer, queue.queue});
  }
  std::stable_sort(merged.begin(), merged.end(), [](const MergedPrinter& a, const MergedPrinter& b) {
    return win32::CompareNoCase(a.printer.name, b.printer.name) < 0;
  });
  return merged;
}

// Gives the printer's name, not the queue's, so it still fits when the queue was left out for a
// registry printer. Queues of both kinds are searched whatever the flags, so the name may be of a
// printer outside the list.
std::string DefaultOf(const CupsQueues& cups) {
  for (const CupsQueue& queue : cups.queues) {
    if (queue.queue == cups.default_queue) return queue.printer.name;
  }
  return {};
}

}  // namespace

MergedPrinters ReadMergedPrinters(DWORD flags) {
  MergedPrinters result;
  if ((flags & (PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS)) == 0) return result;
  const CupsQueues cups = ReadCupsQueues();
  if (flags & PRINTER_ENUM_LOCAL) {
    result.printers = Merge(RegistryLocalPrinters(), cups, false);
  }
  if (flags & PRINTER_ENUM_CONNECTIONS) {
    for (MergedPrinter& printer : Merge(RegistryConnections(), cups, true)) {
      result.printers.push_back(std::move(printer));
    }
  }
  result.cups_default = DefaultOf(cups);
  return result;
}

std::vector<std::string> ReadMergedNames(DWORD flags) {
  std::vector<std::string> names;
  for (MergedPrinter& printer : ReadMergedPrinters(flags).printers) {
    names.push_back(std::move(printer.printer.name));
  }
  return names;
}

std::optional<MergedPrinter> FindMergedPrinter(std::string_view name) {
  for (MergedPrinter& printer :
       ReadMergedPrinters(PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS).printers) {
    if (SameName(printer.printer.name, name)) return std::move(printer);
  }
  return std::nullopt;
}

// *root is set only when a path is returned.
std::string PrinterKeyPath(const MergedPrinter& printer, HKEY* root) {
  const std::string& name = printer.printer.name;
  if (printer.printer.connection()) {
    const std::string key = ConnectionKeyName(name);
    if (key.empty()) return {};
    *root = HKEY_CURRENT_USER;
    return std::string(kConnectionsKey) + "\\" + key;
  }
  // A backslash in a local name would lead to a deeper key than the printer's own.
  if (name.empty() || name.find('\\') != std::string::npos) return {};
  *root = HKEY_LOCAL_MACHINE;
  return std::string(kPrintersKey) + "\\" + name;
}

}  // namespace mfd::spooler
