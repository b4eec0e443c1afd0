// Which destination kinds a printer's device accepts: the start-up query of
// picker mode when the caller did not say so itself. The device is asked
// over SNMP for its sysObjectID and, by its family, for the fax and e-mail
// settings of its first send profile.
#pragma once

#include <optional>
#include <string>

namespace mfd::bookview {

struct DestinationKinds {
  bool fax = true;
  bool mail = true;
  bool selection = true;
};

struct CapabilityAnswer {
  DestinationKinds kinds;
  bool snmp_unavailable = false;  // SNMP access could not be opened (error 226)
};

// Asks the device at `address`; without an address (nullopt: the printer's
// address could not be derived) every kind stays available.
CapabilityAnswer QueryDestinationKinds(const std::optional<std::string>& address);

}  // namespace mfd::bookview
