// A picker's time parts edited as a person types: digits fill the current
// part and move on when it is complete, Up and Down step it, the marker
// takes the first letter of its texts.

#include "platform/ui/controls/date_time_fields.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace mfd::ui {
namespace {

SYSTEMTIME At(int hour, int minute, int second) {
  SYSTEMTIME t{};
  t.wYear = 2026, t.wMonth = 3, t.wDay = 5;
  t.wHour = static_cast<WORD>(hour), t.wMinute = static_cast<WORD>(minute), t.wSecond = static_cast<WORD>(second);
  return t;
}

// Keys: a character is typed; '^' is Up, 'v' Down, '>' Right, '<' Left.
void Press(DateTimeFields& fields, const std::string& keys) {
  for (char key : keys) {
    switch (key) {
      case '^': fields.Step(1); break;
      case 'v': fields.Step(-1); break;
      case '>': fields.SelectNext(); break;
      case '<': fields.SelectPrevious(); break;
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
    std::pair<int, int> current;
  };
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
    DateTimeFields fields(row.picture, "AM", "PM");
    fields.SetValue(At(row.hour, row.minute, 30));
    Press(fields, row.keys);
    EXPECT_EQ(fields.Text(), row.shown);
    EXPECT_EQ(fields.CurrentRange(), row.current);
  }
}

TEST(DateTimeFieldsTest, ClickedPlacePicksItsPart) {
  DateTimeFields fields("h:mm:ss tt", "AM", "PM");
  fields.SetValue(At(13, 4, 30));  // "1:04:30 PM"
  const std::pair<int, std::pair<int, int>> rows[] = {
      {0, {0, 1}}, {1, {0, 1}}, {2, {2, 4}}, {4, {2, 4}}, {6, {5, 7}}, {8, {8, 10}}, {10, {8, 10}},
  };
  for (const auto& [offset, part] : rows) {
    SCOPED_TRACE(offset);
    fields.SelectAt(offset);
    EXPECT_EQ(fields.CurrentRange(), part);
  }
}

}  // namespace
}  // namespace mfd::ui
