// The directory search's result file read back into the search dialog's
// rows.
#include "addressbook/manager/search/ldap_result_rows.h"

#include <unistd.h>

#include <algorithm>
#include <utility>

#include "common/abfiles/selection_files.h"
#include "platform/win32/ascii.h"
#include "platform/win32/private_file.h"
#include "platform/win32/profile_file.h"

namespace mfd::bookmgr {
namespace {

// Blanks around a name or value do not count, as in profile files.
using win32::TrimBlanks;

// Turns the sectioned text of a directory result file into search rows. The constructor prepares
// the key names, Load fetches the text, and Read first tries ReadInOrder, whose values are views
// into that text. If the section headers do not run 1, 2, 3 and so on, ReadThroughProfile looks up
// each value by section and key instead. Rows are handed out only after ReadInOrder has finished
// with the whole text, so a fallback never delivers an entry twice. The text must stay alive until
// Read returns.
constexpr UINT kSectionFormatText = 243;
constexpr std::size_t kFieldLimit = 255;
constexpr std::size_t kFileLimit = 64 * 1024 * 1024;  // as ProfileFile::Load

bool SameName(std::string_view a, std::string_view b) {
  return win32::EqualsNoCase(TrimBlanks(a), TrimBlanks(b));
}

LdapResultRows::KeyNames KeyNamesOf(const Language& language) {
  LdapResultRows::KeyNames keys;
  for (std::size_t field = 0; field < keys.size(); ++field) {
    // Index 0 holds language text 1, which is why MakeRow subtracts 1 from its ids.
    keys[field] = language.Text(static_cast<UINT>(field + 1));
  }
  return keys;
}

}  // namespace

LdapResultRows::LdapResultRows(const Language& language)
    : LdapResultRows(language.Text(kSectionFormatText), KeyNamesOf(language)) {}

LdapResultRows::LdapResultRows(std::string section_format, KeyNames keys)
    : section_format_(std::move(section_format)), keys_(std::move(keys)) {
  for (std::size_t field = 0; field < kFields; ++field) {
    keys_[field] = std::string(TrimBlanks(keys_[field]));
    // The search ends at `field` at the latest, where the name equals itself, and the names before
    // it are already trimmed. If indexes 1 and 4 have the same name, first_of_name_[4] becomes 1.
    std::size_t first = 0;
    while (!win32::EqualsNoCase(keys_[first], keys_[field])) ++first;
    first_of_name_[field] = first;
  }
}

Result<std::string> LdapResultRows::Load(const std::string& path) {
  Result<std::string> text = win32::ReadRegularFile(path, kFileLimit);
  // The existence check follows the failed read, so a file that is there but cannot be read still
  // returns its error.
  if (!text && ::access(path.c_str(), F_OK) != 0) return std::string();
  return text;
}

void LdapResultRows::Read(std::string_view text, int count, const Take& take) const {
  std::vector<Values> entries;
  // No more entries than asked for, nor than the text has room for headers.
  entries.reserve(std::min(static_cast<std::size_t>(std::max(count, 0)), text.size() / 4));
  if (!ReadInOrder(text, &entries)) {
    ReadThroughProfile(text, count, take);
    return;
  }
  const Values none{};
  for (int number = 1; number <= count; ++number) {
    const std::size_t index = static_cast<std::size_t>(number) - 1;
    // The count decides the number of rows: with a count of 3 and two entries in the file, the
    // third row is built from empty values. Entries beyond the count are ignored.
    take(MakeRow(index < entries.size() ? entries[index] : none));
  }
}

bool LdapResultRows::ReadInOrder(std::string_view text, std::vector<Values>* entries) const {
  // Names that do not change with the number would make one section of all.
  if (SameName(abfiles::SelectionSectionName(section_format_, 1),
               abfiles::SelectionSectionName(section_format_, 2))) {
    return false;
  }
  std::array<bool, kFields> taken{};
  std::size_t next_field = 0;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    const std::string_view line = TrimBlanks(text.substr(0, end));
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (line.empty() || line.front() == ';') continue;
    if (line.front() == '[') {
      // For "[ab]" the bracket is found at 3, giving length 2. Without a closing bracket the
      // length is huge and substr stops at the end of the line.
      const std::string_view name = line.substr(1, line.find(']') - 1);
      // With two entries read, the next header must carry number 3; a gap, a repeat or a foreign
      // section abandons this pass.
      if (!SameName(name, abfiles::SelectionSectionName(section_format_,
                                                        static_cast<int>(entries->size()) + 1))) {
        return false;
      }
      entries->emplace_back();
      taken = {};
      next_field = 0;
      continue;
    }
    const std::size_t equals = line.find('=');
    if (entries->empty() || equals == std::string_view::npos) continue;
    const std::size_t field = FieldOf(line.substr(0, equals), next_field);
    if (field == kFields) continue;
    next_field = field + 1;
    // A separate flag is needed because an empty first value also counts and must not be replaced
    // by a later one.
    if (taken[field]) continue;
    taken[field] = true;
    entries->back()[field] = TrimBlanks(line.substr(equals + 1));
  }
  for (Values& values : *entries) {
    for (std::size_t field = 0; field < kFields; ++field) {
      // Copying in place works because the source index is never above `field` and a first field
      // maps to itself.
      values[field] = values[first_of_name_[field]];
    }
  }
  return true;
}

std::size_t LdapResultRows::FieldOf(std::string_view key, std::size_t hint) const {
  key = TrimBlanks(key);
  // The file names the keys in one order: the one after the last is likely.
  if (hint < kFields && first_of_name_[hint] == hint && win32::EqualsNoCase(keys_[hint], key)) {
    return hint;
  }
  for (std::size_t field = 0; field < kFields; ++field) {
    // Only the first field of a shared name is returned; a value stored under a later one would be
    // overwritten by the final copy in ReadInOrder.
    if (first_of_name_[field] == field && win32::EqualsNoCase(keys_[field], key)) return field;
  }
  return kFields;
}

void LdapResultRows::ReadThroughProfile(std::string_view text, int count,
                                        const Take& take) const {
  const win32::ProfileFile file = win32::ProfileFile::Parse(std::string(), text);
  for (int number = 1; number <= count; ++number) {
    const std::string section = abfiles::SelectionSectionName(section_format_, number);
    // Values holds only views, so these strings must live until MakeRow has used them.
    std::array<std::string, kFields> found;
    Values values;
    for (std::size_t field = 0; field < kFields; ++field) {
      // Fields with the same key name look up the same entry, so first_of_name_ is not needed
      // here.
      found[field] = file.Get(section, keys_[field]).value_or("");
      values[field] = found[field];
    }
    take(MakeRow(values));
  }
}

std::unique_ptr<SearchResultRow> LdapResultRows::MakeRow(const Values& values) {
  const auto value = [&](UINT id) { return values[id - 1].substr(0, kFieldLimit); };
  auto row = std::make_unique<SearchResultRow>();
  *row = SearchResultRow{};
  PutField(row->faxNumber, value(9));
  PutField(row->displayName, value(6));
  PutField(row->lastName, value(4));
  PutField(row->firstName, value(3));
  PutField(row->company, value(7));
  PutField(row->department, value(8));
  PutField(row->faxNumber2, value(10));
  PutField(row->emailAddress, value(11));
  PutField(row->notes, value(12));
  PutField(row->prefix, value(2));
  PutField(row->suffix, value(5));
  PutField(row->oneTouchId, value(1));
  return row;
}

}  // namespace mfd::bookmgr
