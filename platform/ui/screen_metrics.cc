// Screen metrics, read from the backend on every call (a desktop's panels
// may come and go).

#include "platform/ui/screen_metrics.h"

#include "platform/ui/ui_backend.h"

int GetSystemMetrics(int index) {
  switch (index) {
    case SM_CXSCREEN: return mfd::ui::Backend().Screen().size.cx;
    case SM_CYSCREEN: return mfd::ui::Backend().Screen().size.cy;
    default: return 0;
  }
}

BOOL SystemParametersInfo(UINT action, UINT, void* value, UINT) {
  if (action != SPI_GETWORKAREA || value == nullptr) return FALSE;
  *static_cast<RECT*>(value) = mfd::ui::Backend().Screen().work_area;
  return TRUE;
}
