// Date-time pickers, in place of "SysDateTimePick32" and the framework's
// CDateTimeCtrl: a date (DTS_SHORTDATEFORMAT, DTS_LONGDATEFORMAT) or a time
// with up-down arrows (DTS_TIMEFORMAT | DTS_UPDOWN), optionally with "no
// value" (DTS_SHOWNONE). The window text is the value as "YYYY-MM-DD" or
// "HH:MM:SS" (empty for no value); a backend shows it after ShownPicture,
// with the user's time markers (date_time_fields.h edits it). A value outside the range set with SetRange is refused.
// A user's change (automation::SetText) sends DTN_DATETIMECHANGE; SetTime
// does not. SYSTEMTIME comes from the base types (platform/win32/types.h).
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/ui/wnd.h"
#include "platform/win32/types.h"

namespace mfd::ui::internal {
class ControlState;
}

inline constexpr DWORD DTS_UPDOWN = 0x0001;
inline constexpr DWORD DTS_SHOWNONE = 0x0002;
inline constexpr DWORD DTS_SHORTDATEFORMAT = 0x0000;
inline constexpr DWORD DTS_LONGDATEFORMAT = 0x0004;
inline constexpr DWORD DTS_TIMEFORMAT = 0x0009;
inline constexpr DWORD DTS_RIGHTALIGN = 0x0020;  // the drop-down calendar's side
inline constexpr DWORD GDT_VALID = 0;
inline constexpr DWORD GDT_NONE = 1;
inline constexpr DWORD GDT_ERROR = 0xFFFFFFFF;
inline constexpr DWORD GDTR_MIN = 0x0001;
inline constexpr DWORD GDTR_MAX = 0x0002;
inline constexpr UINT DTN_DATETIMECHANGE = 0u - 759u;

struct NMDATETIMECHANGE {
  NMHDR nmhdr;
  DWORD dwFlags = GDT_VALID;
  SYSTEMTIME st;
};

class CDateTimeCtrl : public CWnd {
 public:
  // Null clears the value (DTS_SHOWNONE only). FALSE for an invalid date or
  // time or one outside the range.
  BOOL SetTime(const SYSTEMTIME* time);
  // GDT_VALID (time filled in) or GDT_NONE (time untouched).
  DWORD GetTime(SYSTEMTIME* time) const;
  BOOL SetRange(const SYSTEMTIME* min_time, const SYSTEMTIME* max_time);
  DWORD GetRange(SYSTEMTIME* min_time, SYSTEMTIME* max_time) const;
  BOOL SetFormat(std::string_view format);
  std::string GetFormat() const;
  // The picture the control shows its value in: the custom format, else
  // the user's time or short or long date picture for its style.
  std::string ShownPicture() const;
  // The user's morning or afternoon marker ("AM", "PM").
  std::string TimeMarker(bool afternoon) const;
  // A user's entry: "YYYY-MM-DD", "HH:MM:SS" or both separated by a space;
  // "" for no value. Keeps the parts the text does not give.
  BOOL UserSetText(std::string_view text);

  static std::unique_ptr<mfd::ui::internal::ControlState> NewState(DWORD style);
};

// "YYYY-MM-DD HH:MM:SS" order comparison of two times (-1, 0, 1).
int CompareSystemTime(const SYSTEMTIME& a, const SYSTEMTIME& b);
bool IsValidSystemTime(const SYSTEMTIME& t);
