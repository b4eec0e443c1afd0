// The test host's own parts: pages written as PNM from a bitmap and from
// memory-transfer rows, and twainhost's command line.

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/dib/dib.h"
#include "tests/peers/twain/pnm.h"
#include "tests/support/program_process.h"
#include "tests/support/test_env.h"

namespace host_test {

using Bytes = std::vector<std::uint8_t>;

// A packed DIB of `width` x `height` (negative: top-down) with `palette`
// (0x00RRGGBB) and `rows` as stored, each padded to 4 bytes by the caller.
Bytes Dib(int width, int height, int bits, const std::vector<std::uint32_t>& palette,
          const Bytes& rows) {
  BITMAPINFOHEADER header{};
  header.biSize = sizeof(header);
  header.biWidth = width;
  header.biHeight = height;
  header.biPlanes = 1;
  header.biBitCount = static_cast<WORD>(bits);
  header.biCompression = BI_RGB;
  header.biClrUsed = static_cast<DWORD>(palette.size());
  Bytes dib(sizeof(header));
  std::memcpy(dib.data(), &header, sizeof(header));
  for (std::uint32_t colour : palette) {
    const std::uint8_t quad[4] = {static_cast<std::uint8_t>(colour),
                                  static_cast<std::uint8_t>(colour >> 8),
                                  static_cast<std::uint8_t>(colour >> 16), 0};
    dib.insert(dib.end(), quad, quad + 4);
  }
  dib.insert(dib.end(), rows.begin(), rows.end());
  return dib;
}

std::string Text(const std::string& header, const Bytes& pixels) {
  return header + std::string(pixels.begin(), pixels.end());
}

TEST(TwainHostPnm, FromBitmaps) {
  const struct {
    const char* what;
    Bytes dib;
    std::optional<std::string> pnm;
  } rows[] = {
      // 1 bit, 3 x 2, bottom-up: the top row is stored last.
      {"black and white", Dib(3, 2, 1, {0x000000, 0xffffff}, {0xa0, 0, 0, 0, 0x40, 0, 0, 0}),
       Text("P4\n3 2\n", {0xa0, 0x40})},
      // The same bits under a reversed colour table read the other way.
      {"white and black", Dib(3, 2, 1, {0xffffff, 0x000000}, {0xa0, 0, 0, 0, 0x40, 0, 0, 0}),
       Text("P4\n3 2\n", {0x40, 0xa0})},
      {"grey", Dib(2, 1, 8, {0x000000, 0x808080, 0xffffff}, {2, 1, 0, 0}),
       Text("P5\n2 1\n255\n", {0xff, 0x80})},
      {"8 bits of colour", Dib(1, 1, 8, {0x102030}, {0, 0, 0, 0}),
       Text("P6\n1 1\n255\n", {0x10, 0x20, 0x30})},
      {"RGB bottom-up", Dib(1, 2, 24, {}, {1, 2, 3, 0, 4, 5, 6, 0}),
       Text("P6\n1 2\n255\n", {6, 5, 4, 3, 2, 1})},
      {"RGB top-down", Dib(1, -2, 24, {}, {1, 2, 3, 0, 4, 5, 6, 0}),
       Text("P6\n1 2\n255\n", {3, 2, 1, 6, 5, 4})},
      // Fails: the rows stop short of the height.
      {"truncated", Dib(1, 2, 24, {}, {1, 2, 3, 0}), std::nullopt},
      // Fails: 4-bit pages are not written.
      {"4 bits", Dib(1, 1, 4, {0, 0xffffff}, {0x10, 0, 0, 0}), std::nullopt},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    EXPECT_EQ(mfd::test::PnmFromDib(row.dib), row.pnm);
  }
}

TEST(TwainHostPnm, FromMemoryRows) {
  auto info = [](int width, int height, int bits) {
    TW_IMAGEINFO i{};
    i.ImageWidth = width;
    i.ImageLength = height;
    i.BitsPerPixel = static_cast<TW_INT16>(bits);
    return i;
  };
  const struct {
    const char* what;
    TW_IMAGEINFO info;
    Bytes rows;
    std::size_t bytes_per_row;
    std::optional<std::string> pnm;
  } rows[] = {
      // 0 is black in the rows, 1 in P4.
      {"black and white", info(8, 1, 1), {0x0f, 0, 0, 0}, 4, Text("P4\n8 1\n", {0xf0})},
      // Bits past the width are written 0 whatever the rows hold there.
      {"black and white, bits past the width",
       info(11, 1, 1),
       {0x0f, 0x00, 0, 0},
       4,
       Text("P4\n11 1\n", {0xf0, 0xe0})},
      {"grey with padding",
       info(3, 2, 8),
       {1, 2, 3, 0, 4, 5, 6, 0},
       4,
       Text("P5\n3 2\n255\n", {1, 2, 3, 4, 5, 6})},
      {"RGB", info(1, 1, 24), {7, 8, 9, 0}, 4, Text("P6\n1 1\n255\n", {7, 8, 9})},
      // Fails: one row short.
      {"short", info(1, 2, 24), {7, 8, 9, 0}, 4, std::nullopt},
      // Fails: a row narrower than its pixels.
      {"narrow rows", info(2, 1, 24), {7, 8, 9, 0}, 4, std::nullopt},
      {"no height", info(1, 0, 8), {}, 4, std::nullopt},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    EXPECT_EQ(mfd::test::PnmFromRows(row.info, row.rows, row.bytes_per_row), row.pnm);
  }
}

TEST(TwainHostProgram, RefusesBadArguments) {
  const std::string usage =
      "usage: twainhost SOURCE [--out FOLDER [--no-ui] [--memory BYTES] [--source-buffers] "
      "[--count N] [--reset-after N]]\n";
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"source.ds", "--memory", "0"},
      {"source.ds", "--memory", "12x"},
      {"source.ds", "--reset-after"},
      {"source.ds", "--colour"},
      {"source.ds", "--count", "0"},
  };
  for (const auto& arguments : cases) {
    EXPECT_TRUE(mfd::test::EndsWithUsage(mfd::test::ProgramDir() / "twainhost", arguments, usage));
  }
}

TEST(TwainHostProgram, HelpPrintsTheUsageAndEnds) {
  for (const char* help : {"--help", "/?"}) {
    SCOPED_TRACE(help);
    const mfd::test::ProgramRun run =
        mfd::test::RunProgram(mfd::test::ProgramDir() / "twainhost", {help});
    ASSERT_TRUE(run.ended);
    EXPECT_EQ(run.exit_code, 0) << run.errors;
    EXPECT_EQ(run.output.rfind("usage: twainhost SOURCE", 0), 0u) << run.output;
  }
}

// Pages that cannot be written are refused before the source is opened,
// with the folder named; no page is reported.
TEST(TwainHostProgram, AnOutFolderThatIsNoFolderIsNamed) {
  const std::filesystem::path sandbox = mfd::test::SandboxDir();
  {
    std::ofstream file(sandbox / "a file");
  }
  struct Case {
    std::filesystem::path folder;
    const char* problem;
  };
  const Case cases[] = {
      {sandbox / "missing", "does not exist"},
      {sandbox / "missing" / "below", "does not exist"},
      {sandbox / "a file", "is no folder"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder.string());
    const mfd::test::ProgramRun run = mfd::test::RunProgram(
        mfd::test::ProgramDir() / "twainhost", {"source.ds", "--out", c.folder.string(), "--no-ui"});
    ASSERT_TRUE(run.ended);
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(run.errors,
              "twainhost: the --out folder " + c.folder.string() + " " + c.problem + "\n");
    EXPECT_EQ(run.output.find("page"), std::string::npos) << run.output;
  }
}

}  // namespace host_test
