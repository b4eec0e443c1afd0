// The printers table of the management servers: the printers of the
// shell's Printers folder joined with the spooler's records, each with the
// device address found for it, from the port monitors' settings, the
// printer-discovery cache (discovery_cache.h), the spooler's port name or
// comment, and host-name look-ups; and the writer of that cache.
//
// Building (the constructor), in this order:
//   1. the Printers folder's items, its first item ("Add Printer") skipped;
//   2. the spooler's records of local printers and connections, each joined
//      to its item (by address-bar name when the printer name holds "\",
//      else by display name); a required size above 1,000,000 bytes counts
//      as no printers;
//   3. the port's own address (a Standard TCP/IP port's "IPAddress", an
//      AIPP port's Url, an http port), then the cache, for supported
//      entries without an address. On Windows the port is read only when
//      the cache key exists (a printer's installer makes it); here the
//      spooler's queues are not installed through a driver, so the port is
//      read without the key too, and a queue naming a device gets its
//      address without asking the user;
//   4. with the check-spooler switch: a port name or comment that is an IP
//      or IPX address, for filtered supported entries without one;
//   5. with the resolve-names switch: controller shares and LPR ports
//      resolved by host name, and m_strPrinterNameFDPnp set to the display
//      name of the last entry.
// The name filter (m_strPrinterName; empty: every printer) limits steps 4,
// 5 and the cache writer; an entry passes when the filter equals its
// display name or its spooler printer name, without regard to case.
//
// The policy (table_policy.h) chooses the registry root and the driver
// test. A table is built and used on one thread; it owns its entries and
// the spooler buffer they point into.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "mgmtshared/printers/controller_share.h"
#include "mgmtshared/printers/port_monitors.h"
#include "mgmtshared/printers/printer_entry.h"
#include "mgmtshared/printers/table_policy.h"

namespace mfd::mgmt {

// Spooler answers above this size count as no printers.
inline constexpr DWORD kSpoolerBufferLimit = 1000000;

// "\\server\printer" -> server and printer; a name without "\\" is both;
// a name with no "\" after its server is whole in both.
void SplitShellName(std::string_view name, std::string* server, std::string* printer);

class CMvxPrintersTable {
 public:
  // `printer_name` null or "" means every printer.
  CMvxPrintersTable(const char* printer_name, bool resolve_names, bool check_spooler, int family,
                    TablePolicy policy = TablePolicy::Mgmthost());
  ~CMvxPrintersTable();
  CMvxPrintersTable(const CMvxPrintersTable&) = delete;
  CMvxPrintersTable& operator=(const CMvxPrintersTable&) = delete;

  // The entry at `index` among all entries, or with `supported_only` among
  // those that pass IsSupportedPrinter; null past the end. `*walked`
  // (optional) gets the number of entries looked at.
  PrinterEntry* GetPrinterAt(int index, bool supported_only, int* walked = nullptr);
  // First entry whose spooler printer name equals `name` (any case).
  PrinterEntry* GetPrinterByName(std::string_view name);
  // By display name: with a "\\server\printer" name, the first display name
  // holding both parts; otherwise the first equal to it (any case).
  PrinterEntry* GetPrinterByShellName(std::string_view name);
  // The same, but the server part must be in the address-bar name and an
  // exact match is made against the address-bar name.
  PrinterEntry* GetPrinterByShellAddress(std::string_view name);
  std::size_t size() const { return entries_.size(); }

  // The driver test of the policy: every driver, or (mgmthost3) those named
  // by the language library's texts 964-966, any case (read once per table;
  // without the library no driver is supported).
  bool IsSupportedPrinter(const char* driver) const;

  // The name under which the entry's address is cached; fills szAddress on
  // the way from a Standard TCP/IP port's "IPAddress", an AIPP port's Url
  // or an http port.
  std::string GetPrintablePortName(PrinterEntry& entry) const;
  // Step 3 above.
  void GetRegistryInformation();
  // Writes the address of every filtered, supported entry that has one into
  // the cache (REG_SZ), creating the key when it is missing.
  void SetRegistryInformation();
  // True when the table's cache has a value `name`.
  bool IsInPrinterDiscovery(std::string_view name) const;
  // With a name: deletes that printer's cache value (named by its printable
  // port name; a name the table does not know is taken as the value name).
  // Without: deletes the cache key and creates it empty. Then rebuilds.
  void Update(const char* printer_name = nullptr);

  // The computer of a controller-share entry: its port connection first,
  // then its printer name. False for other entries.
  bool GetQV2Name(const PrinterEntry& entry, std::string* computer) const;
  // The controller-share test with the language library's texts read once
  // per table (a missing library is reported once).
  bool IsQPLTPort(std::string_view text, std::string* computer) const;

  // The registry root of every access of this table.
  const std::string& root() const { return root_; }

  std::string m_strPrinterName;       // the name filter
  std::string m_strPrinterNameFDPnp;  // display name of the last entry of step 5

 private:
  void Build();
  void SHGetPrinterNames();
  void GetPrinterInformation();
  void ValidateSpoolerAddresses();
  void GetWINSInformation();
  void JoinRecord(const PRINTER_INFO_2A& record);
  PrinterEntry* FindShellEntry(std::string_view name, bool by_address);
  bool PassesFilter(const PrinterEntry& entry) const;

  bool resolve_names_;
  bool check_spooler_;
  int family_;
  TablePolicy policy_;
  std::string root_;
  // Language-library texts, read when first needed.
  mutable std::optional<ControllerShares> shares_;
  mutable std::optional<std::vector<std::string>> driver_texts_;
  // The port monitors' settings, read for each build.
  MonitorPorts tcp_ports_;
  MonitorPorts aipp_ports_;
  MonitorPorts lpr_ports_;
  std::vector<BYTE> spooler_buffer_;
  std::vector<std::unique_ptr<PrinterEntry>> entries_;
};

}  // namespace mfd::mgmt
