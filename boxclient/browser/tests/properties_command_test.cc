// The properties command against the simulated device: which sheet each
// selection gets (the tree's item, or the list's first selected row), and
// the state its pages read: the selection, CurrentBoxIndex, the page the
// page sheet starts at and the folder a document lies in; a page list the
// device has changed since is refused.

#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "boxclient/backend_data.h"
#include "boxclient/browser/browser_state.h"
#include "boxclient/browser/item_data.h"
#include "boxclient/browser/tests/browser_fixture.h"
#include "boxclient/browser/tests/pages_view.h"
#include "boxclient/resources/boxlib_resources.h"
#include "boxclient/resources/browser_ids.h"
#include "tests/peers/boxdevice/box_device_peer.h"
#include "tests/support/assert_ok.h"

namespace properties_command_test {

using namespace browser_fixture;  // NOLINT: the browser tests' helpers
namespace automation = mfd::ui::automation;
using namespace mfd::boxlib;  // NOLINT: the browser's ids

// What a sheet's pages would read when it ran.
struct SheetRun {
  BrowserSheet sheet = BrowserSheet::kBox;
  DWORD box = 0;
  DWORD folder = 0;
  DWORD document = 0;
  int box_index = -1;
  int page_index = -1;
  std::string folder_name;
  bool operator==(const SheetRun&) const = default;
};

std::ostream& operator<<(std::ostream& out, const SheetRun& run) {
  return out << "sheet " << static_cast<int>(run.sheet) << " box " << run.box << " folder "
             << run.folder << " document " << run.document << " box index " << run.box_index
             << " page " << run.page_index << " folder name '" << run.folder_name << "'";
}

// The browser noting the sheets it was asked to run, answering `answer`.
class RunNotingBrowser : public TestBrowser {
 public:
  RunNotingBrowser() : TestBrowser(0) {}
  INT_PTR answer = IDOK;
  std::vector<SheetRun> runs() const {
    std::lock_guard lock(mutex_);
    return runs_;
  }

 protected:
  INT_PTR RunPropertySheet(BrowserSheet sheet) override {
    const BoxSelection& selection = TheBackEnd().selection();
    const SHLIBBrowserState& state = TheBrowserState();
    std::lock_guard lock(mutex_);
    runs_.push_back({sheet, selection.box, selection.folder, selection.document,
                     state.current_box_index, state.property_page_index,
                     state.property_folder_name});
    return answer;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<SheetRun> runs_;
};

// The device's boxes under the root, box 1's top level under its item and
// the documents of its folder "Letters" under the folder's item.
testing::AssertionResult ShowTree(TestBrowser& b) {
  CSHLIBException error;
  if (b.box_tree().LoadBoxList(&error) != 1) {
    return testing::AssertionFailure() << "the box list is not loaded: " << error.GetCode();
  }
  HTREEITEM root = b.CreateTreeImageList();
  if (root == nullptr) return testing::AssertionFailure() << "no tree root";
  if (b.box_tree().LoadBoxesIntoTree(root, error) != 1) {
    return testing::AssertionFailure() << "the boxes are not in the tree";
  }
  HTREEITEM box = b.tree().GetChildItem(root);
  TheBackEnd().selection().box = 1;
  if (!b.LoadCollection(1, 0, &error)) {
    return testing::AssertionFailure() << "box 1 is not loaded: " << error.GetCode();
  }
  if (b.AddCollectionToTree(box) != 1) {
    return testing::AssertionFailure() << "box 1's top level is not in the tree";
  }
  for (HTREEITEM item = b.tree().GetChildItem(box); item != nullptr;
       item = b.tree().GetNextSiblingItem(item)) {
    SHLIB_TREE_ITEM* record = RecordOf(b.tree().GetItemData(item));
    if (record == nullptr || record->folder != 10) continue;
    if (!b.LoadCollection(1, 10, &error)) {
      return testing::AssertionFailure() << "folder 10 is not loaded: " << error.GetCode();
    }
    if (!b.AddDocumentsToTree(record, item)) {
      return testing::AssertionFailure() << "folder 10's documents are not in the tree";
    }
  }
  return testing::AssertionSuccess();
}

// The item at `path` of item texts below the root; null when missing.
HTREEITEM Find(TestBrowser& b, const std::vector<std::string>& path) {
  HTREEITEM item = b.tree().GetRootItem();
  for (const std::string& text : path) {
    HTREEITEM child = b.tree().GetChildItem(item);
    while (child != nullptr && b.tree().GetItemText(child) != text) {
      child = b.tree().GetNextSiblingItem(child);
    }
    if (child == nullptr) return nullptr;
    item = child;
  }
  return item;
}

void RunProperties(HWND window) {
  TestBrowser::Run(window, [](TestBrowser& b) { b.SendMessage(WM_COMMAND, kCmdProperties, 0); });
}

class PropertiesCommandTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(Connect(peer_));
    TheBrowserState().device.device_address = kAddress;
    ForgetSheets();
  }
  // What an earlier sheet left: the command must set or clear it.
  static void ForgetSheets() {
    SHLIBBrowserState& state = TheBrowserState();
    state.property_folder_name = "earlier";
    state.property_page_index = 7;
    state.current_box_index = -1;
  }
  void TearDown() override {
    SHLIBBrowserState& state = TheBrowserState();
    state.browser_level = kLevelBoxes;
    state.list_selection_active = false;
  }

  OfficePeer peer_;
};

// The tree's item decides when no row is selected: nothing for the device
// root, the box sheet for a box, the folder sheet for a folder, and a
// document's sheet with its folder's name (as the tree shows it) inside a
// folder and none at the box's top level, its pages from the first; a box
// row at the device root gets the box sheet.
TEST_F(PropertiesCommandTest, TheSelectionChoosesTheSheet) {
  const std::string kBox1 = "001 Open box";
  struct Case {
    const char* what;
    std::vector<std::string> tree_item;  // below the root
    bool box_row;                        // the root's first box row selected too
    std::vector<SheetRun> runs;
  } const cases[] = {
      {"the device root", {}, false, {}},
      {"a box", {kBox1}, false, {{BrowserSheet::kBox, 1, 0, 0, -1, 7, "earlier"}}},
      {"a folder", {kBox1, "Letters"}, false, {{BrowserSheet::kFolder, 1, 10, 0, 0, 7, "earlier"}}},
      {"a document at the box's top level", {kBox1, "Mixed"}, false,
       {{BrowserSheet::kDocument, 1, 0, 2, 0, 0, ""}}},
      {"a document inside a folder", {kBox1, "Letters", "In folder"}, false,
       {{BrowserSheet::kDocument, 1, 10, 11, 0, 0, "Letters"}}},
      {"a box row at the device root", {}, true, {{BrowserSheet::kBox, 1, 0, 0, 0, 7, "earlier"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ForgetSheets();
    ASSERT_TRUE(Connect(peer_)) << "closing the browser before closed it";
    RunNotingBrowser browser;
    RunBrowser(0, [&](HWND window) {
      testing::AssertionResult shown = testing::AssertionSuccess();
      TestBrowser::Run(window, [&](TestBrowser& b) {
        shown = ShowTree(b);
        if (!shown) return;
        HTREEITEM item = Find(b, c.tree_item);
        ASSERT_NE(item, nullptr);
        b.tree().SelectItem(item);
        BoxSelection& selection = TheBackEnd().selection();
        selection = BoxSelection{1, "", 0, 0};
        TheBrowserState().browser_level = kLevelBoxes;
        TheBrowserState().list_selection_active = false;
        if (c.box_row) {
          b.FillBoxList();
          ASSERT_EQ(b.content_list().GetItemCount(), b.box_tree().box_count());
          TheBrowserState().current_box_index = 0;
          b.content_list().SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
          TheBrowserState().list_selection_active = true;
        }
      });
      ASSERT_TRUE(shown);
      RunProperties(window);
      EXPECT_EQ(browser.runs(), c.runs);
      ASSERT_OK(automation::Click(window, kIdCloseButton));
    }, &browser);
  }
}

// A document's sheet that could not show its data leaves the error icon.
TEST_F(PropertiesCommandTest, AFailedDocumentSheetShowsTheErrorIcon) {
  RunNotingBrowser browser;
  browser.answer = 0;
  RunBrowser(0, [&](HWND window) {
    ASSERT_TRUE(RunStep(window, [](TestBrowser& b) {
      if (testing::AssertionResult shown = ShowTree(b); !shown) return shown;
      b.SetStatusMessage(kStatusConnectedBitmap);
      b.tree().SelectItem(Find(b, {"001 Open box", "Mixed"}));
      return testing::AssertionSuccess();
    }));
    RunProperties(window);
    ASSERT_EQ(browser.runs().size(), 1u);
    TestBrowser::Run(window, [](TestBrowser& b) {
      EXPECT_EQ(b.status_bitmap_id(), kStatusErrorBitmap);
    });
    ASSERT_OK(automation::Click(window, kIdCloseButton));
  }, &browser);
}

// In the pages view the first selected row's page starts the page sheet;
// once the document changed on the device (a second later, within the same
// minute, so its shown date reads the same) the pages shown are out of date
// and the user is told instead.
TEST_F(PropertiesCommandTest, ThePagesViewStartsAtTheSelectedPageUnlessTheDocumentChanged) {
  PagesView view;
  RunNotingBrowser browser;
  RunBrowser(0, [&](HWND window) {
    TestBrowser::Run(window, [&](TestBrowser& b) {
      ShowPages(b, &view, 3);
      b.content_list().SetItemState(2, LVIS_SELECTED, LVIS_SELECTED);
      TheBrowserState().list_selection_active = true;
    });
    RunProperties(window);
    const std::vector<SheetRun> page_run = {
        {BrowserSheet::kPage, 1, 0, kMixedDocument, -1, 2, "earlier"}};
    EXPECT_EQ(browser.runs(), page_run);
    ASSERT_TRUE(peer_.Control(kAddress, "document",
                              R"({"box": 1, "folder": 0, "document": {"number": 2,)"
                              R"( "name": "Mixed", "modified": "2026-12-01T09:30:01"}})"));
    ::PostMessage(window, WM_COMMAND, kCmdProperties, 0);
    auto told = automation::AnswerMessageBox(IDOK);
    ASSERT_OK(told);
    EXPECT_EQ(told->text, Text(448) + "\n" + Text(449));
    EXPECT_EQ(told->caption, Text(355));
    EXPECT_EQ(browser.runs(), page_run) << "no second sheet";
    ASSERT_OK(automation::Click(window, kIdCloseButton));
  }, &browser);
}

}  // namespace properties_command_test
