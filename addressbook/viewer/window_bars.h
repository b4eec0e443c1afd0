// WindowBars: the main window's tool bar, the line above the panes, the
// status bar and the splitter between the tree and the list, with the
// layout that follows the bars' visibility and the help texts the status
// bar's first pane shows. It moves the panes but owns neither of them.
#pragma once

#include "addressbook/viewer/splitter_bar.h"
#include "platform/ui/controls/list_ctrl.h"
#include "platform/ui/controls/static_ctrl.h"
#include "platform/ui/controls/status_bar_ctrl.h"
#include "platform/ui/controls/tool_bar_ctrl.h"
#include "platform/ui/controls/tree_ctrl.h"
#include "platform/ui/message_map.h"

class CMenu;

namespace mfd::bookview {

class WindowBars {
 public:
  // `window` is the bars' parent; `tree` and `list` are the panes they lay out.
  WindowBars(CWnd& window, CTreeCtrl& tree, CListCtrl& list);
  WindowBars(const WindowBars&) = delete;
  WindowBars& operator=(const WindowBars&) = delete;

  // Start-up: the template's line above the panes, then the tool bar and
  // the status bar, then the splitter in its placeholder's place. False
  // when a bar cannot be made.
  void AttachTopLine();
  bool CreateBars();
  bool CreateSplitter();

  // Moves the tree's right edge and the list's left edge by `delta` pixels.
  void ResizePanes(int delta);
  // Puts the splitter back at its stored offset after the bars changed.
  void RestoreSplitter();
  // Toolbar button `index` enabled or disabled.
  void EnableToolButton(int index, bool enable);

  // View > Toolbar and View > Status Bar, and their check marks.
  void OnViewToolBar();
  void OnViewStatusBar();
  void OnUpdateBarCommand(CCmdUI* ui);

  // A tool bar button's tip, with its help in pane 0.
  void OnToolTipNeedText(NMHDR* header, LRESULT* result);
  // Pane 0's help for highlighted menu item `item`: a device item of
  // `devices` shows its name; the vCard items have help only when
  // `vcard_available`.
  void ShowMenuHelp(UINT item, CMenu* devices, bool vcard_available);
  // Pane 0 without help, as when a tool's tip goes: a command run from the
  // tool bar leaves no help behind it (the pointer may be far away when its
  // sheet is closed).
  void ClearHelp();

  CStatusBarCtrl& status_bar() { return m_wndStatusBar; }

 private:
  // Both panes and the splitter placed for the bars' visibility.
  void PlacePanes();

  CWnd& window_;
  CTreeCtrl& tree_;
  CListCtrl& list_;

  CStatusBarCtrl m_wndStatusBar;
  int m_bToolbarVisible = 1;
  int m_bStatusBarVisible = 1;
  int m_nPaneTopNoToolbar = 12;
  int m_nPaneBottomNoStatusBar = 0;
  RECT m_rcListPlacement{};
  RECT m_rcTreePlacement{};
  CStatic m_wndTopLine;
  CToolBar m_wndToolBar;
  CSplitterBar m_wndSplitter;
};

}  // namespace mfd::bookview
