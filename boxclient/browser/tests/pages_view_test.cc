// The list's context menus and double-click against the simulated device:
// the menu of each kind of row with its texts and greyed items, the page
// menu on empty space with Select All alone, a chosen item reaching the
// browser; a refused pages load; the set-up's columns; a document of more
// than 400 pages giving up thumbnails of size 3.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <vector>

#include "boxclient/backend_data.h"
#include "boxclient/browser/browser_state.h"
#include "boxclient/browser/item_data.h"
#include "boxclient/browser/tests/browser_fixture.h"
#include "boxclient/browser/tests/pages_view.h"
#include "boxclient/browser/tests/sheet_browser.h"
#include "boxclient/resources/browser_ids.h"
#include "platform/ui/gdi.h"
#include "platform/ui/text_metrics.h"
#include "tests/peers/boxdevice/box_device_peer.h"
#include "tests/support/test_env.h"
#include "tests/support/wait.h"

namespace pages_view_test {

using namespace browser_fixture;  // NOLINT: the browser tests' helpers
namespace automation = mfd::ui::automation;
using namespace mfd::boxlib;  // NOLINT: the browser's ids

// A greyed context-menu item has no command.
constexpr UINT kGreyed = 0xFFFFFFFF;

struct MenuItem {
  std::string text;
  UINT command;
  bool enabled;
  bool operator==(const MenuItem&) const = default;
};

std::ostream& operator<<(std::ostream& out, const MenuItem& item) {
  return out << "{" << item.text << ", " << item.command << (item.enabled ? ", on}" : ", off}");
}

// The open context menu, then `choice` taken from it (0 dismisses it).
std::vector<MenuItem> TakeContextMenu(UINT choice = 0) {
  std::vector<MenuItem> items;
  auto menu = automation::ReadContextMenu();
  EXPECT_TRUE(menu.ok()) << "no context menu";
  if (!menu.ok()) return items;
  for (const auto& entry : *menu) items.push_back({entry.text, entry.command, entry.enabled});
  EXPECT_TRUE(automation::ChooseContextMenuItem(choice).ok());
  return items;
}

bool NoContextMenu() { return !automation::ReadContextMenu(std::chrono::milliseconds(300)).ok(); }

int RowOf(HWND window, const std::string& text) {
  auto rows = automation::GetItems(window, kIdContentList);
  if (!rows.ok()) return -1;
  for (std::size_t row = 0; row < rows->size(); ++row) {
    if ((*rows)[row] == text) return static_cast<int>(row);
  }
  return -1;
}

class BoxlibBrowserContextMenus : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(Connect(peer_)); }
  void TearDown() override {
    SHLIBBrowserState& state = TheBrowserState();
    state.browser_level = kLevelBoxes;
    state.list_selection_active = false;
    state.current_box_index = -1;
  }

  OfficePeer peer_;
};

// A page row: Select All, Delete and Properties, the browser's commands
// on pages; with two pages selected Properties greyed and a multiple
// selection; on empty space Select All alone and the selection's count
// after; an empty list no menu.
TEST_F(BoxlibBrowserContextMenus, PageMenusFollowTheSelection) {
  PagesView view;
  RunBrowser(0, [&](HWND window) {
    TestBrowser::Run(window, [](TestBrowser& browser) {
      TheBrowserState().browser_level = kLevelPages;
      browser.content_list().ModifyStyle(LVS_TYPEMASK, LVS_REPORT);
    });
    ASSERT_OK(automation::RightClickAt(window, kIdContentList, POINT{20, 20}));
    EXPECT_TRUE(NoContextMenu());

    ASSERT_TRUE(RunStep(
        window, [&](TestBrowser& browser) { return ShowPages(browser, &view, 3); }));
    const std::string select_all = Text(114), remove = Text(19), properties = Text(20);
    ASSERT_OK(automation::RightClickItem(window, kIdContentList, 0));
    EXPECT_EQ(TakeContextMenu(), (std::vector<MenuItem>{{select_all, kCmdSelectAllPages, true},
                                                        {remove, kCmdDeletePages, true},
                                                        {properties, kCmdPageProperties, true}}));
    TestBrowser::Run(window, [](TestBrowser& browser) {
      EXPECT_TRUE(browser.selection_marks().page_selection);
      EXPECT_FALSE(browser.selection_marks().multi_page_selection);
      EXPECT_TRUE(TheBrowserState().list_selection_active);
      EXPECT_EQ(Offered(browser), (Commands{true, true, true, true, false}));
      browser.content_list().SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
    });

    ASSERT_OK(automation::RightClickItem(window, kIdContentList, 1));
    EXPECT_EQ(TakeContextMenu(), (std::vector<MenuItem>{{select_all, kCmdSelectAllPages, true},
                                                        {remove, kCmdDeletePages, true},
                                                        {properties, kGreyed, false}}));
    TestBrowser::Run(window, [](TestBrowser& browser) {
      EXPECT_EQ(browser.content_list().GetSelectedCount(), 2u);
      EXPECT_TRUE(browser.selection_marks().multi_page_selection);
      EXPECT_EQ(Offered(browser), (Commands{true, true, false, true, false}));
    });

    ASSERT_OK(automation::RightClickItem(window, kIdContentList, -1));
    EXPECT_EQ(TakeContextMenu(), (std::vector<MenuItem>{{select_all, kCmdSelectAllPages, true},
                                                        {remove, kGreyed, false},
                                                        {properties, kGreyed, false}}));
    const std::string none_chosen = "0 " + Text(343) + " 3 " + Text(344);
    std::string pane;
    EXPECT_TRUE(mfd::test::WaitUntil(
        [&] {
          TestBrowser::Run(window, [&](TestBrowser& b) { pane = b.status_bar().GetText(1); });
          return pane == none_chosen;
        },
        std::chrono::seconds(10)))
        << pane;
    TestBrowser::Run(window, [](TestBrowser& browser) {
      EXPECT_FALSE(browser.selection_marks().page_selection);
    });

    // Select All chosen there selects every page.
    ASSERT_OK(automation::RightClickItem(window, kIdContentList, -1));
    TakeContextMenu(kCmdSelectAllPages);
    int selected = 0;
    EXPECT_TRUE(mfd::test::WaitUntil(
        [&] {
          TestBrowser::Run(window, [&](TestBrowser& b) {
            selected = static_cast<int>(b.content_list().GetSelectedCount());
          });
          return selected == 3;
        },
        std::chrono::seconds(10)))
        << selected;
    ASSERT_OK(automation::Click(window, kIdCloseButton));
  });
}

// A box row: its Properties, the box made the current one; empty space of
// the box list: no menu. At a box's top level a folder row gets the
// folder's Properties and a document row Save (Transfer in TWAIN mode),
// Delete and Properties. A chosen Properties opens the box's or the
// folder's sheet.
TEST_F(BoxlibBrowserContextMenus, BoxFolderAndDocumentMenus) {
  const std::string properties = Text(20);
  for (const int mode : {0, 1}) {
    SCOPED_TRACE(mode);
    // Each browser closes the connection as it ends.
    ASSERT_TRUE(Connect(peer_));
    SheetNotingBrowser browser(mode);
    RunBrowser(mode, [&](HWND window) {
      ASSERT_TRUE(
          RunStep(window, [](TestBrowser& b) { return ShowBoxes(b, ListStyle::kDetails); }));
      ASSERT_OK(automation::RightClickItem(window, kIdContentList, kProtectedBoxIndex));
      EXPECT_EQ(TakeContextMenu(kCmdBoxProperties),
                (std::vector<MenuItem>{{properties, kCmdBoxProperties, true}}));
      TestBrowser::Run(window, [](TestBrowser& b) {
        EXPECT_EQ(TheBrowserState().current_box_index, kProtectedBoxIndex);
        EXPECT_EQ(TheBackEnd().selection().box, 2u);
        EXPECT_EQ(Offered(b), (Commands{false, false, true, false, true}));
      });
      EXPECT_TRUE(mfd::test::WaitUntil([&] { return browser.sheets().size() == 1; },
                                       std::chrono::seconds(10)));
      ASSERT_OK(automation::RightClickItem(window, kIdContentList, -1));
      EXPECT_TRUE(NoContextMenu());

      ASSERT_TRUE(ShowOpenBox(window));
      TestBrowser::Run(window, [](TestBrowser& b) {
        b.content_list().ModifyStyle(LVS_TYPEMASK, LVS_REPORT);
      });
      const int folder = RowOf(window, "Letters");
      ASSERT_GE(folder, 0);
      ASSERT_OK(automation::RightClickItem(window, kIdContentList, folder));
      EXPECT_EQ(TakeContextMenu(kCmdFolderProperties),
                (std::vector<MenuItem>{{properties, kCmdFolderProperties, true}}));
      TestBrowser::Run(window, [](TestBrowser& b) {
        EXPECT_EQ(Offered(b), (Commands{false, false, true, false, true}));
      });
      EXPECT_TRUE(mfd::test::WaitUntil([&] { return browser.sheets().size() == 2; },
                                       std::chrono::seconds(10)));

      const int document = RowOf(window, "Mixed");
      ASSERT_GE(document, 0);
      ASSERT_OK(automation::RightClickItem(window, kIdContentList, document));
      EXPECT_EQ(TakeContextMenu(),
                (std::vector<MenuItem>{{Text(mode == 1 ? 37 : 18), kCmdTransferDocuments, true},
                                       {Text(19), kCmdDeleteDocuments, true},
                                       {properties, kCmdDocumentProperties, true}}));
      TestBrowser::Run(window, [](TestBrowser& b) {
        EXPECT_EQ(Offered(b), (Commands{true, true, true, false, true}));
      });
      ASSERT_OK(automation::Click(window, kIdCloseButton));
    }, &browser);
    EXPECT_EQ(browser.sheets(), (std::vector<BrowserSheet>{BrowserSheet::kBox, BrowserSheet::kFolder}));
  }
}

// A double-click on a page row opens that page's properties and leaves the
// focus on the list.
TEST_F(BoxlibBrowserContextMenus, DoubleClickOpensOnePagesProperties) {
  PagesView view;
  SheetNotingBrowser browser;
  RunBrowser(0, [&](HWND window) {
    ASSERT_TRUE(RunStep(window, [&](TestBrowser& b) { return ShowPages(b, &view, 3); }));
    ASSERT_OK(automation::DoubleClickItem(window, kIdContentList, 1));
    TestBrowser::Run(window, [&](TestBrowser& b) {
      EXPECT_EQ(browser.sheets(), (std::vector<BrowserSheet>{BrowserSheet::kPage}));
      EXPECT_EQ(TheBrowserState().property_page_index, 1);
      EXPECT_EQ(CWnd::GetFocus(), &b.content_list());
    });
    ASSERT_OK(automation::Click(window, kIdCloseButton));
  }, &browser);
}

// A pages load the device refuses (a document it does not know) reports
// it and greys the commands on pages.
TEST_F(BoxlibBrowserContextMenus, RefusedPagesLoadGreysThePageCommands) {
  PagesView view;
  RunBrowser(0, [&](HWND window) {
    ASSERT_TRUE(RunStep(window, [&](TestBrowser& b) {
      if (testing::AssertionResult shown = ShowPages(b, &view, 3); !shown) return shown;
      b.UpdateMenus(true, 0xF, true);
      return testing::AssertionSuccess();
    }));
    auto answer = std::async(std::launch::async, [] { return automation::AnswerMessageBox(IDOK); });
    TestBrowser::Run(window, [](TestBrowser& b) {
      SHLIB_TREE_ITEM* document = RecordOf(b.SelectedTreeData());
      ASSERT_NE(document, nullptr);
      document->document = 99;
      EXPECT_EQ(b.LoadDocumentPages(document, false, false), 0);
      const Commands offered = Offered(b);
      EXPECT_FALSE(offered.transfer || offered.remove || offered.properties || offered.select_all);
      EXPECT_EQ(b.content_list().GetItemCount(), 0);
    });
    auto told = answer.get();
    ASSERT_OK(told);
    EXPECT_EQ(told->text.rfind(Text(334) + "\n", 0), 0u) << told->text;
    ASSERT_OK(automation::Click(window, kIdCloseButton));
  });
}

// Before any level is shown the list has the box list's seven columns,
// the name 120 pixels wide and the others as wide as their headers, the
// size column by one average character more.
TEST(BoxlibBrowserColumns, SetUpColumnsFitTheirHeaders) {
  RunBrowser(0, [&](HWND window) {
    const UINT texts[] = {180, 285, 70, 154, 58, 292, 283};
    const int formats[] = {LVCFMT_LEFT,  LVCFMT_LEFT, LVCFMT_LEFT, LVCFMT_RIGHT,
                           LVCFMT_RIGHT, LVCFMT_LEFT, LVCFMT_LEFT};
    std::vector<int> widths;
    TestBrowser::Run(window, [&](TestBrowser& b) {
      HDC dc = GetDC(b.content_list().m_hWnd);
      ASSERT_NE(dc, nullptr);
      TEXTMETRIC metrics{};
      GetTextMetrics(dc, &metrics);
      for (UINT text : texts) {
        const std::string header = Text(text);
        SIZE extent{};
        GetTextExtentPoint32(dc, header.c_str(), static_cast<int>(header.size()), &extent);
        widths.push_back(static_cast<int>(extent.cx));
      }
      widths[0] = 120;
      widths[4] += static_cast<int>(metrics.tmAveCharWidth);
      ReleaseDC(b.content_list().m_hWnd, dc);
    });
    auto columns = automation::GetColumnHeaders(window, kIdContentList);
    ASSERT_OK(columns);
    ASSERT_EQ(columns->size(), std::size(texts));
    for (std::size_t i = 0; i < columns->size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ((*columns)[i].text, Text(texts[i]));
      EXPECT_EQ((*columns)[i].format & HDF_JUSTIFYMASK, formats[i]);
      EXPECT_EQ((*columns)[i].width, widths[i]);
      EXPECT_GT((*columns)[i].width, 0);
    }
    ASSERT_OK(automation::Click(window, kIdCloseButton));
  });
}

// Box 1 of the limit's tests: documents 1, 2 and 3 of 400, 401 and 3
// pages.
std::filesystem::path WriteLongDocumentsDevice() {
  const std::filesystem::path folder = mfd::test::SandboxDir() / "device";
  std::filesystem::create_directories(folder);
  if (!std::filesystem::exists(folder / "pages")) {
    std::filesystem::create_directory_symlink(
        mfd::test::BoxDevicePeer::FixtureFile("office/pages"), folder / "pages");
  }
  auto document = [](int number, int pages) {
    std::string list;
    for (int i = 0; i < pages; ++i) {
      list += std::string(i == 0 ? "" : ",") +
              R"({"image": "pages/letter.pbm", "colour_mode": 0, "attribute": 0, "dpi": 200, "paper": 9})";
    }
    return R"({"kind": "document", "number": )" + std::to_string(number) + R"(, "name": "Doc )" +
           std::to_string(number) + R"(", "colour_mode": 0, "attribute": 0, "pages": [)" + list + "]}";
  };
  std::ofstream(folder / "device.json")
      << R"({"name": "Long device", "clock": 5000, "engine_info": true, "boxes": [)"
      << R"({"number": 1, "name": "Open", "items": [)" << document(1, 400) << ","
      << document(2, 401) << "," << document(3, 3) << "]}]}";
  return folder;
}

// On the browser's thread: box 1's document `number` under the device
// root, selected, and its pages load started (stopped at once: only the
// view's set-up counts here).
bool LoadDocument(TestBrowser& browser, int number) {
  CTreeCtrl& tree = browser.tree();
  if (tree.GetRootItem() == nullptr && browser.CreateTreeImageList() == nullptr) return false;
  TheBackEnd().selection().box = 1;
  CSHLIBException error;
  if (browser.loader().FindCollection(1, 0) == nullptr && !browser.LoadCollection(1, 0, &error))
    return false;
  const int count = browser.GetCollectionCount(1, 0);
  for (int i = 0; i < count; ++i) {
    BOX_COLLECTION_ENTRY* entry = CSHLIBBackEndData::GetCollectionItem(
        browser.loader().FindCollection(1, 0), static_cast<DWORD>(count), static_cast<DWORD>(i));
    if (static_cast<int>(CSHLIBBackEndData::GetItemId(entry)) != number) continue;
    SHLIB_TREE_ITEM* record = browser.box_tree().NewTreeRecord(
        SHLIB_TREE_ITEM{1, 0, number, 0, entry, nullptr, 0, 0xFFFF});
    HTREEITEM item = tree.InsertItem("document", 6, 6, tree.GetRootItem());
    tree.SetItemData(item, RecordItemData(record));
    tree.SelectItem(item);
    const bool started = browser.LoadDocumentPages(record, false, false) == 1;
    browser.CancelLoad();
    return started;
  }
  return false;
}

// The page limit in thumbnails: 400 pages keep size 3; 401 pages show the
// list style at size 1 with size 3 greyed, and only when the size was 3;
// a document of 3 pages after brings size 3 and the icons back.
TEST(BoxlibBrowserPageLimit, FourHundredPagesKeepSizeThreeAndMoreGiveItUp) {
  mfd::test::BoxDevicePeer peer({{kAddress, WriteLongDocumentsDevice().string()}});
  const struct {
    int document;
    UINT size_command;
    DWORD style;
    int size;
    bool fallback;
  } rows[] = {
      {1, kCmdThumbnailSize3, LVS_ICON, 3, false},
      {2, kCmdThumbnailSize3, LVS_LIST, 1, true},
      {2, kCmdThumbnailSize1, LVS_ICON, 1, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::Message() << "document " << row.document << ", size command "
                                    << row.size_command);
    ASSERT_TRUE(Connect(peer));
    TheBrowserState().large_list_fallback = false;
    RunBrowser(0, [&](HWND window) {
      ASSERT_OK(automation::ClickMenuItem(window, row.size_command));
      bool started = false;
      TestBrowser::Run(window, [&](TestBrowser& b) { started = LoadDocument(b, row.document); });
      ASSERT_TRUE(started);
      TestBrowser::Run(window, [&](TestBrowser& b) {
        EXPECT_EQ(b.list_controller().view_style(), kViewThumbnails);
        EXPECT_EQ(b.content_list().GetStyle() & LVS_TYPEMASK, row.style);
        EXPECT_EQ(b.list_controller().thumbnail_size(), row.size);
        EXPECT_EQ(TheBrowserState().large_list_fallback, row.fallback);
      });
      ASSERT_TRUE(LoadEnds(window));
      const bool limited = row.document == 2;
      EXPECT_EQ(automation::GetMenuItem(window, kCmdThumbnailSize3).value().enabled, !limited);
      if (row.fallback) {
        EXPECT_TRUE(automation::GetMenuItem(window, kCmdListView).value().checked);
        TestBrowser::Run(window, [&](TestBrowser& b) { started = LoadDocument(b, 3); });
        ASSERT_TRUE(started);
        ASSERT_TRUE(LoadEnds(window));
        TestBrowser::Run(window, [&](TestBrowser& b) {
          EXPECT_EQ(b.content_list().GetStyle() & LVS_TYPEMASK, static_cast<DWORD>(LVS_ICON));
          EXPECT_EQ(b.list_controller().thumbnail_size(), 3);
          EXPECT_FALSE(TheBrowserState().large_list_fallback);
        });
        const auto size3 = automation::GetMenuItem(window, kCmdThumbnailSize3).value();
        EXPECT_TRUE(size3.enabled);
        EXPECT_TRUE(size3.checked);
        EXPECT_FALSE(automation::GetMenuItem(window, kCmdListView).value().checked);
      }
      ASSERT_OK(automation::Click(window, kIdCloseButton));
    });
  }
  TheBrowserState().large_list_fallback = false;
}

}  // namespace pages_view_test
