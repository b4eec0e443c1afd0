/*
 * Reads one discovered device in two stages: first the elements of the selected device from the
 * control, then SNMP answers from the address just read. A failed select, or a missing address,
 * location or tandem element, returns early, so the SNMP stage runs only once those have been
 * read. The caller gets no error code, just defaults in the fields not reached.
 */
#include "mgmthost/dialogs/control_device.h"

#include <optional>
#include <string>

#include "common/devicemib/device_oids.h"
#include "common/elements/discovery_ids.h"
#include "common/elements/mgtctl_idl.h"
#include "mgmtshared/discoveryui/device_query.h"

namespace mfd::mgmthost {

using discoveryui::DeviceQuery;
using discoveryui::ElementNumber;
using discoveryui::ElementText;

ControlDevice ReadControlDevice(CImgtWrapper& control, int instance) {
  ControlDevice device;
  if (FAILED(control.select(MI_SELECT_DEVICE, instance)) ||
      FAILED(control.select(MI_SELECT_TANDEM_DEVICE, instance))) {
    return device;
  }
  const std::optional<std::string> address = ElementText(control, EID_DISCDEVICEADDRESS, instance);
  if (!address) return device;
  device.row.address = *address;
  const std::optional<std::string> location = ElementText(control, EID_DISCLOCATION, instance);
  if (!location) return device;
  device.row.location = *location;
  const std::optional<int> tandem = ElementNumber(control, EID_DISCTANDEM, instance);
  if (!tandem) return device;
  device.tandem = *tandem;

  // From here on a gap does not end the reading: a missing description leaves the model empty, and
  // the loop leaves the name empty when none of its three OIDs answers.
  const DeviceQuery query(device.row.address);
  device.row.model = query.Get(devicemib::kDeviceDescr).value_or("");
  for (const std::string& oid :
       {std::string(devicemib::kControllerNameColumn),
        std::string(devicemib::kControllerNameColumn) + ".1", std::string(devicemib::kSysName)}) {
    if (std::optional<std::string> name = query.Get(oid)) {
      device.row.name = *name;
      break;
    }
  }
  if (std::optional<std::string> model = ElementText(control, EID_DISCMODEL, instance)) {
    device.controller_model = *model;
  }
  return device;
}

}  // namespace mfd::mgmthost
