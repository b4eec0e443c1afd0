/*
 * Decides which web address, if any, is shown for a device. QueryDeviceLink asks the device for
 * its sysObjectID and hands the answer to DeviceLink, which picks the address or the name and
 * checks the picked part before building the link.
 */
#include "mgmtshared/discoveryui/device_link.h"

#include "common/devicemib/device_oids.h"
#include "mgmtshared/discoveryui/device_query.h"
#include "mgmtshared/discoveryui/ipv4_range.h"
#include "platform/win32/ascii.h"

namespace mfd::discoveryui {
namespace {

constexpr std::size_t kMaxHostName = 253;

bool IsHostName(std::string_view text) {
  if (text.empty() || text.size() > kMaxHostName) return false;
  for (char c : text) {
    const bool allowed = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                         (c >= '0' && c <= '9') || c == '-' || c == '.';
    if (!allowed) return false;
  }
  // A leading "-" would read as an option to the opener.
  return text.front() != '-';
}

}  // namespace

bool HasDeviceWebServer(std::string_view oid) {
  const std::string lower = win32::LowerAscii(oid);
  if (lower == MakerLine(14) + ".1" || lower == MakerLine(14) + ".2") return true;
  for (int arc : {15, 16, 17}) {
    if (OidAtOrBelow(lower, MakerLine(arc))) return true;
  }
  return false;
}

std::string DeviceLink(std::string_view address, std::string_view name,
                       const std::optional<std::string>& sys_object_id) {
  if (sys_object_id && HasDeviceWebServer(*sys_object_id)) {
    // An address that fails the check gives no link; the name is not tried instead.
    if (!ParseIpv4(address)) return {};
    return "http://" + std::string(address) + ":8080";
  }
  if (!IsHostName(name)) return {};
  return "http://" + std::string(name);
}

std::string QueryDeviceLink(std::string_view address, std::string_view name) {
  return DeviceLink(address, name, DeviceQuery(address).Get(devicemib::kSysObjectId));
}

}  // namespace mfd::discoveryui
