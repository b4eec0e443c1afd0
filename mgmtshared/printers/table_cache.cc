// The printers table and the printer-discovery cache: the name an entry is
// cached under, reading the cache into the table and writing it back.

#include <optional>

#include "mgmtshared/printers/discovery_cache.h"
#include "mgmtshared/printers/printers_table.h"
#include "platform/registry/registry.h"

namespace mfd::mgmt {

namespace {

// The host of a Url: after "//", up to the next "/" or the end.
std::optional<std::string_view> UrlHost(std::string_view url) {
  const std::size_t slashes = url.find("//");
  if (slashes == std::string_view::npos) return std::nullopt;
  const std::string_view rest = url.substr(slashes + 2);
  return rest.substr(0, rest.find('/'));
}

// The host of an "http:" connection: after "//", cut at the first ":" or
// else at the first "/"; empty when neither follows. A text without "//"
// is taken whole.
std::string_view HttpConnectionHost(std::string_view text) {
  const std::size_t slashes = text.find("//");
  if (slashes == std::string_view::npos) return text;
  const std::string_view rest = text.substr(slashes + 2);
  std::size_t stop = rest.find(':');
  if (stop == std::string_view::npos) stop = rest.find('/');
  return stop == std::string_view::npos ? std::string_view() : rest.substr(0, stop);
}

}  // namespace

std::string CMvxPrintersTable::GetPrintablePortName(PrinterEntry& entry) const {
  const std::string_view port = entry.printerInfo.pPortName;
  const std::string_view unmapped = entry.szUnmappedport;
  if (std::optional<std::string> address = tcp_ports_.Value(port, "IPAddress")) {
    CopyEntryText(entry.szAddress, *address);
    return std::string(unmapped);
  }
  if (std::optional<std::string> url = aipp_ports_.Value(port, "Url")) {
    if (std::optional<std::string_view> host = UrlHost(*url)) CopyEntryText(entry.szAddress, *host);
    return std::string(unmapped);
  }
  if (unmapped.find("http:") != std::string_view::npos) {
    CopyEntryText(entry.szAddress, HttpConnectionHost(unmapped));
    return std::string(unmapped);
  }
  const std::string_view printer = entry.printerInfo.pPrinterName;
  return std::string(printer.find('\\') != std::string_view::npos ? printer : unmapped);
}

void CMvxPrintersTable::GetRegistryInformation() {
  // The port's own address is read even without a cache key (see step 3).
  registry::Key key =
      registry::Key::Open(HKEY_CURRENT_USER, PrinterDiscoveryKeyPath(root_), KEY_QUERY_VALUE);
  for (const auto& entry : entries_) {
    if (!entry->bSupported || entry->szAddress[0] != '\0') continue;
    const std::string name = GetPrintablePortName(*entry);
    if (!key) continue;
    std::optional<std::string> address = key.GetString(name);
    if (address && address->size() < kPrinterTextSize) CopyEntryText(entry->szAddress, *address);
  }
}

void CMvxPrintersTable::SetRegistryInformation() {
  registry::Key key = registry::Key::Create(HKEY_CURRENT_USER, PrinterDiscoveryKeyPath(root_),
                                            KEY_ALL_ACCESS);
  if (!key) return;
  for (const auto& entry : entries_) {
    if (!PassesFilter(*entry) || !entry->bSupported || entry->szAddress[0] == '\0') continue;
    const std::string name = GetPrintablePortName(*entry);
    key.SetString(name, entry->szAddress);
  }
}

bool CMvxPrintersTable::IsInPrinterDiscovery(std::string_view name) const {
  registry::Key key =
      registry::Key::Open(HKEY_CURRENT_USER, PrinterDiscoveryKeyPath(root_), KEY_QUERY_VALUE);
  return key && key.GetType(name).has_value();
}

void CMvxPrintersTable::Update(const char* printer_name) {
  const std::string path = PrinterDiscoveryKeyPath(root_);
  if (printer_name != nullptr && printer_name[0] != '\0') {
    PrinterEntry* entry = GetPrinterByName(printer_name);
    if (entry == nullptr) entry = GetPrinterByShellName(printer_name);
    const std::string value = entry != nullptr ? GetPrintablePortName(*entry) : printer_name;
    registry::Key key = registry::Key::Open(HKEY_CURRENT_USER, path, KEY_SET_VALUE);
    if (key) key.DeleteValue(value);
  } else {
    RegDeleteTree(HKEY_CURRENT_USER, path.c_str());
    registry::Key::Create(HKEY_CURRENT_USER, path, KEY_ALL_ACCESS);
  }
  Build();
}

}  // namespace mfd::mgmt
