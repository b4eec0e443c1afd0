// A sort or an edit under the person's selection on the screen (the
// rendering backend on a virtual display): the contact clicked next is the
// only one selected, on the screen as in the viewer, and Delete removes it
// alone after a question that names it.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "addressbook/manager/resources/sheet_ids.h"
#include "addressbook/viewer/tests/viewer_screen_fixture.h"
#include "common/bookapi/contactdb_binding.h"
#include "platform/ui/controls/list_ctrl.h"
#include "tests/support/assert_ok.h"

namespace sort_delete_screen_test {

using namespace bookview_test;              // NOLINT: the viewer tests' helpers
using namespace mfd::ui::wx::test_support;  // NOLINT: the backend tests' helpers
using mfd::ui::wx::WaitForWidget;
using mfd::ui::wx::WidgetView;

// The View menu's views and Sort By Fax Number, and Edit's Delete.
constexpr UINT kLargeIcons = 32785, kSmallIcons = 32786, kListStyle = 32787, kDetails = 32788;
constexpr UINT kSortByFax = 32790, kDelete = 32774, kProperties = 32773;

// The row whose first column names `name`, -1 for none.
int RowNaming(const std::vector<std::string>& rows, const std::string& name) {
  const auto at = std::find_if(rows.begin(), rows.end(),
                               [&](const std::string& row) { return row.find(name) != std::string::npos; });
  return at == rows.end() ? -1 : static_cast<int>(at - rows.begin());
}

// The rows the viewer holds selected.
std::vector<int> ModelSelection(HWND window) {
  std::vector<int> rows;
  EXPECT_TRUE(automation::OnWindowThread(window, [&](CWnd& w) {
    auto* view = static_cast<CListCtrl*>(w.GetDlgItem(kIdList));
    for (int i = view->GetNextItem(-1, LVNI_SELECTED); i != -1; i = view->GetNextItem(i, LVNI_SELECTED)) {
      rows.push_back(i);
    }
  }).ok());
  return rows;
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

// Another window on the book deletes the contact of the row a person then
// clicks, and adds one that takes its freed id: neither Delete nor a double
// click on the row reaches the new contact. The viewer says the row was
// out of date and shows the book as it is.
TEST_F(ViewerSortDeleteScreenTest, AStaleRowsDeleteOrPropertiesNeverReachAnotherContact) {
  const int alpha = books_.Store(BookFile(148), Contact("Alpha", "Temp", "999", ""));
  const int two = books_.Store(BookFile(148), Contact("Two", "Temp", "222", ""));
  ASSERT_OK(automation::SelectTreeItem(window_, kIdTree, {Text(58), Text(59), Text(65)}, kViewerAnswers));
  ASSERT_OK(automation::ClickMenuItem(window_, kDetails, kViewerAnswers));
  const HWND list = Control(kIdList);
  ASSERT_TRUE(WaitForWidget(list, [](const WidgetView& w) { return w.value == 2 && w.row_height > 0; },
                            mfd::test::kOnScreenWait));
  const struct {
    const char* what;
    int id;
    const char* shown;  // the row's contact
    const char* added;  // the other window's new contact
    bool double_click;
  } kCases[] = {
      {"Delete", two, "Two", "Four", false},
      {"Properties", alpha, "Alpha", "Five", true},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    auto shown = WaitForWidget(list, [&](const WidgetView& w) { return RowNaming(w.items, c.shown) >= 0; },
                               mfd::test::kOnScreenWait);
    ASSERT_TRUE(shown);
    {
      mfd::contactdb::ContactDbBinding db;
      ASSERT_TRUE(db.OpenWithRetry(BookFile(148), 'w'));
      EXPECT_EQ(db.Get<DeleteContactFn>("DeleteContact")(0, c.id), kContactDbOk);
      db.Close();
    }
    ASSERT_EQ(books_.Store(BookFile(148), Contact("Both", c.added, "503", "")), c.id) << "the freed id is given again";
    const POINT at = ScreenPointOfRow(list, RowNaming(shown->items, c.shown));
    ASSERT_GE(at.x, 0);
    if (c.double_click) {
      ASSERT_TRUE(mfd::test::DoubleClickAt(at.x + 20, at.y));
    } else {
      ASSERT_TRUE(mfd::test::ClickAt(at.x, at.y));
      ASSERT_TRUE(Eventually([&] { return ModelSelection(window_).size() == 1; }));
      ASSERT_TRUE(mfd::test::PressKeys({"Delete"}));
    }
    auto box = automation::AnswerMessageBox(IDOK, kViewerAnswers);
    ASSERT_OK(box);
    EXPECT_EQ(box->text, Text(926));
    EXPECT_EQ(books_.Read(BookFile(148), c.id).contact_id, c.id) << "the other window's contact stays";
    EXPECT_TRUE(WaitForWidget(list, [&](const WidgetView& w) { return RowNaming(w.items, c.added) >= 0; },
                              mfd::test::kOnScreenWait))
        << "the list shows the book as it is";
  }
  EXPECT_EQ(books_.Count(BookFile(148)), 2);
}

struct ViewCase {
  const char* name;
  UINT command;
};

std::string ViewCaseName(const testing::TestParamInfo<ViewCase>& info) { return info.param.name; }

class ViewerEditDeleteScreenTest : public ViewerScreenTest, public testing::WithParamInterface<ViewCase> {};

// Sorted by fax number, the contact sheet opened by a double click moves
// Alpha from the foot to the top; a plain click on Two then selects Two
// alone, and Delete asks about Two by its name and removes it alone.
TEST_P(ViewerEditDeleteScreenTest, AClickAfterAnEditMovedARowSelectsOneContactAndDeleteNamesAndRemovesIt) {
  books_.Store(BookFile(148), Contact("Alpha", "Temp", "999", ""));
  books_.Store(BookFile(148), Contact("Two", "Temp", "222", ""));
  books_.Store(BookFile(148), Contact("Three", "Temp", "333", ""));
  ASSERT_OK(automation::SelectTreeItem(window_, kIdTree, {Text(58), Text(59), Text(65)}, kViewerAnswers));
  ASSERT_OK(automation::ClickMenuItem(window_, GetParam().command, kViewerAnswers));
  ASSERT_OK(automation::ClickMenuItem(window_, kSortByFax, kViewerAnswers));
  const HWND list = Control(kIdList);
  auto shown = WaitForWidget(
      list, [](const WidgetView& w) { return w.items.size() == 3 && RowNaming(w.items, "Alpha") == 2; },
      mfd::test::kOnScreenWait);
  ASSERT_TRUE(shown) << "Alpha is not last by its fax number";

  // A click on the row, then Properties (posted: the sheet holds the
  // window): a double click's two presses may fall too far apart for one
  // on a loaded machine.
  POINT at = ScreenPointOfRow(list, 2);
  ASSERT_GE(at.x, 0);
  ASSERT_TRUE(mfd::test::ClickAt(at.x, at.y));
  ASSERT_TRUE(Eventually([&] { return ModelSelection(window_) == std::vector<int>{2}; }))
      << "the viewer has " << testing::PrintToString(ModelSelection(window_));
  ::PostMessage(window_, WM_COMMAND, kProperties, 0);
  automation::WindowQuery query;
  query.title = Text(54);
  query.kind = automation::Kind::kPropertySheet;
  auto sheet = automation::WaitForWindow(query, kViewerAnswers);
  ASSERT_OK(sheet);
  ASSERT_OK(automation::SetText(*sheet, mfd::bookmgr::kIdFax1, "000"));
  ASSERT_OK(automation::Click(*sheet, IDOK));
  ASSERT_OK(automation::WaitForWindowGone(*sheet, kViewerAnswers));
  shown = WaitForWidget(
      list, [](const WidgetView& w) { return w.items.size() == 3 && RowNaming(w.items, "Alpha") == 0; },
      mfd::test::kOnScreenWait);
  ASSERT_TRUE(shown) << "Alpha did not move to the top";
  const int two = RowNaming(shown->items, "Two");
  ASSERT_EQ(two, 1);

  at = ScreenPointOfRow(list, two);
  ASSERT_GE(at.x, 0);
  ASSERT_TRUE(mfd::test::ClickAt(at.x, at.y));
  EXPECT_TRUE(Eventually([&] { return ModelSelection(window_) == std::vector<int>{two}; }))
      << "the viewer has " << testing::PrintToString(ModelSelection(window_));
  EXPECT_TRUE(WaitForWidget(list, [&](const WidgetView& w) { return w.selected == std::vector<int>{two}; },
                            mfd::test::kOnScreenWait))
      << "the screen shows " << testing::PrintToString(mfd::ui::wx::ViewWidget(list).value_or(WidgetView{}).selected);

  // Posted: the question it asks holds the window.
  ::PostMessage(window_, WM_COMMAND, kDelete, 0);
  auto question = automation::AnswerMessageBox(IDYES, kViewerAnswers);
  ASSERT_OK(question);
  EXPECT_NE(question->text.find("Two Temp"), std::string::npos) << question->text;
  EXPECT_EQ(question->text.find("Alpha"), std::string::npos) << question->text;
  auto left = WaitForWidget(list, [](const WidgetView& w) { return w.value == 2; }, kViewerAnswers);
  ASSERT_TRUE(left) << "the list keeps " << mfd::ui::wx::ViewWidget(list).value_or(WidgetView{}).value << " rows";
  EXPECT_GE(RowNaming(left->items, "Alpha"), 0);
  EXPECT_GE(RowNaming(left->items, "Three"), 0);
  EXPECT_EQ(RowNaming(left->items, "Two"), -1);
  EXPECT_EQ(books_.Count(BookFile(148)), 2);
}

INSTANTIATE_TEST_SUITE_P(InEachView, ViewerEditDeleteScreenTest,
                         testing::Values(ViewCase{"Details", kDetails}, ViewCase{"List", kListStyle},
                                         ViewCase{"SmallIcons", kSmallIcons}, ViewCase{"LargeIcons", kLargeIcons}),
                         ViewCaseName);

}  // namespace sort_delete_screen_test
