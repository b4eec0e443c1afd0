/*
 * Checks the caller's buffer, opens the printer by name, then fills the buffer from the input or
 * from the printer's defaults. The printer is opened before the input is judged, since the
 * signature test and the default builder both take its handle.
 */
#include "faxui/convert_devmode.h"

#include <cstring>

#include "platform/spooler/spooler.h"
#include "platform/win32/error.h"

namespace mfd::faxui {

BOOL ConvertDevMode(const char16_t* printer_name, DEVMODEW* input, DEVMODEW* output,
                    LONG* size) {
  if (size == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  BOOL result = FALSE;
  DWORD error = ERROR_INSUFFICIENT_BUFFER;
  if (*size >= static_cast<LONG>(kWholeSize) && output != nullptr) {
    const spooler::PrinterHandle printer = OpenPrinterByName(printer_name);
    if (!printer) {
      error = ERROR_INVALID_PRINTER_NAME;
    } else {
      auto* whole = reinterpret_cast<FaxDevMode*>(output);
      if (input != nullptr && ValidateDevMode(input) &&
          IsPrivateDevMode(printer.get(), &reinterpret_cast<const FaxDevMode*>(input)->priv)) {
        std::memcpy(output, input, kWholeSize);
      } else {
        BuildDefaultDevMode(printer.get(), printer_name, &whole->dm, &whole->priv);
      }
      result = TRUE;
      error = 0;
    }
  }
  *size = static_cast<LONG>(kWholeSize);
  // The block that owns the printer handle has ended by now, so closing the printer cannot
  // overwrite this code.
  SetLastError(error);
  return result;
}

}  // namespace mfd::faxui
