// The fax printer's driver files of the rendering kit, found through the
// spooler: the description file (.XPI) the DEVMODE is sized from, the .PDF
// data file the description data is appended to, and the font-substitution
// list over the display's installed families.
//
// Differences from the kit's own platform: paths are UTF-8 and file names
// are case-sensitive, so a path is matched against the pattern without
// regard to ASCII case but handed back as the driver lists it (an upper-
// cased path would name another file); a path that does not fit the
// 260-character buffer is passed over. The description file is read whole,
// up to kDescriptionFileLimit bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "faxui/description_file.h"
#include "platform/base/result.h"
#include "platform/ui/gdi.h"
#include "platform/win32/types.h"
#include "platform/win32/unique_fd.h"

namespace mfd::faxui {

inline constexpr char16_t kPatternValue[] = u"XPI";
inline constexpr char16_t kUserModeDllPattern[] = u"UM.DLL";
inline constexpr char16_t kDataFilePattern[] = u".PDF";
inline constexpr char16_t kDescriptionPattern[] = u".XPI";
inline constexpr std::size_t kDriverPathLimit = 260;  // characters with the NUL
inline constexpr std::size_t kDescriptionFileLimit = std::size_t{64} << 20;
inline constexpr DWORD kNoFileSize = 0xFFFFFFFF;

// FindDriverFile: the first of the driver's dependent files, data file,
// help file and configuration file whose path contains the pattern (the
// printer data `value_name` when the printer has it as REG_SZ, else
// `default_pattern`); nullopt when none does or the driver cannot be read.
std::optional<std::string> FindDriverFile(HANDLE printer, const char16_t* value_name,
                                          const char16_t* default_pattern);

// OpenDescriptionFile: the description file's bytes; nullopt when it is not
// found, cannot be read, is not a regular file or is over the limit.
std::optional<std::vector<std::uint8_t>> OpenDescriptionFile(HANDLE printer);

// GetDriverFileHandle: the .PDF data file opened for reading, or for
// update with its read-only mode cleared first; an error when it cannot be
// found or opened (never created).
Result<win32::UniqueFd> GetDriverFileHandle(HANDLE printer, bool for_writing);

// GetDriverFileSize: the .PDF data file's size; kNoFileSize when it cannot
// be found or is not a regular file (or does not fit a DWORD).
DWORD GetDriverFileSize(HANDLE printer);

// EnumInstalledFonts: the TrueType families of `dc`.
std::vector<std::u16string> EnumInstalledFonts(HDC dc);

// BuildFontSubsList over the display's families; nullopt when no display
// context can be had.
std::optional<std::u16string> BuildDisplayFontSubsList(const MainRecord& main);

// UpdatePdfFile: writes DescribePdfAppendix(main) into the .PDF data file at
// `offset` (block at `offset`, font records at offset + n x n x 32),
// clearing the file's read-only mode first. False when the .PDF cannot be
// found or written; true when there was nothing to write.
bool UpdatePdfFile(HANDLE printer, const MainRecord& main, DWORD offset);

}  // namespace mfd::faxui
