/*
 * Finds the network address behind a printer record and asks a host whether it is a device of the
 * known families. Both jobs go to the shared address rules, with this library's parameters as the
 * default. The code here turns null strings into empty ones, copies the result into a fixed buffer
 * and maps probe answers to plain integers.
 */
#include "printassist/device_address.h"

#include <algorithm>
#include <cstring>

#include "printassist/printer_info.h"

namespace mfd::printassist {
namespace {

// Cuts at 259 bytes so that the terminator still fits; the view need not end in a NUL, so the
// length alone bounds the copy.
void CopyAddress(char* out, std::string_view address) {
  const std::size_t length = std::min(address.size(), kAddressSize - 1);
  std::memcpy(out, address.data(), length);
  out[length] = '\0';
}

}  // namespace

const mgmt::AddressRules& PrintAssistRules() {
  static const mgmt::AddressRules rules = [] {
    mgmt::AddressRules r;
    r.dot_split = mgmt::AddressRules::DotSplit::kRunsOfDots;
    r.family_arcs = {14, 15, 16, 17, 18};
    r.probe_timeout = 1000;
    return r;
  }();
  return rules;
}

bool IsIpAddress(std::string_view text) { return mgmt::IsIpAddress(text, PrintAssistRules()); }

int ResolveDeviceAddress(const PRINTER_INFO_2A* info, char* out, int family,
                         const mgmt::AddressRules& rules) {
  if (info == nullptr || out == nullptr) return mgmt::kNoAddress;
  const std::string_view port = info->pPortName != nullptr ? info->pPortName : "";
  const std::string_view server = info->pServerName != nullptr ? info->pServerName : "";
  std::string address;
  const int result =
      mgmt::GetMfpAddress(port, server, &address, family, info->Attributes, nullptr, rules);
  if (result == mgmt::kAddressFound) {
    CopyAddress(out, address);
  }
  return result;
}

std::string PrinterDeviceAddress(const char* name, HANDLE printer, int family,
                                 const mgmt::AddressRules& rules) {
  std::optional<PrinterInfo> info = GetPrinterInfo2(name, printer);
  if (!info) return {};
  // Zero-filled because a result other than kAddressFound leaves the buffer alone, and the
  // function then returns an empty string.
  char address[kAddressSize] = {};
  ResolveDeviceAddress(&info->get(), address, family, rules);
  return address;
}

int ProbeZelmarchPrinter(const char* host, const mgmt::AddressRules& rules) {
  if (host == nullptr) return 2;
  switch (mgmt::ProbeHost(host, rules)) {
    case mgmt::ProbeAnswer::kFamilyDevice:
      return 1;
    case mgmt::ProbeAnswer::kOtherDevice:
      return 0;
    default:
      return 2;
  }
}

}  // namespace mfd::printassist
