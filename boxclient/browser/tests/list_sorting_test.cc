// Sorting list 4005: the comparison per level and code, and the browser's
// header clicks, sort commands and arrow on a simulated device's box.

#include "boxclient/browser/list_sorting.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "boxclient/backend_data.h"
#include "boxclient/browser/browser_state.h"
#include "boxclient/browser/item_data.h"
#include "boxclient/browser/tests/browser_fixture.h"
#include "boxclient/resources/browser_ids.h"
#include "platform/ui/controls/header_ctrl.h"
#include "platform/win32/system_time.h"
#include "tests/peers/boxdevice/box_device_peer.h"
#include "tests/support/test_env.h"
#include "tests/support/wait.h"

namespace list_sorting_test {

using namespace browser_fixture;  // NOLINT: the browser tests' helpers
using mfd::win32::MakeSystemTime;
namespace automation = mfd::ui::automation;
using namespace mfd::boxlib;  // NOLINT: the browser's ids

constexpr int kBox = 1;
constexpr int kFolder = 10;

int Sign(int value) { return value < 0 ? -1 : (value > 0 ? 1 : 0); }

int Compare(int level, int code, bool ascending, ItemData a, ItemData b,
            std::span<const BOX_RECORD> boxes = {}) {
  BoxListSort sort{level, code, ascending, boxes};
  return Sign(CompareBoxListItems(static_cast<LPARAM>(a), static_cast<LPARAM>(b),
                                  reinterpret_cast<LPARAM>(&sort)));
}

// The fields of a folder or document row that the comparison reads.
struct Entry {
  const char* name = "";
  DWORD colour = 0;
  DWORD size = 0;
  SYSTEMTIME created = MakeSystemTime(2026, 12, 1);
  SYSTEMTIME modified = MakeSystemTime(2026, 12, 1);
  int row = 0;
};

struct EntryRow {
  BOX_COLLECTION_ENTRY entry{};
  SHLIB_TREE_ITEM item;
  explicit EntryRow(const Entry& e) {
    std::strncpy(entry.name, e.name, sizeof(entry.name) - 1);
    entry.colour_mode = e.colour;
    entry.size = e.size;
    entry.created = e.created;
    entry.modified = e.modified;
    item.record = &entry;
    item.row = e.row;
  }
};

// Folder and document rows, at a box's top level and in a folder alike.
TEST(BoxlibListSortingCompare, FolderAndDocumentRows) {
  const SYSTEMTIME feb = MakeSystemTime(2026, 2, 1, 9);
  const SYSTEMTIME oct = MakeSystemTime(2026, 10, 1, 9);
  const SYSTEMTIME oct_later = MakeSystemTime(2026, 10, 1, 9, 0, 0, 1);
  const struct Case {
    const char* what;
    int code;
    bool ascending;
    Entry a, b;
    int expected;
  } cases[] = {
      {"names equal but for case", 0, true, {.name = "report"}, {.name = "REPORT"}, 0},
      {"names by the menu", 0, true, {.name = "alpha"}, {.name = "Beta"}, -1},
      {"names by the header", 21, true, {.name = "alpha"}, {.name = "Beta"}, -1},
      {"names by the header, descending", 21, false, {.name = "alpha"}, {.name = "Beta"}, 1},
      // Colour modes compare as their decimal texts.
      {"colour mode 10 before 2", 22, true, {.colour = 10}, {.colour = 2}, -1},
      {"colour modes equal", 1, true, {.colour = 3}, {.colour = 3}, 0},
      {"sizes equal", 25, true, {.size = 4096}, {.size = 4096}, 0},
      {"sizes unsigned", 2, true, {.size = 5}, {.size = 4000000000u}, -1},
      {"sizes by the header, descending", 25, false, {.size = 5}, {.size = 9}, 1},
      // Dates by value, not by their texts ("02" and "10" months).
      {"second time stamps", 27, true, {.modified = oct}, {.modified = feb}, 1},
      {"second time stamps by the menu", 3, true, {.modified = feb}, {.modified = oct}, -1},
      {"a millisecond apart", 27, true, {.modified = oct}, {.modified = oct_later}, -1},
      {"time stamps equal", 27, true, {.modified = oct}, {.modified = oct}, 0},
      {"first time stamps", 26, true, {.created = oct}, {.created = feb, .modified = oct}, 1},
      {"first time stamps, descending", 26, false, {.created = oct}, {.created = feb}, -1},
      {"collection order", 4, true, {.row = 3}, {.row = 1}, 1},
      {"collection order, never inverted", 4, false, {.row = 1}, {.row = 3}, -1},
      {"the same row", 4, true, {.row = 2}, {.row = 2}, 0},
      {"a code of another level", 36, true, {.name = "a", .size = 1}, {.name = "b", .size = 2}, 0},
  };
  for (int level : {kLevelBoxTop, kLevelFolder}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + ", level " + std::to_string(level));
      EntryRow a(c.a);
      EntryRow b(c.b);
      EXPECT_EQ(Compare(level, c.code, c.ascending, RecordItemData(&a.item),
                        RecordItemData(&b.item)),
                c.expected);
    }
  }
  // Names that fill their fields unterminated compare within the fields,
  // not on into the time stamps after them.
  EntryRow full_a({.created = MakeSystemTime(2026, 1, 1)});
  EntryRow full_b({.created = MakeSystemTime(2026, 9, 9)});
  std::memset(full_a.entry.name, 'x', sizeof full_a.entry.name);
  std::memset(full_b.entry.name, 'X', sizeof full_b.entry.name);
  EXPECT_EQ(Compare(kLevelFolder, 21, true, RecordItemData(&full_a.item),
                    RecordItemData(&full_b.item)),
            0);
  // A row without its record, or a row of another kind, compares as 0.
  EntryRow a({.name = "a"});
  SHLIB_TREE_ITEM bare;
  EXPECT_EQ(Compare(kLevelBoxTop, 0, true, RecordItemData(&a.item), RecordItemData(&bare)), 0);
  EXPECT_EQ(Compare(kLevelBoxTop, 0, true, RecordItemData(&a.item), BoxItemData(0)), 0);
}

// Page rows: equal page numbers compare as 0 (a consistent order), the
// paper sizes as text, the pixel size not at all.
TEST(BoxlibListSortingCompare, PageRows) {
  struct Page {
    DWORD number = 1;
    DWORD colour = 0;
    DWORD size = 0;
    DWORD paper = 9;
  };
  const struct Case {
    const char* what;
    int code;
    bool ascending;
    Page a, b;
    int expected;
  } cases[] = {
      {"page numbers equal", 31, true, {.number = 4}, {.number = 4}, 0},
      {"page numbers by the menu", 0, true, {.number = 2}, {.number = 10}, -1},
      {"page numbers, descending", 31, false, {.number = 2}, {.number = 10}, 1},
      {"page order", 4, true, {.number = 7}, {.number = 3}, 1},
      {"page order, never inverted", 4, false, {.number = 7}, {.number = 3}, 1},
      {"page order, the same page", 4, true, {.number = 3}, {.number = 3}, 0},
      {"colour mode 10 before 2", 32, true, {.colour = 10}, {.colour = 2}, -1},
      {"sizes", 37, true, {.size = 300}, {.size = 200}, 1},
      {"sizes, descending", 37, false, {.size = 300}, {.size = 200}, -1},
      {"sizes equal", 2, true, {.size = 300}, {.size = 300}, 0},
      {"paper 11 before 9", 36, true, {.paper = 11}, {.paper = 9}, -1},
      {"paper by the date command", 3, true, {.paper = 4}, {.paper = 9}, -1},
      {"the pixel-size column", 35, true, {.size = 1}, {.size = 2}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BOX_PAGE_RECORD a{};
    BOX_PAGE_RECORD b{};
    for (auto [record, page] : {std::pair{&a, c.a}, std::pair{&b, c.b}}) {
      record->number = page.number;
      record->colour_mode = page.colour;
      record->size = page.size;
      record->paper_size = page.paper;
    }
    EXPECT_EQ(Compare(kLevelPages, c.code, c.ascending, PageItemData(&a), PageItemData(&b)),
              c.expected);
  }
}

// Box rows: names, protections as text and the boxes' times; no size.
TEST(BoxlibListSortingCompare, BoxRows) {
  std::vector<BOX_RECORD> boxes(3);
  const struct {
    const char* name;
    DWORD protection;
    SYSTEMTIME time;
  } fields[] = {{"Scan", 1, MakeSystemTime(2026, 10, 1)},
                {"scan", 0, MakeSystemTime(2026, 2, 1)},
                {"Fax", 0, MakeSystemTime(2026, 2, 1)}};
  for (std::size_t i = 0; i < boxes.size(); ++i) {
    std::strncpy(boxes[i].name, fields[i].name, sizeof(boxes[i].name) - 1);
    boxes[i].protection = fields[i].protection;
    boxes[i].time = fields[i].time;
  }
  const struct Case {
    const char* what;
    int code;
    bool ascending;
    int a, b;
    int expected;
  } cases[] = {
      {"names equal but for case", 11, true, 0, 1, 0},
      {"names", 0, true, 2, 0, -1},
      {"names, descending", 11, false, 2, 0, 1},
      {"protection", 12, true, 0, 1, 1},
      {"times", 17, true, 0, 1, 1},
      {"times equal", 3, true, 1, 2, 0},
      {"no size at the box list", 2, true, 0, 2, 0},
      {"a box past the list", 11, true, 0, 3, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Compare(kLevelBoxes, c.code, c.ascending, BoxItemData(c.a), BoxItemData(c.b),
                      boxes),
              c.expected);
  }
  EXPECT_EQ(Compare(7, 0, true, BoxItemData(2), BoxItemData(0), boxes), 0) << "unknown level";
}

TEST(BoxlibListSortingCompare, SystemTimes) {
  const SYSTEMTIME a = MakeSystemTime(2026, 12, 1, 8);
  SYSTEMTIME bad = a;
  bad.wMonth = 13;
  EXPECT_EQ(CompareSystemTimes(a, a), 0);
  EXPECT_EQ(CompareSystemTimes(a, MakeSystemTime(2026, 12, 1, 8, 0, 1)), -1);
  EXPECT_EQ(CompareSystemTimes(MakeSystemTime(2027, 1, 1), a), 1);
  EXPECT_EQ(CompareSystemTimes(bad, a), 0);
  EXPECT_EQ(CompareSystemTimes(a, bad), 0);
}

TEST(BoxlibListSortingCompare, HeaderCodes) {
  const struct {
    int level;
    std::vector<int> codes;  // per column 0-6, -1: the column does not sort
  } levels[] = {
      {kLevelBoxes, {11, 12, -1, -1, -1, -1, 17}},
      {kLevelBoxTop, {21, 22, -1, -1, 25, 26, 27}},
      {kLevelFolder, {21, 22, -1, -1, 25, 26, 27}},
      {kLevelPages, {31, 32, -1, -1, -1, 36, 37}},
  };
  for (const auto& level : levels) {
    for (int column = 0; column < 7; ++column) {
      EXPECT_EQ(HeaderSortCode(level.level, column),
                level.codes[static_cast<std::size_t>(column)])
          << "level " << level.level << " column " << column;
    }
  }
}

// --- The browser.

// Box 1 holds folder 10 with three documents whose sizes differ by their
// pages' pixels.
std::filesystem::path WriteDevice() {
  const std::filesystem::path folder = mfd::test::SandboxDir() / "device";
  std::filesystem::create_directories(folder);
  auto document = [](int number, const char* name, int side) {
    return R"({"kind": "document", "number": )" + std::to_string(number) + R"(, "name": ")" +
           name + R"(", "colour_mode": 0, "attribute": 0, "pages": [{"generate": )" +
           R"({"kind": "bw", "width": )" + std::to_string(side) + R"(, "height": )" +
           std::to_string(side) + R"(}, "colour_mode": 0, "dpi": 200, "paper": 9}]})";
  };
  std::ofstream(folder / "device.json")
      << R"({"name": "Sort device", "clock": 5000, "engine_info": true, "boxes": [)"
      << R"({"number": 1, "name": "Open", "items": [)"
      << R"({"kind": "folder", "number": 10, "name": "Sub", "items": [)"
      << document(101, "Bravo", 64) << "," << document(102, "alpha", 1024) << ","
      << document(103, "Charlie", 512) << "]}]}]}";
  return folder;
}

// Each test starts and ends unsorted: the sort code outlives a browser.
class BoxlibListSorting : public testing::Test {
 protected:
  void SetUp() override { Reset(); }
  void TearDown() override { Reset(); }
  static void Reset() {
    TheBrowserState().sort_column = -1;
    TheBrowserState().sort_ascending = true;
  }
};

// The header's arrow: the columns that show an image, with that image.
struct Arrow {
  int column;
  int image;
  bool operator==(const Arrow&) const = default;
};
std::vector<Arrow> Arrows(HWND window) {
  std::vector<Arrow> arrows;
  auto headers = automation::GetColumnHeaders(window, kIdContentList);
  if (!headers) return arrows;
  for (std::size_t i = 0; i < headers->size(); ++i) {
    const automation::ColumnHeader& header = (*headers)[i];
    if ((header.format & HDF_IMAGE) == 0) continue;
    const int image = (header.format & HDF_BITMAP_ON_RIGHT) != 0 ? header.image : -1;
    arrows.push_back({static_cast<int>(i), image});
  }
  return arrows;
}

// The checked item of the View menu's sort pop-up; 0 for none, -1 for more.
UINT CheckedSortCommand(HWND window) {
  UINT checked = 0;
  for (UINT command : {kCmdSortByName, kCmdSortByType, kCmdSortBySize, kCmdSortByDate}) {
    auto item = automation::GetMenuItem(window, command);
    if (item && item->checked) checked = checked == 0 ? command : static_cast<UINT>(-1);
  }
  return checked;
}

// On the browser's thread: folder 10 of box 1 selected in the tree and
// loaded (again when `again`).
testing::AssertionResult LoadFolder(HWND window, SHLIB_TREE_ITEM* folder) {
  return RunStep(window, [&](TestBrowser& browser) {
    CTreeCtrl& tree = browser.tree();
    if (tree.GetCount() == 0) {
      if (browser.CreateTreeImageList() == nullptr) {
        return testing::AssertionFailure() << "no tree root";
      }
      CSHLIBException error;
      if (!browser.LoadCollection(kBox, 0, &error) ||
          !browser.LoadCollection(kBox, kFolder, &error)) {
        return testing::AssertionFailure() << "the folder is not loaded: " << error.GetCode();
      }
      folder->record =
          CSHLIBBackEndData::GetCollectionItem(browser.loader().FindCollection(kBox, 0), 1, 0);
      HTREEITEM item = tree.InsertItem("Sub", 11, 11, tree.GetRootItem());
      tree.SetItemData(item, RecordItemData(folder));
      tree.SelectItem(item);
    }
    if (browser.LoadFolderContents(folder, true) != 1) {
      return testing::AssertionFailure() << "the folder's contents are not loading";
    }
    return testing::AssertionSuccess();
  });
}

// Two clicks on the size header: ascending, then descending with image 1;
// the name header then sorts ascending again and takes the arrow. A reload
// keeps the order and shows the arrow again.
TEST_F(BoxlibListSorting, HeaderClicksOnAFolder) {
  mfd::test::BoxDevicePeer peer({{kAddress, WriteDevice().string()}});
  ASSERT_TRUE(Connect(peer));
  RunBrowser(0, [&](HWND window) {
    SHLIB_TREE_ITEM folder{kBox, kFolder, 0, 0, nullptr, nullptr, 0, 0xFFFF};
    ASSERT_TRUE(LoadFolder(window, &folder));
    ASSERT_TRUE(LoadEnds(window));
    EXPECT_EQ(RowTexts(window), (std::vector<std::string>{"Bravo", "alpha", "Charlie"}));
    EXPECT_TRUE(Arrows(window).empty());

    ASSERT_OK(automation::ClickColumn(window, kIdContentList, 4));
    EXPECT_EQ(RowTexts(window), (std::vector<std::string>{"Bravo", "Charlie", "alpha"}));
    EXPECT_EQ(Arrows(window), (std::vector<Arrow>{{4, 0}}));
    EXPECT_EQ(CheckedSortCommand(window), kCmdSortBySize);
    EXPECT_EQ(TheBrowserState().sort_column, 25);

    ASSERT_OK(automation::ClickColumn(window, kIdContentList, 4));
    EXPECT_EQ(RowTexts(window), (std::vector<std::string>{"alpha", "Charlie", "Bravo"}));
    EXPECT_EQ(Arrows(window), (std::vector<Arrow>{{4, 1}}));

    ASSERT_OK(automation::ClickColumn(window, kIdContentList, 0));
    EXPECT_EQ(RowTexts(window), (std::vector<std::string>{"alpha", "Bravo", "Charlie"}));
    EXPECT_EQ(Arrows(window), (std::vector<Arrow>{{0, 0}}));
    EXPECT_EQ(CheckedSortCommand(window), kCmdSortByName);

    // The columns of the reload are set afresh: the arrow comes back.
    ASSERT_TRUE(LoadFolder(window, &folder));
    ASSERT_TRUE(LoadEnds(window));
    EXPECT_EQ(RowTexts(window), (std::vector<std::string>{"alpha", "Bravo", "Charlie"}));
    EXPECT_EQ(Arrows(window), (std::vector<Arrow>{{0, 0}}));

    // The first time stamp has no menu item: its arrow on column 5 after a
    // reload too, the menu's check left on name.
    ASSERT_OK(automation::ClickColumn(window, kIdContentList, 5));
    ASSERT_OK(automation::ClickColumn(window, kIdContentList, 5));
    EXPECT_EQ(Arrows(window), (std::vector<Arrow>{{5, 1}}));
    ASSERT_TRUE(LoadFolder(window, &folder));
    ASSERT_TRUE(LoadEnds(window));
    EXPECT_EQ(Arrows(window), (std::vector<Arrow>{{5, 1}}));
    EXPECT_EQ(CheckedSortCommand(window), kCmdSortByName);
    TestBrowser::Run(window, [](TestBrowser& browser) { browser.tree().DeleteAllItems(); });
    ASSERT_OK(automation::Click(window, kIdCloseButton));
  });
}

// The size command: the arrow on column 4 at a box's top level and in a
// folder, on column 6 at the pages, always ascending; at the pages a click
// on the pixel-size column changes nothing, and the date command sorts by
// paper size.
TEST_F(BoxlibListSorting, SortCommandsByLevel) {
  mfd::test::BoxDevicePeer peer({{kAddress, WriteDevice().string()}});
  ASSERT_TRUE(Connect(peer));
  RunBrowser(0, [&](HWND window) {
    // The box's top level.
    TestBrowser::Run(window, [&](TestBrowser& browser) {
      CTreeCtrl& tree = browser.tree();
      ASSERT_NE(browser.CreateTreeImageList(), nullptr);
      HTREEITEM item = tree.InsertItem("box", 3, 3, tree.GetRootItem());
      tree.SetItemData(item, BoxItemData(0));
      tree.SelectItem(item);
      TheBackEnd().selection().box = kBox;
      CSHLIBException error;
      ASSERT_TRUE(browser.LoadCollection(kBox, 0, &error));
      ASSERT_EQ(browser.LoadBoxContents(false), 1);
    });
    ASSERT_TRUE(LoadEnds(window));
    EXPECT_EQ(TheBrowserState().browser_level, kLevelBoxTop);
    ASSERT_OK(automation::ClickMenuItem(window, kCmdSortBySize));
    EXPECT_EQ(Arrows(window), (std::vector<Arrow>{{4, 0}}));
    TestBrowser::Run(window, [](TestBrowser& browser) { browser.tree().DeleteAllItems(); });

    SHLIB_TREE_ITEM folder{kBox, kFolder, 0, 0, nullptr, nullptr, 0, 0xFFFF};
    ASSERT_TRUE(LoadFolder(window, &folder));
    ASSERT_TRUE(LoadEnds(window));
    ASSERT_OK(automation::ClickColumn(window, kIdContentList, 4));
    ASSERT_OK(automation::ClickColumn(window, kIdContentList, 4));
    ASSERT_OK(automation::ClickMenuItem(window, kCmdSortBySize));
    EXPECT_EQ(RowTexts(window), (std::vector<std::string>{"Bravo", "Charlie", "alpha"}));
    EXPECT_EQ(Arrows(window), (std::vector<Arrow>{{4, 0}}));
    EXPECT_EQ(CheckedSortCommand(window), kCmdSortBySize);
    EXPECT_EQ(TheBrowserState().sort_column, kSortCodeSize);

    // Page rows of the test's own: numbers, sizes and paper sizes.
    std::vector<BOX_PAGE_RECORD> pages(3);
    const DWORD sizes[] = {500, 100, 300};
    const DWORD papers[] = {9, 11, 4};
    TestBrowser::Run(window, [&](TestBrowser& browser) {
      CListCtrl& list = browser.content_list();
      browser.tree().DeleteAllItems();
      list.DeleteAllItems();
      TheBrowserState().browser_level = kLevelPages;
      for (std::size_t i = 0; i < pages.size(); ++i) {
        pages[i].number = static_cast<DWORD>(i + 1);
        pages[i].size = sizes[i];
        pages[i].paper_size = papers[i];
        const int row = list.InsertItem(static_cast<int>(i), std::to_string(i + 1), 0);
        list.SetItemData(row, PageItemData(&pages[i]));
      }
    });
    ASSERT_OK(automation::ClickMenuItem(window, kCmdSortBySize));
    EXPECT_EQ(RowTexts(window), (std::vector<std::string>{"2", "3", "1"}));
    EXPECT_EQ(Arrows(window), (std::vector<Arrow>{{6, 0}}));

    ASSERT_OK(automation::ClickColumn(window, kIdContentList, 4));
    EXPECT_EQ(RowTexts(window), (std::vector<std::string>{"2", "3", "1"}));
    EXPECT_EQ(Arrows(window), (std::vector<Arrow>{{6, 0}}));
    EXPECT_EQ(CheckedSortCommand(window), kCmdSortBySize);
    EXPECT_EQ(TheBrowserState().sort_column, kSortCodeSize);

    // Paper sizes as text: "11", "4", "9".
    ASSERT_OK(automation::ClickMenuItem(window, kCmdSortByDate));
    EXPECT_EQ(RowTexts(window), (std::vector<std::string>{"2", "3", "1"}));
    EXPECT_EQ(Arrows(window), (std::vector<Arrow>{{5, 0}}));
    EXPECT_EQ(CheckedSortCommand(window), kCmdSortByDate);

    // Name at the pages: page numbers; the arrow moves to column 0.
    ASSERT_OK(automation::ClickMenuItem(window, kCmdSortByName));
    EXPECT_EQ(RowTexts(window), (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_EQ(Arrows(window), (std::vector<Arrow>{{0, 0}}));
    TestBrowser::Run(window, [](TestBrowser& browser) {
      browser.content_list().DeleteAllItems();
      TheBrowserState().browser_level = kLevelBoxes;
    });
    ASSERT_OK(automation::Click(window, kIdCloseButton));
  });
}

}  // namespace list_sorting_test
