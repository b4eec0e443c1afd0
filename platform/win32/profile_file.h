// Private profile (INI) files: stands in for GetPrivateProfileString and
// WritePrivateProfileString. A file is sections in square brackets, each
// followed by "key=value" lines. Section and key names compare as Windows
// compares them: without regard to ASCII letter case and to blanks around
// the name (in the file and in the caller's name alike), so "Contact ID: "
// and "contact id:" name one key. Names keep their case; a new key is stored
// without its surrounding blanks. Values are bytes (the caller's code page)
// without line breaks.
//
// Differences from Windows: there is no cache shared between processes, each
// WritePrivateProfileString call rewrites the file (atomically, through a new
// file renamed over it, so a link at the path is replaced, never followed),
// and the file is readable by its owner only (mode 0600), since profile files
// here hold user data. Callers
// that write many keys use ProfileFile and save once.
#pragma once

#include <optional>
#include <unordered_map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/result.h"
#include "platform/win32/types.h"

namespace mfd::win32 {

class ProfileFile {
 public:
  // Reads `path`; a missing file gives an empty profile. Anything but a
  // regular file (a FIFO, a device) is refused without blocking, and so is
  // a file of more than 64 MB.
  static Result<ProfileFile> Load(const std::string& path);
  // Parses the text of a profile file that belongs at `path`.
  static ProfileFile Parse(std::string path, std::string_view text);
  // The file's text as Save() writes it.
  std::string Text() const;
  // An empty profile to be saved to `path`.
  explicit ProfileFile(std::string path) : path_(std::move(path)) {}

  std::optional<std::string> Get(std::string_view section, std::string_view key) const;
  std::vector<std::string> Sections() const;
  bool HasSection(std::string_view section) const { return FindSection(section) != nullptr; }
  std::vector<std::string> Keys(std::string_view section) const;

  // Sets a key, adding the section at the end and the key at the end of its
  // section when they are new. CR and LF in the value would start new lines
  // and are dropped; a key or section name containing them, "=" (keys) or
  // "]" (sections) is refused.
  Result<void> Set(std::string_view section, std::string_view key, std::string_view value);
  void EraseKey(std::string_view section, std::string_view key);
  void EraseSection(std::string_view section);

  // Writes the whole file atomically as a new private file (private_file.h).
  Result<void> Save() const;

 private:
  struct Entry {
    std::string key;
    std::string value;
  };
  struct Section {
    std::string name;
    std::vector<Entry> entries;
  };

  Section* FindSection(std::string_view name);
  const Section* FindSection(std::string_view name) const;
  Section* AddSection(std::string_view name);
  void IndexSections();

  std::string path_;
  std::vector<Section> sections_;
  // Position of each section by its name as it compares (trimmed, folded):
  // readers look many names up in files of hundreds of sections.
  std::unordered_map<std::string, std::size_t> index_;
};

}  // namespace mfd::win32

// Windows-shaped calls on top of ProfileFile. Narrow forms take the bytes of
// the caller's code page as they are.
DWORD GetPrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR default_value,
                              LPSTR buffer, DWORD capacity, LPCSTR file);
UINT GetPrivateProfileInt(LPCSTR section, LPCSTR key, INT default_value, LPCSTR file);
BOOL WritePrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR file);
