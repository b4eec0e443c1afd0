/*
 * Tests Decode on three kinds of input: table images put through Encode, bit texts written by hand
 * and packed by PackBits, and random token streams for which Generate works out the expected bytes
 * along with the bits. The checks cover the decoded bytes, the error kind for cut or malformed
 * streams, the output capacity and the bytes behind the data. A stream has to be decoded with the
 * offset table it was made for, because a copy token names a table entry and not a distance.
 */
#include "printdata/rastcodec/decoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>

#include "printdata/rastcodec/encoder.h"
#include "printdata/rastcodec/tests/codec_test_support.h"
#include "printdata/rastcodec/tests/encode_for_test.h"

namespace mfd::rastcodec {
namespace decoder_test {

using test::Encode;
using test::ImageTable;
using test::PackBits;

// Decodes `in` from an exact-size heap copy (a read past it trips ASan).
Result<std::uint32_t> DecodeExact(std::span<const std::uint8_t> in, std::span<std::uint8_t> out,
                                  const OffsetTable& offsets) {
  auto copy = std::make_unique<std::uint8_t[]>(in.size());
  std::copy(in.begin(), in.end(), copy.get());
  return Decode(std::span(copy.get(), in.size()), out, offsets);
}

// Returns the decoded bytes, or none after recording a test failure. EXPECT is used because ASSERT
// needs a function returning void; the ternaries keep a failed result from being dereferenced.
std::vector<std::uint8_t> DecodeAll(std::span<const std::uint8_t> in, std::size_t capacity,
                                    const OffsetTable& offsets) {
  std::vector<std::uint8_t> out(capacity);
  Result<std::uint32_t> n = DecodeExact(in, out, offsets);
  EXPECT_TRUE(n.ok()) << (n.ok() ? "" : n.error().message);
  out.resize(n.ok() ? *n : 0);
  return out;
}

TEST(RastcodecDecoderTest, RoundTripsImageTable) {
  for (const auto& image : ImageTable()) {
    SCOPED_TRACE(image.name);
    std::vector<std::uint8_t> encoded = Encode(image.bytes, image.width);
    OffsetTable offsets = MakeOffsetTable(OffsetKind::kPlain, image.width);
    // The extra byte leaves room for the zero that Decode stores behind the data.
    EXPECT_EQ(DecodeAll(encoded, image.bytes.size() + 1, offsets), image.bytes);
  }
}

TEST(RastcodecDecoderTest, EmptyStreamGivesNoBytesAndOneZeroByte) {
  const OffsetTable offsets = MakeOffsetTable(OffsetKind::kPlain, 32);
  // The end code alone: "10 1111111111001" and one filler bit.
  std::vector<std::uint8_t> stream = {0xBF, 0xF2};
  stream.resize(16, 0);
  std::uint8_t out[4] = {0xCD, 0xCD, 0xCD, 0xCD};
  Result<std::uint32_t> n = Decode(stream, out, offsets);
  ASSERT_TRUE(n.ok());
  EXPECT_EQ(*n, 0u);
  EXPECT_EQ(out[0], 0x00);
  EXPECT_EQ(out[1], 0xCD);
  // No room: nothing stored.
  EXPECT_TRUE(Decode(stream, std::span<std::uint8_t>(), offsets).ok());
}

TEST(RastcodecDecoderTest, FinishesWhenEndCodeIsWhollyInTheInput) {
  const OffsetTable offsets = MakeOffsetTable(OffsetKind::kPlain, 32);
  std::uint8_t out[64];
  struct Case {
    const char* why;
    std::string bits;
    bool ok;
  };
  // The second case is 9 + 15 = 24 bits and ends exactly on a byte. In the last one, 7 filler bits
  // follow the literal; with two more zeros from past the end they would read as a literal 0x00,
  // so the decoder has to notice that it ran out.
  const Case cases[] = {
      {"end code in two bytes", "10 1111111111001", true},
      {"end code ending on the last bit", "0 01000001 10 1111111111001", true},
      {"no bytes", "", false},           // no end code
      {"one byte", "10 111111", false},  // end code cut
      {"end code cut at a byte end", "0 01000001 10 11111", false},
      {"zero filling would read as literals", "0 01000001", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    std::vector<std::uint8_t> in = PackBits(c.bits);
    Result<std::uint32_t> n = DecodeExact(in, out, offsets);
    EXPECT_EQ(n.ok(), c.ok);
    if (!n.ok()) {
      EXPECT_EQ(n.error().kind, ErrorKind::kTruncated);
    }
  }
}

TEST(RastcodecDecoderTest, EveryCutBeforeTheEndCodeIsTruncated) {
  const auto& image = ImageTable()[10];  // sparse text
  std::vector<std::uint8_t> encoded = Encode(image.bytes, image.width);
  const OffsetTable offsets = MakeOffsetTable(OffsetKind::kPlain, image.width);
  // Large enough for the whole image, so that running out of output cannot hide the truncation.
  std::vector<std::uint8_t> out(image.bytes.size() + 1);
  // The end code's last bit lies in the last non-zero byte.
  std::size_t whole = encoded.size();
  while (whole > 0 && encoded[whole - 1] == 0) --whole;
  // Starts at 0, so the empty input is covered as well.
  for (std::size_t cut = 0; cut < whole; ++cut) {
    Result<std::uint32_t> n = DecodeExact(std::span(encoded.data(), cut), out, offsets);
    ASSERT_FALSE(n.ok()) << cut;
    EXPECT_EQ(n.error().kind, ErrorKind::kTruncated) << cut;
    EXPECT_LE(n.error().offset, cut);
  }
  EXPECT_TRUE(DecodeExact(std::span(encoded.data(), whole), out, offsets).ok());
}

TEST(RastcodecDecoderTest, OutputCapacityIsNeverPassed) {
  const auto& image = ImageTable()[12];  // repeated rows
  std::vector<std::uint8_t> encoded = Encode(image.bytes, image.width);
  const OffsetTable offsets = MakeOffsetTable(OffsetKind::kPlain, image.width);
  const std::size_t size = image.bytes.size();
  // For this image of 100 * 60 bytes the capacities are 0, 1, 3000 and 5999. The whole stream is
  // given each time, so the missing room is the only reason to fail.
  for (std::size_t capacity : {std::size_t{0}, std::size_t{1}, size / 2, size - 1}) {
    SCOPED_TRACE(capacity);
    auto out = std::make_unique<std::uint8_t[]>(capacity);
    Result<std::uint32_t> n = Decode(encoded, std::span(out.get(), capacity), offsets);
    ASSERT_FALSE(n.ok());
    EXPECT_EQ(n.error().kind, ErrorKind::kTooLarge);
  }
  // Exactly the decoded size: succeeds, with no zero byte behind the data.
  auto out = std::make_unique<std::uint8_t[]>(size);
  Result<std::uint32_t> n = Decode(encoded, std::span(out.get(), size), offsets);
  ASSERT_TRUE(n.ok());
  EXPECT_EQ(*n, size);
}

TEST(RastcodecDecoderTest, CopyBeforeTheStartIsRejected) {
  const OffsetTable offsets = MakeOffsetTable(OffsetKind::kPlain, 32);
  std::uint8_t out[64];
  // The offsets are 32 at position 0, 1 at position 0, and 31 at position 1. An end code is added
  // to each below, so the streams are complete and fail only for the copy.
  const char* const streams[] = {
      "10 00",                 // row above, at position 0
      "11 00 00",              // previous byte, at position 0
      "0 01000001 11 010 00",  // width - 1 back from position 1
  };
  for (const char* bits : streams) {
    SCOPED_TRACE(bits);
    Result<std::uint32_t> n =
        Decode(PackBits(std::string(bits) + " 10 1111111111001"), out, offsets);
    ASSERT_FALSE(n.ok());
    EXPECT_EQ(n.error().kind, ErrorKind::kMalformed);
  }
}

// Texts of the codes, for hand-written streams.
std::string Bits(std::uint32_t value, int bits) {
  std::string s;
  // Most significant bit first, the order PackBits expects: Bits(5, 4) is "0101". Higher bits of
  // `value` that do not fit are dropped.
  for (int i = bits - 1; i >= 0; --i) s += ((value >> i) & 1) ? '1' : '0';
  return s;
}

std::string ComparatorText(int index) {
  Code c = CodeTables::Get().Comparator(index);
  return Bits(c.value, c.bits);
}

// Length code texts as a decoder reads them, including the long forms
// 257..262 the encoder never writes.
std::string LengthText(std::uint32_t n) {
  // 257 gives 122 (1111010) and 262 gives 127 (1111111), the largest value 7 bits hold, so `n`
  // must not exceed 262. The same form for 256 would be 111111 1111001, which after "10" is the
  // end code.
  if (n > 256) return "111111" + Bits(n - 135, 7);
  Code c = CodeTables::Get().Length(n);
  return Bits(c.value, c.bits);
}

bool StartsWithComparator(const std::string& bits) {
  for (int i = 1; i <= kComparatorCount; ++i) {
    std::string c = ComparatorText(i);
    // Tests both directions: the text may begin with a comparator, or be so short that the bits of
    // the next token could complete one.
    if (bits.compare(0, c.size(), c) == 0 || c.compare(0, bits.size(), bits) == 0) return true;
  }
  return false;
}

// Random valid token streams with the bytes they stand for: literals in all
// three forms, copies through every comparator (and through none), lengths
// 1..262.
struct GeneratedStream {
  // Text for PackBits; it must stay in step with `expected`, so a token is added to both or to
  // neither.
  std::string bits;
  std::vector<std::uint8_t> expected;
};

GeneratedStream Generate(std::uint32_t seed, const OffsetTable& offsets) {
  std::mt19937 rng(seed);
  GeneratedStream g;
  auto& out = g.expected;
  auto copy = [&](std::uint32_t offset, std::uint32_t n) {
    // Goes byte by byte because a copy may overlap its own output: with offset 1 and n 5, the last
    // byte is repeated five times.
    for (std::uint32_t k = 0; k < n; ++k) out.push_back(out[out.size() - offset]);
  };
  while (out.size() < 3000) {
    int what = rng() % 10;
    // Only literals until offsets[0] + 21 bytes exist. The copies below rely on no table entry
    // reaching further back than that.
    if (what < 3 || out.size() < offsets[0] + 21) {
      std::uint8_t b = static_cast<std::uint8_t>(rng());
      // 0x00 and 0xFF have 8-bit forms of their own; other values take a 0 and their 8 bits.
      g.bits += b == 0 ? "10110010" : b == 0xFF ? "10110011" : "0" + Bits(b, 8);
      out.push_back(b);
    } else if (what < 5) {  // row above: 10 + length 1..262 (not the long 256, the end code)
      std::uint32_t n = 1 + rng() % 262;
      std::string text = LengthText(n);
      // After "10", these lengths would read as the literals 0x00 (10110010) and 0xFF (10110011).
      // Nothing has been added yet, so the loop just draws again.
      if (text.starts_with("110010") || text.starts_with("110011")) continue;
      g.bits += "10" + text;
      copy(offsets[0], n);
    } else if (what < 9) {  // comparator 1..21
      int index = 1 + static_cast<int>(rng() % kComparatorCount);
      std::uint32_t length = 1 + rng() % 262;
      g.bits += "11" + ComparatorText(index) + LengthText(length);
      // Under "11" a length copies one byte more than it says, except 256: 14 copies 15, while 255
      // and 256 both copy 256.
      copy(offsets[index], length == 256 ? 256 : length + 1);
    } else {  // "11" with no comparator: the length code follows at once
      std::uint32_t length = 1 + rng() % 262;
      std::string text = LengthText(length);
      // A length that could be taken for a comparator cannot follow "11" directly, as the decoder
      // would then use another offset and read the length from later bits.
      if (StartsWithComparator(text)) continue;
      g.bits += "11" + text;
      copy(offsets[0], length == 256 ? 256 : length + 1);
    }
  }
  g.bits += "10 1111111111001";
  return g;
}

TEST(RastcodecDecoderTest, ReadsEveryTokenFormWithBothOffsetTables) {
  for (OffsetKind kind : {OffsetKind::kPlain, OffsetKind::kMultiBit}) {
    for (std::uint32_t width : {32u, 100u, 2047u}) {
      const OffsetTable offsets = MakeOffsetTable(kind, width);
      for (std::uint32_t seed = 1; seed <= 5; ++seed) {
        SCOPED_TRACE(std::to_string(width) + " seed " + std::to_string(seed));
        // The stream depends on the table as well as the seed, so it is generated anew for each
        // table.
        GeneratedStream g = Generate(seed, offsets);
        EXPECT_EQ(DecodeAll(PackBits(g.bits), g.expected.size() + 1, offsets), g.expected);
      }
    }
  }
}

// Whole streams and streams cut short, decoded into more room than they
// need: the bytes behind the data keep their values (the decoder's blocks
// run past its last token), but for the zero byte after a whole stream.
TEST(RastcodecDecoderTest, BytesBehindTheDataKeepTheirValues) {
  // Neither 0x00 nor the value of a fresh vector, so a stray zero byte shows up.
  constexpr std::uint8_t kStale = 0xA5;
  struct Case {
    std::string name;
    std::vector<std::uint8_t> stream;
    std::vector<std::uint8_t> expected;
    // Kept per case, since the images use plain tables and the generated streams multi-bit ones.
    OffsetTable offsets;
  };
  std::vector<Case> cases;
  for (const auto& image : ImageTable()) {
    cases.push_back({image.name, Encode(image.bytes, image.width), image.bytes,
                     MakeOffsetTable(OffsetKind::kPlain, image.width)});
  }
  for (std::uint32_t width : {100u, 2047u}) {
    const OffsetTable offsets = MakeOffsetTable(OffsetKind::kMultiBit, width);
    // The width doubles as the seed.
    GeneratedStream g = Generate(width, offsets);
    cases.push_back(
        {"generated multi-bit " + std::to_string(width), PackBits(g.bits), g.expected, offsets});
  }
  for (const Case& c : cases) {
    // Only the full stream is required to succeed. For the shorter cuts the checks below follow
    // whatever n.ok() says.
    for (std::size_t cut : {c.stream.size(), c.stream.size() / 2, c.stream.size() / 5}) {
      SCOPED_TRACE(c.name + " cut at " + std::to_string(cut));
      std::vector<std::uint8_t> out(c.expected.size() + 700, kStale);
      Result<std::uint32_t> n = DecodeExact(std::span(c.stream.data(), cut), out, c.offsets);
      if (cut == c.stream.size()) {
        ASSERT_TRUE(n.ok());
      }
      // Decoded bytes, then (after a whole stream) one zero byte, then stale.
      std::size_t at = 0;
      while (at < c.expected.size() && out[at] == c.expected[at]) ++at;
      // In a cut stream the scan may run on over an undecoded byte whose expected value happens to
      // be 0xA5. That does no harm: the byte skipped holds the stale value anyway.
      if (n.ok()) {
        ASSERT_EQ(at, c.expected.size());
        EXPECT_EQ(out[at++], 0);
      }
      // Compares the count of stale bytes with the length of the rest, so a single changed byte
      // fails.
      EXPECT_EQ(std::count(out.begin() + at, out.end(), kStale), out.end() - (out.begin() + at));
    }
  }
}

TEST(RastcodecDecoderTest, LengthCodeBoundaries) {
  // Decoded against a row of distinct bytes, so a copy's length shows.
  const OffsetTable offsets = MakeOffsetTable(OffsetKind::kPlain, 32);
  std::string row;
  // 32 literals, 0x20 to 0x3F, are one full row at width 32, just enough for a copy from the row
  // above.
  for (int i = 0; i < 32; ++i) row += "0" + Bits(0x20 + i, 8);
  struct Case {
    const char* why;
    std::string token;
    std::uint32_t copied;
  };
  // The first two codes are neighbours in their leading 12 bits, 111111010110 (4054) and
  // 111111010111 (4055), where the short form gives way to the long one. The long form adds 135 to
  // its 7 bits: 0101110 is 46, giving 181. In the fourth case 110010 follows a comparator, so it
  // is a length and not part of the 0x00 literal.
  const Case cases[] = {
      {"12 bits 4054: short form 180", "10 11111 1010110", 180},
      {"12 bits 4055: long form 181", "10 111111 0101110", 181},
      {"long form 262", "10 111111 1111111", 262},
      {"under 11, 110010 is a length (14 + 1)", "11 00 110010", 15},
      {"256 copies 256 under 11", "11 00 10101", 256},
      {"255 copies 256 under 11", "11 00 111111 1111000", 256},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    std::vector<std::uint8_t> out(2000);
    Result<std::uint32_t> n = Decode(PackBits(row + c.token + "10 1111111111001"), out, offsets);
    ASSERT_TRUE(n.ok());
    EXPECT_EQ(*n, 32 + c.copied);
  }
}

}  // namespace decoder_test
}  // namespace mfd::rastcodec
