/*
 * Reads a level-2 printer record in two calls, one with no buffer to learn the size and one to
 * fill a buffer of that size, through a template shared by the narrow and wide forms.
 */
#include "platform/spooler/printer_info.h"

#include "platform/win32/error.h"

namespace mfd::spooler {

template <typename Record>
std::optional<PrinterInfo2<Record>> ReadPrinterInfo2With(
    const std::function<BOOL(HANDLE, DWORD, LPBYTE, DWORD, LPDWORD)>& get_printer,
    HANDLE printer) {
  DWORD needed = 0;
  // The sizing call is expected to fail; only a failure that reports no size is a real one.
  if (!get_printer(printer, 2, nullptr, 0, &needed) && needed == 0) return std::nullopt;
  if (needed < sizeof(Record)) {
    SetLastError(ERROR_INVALID_DATA);
    return std::nullopt;
  }
  PrinterInfo2<Record> info(needed);
  if (!get_printer(printer, 2, info.bytes(), info.size(), &needed)) return std::nullopt;
  // Checked again because the second call rewrites needed.
  if (needed < sizeof(Record)) {
    SetLastError(ERROR_INVALID_DATA);
    return std::nullopt;
  }
  return info;
}

template std::optional<PrinterInfo2A> ReadPrinterInfo2With<PRINTER_INFO_2A>(
    const std::function<BOOL(HANDLE, DWORD, LPBYTE, DWORD, LPDWORD)>&, HANDLE);
template std::optional<PrinterInfo2W> ReadPrinterInfo2With<PRINTER_INFO_2W>(
    const std::function<BOOL(HANDLE, DWORD, LPBYTE, DWORD, LPDWORD)>&, HANDLE);

std::optional<PrinterInfo2A> ReadPrinterInfo2A(HANDLE printer) {
  return ReadPrinterInfo2With<PRINTER_INFO_2A>(GetPrinter, printer);
}

std::optional<PrinterInfo2W> ReadPrinterInfo2W(HANDLE printer) {
  return ReadPrinterInfo2With<PRINTER_INFO_2W>(GetPrinterW, printer);
}

}  // namespace mfd::spooler
