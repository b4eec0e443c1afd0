// Page bitmaps: .bmp files written and read back, thumbnails by pixels,
// and the reader's refusals.

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "boxclient/backend_data.h"
#include "boxclient/custom_status_bar.h"
#include "boxclient/dib_file.h"

namespace bitmaps_test {

// A packed 24-bit DIB in a global block: top half (as shown) blue, bottom
// half red; rows bottom-up.
HGLOBAL TwoColourDib(int width, int height) {
  const std::size_t stride = (static_cast<std::size_t>(width) * 3 + 3) & ~std::size_t{3};
  const std::size_t size = sizeof(BITMAPINFOHEADER) + stride * static_cast<std::size_t>(height);
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
  auto* bytes = static_cast<std::uint8_t*>(GlobalLock(block));
  BITMAPINFOHEADER header{sizeof header, width, height, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
  std::memcpy(bytes, &header, sizeof header);
  for (int row = 0; row < height; ++row) {
    const bool shown_in_top_half = row >= height / 2;  // bottom-up
    for (int x = 0; x < width; ++x) {
      std::uint8_t* pixel = bytes + sizeof header + stride * static_cast<std::size_t>(row) + x * 3;
      pixel[0] = shown_in_top_half ? 255 : 0;  // blue
      pixel[2] = shown_in_top_half ? 0 : 255;  // red
    }
  }
  GlobalUnlock(block);
  return block;
}

std::string WriteDib(HGLOBAL dib, const std::string& name, DWORD* code) {
  const std::string path = testing::TempDir() + "/" + name;
  CSHLIBException error;
  CSHLIBBackEndData::WriteDibFile(&dib, path.c_str(), &error);
  *code = error.GetCode();
  EXPECT_EQ(dib, nullptr);
  return path;
}

std::vector<std::uint8_t> FileBytes(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

std::uint32_t Pixel(HBITMAP bitmap, int x, int y) {
  auto pixels = mfd::ui::ReadBitmapPixels(bitmap);
  if (!pixels) return 0xDEADBEEF;
  return pixels->pixels[static_cast<std::size_t>(y * pixels->width + x)] & 0xFFFFFF;
}

constexpr std::uint32_t kBlue = 0x0000FF, kRed = 0xFF0000, kWhite = 0xFFFFFF, kBlack = 0;

TEST(DibFiles, WrittenFileIsAStandardBitmap) {
  DWORD code = 1;
  const std::string path = WriteDib(TwoColourDib(30, 20), "page.bmp", &code);
  ASSERT_EQ(code, 0u);
  FILE* pipe = popen(("identify -format '%m %w %h' " + path + " 2>&1").c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  char line[256] = {};
  fgets(line, sizeof line, pipe);
  EXPECT_EQ(pclose(pipe), 0) << line;
  EXPECT_STREQ(line, "BMP3 30 20");  // a Windows 3 bitmap
  CDib dib;
  EXPECT_EQ(dib.ReadFile(path), FileBytes(path).size());
  EXPECT_EQ(dib.width(), 30);
  EXPECT_EQ(dib.height(), 20);
  EXPECT_EQ(dib.info_size(), 40u);  // a 24-bit file with bfOffBits 54
}

TEST(DibFiles, BlockThatDoesNotHoldItsColoursIsRefused) {
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 60);
  auto* bytes = static_cast<std::uint8_t*>(GlobalLock(block));
  // 8 bits with 256 colours promised but 20 bytes behind the header.
  BITMAPINFOHEADER header{sizeof header, 4, 4, 1, 8, BI_RGB, 0, 0, 0, 256, 0};
  std::memcpy(bytes, &header, sizeof header);
  GlobalUnlock(block);
  DWORD code = 0;
  const std::string path = WriteDib(block, "refused.bmp", &code);
  EXPECT_EQ(code, 87u);
  EXPECT_FALSE(std::ifstream(path).good());
  DWORD open_code = 0;
  WriteDib(TwoColourDib(2, 2), "no/such/folder.bmp", &open_code);
  EXPECT_EQ(open_code, 110u);
}

TEST(DibFiles, ReaderRefusesWhatDoesNotFit) {
  DWORD code = 1;
  const std::vector<std::uint8_t> good = FileBytes(WriteDib(TwoColourDib(8, 8), "good.bmp", &code));
  auto with = [&](std::size_t at, std::uint32_t value, std::size_t width) {
    std::vector<std::uint8_t> bytes = good;
    std::memcpy(bytes.data() + at, &value, width);
    return bytes;
  };
  const struct {
    const char* why;
    std::vector<std::uint8_t> file;
  } rows[] = {
      {"not BM", with(0, 0x4D43, 2)},
      {"truncated rows", std::vector<std::uint8_t>(good.begin(), good.end() - 1)},
      {"shorter than its headers", std::vector<std::uint8_t>(good.begin(), good.begin() + 40)},
      {"offset below the headers", with(10, 20, 4)},
      {"offset past the end", with(10, static_cast<std::uint32_t>(good.size() + 1), 4)},
      {"offset far past the end", with(10, 0xFFFFFFF0u, 4)},
      {"colour table past the offset", with(28, 8, 2)},  // 8 bits need 1024 bytes of colours
      {"height beyond the rows", with(22, 9, 4)},
  };
  CDib dib;
  ASSERT_EQ(dib.Read(good), good.size());
  for (const auto& row : rows) {
    SCOPED_TRACE(row.why);
    EXPECT_EQ(dib.Read(row.file), 0u) << row.why;
    EXPECT_EQ(dib.info(), nullptr);  // the earlier bitmap went first
    EXPECT_EQ(dib.bits(), nullptr);
  }
}

TEST(Thumbnails, EdgeCasesByPixels) {
  DWORD code = 1;
  const std::string page = WriteDib(TwoColourDib(255, 330), "tall.bmp", &code);
  ASSERT_EQ(code, 0u);
  // Size 1: drawn 85 x 110 at (0, -12), clipped by the 85 x 85 square;
  // the colour change (source row 165) shows at row 43.
  HBITMAP small = CSHLIBBackEndData::CreateThumbnailBitmap(1, page.c_str(), 0);
  ASSERT_NE(small, nullptr);
  EXPECT_EQ(mfd::ui::ReadBitmapPixels(small)->width, 85);
  EXPECT_EQ(Pixel(small, 42, 30), kBlue);
  EXPECT_EQ(Pixel(small, 42, 50), kRed);
  EXPECT_EQ(Pixel(small, 0, 0), kBlue);  // the picture covers the frame
  DeleteObject(small);

  // No frame: a picture larger than the square at full size, centred.
  const std::string wide = WriteDib(TwoColourDib(100, 60), "wide.bmp", &code);
  HBITMAP unframed = CSHLIBBackEndData::CreateThumbnailBitmap(1, wide.c_str(), 1);
  ASSERT_NE(unframed, nullptr);
  EXPECT_EQ(Pixel(unframed, 42, 0), kBlack);   // the square's frame
  EXPECT_EQ(Pixel(unframed, 42, 6), kWhite);   // above the picture (y = 12)
  EXPECT_EQ(Pixel(unframed, 42, 20), kBlue);
  EXPECT_EQ(Pixel(unframed, 0, 60), kRed);     // x = -7: clipped at the left
  EXPECT_EQ(Pixel(unframed, 42, 80), kWhite);  // below it (y + h = 72)
  DeleteObject(unframed);

  // A missing file: the empty framed square of the same size.
  const std::string missing = testing::TempDir() + "/missing.bmp";
  HBITMAP placeholder = CSHLIBBackEndData::CreateThumbnailBitmap(2, missing.c_str(), 0);
  ASSERT_NE(placeholder, nullptr);
  EXPECT_EQ(mfd::ui::ReadBitmapPixels(placeholder)->width, 127);
  EXPECT_EQ(Pixel(placeholder, 0, 60), kBlack);
  EXPECT_EQ(Pixel(placeholder, 60, 60), kWhite);
  DeleteObject(placeholder);

  // An unreadable file: no thumbnail.
  std::ofstream(testing::TempDir() + "/bad.bmp") << "not a bitmap";
  EXPECT_EQ(CSHLIBBackEndData::CreateThumbnailBitmap(3, (testing::TempDir() + "/bad.bmp").c_str(), 0),
            nullptr);
}

TEST(GlobalBlocks, FreedOnceAndForgotten) {
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, 16);
  ASSERT_NE(GlobalLock(block), nullptr);
  CSHLIBBackEndData::FreeGlobalBlock(&block);
  EXPECT_EQ(block, nullptr);
  CSHLIBBackEndData::FreeGlobalBlock(&block);  // nothing
  CSHLIBBackEndData::FreeGlobalBlock(nullptr);
}

}  // namespace bitmaps_test
