// Multiple-selection lists on the screen: what a person's clicks and keys
// select in the toolkit's list is the model's selection, and the model's
// selection is what the list draws.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/ui/controls/list_box.h"
#include "platform/ui/controls/list_ctrl.h"
#include "platform/ui/dialog.h"
#include "platform/ui/wx/tests/wx_test_support.h"
#include "tests/support/ui_test_support.h"

namespace mfd::ui::wx {
namespace wx_selection_test {

using namespace test_support;  // NOLINT: the backend tests' helpers

constexpr UINT kTemplateId = 4300;
constexpr int kReport = 301, kIcons = 302, kLines = 303, kThumbs = 304;
constexpr int kRows = 5;

class ListsDialog : public CDialog {
 public:
  explicit ListsDialog(const DialogResource* res) : CDialog(res) {}

 protected:
  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    auto* report = static_cast<CListCtrl*>(GetDlgItem(kReport));
    report->InsertColumn(0, "Page", LVCFMT_LEFT, 120);
    auto* icons = static_cast<CListCtrl*>(GetDlgItem(kIcons));
    auto* thumbs = static_cast<CListCtrl*>(GetDlgItem(kThumbs));
    auto* lines = static_cast<CListBox*>(GetDlgItem(kLines));
    for (int row = 0; row < kRows; ++row) {
      const std::string text = "page " + std::to_string(row + 1);
      report->InsertItem(row, text);
      icons->InsertItem(row, text);
      thumbs->InsertItem(row, text);
      lines->AddString(text);
      // The page's number: the order a sort puts the rows back in.
      for (CListCtrl* view : {report, icons, thumbs}) view->SetItemData(row, static_cast<DWORD_PTR>(row));
    }
    return TRUE;
  }
};

DialogTemplateBuilder MakeTemplate() {
  DialogTemplateBuilder b(kTemplateId, "Pages", 435, 160);
  b.Add(kReport, "SysListView32", "", 7, 7, 100, 120, WS_VISIBLE | WS_TABSTOP | LVS_REPORT | LVS_SHOWSELALWAYS)
      .Add(kIcons, "SysListView32", "", 112, 7, 100, 120, WS_VISIBLE | WS_TABSTOP | LVS_LIST | LVS_SHOWSELALWAYS)
      .Add(kLines, "ListBox", "", 217, 7, 100, 120,
           WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | LBS_NOTIFY | LBS_EXTENDEDSEL)
      .Add(kThumbs, "SysListView32", "", 322, 7, 106, 120, WS_VISIBLE | WS_TABSTOP | LVS_ICON | LVS_SHOWSELALWAYS)
      .Add(IDCANCEL, "Button", "Cancel", 378, 138, 50, 14, WS_VISIBLE | WS_TABSTOP);
  return b;
}

// The model's selected rows of a list view or list box.
std::vector<int> ModelSelection(HWND dialog, int id) {
  std::vector<int> rows;
  EXPECT_TRUE(automation::OnWindowThread(dialog, [&](CWnd& w) {
    CWnd* c = w.GetDlgItem(id);
    if (auto* list = dynamic_cast<CListBox*>(c)) rows = list->GetSelItems();
    if (auto* view = dynamic_cast<CListCtrl*>(c)) {
      for (int i = view->GetNextItem(-1, LVNI_SELECTED); i != -1; i = view->GetNextItem(i, LVNI_SELECTED)) {
        rows.push_back(i);
      }
    }
  }).ok());
  return rows;
}

// The middle of row `row` of a list on the screen.
POINT RowOnScreen(HWND list, int row) {
  const auto at = static_cast<std::size_t>(row);
  auto v = WaitForWidget(list, [at](const WidgetView& w) { return at < w.item_y.size() && w.item_y[at] >= 0; },
                         mfd::test::kOnScreenWait);
  if (!v) return POINT{-1, -1};
  if (v->item_x.empty()) return POINT{v->x + 20, v->y + v->item_y[at]};  // a list box
  if (v->icon_grid || v->first_row_y > v->item_y.front()) return ScreenPointOfRow(list, row);
  return POINT{v->x + v->item_x[at] + 12, v->y + v->item_y[at] + v->row_height / 2};
}

// A person's gesture on a list: a click on a row with keys held, or keys.
struct Gesture {
  const char* name;
  int row;                    // -1: keys only
  std::vector<std::string> held;  // xdotool key names held around the click
  std::vector<int> expected;  // the selection it leaves
};

testing::AssertionResult Perform(HWND list, const Gesture& g) {
  std::vector<std::string> argv{"xdotool"};
  if (g.row >= 0) {
    const POINT at = RowOnScreen(list, g.row);
    if (at.x < 0) return testing::AssertionFailure() << "row " << g.row << " is not on the screen";
    // By the screen's corner, without waiting there: a synchronous move to
    // where the pointer already is (the row clicked last) would wait for ever.
    argv.insert(argv.end(), {"mousemove", "0", "0", "mousemove", "--sync", std::to_string(at.x), std::to_string(at.y)});
    for (const std::string& key : g.held) argv.insert(argv.end(), {"keydown", key});
    argv.insert(argv.end(), {"click", "1"});
    for (const std::string& key : g.held) argv.insert(argv.end(), {"keyup", key});
  } else {
    argv.insert(argv.end(), {"key", g.held.front()});
  }
  if (mfd::test::RunTool(argv).exit_code != 0) return testing::AssertionFailure() << "xdotool failed";
  return testing::AssertionSuccess();
}

class WxSelectionTest : public testing::TestWithParam<int> {
 protected:
  void SetUp() override { UseVirtualDisplay(); }
};

// Click, Ctrl+click, Ctrl+click to untick, a key and a plain click after it,
// Shift+click, Ctrl+A and Ctrl+clicks after it: each leaves the same rows
// selected in the model as on the screen.
TEST_P(WxSelectionTest, PersonsSelectionIsTheModels) {
  const int id = GetParam();
  const Gesture gestures[] = {
      {"click", 1, {}, {1}},
      {"ctrl+click", 3, {"ctrl"}, {1, 3}},
      {"ctrl+click to untick", 1, {"ctrl"}, {3}},
      // The row left selected is not the focused one.
      {"home after the untick", -1, {"Home"}, {0}},
      {"ctrl+click 3 after home", 3, {"ctrl"}, {0, 3}},
      {"ctrl+click to untick 0", 0, {"ctrl"}, {3}},
      {"plain click after the untick", 4, {}, {4}},
      {"ctrl+click back", 3, {"ctrl"}, {3, 4}},
      {"ctrl+click again", 0, {"ctrl"}, {0, 3, 4}},
      {"plain click", 2, {}, {2}},
      {"shift+click", 4, {"shift"}, {2, 3, 4}},
      {"ctrl+a", -1, {"ctrl+a"}, {0, 1, 2, 3, 4}},
      {"ctrl+click 1 after ctrl+a", 0, {"ctrl"}, {1, 2, 3, 4}},
      {"ctrl+click 3 after ctrl+a", 2, {"ctrl"}, {1, 3, 4}},
      {"ctrl+click 5 after ctrl+a", 4, {"ctrl"}, {1, 3}},
  };
  DialogTemplateBuilder b = MakeTemplate();
  const DialogResource* res = b.get();
  DriveShownDialog<ListsDialog>(kTemplateId, [&](HWND dialog, ListsDialog&) {
    HWND list = Controls(dialog, {id})[id].first;
    Shown(list);
    for (const Gesture& g : gestures) {
      SCOPED_TRACE(g.name);
      ASSERT_TRUE(Perform(list, g));
      EXPECT_TRUE(Eventually([&] { return ModelSelection(dialog, id) == g.expected; }))
          << "the model has " << testing::PrintToString(ModelSelection(dialog, id));
      EXPECT_TRUE(WaitForWidget(list, [&](const WidgetView& v) { return v.selected == g.expected; },
                                mfd::test::kOnScreenWait))
          << "the screen shows " << testing::PrintToString(ViewWidget(list).value_or(WidgetView{}).selected);
    }
  }, res);
}

INSTANTIATE_TEST_SUITE_P(Lists, WxSelectionTest, testing::Values(kReport, kIcons, kLines, kThumbs),
                         [](const testing::TestParamInfo<int>& info) {
                           switch (info.param) {
                             case kReport: return std::string("ReportView");
                             case kIcons: return std::string("ListView");
                             case kThumbs: return std::string("IconView");
                             default: return std::string("ExtendedListBox");
                           }
                         });

// A list view's rows as the model holds them and the toolkit shows them:
// equal, and `expected`.
testing::AssertionResult SelectionIs(HWND dialog, HWND list, int id, const std::vector<int>& expected) {
  if (!Eventually([&] { return ModelSelection(dialog, id) == expected; })) {
    return testing::AssertionFailure() << "the model has " << testing::PrintToString(ModelSelection(dialog, id));
  }
  if (!WaitForWidget(list, [&](const WidgetView& v) { return v.selected == expected; }, mfd::test::kOnScreenWait)) {
    return testing::AssertionFailure() << "the screen shows "
                                       << testing::PrintToString(ViewWidget(list).value_or(WidgetView{}).selected);
  }
  return testing::AssertionSuccess();
}

int ByPage(LPARAM a, LPARAM b, LPARAM descending) { return static_cast<int>(descending != 0 ? b - a : a - b); }

// The model changes the rows under the person's selection: sorted, so
// that the selected row moves, or emptied and filled again with one row
// selected by the program. Then the person clicks another row, and keys
// move from the row the model holds focused.
struct Reorder {
  const char* name;
  std::function<void(CListCtrl&)> change;
  std::vector<int> selection_after;  // the rows selected once it is done
  int focus_after;
};

class WxReorderTest : public testing::TestWithParam<int> {
 protected:
  void SetUp() override { UseVirtualDisplay(); }
};

TEST_P(WxReorderTest, PlainClickAfterTheRowsMovedSelectsOneRow) {
  const int id = GetParam();
  const Reorder reorders[] = {
      // The order turned round: the row selected at 1 goes to row 3.
      {"sorted",
       [descending = false](CListCtrl& view) mutable {
         descending = !descending;
         view.SortItems(&ByPage, descending ? 1 : 0);
       },
       {3}, 3},
      {"refilled",
       [](CListCtrl& view) {
         view.DeleteAllItems();
         for (int row = 0; row < kRows; ++row) view.InsertItem(row, "page " + std::to_string(kRows - row));
         view.SetItemState(2, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
       },
       {2}, 2},
      // Filled again with a row selected and none focused, as a program
      // selects the row it just changed: the toolkit's focus was on row 1.
      {"refilled without a focus",
       [](CListCtrl& view) {
         view.DeleteAllItems();
         for (int row = 0; row < kRows; ++row) view.InsertItem(row, "page " + std::to_string(kRows - row));
         view.SetItemState(3, LVIS_SELECTED, LVIS_SELECTED);
       },
       {3}, 3},
      // Filled again with nothing selected or focused: the arrow keys
      // start at the first row.
      {"refilled without a selection",
       [](CListCtrl& view) {
         view.DeleteAllItems();
         for (int row = 0; row < kRows; ++row) view.InsertItem(row, "page " + std::to_string(kRows - row));
       },
       {}, -1},
  };
  DialogTemplateBuilder b = MakeTemplate();
  const DialogResource* res = b.get();
  DriveShownDialog<ListsDialog>(kTemplateId, [&](HWND dialog, ListsDialog&) {
    HWND list = Controls(dialog, {id})[id].first;
    Shown(list);
    for (const Reorder& reorder : reorders) {
      SCOPED_TRACE(reorder.name);
      ASSERT_TRUE(Perform(list, {"click", 1, {}, {1}}));
      ASSERT_TRUE(SelectionIs(dialog, list, id, {1}));
      ASSERT_TRUE(automation::OnWindowThread(dialog, [&](CWnd& w) {
        reorder.change(*static_cast<CListCtrl*>(w.GetDlgItem(id)));
      }).ok());
      ASSERT_TRUE(SelectionIs(dialog, list, id, reorder.selection_after));
      ASSERT_TRUE(Perform(list, {"plain click", 0, {}, {0}}));
      EXPECT_TRUE(SelectionIs(dialog, list, id, {0}));
      // The keys go on from the row the model holds focused.
      ASSERT_TRUE(Perform(list, {"click", 1, {}, {1}}));
      ASSERT_TRUE(SelectionIs(dialog, list, id, {1}));
      ASSERT_TRUE(automation::OnWindowThread(dialog, [&](CWnd& w) {
        reorder.change(*static_cast<CListCtrl*>(w.GetDlgItem(id)));
      }).ok());
      ASSERT_TRUE(SelectionIs(dialog, list, id, reorder.selection_after));
      // The icon grid's next row across; the others' next row down.
      ASSERT_TRUE(Perform(list, {"next", -1, {id == kThumbs ? "Right" : "Down"}, {}}));
      EXPECT_TRUE(SelectionIs(dialog, list, id, {reorder.focus_after + 1}));
    }
  }, res);
}

// A list made for one selected row at a time, then given several by the
// program (LVS_SINGLESEL taken away while it is shown), takes several from
// the person too; given back, it takes one.
TEST_P(WxReorderTest, SelectionStyleFollowsTheLiveList) {
  const int id = GetParam();
  DialogTemplateBuilder b(kTemplateId, "Pages", 220, 160);
  const DWORD type = id == kReport ? LVS_REPORT : (id == kThumbs ? LVS_ICON : LVS_LIST);
  b.Add(kReport, "SysListView32", "", 7, 7, 100, 120,
        WS_VISIBLE | WS_TABSTOP | type | LVS_SHOWSELALWAYS | LVS_SINGLESEL)
      .Add(IDCANCEL, "Button", "Cancel", 160, 138, 50, 14, WS_VISIBLE | WS_TABSTOP);
  const DialogResource* res = b.get();
  class OneList : public CDialog {
   public:
    explicit OneList(const DialogResource* res) : CDialog(res) {}

   protected:
    BOOL OnInitDialog() override {
      CDialog::OnInitDialog();
      auto* view = static_cast<CListCtrl*>(GetDlgItem(kReport));
      view->InsertColumn(0, "Page", LVCFMT_LEFT, 120);
      for (int row = 0; row < kRows; ++row) view->InsertItem(row, "page " + std::to_string(row + 1));
      return TRUE;
    }
  };
  DriveShownDialog<OneList>(kTemplateId, [&](HWND dialog, OneList&) {
    HWND list = Controls(dialog, {kReport})[kReport].first;
    Shown(list);
    auto set_single = [&](bool single) {
      ASSERT_TRUE(automation::OnWindowThread(dialog, [&](CWnd& w) {
        w.GetDlgItem(kReport)->ModifyStyle(single ? 0 : LVS_SINGLESEL, single ? LVS_SINGLESEL : 0);
      }).ok());
    };
    set_single(false);
    const Gesture several[] = {
        {"click", 1, {}, {1}},
        {"ctrl+click", 3, {"ctrl"}, {1, 3}},
        {"plain click", 0, {}, {0}},
        {"shift+click", 2, {"shift"}, {0, 1, 2}},
        {"plain click again", 3, {}, {3}},
        {"shift+down", -1, {"shift+Down"}, {3, 4}},
        {"ctrl+a", -1, {"ctrl+a"}, {0, 1, 2, 3, 4}},
        {"last plain click", 2, {}, {2}},
    };
    for (const Gesture& g : several) {
      SCOPED_TRACE(g.name);
      ASSERT_TRUE(Perform(list, g));
      EXPECT_TRUE(SelectionIs(dialog, list, kReport, g.expected));
    }
    set_single(true);
    const Gesture one[] = {
        {"ctrl+click", 4, {"ctrl"}, {4}},
        {"shift+click", 1, {"shift"}, {1}},
    };
    for (const Gesture& g : one) {
      SCOPED_TRACE(std::string("single: ") + g.name);
      ASSERT_TRUE(Perform(list, g));
      EXPECT_TRUE(SelectionIs(dialog, list, kReport, g.expected));
    }
  }, res);
}

INSTANTIATE_TEST_SUITE_P(Lists, WxReorderTest, testing::Values(kReport, kIcons, kThumbs),
                         [](const testing::TestParamInfo<int>& info) {
                           switch (info.param) {
                             case kReport: return std::string("ReportView");
                             case kIcons: return std::string("ListView");
                             default: return std::string("IconView");
                           }
                         });

}  // namespace wx_selection_test
}  // namespace mfd::ui::wx
