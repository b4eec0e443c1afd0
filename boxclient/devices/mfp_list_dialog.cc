/*
 * Fills a report list from the caller's devices and writes the chosen row back into the caller's
 * texts on OK. At opening, the average character width is measured first, because both the column
 * widths and the new layout are computed from it; the rows come last. The image list is a member,
 * so it lives on while the control draws from it, and both ways of closing delete it before
 * EndDialog.
 */
#include "boxclient/devices/mfp_list_dialog.h"

#include <string>

#include "boxclient/devices/device_dialog_resources.h"
#include "boxclient/lang_text.h"
#include "platform/ui/controls/list_ctrl.h"
#include "platform/ui/gdi.h"
#include "platform/ui/message_map.h"
#include "platform/ui/text_metrics.h"
#include "platform/win32/module.h"

namespace {

constexpr UINT kMfpTitleText = 328;
constexpr UINT kMfpOkText = 10;
constexpr UINT kMfpCancelText = 3;
constexpr UINT kNameHeader = 180;
constexpr UINT kAddressHeader = 73;
constexpr UINT kModelHeader = 491;
constexpr UINT kLocationHeader = 492;
constexpr int kNameWidth = 120;
constexpr int kLocationWidth = 180;
// The address column holds 15 average characters, the model column the
// sample model name "Vandrix v-KORALT3860" (20).
constexpr int kAddressChars = 15;
constexpr int kModelChars = 20;
// The list's new width: 300 pixels and 38 average characters.
constexpr int kListBaseWidth = 300;
// The columns take 300 pixels (120 + 180) and 35 characters (15 + 20), so 3 characters are to
// spare. At an average of 6 pixels the columns need 510 and the list gets 528. Changing a column
// width means changing these two values as well.
constexpr int kListChars = 38;
constexpr COLORREF kMaskColour = RGB(255, 0, 255);

int Width(const RECT& r) { return static_cast<int>(r.right - r.left); }
int Height(const RECT& r) { return static_cast<int>(r.bottom - r.top); }

}  // namespace

CSHLIBMfpList::CSHLIBMfpList(CWnd* browser, const DeviceList* devices, DeviceListTexts* texts)
    : CLangDialog(kDeviceListDialog, browser), devices_(devices), texts_(texts) {}

const MessageMap* CSHLIBMfpList::GetMessageMap() const {
  static const MessageMap map =
      MessageMapBuilder<CSHLIBMfpList>(CDialog::GetMessageMap())
          .OnNotify(NM_SETFOCUS, kIdDeviceList, &CSHLIBMfpList::OnListFocus);
  return &map;
}

CListCtrl* CSHLIBMfpList::list() const {
  return static_cast<CListCtrl*>(GetDlgItem(kIdDeviceList));
}

BOOL CSHLIBMfpList::OnInitDialog() {
  CDialog::OnInitDialog();
  // Without the library there are no headers to show, so the columns and the layout are skipped
  // and the template's own texts stay.
  if (LoadLanguage()) {
    const int average = AverageCharWidth();
    InsertColumns(average);
    LayOut(average);
    list()->SetExtendedStyle(LVS_EX_FULLROWSELECT);
    SetWindowText(LangText(kMfpTitleText));
    SetDlgItemText(IDOK, LangText(kMfpOkText));
    SetDlgItemText(IDCANCEL, LangText(kMfpCancelText));
    CenterWindow();
  }
  AddRows();
  return TRUE;
}

int CSHLIBMfpList::AverageCharWidth() {
  TEXTMETRIC metrics{};
  HDC dc = GetDC(list()->m_hWnd);
  // With a width of 0 the address and model columns get no width and the list becomes 300 pixels
  // wide.
  if (dc == nullptr) return 0;
  GetTextMetrics(dc, &metrics);
  ReleaseDC(list()->m_hWnd, dc);
  return static_cast<int>(metrics.tmAveCharWidth);
}

// The order of this table fixes the column numbers: AddRows writes the address, model and location
// to 1, 2 and 3, and OnOK reads the name and address from 0 and 1.
void CSHLIBMfpList::InsertColumns(int average) {
  const struct {
    UINT header;
    int width;
  } columns[] = {{kNameHeader, kNameWidth},
                 {kAddressHeader, kAddressChars * average},
                 {kModelHeader, kModelChars * average},
                 {kLocationHeader, kLocationWidth}};
  int column = 0;
  for (const auto& c : columns) {
    list()->InsertColumn(column++, LangText(c.header), LVCFMT_LEFT, c.width);
  }
}

void CSHLIBMfpList::LayOut(int average) {
  RECT list_rect{}, dialog_rect{}, ok_rect{}, cancel_rect{};
  list()->GetWindowRect(&list_rect);
  // A child window is moved in its parent's client coordinates, while GetWindowRect gives screen
  // coordinates. The dialog is a popup, so its own rectangle further down is used unconverted.
  ScreenToClient(&list_rect);
  const int list_width = kListBaseWidth + kListChars * average;
  const int growth = list_width - Width(list_rect);
  list()->MoveWindow(list_rect.left, list_rect.top, list_width, Height(list_rect));

  GetWindowRect(&dialog_rect);
  MoveWindow(dialog_rect.left, dialog_rect.top, Width(dialog_rect) + growth, Height(dialog_rect));

  CWnd* ok = GetDlgItem(IDOK);
  CWnd* cancel = GetDlgItem(IDCANCEL);
  ok->GetWindowRect(&ok_rect);
  ScreenToClient(&ok_rect);
  cancel->GetWindowRect(&cancel_rect);
  ScreenToClient(&cancel_rect);
  // Measured before either button moves, so the template's gap survives. With the list at left 10
  // and 528 wide, buttons 70 wide and a gap of 12, Cancel goes to 10 + 528 - 70 = 468 and OK to
  // 468 - 12 - 70 = 386.
  const int gap = static_cast<int>(cancel_rect.left - ok_rect.right);
  const int button_width = Width(ok_rect);
  const int cancel_left = static_cast<int>(list_rect.left) + list_width - button_width;
  cancel->MoveWindow(cancel_left, cancel_rect.top, button_width, Height(cancel_rect));
  ok->MoveWindow(cancel_left - gap - button_width, ok_rect.top, button_width, Height(ok_rect));
}

// The picture is prepared before any row is inserted, and a failure there leaves the list empty.
// The image list keeps its own copy of the bitmap, so `picture` may go at the end of the function.
void CSHLIBMfpList::AddRows() {
  CListCtrl* view = list();
  view->DeleteAllItems();
  CBitmap picture;
  if (!picture.LoadBitmap(kDeviceBitmap) ||
      !images_.Create(16, 16, ILC_COLOR32 | ILC_MASK, 1, 0) ||
      images_.Add(&picture, kMaskColour) < 0) {
    return;
  }
  view->SetImageList(&images_, LVSIL_SMALL);
  int row = 0;
  for (const DeviceRecord& device : *devices_) {
    const int item = view->InsertItem(row++, device.name, 0);
    view->SetItemText(item, 1, device.address);
    view->SetItemText(item, 2, device.model);
    view->SetItemText(item, 3, device.location);
    // The current device is recognised by address, not by name. The list allows a single
    // selection, so if several rows share the address, the last one ends up selected.
    if (device.address == texts_->device_address) {
      view->SetItemState(item, LVIS_SELECTED, LVIS_SELECTED);
    }
  }
}

// Gives the keyboard user a starting row when nothing is selected yet; an existing selection is
// kept. On an empty list there is no row 0 and the call changes nothing.
void CSHLIBMfpList::OnListFocus(NMHDR*, LRESULT*) {
  if (list()->GetNextItem(-1, LVNI_SELECTED) >= 0) return;
  list()->SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
}

void CSHLIBMfpList::OnOK() {
  // The row must be read before EndDialog, while the control still exists. With no selection
  // GetNextItem gives -1 and the texts stay as they were.
  const int row = list()->GetNextItem(-1, LVNI_SELECTED);
  if (row >= 0) {
    texts_->device_name = CutToTextLimit(list()->GetItemText(row, 0));
    texts_->device_address = CutToTextLimit(list()->GetItemText(row, 1));
  }
  images_.DeleteImageList();
  EndDialog(IDOK);
}

void CSHLIBMfpList::OnCancel() {
  images_.DeleteImageList();
  EndDialog(IDCANCEL);
}
