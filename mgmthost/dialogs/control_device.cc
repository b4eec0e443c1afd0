#include "mgmthost/dialogs/control_device.h"

#include "common/devicemib/device_oids.h"
#include "common/elements/discovery_ids.h"
#include "common/elements/mgtctl_idl.h"
#include "mgmtshared/discoveryui/device_query.h"
#include "platform/com/bstr.h"
#include "platform/com/variant.h"

namespace mfd::mgmthost {
namespace {

using discoveryui::DeviceQuery;

std::string Text(const VARIANT& value) {
  com::Variant text;
  if (FAILED(VariantChangeType(&text, &value, 0, VT_BSTR))) return {};
  return com::BstrToUtf8(text.bstrVal);
}

}  // namespace

ControlDevice ReadControlDevice(CImgtWrapper& control, int instance) {
  ControlDevice device;
  com::Variant address, location, tandem, model;
  if (FAILED(control.select(MI_SELECT_DEVICE, instance)) ||
      FAILED(control.select(MI_SELECT_TANDEM_DEVICE, instance)) ||
      FAILED(control.getElement(EID_DISCDEVICEADDRESS, instance, &address))) {
    return device;
  }
  device.row.address = Text(address);
  if (FAILED(control.getElement(EID_DISCLOCATION, instance, &location))) return device;
  device.row.location = Text(location);
  if (FAILED(control.getElement(EID_DISCTANDEM, instance, &tandem))) return device;
  com::Variant number;
  if (SUCCEEDED(VariantChangeType(&number, &tandem, 0, VT_I4))) device.tandem = number.lVal;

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
  if (SUCCEEDED(control.getElement(EID_DISCMODEL, instance, &model))) {
    device.controller_model = Text(model);
  }
  return device;
}

}  // namespace mfd::mgmthost
