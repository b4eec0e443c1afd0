/*
 * Locates the files of a printer's driver through the spooler, then reads, measures, opens or
 * extends them. The file operations all start at FindDriverFile, which matches a pattern against
 * the paths in the driver's DRIVER_INFO_3W, and each turns a failed search into its own failure
 * answer. UpdatePdfFile opens its target through GetDriverFileHandle, which makes the file
 * writable first. The font functions stand apart: they collect the display's TrueType families and
 * pass them to BuildFontSubsList.
 */
#include "faxui/driver_files.h"

#include <filesystem>
#include <string_view>
#include <system_error>

#include "platform/registry/registry.h"
#include "platform/spooler/printer_drivers.h"
#include "platform/ui/gdi.h"
#include "platform/ui/text_metrics.h"
#include "platform/win32/ascii.h"
#include "platform/win32/private_file.h"
#include "platform/win32/text.h"

namespace mfd::faxui {
namespace {

namespace fs = std::filesystem;

// The printer's REG_SZ printer data `name`, or nullopt.
std::optional<std::u16string> PrinterText(HANDLE printer, const char16_t* name) {
  DWORD type = 0;
  DWORD needed = 0;
  // Asking with no buffer must fail with ERROR_MORE_DATA and yields the size in bytes; under 2
  // there is not even one UTF-16 unit.
  if (GetPrinterDataW(printer, name, &type, nullptr, 0, &needed) != ERROR_MORE_DATA ||
      needed < 2) {
    return std::nullopt;
  }
  std::u16string text(needed / 2, u'\0');
  if (GetPrinterDataW(printer, name, &type, reinterpret_cast<BYTE*>(text.data()), needed,
                      &needed) != ERROR_SUCCESS ||
      type != REG_SZ) {
    return std::nullopt;
  }
  // Cuts at the first NUL, which the spooler counts in the size: "UM.DLL" arrives as 14 bytes, 7
  // units, and becomes 6. A NUL left in the pattern would keep it from matching any path.
  text.resize(std::u16string_view(text.c_str()).size());
  return text;
}

// DRIVER_INFO_3W of the printer in a buffer of its own.
std::optional<std::vector<BYTE>> DriverInfo(HANDLE printer) {
  DWORD needed = 0;
  // This call is expected to fail; only the size it reports matters. The buffer holds the
  // structure and the strings it points to, so it must outlive every use of those pointers.
  GetPrinterDriverW(printer, nullptr, 3, nullptr, 0, &needed);
  if (needed < sizeof(DRIVER_INFO_3W)) return std::nullopt;
  std::vector<BYTE> buffer(needed);
  if (!GetPrinterDriverW(printer, nullptr, 3, buffer.data(), needed, &needed)) return std::nullopt;
  return buffer;
}

// Search order: dependent files, data file, help file, configuration file.
std::vector<std::u16string> CandidatePaths(const DRIVER_INFO_3W& info) {
  std::vector<std::u16string> paths;
  // The dependent files are NUL-ended strings closed by an empty one. For "A.XPI", "B.PDF" the
  // pointer moves 5 + 1 units to the second name, then 6 more to the empty string, where the loop
  // ends.
  for (const char16_t* file = info.pDependentFiles; file != nullptr && *file != u'\0';
       file += std::u16string_view(file).size() + 1) {
    paths.emplace_back(file);
  }
  for (const char16_t* file : {info.pDataFile, info.pHelpFile, info.pConfigFile}) {
    if (file != nullptr) paths.emplace_back(file);
  }
  return paths;
}

// Returning 1 keeps the enumeration going, so other font types are skipped without ending it.
// `data` is the caller's vector.
int CollectFamily(const LOGFONTA* font, const TEXTMETRICA*, DWORD type, LPARAM data) {
  if ((type & TRUETYPE_FONTTYPE) != 0) {
    reinterpret_cast<std::vector<std::u16string>*>(data)->push_back(
        win32::Utf8ToUtf16(font->lfFaceName));
  }
  return 1;
}

}  // namespace

std::optional<std::string> FindDriverFile(HANDLE printer, const char16_t* value_name,
                                          const char16_t* default_pattern) {
  const std::optional<std::u16string> value = PrinterText(printer, value_name);
  const std::string pattern =
      win32::UpperAscii(win32::Utf16ToUtf8(value ? *value : std::u16string(default_pattern)));
  const std::optional<std::vector<BYTE>> info = DriverInfo(printer);
  if (!info) return std::nullopt;
  for (const std::u16string& path :
       CandidatePaths(*reinterpret_cast<const DRIVER_INFO_3W*>(info->data()))) {
    // The limit counts the NUL, so 259 characters still fit and 260 do not. A path too long does
    // not end the search.
    if (path.size() >= kDriverPathLimit) continue;
    const std::string utf8 = win32::Utf16ToUtf8(path);
    // Only the comparison uses upper case. The pattern may stand anywhere in the path, not just at
    // its end: ".XPI" matches "/drv/fax.xpi", returned in that spelling.
    if (win32::UpperAscii(utf8).find(pattern) != std::string::npos) return utf8;
  }
  return std::nullopt;
}

std::optional<std::vector<std::uint8_t>> OpenDescriptionFile(HANDLE printer) {
  const std::optional<std::string> path = FindDriverFile(printer, kPatternValue, kDescriptionPattern);
  if (!path) return std::nullopt;
  const Result<std::string> bytes = win32::ReadRegularFile(*path, kDescriptionFileLimit);
  if (!bytes) return std::nullopt;
  return std::vector<std::uint8_t>(bytes->begin(), bytes->end());
}

DWORD GetDriverFileSize(HANDLE printer) {
  const std::optional<std::string> path = FindDriverFile(printer, kPatternValue, kDataFilePattern);
  if (!path) return kNoFileSize;
  std::error_code error;
  if (!fs::is_regular_file(*path, error)) return kNoFileSize;
  const std::uintmax_t size = fs::file_size(*path, error);
  // 0xFFFFFFFF itself is refused because it is the failure answer; the largest size reported is
  // 0xFFFFFFFE.
  if (error || size >= kNoFileSize) return kNoFileSize;
  return static_cast<DWORD>(size);
}

std::vector<std::u16string> EnumInstalledFonts(HDC dc) {
  std::vector<std::u16string> families;
  // With no family named, the enumeration gives one font per family.
  EnumFontFamilies(dc, nullptr, CollectFamily, reinterpret_cast<LPARAM>(&families));
  return families;
}

std::optional<std::u16string> BuildDisplayFontSubsList(const MainRecord& main) {
  HDC display = GetDC(nullptr);
  if (display == nullptr) return std::nullopt;
  const std::vector<std::u16string> families = EnumInstalledFonts(display);
  // The context is needed for the enumeration alone, so it is released before the list is built.
  ReleaseDC(nullptr, display);
  return BuildFontSubsList(main, families);
}

Result<win32::UniqueFd> GetDriverFileHandle(HANDLE printer, bool for_writing) {
  const std::optional<std::string> path = FindDriverFile(printer, kPatternValue, kDataFilePattern);
  if (!path) return Error{ErrorKind::kNotFound, "the driver has no .PDF data file"};
  if (for_writing) {
    std::error_code error;  // a failure shows when the file is opened
    fs::permissions(*path, fs::perms::owner_write, fs::perm_options::add, error);
  }
  return win32::OpenPrivateFile(*path, for_writing ? win32::OpenFor::kUpdate : win32::OpenFor::kReading,
                                win32::IfMissing::kFail);
}

bool UpdatePdfFile(HANDLE printer, const MainRecord& main, DWORD offset) {
  const PdfAppendix appendix = DescribePdfAppendix(main);
  // Tested before the file is looked up, so a description with nothing to append succeeds even
  // without a .PDF.
  if (appendix.block.empty() && appendix.fonts.empty()) return true;
  const Result<win32::UniqueFd> file = GetDriverFileHandle(printer, true);
  if (!file) return false;
  // A failed block write returns before the font records; a failure in the font records leaves the
  // block already written.
  if (!appendix.block.empty() && !win32::WriteAt(*file, offset, appendix.block)) return false;
  // Widened to 64 bits before the addition: offset 0xFFFFFF00 plus 0x200 gives 0x100000100, where
  // a 32-bit sum would wrap to 0x100 and overwrite the start of the file.
  return appendix.fonts.empty() ||
         static_cast<bool>(
             win32::WriteAt(*file, std::uint64_t{offset} + appendix.fonts_at, appendix.fonts));
}

}  // namespace mfd::faxui
