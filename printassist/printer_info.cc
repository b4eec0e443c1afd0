/*
 * Reads spooler records through the caller's handle or one opened by name, and takes port names
 * from them.
 */
#include "printassist/printer_info.h"

#include <string>

#include "platform/spooler/printer_handle.h"

namespace mfd::printassist {

std::optional<PrinterInfo> GetPrinterInfo2(const char* name, HANDLE printer) {
  if (printer != nullptr) return spooler::ReadPrinterInfo2A(printer);
  const spooler::PrinterHandle opened(name);
  return spooler::ReadPrinterInfo2A(opened.get());
}

std::optional<std::string> PrinterPortName(const char* name) {
  std::optional<PrinterInfo> info = GetPrinterInfo2(name, nullptr);
  if (!info || (*info)->pPortName == nullptr) return std::nullopt;
  // Copied, because pPortName points into the record that `info` releases on return.
  return std::string((*info)->pPortName);
}

}  // namespace mfd::printassist
