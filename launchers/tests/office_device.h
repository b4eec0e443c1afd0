// The simulated office device for the launchers' tests, chosen as the
// discovery would leave it, so that a browser opens on it without asking.
#pragma once

#include <cstdlib>
#include <string>
#include <vector>

#include "boxclient/devices/device_list.h"
#include "platform/registry/registry.h"
#include "tests/peers/boxdevice/box_device_peer.h"

namespace launchers_test {

class OfficeDevice {
 public:
  static constexpr const char* kAddress = "127.0.0.1";

  OfficeDevice() : peer_(std::vector<mfd::test::BoxDevicePeer::Device>{{kAddress, "office"}}) {
    setenv("BOX_SERVICE_PORT", std::to_string(peer_.port()).c_str(), 1);
    const mfd::registry::Key key = mfd::registry::Key::Create(HKEY_CURRENT_USER, kDeviceListKey);
    key.SetString("Name0", "Office");
    key.SetString("Address0", kAddress);
    key.SetString("Last Selected IP", kAddress);
    key.SetString("Last Selected Name", "Office");
  }
  bool running() const { return peer_.running(); }

 private:
  mfd::test::BoxDevicePeer peer_;
};

}  // namespace launchers_test
