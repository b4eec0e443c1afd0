// The tree's folder and document items against the simulated device: a
// folder's documents added with their records and images, the pictures of
// expanded folders and boxes, and every record freed with its item.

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

namespace tree_items_test {

using namespace browser_fixture;  // NOLINT: the browser tests' helpers
namespace automation = mfd::ui::automation;
using namespace mfd::boxlib;  // NOLINT: the browser's ids

// Box 1 "Open" holds folder 10 with documents 101 (colour mode 1) and 102
// (colour mode 10); box 2 "Locked" is protected by "secret".
std::filesystem::path WriteDevice() {
  const std::filesystem::path folder = mfd::test::SandboxDir() / "tree_device";
  std::filesystem::create_directories(folder);
  std::filesystem::create_directory_symlink(
      mfd::test::BoxDevicePeer::FixtureFile("office/pages"), folder / "pages");
  auto document = [](int number, int mode) {
    return R"({"kind": "document", "number": )" + std::to_string(number) + R"(, "name": "Doc )" +
           std::to_string(number) + R"(", "colour_mode": )" + std::to_string(mode) +
           R"(, "attribute": 0, "pages": [{"image": "pages/letter.pbm",)"
           R"( "colour_mode": 0, "attribute": 0, "dpi": 200, "paper": 9}]})";
  };
  std::ofstream(folder / "device.json")
      << R"({"name": "Tree device", "clock": 5000, "engine_info": true, "boxes": [)"
      << R"({"number": 1, "name": "Open", "items": [)"
      << R"({"kind": "folder", "number": 10, "name": "Sub", "items": [)" << document(101, 1)
      << "," << document(102, 10) << "]}]},"
      << R"({"number": 2, "name": "Locked", "password": "secret", "items": []}]})";
  return folder;
}

int SelectedImage(CTreeCtrl& tree, HTREEITEM item) {
  int image = -1;
  int selected = -1;
  tree.GetItemImage(item, image, selected);
  return selected;
}

TEST(BoxlibBrowserTree, DocumentImagesByColourMode) {
  const int cases[][2] = {{0, 6}, {1, 9}, {2, 10}, {3, 8}, {10, 7}};
  for (const auto& [mode, image] : cases) {
    BOX_COLLECTION_ENTRY entry{};
    entry.kind = 1;
    entry.colour_mode = static_cast<DWORD>(mode);
    EXPECT_EQ(BoxTree::GetTreeImageIndex(&entry), image) << mode;
  }
}

// A folder's documents under its item, the folder borrowing the cached
// collection; the selected images as the folder and the boxes expand and
// collapse; then the device root's children deleted with their records
// and a document's page list (ASan reports any left behind).
TEST(BoxlibBrowserTree, FolderDocumentsAddedAndDeleted) {
  mfd::test::BoxDevicePeer peer({{kAddress, WriteDevice().string()}});
  ASSERT_TRUE(Connect(peer));
  RunBrowser(0, [&](HWND window) {
    TestBrowser::Run(window, [&](TestBrowser& browser) {
      CTreeCtrl& tree = browser.tree();
      CSHLIBException error;
      ASSERT_EQ(browser.box_tree().LoadBoxList(&error), 1);
      ASSERT_EQ(browser.box_tree().box_count(), 2);
      HTREEITEM root = browser.CreateTreeImageList();
      ASSERT_NE(root, nullptr);
      HTREEITEM boxes[2];
      for (int i = 0; i < 2; ++i) {
        boxes[i] = tree.InsertItem("box", 3, 3, root);
        tree.SetItemData(boxes[i], BoxItemData(i));
      }
      TheBackEnd().selection().box = 1;
      ASSERT_TRUE(browser.LoadCollection(1, 0, &error));
      ASSERT_TRUE(browser.LoadCollection(1, 10, &error));
      BOX_COLLECTION_ENTRY* top = browser.loader().FindCollection(1, 0);
      ASSERT_NE(top, nullptr);
      SHLIB_TREE_ITEM* folder = browser.box_tree().NewTreeRecord(SHLIB_TREE_ITEM{
          1, 10, 0, 0, CSHLIBBackEndData::GetCollectionItem(top, 1, 0), nullptr, 0, 0xFFFF});
      HTREEITEM folder_item = tree.InsertItem("Sub", 11, 11, boxes[0]);
      tree.SetItemData(folder_item, RecordItemData(folder));

      SHLIB_TREE_ITEM missing{1, 99, 0, 0, nullptr, nullptr, 0, 0xFFFF};
      EXPECT_FALSE(browser.AddDocumentsToTree(&missing, folder_item));
      EXPECT_EQ(tree.GetChildItem(folder_item), nullptr);

      ASSERT_TRUE(browser.AddDocumentsToTree(folder, folder_item));
      EXPECT_EQ(folder->contents, browser.loader().FindCollection(1, 10));
      const struct {
        std::string name;
        int document, image;
      } documents[] = {{"Doc 101", 101, 9}, {"Doc 102", 102, 7}};
      HTREEITEM child = tree.GetChildItem(folder_item);
      for (const auto& expected : documents) {
        SCOPED_TRACE(expected.name);
        ASSERT_NE(child, nullptr);
        EXPECT_EQ(tree.GetItemText(child), expected.name);
        EXPECT_EQ(SelectedImage(tree, child), expected.image);
        const SHLIB_TREE_ITEM* record = RecordOf(tree.GetItemData(child));
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->box, 1);
        EXPECT_EQ(record->folder, 10);
        EXPECT_EQ(record->document, expected.document);
        EXPECT_EQ(record->filled, 0xFFFF);
        child = tree.GetNextSiblingItem(child);
      }
      EXPECT_EQ(child, nullptr);

      // State 0x42 collapsed after a first expansion, 0x62 expanded; other
      // states leave the picture. Boxes follow the current box's protection.
      struct Case {
        HTREEITEM item;
        int current_box;
        UINT state;
        int selected;
      };
      const Case cases[] = {
          {folder_item, 0, 0x62, 12}, {folder_item, 0, 0x42, 11}, {folder_item, 0, 0x22, 11},
          {boxes[0], 0, 0x62, 4},     {boxes[0], 0, 0x42, 3},     {boxes[1], 1, 0x62, 2},
          {boxes[1], 1, 0x42, 1},     {boxes[1], 1, 0x02, 1},
      };
      for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << tree.GetItemText(c.item) << " " << c.state);
        TheBrowserState().current_box_index = c.current_box;
        browser.box_tree().UpdateFolderImage(c.state, tree.GetItemData(c.item), c.item);
        EXPECT_EQ(SelectedImage(tree, c.item), c.selected);
      }

      // A document's page list goes with its item.
      HTREEITEM first = tree.GetChildItem(folder_item);
      SetDocumentPages(RecordOf(tree.GetItemData(first)), PageList{});
      browser.DeleteTreeChildren(root);
      EXPECT_FALSE(browser.box_tree().rebuilding());
      EXPECT_EQ(tree.GetChildItem(root), nullptr);
      EXPECT_EQ(tree.GetCount(), 1u);
      // The cache still holds the folder's collection.
      EXPECT_NE(browser.loader().FindCollection(1, 10), nullptr);
    });
    ASSERT_OK(automation::Click(window, kIdCloseButton));
  });
}

// The office device's box 1 holds folder "Letters" (document "In folder"
// and folder "Old"), and "Old" holds document "Nested".
class BoxlibNestedFolders : public TreeBrowserTest {
 protected:
  BoxlibNestedFolders()
      : TreeBrowserTest(mfd::test::BoxDevicePeer::FixtureFile("office"), "Office") {}
};

// A folder inside a folder is an item of its own: chosen in the tree or
// opened from its parent's list, it shows its own contents, and its
// documents open.
TEST_F(BoxlibNestedFolders, AFolderInsideAFolderShowsItsOwnContents) {
  const struct {
    std::vector<std::string> path;
    std::vector<std::string> rows;
    DWORD folder;  // the selection's
    std::vector<std::string> tree_children;
  } cases[] = {
      {{"001 Open box", "Letters"}, {"Old", "In folder"}, 10, {"Old", "In folder"}},
      {{"001 Open box", "Letters", "Old"}, {"Nested"}, 12, {"Nested"}},
      {{"001 Open box", "Letters", "Old", "Nested"}, {"Page 1"}, 12, {}},
  };
  RunBrowser(0, [&](HWND window) {
    ASSERT_OK(automation::ClickMenuItem(window, kCmdDetailsView));
    for (const auto& c : cases) {
      SCOPED_TRACE(c.path.back());
      ASSERT_TRUE(OpenPath(window, c.path));
      EXPECT_EQ(RowTexts(window), c.rows);
      TestBrowser::Run(window, [&](TestBrowser& b) {
        EXPECT_EQ(TheBackEnd().selection().folder, c.folder);
        std::vector<std::string> path{"Office"};
        path.insert(path.end(), c.path.begin(), c.path.end());
        std::vector<std::string> children;
        HTREEITEM item = FindTreeItem(b, path);
        ASSERT_NE(item, nullptr);
        for (HTREEITEM child = b.tree().GetChildItem(item); child != nullptr;
             child = b.tree().GetNextSiblingItem(child)) {
          children.push_back(b.tree().GetItemText(child));
        }
        EXPECT_EQ(children, c.tree_children);
      });
    }
    EXPECT_EQ(TheSelection().document_name, "Nested");
    // "Old" opened from the list of "Letters".
    ASSERT_TRUE(OpenPath(window, {"001 Open box", "Letters"}));
    ASSERT_TRUE(SelectRows(window, {"Old"}));
    ASSERT_OK(automation::PressKey(window, kIdContentList, VK_RETURN));
    ASSERT_TRUE(LoadEnds(window, kLoadLimit));
    EXPECT_EQ(RowTexts(window), std::vector<std::string>{"Nested"});
    TestBrowser::Run(window, [](TestBrowser& b) {
      EXPECT_EQ(b.tree().GetItemText(b.tree().GetSelectedItem()), "Old");
    });
    ASSERT_OK(automation::Click(window, kIdCloseButton));
  }, &browser_);
}

}  // namespace tree_items_test
