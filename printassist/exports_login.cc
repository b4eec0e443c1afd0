// _IsQuimbarellUser@20 and _IsQuimbarellUser16@20: the device login.

#include <cstring>
#include <string>
#include <vector>

#include "platform/ui/message_box.h"
#include "platform/win32/boundary.h"
#include "printassist/login_dialog.h"
#include "printassist/printassist.h"
#include "printassist/printer_lookup.h"
#include "printassist/strings.h"

namespace {

using namespace mfd::printassist;

constexpr UINT kIdsNoPrinterName = 5013;

// `text` into the caller's buffer of PRINTASSIST_LOGIN_TEXT_SIZE bytes,
// terminated (the edits keep texts short enough).
void PutLoginText(char* out, const std::string& text) {
  const std::size_t length = std::min<std::size_t>(text.size(), PRINTASSIST_LOGIN_TEXT_SIZE - 1);
  std::memcpy(out, text.data(), length);
  out[length] = '\0';
}

// The device of `printer_name`, as GetPrinterAddressByName finds it.
std::optional<std::string> DeviceAddress(const char* printer_name) {
  if (printer_name == nullptr) return std::nullopt;
  // The look-up may cut a trailing comma off the name: not the caller's.
  std::vector<char> name(printer_name, printer_name + std::strlen(printer_name) + 1);
  std::string address;
  if (GetPrinterAddressByName(name.data(), &address, nullptr) == kNothingFound) {
    return std::nullopt;
  }
  return address;
}

int Login(char* user, char* password, const char* printer_name, int access_mode,
          bool report_missing_printer) {
  if (user == nullptr || password == nullptr) return 0;
  std::optional<std::string> address = DeviceAddress(printer_name);
  if (!address) {
    // A printer without a device has no device login to pass: drivers go on
    // on 1 (the device itself still asks for its own login). The 16-bit
    // variant tells the user and refuses.
    if (!report_missing_printer) return 1;
    MessageBox(nullptr, LoadText(kIdsNoPrinterName), LoadText(kIdsError).c_str(), MB_OK);
    return 0;
  }
  CDeviceLoginDlg dialog(access_mode, *address, printer_name);
  if (dialog.DoModal() != IDOK) return 0;
  PutLoginText(user, dialog.m_UserName);
  PutLoginText(password, dialog.m_Password);
  return 1;
}

}  // namespace

extern "C" {

int IsQuimbarellUser(char* user, char* password, char* printer_name, void*, int access_mode) {
  return mfd::Guard("_IsQuimbarellUser@20", 0, [&] {
    return Login(user, password, printer_name, access_mode, false);
  });
}

int IsQuimbarellUser16(char* user, char* password, char* printer_name, void*, int* access_mode) {
  return mfd::Guard("_IsQuimbarellUser16@20", 0, [&] {
    return Login(user, password, printer_name, access_mode != nullptr ? *access_mode : 0, true);
  });
}

}  // extern "C"
