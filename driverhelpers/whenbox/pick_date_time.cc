/*
 * Formats a picked or current moment as a display text and a machine text for the caller's two
 * buffers.
 */
#include "driverhelpers/whenbox/pick_date_time.h"

#include "driverhelpers/whenbox/date_time_dialog.h"
#include "driverhelpers/whenbox/whenbox.h"
#include "platform/ui/wnd.h"
#include "platform/win32/system_time.h"

namespace mfd::whenbox {

int PickDateTime(PickMode mode, char16_t* display, char16_t* machine) {
  CDateTimeDlg dialog(mode, CWnd::GetForegroundWindow());
  const int result = static_cast<int>(dialog.DoModal());
  if (result == IDOK) {
    // The display text is appended while the machine text is written. Any result other than IDOK
    // clears the display text and leaves the machine buffer alone.
    AppendText(display, WHENBOX_DISPLAY_SIZE, DisplayText(dialog.m_Date, dialog.m_Time));
    WriteText(machine, WHENBOX_MACHINE_SIZE, MachineText(dialog.m_Date, dialog.m_Time));
  } else {
    ClearText(display, WHENBOX_DISPLAY_SIZE);
  }
  return result;
}

void CurrentTimeTexts(char16_t* display, char16_t* machine) {
  SYSTEMTIME now{};
  GetLocalTime(&now);
  ClearText(display, WHENBOX_DISPLAY_SIZE);
  WriteText(display, WHENBOX_DISPLAY_SIZE, DisplayText(now, now));
  WriteText(machine, WHENBOX_MACHINE_SIZE, MachineText(now, now));
}

}  // namespace mfd::whenbox
