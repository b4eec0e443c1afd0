/*
 * Supplies the tables behind template 135 and its two pictures. One control table serves both
 * summary dialogs, so it carries the buttons of each. The pictures are computed, not stored: two
 * constexpr functions fill pixel arrays, the bitmap table points into those arrays, and two
 * accessors hand out spans over the tables. Everything the spans and pointers refer to is a
 * constant at namespace scope, so a caller can register the tables once and use them until the
 * program ends.
 */
#include "boxclient/autodownload/summary_resources.h"

#include <array>
#include <cstdint>

#include "platform/ui/controls/list_box.h"
#include "platform/ui/template_kit.h"

namespace {

using namespace mfd::ui::template_kit;  // NOLINT: the template vocabulary

// SS_BITMAP makes the static control show a bitmap instead of its text, which is why both picture
// rows have an empty text.
constexpr DWORD kPicture = kVisible | SS_BITMAP;
// Only the visible style, with no border or list box style added, so the list shows as bare lines
// on the banner.
constexpr DWORD kBannerList = kVisible;

// Two columns of labelled rows under a banner; the dialogs place them again
// in pixels once their texts are in.
const ControlResource kSummaryControls[] = {
    {.id = kIdBanner, .class_name = "Static", .text = "", .x = 0, .y = 0, .cx = 434, .cy = 37,
     .style = kPicture},
    {.id = kIdEmblem, .class_name = "Static", .text = "", .x = 395, .y = 3, .cx = 32, .cy = 31,
     .style = kPicture},
    {.id = kIdBannerText, .class_name = "ListBox", .x = 7, .y = 5, .cx = 300, .cy = 27,
     .style = kBannerList},
    {.id = kIdConfigurationGroup, .class_name = "Button", .text = "Configuration", .x = 7,
     .y = 40, .cx = 420, .cy = 108, .style = kGroupBox},
    {.id = kIdDeviceLabel, .class_name = "Static", .text = "Device", .x = 20, .y = 52, .cx = 90,
     .cy = 9, .style = kLabel},
    {.id = kIdDeviceValue, .class_name = "Static", .text = "", .x = 120, .y = 52, .cx = 290,
     .cy = 9, .style = kLabel},
    {.id = kIdBoxLabel, .class_name = "Static", .text = "Box", .x = 20, .y = 64, .cx = 90,
     .cy = 9, .style = kLabel},
    {.id = kIdBoxValue, .class_name = "Edit", .text = "", .x = 120, .y = 63, .cx = 290, .cy = 11,
     .style = kReadOnlyEdit},
    {.id = kIdFolderLabel, .class_name = "Static", .text = "Target folder", .x = 20, .y = 77,
     .cx = 90, .cy = 9, .style = kLabel},
    {.id = kIdFolderValue, .class_name = "Edit", .text = "", .x = 120, .y = 76, .cx = 290,
     .cy = 11, .style = kReadOnlyEdit},
    {.id = kIdFormatLabel, .class_name = "Static", .text = "File format", .x = 20, .y = 90,
     .cx = 90, .cy = 9, .style = kLabel},
    {.id = kIdFormatValue, .class_name = "Static", .text = "", .x = 120, .y = 90, .cx = 290,
     .cy = 9, .style = kLabel},
    {.id = kIdCompressionLabel, .class_name = "Static", .text = "Compression", .x = 20, .y = 101,
     .cx = 90, .cy = 9, .style = kLabel},
    {.id = kIdCompressionValue, .class_name = "Static", .text = "", .x = 120, .y = 101, .cx = 290,
     .cy = 9, .style = kLabel},
    {.id = kIdShrinkLabel, .class_name = "Static", .text = "Shrink to half", .x = 20, .y = 112,
     .cx = 90, .cy = 9, .style = kLabel},
    {.id = kIdShrinkValue, .class_name = "Static", .text = "", .x = 120, .y = 112, .cx = 290,
     .cy = 9, .style = kLabel},
    {.id = kIdIntervalLabel, .class_name = "Static", .text = "Polling interval", .x = 20,
     .y = 123, .cx = 90, .cy = 9, .style = kLabel},
    {.id = kIdIntervalValue, .class_name = "Static", .text = "", .x = 120, .y = 123, .cx = 290,
     .cy = 9, .style = kLabel},
    {.id = kIdDeleteLabel, .class_name = "Static", .text = "Delete after download", .x = 20,
     .y = 134, .cx = 90, .cy = 9, .style = kLabel},
    {.id = kIdDeleteValue, .class_name = "Static", .text = "", .x = 120, .y = 134, .cx = 290,
     .cy = 9, .style = kLabel},
    {.id = kIdStatusGroup, .class_name = "Button", .text = "Status", .x = 7, .y = 152, .cx = 420,
     .cy = 68, .style = kGroupBox},
    {.id = kIdStartLabel, .class_name = "Static", .text = "Start time", .x = 20, .y = 164,
     .cx = 90, .cy = 9, .style = kLabel},
    {.id = kIdStartValue, .class_name = "Static", .text = "", .x = 120, .y = 164, .cx = 290,
     .cy = 9, .style = kLabel},
    {.id = kIdStopLabel, .class_name = "Static", .text = "Stop time", .x = 20, .y = 175, .cx = 90,
     .cy = 9, .style = kLabel},
    {.id = kIdStopValue, .class_name = "Static", .text = "", .x = 120, .y = 175, .cx = 290,
     .cy = 9, .style = kLabel},
    {.id = kIdCountLabel, .class_name = "Static", .text = "Documents and pages", .x = 20,
     .y = 186, .cx = 90, .cy = 9, .style = kLabel},
    {.id = kIdCountValue, .class_name = "Static", .text = "", .x = 120, .y = 186, .cx = 290,
     .cy = 9, .style = kLabel},
    {.id = kIdSizeLabel, .class_name = "Static", .text = "Download size", .x = 20, .y = 197,
     .cx = 90, .cy = 9, .style = kLabel},
    {.id = kIdSizeValue, .class_name = "Static", .text = "", .x = 120, .y = 197, .cx = 290,
     .cy = 9, .style = kLabel},
    {.id = kIdStateLabel, .class_name = "Static", .text = "Current status", .x = 20, .y = 208,
     .cx = 90, .cy = 9, .style = kLabel},
    {.id = kIdStateValue, .class_name = "Static", .text = "", .x = 120, .y = 208, .cx = 290,
     .cy = 9, .style = kLabel},
    {.id = kIdSeparator, .class_name = "Static", .text = "", .x = 0, .y = 225, .cx = 434, .cy = 1,
     .style = kEtchedLine},
    {.id = kIdViewLogFile, .class_name = "Button", .text = "View Log file", .x = 7, .y = 230,
     .cx = 63, .cy = 17, .style = kPushButton},
    {.id = kIdBack, .class_name = "Button", .text = "< Back", .x = 224, .y = 230, .cx = 63,
     .cy = 17, .style = kPushButton},
    {.id = kIdFinish, .class_name = "Button", .text = "Finish", .x = 294, .y = 230, .cx = 63,
     .cy = 17, .style = kPushButton},
    {.id = IDOK, .class_name = "Button", .text = "OK", .x = 364, .y = 230, .cx = 63, .cy = 17,
     .style = kDefaultPushButton},
};

// The lowest row of controls ends at 230 + 17 = 247 of 252, and the rightmost button at 364 + 63 =
// 427 of 434. A control added further down or to the right needs a larger template.
const DialogResource kDialogs[] = {
    Template(kSummaryTemplate, "Automatic Download", 434, 252, kDialogStyle, kSummaryControls),
};

// Bitmap 4358: the banner, a band shading from deep blue to white; bitmap
// 4359: a small document with a downward arrow on white.
constexpr int kBannerWidth = 651;
// Width and height set both the array size and the bitmap entry, so a change here reaches both.
// The shading adapts to the width by itself.
constexpr int kBannerHeight = 56;
// The emblem's shapes are fixed coordinates within 40 by 40. Another side length changes the white
// margin but does not scale the drawing.
constexpr int kEmblemSide = 40;

// Each pixel is 0xRRGGBB, stored row by row. The colour depends on x alone, so all rows are alike:
// 0x003C8C at the left edge, 0x7F9DC5 at x = 325 and 0xFFFFFF at x = 650.
constexpr std::array<std::uint32_t, kBannerWidth * kBannerHeight> BannerPixels() {
  std::array<std::uint32_t, kBannerWidth * kBannerHeight> pixels{};
  for (int y = 0; y < kBannerHeight; ++y) {
    for (int x = 0; x < kBannerWidth; ++x) {
      // Dividing by the width less one lets the last column reach exactly 0xFF. The product comes
      // first, as x / 650 alone would be 0 for every column but the last.
      const std::uint32_t shade = static_cast<std::uint32_t>(0xFF * x / (kBannerWidth - 1));
      // Blue rises from 0x8C instead of 0: at shade 127 it is 140 + 115 * 127 / 255 = 197.
      const std::uint32_t blue = 0x8C + (0xFF - 0x8C) * shade / 0xFF;
      // Red is the shade itself. Green fades its 0x3C out while the shade comes in, at shade 127
      // as 60 * 128 / 255 + 127 = 157, and so never exceeds 0xFF and never spills into red.
      pixels[y * kBannerWidth + x] = (shade << 16) | (((0x3C * (0xFF - shade)) / 0xFF + shade) << 8) | blue;
    }
  }
  return pixels;
}

// Shapes overlap, so the order of the final choice decides the colour: the edge first, then the
// arrow, then the sheet, then the white ground. With the sheet before the arrow, the arrow would
// vanish, as it lies wholly inside the sheet.
constexpr std::array<std::uint32_t, kEmblemSide * kEmblemSide> EmblemPixels() {
  std::array<std::uint32_t, kEmblemSide * kEmblemSide> pixels{};
  for (int y = 0; y < kEmblemSide; ++y) {
    for (int x = 0; x < kEmblemSide; ++x) {
      const bool sheet = x >= 8 && x < 32 && y >= 4 && y < 36;
      const bool sheet_edge = sheet && (x == 8 || x == 31 || y == 4 || y == 35);
      const bool shaft = x >= 18 && x < 22 && y >= 10 && y < 24;
      // Rows below the shaft, counted from 0; above row 24 it is negative, which the y test of the
      // head rules out.
      const int spread = y - 24;
      // The head loses one pixel on each side per row: 12 wide at y = 24 (x 14 to 25) and 2 wide
      // at y = 29 (x 19 and 20).
      const bool head = y >= 24 && y < 30 && x >= 14 + spread && x < 26 - spread;
      pixels[y * kEmblemSide + x] = sheet_edge      ? 0x202020u
                                    : shaft || head ? 0x0050A0u
                                    : sheet         ? 0xF4F4F4u
                                                    : 0xFFFFFFu;
    }
  }
  return pixels;
}

// The arrays need names and static life because the bitmap table keeps only their addresses.
// Pointing at a function's returned array would leave the table dangling.
const auto kBannerPixels = BannerPixels();
const auto kEmblemPixels = EmblemPixels();

const BitmapResource kBitmaps[] = {
    {.id = kSummaryBannerBitmap, .width = kBannerWidth, .height = kBannerHeight,
     .pixels = kBannerPixels.data()},
    {.id = kSummaryEmblemBitmap, .width = kEmblemSide, .height = kEmblemSide,
     .pixels = kEmblemPixels.data()},
};

}  // namespace

// The span covers a static array, so nothing is copied and the caller has nothing to release.
std::span<const DialogResource> SummaryDialogTable() { return kDialogs; }
std::span<const BitmapResource> SummaryBitmapTable() { return kBitmaps; }
