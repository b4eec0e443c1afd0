// Reading the TrueType tables a soft font is built from: the table directory,
// maxp, head, loca, glyf (glyph data and composite components) and the
// Microsoft format 4 character map.
//
// Everything reads from the font's bytes through a bounded reader; a table
// record whose range leaves the data, a loca entry beyond glyf or a component
// record past its glyph is reported as kMalformed/kTruncated with the offset,
// never read. The font bytes must outlive the objects that view them.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "platform/base/result.h"

namespace mfd::glyphload {

constexpr std::uint32_t MakeTag(char a, char b, char c, char d) {
  return (std::uint32_t(std::uint8_t(a)) << 24) | (std::uint32_t(std::uint8_t(b)) << 16) |
         (std::uint32_t(std::uint8_t(c)) << 8) | std::uint32_t(std::uint8_t(d));
}

// How a table tag is matched: exactly (a font served by the font system), or
// in lower or in upper case (end-user-defined character files).
enum class TagMatch { kExact, kLowerOrUpper };

struct TableRecord {
  std::uint32_t tag = 0;
  std::uint32_t checksum = 0;
  std::uint32_t offset = 0;  // from the start of the font data
  std::uint32_t length = 0;
};

class SfntFont {
 public:
  // Parses the table directory of `data`; for a collection ("ttcf") the one
  // of font `collection_index`. Every record is checked to lie inside `data`.
  static Result<SfntFont> Parse(std::span<const std::uint8_t> data,
                                std::uint32_t collection_index = 0);

  std::span<const std::uint8_t> data() const { return data_; }
  std::uint32_t sfnt_version() const { return sfnt_version_; }
  // searchRange, entrySelector, rangeShift as the directory holds them.
  std::span<const std::uint8_t, 6> directory_search_fields() const {
    return std::span<const std::uint8_t, 6>(data_.data() + directory_offset_ + 6, 6);
  }
  const std::vector<TableRecord>& tables() const { return tables_; }

  // The first record whose tag matches `tag` (given in lower case).
  std::optional<TableRecord> Find(std::uint32_t tag, TagMatch match) const;
  std::optional<std::span<const std::uint8_t>> Table(std::uint32_t tag, TagMatch match) const;

 private:
  std::span<const std::uint8_t> data_;
  std::size_t directory_offset_ = 0;
  std::uint32_t sfnt_version_ = 0;
  std::vector<TableRecord> tables_;
};

// Upper-case form of a tag ("cvt " -> "CVT ").
std::uint32_t UpperTag(std::uint32_t tag);

// numGlyphs from maxp (bytes 4-5).
Result<std::uint16_t> ReadGlyphCount(const SfntFont& font, TagMatch match);

// Glyph data from head (indexToLocFormat), loca and glyf.
class GlyphTable {
 public:
  // Missing head, loca or glyf tables give a table in which no glyph has
  // data; a head too short to hold indexToLocFormat, or an unknown format,
  // is malformed.
  static Result<GlyphTable> Create(const SfntFont& font, TagMatch match,
                                   std::uint16_t glyph_count);

  // The bytes of `glyph`; empty when it has no data (a next start of 0 or not
  // above the start). An entry outside loca, a range outside glyf, or a glyph
  // too long for a character header is malformed.
  Result<std::span<const std::uint8_t>> Glyph(std::uint32_t glyph) const;

 private:
  bool present_ = false;
  bool long_offsets_ = false;
  std::uint16_t glyph_count_ = 0;
  std::span<const std::uint8_t> loca_;
  std::span<const std::uint8_t> glyf_;
};

// True when numberOfContours (the first field) is negative.
bool IsCompositeGlyph(std::span<const std::uint8_t> glyph);

// Glyph numbers of the component records of a composite glyph, in order.
Result<std::vector<std::uint16_t>> CompositeComponents(std::span<const std::uint8_t> glyph);

// Glyph number that marks a character without a glyph.
inline constexpr std::uint32_t kMissingGlyph = 32;
// Codes 0 to 65534 have a map entry; U+FFFF and anything above are missing.
inline constexpr std::size_t kCharacterMapSize = 65535;

// The character map: glyph number for each code 0 to 65534, from the first
// Microsoft (platform 3) format 4 subtable. Codes in no segment, and codes
// whose glyph would be at or above the glyph count, map to kMissingGlyph.
// Fails (kNotFound) without a cmap table, or kMalformed when the table or its
// subtable does not fit.
Result<std::vector<std::uint32_t>> BuildCharacterMap(const SfntFont& font, TagMatch match,
                                                     std::uint16_t glyph_count);

}  // namespace mfd::glyphload
