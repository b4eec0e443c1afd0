// The driver user interface's exports the spooler binds by name.

#include "faxui/capabilities.h"
#include "faxui/convert_devmode.h"
#include "faxui/document_properties.h"
#include "faxui/fax_ui_app.h"
#include "faxui/job_start.h"
#include "faxui/printer_setup.h"
#include "faxui/recipient_files.h"
#include "platform/base/export.h"
#include "platform/driverui/compstui.h"
#include "platform/ui/ui_types.h"
#include "platform/win32/boundary.h"
#include "platform/win32/error.h"

namespace {

// The module object, made as the library loads.
mfd::faxui::CFaxUiApp the_app;

// Answers of entry points that have nothing to do for this driver.
constexpr LONG kAdvancedDocumentProperties = 10;

}  // namespace

extern "C" {

// The DEVMODEs come untyped, as the spooler's host hands them on.
MFD_EXPORT BOOL DrvConvertDevMode(LPCWSTR printer_name, void* input, void* output, LONG* size,
                                  DWORD) {
  return mfd::Guard("DrvConvertDevMode", FALSE, [&] {
    return mfd::faxui::ConvertDevMode(printer_name, static_cast<mfd::faxui::DEVMODEW*>(input),
                                      static_cast<mfd::faxui::DEVMODEW*>(output), size);
  });
}

// The rendering kit's job start: the job header into the kit's buffer.
MFD_EXPORT int GuiStartJob(mfd::faxui::DEVMODEW* dm, char* buffer, DWORD* size,
                           mfd::faxui::GUISTARTJOBINFO* info) {
  return mfd::Guard("GuiStartJob", mfd::faxui::kStartJobFailed,
                    [&] { return mfd::faxui::GuiStartJob(dm, buffer, size, info); });
}

// The spooler's printer events: set-up on initialisation, the description
// data on a connection add.
MFD_EXPORT BOOL DrvPrinterEvent(LPCWSTR printer_name, INT event, DWORD, LPARAM) {
  return mfd::Guard("DrvPrinterEvent", FALSE, [&] {
    return mfd::faxui::PrinterEvent(printer_name, event, [] {
      const std::optional<std::string> folder = mfd::faxui::GetFaxDataFolder();
      return folder && mfd::faxui::CreateFolderPath(*folder);
    });
  });
}

MFD_EXPORT LONG DrvDocumentPropertySheets(PROPSHEETUI_INFO* info, LPARAM param) {
  return mfd::Guard("DrvDocumentPropertySheets", LONG{0},
                    [&] { return mfd::faxui::DocumentPropertySheets(info, param); });
}

MFD_EXPORT LONG DrvDevicePropertySheets(PROPSHEETUI_INFO* info, LPARAM param) {
  return mfd::Guard("DrvDevicePropertySheets", LONG{0},
                    [&] { return mfd::faxui::DevicePropertySheets(info, param); });
}

MFD_EXPORT LONG DrvDocumentProperties(HWND, HANDLE printer, LPWSTR device_name,
                                      mfd::faxui::DEVMODEW* output, mfd::faxui::DEVMODEW* input,
                                      DWORD mode) {
  return mfd::Guard("DrvDocumentProperties", LONG{0}, [&] {
    return mfd::faxui::DocumentProperties(printer, device_name, output, input, mode);
  });
}

MFD_EXPORT LONG DrvAdvancedDocumentProperties(HWND, HANDLE, LPWSTR, mfd::faxui::DEVMODEW*,
                                              mfd::faxui::DEVMODEW*) {
  return kAdvancedDocumentProperties;
}

MFD_EXPORT BOOL DevQueryPrintEx(void*) { return TRUE; }

MFD_EXPORT BOOL DrvUpgradePrinter(DWORD, BYTE*) { return TRUE; }

// The DEVMODE is not used; it travels untyped, as the host hands it on.
MFD_EXPORT DWORD DrvDeviceCapabilities(HANDLE printer, LPWSTR, WORD capability, void* output,
                                       void*) {
  return mfd::Guard("DrvDeviceCapabilities", DWORD{0}, [&] {
    return mfd::faxui::ComputeCapabilities(capability, printer, output);
  });
}

}  // extern "C"
