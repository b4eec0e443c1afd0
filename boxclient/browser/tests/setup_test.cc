// The browser's own set-up: the current device from the device list, the
// discovery (the real management server) when there is none, the remembered
// settings written on a first run and read back as the view, the first
// connection to the simulated device and its failure, the texts of each
// mode, and the shrink command's remembered setting.

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "boxclient/browser/browser_state.h"
#include "boxclient/browser/tests/browser_fixture.h"
#include "boxclient/devices/device_list.h"
#include "boxclient/resources/boxlib_resources.h"
#include "boxclient/resources/browser_ids.h"
#include "platform/registry/registry.h"
#include "platform/ui/automation.h"
#include "platform/ui/message_box.h"
#include "tests/peers/boxdevice/box_device_peer.h"
#include "tests/support/assert_ok.h"
#include "tests/support/mgmthost_client.h"
#include "tests/support/test_env.h"
#include "tests/support/ui_test_support.h"

namespace setup_test {

using namespace browser_fixture;  // NOLINT: the browser tests' helpers
using mfd::registry::Key;
namespace automation = mfd::ui::automation;
namespace server = mfd::mgmthost::test;
using namespace mfd::boxlib;  // NOLINT: the browser's ids

constexpr char kName[] = "Office";

// The device list as the last discovery left it, choosing `address`.
void ListDevice(const char* address) {
  Key key = Key::Create(HKEY_CURRENT_USER, kDeviceListKey);
  key.SetString("Name0", kName);
  key.SetString("Address0", address);
  key.SetString(Text(364), address);
  key.SetString(Text(365), kName);
}

// Remembered settings as the browser wrote them at an earlier start.
void Remember(const std::string& view, DWORD shrink) {
  Key key = Key::Create(HKEY_CURRENT_USER, kRememberedSettingsKey);
  key.SetString("Selected Device Name", kName);
  key.SetString("Last Selected View", view);
  key.SetString("Last Selected Device IP Address", kAddress);
  key.SetDword("Shrink To Half", shrink);
  key.SetDword("Thumbnail Size", 2);
}

class BrowserSetUpTest : public testing::Test {
 protected:
  // One browser state per process: each test's set-up starts from the
  // library's first state, and leaves it so.
  void SetUp() override { ForgetDevice(); }
  void TearDown() override { ForgetDevice(); }
  static void ForgetDevice() {
    TheBrowserState().device = DeviceListTexts{};
    FreeDeviceList(&TheDeviceList());
  }

  // Runs the browser of `mode` with its whole set-up: `before` answers what
  // the set-up shows, `driver` acts on the browser once it is shown (none
  // when the set-up is to fail). Answers the modal result.
  INT_PTR Run(int mode, const std::function<void()>& before,
              const std::function<void(HWND)>& driver) {
    TestBrowser browser(mode);
    browser.full_set_up = true;
    return mfd::ui::test::RunUi<INT_PTR>([&] { return browser.DoModal(); }, [&] {
      if (before) before();
      if (!driver) return;
      auto window = automation::WaitForDialog(kBrowserTemplate);
      ASSERT_OK(window);
      driver(*window);
      ASSERT_OK(automation::Click(*window, kIdCloseButton));
    }, std::chrono::seconds(30));
  }

  // The one message box the set-up shows, answered with OK.
  static std::function<void()> AnswerBox(std::optional<automation::MessageBoxInfo>* box) {
    return [box] {
      auto answered = automation::AnswerMessageBox(IDOK, std::chrono::seconds(20));
      ASSERT_OK(answered);
      *box = *answered;
    };
  }

  OfficePeer peer_;
};

// A device list but no remembered settings: the browser connects to the
// device the discovery chose, lists its boxes and writes all six values.
TEST_F(BrowserSetUpTest, AFirstRunConnectsToTheChosenDeviceAndRemembersIt) {
  ASSERT_TRUE(UsePort(peer_));
  ListDevice(kAddress);
  const INT_PTR result = Run(0, {}, [](HWND window) {
    TestBrowser::Run(window, [](TestBrowser& browser) {
      EXPECT_EQ(browser.status_bitmap_id(), kStatusConnectedBitmap);
      EXPECT_GT(browser.box_tree().box_count(), 0);
      EXPECT_EQ(browser.content_list().GetItemCount(), browser.box_tree().box_count());
      EXPECT_EQ(browser.tree().GetItemText(browser.tree().GetRootItem()), kName);
      EXPECT_EQ(browser.status_bar().GetText(1), kAddress);
      // No view was remembered yet: the list.
      EXPECT_EQ(browser.list_controller().view_style(), kViewList);
    });
  });
  EXPECT_EQ(result, 0);
  EXPECT_EQ(Remembered("Selected Device Name").text, kName);
  EXPECT_EQ(Remembered("Last Selected View").kind, RegValueEntry::kText);
  EXPECT_EQ(Remembered("Last Selected View").text, "");
  EXPECT_EQ(Remembered("Last Selected Device IP Address").text, kAddress);
  for (const char* number : {"Shrink To Half", "Thumbnail Size"}) {
    EXPECT_EQ(Remembered(number).kind, RegValueEntry::kDword) << number;
    EXPECT_EQ(Remembered(number).dword, 1u) << number;
  }
  EXPECT_EQ(Remembered("Sorting style").kind, RegValueEntry::kDword);
  EXPECT_EQ(Remembered("Sorting style").dword, 0u);
}

// The remembered view text picks the style and its menu check; a text of
// neither thumbnails nor details gives the list.
TEST_F(BrowserSetUpTest, TheRememberedViewTextPicksTheStyle) {
  ASSERT_TRUE(UsePort(peer_));
  ListDevice(kAddress);
  const struct {
    std::string view;
    int style;
    DWORD list_style;
    UINT checked;
  } rows[] = {
      {Text(187), kViewThumbnails, LVS_ICON, kCmdThumbnailSize2},  // the remembered size
      {Text(256), kViewDetails, LVS_REPORT, kCmdDetailsView},
      {Text(188), kViewList, LVS_LIST, kCmdListView},
      {"Mosaic", kViewList, LVS_LIST, kCmdListView},
      {"", kViewList, LVS_LIST, kCmdListView},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.view);
    Remember(row.view, 1);
    Run(0, {}, [&](HWND window) {
      EXPECT_TRUE(automation::GetMenuItem(window, row.checked).value().checked);
      TestBrowser::Run(window, [&](TestBrowser& browser) {
        EXPECT_EQ(browser.list_controller().view_style(), row.style);
        EXPECT_EQ(browser.content_list().GetStyle() & LVS_TYPEMASK, row.list_style);
        EXPECT_EQ(browser.list_controller().thumbnail_size(), 2);
      });
    });
    EXPECT_EQ(Remembered("Last Selected View").text, row.view) << "the set-up leaves it";
  }
}

// A device that does not answer: the error is shown, the browser stays
// open with the error icon and no boxes, and closing it answers 0.
TEST_F(BrowserSetUpTest, AFailedFirstConnectionLeavesAnEmptyBrowser) {
  const mfd::test::ClosedTcpPort closed;
  setenv("BOX_SERVICE_PORT", std::to_string(closed.port()).c_str(), 1);
  ListDevice(kAddress);
  std::optional<automation::MessageBoxInfo> box;
  const INT_PTR result = Run(0, AnswerBox(&box), [](HWND window) {
    EXPECT_FALSE(automation::GetMenuItem(window, kCmdTransfer).value().enabled);
    EXPECT_TRUE(automation::GetMenuItem(window, kCmdRefresh).value().enabled);
    TestBrowser::Run(window, [](TestBrowser& browser) {
      EXPECT_EQ(browser.status_bitmap_id(), kStatusErrorBitmap);
      EXPECT_EQ(browser.box_tree().box_count(), 0);
      EXPECT_EQ(browser.content_list().GetItemCount(), 0);
      EXPECT_EQ(browser.tree().GetCount(), 0u);
    });
  });
  EXPECT_EQ(result, 0);
  ASSERT_TRUE(box.has_value());
  EXPECT_EQ(box->caption, Text(355));
  EXPECT_EQ(box->text.rfind(Text(75) + "\n", 0), 0u) << box->text;
  EXPECT_EQ(box->type & (MB_ICONERROR | MB_SETFOREGROUND), MB_ICONERROR | MB_SETFOREGROUND);
}

// No device list and a discovery that finds none (the server's dialog
// confirmed without rows, or no server at all): text 222, and the browser
// ends with IDCANCEL without writing anything.
TEST_F(BrowserSetUpTest, NoDeviceFoundEndsWithCancel) {
  for (bool server_registered : {false, true}) {
    SCOPED_TRACE(server_registered);
    if (server_registered) server::RegisterServers();
    std::vector<std::string> boxes;
    const INT_PTR result = Run(0, [&] {
      if (server_registered) {
        EXPECT_TRUE(server::Answer(Text(359).c_str(), IDOK));
      } else {
        auto no_server = automation::AnswerMessageBox(IDOK, std::chrono::seconds(20));
        ASSERT_OK(no_server);
        boxes.push_back(no_server->text);
      }
      auto no_device = automation::AnswerMessageBox(IDOK, std::chrono::seconds(20));
      ASSERT_OK(no_device);
      EXPECT_EQ(no_device->caption, Text(355));
      boxes.push_back(no_device->text);
    }, {});
    EXPECT_EQ(result, IDCANCEL);
    const std::vector<std::string> expected =
        server_registered ? std::vector<std::string>{Text(222)}
                          : std::vector<std::string>{Text(149), Text(222)};
    EXPECT_EQ(boxes, expected);
    EXPECT_TRUE(Remembered("Selected Device Name").text.empty());
  }
}

// Each mode's title and transfer text; TWAIN mode's File menu has no
// automatic download and keeps its close item.
TEST_F(BrowserSetUpTest, EachModeSetsItsTitleAndFileMenu) {
  ASSERT_TRUE(UsePort(peer_));
  ListDevice(kAddress);
  Remember(Text(187), 1);
  const struct {
    int mode;
    UINT title;
    UINT transfer;
    bool download;
  } rows[] = {{0, 6, 18, true}, {1, 35, 37, false}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.mode);
    const INT_PTR result = Run(row.mode, {}, [&](HWND window) {
      EXPECT_EQ(automation::GetWindowText(window).value(), Text(row.title));
      EXPECT_EQ(automation::GetText(window, kIdTransferButton).value(), Text(row.transfer));
      EXPECT_EQ(automation::GetMenuItem(window, kCmdAutoDownloadStart).value().exists,
                row.download);
      EXPECT_EQ(automation::GetMenuItem(window, kCmdClose).value().text, Text(100));
      EXPECT_EQ(automation::GetMenuItem(window, kCmdShrinkToHalf).value().text, Text(104));
      EXPECT_EQ(automation::GetMenuItem(window, kCmdDeviceDiscovery).value().text, Text(32));
      EXPECT_EQ(automation::GetMenuItem(window, kCmdAbout).value().text, Text(109));
      TestBrowser::Run(window, [&](TestBrowser& browser) {
        CMenu* file = browser.GetMenu()->GetSubMenu(0);
        EXPECT_EQ(file->GetMenuItemID(file->GetMenuItemCount() - 1), kCmdClose);
        EXPECT_EQ(browser.GetMenu()->GetMenuString(0, MF_BYPOSITION), Text(97));
        EXPECT_EQ(browser.GetMenu()->GetMenuString(4, MF_BYPOSITION), Text(99));
        EXPECT_NE(browser.GetIcon(TRUE), nullptr);
      });
    });
    EXPECT_EQ(result, 0);
  }
}

// The shrink command flips its check, remembers the setting, shows it in
// the settings list and hands it to the page fetch.
TEST_F(BrowserSetUpTest, ShrinkToHalfIsToggledAndRemembered) {
  ASSERT_TRUE(UsePort(peer_));
  ListDevice(kAddress);
  Remember(Text(187), 1);
  Run(0, {}, [](HWND window) {
    EXPECT_TRUE(automation::GetMenuItem(window, kCmdShrinkToHalf).value().checked);
    for (DWORD expected : {0u, 1u}) {
      SCOPED_TRACE(expected);
      ASSERT_OK(automation::ClickMenuItem(window, kCmdShrinkToHalf));
      EXPECT_EQ(automation::GetMenuItem(window, kCmdShrinkToHalf).value().checked, expected == 1);
      EXPECT_EQ(Remembered("Shrink To Half").dword, expected);
      EXPECT_EQ(automation::GetRow(window, kIdSettingsList, 0).value().at(1),
                Text(408) + Text(expected == 1 ? 142 : 143));
      EXPECT_EQ(TheBackEnd().ShouldShrink(0), expected == 1);
    }
  });
}

// The first connection puts the device's boxes under the open device root,
// each with its button, and in the list in the order the user last
// sorted it (by name, downwards).
TEST_F(BrowserSetUpTest, TheFirstConnectionFillsTheTreeAndTheSortedList) {
  // Its name's first letter is beyond ASCII: downwards it comes first.
  static constexpr char kTransfers[] = "004 \xC3\x9C" "berweisungen";
  ASSERT_TRUE(UsePort(peer_));
  ListDevice(kAddress);
  Remember(Text(256), 0);
  TheBrowserState().sort_column = 11;
  TheBrowserState().sort_ascending = false;
  Run(0, {}, [](HWND window) {
    TestBrowser::Run(window, [](TestBrowser& browser) {
      CTreeCtrl& tree = browser.tree();
      HTREEITEM root = tree.GetRootItem();
      ASSERT_NE(root, nullptr);
      EXPECT_EQ(tree.GetItemText(root), kName);
      EXPECT_EQ(tree.GetSelectedItem(), root);
      EXPECT_NE(tree.GetItemState(root, TVIS_EXPANDED) & TVIS_EXPANDED, 0u);
      std::vector<std::string> boxes;
      for (HTREEITEM box = tree.GetChildItem(root); box != nullptr; box = tree.GetNextSiblingItem(box)) {
        boxes.push_back(tree.GetItemText(box));
        EXPECT_TRUE(tree.ItemHasChildren(box)) << boxes.back();
      }
      EXPECT_EQ(boxes, (std::vector<std::string>{"001 Open box", "002 Protected box", "Shared", "003 Many",
                                                 kTransfers}));
      std::vector<std::string> rows;
      for (int row = 0; row < browser.content_list().GetItemCount(); ++row) {
        rows.push_back(browser.content_list().GetItemText(row, 0));
      }
      EXPECT_EQ(rows, (std::vector<std::string>{kTransfers, "Shared", "002 Protected box", "001 Open box",
                                                "003 Many"}));
      EXPECT_EQ(TheBrowserState().browser_level, kLevelBoxes);
      EXPECT_EQ(browser.status_bitmap_id(), kStatusConnectedBitmap);
    });
  });
  TheBrowserState().sort_column = -1;
  TheBrowserState().sort_ascending = true;
}

// Connected, but the device refuses its box list: the box list's own
// error alone (no connection error after it), the browser open without
// boxes and offline menus, and closing answers 0.
TEST_F(BrowserSetUpTest, ARefusedBoxListIsReportedOnce) {
  ASSERT_TRUE(UsePort(peer_));
  ASSERT_TRUE(peer_.Control(kAddress, "fault", R"({"operation": "boxes", "code": 5, "count": 1})"));
  ListDevice(kAddress);
  Remember(Text(187), 0);
  std::optional<automation::MessageBoxInfo> box;
  const INT_PTR result = Run(0, AnswerBox(&box), [](HWND window) {
    EXPECT_FALSE(automation::AnswerMessageBox(IDOK, std::chrono::milliseconds(500)).ok())
        << "a second message";
    EXPECT_FALSE(automation::GetMenuItem(window, kCmdTransfer).value().enabled);
    EXPECT_TRUE(automation::GetMenuItem(window, kCmdRefresh).value().enabled);
    TestBrowser::Run(window, [](TestBrowser& browser) {
      EXPECT_EQ(browser.tree().GetCount(), 1u) << "the device root alone";
      EXPECT_EQ(browser.content_list().GetItemCount(), 0);
    });
  });
  EXPECT_EQ(result, 0);
  ASSERT_TRUE(box.has_value());
  EXPECT_EQ(box->caption, Text(355));
  EXPECT_EQ(box->text.rfind(Text(51) + "\n", 0), 0u) << box->text;
}

}  // namespace setup_test
