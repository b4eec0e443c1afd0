/*
 * Turns a TrueType font into the PCL XL operators that download it: one header with the tables the
 * printer needs, then characters as texts ask for them. Create parses the font once; WriteHeader,
 * WriteSelection and AddChars read the resulting state and append to the stream they are given.
 * AddChars hands new codes to SendGlyph, which follows composites through SendComponents. It works
 * on a copy of the sent flags, so after a failure they stand as before, and after a success the
 * caller commits the returned codes with MarkSent.
 */
#include "printdata/glyphload/soft_font.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "platform/win32/text.h"

namespace mfd::glyphload {
namespace {

constexpr std::size_t kMaxNameBytes = 255;
constexpr std::size_t kBlock = 32768;

Error MalformedFont(std::string what, std::size_t offset = 0) {
  return MakeError(ErrorKind::kMalformed, std::move(what), offset);
}

void PutU16(std::vector<std::uint8_t>& out, std::uint32_t v) {
  out.push_back(std::uint8_t(v >> 8));
  out.push_back(std::uint8_t(v));
}

void PutU32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  PutU16(out, v >> 16);
  PutU16(out, v & 0xFFFF);
}

// Appends the ANSI form of `utf8` to `out` one character at a time while the
// whole stays within `limit` bytes.
void AppendAnsiCut(std::string_view utf8, std::size_t limit, std::string& out) {
  std::size_t i = 0;
  while (i < utf8.size()) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    std::size_t len = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    len = std::min(len, utf8.size() - i);
    const std::string ansi = win32::ToAnsi(utf8.substr(i, len));
    // What out held on entry counts towards the limit. Stopping at the first character that does
    // not fit, instead of trying shorter ones after it, keeps the result a true prefix of the
    // text.
    if (out.size() + ansi.size() > limit) break;
    out += ansi;
    i += len;
  }
}

// Takes a tag in all lower or all upper case, whatever TagMatch the font was opened with. glyf and
// loca are not listed, since glyph data goes out through ReadChar.
bool IsHeaderTable(std::uint32_t tag) {
  static constexpr std::array<std::uint32_t, 7> kTags = {
      MakeTag('c', 'v', 't', ' '), MakeTag('f', 'p', 'g', 'm'), MakeTag('h', 'e', 'a', 'd'),
      MakeTag('h', 'h', 'e', 'a'), MakeTag('h', 'm', 't', 'x'), MakeTag('m', 'a', 'x', 'p'),
      MakeTag('p', 'r', 'e', 'p')};
  return std::any_of(kTags.begin(), kTags.end(),
                     [&](std::uint32_t t) { return tag == t || tag == UpperTag(t); });
}

// Embedded blocks of a table: 2 x (size / 65536) blocks of 32768 bytes, then
// the rest (size mod 65536, sent only when not empty).
void WriteTableBlocks(std::span<const std::uint8_t> bytes, pclxl::Stream& out) {
  // The rest can be larger than kBlock: 100000 bytes give full = 2, so two blocks of 32768 and a
  // last one of 34464.
  const std::size_t full = 2 * (bytes.size() / 65536);
  for (std::size_t i = 0; i < full; ++i) {
    out.ReadFontHeader(bytes.subspan(i * kBlock, kBlock));
  }
  if (bytes.size() > full * kBlock) out.ReadFontHeader(bytes.subspan(full * kBlock));
}

std::vector<std::uint8_t> CharacterData(std::uint32_t glyph, std::span<const std::uint8_t> bytes) {
  std::vector<std::uint8_t> data;
  data.reserve(bytes.size() + 6);
  data.push_back(1);  // format 1
  data.push_back(0);  // class 0
  // The length counts itself and the glyph number, but not format and class: 10 glyph bytes give
  // 14.
  PutU16(data, static_cast<std::uint32_t>(bytes.size() + 4));
  PutU16(data, glyph);
  data.insert(data.end(), bytes.begin(), bytes.end());
  return data;
}

}  // namespace

std::string MakePclFontName(std::int32_t font_id, std::string_view face_utf8) {
  char id[16];
  std::snprintf(id, sizeof id, "%x", static_cast<unsigned>(font_id));
  std::string name = "OT:";
  name += id;
  name += ':';
  const std::string_view tail = ":n";
  // name already holds the prefix, which therefore counts towards the 253 bytes; the two kept back
  // make sure the tail fits after any face.
  AppendAnsiCut(face_utf8, kMaxNameBytes - tail.size(), name);
  name += tail;
  return name;
}

std::string CutAnsiFace(std::string_view face_utf8) {
  std::string face;
  AppendAnsiCut(face_utf8, kMaxNameBytes, face);
  return face;
}

// Sizes are settled in a first pass and checked before BeginFontHeader, because the GT size and
// the directory offsets precede the table bytes.
Result<void> WriteSoftFontHeader(const SfntFont& font, std::string_view pcl_name,
                                 std::uint16_t glyph_count, pclxl::Stream& out) {
  std::vector<TableRecord> records = font.tables();
  // Sorted by offset, the next record shows how much room a table has, even if that record is not
  // itself sent.
  std::stable_sort(records.begin(), records.end(),
                   [](const TableRecord& a, const TableRecord& b) { return a.offset < b.offset; });
  const std::uint64_t font_size = font.data().size();

  struct Included {
    TableRecord record;
    std::uint64_t sent = 0;
  };
  std::vector<Included> included;
  for (std::size_t k = 0; k < records.size(); ++k) {
    const TableRecord& r = records[k];
    if (!IsHeaderTable(r.tag)) continue;
    std::uint64_t sent = 0;
    if (k + 1 < records.size()) {
      // Padded to four bytes unless the next table starts sooner: a length of 54 gives 56, or 54
      // when the next one follows directly.
      const std::uint64_t rounded = (std::uint64_t{r.length} + 3) / 4 * 4;
      sent = std::min<std::uint64_t>(records[k + 1].offset - r.offset, rounded);
    } else {
      // The last table takes in whatever the data holds after it: offset 100 and length 10 in 112
      // bytes give 12.
      const std::uint64_t end = std::uint64_t{r.offset} + r.length;
      sent = end < font_size ? font_size - r.offset : r.length;
    }
    included.push_back({r, sent});
  }

  // 12 bytes of directory header, 16 for the gdir entry and 16 for each table: 7 tables give 140.
  const std::uint64_t directory_size = 16 * std::uint64_t{included.size()} + 28;
  if (directory_size > 0xFFFF) return MalformedFont("too many tables for the soft-font directory");
  std::uint64_t segment_size = directory_size;
  for (const Included& t : included) segment_size += t.sent;
  if (segment_size > 0xFFFFFFFFu) return MalformedFont("font tables too large for a soft font");

  out.BeginFontHeader(pcl_name, 0);

  std::vector<std::uint8_t> block = {0, 0, 0, 1, 1, 0};  // format, portrait, mapping 1, TrueType
  PutU16(block, glyph_count);
  out.ReadFontHeader(block);

  block = {'G', 'T'};
  PutU32(block, static_cast<std::uint32_t>(segment_size));
  out.ReadFontHeader(block);

  block.clear();
  PutU32(block, font.sfnt_version());
  PutU16(block, static_cast<std::uint32_t>(included.size() + 1));
  const auto search = font.directory_search_fields();
  block.insert(block.end(), search.begin(), search.end());
  PutU32(block, MakeTag('g', 'd', 'i', 'r'));
  PutU32(block, 0);
  PutU32(block, 0);
  PutU32(block, 0);
  // Offsets count from the start of the directory and advance by the sent size, not the length, so
  // they match the padded tables written below in the same order.
  std::uint64_t segment_offset = directory_size;
  for (const Included& t : included) {
    PutU32(block, t.record.tag);
    PutU32(block, t.record.checksum);
    PutU32(block, static_cast<std::uint32_t>(segment_offset));
    PutU32(block, t.record.length);
    segment_offset += t.sent;
  }
  out.ReadFontHeader(block);

  for (const Included& t : included) {
    // The table's bytes, then zeros up to the sent size.
    std::vector<std::uint8_t> bytes(t.sent, 0);
    const std::size_t copy = std::min<std::uint64_t>(t.sent, t.record.length);
    std::copy_n(font.data().begin() + t.record.offset, copy, bytes.begin());
    WriteTableBlocks(bytes, out);
  }

  out.ReadFontHeader(std::vector<std::uint8_t>{0xFF, 0xFF, 0, 0, 0, 0});
  out.EndFontHeader();
  return {};
}

Result<std::unique_ptr<DownloadedFont>> DownloadedFont::Create(
    std::int32_t font_id, std::int32_t resolution, std::string_view face_utf8,
    std::vector<std::uint8_t> data, std::uint32_t collection_index, TagMatch match) {
  std::unique_ptr<DownloadedFont> font(new DownloadedFont());
  font->font_id_ = font_id;
  font->resolution_ = resolution;
  font->face_ = CutAnsiFace(face_utf8);
  font->pcl_name_ = MakePclFontName(font_id, face_utf8);
  // Moved in before parsing, because sfnt_ and the glyph table keep views of these bytes and need
  // them in their final place.
  font->data_ = std::move(data);

  auto sfnt = SfntFont::Parse(font->data_, collection_index);
  if (!sfnt.ok()) return sfnt.error();
  font->sfnt_ = std::move(sfnt.value());
  auto count = ReadGlyphCount(font->sfnt_, match);
  if (!count.ok()) return count.error();
  font->glyph_count_ = *count;
  auto glyphs = GlyphTable::Create(font->sfnt_, match, font->glyph_count_);
  if (!glyphs.ok()) return glyphs.error();
  font->glyphs_ = *glyphs;
  auto map = BuildCharacterMap(font->sfnt_, match, font->glyph_count_);
  if (!map.ok()) return map.error();
  font->char_map_ = std::move(map.value());
  // One bit for each of the 65536 codes, so IsSent and MarkSent need no range check.
  font->sent_.assign(65536 / 8, 0);
  return font;
}

std::uint32_t DownloadedFont::GlyphFor(std::uint32_t code) const {
  return code < char_map_.size() ? char_map_[code] : kMissingGlyph;
}

Result<void> DownloadedFont::WriteHeader(pclxl::Stream& out) const {
  return WriteSoftFontHeader(sfnt_, pcl_name_, glyph_count_, out);
}

void DownloadedFont::WriteSelection(const TextStyle& style, pclxl::Stream& out) const {
  // Whole points first, then dots, both cut: 100 at 600 dpi gives 10 * 600 / 72 = 83, and 105
  // gives the same.
  const std::int64_t size = std::int64_t{style.font_height / 10} * resolution_ / 72;
  out.SetFont(pcl_name_, static_cast<float>(size), 1);
  // Zeros are written too, so that bold or italic from an earlier selection does not carry over.
  out.SetCharBoldValue(style.bold ? 0.01f : 0.0f);
  out.SetCharShear(style.italic ? 0.1583f : 0.0f, 0.0f);
  out.SetCharAngle(0);
}

Result<std::vector<std::uint32_t>> DownloadedFont::AddChars(
    std::u16string_view text, const TextStyle& style, pclxl::Stream& out,
    std::vector<std::uint16_t>* sent) const {
  WriteSelection(style, out);
  std::vector<std::uint32_t> glyph_list(text.size());
  // Codes sent earlier in this text count as sent although the flags are
  // only committed by the caller.
  std::vector<std::uint8_t> sent_now = sent_;
  auto is_sent = [&](std::uint16_t c) { return (sent_now[c / 8] >> (c % 8)) & 1; };
  bool began = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const std::uint16_t ch = text[i];
    const std::uint32_t glyph = GlyphFor(ch);
    glyph_list[i] = glyph;
    if (glyph >= glyph_count_ || is_sent(ch)) continue;
    bool ok = true;
    if (ch != u' ') {
      // Opened at the first real download, so a text with nothing new, or with new spaces alone,
      // writes no empty BeginChar and EndChar pair.
      if (!began) {
        out.BeginChar(pcl_name_);
        began = true;
      }
      auto sent_glyph = SendGlyph(ch, glyph, out);
      if (!sent_glyph.ok()) return sent_glyph.error();
      ok = *sent_glyph;
    }
    if (ok) {
      sent_now[ch / 8] |= std::uint8_t(1u << (ch % 8));
      sent->push_back(ch);
    } else {
      // The code stays unmarked, so its next occurrence tries the download again.
      glyph_list[i] = kMissingGlyph;
    }
  }
  if (began) out.EndChar();
  return glyph_list;
}

Result<bool> DownloadedFont::SendGlyph(std::uint16_t code, std::uint32_t glyph,
                                       pclxl::Stream& out) const {
  auto bytes = glyphs_.Glyph(glyph);
  if (!bytes.ok()) return bytes.error();
  out.ReadChar(code, CharacterData(glyph, *bytes));
  if (bytes->empty()) return false;
  if (IsCompositeGlyph(*bytes)) {
    // One budget for the whole tree: the depth limit alone would still let wide composites
    // multiply at each level.
    int budget = kMaxComponentsPerChar;
    auto components = SendComponents(*bytes, 1, &budget, out);
    if (!components.ok()) return components.error();
  }
  return true;
}

Result<void> DownloadedFont::SendComponents(std::span<const std::uint8_t> glyph, int depth,
                                            int* budget, pclxl::Stream& out) const {
  if (depth > kMaxComponentDepth) return MalformedFont("composite glyphs nested too deeply");
  auto components = CompositeComponents(glyph);
  if (!components.ok()) return components.error();
  for (std::uint16_t component : *components) {
    auto bytes = glyphs_.Glyph(component);
    if (!bytes.ok()) return bytes.error();
    // A component without data draws nothing; the rest still belong to the
    // glyph.
    if (bytes->empty()) continue;
    if (--*budget < 0) return MalformedFont("composite glyph has too many components");
    // Components share one code and are told apart by glyph number; they are not remembered, so a
    // repeated one is sent again.
    out.ReadChar(kComponentCharCode, CharacterData(component, *bytes));
    if (IsCompositeGlyph(*bytes)) {
      auto nested = SendComponents(*bytes, depth + 1, budget, out);
      if (!nested.ok()) return nested;
    }
  }
  return {};
}

}  // namespace mfd::glyphload
