// A sort under the person's selection on the screen (the rendering backend
// on a virtual display): the contact clicked next is the only one
// selected, on the screen as in the viewer, and Delete removes it alone.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "addressbook/viewer/tests/viewer_screen_fixture.h"
#include "platform/ui/controls/list_ctrl.h"
#include "tests/support/assert_ok.h"

namespace sort_delete_screen_test {

using namespace bookview_test;              // NOLINT: the viewer tests' helpers
using namespace mfd::ui::wx::test_support;  // NOLINT: the backend tests' helpers
using mfd::ui::wx::WaitForWidget;
using mfd::ui::wx::WidgetView;

// The View menu's Details and Sort By Fax Number, and Edit's Delete.
constexpr UINT kDetails = 32788, kSortByFax = 32790, kDelete = 32774;

// The row whose first column names `name`, -1 for none.
int RowNaming(const std::vector<std::string>& rows, const std::string& name) {
  const auto at = std::find_if(rows.begin(), rows.end(),
                               [&](const std::string& row) { return row.find(name) != std::string::npos; });
  return at == rows.end() ? -1 : static_cast<int>(at - rows.begin());
}

using ViewerSortDeleteScreenTest = ViewerScreenTest;

TEST_F(ViewerSortDeleteScreenTest, AClickAfterASortSelectsOneContactAndDeleteRemovesIt) {
  books_.Store(BookFile(148), Contact("Alpha", "Temp", "999", ""));
  books_.Store(BookFile(148), Contact("Bravo", "Temp", "111", ""));
  books_.Store(BookFile(148), Contact("Charlie", "Temp", "555", ""));
  ASSERT_OK(automation::SelectTreeItem(window_, kIdTree, {Text(58), Text(59), Text(65)}, kViewerAnswers));
  ASSERT_OK(automation::ClickMenuItem(window_, kDetails, kViewerAnswers));
  const HWND list = Control(kIdList);
  const auto model_selection = [&] {
    std::vector<int> rows;
    EXPECT_TRUE(automation::OnWindowThread(window_, [&](CWnd& w) {
      auto* view = static_cast<CListCtrl*>(w.GetDlgItem(kIdList));
      for (int i = view->GetNextItem(-1, LVNI_SELECTED); i != -1; i = view->GetNextItem(i, LVNI_SELECTED)) {
        rows.push_back(i);
      }
    }).ok());
    return rows;
  };
  auto shown = WaitForWidget(
      list, [](const WidgetView& w) { return w.value == 3 && w.row_height > 0; }, mfd::test::kOnScreenWait);
  ASSERT_TRUE(shown) << "the three contacts are listed";
  const int alpha = RowNaming(shown->items, "Alpha");
  ASSERT_GE(alpha, 0);
  POINT at = ScreenPointOfRow(list, alpha);
  ASSERT_GE(at.x, 0);
  ASSERT_TRUE(mfd::test::ClickAt(at.x, at.y));
  ASSERT_TRUE(Eventually([&] { return model_selection() == std::vector<int>{alpha}; }));

  // By fax number: Alpha's 999 goes last.
  ASSERT_OK(automation::ClickMenuItem(window_, kSortByFax, kViewerAnswers));
  shown = WaitForWidget(
      list, [](const WidgetView& w) { return w.items.size() == 3 && RowNaming(w.items, "Alpha") == 2; },
      mfd::test::kOnScreenWait);
  ASSERT_TRUE(shown) << "Alpha did not move down";
  const int bravo = RowNaming(shown->items, "Bravo");
  ASSERT_GE(bravo, 0);
  at = ScreenPointOfRow(list, bravo);
  // Aside from the first click, which may have hit the same row's place:
  // the two would make a double click.
  ASSERT_TRUE(mfd::test::ClickAt(at.x + 40, at.y));
  EXPECT_TRUE(Eventually([&] { return model_selection() == std::vector<int>{bravo}; }))
      << "the viewer has " << testing::PrintToString(model_selection());
  EXPECT_TRUE(WaitForWidget(list, [&](const WidgetView& w) { return w.selected == std::vector<int>{bravo}; },
                            mfd::test::kOnScreenWait))
      << "the screen shows " << testing::PrintToString(mfd::ui::wx::ViewWidget(list).value_or(WidgetView{}).selected);

  // Posted: the question it asks holds the window.
  ::PostMessage(window_, WM_COMMAND, kDelete, 0);
  ASSERT_OK(automation::AnswerMessageBox(IDYES, kViewerAnswers));
  auto left = WaitForWidget(list, [](const WidgetView& w) { return w.value == 2; }, kViewerAnswers);
  ASSERT_TRUE(left) << "the list keeps " << mfd::ui::wx::ViewWidget(list).value_or(WidgetView{}).value << " rows";
  EXPECT_GE(RowNaming(left->items, "Alpha"), 0);
  EXPECT_GE(RowNaming(left->items, "Charlie"), 0);
  EXPECT_EQ(RowNaming(left->items, "Bravo"), -1);
}

}  // namespace sort_delete_screen_test
