// The exports that find a printer's device address.

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/win32/boundary.h"
#include "platform/win32/short_path.h"
#include "printassist/device_address.h"
#include "printassist/printassist.h"
#include "printassist/printer_info.h"
#include "printassist/printer_lookup.h"

namespace {

using namespace mfd::printassist;
namespace mgmt = mfd::mgmt;

// The text is 15 characters long, so it fills an address-book field exactly and still leaves the
// terminator.
constexpr char kZeroAddress[] = "000.000.000.000";
constexpr std::size_t kAddrBkChars = PRINTASSIST_ADDRBK_SIZE - 1;

// Both controller exports end here: one passes only a handle, the other a name as well. The device
// is found from the printer's level-2 information, so `info` has to stay alive while
// ResolveDeviceAddress reads it. Only kAddressFound gives 1; a null buffer or a failed printer
// query gives 0 before `address` is touched.
int ControllerAddress(const char* name, HANDLE printer, int family, char* address) {
  if (address == nullptr) return 0;
  std::optional<PrinterInfo> info = GetPrinterInfo2(name, printer);
  if (!info) return 0;
  return ResolveDeviceAddress(&info->get(), address, family) == mgmt::kAddressFound ? 1 : 0;
}

// The first 15 characters of `text`, zero-filled to the 16th byte.
void PutAddrBkAddress(char* out, std::string_view text) {
  std::memset(out, 0, PRINTASSIST_ADDRBK_SIZE);
  // The copy stops one byte before the end, so the zero from the memset always terminates the
  // field: a 20-character text keeps its first 15 characters.
  std::memcpy(out, text.data(), std::min(text.size(), kAddrBkChars));
}

// Answers 1 with the zero address when the name is null or the look-up finds nothing. Only a host
// name that does not resolve gives 0, and the buffer then still holds the zero address written at
// the start.
int AddrBkAddress(char* name, char* out) {
  PutAddrBkAddress(out, kZeroAddress);
  if (name == nullptr) return 1;
  std::string found;
  switch (GetPrinterAddressByName(name, &found, nullptr)) {
    case kNumericAddress:
      PutAddrBkAddress(out, found.empty() ? kZeroAddress : found);
      return 1;
    case kHostName: {
      std::optional<std::string> address = mgmt::ResolveHostName(found, PrintAssistRules());
      if (!address) return 0;
      PutAddrBkAddress(out, *address);
      return 1;
    }
    default:
      return 1;
  }
}

}  // namespace

extern "C" {

int GetControllerAddress(HANDLE printer, int family, char* address) {
  return mfd::Guard("GetControllerAddress", 0,
                    [&] { return ControllerAddress(nullptr, printer, family, address); });
}

int GetControllerAddressforFax9x(int family, char* address, char* printer_name, HANDLE printer) {
  return mfd::Guard("GetControllerAddressforFax9x", 0,
                    [&] { return ControllerAddress(printer_name, printer, family, address); });
}

int GetIPAddressForAddrBk(char* printer_name, char* address) {
  if (address == nullptr) return 0;
  return mfd::Guard("GetIPAddressForAddrBk", 0, [&] { return AddrBkAddress(printer_name, address); });
}

int IsZelmarchPrinter(char* host) {
  return mfd::Guard("IsZelmarchPrinter", 2, [&] { return ProbeZelmarchPrinter(host); });
}

// `short_path` must have room for PRINTASSIST_ADDRESS_SIZE characters. The result is the system's
// own: 0 on failure, the length without the terminator on success, or the size needed, terminator
// included, when the buffer is too small.
DWORD GetShortPathNameFromDll(const char* long_path, char* short_path) {
  return GetShortPathNameA(long_path, short_path, PRINTASSIST_ADDRESS_SIZE);
}

}  // extern "C"
