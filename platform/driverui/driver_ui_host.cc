/*
 * Forwards spooler-style calls to the functions a printer driver exports from its user-interface
 * library. Each call finds the library's path through the spooler, loads it into a local, looks up
 * one export by name and calls it, so the library stays loaded until the driver returns. Calls
 * without a prompt go straight to the driver, while those that show a sheet go through a
 * PropertySheetHost. The global functions at the end wrap the namespace ones or follow the same
 * order of load, look up and call.
 */
#include "platform/driverui/driver_ui_host.h"

#include <optional>
#include <string>
#include <vector>

#include "platform/spooler/printer_drivers.h"
#include "platform/spooler/printer_handle.h"
#include "platform/spooler/printer_info.h"
#include "platform/spooler/spooler.h"
#include "platform/win32/error.h"
#include "platform/ui/ui_types.h"
#include "platform/win32/text.h"

namespace mfd::driverui {
namespace {

constexpr DWORD kInPrompt = 4;  // DM_IN_PROMPT
using DeviceCapabilitiesFn = DWORD (*)(HANDLE, LPWSTR, WORD, void*, void*);
using ConvertDevModeFn = BOOL (*)(LPCWSTR, void*, void*, LONG*, DWORD);
using PrinterEventFn = BOOL (*)(LPCWSTR, INT, DWORD, LPARAM);

// Capability answers are unsigned, so this failure value is 0xFFFFFFFF and a test for below zero
// would miss it.
constexpr DWORD kFailed = static_cast<DWORD>(-1);

// Asks twice, first without a buffer to learn the size, then with one of `needed` bytes. The first
// call has to fail with ERROR_INSUFFICIENT_BUFFER; any other outcome gives an empty path, as does
// a driver without a configuration file.
std::u16string ConfigFile(HANDLE printer) {
  DWORD needed = 0;
  if (GetPrinterDriverW(printer, nullptr, 3, nullptr, 0, &needed) ||
      GetLastError() != ERROR_INSUFFICIENT_BUFFER) {
    return {};
  }
  std::vector<BYTE> buffer(needed);
  if (!GetPrinterDriverW(printer, nullptr, 3, buffer.data(), needed, &needed)) return {};
  const auto* info = reinterpret_cast<const DRIVER_INFO_3W*>(buffer.data());
  return info->pConfigFile != nullptr ? std::u16string(info->pConfigFile) : std::u16string();
}

// The printer's entry point `name`, with its library kept alive beside it.
template <typename Function>
Function EntryPoint(const win32::Library& library, const char* name) {
  // Returning before SetLastError keeps the error of a failed load from being overwritten with
  // ERROR_PROC_NOT_FOUND. A pointer that is found is valid only while the caller's Library lives.
  if (!library) return nullptr;
  Function function = library.Get<Function>(name);
  if (function == nullptr) SetLastError(ERROR_PROC_NOT_FOUND);
  return function;
}

std::string SheetCaption(LPCWSTR name, const char* suffix) {
  return (name != nullptr ? win32::Utf16ToUtf8(name) : std::string()) + suffix;
}

std::u16string PrinterName(HANDLE printer) {
  const std::optional<spooler::PrinterInfo2W> info = spooler::ReadPrinterInfo2W(printer);
  return info && (*info)->pPrinterName != nullptr ? std::u16string((*info)->pPrinterName)
                                                 : std::u16string();
}

}  // namespace

win32::Library LoadDriverUiLibrary(HANDLE printer) {
  const std::u16string path = ConfigFile(printer);
  if (path.empty()) return {};
  return win32::Library(win32::Utf16ToUtf8(path));
}

// The library stays loaded for the call; the printer need not stay open.
win32::Library LoadDriverUiLibrary(LPCWSTR printer_name) {
  const spooler::PrinterHandle printer(printer_name);
  if (!printer) return {};
  return LoadDriverUiLibrary(printer.get());
}

LONG DocumentProperties(PropertySheetHost* host, HANDLE printer, LPWSTR device_name,
                        void* output, void* input, DWORD mode) {
  const win32::Library library = LoadDriverUiLibrary(printer);
  const auto sheets = EntryPoint<PFNPROPSHEETUI>(library, "DrvDocumentPropertySheets");
  if (sheets == nullptr) return -1;
  DOCUMENTPROPERTYHEADER header{};
  header.cbSize = kDocumentPropertyHeaderSize;
  header.hPrinter = printer;
  header.pszPrinterName = device_name;
  header.pdmIn = input;
  header.pdmOut = output;
  header.fMode = mode;
  // Without an output buffer the driver can only be asked for its size, so fMode is forced to 0
  // whatever bits the caller set, and the driver's answer is returned unchanged.
  if (mode == 0 || output == nullptr) {
    header.fMode = 0;
    return sheets(nullptr, reinterpret_cast<LPARAM>(&header));
  }
  // The driver's whole DEVMODE fits the caller's output.
  DOCUMENTPROPERTYHEADER size_query = header;
  // The query uses a copy so that header keeps the caller's mode. No length comes with output, so
  // cbOut is the driver's own size and the caller must have allocated at least that much, for
  // example after a mode 0 call.
  size_query.fMode = 0;
  const LONG size = sheets(nullptr, reinterpret_cast<LPARAM>(&size_query));
  if (size <= 0) return -1;
  header.cbOut = static_cast<DWORD>(size);
  // Mode 6 (4 + 2) has the prompt bit and opens the sheet; mode 2 calls the driver directly with a
  // null info block. Run is modal, so header can live in this stack frame.
  if ((mode & kInPrompt) != 0) return host->Run(sheets, reinterpret_cast<LPARAM>(&header));
  return sheets(nullptr, reinterpret_cast<LPARAM>(&header));
}

LONG DeviceProperties(PropertySheetHost* host, HANDLE printer, LPWSTR printer_name) {
  const win32::Library library = LoadDriverUiLibrary(printer);
  const auto sheets = EntryPoint<PFNPROPSHEETUI>(library, "DrvDevicePropertySheets");
  if (sheets == nullptr) return -1;
  DEVICEPROPERTYHEADER header{};
  header.cbSize = kDevicePropertyHeaderSize;
  header.hPrinter = printer;
  header.pszPrinterName = printer_name;
  return host->Run(sheets, reinterpret_cast<LPARAM>(&header));
}

}  // namespace mfd::driverui

LONG DocumentPropertiesW(HWND, HANDLE printer, LPWSTR device_name, void* output, void* input,
                         DWORD mode) {
  mfd::driverui::PropertySheetHost host(mfd::driverui::SheetCaption(device_name, " Document Properties"));
  return mfd::driverui::DocumentProperties(&host, printer, device_name, output, input, mode);
}

BOOL PrinterProperties(HWND, HANDLE printer) {
  std::u16string name = mfd::driverui::PrinterName(printer);
  mfd::driverui::PropertySheetHost host(mfd::driverui::SheetCaption(name.c_str(), " Properties"));
  // IDCANCEL and the -1 of a failure both differ from IDOK, so both become FALSE.
  return mfd::driverui::DeviceProperties(&host, printer, name.data()) == IDOK;
}

DWORD DeviceCapabilitiesW(LPCWSTR device, LPCWSTR, WORD capability, void* output,
                          const void* devmode) {
  // Stays open until the driver returns, because the driver is given this handle.
  const mfd::spooler::PrinterHandle printer(device);
  if (!printer) return mfd::driverui::kFailed;
  const mfd::win32::Library library = mfd::driverui::LoadDriverUiLibrary(printer.get());
  const auto capabilities = mfd::driverui::EntryPoint<mfd::driverui::DeviceCapabilitiesFn>(
      library, "DrvDeviceCapabilities");
  if (capabilities == nullptr) return mfd::driverui::kFailed;
  return capabilities(printer.get(), const_cast<LPWSTR>(device), capability, output,
                      const_cast<void*>(devmode));
}

BOOL ConvertDriverDevMode(LPCWSTR printer_name, const void* input, void* output, LONG* size,
                          DWORD mode) {
  const mfd::win32::Library library = mfd::driverui::LoadDriverUiLibrary(printer_name);
  const auto convert =
      mfd::driverui::EntryPoint<mfd::driverui::ConvertDevModeFn>(library, "DrvConvertDevMode");
  if (convert == nullptr) return FALSE;
  return convert(printer_name, const_cast<void*>(input), output, size, mode);
}

BOOL SendPrinterEvent(LPCWSTR printer_name, int event, DWORD flags) {
  const mfd::win32::Library library = mfd::driverui::LoadDriverUiLibrary(printer_name);
  const auto printer_event =
      mfd::driverui::EntryPoint<mfd::driverui::PrinterEventFn>(library, "DrvPrinterEvent");
  if (printer_event == nullptr) return FALSE;
  // FALSE can therefore also be the driver's own answer, not just a missing library or entry
  // point.
  return printer_event(printer_name, event, flags, 0);
}
