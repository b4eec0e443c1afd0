// An open printer (OpenPrinter) owned: closed (ClosePrinter) when its owner
// goes. The one owner of a printer handle for every user of the spooler;
// code that is handed a handle it did not open keeps using a bare HANDLE.
#pragma once

#include "platform/win32/types.h"

namespace mfd::spooler {

class PrinterHandle {
 public:
  PrinterHandle() = default;
  // Opens the printer by name (OpenPrinter, OpenPrinterW); a null name or
  // a printer that cannot be opened leaves the owner empty, with the
  // spooler's error (GetLastError) kept.
  explicit PrinterHandle(const char* name);
  explicit PrinterHandle(const char16_t* name);
  ~PrinterHandle();
  PrinterHandle(PrinterHandle&& other) noexcept;
  PrinterHandle& operator=(PrinterHandle&& other) noexcept;
  PrinterHandle(const PrinterHandle&) = delete;
  PrinterHandle& operator=(const PrinterHandle&) = delete;

  // The open handle, or null when the printer could not be opened.
  HANDLE get() const { return handle_; }
  explicit operator bool() const { return handle_ != nullptr; }

 private:
  void Close();

  HANDLE handle_ = nullptr;
};

}  // namespace mfd::spooler
