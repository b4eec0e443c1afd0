// How the report view's columns share the list's width.

#include "addressbook/viewer/contactlist/column_widths.h"

#include <gtest/gtest.h>

#include <vector>

namespace mfd::bookview {
namespace {

// Checks FitColumnWidths against a table of needed widths and room, from spare room through
// shortage to no columns at all.
TEST(ColumnWidthsTest, NeedsWithinTheRoomAndSharesBeyondIt) {
  struct Case {
    const char* what;
    std::vector<int> needs;
    int room;
    std::vector<int> widths;
  };
  // For needs 60, 300 and 200 in 360, an equal share is 120: the first column keeps its 60, and
  // the other two split the remaining 300 into 150 each.
  const Case cases[] = {
      {"room for all: the last takes the rest", {100, 80, 120}, 400, {100, 80, 220}},
      {"exactly the room", {100, 80, 120}, 300, {100, 80, 120}},
      {"the narrow keep their need, the wide share", {60, 300, 200}, 360, {60, 150, 150}},
      {"settling one frees room for the next", {50, 90, 400}, 300, {50, 90, 160}},
      {"all wide: equal shares", {500, 400, 600}, 300, {100, 100, 100}},
      {"one column", {500}, 200, {200}},
      {"no columns", {}, 200, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(FitColumnWidths(c.needs, c.room), c.widths);
  }
}

}  // namespace
}  // namespace mfd::bookview
