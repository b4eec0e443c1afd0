// The two queries that tell whether the current device can still be
// reached: an identity probe of three GETs at an address, and the look-up
// of a device's registered name.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace mfd::bookview {

struct IdentityProbe {
  bool ok = false;        // the probe could run (false: SNMP access failed, box 226 is the caller's)
  bool answered = false;  // sysName, prtGeneralPrinterName and hrDeviceDescr all came back
};

// GETs the three objects in turn at `address` (an IPv4 or IPX address text,
// as DeviceTarget reads it) with the viewer's time-out; the first failure
// ends the probe and is logged. An address with no target answers nothing.
IdentityProbe QueryDeviceIdentity(std::string_view address);

// The first IPv4 address of the host `name`, or `name` itself read as a
// dotted address, as dotted text (at most 15 characters); nullopt when it is
// neither. A plain look-up: no socket is opened for it.
std::optional<std::string> ResolveHostAddress(std::string_view name);

}  // namespace mfd::bookview
