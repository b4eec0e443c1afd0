// The rules that turn a printer's port into a device address, shared by the
// management servers (GetMfpAddress, the printers table) and printassist
// (its ResolveDeviceAddress and cache reads). Where the callers differ, the
// difference is a field of AddressRules; ServerAddressRules() are the
// servers' rules.
//
// Results of GetMfpAddress: 0 with the address; 10 when there is none, the
// port kind has no rule, no SNMP channel could be had while probing, or the
// search was cancelled; 50 when a candidate host was not identified as a
// device and neither the cache nor IPX gave an address.
//
// Everything runs on the caller's thread and may block for a host look-up
// (AddressRules::lookup_limit) and an SNMP probe (probe_timeout x
// (probe_retries + 1)). There is no IPX on Linux: the NetWare queue look-up
// finds nothing.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/net/host_lookup.h"
#include "platform/snmp/oid.h"
#include "platform/snmp/target.h"
#include "platform/win32/types.h"

namespace mfd::mgmt {

struct AddressRules {
  // How IsIpAddress splits its text: at every dot (an empty part fails), or
  // as strtok does (a run of dots is one separator, dots at the ends are
  // ignored).
  enum class DotSplit { kEveryDot, kRunsOfDots };
  DotSplit dot_split = DotSplit::kEveryDot;
  // A device of the families answers a sysObjectID at or below
  // 1.3.6.1.4.1.99473.2.3.<arc> for one of these arcs.
  std::vector<unsigned long> family_arcs = {14, 15, 16, 17};
  // The probe's SNMP time-out (hundredths of a second) and retries.
  unsigned long probe_timeout = 1000;
  int probe_retries = SnmpTarget::kDefaultRetries;
  std::chrono::milliseconds lookup_limit = net::kDefaultLookupLimit;
};

// mgmthost's and mgmthost3's rules.
const AddressRules& ServerAddressRules();

// Results of IsMfpAddress.
inline constexpr int kMfpDevice = 3;
inline constexpr int kNotMfpDevice = 4;
inline constexpr int kNoSnmpChannel = -2;
inline constexpr int kProbeCancelled = -3;

// Results of GetMfpAddress.
inline constexpr int kAddressFound = 0;
inline constexpr int kNoAddress = 10;
inline constexpr int kDeviceNotFound = 50;

// One to four parts, each 1 to 3 decimal digits of value 0 to 255 ("10",
// "10.1" and "10.1.2.3" pass; "999.1.1.1", "1.2.3.4.5" and "" do not).
bool IsIpAddress(std::string_view text, const AddressRules& rules = ServerAddressRules());

// The first IPv4 address of a host name (or numeric text) as dotted text,
// within rules.lookup_limit; nullopt when it does not resolve.
std::optional<std::string> ResolveHostName(std::string_view host,
                                           const AddressRules& rules = ServerAddressRules());

// The family arc (one of rules.family_arcs) whose OID 1.3.6.1.4.1.99473.2.3.<arc>
// holds `sys_object_id` at or below it (whole arcs); nullopt for none.
std::optional<unsigned long> FamilyArcOf(const Oid& sys_object_id, const AddressRules& rules);

// What a host's sysObjectID says of it.
enum class ProbeAnswer {
  kFamilyDevice,  // a device of one of rules.family_arcs
  kOtherDevice,   // it answered another sysObjectID
  kNoAnswer,      // the host does not resolve, or no usable answer came
  kNoChannel,     // the SNMP library cannot be started
  kCancelled,     // `stop` held while the answer was awaited
};

// Asks `host` for its sysObjectID with rules.probe_timeout and
// probe_retries. `stop`, when given, is asked while the answer is awaited
// (at least every 50 ms); once it holds the probe gives up. Shows the wait
// cursor meanwhile.
ProbeAnswer ProbeHost(std::string_view host, const AddressRules& rules,
                      const std::function<bool()>& stop = {});

// Asks `host` for its sysObjectID: kMfpDevice when the value lies at or
// below one of the family OIDs (whole arcs), kNotMfpDevice when it does not,
// nothing answers or the host does not resolve, kNoSnmpChannel when the
// SNMP library cannot be started, kProbeCancelled when `cancel` (optional,
// an event) became signalled while the answer was awaited (the event is
// then reset). Shows the wait cursor meanwhile.
int IsMfpAddress(std::string_view host, const AddressRules& rules = ServerAddressRules(),
                 HANDLE cancel = nullptr);

// The host of an http port or URL: the text after its first "//" (the whole
// text when there is none), cut at "/", then at ":"
// ("http://host:631/printers/x" and "http://host/path" give "host").
std::string_view HttpPortHost(std::string_view port);

// The server part of a "\\server\queue" port: the text between its first
// two characters and its last "\" (empty when there is none).
std::string GetAddressFromLocalPortName(std::string_view port);

// The device address of a printer from its port (rules in address_rules.cc),
// by the printer's attributes: PRINTER_ATTRIBUTE_LOCAL the local rules,
// else PRINTER_ATTRIBUTE_NETWORK the network rules, else 10. `cancel`
// (optional, an event) is looked at before each probe; found signalled, it
// is reset and the result is 10. It is also watched while a probe waits: a
// cancel then ends the probe at once (reset) and the result is 10.
// `*cancelled` (optional) tells whether a cancel was found on the way, so
// a caller can tell a cancelled search from one that found nothing. `*out`
// is set only with result 0.
int GetMfpAddress(std::string_view port, std::string_view server, std::string* out, int family,
                  DWORD attributes, HANDLE cancel,
                  const AddressRules& rules = ServerAddressRules(), bool* cancelled = nullptr);

// The NetWare print queue named after the port's last "\", looked up in the
// SAP name space: there is none on Linux, so always 0 and `*out` untouched.
int FindIPXAddressFromPortName(std::string_view port, std::string* out);

// Whether the device at `address` (an IPX address, or IP) serves the print
// queue `queue`: GET-NEXT requests on the queue-name column, index 1 to 10,
// until a value equals the queue name (case-insensitive), a request fails
// or the answer reads "No such name".
bool CheckPrinterQueName(std::string_view address, std::string_view queue,
                         const AddressRules& rules = ServerAddressRules());

}  // namespace mfd::mgmt
