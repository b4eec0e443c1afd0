/*
 * Keeps an INI file in memory as an ordered list of sections with ordered entries, plus an index
 * from folded section name to position. Load and Parse fill it, Set and the erase methods change
 * memory alone, and Save writes the whole text back. Code that adds or removes sections must keep
 * the index in step with the list. Comments and lines that Parse skips are not stored, so a save
 * drops them. The Windows-shaped functions at the end load the file anew on every call.
 */
#include "platform/win32/profile_file.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/win32/ascii.h"
#include "platform/win32/private_file.h"

namespace mfd::win32 {
namespace {

// The largest profile files written here are LDAP results: up to 9999
// entries of about 1.6 KB each.
constexpr std::size_t kProfileFileLimit = 64 * 1024 * 1024;

// Names compare as the Windows functions compare them: blanks around a name
// do not count, in the file or in the caller's name, and ASCII letters match
// in either case. So one name is one line, however a caller spells it.
bool SameName(std::string_view a, std::string_view b) {
  return EqualsNoCase(TrimBlanks(a), TrimBlanks(b));
}

// The form in which SameName names are equal.
std::string NameKey(std::string_view name) { return LowerAscii(TrimBlanks(name)); }

// "a\r\nb" becomes "ab"; a break left in would be read back as the start of another line.
std::string WithoutLineBreaks(std::string_view value) {
  std::string clean;
  clean.reserve(value.size());
  for (char c : value) {
    if (c != '\r' && c != '\n') clean.push_back(c);
  }
  return clean;
}

bool HasAny(std::string_view text, const char* characters) {
  return text.find_first_of(characters) != std::string_view::npos;
}

}  // namespace

Result<ProfileFile> ProfileFile::Load(const std::string& path) {
  Result<std::string> text = ReadRegularFile(path, kProfileFileLimit);
  if (!text) {
    // Just a file that is not there counts as empty. One that exists but cannot be read stays an
    // error; otherwise the next save would replace its content with almost nothing.
    if (::access(path.c_str(), F_OK) != 0) return ProfileFile(path);
    return text.error();
  }
  return Parse(path, *text);
}

// Malformed lines are skipped, not reported. Where a key is repeated in a section, the first value
// wins.
ProfileFile ProfileFile::Parse(std::string path, std::string_view text) {
  ProfileFile profile(std::move(path));
  Section* current = nullptr;
  while (!text.empty()) {
    std::size_t end = text.find('\n');
    std::string_view line = TrimBlanks(text.substr(0, end));
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (line.empty() || line.front() == ';') continue;
    if (line.front() == '[') {
      // For "[abc]" the bracket is at 4, giving substr(1, 3), "abc". With no closing bracket the
      // count is huge and substr() takes the rest of the line.
      std::string_view name = line.substr(1, line.find(']') - 1);
      // A section header that appears again continues the earlier section, so the entries of both
      // are merged.
      current = profile.FindSection(name);
      if (current == nullptr) current = profile.AddSection(name);
      continue;
    }
    // The first "=" splits the line: "a=b=c" is key "a" with value "b=c". Lines before the first
    // section header have nowhere to go and are dropped.
    std::size_t equals = line.find('=');
    if (current == nullptr || equals == std::string_view::npos) continue;
    std::string_view key = TrimBlanks(line.substr(0, equals));
    std::string_view value = TrimBlanks(line.substr(equals + 1));
    auto found = std::find_if(current->entries.begin(), current->entries.end(),
                              [&](const Entry& e) { return SameName(e.key, key); });
    if (found == current->entries.end()) {
      current->entries.push_back({std::string(key), std::string(value)});
    }
  }
  return profile;
}

ProfileFile::Section* ProfileFile::FindSection(std::string_view name) {
  auto found = index_.find(NameKey(name));
  return found == index_.end() ? nullptr : &sections_[found->second];
}

// Call after FindSection() found nothing: emplace() would leave an existing index entry on the
// older section. Growing the vector may move the sections, so Section pointers obtained earlier
// are no longer valid.
ProfileFile::Section* ProfileFile::AddSection(std::string_view name) {
  sections_.push_back({std::string(name), {}});
  index_.emplace(NameKey(name), sections_.size() - 1);
  return &sections_.back();
}

// Needed after a removal, because later sections move down: with the first of three gone,
// positions 1 and 2 become 0 and 1.
void ProfileFile::IndexSections() {
  index_.clear();
  for (std::size_t i = 0; i < sections_.size(); ++i) index_.emplace(NameKey(sections_[i].name), i);
}

const ProfileFile::Section* ProfileFile::FindSection(std::string_view name) const {
  // The cast is sound because the other overload changes nothing; it just returns a pointer that
  // may be written through.
  return const_cast<ProfileFile*>(this)->FindSection(name);
}

// nullopt means that the section or key is absent, which differs from a key with an empty value.
std::optional<std::string> ProfileFile::Get(std::string_view section,
                                            std::string_view key) const {
  const Section* found = FindSection(section);
  if (found == nullptr) return std::nullopt;
  for (const Entry& entry : found->entries) {
    if (SameName(entry.key, key)) return entry.value;
  }
  return std::nullopt;
}

std::vector<std::string> ProfileFile::Sections() const {
  std::vector<std::string> names;
  for (const Section& section : sections_) names.push_back(section.name);
  return names;
}

std::vector<std::string> ProfileFile::Keys(std::string_view section) const {
  std::vector<std::string> keys;
  if (const Section* found = FindSection(section)) {
    for (const Entry& entry : found->entries) keys.push_back(entry.key);
  }
  return keys;
}

Result<void> ProfileFile::Set(std::string_view section, std::string_view key,
                              std::string_view value) {
  key = TrimBlanks(key);  // stored as the parser would read it back
  // Such names would not survive a reload: key "a=b" would come back as key "a", and a "]" would
  // end the section name early.
  if (section.empty() || key.empty() || HasAny(section, "\r\n]") ||
      HasAny(key, "\r\n=")) {
    return MakeError(ErrorKind::kInvalidArgument, "bad profile section or key name");
  }
  Section* target = FindSection(section);
  if (target == nullptr) target = AddSection(section);
  std::string clean = WithoutLineBreaks(value);
  for (Entry& entry : target->entries) {
    if (SameName(entry.key, key)) {
      // An existing key keeps its place and its spelling; just the value changes.
      entry.value = std::move(clean);
      return {};
    }
  }
  target->entries.push_back({std::string(key), std::move(clean)});
  return {};
}

void ProfileFile::EraseKey(std::string_view section, std::string_view key) {
  if (Section* found = FindSection(section)) {
    std::erase_if(found->entries, [&](const Entry& e) { return SameName(e.key, key); });
  }
}

void ProfileFile::EraseSection(std::string_view section) {
  if (std::erase_if(sections_, [&](const Section& s) { return SameName(s.name, section); }) != 0) {
    IndexSections();
  }
}

// Sections without entries are written too, so they survive a save and a reload.
std::string ProfileFile::Text() const {
  std::string text;
  for (const Section& section : sections_) {
    text += '[' + section.name + "]\r\n";
    for (const Entry& entry : section.entries) {
      text += entry.key + '=' + entry.value + "\r\n";
    }
  }
  return text;
}

Result<void> ProfileFile::Save() const { return WritePrivateFile(path_, Text()); }

}  // namespace mfd::win32

using mfd::win32::ProfileFile;

DWORD GetPrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR default_value,
                              LPSTR buffer, DWORD capacity, LPCSTR file) {
  // Without a buffer or a file name nothing is written, not even a terminator.
  if (buffer == nullptr || capacity == 0 || file == nullptr) return 0;
  std::string answer = default_value != nullptr ? default_value : "";
  auto profile = ProfileFile::Load(file);
  // A file that fails to load, a null section or key, and a name not found all give the default.
  if (profile.ok() && section != nullptr && key != nullptr) {
    if (auto value = profile->Get(section, key)) answer = *value;
  }
  // One byte is kept for the terminator: "abcdef" with a capacity of 5 gives "abcd" and returns 4.
  std::size_t copied = std::min<std::size_t>(answer.size(), capacity - 1);
  std::memcpy(buffer, answer.data(), copied);
  buffer[copied] = '\0';
  return static_cast<DWORD>(copied);
}

UINT GetPrivateProfileInt(LPCSTR section, LPCSTR key, INT default_value, LPCSTR file) {
  char text[32];
  // With "" as the default, a length of 0 covers both a missing key and an empty value, and either
  // gives `default_value`.
  if (GetPrivateProfileString(section, key, "", text, sizeof text, file) == 0) {
    return static_cast<UINT>(default_value);
  }
  // Text without leading digits gives 0, not the default; "12abc" gives 12, and "-1" wraps to the
  // largest UINT.
  return static_cast<UINT>(std::strtol(text, nullptr, 10));
}

BOOL WritePrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR file) {
  if (section == nullptr || file == nullptr) return FALSE;
  auto profile = ProfileFile::Load(file);
  // Stopping here leaves a file that exists but could not be read untouched.
  if (!profile.ok()) return FALSE;
  // A null key removes the whole section, and a null value removes the one key. The file is saved
  // even when there was nothing to remove.
  if (key == nullptr) {
    profile->EraseSection(section);
  } else if (value == nullptr) {
    profile->EraseKey(section, key);
  } else if (!profile->Set(section, key, value).ok()) {
    return FALSE;
  }
  return profile->Save().ok() ? TRUE : FALSE;
}
