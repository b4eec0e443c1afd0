// TrueType fonts as PCL XL soft fonts: the soft-font header (format 0 with a
// "GT" segment carrying the TrueType tables the printer needs) and the
// character downloads a line of text needs.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/result.h"
#include "platform/pclxl/pclxl_stream.h"
#include "printdata/glyphload/sfnt.h"

namespace mfd::glyphload {

// Composite glyphs are followed through this many levels of components; a
// deeper (or circular) composite makes the font damaged.
inline constexpr int kMaxComponentDepth = 8;
// Component records sent for one character at most.
inline constexpr int kMaxComponentsPerChar = 1024;

// Character code under which composite components are sent.
inline constexpr std::uint16_t kComponentCharCode = 0xFFFF;

// "OT:<id in lower-case hex>:<face>:n", at most 255 bytes: the face is cut
// before the first character (in the ANSI code page) that would not fit.
std::string MakePclFontName(std::int32_t font_id, std::string_view face_utf8);

// The face as the 256-byte field keeps it (255 ANSI bytes, cut likewise).
std::string CutAnsiFace(std::string_view face_utf8);

// Writes BeginFontHeader ... EndFontHeader for `font` into `out`. Fails,
// writing nothing, when the tables do not fit the format.
Result<void> WriteSoftFontHeader(const SfntFont& font, std::string_view pcl_name,
                                 std::uint16_t glyph_count, pclxl::Stream& out);

// Style of the text a selection is written for.
struct TextStyle {
  std::int32_t font_height = 0;  // tenths of a point
  bool bold = false;
  bool italic = false;
};

// One downloaded soft font: its own copy of the font data, the character
// map and the codes whose glyphs the printer already has.
class DownloadedFont {
 public:
  // Parses `data` and prepares the font; nothing is written. Fails for data
  // that is not a usable TrueType font (no maxp or cmap, damaged tables).
  static Result<std::unique_ptr<DownloadedFont>> Create(
      std::int32_t font_id, std::int32_t resolution, std::string_view face_utf8,
      std::vector<std::uint8_t> data, std::uint32_t collection_index, TagMatch match);

  DownloadedFont(const DownloadedFont&) = delete;
  DownloadedFont& operator=(const DownloadedFont&) = delete;

  std::int32_t font_id() const { return font_id_; }
  const std::string& pcl_name() const { return pcl_name_; }
  const std::string& face() const { return face_; }
  std::uint16_t glyph_count() const { return glyph_count_; }
  bool needs_selection() const { return needs_selection_; }
  void set_needs_selection(bool v) { needs_selection_ = v; }

  // Glyph of a character code; kMissingGlyph for U+FFFF and beyond.
  std::uint32_t GlyphFor(std::uint32_t code) const;
  bool IsSent(std::uint16_t code) const { return (sent_[code / 8] >> (code % 8)) & 1; }
  void MarkSent(std::uint16_t code) { sent_[code / 8] |= std::uint8_t(1u << (code % 8)); }

  Result<void> WriteHeader(pclxl::Stream& out) const;
  // SetFont, SetCharBoldValue, SetCharShear, SetCharAngle.
  void WriteSelection(const TextStyle& style, pclxl::Stream& out) const;

  // Selects the font and downloads the glyphs of `text` the printer lacks.
  // Returns the glyph list (one glyph per character; kMissingGlyph where a
  // download found no data) and adds the codes now sent to `sent`; the sent
  // flags themselves are left for the caller to commit. A damaged glyph
  // fails the whole call and its output must be discarded.
  Result<std::vector<std::uint32_t>> AddChars(std::u16string_view text, const TextStyle& style,
                                              pclxl::Stream& out,
                                              std::vector<std::uint16_t>* sent) const;

 private:
  DownloadedFont() = default;
  // ReadChar for one glyph and, for a composite, its components. Returns
  // false when the glyph has no data.
  Result<bool> SendGlyph(std::uint16_t code, std::uint32_t glyph, pclxl::Stream& out) const;
  Result<void> SendComponents(std::span<const std::uint8_t> glyph, int depth, int* budget,
                              pclxl::Stream& out) const;

  std::int32_t font_id_ = 0;
  std::int32_t resolution_ = 0;
  std::string face_;
  std::string pcl_name_;
  std::uint16_t glyph_count_ = 0;
  bool needs_selection_ = false;
  std::vector<std::uint8_t> data_;
  SfntFont sfnt_;
  GlyphTable glyphs_;
  std::vector<std::uint32_t> char_map_;
  std::vector<std::uint8_t> sent_;
};

}  // namespace mfd::glyphload
