// The TIFF, PDF and JPEG writers with pages fetched from the simulated
// device, each file checked by the image validators and read back; the
// memory a long document takes and the byte limit of a document.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <tiffio.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/base/sanitizers.h"
#include "platform/boxaccess/box_access.h"
#include "platform/boxaccess/tests/box_test_support.h"
#include "platform/win32/text.h"
#include "tests/support/child_memory.h"

namespace mfd::test {
namespace box_writer_test {

// Tests that drive the library's writers through their C-style calls: create a file into a
// BOX_WRITER_STATE, add pages, and let the page marked last finish it. The fixture fetches four
// pages of different kinds once per test and keeps each page's record and image block at the same
// index, so a test names a page by a number from 0 to 3. Finished files are judged by outside
// tools and by libtiff rather than by the writers' own word, while error codes, the state's id and
// the folder's contents show what a failed or interrupted document leaves. The state must start
// zeroed and stay with one document until its finishing call.
enum class Format { kTiff, kPdf };

class BoxWriterTest : public BoxConnectionTest {
 protected:
  BoxWriterTest() : BoxConnectionTest({{kOfficeAddress, "office"}}) {}

  void SetUp() override {
    // A fatal assertion in the base SetUp only returns from that function, so without this wrapper
    // the code below would go on with no open connection.
    ASSERT_NO_FATAL_FAILURE(BoxConnectionTest::SetUp());
    folder_ = std::filesystem::path(testing::TempDir()) / "written";
    // The folder is shared by the tests and is not emptied here. Most files are created with the
    // replace flag at 0, which refuses an existing name, so a new test needs a name of its own or
    // has to remove the file first.
    std::filesystem::create_directories(folder_);
    // Pages of document 2: 1 bilevel, 2 grey bitmap, 3 colour JPEG, 4 grey JPEG.
    for (DWORD number = 1; number <= 4; ++number) {
      BOX_PAGE_RECORD page{};
      ASSERT_EQ(HvdBoxGetPageProperty(&context_, 1, "", 0, 2, number, &page), 0u);
      records_.push_back(page);
      // Modes 0 and 1 are fetched as a bitmap and higher ones as the device's raw bytes. Write()
      // makes the same split to tell the writer what the block holds, so the two conditions have
      // to change together.
      HGLOBAL image = page.colour_mode <= 1
                          ? HvdBoxGetPageBmp(&context_, &page, 0, nullptr, nullptr, nullptr)
                          : HvdBoxGetPageRaw(&context_, &page, nullptr, nullptr, nullptr);
      ASSERT_NE(image, nullptr) << GetLastError();
      // The vector takes ownership of the block here, after the null check, and frees it with
      // GlobalFree when the fixture is destroyed.
      images_.emplace_back(image);
    }
  }
  // Writes pages (indexes into images_) into one file; the code of the
  // first failing call.
  DWORD Write(Format format, const std::string& path, const std::vector<int>& pages, int quality = 100) {
    // The state lives only as long as this call, so a test that wants to go on after a failed page
    // has to call the writer functions itself.
    BOX_WRITER_STATE state{};
    DWORD code = format == Format::kTiff ? HvdCreateTiffFile(path.c_str(), 0, &state)
                                         : HvdCreatePDFFile(path.c_str(), 0, &state);
    if (code) return code;
    for (std::size_t i = 0; i < pages.size(); ++i) {
      const BOX_PAGE_RECORD& r = records_[pages[i]];
      DWORD kind = r.colour_mode <= 1 ? kBoxColourKindBitmap : r.colour_kind;
      // Only the call with this flag set finishes the file: for pages {0, 1} it is true at i = 1.
      // An empty list makes no such call, so the file would stay unfinished.
      BOOLEAN last = i + 1 == pages.size();
      auto add = format == Format::kTiff ? HvdAddPageToTiff : HvdAddPageToPDF;
      // The records hold resolution in tenths of a dot per inch while the writers take whole dots:
      // 2000 becomes the 200 that the TIFF test reads back.
      code = add(images_[pages[i]].get(), kind, r.x_resolution / 10, r.y_resolution / 10, r.width,
                 r.height, quality, &state, last);
      if (code) return code;
    }
    EXPECT_EQ(state.id, 0u) << "a finished file's state names no writer";
    return 0;
  }

  std::string PathOf(const std::string& name) { return (folder_ / name).string(); }

  std::filesystem::path folder_;
  // Filled side by side with images_: entry i of both belongs to page i + 1 of the document, so
  // neither may be reordered or skipped alone.
  std::vector<BOX_PAGE_RECORD> records_;
  std::vector<GlobalBlock> images_;
};

// Counts the directory headings tiffinfo prints, one for each page. A tool failure gives -1, which
// no expected page count equals, so callers need only one comparison.
int TiffDirectories(const std::string& path) {
  std::string output;
  if (RunTool("tiffinfo -D " + path, &output) != 0) return -1;
  int count = 0;
  for (std::size_t at = 0; (at = output.find("TIFF Directory at offset", at)) != std::string::npos; ++at) ++count;
  return count;
}

// Has qpdf check the structure before pdfinfo is asked for the count. qpdf also exits non-zero on
// mere warnings, so a file it would repair counts as -1 here. The limit applies to each tool
// separately, not to both together.
int PdfPages(const std::string& path, std::chrono::seconds limit = std::chrono::seconds(30)) {
  std::string output;
  if (RunTool("qpdf --check " + path, &output, limit) != 0) return -1;
  if (RunTool("pdfinfo " + path, &output, limit) != 0) return -1;
  auto at = output.find("Pages:");
  // The 6 skips "Pages:" itself; stoi then passes over the blanks and stops after the digits.
  return at == std::string::npos ? -1 : std::stoi(output.substr(at + 6));
}

TEST_F(BoxWriterTest, FilesOfEveryPageKindPassTheValidators) {
  struct Case {
    const char* name;
    Format format;
    std::vector<int> pages;
  };
  // The last row uses page 0 twice, before and after the JPEG pages, so one image block has to
  // serve for two pages and the count must be 5.
  const Case cases[] = {
      {"bilevel.tif", Format::kTiff, {0}},   {"grey.tif", Format::kTiff, {1}},
      {"colour.tif", Format::kTiff, {2}},    {"grey-jpeg.tif", Format::kTiff, {3}},
      {"all.tif", Format::kTiff, {0, 1, 2, 3}},
      {"bilevel.pdf", Format::kPdf, {0}},    {"grey.pdf", Format::kPdf, {1}},
      {"colour.pdf", Format::kPdf, {2}},     {"all.pdf", Format::kPdf, {0, 1, 2, 3, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string path = PathOf(c.name);
    ASSERT_EQ(Write(c.format, path, c.pages, 50), 0u);
    int expected = static_cast<int>(c.pages.size());
    EXPECT_EQ(c.format == Format::kTiff ? TiffDirectories(path) : PdfPages(path), expected);
  }
  struct JpegCase {
    const char* name;
    int image;
    // JPEG has no one-bit form, so the bilevel page comes back as grey (P5) just as the grey page
    // does; only colour gives P6.
    const char* pnm;  // what djpeg makes of it
  };
  for (JpegCase c : {JpegCase{"bilevel.jpg", 0, "P5"}, JpegCase{"grey.jpg", 1, "P5"},
                     JpegCase{"colour.jpg", 2, "P6"}}) {
    SCOPED_TRACE(c.name);
    std::string path = PathOf(c.name);
    ASSERT_EQ(HvdSaveBmpToJpeg(images_[c.image].get(), path.c_str(), 50, 0), 0u);
    std::string header;
    // The shell reports the exit status of head, not of djpeg, so it is the comparison of the two
    // header bytes that shows the image was decoded.
    ASSERT_EQ(RunTool("djpeg -pnm " + path + " | head -c 2", &header), 0);
    EXPECT_EQ(header, c.pnm);
  }
}

// A download is the user's document: whatever the writer, the file gets
// the mode any program gives what it saves, 0666 less the umask.
TEST_F(BoxWriterTest, WrittenFilesGetTheUsualModeOfTheUsersDocuments) {
  const struct {
    const char* name;
    mode_t umask;
  } cases[] = {
      {"umask 022", 022},
      {"umask 077", 077},
      {"umask 002", 002},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The umask belongs to the whole process. The three codes are kept and asserted only after it
    // is restored, since an assertion that returned early would leave the changed mask to later
    // tests.
    const mode_t saved = ::umask(c.umask);
    const std::string tiff = PathOf("mode.tif"), pdf = PathOf("mode.pdf"), jpeg = PathOf("mode.jpg");
    const DWORD tiff_code = Write(Format::kTiff, tiff, {0, 1});
    const DWORD pdf_code = Write(Format::kPdf, pdf, {0});
    const DWORD jpeg_code = HvdSaveBmpToJpeg(images_[2].get(), jpeg.c_str(), 50, 0);
    ::umask(saved);
    ASSERT_EQ(tiff_code, 0u);
    ASSERT_EQ(pdf_code, 0u);
    ASSERT_EQ(jpeg_code, 0u);
    for (const std::string& path : {tiff, pdf, jpeg}) {
      // lstat looks at the name itself, so a symbolic link left there would show its own mode and
      // not that of its target.
      struct stat info {};
      ASSERT_EQ(::lstat(path.c_str(), &info), 0) << path;
      // The mask 07777 takes in the set-id and sticky bits, which have to be clear. The three
      // rounds expect 0644, 0600 and 0664.
      EXPECT_EQ(info.st_mode & 07777, 0666u & ~c.umask) << path;
      // The next round creates the same names with replacing switched off.
      std::filesystem::remove(path);
    }
  }
}

TEST_F(BoxWriterTest, OneBitPagesKeepTheFixturesPixels) {
  PnmImage fixture = ReadPnm(BoxDevicePeer::FixtureFile("office/pages/letter.pbm"));
  std::string tiff_path = PathOf("letter.tif");
  ASSERT_EQ(Write(Format::kTiff, tiff_path, {0}), 0u);
  TIFF* tiff = TIFFOpen(tiff_path.c_str(), "r");
  ASSERT_NE(tiff, nullptr);
  std::uint32_t width = 0, height = 0;
  std::uint16_t compression = 0, photometric = 0;
  float x_resolution = 0;
  TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width);
  TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height);
  TIFFGetField(tiff, TIFFTAG_COMPRESSION, &compression);
  TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &photometric);
  TIFFGetField(tiff, TIFFTAG_XRESOLUTION, &x_resolution);
  EXPECT_EQ(compression, COMPRESSION_CCITTFAX4);
  EXPECT_EQ(photometric, PHOTOMETRIC_MINISWHITE);  // 1 = black, as in the fixture
  EXPECT_EQ(x_resolution, 200.0f);
  // The sizes are asserted, not just expected, because the loop below indexes the fixture's rows
  // by the height of the TIFF.
  ASSERT_EQ(static_cast<int>(width), fixture.width);
  ASSERT_EQ(static_cast<int>(height), fixture.height);
  std::vector<std::uint8_t> row(TIFFScanlineSize(tiff));
  for (std::uint32_t y = 0; y < height; ++y) {
    ASSERT_EQ(TIFFReadScanline(tiff, row.data(), y, 0), 1);
    // Compares whole bytes, so the unused bits at the end of each row have to match the fixture
    // too, unlike in the PDF half of this test.
    EXPECT_EQ(0, std::memcmp(row.data(), &fixture.rows[y * fixture.stride()], fixture.stride())) << y;
  }
  TIFFClose(tiff);

  std::string pdf_path = PathOf("letter.pdf");
  ASSERT_EQ(Write(Format::kPdf, pdf_path, {0}), 0u);
  std::string list;
  ASSERT_EQ(RunTool("pdfimages -list " + pdf_path, &list), 0);
  EXPECT_NE(list.find("ccitt"), std::string::npos) << list;
  ASSERT_EQ(RunTool("pdfimages " + pdf_path + " " + PathOf("extracted")), 0);
  // pdfimages numbers its output from 000 after the given prefix, and a one-bit image comes out as
  // a PBM.
  PnmImage extracted = ReadPnm(PathOf("extracted-000.pbm"));
  EXPECT_EQ(extracted.width, fixture.width);
  EXPECT_EQ(extracted.height, fixture.height);
  ASSERT_EQ(extracted.rows.size(), fixture.rows.size());
  for (int y = 0; y < fixture.height; ++y) {
    for (int x = 0; x < fixture.width; ++x) {  // pdfimages fills the padding bits
      // Rows are padded to whole bytes with the leftmost pixel in the highest bit: x = 10 is byte
      // 1 of its row, mask 0x80 >> 2 = 0x20.
      std::size_t at = y * fixture.stride() + x / 8;
      int bit = 0x80 >> (x % 8);
      ASSERT_EQ(extracted.rows[at] & bit, fixture.rows[at] & bit) << x << "," << y;
    }
  }
}

TEST_F(BoxWriterTest, GreyAndColourPagesStayWithinJpegTolerance) {
  struct Case {
    int image;
    const char* fixture;
  };
  for (Case c : {Case{1, "office/pages/grey.pgm"}, Case{2, "office/pages/colour.ppm"}}) {
    SCOPED_TRACE(c.fixture);
    PnmImage fixture = ReadPnm(BoxDevicePeer::FixtureFile(c.fixture));
    std::string path = PathOf("tolerance.tif");
    // Both rounds write to this one name, and Write() does not replace an existing file.
    std::filesystem::remove(path);
    ASSERT_EQ(Write(Format::kTiff, path, {c.image}, 100), 0u);
    TIFF* tiff = TIFFOpen(path.c_str(), "r");
    ASSERT_NE(tiff, nullptr);
    std::uint16_t compression = 0;
    TIFFGetField(tiff, TIFFTAG_COMPRESSION, &compression);
    EXPECT_EQ(compression, COMPRESSION_JPEG);
    // Asks libtiff to convert JPEG's YCbCr samples to RGB while reading. It has to come before
    // TIFFScanlineSize, whose answer depends on it; otherwise the rows would be neither the size
    // nor the colours of the fixture.
    TIFFSetField(tiff, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
    std::vector<std::uint8_t> row(TIFFScanlineSize(tiff));
    ASSERT_EQ(row.size(), fixture.stride());
    double total = 0;
    for (int y = 0; y < fixture.height; ++y) {
      ASSERT_EQ(TIFFReadScanline(tiff, row.data(), static_cast<std::uint32_t>(y), 0), 1);
      for (std::size_t i = 0; i < row.size(); ++i) {
        total += std::abs(int(row[i]) - int(fixture.rows[y * fixture.stride() + i]));
      }
    }
    TIFFClose(tiff);
    // The mean difference per sample on the scale of 0 to 255. An average allows single samples at
    // sharp edges to be further off, which JPEG causes even at quality 100.
    EXPECT_LT(total / (fixture.stride() * fixture.height), 6.0);
  }
}

TEST_F(BoxWriterTest, AFileFinishedAfterAFailedPageIsValid) {
  // 64 zero bytes do not form a bitmap header, so the writer has to refuse the block by its
  // contents and not because it is null.
  GlobalBlock garbage(GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, 64));
  for (Format format : {Format::kTiff, Format::kPdf}) {
    SCOPED_TRACE(format == Format::kTiff ? "TIFF" : "PDF");
    std::string path = PathOf(format == Format::kTiff ? "partial.tif" : "partial.pdf");
    auto add = format == Format::kTiff ? HvdAddPageToTiff : HvdAddPageToPDF;
    BOX_WRITER_STATE state{};
    ASSERT_EQ(format == Format::kTiff ? HvdCreateTiffFile(path.c_str(), 0, &state)
                                      : HvdCreatePDFFile(path.c_str(), 0, &state),
              0u);
    const BOX_PAGE_RECORD& r = records_[0];
    ASSERT_EQ(add(images_[0].get(), kBoxColourKindBitmap, 200, 200, r.width, r.height, 50, &state, 0), 0u);
    // This page carries the last flag, yet its failure must not finish the file or end the state:
    // the call after it still has to work.
    EXPECT_EQ(add(garbage.get(), kBoxColourKindBitmap, 200, 200, r.width, r.height, 50, &state, 1),
              static_cast<DWORD>(ERROR_INVALID_DATA));
    EXPECT_FALSE(std::filesystem::exists(path)) << "nothing is written before the file is finished";
    // No image together with the last flag adds no page and only finishes the file, which then
    // holds the one good page.
    ASSERT_EQ(add(nullptr, 0, 0, 0, 0, 0, 0, &state, 1), 0u);
    EXPECT_EQ(format == Format::kTiff ? TiffDirectories(path) : PdfPages(path), 1);
    // The finished state names no writer any more.
    EXPECT_EQ(add(nullptr, 0, 0, 0, 0, 0, 0, &state, 1), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  }
}

TEST_F(BoxWriterTest, TargetsAreCheckedBeforeAnythingIsWritten) {
  std::string existing = PathOf("existing.tif");
  ASSERT_EQ(Write(Format::kTiff, existing, {0}), 0u);
  BOX_WRITER_STATE state{};
  struct Row {
    const char* what;
    DWORD code;
    DWORD expected;
  };
  std::string missing_folder = PathOf("no/such/folder.tif");
  // A file cannot take the name of a folder: refused before any page.
  std::filesystem::create_directories(PathOf("folder.pdf"));
  // The calls run while the array is built, in the order of the rows, and the loop below only
  // compares their codes. The order matters: the row that opens the existing TIFF for replacement
  // must leave the old file in place, or the later JPEG row would not be refused with
  // ERROR_FILE_EXISTS.
  const Row rows[] = {
      {"a folder at the name", HvdCreatePDFFile(PathOf("folder.pdf").c_str(), 1, &state),
       ERROR_ACCESS_DENIED},
      {"a folder at a JPEG's name", HvdSaveBmpToJpeg(images_[1].get(), PathOf("folder.pdf").c_str(), 50, 1),
       ERROR_ACCESS_DENIED},
      {"existing TIFF, not to be replaced", HvdCreateTiffFile(existing.c_str(), 0, &state), ERROR_FILE_EXISTS},
      {"existing TIFF, replaced", HvdCreateTiffFile(existing.c_str(), 1, &state), 0},
      {"missing folder", HvdCreatePDFFile(missing_folder.c_str(), 1, &state), ERROR_PATH_NOT_FOUND},
      {"no path", HvdCreatePDFFile(nullptr, 1, &state), ERROR_INVALID_PARAMETER},
      {"JPEG over an existing file", HvdSaveBmpToJpeg(images_[1].get(), existing.c_str(), 50, 0), ERROR_FILE_EXISTS},
      {"JPEG of no bitmap", HvdSaveBmpToJpeg(nullptr, PathOf("x.jpg").c_str(), 50, 1), ERROR_INVALID_PARAMETER},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    EXPECT_EQ(row.code, row.expected);
  }
  // A TIFF state is no PDF state.
  BOX_WRITER_STATE tiff{};
  ASSERT_EQ(HvdCreateTiffFile(PathOf("kinds.tif").c_str(), 0, &tiff), 0u);
  // The refused call must leave the TIFF writer untouched, although it carries the last flag: the
  // next call adds a page through the same state and finishes the file.
  EXPECT_EQ(HvdAddPageToPDF(images_[0].get(), kBoxColourKindBitmap, 200, 200, 0, 0, 50, &tiff, 1),
            static_cast<DWORD>(ERROR_INVALID_HANDLE));
  EXPECT_EQ(HvdAddPageToTiff(images_[0].get(), kBoxColourKindBitmap, 200, 200, 0, 0, 50, &tiff, 1), 0u);
}

// The names in `folder` besides `kept`: what a writer left behind.
std::vector<std::string> Leftovers(const std::filesystem::path& folder, const std::string& kept) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    // An empty `kept` matches no entry, so everything in the folder is listed. Directory order is
    // not defined, so callers compare with at most one name.
    if (entry.path().filename() != kept) names.push_back(entry.path().filename().string());
  }
  return names;
}

TEST_F(BoxWriterTest, AThirtyPageColourPdfTakesTheMemoryOfAFewPages) {
  // 30 colour pages of noise, 5.9 MB each as bitmaps and about 1.7 MB as
  // JPEG at quality 90: a file of some 50 MB, which a writer that builds
  // the file in memory holds three times over while it saves (160 MB).
  constexpr int kPages = 30;
  std::string pages;
  for (int i = 0; i < kPages; ++i) {
    pages += std::string(i ? "," : "") +
             R"({"generate": {"kind": "colour", "width": 1400, "height": 1400, "noise": true},)"
             R"( "colour_mode": 1})";
  }
  ASSERT_TRUE(peer_.Control(kOfficeAddress, "document",
                            R"({"box": 1, "document": {"number": 60, "name": "Long", "pages": [)" +
                                pages + "]}}"));
  const std::string path = PathOf("long.pdf");
  // Fetching, coding and checking 180 MB of pages: on a loaded two-core
  // machine each step takes a minute or more (qpdf's check of the file
  // alone took 66 s), so the limits only catch a hang.
  constexpr std::chrono::seconds kLongWork{300};
  // The work runs in a child so that its peak memory is counted from the child's own start, free
  // of what earlier tests used. Only a code comes back, so the finished file is checked from the
  // parent.
  const auto outcome = RunInChild<DWORD>(
      [&]() -> DWORD {
        BOX_WRITER_STATE state{};
        if (DWORD code = HvdCreatePDFFile(path.c_str(), 0, &state)) return code;
        for (DWORD number = 1; number <= kPages; ++number) {
          BOX_PAGE_RECORD page{};
          if (DWORD code = HvdBoxGetPageProperty(&context_, 1, "", 0, 60, number, &page)) return code;
          // The owner frees the bitmap at the end of each turn, so the loop holds one page at a
          // time and any growth with the page count would come from elsewhere.
          GlobalBlock image(HvdBoxGetPageBmp(&context_, &page, 0, nullptr, nullptr, nullptr));
          if (!image) return GetLastError();
          if (DWORD code = HvdAddPageToPDF(image.get(), kBoxColourKindBitmap, 200, 200, page.width,
                                           page.height, 90, &state, number == kPages)) {
            return code;
          }
        }
        return 0;
      },
      kLongWork);
  ASSERT_TRUE(outcome.report) << outcome.failure;
  ASSERT_EQ(*outcome.report, 0u);
  EXPECT_EQ(PdfPages(path, kLongWork), kPages);
  // At least 1 MiB per page, 31,457,280 bytes in all. This proves that the noise really made a
  // large file; with a small one the memory bound of 48 MiB below would hold even for a writer
  // that keeps everything.
  EXPECT_GT(std::filesystem::file_size(path), std::uintmax_t{kPages} << 20);
#if !MFD_ADDRESS_SANITIZER && !MFD_THREAD_SANITIZER
  // A page as it arrives, as a bitmap, as pixels and as JPEG: under 20 MB.
  EXPECT_LT(outcome.memory.peak_growth_kib, 48 << 10) << "KiB over the child's start";
#endif
}

TEST_F(BoxWriterTest, ADocumentPastItsByteLimitFailsAndLeavesNothing) {
  // A folder of its own lets Leftovers see just what this test's writers leave, including files
  // under temporary names.
  const std::filesystem::path folder = folder_ / "limited";
  std::filesystem::create_directories(folder);
  for (Format format : {Format::kTiff, Format::kPdf}) {
    SCOPED_TRACE(format == Format::kTiff ? "TIFF" : "PDF");
    const std::string name = format == Format::kTiff ? "limited.tif" : "limited.pdf";
    const std::string path = (folder / name).string();
    setenv("BOX_DOCUMENT_MAX_BYTES", "20000", 1);
    auto add = format == Format::kTiff ? HvdAddPageToTiff : HvdAddPageToPDF;
    BOX_WRITER_STATE state{};
    ASSERT_EQ(format == Format::kTiff ? HvdCreateTiffFile(path.c_str(), 0, &state)
                                      : HvdCreatePDFFile(path.c_str(), 0, &state),
              0u);
    const BOX_PAGE_RECORD& colour = records_[2];
    DWORD code = 0;
    int added = 0;
    // Adds the same page until a call fails, counting the successes. The bound of 100 ends the
    // loop if the limit is never applied.
    while (added < 100 && (code = add(images_[2].get(), colour.colour_kind, 200, 200, colour.width,
                                       colour.height, 100, &state, 0)) == 0) {
      ++added;
    }
    // Windows' code for a file past a size limit.
    EXPECT_EQ(code, 223u) << "after " << added << " pages";
    EXPECT_LT(added, 100);
    // Every page after the failed one fails too, and the file never appears.
    EXPECT_EQ(add(images_[0].get(), kBoxColourKindBitmap, 200, 200, 0, 0, 50, &state, 0), 223u);
    // Finishing a failed document repeats its error but still ends the writer, as the zero id on
    // the next line shows.
    EXPECT_EQ(add(nullptr, 0, 0, 0, 0, 0, 0, &state, 1), 223u);
    EXPECT_EQ(state.id, 0u);
    EXPECT_EQ(Leftovers(folder, ""), std::vector<std::string>{});
    // A raised limit lets the same document through.
    setenv("BOX_DOCUMENT_MAX_BYTES", "100000000", 1);
    // As many pages as were tried above, the refused one included: if 1 was added before the
    // failure, 2 are written now. Write() uses quality 100 by default, as the loop did, so only
    // the limit differs.
    std::vector<int> same(static_cast<std::size_t>(added + 1), 2);
    ASSERT_EQ(Write(format, path, same), 0u);
    EXPECT_EQ(format == Format::kTiff ? TiffDirectories(path) : PdfPages(path), added + 1);
    EXPECT_EQ(Leftovers(folder, name), std::vector<std::string>{});
    // The PDF round expects an empty folder after its failure, so the TIFF has to go.
    std::filesystem::remove(path);
  }
}

// The trace a PDF's writing leaves with BOX_DOCUMENT_MAX_BYTES at `value`.
std::string TraceOfLimit(const char* value, const std::function<void()>& write) {
  setenv("BOX_DOCUMENT_MAX_BYTES", value, 1);
  setenv("TRACE", "1", 1);
  // Capturing starts after both variables are set and ends before they are cleared, so the trace
  // covers just the call to `write`. Clearing them keeps later tests free of the limit and the
  // tracing.
  testing::internal::CaptureStderr();
  write();
  const std::string trace = testing::internal::GetCapturedStderr();
  unsetenv("TRACE");
  unsetenv("BOX_DOCUMENT_MAX_BYTES");
  return trace;
}

TEST_F(BoxWriterTest, TheByteLimitTakesOnlyAPlainNumberWithinItsRange) {
  const std::string path = PathOf("limit.pdf");
  const auto write = [&] {
    // The lambda runs once for each value with the same path, and Write() refuses an existing
    // file. The code of 0 is expected for bad values too: a refused setting must not stop the
    // document.
    std::filesystem::remove(path);
    EXPECT_EQ(Write(Format::kPdf, path, {0}), 0u);
  };
  // A sign or blank in front, digits past 10^10 (the offsets a PDF can
  // hold) or 2^64, or anything but digits: traced, the default kept.
  for (const char* bad : {" -1", "-1", "+5", " 20000", "20000 ", "18446744073709551615",
                          "10000000000", "0", "00000000000", "012345678901", "12x", "1e9",
                          "0x100"}) {
    SCOPED_TRACE(bad);
    const std::string trace = TraceOfLimit(bad, write);
    EXPECT_NE(trace.find("BOX_DOCUMENT_MAX_BYTES \"" + std::string(bad) + "\" is not a number"),
              std::string::npos)
        << trace;
  }
  // Leading zeros say nothing about the number.
  for (const char* good : {"9999999999", "1000000", "00000020000", "0009999999999"}) {
    SCOPED_TRACE(good);
    EXPECT_EQ(TraceOfLimit(good, write).find("BOX_DOCUMENT_MAX_BYTES"), std::string::npos);
  }
}

// Pages a device may send: a few pixels at 65535 dpi, a strip of 32767
// pixels at 1 dpi (2,359,224 points) and at 150 dpi (15,728 points), and a
// letter page. Each page box lies within 3 to 14,400 units.
TEST_F(BoxWriterTest, OddPageSizesGivePageBoxesWithinTheFormatsLimits) {
  // A side in points is pixels * 72 / dpi, so 1700 at 200 dpi gives 612. Above 14,400 both sides
  // are divided by a /UserUnit rounded up to two decimals: 2,359,224 / 14,400 = 163.835 becomes
  // 163.84, and the side 14,399.56. Rounded down to 163.83 it would be 14,400.44, over the limit.
  // A pixel at 65535 dpi is about 0.001 points and is raised to 3.
  const struct Case {
    int width, height, dpi;
    double box_width, box_height;  // the page box in units (pdfinfo shows one decimal)
  } cases[] = {
      {1, 1, 65535, 3, 3},
      {5, 3, 65535, 3, 3},
      {32767, 64, 1, 14399.56, 28.13},  // /UserUnit 163.84
      {32767, 8, 150, 14298.33, 3.49},  // /UserUnit 1.10
      {1700, 2200, 200, 612, 792},
  };
  std::string pages;
  for (const Case& c : cases) {
    pages += std::string(pages.empty() ? "" : ",") + R"({"generate": {"kind": "bw", "width": )" +
             std::to_string(c.width) + R"(, "height": )" + std::to_string(c.height) +
             R"(}, "colour_mode": 0, "dpi": )" + std::to_string(c.dpi) + "}";
  }
  ASSERT_TRUE(peer_.Control(kOfficeAddress, "document",
                            R"({"box": 1, "document": {"number": 61, "name": "Odd", "pages": [)" +
                                pages + "]}}"));
  DWORD number = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " at " +
                 std::to_string(c.dpi));
    BOX_PAGE_RECORD page{};
    // Page numbers start at 1 and follow the order in which the cases were put into the document,
    // so the increment has to run once in each round.
    ASSERT_EQ(HvdBoxGetPageProperty(&context_, 1, "", 0, 61, ++number, &page), 0u);
    GlobalBlock image(HvdBoxGetPageBmp(&context_, &page, 0, nullptr, nullptr, nullptr));
    ASSERT_TRUE(image) << GetLastError();
    const std::string path = PathOf("odd.pdf");
    std::filesystem::remove(path);
    BOX_WRITER_STATE state{};
    ASSERT_EQ(HvdCreatePDFFile(path.c_str(), 0, &state), 0u);
    ASSERT_EQ(HvdAddPageToPDF(image.get(), kBoxColourKindBitmap, page.x_resolution / 10,
                              page.y_resolution / 10, page.width, page.height, 50, &state, 1),
              0u);
    std::string output;
    EXPECT_EQ(RunTool("qpdf --check " + path, &output), 0) << output;
    ASSERT_EQ(RunTool("pdfinfo " + path, &output), 0) << output;
    double width = 0, height = 0;
    const auto at = output.find("Page size:");
    ASSERT_NE(at, std::string::npos) << output;
    ASSERT_EQ(std::sscanf(output.c_str() + at, "Page size: %lf x %lf", &width, &height), 2) << output;
    // One decimal in the output can be off by 0.05 from rounding alone; the rest is room for the
    // two-decimal expectations.
    EXPECT_NEAR(width, c.box_width, 0.06);
    EXPECT_NEAR(height, c.box_height, 0.06);
  }
}

// Another user's file swapped in for the hidden one between the last page
// and the rename takes the target's name: the finish says so.
TEST_F(BoxWriterTest, AHiddenFileSwappedBeforeItsRenameIsReported) {
  const std::filesystem::path folder = folder_ / "swapped";
  std::filesystem::create_directories(folder);
  const std::string path = (folder / "swapped.pdf").string();
  BOX_WRITER_STATE state{};
  ASSERT_EQ(HvdCreatePDFFile(path.c_str(), 0, &state), 0u);
  const BOX_PAGE_RECORD& r = records_[0];
  ASSERT_EQ(HvdAddPageToPDF(images_[0].get(), kBoxColourKindBitmap, 200, 200, r.width, r.height,
                            50, &state, 0),
            0u);
  // With the document still open, its one entry in the folder is the temporary file, which shows
  // that the writer keeps it beside the target. The test finds the name this way instead of
  // relying on how it is formed.
  const std::vector<std::string> hidden = Leftovers(folder, "");
  ASSERT_EQ(hidden.size(), 1u);
  const std::filesystem::path written = folder / hidden[0];
  // Moving the file keeps the writer's open descriptor valid, so only the name now leads to other
  // contents. The finish has to notice that, as its writes alone would not fail.
  std::filesystem::rename(written, folder / "aside");
  std::ofstream(written) << "another user's file";
  EXPECT_EQ(HvdAddPageToPDF(nullptr, 0, 0, 0, 0, 0, 0, &state, 1),
            static_cast<DWORD>(ERROR_ACCESS_DENIED));
  EXPECT_EQ(state.id, 0u);
}

// The hidden file's name is cut at a character, not inside one.
TEST_F(BoxWriterTest, TheHiddenNameOfALongTargetIsCutAtACharacter) {
  const std::filesystem::path folder = folder_ / "long";
  std::filesystem::create_directories(folder);
  // The single "a" puts every two-byte character at an odd offset, so a cut after 200 bytes would
  // split one; without it the cut would fall between two. The whole name is 1 + 240 + 4 = 245
  // bytes, within the 255 that Linux file systems usually allow.
  std::string name = "a";
  for (int i = 0; i < 120; ++i) name += "\xc3\xa9";  // é: byte 200 falls inside one
  const std::string path = (folder / (name + ".pdf")).string();
  BOX_WRITER_STATE state{};
  ASSERT_EQ(HvdCreatePDFFile(mfd::win32::ToAnsi(path).c_str(), 0, &state), 0u);
  const std::vector<std::string> hidden = Leftovers(folder, "");
  ASSERT_EQ(hidden.size(), 1u);
  // A sequence cut in half would not come back unchanged from UTF-16, so equality shows that the
  // name is whole.
  EXPECT_EQ(mfd::win32::Utf16ToUtf8(mfd::win32::Utf8ToUtf16(hidden[0])), hidden[0])
      << "the hidden name is not whole UTF-8";
  EXPECT_EQ(HvdAddPageToPDF(images_[0].get(), kBoxColourKindBitmap, 200, 200, records_[0].width,
                            records_[0].height, 50, &state, 1),
            0u);
  EXPECT_EQ(PdfPages(path), 1);
}

// The caller may name the folder by its own descriptor ("/proc/self/fd/N")
// and close it at once: the open file holds the folder by a descriptor of
// its own, so its pages land there even when N names another folder by
// the time the file is finished.
TEST_F(BoxWriterTest, AnOpenFileKeepsItsFolderWhateverBecomesOfTheCallersDescriptor) {
  const std::filesystem::path chosen = folder_ / "chosen";
  const std::filesystem::path other = folder_ / "other";
  std::filesystem::create_directories(chosen);
  std::filesystem::create_directories(other);
  for (Format format : {Format::kTiff, Format::kPdf}) {
    SCOPED_TRACE(format == Format::kTiff ? "TIFF" : "PDF");
    const std::string name = format == Format::kTiff ? "doc.tif" : "doc.pdf";
    const int held = ::open(chosen.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    const std::string path = "/proc/self/fd/" + std::to_string(held) + "/" + name;
    BOX_WRITER_STATE state{};
    ASSERT_EQ(format == Format::kTiff ? HvdCreateTiffFile(path.c_str(), 0, &state)
                                      : HvdCreatePDFFile(path.c_str(), 0, &state),
              0u);
    // The caller's descriptor now names the other folder.
    const int reused = ::open(other.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(reused, 0);
    // dup2 puts the other folder under the same number in one step, so the path given at creation
    // now leads there. A writer that resolved that path again when finishing would put the
    // document into the wrong folder.
    ASSERT_EQ(::dup2(reused, held), held);
    ::close(reused);
    auto add = format == Format::kTiff ? HvdAddPageToTiff : HvdAddPageToPDF;
    const BOX_PAGE_RECORD& r = records_[0];
    EXPECT_EQ(add(images_[0].get(), kBoxColourKindBitmap, 200, 200, r.width, r.height, 50, &state, 1), 0u);
    ::close(held);
    // The exact list also shows that no temporary file stays behind next to the document.
    EXPECT_EQ(Leftovers(chosen, ""), std::vector<std::string>{name});
    EXPECT_EQ(Leftovers(other, ""), std::vector<std::string>{});
    EXPECT_EQ(format == Format::kTiff ? TiffDirectories((chosen / name).string())
                                      : PdfPages((chosen / name).string()),
              1);
    // The PDF round expects its own document to be the only entry in the chosen folder.
    std::filesystem::remove(chosen / name);
  }
}

}  // namespace box_writer_test
}  // namespace mfd::test
