// The two files through which the device fax address-book reader hands a
// device's book to the address-book manager: the contact file
// "fax_<address>.dat" and the group file "fax_group<address>.dat" in the
// profile folder, one line per device table row, every field followed by
// the separator "/*/", each line ended by a single line feed. The writer and
// the manager's import both take the names and the line layout from here.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace mfd::abfiles {

inline constexpr std::string_view kDeviceFieldSeparator = "/*/";
inline constexpr char kDeviceLineEnd = '\n';
inline constexpr int kDeviceContactFieldCount = 35;
inline constexpr int kDeviceGroupFieldCount = 9;

// True for the address texts that may name the files: dotted IPv4 ("a.b.c.d",
// each part 1 to 3 decimal digits up to 255) or an IPX network and node (8
// hexadecimal digits, ':' or '-', 12 hexadecimal digits). Nothing else may,
// so that no address text can lead the files into another folder or name.
bool IsDeviceFileAddress(std::string_view address);

// "fax_<address>.dat" and "fax_group<address>.dat", the address kept as it
// is; nullopt when IsDeviceFileAddress refuses it.
std::optional<std::string> DeviceContactFileName(std::string_view address);
std::optional<std::string> DeviceGroupFileName(std::string_view address);

// How many separators a line holds, counted from its start without overlap
// as a reader splitting it finds them (a contact line needs 35, a group line
// 9).
std::size_t CountDeviceFieldSeparators(std::string_view line);

// The same names with the profile folder in front.
std::optional<std::string> DeviceContactFilePath(std::string_view address);
std::optional<std::string> DeviceGroupFilePath(std::string_view address);

}  // namespace mfd::abfiles
