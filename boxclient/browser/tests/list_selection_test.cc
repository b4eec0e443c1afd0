// List selection against the simulated device: the commands and status
// texts for what the list has selected at each level, Select All, and
// opening rows (a box with its password, a document of a box's top level,
// a single page's properties, a document changed on the device).

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "boxclient/backend_data.h"
#include "boxclient/browser/browser_state.h"
#include "boxclient/browser/item_data.h"
#include "boxclient/browser/tests/browser_fixture.h"
#include "boxclient/browser/tests/pages_view.h"
#include "boxclient/browser/tests/sheet_browser.h"
#include "boxclient/devices/device_dialog_resources.h"
#include "boxclient/resources/browser_ids.h"
#include "boxclient/selection.h"
#include "tests/peers/boxdevice/box_device_peer.h"
#include "tests/support/wait.h"

namespace list_selection_test {

using namespace browser_fixture;  // NOLINT: the browser tests' helpers
namespace automation = mfd::ui::automation;
using namespace mfd::boxlib;  // NOLINT: the browser's ids

std::string Pane1(TestBrowser& browser) { return browser.status_bar().GetText(1); }

int RowOf(TestBrowser& browser, const std::string& text) {
  for (int row = 0; row < browser.content_list().GetItemCount(); ++row) {
    if (browser.content_list().GetItemText(row, 0) == text) return row;
  }
  return -1;
}

class BoxlibBrowserListSelection : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    RegisterResourceTables(DeviceDialogTable(), {}, DeviceBitmapTable());
  }
  void SetUp() override {
    ASSERT_TRUE(Connect(peer_));
    TheBrowserState().device.device_address = kAddress;
  }
  void TearDown() override {
    SHLIBBrowserState& state = TheBrowserState();
    state.browser_level = kLevelBoxes;
    state.list_selection_active = false;
    state.list_item_inserted = false;
  }

  OfficePeer peer_;
};

// The device root and a box's top level: a box row offers properties and
// refresh and becomes the selection's box; nothing selected at the root
// greys properties and shows the device's address; a folder row greys
// transfer and delete and counts its documents; a document row offers them
// and counts its pages.
TEST_F(BoxlibBrowserListSelection, BoxListAndBoxTopLevelRows) {
  RunBrowser(0, [&](HWND window) {
    ASSERT_TRUE(RunStep(window, [](TestBrowser& browser) { return ShowBoxes(browser); }));
    ASSERT_OK(automation::Select(window, kIdContentList, kProtectedBoxIndex));
    TestBrowser::Run(window, [](TestBrowser& browser) {
      EXPECT_EQ(Offered(browser), (Commands{false, false, true, false, true}));
      EXPECT_EQ(TheBrowserState().current_box_index, kProtectedBoxIndex);
      EXPECT_EQ(TheBackEnd().selection().box, 2u);
      EXPECT_TRUE(TheBrowserState().list_selection_active);
      EXPECT_EQ(TheBrowserState().download_state, 0);
      browser.content_list().SetItemState(-1, 0, LVIS_SELECTED);
      EXPECT_FALSE(Offered(browser).properties);
      EXPECT_FALSE(Offered(browser).transfer);
      EXPECT_EQ(Pane1(browser), kAddress);
    });
    ASSERT_TRUE(ShowOpenBox(window));
    TestBrowser::Run(window, [](TestBrowser& browser) {
      const struct {
        const char* name;
        Commands offered;
        std::string pane;
      } rows[] = {
          {"Letters", {false, false, true, false, true}, Text(346) + " 1"},
          {"Mixed", {true, true, true, false, true}, Text(345) + " 10"},
      };
      for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const int index = RowOf(browser, row.name);
        ASSERT_GE(index, 0);
        browser.content_list().SetItemState(-1, 0, LVIS_SELECTED);
        browser.content_list().SetItemState(index, LVIS_SELECTED, LVIS_SELECTED);
        EXPECT_EQ(Offered(browser), row.offered);
        EXPECT_EQ(Pane1(browser), row.pane);
        EXPECT_EQ(browser.GetDlgItem(kIdTransferButton)->IsWindowEnabled() != FALSE,
                  row.offered.transfer);
      }
      EXPECT_EQ(TheSelection().document_name, "Mixed");
    });
    ASSERT_OK(automation::Click(window, kIdCloseButton));
  });
}

// Rows the loader inserts are counted in pane 1 as they come, and the
// transfer, delete and Select All commands stay greyed meanwhile.
TEST_F(BoxlibBrowserListSelection, InsertedRowsAreCounted) {
  RunBrowser(0, [&](HWND window) {
    ASSERT_TRUE(RunStep(window, [](TestBrowser& browser) {
      if (testing::AssertionResult shown = ShowBoxes(browser); !shown) return shown;
      browser.UpdateMenus(true, 0xB, true);
      return testing::AssertionSuccess();
    }));
    ASSERT_TRUE(ShowOpenBox(window));
    // The loader's last notice, posted after its end, writes the box's
    // count over the running one.
    std::string pane;
    EXPECT_TRUE(mfd::test::WaitUntil(
        [&] {
          TestBrowser::Run(window, [&](TestBrowser& browser) { pane = Pane1(browser); });
          return pane == Text(342) + " 5";
        },
        std::chrono::seconds(20)))
        << pane;
    TestBrowser::Run(window, [](TestBrowser& browser) {
      EXPECT_EQ(Offered(browser), (Commands{false, false, true, false, true}));
      EXPECT_FALSE(TheBrowserState().list_item_inserted);
      // One more row, counted against the box's five items.
      const int row = browser.content_list().InsertItem(5, "extra", 0);
      EXPECT_EQ(Pane1(browser), Text(342) + " 6 " + Text(266) + " 5");
      browser.content_list().DeleteItem(row);
    });
    ASSERT_OK(automation::Click(window, kIdCloseButton));
  });
}

// The pages view: one page offers properties; a second greys them and
// marks a multiple selection; clicking empty space offers the document's
// commands; Ctrl+A selects every page.
TEST_F(BoxlibBrowserListSelection, PagesViewSelection) {
  PagesView view;
  RunBrowser(0, [&](HWND window) {
    ASSERT_TRUE(RunStep(
        window, [&](TestBrowser& browser) { return ShowPages(browser, &view, 3); }));
    ASSERT_OK(automation::Select(window, kIdContentList, 0));
    TestBrowser::Run(window, [](TestBrowser& browser) {
      EXPECT_EQ(Offered(browser), (Commands{true, true, true, true, false}));
      EXPECT_TRUE(browser.selection_marks().page_selection);
      EXPECT_FALSE(browser.selection_marks().multi_page_selection);
      EXPECT_EQ(Pane1(browser), "1 " + Text(343) + " 3 " + Text(344));
      browser.content_list().SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
      EXPECT_FALSE(Offered(browser).properties);
      EXPECT_TRUE(browser.selection_marks().multi_page_selection);
      EXPECT_EQ(Pane1(browser), "2 " + Text(343) + " 3 " + Text(344));
      browser.content_list().SetItemState(-1, 0, LVIS_SELECTED);
      EXPECT_EQ(Offered(browser), (Commands{true, true, true, true, true}));
      EXPECT_FALSE(browser.selection_marks().page_selection);
      EXPECT_EQ(Pane1(browser), Text(345) + " 10");
    });
    ASSERT_OK(automation::PressKey(window, kIdContentList, 'A', automation::Modifiers::kControl));
    TestBrowser::Run(window, [](TestBrowser& browser) {
      EXPECT_EQ(browser.content_list().GetSelectedCount(), 3u);
      EXPECT_TRUE(browser.selection_marks().multi_page_selection);
      EXPECT_FALSE(Offered(browser).properties);
      EXPECT_EQ(browser.GetMenu()->GetMenuState(kCmdSelectAll, MF_BYCOMMAND) & MF_CHECKED,
                MF_CHECKED);
      EXPECT_EQ(Pane1(browser), "3 " + Text(343) + " 3 " + Text(344));
    });
    ASSERT_OK(automation::Click(window, kIdCloseButton));
  });
}

// Select All on a document of one page leaves properties offered and no
// multiple selection.
TEST_F(BoxlibBrowserListSelection, SelectAllOnOnePage) {
  PagesView view;
  RunBrowser(0, [&](HWND window) {
    ASSERT_TRUE(RunStep(
        window, [&](TestBrowser& browser) { return ShowPages(browser, &view, 1); }));
    ::SendMessage(window, WM_COMMAND, kCmdSelectAllPages, 0);
    TestBrowser::Run(window, [](TestBrowser& browser) {
      EXPECT_EQ(browser.content_list().GetSelectedCount(), 1u);
      EXPECT_TRUE(Offered(browser).properties);
      EXPECT_FALSE(browser.selection_marks().multi_page_selection);
      EXPECT_TRUE(TheBrowserState().list_selection_active);
    });
    ASSERT_OK(automation::Click(window, kIdCloseButton));
  });
}

// Enter with several pages does nothing; with one page the sheet runs,
// its first page that row's; once the document changed on the device (a
// second later, the same minute) the user is told and no sheet runs.
TEST_F(BoxlibBrowserListSelection, EnterOpensOnePagesPropertiesUnlessTheDocumentChanged) {
  PagesView view;
  SheetNotingBrowser browser;
  RunBrowser(0, [&](HWND window) {
    ASSERT_TRUE(RunStep(window, [&](TestBrowser& b) {
      if (testing::AssertionResult shown = ShowPages(b, &view, 3); !shown) return shown;
      b.content_list().SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
      b.content_list().SetItemState(2, LVIS_SELECTED, LVIS_SELECTED);
      b.content_list().SetFocus();
      TheBackEnd().selection().document = 99;
      return testing::AssertionSuccess();
    }));
    ASSERT_OK(automation::PressKey(window, 0, VK_RETURN));
    TestBrowser::Run(window, [&](TestBrowser& b) {
      EXPECT_TRUE(browser.sheets().empty());
      EXPECT_EQ(TheBackEnd().selection().document, 99u);
      b.content_list().SetItemState(0, 0, LVIS_SELECTED);
    });
    ASSERT_OK(automation::PressKey(window, 0, VK_RETURN));
    TestBrowser::Run(window, [&](TestBrowser& b) {
      EXPECT_EQ(browser.sheets(), (std::vector<BrowserSheet>{BrowserSheet::kPage}));
      EXPECT_EQ(TheBrowserState().property_page_index, 2);
      EXPECT_EQ(TheBackEnd().selection().document, static_cast<DWORD>(kMixedDocument));
      EXPECT_EQ(CWnd::GetFocus(), &b.content_list());
    });
    ASSERT_TRUE(peer_.Control(kAddress, "document",
                              R"({"box": 1, "folder": 0, "document": {"number": 2, "name": "Mixed",)"
                              R"( "modified": "2026-12-01T09:30:01"}})"));
    ASSERT_OK(automation::PressKey(window, 0, VK_RETURN));
    auto told = automation::AnswerMessageBox(IDOK);
    ASSERT_OK(told);
    EXPECT_EQ(told->text, Text(448) + "\n" + Text(449));
    EXPECT_EQ(told->caption, Text(355));
    EXPECT_EQ(browser.sheets().size(), 1u);
    ASSERT_OK(automation::Click(window, kIdCloseButton));
  }, &browser);
}

// Opening a protected box asks its password: cancelled, the tree stays as
// it was; an open box's item is selected without a question.
TEST_F(BoxlibBrowserListSelection, OpeningABoxAsksItsPassword) {
  RunBrowser(0, [&](HWND window) {
    HTREEITEM root = nullptr;
    ASSERT_TRUE(RunStep(window, [&](TestBrowser& browser) {
      if (testing::AssertionResult shown = ShowBoxes(browser); !shown) return shown;
      root = browser.tree().GetRootItem();
      browser.content_list().SetItemState(kProtectedBoxIndex, LVIS_SELECTED, LVIS_SELECTED);
      return testing::AssertionSuccess();
    }));
    ASSERT_OK(automation::PressKey(window, kIdContentList, VK_RETURN));
    auto password = automation::WaitForDialog(kPasswordDialog);
    ASSERT_OK(password);
    ASSERT_OK(automation::Click(*password, IDCANCEL));
    // The click returns while the password's loop still runs; the first
    // Enter ends only after it, and a step sent sooner would run inside it.
    ASSERT_OK(automation::WaitForWindowGone(*password));
    TestBrowser::Run(window, [&](TestBrowser& browser) {
      EXPECT_EQ(browser.tree().GetSelectedItem(), root);
      EXPECT_FALSE(browser.selection_marks().password_retry);
      browser.content_list().SetItemState(-1, 0, LVIS_SELECTED);
      browser.content_list().SetItemState(kOpenBoxIndex, LVIS_SELECTED, LVIS_SELECTED);
      TheBackEnd().selection().password = "left over";
    });
    ASSERT_OK(automation::PressKey(window, kIdContentList, VK_RETURN));
    TestBrowser::Run(window, [&](TestBrowser& browser) {
      HTREEITEM selected = browser.tree().GetSelectedItem();
      ASSERT_NE(selected, nullptr);
      EXPECT_EQ(browser.tree().GetItemData(selected), BoxItemData(kOpenBoxIndex));
      EXPECT_TRUE(browser.selection_marks().password_retry);
      EXPECT_EQ(TheBackEnd().selection().password, "");
      EXPECT_EQ(TheBackEnd().selection().box, 1u);
    });
    ASSERT_OK(automation::Click(window, kIdCloseButton));
  });
}

// A document row of a box's top level opens its own item in the tree, not
// a folder's document of the same number.
TEST_F(BoxlibBrowserListSelection, DocumentRowOpensItsTreeItem) {
  RunBrowser(0, [&](HWND window) {
    ASSERT_TRUE(RunStep(window, [](TestBrowser& browser) { return ShowBoxes(browser); }));
    ASSERT_TRUE(ShowOpenBox(window));
    HTREEITEM wanted = nullptr;
    TestBrowser::Run(window, [&](TestBrowser& browser) {
      CTreeCtrl& tree = browser.tree();
      HTREEITEM box = tree.GetSelectedItem();
      // A folder's document 2 first, then the box's own document 2.
      for (int folder : {10, 0}) {
        HTREEITEM item = tree.InsertItem("doc", 6, 6, box);
        tree.SetItemData(item, RecordItemData(browser.box_tree().NewTreeRecord(
                                   SHLIB_TREE_ITEM{1, folder, kMixedDocument})));
        if (folder == 0) wanted = item;
      }
      const int row = RowOf(browser, "Mixed");
      ASSERT_GE(row, 0);
      browser.content_list().SetItemState(row, LVIS_SELECTED, LVIS_SELECTED);
      browser.ShowPageProperties();
      EXPECT_EQ(tree.GetSelectedItem(), wanted);
      EXPECT_TRUE(browser.selection_marks().password_retry);
    });
    ASSERT_OK(automation::Click(window, kIdCloseButton));
  });
}

}  // namespace list_selection_test
