// Shared helpers of the codec tests: a table of test images, a packer for
// hand-written bit streams, and callbacks that feed and collect a stream.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "printdata/rastcodec/rastcodec.h"

namespace mfd::rastcodec::test {

struct TestImage {
  std::string name;
  std::uint32_t width;
  std::vector<std::uint8_t> bytes;
};

// Random, sparse, repeated-row, run and pattern images, widths 32..2047, from
// no bytes and one row to many rows and partial last rows.
const std::vector<TestImage>& ImageTable();

// Sparse text-like 1-bit page raster: `rows` rows of `width` bytes.
std::vector<std::uint8_t> SparseTextPage(std::uint32_t width, std::uint32_t rows,
                                         std::uint32_t seed);

// Packs a text of '0' and '1' (spaces ignored) most significant bit first,
// zero bits filling the last byte.
std::vector<std::uint8_t> PackBits(std::string_view bits);

// Input fed to a read callback `chunk` bytes per call, output collected from
// the write callback; stop_after_reads / stop_after_writes make the n-th
// call (1-based) return -1.
struct StreamFeed {
  std::vector<std::uint8_t> input;
  std::size_t chunk = 1;
  std::size_t offset = 0;
  std::vector<std::uint8_t> buffer;  // the input record's buffer
  int reads = 0;
  int stop_after_reads = 0;
  StStream record{};
};

struct StreamCollector {
  std::vector<std::uint8_t> output;
  std::vector<std::uint8_t> buffer;  // the output record's buffer
  int writes = 0;
  int stop_after_writes = 0;
  StStream record{};
};

void Prepare(StreamFeed& feed, std::span<const std::uint8_t> input, std::size_t chunk);
void Prepare(StreamCollector& collector, std::uint32_t capacity);

int FeedRead(StStream* stream, void* context);      // context: StreamFeed*
int CollectWrite(StStream* stream, void* context);  // context: StreamCollector*

}  // namespace mfd::rastcodec::test
