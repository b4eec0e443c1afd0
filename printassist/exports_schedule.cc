// _ScheduleDateTime@12, _ScheduleDateTime16@8, _GetCurrentTimeS@4 and
// _GetCurrentTimePJL@4: a scheduled or the current time as texts.

#include <cstring>
#include <string>

#include "platform/win32/boundary.h"
#include "platform/win32/system_time.h"
#include "printassist/printassist.h"
#include "printassist/schedule_dialog.h"
#include "printassist/schedule_time.h"

namespace {

using namespace mfd::printassist;

// A null buffer means the caller does not want that text. Otherwise the text is copied whole with
// its terminator, so the buffer must be large enough for the format used.
void Put(char* out, const std::string& text) {
  if (out != nullptr) std::memcpy(out, text.c_str(), text.size() + 1);
}

SYSTEMTIME Now() {
  SYSTEMTIME now{};
  GetLocalTime(&now);
  return now;
}

// The chosen date at the chosen hour and minute, on the whole minute.
SYSTEMTIME ChosenMoment(const CScheduleDlg& dialog) {
  // Year, month and day come from the date picker's value. A chosen time of 14:37:52 becomes
  // 14:37:00.000.
  SYSTEMTIME moment = dialog.m_Date;
  moment.wHour = dialog.m_Time.wHour;
  moment.wMinute = dialog.m_Time.wMinute;
  moment.wSecond = 0;
  moment.wMilliseconds = 0;
  return moment;
}

}  // namespace

extern "C" {

// Both texts are filled whether or not the user confirms: with the chosen moment and 1 on OK,
// otherwise with the current time and 0. The return value alone tells the two apart.
int ScheduleDateTime(char* display, char* seconds, int range_mode) {
  return mfd::Guard("_ScheduleDateTime@12", 0, [&] {
    CScheduleDlg dialog(range_mode);
    if (dialog.DoModal() == IDOK) {
      Put(display, DisplayText(dialog.m_Date, dialog.m_Time));
      Put(seconds, SecondsText(ChosenMoment(dialog)));
      return 1;
    }
    // One clock reading serves both texts, so they cannot disagree when a minute ends between two
    // calls.
    const SYSTEMTIME now = Now();
    Put(display, DisplayText(now, now));
    Put(seconds, SecondsText(now));
    return 0;
  });
}

// Works like ScheduleDateTime with the range mode fixed at 2, but the second text is the compact
// date and time instead of the seconds.
int ScheduleDateTime16(char* display, char* date_time) {
  return mfd::Guard("_ScheduleDateTime16@8", 0, [&] {
    CScheduleDlg dialog(2);
    if (dialog.DoModal() == IDOK) {
      Put(display, DisplayText(dialog.m_Date, dialog.m_Time));
      Put(date_time, CompactText(dialog.m_Date, dialog.m_Time));
      return 1;
    }
    const SYSTEMTIME now = Now();
    Put(display, DisplayText(now, now));
    Put(date_time, CompactText(now, now));
    return 0;
  });
}

int GetCurrentTimeS(char* display) {
  return mfd::Guard("_GetCurrentTimeS@4", 1, [&] {
    const SYSTEMTIME now = Now();
    Put(display, DisplayText(now, now));
    return 1;
  });
}

int GetCurrentTimePJL(char* seconds) {
  return mfd::Guard("_GetCurrentTimePJL@4", 1, [&] {
    Put(seconds, SecondsText(Now()));
    return 1;
  });
}

}  // extern "C"
