/*
 * Reads single SNMP values from one device as text, and holds the OID and waiting-time helpers
 * that go with it. Get and GetNext both pass through Request, which opens a session for each call.
 * An unusable address or OID, a stop, a failed session and a missing value all give nullopt, so
 * callers cannot tell them apart.
 */
#include "mgmtshared/discoveryui/device_query.h"

#include <algorithm>
#include <utility>

#include "common/ansitext/ansi_text.h"
#include "common/devicemib/device_oids.h"
#include "platform/registry/registry.h"
#include "platform/snmp/single_request.h"

namespace mfd::discoveryui {
namespace {

constexpr std::size_t kMaxDeviceText = 259;
constexpr int kSilentDevicesAllowed = 4;
constexpr std::chrono::milliseconds kLeastIdentificationLimit{10000};

}  // namespace

DeviceQuery::DeviceQuery(std::string_view address, std::optional<unsigned long> timeout,
                         std::function<bool()> stop)
    : stop_(std::move(stop)) {
  const std::string text(address);
  if (text.size() <= 15) {
    target_.set_address(IpAddress(text.c_str()));
  } else if (text.size() <= 21) {
    target_.set_address(IpxAddress(text.c_str()));
  }
  if (timeout) target_.set_timeout(*timeout);
}

std::optional<std::string> DeviceQuery::Get(std::string_view oid) const {
  return Request(oid, false);
}

std::optional<std::string> DeviceQuery::GetNext(std::string_view oid) const {
  return Request(oid, true);
}

std::optional<std::string> DeviceQuery::Request(std::string_view oid, bool next) const {
  const Oid requested(std::string(oid).c_str());
  if (!target_.valid() || !requested.valid()) return std::nullopt;
  if (stop_ && stop_()) return std::nullopt;
  int status = SNMP_CLASS_SUCCESS;
  Snmp snmp(status);
  if (status != SNMP_CLASS_SUCCESS) return std::nullopt;
  const snmp::SingleAnswer answer = snmp::RequestOne(
      snmp, target_, requested, next ? snmp::RequestKind::kGetNext : snmp::RequestKind::kGet,
      stop_);
  if (!answer.value) return std::nullopt;
  return std::string(ansitext::CutText(ansitext::ProcessCodePage(),
                                       answer.value->get_printable_value(), kMaxDeviceText));
}

bool OidAtOrBelow(std::string_view value, std::string_view prefix) {
  if (value.size() < prefix.size() || value.substr(0, prefix.size()) != prefix) return false;
  return value.size() == prefix.size() || value[prefix.size()] == '.';
}

std::string MakerLine(int arc) {
  return std::string(devicemib::kMakerLines) + "." + std::to_string(arc);
}

unsigned long FamilyTimeOut(std::string_view family_root) {
  registry::Key key = registry::Key::Open(HKEY_CURRENT_USER, family_root, KEY_QUERY_VALUE);
  if (!key) return kDefaultTimeOut;
  return key.GetDword("TimeOut").value_or(kDefaultTimeOut);
}

std::chrono::milliseconds IdentificationLimit(unsigned long timeout) {
  const long long tries = CTarget().get_retry() + 1;
  // The timeout is in hundredths of a second. With one retry, 100 gives 2000 ms a device and 8000
  // ms for four, raised to 10000; 300 gives 24000.
  const std::chrono::milliseconds full_wait{10LL * static_cast<long long>(timeout) * tries};
  return std::max(kSilentDevicesAllowed * full_wait, kLeastIdentificationLimit);
}

}  // namespace mfd::discoveryui
