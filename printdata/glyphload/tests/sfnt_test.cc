/*
 * Checks that fonts parse into a glyph count, glyph data and a character map, that damaged ones
 * are refused, and that the soft-font header written from a font reads back as expected. Most
 * tests build a font in memory with test::BuildFont, which also reports where its tables and
 * directory records lie, so a test can patch exact bytes and run the parser again. Prepare chains
 * the parsing steps for the damage test and the installed-font test. The header test goes the
 * other way, reading the written stream back with the PCL XL reader and comparing it with the
 * source font.
 */
#include "printdata/glyphload/sfnt.h"

#include <gtest/gtest.h>

#include <functional>

#include "platform/fonts/gdi_font.h"
#include "platform/pclxl/pclxl_stream.h"
#include "printdata/glyphload/soft_font.h"
#include "printdata/glyphload/tests/test_font.h"
#include "tests/pclxl_reader/pclxl_reader.h"

namespace mfd::glyphload {
namespace {

using test::Bytes;

// Overwrites four bytes in place, high byte first as sfnt fields are stored: 0x7FFFFFF0 becomes 7F
// FF FF F0. The index is not checked, so at + 3 must already lie inside b.
void Set32(Bytes& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = std::uint8_t(v >> (24 - 8 * i));
}
void Set16(Bytes& b, std::size_t at, std::uint16_t v) {
  b[at] = std::uint8_t(v >> 8);
  b[at + 1] = std::uint8_t(v);
}

// Parses everything a download needs; the first failure's kind, or nullopt.
std::optional<ErrorKind> Prepare(const Bytes& bytes) {
  // Order matters: the glyph table and the character map both take the glyph count, so it is read
  // first.
  auto font = SfntFont::Parse(bytes);
  if (!font.ok()) return font.error().kind;
  auto count = ReadGlyphCount(*font, TagMatch::kExact);
  if (!count.ok()) return count.error().kind;
  auto glyphs = GlyphTable::Create(*font, TagMatch::kExact, *count);
  if (!glyphs.ok()) return glyphs.error().kind;
  auto map = BuildCharacterMap(*font, TagMatch::kExact, *count);
  if (!map.ok()) return map.error().kind;
  // Glyphs are fetched one by one because a bad loca entry or a cut composite record may only show
  // when that glyph is visited.
  for (std::uint32_t g = 0; g < *count; ++g) {
    auto data = glyphs->Glyph(g);
    if (!data.ok()) return data.error().kind;
    if (IsCompositeGlyph(*data)) {
      auto components = CompositeComponents(*data);
      if (!components.ok()) return components.error().kind;
    }
  }
  return std::nullopt;
}

TEST(SfntTest, DamagedFontsAreRefusedNotRead) {
  const test::TestFont good = test::BuildFont(test::StandardSpec());
  ASSERT_EQ(Prepare(good.bytes), std::nullopt);
  const auto& t = good.tables;
  // Offsets of the 16-byte directory records: tag at 0, checksum at 4, table offset at 8, length
  // at 12. Hence the + 8 and + 12 in the cases below.
  const auto& rec = good.record_offsets;
  // Each case changes one thing in an otherwise good font. Lengths are picked to end just short of
  // a needed field: maxp cut to 4 bytes stops before the glyph count at byte 4, head cut to 40
  // stops before indexToLocFormat at byte 50, and a 6-byte loca holds three short entries where 8
  // glyphs need nine.
  struct Case {
    const char* why;
    std::function<void(Bytes&)> damage;
  } const kCases[] = {
      {"directory cut short", [](Bytes& b) { b.resize(20); }},
      {"file ends inside the last table", [&](Bytes& b) { b.resize(t.at("prep").offset + 1); }},
      {"table offset beyond the data", [&](Bytes& b) { Set32(b, rec.at("hmtx") + 8, 0x7FFFFFF0); }},
      {"table length wraps past the end",
       [&](Bytes& b) { Set32(b, rec.at("glyf") + 12, 0xFFFFFFFF); }},
      {"loca entry beyond glyf",
       [&](Bytes& b) { Set16(b, t.at("loca").offset + 2 * 3, 0x7FFF); }},
      {"loca shorter than the glyph count",
       [&](Bytes& b) { Set32(b, rec.at("loca") + 12, 6); }},
      {"head too short for indexToLocFormat",
       [&](Bytes& b) { Set32(b, rec.at("head") + 12, 40); }},
      {"unknown indexToLocFormat", [&](Bytes& b) { Set16(b, t.at("head").offset + 50, 7); }},
      {"maxp too short", [&](Bytes& b) { Set32(b, rec.at("maxp") + 12, 4); }},
      {"cmap subtable offset outside cmap",
       [&](Bytes& b) { Set32(b, t.at("cmap").offset + 8, 0x10000); }},
      {"cmap segments run past the table",
       [&](Bytes& b) { Set16(b, t.at("cmap").offset + 12 + 6, 0xFFFE); }},
      {"composite record cut by the glyph's end",
       [&](Bytes& b) {
         // Glyph 4's last record loses its scale: shorten via glyph 5's start.
         const std::size_t loca = t.at("loca").offset;
         // Short loca entries are two bytes each and hold half the real offset, so glyph 5's start
         // is at byte 10, and lowering it by 1 takes two bytes off the end of glyph 4.
         const std::uint16_t next = static_cast<std::uint16_t>(((b[loca + 10] << 8) | b[loca + 11]));
         Set16(b, loca + 10, next - 1);
       }},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.why);
    // A fresh copy for each case keeps damage from adding up. Any error kind passes, since only
    // the refusal matters here.
    Bytes bytes = good.bytes;
    c.damage(bytes);
    EXPECT_NE(Prepare(bytes), std::nullopt);
  }

  test::TestFontSpec no_cmap = test::StandardSpec();
  no_cmap.include_cmap = false;
  // Unlike the damaged fonts, a missing table must give this particular kind.
  EXPECT_EQ(Prepare(test::BuildFont(no_cmap).bytes), ErrorKind::kNotFound);
}

TEST(SfntTest, CharacterMapMarksMissingCodes) {
  test::TestFontSpec spec = test::StandardSpec();
  // A code mapped to a glyph beyond the font.
  spec.cmap.push_back({u'Z', 200});
  const test::TestFont font = test::BuildFont(spec);
  auto sfnt = SfntFont::Parse(font.bytes);
  ASSERT_TRUE(sfnt.ok());
  auto map = BuildCharacterMap(*sfnt, TagMatch::kExact, 8);
  ASSERT_TRUE(map.ok());
  // Entries run from 0 to 0xFFFE, so this also guards the lookups below, the last of which uses
  // the final entry.
  ASSERT_EQ(map->size(), 65535u);  // no entry for U+FFFF
  EXPECT_EQ((*map)[u' '], 1u);
  EXPECT_EQ((*map)[u'A'], 2u);
  EXPECT_EQ((*map)[u'\u3042'], 2u);
  EXPECT_EQ((*map)[u'G'], kMissingGlyph);  // in no segment
  EXPECT_EQ((*map)[u'Z'], kMissingGlyph);  // glyph beyond the glyph count
  EXPECT_EQ((*map)[0xFFFE], kMissingGlyph);
}

TEST(SfntTest, TagsMatchInEitherCaseOnlyWhenAsked) {
  test::TestFontSpec spec = test::StandardSpec();
  test::TestFont font = test::BuildFont(spec);
  // Rename "maxp" to "MAXP".
  const std::size_t at = font.record_offsets.at("maxp");
  // A record starts with its tag, so only the name changes; the table's offset, length and
  // contents stay as they were.
  font.bytes[at] = 'M', font.bytes[at + 1] = 'A', font.bytes[at + 2] = 'X', font.bytes[at + 3] = 'P';
  auto sfnt = SfntFont::Parse(font.bytes);
  ASSERT_TRUE(sfnt.ok());
  // Parsing accepts the renamed table; the match mode takes effect only when a table is looked up.
  EXPECT_FALSE(ReadGlyphCount(*sfnt, TagMatch::kExact).ok());
  auto count = ReadGlyphCount(*sfnt, TagMatch::kLowerOrUpper);
  ASSERT_TRUE(count.ok());
  EXPECT_EQ(*count, 8);
}

TEST(SfntTest, CollectionsUseTheirFontsDirectory) {
  const test::TestFont font = test::BuildFont(test::StandardSpec());
  // "ttcf", version 1.0, one font whose directory follows at byte 16; table
  // offsets count from the start of the collection.
  Bytes ttc = {'t', 't', 'c', 'f', 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 16};
  ttc.insert(ttc.end(), font.bytes.begin(), font.bytes.end());
  for (const auto& [tag, record] : font.record_offsets) {
    // Two shifts of 16 are at work: the record itself now sits 16 bytes later, and the table
    // offset stored in it must grow by 16 to count from the start of the collection.
    Set32(ttc, 16 + record + 8, font.tables.at(tag).offset + 16);
  }
  auto sfnt = SfntFont::Parse(ttc, 0);
  ASSERT_TRUE(sfnt.ok()) << sfnt.error().message;
  EXPECT_EQ(sfnt->tables().size(), font.tables.size());
  auto count = ReadGlyphCount(*sfnt, TagMatch::kExact);
  ASSERT_TRUE(count.ok());
  EXPECT_EQ(*count, 8);
  EXPECT_FALSE(SfntFont::Parse(ttc, 1).ok());  // no second font
  // Bytes 12 to 15 hold the directory offset of font 0, the 16 set above.
  Set32(ttc, 12, 0x7FFFFFFF);                  // directory beyond the data
  EXPECT_FALSE(SfntFont::Parse(ttc, 0).ok());
}

TEST(SfntTest, CompositeRecordsOfEveryForm) {
  // The flags decide how many bytes follow each glyph index, and a wrong skip would misread the
  // next one. With 0x0000 a record takes 6 bytes, with 0x0001 (word arguments) or 0x0008 (one
  // scale) 8, with 0x0041 12, with 0x0080 (2x2 matrix) 14 and with 0x0081 16. Index 300 needs both
  // of its bytes.
  for (std::uint16_t flags : {0x0000, 0x0001, 0x0008, 0x0041, 0x0080, 0x0081}) {
    SCOPED_TRACE(flags);
    auto components = CompositeComponents(test::CompositeGlyph({7, 300, 9}, flags));
    ASSERT_TRUE(components.ok());
    EXPECT_EQ(*components, (std::vector<std::uint16_t>{7, 300, 9}));
  }
}

TEST(SfntTest, InstalledFontsParseWhole) {
  // These faces must be installed on the machine running the test; a failed ASSERT ends the whole
  // test, so later faces are then not tried.
  for (const char* face : {"DejaVu Sans", "Liberation Serif", "IPAGothic"}) {
    SCOPED_TRACE(face);
    fonts::LogFont lf;
    lf.lfFaceName = face;
    auto gdi = fonts::GdiFont::Create(lf);
    ASSERT_TRUE(gdi.ok());
    auto data = (*gdi)->GetFontData(0);
    ASSERT_TRUE(data.ok());
    EXPECT_EQ(Prepare(*data), std::nullopt);
    auto sfnt = SfntFont::Parse(*data);
    ASSERT_TRUE(sfnt.ok());
    auto map = BuildCharacterMap(*sfnt, TagMatch::kExact, *ReadGlyphCount(*sfnt, TagMatch::kExact));
    ASSERT_TRUE(map.ok());
    EXPECT_NE((*map)[u'A'], kMissingGlyph);
  }
}

TEST(SfntTest, SoftFontHeaderCarriesTablesInFileOrder) {
  test::TestFontSpec spec = test::StandardSpec();
  // Larger than two 32768-byte blocks, so the table has to be split across three.
  spec.extra_tables["fpgm"] = Bytes(70000, 0xF0);
  const test::TestFont font = test::BuildFont(spec);
  auto sfnt = SfntFont::Parse(font.bytes);
  ASSERT_TRUE(sfnt.ok());
  pclxl::Stream out;
  ASSERT_TRUE(WriteSoftFontHeader(*sfnt, "OT:1a:Sans:n", 8, out).ok());

  auto stream = mfd::test::pclxl::Read(out.bytes(), false);
  ASSERT_TRUE(stream.ok()) << stream.error().message;
  auto soft = mfd::test::pclxl::ReadSoftFont(stream->ops, 0);
  ASSERT_TRUE(soft.ok()) << soft.error().message;
  EXPECT_EQ(soft->name, "OT:1a:Sans:n");
  EXPECT_EQ(soft->descriptor, (Bytes{0, 0, 0, 1, 1, 0, 0, 8}));
  // gdir, then cvt, fpgm, head, hhea, hmtx, maxp, prep as the file holds them.
  const char* kOrder[] = {"gdir", "cvt ", "fpgm", "head", "hhea", "hmtx", "maxp", "prep"};
  ASSERT_EQ(soft->tables.size(), 8u);
  // The directory comes first: 12 bytes of header plus 16 for each of 8 records, gdir's own
  // included, makes 140. So cvt starts at 140 and, padded from 6 to 8 bytes, puts fpgm at 148.
  std::uint32_t expected_offset = 16 * 7 + 28;
  for (std::size_t i = 0; i < 8; ++i) {
    SCOPED_TRACE(kOrder[i]);
    const auto& t = soft->tables[i];
    EXPECT_EQ(t.tag, MakeTag(kOrder[i][0], kOrder[i][1], kOrder[i][2], kOrder[i][3]));
    if (i == 0) {
      EXPECT_EQ(t.offset, 0u);
      continue;
    }
    const test::TableSpan span = font.tables.at(kOrder[i]);
    // The directory keeps the true length, 6 for cvt, even though 8 bytes are sent.
    EXPECT_EQ(t.length, span.length);
    // The same value is expected for tables with different contents, so it is not a sum worked out
    // from the bytes sent.
    EXPECT_EQ(t.checksum, 0x01020304u);
    EXPECT_EQ(t.offset, expected_offset);
    // Sent up to the next table, at most the length rounded up to 4; the
    // table's bytes first, zeros after.
    EXPECT_EQ(t.bytes.size(), (span.length + 3) / 4 * 4);
    EXPECT_TRUE(std::equal(t.bytes.begin(), t.bytes.begin() + span.length,
                           font.bytes.begin() + span.offset));
    EXPECT_TRUE(std::all_of(t.bytes.begin() + span.length, t.bytes.end(),
                            [](std::uint8_t b) { return b == 0; }));
    expected_offset += static_cast<std::uint32_t>(t.bytes.size());
  }
  // After the loop this is the end of the last padded table, so the size covers the directory and
  // the padding too.
  EXPECT_EQ(soft->gt_size, expected_offset);
  // 8-byte descriptor, GT id and size, directory, then the 6-byte cvt, the
  // 70000-byte fpgm in blocks of 32768, 32768 and 4464, ...
  ASSERT_GE(soft->block_sizes.size(), 7u);
  EXPECT_EQ(soft->block_sizes[0], 8u);
  EXPECT_EQ(soft->block_sizes[1], 6u);
  EXPECT_EQ(soft->block_sizes[2], 16u * 7 + 28);
  // The 6-byte cvt goes out with its two bytes of padding.
  EXPECT_EQ(soft->block_sizes[3], 8u);
  EXPECT_EQ(soft->block_sizes[4], 32768u);
  EXPECT_EQ(soft->block_sizes[5], 32768u);
  EXPECT_EQ(soft->block_sizes[6], 4464u);
  // A segment's id and size alone, with no data after them.
  EXPECT_EQ(soft->block_sizes.back(), 6u);  // the null segment
}

}  // namespace
}  // namespace mfd::glyphload
