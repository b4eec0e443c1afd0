// LDAP search filters built from the search pages' values, every value
// escaped as an RFC 2254 assertion value so that no input can change the
// filter's structure.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace mfd::bookmgr {

// The longest filter a directory search request holds.
inline constexpr std::size_t kMaxFilterLength = 6999;

// "\" -> "\5c" (first), "*" -> "\2a", "(" -> "\28", ")" -> "\29", for
// single-byte characters of the process's ANSI code page; a double-byte
// character is never split, whatever its trail byte.
std::string EscapeFilterValue(std::string_view value);

// The simple page's terms (cn, facsimileTelephoneNumber, mail) for the
// non-empty values, matching anywhere; one term alone, more in "(&...)".
// Empty when every value is empty.
std::string SimpleSearchFilter(std::string_view name, std::string_view fax, std::string_view mail);

// The directory fields a criterion can name.
enum class FilterField { kName, kFax, kMail, kFirstName, kLastName, kCompany, kDepartment };

struct FilterCriterion {
  FilterField field;
  std::string value;
  int mode;  // 0 anywhere, 1 begins, 2 ends, 3 equals
};

// "(&" one part per criterion ")".
std::string CriteriaFilter(std::span<const FilterCriterion> criteria);

}  // namespace mfd::bookmgr
