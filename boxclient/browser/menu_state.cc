// UpdateMenus: the one place that enables, greys and re-captions the
// browser's menu items, tool-bar buttons and its transfer and delete
// buttons.

#include "boxclient/browser/menu_state.h"

#include <iterator>

#include "boxclient/browser/browser_state.h"
#include "boxclient/browser/shared_library_dialog.h"
#include "boxclient/resources/browser_ids.h"

using namespace mfd::boxlib;  // NOLINT: the browser's ids
using namespace menu_bits;    // NOLINT: the bits

namespace {

// Pop-ups of the menu bar.
constexpr int kFile = 0;
constexpr int kEdit = 1;
constexpr int kView = 2;
constexpr int kBoxSelect = 3;

// Text numbers that MenuBitCaption gives in place of a row's own caption.
constexpr UINT kTwainTransferCaption = 37;
constexpr UINT kSortByStoredCaption = 308;

// Menu places are positions counted from 0, so a change to the menu's layout has to be matched
// here. A row whose fourth value is -1 is an item of the pop-up itself; otherwise the third value
// finds the submenu and the fourth the item in it. kSortByType is item 1 of the submenu at
// position 3 of kView.
constexpr MenuBit kMenuBits[] = {
    {kTransfer, kFile, 0, -1, kCmdTransfer, 18, -1, kIdTransferButton},
    {kDelete, kFile, 2, -1, kCmdDelete, 19, 0, kIdDeleteButton},
    {kProperties, kFile, 3, -1, kCmdProperties, 20, 1},
    {kSelectAll, kEdit, 0, -1, kCmdSelectAll, 114},
    {kListView, kView, 0, -1, kCmdListView, 16, 3},
    {kDetailsView, kView, 1, -1, kCmdDetailsView, 238, 4},
    {kThumbnailSizes, kView, 2, -1, 0, 112, 5},
    {kThumbnailSize1, kView, 2, 0, kCmdThumbnailSize1, 183},
    {kThumbnailSize2, kView, 2, 1, kCmdThumbnailSize2, 184},
    {kThumbnailSize3, kView, 2, 2, kCmdThumbnailSize3, 185},
    {kSorting, kView, 3, -1, 0, 239},
    {kSortByName, kView, 3, 0, kCmdSortByName, 240},
    {kSortByType, kView, 3, 1, kCmdSortByType, 241},
    {kSortBySize, kView, 3, 2, kCmdSortBySize, 243},
    {kSortByDate, kView, 3, 3, kCmdSortByDate, 242},
    {kRefresh, kView, 5, -1, kCmdRefresh, 102, 6},
    {kAutoDownload, kFile, 5, -1, 0, 93},
    {kShrinkToHalf, kEdit, 2, -1, kCmdShrinkToHalf, 141},
    {kDeviceDiscovery, kBoxSelect, 0, -1, kCmdDeviceDiscovery, 32, 8},
    {kDeviceSelection, kBoxSelect, 1, -1, kCmdDeviceSelection, 174, 9},
    {kAutoDownloadStart, kFile, 5, 0, kCmdAutoDownloadStart, 409},
    {kAutoDownloadStop, kFile, 5, 1, kCmdAutoDownloadStop, 410},
    {kAutoDownloadSummary, kFile, 5, 2, kCmdAutoDownloadSummary, 411},
};

// The menu holding `bit`'s item, or NULL when the bar or a pop-up on the
// way is missing.
CMenu* MenuHolding(CMenu* bar, const MenuBit& bit) {
  CMenu* popup = bar != nullptr ? bar->GetSubMenu(bit.popup) : nullptr;
  if (popup == nullptr || bit.inner < 0) return popup;
  return popup->GetSubMenu(bit.position);
}

}  // namespace

std::span<const MenuBit> MenuBitTable() { return kMenuBits; }

// With date_caption false the kSortByDate item reads text 308 instead of its row's 242; in mode 1
// kTransfer reads 37 instead of 18.
UINT MenuBitCaption(const MenuBit& bit, int mode, bool date_caption) {
  if (bit.bit == kTransfer && mode == 1) return kTwainTransferCaption;
  if (bit.bit == kSortByDate && !date_caption) return kSortByStoredCaption;
  return bit.caption;
}

// One call gives the same state to every row picked by `mask` and leaves the others as they were,
// so a mixed state takes several calls.
int CSHLIBSharedLibrary::UpdateMenus(bool enable, unsigned mask, bool date_caption) {
  const bool twain = s_mode == 1;
  const UINT state = MF_BYPOSITION | MF_STRING | (enable ? 0 : MF_GRAYED | MF_DISABLED);
  for (const MenuBit& bit : kMenuBits) {
    if ((mask & bit.bit) == 0) continue;
    // TWAIN mode has no automatic download: its pop-up is left alone.
    if (twain && (bit.bit == kAutoDownload || (bit.bit & kAutoDownloadItems) != 0)) continue;
    // The nested calls pass only item bits, never kAutoDownload, so they don't come back here. If
    // `mask` names those items too, their later rows set them again with `enable`.
    if (bit.bit == kAutoDownload && enable) {
      // Offered again: Start only, until a download runs.
      if (UpdateMenus(true, kAutoDownloadStart, true) == 0 ||
          UpdateMenus(false, kAutoDownloadStop | kAutoDownloadSummary, true) == 0) {
        return 0;
      }
    }
    CMenu* holder = MenuHolding(GetMenu(), bit);
    // Rows handled before this one keep their new state.
    if (holder == nullptr) return 0;
    // ModifyMenu replaces the item's state along with its text, so the check mark must be passed
    // again on each update.
    const UINT checked =
        bit.bit == kShrinkToHalf && TheBrowserState().device.shrink_to_half == 1 ? MF_CHECKED : 0;
    const int position = bit.inner < 0 ? bit.position : bit.inner;
    holder->ModifyMenu(static_cast<UINT>(position), state | checked, bit.command,
                       Text(MenuBitCaption(bit, s_mode, date_caption)));
    // Button 0 is a real one, so -1 stands for none; the tool bar may have no window yet.
    if (bit.tool_button >= 0 && m_wndToolBar.GetSafeHwnd() != nullptr) {
      m_wndToolBar.SetButtonStyle(bit.tool_button, enable ? TBBS_BUTTON : TBBS_DISABLED);
    }
    if (bit.dialog_button != 0) {
      // A missing dialog button is passed over, while a missing menu ends the call with 0.
      if (CWnd* button = GetDlgItem(bit.dialog_button)) button->EnableWindow(enable ? TRUE : FALSE);
    }
  }
  // Also the answer when `mask` picked no row.
  return 1;
}
