/*
 * Holds the converters to fixed byte and unit vectors, to their capacity and null rules, to the
 * sizes of the generated tables, and to round trips over whole pages. The vector and round-trip
 * tests go through two helpers that give ample room, check a marker just past the result and
 * return a plain string to compare. Failure paths need exact capacities and counts, so those tests
 * call the converters directly. The tests share only constants and can run in any order.
 */
#include "common/codepage/codepage.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "common/codepage/codepage_tables.h"

namespace mfd::codepage {
namespace {

using Encoder = int (*)(std::uint32_t, const char16_t*, std::uint32_t, std::uint32_t*, char*);
using Decoder = int (*)(std::uint32_t, const char*, std::uint32_t, std::uint32_t*, char16_t*);

// Put into a count before the call, so that a count left alone differs from one set to 0. It is
// odd and far above the test sizes, so the helpers' length checks catch it too.
constexpr std::uint32_t kPoison = 0xDEADBEEF;
constexpr char kSentinel = '\x5A';

std::uint32_t Bytes(const std::u16string& text) {
  return static_cast<std::uint32_t>(text.size() * 2);
}

// Encodes with room for twice the input; the encoder must succeed.
std::string Encode(Encoder encoder, const std::u16string& text) {
  // Two bytes is the most one unit can become, so the capacity suffices. The extra element lies
  // outside that capacity, holds the sentinel, and keeps the buffer non-empty for empty text.
  std::vector<char> out(text.size() * 2 + 1, kSentinel);
  std::uint32_t length = kPoison;
  EXPECT_EQ(encoder(Bytes(text), text.data(), Bytes(text), &length, out.data()), 1);
  // EXPECT_EQ does not stop the function, so a wrong count must be caught here before it indexes
  // the buffer. The text returned matches no expected bytes, and the case fails.
  if (length > Bytes(text)) return "<bad length>";
  // Fails both when the encoder wrote past its count and when it counted too few bytes.
  EXPECT_EQ(out[length], kSentinel);
  return std::string(out.data(), length);
}

int PrintAssistRow1(std::uint32_t n, const char16_t* in, std::uint32_t cap, std::uint32_t* len,
                    char* out) {
  return ConvertUcs2ToAnsiPage(1, n, in, cap, len, out, AnsiRowSet::kPrintAssist);
}
// A plain function pointer cannot carry the row, so each row becomes its own function. The row set
// stays at the declared default.
template <int kRow>
int AnsiRow(std::uint32_t n, const char16_t* in, std::uint32_t cap, std::uint32_t* len, char* out) {
  return ConvertUcs2ToAnsiPage(kRow, n, in, cap, len, out);
}

// Decodes an exactly sized copy of the input (so that a read past its end is
// caught by the address sanitizer) with room for one unit per byte.
std::u16string Decode(Decoder decoder, const std::string& bytes) {
  // A std::string keeps a NUL after its last byte, so reading one byte too far in it would go
  // unseen; the vector has no such spare byte.
  std::vector<char> input(bytes.begin(), bytes.end());
  std::vector<char16_t> out(bytes.size() + 1, u'\x5A5A');
  std::uint32_t out_bytes = kPoison;
  const auto n = static_cast<std::uint32_t>(input.size());
  EXPECT_EQ(decoder(n, input.data(), n * 2, &out_bytes, out.data()), 1);
  if (out_bytes % 2 != 0 || out_bytes > n * 2) return u"<bad length>";
  EXPECT_EQ(out[out_bytes / 2], u'\x5A5A');
  return std::u16string(out.data(), out_bytes / 2);
}

struct EncodeCase {
  const char* name;
  Encoder encoder;
  std::u16string text;
  std::string bytes;
};

// Single-byte rows drop what they cannot encode, so the five units of row 7 give four bytes, while
// GB2312, Big5 and UHC write a question mark and Shift_JIS the geta mark 0x81 0xAC. Half-width
// katakana are arithmetic: 0xFF71 - 0xFEC0 = 0xB1. For printassist, units below 0xA0 pass
// unchanged, so U+0080 and U+009F need no table entry.
TEST(CodepageEncodeTest, Vectors) {
  const EncodeCase cases[] = {
      {"empty", ConvertUcs2ToGb2312, u"", ""},
      {"row 2 e acute", AnsiRow<2>, u"\u00E9", "\xE9"},
      {"row 2 euro", AnsiRow<2>, u"\u20AC", "\x80"},
      // No byte for U+0101, and everything from U+3000 up is dropped.
      {"row 2 drops", AnsiRow<2>, u"a\u0101b\u4E00c\uFFFD", "abc"},
      {"row 2 zero unit", AnsiRow<2>, std::u16string(u"a\0b", 3), std::string("a\0b", 3)},
      {"row 0 L stroke", AnsiRow<0>, u"\u0141", "\xA3"},
      {"row 1 Zhe", AnsiRow<1>, u"\u0416", "\xC6"},
      {"row 3 Omega", AnsiRow<3>, u"\u03A9", "\xD9"},
      {"row 4 G breve", AnsiRow<4>, u"\u011E", "\xD0"},
      {"row 7 own entries", AnsiRow<7>, u"\u00A8\u0112\u0113\u02EC\u0160", "\xAD\xE7\x98\xD0"},
      {"printassist row 1", PrintAssistRow1, u"\u0080\u009F\u00A0\u00E9\u00FF\u0100\u20AC",
       "\x80\x9F\xA0\xE9\xFF"},
      {"gb one", ConvertUcs2ToGb2312, u"\u4E00", "\xD2\xBB"},
      {"gb ascii", ConvertUcs2ToGb2312, u"A", "A"},
      // Below U+2000 nothing has a GB2312 code: the replacement, not 00 00.
      {"gb unmapped", ConvertUcs2ToGb2312, u"\u00E9x", "?x"},
      {"gb horizontal bar", ConvertUcs2ToGb2312, u"\u2015\u2014\u30FB", "\xA1\xAA?\xA1\xA4"},
      {"gb private use", ConvertUcs2ToGb2312, u"\uE000\uE766\uE814", "\xAA\xA1\xA2\xAB\xD7\xFE"},
      {"big5 solidus", ConvertUcs2ToBig5, u"\uFF0F\uFF3C\uFFFD", "\xA2\x41\xA2\x42\xA1\x5A"},
      {"big5 one", ConvertUcs2ToBig5, u"\u4E00", "\xA4\x40"},
      {"big5 unmapped", ConvertUcs2ToBig5, u"\u20AC\u2215", "??"},
      {"uhc ga", ConvertUcs2ToUhc, u"\uAC00", "\xB0\xA1"},
      {"uhc unmapped", ConvertUcs2ToUhc, u"\u20AC\u00AE", "??"},
      {"sjis a", ConvertUcs2ToShiftJis, u"\u3042", "\x82\xA0"},
      {"sjis half-width", ConvertUcs2ToShiftJis, u"\uFF71\uFF61\uFF9F", "\xB1\xA1\xDF"},
      {"sjis dashes", ConvertUcs2ToShiftJis, u"\u2014\u2015", "\x81\x5C\x81\x5C"},
      {"sjis wave dash", ConvertUcs2ToShiftJis, u"\u301C\uFF5E", "\x81\x60\x81\x60"},
      {"sjis kanji", ConvertUcs2ToShiftJis, u"\u4E00\u9ED2\u9ED1", "\x88\xEA\x8D\x95\x81\xAC"},
      // U+FF60 is no half-width katakana; U+02D8 is only in JIS X 0212.
      {"sjis geta", ConvertUcs2ToShiftJis, u"\uFF60\u02D8\uFFFD", "\x81\xAC\x81\xAC\x81\xAC"},
  };
  for (const EncodeCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Encode(c.encoder, c.text), c.bytes);
  }
}

TEST(CodepageEncodeTest, OddInputLengthIgnoresLastByte) {
  const std::u16string text = u"ab";
  char out[8];
  std::uint32_t length = kPoison;
  ASSERT_EQ(ConvertUcs2ToUhc(3, text.data(), sizeof out, &length, out), 1);
  EXPECT_EQ(length, 1u);
  ASSERT_EQ(ConvertUcs2ToAnsiPage(2, 3, text.data(), sizeof out, &length, out), 1);
  EXPECT_EQ(length, 1u);
}

// The single-byte converter checks the row and the room before it writes, so a refusal leaves
// count and buffer as they were. Room means one byte per input unit, even for units that would be
// dropped: 260 bytes are 130 units, and 129 is refused.
TEST(CodepageEncodeTest, AnsiPageRefusesRowsWithoutTableAndShortCapacity) {
  const std::u16string text(130, u'x');
  struct Row {
    int row;
    AnsiRowSet rows;
    std::uint32_t capacity;
  } const refused[] = {
      {5, AnsiRowSet::kAddressBook, 260},   // no table
      {6, AnsiRowSet::kAddressBook, 260},   // no table
      {8, AnsiRowSet::kAddressBook, 260},   // out of range
      {-1, AnsiRowSet::kAddressBook, 260},  // out of range
      {2, AnsiRowSet::kAddressBook, 129},   // less than half of 260 bytes
      {0, AnsiRowSet::kPrintAssist, 260},   // printassist has row 1 only
      {2, AnsiRowSet::kPrintAssist, 260},   // its rows 2 and 5 are not built
      {6, AnsiRowSet::kPrintAssist, 260},   // out of range
  };
  for (const Row& r : refused) {
    SCOPED_TRACE(r.row);
    std::vector<char> out(261, kSentinel);
    std::uint32_t length = kPoison;
    EXPECT_EQ(
        ConvertUcs2ToAnsiPage(r.row, 260, text.data(), r.capacity, &length, out.data(), r.rows), 0);
    EXPECT_EQ(length, kPoison);
    EXPECT_EQ(out[0], kSentinel);
  }
  std::vector<char> out(131, kSentinel);
  std::uint32_t length = kPoison;
  EXPECT_EQ(ConvertUcs2ToAnsiPage(2, 260, text.data(), 130, &length, out.data()), 1);
  EXPECT_EQ(length, 130u);
  EXPECT_EQ(out[130], kSentinel);
}

// With 4 bytes of room, A and the first pair take 3; the last pair needs 2, so nothing of it is
// written. The shared double-byte loop updates the count after each character and reports 3, while
// Shift_JIS sets it only at the end and leaves the initial 0.
TEST(CodepageEncodeTest, DoubleByteCapacityOneShort) {
  const std::u16string text = u"A\u4E00\u4E8C";  // 1 + 2 + 2 bytes in every page
  const struct {
    const char* name;
    Encoder encoder;
    std::uint32_t count_after_failure;
  } encoders[] = {
      {"gb2312", ConvertUcs2ToGb2312, 3},
      {"big5", ConvertUcs2ToBig5, 3},
      {"uhc", ConvertUcs2ToUhc, 3},
      {"shift_jis", ConvertUcs2ToShiftJis, 0},  // counts only on success
  };
  for (const auto& e : encoders) {
    SCOPED_TRACE(e.name);
    std::vector<char> out(6, kSentinel);
    std::uint32_t length = kPoison;
    EXPECT_EQ(e.encoder(Bytes(text), text.data(), 4, &length, out.data()), 0);
    EXPECT_EQ(length, e.count_after_failure);
    EXPECT_EQ(out[4], kSentinel);
    EXPECT_EQ(e.encoder(Bytes(text), text.data(), 5, &length, out.data()), 1);
    EXPECT_EQ(length, 5u);
    EXPECT_EQ(out[5], kSentinel);
  }
}

// A null count is refused outright; a null source or target is refused here because there is input
// to read or room to fill.
TEST(CodepageEncodeTest, NullArgumentsFail) {
  const char16_t text[] = u"ab";
  char out[4];
  std::uint32_t length = kPoison;
  EXPECT_EQ(ConvertUcs2ToGb2312(4, text, 4, nullptr, out), 0);
  EXPECT_EQ(ConvertUcs2ToGb2312(4, nullptr, 4, &length, out), 0);
  EXPECT_EQ(ConvertUcs2ToShiftJis(4, text, 4, &length, nullptr), 0);
  EXPECT_EQ(ConvertUcs2ToAnsiPage(2, 4, text, 4, &length, nullptr), 0);
  EXPECT_EQ(DecodeUtf8(2, "ab", 4, nullptr, nullptr), 0);
  EXPECT_EQ(DecodeUtf8(2, nullptr, 4, &length, nullptr), 0);
}

struct DecodeCase {
  const char* name;
  Decoder decoder;
  std::string bytes;
  std::u16string text;
};

// The Shift_JIS cases follow the row and cell arithmetic. 0x81 0x60 gives row 0x02 + 0x1F = 0x21
// and cell 0x60 - 0x1F = 0x41, which holds U+FF5E. Trails 0x7E and 0x7F both land on cell 0x5F,
// hence the same sign twice. Lead 0xF0 wraps to row 0x7F and lead 0x80 gives 0x1F, both outside
// the grid, so they become U+3013. 0x81 0xAD reaches row 0x22, cell 0x2F, the cell that EUC-JP
// names with 0x8F 0xA2 0xAF.
TEST(CodepageDecodeTest, Vectors) {
  const DecodeCase cases[] = {
      {"gb2312", DecodeEucCn, "\xB0\xA1", u"\u554A"},
      {"gb2312 GB2312 cells", DecodeEucCn, "\xA1\xA4\xA1\xAA", u"\u30FB\u2015"},
      {"gb2312 private use", DecodeEucCn, "\xAA\xA1\xAF\xFE\xA2\xAB\xD7\xFE",
       u"\uE000\uE233\uE766\uE814"},
      {"uhc", DecodeUhc, "\xB0\xA1", u"\uAC00"},
      {"big5", DecodeBig5, "\xA4\x40", u"\u4E00"},
      {"euc-jp", DecodeEucJp, "\xA4\xA2", u"\u3042"},
      {"euc-jp half-width", DecodeEucJp, "\x8E\xB1", u"\uFF71"},
      {"euc-jp 0212", DecodeEucJp, "\x8F\xA2\xAF", u"\u02D8"},
      {"sjis", DecodeShiftJis, "\x82\xA0", u"\u3042"},
      {"sjis half-width", DecodeShiftJis, "\xB1", u"\uFF71"},
      {"sjis wave dash", DecodeShiftJis, "\x81\x60", u"\uFF5E"},
      {"sjis 0212 fallback", DecodeShiftJis, "\x81\xAD", u"\u02D8"},
      {"sjis trail 7F", DecodeShiftJis, "\x81\x7F\x81\x7E", u"\u00D7\u00D7"},
      {"sjis outside JIS", DecodeShiftJis, "\xF0\x40\x80\x40", u"\u3013\u3013"},
      {"utf-8", DecodeUtf8, "\xE3\x81\x82", u"\u3042"},
      {"utf-8 two bytes", DecodeUtf8, "\xC3\xA9", u"\u00E9"},
      {"utf-8 four-byte form skipped", DecodeUtf8, "a\xF0\x9F\x98\x80z", u"az"},
      {"utf-8 stray continuation skipped", DecodeUtf8, "a\x80\xBFz", u"az"},
      {"ascii utf-8", DecodeUtf8, "Az~", u"Az~"},
      {"ascii sjis", DecodeShiftJis, "Az~", u"Az~"},
      {"ascii euc-jp", DecodeEucJp, "Az~", u"Az~"},
      {"ascii gb2312", DecodeEucCn, "Az~", u"Az~"},
      {"ascii big5", DecodeBig5, "Az~", u"Az~"},
      {"ascii uhc", DecodeUhc, "Az~", u"Az~"},
      {"zero byte", DecodeUhc, std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
  };
  for (const DecodeCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Decode(c.decoder, c.bytes), c.text);
  }
}

// Bad input gives U+FFFD where it used to give U+0000, and a sequence cut
// off by the end of the input reads nothing beyond it.
TEST(CodepageDecodeTest, BadAndTruncatedInput) {
  // How much a bad sequence swallows differs. EUC-CN consumes lead and trail together, so 0xB0
  // 0x41 z gives one replacement and z, without an A. UTF-8 stops before the byte that breaks the
  // form, so 0xE3 0x81 z keeps its z. Shift_JIS 0x87 0x40 is row 0x2D, cell 0x21: inside the grid
  // but empty in both tables, so it gives U+FFFD and not the geta mark.
  const DecodeCase cases[] = {
      {"gb2312 bad trail eats it", DecodeEucCn, "\xB0\x41z", u"\uFFFDz"},
      {"gb2312 byte that leads nothing", DecodeEucCn, "\x80\xFFz", u"\uFFFD\uFFFDz"},
      {"gb2312 cut", DecodeEucCn, "z\xB0", u"z\uFFFD"},
      {"uhc empty cell", DecodeUhc, "\xA2\xE6\xA2\xE7", u"\uFFFD\uFFFD"},
      {"uhc cut", DecodeUhc, "\x81", u"\uFFFD"},
      {"big5 left out by the mapping", DecodeBig5, "\xA1\xC3\xA1\x5A", u"\uFFFD\uFFFD"},
      {"big5 outside Big5", DecodeBig5, "\xC8\x40", u"\uFFFD"},
      {"big5 cut", DecodeBig5, "\xA4", u"\uFFFD"},
      {"euc-jp bad kana", DecodeEucJp, "\x8E\x41", u"\uFFFD"},
      {"euc-jp bad cell", DecodeEucJp, "\xA4\x41", u"\uFFFD"},
      {"euc-jp empty cell", DecodeEucJp, "\xA9\xA1", u"\uFFFD"},
      {"euc-jp leads nothing", DecodeEucJp, "\x80\xA0\xFFz", u"\uFFFD\uFFFD\uFFFDz"},
      {"euc-jp 0212 bad", DecodeEucJp, "\x8F\xA2\x41z", u"\uFFFDz"},
      {"euc-jp cut pair", DecodeEucJp, "\xA4", u"\uFFFD"},
      {"euc-jp cut kana", DecodeEucJp, "\x8E", u"\uFFFD"},
      {"euc-jp cut 0212", DecodeEucJp, "\x8F\xA2", u"\uFFFD"},
      {"sjis empty in both tables", DecodeShiftJis, "\x87\x40", u"\uFFFD"},
      {"sjis cut", DecodeShiftJis, "z\x82", u"z\uFFFD"},
      {"utf-8 overlong two", DecodeUtf8, "\xC0\x80\xC1\xBF", u"\uFFFD\uFFFD"},
      {"utf-8 overlong three", DecodeUtf8, "\xE0\x80\x80\xE0\x9F\xBF", u"\uFFFD\uFFFD"},
      {"utf-8 broken keeps next", DecodeUtf8, "\xE3\x81z\xC3z", u"\uFFFDz\uFFFDz"},
      {"utf-8 cut three", DecodeUtf8, "z\xE3\x81", u"z\uFFFD"},
      {"utf-8 cut two", DecodeUtf8, "\xC3", u"\uFFFD"},
  };
  for (const DecodeCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Decode(c.decoder, c.bytes), c.text);
  }
}

struct NamedDecoder {
  const char* name;
  Decoder decoder;
};
const NamedDecoder kDecoders[] = {
    {"utf-8", DecodeUtf8},   {"shift_jis", DecodeShiftJis}, {"euc-jp", DecodeEucJp},
    {"euc-cn", DecodeEucCn}, {"big5", DecodeBig5},          {"uhc", DecodeUhc},
};

TEST(CodepageDecodeTest, EveryPrefixOfMultibyteText) {
  // Each cut of a text holding every lead form of every decoder.
  const std::string text =
      "a\xE3\x81\x82\xC3\xA9\xF0\x9F\x98\x80\x82\xA0\xB1\x8E\xB1\x8F\xA2\xAF\xA4\xA2\xB0\xA1";
  // Whatever the bytes mean to a decoder, each step consumes at least one byte and gives at most
  // one unit, so n bytes give at most n units. The text has no zero byte, so U+0000 may not appear
  // either.
  for (const NamedDecoder& d : kDecoders) {
    SCOPED_TRACE(d.name);
    for (std::size_t n = 0; n <= text.size(); ++n) {
      SCOPED_TRACE(n);
      std::u16string units = Decode(d.decoder, text.substr(0, n));
      EXPECT_LE(units.size(), n);
      EXPECT_EQ(units.find(u'\0'), std::u16string::npos);
    }
  }
}

TEST(CodepageDecodeTest, CapacityOneByteShort) {
  const std::string text = "ab\xB0\xA1";  // three units in every decoder but UTF-8
  for (const NamedDecoder& d : kDecoders) {
    SCOPED_TRACE(d.name);
    std::vector<char16_t> out(4, u'\x5A5A');
    std::uint32_t out_bytes = kPoison;
    // Measured, since the last two bytes count differently: UTF-8 skips them as stray
    // continuations (4 bytes of output), Shift_JIS reads two half-width katakana (8), the others
    // read one pair (6).
    const std::uint32_t needed = static_cast<std::uint32_t>(Decode(d.decoder, text).size() * 2);
    // The decoder halves the capacity and rounds down, so one byte less costs a whole unit: 5
    // bytes are room for 2.
    EXPECT_EQ(d.decoder(4, text.data(), needed - 1, &out_bytes, out.data()), 0);
    EXPECT_EQ(out_bytes, 0u);
    EXPECT_EQ(out[0], u'a');  // what fitted stays
    EXPECT_EQ(out[needed / 2 - 1], u'\x5A5A');
    EXPECT_EQ(d.decoder(4, text.data(), needed, &out_bytes, out.data()), 1);
    EXPECT_EQ(out_bytes, needed);
  }
}

// Entry counts of the generated tables.
int CountCells(const char16_t* cells, int size, bool (*keep)(char16_t)) {
  int n = 0;
  for (int i = 0; i < size; ++i) n += cells[i] != 0 && keep(cells[i]);
  return n;
}
int CountCodes(const internal::PagedTable& table) {
  int n = 0;
  // The counter is wider than 16 bits because a char16_t would wrap from 0xFFFF to 0 and the loop
  // would not end.
  for (unsigned u = 0; u <= 0xFFFF; ++u) n += table.Lookup(static_cast<char16_t>(u)) != 0;
  return n;
}

// The counts pin the generated tables: a regeneration that changes the number of entries fails
// here. Encoding and decoding counts need not agree, because several units may share one code and
// only one of them can come back.
TEST(CodepageTablesTest, EntryCounts) {
  using namespace internal;  // NOLINT: the test reads every table
  auto any = [](char16_t) { return true; };
  // Some Big5 cells hold U+FFFD itself instead of 0; this filter leaves those 7 out of the count.
  auto real = [](char16_t u) { return u != 0xFFFD; };
  EXPECT_EQ(CountCodes(kGb2312Encode), 8025);
  EXPECT_EQ(CountCodes(kUhcEncode), 17046);
  EXPECT_EQ(CountCodes(kBig5Encode), 13704);
  EXPECT_EQ(CountCodes(kJisX0208Encode), 6885 + 1);  // and U+2014
  EXPECT_EQ(CountCells(kGb2312Decode, kGb2312Grid.size(), any), 87 * 94);
  EXPECT_EQ(CountCells(kJisX0208Decode, kJisGrid.size(), any), 6879);
  EXPECT_EQ(CountCells(kJisX0212Decode, kJisGrid.size(), any), 6067);
  EXPECT_EQ(CountCells(kUhcDecode, kUhcGrid.size(), any), 17046);
  EXPECT_EQ(CountCells(kBig5Decode, kBig5Grid.size(), real), 13703);
  EXPECT_EQ(CountCells(kBig5Decode, kBig5Grid.size(), any), 13703 + 7);
  // Cells where code page 932 departs from the standard JIS X 0208 mapping.
  const struct {
    int row, cell;
    char16_t unit;
  } cp932_cells[] = {{0x21, 0x41, 0xFF5E}, {0x21, 0x42, 0x2225}, {0x21, 0x5D, 0xFF0D},
                     {0x21, 0x71, 0xFFE0}, {0x21, 0x72, 0xFFE1}, {0x22, 0x4C, 0xFFE2}};
  // Row 0x21, cell 0x41 is index 0 * 94 + 0x20 = 32. These cells are why a round-trip test below
  // leaves out the look-alikes: U+301C encodes to the pair of this first cell, but the pair
  // decodes to U+FF5E.
  for (const auto& c : cp932_cells) {
    EXPECT_EQ(kJisX0208Decode[kJisGrid.Cell(c.row, c.cell)], c.unit);
  }
  // An empty cell in these rows makes Shift_JIS decoding fall through to the JIS X 0212 table.
  // Lead 0x87 reaches row 0x2D with a trail below 0x9F; leads 0xED and 0xEE reach 0x79 to 0x7C.
  for (int row : {0x2D, 0x79, 0x7A, 0x7B, 0x7C}) {
    SCOPED_TRACE(row);
    for (int cell = 0x21; cell <= 0x7E; ++cell) {
      EXPECT_EQ(kJisX0208Decode[kJisGrid.Cell(row, cell)], 0);
    }
  }
}

// Every character a decoding table holds (and its encoder covers) comes back
// to the same bytes.
TEST(CodepageRoundTripTest, WholeTables) {
  // Shift_JIS needs several ranges because its double-byte leads are interrupted by 0xA1 to 0xDF,
  // which are whole half-width katakana.
  const struct {
    const char* name;
    Decoder decoder;
    Encoder encoder;
    std::vector<std::string> lead_ranges;  // {first lead, last lead, first trail, last trail}
  } pages[] = {
      {"gb2312", DecodeEucCn, ConvertUcs2ToGb2312, {"\xA1\xF7\xA1\xFE"}},
      {"uhc", DecodeUhc, ConvertUcs2ToUhc, {"\x81\xFD\x41\xFE"}},
      {"big5", DecodeBig5, ConvertUcs2ToBig5, {"\xA1\xF9\x40\xFE"}},
      {"shift_jis",
       DecodeShiftJis,
       ConvertUcs2ToShiftJis,
       {"\x81\x84\x40\xFC", "\x88\x9F\x40\xFC", "\xE0\xEA\x40\xFC"}},
  };
  for (const auto& page : pages) {
    SCOPED_TRACE(page.name);
    int checked = 0;
    for (const std::string& r : page.lead_ranges) {
      // A char may be signed; without the cast 0xA1 would be -95 and the loops would run over
      // wrong values.
      const auto u8 = [](char c) { return static_cast<std::uint8_t>(c); };
      for (int lead = u8(r[0]); lead <= u8(r[1]); ++lead) {
        for (int trail = u8(r[2]); trail <= u8(r[3]); ++trail) {
          // Trail 0x7F shares its cell with 0x7E, so it would come back as 0x7E.
          if (trail == 0x7F && page.decoder == DecodeShiftJis) continue;
          const std::string pair = {static_cast<char>(lead), static_cast<char>(trail)};
          const std::u16string text = Decode(page.decoder, pair);
          ASSERT_EQ(text.size(), 1u);
          // U+FFFD: a pair without a character. Below U+2000 GB2312 encodes
          // nothing.
          if (text[0] == 0xFFFD || (text[0] < 0x2000 && page.decoder == DecodeEucCn)) continue;
          const std::string back = Encode(page.encoder, text);
          // The JIS X 0212 fallback of Shift_JIS decoding has no way back
          // (0x2237 there is U+007E).
          if (page.decoder == DecodeShiftJis && (back == "\x81\xAC" || back.size() == 1)) continue;
          EXPECT_EQ(back, pair) << std::hex << lead << " " << trail;
          ++checked;
        }
      }
    }
    // Guards against the skips above leaving little or nothing compared, which would otherwise
    // pass unnoticed.
    EXPECT_GT(checked, 6000);
  }
}

// Every unit an encoder gives a pair for decodes back from that pair.
TEST(CodepageRoundTripTest, EveryEncodedCharacter) {
  const struct {
    const char* name;
    Encoder encoder;
    Decoder decoder;
  } pages[] = {
      {"gb2312", ConvertUcs2ToGb2312, DecodeEucCn},
      {"uhc", ConvertUcs2ToUhc, DecodeUhc},
      {"big5", ConvertUcs2ToBig5, DecodeBig5},
      {"shift_jis", ConvertUcs2ToShiftJis, DecodeShiftJis},
  };
  // Code page 932 gives these the pair of their look-alike.
  const std::u16string shift_jis_folded = u"\u2014\u2016\u2212\u301C\u00A2\u00A3\u00AC\uFFFD";
  for (const auto& page : pages) {
    SCOPED_TRACE(page.name);
    for (unsigned u = 0x80; u <= 0xFFFF; ++u) {
      const std::u16string unit(1, static_cast<char16_t>(u));
      const std::string bytes = Encode(page.encoder, unit);
      // One byte is a question mark or a half-width katakana, and 0x81 0xAC is what Shift_JIS
      // writes for a missing character; neither gives a pair to check.
      if (bytes.size() != 2 || bytes == "\x81\xAC") continue;
      if (page.decoder == DecodeShiftJis &&
          shift_jis_folded.find(unit[0]) != std::u16string::npos) {
        continue;
      }
      EXPECT_EQ(Decode(page.decoder, bytes), unit) << std::hex << u;
    }
  }
}

// Texts that mix one-byte and two-byte codes, so a wrong step length shifts whatever follows. The
// Japanese name ends in half-width katakana, one byte each in Shift_JIS but two in EUC-JP, where
// 0x8E leads them.
TEST(CodepageRoundTripTest, Names) {
  const struct {
    const char* name;
    Encoder encoder;
    Decoder decoder;
    std::u16string text;
  } names[] = {
      {"japanese", ConvertUcs2ToShiftJis, DecodeShiftJis,
       u"\u5C71\u7530 \u592A\u90CE \uFF94\uFF8F\uFF80\uFF9E"},
      {"chinese", ConvertUcs2ToGb2312, DecodeEucCn, u"\u5F20\u4F1F (Zhang Wei)"},
      {"taiwanese", ConvertUcs2ToBig5, DecodeBig5, u"\u9673\u5927\u6587"},
      {"korean", ConvertUcs2ToUhc, DecodeUhc, u"\uAE40\uBBFC\uC900 \uB611"},
  };
  for (const auto& n : names) {
    SCOPED_TRACE(n.name);
    EXPECT_EQ(Decode(n.decoder, Encode(n.encoder, n.text)), n.text);
  }
  // EUC-JP shares the Shift_JIS tables: the same name through EUC-JP bytes.
  EXPECT_EQ(Decode(DecodeEucJp, "\xBB\xB3\xC5\xC4 \xC2\xC0\xCF\xBA \x8E\xD4"),
            u"\u5C71\u7530 \u592A\u90CE \uFF94");
  EXPECT_EQ(Decode(DecodeUtf8, "\xE5\xB1\xB1\xE7\x94\xB0"), u"\u5C71\u7530");
}

// A bad pair no longer ends the re-encoded text with a zero byte: it becomes
// the page's replacement.
TEST(CodepageRoundTripTest, BadPairsNeverBecomeZeroBytes) {
  // The result depends on what the encoder does with U+FFFD: GB2312 and UHC have no code for it
  // and write a question mark, while Big5 has one, 0xA1 0x5A. Single-byte rows drop units from
  // 0x3000 up, so the overlong 0xC0 0x80 disappears and only x is left.
  const struct {
    Decoder decoder;
    Encoder encoder;
    std::string bytes;
    std::string back;
  } cases[] = {
      {DecodeEucCn, ConvertUcs2ToGb2312, "\xB0\x41\xB0\xA1", "?\xB0\xA1"},
      {DecodeUhc, ConvertUcs2ToUhc, "\xA2\xE6\xB0\xA1", "?\xB0\xA1"},
      {DecodeBig5, ConvertUcs2ToBig5, "\xA1\xC3\xA4\x40", "\xA1\x5A\xA4\x40"},
      {DecodeShiftJis, ConvertUcs2ToShiftJis, "\x85\x40\x82\xA0", "\x81\xAC\x82\xA0"},
      {DecodeEucJp, ConvertUcs2ToShiftJis, "\xA9\xA1\xA4\xA2", "\x81\xAC\x82\xA0"},
      {DecodeUtf8, AnsiRow<2>, "\xC0\x80x", "x"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes);
    EXPECT_EQ(Encode(c.encoder, Decode(c.decoder, c.bytes)), c.back);
  }
}

}  // namespace
}  // namespace mfd::codepage
