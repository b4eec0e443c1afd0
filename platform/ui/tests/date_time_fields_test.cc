// A picker's date and time parts edited as a person types: digits fill the
// current part and move on when it is complete, Up and Down step it, the
// marker takes the first letter of its texts.

#include "platform/ui/controls/date_time_fields.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>

namespace mfd::ui {
namespace date_time_fields_test {

// Drives DateTimeFields with typed keys and clicked offsets and compares the outcome with literal
// expectations. In the two table tests each row builds its own fields, sets a start value, sends
// its keys through Press, then checks the text and the current part; the date rows also check the
// value held. The last test keeps one object and only moves its selection. Time rows share a fixed
// date and date rows a fixed time, so a row names just what it varies.
SYSTEMTIME At(int hour, int minute, int second) {
  SYSTEMTIME t{};
  t.wYear = 2026, t.wMonth = 3, t.wDay = 5;
  t.wHour = static_cast<WORD>(hour), t.wMinute = static_cast<WORD>(minute), t.wSecond = static_cast<WORD>(second);
  return t;
}

// Keys: a character is typed; '^' is Up, 'v' Down, '>' Right, '<' Left.
void Press(DateTimeFields& fields, const std::string& keys) {
  // Keys go in one at a time, in order, so a later key acts on whichever part the earlier ones
  // left current: in ">>^" the step lands on the third part.
  for (char key : keys) {
    switch (key) {
      case '^': fields.Step(1); break;
      case 'v': fields.Step(-1); break;
      case '>': fields.SelectNext(); break;
      case '<': fields.SelectPrevious(); break;
      // Digits and marker letters arrive here. The four key signs, lower-case 'v' among them,
      // can't be typed as text through this helper.
      default: fields.Type(key); break;
    }
  }
}

TEST(DateTimeFieldsTest, KeysGiveWhatTheFieldShows) {
  struct Row {
    const char* why;
    const char* picture;
    int hour, minute;  // at the start (seconds 30)
    const char* keys;
    const char* shown;
    // Offsets into `shown`, the end not included: in "3:30 PM" the pair {5, 7} covers "PM".
    std::pair<int, int> current;
  };
  // In "1530" the 15 is taken as 3 PM and completes the hour, 30 completes the minutes, and the
  // marker becomes current. In "37" the 3 can't begin an hour of two digits, so it stands as 03
  // and the 7 goes to the minutes. In "29" the 2 waits, 29 is no hour, and the 9 starts again as a
  // whole hour. Steps carry nothing over: Down from 11:00 gives 11:59, not 10:59.
  const Row rows[] = {
      {"untouched", "h:mm tt", 13, 4, "", "1:04 PM", {0, 1}},
      {"an afternoon hour typed on a 24-hour clock", "h:mm tt", 13, 4, "1530", "3:30 PM", {5, 7}},
      {"a morning hour typed with a zero and the marker", "h:mm tt", 13, 4, "0103a", "1:03 AM", {5, 7}},
      {"the marker by its letter", "h:mm tt", 1, 3, "0103p", "1:03 PM", {5, 7}},
      {"a digit that cannot start two is the whole hour", "h:mm tt", 13, 4, "9", "9:04 PM", {2, 4}},
      {"twelve is the half's first hour", "hh:mm tt", 13, 4, "1200a", "12:00 AM", {6, 8}},
      {"a 24-hour clock", "HH:mm:ss", 13, 4, "0705", "07:05:30", {6, 8}},
      {"digits too big for tens", "HH:mm", 13, 4, "37", "03:07", {3, 5}},
      {"an impossible pair starts again", "HH:mm", 13, 4, "2", "02:04", {0, 2}},
      {"an impossible pair starts again, then completes", "HH:mm", 13, 4, "29", "09:04", {3, 5}},
      {"Up wraps within the half", "h:mm tt", 11, 4, "^", "12:04 AM", {0, 2}},
      {"Down wraps the minutes", "h:mm tt", 11, 0, ">v", "11:59 AM", {3, 5}},
      {"Up on the marker changes the half", "h:mm tt", 11, 0, ">>^", "11:00 PM", {6, 8}},
      {"Left from the minutes", "h:mm tt", 11, 0, "><", "11:00 AM", {0, 2}},
      {"quoted text is shown as it is", "H'h'mm' o''clock'", 9, 5, ">", "9h05 o'clock", {2, 4}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.why);
    // Made anew for each row, so a half-typed part or a moved selection can't leak into the next
    // one.
    DateTimeFields fields(row.picture, "AM", "PM");
    fields.SetValue(At(row.hour, row.minute, 30));
    Press(fields, row.keys);
    EXPECT_EQ(fields.Text(), row.shown);
    EXPECT_EQ(fields.CurrentRange(), row.current);
  }
}

// The time set here must match the " 09:04:30" that the date test appends to each expected value.
SYSTEMTIME Day(int year, int month, int day) {
  SYSTEMTIME t{};
  t.wYear = static_cast<WORD>(year), t.wMonth = static_cast<WORD>(month), t.wDay = static_cast<WORD>(day);
  t.wHour = 9, t.wMinute = 4, t.wSecond = 30;
  return t;
}

// Gives the value as text, so a failed comparison prints readable dates. The weekday and
// milliseconds are left out, so a difference in them goes unnoticed.
std::string Iso(const SYSTEMTIME& t) {
  // Six WORDs of at most five digits, five separators and the terminator need 36 bytes, so even an
  // invalid date fits uncut.
  char text[48];
  std::snprintf(text, sizeof text, "%04u-%02u-%02u %02u:%02u:%02u", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute,
                t.wSecond);
  return text;
}

// Short-date pictures of several locales: the order and separators are the
// picture's, the value is always what the field shows.
TEST(DateTimeFieldsTest, DateKeysGiveWhatTheFieldShows) {
  struct Row {
    const char* why;
    const char* picture;
    SYSTEMTIME start;
    const char* keys;
    const char* shown;
    // Kept apart from `shown` because the two differ while a year is half typed: after "20" the
    // field shows 0020 and still holds 2026.
    const char* value;  // the date the field holds (the time kept)
    std::pair<int, int> current;
  };
  // A changed month or year pulls the day back to the last one that exists: 31 January with month
  // 02 becomes 28 February, and 29 February 2028 with year 2029 becomes the 28th. Stepping wraps
  // inside its own part, so Up on December 2026 gives January 2026. Typing a day tests it against
  // the month already there, which is why 31 fails in April.
  const Row rows[] = {
      {"month first, untouched", "M/d/yyyy", Day(2026, 3, 5), "", "3/5/2026", "2026-03-05", {0, 1}},
      {"month first, all typed", "M/d/yyyy", Day(2026, 3, 5), "12252027", "12/25/2027", "2027-12-25", {6, 10}},
      {"day first with dots", "dd.MM.yyyy", Day(2026, 3, 5), "07022028", "07.02.2028", "2028-02-07", {6, 10}},
      {"year first", "yyyy/MM/dd", Day(2026, 3, 5), "20270102", "2027/01/02", "2027-01-02", {8, 10}},
      {"digits that cannot start two are whole", "dd.MM.yyyy", Day(2026, 3, 5), "45", "04.05.2026", "2026-05-04",
       {6, 10}},
      {"unpadded parts", "d.M.yyyy", Day(2026, 3, 5), "9", "9.3.2026", "2026-03-09", {2, 3}},
      {"no day 0: the zero waits", "dd.MM.yyyy", Day(2026, 3, 5), "00", "05.03.2026", "2026-03-05", {0, 2}},
      // 31 does not fit April: the 1 starts the day again.
      {"a day past the month's end", "dd.MM.yyyy", Day(2026, 4, 10), "31", "01.04.2026", "2026-04-01", {0, 2}},
      {"a typed month keeps the day in it", "dd.MM.yyyy", Day(2026, 1, 31), ">02", "28.02.2026", "2026-02-28",
       {6, 10}},
      {"a typed year leaves a leap day", "dd.MM.yyyy", Day(2028, 2, 29), ">>2029", "28.02.2029", "2029-02-28",
       {6, 10}},
      {"Up on the month from the 31st", "M/d/yyyy", Day(2026, 1, 31), "^", "2/28/2026", "2026-02-28", {0, 1}},
      {"Up on the month wraps in the year", "M/d/yyyy", Day(2026, 12, 31), "^", "1/31/2026", "2026-01-31", {0, 1}},
      {"Up on the day wraps in the month", "M/d/yyyy", Day(2026, 2, 28), ">^", "2/1/2026", "2026-02-01", {2, 3}},
      {"Down on the 1st of a leap February", "M/d/yyyy", Day(2028, 2, 1), ">v", "2/29/2028", "2028-02-29", {2, 4}},
      {"Up on the year from a leap day", "M/d/yyyy", Day(2028, 2, 29), ">>^", "2/28/2029", "2029-02-28", {5, 9}},
      {"a two-digit year stays in its century", "M/d/yy", Day(2026, 3, 5), ">>27", "3/5/27", "2027-03-05", {4, 6}},
      {"a year half typed shows its digits only", "dd.MM.yyyy", Day(2026, 3, 5), ">>20", "05.03.0020", "2026-03-05",
       {6, 10}},
      {"a year half typed and left is dropped", "dd.MM.yyyy", Day(2026, 3, 5), ">>20<", "05.03.2026", "2026-03-05",
       {3, 5}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.why);
    DateTimeFields fields(row.picture, "AM", "PM");
    fields.SetValue(row.start);
    Press(fields, row.keys);
    EXPECT_EQ(fields.Text(), row.shown);
    // The appended time proves that editing a date part leaves the hour, minute and second as they
    // were.
    EXPECT_EQ(Iso(fields.value()), std::string(row.value) + " 09:04:30");
    EXPECT_EQ(fields.CurrentRange(), row.current);
  }
}

TEST(DateTimeFieldsTest, ClickedPlacePicksItsPart) {
  DateTimeFields fields("h:mm:ss tt", "AM", "PM");
  fields.SetValue(At(13, 4, 30));  // "1:04:30 PM"
  // Each row is a clicked offset and the range it should select. A separator belongs to the part
  // before it, so offset 1, the first colon, picks the hour and offset 4 the minutes. Offset 10
  // lies just past the last character and still picks the marker.
  const std::pair<int, std::pair<int, int>> rows[] = {
      {0, {0, 1}}, {1, {0, 1}}, {2, {2, 4}}, {4, {2, 4}}, {6, {5, 7}}, {8, {8, 10}}, {10, {8, 10}},
  };
  for (const auto& [offset, part] : rows) {
    SCOPED_TRACE(offset);
    fields.SelectAt(offset);
    EXPECT_EQ(fields.CurrentRange(), part);
  }
}

}  // namespace date_time_fields_test
}  // namespace mfd::ui
