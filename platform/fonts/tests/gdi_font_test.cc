#include "platform/fonts/gdi_font.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace mfd::fonts {
namespace {

std::unique_ptr<GdiFont> MakeFont(const std::string& face, std::int32_t height,
                                  std::int32_t weight = 400) {
  LogFont lf;
  lf.lfFaceName = face;
  lf.lfHeight = height;
  lf.lfWeight = weight;
  auto font = GdiFont::Create(lf);
  EXPECT_TRUE(font.ok()) << (font.ok() ? "" : font.error().message);
  return font.ok() ? std::move(font.value()) : nullptr;
}

constexpr std::uint32_t Tag(const char (&s)[5]) {
  return (std::uint32_t(std::uint8_t(s[0])) << 24) | (std::uint32_t(std::uint8_t(s[1])) << 16) |
         (std::uint32_t(std::uint8_t(s[2])) << 8) | std::uint32_t(std::uint8_t(s[3]));
}

TEST(GdiFontTest, FindsFacesByNameWeightAndScript) {
  struct Case {
    const char* face;
    std::int32_t weight;
    const char* file;
  } const kCases[] = {
      {"DejaVu Sans", 400, "DejaVuSans.ttf"},
      {"DejaVu Sans", 700, "DejaVuSans-Bold.ttf"},
      {"Liberation Serif", 400, "LiberationSerif-Regular.ttf"},
      {"IPAGothic", 400, "ipag.ttf"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.face);
    auto font = MakeFont(c.face, 100, c.weight);
    ASSERT_TRUE(font);
    EXPECT_EQ(std::filesystem::canonical(font->file()).filename(), c.file);
  }
  // Like the GDI font mapper, an unknown name still gives a font.
  EXPECT_TRUE(MakeFont("No Such Face At All", 100));
}

TEST(GdiFontTest, WidthsFollowCellOrEmHeight) {
  auto cell = MakeFont("DejaVu Sans", 100);
  auto em = MakeFont("DejaVu Sans", -100);
  ASSERT_TRUE(cell && em);
  EXPECT_LT(cell->GetCharWidth(U'i'), cell->GetCharWidth(U'W'));
  // The cell (ascent + descent) is taller than the em, so the same number
  // as a cell height gives a smaller font.
  EXPECT_LT(cell->GetCharWidth(U'W'), em->GetCharWidth(U'W'));
  // DejaVu Sans 'W' advances 2025 of 2048 units.
  EXPECT_NEAR(em->GetCharWidth(U'W'), 99, 2);
  // A character the font lacks gets the default glyph's width.
  EXPECT_GT(cell->GetCharWidth(U'\u65E5'), 0);
}

TEST(GdiFontTest, GlyphAndOutlineMetrics) {
  auto font = MakeFont("IPAGothic", -100);
  ASSERT_TRUE(font);
  // Glyph 0 outline box lies within the em.
  auto metrics = font->GetGlyphMetrics(1);
  ASSERT_TRUE(metrics.ok());
  EXPECT_GE(metrics->black_box_x, 0);
  EXPECT_LE(metrics->black_box_x + metrics->origin_x, 110);
  EXPECT_FALSE(font->GetGlyphMetrics(0x7FFFFFFF).ok());

  auto otm = font->GetOutlineTextMetrics();
  ASSERT_TRUE(otm.ok());
  EXPECT_LT(otm->otmsUnderscorePosition, 0);
  EXPECT_GE(otm->otmsUnderscoreSize, 1);
}

TEST(GdiFontTest, FontDataIsTheFileAndItsTables) {
  auto font = MakeFont("Liberation Sans", 100);
  ASSERT_TRUE(font);
  std::ifstream in(font->file(), std::ios::binary);
  std::vector<std::uint8_t> file((std::istreambuf_iterator<char>(in)),
                                 std::istreambuf_iterator<char>());
  auto whole = font->GetFontData(0);
  ASSERT_TRUE(whole.ok());
  EXPECT_EQ(*whole, file);

  auto head = font->GetFontData(Tag("head"));
  ASSERT_TRUE(head.ok());
  ASSERT_EQ(head->size(), 54u);
  // magicNumber 0x5F0F3CF5 at byte 12.
  EXPECT_EQ((*head)[12], 0x5F);
  EXPECT_EQ((*head)[15], 0xF5);

  auto none = font->GetFontData(Tag("zzzz"));
  ASSERT_FALSE(none.ok());
  EXPECT_EQ(none.error().kind, ErrorKind::kNotFound);
}

}  // namespace
}  // namespace mfd::fonts
