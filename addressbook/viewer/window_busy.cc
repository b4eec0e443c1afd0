/*
 * Disables a window for the life of an object, greying its Exit and Close commands first if asked,
 * and undoes both exactly once, by End or by the destructor.
 */
#include "addressbook/viewer/window_busy.h"

#include "addressbook/viewer/viewer_ids.h"
#include "platform/ui/menu.h"

namespace mfd::bookview {

WindowBusy::WindowBusy(CWnd& window, bool grey_exit) : window_(window), grey_exit_(grey_exit) {
  if (grey_exit_) SetExit(false);
  window_.EnableWindow(FALSE);
}

WindowBusy::~WindowBusy() { End(); }

void WindowBusy::End() {
  if (ended_) return;
  ended_ = true;
  if (grey_exit_) SetExit(true);
  window_.EnableWindow(TRUE);
}

void WindowBusy::SetExit(bool enable) {
  const UINT state = MF_BYCOMMAND | (enable ? MF_ENABLED : MF_GRAYED);
  if (CMenu* menu = window_.GetMenu()) menu->EnableMenuItem(kCmdExit, state);
  // FALSE fetches the window's own menu; TRUE would reset it.
  if (CMenu* system = window_.GetSystemMenu(FALSE)) system->EnableMenuItem(SC_CLOSE, state);
}

}  // namespace mfd::bookview
