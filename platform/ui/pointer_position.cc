// The pointer position of each UI thread.

#include "platform/ui/pointer_position.h"

namespace {

thread_local POINT t_position;

}  // namespace

DWORD GetMessagePos() {
  return static_cast<DWORD>(MAKELPARAM(static_cast<WORD>(t_position.x), static_cast<WORD>(t_position.y)));
}

BOOL GetCursorPos(POINT* point) {
  if (point == nullptr) return FALSE;
  *point = t_position;
  return TRUE;
}

namespace mfd::ui {

void SetPointerPosition(POINT screen) { t_position = screen; }

}  // namespace mfd::ui
