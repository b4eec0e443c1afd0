/*
 * Builds contact and group books as zeroed byte buffers with fields set at fixed offsets, and
 * moves them to and from the bookview folder under HOME, so a test can plant or inspect a stored
 * book without the exports. The record builders make one record each, and the file builders place
 * it behind a header by its id or key. Other helpers fill entries for the exports, open a book
 * through them and run their walks out. Record sizes and offsets are repeated as plain numbers, so
 * a layout change has to be made in each place.
 */
#include "addressbook/sources/contactdb/tests/book_fixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>

namespace contactdb_test {
namespace {

// Copies neither a terminator nor checks the width: the zeroed record supplies the terminator, so
// the text must be shorter than its field.
void PutText(Bytes& bytes, std::size_t offset, const std::string& text) {
  std::memcpy(bytes.data() + offset, text.data(), text.size());
}
// Lowest byte first whatever the host's order: 2004 (0x7D4) is stored as D4 07 00 00.
void PutI32(Bytes& bytes, std::size_t offset, std::int32_t value) {
  for (int i = 0; i < 4; ++i) {
    bytes[offset + i] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(value) >> (8 * i));
  }
}

}  // namespace

std::filesystem::path BookDir() {
  std::filesystem::path dir = std::filesystem::path(std::getenv("HOME")) / "bookview";
  std::filesystem::create_directories(dir);
  return dir;
}

Bytes ReadBook(const std::string& name) {
  std::ifstream in(BookDir() / name, std::ios::binary);
  return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Truncation keeps the tail of a longer earlier book from surviving, and the stream closes on
// return, so the exports can read the file at once.
void WriteBook(const std::string& name, const Bytes& bytes) {
  std::ofstream out(BookDir() / name, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

Bytes ContactRecordBytes(const RawContact& c) {
  Bytes r(2888, 0);
  PutText(r, 0, c.last_name);
  PutText(r, 33, c.first_name);
  PutText(r, 66, c.one_touch);
  PutText(r, 84, c.display_name);
  PutText(r, 185, c.company);
  PutText(r, 315, c.fax);
  PutText(r, 444, c.fax2);
  PutText(r, 573, c.email);
  PutText(r, 766, c.furigana);
  PutText(r, 831, c.notes);
  r[1178] = c.line_selection;
  r[1179] = c.transmission_type;
  PutI32(r, 1184, static_cast<std::int32_t>(c.resolution));
  r[1196] = c.use_sub_add_sid;
  PutI32(r, 1280, c.id);
  r[1284] = c.used ? 1 : 0;
  r[1285] = c.group_flag ? 1 : 0;
  // Derived from the text, so the flag and the one-touch id cannot disagree.
  r[1286] = c.one_touch.empty() ? 0 : 1;
  PutI32(r, 1288, c.kind_of_group1);
  return r;
}

// `count` is stored as given, not computed from `contacts`, so a test can build a header that
// disagrees with its records. Ids start at 1.
Bytes ContactFile(int count, const std::vector<RawContact>& contacts) {
  Bytes file(2004, 0);
  PutI32(file, 0, count);
  for (const RawContact& c : contacts) {
    if (c.used) file[4 + c.id - 1] = 1;
    // The header is 4 count bytes and 2000 slot bytes. Id 3 has its slot at byte 6 and its record
    // at 2004 + 2 * 2888 = 7780.
    const std::size_t at = 2004 + static_cast<std::size_t>(c.id - 1) * 2888;
    // Only ever grows the file, so contacts may come in any order; skipped ids leave zeroed
    // records.
    if (file.size() < at + 2888) file.resize(at + 2888, 0);
    const Bytes record = ContactRecordBytes(c);
    std::copy(record.begin(), record.end(), file.begin() + static_cast<std::ptrdiff_t>(at));
  }
  return file;
}

Bytes GroupRecordBytes(const RawGroup& g) {
  Bytes r(1748, 0);
  PutText(r, 0, g.name);
  PutText(r, 65, g.furigana);
  PutText(r, 130, g.code);
  PutI32(r, 140, g.key);
  r[144] = g.used ? 1 : 0;
  // The places run from 148 to the end of the record, which leaves room for (1748 - 148) / 4 = 400
  // members.
  for (std::size_t place = 0; place < g.members.size(); ++place) {
    PutI32(r, 148 + 4 * place, g.members[place]);
  }
  return r;
}

Bytes GroupFile(int count, const std::vector<RawGroup>& groups) {
  Bytes file(204, 0);
  PutI32(file, 200, count);
  int slot = 0;
  for (const RawGroup& g : groups) {
    // Keys 2, 0, 5 land in slots 2, 3 and 5; a leading 0 takes slot 1.
    slot = g.key != 0 ? g.key : slot + 1;  // a deleted record sits after the one before
    if (g.key != 0 && g.used) file[g.key - 1] = 1;
    const std::size_t at = 204 + static_cast<std::size_t>(slot - 1) * 1748;
    if (file.size() < at + 1748) file.resize(at + 1748, 0);
    const Bytes record = GroupRecordBytes(g);
    std::copy(record.begin(), record.end(), file.begin() + static_cast<std::ptrdiff_t>(at));
  }
  return file;
}

// Assembled unsigned, so the top byte can be shifted into the sign bit; `at` throws when the book
// is too short.
std::int32_t I32(const Bytes& bytes, std::size_t offset) {
  std::uint32_t value = 0;
  for (int i = 0; i < 4; ++i) value |= static_cast<std::uint32_t>(bytes.at(offset + i)) << (8 * i);
  return static_cast<std::int32_t>(value);
}

// Unlike I32 this has no range check: a zero byte must follow somewhere in the buffer.
std::string TextAt(const Bytes& bytes, std::size_t offset) {
  return std::string(reinterpret_cast<const char*>(bytes.data() + offset));
}

ContactEntry FullEntry(int seed) {
  ContactEntry e{};
  const std::string s = std::to_string(seed);
  std::strcpy(e.first_name, ("First" + s).c_str());
  std::strcpy(e.last_name, ("Last" + s).c_str());
  std::strcpy(e.company_name, ("Company" + s).c_str());
  std::strcpy(e.department_name, ("Dept" + s).c_str());
  std::strcpy(e.fax_number, ("0301234" + s).c_str());
  std::strcpy(e.fax_number2, ("0409876" + s).c_str());
  std::strcpy(e.email_address, ("user" + s + "@example.org").c_str());
  std::strcpy(e.notes, ("Notes " + s).c_str());
  std::strcpy(e.furigana, ("Furi" + s).c_str());
  std::strcpy(e.prefix, "Dr.");
  std::strcpy(e.suffix, "Jr.");
  std::strcpy(e.display_name, ("Display " + s).c_str());
  std::strcpy(e.one_touch_id, "12");
  std::strcpy(e.sub_address, "SUB");
  std::strcpy(e.sender_identification, "SID");
  std::strcpy(e.sep, "SEP");
  std::strcpy(e.password, "secret");
  // The numbers differ from field to field, so two fields swapped in storage show up.
  e.oversea_calls = 1;
  e.error_correction_mode = 2;
  e.print_transmission_report = 3;
  e.attenuation = 4;
  e.short_protocol = 5;
  e.line_monitor = 6;
  e.transmission_type = 7;
  e.line_selection = 8;
  e.use_sub_add_sid = 9;
  e.use_device_settings = 10;
  e.fax_mode = 11;
  e.option_type = 12;
  // Four different bytes in each value reveal a wrong byte order or a shifted offset.
  e.resolution = 0x01020304;
  e.compression = 0x05060708;
  e.page_width = 0x090A0B0C;
  std::strcpy(e.security_text1, "sec1");
  std::strcpy(e.security_text2, "sec2");
  std::strcpy(e.security_text3, "sec3");
  e.group_membership_kinds[0] = 5;
  e.group_membership_kinds[399] = 2;
  return e;
}

// `first` fills both names. Copying at most size - 1 bytes into a cleared entry cuts long texts
// but keeps them terminated.
ContactEntry SimpleEntry(const std::string& first, const std::string& fax,
                         const std::string& email) {
  ContactEntry e{};
  std::strncpy(e.first_name, first.c_str(), sizeof(e.first_name) - 1);
  std::strncpy(e.display_name, first.c_str(), sizeof(e.display_name) - 1);
  std::strncpy(e.fax_number, fax.c_str(), sizeof(e.fax_number) - 1);
  std::strncpy(e.email_address, email.c_str(), sizeof(e.email_address) - 1);
  return e;
}

void OpenBook(const char* name, char mode) {
  if (Open(name, mode) == 1) return;
  Close();
  // A failed assertion returns from this helper only; the calling test runs on unless it checks
  // for the failure.
  ASSERT_EQ(Open(name, mode), 1) << name;
}

void EndWalks() {
  Close();
  // One call per walk is enough only while this book has no records, so nothing may be stored
  // under its name.
  OpenBook("KVWalksEnd", 'w');
  auto entry = std::make_unique<ContactEntry>();
  auto result = std::make_unique<ContactSearchResult>();
  PopulateContact(entry.get());
  RetriveOneTouchId(entry.get());
  RetrivePublicOneTouchId(entry.get());
  FindByPerson("", nullptr, nullptr, result.get(), nullptr);
  FindDetailContact(nullptr, 0, result.get(), nullptr);
  char name[65] = {};
  int key = 0;
  GetGroupName(name, &key);
  Close();
}

}  // namespace contactdb_test
