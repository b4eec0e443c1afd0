// What the wizard's tests share: the simulated office device connected
// through the back end, its box list, and the context a pass of the wizard
// gets from the browser.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "boxclient/autodownload/ad_settings.h"
#include "boxclient/autodownload/wizard_pages.h"
#include "boxclient/backend_data.h"
#include "boxclient/devices/device_list.h"
#include "platform/win32/module.h"
#include "tests/peers/boxdevice/box_device_peer.h"

namespace wizard_device {

class WizardDevice {
 protected:
  static constexpr const char* kOffice = "127.0.0.1";

  // The connection and the context's boxes, device texts and box index.
  testing::AssertionResult Connect() {
    if (!peer_.running()) return testing::AssertionFailure() << "no device";
    setenv("BOX_SERVICE_PORT", std::to_string(peer_.port()).c_str(), 1);
    CSHLIBException error;
    if (TheBackEnd().OpenConnection(kOffice, &error) != 1) {
      return testing::AssertionFailure() << "open failed with " << error.GetCode();
    }
    DWORD count = 0;
    if (TheBackEnd().GetBoxList(&count, &boxes_, &error) == nullptr) {
      return testing::AssertionFailure() << "no box list: " << error.GetCode();
    }
    context_.boxes = {boxes_.get(), count};
    context_.device = &device_;
    context_.current_box_index = &box_index_;
    device_.device_name = "Office device";
    return testing::AssertionSuccess();
  }
  // The connection closed and what a pass chose released.
  static void Disconnect() {
    CSHLIBException error;
    TheBackEnd().CloseConnection(&error);
    TheBackEnd().ReleaseCurrentCollection();
    ReleaseFolderSelection(ADSettings());
  }

  mfd::test::BoxDevicePeer peer_{{{kOffice, "office"}}};
  mfd::win32::Library language_{"QXLang.dll"};
  BoxBlock<BOX_RECORD> boxes_;
  DeviceListTexts device_;
  int box_index_ = -1;
  WizardContext context_;
};

}  // namespace wizard_device
