// Fuzz target of the stream decoders. Input: two bytes of width, one of read
// chunk size, one of extra output capacity, then the stream. The stream
// decoder must stay inside its buffers, and agree with the in-memory decoder:
// when that one fails so does the stream decoder, and when both succeed the
// bytes handed to `write` are the in-memory output.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "printdata/rastcodec/decoder.h"
#include "printdata/rastcodec/stream_decoder.h"
#include "printdata/rastcodec/tests/codec_test_support.h"
#include "tests/support/fuzz_check.h"

using mfd::test::FuzzCheck;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace mfd::rastcodec;
  if (size < 4 || size > (1 << 16)) return 0;
  const bool multi = data[0] & 0x80;
  const OffsetKind kind = multi ? OffsetKind::kMultiBit : OffsetKind::kPlain;
  const std::uint32_t raw = (data[0] & 0x7F) << 8 | data[1];
  const std::uint32_t width = multi ? 32 + raw % 4000 : 32 + raw % (2048 - 32);
  const std::size_t chunk = 1 + data[2] % 32;
  const std::uint32_t keep_size = KeepSize(kind, width);
  // Capacities below keep + 256 included: the decoder must fail cleanly there.
  const std::uint32_t capacity = keep_size + 256 - 128 + data[3] * 2;
  std::span<const std::uint8_t> in(data + 4, size - 4);
  const OffsetTable offsets = MakeOffsetTable(kind, width);

  test::StreamFeed feed;
  test::Prepare(feed, in, chunk);
  test::StreamCollector collector;
  auto buffer = std::make_unique<std::uint8_t[]>(capacity);
  collector.record = StStream{buffer.get(), capacity, 0};
  std::vector<std::uint8_t> keep(keep_size);
  auto streamed = DecodeStream(StreamEnds{&feed.record, test::FeedRead, &feed, &collector.record,
                                          test::CollectWrite, &collector},
                               offsets, keep);

  static std::vector<std::uint8_t> whole(1 << 20);  // reused: no clearing needed
  auto direct = Decode(in, whole, offsets);
  if (!direct.ok()) {
    // Only a stream too long for the in-memory buffer may decode by parts.
    if (direct.error().kind != mfd::ErrorKind::kTooLarge) FuzzCheck(!streamed.ok());
    return 0;
  }
  if (streamed.ok()) {
    FuzzCheck(collector.output.size() == *direct);
    FuzzCheck(std::equal(collector.output.begin(), collector.output.end(), whole.begin()));
  }
  return 0;
}
