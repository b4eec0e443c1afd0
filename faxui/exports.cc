// The driver user interface's exports the spooler binds by name.

#include "faxui/convert_devmode.h"
#include "faxui/job_start.h"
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

}  // extern "C"
