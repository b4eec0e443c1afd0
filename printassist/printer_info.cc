#include "printassist/printer_info.h"

#include <string>

namespace mfd::printassist {
namespace {

std::optional<PrinterInfo> ReadRecord(HANDLE printer) {
  DWORD needed = 0;
  BYTE probe = 0;
  GetPrinterA(printer, 2, &probe, 1, &needed);  // learns the size
  if (needed < sizeof(PRINTER_INFO_2A)) return std::nullopt;
  std::vector<BYTE> buffer(needed);
  if (!GetPrinterA(printer, 2, buffer.data(), needed, &needed)) return std::nullopt;
  return PrinterInfo(std::move(buffer));
}

}  // namespace

std::optional<PrinterInfo> GetPrinterInfo2(const char* name, HANDLE printer) {
  if (printer != nullptr) return ReadRecord(printer);
  HANDLE opened = nullptr;
  if (name == nullptr || !OpenPrinterA(name, &opened, nullptr)) return std::nullopt;
  std::optional<PrinterInfo> info = ReadRecord(opened);
  ClosePrinter(opened);
  return info;
}

std::optional<std::string> PrinterPortName(const char* name) {
  std::optional<PrinterInfo> info = GetPrinterInfo2(name, nullptr);
  if (!info || (*info)->pPortName == nullptr) return std::nullopt;
  return std::string((*info)->pPortName);
}

}  // namespace mfd::printassist
