// The search's result-file read-back on any bytes: every row equals what a
// profile file of the same text gives for that entry (the read-back's one
// pass and its fallback alike). The first byte is the number of entries
// asked for.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "addressbook/manager/search/ldap_result_rows.h"
#include "common/abfiles/selection_files.h"
#include "platform/win32/profile_file.h"

namespace ldap_result_rows_fuzzer {

using mfd::bookmgr::LdapResultRows;
using mfd::bookmgr::SearchResultRow;

constexpr char kFormat[] = "E%d";
// Short names a mutation finds; "F" names the first name's key again.
const LdapResultRows::KeyNames kKeys = {"o", "p", "f", "l", "s", "d",
                                        "c", "t", "x", "y", "e", "F"};

// Entry `number` through ProfileFile, as the search read it before.
SearchResultRow Expected(const mfd::win32::ProfileFile& file, int number) {
  const std::string section = mfd::abfiles::SelectionSectionName(kFormat, number);
  const auto value = [&](unsigned id) {
    std::string text = file.Get(section, kKeys[id - 1]).value_or("");
    if (text.size() > 255) text.resize(255);
    return text;
  };
  SearchResultRow row{};
  using mfd::bookmgr::PutField;
  PutField(row.oneTouchId, value(1));
  PutField(row.prefix, value(2));
  PutField(row.firstName, value(3));
  PutField(row.lastName, value(4));
  PutField(row.suffix, value(5));
  PutField(row.displayName, value(6));
  PutField(row.company, value(7));
  PutField(row.department, value(8));
  PutField(row.faxNumber, value(9));
  PutField(row.faxNumber2, value(10));
  PutField(row.emailAddress, value(11));
  PutField(row.notes, value(12));
  return row;
}

bool SameFields(const SearchResultRow& a, const SearchResultRow& b) {
  const auto same = [](const auto& x, const auto& y) { return std::strcmp(x, y) == 0; };
  return same(a.oneTouchId, b.oneTouchId) && same(a.prefix, b.prefix) &&
         same(a.firstName, b.firstName) && same(a.lastName, b.lastName) &&
         same(a.suffix, b.suffix) && same(a.displayName, b.displayName) &&
         same(a.company, b.company) && same(a.department, b.department) &&
         same(a.faxNumber, b.faxNumber) && same(a.faxNumber2, b.faxNumber2) &&
         same(a.emailAddress, b.emailAddress) && same(a.notes, b.notes);
}

}  // namespace ldap_result_rows_fuzzer

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace ldap_result_rows_fuzzer;
  if (size == 0 || size > 1 << 16) return 0;
  const int count = data[0] % 16;
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  const mfd::win32::ProfileFile file = mfd::win32::ProfileFile::Parse("", text);
  int number = 0;
  LdapResultRows(kFormat, kKeys).Read(text, count, [&](std::unique_ptr<SearchResultRow> row) {
    if (++number > count || !SameFields(*row, Expected(file, number))) std::abort();
  });
  if (number != count) std::abort();
  return 0;
}
