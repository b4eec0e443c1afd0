// The web address the discovery dialogs show for a listed device: the
// device's own web server on port 8080 for the maker's devices that have
// one (lines .14.1, .14.2 and those at or below .15, .16 and .17, known by
// sysObjectID), else the device's name taken as a host name.
//
// The address and name come from the device or the user and end up with
// the desktop's URL opener, so a link is built only from a dotted IPv4
// address or a host name of ASCII letters, digits, "-" and "."; anything
// else gives no link at all.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace mfd::discoveryui {

// True when sysObjectID `oid` names one of the maker's devices with a web
// server on port 8080 (whole arcs, case ignored).
bool HasDeviceWebServer(std::string_view oid);

// "http://" + address + ":8080" when `sys_object_id` (nullopt: the device
// did not answer) names a device with a web server, else "http://" +
// name. "" when the part chosen is not a dotted IPv4 address (address) or
// a host name (name).
std::string DeviceLink(std::string_view address, std::string_view name,
                       const std::optional<std::string>& sys_object_id);

// A dialog row's link: asks the device at `address` for its sysObjectID
// (default target settings) and builds DeviceLink from the answer.
std::string QueryDeviceLink(std::string_view address, std::string_view name);

}  // namespace mfd::discoveryui
