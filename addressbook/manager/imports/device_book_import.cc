// The device exchange files' lines parsed: groups keyed by their codes,
// contacts with their options re-coded to the database's values.

#include "addressbook/manager/imports/device_book_import.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "addressbook/manager/imports/exchange_lines.h"
#include "addressbook/manager/imports/imported_names.h"
#include "addressbook/manager/imports/store_imported.h"
#include "addressbook/manager/message_ids.h"
#include "common/abfiles/device_book_files.h"
#include "common/ansitext/ansi_text.h"

namespace mfd::bookmgr {
namespace {

// Turns the two exchange files into stored groups and contacts. ReadGroups has to run before
// ReadContacts: it numbers the groups in order of appearance and remembers which device member
// belongs to which group, and ReadContactLine matches those records against each contact's device
// id. ParseDeviceContact fills the database entry from a split line. Reading ends as soon as a
// line returns something other than kDone, and a file that could be opened is deleted afterwards.
constexpr std::size_t kGroupNameWidth = 65;
constexpr std::size_t kGroupCodeWidth = 8;
// The member_type of a member that is listed under two different types in the same group.
constexpr int kBothKinds = 5;

// Takes at most N bytes; the string copy supplies the terminating zero that a string_view does not
// promise.
template <std::size_t N>
void Put(char (&field)[N], std::string_view text) {
  const std::string copy(text.substr(0, N));
  ansitext::CopyTextToField(ansitext::ProcessCodePage(), field, N, copy.c_str());
}

// width counts the terminating zero, so a width of 8 passes 7 as the limit.
std::string Cut(std::string_view text, std::size_t width) {
  return std::string(ansitext::CutText(ansitext::ProcessCodePage(), text, width - 1));
}

// Device option codes re-coded to the book's, or the low byte untranslated.
std::uint8_t Recode(long value, bool translate, std::initializer_list<std::pair<long, int>> table) {
  // The cast keeps the low byte only: 300 becomes 44.
  if (!translate) return static_cast<std::uint8_t>(value);
  for (const auto& [from, to] : table) {
    if (from == value) return static_cast<std::uint8_t>(to);
  }
  // A code the table does not list becomes 0.
  return 0;
}

// Turns a code counted from 1 into one counted from 0. With highest 3, the values 1 to 3 become 0
// to 2, while 0 and 4 both give 0.
std::uint32_t Shifted(long value, long highest) {
  return value >= 1 && value <= highest ? static_cast<std::uint32_t>(value - 1) : 0;
}

std::uint32_t PageWidthCode(long value) {
  if (value == 140) return 1;
  if (value == 30) return 2;
  return 0;
}

}  // namespace

// Fields 0 to 16 are text, 17 to 29 numbers, 30 to 32 text again, and 34 a number. Field 33 is the
// device's id for the contact; it is returned and not kept in the entry. The caller must have
// checked that f reaches index 34.
long ParseDeviceContact(const std::vector<std::string_view>& f, bool translate,
                        ContactEntry* e) {
  std::memset(e, 0, sizeof *e);
  Put(e->furigana, f[0]);
  Put(e->first_name, f[1]);
  Put(e->last_name, f[2]);
  Put(e->company_name, f[3]);
  Put(e->department_name, f[4]);
  Put(e->fax_number, f[5]);
  Put(e->fax_number2, f[6]);
  Put(e->email_address, f[7]);
  Put(e->notes, f[8]);
  Put(e->prefix, f[9]);
  Put(e->suffix, f[10]);
  Put(e->display_name, f[11]);
  Put(e->one_touch_id, f[12]);
  Put(e->sub_address, f[13]);
  Put(e->sender_identification, f[14]);
  Put(e->sep, f[15]);
  Put(e->password, f[16]);
  long v[13];
  for (int i = 0; i < 13; ++i) v[i] = ExchangeNumber(f[17 + i]);
  e->oversea_calls = Recode(v[0], translate, {{0, 0}, {1, 1}});
  e->error_correction_mode = Recode(v[1], translate, {{1, 0}, {2, 1}});
  e->print_transmission_report = Recode(v[2], translate, {{0, 0}, {1, 1}});
  // When translating, any non-zero value becomes 1, so no table is needed.
  e->attenuation = translate ? (v[3] != 0 ? 1 : 0) : static_cast<std::uint8_t>(v[3]);
  e->short_protocol = Recode(v[4], translate, {{0, 0}, {1, 1}});
  // line_monitor and option_type take the low byte whether translate is set or not.
  e->line_monitor = static_cast<std::uint8_t>(v[5]);
  e->transmission_type = Recode(v[6], translate, {{1, 0}, {0, 1}});
  e->line_selection = Recode(v[7], translate, {{0, 2}, {1, 0}, {2, 1}});
  e->fax_mode = Recode(v[8], translate, {{2, 1}, {1, 0}});
  e->option_type = static_cast<std::uint8_t>(v[9]);
  // resolution, compression and page_width are re-coded even when translate is false.
  e->resolution = Shifted(v[10], 3);
  e->compression = Shifted(v[11], 4);
  e->page_width = PageWidthCode(v[12]);
  Put(e->security_text1, f[30]);
  Put(e->security_text2, f[31]);
  Put(e->security_text3, f[32]);
  e->use_device_settings = static_cast<std::uint8_t>(ExchangeNumber(f[34]));
  // Has no field of its own in the line: it is set when a sub address or a sender identification
  // is given.
  e->use_sub_add_sid = (!f[13].empty() || !f[14].empty()) ? 1 : 0;
  return ExchangeNumber(f[33]);
}

DeviceBookImport::DeviceBookImport(const Language& language, DeviceImportOptions options)
    : language_(language), options_(std::move(options)) {}

// The key is the code's position plus one, which leaves 0 free to mean not found. With the codes A
// and B stored, B gives 2.
int DeviceBookImport::GroupKey(const std::string& code) const {
  for (std::size_t i = 0; i < group_codes_.size(); ++i) {
    if (group_codes_[i] == code) return static_cast<int>(i) + 1;
  }
  return 0;
}

ImportEnd DeviceBookImport::ReadGroups(const std::string& path) {
  ImportEnd end = ImportEnd::kDone;
  {
    ExchangeLines lines(path);
    if (!lines) return ImportEnd::kNotRead;
    std::string line;
    while (end == ImportEnd::kDone && lines.Next(&line)) end = ReadGroupLine(line);
  }
  // Reached after a failed line too, so the file does not outlast the attempt.
  std::remove(path.c_str());
  return end;
}

ImportEnd DeviceBookImport::ReadGroupLine(const std::string& line) {
  const auto f = SplitExchangeFields(line, abfiles::kDeviceGroupFieldCount);
  // A short line or one with an empty group name is skipped, and reading goes on.
  if (f.size() < abfiles::kDeviceGroupFieldCount || f[1].empty()) return ImportEnd::kDone;
  // The shortened code is what gets compared and kept, so codes that differ only beyond the cut
  // count as one group.
  const std::string code = Cut(f[7], kGroupCodeWidth);
  int key = GroupKey(code);
  if (key == 0) {
    if (group_codes_.size() >= kMaxImportedGroups) {
      // The book holds 200 groups: warn once, keep the members of the
      // groups taken, and go on to the contacts.
      if (!groups_full_warned_) language_.ShowWarning(kMsgGroupsFull);
      groups_full_warned_ = true;
      return ImportEnd::kDone;
    }
    key = static_cast<int>(group_codes_.size()) + 1;
    const std::string name = Cut(f[1], kGroupNameWidth);
    const std::string furigana = Cut(f[8], kGroupNameWidth);
    if (!StoreImportedGroup(options_.book_group_file.c_str(), name.c_str(), key,
                            furigana.c_str(), code.c_str())) {
      return ImportEnd::kFailed;
    }
    // Added only after the store succeeded, which keeps positions and keys in step: the third code
    // stored has key 3.
    group_codes_.push_back(code);
  }
  const long member = ExchangeNumber(f[5]);
  const int type = static_cast<int>(ExchangeNumber(f[6]));
  // Keeps one record for each member and group. A repeat with the same type changes nothing; one
  // with a different type sets kBothKinds, so types 1 and 2 for the same pair end as 5.
  for (Membership& record : memberships_) {
    if (record.member_id == member && record.group_key == key) {
      if (record.member_type != type) record.member_type = kBothKinds;
      return ImportEnd::kDone;
    }
  }
  memberships_.push_back({member, key, type});
  return ImportEnd::kDone;
}

ImportEnd DeviceBookImport::ReadContacts(const std::string& path) {
  ImportEnd end = ImportEnd::kDone;
  {
    ExchangeLines lines(path);
    if (!lines) return ImportEnd::kNotRead;
    // Lives as long as the reading does, so the lines of the file are stored through one object.
    ImportedContacts book(options_.book_contact_file);
    std::string line;
    while (end == ImportEnd::kDone && lines.Next(&line)) end = ReadContactLine(line, book);
  }
  std::remove(path.c_str());
  return end;
}

ImportEnd DeviceBookImport::ReadContactLine(const std::string& line, ImportedContacts& book) {
  const auto f = SplitExchangeFields(line, abfiles::kDeviceContactFieldCount);
  if (f.size() < abfiles::kDeviceContactFieldCount) return ImportEnd::kDone;
  ContactEntry entry;
  const long device_id = ParseDeviceContact(f, options_.translate_options, &entry);
  const UINT code_page = ansitext::ProcessCodePage();
  // This check can be switched off by the options; composing the display name below cannot. A
  // contact left out by either is not counted.
  if (options_.check_names && HasMissingName(code_page, entry)) return ImportEnd::kDone;
  if (!ComposeImportedDisplayName(code_page, &entry)) return ImportEnd::kDone;
  std::vector<int> keys;
  for (const Membership& record : memberships_) {
    if (record.member_id != device_id) continue;
    // Keys start at 1 and the array at 0, so key 3 fills index 2. The kinds of all the contact's
    // groups are set before the first store.
    entry.group_membership_kinds[record.group_key - 1] = record.member_type;
    if (std::find(keys.begin(), keys.end(), record.group_key) == keys.end()) {
      keys.push_back(record.group_key);
    }
  }
  // The first call adds the contact, with key 0 if it has no group; the loop then adds it to its
  // remaining groups. Keys 2, 5 and 9 make one kAddContactStore call with 2 and two
  // kAddContactToGroup calls with 5 and 9. The first result other than kImportStored ends the
  // loop.
  int result = book.Store(&entry, keys.empty() ? 0 : keys[0], kAddContactStore);
  for (std::size_t i = 1; i < keys.size() && result == kImportStored; ++i) {
    result = book.Store(&entry, keys[i], kAddContactToGroup);
  }
  // Told apart from a failure because the caller keeps the copy when the book is full and drops it
  // otherwise.
  if (result == kImportBookFull) return ImportEnd::kLimit;
  if (result != kImportStored) return ImportEnd::kFailed;
  // Counted once for a contact, however many groups it went into.
  ++stored_contacts_;
  return ImportEnd::kDone;
}

}  // namespace mfd::bookmgr
