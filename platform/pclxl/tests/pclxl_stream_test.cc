/*
 * Tests the PCL XL encoder in two ways. Operators are compared byte for byte with hand-written
 * sequences, which pins down tags, attribute order and byte order. A small page is also parsed
 * back by a separate reader into operations with attributes, which shows that the stream makes
 * sense as a whole and that the widths of single-byte text pick the right array type. The stream
 * header is compared as plain text.
 */
#include "platform/pclxl/pclxl_stream.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "tests/pclxl_reader/pclxl_reader.h"

namespace mfd::pclxl {
namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(PclxlStreamTest, OperatorsEncodeLowByteFirst) {
  struct Case {
    const char* name;
    // A plain function pointer takes only lambdas without captures, so a case that needs data
    // declares it inside its own lambda.
    void (*write)(Stream&);
    Bytes expected;
  };
  // 0x3042 and 0x0102 have two different bytes each, so a swapped byte order would show.
  const std::uint16_t codes[] = {0x41, 0x3042};
  const std::uint16_t advances[] = {50, 0x0102};
  // In the first case 300 gives 2C 01 and -2 gives FE FF after the tag D3; F8 4C then names the
  // point and 6B is the operator.
  static const Case kCases[] = {
      {"SetCursor", [](Stream& s) { s.SetCursor(300, -2); },
       {0xD3, 0x2C, 0x01, 0xFE, 0xFF, 0xF8, 0x4C, 0x6B}},
      {"SetClipRectangle",
       [](Stream& s) { s.SetClipRectangleInterior({0, 0, 4900, 6400}); },
       {0xC0, 0x00, 0xF8, 0x53, 0xE3, 0, 0, 0, 0, 0x24, 0x13, 0x00, 0x19, 0xF8, 0x42,
        0x68}},
      {"SetROP", [](Stream& s) { s.SetRop(240); }, {0xC0, 0xF0, 0xF8, 0x2C, 0x7B}},
      {"SetPenSource", [](Stream& s) { s.SetPenSourceNull(); },
       {0xC0, 0x00, 0xF8, 0x05, 0x79}},
      {"Underline path",
       [](Stream& s) {
         // The three operators run on without separators. A1 here is the RectanglePath operator,
         // while in the SetCharAngle case the same value after F8 is an attribute.
         s.NewPath();
         s.RectanglePath({1, 2, 3, 4});
         s.PaintPath();
       },
       {0x85, 0xE3, 1, 0, 2, 0, 3, 0, 4, 0, 0xF8, 0x42, 0xA1, 0x86}},
      {"SetCharAngle", [](Stream& s) { s.SetCharAngle(0); },
       {0xC3, 0x00, 0x00, 0xF8, 0xA1, 0x64}},
      {"SetCharBoldValue", [](Stream& s) { s.SetCharBoldValue(1.0f); },
       {0xC5, 0x00, 0x00, 0x80, 0x3F, 0xF8, 0xB1, 0x7D}},
      {"SetCharShear", [](Stream& s) { s.SetCharShear(2.0f, 0.0f); },
       {0xD5, 0, 0, 0, 0x40, 0, 0, 0, 0, 0xF8, 0xA5, 0x66}},
      {"SetFont", [](Stream& s) { s.SetFont("F", 1.0f, 1); },
       {0xC8, 0xC1, 0x01, 0x00, 'F', 0xF8, 0xA8, 0xC5, 0, 0, 0x80, 0x3F, 0xF8, 0xA6,
        0xC1, 0x01, 0x00, 0xF8, 0xAA, 0x6F}},
      {"ReadChar",
       [](Stream& s) {
         // The size 2 is expected twice: tagged C2 as an attribute before the operator 53, and
         // bare after FA.
         const std::uint8_t data[] = {9, 8};
         s.ReadChar(0xFFFF, data);
       },
       {0xC1, 0xFF, 0xFF, 0xF8, 0xA2, 0xC2, 2, 0, 0, 0, 0xF8, 0xA3, 0x53, 0xFA, 2, 0, 0,
        0, 9, 8}},
      {"ReadFontHeader",
       [](Stream& s) {
         const std::uint8_t data[] = {0x47, 0x54};
         s.ReadFontHeader(data);
       },
       {0xC1, 2, 0, 0xF8, 0xA7, 0x50, 0xFA, 2, 0, 0, 0, 0x47, 0x54}},
      {"BeginFontHeader", [](Stream& s) { s.BeginFontHeader("ab", 0); },
       {0xC8, 0xC1, 2, 0, 'a', 'b', 0xF8, 0xA8, 0xC0, 0, 0xF8, 0xA9, 0x4F}},
      {"RemoveFont", [](Stream& s) { s.RemoveFont("a"); },
       {0xC8, 0xC1, 1, 0, 'a', 0xF8, 0xA8, 0x55}},
      {"BeginPage", [](Stream& s) { s.BeginPage(kPortrait, kMediaA4); },
       {0xC0, 0, 0xF8, 0x28, 0xC0, 2, 0xF8, 0x25, 0x43}},
      {"EndPage", [](Stream& s) { s.EndPage(1); }, {0xC1, 1, 0, 0xF8, 0x31, 0x44}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // A fresh stream for each case keeps the bytes of one operator out of the next comparison.
    Stream s;
    c.write(s);
    EXPECT_EQ(s.bytes(), c.expected);
  }

  Stream s;
  // The 16-bit codes select the overload that writes both arrays as 16-bit values, even for
  // advances such as 50 that would fit a byte.
  s.Text(codes, advances);
  EXPECT_EQ(s.bytes(), (Bytes{0xC9, 0xC1, 2, 0, 0x41, 0, 0x42, 0x30, 0xF8, 0xAB, 0xC9,
                              0xC1, 2, 0, 50, 0, 2, 1, 0xF8, 0xAF, 0xA8}));
}

namespace reader = mfd::test::pclxl;

// The page operators and the single-byte Text as an independent reader sees
// them: the widths stay bytes only while each one fits a byte.
TEST(PclxlStreamTest, PageOperatorsAndByteTextReadBack) {
  const std::uint8_t codes[] = {'A', 0x80, 0xFF};
  // 255 is the largest width that still fits a byte, and 256 in the next array the smallest that
  // does not.
  const std::uint16_t narrow[] = {0, 120, 255};
  const std::uint16_t wide[] = {40, 256, 300};
  Stream s;
  s.StreamHeader("t");
  s.BeginPage(kPortrait, kMediaA4);
  s.Text(codes, narrow);
  s.Text(codes, wide);
  s.EndPage(1);
  auto stream = reader::Read(s.bytes(), true);
  ASSERT_TRUE(stream.ok()) << stream.error().message;
  // The stream header does not count as an operation, which leaves BeginPage, two Text and
  // EndPage. The assertion stops the test before the indexing below could run past the end.
  ASSERT_EQ(stream->ops.size(), 4u);

  const reader::Operation& begin = stream->ops[0];
  EXPECT_EQ(begin.name, "BeginPage");
  EXPECT_EQ(begin.Attr(0x28).type, 0xC0);  // Orientation
  EXPECT_EQ(begin.Attr(0x28).Int(), 0);
  EXPECT_EQ(begin.Attr(0x25).type, 0xC0);  // MediaSize
  EXPECT_EQ(begin.Attr(0x25).Int(), 2);
  const reader::Operation& end = stream->ops[3];
  EXPECT_EQ(end.name, "EndPage");
  EXPECT_EQ(end.Attr(0x31).type, 0xC1);  // PageCopies
  EXPECT_EQ(end.Attr(0x31).Int(), 1);

  struct Case {
    const char* why;
    // The index into stream->ops: 1 is the Text with narrow widths, 2 the one with wide widths.
    std::size_t op;
    std::uint8_t width_type;
    std::vector<double> widths;
  } const kCases[] = {
      {"widths up to 255 as bytes", 1, 0xC8, {0, 120, 255}},
      {"one width above 255 makes all 16-bit", 2, 0xC9, {40, 256, 300}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.why);
    const reader::Operation& text = stream->ops[c.op];
    EXPECT_EQ(text.name, "Text");
    EXPECT_EQ(text.Attr(reader::attr::kTextData).type, 0xC8);
    EXPECT_EQ(text.Attr(reader::attr::kTextData).numbers, (std::vector<double>{'A', 0x80, 0xFF}));
    // The type shows which array form was chosen, and the numbers on the next line that the widths
    // survived it, 300 included.
    EXPECT_EQ(text.Attr(reader::attr::kXSpacingData).type, c.width_type);
    EXPECT_EQ(text.Attr(reader::attr::kXSpacingData).numbers, c.widths);
  }
}

TEST(PclxlStreamTest, StreamHeaderAnnouncesLittleEndianBinding) {
  Stream s;
  s.StreamHeader("test");
  // Comparing the whole buffer also shows that the header carries no type tag or length and ends
  // with the newline.
  std::string text(s.bytes().begin(), s.bytes().end());
  EXPECT_EQ(text, ") HP-PCL XL;2;1;Comment test\n");
}

}  // namespace
}  // namespace mfd::pclxl
