// Writes the rows read from a device into the two exchange files that the
// address-book manager imports (names and layout: common/abfiles).
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "addressbook/sources/faxbooksnmp/device_rows.h"

namespace mfd::faxbooksnmp {

inline constexpr int kFileWritten = 1;
inline constexpr int kFileNotCreated = -104;

// One line of the contact file (35 fields) or the group file (9 fields),
// line feed included. Texts are written in their field's code-page bytes;
// see SanitizeFieldText for the bytes that would break the line apart.
std::string ContactLine(const DeviceContactRow& row, UINT code_page);
std::string GroupLine(const DeviceGroupRow& row, UINT code_page);

// A device text as it may stand in a field: the layout has no escape, so a
// separator "/*/" inside a text, a text ending in "/*" (which would join the
// separator that follows it) or a line break would shift or split the fields
// for the reader. Each such '*' becomes a blank, and each carriage return or
// line feed becomes a blank. Neither byte can be the trail byte of a
// double-byte character, so characters stay whole.
std::string SanitizeFieldText(std::string_view text);

// Creates (or truncates) the file for the device at `address`, readable by
// the owner only since it carries passwords, and writes one line per row,
// read or not. kFileWritten, or kFileNotCreated when the address cannot name
// a file or the file cannot be created or written.
int WriteDeviceContactFile(std::string_view address, std::span<const DeviceContactRow> rows,
                           UINT code_page);
int WriteDeviceGroupFile(std::string_view address, std::span<const DeviceGroupRow> rows,
                         UINT code_page);

}  // namespace mfd::faxbooksnmp
