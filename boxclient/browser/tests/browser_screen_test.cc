// The browser on the screen, as a person sees and uses it (the rendering
// backend on a virtual display, the mouse by xdotool): the device's boxes
// listed with their numbers and the settings that are on in red, the list
// widening with the window a person widens; the close button ends the
// browser with 0 for its caller; the keyboard on the list
// (the menu key as a right press, Return opening a box, Escape stopping a
// load); a page row's context menu used with the mouse and the keys; the
// save-as dialog's name and compression row given by the keys; a box
// clicked in the tree, a protected one with its password typed, and a row
// double-clicked; the device-list dialog answered with a clicked row and
// Return, and with Escape.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "boxclient/backend_data.h"
#include "boxclient/lang_text.h"
#include "boxclient/browser/browser_state.h"
#include "boxclient/browser/item_data.h"
#include "boxclient/browser/property_pages.h"
#include "boxclient/browser/property_resources.h"
#include "boxclient/browser/property_sheet.h"
#include "boxclient/browser/save_file_dialog.h"
#include "boxclient/browser/tests/browser_fixture.h"
#include "boxclient/browser/tests/pages_view.h"
#include "boxclient/browser/tests/sheet_browser.h"
#include "boxclient/devices/device_dialog_resources.h"
#include "boxclient/devices/device_list.h"
#include "boxclient/resources/boxlib_resources.h"
#include "boxclient/resources/browser_ids.h"
#include "platform/registry/registry.h"
#include "platform/ui/help.h"
#include "platform/ui/wx/tests/wx_test_support.h"
#include "platform/win32/module.h"
#include "tests/peers/boxdevice/box_device_peer.h"
#include "tests/peers/xvfb/window_facts.h"
#include "tests/support/assert_ok.h"
#include "tests/support/message_boxes.h"
#include "tests/support/recording_opener.h"
#include "tests/support/test_env.h"
#include "tests/support/ui_test_support.h"

namespace browser_screen_test {

using namespace mfd::ui::wx::test_support;  // NOLINT: the backend tests' helpers
using namespace mfd::boxlib;                 // NOLINT: the browser's ids
using namespace browser_fixture;            // NOLINT: the browser tests' helpers
namespace automation = mfd::ui::automation;
using mfd::ui::wx::WidgetView;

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
    RegisterResourceTables(PropertyDialogTable(), {}, PropertyBitmapTable());
    RegisterResourceTables(DeviceDialogTable(), {}, DeviceBitmapTable());
  }
  void SetUp() override { UseVirtualDisplay(); }
  // The navigation state a browser leaves, set back for the next test.
  void TearDown() override {
    SHLIBBrowserState& state = TheBrowserState();
    state.browser_level = kLevelBoxes;
    state.current_box_index = -1;
    state.list_selection_active = false;
  }

  // Runs `browser` with `driver` once its window is on the screen and
  // active; answers its modal result.
  static INT_PTR RunOnScreen(TestBrowser& browser, const std::function<void(HWND)>& driver,
                             std::chrono::seconds limit = std::chrono::seconds(60)) {
    return mfd::ui::test::RunUi<INT_PTR>(
        [&] { return browser.DoModal(); },
        [&] {
          auto dialog = automation::WaitForDialog(kBrowserTemplate, mfd::test::kOnScreenWait);
          ASSERT_OK(dialog);
          ASSERT_TRUE(mfd::test::WaitUntilActive(Shown(*dialog).text)) << "the browser is not active";
          driver(*dialog);
        },
        limit);
  }

  // The device list as a discovery leaves it: the devices as (name,
  // address), the first one selected.
  static void ListDevices(const std::vector<std::pair<std::string, std::string>>& devices) {
    const mfd::registry::Key list = mfd::registry::Key::Create(HKEY_CURRENT_USER, kDeviceListKey);
    for (std::size_t i = 0; i < devices.size(); ++i) {
      list.SetString("Name" + std::to_string(i), devices[i].first);
      list.SetString("Address" + std::to_string(i), devices[i].second);
    }
    list.SetString("Last Selected IP", devices.front().second);
    list.SetString("Last Selected Name", devices.front().first);
  }

  // On the browser's thread: the device root with the device's boxes, in
  // the tree and the list, as a connection leaves them; answers the tree
  // and the list.
  static std::pair<HWND, HWND> ShowDevice(HWND dialog) {
    std::pair<HWND, HWND> views{};
    TestBrowser::Run(dialog, [&](TestBrowser& b) {
      HTREEITEM root = b.CreateTreeImageList();
      ASSERT_NE(root, nullptr);
      CSHLIBException error;
      ASSERT_TRUE(b.ShowDeviceBoxes(root, error)) << error.GetCode();
      views = {b.tree().m_hWnd, b.content_list().m_hWnd};
    });
    return views;
  }

  // A person clicks the tree's node `text` once the tree shows it.
  static testing::AssertionResult ClickNode(HWND tree, const std::string& text) {
    auto nodes = mfd::ui::wx::WaitForWidget(
        tree, [&](const WidgetView& v) { return v.shown && std::count(v.items.begin(), v.items.end(), text) == 1; },
        mfd::test::kOnScreenWait);
    if (!nodes) return testing::AssertionFailure() << "no node " << text;
    const auto at = std::find(nodes->items.begin(), nodes->items.end(), text) - nodes->items.begin();
    const POINT node = ScreenPointOfNode(tree, static_cast<int>(at));
    if (node.x < 0) return testing::AssertionFailure() << text << " is not on the screen";
    if (!mfd::test::ClickAt(node.x, node.y)) return testing::AssertionFailure() << "no click";
    return testing::AssertionSuccess();
  }
};

TEST_F(BrowserScreenTest, BoxesAndRedSettingsShow) {
  OfficePeer peer;
  ASSERT_TRUE(Connect(peer));
  TheBrowserState().device.shrink_to_half = 1;
  TheBrowserState().auto_download_active = false;
  TestBrowser browser(0);
  const INT_PTR result = RunOnScreen(browser, [&](HWND dialog) {
    ASSERT_TRUE(RunStep(dialog, [](TestBrowser& b) { return ShowBoxes(b); }));
    const auto controls = Controls(dialog, {kIdContentList, kIdSettingsList, kIdCloseButton});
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
    // A person drags the border 60 pixels out: the list's width follows.
    const unsigned long x_window = mfd::test::FindXWindow(Shown(dialog).text);
    const auto place = mfd::test::PlaceOnScreen(x_window);
    ASSERT_TRUE(place);
    const int list_width = list->width;
    ASSERT_EQ(mfd::test::RunTool({"xdotool", "windowsize", std::to_string(x_window), std::to_string(place->width + 60),
                                  std::to_string(place->height)})
                  .exit_code,
              0);
    EXPECT_TRUE(mfd::ui::wx::WaitForWidget(
        controls.at(kIdContentList).first, [&](const WidgetView& v) { return v.width == list_width + 60; },
        mfd::test::kOnScreenWait))
        << "the list kept its width of " << list_width;
    // The window may still be settling its new size when the first click
    // comes, so a missed click is made again, as a person would.
    for (int attempt = 0; attempt < 3; ++attempt) {
      ClickAt(Shown(controls.at(kIdCloseButton).first));
      if (automation::WaitForWindowGone(dialog, std::chrono::seconds(8)).ok()) break;
    }
  });
  EXPECT_EQ(result, 0);
}

// The browser that sets itself up from the device list (a first run) shows
// the device's boxes and, from the start, both rows of its settings list,
// without the toolkit complaining of the sizes it was given; a person
// clicks its close button and the caller reads back 0.
TEST_F(BrowserScreenTest, SetUpBrowserClosedByTheMouseAnswersZero) {
  OfficePeer peer;
  ASSERT_TRUE(UsePort(peer));
  ListDevices({{"Office", kAddress}});
  TestBrowser browser(0);
  browser.full_set_up = true;
  testing::internal::CaptureStderr();
  const INT_PTR result = RunOnScreen(browser, [&](HWND dialog) {
    const auto controls = Controls(dialog, {kIdContentList, kIdSettingsList, kIdCloseButton});
    auto boxes = mfd::ui::wx::WaitForWidget(
        controls.at(kIdContentList).first,
        [](const WidgetView& v) { return v.shown && v.items.size() >= 4; },
        mfd::test::kOnScreenWait);
    ASSERT_TRUE(boxes);
    EXPECT_EQ(boxes->items.front(), "001 Open box");
    auto settings = mfd::ui::wx::WaitForWidget(
        controls.at(kIdSettingsList).first,
        [](const WidgetView& v) { return v.shown && v.items.size() == 2 && v.row_height > 0; },
        mfd::test::kOnScreenWait);
    ASSERT_TRUE(settings);
    // Automatic Download, off in black, below Shrink To Half.
    EXPECT_TRUE(RowsBelowTheFirstShow(*settings)) << "the settings list's second row is hidden";
    ClickAt(Shown(controls.at(kIdCloseButton).first));
  });
  const std::string errors = testing::internal::GetCapturedStderr();
  EXPECT_EQ(result, 0);
  EXPECT_EQ(errors.find("Gtk-CRITICAL"), std::string::npos) << errors;
  TheBrowserState().device = DeviceListTexts{};
}

// Where the screen shows `icon` whole, pixel for pixel, inside the area;
// false when nowhere.
bool ScreenShowsIcon(const WidgetView& area, const BitmapResource& icon) {
  const std::vector<std::uint32_t> screen = ScreenPixels(area.x, area.y, area.width, area.height);
  if (screen.size() != static_cast<std::size_t>(area.width) * area.height) return false;
  for (int top = 0; top + icon.height <= area.height; ++top) {
    for (int left = 0; left + icon.width <= area.width; ++left) {
      bool same = true;
      for (int y = 0; same && y < icon.height; ++y) {
        for (int x = 0; same && x < icon.width; ++x) {
          same = screen[static_cast<std::size_t>(top + y) * area.width + left + x] ==
                 (icon.pixels[static_cast<std::size_t>(y) * icon.width + x] & 0xFFFFFF);
        }
      }
      if (same) return true;
    }
  }
  return false;
}

// Once connected, the status bar shows the connected icon; after a failure
// the failed one.
TEST_F(BrowserScreenTest, StatusIconShows) {
  OfficePeer peer;
  ASSERT_TRUE(UsePort(peer));
  ListDevices({{"Office", kAddress}});
  TestBrowser browser(0);
  browser.full_set_up = true;
  const INT_PTR result = RunOnScreen(browser, [&](HWND dialog) {
    HWND bar = nullptr;
    UINT shown = 0;
    TestBrowser::Run(dialog, [&](TestBrowser& b) {
      bar = b.status_bar().m_hWnd;
      shown = b.status_bitmap_id();

    });
    ASSERT_EQ(shown, kStatusConnectedBitmap);
    for (UINT id : {kStatusConnectedBitmap, kStatusErrorBitmap}) {
      SCOPED_TRACE(id);
      if (id == kStatusErrorBitmap) TestBrowser::Run(dialog, [&](TestBrowser& b) { b.SetStatusMessage(id); });
      const BitmapResource* icon = FindBitmapResource(id);
      ASSERT_NE(icon, nullptr);
      EXPECT_TRUE(Eventually([&] { return ScreenShowsIcon(Shown(bar), *icon); }));
    }
    ASSERT_OK(automation::Click(dialog, kIdCloseButton));
  });
  EXPECT_EQ(result, 0);
  TheBrowserState().device = DeviceListTexts{};
}

// A person clicks the name column's header twice: the boxes sort by name
// ascending with the up arrow, then descending with the down arrow.
TEST_F(BrowserScreenTest, HeaderClickedTwiceSortsBothWays) {
  OfficePeer peer;
  ASSERT_TRUE(Connect(peer));
  TheBrowserState().sort_column = -1;
  TheBrowserState().sort_ascending = true;
  TestBrowser browser(0);
  RunOnScreen(browser, [&](HWND dialog) {
    // The details style, where the columns have their headers.
    ASSERT_TRUE(RunStep(dialog, [](TestBrowser& b) { return ShowBoxes(b, ListStyle::kDetails); }));
    HWND list = Controls(dialog, {kIdContentList}).at(kIdContentList).first;
    auto shown = mfd::ui::wx::WaitForWidget(
        list, [](const WidgetView& v) { return v.shown && v.items.size() >= 4 && v.first_row_y > 0; },
        mfd::test::kOnScreenWait);
    ASSERT_TRUE(shown);
    ASSERT_FALSE(shown->column_widths.empty());
    const int header_x = shown->column_widths[0] / 2;
    const int header_y = shown->first_row_y / 2;
    // The toolkit holds the header's arrows after the rows' images: the
    // descending arrow is the one after the ascending.
    // A loaded machine may miss the first click on a window just shown: a
    // person would click again.
    std::optional<WidgetView> ascending;
    for (int attempt = 0; attempt < 3 && !ascending; ++attempt) {
      ClickAt(*shown, header_x, header_y);
      ascending = mfd::ui::wx::WaitForWidget(
          list,
          [](const WidgetView& v) {
            return !v.column_images.empty() && v.column_images[0] >= 0 && !v.items.empty() &&
                   v.items.front() == "003 Many";
          },
          std::chrono::seconds(8));
    }
    ASSERT_TRUE(ascending) << "no ascending arrow on the name column";
    EXPECT_EQ(TheBrowserState().sort_column, 11);
    const int up = ascending->column_images[0];
    const std::vector<std::string> reversed(ascending->items.rbegin(), ascending->items.rend());
    // A second press at the same spot reads as a double click: a person's
    // second click lands a little aside.
    ClickAt(*shown, header_x + 12, header_y);
    auto descending = mfd::ui::wx::WaitForWidget(
        list,
        [&](const WidgetView& v) {
          return !v.column_images.empty() && v.column_images[0] == up + 1 &&
                 v.items == reversed;
        },
        mfd::test::kOnScreenWait);
    ASSERT_TRUE(descending) << "no descending order and arrow";
    EXPECT_FALSE(TheBrowserState().sort_ascending);
    ASSERT_OK(automation::Click(dialog, kIdCloseButton));
  });
  TheBrowserState().sort_column = -1;
  TheBrowserState().sort_ascending = true;
}

// A folder's property sheet on the screen: F1 typed in it opens the
// sheet's help alone, and Return takes OK.
TEST_F(BrowserScreenTest, SheetTakesF1AndReturn) {
  constexpr char kCaption[] = "Folder properties on screen";
  OfficePeer peer;
  ASSERT_TRUE(Connect(peer));
  const mfd::win32::Library language(kLangLibraryName);
  const std::string help_name = LoadLangText(348, language.get());
  const mfd::test::ProgramDirFileLock help_file_lock(help_name);
  const std::filesystem::path help_file =
      std::filesystem::path(mfd::win32::ModulePathOf(&TheBrowserState())).parent_path() /
      help_name;
  std::ofstream(help_file) << "help";
  mfd::test::RecordingOpener opener;
  ClearRecordedHelpCalls();
  SheetBrowser browser;
  RunOnScreen(browser, [&](HWND dialog) {
    TestBrowser::Run(dialog, [](TestBrowser& b) {
      CSHLIBException load_error;
      ASSERT_EQ(b.box_tree().LoadBoxList(&load_error), 1);
      TheBrowserState().current_box_index = 0;
      TheBackEnd().selection().box = b.box_record(0)->number;
      TheBackEnd().selection().folder = 10;
    });
    browser.OpenSheet(dialog, [&](SheetBrowser& b) {
      CSHLIBPropertySheet sheet(kCaption, 0, &b);
      CSHLIBFolderProperty page(&b);
      sheet.AddPage(&page);
      return sheet.DoModal();
    });
    auto sheet = automation::WaitForTitle(kCaption, mfd::test::kOnScreenWait);
    ASSERT_OK(sheet);
    Shown(*sheet);
    ASSERT_TRUE(mfd::test::WaitUntilActive(kCaption));
    ASSERT_EQ(mfd::test::RunTool({"xdotool", "key", "F1"}).exit_code, 0);
    EXPECT_TRUE(Eventually([] { return RecordedHelpCalls().size() == 1; }));
    // Read on the browser's thread, whose sheet sets it.
    EXPECT_TRUE(Eventually([&] {
      bool shown = false;
      TestBrowser::Run(dialog, [&](TestBrowser&) { shown = TheBrowserState().sheet_help_shown; });
      return shown;
    }));
    ASSERT_EQ(mfd::test::RunTool({"xdotool", "key", "Return"}).exit_code, 0);
    EXPECT_EQ(browser.SheetResult(), IDOK);
    ASSERT_OK(automation::Click(dialog, kIdCloseButton));
  });
  const std::vector<HelpCall> calls = RecordedHelpCalls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].file, help_file.string());
  EXPECT_EQ(calls[0].data, kPropertyHelpContext);
  TheBrowserState().sheet_help_shown = false;
  std::error_code ignored;
  std::filesystem::remove(help_file, ignored);
}

// With the box list focused: the menu key reaches the list as a right
// press; Return on an open box's row selects its item in the tree; Escape
// while a box of 401 documents loads stops the load and leaves the browser
// open.
// F1 on the browser with no help file installed: one message box names
// the missing file; once it is answered, no other follows.
TEST_F(BrowserScreenTest, F1WithoutTheHelpFileSaysSoOnce) {
  OfficePeer peer;
  ASSERT_TRUE(Connect(peer));
  const mfd::win32::Library language(kLangLibraryName);
  const std::string help_name = LoadLangText(348, language.get());
  const mfd::test::ProgramDirFileLock help_file_lock(help_name);
  const std::filesystem::path help_file =
      std::filesystem::path(mfd::win32::ModulePathOf(&TheBrowserState())).parent_path() /
      help_name;
  std::error_code ignored;
  std::filesystem::remove(help_file, ignored);
  ClearRecordedHelpCalls();
  TestBrowser browser(0);
  RunOnScreen(browser, [&](HWND dialog) {
    TestBrowser::Run(dialog, [&](TestBrowser& b) { b.tree().SetFocus(); });
    ASSERT_TRUE(mfd::test::PressKeys({"F1"}));
    auto box = automation::WaitForMessageBox(mfd::test::kOnScreenWait);
    ASSERT_OK(box);
    EXPECT_TRUE(mfd::test::BoxOwnedBy(box->hwnd, dialog));
    EXPECT_NE(box->text.find(help_file.string()), std::string::npos) << box->text;
    ASSERT_TRUE(mfd::test::WaitUntilActive(box->caption));
    ASSERT_TRUE(mfd::test::PressKeys({"Return"}));
    ASSERT_OK(automation::WaitForWindowGone(box->hwnd, mfd::test::kOnScreenWait));
    TestBrowser::Run(dialog, [](TestBrowser&) {});
    EXPECT_FALSE(automation::FindWindow({std::nullopt, std::nullopt, automation::Kind::kMessageBox,
                                         true})
                     .ok())
        << "a second box";
    ASSERT_OK(automation::Click(dialog, kIdCloseButton));
  });
  EXPECT_EQ(RecordedHelpCalls().size(), 1u);
}

// Return at the transfer question, as a person presses it: the question
// opens on No, so the pages are transferred and kept.
TEST_F(BrowserScreenTest, ReturnAtTheTransferQuestionKeepsThePages) {
  OfficePeer peer;
  ASSERT_TRUE(Connect(peer));
  PagesView view;
  TestBrowser browser(0);
  TheBrowserState().transfer_answer = 0;
  RunOnScreen(browser, [&](HWND dialog) {
    ASSERT_TRUE(RunStep(dialog, [&](TestBrowser& b) { return ShowPages(b, &view, 3); }));
    ASSERT_OK(automation::Click(dialog, kIdTransferButton));
    auto question = automation::WaitForMessageBox(mfd::test::kOnScreenWait);
    ASSERT_OK(question);
    ASSERT_TRUE(mfd::test::WaitUntilActive(Shown(question->hwnd).text));
    ExpectFocusOn(question->hwnd, IDNO);
    ASSERT_TRUE(mfd::test::PressKeys({"Return"}));
    ASSERT_OK(automation::WaitForWindowGone(question->hwnd, mfd::test::kOnScreenWait));
    EXPECT_TRUE(Eventually([] { return TheBrowserState().transfer_answer == IDNO; }))
        << "answered " << TheBrowserState().transfer_answer;
    // The save goes on to ask for its file name (or tells why it cannot):
    // not wanted here.
    const automation::WindowQuery save_as{std::nullopt, std::nullopt,
                                          automation::Kind::kFileDialog, true};
    ASSERT_TRUE(mfd::test::WaitUntil(
        [&] { return automation::FindWindow(save_as).ok() || mfd::test::BoxShown(); },
        std::chrono::seconds(60)));
    if (auto window = automation::FindWindow(save_as); window.ok()) {
      // The person cancels the toolkit's chooser.
      const auto title = automation::GetWindowText(*window);
      ASSERT_OK(title);
      ASSERT_TRUE(mfd::test::WaitUntilActive(*title, std::chrono::seconds(30)));
      ASSERT_TRUE(mfd::test::PressKeys({"Escape"}));
      ASSERT_OK(automation::WaitForWindowGone(*window, std::chrono::seconds(40)));
    } else {
      ADD_FAILURE() << mfd::test::AnswerBox(IDOK);
    }
    // The browser takes input again once the save has ended.
    ASSERT_TRUE(Eventually([&] {
      auto enabled = automation::IsEnabled(dialog, kIdCloseButton);
      return enabled.ok() && *enabled;
    }));
    ASSERT_OK(automation::Click(dialog, kIdCloseButton));
  });
  TheBrowserState().transfer_answer = 0;
}

TEST_F(BrowserScreenTest, KeysOnTheList) {
  OfficePeer peer;
  ASSERT_TRUE(Connect(peer));
  TheBrowserState().browser_level = kLevelBoxes;
  PressNotingBrowser browser;
  HWND list = nullptr;
  const INT_PTR result = RunOnScreen(browser, [&](HWND dialog) {
    ASSERT_TRUE(RunStep(dialog, [&](TestBrowser& b) {
      if (testing::AssertionResult shown = ShowBoxes(b, ListStyle::kDetails); !shown) return shown;
      list = b.content_list().m_hWnd;
      return testing::AssertionSuccess();
    }));
    // A click on the first box's row gives the list the focus; the
    // row's place is read once the list shows its rows.
    ASSERT_TRUE(mfd::ui::wx::WaitForWidget(
        list, [](const WidgetView& v) { return v.shown && !v.items.empty() && v.first_row_y > 0; },
        mfd::test::kOnScreenWait));
    const POINT row = ScreenPointOfRow(list, 0);
    ASSERT_GE(row.x, 0);
    // A loaded machine may miss a click on a list still settling: a
    // person would click again.
    bool taken = false;
    for (int attempt = 0; attempt < 3 && !taken; ++attempt) {
      ASSERT_TRUE(mfd::test::ClickAt(row.x, row.y));
      taken = mfd::test::WaitUntil(
          [&] {
            auto selected = automation::GetSelection(dialog, kIdContentList);
            return Shown(list).focused && selected.ok() && *selected == 0;
          },
          std::chrono::seconds(8));
    }
    ASSERT_TRUE(taken);
    ASSERT_TRUE(mfd::test::PressKeys({"Menu"}));
    EXPECT_TRUE(Eventually([&] {
      return browser.right_presses() == std::vector<PressNotingBrowser::Press>{{list, MK_RBUTTON}};
    })) << browser.right_presses().size() << " right presses";
    ASSERT_TRUE(mfd::test::PressKeys({"Return"}));
    ItemData opened = 0;
    EXPECT_TRUE(Eventually([&] {
      TestBrowser::Run(dialog, [&](TestBrowser& b) { opened = b.SelectedTreeData(); });
      return opened == BoxItemData(0);
    }));
    // Box 3's 401 documents, each fetching its thumbnail.
    bool started = false;
    TestBrowser::Run(dialog, [&](TestBrowser& b) {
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
      TestBrowser::Run(dialog, [&](TestBrowser& b) {
        rows = b.content_list().GetItemCount();
        loading = b.loader().loading();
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
    EXPECT_TRUE(automation::GetWindowText(dialog).ok());
    ASSERT_OK(automation::Click(dialog, kIdCloseButton));
  }, std::chrono::seconds(120));
  EXPECT_EQ(result, 0);
}

// A person right-clicks the second page's row: the page menu opens there,
// and Properties, picked with the arrow keys and Return, asks for that
// page's sheet.
TEST_F(BrowserScreenTest, PageRowRightClickedAndPropertiesChosen) {
  OfficePeer peer;
  ASSERT_TRUE(Connect(peer));
  PagesView view;
  SheetNotingBrowser browser;
  RunOnScreen(browser, [&](HWND dialog) {
    HWND list = nullptr;
    ASSERT_TRUE(RunStep(dialog, [&](TestBrowser& b) {
      if (testing::AssertionResult shown = ShowPages(b, &view, 3); !shown) return shown;
      list = b.content_list().m_hWnd;
      return testing::AssertionSuccess();
    }));
    const POINT row = ScreenPointOfRow(list, 1);
    ASSERT_GE(row.x, 0);
    // A loaded machine may miss a click on a list still settling: a
    // person would click again.
    bool opened = false;
    for (int attempt = 0; attempt < 3 && !opened; ++attempt) {
      ASSERT_TRUE(mfd::test::ClickAt(row.x, row.y, 3));
      opened = automation::WaitForWindow({std::nullopt, std::nullopt, automation::Kind::kPopupMenu}).ok();
    }
    ASSERT_TRUE(opened);
    EXPECT_EQ(automation::GetSelection(dialog, kIdContentList).value(), 1);
    ASSERT_EQ(mfd::test::RunTool({"xdotool", "key", "--delay", "100", "Down", "Down", "Down", "Return"})
                  .exit_code,
              0);
    EXPECT_TRUE(Eventually([&] { return browser.sheets() == std::vector<BrowserSheet>{BrowserSheet::kPage}; }))
        << browser.sheets().size() << " sheets";
    EXPECT_EQ(TheBrowserState().property_page_index, 1);
    ASSERT_OK(automation::Click(dialog, kIdCloseButton));
  });
}

// The save-as dialog is the toolkit's chooser, with its folders and the
// download options: the name typed over the document's and Return save it
// in the folder shown; the download then reads the path without extension
// and the compression row shown. Escape cancels the next one.
TEST_F(BrowserScreenTest, SaveAsIsTheToolkitsChooserAndTakesTheNameFromTheKeys) {
  const mfd::win32::Library language(kLangLibraryName);
  const std::filesystem::path folder = mfd::test::SandboxDir() / "save_as_keys";
  std::filesystem::create_directories(folder);
  PageChoice choice;
  FoldPageIntoChoice(0, 0, &choice);
  const std::string filter = BuildSaveFilter(language.get(), choice.all_attribute_2);
  TheBrowserState().compression_choice = 1;
  TheBackEnd().set_shrink_override(-1);
  auto run = [&](const std::vector<std::string>& keys) {
    CSaveFileDialog dialog(FALSE, nullptr, "Mixed", OFN_HIDEREADONLY | OFN_CREATEPROMPT,
                           filter.c_str(), nullptr, language.get(), choice);
    dialog.SetInitialDir(folder.string());
    const INT_PTR result = mfd::ui::test::RunUi<INT_PTR>(
        [&] { return dialog.DoModal(); },
        [&] {
          auto window = automation::WaitForWindow(
              {std::nullopt, std::nullopt, automation::Kind::kFileDialog, true},
              mfd::test::kOnScreenWait);
          ASSERT_OK(window);
          ASSERT_TRUE(Eventually([] { return mfd::ui::wx::ShownFileChooser() == mfd::ui::wx::ShownChooser::kSave; }))
              << "the toolkit's chooser is not shown";
          const auto title = automation::GetWindowText(*window);
          ASSERT_OK(title);
          ASSERT_TRUE(mfd::test::WaitUntilActive(*title, std::chrono::seconds(30)));
          ASSERT_TRUE(mfd::test::PressKeys(keys));
          EXPECT_OK(automation::WaitForWindowGone(*window, std::chrono::seconds(40)));
        },
        std::chrono::seconds(60));
    return std::make_pair(result, dialog.GetPathName());
  };
  const auto saved = run({"ctrl+a", "s", "c", "a", "n", "Return"});
  EXPECT_EQ(saved.first, IDOK);
  EXPECT_EQ(saved.second, (folder / "scan").string());
  EXPECT_EQ(TheBrowserState().compression_choice, 0) << "the row the dialog showed";
  const auto cancelled = run({"Escape"});
  EXPECT_EQ(cancelled.first, IDCANCEL);
  TheBrowserState().compression_choice = 0;
  TheBackEnd().set_shrink_override(-1);
}

// The chooser proposes the document's name in the type it shows, whichever
// that is: a person who types a name over the selected stem, or accepts
// the name with Return, saves one file of that type, named as typed.
TEST_F(BrowserScreenTest, SaveAsProposesTheNameInTheTypeShown) {
  const mfd::win32::Library language(kLangLibraryName);
  PageChoice choice;
  FoldPageIntoChoice(0, 0, &choice);
  const std::string filter = BuildSaveFilter(language.get(), choice.all_attribute_2);
  TheBackEnd().set_shrink_override(-1);
  struct Case {
    DWORD type;
    std::vector<std::string> keys;
    std::string saved;
    std::string extension;
  };
  const std::vector<Case> cases = {
      {1, {"s", "c", "a", "n", "Return"}, "scan", "tif"}, {2, {"Return"}, "Letter", "tif"},
      {3, {"s", "c", "a", "n", "Return"}, "scan", "pdf"}, {3, {"Return"}, "Letter", "pdf"},
      {4, {"s", "c", "a", "n", "Return"}, "scan", "jpg"}, {4, {"Return"}, "Letter", "jpg"},
  };
  int run = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE("type " + std::to_string(c.type) + " saved as " + c.saved);
    const std::filesystem::path folder = mfd::test::SandboxDir() / ("type_shown_" + std::to_string(run++));
    std::filesystem::create_directories(folder);
    CSaveFileDialog dialog(FALSE, nullptr, "Letter", OFN_HIDEREADONLY | OFN_CREATEPROMPT, filter.c_str(),
                           nullptr, language.get(), choice);
    dialog.m_ofn.nFilterIndex = c.type;
    dialog.SetInitialDir(folder.string());
    const INT_PTR result = mfd::ui::test::RunUi<INT_PTR>(
        [&] { return dialog.DoModal(); },
        [&] {
          auto window = automation::WaitForWindow(
              {std::nullopt, std::nullopt, automation::Kind::kFileDialog, true}, mfd::test::kOnScreenWait);
          ASSERT_OK(window);
          ASSERT_TRUE(Eventually([] { return mfd::ui::wx::ShownFileChooser() == mfd::ui::wx::ShownChooser::kSave; }))
              << "the toolkit's chooser is not shown";
          const auto title = automation::GetWindowText(*window);
          ASSERT_OK(title);
          ASSERT_TRUE(mfd::test::WaitUntilActive(*title, std::chrono::seconds(30)));
          ASSERT_TRUE(mfd::test::PressKeys(c.keys));
          EXPECT_OK(automation::WaitForWindowGone(*window, std::chrono::seconds(40)));
        },
        std::chrono::seconds(60));
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(dialog.GetPathName(), (folder / c.saved).string());
    EXPECT_EQ(dialog.GetTargetName(), c.extension);
  }
  TheBrowserState().compression_choice = 0;
  TheBackEnd().set_shrink_override(-1);
}

// A person clicks the open box in the tree: the list shows its folder and
// documents; the first document's row double-clicked opens it in the tree,
// with its page in the list.
TEST_F(BrowserScreenTest, BoxClickedInTheTreeAndARowDoubleClicked) {
  OfficePeer peer;
  ASSERT_TRUE(Connect(peer));
  TestBrowser browser(0);
  browser.navigate_tree = true;
  RunOnScreen(browser, [&](HWND dialog) {
    // Rows, where a person's double-click lands on a row's text.
    ASSERT_OK(automation::ClickMenuItem(dialog, kCmdDetailsView));
    const auto [tree, list] = ShowDevice(dialog);
    ASSERT_TRUE(ClickNode(tree, "001 Open box"));
    // The box's folder, then its four documents.
    auto rows = mfd::ui::wx::WaitForWidget(
        list, [](const WidgetView& v) { return v.items.size() == 5 && v.items[1] == "Letter"; },
        mfd::test::kOnScreenWait);
    ASSERT_TRUE(rows) << testing::PrintToString(mfd::ui::wx::ViewWidget(list).value_or(WidgetView{}).items);
    ASSERT_TRUE(LoadEnds(dialog));
    TestBrowser::Run(dialog, [](TestBrowser&) {
      EXPECT_EQ(TheBrowserState().browser_level, kLevelBoxTop);
      EXPECT_EQ(TheBackEnd().selection().box, 1u);
    });
    const POINT row = ScreenPointOfRow(list, 1);
    ASSERT_GE(row.x, 0);
    ASSERT_EQ(mfd::test::RunTool({"xdotool", "mousemove", "--sync", std::to_string(row.x),
                                  std::to_string(row.y), "click", "--repeat", "2", "--delay", "80", "1"})
                  .exit_code,
              0);
    std::string selected;
    EXPECT_TRUE(Eventually([&] {
      TestBrowser::Run(dialog, [&](TestBrowser& b) {
        HTREEITEM item = b.tree().GetSelectedItem();
        selected = item != nullptr ? b.tree().GetItemText(item) : "";
      });
      return selected == "Letter";
    })) << selected;
    ASSERT_TRUE(LoadEnds(dialog));
    TestBrowser::Run(dialog, [](TestBrowser& b) {
      EXPECT_EQ(TheBrowserState().browser_level, kLevelPages);
      EXPECT_EQ(b.content_list().GetItemCount(), 1);
    });
    ASSERT_OK(automation::Click(dialog, kIdCloseButton));
  }, std::chrono::seconds(90));
}

// A person clicks the protected box in the tree: its password dialog comes
// up on the screen, the password typed and Enter open the box.
TEST_F(BrowserScreenTest, ProtectedBoxClickedAndItsPasswordTyped) {
  OfficePeer peer;
  ASSERT_TRUE(Connect(peer));
  TestBrowser browser(0);
  browser.navigate_tree = true;
  RunOnScreen(browser, [&](HWND dialog) {
    const auto [tree, list] = ShowDevice(dialog);
    ASSERT_TRUE(ClickNode(tree, "002 Protected box"));
    auto asked = automation::WaitForDialog(kPasswordDialog, mfd::test::kOnScreenWait);
    ASSERT_OK(asked);
    const WidgetView password = Shown(*asked);
    ASSERT_TRUE(password.shown);
    ASSERT_TRUE(mfd::test::WaitUntilActive(password.text));
    // The keys go to the password's field.
    HWND edit = Controls(*asked, {kIdPasswordEdit}).at(kIdPasswordEdit).first;
    ASSERT_TRUE(Eventually([&] { return Shown(edit).focused; }));
    ASSERT_TRUE(mfd::test::TypeText("secret"));
    ASSERT_TRUE(mfd::test::PressKeys({"Return"}));
    auto rows = mfd::ui::wx::WaitForWidget(
        list, [](const WidgetView& v) { return !v.items.empty() && v.items.front() == "Private"; },
        mfd::test::kOnScreenWait);
    EXPECT_TRUE(rows) << testing::PrintToString(mfd::ui::wx::ViewWidget(list).value_or(WidgetView{}).items);
    ASSERT_TRUE(LoadEnds(dialog));
    TestBrowser::Run(dialog, [](TestBrowser& b) {
      EXPECT_EQ(TheBackEnd().selection().password, "secret");
      EXPECT_EQ(TheBackEnd().selection().box, 2u);
      HTREEITEM box = b.tree().GetSelectedItem();
      ASSERT_NE(box, nullptr);
      EXPECT_EQ(b.tree().GetItemText(box), "002 Protected box");
      HTREEITEM document = b.tree().GetChildItem(box);
      ASSERT_NE(document, nullptr);
      EXPECT_EQ(b.tree().GetItemText(document), "Private");
    });
    ASSERT_OK(automation::Click(dialog, kIdCloseButton));
  }, std::chrono::seconds(90));
}

// A person answers the device selection dialog: Escape keeps the device
// shown; a row clicked and Return connects the browser to that row's
// device, whose boxes the list then shows.
TEST_F(BrowserScreenTest, DeviceListRowClickedAndReturnReconnectsAndEscapeKeeps) {
  constexpr char kSecond[] = "127.0.0.2";
  mfd::test::BoxDevicePeer peer{{{kAddress, "office"}, {kSecond, "twozero"}}};
  ASSERT_TRUE(UsePort(peer));
  RegisterResourceTables(DeviceDialogTable(), {}, DeviceBitmapTable());
  ListDevices({{"Office", kAddress}, {"Second", kSecond}});
  TestBrowser browser(0);
  browser.full_set_up = true;
  const INT_PTR result = RunOnScreen(browser, [&](HWND window) {
    const HWND boxes = Controls(window, {kIdContentList}).at(kIdContentList).first;
    auto boxes_of = [&](const std::string& first_box) {
      auto lists_first = [&](const WidgetView& v) {
        return v.shown && !v.items.empty() && v.items[0] == first_box;
      };
      return mfd::ui::wx::WaitForWidget(boxes, lists_first, mfd::test::kOnScreenWait);
    };
    ASSERT_TRUE(boxes_of("001 Open box"));
    for (bool choose_second : {false, true}) {
      SCOPED_TRACE(choose_second ? "a row clicked, then Return" : "Escape");
      ::PostMessage(window, WM_COMMAND, kCmdDeviceSelection, 0);
      auto dialog = automation::WaitForDialog(kDeviceListDialog, mfd::test::kOnScreenWait);
      ASSERT_OK(dialog);
      ASSERT_TRUE(mfd::test::WaitUntilActive(Shown(*dialog).text));
      const HWND rows = Controls(*dialog, {kIdDeviceList}).at(kIdDeviceList).first;
      ASSERT_TRUE(mfd::ui::wx::WaitForWidget(rows, [](const WidgetView& v) {
        return v.items == std::vector<std::string>{"Office", "Second"} && v.selection == 0;
      }, mfd::test::kOnScreenWait)) << "the device shown is not the one selected";
      if (choose_second) {
        const POINT at = ScreenPointOfRow(rows, 1);
        ASSERT_GE(at.x, 0);
        ASSERT_TRUE(mfd::test::ClickAt(at.x, at.y));
        ASSERT_TRUE(mfd::ui::wx::WaitForWidget(
            rows, [](const WidgetView& v) { return v.selection == 1; },
            mfd::test::kOnScreenWait));
      }
      ASSERT_TRUE(mfd::test::PressKeys({choose_second ? "Return" : "Escape"}));
      ASSERT_TRUE(boxes_of(choose_second ? "First" : "001 Open box"));
      std::string root;
      TestBrowser::Run(window, [&](TestBrowser& b) {
        root = b.tree().GetItemText(b.tree().GetRootItem());
      });
      EXPECT_EQ(root, choose_second ? "Second" : "Office");
    }
    ASSERT_OK(automation::Click(window, kIdCloseButton));
  }, std::chrono::seconds(120));
  EXPECT_EQ(result, 0);
  TheBrowserState().device = DeviceListTexts{};
}

}  // namespace browser_screen_test
