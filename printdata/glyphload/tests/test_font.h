// A small TrueType font built in memory, for cases the installed fonts do
// not show (nested and circular composites, exact table sizes) and for
// damaging one field at a time.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace mfd::glyphload::test {

using Bytes = std::vector<std::uint8_t>;

// One contour of one point.
Bytes SimpleGlyph(std::uint8_t marker = 0);
// Component records referring to `components`, MORE_COMPONENTS on all but
// the last; `flags` are or-ed into each record (argument and scale forms).
Bytes CompositeGlyph(const std::vector<std::uint16_t>& components, std::uint16_t flags = 0);

struct TestFontSpec {
  std::vector<Bytes> glyphs;                        // glyph 0 first; empty = no data
  std::vector<std::pair<char16_t, std::uint16_t>> cmap;  // code -> glyph
  bool long_loca = false;
  std::map<std::string, Bytes> extra_tables;        // e.g. "cvt ", "fpgm", "prep"
  bool include_cmap = true;
};

struct TableSpan {
  std::uint32_t offset = 0;
  std::uint32_t length = 0;
};

struct TestFont {
  Bytes bytes;
  std::map<std::string, TableSpan> tables;
  std::map<std::string, std::uint32_t> record_offsets;  // directory record of each table
};

TestFont BuildFont(const TestFontSpec& spec);

// A font with: 0 notdef, 1 empty (space), 2 and 3 simple, 4 composite of
// 2 and 3, 5 composite of 4 and 2 (nested), 6 composite of itself, 7 a
// composite of 1 (no data) and 2. Mapped: ' '->1 'A'->2 'B'->3 'C'->4
// 'D'->5 'E'->6 'F'->7, U+3042->2.
TestFontSpec StandardSpec();

void WriteFile(const std::string& path, const Bytes& bytes);
Bytes ReadFile(const std::string& path);

}  // namespace mfd::glyphload::test
