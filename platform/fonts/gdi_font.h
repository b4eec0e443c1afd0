// A font selected into a memory device context, in place of the GDI calls
// the font download makes: CreateFontIndirect + SelectObject, GetCharWidth32,
// GetGlyphOutline (GGO_METRICS | GGO_GLYPH_INDEX), GetOutlineTextMetrics
// (underscore position and size) and GetFontData.
//
// The face is found by name with fontconfig and read with FreeType. Like the
// GDI font mapper, a name that no installed font carries still gives a font
// (fontconfig's best match); only a system without any usable font fails.
// Sizes follow LOGFONT: a positive lfHeight is the cell height
// (usWinAscent + usWinDescent) in pixels, a negative one the em height,
// 0 a default of 16 pixels. Differences from GDI: lfEscapement,
// lfOrientation, lfUnderline, lfStrikeOut and the precision and quality
// fields do not change any metric (as in GDI for these calls); synthetic bold
// does not widen advances; lfCharSet only steers the fallback choice towards
// a font for that script.
//
// Not thread-safe: one GdiFont per thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/result.h"

namespace mfd::fonts {

inline constexpr int kLfFaceSize = 32;  // LF_FACESIZE, terminator included

struct LogFont {
  std::int32_t lfHeight = 0;
  std::int32_t lfWidth = 0;
  std::int32_t lfEscapement = 0;
  std::int32_t lfOrientation = 0;
  std::int32_t lfWeight = 0;  // 0 = any, 400 normal, 700 bold
  std::uint8_t lfItalic = 0;
  std::uint8_t lfUnderline = 0;
  std::uint8_t lfStrikeOut = 0;
  std::uint8_t lfCharSet = 0;
  std::uint8_t lfOutPrecision = 0;
  std::uint8_t lfClipPrecision = 0;
  std::uint8_t lfQuality = 0;
  std::uint8_t lfPitchAndFamily = 0;
  // UTF-8; longer names are cut to LF_FACESIZE - 1 UTF-16 units at a
  // character boundary, as the 32-character field holds them.
  std::string lfFaceName;
};

// GLYPHMETRICS: gmBlackBoxX and gmptGlyphOrigin.x (pixels).
struct GlyphMetrics {
  std::int32_t black_box_x = 0;
  std::int32_t origin_x = 0;
};

// The OUTLINETEXTMETRIC fields the callers read (pixels; the position is
// negative below the baseline).
struct OutlineTextMetrics {
  std::int32_t otmsUnderscoreSize = 0;
  std::int32_t otmsUnderscorePosition = 0;
};

// TEXTMETRIC as GDI fills it for a TrueType face (pixels): the cell is
// usWinAscent + usWinDescent, the average width the OS/2 xAvgCharWidth.
struct TextMetrics {
  std::int32_t height = 0;
  std::int32_t ascent = 0;
  std::int32_t descent = 0;
  std::int32_t internal_leading = 0;
  std::int32_t external_leading = 0;
  std::int32_t ave_char_width = 0;
  std::int32_t max_char_width = 0;
  std::int32_t weight = 400;
  bool italic = false;
  bool fixed_pitch = false;
  char32_t first_char = 0;
  char32_t last_char = 0;
};

// A character drawn in two levels: `width` x `height` bytes, 1 where the
// glyph covers the pixel, with its top left at (`left`, -`top`) from the pen
// position on the baseline; `advance` moves the pen.
struct GlyphImage {
  std::int32_t left = 0;
  std::int32_t top = 0;
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::int32_t advance = 0;
  std::vector<std::uint8_t> coverage;
};

class GdiFont {
 public:
  // CreateFontIndirect + SelectObject into a memory DC. Fails (kNotFound)
  // only when no font can be loaded at all.
  static Result<std::unique_ptr<GdiFont>> Create(const LogFont& log_font);
  ~GdiFont();
  GdiFont(const GdiFont&) = delete;
  GdiFont& operator=(const GdiFont&) = delete;

  // The file the face was loaded from, and its index in a collection.
  const std::string& file() const;
  std::uint32_t collection_index() const;

  // The face's family name as the font carries it ("DejaVu Sans").
  std::string family_name() const;

  // GetTextMetrics of the font as selected.
  TextMetrics GetTextMetrics() const;

  // GetCharWidth32 for one character: the advance in pixels. A character the
  // font lacks gets the width of the font's default glyph.
  std::int32_t GetCharWidth(char32_t ch) const;

  // The character as text output draws it (no anti-aliasing, so drawn
  // pixels are exactly the text colour). A character the font lacks draws
  // its default glyph.
  GlyphImage RenderChar(char32_t ch) const;

  // GetGlyphOutline(GGO_METRICS | GGO_GLYPH_INDEX). kInvalidArgument for a
  // glyph number beyond the font's glyphs.
  Result<GlyphMetrics> GetGlyphMetrics(std::uint32_t glyph) const;

  // GetOutlineTextMetrics; kUnsupported for a face without outlines.
  Result<OutlineTextMetrics> GetOutlineTextMetrics() const;

  // GetFontData: the table with `tag` (big-endian four-character code as in
  // the table directory), or with tag 0 the whole font file (for a
  // collection the whole collection; see collection_index()). kNotFound when
  // the font has no such table.
  Result<std::vector<std::uint8_t>> GetFontData(std::uint32_t tag) const;

 private:
  struct Impl;
  explicit GdiFont(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace mfd::fonts
