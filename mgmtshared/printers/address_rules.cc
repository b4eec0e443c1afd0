// Port kinds and their address rules.
//
// Local printers (first match wins):
//   "http://" in the port    the host after "//", cut at "/" then ":"
//   "ipp://"                 the family's discovery cache, else the host
//                            after "//" as for "http://"
//   "IP_", or a Standard TCP/IP port
//                            its "IPAddress" when dotted, else the cache
//   "\\"                     probe the server of "\\server\queue"; when it
//                            is no device: the cache, then IPX
//   a dotted or resolvable name
//                            the port name itself
//   ":"                      the text before it ("LPT1:" gives "LPT1", so
//                            callers never ask the user about a local port)
// Network printers:
//   "IP_", or a Standard TCP/IP port
//                            the port name from its fourth character
//   "\\"                     the server part of the port
//   ":"                      the text before it
//   anything else            probe the printer's server; when it is no
//                            device: the cache

#include "mgmtshared/printers/address_rules.h"

#include <string>

#include "common/devicemib/device_oids.h"
#include "mgmtshared/printers/discovery_cache.h"
#include "mgmtshared/printers/port_monitors.h"
#include "platform/snmp/snmp.h"
#include "platform/spooler/spooler.h"
#include "platform/ui/cursor.h"
#include "platform/win32/ascii.h"
#include "platform/win32/sync.h"

namespace mfd::mgmt {

namespace {

constexpr char kQueueNameColumn[] = "1.3.6.1.4.1.99473.2.3.50.1.6.1.6.1.1.1.1.2.1.";
constexpr int kQueueNameRows = 10;

bool Contains(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

std::string_view Before(std::string_view text, char stop) {
  return text.substr(0, text.find(stop));
}

// True (and the event reset) when the caller asked to stop.
bool TakeCancel(HANDLE cancel) {
  if (cancel == nullptr || WaitForSingleObject(cancel, 0) != WAIT_OBJECT_0) return false;
  ResetEvent(cancel);
  return true;
}

// The caller's cancel event during one GetMfpAddress, and whether a cancel
// was found (and spent) on the way.
struct CancelWatch {
  HANDLE event = nullptr;
  bool seen = false;
};

bool TakeCancel(CancelWatch& cancel) {
  if (!TakeCancel(cancel.event)) return false;
  cancel.seen = true;
  return true;
}

// IsMfpAddress with the cancel watched while the probe waits.
int ProbeWatched(std::string_view host, const AddressRules& rules, CancelWatch& cancel) {
  const int probed = IsMfpAddress(host, rules, cancel.event);
  if (probed == kProbeCancelled) cancel.seen = true;
  return probed;
}

bool IsDecimalPart(std::string_view part) {
  if (part.empty() || part.size() > 3) return false;
  int value = 0;
  for (char c : part) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  return value <= 255;
}

int Found(std::string_view address, std::string* out) {
  out->assign(address);
  return kAddressFound;
}

int FromCache(std::string_view port, std::string* out, int family) {
  return HasPortBeenDiscovered(port, out, family) ? kAddressFound : kDeviceNotFound;
}


int TcpPortAddress(const MonitorPorts& tcp, std::string_view port, std::string* out, int family,
                   const AddressRules& rules) {
  std::optional<std::string> address = tcp.Value(port, "IPAddress");
  if (address && IsIpAddress(*address, rules)) return Found(*address, out);
  return FromCache(port, out, family);
}

int LocalPortAddress(std::string_view port, std::string* out, int family, CancelWatch& cancel,
                     const AddressRules& rules) {
  const std::string server = GetAddressFromLocalPortName(port);
  if (TakeCancel(cancel)) return kNoAddress;
  switch (ProbeWatched(server, rules, cancel)) {
    case kMfpDevice:
      return Found(server, out);
    case kNotMfpDevice:
      if (HasPortBeenDiscovered(port, out, family)) return kAddressFound;
      if (FindIPXAddressFromPortName(port, out) != 0) return kAddressFound;
      return kDeviceNotFound;
    default:
      return kNoAddress;
  }
}

int HandleLocalPrinters(std::string_view port, std::string* out, int family, CancelWatch& cancel,
                        const AddressRules& rules) {
  if (Contains(port, "http://")) return Found(HttpPortHost(port), out);
  if (Contains(port, "ipp://")) {
    // A queue printing to a device over IPP names the device in its URI; a
    // CUPS queue is never in the discovery cache.
    if (FromCache(port, out, family) == kAddressFound) return kAddressFound;
    return Found(HttpPortHost(port), out);
  }
  const MonitorPorts tcp(kStandardTcpIpMonitor);
  if (Contains(port, "IP_") || tcp.Has(port)) return TcpPortAddress(tcp, port, out, family, rules);
  if (Contains(port, "\\\\")) return LocalPortAddress(port, out, family, cancel, rules);
  if (IsIpAddress(port, rules) || ResolveHostName(port, rules)) return Found(port, out);
  if (Contains(port, ":")) return Found(Before(port, ':'), out);
  return kNoAddress;
}

int SambaAddress(std::string_view port, std::string_view server, std::string* out, int family,
                 CancelWatch& cancel, const AddressRules& rules) {
  if (TakeCancel(cancel)) return kNoAddress;
  const std::string_view host = server.size() > 2 ? server.substr(2) : std::string_view();
  int result = kNoAddress;
  switch (ProbeWatched(host, rules, cancel)) {
    case kMfpDevice:
      result = Found(host, out);
      break;
    case kNotMfpDevice:
      result = FromCache(port, out, family);
      break;
    case kProbeCancelled:
      return kNoAddress;
    default:
      break;
  }
  TakeCancel(cancel);  // a stop asked for after the probe is spent; the result stands
  return result;
}

int HandleNetworkPrinters(std::string_view port, std::string_view server, std::string* out,
                          int family, CancelWatch& cancel, const AddressRules& rules) {
  if (Contains(port, "IP_") || IsMonitorPort(kStandardTcpIpMonitor, port)) {
    return Found(port.size() > 3 ? port.substr(3) : std::string_view(), out);
  }
  if (Contains(port, "\\\\")) return Found(GetAddressFromLocalPortName(port), out);
  if (Contains(port, ":")) return Found(Before(port, ':'), out);
  return SambaAddress(port, server, out, family, cancel, rules);
}

}  // namespace

const AddressRules& ServerAddressRules() {
  static const AddressRules rules;
  return rules;
}

bool IsIpAddress(std::string_view text, const AddressRules& rules) {
  const bool runs = rules.dot_split == AddressRules::DotSplit::kRunsOfDots;
  int parts = 0;
  std::size_t at = 0;
  while (at <= text.size()) {
    std::size_t dot = text.find('.', at);
    if (dot == std::string_view::npos) dot = text.size();
    std::string_view part = text.substr(at, dot - at);
    at = dot + 1;
    if (part.empty() && runs) continue;  // strtok skips empty tokens
    if (++parts > 4 || !IsDecimalPart(part)) return false;
  }
  return parts >= 1;
}

std::optional<std::string> ResolveHostName(std::string_view host, const AddressRules& rules) {
  return net::ResolveIPv4(host, rules.lookup_limit);
}

std::optional<unsigned long> FamilyArcOf(const Oid& sys_object_id, const AddressRules& rules) {
  for (unsigned long arc : rules.family_arcs) {
    Oid family(devicemib::kMakerLines);
    family += arc;
    if (sys_object_id.len() >= family.len() &&
        sys_object_id.nCompare(family.len(), family) == 0) {
      return arc;
    }
  }
  return std::nullopt;
}

ProbeAnswer ProbeHost(std::string_view host, const AddressRules& rules,
                      const std::function<bool()>& stop) {
  CWaitCursor wait;
  std::optional<std::string> address = ResolveHostName(host, rules);
  if (!address) return ProbeAnswer::kNoAnswer;
  int status = SNMP_CLASS_SUCCESS;
  Snmp snmp(status);
  if (status != SNMP_CLASS_SUCCESS) return ProbeAnswer::kNoChannel;
  CTarget target{IpAddress(address->c_str())};
  target.set_timeout(rules.probe_timeout);
  target.set_retry(rules.probe_retries);
  Pdu pdu;
  pdu += Vb(Oid(devicemib::kSysObjectId));
  Vb answer;
  Oid value;
  const int asked = snmp.get(pdu, target, stop);
  if (asked == SNMP_CLASS_CANCELLED) return ProbeAnswer::kCancelled;
  if (asked != SNMP_CLASS_SUCCESS || !pdu.get_vb(answer, 0) ||
      answer.get_oid() != Oid(devicemib::kSysObjectId) ||
      answer.get_value(value) != SNMP_CLASS_SUCCESS) {
    return ProbeAnswer::kNoAnswer;
  }
  return FamilyArcOf(value, rules) ? ProbeAnswer::kFamilyDevice : ProbeAnswer::kOtherDevice;
}

int IsMfpAddress(std::string_view host, const AddressRules& rules, HANDLE cancel) {
  std::function<bool()> stop;
  if (cancel != nullptr) stop = [cancel] { return TakeCancel(cancel); };
  switch (ProbeHost(host, rules, stop)) {
    case ProbeAnswer::kFamilyDevice:
      return kMfpDevice;
    case ProbeAnswer::kNoChannel:
      return kNoSnmpChannel;
    case ProbeAnswer::kCancelled:
      return kProbeCancelled;
    default:
      return kNotMfpDevice;
  }
}

std::string_view HttpPortHost(std::string_view port) {
  std::size_t slashes = port.find("//");
  std::string_view rest = slashes == std::string_view::npos ? port : port.substr(slashes + 2);
  return Before(Before(rest, '/'), ':');
}

std::string GetAddressFromLocalPortName(std::string_view port) {
  const std::size_t last = port.rfind('\\');
  if (port.size() < 2 || last == std::string_view::npos || last < 2) return {};
  return std::string(port.substr(2, last - 2));
}

int GetMfpAddress(std::string_view port, std::string_view server, std::string* out, int family,
                  DWORD attributes, HANDLE cancel, const AddressRules& rules, bool* cancelled) {
  std::string address;
  int result = kNoAddress;
  CancelWatch watch{cancel};
  if (attributes & PRINTER_ATTRIBUTE_LOCAL) {
    result = HandleLocalPrinters(port, &address, family, watch, rules);
  } else if (attributes & PRINTER_ATTRIBUTE_NETWORK) {
    result = HandleNetworkPrinters(port, server, &address, family, watch, rules);
  }
  if (result == kAddressFound) *out = std::move(address);
  if (cancelled != nullptr) *cancelled = watch.seen;
  return result;
}

int FindIPXAddressFromPortName(std::string_view, std::string*) {
  return 0;  // no SAP name space to ask
}

bool CheckPrinterQueName(std::string_view address, std::string_view queue,
                         const AddressRules& rules) {
  const GenAddress device(std::string(address).c_str());
  if (!device.valid()) return false;
  int status = SNMP_CLASS_SUCCESS;
  Snmp snmp(status);
  if (status != SNMP_CLASS_SUCCESS) return false;
  CTarget target(device);
  target.set_timeout(rules.probe_timeout);
  target.set_retry(rules.probe_retries);
  const Oid column(std::string(kQueueNameColumn, sizeof kQueueNameColumn - 2).c_str());
  // GET-NEXT from the index before each row, so the first queue is read
  // too; an answer outside the column ends the list.
  for (int row = 1; row <= kQueueNameRows; ++row) {
    Pdu pdu;
    pdu += Vb(Oid((kQueueNameColumn + std::to_string(row - 1)).c_str()));
    Vb answer;
    if (snmp.get_next(pdu, target) != SNMP_CLASS_SUCCESS || !pdu.get_vb(answer, 0)) return false;
    if (answer.get_oid().nCompare(column.len(), column) != 0) return false;
    const std::string_view value = answer.get_printable_value();
    if (win32::EqualsNoCase(value, queue)) return true;
    if (win32::EqualsNoCase(value, "No such name")) return false;
  }
  return false;
}

}  // namespace mfd::mgmt
