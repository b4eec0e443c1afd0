/*
 * Tests the reader from two sides. A stream built by the platform's own writer must come back with
 * the operators, attributes and data put into it, and hand-written byte sequences that break the
 * format must be refused.
 */
#include "tests/pclxl_reader/pclxl_reader.h"

#include <gtest/gtest.h>

#include "platform/pclxl/pclxl_stream.h"

namespace mfd::test::pclxl {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The character data is the shortest that ReadCharData accepts: a size field of 4, glyph 9 and no
// outline bytes.
Bytes Valid() {
  mfd::pclxl::Stream s;
  s.StreamHeader("t");
  s.BeginChar("F");
  const std::uint8_t data[] = {1, 0, 0, 4, 0, 9};
  s.ReadChar(0x41, data);
  s.EndChar();
  s.SetFont("F", 12.5f, 1);
  return s.bytes();
}

TEST(PclxlReaderTest, ReadsOperatorsAttributesAndData) {
  auto stream = Read(Valid(), true);
  ASSERT_TRUE(stream.ok()) << stream.error().message;
  EXPECT_EQ(stream->header, ") HP-PCL XL;2;1;Comment t");
  // BeginChar, ReadChar, EndChar and SetFont; the stream header is not an operation.
  ASSERT_EQ(stream->ops.size(), 4u);
  EXPECT_EQ(stream->ops[1].name, "ReadChar");
  EXPECT_EQ(stream->ops[1].Attr(attr::kCharCode).Int(), 0x41);
  EXPECT_EQ(stream->ops[1].data->size(), 6u);
  auto c = ReadCharData(stream->ops[1]);
  ASSERT_TRUE(c.ok());
  EXPECT_EQ(c->glyph, 9);
  // 12.5 has an exact float form, so it survives the trip through a 4-byte real unchanged.
  EXPECT_DOUBLE_EQ(stream->ops[3].Attr(attr::kCharSize).Real(), 12.5);
  EXPECT_EQ(stream->ops[3].Attr(attr::kFontName).Text(), "F");
}

TEST(PclxlReaderTest, RefusesWhatAPrinterWould) {
  const Bytes header = {')', ' ', 'H', 'P', '-', 'P', 'C', 'L', ' ', 'X', 'L', ';', '\n'};
  // A ubyte array holding "F", named as FontName.
  const Bytes name = {0xC8, 0xC1, 1, 0, 'F', 0xF8, 0xA8};
  auto cat = [](std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
  };
  // CharCode 0x41 and CharDataSize 2, then the ReadChar operator. The embedded data is left out,
  // so each case supplies its own or none.
  const Bytes read_char = {0xC1, 0x41, 0, 0xF8, 0xA2, 0xC2, 2, 0, 0, 0, 0xF8, 0xA3, 0x53};
  struct Case {
    const char* why;
    Bytes bytes;
  } const kCases[] = {
      // The big-endian binding is not what the writer produces.
      {"big-endian header", {'(', ' ', 'H', 'P', '\n'}},
      {"ReadChar outside BeginChar", cat({header, read_char, {0xFA, 2, 0, 0, 0, 1, 2}})},
      {"embedded length differs from CharDataSize",
       cat({header, name, {0x52}, read_char, {0xFA, 3, 0, 0, 0, 1, 2, 3, 0x54}})},
      {"ReadChar without its data", cat({header, name, {0x52}, read_char, {0x54}})},
      {"font header left open", cat({header, name, {0xC0, 0, 0xF8, 0xA9, 0x4F}})},
      {"unknown operator", cat({header, {0x40}})},
      {"attribute without value", cat({header, {0xF8, 0x4C, 0x6B}})},
      {"value cut short", cat({header, {0xD3, 1, 0, 2}})},
      {"SetFont lacks SymbolSet", cat({header, name, {0xC5, 0, 0, 0x80, 0x3F, 0xF8, 0xA6, 0x6F}})},
      {"Text inside a character download", cat({header, name, {0x52, 0xA8, 0x54}})},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.why);
    // Only the refusal is checked, not which error caused it.
    EXPECT_FALSE(Read(c.bytes, true).ok());
  }
}

}  // namespace
}  // namespace mfd::test::pclxl
