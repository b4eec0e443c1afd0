// The exported interface, as a caller bound to rastcodec.so sees it.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "printdata/rastcodec/rastcodec.h"
#include "printdata/rastcodec/tests/codec_test_support.h"
#include "tests/support/test_env.h"

namespace mfd::rastcodec {
namespace {

using test::CollectWrite;
using test::FeedRead;
using test::ImageTable;
using test::StreamCollector;
using test::StreamFeed;

// The caller must have run vRastcodecInit first, or nCompress returns 0. length goes in as 0 and
// the call still has to succeed, so it is a result here and not the capacity of out; the room
// comes from the size macro. The check is an EXPECT because gtest's ASSERT macros cannot be used
// in a function that returns a value.
std::vector<std::uint8_t> CompressAll(const std::vector<std::uint8_t>& src, std::uint16_t width) {
  std::vector<std::uint8_t> out(RASTCODEC_MAX_ENCODED_SIZE(src.size()));
  std::uint32_t length = 0;
  EXPECT_EQ(
      nCompress(src.data(), static_cast<std::uint32_t>(src.size()), out.data(), &length, width), 1);
  out.resize(length);
  return out;
}

// The names are looked up exactly as written, without C++ mangling, so an export that is renamed
// or loses its C linkage fails here. nCompressBandFinsh is the exported spelling.
TEST(RastcodecExportsTest, AllNineAreBoundByName) {
  std::string path = (mfd::test::ProgramDir() / "rastcodec.so").string();
  // RTLD_NOW resolves undefined functions during the load, so a missing dependency shows up on
  // this call and not at a first use. The ASSERT after it keeps a null handle away from dlsym.
  void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(library, nullptr) << dlerror();
  for (const char* name :
       {"vRastcodecInit", "nCompress", "nCompressBandWrite", "nCompressBandFinsh", "nRectDecode",
        "nMultiBitRectDecode", "nRectDecodeStream", "nMultiBitRectDecodeStream", "nGetError"}) {
    EXPECT_NE(dlsym(library, name), nullptr) << name;
  }
  // Internals stay hidden.
  EXPECT_EQ(dlsym(library, "_ZN3mfd9rastcodec10CodeTables3GetEv"), nullptr);
  dlclose(library);
}

// A private copy of the library beside the one the program is bound to:
// its state is what a fresh process finds, whatever earlier tests did.
class FreshLibrary {
 public:
  // The loader recognises a file it has already mapped and would return that instance with its
  // current state, so separate globals need a separate file. copy_file without options throws if
  // the target exists, so a second object in the same sandbox directory would fail.
  FreshLibrary() {
    const std::filesystem::path copy = mfd::test::SandboxDir() / "rastcodec_copy.so";
    std::filesystem::copy_file(mfd::test::ProgramDir() / "rastcodec.so", copy);
    handle_ = dlopen(copy.c_str(), RTLD_NOW | RTLD_LOCAL);
  }
  // Unloading leaves function pointers obtained through Get dangling, so they must not be called
  // after this object is gone.
  ~FreshLibrary() {
    if (handle_ != nullptr) dlclose(handle_);
  }
  // A copied object would close the same handle a second time.
  FreshLibrary(const FreshLibrary&) = delete;
  FreshLibrary& operator=(const FreshLibrary&) = delete;

  bool loaded() const { return handle_ != nullptr; }
  // The export `name`, typed like `function` of the bound library.
  template <typename Function>
  Function* Get(Function*, const char* name) const {
    // The unnamed first parameter only lets the compiler deduce the signature. The lookup goes by
    // name alone and gives null if the copy has no such export.
    return reinterpret_cast<Function*>(dlsym(handle_, name));
  }

 private:
  void* handle_ = nullptr;
};

TEST(RastcodecExportsTest, EverythingButFinishNeedsInit) {
  FreshLibrary fresh;
  ASSERT_TRUE(fresh.loaded()) << dlerror();
  auto* init = fresh.Get(&vRastcodecInit, "vRastcodecInit");
  auto* get_error = fresh.Get(&nGetError, "nGetError");
  auto* compress = fresh.Get(&nCompress, "nCompress");
  auto* band_write = fresh.Get(&nCompressBandWrite, "nCompressBandWrite");
  auto* band_finish = fresh.Get(&nCompressBandFinsh, "nCompressBandFinsh");
  auto* rect_decode = fresh.Get(&nRectDecode, "nRectDecode");
  auto* multi_decode = fresh.Get(&nMultiBitRectDecode, "nMultiBitRectDecode");
  auto* rect_stream = fresh.Get(&nRectDecodeStream, "nRectDecodeStream");
  auto* multi_stream = fresh.Get(&nMultiBitRectDecodeStream, "nMultiBitRectDecodeStream");
  ASSERT_NE(init, &vRastcodecInit) << "the copy is a library of its own";

  std::uint8_t buffer[64] = {};
  std::uint32_t length = sizeof buffer;
  StStream record{buffer, sizeof buffer, 0};
  EXPECT_EQ(get_error(), 0);
  EXPECT_EQ(compress(buffer, 4, buffer, &length, 32), 0);
  EXPECT_EQ(get_error(), COMP_ERR_NOT_INIT);
  EXPECT_EQ(band_write(buffer, 4, buffer, &length, 32, 4), 0);
  EXPECT_EQ(rect_decode(buffer, &length, buffer, 4, 32), 0);
  EXPECT_EQ(multi_decode(buffer, &length, buffer, 4, 32), 0);
  EXPECT_EQ(rect_stream(&record, FeedRead, nullptr, &record, CollectWrite, nullptr, 32), 0);
  EXPECT_EQ(multi_stream(&record, FeedRead, nullptr, &record, CollectWrite, nullptr, 32), 0);
  // The refusals after the first leave the same code standing, and none of them has touched
  // length, which still holds 64.
  EXPECT_EQ(get_error(), COMP_ERR_NOT_INIT);
  EXPECT_EQ(length, sizeof buffer);
  // Finish is the exception: with no stream open and no init it still writes an end code, padded
  // to 16 bytes.
  EXPECT_EQ(band_finish(buffer, &length), 1);
  EXPECT_EQ(length, 16u);
  init();
  EXPECT_EQ(get_error(), 0);
}

TEST(RastcodecExportsTest, WidthLimits) {
  // The library keeps its error code from one test to the next in the same process, so a test that
  // reads the code starts from init.
  vRastcodecInit();
  // The 15 bits 101111111111001 fill these two bytes up to one spare zero bit, so a decoder that
  // accepts the width succeeds with no output.
  std::vector<std::uint8_t> empty_stream = {0xBF, 0xF2};
  std::uint8_t src[1] = {0x41};
  std::uint8_t out[64];
  std::uint32_t length = 0;
  struct Case {
    std::uint16_t width;
    bool plain_ok, multi_ok;
  };
  const Case cases[] = {{31, false, false},
                        {32, true, true},
                        {2047, true, true},
                        {2048, false, true},
                        {65535, false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    length = sizeof out;
    EXPECT_EQ(nCompress(src, 1, out, &length, c.width), c.plain_ok ? 1 : 0);
    // Set again because a successful call overwrites length: nCompress would leave 16 in it, and
    // the decoders read it as the capacity of out.
    length = sizeof out;
    EXPECT_EQ(nRectDecode(out, &length, empty_stream.data(), 2, c.width), c.plain_ok ? 1 : 0);
    length = sizeof out;
    EXPECT_EQ(nMultiBitRectDecode(out, &length, empty_stream.data(), 2, c.width),
              c.multi_ok ? 1 : 0);
    // The stream decoders, with room for the keep size and a longest copy.
    StreamFeed feed;
    StreamCollector collector;
    test::Prepare(feed, empty_stream, 2);
    // The sum is taken in 32 bits, so the widest case gives 65535 + 20 + 256 = 65811 and does not
    // wrap. The 20 is how far multi-bit copies reach beyond the row above.
    test::Prepare(collector, c.width + 20u + 256u);
    EXPECT_EQ(nRectDecodeStream(&feed.record, FeedRead, &feed, &collector.record, CollectWrite,
                                &collector, c.width),
              c.plain_ok ? 1 : 0);
    // Both ends are set up again because a successful plain run has already consumed the feed and
    // used the collector.
    test::Prepare(feed, empty_stream, 2);
    test::Prepare(collector, c.width + 20u + 256u);
    EXPECT_EQ(nMultiBitRectDecodeStream(&feed.record, FeedRead, &feed, &collector.record,
                                        CollectWrite, &collector, c.width),
              c.multi_ok ? 1 : 0);
    length = sizeof out;
    EXPECT_EQ(nCompressBandWrite(src, 1, out, &length, c.width, 1), c.plain_ok ? 1 : 0);
    // Finish succeeds whether or not the write opened a stream. It has to run in each round: a
    // stream left open at width 32 would make the next case's write at 2047 fail for its changed
    // width.
    EXPECT_EQ(nCompressBandFinsh(out, &length), 1);
    // The code is checked for refused widths only. It outlives successful calls, so at width 32 it
    // would still show the error from 31.
    if (!c.plain_ok) {
      EXPECT_EQ(nGetError(), COMP_ERR_WIDTH);
    }
  }
}

TEST(RastcodecExportsTest, ErrorCodesAndTheirPersistence) {
  vRastcodecInit();
  std::vector<std::uint8_t> src(300, 0x41);
  std::vector<std::uint8_t> encoded = CompressAll(src, 32);
  // 0xCD marks bytes that no decode has written, and the 100 bytes beyond the decoded 300 make a
  // write past the end visible.
  std::vector<std::uint8_t> out(400, 0xCD);

  // Output one byte too small: overflow, *dstLen unchanged.
  std::uint32_t length = 299;
  EXPECT_EQ(nRectDecode(out.data(), &length, encoded.data(),
                        static_cast<std::uint32_t>(encoded.size()), 32),
            0);
  EXPECT_EQ(nGetError(), COMP_ERR_OVERFLOW);
  EXPECT_EQ(length, 299u);

  // The code stays through a successful call.
  length = 300;
  EXPECT_EQ(nRectDecode(out.data(), &length, encoded.data(),
                        static_cast<std::uint32_t>(encoded.size()), 32),
            1);
  EXPECT_EQ(length, 300u);
  EXPECT_EQ(out[300], 0xCD);  // exactly the decoded size: no zero byte behind
  EXPECT_EQ(nGetError(), COMP_ERR_OVERFLOW);

  // A copy at the very start.
  std::uint8_t backref[] = {0x80, 0xBF, 0xF2};  // "10 00" then the end code
  length = 400;
  // The token's "10" asks for the row above and its "00" for one byte, but at output position 0
  // nothing lies 32 bytes back.
  EXPECT_EQ(nRectDecode(out.data(), &length, backref, sizeof backref, 32), 0);
  EXPECT_EQ(nGetError(), COMP_ERR_BACKREF);

  // Input that ends before the end code.
  length = 400;
  // Two bytes hold the 9-bit literal 0x41 and the first 7 bits of "11 00 10101", the token that
  // repeats it 256 times, so the input runs out inside a length code.
  EXPECT_EQ(nRectDecode(out.data(), &length, encoded.data(), 2, 32), 0);
  EXPECT_EQ(nGetError(), COMP_ERR_TRUNCATED);
  EXPECT_EQ(length, 400u);

  // Null pointers the call needs.
  EXPECT_EQ(nRectDecode(out.data(), nullptr, encoded.data(), 16, 32), 0);
  EXPECT_EQ(nGetError(), COMP_ERR_ARGUMENT);
  EXPECT_EQ(nCompress(nullptr, 5, out.data(), &length, 32), 0);
  EXPECT_EQ(nRectDecodeStream(nullptr, FeedRead, nullptr, nullptr, CollectWrite, nullptr, 32), 0);
  EXPECT_EQ(nGetError(), COMP_ERR_ARGUMENT);

  vRastcodecInit();
  EXPECT_EQ(nGetError(), 0);
}

TEST(RastcodecExportsTest, BandsFedOneAtATimeEqualOneCall) {
  vRastcodecInit();
  const auto& image = ImageTable()[10];  // sparse text, width 620
  const auto width = static_cast<std::uint16_t>(image.width);
  std::vector<std::uint8_t> expected = CompressAll(image.bytes, width);

  std::vector<std::uint8_t> out(RASTCODEC_MAX_ENCODED_SIZE(image.bytes.size()));
  const std::uint32_t total = static_cast<std::uint32_t>(image.bytes.size());
  // 16 rows of 620 bytes make 9920 per band; only the last band can be shorter.
  const std::uint32_t band_size = image.width * 16;
  std::uint32_t length = 0;
  for (std::uint32_t from = 0; from < total; from += band_size) {
    std::uint32_t n = std::min(band_size, total - from);
    // The band lives only for this call.
    auto band = std::make_unique<std::uint8_t[]>(n);
    std::copy(image.bytes.begin() + from, image.bytes.begin() + from + n, band.get());
    // total is the size of the whole source and is the same in each call, while n is what this
    // band adds. The band is freed at the end of the round, so the encoder has to hold its own
    // copy of the earlier bytes it still compares with, up to a row back.
    ASSERT_EQ(nCompressBandWrite(band.get(), total, out.data(), &length, width, n), 1);
    // A later call with another width is refused.
    if (from == band_size) {
      std::uint32_t ignored = 0;
      // This asks for width 32 in a stream opened at 620. The separate result variable keeps the
      // running length out of the refused call, and the final comparison shows that the refusal
      // did not disturb the open stream.
      EXPECT_EQ(nCompressBandWrite(band.get(), total, out.data(), &ignored, 32, 0), 0);
      EXPECT_EQ(nGetError(), COMP_ERR_WIDTH);
    }
  }
  EXPECT_EQ(nCompressBandFinsh(out.data(), &length), 1);
  // After finish, length covers the whole encoded stream and not just the bytes that finish added.
  out.resize(length);
  EXPECT_EQ(out, expected);

  // One call with the whole source, then finish.
  std::vector<std::uint8_t> again(RASTCODEC_MAX_ENCODED_SIZE(image.bytes.size()));
  // The finish above closed the previous stream, so this call opens a new one. Handing over the
  // last source byte does not write the end code; that still takes finish.
  ASSERT_EQ(nCompressBandWrite(image.bytes.data(), total, again.data(), &length, width, total), 1);
  EXPECT_EQ(nCompressBandFinsh(again.data(), &length), 1);
  again.resize(length);
  EXPECT_EQ(again, expected);
}

TEST(RastcodecExportsTest, EmptySourceEncodesToTheEndCodeAlone) {
  vRastcodecInit();
  // The pointer is not null but has no bytes behind it, so a read through it trips ASan.
  auto nothing = std::make_unique<std::uint8_t[]>(0);
  std::uint8_t out[16];
  std::uint32_t length = 0;
  ASSERT_EQ(nCompress(nothing.get(), 0, out, &length, 32), 1);
  EXPECT_EQ(length, 16u);
  // With a total of 0 no byte is missing, so the write adds nothing and reports 0. The 16 bytes
  // come from finish alone.
  ASSERT_EQ(nCompressBandWrite(nothing.get(), 0, out, &length, 32, 0), 1);
  EXPECT_EQ(length, 0u);
  ASSERT_EQ(nCompressBandFinsh(out, &length), 1);
  EXPECT_EQ(length, 16u);
  EXPECT_EQ(out[0], 0xBF);
  EXPECT_EQ(out[1], 0xF2);
}

TEST(RastcodecExportsTest, StreamDecodingThroughCallbacks) {
  vRastcodecInit();
  const auto& image = ImageTable()[12];  // repeated rows, width 100
  const auto width = static_cast<std::uint16_t>(image.width);
  std::vector<std::uint8_t> encoded = CompressAll(image.bytes, width);

  StreamFeed feed;
  test::Prepare(feed, encoded, 1);
  StreamCollector collector;
  // Room for the history a plain copy can reach and one longest copy: 100 + 16 + 256 = 372 bytes.
  test::Prepare(collector, image.width + 16 + 256);
  ASSERT_EQ(nRectDecodeStream(&feed.record, FeedRead, &feed, &collector.record, CollectWrite,
                              &collector, width),
            1);
  EXPECT_EQ(collector.output, image.bytes);

  // A stopping callback: result 0, error code untouched.
  test::Prepare(feed, encoded, 1);
  test::Prepare(collector, image.width + 16 + 256);
  collector.stop_after_writes = 2;
  EXPECT_EQ(nRectDecodeStream(&feed.record, FeedRead, &feed, &collector.record, CollectWrite,
                              &collector, width),
            0);
  // The 0 is what init left at the top of the test, so a failing call placed in between would
  // break this check.
  EXPECT_EQ(nGetError(), 0);

  // Truncated input through the multi-bit form.
  test::Prepare(feed, std::span(encoded.data(), 1), 1);
  test::Prepare(collector, image.width + 20 + 256);
  // One byte is shorter than the 15-bit end code, so the stream cannot end properly whatever its 8
  // bits decode to.
  EXPECT_EQ(nMultiBitRectDecodeStream(&feed.record, FeedRead, &feed, &collector.record,
                                      CollectWrite, &collector, width),
            0);
  EXPECT_EQ(nGetError(), COMP_ERR_TRUNCATED);
}

}  // namespace
}  // namespace mfd::rastcodec
