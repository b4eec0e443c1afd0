/*
 * Reads the pane gap from the control's borders, turns refresh requests into a repaint and gives
 * WM_DESTROY an empty handler.
 */
#include "boxclient/custom_status_bar.h"

int CCustomStatusBar::GetPaneSpacing() const {
  int borders[3] = {};
  return GetBorders(borders) ? borders[2] : 0;
}

void CCustomStatusBar::RefreshPanes(BOOL update_rects, BOOL update_texts) {
  // Either flag repaints the whole bar; with both FALSE nothing happens.
  if (update_rects || update_texts) Invalidate();
}

const MessageMap* CCustomStatusBar::GetMessageMap() const {
  static const MessageMap map = MessageMapBuilder<CCustomStatusBar>(CStatusBarCtrl::GetMessageMap())
                                    .OnMessage(WM_DESTROY, &CCustomStatusBar::OnDestroy);
  return &map;
}
