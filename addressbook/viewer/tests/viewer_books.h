// Books for the viewer's tests, written through contactdb.so's own exports
// into the profile's book folder, and readers of the viewer's tree, list and
// menus as a user sees them.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "common/bookapi/contactdb_binding.h"
#include "platform/ui/automation.h"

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

class TestBooks {
 public:
  TestBooks();
  // Stores `entry` in contact file `file`, in group `group_key` of its book
  // when not 0; the new id.
  int Store(const std::string& file, ContactEntry entry, int group_key = 0);
  void StoreGroup(const std::string& group_file, int key, const std::string& name);
  // Stores `count` contacts made by `make(i)` (i from 0) in contact file
  // `file` through one Open.
  void StoreMany(const std::string& file, int count, const std::function<ContactEntry(int)>& make);
  // Contacts of `file` (0 for an empty or missing book).
  int Count(const std::string& file);
  // The stored contact `id` of `file` (contact id 0 when there is none).
  ContactEntry Read(const std::string& file, int id);
  // Member ids of group `key` of `group_file`, ascending; empty when the
  // group does not exist.
  std::vector<int> Members(const std::string& group_file, int key);
  // Whether group `key` of `group_file` exists.
  bool HasGroup(const std::string& group_file, int key);

 private:
  mfd::contactdb::ContactDbBinding db_;
};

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
