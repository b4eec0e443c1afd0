// Encode and decode throughput of rastcodec.so beside zlib's compress2 at
// level 1 and uncompress, on the same rasters in the same run. Throughput
// counts raw raster bytes; "ratio" is raw size over compressed size.
//
//   build/<preset>/bin/rastcodec_bench [--benchmark_filter=...]

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "printdata/rastcodec/rastcodec.h"
#include "printdata/rastcodec/tests/codec_test_support.h"

namespace {

// Measures an in-house raster codec against zlib on three synthetic print rasters. main builds the
// rasters once, has each one encoded and decoded as a check, then registers four timed functions
// per raster, each handed a pointer to the shared Raster. The width travels with the bytes because
// the codec calls take it as the row length in bytes, not dots, while the zlib calls see only a
// flat buffer. Every timed function ends in Finish, which turns its sizes into throughput and
// ratio.
struct Raster {
  std::string name;
  std::uint16_t width;
  std::vector<std::uint8_t> bytes;
};

// Smooth shapes and gradients with grain, 0..255.
double PhotoTone(std::uint32_t x, std::uint32_t y, std::mt19937& rng) {
  std::normal_distribution<double> grain(0.0, 6.0);
  // Before grain this spans 18 to 238, and the bright spot below can add up to 60, so the sum can
  // pass 255 and the final clamp is needed before the cast to a byte.
  double v =
      128 + 70 * std::sin(x / 97.0) * std::cos(y / 61.0) + 40 * std::sin((x + 2 * y) / 211.0);
  double dx = x - 900.0, dy = y - 300.0;
  v += 60 * std::exp(-(dx * dx + dy * dy) / 60000.0);
  v += grain(rng);
  return v < 0 ? 0 : v > 255 ? 255 : v;
}

// An 8-bit grey photo band: 2000 bytes by 256 rows.
std::vector<std::uint8_t> PhotoBandGrey() {
  // A fixed seed makes the grain repeat from run to run, so timings and ratios compare like with
  // like.
  std::mt19937 rng(7);
  std::vector<std::uint8_t> band(2000 * 256);
  for (std::uint32_t y = 0; y < 256; ++y) {
    for (std::uint32_t x = 0; x < 2000; ++x) {
      band[y * 2000 + x] = static_cast<std::uint8_t>(PhotoTone(x, y, rng));
    }
  }
  return band;
}

// The same kind of picture screened to 1 bit with an 8x8 ordered dither, as a
// printer band at 600 dpi: 620 bytes (4960 dots) by 512 rows.
std::vector<std::uint8_t> PhotoBandHalftone() {
  // Holds each rank 0 to 63 once. The test below turns rank r into the threshold 4r + 2, from 2 to
  // 254: tone 0 inks every cell, tone 255 none, and tone 128 inks ranks 32 to 63, half the cells.
  static const int kBayer[8][8] = {
      {0, 32, 8, 40, 2, 34, 10, 42},  {48, 16, 56, 24, 50, 18, 58, 26},
      {12, 44, 4, 36, 14, 46, 6, 38}, {60, 28, 52, 20, 62, 30, 54, 22},
      {3, 35, 11, 43, 1, 33, 9, 41},  {51, 19, 59, 27, 49, 17, 57, 25},
      {15, 47, 7, 39, 13, 45, 5, 37}, {63, 31, 55, 23, 61, 29, 53, 21}};
  std::mt19937 rng(8);
  std::vector<std::uint8_t> band(620 * 512, 0);
  for (std::uint32_t y = 0; y < 512; ++y) {
    for (std::uint32_t x = 0; x < 620 * 8; ++x) {
      // Halving the coordinates makes each 2x2 block of dots share one spot of the picture, though
      // every dot still draws its own grain.
      double tone = PhotoTone(x / 2, y / 2, rng);
      bool ink = tone < (kBayer[y % 8][x % 8] + 0.5) * 4.0;
      // The leftmost dot is the top bit: x = 10 sets 0x20 in byte 1 of the row.
      if (ink) band[y * 620 + x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
    }
  }
  return band;
}

const std::vector<Raster>& Rasters() {
  // Built on first use and never changed, so pointers to its elements stay good for the registered
  // benchmarks.
  static const std::vector<Raster> rasters = {
      {"text_page_a4_600dpi", 620, mfd::rastcodec::test::SparseTextPage(620, 7000, 1)},
      {"photo_band_grey", 2000, PhotoBandGrey()},
      {"photo_band_halftone", 620, PhotoBandHalftone()},
  };
  return rasters;
}

std::vector<std::uint8_t> RastEncode(const Raster& r) {
  // Sized for the worst case, then cut to the length the codec reports.
  std::vector<std::uint8_t> out(RASTCODEC_MAX_ENCODED_SIZE(r.bytes.size()));
  std::uint32_t length = 0;
  if (nCompress(r.bytes.data(), static_cast<std::uint32_t>(r.bytes.size()), out.data(), &length,
                r.width) != 1) {
    std::fprintf(stderr, "nCompress failed: %d\n", nGetError());
    std::exit(1);
  }
  out.resize(length);
  return out;
}

std::vector<std::uint8_t> ZlibEncode(const Raster& r) {
  uLongf length = compressBound(r.bytes.size());
  std::vector<std::uint8_t> out(length);
  if (compress2(out.data(), &length, r.bytes.data(), r.bytes.size(), 1) != Z_OK) std::exit(1);
  out.resize(length);
  return out;
}

void Finish(benchmark::State& state, const Raster& r, std::size_t compressed) {
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * r.bytes.size()));
  state.counters["ratio"] = static_cast<double>(r.bytes.size()) / compressed;
}

void RastEncodeBench(benchmark::State& state, const Raster* r) {
  std::vector<std::uint8_t> out(RASTCODEC_MAX_ENCODED_SIZE(r->bytes.size()));
  // Keeps the size from the last pass, which Finish needs for the ratio.
  std::uint32_t length = 0;
  for (auto _ : state) {
    nCompress(r->bytes.data(), static_cast<std::uint32_t>(r->bytes.size()), out.data(), &length,
              r->width);
    benchmark::DoNotOptimize(out.data());
  }
  Finish(state, *r, length);
}

void RastDecodeBench(benchmark::State& state, const Raster* r) {
  const std::vector<std::uint8_t> encoded = RastEncode(*r);
  std::vector<std::uint8_t> out(r->bytes.size() + 1);
  for (auto _ : state) {
    // Goes in as the buffer size and comes back as the decoded size, so it is set again on every
    // pass.
    std::uint32_t length = static_cast<std::uint32_t>(out.size());
    if (nRectDecode(out.data(), &length, encoded.data(), static_cast<std::uint32_t>(encoded.size()),
                    r->width) != 1 ||
        length != r->bytes.size()) {
      state.SkipWithError("decode failed");
      break;
    }
    benchmark::DoNotOptimize(out.data());
  }
  Finish(state, *r, encoded.size());
}

void ZlibCompressBench(benchmark::State& state, const Raster* r) {
  std::vector<std::uint8_t> out(compressBound(r->bytes.size()));
  uLongf length = 0;
  for (auto _ : state) {
    // compress2 overwrites length with the compressed size; without this reset the next pass would
    // offer only that much room.
    length = out.size();
    compress2(out.data(), &length, r->bytes.data(), r->bytes.size(), 1);
    benchmark::DoNotOptimize(out.data());
  }
  Finish(state, *r, length);
}

void ZlibUncompressBench(benchmark::State& state, const Raster* r) {
  const std::vector<std::uint8_t> encoded = ZlibEncode(*r);
  std::vector<std::uint8_t> out(r->bytes.size());
  for (auto _ : state) {
    uLongf length = out.size();
    if (uncompress(out.data(), &length, encoded.data(), encoded.size()) != Z_OK) {
      state.SkipWithError("uncompress failed");
      break;
    }
    benchmark::DoNotOptimize(out.data());
  }
  Finish(state, *r, encoded.size());
}

}  // namespace

int main(int argc, char** argv) {
  vRastcodecInit();
  for (const Raster& r : Rasters()) {
    // The codec must give the raster back before its speed means anything.
    std::vector<std::uint8_t> encoded = RastEncode(r);
    std::vector<std::uint8_t> back(r.bytes.size() + 1);
    std::uint32_t length = static_cast<std::uint32_t>(back.size());
    if (nRectDecode(back.data(), &length, encoded.data(),
                    static_cast<std::uint32_t>(encoded.size()), r.width) != 1 ||
        !std::equal(r.bytes.begin(), r.bytes.end(), back.begin())) {
      std::fprintf(stderr, "%s does not round-trip\n", r.name.c_str());
      return 1;
    }
    // Registration must come before RunSpecifiedBenchmarks. The checks above run for all rasters
    // even when a filter picks one benchmark.
    benchmark::RegisterBenchmark(("encode/rastcodec/" + r.name).c_str(), RastEncodeBench, &r);
    benchmark::RegisterBenchmark(("encode/zlib_level1/" + r.name).c_str(), ZlibCompressBench, &r);
    benchmark::RegisterBenchmark(("decode/rastcodec/" + r.name).c_str(), RastDecodeBench, &r);
    benchmark::RegisterBenchmark(("decode/zlib/" + r.name).c_str(), ZlibUncompressBench, &r);
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
