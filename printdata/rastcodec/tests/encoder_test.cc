#include "printdata/rastcodec/encoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>

#include "printdata/rastcodec/tests/codec_test_support.h"
#include "printdata/rastcodec/tests/encode_for_test.h"

namespace mfd::rastcodec {
namespace {

using test::Encode;
using test::ImageTable;
using test::PackBits;

// The format written out as text, straight from its tables: a check on the
// encoder's code tables, its match counting and its choices.
std::string BitsOf(std::uint32_t value, int bits) {
  std::string s;
  for (int i = bits - 1; i >= 0; --i) s += ((value >> i) & 1) ? '1' : '0';
  return s;
}

std::string LengthText(std::uint32_t n) {
  static const char* const kShort[] = {"", "00", "010", "0110", "0111", "1000", "1001", "10100"};
  if (n <= 7) return kShort[n];
  if (n == 256) return "10101";
  if (n <= 11) return "1011" + BitsOf(n - 8, 2);
  if (n <= 13) return "1100" + BitsOf(n - 12, 2);
  if (n <= 21) return "1101" + BitsOf(n - 14, 3);
  if (n <= 29) return "11100" + BitsOf(n - 22, 3);
  if (n <= 45) return "11101" + BitsOf(n - 30, 4);
  if (n <= 61) return "111100" + BitsOf(n - 46, 4);
  if (n <= 93) return "111101" + BitsOf(n - 62, 5);
  if (n <= 180) return "11111" + BitsOf(n - 94, 7);
  return "111111" + BitsOf(n - 135, 7);
}

std::string LiteralText(std::uint8_t b) {
  if (b == 0x00) return "10110010";
  if (b == 0xFF) return "10110011";
  return "0" + BitsOf(b, 8);
}

struct Ties {
  int up_equals_prev = 0;    // up >= 1, up == prev >= diag: the row above wins
  int prev_equals_diag = 0;  // prev == diag > up: the previous byte wins
};

std::vector<std::uint8_t> ReferenceEncode(const std::vector<std::uint8_t>& src, std::uint32_t width,
                                          Ties* ties = nullptr) {
  std::string bits;
  const std::size_t n = src.size();
  if (n > 0) bits += LiteralText(src[0]);
  std::size_t p = 1;
  while (p < n) {
    std::size_t largest = std::min<std::size_t>(256, n - p);
    auto count = [&](std::size_t back) {
      std::size_t k = 0;
      while (k < largest && src[p + k] == src[p - back + k]) ++k;
      return k;
    };
    std::size_t up = p >= width ? count(width) : 0;
    std::size_t prev = up < 256 ? count(1) : 0;
    std::size_t diag = (up < 256 && p >= width - 1) ? count(width - 1) : 0;
    if (ties != nullptr && up >= 2 && up == prev && up >= diag) ++ties->up_equals_prev;
    if (ties != nullptr && prev >= 2 && prev == diag && prev > up) ++ties->prev_equals_diag;
    if (up == 0 && prev < 2 && diag < 2) {
      bits += LiteralText(src[p]);
      p += 1;
    } else if (up < prev || up < diag) {
      std::size_t length = prev < diag ? diag : prev;
      bits += std::string("11") + (prev < diag ? "010" : "00") +
              LengthText(length == 256 ? 256 : static_cast<std::uint32_t>(length - 1));
      p += length;
    } else {
      bits += "10" + LengthText(static_cast<std::uint32_t>(up));
      p += up;
    }
  }
  bits += "101111111111001";
  std::vector<std::uint8_t> out = PackBits(bits);
  out.resize((out.size() + 15) / 16 * 16, 0);
  return out;
}

std::vector<std::uint8_t> Hex(std::initializer_list<int> bytes, std::size_t padded_to) {
  std::vector<std::uint8_t> out(bytes.begin(), bytes.end());
  out.resize(padded_to, 0);
  return out;
}

TEST(RastcodecEncoderTest, KnownVectors) {
  // The empty source: end code only.
  EXPECT_EQ(Encode({}, 32), Hex({0xBF, 0xF2}, 16));
  // 40 zero bytes: literal 0x00 in 8 bits, then comparator 1 with length 39.
  std::vector<std::uint8_t> zeros(40, 0);
  EXPECT_EQ(Encode(zeros, 32), Hex({0xB2, 0xCE, 0xC5, 0xFF, 0x90}, 16));
}

TEST(RastcodecEncoderTest, FullRowRepeatsAreOneShortTokenPer256Bytes) {
  const std::uint32_t width = 1024;
  std::vector<std::uint8_t> src(width * 2);
  for (std::uint32_t i = 0; i < width; ++i)
    src[i] = src[i + width] = static_cast<std::uint8_t>(i * 7 + 1);
  std::vector<std::uint8_t> out = Encode(src, width);
  std::string bits;
  for (std::uint8_t b : out) bits += BitsOf(b, 8);
  // After the first row, four "10 10101" tokens and the end code.
  std::string tail = "1010101101010110101011010101101111111111001";
  EXPECT_NE(bits.find(tail), std::string::npos);
  EXPECT_EQ(out, ReferenceEncode(src, width));
}

TEST(RastcodecEncoderTest, TiesPreferRowAboveThenPreviousByte) {
  // The reference spells the tie rules out; the table must meet both ties
  // (up == prev, prev == diag) for the comparison to say anything about them.
  Ties ties;
  for (const auto& image : ImageTable()) {
    SCOPED_TRACE(image.name);
    EXPECT_EQ(Encode(image.bytes, image.width), ReferenceEncode(image.bytes, image.width, &ties));
  }
  EXPECT_GT(ties.up_equals_prev, 0);
  EXPECT_GT(ties.prev_equals_diag, 0);
}

TEST(RastcodecEncoderTest, LiteralCosts) {
  // After a first byte, two bytes no reference repeats: 0x00 and 0xFF cost 8
  // bits, others 9.
  struct Case {
    std::vector<std::uint8_t> src;
    std::string bits;
  };
  const Case cases[] = {
      {{0x41, 0x00, 0xFF},
       "0 01000001"
       "10110010"
       "10110011"},
      {{0x41, 0x42, 0x43},
       "0 01000001"
       "0 01000010"
       "0 01000011"},
  };
  for (const Case& c : cases) {
    std::vector<std::uint8_t> expected = PackBits(c.bits + "101111111111001");
    expected.resize(16, 0);
    EXPECT_EQ(Encode(c.src, 32), expected);
  }
}

TEST(RastcodecEncoderTest, StaysWithinSizeRuleAndWritesNothingBeyond) {
  for (const auto& image : ImageTable()) {
    SCOPED_TRACE(image.name);
    std::uint64_t room = MaxEncodedSize(image.bytes.size());
    // Heap buffer of exactly the rule's size: any write beyond trips ASan.
    auto out = std::make_unique<std::uint8_t[]>(room);
    std::uint32_t length = Compress(image.bytes, image.width, out.get());
    EXPECT_LE(length, room);
    EXPECT_EQ(length % 16, 0u);
  }
}

TEST(RastcodecEncoderTest, EmptySourceReadsNothing) {
  // A zero-sized heap block: reading its "first byte" trips ASan.
  auto nothing = std::make_unique<std::uint8_t[]>(0);
  std::uint8_t out[16];
  EXPECT_EQ(Compress(std::span<const std::uint8_t>(nothing.get(), 0), 32, out), 16u);
  EXPECT_EQ(out[0], 0xBF);
  EXPECT_EQ(out[1], 0xF2);
}

// Feeds `source` in bands cut at `cuts`, each band in a buffer of its own
// that is gone when the call returns.
std::vector<std::uint8_t> EncodeInBands(const std::vector<std::uint8_t>& source,
                                        std::uint32_t width, const std::vector<std::size_t>& cuts) {
  std::vector<std::uint8_t> out(MaxEncodedSize(source.size()));
  BandEncoder encoder;
  encoder.Open(static_cast<std::uint32_t>(source.size()), width);
  std::size_t from = 0;
  std::uint32_t count = 0;
  for (std::size_t i = 0; i <= cuts.size(); ++i) {
    std::size_t to = i < cuts.size() ? std::min(cuts[i], source.size()) : source.size();
    auto band = std::make_unique<std::uint8_t[]>(to - from);
    std::copy(source.begin() + from, source.begin() + to, band.get());
    std::uint32_t written = encoder.Write(std::span(band.get(), to - from), out.data());
    EXPECT_GE(written, count);
    count = written;
    from = to;
  }
  out.resize(encoder.Finish(out.data()));
  EXPECT_FALSE(encoder.open());
  return out;
}

TEST(RastcodecBandEncoderTest, EqualsOneCallEncoderHoweverCut) {
  std::mt19937 rng(42);
  for (const auto& image : ImageTable()) {
    SCOPED_TRACE(image.name);
    const std::vector<std::uint8_t> expected = Encode(image.bytes, image.width);
    const std::size_t size = image.bytes.size();
    std::vector<std::vector<std::size_t>> cuttings = {{}};  // one band
    std::vector<std::size_t> rows, singles, random;
    for (std::size_t at = image.width; at < size; at += image.width) rows.push_back(at);
    for (std::size_t at = 1; at < std::min<std::size_t>(size, 700); ++at) singles.push_back(at);
    for (std::size_t at = 0; at < size; at += 1 + rng() % 400) random.push_back(at);
    cuttings.push_back(rows);
    cuttings.push_back(singles);
    cuttings.push_back(random);
    for (std::size_t i = 0; i < cuttings.size(); ++i) {
      SCOPED_TRACE("cutting " + std::to_string(i));
      EXPECT_EQ(EncodeInBands(image.bytes, image.width, cuttings[i]), expected);
    }
  }
}

TEST(RastcodecBandEncoderTest, FinishingEarlyEncodesWhatWasHandedOver) {
  const auto& image = ImageTable()[10];  // sparse text
  std::vector<std::uint8_t> out(MaxEncodedSize(image.bytes.size()));
  BandEncoder encoder;
  encoder.Open(static_cast<std::uint32_t>(image.bytes.size()), image.width);
  const std::size_t handed = 5000;
  encoder.Write(std::span(image.bytes.data(), handed), out.data());
  out.resize(encoder.Finish(out.data()));
  EXPECT_EQ(out, Encode(std::span(image.bytes.data(), handed), image.width));
}

TEST(RastcodecBandEncoderTest, CallWithNothingMissingClosesTheStream) {
  std::vector<std::uint8_t> src(100, 0x41);
  std::vector<std::uint8_t> out(MaxEncodedSize(src.size()));
  BandEncoder encoder;
  encoder.Open(100, 32);
  std::uint32_t count = encoder.Write(src, out.data());
  EXPECT_TRUE(encoder.open());
  EXPECT_EQ(encoder.Write(src, out.data()), count);  // nothing missing: closes, adds nothing
  EXPECT_FALSE(encoder.open());
  out.resize(encoder.Finish(out.data()));
  EXPECT_EQ(out, Encode(src, 32));

  // A stream over an empty source finds nothing at once.
  encoder.Open(0, 32);
  EXPECT_EQ(encoder.Write({}, out.data()), 0u);
  EXPECT_FALSE(encoder.open());
}

}  // namespace
}  // namespace mfd::rastcodec
