// The browser run modally on a UI thread for the tests, with the texts and
// resource tables it needs.
#pragma once

#include <cstdlib>
#include <functional>
#include <string>

#include "boxclient/backend_data.h"
#include "boxclient/browser/property_resources.h"
#include "boxclient/browser/tests/browser_job.h"
#include "boxclient/devices/device_list.h"
#include "boxclient/registry_values.h"
#include "boxclient/resources/boxlib_resources.h"
#include "platform/ui/automation.h"
#include "platform/ui/message_loop.h"
#include "platform/ui/message_map.h"
#include "platform/win32/module.h"
#include "platform/win32/resource.h"
#include "tests/peers/boxdevice/box_device_peer.h"
#include "tests/support/assert_ok.h"
#include "tests/support/ui_test_support.h"

namespace browser_fixture {

inline std::string Text(UINT id) {
  mfd::win32::Library language("QXLang.dll");
  return mfd::win32::LoadStringText(language.get(), id).value_or("");
}

struct Tables {
  Tables() {
    RegisterResourceTables(mfd::boxlib::DialogTable(), mfd::boxlib::MenuTable(),
                           mfd::boxlib::BitmapTable());
    RegisterResourceTables(mfd::boxlib::PropertyDialogTable(), {},
                           mfd::boxlib::PropertyBitmapTable());
    RegisterResourceTables(MoreResourceTables{mfd::boxlib::AcceleratorTable(),
                                              mfd::boxlib::ToolBarTable(),
                                              mfd::boxlib::AnimationTable(),
                                              mfd::boxlib::IconTable()});
  }
};
inline const Tables kTables;

// The back end connected to the device `peer` serves at `address`.
inline testing::AssertionResult Connect(const mfd::test::BoxDevicePeer& peer,
                                        const char* address = "127.0.0.1") {
  if (!peer.running()) return testing::AssertionFailure() << "no device";
  setenv("BOX_SERVICE_PORT", std::to_string(peer.port()).c_str(), 1);
  CSHLIBException error;
  if (TheBackEnd().OpenConnection(address, &error) != 1) {
    return testing::AssertionFailure() << "open failed with " << error.GetCode();
  }
  return testing::AssertionSuccess();
}

// The value `name` the browser remembered for its next start, as read
// back (its kind kText with an empty text when there is none).
inline RegValueEntry Remembered(const char* name) {
  RegValueEntry entry{name, 0, "", RegValueEntry::kText};
  CSHLIBException error;
  CSHLIBBackEndData::ReadRegValues(kRememberedSettingsKey, &entry, &error);
  return entry;
}

// Runs a browser of `mode` with `driver` on the test thread; answers its
// modal result.
inline INT_PTR RunBrowser(int mode, const std::function<void(HWND)>& driver,
                          TestBrowser* given = nullptr) {
  TestBrowser own(mode);
  TestBrowser& browser = given != nullptr ? *given : own;
  return mfd::ui::test::RunUi<INT_PTR>([&] { return browser.DoModal(); }, [&] {
    auto window = mfd::ui::automation::WaitForDialog(mfd::boxlib::kBrowserTemplate);
    ASSERT_OK(window);
    driver(*window);
  });
}

}  // namespace browser_fixture
