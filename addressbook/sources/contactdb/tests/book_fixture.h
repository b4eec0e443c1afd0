// Book files built byte by byte from the documented layout, independently of
// the library's own record code, and helpers to read them back.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "common/bookapi/contactdb.h"

// The exports, linked directly (callers bind them by name; see exports test).
extern "C" {
int Open(const char* file_name, char mode);
int Close();
int AddNewContact(ContactEntry* entry, int group_key, int mode, const char* contact_file);
int AddNewGroup(const char* name, int group_key, const char* group_file, int mode,
                const char* furigana, const void* group_code);
int GetContact(ContactEntry* entry);
int DeleteContact(int group_key, int contact_id);
int DeleteGroup(int group_key);
int GetGroupCount();
int GetFirstContact(int group_key);
int GetNextContact(int group_key, int* member_ids, char* furigana, int* group_code);
int GetContactCount();
int FindByPerson(const char* name, const char* fax_number, const char* email_address,
                 ContactSearchResult* result, const char* contact_file);
int GetGroupName(char* name, int* group_key);
int PopulateContact(ContactEntry* entry);
int RetriveNewGroupKey();
int RetriveOneTouchId(ContactEntry* entry);
int FindDetailContact(SearchCriterion* first, int count, ContactSearchResult* result,
                      const char* contact_file);
int DeleteFromGroup(int contact_id);
int GroupPaste(int source_key, const char* source_group_file, int new_key);
int RetrivePublicOneTouchId(ContactEntry* entry);
}

namespace contactdb_test {

using Bytes = std::vector<std::uint8_t>;

std::filesystem::path BookDir();  // $HOME/bookview, made when missing
Bytes ReadBook(const std::string& name);  // empty when missing
void WriteBook(const std::string& name, const Bytes& bytes);

// One stored contact record (2888 bytes) with the fields tests care about.
struct RawContact {
  int id = 0;
  bool used = true;
  bool group_flag = false;
  std::string first_name{}, last_name{}, display_name{}, company{}, fax{}, fax2{}, email{},
      furigana{}, one_touch{}, notes{};
  std::uint8_t line_selection = 0, transmission_type = 0, use_sub_add_sid = 0;
  std::uint32_t resolution = 0;
  std::int32_t kind_of_group1 = 0;  // membership kind of group key 1
};
Bytes ContactRecordBytes(const RawContact& contact);

// A contact file: header with `count` and the used slots, then each record at
// its place (the file ends after the highest one).
Bytes ContactFile(int count, const std::vector<RawContact>& contacts);

struct RawGroup {
  int key = 0;  // 0: a deleted record
  bool used = true;
  std::string name{}, furigana{}, code{};
  std::vector<int> members{};  // place -> id, 0 for a gap
};
Bytes GroupRecordBytes(const RawGroup& group);
// A group file: slots of the groups with a key, `count`, then the records;
// a record of `slot_of_deleted` (key 0) lies at that slot.
Bytes GroupFile(int count, const std::vector<RawGroup>& groups);

// Little-endian int32 at `offset`.
std::int32_t I32(const Bytes& bytes, std::size_t offset);
// Text at `offset` up to its terminator.
std::string TextAt(const Bytes& bytes, std::size_t offset);

// An entry with every field filled, distinct by `seed`.
ContactEntry FullEntry(int seed);
// A cleared entry with a first name, display name, fax and e-mail.
ContactEntry SimpleEntry(const std::string& first, const std::string& fax = "",
                         const std::string& email = "");

// Opens `name` with the callers' one retry; fails the test when it cannot.
void OpenBook(const char* name, char mode);

// Ends every walk the library keeps for the process (contacts, one-touch
// ids, both searches, group names) on an empty book, as a caller reading
// each to its end does, and closes the book.
void EndWalks();

// Tests of the exports: the next test's walks start at the first record,
// whatever this one left behind.
class BookTest : public testing::Test {
 protected:
  void TearDown() override { EndWalks(); }
};

}  // namespace contactdb_test
