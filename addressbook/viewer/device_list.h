// The registered devices as the viewer reads them: names and addresses
// `Name<n>` and `Address<n>` (n = 0, 1, ... up to the first missing name)
// under the device-list key, which the management server's discovery
// dialog writes. The viewer itself rewrites only an address.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace mfd::bookview {

struct RegisteredDevice {
  std::string name;
  std::string address;
  bool operator==(const RegisteredDevice&) const = default;
};

// The names in order; nullopt when the key cannot be opened.
std::optional<std::vector<std::string>> RegisteredDeviceNames();

// `Last Selected Name` of the device-list key (the device chosen last in
// the discovery dialog); empty when missing.
std::string LastSelectedDeviceName();

// Device `index`; nullopt when the key, its name or its address is missing.
std::optional<RegisteredDevice> ReadRegisteredDevice(int index);

// Stores `address` as device `index`'s address; false when it cannot.
bool WriteRegisteredAddress(int index, const std::string& address);

}  // namespace mfd::bookview
