/*
 * Works out a printer's network address by trying sources in a fixed order, where the first one
 * that matches decides. A name that is itself an Internet connection is cut up without asking the
 * spooler. Otherwise the spooler's port name, then its printer name, is tested for a network path
 * whose server is looked up, and what is left goes to the port monitors' settings. Names arrive as
 * ANSI text and are converted for the spooler, and a monitor's answer is converted back.
 */
#include "addressbook/viewer/printer_address.h"

#include <cstring>
#include <optional>

#include "addressbook/viewer/address_viewer_dlg.h"
#include "addressbook/viewer/run_parameters.h"
#include "common/ansitext/ansi_text.h"
#include "mgmtshared/printers/address_rules.h"
#include "mgmtshared/printers/port_monitors.h"
#include "platform/net/host_lookup.h"
#include "platform/snmp/address.h"
#include "platform/spooler/printer_handle.h"
#include "platform/spooler/printer_info.h"
#include "platform/win32/text.h"

namespace mfd::bookview {
namespace {

// What a registry value read into a 260-byte buffer can hold.
constexpr std::size_t kLongestValue = 259;

// The caller's printer name is ANSI text, where a trail byte can look like
// "\\" or "/": searched character by character.
std::optional<std::size_t> FindAnsi(std::string_view text, std::string_view part) {
  return ansitext::FindAtBoundary(ansitext::ProcessCodePage(), text, part);
}

// The spooler's names are UTF-8, whose multibyte characters hold no ASCII
// bytes: a plain search is exact.
bool Contains(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

std::string TrimTrailingSpace(std::string text) {
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' ||
                           text.back() == '\n')) {
    text.pop_back();
  }
  return text;
}

// "\\http://host:631\queue": the host behind the two slashes, cut at the
// first ':', '/' or '\'.
std::optional<std::string> InternetConnectionHost(std::string_view name) {
  std::optional<std::size_t> slash = FindAnsi(name, "/");
  if (!slash) return std::nullopt;
  // In the sample the first '/' is at 7, so the rest starts at 9 and its ':' at 4 leaves "host".
  // The min keeps substr from throwing when the name ends at that slash.
  std::string_view rest = name.substr(std::min(name.size(), *slash + 2));
  std::size_t end = rest.size();
  for (std::string_view stop : {":", "/", "\\"}) {
    if (std::optional<std::size_t> at = FindAnsi(rest, stop)) end = std::min(end, *at);
  }
  return std::string(rest.substr(0, end));
}

// "\\server\queue": the first address of the server.
std::optional<std::string> NetworkPathHost(std::string_view path) {
  std::string_view rest = path.size() > 2 ? path.substr(2) : std::string_view();
  // With no further backslash find gives npos, and substr then takes the whole rest as the server.
  return net::ResolveIPv4(rest.substr(0, rest.find('\\')));
}

struct PrinterNames {
  std::string port;
  std::string printer;
};

std::optional<PrinterNames> ReadPrinter(const std::string& name) {
  const spooler::PrinterHandle handle(name.c_str());
  const std::optional<spooler::PrinterInfo2A> info = spooler::ReadPrinterInfo2A(handle.get());
  if (!info) return std::nullopt;
  // A null pointer becomes an empty text, since a std::string must not be built from null.
  return PrinterNames{(*info)->pPortName != nullptr ? (*info)->pPortName : "",
                      (*info)->pPrinterName != nullptr ? (*info)->pPrinterName : ""};
}

// An over-long value counts as a missing one: 259 bytes pass, 260 do not.
std::optional<std::string> FitValue(std::optional<std::string> value) {
  if (!value || value->size() > kLongestValue) return std::nullopt;
  return value;
}

std::optional<std::string> MonitorAddress(const std::string& port) {
  if (mgmt::IsMonitorPort(mgmt::kStandardTcpIpMonitor, port)) {
    std::optional<std::string> address =
        FitValue(mgmt::MonitorPortValue(mgmt::kStandardTcpIpMonitor, port, "IPAddress"));
    // A queue of the print service names its host in "HostName" instead.
    if (address && address->empty()) {
      // A missing or over-long HostName leaves the address empty, not nullopt, so the caller still
      // gets a result.
      if (auto host = FitValue(mgmt::MonitorPortValue(mgmt::kStandardTcpIpMonitor, port, "HostName"))) {
        address = host;
      }
    }
    return address;
  }
  if (mgmt::IsMonitorPort(mgmt::kAippMonitor, port)) {
    std::optional<std::string> url = FitValue(mgmt::MonitorPortValue(mgmt::kAippMonitor, port, "Url"));
    if (!url) return std::nullopt;
    if (url->find('/') == std::string::npos) return std::string();
    return std::string(mgmt::HttpPortHost(*url));
  }
  if (Contains(port, "http:")) {
    if (port.find('/') == std::string::npos) return port;
    return std::string(mgmt::HttpPortHost(port));
  }
  if (!port.empty() && GenAddress(port.c_str()).valid()) return port;
  return std::nullopt;
}

}  // namespace

std::optional<std::string> PrinterDeviceAddress(std::string_view printer) {
  // FindAnsi returns an optional, so a match at position 0 counts as found.
  if (FindAnsi(printer, "\\\\") && FindAnsi(printer, "http:")) {
    return InternetConnectionHost(printer);
  }
  std::optional<PrinterNames> names = ReadPrinter(win32::FromAnsi(std::string(printer)));
  if (!names) return std::nullopt;
  std::string port = TrimTrailingSpace(names->port);
  // A matching path is final: when its server cannot be looked up the answer is nullopt, and the
  // monitors are not asked.
  if (Contains(port, "\\\\")) return NetworkPathHost(port);
  std::string own_name = TrimTrailingSpace(names->printer);
  if (Contains(own_name, "\\\\")) return NetworkPathHost(own_name);
  std::optional<std::string> address = MonitorAddress(names->port);
  if (address) return win32::ToAnsi(*address);
  return std::nullopt;
}

bool CAddressViewerDlg::ResolvePrinterAddress(char* address) {
  std::optional<std::string> found = PrinterDeviceAddress(g_szPrinterName);
  // At most 259 bytes pass, which with the terminator fill the 260 that the caller's buffer must
  // have room for.
  if (!found || found->size() >= static_cast<std::size_t>(kPathCapacity)) return false;
  std::memcpy(address, found->c_str(), found->size() + 1);
  return true;
}

}  // namespace mfd::bookview
