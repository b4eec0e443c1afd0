// Multiple-selection lists on the screen: what a person's clicks and keys
// select in the toolkit's list is the model's selection, and the model's
// selection is what the list draws.

#include <gtest/gtest.h>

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
    argv.insert(argv.end(), {"mousemove", "--sync", std::to_string(at.x), std::to_string(at.y)});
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

// Click, Ctrl+click, Ctrl+click to untick, Shift+click, Ctrl+A and
// Ctrl+clicks after it: each leaves the same rows selected in the model as
// on the screen.
TEST_P(WxSelectionTest, PersonsSelectionIsTheModels) {
  const int id = GetParam();
  const Gesture gestures[] = {
      {"click", 1, {}, {1}},
      {"ctrl+click", 3, {"ctrl"}, {1, 3}},
      {"ctrl+click to untick", 1, {"ctrl"}, {3}},
      {"ctrl+click again", 0, {"ctrl"}, {0, 3}},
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

}  // namespace wx_selection_test
}  // namespace mfd::ui::wx
