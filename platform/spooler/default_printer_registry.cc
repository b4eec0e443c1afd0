/*
 * Keeps the default printer in a single place, the "Device" value under kWindowsKey, as
 * "name,driver,port". GetProfileString copies that text out and GetDefaultPrinter cuts the name
 * from it. SetDefaultPrinter builds it anew from what the spooler reports for the printer, so the
 * stored driver and port are those of the moment it was set.
 */
#include "platform/spooler/default_printer.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

#include "platform/registry/registry.h"
#include "platform/spooler/spooler.h"
#include "platform/win32/ascii.h"
#include "platform/win32/error.h"

namespace {

std::optional<std::string> DeviceEntry() {
  mfd::registry::Key key =
      mfd::registry::Key::Open(HKEY_CURRENT_USER, mfd::spooler::kWindowsKey, KEY_QUERY_VALUE);
  if (!key) return std::nullopt;
  return key.GetString("Device");
}

}  // namespace

DWORD GetProfileString(LPCSTR section, LPCSTR key, LPCSTR default_text, LPSTR out, DWORD size) {
  // With no room even for the terminator, nothing is written.
  if (out == nullptr || size == 0) return 0;
  std::optional<std::string> entry;
  if (section != nullptr && key != nullptr && mfd::win32::EqualsNoCase(section, "windows") &&
      mfd::win32::EqualsNoCase(key, "device")) {
    entry = DeviceEntry();
  }
  const std::string text = entry ? *entry : (default_text != nullptr ? default_text : "");
  // Size 1 leaves room for the terminator alone: `out` becomes "" and 0 is returned.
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
  // "Lab,PS,LPT1:" gives "Lab"; an entry without a comma is taken whole, and an empty one ends as
  // not found below.
  const std::string name = entry ? entry->substr(0, entry->find(',')) : std::string();
  if (name.empty()) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return FALSE;
  }
  const DWORD needed = static_cast<DWORD>(name.size() + 1);
  // On failure *size tells the caller what to allocate: 4 for "Lab".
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
  mfd::registry::Key key =
      mfd::registry::Key::Create(HKEY_CURRENT_USER, mfd::spooler::kWindowsKey);
  if (!key) return FALSE;
  if (printer == nullptr || *printer == '\0') {
    key.DeleteValue("Device");
    return TRUE;
  }
  HANDLE handle = nullptr;
  if (!OpenPrinter(printer, &handle, nullptr)) {
    SetLastError(ERROR_INVALID_PRINTER_NAME);
    return FALSE;
  }
  DWORD needed = 0;
  // The first call has no buffer and serves to learn the size; if it stays 0, the second call is
  // skipped and the printer is refused.
  GetPrinter(handle, 2, nullptr, 0, &needed);
  std::vector<BYTE> buffer(needed);
  const BOOL read = needed > 0 && GetPrinter(handle, 2, buffer.data(), needed, &needed);
  // Closed before the result is checked, so both outcomes release the handle.
  ClosePrinter(handle);
  if (!read) {
    SetLastError(ERROR_INVALID_PRINTER_NAME);
    return FALSE;
  }
  // The strings `info` points to lie in `buffer`, which must live until the entry is built.
  const auto* info = reinterpret_cast<const PRINTER_INFO_2A*>(buffer.data());
  // A null driver or port becomes empty text but keeps its comma, as in "Lab,,LPT1:".
  const std::string entry = std::string(printer) + "," + (info->pDriverName ? info->pDriverName : "") +
                            "," + (info->pPortName ? info->pPortName : "");
  return key.SetString("Device", entry) == ERROR_SUCCESS;
}
