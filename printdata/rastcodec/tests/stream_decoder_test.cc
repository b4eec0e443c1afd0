/*
 * Runs encoded images and hand-built bit strings through DecodeStream and checks the bytes that
 * reach the write callback, or the kind of error. Input arrives through a read callback in chunks
 * of a chosen size, and output leaves through a write callback each time the buffer is handed
 * over. The caller also supplies a keep buffer of KeepSize bytes, because later copies refer back
 * to output that has already left. An output capacity of the keep size plus 256, the longest copy,
 * is the smallest at which the tests demand success; below it, decoding may fail but must stay
 * inside the buffer.
 */
#include "printdata/rastcodec/stream_decoder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "printdata/rastcodec/decoder.h"
#include "printdata/rastcodec/encoder.h"
#include "printdata/rastcodec/tests/codec_test_support.h"
#include "printdata/rastcodec/tests/encode_for_test.h"

namespace mfd::rastcodec {
namespace {

using test::CollectWrite;
using test::Encode;
using test::FeedRead;
using test::ImageTable;
using test::PackBits;
using test::StreamCollector;
using test::StreamFeed;

struct StreamRun {
  Result<void> result;
  StreamFeed feed;
  StreamCollector collector;
};

// Prepares both ends, decodes, and returns everything for inspection. A stop count of 0 lets that
// callback run to the end; a count of n makes its nth call stop the decoder. The run is built in
// place on the heap, so the records the decoder got by address are the ones the caller examines.
std::unique_ptr<StreamRun> RunStream(std::span<const std::uint8_t> input, std::size_t chunk,
                                     std::uint32_t capacity, OffsetKind kind, std::uint32_t width,
                                     int stop_read = 0, int stop_write = 0) {
  auto run = std::make_unique<StreamRun>();
  test::Prepare(run->feed, input, chunk);
  test::Prepare(run->collector, capacity);
  run->feed.stop_after_reads = stop_read;
  run->collector.stop_after_writes = stop_write;
  // The history buffer has to match the same kind and width as the offset table, and is needed
  // only while DecodeStream runs.
  std::vector<std::uint8_t> keep(KeepSize(kind, width));
  run->result = DecodeStream(StreamEnds{&run->feed.record, FeedRead, &run->feed,
                                        &run->collector.record, CollectWrite, &run->collector},
                             MakeOffsetTable(kind, width), keep);
  return run;
}

TEST(RastcodecStreamDecoderTest, MatchesInMemoryDecoderOverImageTable) {
  for (const auto& image : ImageTable()) {
    SCOPED_TRACE(image.name);
    std::vector<std::uint8_t> encoded = Encode(image.bytes, image.width);
    const std::uint32_t keep = KeepSize(OffsetKind::kPlain, image.width);
    // Chunks of 1 and 7 bytes split codes across reads, while the last size delivers the stream in
    // one piece.
    for (std::size_t chunk : {std::size_t{1}, std::size_t{7}, encoded.size()}) {
      // The first capacity leaves exactly 256 bytes beside the history. The other two move the
      // hand-overs to different places in the image.
      for (std::uint32_t capacity : {keep + 256, keep + 257, keep + 1000}) {
        SCOPED_TRACE("chunk " + std::to_string(chunk) + " capacity " + std::to_string(capacity));
        auto run = RunStream(encoded, chunk, capacity, OffsetKind::kPlain, image.width);
        ASSERT_TRUE(run->result.ok()) << run->result.error().message;
        EXPECT_EQ(run->collector.output, image.bytes);
        // Last hand-over: nSize is the bytes in it.
        EXPECT_EQ(run->collector.record.nSize, run->collector.record.nPos);
      }
    }
  }
}

TEST(RastcodecStreamDecoderTest, MultiBitOffsetsReachTwentyBack) {
  // Literals, then a copy through comparator 21 (width + 20 back) in a stream
  // whose output is handed over many times.
  const std::uint32_t width = 40;
  std::string bits;
  std::vector<std::uint8_t> expected;
  for (int round = 0; round < 40; ++round) {
    for (int i = 0; i < 70; ++i) {
      // The values run from 1 to 250, so 0x00 and 0xFF, which have 8-bit codes of their own, do
      // not occur and each literal is a 0 followed by the byte.
      std::uint8_t b = static_cast<std::uint8_t>(1 + (round * 70 + i) % 250);
      std::string byte;
      for (int k = 7; k >= 0; --k) byte += ((b >> k) & 1) ? '1' : '0';
      bits += "0" + byte;
      expected.push_back(b);
    }
    // Copies other than from the row above store their length less one, which is why the code for
    // 4 yields five bytes.
    bits += "11 1111110 0111";  // comparator 21, length 4: five bytes from width + 20 back
    // The index is worked out again as expected grows, so it moves along with the copy. In the
    // first round the size is 70 and the bytes come from positions 10 to 14, which hold 11 to 15.
    for (int k = 0; k < 5; ++k) expected.push_back(expected[expected.size() - width - 20]);
  }
  bits += "10 1111111111001";
  std::vector<std::uint8_t> stream = PackBits(bits);
  auto run = RunStream(stream, 1, KeepSize(OffsetKind::kMultiBit, width) + 256,
                       OffsetKind::kMultiBit, width);
  ASSERT_TRUE(run->result.ok()) << run->result.error().message;
  EXPECT_EQ(run->collector.output, expected);
  // 40 rounds of 75 bytes make 3000 bytes. Without several hand-overs the copies would not be
  // tested against history that has left the buffer.
  EXPECT_GT(run->collector.writes, 5);
}

TEST(RastcodecStreamDecoderTest, ShortAndEmptyInputs) {
  struct Case {
    const char* why;
    std::vector<std::uint8_t> input;
    bool ok;
  };
  const Case cases[] = {
      {"two bytes holding the end code", {0xBF, 0xF2}, true},
      {"one byte", {0xBF}, false},  // end code cut
      {"nothing", {}, false},       // no end code
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    for (std::size_t chunk : {std::size_t{1}, std::size_t{16}}) {
      // None of the inputs produces output, so the capacity of 300 plays no part in the results.
      auto run = RunStream(c.input, chunk, 300, OffsetKind::kPlain, 32);
      EXPECT_EQ(run->result.ok(), c.ok);
      if (!c.ok) {
        EXPECT_EQ(run->result.error().kind, ErrorKind::kTruncated);
      }
    }
  }
}

TEST(RastcodecStreamDecoderTest, TruncatedInputFailsWithoutReadingPast) {
  const auto& image = ImageTable()[13];  // repeated rows, width 2047
  std::vector<std::uint8_t> encoded = Encode(image.bytes, image.width);
  // The encoder pads with zero bytes to a multiple of 16, and cutting only padding would leave a
  // valid stream. The end code finishes with a 1 bit, so the last nonzero byte holds its final bit
  // and a cut at whole - 1 always damages it.
  std::size_t whole = encoded.size();
  while (encoded[whole - 1] == 0) --whole;
  for (std::size_t cut : {std::size_t{2}, whole / 2, whole - 1}) {
    SCOPED_TRACE(cut);
    auto run = RunStream(std::span(encoded.data(), cut), 3, 4096, OffsetKind::kPlain, image.width);
    ASSERT_FALSE(run->result.ok());
    EXPECT_EQ(run->result.error().kind, ErrorKind::kTruncated);
  }
}

TEST(RastcodecStreamDecoderTest, CallbacksStopTheDecoder) {
  const auto& image = ImageTable()[10];
  std::vector<std::uint8_t> encoded = Encode(image.bytes, image.width);
  // The smallest capacity that must succeed also gives the most hand-overs, which the case that
  // stops at the third write depends on.
  const std::uint32_t capacity = KeepSize(OffsetKind::kPlain, image.width) + 256;
  struct Case {
    const char* why;
    int stop_read, stop_write;
  };
  const Case cases[] = {{"first read", 1, 0},
                        {"a later read", 50, 0},
                        {"first write", 0, 1},
                        {"a later write", 0, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    auto run =
        RunStream(encoded, 1, capacity, OffsetKind::kPlain, image.width, c.stop_read, c.stop_write);
    ASSERT_FALSE(run->result.ok());
    EXPECT_EQ(run->result.error().kind, ErrorKind::kCancelled);
    // The stopping call is itself counted, so equality means that no call followed it.
    if (c.stop_read) {  // not called again
      EXPECT_EQ(run->feed.reads, c.stop_read);
    }
    if (c.stop_write) {
      EXPECT_EQ(run->collector.writes, c.stop_write);
    }
  }
  // Stopping at the last write still fails.
  auto whole = RunStream(encoded, 64, capacity, OffsetKind::kPlain, image.width);
  ASSERT_TRUE(whole->result.ok());
  auto last =
      RunStream(encoded, 64, capacity, OffsetKind::kPlain, image.width, 0, whole->collector.writes);
  EXPECT_FALSE(last->result.ok());
}

TEST(RastcodecStreamDecoderTest, SmallOutputBuffersFailInsideTheirBounds) {
  // Capacities at and below the keep size: flushes find K bytes or fewer
  // filled and cannot free room; the decoder fails, touching nothing outside.
  const auto& image = ImageTable()[14];  // runs, width 64
  std::vector<std::uint8_t> encoded = Encode(image.bytes, image.width);
  const std::uint32_t keep = KeepSize(OffsetKind::kPlain, image.width);
  for (std::uint32_t capacity : {0u, 1u, keep - 1, keep, keep + 1, keep + 100}) {
    SCOPED_TRACE(capacity);
    StreamFeed feed;
    test::Prepare(feed, encoded, 5);
    StreamCollector collector;
    // An exact-size heap buffer: a write outside trips ASan.
    auto buffer = std::make_unique<std::uint8_t[]>(capacity);
    // The record is filled in by hand, so that its buffer is the exact-size block above.
    collector.record = StStream{buffer.get(), capacity, 0};
    std::vector<std::uint8_t> keep_buffer(keep);
    Result<void> r = DecodeStream(
        StreamEnds{&feed.record, FeedRead, &feed, &collector.record, CollectWrite, &collector},
        MakeOffsetTable(OffsetKind::kPlain, image.width), keep_buffer);
    // Either result is accepted, since above the keep size short tokens may still fit. A success
    // must deliver the complete image.
    if (r.ok()) {
      EXPECT_EQ(collector.output, image.bytes);
    } else {
      EXPECT_EQ(r.error().kind, ErrorKind::kTooLarge);
      // Whatever was handed over is the start of the image.
      ASSERT_LE(collector.output.size(), image.bytes.size());
      // This form of std::equal reads as many image bytes as there is output, so the size check
      // has to come first.
      EXPECT_TRUE(
          std::equal(collector.output.begin(), collector.output.end(), image.bytes.begin()));
    }
  }
}

TEST(RastcodecStreamDecoderTest, MissingKeepBufferFailsBeforeAnyCallback) {
  StreamFeed feed;
  std::vector<std::uint8_t> encoded = Encode(ImageTable()[4].bytes, 32);
  test::Prepare(feed, encoded, 4);
  StreamCollector collector;
  test::Prepare(collector, 400);
  Result<void> r = DecodeStream(
      StreamEnds{&feed.record, FeedRead, &feed, &collector.record, CollectWrite, &collector},
      MakeOffsetTable(OffsetKind::kPlain, 32), {});
  ASSERT_FALSE(r.ok());
  // Zero counts on both sides show that the empty keep buffer was refused before any input was
  // consumed or output handed over.
  EXPECT_EQ(feed.reads, 0);
  EXPECT_EQ(collector.writes, 0);
}

// A write callback that switches between two buffers at every hand-over.
struct DoubleBuffer {
  std::vector<std::uint8_t> a, b;
  std::vector<std::uint8_t> output;
};

// nPos is the number of valid bytes at a hand-over, and they are saved before the record is
// pointed elsewhere. Pointer and size must change together because the two buffers differ in
// length. Returning 0 lets the decoder go on.
int SwitchBuffers(StStream* stream, void* context) {
  auto* d = static_cast<DoubleBuffer*>(context);
  d->output.insert(d->output.end(), stream->pbBuf, stream->pbBuf + stream->nPos);
  std::vector<std::uint8_t>& next = stream->pbBuf == d->a.data() ? d->b : d->a;
  // With the other buffer overwritten, a copy that reaches back before this hand-over comes out
  // right only if the decoder restores the history itself.
  std::fill(next.begin(), next.end(), 0xEE);  // stale contents must not matter
  stream->pbBuf = next.data();
  stream->nSize = static_cast<std::uint32_t>(next.size());
  return 0;
}

TEST(RastcodecStreamDecoderTest, WriteMaySwitchBuffers) {
  const auto& image = ImageTable()[16];  // patterns, width 37
  std::vector<std::uint8_t> encoded = Encode(image.bytes, image.width);
  const std::uint32_t capacity = KeepSize(OffsetKind::kPlain, image.width) + 256;
  StreamFeed feed;
  test::Prepare(feed, encoded, 9);
  // The second buffer is 40 bytes longer, so the decoder has to read nSize again after each
  // hand-over. d must stay in place during decoding, since the record points into its vectors.
  DoubleBuffer d{std::vector<std::uint8_t>(capacity), std::vector<std::uint8_t>(capacity + 40), {}};
  StStream out{d.a.data(), capacity, 0};
  std::vector<std::uint8_t> keep(KeepSize(OffsetKind::kPlain, image.width));
  Result<void> r = DecodeStream(StreamEnds{&feed.record, FeedRead, &feed, &out, SwitchBuffers, &d},
                                MakeOffsetTable(OffsetKind::kPlain, image.width), keep);
  ASSERT_TRUE(r.ok()) << r.error().message;
  EXPECT_EQ(d.output, image.bytes);
}

}  // namespace
}  // namespace mfd::rastcodec
