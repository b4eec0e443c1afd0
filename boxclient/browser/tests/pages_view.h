// The pages view of box 1's document 2 ("Mixed") of the office device as
// the tree's navigation leaves it, for the tests of the list's menus.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "boxclient/backend_data.h"
#include "boxclient/browser/browser_state.h"
#include "boxclient/browser/item_data.h"
#include "boxclient/browser/tests/browser_fixture.h"

namespace browser_fixture {

// The page records the rows point to.
struct PagesView {
  std::vector<BOX_PAGE_RECORD> pages;
};

// On the browser's thread: the document's item under the device root,
// selected, and `count` page rows ("Page 1", ...) in the details style.
inline testing::AssertionResult ShowPages(TestBrowser& browser, PagesView* view, int count) {
  CSHLIBException error;
  if (!browser.LoadCollection(1, 0, &error)) {
    return testing::AssertionFailure() << "box 1 is not loaded: " << error.GetCode();
  }
  BOX_COLLECTION_ENTRY* entry = nullptr;
  const int entries = browser.GetCollectionCount(1, 0);
  for (int i = 0; i < entries && entry == nullptr; ++i) {
    BOX_COLLECTION_ENTRY* item = CSHLIBBackEndData::GetCollectionItem(
        browser.loader().FindCollection(1, 0), static_cast<DWORD>(entries), static_cast<DWORD>(i));
    if (item != nullptr && item->kind == 1 && item->number == kMixedDocument) entry = item;
  }
  if (entry == nullptr) return testing::AssertionFailure() << "no document " << kMixedDocument;
  CTreeCtrl& tree = browser.tree();
  HTREEITEM root = browser.CreateTreeImageList();
  if (root == nullptr) return testing::AssertionFailure() << "no tree root";
  HTREEITEM document = tree.InsertItem("Mixed", 6, 6, root);
  tree.SetItemData(document, RecordItemData(browser.box_tree().NewTreeRecord(
                                 SHLIB_TREE_ITEM{1, 0, kMixedDocument, 0, entry})));
  tree.SelectItem(document);
  TheBrowserState().browser_level = kLevelPages;
  browser.selection_marks().document_level = true;
  CListCtrl& list = browser.content_list();
  list.ModifyStyle(LVS_TYPEMASK, LVS_REPORT);
  list.DeleteAllItems();
  view->pages.assign(static_cast<std::size_t>(count), BOX_PAGE_RECORD{});
  for (int i = 0; i < count; ++i) {
    view->pages[static_cast<std::size_t>(i)].number = static_cast<DWORD>(i + 1);
    const int row = list.InsertItem(i, "Page " + std::to_string(i + 1), 0);
    list.SetItemData(row, PageItemData(&view->pages[static_cast<std::size_t>(i)]));
  }
  return testing::AssertionSuccess();
}

}  // namespace browser_fixture
