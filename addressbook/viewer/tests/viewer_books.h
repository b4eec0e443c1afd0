// The books of the viewer's tests (tests/support/test_books.h), and readers
// of the viewer's tree, list and menus as a user sees them.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "common/bookapi/contactdb.h"
#include "platform/ui/automation.h"
#include "tests/support/test_books.h"

namespace bookview_test {

namespace automation = mfd::ui::automation;

// Writes `text` with its terminator into a fixed record field it fits.
template <std::size_t N>
void Put(char (&field)[N], const std::string& text) {
  ASSERT_LT(text.size(), N);
  std::memcpy(field, text.c_str(), text.size() + 1);
}

inline constexpr int kIdTree = 3000;
inline constexpr int kIdList = 3001;
inline constexpr int kIdStatusBar = 2121;

// Generous: the viewer's thread answers a selection once it has filled the
// list from the book, and a drop once it has written it, late on a loaded
// machine.
inline constexpr automation::Millis kViewerAnswers = std::chrono::seconds(30);

// Book file names as KVLang names them (ANSI bytes).
std::string BookFile(UINT text_id);

// A contact with names and destinations (ANSI bytes).
ContactEntry Contact(const std::string& first, const std::string& last, const std::string& fax,
                     const std::string& mail);

using mfd::test::Books;

// The list's rows top to bottom: every column's text and the picture.
struct ListRow {
  std::vector<std::string> columns;
  int picture = -1;
};
std::vector<ListRow> ReadListRows(HWND window);
// Column 0 of each row.
std::vector<std::string> ListNames(HWND window);
// Clicks toolbar command `command` for the contact shown as `name` in the
// private contacts folder, or in the list of the private group `group`.
testing::AssertionResult Pick(HWND window, const std::string& name, UINT command, const std::string& group = "");
// Text of status-bar pane `pane`.
std::string StatusPane(HWND window, int pane);
// Whether menu command `command` of the main menu is enabled.
bool MenuEnabled(HWND window, UINT command);
// The tree as "<depth> <text>" lines with "*" after the selected node.
std::vector<std::string> TreeLines(HWND window);

}  // namespace bookview_test
