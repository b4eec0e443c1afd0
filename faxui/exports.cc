// The driver user interface's exports the spooler binds by name.

#include "faxui/convert_devmode.h"
#include "faxui/job_start.h"
#include "faxui/printer_setup.h"
#include "faxui/recipient_files.h"
#include "platform/base/export.h"
#include "platform/win32/boundary.h"
#include "platform/win32/error.h"

extern "C" {

MFD_EXPORT BOOL DrvConvertDevMode(LPCWSTR printer_name, mfd::faxui::DEVMODEW* input,
                                  mfd::faxui::DEVMODEW* output, LONG* size, DWORD) {
  return mfd::Guard("DrvConvertDevMode", FALSE, [&] {
    return mfd::faxui::ConvertDevMode(printer_name, input, output, size);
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

}  // extern "C"
