// The tree's navigation against the simulated device: the box items, a
// protected box's password asked once, a refused password undone, an
// empty box losing its button, a document changed on the device shown
// with a fresh record; and the password rule as a table.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "boxclient/browser/browser_state.h"
#include "boxclient/browser/item_data.h"
#include "boxclient/browser/tests/browser_fixture.h"
#include "boxclient/browser/tree_navigation.h"
#include "boxclient/devices/device_dialog_resources.h"
#include "boxclient/resources/browser_ids.h"
#include "boxclient/selection.h"
#include "tests/peers/boxdevice/box_device_peer.h"
#include "tests/support/test_env.h"
#include "tests/support/wait.h"

namespace tree_navigation_test {

using namespace browser_fixture;  // NOLINT: the browser tests' helpers
using tree_navigation::AsksBoxPassword;
using tree_navigation::PasswordCase;
namespace automation = mfd::ui::automation;
using namespace mfd::boxlib;  // NOLINT: the browser's ids

constexpr char kDevice[] = "Navigation device";
constexpr UINT kOpen = TVIS_SELECTED | TVIS_EXPANDED | TVIS_EXPANDEDONCE;
constexpr UINT kCollapsed = TVIS_SELECTED | TVIS_EXPANDEDONCE;

// Box 5 "Scan" protected by "secret" with a document; box 42 "Fax" with
// document 1 "Memo"; box 123 "Empty"; box 0 "Nameless".
std::filesystem::path WriteDevice() {
  const std::filesystem::path folder = mfd::test::SandboxDir() / "navigation_device";
  std::filesystem::create_directories(folder);
  std::error_code exists;
  std::filesystem::create_directory_symlink(
      mfd::test::BoxDevicePeer::FixtureFile("office/pages"), folder / "pages", exists);
  const std::string document =
      R"({"kind": "document", "number": 1, "name": "Memo", "colour_mode": 0, "attribute": 0,)"
      R"( "created": "2026-12-01T09:00:00", "modified": "2026-12-01T09:30:00",)"
      R"( "pages": [{"image": "pages/letter.pbm", "colour_mode": 0, "attribute": 0,)"
      R"( "dpi": 200, "paper": 9}]})";
  std::ofstream(folder / "device.json")
      << R"({"name": "Navigation", "clock": 5000, "engine_info": true, "boxes": [)"
      << R"({"number": 5, "name": "Scan", "password": "secret", "items": [)" << document << "]},"
      << R"({"number": 42, "name": "Fax", "items": [)" << document << "]},"
      << R"({"number": 123, "name": "Empty", "items": []},)"
      << R"({"number": 0, "name": "Nameless", "items": []}]})";
  return folder;
}

// The password rule: B is box 1; P the item loaded last; O the box the
// selection came from.
TEST(BoxlibTreeNavigation, PasswordRule) {
  const ItemData b = BoxItemData(1);
  const ItemData other = BoxItemData(2);
  const ItemData root = RootItemData();
  const struct {
    const char* name;
    PasswordCase c;
    bool asks;
  } cases[] = {
      {"first visit", {TVIS_SELECTED, b, root, root, false, false}, true},
      {"first visit, retry pending", {TVIS_SELECTED, b, root, root, true, false}, false},
      {"already open and selected", {kOpen, b, other, other, false, false}, false},
      {"open, same box loaded", {kOpen, b, b, other, false, false}, false},
      {"collapsed, from another box", {kCollapsed, b, other, other, false, false}, true},
      {"collapsed, from its own item", {kCollapsed, b, other, b, false, false}, false},
      {"collapsed after a collapse", {kCollapsed, b, other, other, false, true}, false},
      {"collapsed, retry pending", {kCollapsed, b, other, other, true, false}, false},
      {"loaded last, from its own document", {TVIS_SELECTED, b, b, b, false, false}, false},
      {"loaded last, from another box", {TVIS_SELECTED, b, b, other, false, false}, true},
      {"loaded last, from another box after a collapse", {TVIS_SELECTED, b, b, other, false, true},
       false},
      {"loaded last, retry pending", {kCollapsed, b, b, root, true, false}, true},
      {"nothing loaded yet", {TVIS_SELECTED, b, 0, 0, false, false}, true},
  };
  for (const auto& c : cases) EXPECT_EQ(AsksBoxPassword(c.c), c.asks) << c.name;
}

TEST(BoxlibTreeNavigation, SameSystemTimeSeesEveryField) {
  const SYSTEMTIME base{2026, 12, 2, 1, 9, 30, 0, 0};
  EXPECT_TRUE(tree_navigation::SameSystemTime(base, base));
  SYSTEMTIME other_weekday = base;
  other_weekday.wDayOfWeek = 5;
  EXPECT_TRUE(tree_navigation::SameSystemTime(base, other_weekday));
  for (WORD SYSTEMTIME::*field : {&SYSTEMTIME::wYear, &SYSTEMTIME::wMonth, &SYSTEMTIME::wDay,
                                   &SYSTEMTIME::wHour, &SYSTEMTIME::wMinute, &SYSTEMTIME::wSecond,
                                   &SYSTEMTIME::wMilliseconds}) {
    SYSTEMTIME changed = base;
    ++(changed.*field);
    EXPECT_FALSE(tree_navigation::SameSystemTime(base, changed));
  }
}

class BoxlibTreeNavigationBrowser : public TreeBrowserTest {
 protected:
  BoxlibTreeNavigationBrowser() : TreeBrowserTest(WriteDevice(), kDevice) {}

  static void SetUpTestSuite() {
    RegisterResourceTables(DeviceDialogTable(), {}, DeviceBitmapTable());
  }

  std::string SelectedText(HWND window) {
    std::string text;
    TestBrowser::Run(window, [&](TestBrowser& b) {
      if (HTREEITEM item = b.tree().GetSelectedItem()) text = b.tree().GetItemText(item);
    });
    return text;
  }

  // The item at `path` is in the tree, once the handler that answered a
  // dialog has gone on.
  static bool Appears(HWND window, const std::vector<std::string>& path) {
    bool found = false;
    return mfd::test::WaitUntil(
        [&] {
          TestBrowser::Run(window, [&](TestBrowser& b) { found = FindTreeItem(b, path) != nullptr; });
          return found;
        },
        std::chrono::seconds(20));
  }

  // The password dialog is answered: the password typed and OK, or Cancel.
  static testing::AssertionResult AnswerPassword(const char* password) {
    auto dialog = automation::WaitForDialog(kPasswordDialog);
    RETURN_FAILURE_IF_NOT_OK(dialog);
    if (password == nullptr) {
      RETURN_FAILURE_IF_NOT_OK(automation::Click(*dialog, IDCANCEL));
      return testing::AssertionSuccess();
    }
    RETURN_FAILURE_IF_NOT_OK(automation::SetText(*dialog, kIdPasswordEdit, password));
    RETURN_FAILURE_IF_NOT_OK(automation::Click(*dialog, IDOK));
    return testing::AssertionSuccess();
  }

  static bool PasswordAsked() {
    return automation::WaitForDialog(kPasswordDialog, std::chrono::milliseconds(300)).ok();
  }

};

// Numbers written with leading zeros to three digits, box 0 by its name;
// each box offers its button before it is read, and an empty box loses it
// once selected, its list at the box's top level.
TEST_F(BoxlibTreeNavigationBrowser, BoxItemsAndAnEmptyBox) {
  RunBrowser(0, [&](HWND window) {
    ASSERT_TRUE(ShowBoxTree(window));
    TestBrowser::Run(window, [](TestBrowser& b) {
      CTreeCtrl& tree = b.tree();
      HTREEITEM root = tree.GetRootItem();
      const struct {
        std::string text;
        int image, selected;
      } expected[] = {{"005 Scan", 1, 2}, {"042 Fax", 3, 4}, {"123 Empty", 3, 4}, {"Nameless", 3, 4}};
      HTREEITEM box = tree.GetChildItem(root);
      for (const auto& e : expected) {
        SCOPED_TRACE(e.text);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(tree.GetItemText(box), e.text);
        int image = -1, selected = -1;
        tree.GetItemImage(box, image, selected);
        EXPECT_EQ(image, e.image);
        EXPECT_EQ(selected, e.selected);
        EXPECT_TRUE(tree.ItemHasChildren(box));
        EXPECT_EQ(tree.GetChildItem(box), nullptr);
        box = tree.GetNextSiblingItem(box);
      }
      EXPECT_EQ(box, nullptr);
    });
    ASSERT_OK(automation::SelectTreeItem(window, kIdTree, {kDevice, "123 Empty"}));
    EXPECT_FALSE(PasswordAsked());
    TestBrowser::Run(window, [](TestBrowser& b) {
      HTREEITEM empty = FindTreeItem(b, {kDevice, "123 Empty"});
      EXPECT_FALSE(b.tree().ItemHasChildren(empty));
      EXPECT_EQ(TheBrowserState().browser_level, kLevelBoxTop);
      EXPECT_EQ(TheBackEnd().selection().box, 123u);
    });
    ASSERT_OK(automation::SelectTreeItem(window, kIdTree, {kDevice, "042 Fax"}));
    ASSERT_TRUE(LoadEnds(window));
    TestBrowser::Run(window, [](TestBrowser& b) {
      HTREEITEM fax = FindTreeItem(b, {kDevice, "042 Fax"});
      EXPECT_TRUE(b.tree().ItemHasChildren(fax));
      EXPECT_NE(FindTreeItem(b, {kDevice, "042 Fax", "Memo"}), nullptr);
      EXPECT_EQ(b.content_list().GetItemCount(), 1);
    });
    ASSERT_OK(automation::Click(window, kIdCloseButton));
  }, &browser_);
}

// The password asked on the first visit; typed right, the box opens with
// its document; back on the box from its document, and expanded, nothing
// is asked again.
TEST_F(BoxlibTreeNavigationBrowser, AProtectedBoxAsksItsPasswordOnce) {
  RunBrowser(0, [&](HWND window) {
    ASSERT_TRUE(ShowBoxTree(window));
    ASSERT_OK(automation::SelectTreeItem(window, kIdTree, {kDevice, "005 Scan"}));
    ASSERT_TRUE(AnswerPassword("secret"));
    ASSERT_TRUE(Appears(window, {kDevice, "005 Scan", "Memo"}));
    ASSERT_TRUE(LoadEnds(window));
    TestBrowser::Run(window, [](TestBrowser&) {
      EXPECT_EQ(TheBackEnd().selection().password, "secret");
    });
    ASSERT_OK(automation::ExpandTreeItem(window, kIdTree, {kDevice, "005 Scan"}, true));
    ASSERT_OK(automation::SelectTreeItem(window, kIdTree, {kDevice, "005 Scan", "Memo"}));
    EXPECT_FALSE(PasswordAsked());
    ASSERT_TRUE(LoadEnds(window));
    ASSERT_OK(automation::SelectTreeItem(window, kIdTree, {kDevice, "005 Scan"}));
    EXPECT_FALSE(PasswordAsked());
    EXPECT_EQ(SelectedText(window), "005 Scan");
    ASSERT_TRUE(LoadEnds(window));
    ASSERT_OK(automation::Click(window, kIdCloseButton));
  }, &browser_);
}

// The protected box opened with its password, another box clicked, then
// the protected box's document clicked: it opens with the password given,
// nothing asked or refused, its page listed.
TEST_F(BoxlibTreeNavigationBrowser, AProtectedBoxsDocumentFromAnotherBoxOpensWithItsPassword) {
  RunBrowser(0, [&](HWND window) {
    ASSERT_TRUE(ShowBoxTree(window));
    ASSERT_OK(automation::SelectTreeItem(window, kIdTree, {kDevice, "005 Scan"}));
    ASSERT_TRUE(AnswerPassword("secret"));
    ASSERT_TRUE(Appears(window, {kDevice, "005 Scan", "Memo"}));
    ASSERT_TRUE(LoadEnds(window));
    ASSERT_OK(automation::SelectTreeItem(window, kIdTree, {kDevice, "042 Fax"}));
    ASSERT_TRUE(LoadEnds(window));
    ASSERT_OK(automation::SelectTreeItem(window, kIdTree, {kDevice, "005 Scan", "Memo"}));
    EXPECT_FALSE(PasswordAsked());
    auto told = automation::AnswerMessageBox(IDOK, std::chrono::milliseconds(500));
    EXPECT_FALSE(told.ok()) << told->text;
    ASSERT_TRUE(LoadEnds(window));
    TestBrowser::Run(window, [](TestBrowser& b) {
      EXPECT_EQ(TheBackEnd().selection().box, 5u);
      EXPECT_EQ(TheBackEnd().selection().password, "secret");
      EXPECT_EQ(TheBrowserState().browser_level, kLevelPages);
      EXPECT_EQ(b.content_list().GetItemCount(), 1);
    });
    ASSERT_OK(automation::Click(window, kIdCloseButton));
  }, &browser_);
}

// From a document of box 42, the protected box's password refused: box
// 42's item is selected again and the box stays unread.
TEST_F(BoxlibTreeNavigationBrowser, ARefusedPasswordGoesBackToTheDocumentsBox) {
  RunBrowser(0, [&](HWND window) {
    ASSERT_TRUE(ShowBoxTree(window));
    ASSERT_OK(automation::SelectTreeItem(window, kIdTree, {kDevice, "042 Fax"}));
    ASSERT_TRUE(LoadEnds(window));
    ASSERT_OK(automation::SelectTreeItem(window, kIdTree, {kDevice, "042 Fax", "Memo"}));
    ASSERT_TRUE(LoadEnds(window));
    ASSERT_OK(automation::SelectTreeItem(window, kIdTree, {kDevice, "005 Scan"}));
    ASSERT_TRUE(AnswerPassword(nullptr));
    std::string selected;
    EXPECT_TRUE(mfd::test::WaitUntil(
        [&] {
          selected = SelectedText(window);
          return selected == "042 Fax";
        },
        std::chrono::seconds(20)))
        << selected;
    ASSERT_TRUE(LoadEnds(window));
    TestBrowser::Run(window, [](TestBrowser& b) {
      EXPECT_EQ(b.tree().GetChildItem(FindTreeItem(b, {kDevice, "005 Scan"})), nullptr);
      EXPECT_EQ(TheBackEnd().selection().box, 42u);
    });
    ASSERT_OK(automation::Click(window, kIdCloseButton));
  }, &browser_);
}

// The document's second time stamp moved on the device by one second
// after its box was read: selected, it shows the device's record.
TEST_F(BoxlibTreeNavigationBrowser, ADocumentChangedOnTheDeviceIsShownAfresh) {
  RunBrowser(0, [&](HWND window) {
    ASSERT_TRUE(ShowBoxTree(window));
    ASSERT_OK(automation::SelectTreeItem(window, kIdTree, {kDevice, "042 Fax"}));
    ASSERT_TRUE(LoadEnds(window));
    ASSERT_TRUE(peer_.Control(kAddress, "document",
                              R"({"box": 42, "folder": 0, "document": {"number": 1, "name": "Memo",)"
                              R"( "modified": "2026-12-01T09:30:01"}})"));
    ASSERT_OK(automation::SelectTreeItem(window, kIdTree, {kDevice, "042 Fax", "Memo"}));
    ASSERT_TRUE(LoadEnds(window));
    TestBrowser::Run(window, [](TestBrowser& b) {
      const SHLIB_TREE_ITEM* memo = RecordOf(b.tree().GetItemData(FindTreeItem(b, {kDevice, "042 Fax", "Memo"})));
      ASSERT_NE(memo, nullptr);
      ASSERT_NE(memo->record, nullptr);
      EXPECT_EQ(memo->record->modified.wMinute, 30);
      EXPECT_EQ(memo->record->modified.wSecond, 1);
      EXPECT_EQ(TheBrowserState().browser_level, kLevelPages);
      EXPECT_EQ(TheSelection().document_name, "Memo");
    });
    ASSERT_OK(automation::Click(window, kIdCloseButton));
  }, &browser_);
}

// The focus back on the tree is a click on it, unless a message box of the
// browser gave it back as it closed: then the tree's selection is not
// shown again (the click's mark, the download state, stays).
TEST_F(BoxlibTreeNavigationBrowser, FocusGivenBackByAMessageBoxIsNoClick) {
  RunBrowser(0, [&](HWND window) {
    ASSERT_TRUE(ShowBoxTree(window));
    auto download_state = [&] {
      int state = -1;
      TestBrowser::Run(window, [&](TestBrowser&) { state = TheBrowserState().download_state; });
      return state;
    };
    auto focus_tree_with_mark = [&](bool through_list) {
      TestBrowser::Run(window, [&](TestBrowser& b) {
        b.tree().SetFocus();
        TheBrowserState().download_state = 7;
        if (through_list) {
          b.content_list().SetFocus();
          b.tree().SetFocus();
        }
      });
    };
    focus_tree_with_mark(true);
    EXPECT_EQ(download_state(), 0) << "the focus back from the list is a click";
    focus_tree_with_mark(false);
    // The box holds the browser's thread until it is answered.
    std::thread error_box([&] {
      TestBrowser::Run(window, [](TestBrowser& b) {
        CSHLIBException error;
        b.ReportError(51, &error);
      });
    });
    auto answered = automation::AnswerMessageBox(IDOK, std::chrono::seconds(20));
    error_box.join();
    ASSERT_OK(answered);
    EXPECT_EQ(download_state(), 7);
    focus_tree_with_mark(true);
    EXPECT_EQ(download_state(), 0) << "the mark ends with the box";
    ASSERT_OK(automation::Click(window, kIdCloseButton));
  }, &browser_);
  TheBrowserState().download_state = 0;
}

}  // namespace tree_navigation_test
