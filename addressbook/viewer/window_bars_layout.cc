// View > Toolbar and View > Status Bar: each shows or hides its bar and lays
// both panes and the splitter out again. The panes' tops follow the tool
// bar, their bottoms the status bar; the rest of their start-up placement
// stays.

#include "addressbook/viewer/window_bars.h"

#include "addressbook/viewer/contactlist/column_widths.h"
#include "addressbook/viewer/viewer_ids.h"
#include "platform/ui/menu.h"

namespace mfd::bookview {

void WindowBars::OnViewToolBar() {
  m_bToolbarVisible = m_bToolbarVisible != 0 ? 0 : 1;
  const int show = m_bToolbarVisible != 0 ? SW_SHOW : SW_HIDE;
  m_wndToolBar.ShowWindow(show);
  m_wndTopLine.ShowWindow(show);
  PlacePanes();
}

void WindowBars::OnViewStatusBar() {
  m_bStatusBarVisible = m_bStatusBarVisible != 0 ? 0 : 1;
  m_wndStatusBar.ShowWindow(m_bStatusBarVisible != 0 ? SW_SHOW : SW_HIDE);
  PlacePanes();
}

// The mark says whether the bar shows, whenever the menu is looked at.
void WindowBars::OnUpdateBarCommand(CCmdUI* ui) {
  const int visible = ui->m_nID == kCmdViewToolBar ? m_bToolbarVisible : m_bStatusBarVisible;
  ui->SetCheck(visible != 0 ? 1 : 0);
}

void WindowBars::PlacePanes() {
  const auto top = [this](const RECT& start) { return m_bToolbarVisible != 0 ? start.top : m_nPaneTopNoToolbar; };
  const auto bottom = [this](const RECT& start) {
    return m_bStatusBarVisible != 0 ? start.bottom : m_nPaneBottomNoStatusBar;
  };
  const RECT& tree = m_rcTreePlacement;
  const RECT& list = m_rcListPlacement;
  tree_.MoveWindow(tree.left, top(tree), tree.right - tree.left, bottom(tree) - top(tree));
  list_.MoveWindow(list.left, top(list), list.right - list.left, bottom(list) - top(list));
  FitListColumns(list_);
  RECT bar;
  m_wndSplitter.GetWindowRect(&bar);
  m_wndSplitter.MoveWindow(tree.right, top(tree), bar.right - bar.left, bottom(tree) - top(tree));
  if (CMenu* menu = window_.GetMenu()) {
    menu->CheckMenuItem(kCmdViewToolBar, MF_BYCOMMAND | (m_bToolbarVisible != 0 ? MF_CHECKED : MF_UNCHECKED));
    menu->CheckMenuItem(kCmdViewStatusBar, MF_BYCOMMAND | (m_bStatusBarVisible != 0 ? MF_CHECKED : MF_UNCHECKED));
  }
  window_.UpdateWindow();
  RestoreSplitter();
}

}  // namespace mfd::bookview
