// Drawing one text item of the cover page into "covertmp.ovl": either in a
// printer-resident font, written directly as PCL XL operators with widths
// measured in a like TrueType face, or through glyphload, which downloads
// the TrueType glyphs as soft fonts and writes the text itself.
//
// Page geometry is in dots at 600 dpi: text clipped to 0,0 - 4900,6400,
// lines broken before 4725, a new page for a line below 6780 (continued at
// 450), lines 115 apart.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "common/glyphapi/glyphload_records.h"
#include "platform/pclxl/pclxl_stream.h"
#include "platform/win32/module.h"
#include "platform/win32/types.h"

namespace mfd::faxui {

inline constexpr int kCoverRightLimit = 4725;
inline constexpr int kCoverLastLine = 6780;
inline constexpr int kCoverNewPageY = 450;
inline constexpr int kCoverLineStep = 115;
inline constexpr pclxl::Box kCoverClip = {0, 0, 4900, 6400};
// The resident fonts' symbol set: code page 1252.
inline constexpr std::uint16_t kResidentSymbolSet = 629;

// FNDLFontDownloadW's results.
inline constexpr INT kGlyphsWritten = 0;
inline constexpr INT kGlyphMissing = 1;
inline constexpr INT kGlyphPageEnd = 2;
inline constexpr INT kGlyphFailure = 3;

struct COVERTEXTITEM {
  int kind = 0;  // cover type
  std::u16string text;
  std::u16string measureFace;
  std::string residentFont;  // 16 characters
  std::u16string downloadFace;
  int height = 0;
  float charSize = 0;
  int x = 0;
  bool rule = false;
  bool bold = false;
  bool italic = false;
  bool underline = false;
  std::uint8_t pitchAndFamily = 0;
  std::string outputPath;
  bool download = false;
  int fontId = 0;
  int spaceWidth = 0;
  UINT codePage = 1252;  // names the EUDC key
};

// The four exports of glyphload, loaded from the driver folder; the library
// is freed with the object.
class FontDownloader {
 public:
  // LoadFontDownloader: nullopt when glyphload or any of the four is missing.
  static std::optional<FontDownloader> Load(const std::string& driver_folder);

  INT SetCursor(INT x, INT y) const { return set_cursor_(&x, &y); }
  INT GetCursor() const { return get_cursor_(); }
  INT Download(TEXTINFOW* text, PAGEINFOW* page) const { return download_(text, page); }
  void RemoveFont(INT font_id) const { remove_font_(&font_id); }

 private:
  FontDownloader() = default;
  win32::Library library_;
  INT (*set_cursor_)(INT*, INT*) = nullptr;
  INT (*download_)(TEXTINFOW*, PAGEINFOW*) = nullptr;
  INT (*get_cursor_)() = nullptr;
  INT (*remove_font_)(INT*) = nullptr;
};

// Appends the stream's bytes to `path`; false when it cannot be written.
bool AppendToFile(const std::string& path, const pclxl::Stream& stream);

// FindEudcFont: the EUDC font file for `face` (mode 1) or the system
// default one (mode 0) under HKCU "EUDC\<code page>"; nullopt when none.
std::optional<std::u16string> FindEudcFont(std::u16string_view face, int mode, UINT code_page);

// DrawCoverTextItem: kCoverDone with *y advanced, or kCoverFailed.
int DrawCoverTextItem(COVERTEXTITEM* item, int* y, const FontDownloader& downloader, int pass);

// WriteCoverText: the item through glyphload from (x, *y): the new line
// position, 0 on failure, 3 for a glyph no font has in pass 0.
int WriteCoverText(const COVERTEXTITEM& item, int y, const FontDownloader& downloader, int pass);

// Width of `text` in the measuring font of the given face and style.
int MeasureText(std::u16string_view face, int height, bool bold, bool italic,
                std::uint8_t pitch_and_family, std::u16string_view text);

}  // namespace mfd::faxui
