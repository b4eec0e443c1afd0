/*
 * Tests whether a device still answers by asking it for three SNMP objects over one session, and
 * resolves host names by a plain look-up. A session that fails to open is kept apart from a silent
 * device, so callers should test `ok` before `answered`.
 */
#include "addressbook/viewer/device_identity.h"

#include "addressbook/viewer/device_snmp.h"
#include "common/devicemib/device_oids.h"
#include "platform/net/host_lookup.h"

namespace mfd::bookview {
namespace {

// sysName, prtGeneralPrinterName, hrDeviceDescr: asked in this order.
constexpr const char* kIdentityObjects[] = {devicemib::kSysName, devicemib::kPrinterName,
                                            devicemib::kDeviceDescr};

}  // namespace

IdentityProbe QueryDeviceIdentity(std::string_view address) {
  int status = SNMP_CLASS_SUCCESS;
  Snmp snmp(status);
  if (status != SNMP_CLASS_SUCCESS) return {};
  IdentityProbe probe{.ok = true};
  const std::optional<CTarget> target = DeviceTarget(address);
  // `ok` stays true: an unusable address counts as no answer, not as failed SNMP access.
  if (!target) return probe;
  DeviceGet device(snmp, *target);
  for (const char* object : kIdentityObjects) {
    Vb value;
    if (device.Get(object, value) != SNMP_CLASS_SUCCESS) return probe;
  }
  probe.answered = true;
  return probe;
}

std::optional<std::string> ResolveHostAddress(std::string_view name) { return net::ResolveIPv4(name); }

}  // namespace mfd::bookview
