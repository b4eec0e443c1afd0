// The browser on the screen, as a person sees and uses it (the rendering
// backend on a virtual display, the mouse by xdotool): the device's boxes
// listed with their numbers and the settings that are on in red; the close
// button ends the browser with 0 for its caller.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "boxclient/backend_data.h"
#include "boxclient/browser/browser_state.h"
#include "boxclient/browser/tests/browser_job.h"
#include "boxclient/resources/boxlib_resources.h"
#include "boxclient/resources/browser_ids.h"
#include "platform/ui/wx/tests/wx_test_support.h"
#include "tests/peers/boxdevice/box_device_peer.h"
#include "tests/support/assert_ok.h"
#include "tests/support/ui_test_support.h"

namespace browser_screen_test {

using namespace mfd::ui::wx::test_support;  // NOLINT: the backend tests' helpers
using namespace mfd::boxlib;                 // NOLINT: the browser's ids
using browser_fixture::TestBrowser;
namespace automation = mfd::ui::automation;
using mfd::ui::wx::WidgetView;

constexpr char kAddress[] = "127.0.0.1";

class BrowserScreenTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    RegisterResourceTables(DialogTable(), MenuTable(), BitmapTable());
    RegisterResourceTables(MoreResourceTables{AcceleratorTable(), ToolBarTable(), {}, {}});
  }
  void SetUp() override { UseVirtualDisplay(); }
};

TEST_F(BrowserScreenTest, BoxesAndRedSettingsShow) {
  mfd::test::BoxDevicePeer peer{{{kAddress, "office"}}};
  ASSERT_TRUE(peer.running());
  setenv("BOX_SERVICE_PORT", std::to_string(peer.port()).c_str(), 1);
  CSHLIBException error;
  ASSERT_EQ(TheBackEnd().OpenConnection(kAddress, &error), 1) << error.GetCode();
  TheBrowserState().device.shrink_to_half = 1;
  TheBrowserState().auto_download_active = false;
  TestBrowser browser(0);
  const INT_PTR result = mfd::ui::test::RunUi<INT_PTR>(
      [&] { return browser.DoModal(); },
      [&] {
        auto dialog = automation::WaitForDialog(kBrowserTemplate, mfd::test::kOnScreenWait);
        ASSERT_OK(dialog);
        const WidgetView window = Shown(*dialog);
        ASSERT_TRUE(mfd::test::WaitUntilActive(window.text));
        TestBrowser::Run(*dialog, [](TestBrowser& b) {
          CSHLIBException load_error;
          ASSERT_EQ(b.LoadBoxList(&load_error), 1);
          ASSERT_NE(b.CreateTreeImageList(), nullptr);
          b.FillBoxList();
        });
        const auto controls = Controls(*dialog, {kIdContentList, kIdSettingsList, kIdCloseButton});
        auto list = mfd::ui::wx::WaitForWidget(
            controls.at(kIdContentList).first,
            [](const WidgetView& v) { return v.shown && v.items.size() >= 4; }, mfd::test::kOnScreenWait);
        ASSERT_TRUE(list);
        const std::vector<std::string> shown(list->items.begin(), list->items.begin() + 4);
        EXPECT_EQ(shown, (std::vector<std::string>{"001 Open box", "002 Protected box", "Shared",
                                                   "003 Many"}));
        auto settings = mfd::ui::wx::WaitForWidget(
            controls.at(kIdSettingsList).first,
            [](const WidgetView& v) { return v.shown && v.row_colours.size() >= 2; },
            mfd::test::kOnScreenWait);
        ASSERT_TRUE(settings);
        EXPECT_EQ(settings->row_colours[0], 0xFF0000u);
        EXPECT_NE(settings->row_colours[1], 0xFF0000u);
        ClickAt(Shown(controls.at(kIdCloseButton).first));
      },
      std::chrono::seconds(60));
  EXPECT_EQ(result, 0);
}

}  // namespace browser_screen_test
