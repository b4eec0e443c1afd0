// The browser's views: the tagged item data, the box list with its
// columns and images, a device of more than 400 boxes, the layout and the
// minimum size, the settings list's colours and the view commands.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "boxclient/backend_data.h"
#include "boxclient/browser/browser_state.h"
#include "boxclient/browser/item_data.h"
#include "boxclient/browser/tests/browser_fixture.h"
#include "boxclient/resources/browser_ids.h"
#include "tests/peers/boxdevice/box_device_peer.h"
#include "tests/support/test_env.h"

namespace views_test {

using namespace browser_fixture;  // NOLINT: the browser tests' helpers
namespace automation = mfd::ui::automation;
using namespace mfd::boxlib;  // NOLINT: the browser's ids

struct Box {
  int number;
  std::string name;
  std::string password;
};

// A device of `boxes` (all stamped 2026-12-01 08:00) in a fixture folder of
// the test's sandbox.
std::filesystem::path WriteDevice(const std::vector<Box>& boxes) {
  const std::filesystem::path folder = mfd::test::SandboxDir() / "device";
  std::filesystem::create_directories(folder);
  std::ofstream json(folder / "device.json");
  json << R"({"name": "Test device", "clock": 5000, "engine_info": true, "boxes": [)";
  for (std::size_t i = 0; i < boxes.size(); ++i) {
    json << (i == 0 ? "" : ",") << R"({"number": )" << boxes[i].number << R"(, "name": ")"
         << boxes[i].name << R"(", "password": ")" << boxes[i].password
         << R"(", "time": "2026-12-01T08:00:00", "items": []})";
  }
  json << "]}";
  return folder;
}

// On the browser's thread: the box list read, the device root made and
// the boxes shown, as the navigation does after connecting.
testing::AssertionResult ShowBoxes(HWND window) {
  return RunStep(window, [](TestBrowser& browser) {
    CSHLIBException error;
    if (browser.box_tree().LoadBoxList(&error) != 1) {
      return testing::AssertionFailure() << "the box list is not loaded: " << error.GetCode();
    }
    if (browser.CreateTreeImageList() == nullptr) {
      return testing::AssertionFailure() << "no tree root";
    }
    browser.FillBoxList();
    return testing::AssertionSuccess();
  });
}

// Each kind keeps its value, and no value of one kind reads as another:
// box indexes at and past 400 stay boxes.
TEST(BoxlibBrowserItemData, KindTravelsWithTheValue) {
  SHLIB_TREE_ITEM record;
  BOX_PAGE_RECORD page{};
  const struct {
    const char* name;
    ItemData data;
    ItemKind kind;
    int box;
  } rows[] = {
      {"box 0", BoxItemData(0), ItemKind::kBox, 0},
      {"box 399", BoxItemData(399), ItemKind::kBox, 399},
      {"box 400", BoxItemData(400), ItemKind::kBox, 400},
      {"box 401", BoxItemData(401), ItemKind::kBox, 401},
      {"box 100000", BoxItemData(100000), ItemKind::kBox, 100000},
      {"root", RootItemData(), ItemKind::kRoot, -1},
      {"record", RecordItemData(&record), ItemKind::kRecord, -1},
      {"page", PageItemData(&page), ItemKind::kPage, -1},
      {"none", 0, ItemKind::kNone, -1},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(KindOf(row.data), row.kind);
    EXPECT_EQ(BoxIndexOf(row.data), row.box);
    EXPECT_EQ(RecordOf(row.data), row.kind == ItemKind::kRecord ? &record : nullptr);
    EXPECT_EQ(PageOf(row.data), row.kind == ItemKind::kPage ? &page : nullptr);
  }
}

// Box rows: the number's prefix, a box 0 by its name alone, protection
// text and image, kind, empty cells and the box's time; the box columns;
// the device root in the tree; 128-pixel icons.
TEST(BoxlibBrowserViews, BoxListRowsColumnsAndImages) {
  mfd::test::BoxDevicePeer peer({{kAddress, WriteDevice({{0, "Shared", ""},
                                                           {5, "Scan", "secret"},
                                                           {42, "Fax", ""},
                                                           {123, "Archive", ""}})
                                                 .string()}});
  ASSERT_TRUE(Connect(peer));
  TheBrowserState().device.device_name = "Test device";
  SYSTEMTIME stamp{2026, 12, 2, 1, 8, 0, 0, 0};
  const std::string time = CSHLIBSharedLibrary::FormatSystemTime(stamp);
  ASSERT_FALSE(time.empty());
  const std::string none = "------";
  const struct {
    std::string name;
    bool locked;
  } rows[] = {{"Shared", false}, {"005 Scan", true}, {"042 Fax", false}, {"123 Archive", false}};
  RunBrowser(0, [&](HWND window) {
    ASSERT_TRUE(ShowBoxes(window));
    for (int i = 0; i < 4; ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(automation::GetRow(window, kIdContentList, i).value(),
                (std::vector<std::string>{rows[i].name, Text(rows[i].locked ? 285 : 286), Text(293),
                                          none, none, none, time}));
    }
    auto columns = automation::GetColumnHeaders(window, kIdContentList);
    ASSERT_OK(columns);
    std::vector<std::string> headers;
    for (const auto& column : *columns) headers.push_back(column.text);
    EXPECT_EQ(headers, (std::vector<std::string>{Text(180), Text(285), Text(70), Text(154),
                                                 Text(58), Text(292), Text(283)}));
    TestBrowser::Run(window, [&](TestBrowser& browser) {
      EXPECT_EQ(browser.box_tree().box_count(), 4);
      EXPECT_EQ(KindOf(browser.SelectedTreeData()), ItemKind::kRoot);
      EXPECT_EQ(browser.tree().GetItemText(browser.tree().GetRootItem()), "Test device");
      CListCtrl& list = browser.content_list();
      for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(BoxIndexOf(list.GetItemData(i)), i);
        LVITEM item;
        item.mask = LVIF_IMAGE;
        item.iItem = i;
        ASSERT_TRUE(list.GetItem(&item));
        EXPECT_EQ(item.iImage, rows[i].locked ? 0 : 1);
      }
      int cx = 0, cy = 0;
      ASSERT_NE(list.GetImageList(LVSIL_NORMAL), nullptr);
      list.GetImageList(LVSIL_NORMAL)->GetSize(&cx, &cy);
      EXPECT_EQ(cx, kBoxIconSide);
      EXPECT_EQ(list.GetImageList(LVSIL_NORMAL)->GetImageCount(), 2);
    });
    ASSERT_OK(automation::Click(window, kIdCloseButton));
  });
}

// Names the device keeps in UTF-8 reach the list readable, whatever code
// page the box records carry them in.
TEST(BoxlibBrowserViews, BoxNamesBeyondAscii) {
  mfd::test::BoxDevicePeer peer({{kAddress, WriteDevice({{4, "\u00dcberweisungen", ""},
                                                           {0, "Gr\u00fc\u00dfe", ""}})
                                                 .string()}});
  ASSERT_TRUE(Connect(peer));
  RunBrowser(0, [&](HWND window) {
    ASSERT_TRUE(ShowBoxes(window));
    const char* const names[] = {"004 \u00dcberweisungen", "Gr\u00fc\u00dfe"};
    for (int i = 0; i < 2; ++i) {
      auto row = automation::GetRow(window, kIdContentList, i);
      ASSERT_OK(row);
      EXPECT_EQ(row->front(), names[i]);
    }
    ASSERT_OK(automation::Click(window, kIdCloseButton));
  });
}

// A device of 401 boxes: its last box, index 400, is a box like the
// others, and choosing it gives the columns of a box's top level, not
// those of the device.
TEST(BoxlibBrowserViews, TheFourHundredAndFirstBoxIsABox) {
  std::vector<Box> boxes;
  for (int number = 1; number <= 401; ++number) boxes.push_back({number, "B", ""});
  mfd::test::BoxDevicePeer peer({{kAddress, WriteDevice(boxes).string()}});
  ASSERT_TRUE(Connect(peer));
  RunBrowser(0, [&](HWND window) {
    ASSERT_TRUE(ShowBoxes(window));
    EXPECT_EQ(automation::GetRow(window, kIdContentList, 400).value()[0], "401 B");
    TestBrowser::Run(window, [&](TestBrowser& browser) {
      ASSERT_EQ(browser.content_list().GetItemCount(), 401);
      const ItemData last = browser.content_list().GetItemData(400);
      EXPECT_EQ(KindOf(last), ItemKind::kBox);
      CTreeCtrl& tree = browser.tree();
      HTREEITEM box = tree.InsertItem("401 B", 3, 3, tree.GetRootItem());
      tree.SetItemData(box, last);
      tree.SelectItem(box);
      EXPECT_EQ(browser.list_controller().SetupListColumns(), 1);
    });
    EXPECT_EQ(automation::GetColumnHeaders(window, kIdContentList).value()[1].text, Text(60));
    ASSERT_OK(automation::Click(window, kIdCloseButton));
  });
}

// The layout table at two client sizes.
TEST(BoxlibBrowserViews, LayoutFollowsTheClientSize) {
  const struct {
    int width;
    int height;
  } sizes[] = {{794, 432}, {1200, 700}};
  RunBrowser(0, [&](HWND window) {
    for (const auto& size : sizes) {
      SCOPED_TRACE(size.width);
      TestBrowser::Run(window, [&](TestBrowser& browser) {
        browser.LayoutControls(size.width, size.height);
        const int w = size.width;
        const int h = size.height;
        const struct {
          int id;
          RECT expected;
        } places[] = {
            {kIdTree, {10, 25, 200, h - 75}},
            {kIdContentList, {210, 25, w - 10, h - 75}},
            {kIdSettingsList, {10, h - 65, 200, h - 30}},
            {kIdTransferButton, {w - 325, h - 65, w - 230, h - 40}},
            {kIdDeleteButton, {w - 215, h - 65, w - 120, h - 40}},
            {kIdCloseButton, {w - 105, h - 65, w - 10, h - 40}},
            {kIdStatusBar, {10, h - 20, w, h}},
            {kIdToolBar, {7, 0, w + 7, 30}},
        };
        for (const auto& place : places) {
          SCOPED_TRACE(place.id);
          RECT rect{};
          browser.GetDlgItem(place.id)->GetWindowRect(&rect);
          browser.ScreenToClient(&rect);
          EXPECT_EQ(rect.left, place.expected.left);
          EXPECT_EQ(rect.top, place.expected.top);
          EXPECT_EQ(rect.right, place.expected.right);
          EXPECT_EQ(rect.bottom, place.expected.bottom);
        }
        EXPECT_FALSE(browser.progress_bar().IsWindowVisible());
      });
    }
    ASSERT_OK(automation::Click(window, kIdCloseButton));
  });
}

// The window cannot be made narrower than its first client width less 100
// pixels, nor lower than its first height; larger sizes stand.
TEST(BoxlibBrowserViews, MinimumSizeFollowsTheFirstClientSize) {
  RunBrowser(0, [&](HWND window) {
    TestBrowser::Run(window, [](TestBrowser& browser) {
      // The first client area is the template's, 532 x 273 dialog units.
      RECT first{0, 0, 532, 273};
      browser.MapDialogRect(&first);
      const LONG w = first.right, h = first.bottom;
      const struct {
        LONG width, height, held_width, held_height;
      } sizes[] = {
          {w - 101, h - 1, w - 100, h},
          {w - 100, h, w - 100, h},
          {200, h + 40, w - 100, h + 40},
          {w + 300, 100, w + 300, h},
          {1200, 700, 1200, 700},
      };
      for (const auto& size : sizes) {
        SCOPED_TRACE(size.width);
        browser.MoveWindow(0, 0, static_cast<int>(size.width), static_cast<int>(size.height));
        RECT client{};
        browser.GetClientRect(&client);
        EXPECT_EQ(client.right, size.held_width);
        EXPECT_EQ(client.bottom, size.held_height);
        // The layout followed the size the window kept.
        RECT close{};
        browser.GetDlgItem(kIdCloseButton)->GetWindowRect(&close);
        browser.ScreenToClient(&close);
        EXPECT_EQ(close.right, size.held_width - 10);
      }
    });
    ASSERT_OK(automation::Click(window, kIdCloseButton));
  });
}

// Settings that are on are drawn in red, the others in the list's colour.
TEST(BoxlibBrowserViews, SettingsThatAreOnAreRed) {
  const COLORREF red = RGB(255, 0, 0);
  const struct {
    int shrink;
    bool auto_download;
  } rows[] = {{1, false}, {0, true}, {0, false}};
  RunBrowser(0, [&](HWND window) {
    for (const auto& row : rows) {
      SCOPED_TRACE(row.shrink);
      TestBrowser::Run(window, [&](TestBrowser& browser) {
        TheBrowserState().device.shrink_to_half = row.shrink;
        TheBrowserState().auto_download_active = row.auto_download;
        browser.ShowAutoDownloadSettings();
        browser.settings_list().UpdateWindow();
      });
      const auto colours = automation::GetItemTextColors(window, kIdSettingsList).value();
      ASSERT_EQ(colours.size(), 2u);
      EXPECT_EQ(colours[0] == red, row.shrink == 1);
      EXPECT_EQ(colours[1] == red, row.auto_download);
    }
    TheBrowserState().device.shrink_to_half = 1;
    TheBrowserState().auto_download_active = false;
    ASSERT_OK(automation::Click(window, kIdCloseButton));
  });
}

// The view commands over the box list: each sets its list style, checks
// its menu item alone and remembers its view text for the next start; the
// rows keep their box images; a command of the style shown does nothing.
TEST(BoxlibBrowserViews, ViewCommands) {
  mfd::test::BoxDevicePeer peer({{kAddress, WriteDevice({{1, "Open", ""},
                                                           {2, "Locked", "secret"}}).string()}});
  ASSERT_TRUE(Connect(peer));
  const struct {
    UINT command;
    int style;
    DWORD list_style;
    UINT text;
  } steps[] = {
      {kCmdListView, kViewList, LVS_LIST, 188},
      {kCmdListView, kViewList, LVS_LIST, 188},
      {kCmdDetailsView, kViewDetails, LVS_REPORT, 256},
      {kCmdDetailsView, kViewDetails, LVS_REPORT, 256},
      {kCmdThumbnailsView, kViewThumbnails, LVS_ICON, 187},
      {kCmdDetailsView, kViewDetails, LVS_REPORT, 256},
  };
  RunBrowser(0, [&](HWND window) {
    ASSERT_TRUE(ShowBoxes(window));
    for (const auto& step : steps) {
      SCOPED_TRACE(testing::Message() << "command " << step.command);
      if (step.command == kCmdThumbnailsView) {
        ASSERT_OK(automation::ClickToolButton(window, kIdToolBar, step.command));
      } else {
        ASSERT_OK(automation::ClickMenuItem(window, step.command));
      }
      for (UINT item : {kCmdListView, kCmdDetailsView}) {
        EXPECT_EQ(automation::GetMenuItem(window, item).value().checked, item == step.command);
      }
      TestBrowser::Run(window, [&](TestBrowser& browser) {
        EXPECT_EQ(browser.list_controller().view_style(), step.style);
        EXPECT_EQ(browser.content_list().GetStyle() & LVS_TYPEMASK, step.list_style);
        ASSERT_EQ(browser.content_list().GetItemCount(), 2);
        const int images[] = {1, 0};  // open, protected
        for (int row = 0; row < 2; ++row) {
          LVITEM item;
          item.mask = LVIF_IMAGE;
          item.iItem = row;
          ASSERT_TRUE(browser.content_list().GetItem(&item));
          EXPECT_EQ(item.iImage, images[row]) << row;
        }
      });
      EXPECT_EQ(TheBrowserState().device.view_text, Text(step.text));
      EXPECT_EQ(Remembered("Last Selected View").text, Text(step.text));
    }
    ASSERT_OK(automation::Click(window, kIdCloseButton));
  });
}

// Attribute texts by code, and the date and time of a record.
TEST(BoxlibBrowserViews, AttributeAndTimeTexts) {
  RunBrowser(0, [&](HWND window) {
    TestBrowser::Run(window, [](TestBrowser& browser) {
      const struct {
        int code;
        std::string text;
      } rows[] = {{0, Text(211)}, {1, Text(212)}, {2, Text(213)}, {10, Text(214)}, {3, ""}, {-1, ""}};
      for (const auto& row : rows)
        EXPECT_EQ(browser.list_controller().GetAttributeText(row.code), row.text) << row.code;
    });
    ASSERT_OK(automation::Click(window, kIdCloseButton));
  });
  SYSTEMTIME good{2026, 12, 2, 1, 8, 5, 9, 0};
  const std::string text = CSHLIBSharedLibrary::FormatSystemTime(good);
  EXPECT_NE(text.find("2026"), std::string::npos) << text;
  EXPECT_NE(text.find(' '), std::string::npos) << text;
  SYSTEMTIME bad{2026, 13, 0, 40, 8, 5, 9, 0};  // no such month: no date, no text
  EXPECT_EQ(CSHLIBSharedLibrary::FormatSystemTime(bad), "");
}

// Back to thumbnails at the device root, the boxes keep the order the user
// sorted them in (by name, downwards), though the rows came in the device's
// order.
TEST(BoxlibBrowserViews, ThumbnailsAtTheDeviceRootSortAgain) {
  mfd::test::BoxDevicePeer peer({{kAddress, WriteDevice({{1, "Alpha", ""}, {2, "Bravo", ""},
                                                           {3, "Charlie", ""}}).string()}});
  ASSERT_TRUE(Connect(peer));
  TheBrowserState().browser_level = kLevelBoxes;
  TheBrowserState().sort_column = 11;
  TheBrowserState().sort_ascending = false;
  auto rows = [](HWND window) {
    std::vector<std::string> texts;
    TestBrowser::Run(window, [&](TestBrowser& browser) {
      for (int i = 0; i < browser.content_list().GetItemCount(); ++i) {
        texts.push_back(browser.content_list().GetItemText(i, 0));
      }
    });
    return texts;
  };
  RunBrowser(0, [&](HWND window) {
    ASSERT_OK(automation::ClickMenuItem(window, kCmdDetailsView));
    ASSERT_TRUE(ShowBoxes(window));
    ASSERT_EQ(rows(window), (std::vector<std::string>{"001 Alpha", "002 Bravo", "003 Charlie"}));
    ASSERT_OK(automation::ClickToolButton(window, kIdToolBar, kCmdThumbnailsView));
    EXPECT_EQ(rows(window), (std::vector<std::string>{"003 Charlie", "002 Bravo", "001 Alpha"}));
    ASSERT_OK(automation::Click(window, kIdCloseButton));
  });
  TheBrowserState().sort_column = -1;
  TheBrowserState().sort_ascending = true;
}

}  // namespace views_test
