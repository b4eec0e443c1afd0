// Date-time pickers.

#include "platform/ui/controls/date_time_ctrl.h"

#include <cstdio>
#include <tuple>

#include "platform/locale/locale.h"
#include "platform/ui/internal/window_core.h"

namespace mfd::ui::internal {
namespace {

// Holds a picker's value, an optional range and a custom format. Changes go through SetTime, which
// checks the value, stores it with its weekday and rewrites the window text by way of Show.
// UserSetText parses text, calls SetTime and then notifies the parent, which SetTime itself does
// not do. The window text has a fixed form, apart from the display picture that ShownPicture takes
// from the custom format or the user's locale.
class DateTimeState final : public ControlState {
 public:
  // When false, `value` still holds the last time set, which UserSetText uses to fill in parts
  // that were not typed.
  bool has_value = true;
  SYSTEMTIME value;
  // `min` and `max` mean something only while their flags are set.
  bool has_min = false;
  bool has_max = false;
  SYSTEMTIME min;
  SYSTEMTIME max;
  std::string format;
};

}  // namespace
}  // namespace mfd::ui::internal

using mfd::ui::internal::DateTimeState;

int CompareSystemTime(const SYSTEMTIME& a, const SYSTEMTIME& b) {
  // Compares from year down to second; weekday and milliseconds are left out, so times differing
  // only there count as equal.
  auto key = [](const SYSTEMTIME& t) {
    return std::make_tuple(t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond);
  };
  if (key(a) < key(b)) return -1;
  return key(a) == key(b) ? 0 : 1;
}

bool IsValidSystemTime(const SYSTEMTIME& t) {
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // The month has to be checked before it is used as an index into kDays.
  if (t.wYear < 1601 || t.wYear > 30827 || t.wMonth < 1 || t.wMonth > 12 || t.wDay < 1) return false;
  // 2000 is a leap year, 1900 is not.
  bool leap = (t.wYear % 4 == 0 && t.wYear % 100 != 0) || t.wYear % 400 == 0;
  int days = kDays[t.wMonth - 1] + (t.wMonth == 2 && leap ? 1 : 0);
  return t.wDay <= days && t.wHour < 24 && t.wMinute < 60 && t.wSecond < 60;
}

namespace {

WORD DayOfWeek(const SYSTEMTIME& t) {
  // Zeller-like count from a known Sunday, enough for 1601..30827.
  int y = t.wYear;
  int m = t.wMonth;
  if (m < 3) {
    // January and February count as months 13 and 14 of the year before, which puts the leap day
    // at the end of the counted year.
    m += 12;
    --y;
  }
  // For 2000-01-01, y is 1999 and m is 13: 1 + 36 + 1999 + 499 - 19 + 4 = 2520, and 2520 % 7 = 0,
  // Saturday. The return line turns that into 6, as SYSTEMTIME counts from Sunday = 0.
  int h = (t.wDay + (13 * (m + 1)) / 5 + y + y / 4 - y / 100 + y / 400) % 7;  // 0 = Saturday
  return static_cast<WORD>((h + 6) % 7);
}

std::string Format(const SYSTEMTIME& t, DWORD style) {
  char buffer[32];
  // All bits of DTS_TIMEFORMAT have to be set; a style sharing just some of them still gives a
  // date.
  if ((style & DTS_TIMEFORMAT) == DTS_TIMEFORMAT) {
    std::snprintf(buffer, sizeof(buffer), "%02u:%02u:%02u", t.wHour, t.wMinute, t.wSecond);
  } else {
    std::snprintf(buffer, sizeof(buffer), "%04u-%02u-%02u", t.wYear, t.wMonth, t.wDay);
  }
  return buffer;
}

void Show(CWnd& self, const DateTimeState& s) {
  // The custom format is not applied here, so the text stays in a form that UserSetText can read
  // back.
  self.core()->text = s.has_value ? Format(s.value, self.GetStyle()) : std::string();
  self.NotifyChanged(mfd::ui::WindowChange::kValue);
}

std::string UserLocaleText(LCTYPE type) {
  char text[80] = {};
  if (GetLocaleInfoA(LOCALE_USER_DEFAULT, type, text, sizeof text) == 0) return {};
  return text;
}

// Gives 1 January 2000 whatever the clock says, so a new picker starts from a fixed date.
SYSTEMTIME Today() {
  SYSTEMTIME t;
  t.wYear = 2000;
  t.wMonth = 1;
  t.wDay = 1;
  return t;
}

}  // namespace

std::unique_ptr<mfd::ui::internal::ControlState> CDateTimeCtrl::NewState(DWORD) {
  auto s = std::make_unique<DateTimeState>();
  s->value = Today();
  return s;
}

// A null `time` means "no value" and is accepted only with DTS_SHOWNONE. Any FALSE leaves the
// value, text and flags as they were.
BOOL CDateTimeCtrl::SetTime(const SYSTEMTIME* time) {
  auto* s = StateAs<DateTimeState>();
  if (s == nullptr) return FALSE;
  if (time == nullptr) {
    if ((GetStyle() & DTS_SHOWNONE) == 0) return FALSE;
    s->has_value = false;
    Show(*this, *s);
    return TRUE;
  }
  if (!IsValidSystemTime(*time)) return FALSE;
  // Both bounds are inclusive.
  if ((s->has_min && CompareSystemTime(*time, s->min) < 0) ||
      (s->has_max && CompareSystemTime(*time, s->max) > 0)) {
    return FALSE;
  }
  s->value = *time;
  // The caller's weekday is ignored and worked out from the date.
  s->value.wDayOfWeek = DayOfWeek(*time);
  s->has_value = true;
  Show(*this, *s);
  return TRUE;
}

DWORD CDateTimeCtrl::GetTime(SYSTEMTIME* time) const {
  auto* s = StateAs<DateTimeState>();
  if (s == nullptr || time == nullptr) return GDT_ERROR;
  // `*time` is left untouched when there is no value, so callers have to look at the result first.
  if (!s->has_value) return GDT_NONE;
  *time = s->value;
  return GDT_VALID;
}

// A null pointer removes that bound. The range is applied by the next SetTime.
BOOL CDateTimeCtrl::SetRange(const SYSTEMTIME* min_time, const SYSTEMTIME* max_time) {
  auto* s = StateAs<DateTimeState>();
  if (s == nullptr) return FALSE;
  s->has_min = min_time != nullptr;
  s->has_max = max_time != nullptr;
  if (min_time != nullptr) s->min = *min_time;
  if (max_time != nullptr) s->max = *max_time;
  return TRUE;
}

DWORD CDateTimeCtrl::GetRange(SYSTEMTIME* min_time, SYSTEMTIME* max_time) const {
  auto* s = StateAs<DateTimeState>();
  if (s == nullptr) return 0;
  if (s->has_min && min_time != nullptr) *min_time = s->min;
  if (s->has_max && max_time != nullptr) *max_time = s->max;
  // The flags tell which bounds exist; an output whose flag is missing was not written.
  return (s->has_min ? GDTR_MIN : 0) | (s->has_max ? GDTR_MAX : 0);
}

BOOL CDateTimeCtrl::SetFormat(std::string_view format) {
  auto* s = StateAs<DateTimeState>();
  if (s == nullptr) return FALSE;
  s->format = std::string(format);
  NotifyChanged(mfd::ui::WindowChange::kValue);
  return TRUE;
}

std::string CDateTimeCtrl::GetFormat() const {
  auto* s = StateAs<DateTimeState>();
  return s == nullptr ? std::string() : s->format;
}

// A custom format wins over the styles, so setting an empty one brings back the locale's picture.
std::string CDateTimeCtrl::ShownPicture() const {
  std::string picture = GetFormat();
  if (!picture.empty()) return picture;
  const DWORD style = GetStyle();
  if ((style & DTS_TIMEFORMAT) == DTS_TIMEFORMAT) return UserLocaleText(LOCALE_STIMEFORMAT);
  return UserLocaleText((style & DTS_LONGDATEFORMAT) != 0 ? LOCALE_SLONGDATE : LOCALE_SSHORTDATE);
}

std::string CDateTimeCtrl::TimeMarker(bool afternoon) const {
  return UserLocaleText(afternoon ? LOCALE_S2359 : LOCALE_S1159);
}

BOOL CDateTimeCtrl::UserSetText(std::string_view text) {
  auto* s = StateAs<DateTimeState>();
  if (s == nullptr) return FALSE;
  NMDATETIMECHANGE nm;
  if (text.empty()) {
    if (!SetTime(nullptr)) return FALSE;
    nm.dwFlags = GDT_NONE;
  } else {
    // Starts from the held value, so typing "10:30:00" keeps the date and typing a date keeps the
    // time.
    SYSTEMTIME t = s->value;
    std::string copy(text);
    unsigned a = 0, b = 0, c = 0, d = 0, e = 0, f = 0;
    char extra = 0;
    // The final %c catches trailing text: "2024-05-01 10:30:00" converts 6 items, but with an "x"
    // after it 7, and is refused. In the same way the date pattern rejects anything after the day.
    if (std::sscanf(copy.c_str(), "%4u-%2u-%2u %2u:%2u:%2u%c", &a, &b, &c, &d, &e, &f, &extra) == 6) {
      t.wYear = static_cast<WORD>(a), t.wMonth = static_cast<WORD>(b), t.wDay = static_cast<WORD>(c);
      t.wHour = static_cast<WORD>(d), t.wMinute = static_cast<WORD>(e), t.wSecond = static_cast<WORD>(f);
    } else if (std::sscanf(copy.c_str(), "%4u-%2u-%2u%c", &a, &b, &c, &extra) == 3) {
      t.wYear = static_cast<WORD>(a), t.wMonth = static_cast<WORD>(b), t.wDay = static_cast<WORD>(c);
    } else if (std::sscanf(copy.c_str(), "%2u:%2u:%2u%c", &d, &e, &f, &extra) == 3) {
      t.wHour = static_cast<WORD>(d), t.wMinute = static_cast<WORD>(e), t.wSecond = static_cast<WORD>(f);
    } else {
      return FALSE;
    }
    if (!SetTime(&t)) return FALSE;
    // Read back from the state because `t` still has the old weekday.
    nm.st = StateAs<DateTimeState>()->value;
  }
  // Sent after the value is stored, so a handler calling GetTime gets the new one.
  NotifyParent(&nm.nmhdr, DTN_DATETIMECHANGE);
  return TRUE;
}
