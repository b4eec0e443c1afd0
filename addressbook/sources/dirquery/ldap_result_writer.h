// The result file of a directory query, written entry by entry as the search
// converts them, so that no entry is kept whole and nothing grows but the
// text. The file is a profile file, byte for byte as ProfileFile writes one:
// a section per entry named by language string 243 with the entry's number
// for "%d", then the twelve keys (language strings 3, 4, 7, 8, 9, 10, 11, 12,
// 2, 5, 6, 1) in that order, "key=value" lines ending in CR LF, line breaks
// left out of values. Nothing reaches the path before Save, which replaces
// the file whole: a query that fails leaves the previous file as it was.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "addressbook/sources/dirquery/ldap_result_node.h"
#include "platform/win32/types.h"

namespace mfd::dirquery {

class LdapResultWriter {
 public:
  LdapResultWriter() = default;
  LdapResultWriter(const LdapResultWriter&) = delete;
  LdapResultWriter& operator=(const LdapResultWriter&) = delete;

  // Takes the key names and the section format from the language library.
  void Start(HMODULE language);
  bool started() const { return started_; }
  // Room for `entries` more entries.
  void Reserve(std::size_t entries);
  // Appends `node` as the next entry (after Start). A key or section name
  // that a profile file cannot hold fails the Save, as it fails
  // ProfileFile::Set.
  void Append(const LDAPResultNode& node);
  int entries() const { return entries_; }

  // Writes the entries to `path` as a new private file (an empty one when
  // there are none). A writer never started takes its names from the
  // language library now. 0, kLdapNoLanguageLibrary, kLdapResultFileFailed.
  int Save(const std::string& path);

  // The file's text so far.
  const std::string& text() const { return text_; }

 private:
  static constexpr std::size_t kKeyCount = 12;

  bool started_ = false;
  bool failed_ = false;  // a name the file cannot hold
  int entries_ = 0;
  std::string section_prefix_;  // the format before and after "%d"
  std::string section_suffix_;
  // The distinct key names in file order, and the one each field goes to: a
  // key named twice holds the later field's value at the first one's place.
  std::vector<std::string> keys_;
  std::array<std::size_t, kKeyCount> key_of_field_{};
  std::vector<std::string_view> values_;  // per key, of the entry being written
  std::string text_;
};

}  // namespace mfd::dirquery
