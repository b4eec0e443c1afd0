// The directory search's result file read back into rows: entry n is the
// section that the language's section format (text 243) names with n, its
// fields the keys named by language texts 1 to 12, read as a profile file
// reads them (names trimmed and without regard to ASCII case, the first of
// a repeated key counts).
//
// The file as dirquery writes it (ldap_result_writer.h: the sections in
// their order, one each) is read in one pass, its values left in the text;
// any other file is read through ProfileFile, to the same rows.
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "addressbook/manager/language.h"
#include "addressbook/manager/search/search_row.h"
#include "platform/base/result.h"

namespace mfd::bookmgr {

class LdapResultRows {
 public:
  using Take = std::function<void(std::unique_ptr<SearchResultRow>)>;

  static constexpr std::size_t kFields = 12;
  using KeyNames = std::array<std::string, kFields>;

  // The names from the language library: texts 243 and 1 to 12.
  explicit LdapResultRows(const Language& language);
  LdapResultRows(std::string section_format, KeyNames keys);

  // The file at `path` (refused when it is not a regular file or holds more
  // than 64 MB, as ProfileFile::Load refuses it); "" when it is missing.
  static Result<std::string> Load(const std::string& path);

  // Entries 1 to `count` of the file's `text` as rows, in order, each handed
  // to `take`; a field the file lacks is empty, a longer one is cut to 255
  // bytes.
  void Read(std::string_view text, int count, const Take& take) const;

 private:
  using Values = std::array<std::string_view, kFields>;

  // The entries of a file dirquery wrote, in one pass; false for any other
  // file (a section out of order or named twice).
  bool ReadInOrder(std::string_view text, std::vector<Values>* entries) const;
  // The field of key `key` (trimmed), kFields for none; `hint` is tried
  // first.
  std::size_t FieldOf(std::string_view key, std::size_t hint) const;
  void ReadThroughProfile(std::string_view text, int count, const Take& take) const;
  static std::unique_ptr<SearchResultRow> MakeRow(const Values& values);

  std::string section_format_;
  KeyNames keys_;  // trimmed
  // Field k's value is the first key of the file named as key k, so keys
  // the language names alike share the first one's value.
  std::array<std::size_t, kFields> first_of_name_{};
};

}  // namespace mfd::bookmgr
