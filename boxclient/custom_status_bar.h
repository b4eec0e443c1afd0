// The browser's status bar: the status bar control with its panes' text,
// bitmap, width and style (SetPaneInfoEx) and a progress bar over a pane,
// plus the pane spacing the browser's layout needs. Its window ignores
// WM_DESTROY: the browser tears the panes down itself.
#pragma once

#include "platform/ui/controls/status_bar_ctrl.h"
#include "platform/ui/message_map.h"

class CCustomStatusBar : public CStatusBarCtrl {
 public:
  // The spacing between panes in pixels (the third value of SB_GETBORDERS).
  int GetPaneSpacing() const;
  // Redraws every pane (rectangles and texts alike here).
  void RefreshPanes(BOOL update_rects, BOOL update_texts);

 protected:
  const MessageMap* GetMessageMap() const override;

 private:
  void OnDestroy() {}
};
