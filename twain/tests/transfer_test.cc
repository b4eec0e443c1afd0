// The transfer's own parts: the page bitmaps as the native and memory
// transfers hand them over (compared pixel for pixel with the page), and
// the progress window on its own.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/ui/automation.h"
#include "platform/ui/controls/animate_ctrl.h"
#include "platform/ui/controls/progress_ctrl.h"
#include "platform/win32/memory.h"
#include "twain/page_bitmap.h"
#include "twain/progress_dialog.h"
#include "twain/tests/twain_fixture.h"

namespace transfer_test {

using Bytes = std::vector<std::uint8_t>;

struct DibSpec {
  int width;
  int height;  // negative: top-down
  int bits;
  std::vector<std::uint32_t> palette;  // 0x00RRGGBB; its size goes into biClrUsed
  Bytes rows;                          // as stored, padded to 4 bytes
  DWORD size_image = 0;                // biSizeImage as declared
};

// The DIB in a global block of exactly its size, so that a read past it
// is caught under AddressSanitizer.
HGLOBAL DibBlock(const DibSpec& spec) {
  BITMAPINFOHEADER header{};
  header.biSize = sizeof(header);
  header.biWidth = spec.width;
  header.biHeight = spec.height;
  header.biPlanes = 1;
  header.biBitCount = static_cast<WORD>(spec.bits);
  header.biSizeImage = spec.size_image;
  header.biXPelsPerMeter = 7874;
  header.biYPelsPerMeter = 3937;
  header.biClrUsed = static_cast<DWORD>(spec.palette.size());
  const std::size_t size = sizeof(header) + 4 * spec.palette.size() + spec.rows.size();
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size);
  auto* bytes = static_cast<std::uint8_t*>(GlobalLock(block));
  std::memcpy(bytes, &header, sizeof(header));
  std::uint8_t* at = bytes + sizeof(header);
  for (std::uint32_t colour : spec.palette) {
    const std::uint8_t quad[4] = {static_cast<std::uint8_t>(colour),
                                  static_cast<std::uint8_t>(colour >> 8),
                                  static_cast<std::uint8_t>(colour >> 16), 0};
    std::memcpy(at, quad, 4);
    at += 4;
  }
  if (!spec.rows.empty()) std::memcpy(at, spec.rows.data(), spec.rows.size());
  GlobalUnlock(block);
  return block;
}

Bytes BlockBytes(HGLOBAL block) {
  const auto* bytes = static_cast<const std::uint8_t*>(GlobalLock(block));
  Bytes copy(bytes, bytes + GlobalSize(block));
  GlobalUnlock(block);
  return copy;
}

TEST(BoxscanPageBitmap, HeaderFillsSizeAndColoursTheBlockImplies) {
  // 8 bits with only two colours declared and no image size.
  HGLOBAL block = DibBlock({3, 2, 8, {0x000000, 0xffffff}, Bytes(8, 1), 0});
  BITMAPINFOHEADER header;
  std::memset(&header, 0xcd, sizeof(header));
  ASSERT_TRUE(GetDibInfoHeader(block, &header));
  EXPECT_EQ(header.biSizeImage, 8u);
  EXPECT_EQ(header.biClrUsed, 2u);
  EXPECT_EQ(GetDibColorCount(header), 2u);
  EXPECT_EQ(GetDibPaletteSize(header), 8u);
  GlobalFree(block);

  const struct {
    const char* what;
    WORD bits;
    DWORD used;
    DWORD size;
    DWORD colours;
  } counts[] = {
      {"1 bit", 1, 0, 40, 2},    {"4 bits", 4, 0, 40, 16},  {"8 bits", 8, 0, 40, 256},
      {"24 bits", 24, 0, 40, 0}, {"declared", 8, 5, 40, 5}, {"core 4 bits", 4, 0, 12, 16},
  };
  for (const auto& row : counts) {
    SCOPED_TRACE(row.what);
    BITMAPINFOHEADER h{};
    h.biSize = row.size;
    h.biBitCount = row.bits;
    h.biClrUsed = row.used;
    EXPECT_EQ(GetDibColorCount(h), row.colours);
    EXPECT_EQ(GetDibPaletteSize(h), row.colours * (row.size == 12 ? 3 : 4));
  }

  // Refused, the header untouched: more colours declared than the block holds.
  HGLOBAL short_block = DibBlock({1, 1, 8, {0, 0}, Bytes(4, 0), 0});
  {
    auto* bytes = static_cast<std::uint8_t*>(GlobalLock(short_block));
    const DWORD too_many = 200;
    std::memcpy(bytes + offsetof(BITMAPINFOHEADER, biClrUsed), &too_many, sizeof(too_many));
    GlobalUnlock(short_block);
  }
  std::memset(&header, 0xcd, sizeof(header));
  EXPECT_FALSE(GetDibInfoHeader(short_block, &header));
  EXPECT_EQ(header.biSize, 0xcdcdcdcdu);
  EXPECT_EQ(NativeTransferBlock(short_block), nullptr);
  GlobalFree(short_block);
}

// Native transfers: above 8 bits the fetched block itself; at 8 bits and
// fewer a new block of header, the colours the page has, and its rows.
TEST(BoxscanPageBitmap, NativeBlocksCarryTheirOwnColourTable) {
  const struct {
    const char* what;
    DibSpec page;
    std::size_t colours;
  } rows[] = {
      {"1 bit, two colours", {9, 2, 1, {0x000000, 0xffffff}, {0xa5, 0x80, 0, 0, 0x5a, 0, 0, 0}}, 2},
      // Fewer colours than the depth allows and no declared image size: the
      // table is not padded to 256 entries and nothing is read past the block.
      {"8 bits, three colours",
       {2, 2, 8, {0x000000, 0x808080, 0xffffff}, {0, 1, 0, 0, 2, 1, 0, 0}},
       3},
      {"8 bits, top-down", {1, -2, 8, {0x101010, 0x202020}, {1, 0, 0, 0, 0, 0, 0, 0}}, 2},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    HGLOBAL fetched = DibBlock(row.page);
    HGLOBAL native = NativeTransferBlock(fetched);
    ASSERT_NE(native, nullptr);
    ASSERT_NE(native, fetched);
    const Bytes bytes = BlockBytes(native);
    ASSERT_EQ(bytes.size(), 40 + 4 * row.colours + row.page.rows.size());
    BITMAPINFOHEADER header;
    std::memcpy(&header, bytes.data(), sizeof(header));
    EXPECT_EQ(header.biSize, 40u);
    EXPECT_EQ(header.biHeight, row.page.height);
    EXPECT_EQ(header.biClrUsed, row.colours);
    EXPECT_EQ(header.biSizeImage, row.page.rows.size());
    EXPECT_EQ(header.biXPelsPerMeter, 7874);
    for (std::size_t i = 0; i < row.colours; ++i) {
      const std::uint32_t colour = row.page.palette[i];
      const std::uint8_t* quad = bytes.data() + 40 + 4 * i;
      EXPECT_EQ(quad[0] | quad[1] << 8 | quad[2] << 16, static_cast<int>(colour));
      EXPECT_EQ(quad[3], 0);
    }
    EXPECT_EQ(Bytes(bytes.end() - static_cast<std::ptrdiff_t>(row.page.rows.size()), bytes.end()),
              row.page.rows);
    GlobalFree(native);
  }
  HGLOBAL rgb = DibBlock({1, 1, 24, {}, {1, 2, 3, 0}});
  EXPECT_EQ(NativeTransferBlock(rgb), rgb) << "24-bit pages are passed as they are";
  GlobalFree(rgb);
}

// Memory transfers: rows top first; 24-bit pixels BGR to RGB with a row's
// padding copied as it is; 8-bit rows unchanged; 1-bit rows with 0 black.
TEST(BoxscanPageBitmap, RowsGoTopFirst) {
  const struct {
    const char* what;
    DibSpec page;
    bool rgb;
    std::size_t first, rows;
    Bytes expected;
    bool zero_is_white = false;  // the application's ICAP_PIXELFLAVOR 1
  } cases[] = {
      {"24 bits, bottom-up",
       {1, 2, 24, {}, {1, 2, 3, 0, 4, 5, 6, 0}},
       true,
       0,
       2,
       {6, 5, 4, 0, 3, 2, 1, 0}},
      {"24 bits, from the second row",
       {1, 2, 24, {}, {1, 2, 3, 0, 4, 5, 6, 0}},
       true,
       1,
       1,
       {3, 2, 1, 0}},
      // Two pixels: six bytes swapped in pairs of three, two of padding kept.
      {"24 bits, padding kept",
       {2, 1, 24, {}, {1, 2, 3, 4, 5, 6, 0xee, 0xff}},
       true,
       0,
       1,
       {3, 2, 1, 6, 5, 4, 0xee, 0xff}},
      {"8 bits unchanged",
       {3, 2, 8, {0, 0xffffff}, {1, 0, 1, 0, 0, 1, 0, 0}},
       false,
       0,
       2,
       {0, 1, 0, 0, 1, 0, 1, 0}},
      {"top-down",
       {1, -2, 8, {0, 0xffffff}, {1, 0, 0, 0, 0, 0, 0, 0}},
       false,
       0,
       2,
       {1, 0, 0, 0, 0, 0, 0, 0}},
      // 1 bit: 0 must mean black, so a page whose colour 0 is white comes
      // inverted, one whose colour 0 is black as it is.
      {"1 bit, colour 0 white",
       {9, 2, 1, {0xffffff, 0x000000}, {0x80, 0x80, 0, 0, 0x0f, 0x00, 0, 0}},
       false,
       0,
       2,
       {0xf0, 0xff, 0xff, 0xff, 0x7f, 0x7f, 0xff, 0xff}},
      {"1 bit, colour 0 black",
       {9, 2, 1, {0x000000, 0xffffff}, {0x80, 0x80, 0, 0, 0x0f, 0x00, 0, 0}},
       false,
       0,
       2,
       {0x0f, 0x00, 0, 0, 0x80, 0x80, 0, 0}},
      {"1 bit, colour 0 the lighter grey",
       {9, -1, 1, {0xc0c0c0, 0x404040}, {0x80, 0x80, 0, 0}},
       false,
       0,
       1,
       {0x7f, 0x7f, 0xff, 0xff}},
      {"1 bit, one colour declared, black",
       {9, -1, 1, {0x000000}, {0x80, 0x80, 0, 0}},
       false,
       0,
       1,
       {0x80, 0x80, 0, 0}},
      {"1 bit, flavour 1, colour 0 white",
       {9, -1, 1, {0xffffff, 0x000000}, {0x80, 0x80, 0, 0}},
       false,
       0,
       1,
       {0x80, 0x80, 0, 0},
       true},
      {"1 bit, flavour 1, colour 0 black",
       {9, -1, 1, {0x000000, 0xffffff}, {0x80, 0x80, 0, 0}},
       false,
       0,
       1,
       {0x7f, 0x7f, 0xff, 0xff},
       true},
      {"8 bits, flavour 1, unchanged",
       {3, -1, 8, {0, 0xffffff}, {1, 0, 1, 0}},
       false,
       0,
       1,
       {1, 0, 1, 0},
       true},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.what);
    HGLOBAL page = DibBlock(row.page);
    Bytes out(row.expected.size() + 4, 0xcd);
    ASSERT_TRUE(CopyRowsTopFirst(page, row.first, row.rows, row.rgb, {out.data(), out.size()},
                                 row.zero_is_white));
    EXPECT_EQ(Bytes(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(row.expected.size())),
              row.expected);
    EXPECT_EQ(Bytes(out.end() - 4, out.end()), Bytes(4, 0xcd)) << "wrote past the rows";
    // Refused: rows beyond the page, or a buffer too small for them.
    EXPECT_FALSE(
        CopyRowsTopFirst(page, row.first, row.rows + 3, row.rgb, {out.data(), out.size()}));
    EXPECT_FALSE(CopyRowsTopFirst(page, row.first, row.rows, row.rgb, {out.data(), 3}));
    GlobalFree(page);
  }
}

// boxscan.so carries the window's template and clip, found through its
// handle as the window finds them while the application's resources are
// current.
TEST(BoxscanResources, TheSourceCarriesItsTemplateAndClip) {
  mfd::win32::Library source(twain_fixture::SourcePath());
  ASSERT_TRUE(source);
  const DialogResource* window = FindDialogResource(mfd::boxscan::kProgressTemplate, source.get());
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->cx, 238);
  EXPECT_EQ(window->cy, 90);
  EXPECT_EQ(window->style & (WS_SYSMENU | WS_VISIBLE), 0u);
  EXPECT_EQ(window->control_count, 5u);
  const AnimationResource* clip = FindAnimationResource(mfd::boxscan::kTransferClip, source.get());
  ASSERT_NE(clip, nullptr);
  EXPECT_GT(clip->frame_count, 1);
}

// The progress window without a transfer behind it.
class ProgressWindow : public ::testing::Test {
 protected:
  // The tables are compiled into this program, not found through boxscan.so.
  static void SetUpTestSuite() {
    twain_fixture::RegisterBoxscanTables();
  }
  testing::AssertionResult Make(int pages) {
    window_ = std::make_unique<CTransferProgressDlg>(nullptr, pages);
    if (!window_->Create()) return testing::AssertionFailure() << "the progress window is not made";
    return testing::AssertionSuccess();
  }
  std::string Item(int id) const { return window_->GetDlgItem(id)->GetWindowText(); }
  CProgressCtrl& Bar() const {
    return *static_cast<CProgressCtrl*>(window_->GetDlgItem(mfd::boxscan::kIdProgressBar));
  }
  void TearDown() override {
    if (window_ != nullptr && window_->m_hWnd != nullptr) window_->DestroyWindow();
  }
  std::unique_ptr<CTransferProgressDlg> window_;
};

TEST_F(ProgressWindow, HundredStepsForEveryPage) {
  ASSERT_TRUE(Make(1000));
  int lower = -1;
  int upper = -1;
  Bar().GetRange(lower, upper);
  EXPECT_EQ(lower, 0);
  EXPECT_EQ(upper, 100000);
  EXPECT_EQ(Bar().GetPos(), 0);
  EXPECT_EQ(window_->GetWindowText(), twain_fixture::Text(1));
  EXPECT_EQ(Item(mfd::boxscan::kIdPageText), twain_fixture::Text(273));
  EXPECT_EQ(Item(IDCANCEL), twain_fixture::Text(3));
  EXPECT_TRUE(window_->playing());
  // A page's progress moves the bar once per percent, never back.
  window_->SetPageProgress(40);
  window_->SetPageProgress(30);
  EXPECT_EQ(Bar().GetPos(), 40);
  window_->CompletePageProgress();
  EXPECT_EQ(Bar().GetPos(), 100);
  // A page without progress reports leaves the bar where it is.
  window_->CompletePageProgress();
  EXPECT_EQ(Bar().GetPos(), 100);
  window_->SetPageProgress(100);
  window_->CompletePageProgress();
  EXPECT_EQ(Bar().GetPos(), 200);
  window_->SetPageProgress(101);
  EXPECT_EQ(Bar().GetPos(), 200) << "above 100 is no percentage";
  window_->FillOverallProgress();
  EXPECT_EQ(Bar().GetPos(), 100000);
}

TEST_F(ProgressWindow, PageTextAndShortenedDocument) {
  ASSERT_TRUE(Make(12));
  window_->SetPageText(0);
  EXPECT_EQ(Item(mfd::boxscan::kIdPageText), twain_fixture::Text(1));
  window_->SetPageText(3);
  std::string expected = twain_fixture::Text(479);
  for (const char* number : {"3", "12"}) expected.replace(expected.find("%d"), 2, number);
  EXPECT_EQ(Item(mfd::boxscan::kIdPageText), expected);
  window_->SetFolderName("Scans");
  window_->SetDocumentText("Invoice");
  EXPECT_EQ(Item(mfd::boxscan::kIdDocumentText), "Scans\\Invoice");
  window_->SetFolderName(std::string(300, 'f'));
  window_->SetDocumentText("Invoice");
  const std::string cut = Item(mfd::boxscan::kIdDocumentText);
  EXPECT_LT(cut.size(), 300u);
  EXPECT_EQ(cut.rfind("...\\", 0) == 0 || cut.find("...\\Invoice") != std::string::npos, true)
      << cut;
  EXPECT_NE(cut.find("Invoice"), std::string::npos) << "the name stays whole: " << cut;
}

// Cancel and Escape (through IsDialogMessage, as the application's loop
// passes its messages) say so, stop the animation and grey Cancel out;
// the window stays for the transfer object to close.
TEST_F(ProgressWindow, CancelAndEscape) {
  for (const char* how : {"click", "escape"}) {
    SCOPED_TRACE(how);
    ASSERT_TRUE(Make(2));
    const HWND cancel = window_->GetDlgItem(IDCANCEL)->m_hWnd;
    if (std::string(how) == "click") {
      window_->SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                           reinterpret_cast<LPARAM>(cancel));
    } else {
      MSG key{};
      key.hwnd = cancel;
      key.message = WM_KEYDOWN;
      key.wParam = VK_ESCAPE;
      EXPECT_TRUE(IsDialogMessage(window_->m_hWnd, &key));
      MSG other = key;
      other.hwnd = nullptr;
      EXPECT_FALSE(IsDialogMessage(window_->m_hWnd, &other));
    }
    EXPECT_EQ(Item(mfd::boxscan::kIdPageText), twain_fixture::Text(350));
    EXPECT_FALSE(window_->playing());
    auto animation = mfd::ui::automation::GetAnimation(window_->m_hWnd, mfd::boxscan::kIdAnimation);
    ASSERT_TRUE(animation.ok());
    EXPECT_EQ(animation->clip, mfd::boxscan::kTransferClip);
    EXPECT_FALSE(animation->playing);
    EXPECT_FALSE(window_->GetDlgItem(IDCANCEL)->IsWindowEnabled());
    EXPECT_NE(window_->m_hWnd, nullptr);
    window_->DestroyWindow();
  }
}

}  // namespace transfer_test
