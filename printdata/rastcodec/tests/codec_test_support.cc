/*
 * Builds the inputs the codec tests run on and plays the caller's side of a stream. The generators
 * take their bytes from a fixed seed or from the position alone, so a failing image comes back the
 * same on the next run; ImageTable gathers their results into one shared table. For streams, a
 * Prepare overload sets up a feed or a collector, which then goes to FeedRead or CollectWrite as
 * the context. Prepare has to run first, since it points the record at the struct's own buffer.
 */
#include "printdata/rastcodec/tests/codec_test_support.h"

#include <algorithm>
#include <cstring>
#include <random>

namespace mfd::rastcodec::test {
namespace {

std::vector<std::uint8_t> RandomBytes(std::size_t size, std::uint32_t seed) {
  // The standard fixes the output sequence of mt19937, so a seed gives the same bytes on each
  // platform.
  std::mt19937 rng(seed);
  std::vector<std::uint8_t> bytes(size);
  for (auto& b : bytes) b = static_cast<std::uint8_t>(rng());
  return bytes;
}

// One random row repeated, with a few rows changed.
std::vector<std::uint8_t> RepeatedRows(std::uint32_t width, std::uint32_t rows,
                                       std::uint32_t seed) {
  std::vector<std::uint8_t> row = RandomBytes(width, seed);
  std::vector<std::uint8_t> bytes;
  for (std::uint32_t r = 0; r < rows; ++r) {
    // Changes rows 3, 10, 17 and so on in one byte; at width 100, row 3 changes byte 39 and row 10
    // byte 30. The change stays in `row`, so the rows after it again repeat the one above.
    if (r % 7 == 3) row[(r * 13) % width] ^= 0x5A;
    bytes.insert(bytes.end(), row.begin(), row.end());
  }
  return bytes;
}

// Long runs of 0x00 and 0xFF, crossing row ends, with odd bytes between.
std::vector<std::uint8_t> Runs(std::size_t size, std::uint32_t seed) {
  std::mt19937 rng(seed);
  std::vector<std::uint8_t> bytes;
  while (bytes.size() < size) {
    std::uint8_t value =
        (rng() % 3 == 0) ? static_cast<std::uint8_t>(rng()) : (rng() & 1 ? 0xFF : 0x00);
    std::size_t run = 1 + rng() % 700;
    // The last run is clipped so that the result has exactly `size` bytes; the loop condition
    // keeps the subtraction from wrapping.
    bytes.insert(bytes.end(), std::min(run, size - bytes.size()), value);
  }
  return bytes;
}

// Repeating short patterns: matches against 2, 3 and width +- k bytes back.
std::vector<std::uint8_t> Patterns(std::uint32_t width, std::uint32_t rows) {
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(width) * rows);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    std::size_t row = i / width;
    // Evaluated left to right: the remainder first, then times 37. The period goes from 2 to 6
    // with the row, so the largest value is 5 * 37 = 185 and fits a byte.
    bytes[i] = static_cast<std::uint8_t>((i + row) % (2 + row % 5) * 37);
  }
  return bytes;
}

// Filled rectangles of a few values on a blank ground, and staircase edges:
// neighbouring references often match equally far.
std::vector<std::uint8_t> Blocks(std::uint32_t width, std::uint32_t rows, std::uint32_t seed) {
  std::mt19937 rng(seed);
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(width) * rows, 0x00);
  for (int n = 0; n < 40; ++n) {
    std::uint32_t x = rng() % width, y = rng() % rows;
    // `width` must be at least 2, or the remainder by width / 2 divides by zero.
    std::uint32_t w = 1 + rng() % (width / 2), h = 1 + rng() % 20;
    std::uint8_t value = static_cast<std::uint8_t>(0x40 + rng() % 4);
    bool stair = rng() & 1;
    for (std::uint32_t r = y; r < std::min(rows, y + h); ++r) {
      // A staircase moves one byte to the right per row. Once `from` is past the right edge, the
      // loop below stores nothing.
      std::uint32_t from = stair ? x + (r - y) : x;
      for (std::uint32_t c = from; c < std::min(width, from + w); ++c) {
        bytes[static_cast<std::size_t>(r) * width + c] = value;
      }
    }
  }
  return bytes;
}

}  // namespace

std::vector<std::uint8_t> SparseTextPage(std::uint32_t width, std::uint32_t rows,
                                         std::uint32_t seed) {
  // Lines of "glyphs" (small random bit blocks) 50 rows tall with 30-row
  // gaps, margins left blank: mostly zero rows and rows repeating the one above.
  std::mt19937 rng(seed);
  std::vector<std::uint8_t> page(static_cast<std::size_t>(width) * rows, 0);
  const std::uint32_t margin = width / 10;
  // With 300 rows, lines start at rows 15, 95 and 175; 255 is left out because 255 + 50 is not
  // below 285.
  for (std::uint32_t top = rows / 20; top + 50 < rows - rows / 20; top += 80) {
    std::uint32_t x = margin;
    // A glyph is at most 4 bytes wide, so this condition keeps it clear of the right margin.
    while (x + 4 < width - margin) {
      std::uint32_t glyph = 2 + rng() % 3;  // bytes wide
      if (rng() % 6 != 0) {
        std::vector<std::uint8_t> shape(glyph * 8);
        // The AND of two draws sets a bit one time in four, which keeps the glyphs sparse.
        for (auto& b : shape) b = static_cast<std::uint8_t>(rng() & rng());
        for (std::uint32_t y = 0; y < 40; ++y) {
          for (std::uint32_t c = 0; c < glyph; ++c) {
            // Each of the 8 shape rows covers 5 page rows, 40 in all, so most glyph rows repeat
            // the row above.
            page[static_cast<std::size_t>(top + y) * width + x + c] = shape[(y / 5) * glyph + c];
          }
        }
      }
      // One blank byte column follows each glyph; where the draw above skipped a glyph, its whole
      // width stays blank too.
      x += glyph + 1;
    }
  }
  return page;
}

const std::vector<TestImage>& ImageTable() {
  // Built on the first call and shared afterwards. Tests pick images by position (10 is sparse
  // text, 12 is repeated rows), so new entries belong at the end.
  static const std::vector<TestImage> table = [] {
    std::vector<TestImage> t;
    t.push_back({"empty", 32, {}});
    t.push_back({"one byte", 32, {0x41}});
    t.push_back({"one zero byte", 32, {0x00}});
    t.push_back({"two bytes", 2047, {0xFF, 0xFF}});
    t.push_back({"random one row w32", 32, RandomBytes(32, 1)});
    t.push_back({"random one row w2047", 2047, RandomBytes(2047, 2)});
    t.push_back({"random w33 partial row", 33, RandomBytes(33 * 9 + 5, 3)});
    t.push_back({"random w620", 620, RandomBytes(620 * 12, 4)});
    t.push_back({"zeros w32", 32, std::vector<std::uint8_t>(32 * 40, 0x00)});
    t.push_back({"ones w2047", 2047, std::vector<std::uint8_t>(2047 * 3, 0xFF)});
    t.push_back({"sparse text w620", 620, SparseTextPage(620, 300, 5)});
    t.push_back({"sparse text w2047", 2047, SparseTextPage(2047, 120, 6)});
    t.push_back({"repeated rows w100", 100, RepeatedRows(100, 60, 7)});
    t.push_back({"repeated rows w2047", 2047, RepeatedRows(2047, 12, 8)});
    t.push_back({"runs w64", 64, Runs(64 * 200, 9)});
    t.push_back({"runs w1000 one row", 1000, Runs(1000, 10)});
    t.push_back({"patterns w37", 37, Patterns(37, 50)});
    t.push_back({"patterns w512", 512, Patterns(512, 20)});
    t.push_back({"blocks w48", 48, Blocks(48, 200, 11)});
    t.push_back({"blocks w700", 700, Blocks(700, 60, 12)});
    return t;
  }();
  return table;
}

std::vector<std::uint8_t> PackBits(std::string_view bits) {
  std::vector<std::uint8_t> bytes;
  // Starting at 8 makes the first bit open a byte, and an empty text gives no bytes at all.
  int used = 8;
  for (char c : bits) {
    if (c == ' ') continue;
    if (used == 8) {
      bytes.push_back(0);
      used = 0;
    }
    // "10 1111111111001" is 15 bits and packs to 0xBF 0xF2, the last bit being filler.
    if (c == '1') bytes.back() |= static_cast<std::uint8_t>(0x80 >> used);
    ++used;
  }
  return bytes;
}

void Prepare(StreamFeed& feed, std::span<const std::uint8_t> input, std::size_t chunk) {
  feed.input.assign(input.begin(), input.end());
  feed.chunk = chunk;
  feed.offset = 0;
  feed.reads = 0;
  // Zero never stops the feed, because FeedRead counts up before it compares. A test that wants a
  // stop must set this after Prepare.
  feed.stop_after_reads = 0;
  feed.buffer.assign(std::max<std::size_t>(chunk, 1), 0xCD);
  // The record starts with nothing unread, so the first FeedRead only adds new bytes.
  feed.record = StStream{feed.buffer.data(), 0, 0};
}

void Prepare(StreamCollector& collector, std::uint32_t capacity) {
  collector.output.clear();
  collector.writes = 0;
  collector.stop_after_writes = 0;
  collector.buffer.assign(capacity, 0xCD);
  collector.record = StStream{collector.buffer.data(), capacity, 0};
}

int FeedRead(StStream* stream, void* context) {
  auto* feed = static_cast<StreamFeed*>(context);
  if (++feed->reads == feed->stop_after_reads) return -1;
  // Keep what is unread at the front, then add up to `chunk` new bytes.
  std::uint32_t unread = stream->nSize - stream->nPos;
  // Source and target can overlap in the same buffer, hence memmove.
  if (unread > 0) std::memmove(feed->buffer.data(), stream->pbBuf + stream->nPos, unread);
  // Unread bytes count towards `chunk`, so the buffer is not overrun: with a chunk of 4 and 1 byte
  // unread, at most 3 are added. When the input is used up n is 0, and a reader with nothing
  // unread gets an empty record, which StreamBitReader takes as the end.
  std::size_t n = std::min(feed->chunk - std::min<std::size_t>(unread, feed->chunk),
                           feed->input.size() - feed->offset);
  if (n > 0) std::memcpy(feed->buffer.data() + unread, feed->input.data() + feed->offset, n);
  feed->offset += n;
  stream->pbBuf = feed->buffer.data();
  stream->nPos = 0;
  stream->nSize = static_cast<std::uint32_t>(unread + n);
  return 0;
}

int CollectWrite(StStream* stream, void* context) {
  auto* collector = static_cast<StreamCollector*>(context);
  // A stopping call returns before collecting, so the bytes of that hand-over are missing from
  // `output`.
  if (++collector->writes == collector->stop_after_writes) return -1;
  // nPos is the number of bytes handed over, nSize only the room. The record is left as it is;
  // StreamSink puts its kept bytes back and sets nPos itself.
  collector->output.insert(collector->output.end(), stream->pbBuf, stream->pbBuf + stream->nPos);
  return 0;
}

}  // namespace mfd::rastcodec::test
