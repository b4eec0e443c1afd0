// Controls keep their template's rectangles on the screen, whatever sizes
// the toolkit's theme would give them: closed combo boxes are as tall as an
// edit box and cover nothing below them, a drop-down list opens below its
// box, a property sheet's pages lie below its row of tabs, and a small list
// made without scroll bars shows its rows in the whole of its area.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/controls/combo_box.h"
#include "platform/ui/controls/edit.h"
#include "platform/ui/controls/list_ctrl.h"
#include "platform/ui/controls/static_ctrl.h"
#include "platform/ui/controls/tab_ctrl.h"
#include "platform/ui/dialog.h"
#include "platform/ui/property_sheet.h"
#include "platform/ui/resources.h"
#include "platform/ui/wx/tests/wx_test_support.h"
#include "tests/support/ui_test_support.h"

namespace mfd::ui::wx {
namespace wx_layout_test {

using namespace test_support;  // NOLINT: the backend tests' helpers
namespace automation = mfd::ui::automation;

constexpr UINT kRowsTemplate = 4600;
constexpr int kRowCount = 3;
constexpr int kFirstEdit = 4610, kFirstList = 4620, kFirstCombo = 4630, kNote = 4640;

// Rows as a tab-printing dialog has them: 16 dialog units apart, each an
// edit box beside a drop-down list and an editable combo box whose open
// lists reach far below, and a note under the last row.
DialogTemplateBuilder RowsTemplate() {
  DialogTemplateBuilder b(kRowsTemplate, "Rows", 240, 90);
  for (int row = 0; row < kRowCount; ++row) {
    const short y = static_cast<short>(7 + 16 * row);
    b.Add(kFirstEdit + row, "Edit", "", 7, y, 50, 13, WS_VISIBLE | WS_TABSTOP)
        .Add(kFirstList + row, "ComboBox", "", 62, y, 80, 60, WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWNLIST)
        .Add(kFirstCombo + row, "ComboBox", "", 147, y, 80, 60, WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWN);
  }
  b.Add(kNote, "Static", "Tab sheets come from the lower drawer only", 7, 7 + 16 * kRowCount, 220, 8,
        WS_VISIBLE | SS_LEFT)
      .Add(IDCANCEL, "Button", "Cancel", 183, 70, 50, 14, WS_VISIBLE | WS_TABSTOP);
  return b;
}

class RowsDialog : public CDialog {
 public:
  using CDialog::CDialog;

 protected:
  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    for (int row = 0; row < kRowCount; ++row) {
      for (int id : {kFirstList + row, kFirstCombo + row}) {
        auto* combo = static_cast<CComboBox*>(GetDlgItem(id));
        for (const char* item : {"Use For", "Insert Before"}) combo->AddString(item);
        combo->SetCurSel(row % 2);
      }
    }
    return TRUE;
  }
};

class WxLayoutTest : public testing::Test {
 protected:
  void SetUp() override { UseVirtualDisplay(); }
};

TEST_F(WxLayoutTest, ClosedCombosAreAsTallAsAnEditAndCoverNothing) {
  DialogTemplateBuilder b = RowsTemplate();
  const DialogResource* res = b.get();
  test::RunUi<INT_PTR>([&] { RowsDialog d(res); return d.DoModal(); }, [&] {
    auto dialog = automation::WaitForDialog(kRowsTemplate, mfd::test::kOnScreenWait);
    ASSERT_TRUE(dialog);
    std::vector<int> ids{kNote, IDCANCEL};
    for (int row = 0; row < kRowCount; ++row) {
      ids.insert(ids.end(), {kFirstEdit + row, kFirstList + row, kFirstCombo + row});
    }
    ExpectNoOverlaps(*dialog, ids);
    for (int row = 0; row < kRowCount; ++row) {
      const auto c = Controls(*dialog, {kFirstEdit + row, kFirstList + row, kFirstCombo + row});
      const WidgetView edit = Shown(c.at(kFirstEdit + row).first);
      for (int id : {kFirstList + row, kFirstCombo + row}) {
        SCOPED_TRACE("combo " + std::to_string(id));
        int closed = 0;
        ASSERT_TRUE(automation::OnWindowThread(*dialog, [&](CWnd& w) {
          closed = static_cast<CComboBox*>(w.GetDlgItem(id))->GetClosedHeight();
        }).ok());
        const WidgetView combo = Shown(c.at(id).first);
        EXPECT_EQ(combo.height, closed);
        EXPECT_NEAR(combo.height, edit.height, 1) << "an edit box of the template is as tall";
        EXPECT_EQ(combo.y, edit.y);
        // The theme's paddings would clip the text of a box this low.
        EXPECT_LE(combo.least_height, combo.height) << "the toolkit needs more height to draw it";
      }
    }
    ASSERT_TRUE(automation::Click(*dialog, IDCANCEL).ok());
  });
}

constexpr UINT kLongListTemplate = 4670;
constexpr int kLongList = 4671;
constexpr int kLongListRows = 1200, kLongListChosen = 5;

// A drop-down list as long as a book's one-touch numbers, row 5 chosen,
// with nothing below it but the dialog.
class LongListDialog : public CDialog {
 public:
  using CDialog::CDialog;

 protected:
  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    auto* list = static_cast<CComboBox*>(GetDlgItem(kLongList));
    for (int n = 1; n <= kLongListRows; ++n) list->AddString(std::to_string(n));
    list->SetCurSel(kLongListChosen);
    return TRUE;
  }
};

// As the model's, a drop-down list opens below its box, first row first,
// and the row a person clicks there is the model's choice. (A list opened
// as a menu over its box, its chosen row on the box, also took most of a
// second to fill with this many rows.)
TEST_F(WxLayoutTest, LongDropDownListOpensBelowItsBox) {
  DialogTemplateBuilder b(kLongListTemplate, "Long List", 200, 160);
  b.Add(kLongList, "ComboBox", "", 7, 7, 80, 120, WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST)
      .Add(IDCANCEL, "Button", "Cancel", 143, 139, 50, 14, WS_VISIBLE | WS_TABSTOP);
  const DialogResource* res = b.get();
  test::RunUi<INT_PTR>([&] { LongListDialog d(res); return d.DoModal(); }, [&] {
    auto dialog = automation::WaitForDialog(kLongListTemplate, mfd::test::kOnScreenWait);
    ASSERT_TRUE(dialog);
    Shown(*dialog);
    const HWND list = Controls(*dialog, {kLongList})[kLongList].first;
    const auto box = WaitForWidget(list, [](const WidgetView& v) { return v.shown && v.items.size() == kLongListRows; },
                                   mfd::test::kOnScreenWait);
    ASSERT_TRUE(box);
    ClickAt(*box);
    // Until the list has opened, a click just below the box lands on the
    // dialog and changes nothing.
    const bool picked = Eventually([&] {
      mfd::test::ClickAt(box->x + box->width / 2, box->y + box->height + 4);
      return *automation::GetSelection(*dialog, kLongList) != kLongListChosen;
    });
    ASSERT_TRUE(picked) << "no row lay just below the box";
    EXPECT_EQ(*automation::GetSelection(*dialog, kLongList), 0) << "the list's first row lies just below the box";
    ASSERT_TRUE(automation::Click(*dialog, IDCANCEL).ok());
  });
}

constexpr UINT kSettingsListTemplate = 4680;
constexpr int kSettingsList = 4681;

// A window's foot as the box browser lays it out: a two-row settings list
// of 190 x 35 pixels made without scroll bars, its two columns together
// wider than it.
class SettingsListDialog : public CDialog {
 public:
  using CDialog::CDialog;

 protected:
  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    auto* settings = static_cast<CListCtrl*>(GetDlgItem(kSettingsList));
    settings->MoveWindow(10, 10, 190, 35);
    RECT client{};
    settings->GetClientRect(&client);
    const int width = static_cast<int>(client.right - client.left);
    settings->InsertColumn(0, "", LVCFMT_LEFT, 3 * width / 4 - 15);
    settings->InsertColumn(1, "", LVCFMT_LEFT, width / 3 + 5);
    settings->InsertItem(0, "Shrink to Half");
    settings->SetItemText(0, 1, ": On");
    settings->InsertItem(1, "Automatic Download");
    settings->SetItemText(1, 1, ": Off");
    return TRUE;
  }
};

// Scroll bars in so small a list got less room than the toolkit draws them
// in (it said so on standard error) and left room for one row.
TEST_F(WxLayoutTest, AListWithoutScrollBarsShowsItsRowsInItsWholeArea) {
  DialogTemplateBuilder b(kSettingsListTemplate, "Settings List", 250, 100);
  b.Add(kSettingsList, "SysListView32", "", 7, 7, 127, 21,
        WS_VISIBLE | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | LVS_NOSCROLL | LVS_NOCOLUMNHEADER)
      .Add(IDCANCEL, "Button", "Cancel", 193, 79, 50, 14, WS_VISIBLE | WS_TABSTOP);
  const DialogResource* res = b.get();
  testing::internal::CaptureStderr();
  DriveShownDialog<SettingsListDialog>(kSettingsListTemplate, [](HWND dialog, SettingsListDialog&) {
    const HWND list = Controls(dialog, {kSettingsList}).at(kSettingsList).first;
    const auto settings = WaitForWidget(
        list, [](const WidgetView& v) { return v.shown && v.items.size() == 2 && v.row_height > 0; },
        mfd::test::kOnScreenWait);
    ASSERT_TRUE(settings);
    // The second row's text shows below the first, without a resize.
    EXPECT_TRUE(RowsBelowTheFirstShow(*settings)) << "the second row is hidden";
  }, res);
  const std::string errors = testing::internal::GetCapturedStderr();
  EXPECT_EQ(errors.find("Gtk-CRITICAL"), std::string::npos) << errors;
}

constexpr UINT kFirstPage = 4650;
constexpr int kPageField = 4660;
const ControlResource kPageControls[] = {
    {.id = kPageField, .class_name = "Edit", .x = 4, .y = 4, .cx = 80, .cy = 12, .style = WS_VISIBLE | WS_TABSTOP},
};
const DialogResource kPages[] = {
    {.id = kFirstPage, .caption = "General", .cx = 200, .cy = 120, .style = WS_CHILD,
     .controls = kPageControls, .control_count = 1},
    {.id = kFirstPage + 1, .caption = "Network", .cx = 200, .cy = 120, .style = WS_CHILD,
     .controls = kPageControls, .control_count = 1},
};
struct Registration {
  Registration() { RegisterResourceTables(kPages); }
};
const Registration kRegistration;

TEST_F(WxLayoutTest, SheetPagesLieBelowTheRowOfTabs) {
  CPropertyPage general(kFirstPage), network(kFirstPage + 1);
  CPropertySheet sheet("Sheet Layout");
  sheet.AddPage(&general);
  sheet.AddPage(&network);
  test::RunUi<INT_PTR>([&] { return sheet.DoModal(); }, [&] {
    auto hwnd = automation::WaitForTitle("Sheet Layout", mfd::test::kOnScreenWait);
    ASSERT_TRUE(hwnd);
    Shown(*hwnd);
    const HWND strip = Controls(*hwnd, {kSheetTabId})[kSheetTabId].first;
    for (int index : {0, 1}) {
      SCOPED_TRACE("page " + std::to_string(index));
      ASSERT_TRUE(automation::Select(*hwnd, kSheetTabId, index).ok());
      HWND page = nullptr, field = nullptr;
      ASSERT_TRUE(automation::OnWindowThread(*hwnd, [&](CWnd&) {
        page = sheet.GetPage(index)->m_hWnd;
        field = sheet.GetPage(index)->GetDlgItem(kPageField)->m_hWnd;
      }).ok());
      const auto tabs = WaitForWidget(strip, [&](const WidgetView& w) { return w.selection == index && w.pages_top > 0; },
                                      mfd::test::kOnScreenWait);
      ASSERT_TRUE(tabs) << "the row of tabs";
      const WidgetView shown_page = Shown(page);
      EXPECT_GE(shown_page.y, tabs->y + tabs->pages_top) << "the page starts under the row of tabs";
      EXPECT_GT(Shown(field).y, tabs->y + tabs->pages_top) << "the page's field is under the row of tabs";
    }
    ASSERT_TRUE(automation::Click(*hwnd, IDCANCEL).ok());
  });
}

}  // namespace wx_layout_test
}  // namespace mfd::ui::wx
