// printer_sheets: opens a printer's document properties or printer
// properties as the desktop's printer settings do, so that a person reaches
// a driver's sheets without an application that prints:
//
//   printer_sheets PRINTER document   the document defaults ("Printing
//                                     Preferences"): OK keeps them as the
//                                     printer's defaults
//   printer_sheets PRINTER device     the printer's own properties
//
// It prints "OK" or "Cancel" as the sheet closed. Exit status: 0 when the
// sheet was shown and closed, 1 when the printer, its driver or the sheet
// cannot be had, no display opens, or the defaults cannot be kept (the
// reason on standard error), 2 with the usage for bad arguments; --help
// prints the usage. UI_BACKEND=headless keeps the sheet in memory.
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/driverui/driver_ui_host.h"
#include "platform/registry/registry.h"
#include "platform/spooler/printer_drivers.h"
#include "platform/spooler/printer_handle.h"
#include "platform/spooler/spooler.h"
#include "platform/ui/dialog_codes.h"
#include "platform/ui/display_reach.h"
#include "platform/win32/error.h"
#include "platform/win32/module.h"
#include "platform/win32/text.h"

namespace {

constexpr char kUsage[] =
    "usage: printer_sheets PRINTER document|device\n"
    "  document: the printer's document defaults (OK keeps them for the printer)\n"
    "  device:   the printer's own properties\n";

// DocumentProperties' mode bits.
constexpr DWORD kOutBuffer = 2;
constexpr DWORD kInPrompt = 4;

int Fail(const std::string& what) {
  std::fprintf(stderr, "printer_sheets: %s (error %lu)\n", what.c_str(),
               static_cast<unsigned long>(GetLastError()));
  return 1;
}

int ReportClosed(bool ok) {
  std::printf("%s\n", ok ? "OK" : "Cancel");
  return 0;
}

int ShowDocumentSheet(HANDLE printer, std::u16string name) {
  const LONG size = DocumentPropertiesW(nullptr, printer, name.data(), nullptr, nullptr, 0);
  if (size <= 0) return Fail("the driver gives no document defaults");
  std::vector<BYTE> devmode(static_cast<std::size_t>(size));
  const LONG answer =
      DocumentPropertiesW(nullptr, printer, name.data(), devmode.data(), nullptr,
                          kInPrompt | kOutBuffer);
  if (answer < 0) return Fail("the document sheet cannot be shown");
  if (answer != IDOK) return ReportClosed(false);
  PRINTER_INFO_2W info{};
  info.pDevMode = devmode.data();
  if (!SetPrinterW(printer, 2, reinterpret_cast<LPBYTE>(&info), 0)) {
    return Fail("the printer's document defaults cannot be kept");
  }
  return ReportClosed(true);
}

int ShowDeviceSheet(HANDLE printer, std::u16string name) {
  // With a host of its own: PrinterProperties answers FALSE for Cancel and
  // for a failure alike.
  mfd::driverui::PropertySheetHost host(mfd::win32::Utf16ToUtf8(name) + " Properties");
  const LONG answer = mfd::driverui::DeviceProperties(&host, printer, name.data());
  if (answer < 0) return Fail("the printer's sheet cannot be shown");
  return ReportClosed(answer == IDOK);
}

// Why the printer has no sheets to show, or nullopt when its driver's
// user-interface library loads. A CUPS queue's driver has no such library:
// only a driver described in the registry with one (the fax printer's) has
// sheets here.
std::optional<std::string> SheetsProblem(HANDLE printer, const std::string& printer_name) {
  DWORD needed = 0;
  GetPrinterDriverW(printer, nullptr, 3, nullptr, 0, &needed);
  std::vector<BYTE> buffer(needed);
  if (needed == 0 || !GetPrinterDriverW(printer, nullptr, 3, buffer.data(), needed, &needed)) {
    return std::nullopt;  // the sheet's own call says what failed
  }
  const auto& driver = *reinterpret_cast<const DRIVER_INFO_3W*>(buffer.data());
  const std::string driver_name =
      driver.pName != nullptr ? mfd::win32::Utf16ToUtf8(driver.pName) : std::string();
  if (driver.pConfigFile == nullptr || driver.pConfigFile[0] == u'\0') {
    return "\"" + printer_name + "\" has no sheets: its driver \"" + driver_name +
           "\" has no user-interface library (a CUPS queue's driver has none; the fax "
           "printer's driver has the fax sheets)";
  }
  if (mfd::driverui::LoadDriverUiLibrary(printer)) return std::nullopt;
  return "the user-interface library of the driver \"" + driver_name +
         "\" cannot be loaded: " + mfd::win32::LastLoadError();
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--help" || arg == "/?") {
      std::fputs(kUsage, stdout);
      return 0;
    }
  }
  const std::string_view sheet = argc == 3 ? argv[2] : "";
  if (sheet != "document" && sheet != "device") {
    std::fputs(kUsage, stderr);
    return 2;
  }
  if (const std::optional<std::string> problem = mfd::registry::RegistryRootProblem()) {
    std::fprintf(stderr, "printer_sheets: %s\n", problem->c_str());
    return 1;
  }
  // A sheet nobody can see would wait for its OK forever.
  if (const std::optional<std::string> reason = mfd::ui::NoDisplayReason()) {
    std::fprintf(stderr, "printer_sheets: no display could be opened (%s)\n", reason->c_str());
    return 1;
  }
  const std::u16string name = mfd::win32::Utf8ToUtf16(argv[1]);
  const mfd::spooler::PrinterHandle printer(name.c_str());
  if (!printer) return Fail(std::string("no printer named \"") + argv[1] + "\"");
  if (const std::optional<std::string> problem = SheetsProblem(printer.get(), argv[1])) {
    std::fprintf(stderr, "printer_sheets: %s\n", problem->c_str());
    return 1;
  }
  return sheet == "document" ? ShowDocumentSheet(printer.get(), name)
                             : ShowDeviceSheet(printer.get(), name);
}
