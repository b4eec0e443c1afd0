// GetPrinterAddressByName's steps, each run only while nothing is found:
//   1  the name ends with ","         the name without it (1)
//   2  network printers               the port's server of the printer
//                                     of that name (1); a failing
//                                     enumeration ends the lookup (0)
//   3  local printers                 a port beginning with "\": its
//                                     server (1); else the port is kept
//   4  the port's AIPP "Url"          a dotted host (2)
//   5  connections by driver name     (1), with the server of a "\\" name
//   6  Standard TCP/IP "IPAddress"    (2)
//   7  Standard TCP/IP "HostName"     (1)
//   8  LPR "Server Name"              (2 dotted, else 1)
//   9  all printers by name           (1), with the server of a "\" port
//  10  Internet Print Provider port   "http://host:..." gives host (1)
//  11  a "\\server\..." name          the server (1)

#include "printassist/printer_lookup.h"

#include <cstring>
#include <optional>
#include <string_view>
#include <vector>

#include "mgmtshared/printers/port_monitors.h"
#include "platform/registry/registry.h"
#include "platform/spooler/ports.h"
#include "platform/spooler/spooler.h"
#include "platform/win32/ascii.h"
#include "platform/win32/boundary.h"
#include "printassist/printer_info.h"

namespace mfd::printassist {
namespace {

constexpr DWORD kAllPrinters = PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS | PRINTER_ENUM_NAME |
                               PRINTER_ENUM_REMOTE | PRINTER_ENUM_SHARED | PRINTER_ENUM_NETWORK;
constexpr char kDiscoveryCacheKey[] =
    "Software\\Corvantis-vesk\\Corvantis-vesk Client\\QV-DocMon\\PrinterDiscovery";
constexpr std::size_t kCacheValueLimit = 255;

std::string_view Text(const char* text) { return text != nullptr ? text : ""; }

// The text between the leading backslashes and the next one.
std::string ServerPart(std::string_view text) {
  const std::size_t start = std::min(text.find_first_not_of('\\'), text.size());
  const std::size_t end = text.find('\\', start);
  return std::string(text.substr(start, end == std::string_view::npos ? end : end - start));
}

bool StartsWithBackslash(std::string_view text) {
  return (!text.empty() && text[0] == '\\') || (text.size() > 1 && text[1] == '\\');
}

bool IsDotted(std::string_view text) {
  return text.find_first_not_of("0123456789.") == std::string_view::npos;
}

// The spooler's records of `flags` (ok() false when the enumeration
// failed); the records' texts live as long as the object.
class Printers {
 public:
  explicit Printers(DWORD flags) {
    DWORD count = 0;
    buffer_ = spooler::EnumPrinterRecords(flags, &count);
    if (buffer_) {
      auto* first = reinterpret_cast<const PRINTER_INFO_2A*>(buffer_->data());
      records_.assign(first, first + count);
    }
  }
  Printers(const Printers&) = delete;
  Printers& operator=(const Printers&) = delete;

  bool ok() const { return buffer_.has_value(); }
  const std::vector<PRINTER_INFO_2A>& records() const { return records_; }

 private:
  std::optional<std::vector<BYTE>> buffer_;
  std::vector<PRINTER_INFO_2A> records_;
};

const PRINTER_INFO_2A* FindByName(const Printers& printers, std::string_view name) {
  for (const PRINTER_INFO_2A& entry : printers.records()) {
    if (win32::EqualsNoCase(Text(entry.pPrinterName), name)) return &entry;
  }
  return nullptr;
}

// The spooler's port settings, read when a step first needs them.
class Ports {
 public:
  const spooler::PortTable& get() {
    if (!table_) table_ = spooler::ReadPorts();
    return *table_;
  }
  // A text setting of a port named by the spooler (a name holding "\" is
  // no monitor's port).
  std::optional<std::string> Text(std::string_view monitor, std::string_view port,
                                  std::string_view value) {
    if (port.empty() || port.find('\\') != std::string_view::npos) return std::nullopt;
    return get().Text(monitor, port, value);
  }

 private:
  std::optional<spooler::PortTable> table_;
};

// Step 4: "http://10.1.2.3/printers/x" gives "10.1.2.3"; a named host
// gives nothing.
std::optional<std::string> AippDottedHost(Ports& ports, const std::string& port) {
  std::optional<std::string> url = ports.Text(mgmt::kAippMonitor, port, "Url");
  if (!url) return std::nullopt;
  const std::size_t slash = url->find('/');
  if (slash == std::string::npos) return std::nullopt;
  const std::size_t start = std::min(url->find_first_not_of('/', slash), url->size());
  const std::string host = url->substr(start, url->find('/', start) - start);
  if (!IsDotted(host)) return std::nullopt;
  return host;
}

std::optional<std::string> NonEmpty(std::optional<std::string> value) {
  if (value && value->empty()) return std::nullopt;
  return value;
}

// Step 10: the port of the printer, when the Internet Print Provider knows
// it and it reads "http://host:...".
std::optional<std::string> InternetProviderHost(Ports& ports, const char* name,
                                                HANDLE printer) {
  std::optional<PrinterInfo> info = GetPrinterInfo2(name, printer);
  if (!info) return std::nullopt;
  const std::string port(Text((*info)->pPortName));
  if (port.empty() || port.find('\\') != std::string::npos) return std::nullopt;
  if (ports.get().Find(mgmt::kInternetProvider, port) == nullptr) return std::nullopt;
  constexpr std::string_view kHttp = "http://";
  if (port.compare(0, kHttp.size(), kHttp) != 0) return std::nullopt;
  const std::size_t colon = port.find(':', kHttp.size());
  if (colon == std::string::npos) return std::nullopt;
  return port.substr(kHttp.size(), colon - kHttp.size());
}

int Lookup(char* name_text, std::string* out, HANDLE printer) {
  std::size_t length = std::strlen(name_text);
  if (length > 0 && name_text[length - 1] == ',') {
    name_text[--length] = '\0';
    *out = name_text;
    return kHostName;
  }
  const std::string_view name(name_text, length);

  const Printers network(PRINTER_ENUM_NETWORK);
  if (!network.ok()) return kNothingFound;
  bool found = false;
  for (const PRINTER_INFO_2A& entry : network.records()) {
    if (!win32::EqualsNoCase(Text(entry.pPrinterName), name)) continue;
    found = true;
    if (entry.Attributes & PRINTER_ATTRIBUTE_NETWORK) {
      *out = ServerPart(Text(entry.pPortName));
      break;
    }
  }
  if (found) return kHostName;

  Ports ports;
  std::optional<std::string> port;
  const Printers locals(PRINTER_ENUM_LOCAL);
  if (const PRINTER_INFO_2A* local = FindByName(locals, name)) {
    if (StartsWithBackslash(Text(local->pPortName))) {
      *out = ServerPart(Text(local->pPortName));
      return kHostName;
    }
    port = Text(local->pPortName);
    if (std::optional<std::string> host = AippDottedHost(ports, *port)) {
      *out = *host;
      return kNumericAddress;
    }
  }

  const Printers connections(PRINTER_ENUM_CONNECTIONS);
  for (const PRINTER_INFO_2A& entry : connections.records()) {
    if (!win32::EqualsNoCase(Text(entry.pDriverName), name)) continue;
    if (StartsWithBackslash(Text(entry.pPrinterName))) *out = ServerPart(Text(entry.pPrinterName));
    return kHostName;
  }

  if (port) {
    constexpr const char* kTcp = mgmt::kStandardTcpIpMonitor;
    if (std::optional<std::string> address = NonEmpty(ports.Text(kTcp, *port, "IPAddress"))) {
      *out = *address;
      return kNumericAddress;
    }
    if (std::optional<std::string> host = NonEmpty(ports.Text(kTcp, *port, "HostName"))) {
      *out = *host;
      return kHostName;
    }
    if (std::optional<std::string> server =
            NonEmpty(ports.Text(mgmt::kLprMonitor, *port, "Server Name"))) {
      *out = *server;
      return IsDotted(*server) ? kNumericAddress : kHostName;
    }
  }

  const Printers all(kAllPrinters);
  if (const PRINTER_INFO_2A* any = FindByName(all, name)) {
    if (StartsWithBackslash(Text(any->pPortName))) *out = ServerPart(Text(any->pPortName));
    return kHostName;
  }

  if (std::optional<std::string> host = InternetProviderHost(ports, name_text, printer)) {
    *out = *host;
    return kHostName;
  }

  if (name.size() >= 2 && name[0] == '\\' && name[1] == '\\') {
    *out = ServerPart(name);
    return kHostName;
  }
  return kNothingFound;
}

}  // namespace

int GetPrinterAddressByName(char* name, std::string* out, HANDLE printer) {
  if (name == nullptr || out == nullptr) return kNothingFound;
  return Guard("GetPrinterAddressByName", kNothingFound, [&] { return Lookup(name, out, printer); });
}

int GetDiscoveryCacheAddress(const char* name, std::string* out) {
  out->clear();
  std::optional<std::string> port = PrinterPortName(name);
  if (!port) return 1;
  registry::Key key = registry::Key::Open(HKEY_LOCAL_MACHINE, kDiscoveryCacheKey, KEY_QUERY_VALUE);
  if (!key) return 1;
  std::optional<std::string> address = key.GetString(*port);
  if (address && address->size() < kCacheValueLimit) *out = std::move(*address);
  return 1;
}

int FindIpxPrinterAddress(const char*, std::string*) { return 0; }

}  // namespace mfd::printassist
