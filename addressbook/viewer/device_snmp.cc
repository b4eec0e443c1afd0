/*
 * Turns a device's address text into an SNMP target, queries it one object at a time and records
 * failed queries. A target from DeviceTarget carries the time-out kept in the registry. DeviceGet
 * sends its requests through Get, which hands each failure to LogSnmpFailure; that consults the
 * log switch before it touches the work folder.
 */
#include "addressbook/viewer/device_snmp.h"

#include "addressbook/viewer/viewer_ids.h"
#include "addressbook/viewer/viewer_language.h"
#include "addressbook/viewer/viewer_registry.h"
#include "common/abfiles/book_folder.h"
#include "common/abfiles/fax_snmp_log.h"
#include "platform/net/host_lookup.h"
#include "platform/registry/registry.h"

namespace mfd::bookview {
namespace {

constexpr DWORD kDefaultTimeOut = 10000;
constexpr std::size_t kLongestIp = 15;
constexpr std::size_t kLongestIpx = 21;

}  // namespace

std::optional<CTarget> DeviceTarget(std::string_view address) {
  if (address.empty() || address.size() > kLongestIpx) return std::nullopt;
  std::string text(address);
  CTarget target;
  // Length alone picks the form tried first. A 12-character host name fails as an IP address and
  // is then looked up; an 18-character one fails as an IPX address and is looked up too. At 22
  // characters even a name that would resolve is refused.
  if (address.size() <= kLongestIp) {
    IpAddress ip(text.c_str());
    if (!ip.valid()) {
      std::optional<std::string> resolved = net::ResolveIPv4(text);
      if (!resolved) return std::nullopt;
      ip = IpAddress(resolved->c_str());
    }
    if (!target.set_address(ip)) return std::nullopt;
  } else if (!target.set_address(IpxAddress(text.c_str()))) {
    std::optional<std::string> resolved = net::ResolveIPv4(text);
    if (!resolved || !target.set_address(IpAddress(resolved->c_str()))) return std::nullopt;
  }
  if (std::string_view(target.address().get_printable()).empty()) return std::nullopt;
  target.set_timeout(ViewerSnmpTimeOut());
  return target;
}

unsigned long ViewerSnmpTimeOut() {
  // Create rather than Open, so that the default can be stored even when the key did not exist
  // yet. A stored value is returned as it is, without a range check.
  registry::Key key = registry::Key::Create(HKEY_CURRENT_USER, kClientKey);
  if (!key) return kDefaultTimeOut;
  if (std::optional<DWORD> value = key.GetDword("TimeOut")) return *value;
  key.SetDword("TimeOut", kDefaultTimeOut);
  return kDefaultTimeOut;
}

bool ViewerLogEnabled() {
  registry::Key key = registry::Key::Open(HKEY_CURRENT_USER, kViewerKey);
  if (!key) return true;
  std::optional<DWORD> value = key.GetDword("EnableLog");
  return !value || *value == 1;
}

bool LogSnmpFailure(const char* call, const char* object, int code) {
  // With logging off the answer is true, so the caller shows no error box for a folder it does not
  // need.
  if (!ViewerLogEnabled()) return true;
  if (!abfiles::BookFolderPath()) return false;
  abfiles::FaxSnmpLog log(true, abfiles::LogStamp::kMilliseconds);
  log.Write(call, object, code);
  return true;
}

int DeviceGet::Get(const char* oid, Vb& vb) {
  Pdu pdu;
  pdu += Vb(Oid(oid));
  int status = snmp_.get(pdu, target_);
  // A successful answer without the binding becomes an error status here, so callers have a single
  // value to test and never read an unfilled vb.
  if (status == SNMP_CLASS_SUCCESS && !pdu.get_vb(vb, 0)) status = SNMP_CLASS_INVALID_PDU;
  if (status != SNMP_CLASS_SUCCESS && !LogSnmpFailure("snmp.get", oid, status)) {
    ShowLanguageError(nullptr, kTextNoProfile);
  }
  return status;
}

std::optional<long> DeviceGet::Integer(const char* oid) {
  Vb vb;
  if (Get(oid, vb) != SNMP_CLASS_SUCCESS) return std::nullopt;
  long value = 0;
  if (vb.get_value(value) != SNMP_CLASS_SUCCESS) return 0;
  return value;
}

}  // namespace mfd::bookview
