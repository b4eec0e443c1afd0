// Placing, adding and switching the child pages of a dialog's tab control.

#include "addressbook/manager/dialog_kit/tab_pages.h"

namespace mfd::bookmgr {

// Positions pages from the tab control's own geometry, so a tab has to exist before GetItemRect(0)
// can supply the left and bottom edges. AddTabPages therefore inserts the tabs first and then
// creates and places the pages; SwitchTabPage later only toggles visibility.
void PlaceTabPage(CTabCtrl& tab, CWnd& page, double height_ratio) {
  RECT item{};
  tab.GetItemRect(0, &item);
  RECT client{};
  tab.GetClientRect(&client);
  // Truncated by the cast: a client width of 250 gives 247.5, so 247.
  const int width = static_cast<int>((client.right - client.left) * 0.99);
  const int height = static_cast<int>((client.bottom - client.top) * height_ratio);
  page.MoveWindow(item.left + 1, item.bottom + 1, width, height);
}

void AddTabPages(CTabCtrl& tab, std::initializer_list<std::pair<std::string, CDialog*>> pages,
                 double height_ratio) {
  int index = 0;
  for (const auto& [text, page] : pages) tab.InsertItem(index++, text);
  for (const auto& [text, page] : pages) {
    page->Create(page->template_id(), &tab);
    PlaceTabPage(tab, *page, height_ratio);
  }
}

void SwitchTabPage(CWnd* shown, CWnd* hidden) {
  // A page whose window does not exist yet is skipped, just like a null one.
  if (hidden != nullptr && hidden->m_hWnd != nullptr) hidden->ShowWindow(SW_HIDE);
  if (shown != nullptr && shown->m_hWnd != nullptr) shown->ShowWindow(SW_SHOW);
}

}  // namespace mfd::bookmgr
