// The device-selection dialog through automation: its columns and layout,
// the rows with the current device preselected, and what OK, Cancel and
// the list's focus do to the current device.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "boxclient/devices/device_dialog_resources.h"
#include "boxclient/devices/mfp_list_dialog.h"
#include "boxclient/lang_text.h"
#include "platform/ui/automation.h"
#include "platform/ui/controls/list_ctrl.h"
#include "platform/ui/gdi.h"
#include "platform/ui/text_metrics.h"
#include "platform/win32/module.h"
#include "tests/support/ui_test_support.h"

namespace mfp_list_dialog_test {

namespace automation = mfd::ui::automation;
using namespace std::chrono_literals;

// The second record has neither model nor location, which shows that such cells stay empty. The
// addresses differ because the dialog finds the current device by address: other cases give a name
// that is in no row and still get their row preselected.
const DeviceList kDevices = {
    {"Front desk", "10.0.0.1", "Vandrix v-KORALT3860", "Floor 1"},
    {"Finance", "10.0.0.2", "", ""},
    {"Archive", "10.0.0.3", "QV-3 C550", "Basement"},
};

// Rectangles are in screen coordinates, as GetWindowRect gives them. They stay zero when the
// driver fails before it measures.
struct Geometry {
  RECT list{}, ok{}, cancel{}, dialog{};
  int average = 0;
};

class MfpListDialogTest : public testing::Test {
 protected:
  void SetUp() override {
    // The dialog templates and the bitmap are looked up in these tables, so they must be
    // registered before a dialog is created.
    RegisterResourceTables(DeviceDialogTable(), {}, DeviceBitmapTable());
    ASSERT_NE(language_, nullptr);
  }
  void TearDown() override { FreeLibrary(language_); }

  std::string Text(UINT id) const { return LoadLangText(id, language_); }

  // `texts` works both ways: it carries the current device in, and after OK the chosen one out.
  // `drive` has to close the dialog with a button, as DoModal returns only then.
  INT_PTR Run(const DeviceList& devices, DeviceListTexts* texts,
              const std::function<void(HWND)>& drive) {
    return mfd::ui::test::RunUi<INT_PTR>(
        [&] {
          CSHLIBMfpList dialog(nullptr, &devices, texts);
          return dialog.DoModal();
        },
        [&] {
          auto hwnd = automation::WaitForDialog(kDeviceListDialog, 10s);
          ASSERT_OK(hwnd);
          drive(*hwnd);
        },
        30s);
  }

  HMODULE language_ = LoadLibrary(kLangLibraryName);
};

DeviceListTexts Current(const char* name, const char* address) {
  DeviceListTexts texts;
  texts.device_name = name;
  texts.device_address = address;
  return texts;
}

TEST_F(MfpListDialogTest, ColumnsRowsAndLayout) {
  DeviceListTexts texts = Current("Finance", "10.0.0.2");
  Geometry g;
  std::vector<std::vector<std::string>> rows;
  const INT_PTR result = Run(kDevices, &texts, [&](HWND hwnd) {
    // Runs on the thread that owns the dialog, because the code inside works on the window objects
    // directly.
    EXPECT_OK(automation::OnWindowThread(hwnd, [&](CWnd& dialog) {
      CListCtrl* list = static_cast<CListCtrl*>(dialog.GetDlgItem(kIdDeviceList));
      TEXTMETRIC metrics{};
      // No font is selected into this DC, so the width measured is that of its default font; the
      // expected column widths are multiples of this same measure.
      HDC dc = GetDC(list->m_hWnd);
      GetTextMetrics(dc, &metrics);
      ReleaseDC(list->m_hWnd, dc);
      g.average = static_cast<int>(metrics.tmAveCharWidth);
      list->GetWindowRect(&g.list);
      dialog.GetDlgItem(IDOK)->GetWindowRect(&g.ok);
      dialog.GetDlgItem(IDCANCEL)->GetWindowRect(&g.cancel);
      dialog.GetWindowRect(&g.dialog);
      EXPECT_NE(list->GetExtendedStyle() & LVS_EX_FULLROWSELECT, 0u);
      EXPECT_NE(list->GetImageList(LVSIL_SMALL), nullptr);
    }));
    auto headers = automation::GetColumnHeaders(hwnd, kIdDeviceList);
    ASSERT_OK(headers);
    ASSERT_EQ(headers->size(), 4u);
    // Text id and width of each column: the first and last are fixed, the two in the middle are 15
    // and 20 average characters wide.
    const std::pair<UINT, int> expected[] = {
        {180, 120}, {73, 15 * g.average}, {491, 20 * g.average}, {492, 180}};
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ((*headers)[i].text, Text(expected[i].first));
      EXPECT_EQ((*headers)[i].width, expected[i].second) << "column " << i;
    }
    // Copied while the dialog is open, since the list is gone once Run returns.
    for (int row = 0; row < 3; ++row) {
      rows.push_back(automation::GetRow(hwnd, kIdDeviceList, row).value());
    }
    EXPECT_EQ(automation::GetSelection(hwnd, kIdDeviceList).value(), 1) << "the current device";
    EXPECT_EQ(automation::GetWindowText(hwnd).value(), Text(328));
    EXPECT_EQ(automation::GetText(hwnd, IDOK).value(), Text(10));
    EXPECT_EQ(automation::GetText(hwnd, IDCANCEL).value(), Text(3));
    EXPECT_OK(automation::Click(hwnd, IDCANCEL));
  });
  EXPECT_EQ(result, IDCANCEL);
  EXPECT_EQ(rows, (std::vector<std::vector<std::string>>{
                      {"Front desk", "10.0.0.1", "Vandrix v-KORALT3860", "Floor 1"},
                      {"Finance", "10.0.0.2", "", ""},
                      {"Archive", "10.0.0.3", "QV-3 C550", "Basement"}}));
  // Still 0 if the driver did not get as far as measuring; the widths below would then mean
  // nothing.
  ASSERT_GT(g.average, 0);
  // The columns take 300 + 35 averages, and the list is 3 averages wider than that. With an
  // average of 7 the columns need 545 and the list is 566 wide.
  EXPECT_EQ(g.list.right - g.list.left, 300 + 38 * g.average);
  EXPECT_EQ(g.cancel.right, g.list.right) << "Cancel ends where the list ends";
  EXPECT_EQ(g.cancel.right - g.cancel.left, g.ok.right - g.ok.left);
  EXPECT_EQ(texts.device_name, "Finance");
}

TEST_F(MfpListDialogTest, LayoutKeepsTheButtonGapAndGrowsTheDialogWithTheList) {
  // The template's geometry, read from a dialog that skips the layout.
  DeviceListTexts texts = Current("", "");
  RECT template_list{}, template_ok{}, template_cancel{}, template_dialog{};
  {
    // A plain CDialog on the same template runs none of the device dialog's code, so its
    // rectangles are the starting values that the layout is measured against.
    const DialogResource* resource = FindDialogResource(kDeviceListDialog);
    ASSERT_NE(resource, nullptr);
    mfd::ui::test::RunUi<INT_PTR>(
        [&] {
          CDialog plain(resource);
          return plain.DoModal();
        },
        [&] {
          auto hwnd = automation::WaitForDialog(kDeviceListDialog, 10s);
          ASSERT_OK(hwnd);
          EXPECT_OK(automation::OnWindowThread(*hwnd, [&](CWnd& dialog) {
            dialog.GetDlgItem(kIdDeviceList)->GetWindowRect(&template_list);
            dialog.GetDlgItem(IDOK)->GetWindowRect(&template_ok);
            dialog.GetDlgItem(IDCANCEL)->GetWindowRect(&template_cancel);
            dialog.GetWindowRect(&template_dialog);
          }));
          EXPECT_OK(automation::Click(*hwnd, IDCANCEL));
        });
  }
  Geometry g;
  // An empty device list is enough here: the layout under test does not need rows.
  Run({}, &texts, [&](HWND hwnd) {
    EXPECT_OK(automation::OnWindowThread(hwnd, [&](CWnd& dialog) {
      dialog.GetDlgItem(kIdDeviceList)->GetWindowRect(&g.list);
      dialog.GetDlgItem(IDOK)->GetWindowRect(&g.ok);
      dialog.GetDlgItem(IDCANCEL)->GetWindowRect(&g.cancel);
      dialog.GetWindowRect(&g.dialog);
    }));
    EXPECT_OK(automation::Click(hwnd, IDCANCEL));
  });
  // The amount by which the layout widened the list. The dialog must widen by the same amount, so
  // if the list goes from 400 to 566, the dialog gains 166 too.
  const LONG growth = (g.list.right - g.list.left) - (template_list.right - template_list.left);
  EXPECT_EQ(g.dialog.right - g.dialog.left, template_dialog.right - template_dialog.left + growth);
  // These are screen positions from two separate dialogs, so the comparison also relies on both
  // opening at the same place.
  EXPECT_EQ(g.list.left, template_list.left);
  EXPECT_EQ(g.list.top, template_list.top);
  EXPECT_EQ(g.list.bottom - g.list.top, template_list.bottom - template_list.top);
  // The buttons move with the right edge of the list, but the space between them stays that of the
  // template.
  EXPECT_EQ(g.cancel.left - g.ok.right, template_cancel.left - template_ok.right) << "the gap";
  EXPECT_EQ(g.ok.top, template_ok.top);
}

TEST_F(MfpListDialogTest, OkCancelAndFocusDecideTheCurrentDevice) {
  struct Case {
    const char* reason;
    const char* current_address;
    std::function<void(HWND)> act;  // before the closing button
    int button;
    INT_PTR result;
    const char* name;
    const char* address;
  } const cases[] = {
      {"a row chosen and OK", "10.0.0.2",
       [](HWND hwnd) { EXPECT_OK(automation::Select(hwnd, kIdDeviceList, 2)); }, IDOK, IDOK,
       "Archive", "10.0.0.3"},
      {"a row chosen and Cancel", "10.0.0.2",
       [](HWND hwnd) { EXPECT_OK(automation::Select(hwnd, kIdDeviceList, 2)); }, IDCANCEL,
       IDCANCEL, "Current", "10.0.0.2"},
      {"OK without a selected row keeps the device", "10.9.9.9",
       [](HWND hwnd) {
         // Confirms the starting point: a row is selected although the address matched none, so
         // the selection has to be cleared to get to the case.
         EXPECT_EQ(automation::GetSelection(hwnd, kIdDeviceList).value(), 0)
             << "the list had the first focus, which selected row 0";
         // Index -1 addresses all rows, and state 0 under the selected mask clears their
         // selection. The list already has its focus, so nothing selects row 0 again before OK.
         EXPECT_OK(automation::OnWindowThread(hwnd, [](CWnd& dialog) {
           static_cast<CListCtrl*>(dialog.GetDlgItem(kIdDeviceList))
               ->SetItemState(-1, 0, LVIS_SELECTED);
         }));
         EXPECT_EQ(automation::GetSelection(hwnd, kIdDeviceList).value(), -1);
       },
       IDOK, IDOK, "Current", "10.9.9.9"},
      {"the list's focus selects row 0 when none is", "10.9.9.9",
       [](HWND hwnd) {
         EXPECT_OK(automation::OnWindowThread(hwnd, [](CWnd& dialog) {
           static_cast<CListCtrl*>(dialog.GetDlgItem(kIdDeviceList))
               ->SetItemState(-1, 0, LVIS_SELECTED);
           // The focus has to leave the list first; setting it on a control that already has it
           // would bring no new focus event.
           dialog.GetDlgItem(IDOK)->SetFocus();
           dialog.GetDlgItem(kIdDeviceList)->SetFocus();
         }));
         EXPECT_EQ(automation::GetSelection(hwnd, kIdDeviceList).value(), 0);
       },
       IDOK, IDOK, "Front desk", "10.0.0.1"},
      {"the list's focus keeps a selected row", "10.0.0.3",
       [](HWND hwnd) {
         // Row 2 is preselected through its address. If regaining the focus always took row 0, the
         // result would be "Front desk".
         EXPECT_OK(automation::OnWindowThread(hwnd, [](CWnd& dialog) {
           dialog.GetDlgItem(IDOK)->SetFocus();
           dialog.GetDlgItem(kIdDeviceList)->SetFocus();
         }));
       },
       IDOK, IDOK, "Archive", "10.0.0.3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    // "Current" is the name of no row, so finding it afterwards proves that the dialog left the
    // device alone, and "Archive" proves that it wrote the row.
    DeviceListTexts texts = Current("Current", c.current_address);
    const INT_PTR result = Run(kDevices, &texts, [&](HWND hwnd) {
      c.act(hwnd);
      EXPECT_OK(automation::Click(hwnd, c.button));
    });
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(texts.device_name, c.name);
    EXPECT_EQ(texts.device_address, c.address);
  }
}

TEST_F(MfpListDialogTest, OkCutsALongNameToItsText) {
  DeviceListTexts texts = Current("Current", "10.0.0.1");
  // The address equals the current one, so the row is preselected and OK alone takes it. Its name
  // of 259 characters is longer than the 255 the text may hold.
  const DeviceList devices = {{std::string(259, 'n'), "10.0.0.1", "", ""}};
  EXPECT_EQ(Run(devices, &texts, [](HWND hwnd) { EXPECT_OK(automation::Click(hwnd, IDOK)); }),
            IDOK);
  EXPECT_EQ(texts.device_name, std::string(255, 'n'));
}

}  // namespace mfp_list_dialog_test
