// The browser's views: the layout with the window's least size and the
// settings list's colours. List 4005's views are the list controller's;
// the tree's root and the box list are the box tree's.

#include <algorithm>
#include <string>

#include "boxclient/browser/browser_state.h"
#include "boxclient/browser/item_data.h"
#include "boxclient/browser/shared_library_dialog.h"
#include "boxclient/resources/boxlib_resources.h"
#include "boxclient/resources/browser_ids.h"

using namespace mfd::boxlib;  // NOLINT: the browser's ids

namespace {

constexpr COLORREF kRed = RGB(255, 0, 0);
// How much narrower than its first client area the window may be made.
constexpr int kNarrowerThanFirst = 100;

}  // namespace

// The table of the window's layout; the progress bar hides.
void CSHLIBSharedLibrary::LayoutControls(int width, int height) {
  struct Place {
    CWnd* control;
    int x, y, cx, cy;
  };
  const Place places[] = {
      {&m_wndToolBar, 7, 0, width, 30},
      {&m_wndStatusBar, 10, height - 20, width - 10, 20},
      {&m_wndTree, 10, 25, 190, height - 100},
      {&m_wndList, 210, 25, width - 220, height - 100},
      {&m_wndSettingsList, 10, height - 65, 190, 35},
      {GetDlgItem(kIdTransferButton), width - 325, height - 65, 95, 25},
      {GetDlgItem(kIdDeleteButton), width - 215, height - 65, 95, 25},
      {GetDlgItem(kIdCloseButton), width - 105, height - 65, 95, 25},
  };
  for (const Place& place : places) {
    if (place.control != nullptr && place.control->GetSafeHwnd() != nullptr) {
      place.control->MoveWindow(place.x, place.y, place.cx, place.cy);
    }
  }
  if (width != 0 && m_wndStatusBar.GetSafeHwnd() != nullptr) {
    const int pane = std::max(0, (width - 10) / 2 - m_wndStatusBar.GetPaneSpacing() - 45);
    const int edges[] = {pane, 2 * pane, -1};
    m_wndStatusBar.SetParts(3, edges);
  }
  if (m_wndProgressBar.GetSafeHwnd() != nullptr) m_wndProgressBar.ShowWindow(SW_HIDE);
  m_wndList.Arrange(LVA_DEFAULT);
}

LRESULT CSHLIBSharedLibrary::OnSize(WPARAM, LPARAM size) {
  if (m_wndTree.GetSafeHwnd() == nullptr) return 0;
  LayoutControls(LOWORD(size), HIWORD(size));
  return 0;
}

LRESULT CSHLIBSharedLibrary::OnCreate(WPARAM, LPARAM) {
  RECT client{};
  GetClientRect(&client);
  m_sizeFirstClient = SIZE{client.right - client.left, client.bottom - client.top};
  return 0;
}

LRESULT CSHLIBSharedLibrary::OnGetMinMaxInfo(WPARAM, LPARAM info) {
  if (m_sizeFirstClient.cx <= 0) return 0;  // not created yet
  auto* limits = reinterpret_cast<MINMAXINFO*>(info);
  limits->ptMinTrackSize = POINT{m_sizeFirstClient.cx - kNarrowerThanFirst, m_sizeFirstClient.cy};
  return 0;
}

// Settings that are on are drawn in red.
void CSHLIBSharedLibrary::OnCustomdrawSettings(NMHDR* header, LRESULT* result) {
  auto* draw = reinterpret_cast<NMLVCUSTOMDRAW*>(header);
  *result = CDRF_DODEFAULT;
  if (draw->nmcd.dwDrawStage == CDDS_PREPAINT) {
    *result = CDRF_NOTIFYITEMDRAW;
    return;
  }
  if (draw->nmcd.dwDrawStage != CDDS_ITEMPREPAINT) return;
  const SHLIBBrowserState& state = TheBrowserState();
  const DWORD_PTR row = draw->nmcd.dwItemSpec;
  if ((row == 0 && state.device.shrink_to_half == 1) || (row == 1 && state.auto_download_active)) {
    draw->clrText = kRed;
  }
}

