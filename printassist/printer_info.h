// A printer's spooler record (PRINTER_INFO_2), read for one call.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/spooler/spooler.h"
#include "platform/win32/types.h"

namespace mfd::printassist {

// Owns the buffer GetPrinter filled; the record's texts point into it.
class PrinterInfo {
 public:
  explicit PrinterInfo(std::vector<BYTE> buffer) : buffer_(std::move(buffer)) {}
  const PRINTER_INFO_2A& get() const {
    return *reinterpret_cast<const PRINTER_INFO_2A*>(buffer_.data());
  }
  const PRINTER_INFO_2A* operator->() const { return &get(); }

 private:
  std::vector<BYTE> buffer_;
};

// Level 2 of the printer behind `printer` (the caller's open handle), or,
// when it is null, of the printer opened by `name` for this call. nullopt
// when neither gives a record.
std::optional<PrinterInfo> GetPrinterInfo2(const char* name, HANDLE printer);

// The port name of a printer given by name; nullopt when it cannot be read.
std::optional<std::string> PrinterPortName(const char* name);

}  // namespace mfd::printassist
