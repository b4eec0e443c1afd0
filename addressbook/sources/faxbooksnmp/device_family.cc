/*
 * Decides a device's family by comparing its sysObjectID with fixed object identifier prefixes.
 * FamilyOfObjectId tries the prefixes through IsUnder, which uses TakeArc to take one arc at a
 * time from both texts. Nothing is kept between calls.
 */
#include "addressbook/sources/faxbooksnmp/device_family.h"

#include "common/devicemib/device_oids.h"

namespace mfd::faxbooksnmp {
namespace {

constexpr std::string_view kOtherLinePrefixes[] = {
    devicemib::kFamily14,
    devicemib::kFamily15,
    devicemib::kFamily16,
};
constexpr std::string_view kFaxBookPrefix = "1.3.6.1.4.1.99473.2.3.17";

// Next arc of dotted text: its digits without leading zeros ("0" stays), or
// nullopt when the text does not start with an arc.
std::optional<std::string_view> TakeArc(std::string_view& text) {
  std::size_t end = 0;
  while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end;
  if (end == 0) return std::nullopt;
  std::string_view arc = text.substr(0, end);
  text.remove_prefix(end);
  if (!text.empty()) {
    // The dot is consumed together with its arc, so a dot with nothing after it is refused: "17."
    // gives nullopt, not 17.
    if (text.front() != '.') return std::nullopt;
    text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
  }
  while (arc.size() > 1 && arc.front() == '0') arc.remove_prefix(1);
  return arc;
}

bool IsUnder(std::string_view value, std::string_view prefix) {
  if (!value.empty() && value.front() == '.') value.remove_prefix(1);
  // Value arcs beyond the prefix go unread, so ...2.3.17.5 matches ...2.3.17, while a value that
  // runs out first, such as ...2.3, does not.
  while (!prefix.empty()) {
    std::optional<std::string_view> want = TakeArc(prefix);
    std::optional<std::string_view> have = TakeArc(value);
    if (!want || !have || *want != *have) return false;
  }
  return true;
}

}  // namespace

DeviceFamily FamilyOfObjectId(std::optional<std::string_view> sys_object_id) {
  if (!sys_object_id) return kFamilyUnknown;
  for (std::string_view prefix : kOtherLinePrefixes) {
    if (IsUnder(*sys_object_id, prefix)) return kFamilyOtherLine;
  }
  return IsUnder(*sys_object_id, kFaxBookPrefix) ? kFamilyFaxBook : kFamilyUnknown;
}

}  // namespace mfd::faxbooksnmp
