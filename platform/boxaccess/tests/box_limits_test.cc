// The library's bounds against a hostile box service: a reply nested
// millions of levels deep, a reply dripped a byte at a time, JPEG pages
// that repeat a scan thousands of times or carry corrupt data, thumbnails
// far larger than any drawn, and, on the other side of the line, a large
// page sent slowly that must still arrive.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>

#include "platform/base/sanitizers.h"
#include "platform/boxaccess/box_access.h"
#include "platform/boxaccess/tests/box_test_support.h"
#include "tests/support/child_memory.h"
#include "tests/support/deadline.h"

namespace mfd::test {
namespace box_limits_test {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr const char* kOffice = kOfficeAddress;

class BoxLimitsTest : public BoxConnectionTest {
 protected:
  BoxLimitsTest() : BoxConnectionTest({{kOffice, "office"}}) {}

  // The box list's code: 0 with a list (freed), else the last error.
  DWORD ListBoxes() {
    DWORD count = 0;
    BOX_RECORD* boxes = nullptr;
    SetLastError(0xDEAD);
    GlobalBlock block(HvdBoxGetBoxList(&context_, &count, &boxes));
    return block ? 0 : GetLastError();
  }
};

TEST_F(BoxLimitsTest, AReplyNestedMillionsDeepIsRefusedQuicklyAndCheaply) {
  // 14 MiB of "[" then "]", under the 16 MiB a reply may hold, so that it
  // is the nesting that is refused. Parsed whole it took over a gigabyte.
  constexpr int kDepth = 7 << 20;
  ASSERT_TRUE(peer_.Control(kOffice, "fault",
                            R"({"operation": "boxes", "count": 1, "nest": )" +
                                std::to_string(kDepth) + "}"));
  const auto outcome = RunInChild<DWORD>([&] { return ListBoxes(); }, 40s);
  ASSERT_TRUE(outcome.report) << outcome.failure;
  EXPECT_EQ(*outcome.report, ERROR_HTTP_INVALID_SERVER_RESPONSE);
  EXPECT_LT(outcome.took, 10s);
#if !MFD_ADDRESS_SANITIZER
  // The body itself (a string grown to 16 MiB, 24 MiB while it moves) and
  // libcurl's buffers; parsing adds next to nothing.
  EXPECT_LT(outcome.memory.peak_growth_kib, 96 << 10) << "KiB over the child's start";
#endif
  // The service is usable again.
  EXPECT_EQ(ListBoxes(), 0u);
}

TEST_F(BoxLimitsTest, ADrippedReplyEndsAtItsOverallDeadline) {
  // A byte every half second never lets the 3 s time-out run out; the
  // overall deadline is twice the time-out, 6 s, while the whole reply
  // would take minutes.
  setenv("BOX_SERVICE_TIMEOUT_MS", "3000", 1);
  ASSERT_TRUE(peer_.Control(kOffice, "fault",
                            R"({"operation": "boxes", "count": 1, "delay_ms": 500, "steps": 1000000})"));
  Clock::time_point started = Clock::now();
  DWORD code = 0;
  {
    CallDeadline deadline("the dripped box list");
    code = ListBoxes();
  }
  auto took = Clock::now() - started;
  EXPECT_EQ(code, ERROR_INTERNET_TIMEOUT);
  EXPECT_GE(took, 6s);
  EXPECT_LT(took, 30s);
}

TEST_F(BoxLimitsTest, ALargePageSentSlowlyIsNotCutOff) {
  // 475 KB in 50 steps of 150 ms: over 7 s, past the 5 s a reply is given
  // at a 1 s time-out before its bytes count, yet 60 KB a second, well over
  // the 16 KiB a second that keeps a reply alive.
  setenv("BOX_SERVICE_TIMEOUT_MS", "1000", 1);
  BOX_PAGE_RECORD page{};
  ASSERT_EQ(HvdBoxGetPageProperty(&context_, 1, "", 0, 3, 1, &page), 0u);
  ASSERT_TRUE(peer_.Control(kOffice, "fault",
                            R"({"operation": "image", "count": 1, "delay_ms": 150, "steps": 50})"));
  Clock::time_point started = Clock::now();
  SetLastError(0xDEAD);
  GlobalBlock image;
  {
    CallDeadline deadline("the slow page");
    image.reset(HvdBoxGetPageBmp(&context_, &page, 0, nullptr, nullptr, nullptr));
  }
  auto took = Clock::now() - started;
  EXPECT_TRUE(image) << GetLastError();
  EXPECT_EQ(GetLastError(), 0u);
  EXPECT_GT(took, 5s) << "the page came too fast to pass the deadline's first part";
}

TEST_F(BoxLimitsTest, JpegPagesOfRepeatedScansOrCorruptDataAreRefused) {
  // The page record of a grey JPEG page, sized to each stream.
  BOX_PAGE_RECORD page{};
  ASSERT_EQ(HvdBoxGetPageProperty(&context_, 1, "", 0, 2, 4, &page), 0u);
  const std::string cut = ProgressiveJpeg(512, ScanScript::kSimple);
  struct Case {
    const char* what;
    int side;
    std::string jpeg;
    DWORD expected;
  } cases[] = {
      {"libjpeg's own progression", 512, ProgressiveJpeg(512, ScanScript::kSimple), 0},
      // Each scan is a pass over 262,144 blocks: thousands of them held a
      // decode for minutes.
      {"a valid scan repeated 3,000 times", 4096, ProgressiveJpeg(4096, ScanScript::kSpectral, 3000),
       ERROR_INVALID_DATA},
      {"a refinement scan repeated 3,000 times", 4096,
       ProgressiveJpeg(4096, ScanScript::kRefinement, 3000), ERROR_INVALID_DATA},
      // Premature end: libjpeg fills the rest grey and only warns.
      {"a stream cut in its last scan", 512, cut.substr(0, cut.size() - 40), ERROR_INVALID_DATA},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    page.width = page.height = static_cast<DWORD>(c.side);
    const std::string body = WriteTempFile("hostile.jpg", c.jpeg);
    ASSERT_TRUE(peer_.Control(kOffice, "fault",
                              R"({"operation": "raw", "count": 1, "body_file": ")" + body + R"("})"));
    GlobalBlock raw(HvdBoxGetPageRaw(&context_, &page, nullptr, nullptr, nullptr));
    ASSERT_TRUE(raw) << GetLastError();
    const std::string path = testing::TempDir() + "/hostile.tif";
    std::filesystem::remove(path);
    BOX_WRITER_STATE state{};
    ASSERT_EQ(HvdCreateTiffFile(path.c_str(), 0, &state), 0u);
    CallDeadline deadline(c.what);
    EXPECT_EQ(HvdAddPageToTiff(raw.get(), kBoxColourKindGrey, 200, 200, page.width, page.height,
                               50, &state, 1),
              c.expected);
    EXPECT_EQ(std::filesystem::exists(path), c.expected == 0);
    if (state.id != 0) HvdAddPageToTiff(nullptr, 0, 0, 0, 0, 0, 0, &state, 1);
  }
}

TEST_F(BoxLimitsTest, ThumbnailsLargerThanAnyDrawnAreRefused) {
  BOX_PAGE_RECORD page{};
  ASSERT_EQ(HvdBoxGetPageProperty(&context_, 1, "", 0, 2, 1, &page), 0u);
  struct Case {
    int width;
    int height;
    DWORD expected;
  } cases[] = {
      {96, 68, 0},
      {384, 384, 0},                                  // the margin over the 96 drawn
      {385, 10, ERROR_HTTP_INVALID_SERVER_RESPONSE},  // too wide
      {10, 8192, ERROR_HTTP_INVALID_SERVER_RESPONSE},  // too tall
      {4096, 4096, ERROR_HTTP_INVALID_SERVER_RESPONSE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    const std::string body = WriteTempFile("thumbnail.bmp", BilevelDib(c.width, c.height));
    ASSERT_TRUE(peer_.Control(
        kOffice, "fault", R"({"operation": "thumbnail", "count": 1, "body_file": ")" + body + R"("})"));
    SetLastError(0xDEAD);
    GlobalBlock thumbnail(HvdBoxGetThumbnailBmp(&context_, &page));
    EXPECT_EQ(thumbnail != nullptr, c.expected == 0);
    EXPECT_EQ(GetLastError(), c.expected);
  }
}

// A thumbnail body of 66 MB (a 23000-pixel square, one bit a pixel) is
// refused at its announced length, before its bytes are read.
TEST_F(BoxLimitsTest, AHugeThumbnailIsRefusedBeforeItIsRead) {
  BOX_PAGE_RECORD page{};
  ASSERT_EQ(HvdBoxGetPageProperty(&context_, 1, "", 0, 2, 1, &page), 0u);
  const std::string body = WriteTempFile("huge-thumbnail.bmp", BilevelDib(23000, 23000));
  ASSERT_TRUE(peer_.Control(
      kOffice, "fault", R"({"operation": "thumbnail", "count": 1, "body_file": ")" + body + R"("})"));
  const auto outcome = RunInChild<DWORD>(
      [&]() -> DWORD {
        SetLastError(0xDEAD);
        GlobalBlock thumbnail(HvdBoxGetThumbnailBmp(&context_, &page));
        return thumbnail ? 0 : GetLastError();
      },
      60s);
  std::filesystem::remove(body);
  ASSERT_TRUE(outcome.report) << outcome.failure;
  EXPECT_EQ(*outcome.report, ERROR_HTTP_INVALID_SERVER_RESPONSE);
#if !MFD_ADDRESS_SANITIZER
  EXPECT_LT(outcome.memory.peak_growth_kib, 16 << 10) << "KiB over the child's start";
#endif
}

// The colour JPEG page of the office fixture with a header that claims
// 8192 x 8192 pixels, cut 100 bytes into its scan.
std::string ClaimingJpeg(const std::string& jpeg) {
  const std::size_t scan = jpeg.find("\xff\xda");
  if (scan == std::string::npos) return {};
  std::string claimed = jpeg.substr(0, scan + 100);
  const std::size_t frame = claimed.find("\xff\xc0");
  if (frame == std::string::npos || frame + 9 > claimed.size()) return {};
  for (std::size_t at : {frame + 5, frame + 7}) {  // height, then width, big-endian
    claimed[at] = '\x20';
    claimed[at + 1] = '\x00';
  }
  return claimed;
}

TEST_F(BoxLimitsTest, AShortJpegClaimingAHugePageFailsWithoutItsRows) {
  BOX_PAGE_RECORD page{};
  ASSERT_EQ(HvdBoxGetPageProperty(&context_, 1, "", 0, 2, 3, &page), 0u);
  GlobalBlock raw(HvdBoxGetPageRaw(&context_, &page, nullptr, nullptr, nullptr));
  ASSERT_TRUE(raw) << GetLastError();
  const std::string jpeg(static_cast<const char*>(raw.get()), GlobalSize(raw.get()));
  const std::string claimed = ClaimingJpeg(jpeg);
  ASSERT_FALSE(claimed.empty());
  const std::string body = WriteTempFile("claiming.jpg", claimed);
  ASSERT_TRUE(peer_.Control(kOffice, "fault",
                            R"({"operation": "raw", "count": 1, "body_file": ")" + body + R"("})"));
  page.width = page.height = 8192;
  GlobalBlock short_page(HvdBoxGetPageRaw(&context_, &page, nullptr, nullptr, nullptr));
  ASSERT_TRUE(short_page) << GetLastError();
  const std::string path = testing::TempDir() + "/claiming.tif";
  std::filesystem::remove(path);
  const auto outcome = RunInChild<DWORD>(
      [&]() -> DWORD {
        BOX_WRITER_STATE state{};
        if (DWORD code = HvdCreateTiffFile(path.c_str(), 0, &state)) return code;
        return HvdAddPageToTiff(short_page.get(), page.colour_kind, 200, 200, page.width,
                                page.height, 50, &state, 1);
      },
      60s);
  ASSERT_TRUE(outcome.report) << outcome.failure;
  EXPECT_EQ(*outcome.report, static_cast<DWORD>(ERROR_INVALID_DATA));
#if !MFD_ADDRESS_SANITIZER
  // 8192 x 8192 colour pixels would be 201 MB.
  EXPECT_LT(outcome.memory.peak_growth_kib, 32 << 10) << "KiB over the child's start";
#endif
}

}  // namespace box_limits_test
}  // namespace mfd::test
