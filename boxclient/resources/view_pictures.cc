#include "boxclient/resources/view_pictures.h"

#include <algorithm>
#include <utility>

#include "platform/ui/picture_strip.h"

namespace mfd::boxlib {
namespace view_drawing {
namespace {

constexpr int kSide = 16;
constexpr std::uint32_t kMagenta = 0x00FF00FF;  // the views' transparent colour
constexpr std::uint32_t kInk = 0x00202020;
constexpr std::uint32_t kPaper = 0x00FFFFFF;
constexpr std::uint32_t kFold = 0x00C8C8C8;
constexpr std::uint32_t kBody = 0x00A8A8A8;
constexpr std::uint32_t kLid = 0x00D0D0D0;
constexpr std::uint32_t kPanel = 0x002F6FD0;
constexpr std::uint32_t kBoxSide = 0x00B86E28;
constexpr std::uint32_t kBoxLid = 0x00E0A050;
constexpr std::uint32_t kBoxInside = 0x005A3210;
constexpr std::uint32_t kLock = 0x00E8B820;
constexpr std::uint32_t kFolderBack = 0x00D89C00;
constexpr std::uint32_t kFolderFront = 0x00F8C830;
constexpr std::uint32_t kRed = 0x00D02020;
constexpr std::uint32_t kGreen = 0x0020A040;
constexpr std::uint32_t kBlue = 0x001F5FBF;

// One image of a strip drawn on a grid of 16 x 16 cells, each side / 16
// pixels, so a 16-pixel picture and its 128-pixel form share one drawing;
// outlines stay thin lines at every size.
class Grid {
 public:
  Grid(ui::PictureStrip* strip, int image, int side)
      : strip_(strip), image_(image), cell_(side / kSide), line_(std::max(1, side / 48)) {}

  void Fill(int left, int top, int right, int bottom, std::uint32_t colour) {
    strip_->Fill(image_, left * cell_, top * cell_, right * cell_, bottom * cell_, colour);
  }
  // Filled with `colour`, outlined in ink.
  void Box(int left, int top, int right, int bottom, std::uint32_t colour) {
    Fill(left, top, right, bottom, kInk);
    strip_->Fill(image_, left * cell_ + line_, top * cell_ + line_, right * cell_ - line_, bottom * cell_ - line_,
                 colour);
  }

 private:
  ui::PictureStrip* strip_;
  int image_;
  int cell_;
  int line_;
};

void Device(Grid g) {
  g.Box(2, 2, 14, 6, kLid);      // the scanner's lid
  g.Box(1, 5, 15, 13, kBody);
  g.Fill(3, 7, 7, 9, kPanel);    // the control panel
  g.Fill(4, 10, 12, 11, kPaper);  // the output tray
  g.Fill(2, 13, 4, 14, kInk);
  g.Fill(12, 13, 14, 14, kInk);
}

void ClosedBox(Grid g) {
  g.Box(1, 5, 15, 15, kBoxSide);
  g.Box(0, 3, 16, 7, kBoxLid);
  g.Box(5, 9, 11, 12, kPaper);  // the label
}

void OpenedBox(Grid g) {
  g.Box(1, 1, 15, 5, kBoxLid);  // the lid folded back
  g.Box(1, 5, 15, 15, kBoxInside);
  g.Box(3, 3, 13, 10, kPaper);  // documents inside
  g.Box(1, 8, 15, 15, kBoxSide);
  g.Box(5, 10, 11, 13, kPaper);
}

// A padlock over the box's lower right corner.
void Lock(Grid g) {
  g.Fill(9, 6, 15, 7, kInk);  // the shackle
  g.Fill(9, 6, 10, 10, kInk);
  g.Fill(14, 6, 15, 10, kInk);
  g.Box(8, 9, 16, 16, kLock);
  g.Fill(11, 11, 13, 14, kInk);  // the keyhole
}

// A page with a folded corner and four lines of text in `lines`' colours.
void Page(Grid g, const std::uint32_t (&lines)[4]) {
  g.Box(3, 1, 14, 16, kPaper);
  g.Box(10, 1, 14, 5, kFold);
  for (int i = 0; i < 4; ++i) g.Fill(5, 6 + 2 * i, i == 3 ? 9 : 12, 7 + 2 * i, lines[i]);
}

void ClosedFolder(Grid g) {
  g.Box(1, 3, 7, 6, kFolderBack);  // the tab
  g.Box(1, 5, 15, 14, kFolderFront);
}

void OpenFolder(Grid g) {
  g.Box(1, 3, 7, 6, kFolderBack);
  g.Box(1, 5, 14, 14, kFolderBack);
  g.Box(3, 4, 13, 10, kPaper);  // a sheet inside
  g.Box(2, 8, 16, 14, kFolderFront);
}

// A line two pixels thick through the points.
void Stroke(ui::PictureStrip* icon, const std::vector<std::pair<int, int>>& points, std::uint32_t colour) {
  for (const auto& [x, y] : points) icon->Fill(0, x, y, x + 2, y + 2, colour);
}


std::vector<std::uint32_t> DrawDevicePicture(int side) {
  ui::PictureStrip strip(1, side, side, kMagenta);
  Device(Grid(&strip, 0, side));
  return std::move(strip).Take();
}

std::vector<std::uint32_t> DrawBoxPictures(int side) {
  ui::PictureStrip strip(2, side, side, kMagenta);
  ClosedBox(Grid(&strip, 0, side));
  Lock(Grid(&strip, 0, side));
  ClosedBox(Grid(&strip, 1, side));
  return std::move(strip).Take();
}

std::vector<std::uint32_t> DrawBoxTreePictures() {
  ui::PictureStrip strip(4, kSide, kSide, kMagenta);
  ClosedBox(Grid(&strip, 0, kSide));
  Lock(Grid(&strip, 0, kSide));
  OpenedBox(Grid(&strip, 1, kSide));
  Lock(Grid(&strip, 1, kSide));
  ClosedBox(Grid(&strip, 2, kSide));
  OpenedBox(Grid(&strip, 3, kSide));
  return std::move(strip).Take();
}

std::vector<std::uint32_t> DrawItemPictures() {
  constexpr std::uint32_t kGreyLine = 0x00909090;
  constexpr std::uint32_t kLines[6][4] = {
      {kGreyLine, kGreyLine, kGreyLine, kGreyLine},  // a page
      {kInk, kInk, kInk, kInk},                      // black and white
      {kBlue, kBlue, kBlue, kBlue},                  // single colour
      {kInk, kRed, kInk, kRed},                      // two colours
      {0x00303030, 0x00585858, 0x00808080, 0x00A0A0A0},  // greyscale
      {kRed, kGreen, kBlue, 0x00F08000},                 // full colour
  };
  ui::PictureStrip strip(kItemPictureCount, kSide, kSide, kMagenta);
  for (int i = 0; i < 6; ++i) Page(Grid(&strip, i, kSide), kLines[i]);
  ClosedFolder(Grid(&strip, 6, kSide));
  OpenFolder(Grid(&strip, 7, kSide));
  return std::move(strip).Take();
}

std::vector<std::uint32_t> DrawStatusPicture(bool connected) {
  ui::PictureStrip icon(1, kSide, kSide, kMagenta);
  Grid(&icon, 0, kSide).Box(0, 0, kSide, kSide, connected ? kGreen : kRed);
  if (connected) {
    Stroke(&icon, {{3, 7}, {4, 8}, {5, 9}, {6, 8}, {7, 7}, {8, 6}, {9, 5}, {10, 4}}, kPaper);
  } else {
    Stroke(&icon, {{4, 4}, {5, 5}, {6, 6}, {7, 7}, {8, 8}, {9, 9}, {10, 10}}, kPaper);
    Stroke(&icon, {{10, 4}, {9, 5}, {8, 6}, {7, 7}, {6, 8}, {5, 9}, {4, 10}}, kPaper);
  }
  return std::move(icon).Take();
}

}  // namespace
}  // namespace view_drawing

std::vector<std::uint32_t> DevicePicture(int side) { return view_drawing::DrawDevicePicture(side); }
std::vector<std::uint32_t> BoxPictures(int side) { return view_drawing::DrawBoxPictures(side); }
std::vector<std::uint32_t> BoxTreePictures() { return view_drawing::DrawBoxTreePictures(); }
std::vector<std::uint32_t> ItemPictures() { return view_drawing::DrawItemPictures(); }
std::vector<std::uint32_t> StatusPicture(bool connected) { return view_drawing::DrawStatusPicture(connected); }

}  // namespace mfd::boxlib
