// Fuzz target for the reading of stored books. The first input byte picks the
// code page, the rest is a file image. It is parsed as a contact file and as a
// group file record by record (every text read back must be terminated inside
// its field without a split character, and storing a read contact again must
// give the same contact), and then served as a real book to the walks and
// searches of the exports, which must end and deliver only valid ids and keys.

#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <span>
#include <string>

#include "common/ansitext/ansi_text.h"
#include "addressbook/sources/contactdb/book_records.h"
#include "addressbook/sources/contactdb/tests/book_fixture.h"

namespace {

using namespace mfd::contactdb;
using mfd::ansitext::FieldTextLength;

constexpr std::size_t kMaxInput = 64 * 1024;
constexpr UINT kCodePages[] = {1252, 932, 936, 949, 950};

void Check(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "invariant broken: %s\n", what);
    std::abort();
  }
}

// Every text field of `entry` ends inside its width and not on a lone lead byte.
void CheckEntryTexts(UINT code_page, const ContactEntry& entry) {
  const auto check = [&](const char* field, std::size_t width) {
    const std::size_t length = strnlen(field, width);
    Check(length < width, "text field not terminated");
    Check(FieldTextLength(code_page, field, width) == length, "text field cut inside a character");
  };
  check(entry.first_name, sizeof(entry.first_name));
  check(entry.last_name, sizeof(entry.last_name));
  check(entry.display_name, sizeof(entry.display_name));
  check(entry.notes, sizeof(entry.notes));
  check(entry.security_text3, sizeof(entry.security_text3));
  check(entry.one_touch_id, sizeof(entry.one_touch_id));
}

void ParseRecords(UINT code_page, std::span<const std::uint8_t> file) {
  for (std::size_t at = kContactHeaderSize; at < file.size(); at += kContactRecordSize) {
    const auto bytes = file.subspan(at, std::min(kContactRecordSize, file.size() - at));
    mfd::Result<ContactRecord> record = ParseImage<ContactRecord>(bytes);
    if (!record) {
      Check(bytes.size() < kContactRecordSize, "whole record refused");
      break;
    }
    ContactEntry entry;
    std::memset(&entry, 0x81, sizeof(entry));  // a lead byte everywhere
    record->ToEntry(code_page, record->contact_id(), &entry);
    CheckEntryTexts(code_page, entry);
    ContactEntry again;
    std::memset(&again, 0x81, sizeof(again));  // the same poison in the padding
    ContactRecord::FromEntry(code_page, entry, record->group_flag())
        .ToEntry(code_page, entry.contact_id, &again);
    Check(std::memcmp(&entry, &again, sizeof(entry)) == 0, "stored contact changed");
  }
  for (std::size_t at = kGroupHeaderSize; at < file.size(); at += kGroupRecordSize) {
    const auto bytes = file.subspan(at, std::min(kGroupRecordSize, file.size() - at));
    mfd::Result<GroupRecord> record = ParseImage<GroupRecord>(bytes);
    if (!record) break;
    Check(record->MemberCount() <= kMaxMembers, "too many members");
    const int place = record->FirstEmptyPlace();
    Check(place == -1 || record->member(place) == 0, "empty place not empty");
  }
}

void WriteFile(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Serves the image as both files of the default and of the device book.
void WalkAsBook(std::span<const std::uint8_t> file) {
  static const std::filesystem::path folder = [] {
    char pattern[] = "/tmp/contactdb-fuzz.XXXXXX";
    const char* home = ::mkdtemp(pattern);
    if (home == nullptr) std::abort();
    ::setenv("HOME", home, 1);
    std::atexit([] { std::filesystem::remove_all(::getenv("HOME")); });
    ::unsetenv("USERPROFILE");
    std::filesystem::create_directories(std::filesystem::path(home) / "bookview");
    return std::filesystem::path(home) / "bookview";
  }();
  for (const char* name : {"KVConDB", "KVGrpDB", "PublicConDB", "PublicGrpDB"}) {
    WriteFile(folder / name, file);
  }
  using namespace contactdb_test;
  ContactEntry entry{};
  int last = 0;
  Check(Open("KVConDB", 'r') == 1, "open");
  for (int calls = 0;; ++calls) {
    Check(calls <= kMaxContacts, "contact walk does not end");
    const int id = PopulateContact(&entry);
    if (id <= 0) break;
    Check(id > last && id <= kMaxContacts, "contact walk goes back or out of range");
    last = id;
  }
  Close();
  auto result = std::make_unique<ContactSearchResult>();
  Check(Open("KVConDB", 'r') == 1, "open");
  for (int calls = 0; FindDetailContact(nullptr, 0, result.get(), "KVConDB") == 1; ++calls) {
    Check(calls < kMaxContacts, "search does not end");
    Check(IsContactId(result->contact_id), "search delivered a bad id");
    Check(result->group_count >= 0 && result->group_count <= kMaxMembers, "bad group count");
    result->contact_id = 0;
  }
  Close();
  char name[65];
  int key = 0;
  Check(Open("KVGrpDB", 'r') == 1, "open");
  for (int calls = 0; GetGroupName(name, &key) == 1; ++calls) {
    Check(calls < kMaxGroups && IsGroupKey(key), "group walk");
    Check(strnlen(name, sizeof(name)) < sizeof(name), "group name not terminated");
  }
  Close();
  const int pasted = GroupPaste(1, "PublicGrpDB", 1);
  Check(pasted <= 1, "paste result");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1 || size > kMaxInput) return 0;
  const UINT code_page = kCodePages[data[0] % std::size(kCodePages)];
  const std::span<const std::uint8_t> file(data + 1, size - 1);
  ParseRecords(code_page, file);
  WalkAsBook(file);
  return 0;
}
