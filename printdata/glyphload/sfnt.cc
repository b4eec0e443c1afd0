/*
 * Reads the parts of a TrueType font needed to download it: the table directory, the outline of
 * each glyph and the mapping from characters to glyphs. `SfntFont::Parse` comes first and checks
 * that each table lies inside the data, which the later lookups rely on. The glyph count read from
 * maxp then bounds both `GlyphTable` and the character map. Fonts and glyph tables hold views into
 * the caller's bytes, so those must outlive them. Damaged structures come back as errors, while a
 * blank glyph or an unmapped character is a normal result.
 */
#include "printdata/glyphload/sfnt.h"

#include <algorithm>
#include <queue>
#include <string>

#include "printdata/glyphload/byte_reader.h"

namespace mfd::glyphload {
namespace {

Error Malformed(std::string what, std::size_t offset) {
  return MakeError(ErrorKind::kMalformed, std::move(what), offset);
}

bool TagMatches(std::uint32_t record_tag, std::uint32_t tag, TagMatch match) {
  if (record_tag == tag) return true;
  // Only the fully uppercase form is accepted besides the exact one: for 'cmap' that is 'CMAP',
  // not 'Cmap'.
  return match == TagMatch::kLowerOrUpper && record_tag == UpperTag(tag);
}

// Component record flags.
constexpr std::uint16_t kArgsAreWords = 0x0001;
constexpr std::uint16_t kHaveScale = 0x0008;
constexpr std::uint16_t kMoreComponents = 0x0020;
constexpr std::uint16_t kHaveXyScale = 0x0040;
constexpr std::uint16_t kHaveTwoByTwo = 0x0080;

constexpr std::uint16_t kPlatformMicrosoft = 3;
constexpr std::uint16_t kEncodingUnicodeBmp = 1;

// One format 4 subtable. The arrays are checked to fit at parse time; the
// glyph index array is read per code and an index outside the table makes
// that code missing.
class Format4 {
 public:
  static Result<Format4> Parse(ByteReader sub, std::size_t table_offset) {
    Format4 f;
    std::uint16_t seg_count_x2 = 0;
    // Byte 6 holds twice the segment count, after the format, length and language fields.
    if (!sub.Seek(6) || !sub.ReadU16Be(&seg_count_x2)) {
      return Malformed("cmap format 4 header truncated", table_offset);
    }
    f.seg_count_ = seg_count_x2 / 2;
    // endCode, reservedPad, startCode, idDelta, idRangeOffset.
    const std::size_t arrays = 14 + std::size_t{f.seg_count_} * 8 + 2;
    // Two segments need 14 + 2 * 8 + 2 = 32 bytes. Since this holds, `Field` and the range offset
    // load in `Lookup` need no bounds check for i below the segment count.
    if (arrays > sub.size()) {
      return Malformed("cmap format 4 segments run past the cmap table", table_offset);
    }
    f.sub_ = sub;
    return f;
  }

  std::uint16_t seg_count() const { return seg_count_; }
  // With two segments, endCode starts at byte 14, startCode at 20, idDelta at 24, idRangeOffset at
  // 28 and the glyph index array at 32.
  std::uint16_t End(std::size_t i) const { return Field(14, i); }
  std::uint16_t Start(std::size_t i) const { return Field(16 + 2 * seg_count_, i); }

  // Glyph for character `c` in segment `i`; kMissingGlyph when the glyph
  // index array entry lies outside the table.
  std::uint32_t Lookup(std::size_t i, std::uint32_t c) const {
    const std::uint16_t delta = Field(16 + 4 * seg_count_, i);
    const std::size_t range_pos = 16 + 6 * std::size_t{seg_count_} + 2 * i;
    const std::uint16_t range_offset = LoadU16Be(&sub_.data()[range_pos]);
    // The delta is added modulo 65536, which lets it act as a negative number: 0x41 + 0xFFE2 gives
    // glyph 0x23.
    if (range_offset == 0) return (c + delta) & 0xFFFF;
    // `MapSymbol` chooses segments by their low bytes, so the start can have another high byte
    // than c; the mask keeps the distance within 16 bits.
    const std::uint32_t rel = (c - Start(i)) & 0xFFFF;
    // The range offset counts from its own position in the table. With two segments, segment 0 has
    // it at byte 28; an offset of 4 and the second character of the segment give 28 + 4 + 2 = 34,
    // the second array entry.
    const std::size_t pos = range_pos + range_offset + 2 * std::size_t{rel};
    if (pos + 2 > sub_.size()) return kMissingGlyph;
    const std::uint16_t glyph = LoadU16Be(&sub_.data()[pos]);
    // A 0 in the array stays glyph 0 and does not get the delta.
    return glyph == 0 ? 0 : (glyph + delta) & 0xFFFF;
  }

 private:
  std::uint16_t Field(std::size_t array_start, std::size_t i) const {
    return LoadU16Be(&sub_.data()[array_start + 2 * i]);
  }

  ByteReader sub_;
  std::uint16_t seg_count_ = 0;
};

// Unicode BMP: each code takes the first segment (in table order) that
// holds it. A sweep over the codes keeps the open segments in a heap by
// index, so damaged fonts with overlapping or unsorted segments cost no more
// than well-formed ones.
void MapUnicode(const Format4& f, std::vector<std::uint32_t>& map) {
  std::vector<std::uint16_t> by_start(f.seg_count());
  // The count is half of a 16-bit value, at most 32767, so a 16-bit index can reach it and end the
  // loop.
  for (std::uint16_t i = 0; i < f.seg_count(); ++i) by_start[i] = i;
  std::stable_sort(by_start.begin(), by_start.end(),
                   [&](std::uint16_t a, std::uint16_t b) { return f.Start(a) < f.Start(b); });
  // `std::greater` puts the lowest segment index on top, which is the first in table order.
  std::priority_queue<std::uint16_t, std::vector<std::uint16_t>, std::greater<>> open;
  std::size_t next = 0;
  for (std::uint32_t code = 0; code < kCharacterMapSize; ++code) {
    // Each segment enters once, when the sweep reaches its start. If segment 0 covers 0x40 to 0x50
    // and segment 1 covers 0x20 to 0x60, code 0x30 uses segment 1, 0x45 uses segment 0 and 0x55
    // uses segment 1 again.
    while (next < by_start.size() && f.Start(by_start[next]) <= code) {
      open.push(by_start[next++]);
    }
    while (!open.empty() && f.End(open.top()) < code) open.pop();
    // Ended segments are dropped only when they reach the top; deeper ones do no harm, as only the
    // top is used. A code in no segment loses the default that `BuildCharacterMap` put there.
    map[code] = open.empty() ? kMissingGlyph : f.Lookup(open.top(), code);
  }
}

// Symbol fonts: codes 0 to 254 only, each looked up as 0xF000 + code in the
// first segment whose low bytes enclose it.
void MapSymbol(const Format4& f, std::vector<std::uint32_t>& map) {
  for (std::uint32_t code = 0; code < 255; ++code) {
    map[code] = kMissingGlyph;
    for (std::size_t i = 0; i < f.seg_count(); ++i) {
      // For a segment 0xF020 to 0xF0FF, code 0x41 lies between 0x20 and 0xFF and is looked up as
      // 0xF041. Entries from 255 up are not touched and keep their defaults.
      if ((f.Start(i) & 0xFF) <= code && code <= (f.End(i) & 0xFFu)) {
        map[code] = f.Lookup(i, 0xF000 + code);
        break;
      }
    }
  }
}

}  // namespace

std::uint32_t UpperTag(std::uint32_t tag) {
  std::uint32_t out = 0;
  for (int shift = 24; shift >= 0; shift -= 8) {
    std::uint32_t c = (tag >> shift) & 0xFF;
    // Only a to z change, so the digits, spaces and signs of a tag stay as they are.
    if (c >= 'a' && c <= 'z') c -= 'a' - 'A';
    out |= c << shift;
  }
  return out;
}

Result<SfntFont> SfntFont::Parse(std::span<const std::uint8_t> data,
                                 std::uint32_t collection_index) {
  SfntFont font;
  font.data_ = data;
  ByteReader reader(data);
  std::uint32_t version = 0;
  if (!reader.ReadU32Be(&version)) {
    return MakeError(ErrorKind::kTruncated, "font data too short", 0);
  }
  // A collection starts with its own header; for a plain font `collection_index` is ignored.
  if (version == MakeTag('t', 't', 'c', 'f')) {
    std::uint32_t count = 0;
    std::uint32_t offset = 0;
    if (!reader.Seek(8) || !reader.ReadU32Be(&count)) {
      return MakeError(ErrorKind::kTruncated, "collection header truncated", 8);
    }
    // The count is at byte 8 and the directory offsets follow from byte 12, so index 2 skips 8
    // bytes and reads at 20. The index is checked first, as the skip alone could land on later
    // data.
    if (collection_index >= count || !reader.Skip(std::size_t{collection_index} * 4) ||
        !reader.ReadU32Be(&offset)) {
      return Malformed("font not in collection", reader.num_read());
    }
    font.directory_offset_ = offset;
    // The directory offset counts from the start of the whole data, and the version read here
    // replaces the collection tag.
    if (!reader.Seek(offset) || !reader.ReadU32Be(&version)) {
      return Malformed("collection font directory outside the data", offset);
    }
  }
  font.sfnt_version_ = version;
  std::uint16_t num_tables = 0;
  // The 6 bytes are the directory's three search fields, which the linear `Find` does not need.
  if (!reader.ReadU16Be(&num_tables) || !reader.Skip(6)) {
    return MakeError(ErrorKind::kTruncated, "table directory truncated", reader.num_read());
  }
  font.tables_.reserve(num_tables);
  for (std::uint16_t i = 0; i < num_tables; ++i) {
    const std::size_t at = reader.num_read();
    TableRecord r;
    if (!reader.ReadU32Be(&r.tag) || !reader.ReadU32Be(&r.checksum) ||
        !reader.ReadU32Be(&r.offset) || !reader.ReadU32Be(&r.length)) {
      return MakeError(ErrorKind::kTruncated, "table record truncated", at);
    }
    // Used only as a range check; the reader it returns is dropped. Table offsets count from the
    // start of the data even within a collection. One bad record rejects the whole font, even if
    // that table is never used.
    if (!reader.Sub(r.offset, r.length)) {
      return Malformed("table outside the font data", at);
    }
    font.tables_.push_back(r);
  }
  return font;
}

// The first match in directory order wins, also when both the lowercase and the uppercase tag are
// present.
std::optional<TableRecord> SfntFont::Find(std::uint32_t tag, TagMatch match) const {
  for (const TableRecord& r : tables_) {
    if (TagMatches(r.tag, tag, match)) return r;
  }
  return std::nullopt;
}

std::optional<std::span<const std::uint8_t>> SfntFont::Table(std::uint32_t tag,
                                                             TagMatch match) const {
  std::optional<TableRecord> r = Find(tag, match);
  if (!r) return std::nullopt;
  return data_.subspan(r->offset, r->length);  // checked by Parse
}

Result<std::uint16_t> ReadGlyphCount(const SfntFont& font, TagMatch match) {
  auto maxp = font.Table(MakeTag('m', 'a', 'x', 'p'), match);
  if (!maxp) return MakeError(ErrorKind::kNotFound, "no maxp table");
  ByteReader reader(*maxp);
  std::uint16_t count = 0;
  // The glyph count follows the 4-byte version.
  if (!reader.Seek(4) || !reader.ReadU16Be(&count)) {
    return Malformed("maxp table too short", 0);
  }
  return count;
}

Result<GlyphTable> GlyphTable::Create(const SfntFont& font, TagMatch match,
                                      std::uint16_t glyph_count) {
  GlyphTable table;
  table.glyph_count_ = glyph_count;
  auto head = font.Table(MakeTag('h', 'e', 'a', 'd'), match);
  auto loca = font.Table(MakeTag('l', 'o', 'c', 'a'), match);
  auto glyf = font.Table(MakeTag('g', 'l', 'y', 'f'), match);
  // Without one of these tables the result is still a success, and `Glyph` then returns an empty
  // outline for each glyph number below the count.
  if (!head || !loca || !glyf) return table;
  ByteReader reader(*head);
  std::int16_t format = 0;
  if (!reader.Seek(50) || !reader.ReadS16Be(&format)) {
    return Malformed("head table too short", 0);
  }
  if (format != 0 && format != 1) return Malformed("unknown indexToLocFormat", 50);
  table.present_ = true;
  table.long_offsets_ = format == 1;
  table.loca_ = *loca;
  table.glyf_ = *glyf;
  return table;
}

Result<std::span<const std::uint8_t>> GlyphTable::Glyph(std::uint32_t glyph) const {
  if (glyph >= glyph_count_) return Malformed("glyph number beyond the glyph count", glyph);
  if (!present_) return std::span<const std::uint8_t>();
  ByteReader reader(loca_);
  std::uint32_t start = 0;
  std::uint32_t next = 0;
  if (long_offsets_) {
    // A glyph runs from its own loca entry to the next one, so the table needs one entry more than
    // there are glyphs. Glyph 3 reads bytes 12 and 16 here, or 6 and 8 in the short format.
    if (!reader.Seek(std::size_t{glyph} * 4) || !reader.ReadU32Be(&start) ||
        !reader.ReadU32Be(&next)) {
      return Malformed("loca entry outside the loca table", std::size_t{glyph} * 4);
    }
  } else {
    std::uint16_t s = 0;
    std::uint16_t n = 0;
    if (!reader.Seek(std::size_t{glyph} * 2) || !reader.ReadU16Be(&s) ||
        !reader.ReadU16Be(&n)) {
      return Malformed("loca entry outside the loca table", std::size_t{glyph} * 2);
    }
    // Short entries store half the offset.
    start = std::uint32_t{s} * 2;
    next = std::uint32_t{n} * 2;
  }
  // Equal or reversed entries mean a glyph without an outline, not an error. Testing this first
  // also keeps `next - start` from wrapping below.
  if (next == 0 || next <= start) return std::span<const std::uint8_t>();
  if (next > glyf_.size()) return Malformed("glyph data outside the glyf table", start);
  // The character header holds the length + 4 in 16 bits.
  if (next - start > 0xFFFF - 4) return Malformed("glyph too long for a character", start);
  return glyf_.subspan(start, next - start);
}

bool IsCompositeGlyph(std::span<const std::uint8_t> glyph) {
  // A negative contour count marks a composite. The size test lets blank glyphs through as simple
  // ones.
  return glyph.size() >= 2 && static_cast<std::int16_t>(LoadU16Be(glyph.data())) < 0;
}

Result<std::vector<std::uint16_t>> CompositeComponents(std::span<const std::uint8_t> glyph) {
  ByteReader reader(glyph);
  // The 10 bytes are the contour count and the bounding box.
  if (!reader.Skip(10)) return Malformed("composite glyph header truncated", 0);
  std::vector<std::uint16_t> components;
  std::uint16_t flags = 0;
  // Each record takes at least 6 bytes, so the loop ends even if the flags keep asking for more.
  // Components are listed in file order with duplicates kept, and those that are composites
  // themselves are not followed.
  do {
    const std::size_t at = reader.num_read();
    std::uint16_t index = 0;
    if (!reader.ReadU16Be(&flags) || !reader.ReadU16Be(&index)) {
      return Malformed("component record truncated", at);
    }
    std::size_t rest = (flags & kArgsAreWords) ? 4 : 2;
    // The scale flags are tested in this order and only the first one set counts. Flags 0x0041
    // give 4 bytes of arguments and 4 of scales, so 8 are skipped.
    if (flags & kHaveScale) {
      rest += 2;
    } else if (flags & kHaveXyScale) {
      rest += 4;
    } else if (flags & kHaveTwoByTwo) {
      rest += 8;
    }
    if (!reader.Skip(rest)) return Malformed("component record truncated", at);
    components.push_back(index);
  } while (flags & kMoreComponents);
  return components;
}

Result<std::vector<std::uint32_t>> BuildCharacterMap(const SfntFont& font, TagMatch match,
                                                     std::uint16_t glyph_count) {
  std::optional<TableRecord> record = font.Find(MakeTag('c', 'm', 'a', 'p'), match);
  if (!record) return MakeError(ErrorKind::kNotFound, "no cmap table");
  ByteReader cmap(font.data().subspan(record->offset, record->length));

  std::vector<std::uint32_t> map(kCharacterMapSize);
  for (std::uint32_t code = 0; code < kCharacterMapSize; ++code) {
    // This default, glyph equal to code, remains for the whole map when the loop below finds no
    // Microsoft format 4 subtable.
    map[code] = code < glyph_count ? code : kMissingGlyph;
  }

  std::uint16_t num_tables = 0;
  if (!cmap.Seek(2) || !cmap.ReadU16Be(&num_tables)) {
    return Malformed("cmap header truncated", record->offset);
  }
  for (std::uint16_t i = 0; i < num_tables; ++i) {
    const std::size_t at = cmap.num_read();
    std::uint16_t platform = 0;
    std::uint16_t encoding = 0;
    std::uint32_t offset = 0;
    if (!cmap.ReadU16Be(&platform) || !cmap.ReadU16Be(&encoding) || !cmap.ReadU32Be(&offset)) {
      return Malformed("cmap encoding record truncated", record->offset + at);
    }
    // The first Microsoft subtable in format 4 decides the map; other platforms and formats are
    // passed over. A Microsoft record pointing outside the table fails the call even if a usable
    // one follows.
    if (platform != kPlatformMicrosoft) continue;
    // The subtable's own length field is not trusted: large format 4
    // subtables overflow its 16 bits. The cmap table's end is the limit.
    std::optional<ByteReader> sub =
        offset < cmap.size() ? cmap.Sub(offset, cmap.size() - offset) : std::nullopt;
    std::uint16_t format = 0;
    if (!sub || !sub->ReadU16Be(&format)) {
      return Malformed("cmap subtable outside the cmap table", record->offset + at);
    }
    if (format != 4) continue;
    Result<Format4> f = Format4::Parse(*sub, record->offset + offset);
    if (!f.ok()) return f.error();
    if (encoding == kEncodingUnicodeBmp) {
      MapUnicode(*f, map);
    } else {
      // Any Microsoft encoding other than 1 is handled as a symbol font.
      MapSymbol(*f, map);
    }
    break;
  }
  // Segments can yield glyph numbers the font does not have: with 200 glyphs, a mapping to 250
  // becomes missing.
  for (std::uint32_t& glyph : map) {
    if (glyph >= glyph_count) glyph = kMissingGlyph;
  }
  return map;
}

}  // namespace mfd::glyphload
