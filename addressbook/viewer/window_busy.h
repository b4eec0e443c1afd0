// WindowBusy: the main window disabled, and optionally Exit greyed (menu
// item and the system menu's Close), while the manager fetches a book or a
// device is asked; both come back when the scope ends or End() runs.
#pragma once

#include "platform/ui/wnd.h"

namespace mfd::bookview {

class WindowBusy {
 public:
  WindowBusy(CWnd& window, bool grey_exit);
  ~WindowBusy();
  WindowBusy(const WindowBusy&) = delete;
  WindowBusy& operator=(const WindowBusy&) = delete;
  // Ends the busy state early; later calls and the destructor do nothing.
  void End();

 private:
  void SetExit(bool enable);
  CWnd& window_;
  bool grey_exit_;
  bool ended_ = false;
};

}  // namespace mfd::bookview
