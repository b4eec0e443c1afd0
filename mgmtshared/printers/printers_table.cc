// Building the printers table: the five steps of printers_table.h.

#include "mgmtshared/printers/printers_table.h"

#include <optional>

#include "common/docmonsettings/docmon_settings.h"
#include "mgmtshared/printers/address_rules.h"
#include "mgmtshared/printers/controller_share.h"
#include "mgmtshared/printers/port_monitors.h"
#include "platform/snmp/address.h"
#include "platform/spooler/network_connection.h"
#include "platform/spooler/printers_folder.h"
#include "platform/win32/ascii.h"
#include "platform/win32/module.h"
#include "platform/win32/resource.h"

namespace mfd::mgmt {

namespace {

// Lists the printers of the Printers folder and works out device addresses for the supported ones.
// Build runs its steps in a fixed order: folder items become entries, the spooler's records are
// joined to them by name, and the spooler and name steps then fill szAddress only while it is
// empty. Joined records point into spooler_buffer_, so the buffer must live as long as the entries
// use it. Driver texts and share names are loaded on first use and then reused. The look-ups at
// the end return pointers to entries the table owns, which a rebuild destroys.
constexpr UINT kSupportedDriverTextIds[] = {964, 965, 966};
constexpr int kDriverTextMax = 255;

// Text fields of an entry the spooler did not report read as "".
void ClearRecord(PRINTER_INFO_2A* info) {
  // Static because the entries keep pointing at it after the return. All cleared entries share
  // this one byte, so nothing may write through their text pointers.
  static char empty[] = "";
  *info = PRINTER_INFO_2A{};
  for (LPSTR* text : {&info->pServerName, &info->pPrinterName, &info->pShareName,
                      &info->pPortName, &info->pDriverName, &info->pComment, &info->pLocation,
                      &info->pSepFile, &info->pPrintProcessor, &info->pDatatype,
                      &info->pParameters}) {
    *text = empty;
  }
}

std::string RootOf(const TablePolicy& policy, int family) {
  if (policy.root == TablePolicy::RootChoice::kFamilyArgument) {
    return docmon::FamilyRootKey(family);
  }
  // Here the family argument plays no part: the third family's root is taken when the language
  // library probe succeeds, else the second's.
  return docmon::FamilyRootKey(docmon::ProbeLanguageDll(policy.language_library.c_str()) ? 3 : 2);
}

// The redirection of a port, else the port name.
std::string UnmappedPort(const char* port) {
  char remote[kPrinterTextSize] = {};
  DWORD length = sizeof remote;
  // Any failure, including a connection name too long for the buffer, falls back to the port name.
  if (WNetGetConnectionA(port, remote, &length) == NO_ERROR) return remote;
  return port;
}

// A spooler text that is an address the SNMP library takes (IP or IPX).
bool IsSnmpAddress(const char* text) {
  const GenAddress address(text);
  return address.get_type() == Address::type_ip || address.get_type() == Address::type_ipx;
}

// The LPR port rule: the host before the first ":" of an LPR port's name,
// a dotted address as it is, a name resolved.
std::optional<std::string> LprPortAddress(const MonitorPorts& lpr_ports, std::string_view port) {
  if (!lpr_ports.Has(port)) return std::nullopt;
  // "print1:raw" gives "print1"; without a colon find returns npos and the whole name is the host.
  const std::string_view host = port.substr(0, port.find(':'));
  if (IsIpAddress(host)) return std::string(host);
  return ResolveHostName(host);
}

}  // namespace

// The initialiser of root_ reads the members policy_ and family_, so the class must declare both
// before it. It cannot use the parameter policy, which has been moved from by then.
CMvxPrintersTable::CMvxPrintersTable(const char* printer_name, bool resolve_names,
                                     bool check_spooler, int family, TablePolicy policy)
    : m_strPrinterName(printer_name != nullptr ? printer_name : ""),
      resolve_names_(resolve_names),
      check_spooler_(check_spooler),
      family_(family),
      policy_(std::move(policy)),
      root_(RootOf(policy_, family_)) {
  Build();
}

CMvxPrintersTable::~CMvxPrintersTable() = default;

void CMvxPrintersTable::Build() {
  // The entries go before the buffer, since their printerInfo texts point into it.
  entries_.clear();
  spooler_buffer_.clear();
  // One read serves all three monitors, so they answer from the same snapshot of the ports.
  const auto ports = std::make_shared<const spooler::PortTable>(spooler::ReadPorts());
  tcp_ports_ = MonitorPorts(ports, kStandardTcpIpMonitor);
  aipp_ports_ = MonitorPorts(ports, kAippMonitor);
  lpr_ports_ = MonitorPorts(ports, kLprMonitor);
  SHGetPrinterNames();
  GetPrinterInformation();
  GetRegistryInformation();
  if (check_spooler_) ValidateSpoolerAddresses();
  if (resolve_names_) GetWINSInformation();
}

void CMvxPrintersTable::SHGetPrinterNames() {
  bool first = true;
  for (const spooler::PrintersFolderItem& item : spooler::PrintersFolderItems()) {
    if (first) {  // the "Add Printer" item
      first = false;
      continue;
    }
    auto entry = std::make_unique<PrinterEntry>();
    ClearRecord(&entry->printerInfo);
    CopyEntryText(entry->szPrinterShellName, item.display_name);
    CopyEntryText(entry->szShellAddress, item.address_name);
    if (std::string_view(entry->szShellAddress) == entry->szPrinterShellName &&
        std::string_view(entry->szPrinterShellName).find("\\\\") != std::string_view::npos) {
      entry->szShellAddress[0] = '\0';
    }
    entries_.push_back(std::move(entry));
  }
}

void CMvxPrintersTable::GetPrinterInformation() {
  constexpr DWORD kFlags = PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS | PRINTER_ENUM_NETWORK;
  DWORD count = 0;
  std::optional<std::vector<BYTE>> buffer =
      spooler::EnumPrinterRecords(kFlags, &count, kSpoolerBufferLimit);
  // Without records the entries keep their cleared printerInfo and stay unsupported.
  if (!buffer) return;
  // The move hands over the vector's storage, so the text pointers inside the records stay valid.
  // The member must own the bytes before JoinRecord copies those pointers into entries.
  spooler_buffer_ = std::move(*buffer);
  const auto* records = reinterpret_cast<const PRINTER_INFO_2A*>(spooler_buffer_.data());
  for (DWORD i = 0; i < count; ++i) JoinRecord(records[i]);
}

void CMvxPrintersTable::JoinRecord(const PRINTER_INFO_2A& record) {
  const std::string_view name = record.pPrinterName;
  // A name with a backslash is a connection to another machine's printer and is sought by
  // address-bar name; a plain name is sought by display name.
  PrinterEntry* entry = name.find('\\') != std::string_view::npos
                            ? GetPrinterByShellAddress(name)
                            : GetPrinterByShellName(name);
  // The folder decides which printers the table holds; a record that matches no entry adds none.
  if (entry == nullptr) return;
  // Copies the structure only; the texts stay in spooler_buffer_.
  entry->printerInfo = record;
  entry->bSupported = IsSupportedPrinter(record.pDriverName) ? 1 : 0;
  CopyEntryText(entry->szUnmappedport, UnmappedPort(record.pPortName));
  entry->bIsQpltPort =
      IsQPLTPort(entry->szUnmappedport, nullptr) || IsQPLTPort(name, nullptr) ? 1 : 0;
}

void CMvxPrintersTable::ValidateSpoolerAddresses() {
  for (const auto& entry : entries_) {
    // An address found by an earlier step is kept.
    if (!PassesFilter(*entry) || !entry->bSupported || entry->szAddress[0] != '\0') continue;
    // The port name wins over the comment, which is tried only when the port is no address.
    if (IsSnmpAddress(entry->printerInfo.pPortName)) {
      CopyEntryText(entry->szAddress, entry->printerInfo.pPortName);
    } else if (IsSnmpAddress(entry->printerInfo.pComment)) {
      CopyEntryText(entry->szAddress, entry->printerInfo.pComment);
    }
  }
}

void CMvxPrintersTable::GetWINSInformation() {
  for (const auto& entry : entries_) {
    if (PassesFilter(*entry) && entry->bSupported) {
      std::string computer;
      // For a share "\\pc\print" the computer name "pc" is resolved. When that fails, szAddress
      // stays empty and the LPR rule below gets its turn.
      if (entry->bIsQpltPort && entry->szAddress[0] == '\0' && GetQV2Name(*entry, &computer)) {
        if (std::optional<std::string> address = ResolveHostName(computer)) {
          CopyEntryText(entry->szAddress, *address);
        }
      }
      if (entry->szAddress[0] == '\0') {
        const char* port = entry->printerInfo.pPortName;
        if (std::optional<std::string> address = LprPortAddress(lpr_ports_, port)) {
          CopyEntryText(entry->szAddress, *address);
        }
      }
    }
    m_strPrinterNameFDPnp = entry->szPrinterShellName;
  }
}

bool CMvxPrintersTable::PassesFilter(const PrinterEntry& entry) const {
  return m_strPrinterName.empty() ||
         win32::EqualsNoCase(m_strPrinterName, entry.szPrinterShellName) ||
         win32::EqualsNoCase(m_strPrinterName, entry.printerInfo.pPrinterName);
}

bool CMvxPrintersTable::IsSupportedPrinter(const char* driver) const {
  if (!policy_.qv3_drivers_only) return true;
  // Filled once, even when the library does not load; the list is then empty, no retry follows,
  // and each driver counts as unsupported.
  if (!driver_texts_) {
    driver_texts_.emplace();
    win32::Library library(policy_.language_library);
    for (UINT id : kSupportedDriverTextIds) {
      char text[kDriverTextMax + 1] = {};
      // Only texts of at least one character are kept, so a null driver, compared as "", matches
      // none.
      if (library && LoadStringA(library.get(), id, text, sizeof text) > 0) {
        driver_texts_->push_back(text);
      }
    }
  }
  for (const std::string& text : *driver_texts_) {
    if (win32::EqualsNoCase(text, driver != nullptr ? driver : "")) return true;
  }
  return false;
}

bool CMvxPrintersTable::IsQPLTPort(std::string_view text, std::string* computer) const {
  // Loaded at the first test, so a missing library is reported once and not for each printer.
  if (!shares_) shares_.emplace(policy_.language_library.c_str());
  return shares_->Test(text, computer);
}

bool CMvxPrintersTable::GetQV2Name(const PrinterEntry& entry, std::string* computer) const {
  if (!entry.bIsQpltPort) return false;
  // The port is tried before the printer name. A failed test leaves *computer untouched, so the
  // second starts clean.
  return IsQPLTPort(entry.szUnmappedport, computer) ||
         IsQPLTPort(entry.printerInfo.pPrinterName, computer);
}

// The index counts from 0 over the entries that pass the driver test, while *walked counts each
// entry visited. With A unsupported and B and C supported, index 1 gives C and *walked 3. An index
// past the end gives null and *walked the number of entries.
PrinterEntry* CMvxPrintersTable::GetPrinterAt(int index, bool supported_only, int* walked) {
  int seen = 0;
  int position = 0;
  PrinterEntry* found = nullptr;
  for (const auto& entry : entries_) {
    ++seen;
    if (supported_only && !IsSupportedPrinter(entry->printerInfo.pDriverName)) continue;
    if (position++ == index) {
      found = entry.get();
      break;
    }
  }
  if (walked != nullptr) *walked = seen;
  return found;
}

PrinterEntry* CMvxPrintersTable::GetPrinterByName(std::string_view name) {
  for (const auto& entry : entries_) {
    if (win32::EqualsNoCase(entry->printerInfo.pPrinterName, name)) return entry.get();
  }
  return nullptr;
}

// "\\srv\Office" has its next backslash at 5, giving "srv" and "Office". A name not of this form
// goes whole into both outputs, and FindShellEntry takes equal outputs as the sign to compare
// whole names.
void SplitShellName(std::string_view name, std::string* server, std::string* printer) {
  std::size_t slash = std::string_view::npos;
  if (name.find("\\\\") != std::string_view::npos && name.size() >= 2) {
    slash = name.find('\\', 2);
  }
  if (slash == std::string_view::npos) {
    server->assign(name);
    printer->assign(name);
    return;
  }
  server->assign(name.substr(2, slash - 2));
  printer->assign(name.substr(slash + 1));
}

PrinterEntry* CMvxPrintersTable::GetPrinterByShellName(std::string_view name) {
  return FindShellEntry(name, false);
}

PrinterEntry* CMvxPrintersTable::GetPrinterByShellAddress(std::string_view name) {
  return FindShellEntry(name, true);
}

// With a "\\server\printer" name: the server in the display name (or the
// address-bar name) and the printer in the display name; otherwise the whole
// name equal to that text, without regard to case.
PrinterEntry* CMvxPrintersTable::FindShellEntry(std::string_view name, bool by_address) {
  std::string server;
  std::string printer;
  SplitShellName(name, &server, &printer);
  for (const auto& entry : entries_) {
    const std::string_view shown = entry->szPrinterShellName;
    const std::string_view field = by_address ? entry->szShellAddress : shown;
    // Split names match as case-sensitive substrings, so a display name "Office on srv" fits
    // "\\srv\Office". The first entry that fits wins, which makes the folder's order matter when
    // several do.
    if (server != printer ? field.find(server) != std::string_view::npos &&
                                shown.find(printer) != std::string_view::npos
                          : win32::EqualsNoCase(field, name)) {
      return entry.get();
    }
  }
  return nullptr;
}

}  // namespace mfd::mgmt
