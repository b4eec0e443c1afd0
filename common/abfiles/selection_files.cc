/*
 * Keeps contact picks and group states as numbered entries, each a section of a profile file. The
 * entry's index becomes a section name through the format given to the object, so whoever reads a
 * file must use the format it was written with. Reads and changes go to the profile object held
 * here, and a run of changes is finished with Save. A missing value reads as empty text or 0, and
 * a write of several keys stops at the first error.
 */
#include "common/abfiles/selection_files.h"

#include <cctype>
#include <climits>
#include <filesystem>
#include <system_error>

#include "common/ansitext/ansi_text.h"
#include "platform/win32/folders.h"
#include "platform/win32/private_file.h"

namespace mfd::abfiles {
namespace {

namespace key = selection_key;

// Length of the conversion at `pos` ("%d", "%5d", "%-03i", "%u"...), or 0
// when the text there is no integer conversion.
std::size_t IntegerConversionLength(std::string_view format, std::size_t pos) {
  // Steps over the '%', then over flags and width. For "%5d" at position 0, `at` ends on index 2
  // and the length is 3.
  std::size_t at = pos + 1;
  while (at < format.size() && std::string_view("-+ 0#").find(format[at]) != std::string_view::npos) {
    ++at;
  }
  while (at < format.size() && std::isdigit(static_cast<unsigned char>(format[at]))) ++at;
  // A precision or a length modifier, as in "%.3d" or "%ld", ends up here as no conversion, so
  // such a specification is not passed to snprintf.
  if (at < format.size() && (format[at] == 'd' || format[at] == 'i' || format[at] == 'u')) {
    return at - pos + 1;
  }
  return 0;
}

std::string FormatIndex(std::string_view conversion, int index) {
  // The conversion was checked above: flags, width and d/i/u only.
  std::string spec(conversion);
  // The argument is an int, so the conversion has to be a signed one; a negative index then prints
  // with its minus sign.
  if (spec.back() == 'u') spec.back() = 'd';
  char text[64];
  std::snprintf(text, sizeof text, spec.c_str(), index);
  return text;
}

}  // namespace

std::string SelectionFileName(SelectionFileKind kind) {
  return kind == SelectionFileKind::kContactPicks ? "TempSel.dat" : "TempGrpSel.dat";
}

std::string SelectionFilePath(SelectionFileKind kind) {
  return win32::ProfileFolder() + "/" + SelectionFileName(kind);
}

Result<void> CreateEmptySelectionFiles() {
  for (SelectionFileKind kind : {SelectionFileKind::kContactPicks, SelectionFileKind::kGroupStates}) {
    // Returns at the first failure, so the contact file may already be empty while the group file
    // is as it was.
    if (auto written = win32::WritePrivateFile(SelectionFilePath(kind), ""); !written.ok()) {
      return written;
    }
  }
  return {};
}

void DeleteSelectionFiles() {
  // The overload with an error code does not throw on a file system error. A file that is already
  // gone is no error to it, and a failed removal goes unreported.
  std::error_code ignored;
  std::filesystem::remove(SelectionFilePath(SelectionFileKind::kContactPicks), ignored);
  std::filesystem::remove(SelectionFilePath(SelectionFileKind::kGroupStates), ignored);
}

// True exactly when CodePicksFax or CodePicksMail is true. A new code that picks something has to
// be added here and in the matching function; kBothPicked stands in all three.
bool IsPickedCode(int code) {
  return code == kFaxPicked || code == kMailPicked || code == kFaxPickedOfBoth ||
         code == kMailPickedOfBoth || code == kBothPicked;
}

bool CodePicksFax(int code) {
  return code == kFaxPicked || code == kFaxPickedOfBoth || code == kBothPicked;
}

bool CodePicksMail(int code) {
  return code == kMailPicked || code == kMailPickedOfBoth || code == kBothPicked;
}

// Treats the format as printf would with a single int, but parses it here and passes on only a
// checked conversion. "Item%03d" with 7 gives "Item007".
std::string SelectionSectionName(std::string_view format, int index) {
  std::string name;
  bool converted = false;
  for (std::size_t pos = 0; pos < format.size();) {
    if (format[pos] != '%') {
      name += format[pos++];
      continue;
    }
    if (pos + 1 < format.size() && format[pos + 1] == '%') {
      name += '%';
      pos += 2;
      continue;
    }
    // Only the first conversion takes the index, since there is no second argument to print. A
    // later one is copied as plain text: "%d-%d" with 3 gives "3-%d".
    std::size_t length = converted ? 0 : IntegerConversionLength(format, pos);
    if (length == 0) {
      name += format[pos++];
      continue;
    }
    name += FormatIndex(format.substr(pos, length), index);
    converted = true;
    pos += length;
  }
  // A format without a conversion would give every entry the same section, so the index is
  // appended: "100%%" with 7 gives "100%7".
  if (!converted) name += std::to_string(index);
  return name;
}

// Reads a leading number and ignores what follows it, so " -12x" gives -12; text without digits
// gives 0. Values outside the range of int are held at its limits instead of wrapping.
int ReadSelectionNumber(std::string_view text) {
  std::size_t pos = 0;
  while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t')) ++pos;
  bool negative = false;
  if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) negative = text[pos++] == '-';
  long long value = 0;
  for (; pos < text.size() && std::isdigit(static_cast<unsigned char>(text[pos])); ++pos) {
    value = value * 10 + (text[pos] - '0');
    // Holding the value at INT_MAX + 1 keeps a long run of digits from overflowing, and is still
    // just enough to reach INT_MIN once negated.
    if (value > static_cast<long long>(INT_MAX) + 1) value = static_cast<long long>(INT_MAX) + 1;
  }
  if (negative) value = -value;
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<int>(value);
}

SelectionFile::SelectionFile(SelectionFileKind kind, std::string section_format)
    : SelectionFile(kind, std::move(section_format), win32::ProfileFile(SelectionFilePath(kind))) {}

SelectionFile::SelectionFile(SelectionFileKind kind, std::string section_format,
                             win32::ProfileFile profile)
    : kind_(kind), format_(std::move(section_format)), profile_(std::move(profile)) {}

// A failed load gives the error and no object, so a caller does not mistake an unreadable file for
// one without entries.
Result<SelectionFile> SelectionFile::Load(SelectionFileKind kind, std::string section_format) {
  auto profile = win32::ProfileFile::Load(SelectionFilePath(kind));
  if (!profile.ok()) return profile.error();
  return SelectionFile(kind, std::move(section_format), std::move(profile.value()));
}

std::string SelectionFile::SectionName(int index) const {
  return SelectionSectionName(format_, index);
}

bool SelectionFile::HasEntry(int index) const {
  return profile_.HasSection(SectionName(index));
}

std::string SelectionFile::ReadText(const std::string& section, std::string_view name) const {
  // A missing section or key is not an error: it reads as empty text, which ReadNumber turns into
  // 0.
  std::string value = profile_.Get(section, name).value_or("");
  value.resize(ansitext::CutText(ansitext::ProcessCodePage(), value, kSelectionValueLimit).size());
  return value;
}

int SelectionFile::ReadNumber(const std::string& section, std::string_view name) const {
  return ReadSelectionNumber(ReadText(section, name));
}

// An entry that does not exist comes back with zeros and empty texts, just like one that holds
// such values; HasEntry tells the two apart.
ContactPick SelectionFile::ReadContact(int index) const {
  std::string section = SectionName(index);
  ContactPick pick;
  pick.contact_id = ReadNumber(section, key::kContactId);
  pick.book = ReadText(section, key::kAddressBook);
  pick.image = ReadNumber(section, key::kImage);
  pick.group_name = ReadText(section, key::kGroupName);
  pick.group_key = ReadNumber(section, key::kGroupKey);
  pick.db_file = ReadText(section, key::kDbFile);
  pick.removal_status = ReadNumber(section, key::kRemovalStatus);
  return pick;
}

GroupState SelectionFile::ReadGroup(int index) const {
  std::string section = SectionName(index);
  GroupState state;
  state.book = ReadText(section, key::kAddressBook);
  state.group_key = ReadNumber(section, key::kGroupKey);
  state.image = ReadNumber(section, key::kImage);
  state.fax_selected = ReadNumber(section, key::kFaxSelected);
  state.mail_selected = ReadNumber(section, key::kMailSelected);
  return state;
}

Result<void> SelectionFile::SetText(int index, std::string_view name, std::string_view text) {
  return profile_.Set(SectionName(index), name, text);
}

Result<void> SelectionFile::SetNumber(int index, std::string_view name, int value) {
  return SetText(index, name, std::to_string(value));
}

Result<void> SelectionFile::WriteContact(int index, const ContactPick& pick, PickWriter writer) {
  // The viewer writes the group keys in any case; another writer leaves them out when the name is
  // empty and the key is 0, which ReadContact gives for missing keys anyway. Leaving them out does
  // not erase what the section already holds.
  bool group_keys = writer == PickWriter::kViewer || !pick.group_name.empty() || pick.group_key != 0;
  // Each later step runs only while the result is good, so the first error is the one returned;
  // keys set before it stay set.
  Result<void> result = SetNumber(index, key::kContactId, pick.contact_id);
  if (result.ok()) result = SetText(index, key::kAddressBook, pick.book);
  if (result.ok()) result = SetNumber(index, key::kImage, pick.image);
  if (result.ok() && group_keys) result = SetText(index, key::kGroupName, pick.group_name);
  if (result.ok() && group_keys) result = SetNumber(index, key::kGroupKey, pick.group_key);
  if (result.ok()) result = SetText(index, key::kDbFile, pick.db_file);
  if (result.ok()) result = SetNumber(index, key::kRemovalStatus, pick.removal_status);
  return result;
}

Result<void> SelectionFile::WriteGroup(int index, const GroupState& state) {
  Result<void> result = SetText(index, key::kAddressBook, state.book);
  if (result.ok()) result = SetNumber(index, key::kGroupKey, state.group_key);
  if (result.ok()) result = SetNumber(index, key::kImage, state.image);
  if (result.ok()) result = SetNumber(index, key::kFaxSelected, state.fax_selected);
  if (result.ok()) result = SetNumber(index, key::kMailSelected, state.mail_selected);
  return result;
}

// Keeps the section together with its contact id, book, group key and file, so the entry can still
// be identified after it is marked.
Result<void> SelectionFile::MarkContactRemoved(int index, int not_picked_code) {
  Result<void> result = SetNumber(index, key::kRemovalStatus, 1);
  if (result.ok()) result = SetNumber(index, key::kImage, not_picked_code);
  if (result.ok()) result = SetText(index, key::kGroupName, "");
  return result;
}

// ReadGroup knows no removal status, so the image code is what shows the group as no longer
// picked.
Result<void> SelectionFile::MarkGroupRemoved(int index, int not_picked_code) {
  Result<void> result = SetNumber(index, key::kImage, not_picked_code);
  if (result.ok()) result = SetNumber(index, key::kFaxSelected, 0);
  return result;
}

// The entries behind this one keep their numbers, so a gap remains and the count that callers pass
// to the searches must still cover the highest index.
void SelectionFile::DeleteEntry(int index) { profile_.EraseSection(SectionName(index)); }

// Tries indices 0 to count - 1 in order and returns the first match. Gaps are not skipped: for a
// missing section `match` receives zeros and empty texts, so it should test something that such an
// entry cannot satisfy.
std::optional<int> SelectionFile::FindContact(
    int count, const std::function<bool(const ContactPick&)>& match) const {
  for (int index = 0; index < count; ++index) {
    if (match(ReadContact(index))) return index;
  }
  return std::nullopt;
}

std::optional<int> SelectionFile::FindGroup(
    int count, const std::function<bool(const GroupState&)>& match) const {
  // A count of 0 or less skips the loop and gives nullopt.
  for (int index = 0; index < count; ++index) {
    if (match(ReadGroup(index))) return index;
  }
  return std::nullopt;
}

Result<void> SelectionFile::Save() const { return profile_.Save(); }

}  // namespace mfd::abfiles
