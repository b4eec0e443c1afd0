// The exports that ask a printer's device over SNMP. Each finds the device
// address (no address: the export's own answer), then asks with its
// time-out: 30 s for the codes and boxes, 100 s for the capabilities, the
// library's default for the password maps.

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/win32/boundary.h"
#include "platform/win32/text.h"
#include "printassist/box_records.h"
#include "printassist/device_address.h"
#include "printassist/printassist.h"
#include "printassist/queries.h"

namespace {

using namespace mfd::printassist;

// The first figure counts hundredths of a second, going by the times given at the top: 3000 for 30
// s, 10000 for 100 s.
constexpr Timing kQueryTiming{3000, SnmpTarget::kDefaultRetries};
constexpr Timing kCapabilityTiming{10000, SnmpTarget::kDefaultRetries};
constexpr Timing kLibraryTiming{};

// The family arrives here as decimal text. A null pointer and text that does not start with a
// number both become family 0, so "2" gives 2 and "x" gives 0.
std::string DeviceOf(const char* printer_name, const char* family, HANDLE printer) {
  return PrinterDeviceAddress(printer_name, printer, family != nullptr ? std::atoi(family) : 0);
}

// GetBoxInfo and GetBoxInfo9x: the rows, or nullopt on failure.
std::optional<std::vector<BoxRow>> Boxes(const char* printer_name, int family, HANDLE printer) {
  const std::string address = PrinterDeviceAddress(printer_name, printer, family);
  std::vector<BoxRow> rows;
  // Without an address the table is never asked for. An empty table that was read successfully is
  // still a result, with no rows, and callers must keep it apart from nullopt.
  if (address.empty() ||
      !ReadBoxTable(address, mfd::win32::AnsiCodePage(), kQueryTiming, &rows)) {
    return std::nullopt;
  }
  return rows;
}

}  // namespace

extern "C" {

int IsValidDeptCodeZel(char* printer_name, char* family, char* code, HANDLE printer) {
  return mfd::Guard("IsValidDeptCodeZel", -1, [&] {
    const std::string address = DeviceOf(printer_name, family, printer);
    // A missing code is refused with the same -1 as a missing device, before any query is sent.
    if (address.empty() || code == nullptr) return -1;
    return CheckDepartmentCode(address, code, kQueryTiming);
  });
}

int IsDeptCodeEnforced(char* printer_name, char* family, HANDLE printer) {
  return mfd::Guard("IsDeptCodeEnforced", -1, [&] {
    const std::string address = DeviceOf(printer_name, family, printer);
    return address.empty() ? -1 : DepartmentCodesEnforced(address, kQueryTiming);
  });
}

int IsUserAccountenforced(char* printer_name, char* family, HANDLE printer) {
  return mfd::Guard("IsUserAccountenforced", 0, [&] {
    // Unlike the neighbouring exports, this one passes an empty address on, so
    // UserAccountsEnforced decides the answer for a printer without a device.
    return UserAccountsEnforced(DeviceOf(printer_name, family, printer), kQueryTiming);
  });
}

int IsBlackFreeModeEnabled(char* printer_name, char* family, HANDLE printer) {
  return mfd::Guard("IsBlackFreeModeEnabled", -1, [&] {
    const std::string address = DeviceOf(printer_name, family, printer);
    return address.empty() ? -1 : BlackFreeModeEnabled(address, kQueryTiming);
  });
}

// The return value is 0 whatever was found; the result is the text in `capability`. No length is
// passed, so the caller's buffer must hold the whole code and its terminator.
int AbvPrinterCheck(char* printer_name, char* family, char* capability, HANDLE printer) {
  return mfd::Guard("AbvPrinterCheck", 0, [&] {
    const std::string code =
        Capabilities(DeviceOf(printer_name, family, printer), kCapabilityTiming);
    if (capability != nullptr) std::memcpy(capability, code.c_str(), code.size() + 1);
    return 0;
  });
}

// On success the result is the highest row index, not the count: three rows give 2 and one row
// gives 0. An empty table gives -1 like a failure, but `*list` has then been written, whereas the
// failure paths leave it alone.
int GetBoxInfo(char* printer_name, int family, PrintAssistBoxRecord** list, HANDLE printer) {
  return mfd::Guard("GetBoxInfo", -1, [&] {
    if (list == nullptr) return -1;
    std::optional<std::vector<BoxRow>> rows = Boxes(printer_name, family, printer);
    if (!rows) return -1;
    PrintAssistBoxRecord* records = MakeBoxList(*rows);
    // A null list is a failure only if there were rows to put in it; for an empty table it is
    // accepted as the list.
    if (records == nullptr && !rows->empty()) return -1;
    *list = records;
    return static_cast<int>(rows->size()) - 1;
  });
}

// The same rows as GetBoxInfo, written to a file instead of a list and with the same index-style
// result. The device is looked up by name alone: the last parameter is ignored and no handle is
// passed on.
int GetBoxInfo9x(char* printer_name, char* family, char* path, void*) {
  return mfd::Guard("GetBoxInfo9x", -1, [&] {
    std::optional<std::vector<BoxRow>> rows =
        Boxes(printer_name, family != nullptr ? std::atoi(family) : 0, nullptr);
    if (!rows || !WriteBoxFile(*rows, path)) return -1;
    return static_cast<int>(rows->size()) - 1;
  });
}

int CheckBoxPassword(char* printer_name, char* family, char* box, char* password,
                     char* password_out, HANDLE printer) {
  return mfd::Guard("CheckBoxPassword", -1, [&] {
    const std::string address = DeviceOf(printer_name, family, printer);
    // Only the output buffer is checked here; `box` and `password` go to CheckBoxPasswordOn as
    // they came, null included.
    if (address.empty() || password_out == nullptr) return -1;
    return CheckBoxPasswordOn(address, box, password, password_out, kLibraryTiming);
  });
}

// No device answers 1 here, not the -1 of most exports above, so callers cannot share one failure
// test between them.
int GetBoxStatus(char* printer_name, char* family, HANDLE printer) {
  return mfd::Guard("GetBoxStatus", 1, [&] {
    const std::string address = DeviceOf(printer_name, family, printer);
    return address.empty() ? 1 : BoxStatus(address, kLibraryTiming);
  });
}

}  // extern "C"
