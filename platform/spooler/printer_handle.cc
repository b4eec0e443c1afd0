/*
 * Turns a printer name into an owned handle: both constructors leave handle_ null on failure,
 * moves hand it over and null the source, and Close runs once per open handle.
 */
#include "platform/spooler/printer_handle.h"

#include <utility>

#include "platform/spooler/spooler.h"

namespace mfd::spooler {

PrinterHandle::PrinterHandle(const char* name) {
  if (name == nullptr || !OpenPrinter(name, &handle_, nullptr)) handle_ = nullptr;
}

PrinterHandle::PrinterHandle(const char16_t* name) {
  if (name == nullptr || !OpenPrinterW(name, &handle_, nullptr)) handle_ = nullptr;
}

PrinterHandle::~PrinterHandle() { Close(); }

PrinterHandle::PrinterHandle(PrinterHandle&& other) noexcept
    : handle_(std::exchange(other.handle_, nullptr)) {}

PrinterHandle& PrinterHandle::operator=(PrinterHandle&& other) noexcept {
  // Without this test a self-move would close the handle and lose it.
  if (this != &other) {
    Close();
    handle_ = std::exchange(other.handle_, nullptr);
  }
  return *this;
}

void PrinterHandle::Close() {
  if (handle_ != nullptr) ClosePrinter(handle_);
  handle_ = nullptr;
}

}  // namespace mfd::spooler
