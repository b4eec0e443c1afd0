// A selection a person made as a whole (clicks and keys on a multiple-
// selection list): the model is left with exactly those rows, each change
// notified as a user's.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/automation.h"
#include "platform/ui/controls/list_box.h"
#include "platform/ui/controls/list_ctrl.h"
#include "platform/ui/dialog.h"
#include "tests/support/ui_test_support.h"

namespace automation = mfd::ui::automation;
using mfd::ui::test::RunUi;

namespace select_rows_test {

// Runs SelectRows against two list views and a list box in one modal dialog, then checks the rows
// left selected, the notifications sent and the focused row. ListsDialog fills the controls and
// records what they notify; the second lambda given to RunUi drives it through automation. The
// cases share that one dialog and run in order, so a case starts from the selection the previous
// case on the same control left behind.
constexpr UINT kTemplateId = 4310;
constexpr int kMany = 101, kOne = 102, kLines = 103;

class ListsDialog : public CDialog {
 public:
  explicit ListsDialog(const DialogResource* res) : CDialog(res) {}
  // Rows whose state changed (LVN_ITEMCHANGED) and LBN_SELCHANGE counts.
  std::vector<int> changed;
  int list_box_changes = 0;

 protected:
  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    for (int id : {kMany, kOne}) {
      auto* view = static_cast<CListCtrl*>(GetDlgItem(id));
      view->InsertColumn(0, "Page", LVCFMT_LEFT, 80);
      for (int row = 0; row < 5; ++row) view->InsertItem(row, "page " + std::to_string(row + 1));
    }
    auto* lines = static_cast<CListBox*>(GetDlgItem(kLines));
    for (int row = 0; row < 5; ++row) lines->AddString("page " + std::to_string(row + 1));
    // Row 0 starts out selected here and in the list box, so the first case on either control has
    // a selection to change. The rows must be inserted before this.
    static_cast<CListCtrl*>(GetDlgItem(kMany))->SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
    lines->SetSel(0, TRUE);
    changed.clear();
    return TRUE;
  }
  void OnItemChanged(NMHDR* header, LRESULT*) {
    const auto* nm = reinterpret_cast<NMLISTVIEW*>(header);
    // The exclusive or keeps the bits that differ between the old and new state, so a row that
    // merely gains or loses the focus is not recorded; a row going from 0 to selected and focused
    // is.
    if (((nm->uOldState ^ nm->uNewState) & LVIS_SELECTED) != 0) changed.push_back(nm->iItem);
  }
  void OnSelChange() { ++list_box_changes; }
  const MessageMap* GetMessageMap() const override {
    static const MessageMap map = MessageMapBuilder<ListsDialog>(CDialog::GetMessageMap())
                                      .OnNotify(LVN_ITEMCHANGED, kMany, &ListsDialog::OnItemChanged)
                                      .OnControl(LBN_SELCHANGE, kLines, &ListsDialog::OnSelChange);
    return &map;
  }
};

DialogTemplateBuilder MakeTemplate() {
  DialogTemplateBuilder b(kTemplateId, "Rows", 300, 100);
  b.Add(kMany, "SysListView32", "", 5, 5, 90, 80, WS_VISIBLE | WS_TABSTOP | LVS_REPORT)
      .Add(kOne, "SysListView32", "", 100, 5, 90, 80, WS_VISIBLE | WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL)
      .Add(kLines, "ListBox", "", 195, 5, 90, 80, WS_VISIBLE | WS_TABSTOP | LBS_NOTIFY | LBS_EXTENDEDSEL)
      .Add(IDCANCEL, "Button", "Close", 240, 86, 50, 12, WS_VISIBLE | WS_TABSTOP);
  return b;
}

// Reads the selection back from the control itself, not from the notifications. A list box returns
// its rows at once; a list view is walked from -1, each hit being the start of the next search,
// until -1 comes back. The rows are therefore in ascending order.
std::vector<int> Selected(CWnd& dialog, int id) {
  CWnd* c = dialog.GetDlgItem(id);
  if (auto* list = dynamic_cast<CListBox*>(c)) return list->GetSelItems();
  std::vector<int> rows;
  auto* view = dynamic_cast<CListCtrl*>(c);
  for (int i = view->GetNextItem(-1, LVNI_SELECTED); i != -1; i = view->GetNextItem(i, LVNI_SELECTED)) rows.push_back(i);
  return rows;
}

TEST(SelectRows, LeavesExactlyThePersonsRowsAndNotifiesEachChange) {
  DialogTemplateBuilder b = MakeTemplate();
  ListsDialog dialog(b.get());
  RunUi<INT_PTR>([&] { return dialog.DoModal(); }, [&] {
    auto shown = automation::WaitForDialog(kTemplateId);
    ASSERT_TRUE(shown.ok());
    const HWND hwnd = *shown;
    // The expected notifications follow from the previous row of the table. From {0, 2, 4} to {1,
    // 2}, rows 0 and 4 leave, then row 1 joins, and row 2 stays without a notification, which
    // gives {0, 4, 1}. A focus of -1 skips the focus check.
    const struct {
      const char* name;
      int id;
      std::vector<int> rows;
      int focus;
      bool accepted;
      std::vector<int> selected;  // afterwards
      std::vector<int> changed;   // list view rows notified, in order
    } cases[] = {
        {"rows join", kMany, {0, 2, 4}, 4, true, {0, 2, 4}, {2, 4}},
        {"rows leave first, then join", kMany, {1, 2}, 1, true, {1, 2}, {0, 4, 1}},
        // Refused whole: a row past the end changes nothing.
        {"a row past the end", kMany, {1, 7}, -1, false, {1, 2}, {}},
        {"none", kMany, {}, -1, true, {}, {1, 2}},
        // A single-selection view takes one row at most.
        {"two rows in a single-selection view", kOne, {0, 1}, -1, false, {}, {}},
        {"one row in a single-selection view", kOne, {3}, 3, true, {3}, {}},
        {"a list box's rows", kLines, {1, 3, 4}, -1, true, {1, 3, 4}, {}},
    };
    for (const auto& c : cases) {
      SCOPED_TRACE(c.name);
      int changes_before = 0;
      // The reset runs on the window's thread because the handlers write these members there.
      ASSERT_TRUE(automation::OnWindowThread(hwnd, [&](CWnd&) {
        dialog.changed.clear();
        changes_before = dialog.list_box_changes;
      }).ok());
      EXPECT_EQ(automation::SelectRows(hwnd, c.id, c.rows, c.focus).ok(), c.accepted);
      ASSERT_TRUE(automation::OnWindowThread(hwnd, [&](CWnd& w) {
        EXPECT_EQ(Selected(w, c.id), c.selected);
        EXPECT_EQ(dialog.changed, c.changed);
        // The count is compared with its earlier value since it is not reset between cases. Going
        // from {0} to {1, 3, 4} changes four rows, yet one notification is expected.
        if (c.id == kLines) {
          EXPECT_EQ(dialog.list_box_changes - changes_before, 1) << "one LBN_SELCHANGE";
        }
        // The list box case has focus -1, so the cast below meets list views only.
        if (c.focus >= 0) {
          EXPECT_EQ(static_cast<CListCtrl*>(w.GetDlgItem(c.id))->GetNextItem(-1, LVNI_FOCUSED), c.focus);
        }
      }).ok());
    }
    // Closing the dialog ends DoModal in the first lambda.
    ASSERT_TRUE(automation::Click(hwnd, IDCANCEL).ok());
  });
}

}  // namespace select_rows_test
