// The bars' creation at start-up, the splitter's placement and the tool
// bar's button states.

#include "addressbook/viewer/window_bars.h"

#include "addressbook/viewer/contactlist/column_widths.h"
#include "addressbook/viewer/viewer_ids.h"

namespace mfd::bookview {

WindowBars::WindowBars(CWnd& window, CTreeCtrl& tree, CListCtrl& list)
    : window_(window), tree_(tree), list_(list) {}

void WindowBars::AttachTopLine() { m_wndTopLine.SubclassDlgItem(kIdTopLine, &window_); }

bool WindowBars::CreateBars() {
  RECT toolbar{7, 12, 7 + 500, 12 + 27};
  if (!m_wndToolBar.Create("ToolbarWindow32", "", WS_CHILD | WS_VISIBLE, toolbar, &window_, kIdToolBar) ||
      !m_wndToolBar.LoadToolBar(kToolBar)) {
    return false;
  }
  // These placements are recorded before CreateSplitter shifts the panes by the stored offset.
  // PlacePanes starts from them each time, so the offset RestoreSplitter then applies is added
  // once and never on top of an earlier one.
  tree_.GetWindowRect(&m_rcTreePlacement);
  list_.GetWindowRect(&m_rcListPlacement);
  RECT client;
  window_.GetClientRect(&client);
  RECT status{m_rcTreePlacement.left, m_rcTreePlacement.bottom + 2, m_rcListPlacement.right, client.bottom - 2};
  if (!m_wndStatusBar.Create("msctls_statusbar32", "", WS_CHILD | WS_VISIBLE, status, &window_, kIdStatusBar)) {
    return false;
  }
  m_nPaneBottomNoStatusBar = client.bottom - 2;
  m_nPaneTopNoToolbar = 12;
  int width = status.right - status.left;
  // The first part gets about 60 percent of the width: for a bar from 7 to 507, 0.4 * 500 is 200
  // and the edge falls at 507 - 200 = 307. The -1 lets the second part run to the bar's end.
  int edges[2] = {status.right - static_cast<int>(0.4 * width), -1};
  m_wndStatusBar.SetParts(2, edges);
  return true;
}

bool WindowBars::CreateSplitter() {
  CWnd* placeholder = window_.GetDlgItem(kIdSplitter);
  if (placeholder == nullptr) return false;
  RECT rect;
  placeholder->GetWindowRect(&rect);
  RECT tree;
  tree_.GetWindowRect(&tree);
  int width = tree.right - tree.left;
  int offset = StoredSplitOffset(width);
  // The bar takes the hidden placeholder's place and id.
  if (!m_wndSplitter.Create(WS_CHILD | WS_VISIBLE, rect, &window_, kIdSplitter, offset)) return false;
  ResizePanes(offset);
  m_wndSplitter.SetRange(width / 2, width / 3, -1, offset);
  return true;
}

// Works from the panes' current rectangles, so repeated calls add up. With a tree from 0 to 200, a
// list from 205 to 500 and a delta of 30, the tree ends at 230 and the list starts at 235, its
// right edge still at 500; a negative delta narrows the tree instead.
void WindowBars::ResizePanes(int delta) {
  RECT tree;
  tree_.GetWindowRect(&tree);
  tree_.MoveWindow(tree.left, tree.top, tree.right - tree.left + delta, tree.bottom - tree.top);
  RECT list;
  list_.GetWindowRect(&list);
  list_.MoveWindow(list.left + delta, list.top, list.right - list.left - delta, list.bottom - list.top);
  FitListColumns(list_);
}

// Expects the panes at their start-up placement, as PlacePanes leaves them just before calling
// this.
void WindowBars::RestoreSplitter() {
  RECT tree;
  tree_.GetWindowRect(&tree);
  int width = tree.right - tree.left;
  int offset = StoredSplitOffset(width);
  RECT bar;
  m_wndSplitter.GetWindowRect(&bar);
  m_wndSplitter.PlaceAt(bar, offset);
  ResizePanes(offset);
  m_wndSplitter.SetRange(width / 2, width / 3, -1, offset);
}

void WindowBars::EnableToolButton(int index, bool enable) {
  if (m_wndToolBar.GetSafeHwnd() == nullptr) return;
  UINT style = m_wndToolBar.GetButtonStyle(index);
  // Changes the disabled bit alone and keeps the button's other style bits.
  m_wndToolBar.SetButtonStyle(index, enable ? (style & ~TBBS_DISABLED) : (style | TBBS_DISABLED));
}

}  // namespace mfd::bookview
