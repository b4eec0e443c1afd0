// A printer's level-2 record (GetPrinter's PRINTER_INFO_2A or _2W) read the
// one checked way: the size asked, the buffer filled, and a record shorter
// than its fixed part refused before anyone reads a field of it.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "platform/spooler/spooler.h"
#include "platform/win32/types.h"

namespace mfd::spooler {

// The record at the front of a buffer of its own, its texts (and DEVMODE)
// behind it: they point into the buffer, so the record moves but is never
// copied.
template <typename Record>
class PrinterInfo2 {
 public:
  PrinterInfo2(PrinterInfo2&&) noexcept = default;
  PrinterInfo2& operator=(PrinterInfo2&&) noexcept = default;
  PrinterInfo2(const PrinterInfo2&) = delete;
  PrinterInfo2& operator=(const PrinterInfo2&) = delete;

  const Record& get() const { return *reinterpret_cast<const Record*>(buffer_.data()); }
  // For SetPrinter, which takes the record back with a field changed.
  Record& get() { return *reinterpret_cast<Record*>(buffer_.data()); }
  const Record& operator*() const { return get(); }
  const Record* operator->() const { return &get(); }

 private:
  template <typename R>
  friend std::optional<PrinterInfo2<R>> ReadPrinterInfo2With(
      const std::function<BOOL(HANDLE, DWORD, LPBYTE, DWORD, LPDWORD)>& get_printer,
      HANDLE printer);
  explicit PrinterInfo2(std::size_t bytes) : buffer_((bytes + 7) / 8) {}
  LPBYTE bytes() { return reinterpret_cast<LPBYTE>(buffer_.data()); }
  DWORD size() const { return static_cast<DWORD>(buffer_.size() * 8); }

  std::vector<std::uint64_t> buffer_;  // 8-byte aligned, as the record and its DEVMODE need
};

using PrinterInfo2A = PrinterInfo2<PRINTER_INFO_2A>;
using PrinterInfo2W = PrinterInfo2<PRINTER_INFO_2W>;

// The record of the open printer `printer` (GetPrinter, GetPrinterW).
// nullopt when the spooler gives none (its error kept: ERROR_INVALID_HANDLE
// for a null or closed handle) or a record shorter than PRINTER_INFO_2
// (ERROR_INVALID_DATA).
std::optional<PrinterInfo2A> ReadPrinterInfo2A(HANDLE printer);
std::optional<PrinterInfo2W> ReadPrinterInfo2W(HANDLE printer);

// The same over `get_printer`, a call of GetPrinter's shape; the two above
// are this over GetPrinter and GetPrinterW.
template <typename Record>
std::optional<PrinterInfo2<Record>> ReadPrinterInfo2With(
    const std::function<BOOL(HANDLE, DWORD, LPBYTE, DWORD, LPDWORD)>& get_printer,
    HANDLE printer);

}  // namespace mfd::spooler
