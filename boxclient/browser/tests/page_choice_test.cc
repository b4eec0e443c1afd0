// The format class and flags a transfer learns from its pages, over mixes
// of colour modes and attributes.

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "boxclient/browser/page_choice.h"

namespace page_choice_test {

TEST(BoxlibPageChoice, ClassAndFlagsOfPageMixes) {
  using Page = std::pair<DWORD, DWORD>;  // colour mode, attribute
  const struct {
    const char* name;
    std::vector<Page> pages;
    int format_class;
    bool attribute_0, attribute_1, attribute_2, shrink, compression;
  } rows[] = {
      {"none", {}, 1, true, true, true, false, false},
      {"black and white, attribute 0", {{0, 0}}, 0, true, false, false, true, true},
      {"grey, attribute 2", {{1, 2}}, 7, false, false, true, true, false},
      {"black and white then grey, attribute 2", {{0, 2}, {1, 2}}, 7, false, false, true, true, false},
      {"other mode, attribute 2", {{10, 2}}, 1, false, false, true, true, false},
      {"colour, attribute 0", {{2, 0}}, 2, true, false, false, false, false},
      {"colour, attribute 1", {{3, 1}}, 2, false, true, false, false, false},
      // Colour with attribute 2 keeps the class so far.
      {"colour, attribute 2", {{2, 2}}, 1, false, false, true, false, false},
      {"grey attribute 2, then colour attribute 2", {{1, 2}, {2, 2}}, 7, false, false, true, true,
       false},
      // After class 7 a colour page of another attribute stays 7; after 0 it is 0.
      {"grey attribute 2, then colour", {{1, 2}, {2, 0}}, 7, false, false, false, true, false},
      {"black and white, then colour", {{0, 0}, {3, 0}}, 0, true, false, false, true, true},
      // A page of class 0 ends any mix at 0.
      {"colour, then black and white", {{2, 0}, {0, 1}}, 0, false, false, false, true, true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    PageChoice choice;
    for (const auto& [mode, attribute] : row.pages) FoldPageIntoChoice(mode, attribute, &choice);
    EXPECT_EQ(choice.format_class, row.format_class);
    EXPECT_EQ(choice.all_attribute_0, row.attribute_0);
    EXPECT_EQ(choice.all_attribute_1, row.attribute_1);
    EXPECT_EQ(choice.all_attribute_2, row.attribute_2);
    EXPECT_EQ(choice.shrink_allowed, row.shrink);
    EXPECT_EQ(choice.compression_allowed, row.compression);
  }
}

}  // namespace page_choice_test
