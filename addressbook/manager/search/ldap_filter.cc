// Filter terms from the search pages' values, each value escaped before it
// is put between the term's parentheses.

#include "addressbook/manager/search/ldap_filter.h"

#include "common/ansitext/ansi_text.h"

namespace mfd::bookmgr {
namespace {

// Composes LDAP filter text in prefix notation from attribute names and user values. Term only
// concatenates, so both builders pass each value through EscapeFilterValue first and supply the
// wildcards separately, where they keep their meaning: "cn" with "ab" between two stars gives
// "(cn=*ab*)". SimpleSearchFilter drops empty values, while CriteriaFilter writes a part for each
// criterion and places the stars by its mode.
std::string Term(std::string_view attribute, std::string_view before, const std::string& value,
                 std::string_view after) {
  std::string term = "(";
  term += attribute;
  term += '=';
  term += before;
  term += value;
  term += after;
  term += ')';
  return term;
}

}  // namespace

std::string EscapeFilterValue(std::string_view value) {
  const UINT code_page = ansitext::ProcessCodePage();
  std::string escaped;
  escaped.reserve(value.size());
  for (std::size_t at = 0; at < value.size();) {
    const std::size_t next = ansitext::NextBoundary(code_page, value, at);
    if (next - at > 1) {
      // A double-byte character whose trail byte is "\" or "(" stays whole.
      escaped += value.substr(at, next - at);
      at = next;
      continue;
    }
    const char c = value[at++];
    // The input is scanned once and escapes go to a separate string, so their backslashes are not
    // escaped again: "a*(b" becomes "a\2a\28b".
    switch (c) {
      case '\\': escaped += "\\5c"; break;
      case '*': escaped += "\\2a"; break;
      case '(': escaped += "\\28"; break;
      case ')': escaped += "\\29"; break;
      default: escaped += c;
    }
  }
  return escaped;
}

std::string SimpleSearchFilter(std::string_view name, std::string_view fax, std::string_view mail) {
  std::string terms;
  int count = 0;
  auto add = [&](std::string_view attribute, std::string_view value) {
    // Without this, an empty value would add "(cn=**)" and be counted as a term.
    if (value.empty()) return;
    terms += Term(attribute, "*", EscapeFilterValue(value), "*");
    ++count;
  };
  add("cn", name);
  add("facsimileTelephoneNumber", fax);
  add("mail", mail);
  // Name "ab" and fax "12" give "(&(cn=*ab*)(facsimileTelephoneNumber=*12*))"; name alone gives
  // "(cn=*ab*)".
  return count > 1 ? "(&" + terms + ")" : terms;
}

std::string CriteriaFilter(std::span<const FilterCriterion> criteria) {
  std::string filter = "(&";
  for (const FilterCriterion& c : criteria) {
    const std::string value = EscapeFilterValue(c.value);
    // For the value "ab", modes 0 to 3 give "*ab*", "ab*", "*ab" and "ab".
    const std::string_view p = c.mode == 0 || c.mode == 2 ? "*" : "";
    const std::string_view s = c.mode == 0 || c.mode == 1 ? "*" : "";
    switch (c.field) {
      case FilterField::kName:
      case FilterField::kFirstName: filter += Term("cn", p, value, s); break;
      case FilterField::kFax: filter += Term("facsimileTelephoneNumber", p, value, s); break;
      case FilterField::kMail: filter += Term("mail", p, value, s); break;
      case FilterField::kLastName: filter += Term("sn", p, value, s); break;
      case FilterField::kCompany:
        // A match in any one of the three attributes is enough, so they form an OR group inside
        // the outer AND.
        filter += "(|" + Term("o", p, value, s) + Term("company", p, value, s) +
                  Term("companyname", p, value, s) + ")";
        break;
      case FilterField::kDepartment:
        filter += "(|" + Term("ou", p, value, s) + Term("department", p, value, s) + ")";
        break;
    }
  }
  return filter + ")";
}

}  // namespace mfd::bookmgr
