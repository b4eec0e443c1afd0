// The format class and flags a transfer learns from its pages, over mixes
// of colour modes and attributes.

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "boxclient/backend_data.h"
#include "boxclient/browser/item_data.h"
#include "boxclient/browser/page_choice.h"
#include "boxclient/browser/tests/browser_fixture.h"
#include "boxclient/resources/browser_ids.h"
#include "boxclient/selection.h"

namespace page_choice_test {

TEST(BoxlibPageChoice, ClassAndFlagsOfPageMixes) {
  using Page = std::pair<DWORD, DWORD>;  // colour mode, attribute
  const struct {
    const char* name;
    std::vector<Page> pages;
    int format_class;
    bool attribute_0, attribute_1, attribute_2, shrink, compression;
  } rows[] = {
      {"none", {}, 1, true, true, true, false, false},
      {"black and white, attribute 0", {{0, 0}}, 0, true, false, false, true, true},
      {"grey, attribute 2", {{1, 2}}, 7, false, false, true, true, false},
      {"black and white then grey, attribute 2", {{0, 2}, {1, 2}}, 7, false, false, true, true, false},
      {"other mode, attribute 2", {{10, 2}}, 1, false, false, true, true, false},
      {"colour, attribute 0", {{2, 0}}, 2, true, false, false, false, false},
      {"colour, attribute 1", {{3, 1}}, 2, false, true, false, false, false},
      // Colour with attribute 2 keeps the class so far.
      {"colour, attribute 2", {{2, 2}}, 1, false, false, true, false, false},
      {"grey attribute 2, then colour attribute 2", {{1, 2}, {2, 2}}, 7, false, false, true, true,
       false},
      // After class 7 a colour page of another attribute stays 7; after 0 it is 0.
      {"grey attribute 2, then colour", {{1, 2}, {2, 0}}, 7, false, false, false, true, false},
      {"black and white, then colour", {{0, 0}, {3, 0}}, 0, true, false, false, true, true},
      // A page of class 0 ends any mix at 0.
      {"colour, then black and white", {{2, 0}, {0, 1}}, 0, false, false, false, true, true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    PageChoice choice;
    for (const auto& [mode, attribute] : row.pages) FoldPageIntoChoice(mode, attribute, &choice);
    EXPECT_EQ(choice.format_class, row.format_class);
    EXPECT_EQ(choice.all_attribute_0, row.attribute_0);
    EXPECT_EQ(choice.all_attribute_1, row.attribute_1);
    EXPECT_EQ(choice.all_attribute_2, row.attribute_2);
    EXPECT_EQ(choice.shrink_allowed, row.shrink);
    EXPECT_EQ(choice.compression_allowed, row.compression);
  }
}

// The pages level's selected rows become the selection's page list in
// list order, from the first selected row on, with copies of their records
// and the folder and document of the selection; the class and flags follow
// those pages only.
TEST(BoxlibPageChoice, SelectedRowsBecomeThePageList) {
  using browser_fixture::TestBrowser;
  BOX_PAGE_RECORD pages[4] = {};
  const DWORD modes[4][2] = {{0, 0}, {1, 2}, {2, 0}, {1, 2}};  // colour mode, attribute
  for (DWORD i = 0; i < 4; ++i) {
    pages[i].number = i + 1;
    pages[i].colour_mode = modes[i][0];
    pages[i].attribute = modes[i][1];
    pages[i].width = 100 + i;
  }
  browser_fixture::RunBrowser(0, [&](HWND window) {
    TestBrowser::Run(window, [&](TestBrowser& browser) {
      BoxSelection& selection = TheBackEnd().selection();
      selection.folder = 10;
      selection.document = 7;
      // No selected tree item: the build fails before any node.
      CListCtrl& list = browser.content_list();
      for (int i = 0; i < 4; ++i) {
        list.InsertItem(i, "page", 0);
        list.SetItemData(i, PageItemData(&pages[i]));
      }
      list.SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
      list.SetItemState(3, LVIS_SELECTED, LVIS_SELECTED);
      ReplaceSelectedPages(nullptr);
      EXPECT_FALSE(browser.BuildSelectedPageList(2, nullptr));
      EXPECT_EQ(TheSelection().pages, nullptr);

      ASSERT_NE(browser.CreateTreeImageList(), nullptr);
      ASSERT_TRUE(browser.BuildSelectedPageList(0, nullptr));
      EXPECT_EQ(browser.downloads().page_choice().chosen_pages, 0);
      EXPECT_EQ(TheSelection().pages, nullptr);

      ASSERT_TRUE(browser.BuildSelectedPageList(2, nullptr));
      EXPECT_EQ(browser.downloads().page_choice().chosen_pages, 2);
      // Two grey pages of attribute 2: class 7, the black-and-white and
      // colour pages not selected count for nothing.
      EXPECT_EQ(browser.downloads().page_choice().format_class, 7);
      EXPECT_FALSE(browser.downloads().page_choice().compression_allowed);
      const SHLIB_PAGE_NODE* node = TheSelection().pages;
      for (const DWORD number : {2u, 4u}) {
        SCOPED_TRACE(number);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->folder, 10u);
        EXPECT_EQ(node->document, 7u);
        EXPECT_EQ(node->page, number);
        ASSERT_NE(node->page_record, nullptr);
        EXPECT_NE(node->page_record, &pages[number - 1]);
        EXPECT_EQ(node->page_record->width, 100 + number - 1);
        node = node->next;
      }
      EXPECT_EQ(node, nullptr);

      // With a tail the nodes follow it; a start past the first selected
      // row skips it.
      SHLIB_PAGE_NODE* tail = TheSelection().pages->next;
      list.SetItemState(2, LVIS_SELECTED, LVIS_SELECTED);
      ASSERT_TRUE(browser.BuildSelectedPageList(3, tail));
      EXPECT_EQ(browser.downloads().page_choice().chosen_pages, 2);
      EXPECT_EQ(browser.downloads().page_choice().format_class, 7);
      ASSERT_NE(tail->next, nullptr);
      EXPECT_EQ(tail->next->page, 3u);
      ASSERT_NE(tail->next->next, nullptr);
      EXPECT_EQ(tail->next->next->page, 4u);
      ReplaceSelectedPages(nullptr);
    });
    ASSERT_OK(mfd::ui::automation::Click(window, mfd::boxlib::kIdCloseButton));
  });
}

}  // namespace page_choice_test
