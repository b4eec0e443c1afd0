// The files through which the desktop-book bridges (KVMAPI, KVWAB) hand a
// book to the address-book manager: "mapi_AddressBookViewer<i>.dat" (i from
// 0) and "WAB_AddressBookViewer.dat" in the profile folder, one entry a line,
// twelve fields each followed by "/*/"; a "/*/" inside a field is written
// "/ */" and read back. Writer and reader take names and rules from here.
#pragma once

#include <string>
#include <string_view>

namespace mfd::abfiles {

inline constexpr int kDesktopFieldCount = 12;

std::string MapiExchangeFilePath(int index);
std::string WabExchangeFilePath();

// A field as the bridges write it: "/*/" becomes "/ */"; line breaks, which
// would end the record, become spaces.
std::string EscapeDesktopField(std::string_view text);
// Every "/ */" turned back into "/*/", repeated until none is left.
std::string UnescapeDesktopField(std::string_view text);

}  // namespace mfd::abfiles
