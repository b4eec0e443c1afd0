// Which line of devices a device belongs to, from the device's answers to
// the identity object and to MIB-II sysObjectID.
#pragma once

#include <optional>
#include <string_view>

namespace mfd::faxbooksnmp {

enum DeviceFamily {
  kFamilyUnknown = -1,  // neither list can be read
  kFamilyOtherLine = 0,  // served by another reader
  kFamilyFaxBook = 1,    // the line whose book this reader walks
};

// Family of a device whose identity object did not answer, from the
// printable value of its sysObjectID (nullopt: that request failed too).
// The value must lie at or under one of the line's object identifiers, arc
// for arc: ...2.3.17 does not match ...2.3.170 or ...2.3.1.
DeviceFamily FamilyOfObjectId(std::optional<std::string_view> sys_object_id);

}  // namespace mfd::faxbooksnmp
