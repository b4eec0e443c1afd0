// The browser on the screen, as a person sees and uses it (the rendering
// backend on a virtual display, the mouse by xdotool): the device's boxes
// listed with their numbers and the settings that are on in red; the close
// button ends the browser with 0 for its caller; the keyboard on the list
// (the menu key as a right press, Return opening a box, Escape stopping a
// load).

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "boxclient/backend_data.h"
#include "boxclient/browser/browser_state.h"
#include "boxclient/browser/item_data.h"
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

// The browser noting the right-button presses its pre-translation lets
// through, as it leaves them.
class PressNotingBrowser : public TestBrowser {
 public:
  PressNotingBrowser() : TestBrowser(0) {}
  struct Press {
    HWND hwnd;
    WPARAM wparam;
    bool operator==(const Press&) const = default;
  };
  std::vector<Press> right_presses() const {
    std::lock_guard lock(mutex_);
    return presses_;
  }

 protected:
  BOOL PreTranslateMessage(MSG* msg) override {
    const BOOL taken = TestBrowser::PreTranslateMessage(msg);
    if (!taken && msg->message == WM_RBUTTONDOWN) {
      std::lock_guard lock(mutex_);
      presses_.push_back({msg->hwnd, msg->wParam});
    }
    return taken;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<Press> presses_;
};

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
        ASSERT_OK(automation::Click(*dialog, kIdCloseButton));
      },
      std::chrono::seconds(60));
  EXPECT_EQ(result, 0);
}

// With the box list focused: the menu key reaches the list as a right
// press; Return on an open box's row selects its item in the tree; Escape
// while a box of 401 documents loads stops the load and leaves the browser
// open.
TEST_F(BrowserScreenTest, KeysOnTheList) {
  mfd::test::BoxDevicePeer peer{{{kAddress, "office"}}};
  ASSERT_TRUE(peer.running());
  setenv("BOX_SERVICE_PORT", std::to_string(peer.port()).c_str(), 1);
  CSHLIBException error;
  ASSERT_EQ(TheBackEnd().OpenConnection(kAddress, &error), 1) << error.GetCode();
  TheBrowserState().browser_level = kLevelBoxes;
  PressNotingBrowser browser;
  HWND list = nullptr;
  const INT_PTR result = mfd::ui::test::RunUi<INT_PTR>(
      [&] { return browser.DoModal(); },
      [&] {
        auto dialog = automation::WaitForDialog(kBrowserTemplate, mfd::test::kOnScreenWait);
        ASSERT_OK(dialog);
        const WidgetView window = Shown(*dialog);
        ASSERT_TRUE(mfd::test::WaitUntilActive(window.text));
        TestBrowser::Run(*dialog, [&](TestBrowser& b) {
          CSHLIBException load_error;
          ASSERT_EQ(b.LoadBoxList(&load_error), 1);
          HTREEITEM root = b.CreateTreeImageList();
          ASSERT_NE(root, nullptr);
          for (int i = 0; i < b.box_count(); ++i) {
            b.tree().SetItemData(b.tree().InsertItem("box", 3, 3, root), BoxItemData(i));
          }
          b.content_list().ModifyStyle(LVS_TYPEMASK, LVS_REPORT);
          b.FillBoxList();
          list = b.content_list().m_hWnd;
        });
        // A click on the first box's row gives the list the focus.
        const POINT row = ScreenPointOfRow(list, 0);
        ASSERT_GE(row.x, 0);
        ASSERT_TRUE(mfd::test::ClickAt(row.x, row.y));
        ASSERT_TRUE(Eventually([&] {
          auto selected = automation::GetSelection(*dialog, kIdContentList);
          return Shown(list).focused && selected.ok() && *selected == 0;
        }));
        ASSERT_TRUE(mfd::test::PressKeys({"Menu"}));
        EXPECT_TRUE(Eventually([&] {
          return browser.right_presses() == std::vector<PressNotingBrowser::Press>{{list, MK_RBUTTON}};
        })) << browser.right_presses().size() << " right presses";
        ASSERT_TRUE(mfd::test::PressKeys({"Return"}));
        ItemData opened = 0;
        EXPECT_TRUE(Eventually([&] {
          TestBrowser::Run(*dialog, [&](TestBrowser& b) { opened = b.SelectedTreeData(); });
          return opened == BoxItemData(0);
        }));
        // Box 3's 401 documents, each fetching its thumbnail.
        bool started = false;
        TestBrowser::Run(*dialog, [&](TestBrowser& b) {
          HTREEITEM many = b.tree().GetRootItem();
          for (HTREEITEM item = b.tree().GetChildItem(many); item != nullptr;
               item = b.tree().GetNextSiblingItem(item)) {
            if (b.tree().GetItemData(item) == BoxItemData(3)) b.tree().SelectItem(item);
          }
          TheBackEnd().selection().box = 3;
          CSHLIBException fetch_error;
          started = b.LoadCollection(3, 0, &fetch_error) && b.LoadBoxContents(false) == 1;
        });
        ASSERT_TRUE(started);
        int rows = 0;
        bool loading = true;
        auto read = [&] {
          TestBrowser::Run(*dialog, [&](TestBrowser& b) {
            rows = b.content_list().GetItemCount();
            loading = b.loading();
          });
        };
        ASSERT_TRUE(Eventually([&] {
          read();
          return rows >= 3 || !loading;
        }));
        ASSERT_TRUE(loading) << "the load ended before Escape";
        ASSERT_TRUE(mfd::test::PressKeys({"Escape"}));
        ASSERT_TRUE(Eventually([&] {
          read();
          return !loading;
        }));
        EXPECT_LT(rows, 401);
        EXPECT_TRUE(automation::GetWindowText(*dialog).ok());
        ASSERT_OK(automation::Click(*dialog, kIdCloseButton));
      },
      std::chrono::seconds(120));
  EXPECT_EQ(result, 0);
}

}  // namespace browser_screen_test
