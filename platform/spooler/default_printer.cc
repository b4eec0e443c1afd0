/*
 * Reads and sets the user's default printer across two stores: the "Device" value under
 * kWindowsKey and, when that gives nothing, the CUPS default among the merged printers. Both
 * readers go through DeviceEntry, so they agree on which store wins; GetProfileString hands out
 * the whole entry, GetDefaultPrinter just the name in front. SetDefaultPrinter writes to the store
 * the printer belongs to.
 */
#include "platform/spooler/default_printer.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

#include "platform/registry/registry.h"
#include "platform/spooler/lpoptions.h"
#include "platform/spooler/merged_printers.h"
#include "platform/spooler/spooler.h"
#include "platform/win32/ascii.h"
#include "platform/win32/error.h"

namespace {

using mfd::spooler::MergedPrinter;

// Same layout as the registry value, so callers cut both alike: name "Lab", driver "PS" and port
// "LPT1:" give "Lab,PS,LPT1:".
std::string EntryOf(const mfd::spooler::Printer& printer) {
  return printer.name + "," + printer.driver + "," + printer.port;
}

// The registry's entry, else the CUPS default's "name,driver,port".
std::optional<std::string> DeviceEntry() {
  mfd::registry::Key key =
      mfd::registry::Key::Open(HKEY_CURRENT_USER, mfd::spooler::kWindowsKey, KEY_QUERY_VALUE);
  if (key) {
    std::optional<std::string> entry = key.GetString("Device");
    if (entry && !entry->empty()) return entry;
  }
  const mfd::spooler::MergedPrinters printers =
      mfd::spooler::ReadMergedPrinters(PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS);
  if (printers.cups_default.empty()) return std::nullopt;
  for (const MergedPrinter& printer : printers.printers) {
    if (printer.printer.name == printers.cups_default) return EntryOf(printer.printer);
  }
  // A CUPS default that matches no merged printer by exact name counts as no default.
  return std::nullopt;
}

}  // namespace

DWORD GetProfileString(LPCSTR section, LPCSTR key, LPCSTR default_text, LPSTR out, DWORD size) {
  // Also keeps `size - 1` below from wrapping around at zero.
  if (out == nullptr || size == 0) return 0;
  std::optional<std::string> entry;
  if (section != nullptr && key != nullptr && mfd::win32::EqualsNoCase(section, "windows") &&
      mfd::win32::EqualsNoCase(key, "device")) {
    entry = DeviceEntry();
  }
  const std::string text = entry ? *entry : (default_text != nullptr ? default_text : "");
  // One byte stays free for the terminator: with size 5, "Lab,PS,LPT1:" is cut to "Lab," and 4 is
  // returned.
  const std::size_t copied = std::min<std::size_t>(text.size(), size - 1);
  std::memcpy(out, text.data(), copied);
  out[copied] = '\0';
  return static_cast<DWORD>(copied);
}

BOOL GetDefaultPrinter(LPSTR buffer, LPDWORD size) {
  if (size == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::optional<std::string> entry = DeviceEntry();
  // Without a comma, find gives npos and the whole entry is the name; an entry starting with a
  // comma gives an empty name, reported as no default.
  const std::string name = entry ? entry->substr(0, entry->find(',')) : std::string();
  if (name.empty()) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return FALSE;
  }
  const DWORD needed = static_cast<DWORD>(name.size() + 1);
  // A null buffer is a size query: *size is then not read, just set.
  if (buffer == nullptr || *size < needed) {
    *size = needed;
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  std::memcpy(buffer, name.c_str(), needed);
  *size = needed;
  return TRUE;
}

BOOL SetDefaultPrinter(LPCSTR printer) {
  LONG status = ERROR_SUCCESS;
  mfd::registry::Key key = mfd::registry::Key::Create(
      HKEY_CURRENT_USER, mfd::spooler::kWindowsKey, KEY_ALL_ACCESS, &status);
  if (!key) {
    SetLastError(status != ERROR_SUCCESS ? static_cast<DWORD>(status) : ERROR_ACCESS_DENIED);
    return FALSE;
  }
  if (printer == nullptr || *printer == '\0') {
    key.DeleteValue("Device");
    return TRUE;
  }
  std::optional<MergedPrinter> found = mfd::spooler::FindMergedPrinter(printer);
  if (!found) {
    SetLastError(ERROR_INVALID_PRINTER_NAME);
    return FALSE;
  }
  // The entry keeps the name as the caller spelled it; driver and port come from the printer
  // found.
  if (found->cups_queue.empty()) {
    status = key.SetString("Device", std::string(printer) + "," + found->printer.driver + "," +
                                         found->printer.port);
    if (status == ERROR_SUCCESS) return TRUE;
    SetLastError(static_cast<DWORD>(status));
    return FALSE;
  }
  // A CUPS queue is the user's CUPS default; the registry's entry would hide it.
  if (!mfd::spooler::SetUserDefaultDestination(found->cups_queue)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  // Removed only once the lpoptions default is written, so a failure above leaves the registry's
  // choice in force.
  key.DeleteValue("Device");
  return TRUE;
}
