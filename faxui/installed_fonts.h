// The installed-font table of a device context: each TrueType or device
// face once (raster-only faces are left out), with its kind and character
// set, for the font choices of the sheet and the font substitutions.
//
// Difference: named EnumInstalledFontTable, since EnumInstalledFonts
// (driver_files.h) already answers the display's TrueType family names.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/gdi.h"
#include "platform/win32/types.h"

namespace mfd::faxui {

inline constexpr DWORD kTrueTypeFace = 64018;
inline constexpr DWORD kDeviceFace = 64062;
inline constexpr std::size_t kFaceNameCharacters = 32;  // NUL included

struct InstalledFontTable {
  WORD count = 0;
  std::vector<std::u16string> names;  // 31 characters at most, in enumeration order
  std::vector<DWORD> kinds;           // kTrueTypeFace or kDeviceFace
  std::vector<WORD> charsets;
};

// Null when `dc` is unknown; an empty table when it has no such faces.
std::unique_ptr<InstalledFontTable> EnumInstalledFontTable(HDC dc);

}  // namespace mfd::faxui
