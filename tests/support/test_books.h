// The user's address books in tests, written and read through contactdb.so's
// own exports (bound by name, as the manager and the viewer bind it), so
// that a test sees what the programs stored and stores what they read.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/bookapi/contactdb.h"
#include "common/bookapi/contactdb_binding.h"

namespace mfd::test {

class Books {
 public:
  // Makes the profile's book folder; a library that cannot be loaded fails
  // the test.
  Books();

  // Stores `entry` in contact file `file` (AddNewContact's store mode), in
  // group `group_key` of its book when not 0: the new id, or AddNewContact's
  // failure (0 or below, the test failed).
  int Store(const std::string& file, ContactEntry entry, int group_key = 0);
  // Stores `count` contacts made by `make(i)` (i from 0) through one Open.
  void StoreMany(const std::string& file, int count, const std::function<ContactEntry(int)>& make);
  // Adds stored contact `id` of `file` to group `group_key` of its book.
  bool AddToGroup(const std::string& file, int id, int group_key);
  // Creates group `key` in `group_file`; false (the test failed) when not.
  bool StoreGroup(const std::string& group_file, int key, const std::string& name,
                  const std::string& code = "");

  // Contacts of `file` (0 for an empty or missing book).
  int Count(const std::string& file);
  // The stored contact `id` of `file`; contact id 0 when none is stored
  // under that id (or the book is missing).
  ContactEntry Read(const std::string& file, int id);

  struct Group {
    int count = -1;  // GetFirstContact's answer; -1: the file cannot be read
    std::string name, furigana, code;
    std::vector<int> members;  // ascending
  };
  Group ReadGroup(const std::string& group_file, int key);
  // Member ids of group `key`, ascending; empty when the group does not exist.
  std::vector<int> Members(const std::string& group_file, int key);
  bool HasGroup(const std::string& group_file, int key);

 private:
  // The name of group `key` by a walk of `group_file`'s groups; nullopt
  // when the walk does not come to it.
  std::optional<std::string> GroupName(const std::string& group_file, int key);

  mfd::contactdb::ContactDbBinding db_;
};

}  // namespace mfd::test
