/*
 * Writes and reads contact and group files through functions looked up by name in the contact
 * library. The methods share one binding, db_, and work in the same pattern: open a file, call the
 * export, close. Because of that shared binding, a method that needs another one calls it before
 * its own open or after its own close, never between them.
 */
#include "tests/support/test_books.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "platform/win32/folders.h"

namespace mfd::test {
namespace {

// The room ReadGroup offers for member ids; the library is handed the buffer without its length,
// so test groups have to stay within this.
constexpr int kMaxMembers = 400;

}  // namespace

Books::Books() {
  std::filesystem::create_directories(std::filesystem::path(mfd::win32::ProfileFolder()) / "bookview");
  EXPECT_TRUE(db_.loaded()) << "contactdb.so cannot be loaded";
}

int Books::Store(const std::string& file, ContactEntry entry, int group_key) {
  const auto add = db_.Get<AddNewContactFn>("AddNewContact");
  if (!db_.OpenWithRetry(file, 'w')) {
    ADD_FAILURE() << file << " cannot be opened for writing";
    return kContactDbEnd;
  }
  // Cleared so that the id returned below is one the library filled in, not one the caller left in
  // the entry.
  entry.contact_id = 0;
  const int result = add(&entry, group_key, kAddContactStore, file.c_str());
  db_.Close();
  EXPECT_EQ(result, kContactDbOk) << "storing in " << file;
  // A positive failure code is flattened to 0 so that it cannot pass for a contact id: 5 would
  // become 0, while -2 stays -2.
  return result == kContactDbOk ? entry.contact_id : std::min(result, 0);
}

// ASSERT_TRUE returns from this function only, so the caller goes on after a failed open. A failed
// add is reported and the loop continues. `make` runs while db_ has the file open, so it should
// not call back into this object.
void Books::StoreMany(const std::string& file, int count, const std::function<ContactEntry(int)>& make) {
  const auto add = db_.Get<AddNewContactFn>("AddNewContact");
  ASSERT_TRUE(db_.OpenWithRetry(file, 'w'));
  for (int i = 0; i < count; ++i) {
    ContactEntry entry = make(i);
    EXPECT_EQ(add(&entry, 0, kAddContactStore, file.c_str()), kContactDbOk);
  }
  db_.Close();
}

bool Books::AddToGroup(const std::string& file, int id, int group_key) {
  // Read opens and closes db_ itself, so it has to come before the open for writing.
  ContactEntry entry = Read(file, id);
  if (entry.contact_id == 0) {
    ADD_FAILURE() << "no contact " << id << " in " << file;
    return false;
  }
  const auto add = db_.Get<AddNewContactFn>("AddNewContact");
  if (!db_.OpenWithRetry(file, 'w')) {
    ADD_FAILURE() << file << " cannot be opened for writing";
    return false;
  }
  const int result = add(&entry, group_key, kAddContactToGroup, file.c_str());
  db_.Close();
  EXPECT_EQ(result, kContactDbOk) << "adding " << id << " to group " << group_key;
  return result == kContactDbOk;
}

bool Books::StoreGroup(const std::string& group_file, int key, const std::string& name,
                       const std::string& code) {
  const auto add = db_.Get<AddNewGroupFn>("AddNewGroup");
  if (!db_.OpenWithRetry(group_file, 'w')) {
    ADD_FAILURE() << group_file << " cannot be opened for writing";
    return false;
  }
  // Holds seven characters and a NUL, the zeroed array supplying the NUL: "ABCDEFGHI" is passed as
  // "ABCDEFG".
  char code_field[8] = {};
  std::strncpy(code_field, code.c_str(), sizeof code_field - 1);
  const int result = add(name.c_str(), key, group_file.c_str(), kAddGroupCreate, "", code_field);
  db_.Close();
  EXPECT_EQ(result, kContactDbOk) << "creating group " << key << " in " << group_file;
  return result == kContactDbOk;
}

int Books::Count(const std::string& file) {
  const auto count = db_.Get<GetContactCountFn>("GetContactCount");
  if (!db_.OpenWithRetry(file, 'r')) return 0;
  const int n = count();
  db_.Close();
  // Only the empty answer is turned into 0; other codes reach the caller as they are.
  return n == kContactDbEmpty ? 0 : n;
}

ContactEntry Books::Read(const std::string& file, int id) {
  const auto get = db_.Get<GetContactFn>("GetContact");
  ContactEntry entry{};
  entry.contact_id = id;
  if (db_.OpenWithRetry(file, 'r')) {
    get(&entry);
    db_.Close();
  }
  // GetContact leaves the entry as it was for an id not in use.
  ContactEntry nothing{};
  // An exact copy of what was asked, so equal bytes mean that nothing was filled in. A failed open
  // ends here too, as the entry was then never touched.
  nothing.contact_id = id;
  if (std::memcmp(&entry, &nothing, sizeof entry) == 0) entry.contact_id = 0;
  return entry;
}

std::optional<std::string> Books::GroupName(const std::string& group_file, int key) {
  const auto name_of = db_.Get<GetGroupNameFn>("GetGroupName");
  if (!db_.OpenWithRetry(group_file, 'r')) return std::nullopt;
  char name[65] = {};
  int walked = 0;
  std::optional<std::string> found;
  // The walk ends with 0 and starts over at the next call: it is walked to
  // its end.
  while (name_of(name, &walked) == kContactDbOk) {
    // The first group with the key wins, and the loop goes on without a break.
    if (walked == key && !found) found = name;
  }
  db_.Close();
  return found;
}

Books::Group Books::ReadGroup(const std::string& group_file, int key) {
  const auto first = db_.Get<GetFirstContactFn>("GetFirstContact");
  const auto next = db_.Get<GetNextContactFn>("GetNextContact");
  Group group;
  if (!db_.OpenWithRetry(group_file, 'r')) return group;
  group.count = first(key);
  // Zeros mark unused slots, which the loop over the ids drops.
  std::vector<int> ids(kMaxMembers, 0);
  char furigana[65] = {};
  char code[8] = {};
  next(key, ids.data(), furigana, reinterpret_cast<int*>(code));
  db_.Close();
  group.furigana = furigana;
  // The length is bounded because a code may fill all eight bytes and leave no NUL.
  group.code.assign(code, strnlen(code, sizeof code));
  for (int id : ids) {
    if (id != 0) group.members.push_back(id);
  }
  std::sort(group.members.begin(), group.members.end());
  // GroupName opens the file anew, hence after the close above; a key the walk does not find gives
  // an empty name.
  group.name = GroupName(group_file, key).value_or("");
  return group;
}

std::vector<int> Books::Members(const std::string& group_file, int key) {
  if (!HasGroup(group_file, key)) return {};
  return ReadGroup(group_file, key).members;
}

bool Books::HasGroup(const std::string& group_file, int key) { return GroupName(group_file, key).has_value(); }

}  // namespace mfd::test
