// miGetDevice of the discovery dialogs: a device found by the hosted
// control, read through its wrapper (address, location, tandem value,
// controller model) and over SNMP (model, name).
#pragma once

#include <string>

#include "mgmtshared/discoveryui/device_rows.h"
#include "mgmtshared/discoveryui/mgt_wrappers.h"

namespace mfd::mgmthost {

struct ControlDevice {
  discoveryui::DeviceRow row;
  int tandem = 0;
  std::string controller_model;
};

// Selects device `instance` (and its tandem device) in the control and
// reads it; a failing control call ends the reading with what was read.
// The name is the first of the controller name, the same with ".1" and
// sysName that the device answers.
ControlDevice ReadControlDevice(CImgtWrapper& control, int instance);

}  // namespace mfd::mgmthost
