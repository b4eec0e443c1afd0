// Printers and ports read from the registry layer.

#include "platform/spooler/registry_source.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string_view>

#include "platform/registry/registry.h"
#include "platform/win32/ascii.h"

namespace mfd::spooler {
namespace {

using registry::Key;

constexpr char kInternetPortsKey[] =
    "SYSTEM\\CurrentControlSet\\Control\\Print\\Providers\\Internet Print Provider\\Ports";

// Calls `take` with every value of `key` (name, type, data as stored, strings
// with their terminator), in one pass over the key: a printer's values are
// read together rather than asked for one by one, most of them missing.
template <typename Take>
void ForEachValue(const Key& key, Take take) {
  // Sized for a printer's values; a longer one grows the buffers.
  std::vector<char> name(256);
  std::vector<BYTE> data(1024);
  for (DWORD index = 0;;) {
    // Both sizes go in as capacities and come back as lengths, so they are set again on each pass.
    DWORD name_size = static_cast<DWORD>(name.size());
    DWORD data_size = static_cast<DWORD>(data.size());
    DWORD type = REG_NONE;
    const LONG status = RegEnumValue(key.get(), index, name.data(), &name_size, nullptr, &type,
                                     data.data(), &data_size);
    // One of the two buffers was short, and the status does not say which, so both at least double
    // and the same index is asked again. From 1024 bytes, a value reported as 5000 makes data 5000
    // bytes at once, while one of 1500 makes it 2048.
    if (status == ERROR_MORE_DATA) {
      name.resize(name.size() * 2);
      data.resize(std::max<std::size_t>(data.size() * 2, data_size));
      continue;
    }
    if (status != ERROR_SUCCESS) return;
    // The views point into name and data, which the next pass overwrites, so take must copy what
    // it keeps.
    take(std::string_view(name.data(), name_size), type,
         std::string_view(reinterpret_cast<const char*>(data.data()), data_size));
    ++index;
  }
}

// Stored strings carry their terminator: "LPT1:" with its NUL is 6 bytes and comes back as 5. Data
// without a NUL is taken whole.
std::string TextOf(std::string_view data) { return std::string(data.substr(0, data.find('\0'))); }

bool IsText(DWORD type) { return type == REG_SZ || type == REG_EXPAND_SZ; }

// The printer a key describes; nullopt for a key of printer data only.
std::optional<Printer> ReadPrinter(const Key& key, std::string server, std::string name,
                                   bool connection) {
  Printer p;
  bool described = false;
  bool devmode = false;
  p.server = std::move(server);
  p.name = std::move(name);
  struct TextField {
    const char* value;
    std::string Printer::*field;
  };
  static constexpr TextField kTexts[] = {
      {"Share Name", &Printer::share},     {"Port", &Printer::port},
      {"Printer Driver", &Printer::driver}, {"Description", &Printer::comment},
      {"Location", &Printer::location},    {"Separator File", &Printer::separator},
      {"Print Processor", &Printer::processor}, {"Datatype", &Printer::datatype},
      {"Parameters", &Printer::parameters},
  };
  struct DwordField {
    const char* value;
    DWORD Printer::*field;
  };
  static constexpr DwordField kDwords[] = {
      {"Attributes", &Printer::attributes}, {"Priority", &Printer::priority},
      {"Default Priority", &Printer::default_priority}, {"StartTime", &Printer::start_time},
      {"UntilTime", &Printer::until_time},  {"Status", &Printer::status},
  };
  // Missing values, and values of another type, read as "" and 0.
  ForEachValue(key, [&](std::string_view value, DWORD type, std::string_view data) {
    devmode = devmode || win32::EqualsNoCase(value, kDevModeValue);
    for (const TextField& text : kTexts) {
      if (!win32::EqualsNoCase(value, text.value)) continue;
      // Set before the type is checked, so a value of the wrong type still marks the key as a
      // printer's while its field stays empty.
      described = true;
      if (IsText(type)) p.*text.field = TextOf(data);
    }
    for (const DwordField& number : kDwords) {
      if (!win32::EqualsNoCase(value, number.value)) continue;
      described = true;
      // The size test keeps the copy within data, which may hold fewer than four bytes whatever
      // its type says.
      if (type == REG_DWORD && data.size() == sizeof(DWORD)) {
        std::memcpy(&(p.*number.field), data.data(), sizeof(DWORD));
      }
    }
  });
  // Where the key was found decides between local and network, over whatever Attributes holds;
  // Printer::connection() relies on the network bit.
  if (connection) {
    p.attributes = (p.attributes | PRINTER_ATTRIBUTE_NETWORK) & ~PRINTER_ATTRIBUTE_LOCAL;
  } else {
    p.attributes = (p.attributes | PRINTER_ATTRIBUTE_LOCAL) & ~PRINTER_ATTRIBUTE_NETWORK;
  }
  // A key with neither settings nor printer data still counts as a printer with empty fields. The
  // subkey is opened only when no setting and no DEVMODE answered the question first.
  if (!described && (devmode || Key::Open(key.get(), kPrinterDataKey, KEY_QUERY_VALUE))) {
    return std::nullopt;
  }
  return p;
}

// Keeps every text and number under its own value name instead of a fixed list, in the order the
// key gives them; other types and DWORDs of the wrong size are dropped.
PortSettings ReadPort(const Key& key, std::string name, std::string monitor) {
  PortSettings port{std::move(name), std::move(monitor), {}, {}};
  ForEachValue(key, [&port](std::string_view value, DWORD type, std::string_view data) {
    if (IsText(type)) {
      port.texts.emplace_back(value, TextOf(data));
    } else if (type == REG_DWORD && data.size() == sizeof(DWORD)) {
      DWORD number = 0;
      std::memcpy(&number, data.data(), sizeof number);
      port.numbers.emplace_back(value, number);
    }
  });
  return port;
}

void AddPortsOf(const Key& ports, const std::string& monitor, std::vector<PortSettings>* out) {
  // A key that did not open adds nothing, which lets RegistryPorts pass the result of Key::Open
  // unchecked.
  if (!ports) return;
  for (std::string& name : ports.SubKeyNames()) {
    Key key = Key::Open(ports.get(), name, KEY_QUERY_VALUE);
    if (key) out->push_back(ReadPort(key, std::move(name), monitor));
  }
}

}  // namespace

bool SplitConnectionName(const std::string& key_name, std::string* server,
                         std::string* printer) {
  if (key_name.size() < 4 || key_name.compare(0, 2, ",,") != 0) return false;
  const std::size_t comma = key_name.find(',', 2);
  // For ",,srv,prn" the comma is at 5, giving "\\srv" and "\\srv\prn". An empty server or name is
  // refused; later commas stay in the name, so ",,srv,a,b" names "a,b".
  if (comma == std::string::npos || comma == 2 || comma + 1 >= key_name.size()) return false;
  *server = "\\\\" + key_name.substr(2, comma - 2);
  *printer = *server + "\\" + key_name.substr(comma + 1);
  return true;
}

std::string ConnectionKeyName(const std::string& printer) {
  if (printer.size() < 5 || printer.compare(0, 2, "\\\\") != 0) return {};
  const std::size_t slash = printer.find('\\', 2);
  // A further separator is refused, so "\\srv\a\b" gives an empty name, as does an empty server or
  // printer part.
  if (slash == std::string::npos || slash == 2 || slash + 1 >= printer.size() ||
      printer.find('\\', slash + 1) != std::string::npos) {
    return {};
  }
  return ",," + printer.substr(2, slash - 2) + "," + printer.substr(slash + 1);
}

std::vector<Printer> RegistryLocalPrinters() {
  std::vector<Printer> printers;
  Key root = Key::Open(HKEY_LOCAL_MACHINE, kPrintersKey);
  if (!root) return printers;
  for (const std::string& name : root.SubKeyNames()) {
    Key key = Key::Open(root.get(), name);
    if (!key) continue;
    if (std::optional<Printer> p = ReadPrinter(key, "", name, false)) {
      printers.push_back(std::move(*p));
    }
  }
  return printers;
}

std::vector<Printer> RegistryConnections() {
  std::vector<Printer> printers;
  Key root = Key::Open(HKEY_CURRENT_USER, kConnectionsKey);
  if (!root) return printers;
  for (const std::string& key_name : root.SubKeyNames()) {
    std::string server;
    std::string name;
    // Split before the key is opened: subkeys of another form are skipped without being read.
    if (!SplitConnectionName(key_name, &server, &name)) continue;
    Key key = Key::Open(root.get(), key_name);
    if (!key) continue;
    if (std::optional<Printer> p = ReadPrinter(key, server, name, true)) {
      printers.push_back(std::move(*p));
    }
  }
  return printers;
}

std::vector<PortSettings> RegistryPorts() {
  std::vector<PortSettings> ports;
  Key monitors = Key::Open(HKEY_LOCAL_MACHINE, kMonitorsKey);
  if (monitors) {
    for (const std::string& monitor : monitors.SubKeyNames()) {
      AddPortsOf(Key::Open(monitors.get(), monitor + "\\Ports"), monitor, &ports);
    }
  }
  // Ports of the Internet Print Provider sit outside the monitors key, so they are read even when
  // that key is missing.
  AddPortsOf(Key::Open(HKEY_LOCAL_MACHINE, kInternetPortsKey), kInternetProvider, &ports);
  return ports;
}

}  // namespace mfd::spooler
