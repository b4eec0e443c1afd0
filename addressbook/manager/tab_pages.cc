/*
 * Places a page just below a tab strip's first tab and swaps which of two pages is visible,
 * skipping a page that is null or has no window.
 */
#include "addressbook/manager/tab_pages.h"

namespace mfd::bookmgr {

void PlaceTabPage(CTabCtrl& tab, CWnd& page, double height_ratio) {
  RECT item{};
  tab.GetItemRect(0, &item);
  RECT client{};
  tab.GetClientRect(&client);
  // The cast drops the fraction: a client 250 wide gives 247.
  const int width = static_cast<int>((client.right - client.left) * 0.99);
  const int height = static_cast<int>((client.bottom - client.top) * height_ratio);
  page.MoveWindow(item.left + 1, item.bottom + 1, width, height);
}

void SwitchTabPage(CWnd* shown, CWnd* hidden) {
  if (hidden != nullptr && hidden->m_hWnd != nullptr) hidden->ShowWindow(SW_HIDE);
  if (shown != nullptr && shown->m_hWnd != nullptr) shown->ShowWindow(SW_SHOW);
}

}  // namespace mfd::bookmgr
