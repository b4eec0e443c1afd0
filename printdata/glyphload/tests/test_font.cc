/*
 * Serializes a font description into the bytes of a TrueType file. The glyph builders yield raw
 * glyf entries, which a spec lists by glyph number. BuildFont joins them, derives the tables that
 * must agree with them and puts the directory in front. It also reports where tables and directory
 * records landed, so that a caller can alter single fields.
 */
#include "printdata/glyphload/tests/test_font.h"

#include <algorithm>
#include <fstream>
#include <iterator>

namespace mfd::glyphload::test {
namespace {

void Put16(Bytes& b, std::uint32_t v) {
  b.push_back(std::uint8_t(v >> 8));
  b.push_back(std::uint8_t(v));
}

void Put32(Bytes& b, std::uint32_t v) {
  Put16(b, v >> 16);
  Put16(b, v & 0xFFFF);
}

std::uint32_t TagOf(const std::string& s) {
  return (std::uint32_t(std::uint8_t(s[0])) << 24) | (std::uint32_t(std::uint8_t(s[1])) << 16) |
         (std::uint32_t(std::uint8_t(s[2])) << 8) | std::uint32_t(std::uint8_t(s[3]));
}

// Each character gets a format 4 segment of its own, so its glyph comes from the delta alone.
// Sorting is needed because readers search segments by ascending end code.
Bytes Cmap(std::vector<std::pair<char16_t, std::uint16_t>> map) {
  std::sort(map.begin(), map.end());
  const std::uint32_t seg_count = static_cast<std::uint32_t>(map.size() + 1);
  Bytes sub;
  Put16(sub, 4);
  Put16(sub, 16 + 8 * seg_count);
  Put16(sub, 0);
  Put16(sub, seg_count * 2);
  Put16(sub, 0);
  Put16(sub, 0);
  Put16(sub, 0);
  for (auto& [code, glyph] : map) Put16(sub, code);
  Put16(sub, 0xFFFF);
  Put16(sub, 0);
  for (auto& [code, glyph] : map) Put16(sub, code);
  Put16(sub, 0xFFFF);
  // Deltas work modulo 65536: 'A' (65) to glyph 2 stores 2 - 65 as 0xFFC1. In the closing 0xFFFF
  // segment a delta of 1 wraps to glyph 0.
  for (auto& [code, glyph] : map) Put16(sub, (glyph - code) & 0xFFFF);
  Put16(sub, 1);
  for (std::uint32_t i = 0; i < seg_count; ++i) Put16(sub, 0);
  Bytes cmap;
  Put16(cmap, 0);
  Put16(cmap, 1);
  Put16(cmap, 3);
  Put16(cmap, 1);
  Put32(cmap, 12);
  cmap.insert(cmap.end(), sub.begin(), sub.end());
  return cmap;
}

}  // namespace

Bytes SimpleGlyph(std::uint8_t marker) {
  Bytes g;
  Put16(g, 1);  // one contour
  for (int i = 0; i < 4; ++i) Put16(g, marker);
  Put16(g, 0);  // endPtsOfContours[0]
  Put16(g, 0);  // no instructions
  g.push_back(0x37);  // on curve, x and y short positive
  g.push_back(marker);
  g.push_back(marker);
  return g;
}

Bytes CompositeGlyph(const std::vector<std::uint16_t>& components, std::uint16_t flags) {
  Bytes g;
  Put16(g, 0xFFFF);  // numberOfContours -1
  for (int i = 0; i < 4; ++i) Put16(g, 0);
  for (std::size_t i = 0; i < components.size(); ++i) {
    // `flags` must leave 0x0020 clear, or the last record would announce another one.
    const std::uint16_t more = i + 1 < components.size() ? 0x0020 : 0;
    const std::uint16_t f = flags | more;
    Put16(g, f);
    Put16(g, components[i]);
    const int args = (f & 0x0001) ? 4 : 2;
    for (int k = 0; k < args; ++k) g.push_back(0);
    const int scale = (f & 0x0008) ? 2 : (f & 0x0040) ? 4 : (f & 0x0080) ? 8 : 0;
    for (int k = 0; k < scale; ++k) g.push_back(0);
  }
  return g;
}

TestFont BuildFont(const TestFontSpec& spec) {
  const std::uint32_t count = static_cast<std::uint32_t>(spec.glyphs.size());
  // Tables built below replace extras of the same tag; an extra "cmap" survives only when
  // include_cmap is false.
  std::map<std::string, Bytes> tables = spec.extra_tables;

  Bytes glyf;
  Bytes loca;
  for (const Bytes& g : spec.glyphs) {
    // Short entries hold half the offset, so glyphs must start on even bytes: a first glyph of 17
    // bytes is padded to 18 and the next entry is 9. An empty glyph leaves two equal entries.
    spec.long_loca ? Put32(loca, glyf.size()) : Put16(loca, glyf.size() / 2);
    glyf.insert(glyf.end(), g.begin(), g.end());
    if (glyf.size() % 2) glyf.push_back(0);
  }
  spec.long_loca ? Put32(loca, glyf.size()) : Put16(loca, glyf.size() / 2);
  tables["glyf"] = glyf;
  tables["loca"] = loca;

  Bytes head(54, 0);
  head[12] = 0x5F, head[13] = 0x0F, head[14] = 0x3C, head[15] = 0xF5;
  head[18] = 0x08;  // unitsPerEm 2048
  head[51] = spec.long_loca ? 1 : 0;
  tables["head"] = head;

  Bytes maxp;
  Put32(maxp, 0x00005000);
  Put16(maxp, count);
  tables["maxp"] = maxp;

  Bytes hhea(36, 0);
  hhea[1] = 1;
  hhea[34] = std::uint8_t(count >> 8), hhea[35] = std::uint8_t(count);
  tables["hhea"] = hhea;
  Bytes hmtx;
  for (std::uint32_t i = 0; i < count; ++i) Put32(hmtx, 1000u << 16);
  tables["hmtx"] = hmtx;
  if (spec.include_cmap) tables["cmap"] = Cmap(spec.cmap);

  TestFont font;
  const std::uint32_t n = static_cast<std::uint32_t>(tables.size());
  Put32(font.bytes, 0x00010000);
  Put16(font.bytes, n);
  Put16(font.bytes, 128);
  Put16(font.bytes, 3);
  Put16(font.bytes, n * 16 - 128);
  std::uint32_t offset = 12 + 16 * n;
  Bytes body;
  // The map iterates in ascending tag order, which the directory requires.
  for (auto& [tag, data] : tables) {
    font.record_offsets[tag] = static_cast<std::uint32_t>(font.bytes.size());
    font.tables[tag] = {offset, static_cast<std::uint32_t>(data.size())};
    Put32(font.bytes, TagOf(tag));
    Put32(font.bytes, 0x01020304);
    Put32(font.bytes, offset);
    Put32(font.bytes, static_cast<std::uint32_t>(data.size()));
    // Padding aligns the next table, while the recorded length stays unpadded. In the standard
    // font cmap takes 100 bytes from 172, so "cvt " starts at 272 and, after its 6 bytes and 2 of
    // padding, "fpgm" at 280.
    body.insert(body.end(), data.begin(), data.end());
    while (body.size() % 4) body.push_back(0);
    offset = 12 + 16 * n + static_cast<std::uint32_t>(body.size());
  }
  font.bytes.insert(font.bytes.end(), body.begin(), body.end());
  return font;
}

TestFontSpec StandardSpec() {
  TestFontSpec spec;
  // The composites vary the record size: 10 bytes in glyphs 4 and 5, 6 in glyph 6, 14 in glyph 7.
  spec.glyphs = {SimpleGlyph(1),
                 {},
                 SimpleGlyph(2),
                 SimpleGlyph(3),
                 CompositeGlyph({2, 3}, 0x0001 | 0x0008),
                 CompositeGlyph({4, 2}, 0x0040),
                 CompositeGlyph({6}),
                 CompositeGlyph({1, 2}, 0x0080)};
  spec.cmap = {{u' ', 1}, {u'A', 2}, {u'B', 3}, {u'C', 4},
               {u'D', 5}, {u'E', 6}, {u'F', 7}, {u'\u3042', 2}};
  spec.extra_tables["cvt "] = Bytes(6, 0xCC);
  spec.extra_tables["fpgm"] = Bytes(10, 0xF0);
  spec.extra_tables["prep"] = Bytes(3, 0xB0);
  return spec;
}

void WriteFile(const std::string& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A file that cannot be opened gives an empty result, just as an empty file does.
Bytes ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace mfd::glyphload::test
