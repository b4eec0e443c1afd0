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

// A line two pixels thick through the points of image `image`.
void Stroke(ui::PictureStrip* icon, const std::vector<std::pair<int, int>>& points, std::uint32_t colour,
            int image = 0) {
  for (const auto& [x, y] : points) icon->Fill(image, x, y, x + 2, y + 2, colour);
}

// The tool bar's pictures, 16 x 16, each telling its command.

// A page struck through by a red cross: delete.
void DeleteTool(Grid g, ui::PictureStrip* strip, int image) {
  g.Box(2, 1, 11, 14, kPaper);
  for (int i = 0; i < 3; ++i) g.Fill(4, 4 + 2 * i, 9, 5 + 2 * i, kInk);
  Stroke(strip, {{7, 7}, {8, 8}, {9, 9}, {10, 10}, {11, 11}, {12, 12}, {13, 13}}, kRed, image);
  Stroke(strip, {{13, 7}, {12, 8}, {11, 9}, {10, 10}, {9, 11}, {8, 12}, {7, 13}}, kRed, image);
}

// A sheet with its title bar and labelled values: properties.
void PropertiesTool(Grid g) {
  g.Box(1, 1, 15, 15, kPaper);
  g.Fill(2, 2, 14, 4, kBlue);
  for (int i = 0; i < 4; ++i) {
    g.Fill(3, 6 + 2 * i, 6, 7 + 2 * i, kInk);
    g.Fill(7, 6 + 2 * i, 13, 7 + 2 * i, 0x00808080);
  }
}

// Small pictures with names in two columns: the list view.
void ListTool(Grid g) {
  g.Box(0, 1, 16, 16, kPaper);
  for (int column = 0; column < 2; ++column) {
    for (int row = 0; row < 4; ++row) {
      const int x = 1 + 8 * column, y = 2 + 3 * row;
      g.Box(x, y, x + 3, y + 3, kFolderFront);
      g.Fill(x + 4, y + 1, x + 7, y + 2, kInk);
    }
  }
}

// Rows under a header, in columns: the details view.
void DetailsTool(Grid g) {
  g.Box(0, 1, 16, 15, kPaper);
  g.Fill(1, 2, 15, 5, kFold);
  g.Fill(6, 2, 7, 14, kInk);
  for (int row = 0; row < 4; ++row) {
    g.Fill(2, 6 + 2 * row, 5, 7 + 2 * row, kBlue);
    g.Fill(8, 6 + 2 * row, 14, 7 + 2 * row, kInk);
  }
}

// Four framed pictures: the thumbnails view.
void ThumbnailsTool(Grid g) {
  const std::uint32_t pictures[] = {kBlue, kGreen, kRed, kFolderBack};
  for (int i = 0; i < 4; ++i) {
    const int x = 1 + 8 * (i % 2), y = 1 + 8 * (i / 2);
    g.Box(x, y, x + 6, y + 6, kPaper);
    g.Fill(x + 2, y + 2, x + 4, y + 4, pictures[i]);
  }
}

// A green arrow turning round a page: refresh.
void RefreshTool(Grid g, ui::PictureStrip* strip, int image) {
  g.Box(5, 5, 11, 11, kPaper);
  Stroke(strip, {{6, 2}, {8, 2}, {10, 3}, {11, 4}, {12, 6}, {12, 8}, {11, 10}, {10, 11}, {8, 12},
                 {6, 12}, {4, 11}, {3, 10}, {2, 8}, {2, 6}, {3, 4}},
         kGreen, image);
  // The arrow's head at its start, pointing on round.
  strip->Fill(image, 2, 1, 7, 2, kGreen);
  strip->Fill(image, 5, 0, 6, 6, kGreen);
  strip->Fill(image, 6, 2, 7, 5, kInk);
}

// The device under a magnifying glass: discovery.
void DiscoveryTool(Grid g, ui::PictureStrip* strip, int image) {
  g.Box(0, 4, 10, 12, kBody);
  g.Fill(2, 6, 5, 8, kPanel);
  g.Box(7, 6, 14, 13, kPaper);  // the lens
  g.Fill(9, 8, 12, 11, 0x00A0C8F0);
  Stroke(strip, {{13, 12}, {14, 13}}, kInk, image);  // the handle
}

// The device with a tick: the device chosen.
void SelectionTool(Grid g, ui::PictureStrip* strip, int image) {
  g.Box(2, 2, 14, 6, kLid);
  g.Box(1, 5, 15, 12, kBody);
  g.Fill(3, 7, 7, 9, kPanel);
  Stroke(strip, {{6, 12}, {7, 13}, {8, 12}, {9, 11}, {10, 10}, {11, 9}, {12, 8}}, kGreen, image);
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

// In the tool bar's order: delete, properties, list, details, thumbnails,
// refresh, discovery, selection.
std::vector<std::uint32_t> DrawToolBarPictures() {
  ui::PictureStrip strip(kToolBarPictureCount, kSide, kSide, kMagenta);
  DeleteTool(Grid(&strip, 0, kSide), &strip, 0);
  PropertiesTool(Grid(&strip, 1, kSide));
  ListTool(Grid(&strip, 2, kSide));
  DetailsTool(Grid(&strip, 3, kSide));
  ThumbnailsTool(Grid(&strip, 4, kSide));
  RefreshTool(Grid(&strip, 5, kSide), &strip, 5);
  DiscoveryTool(Grid(&strip, 6, kSide), &strip, 6);
  SelectionTool(Grid(&strip, 7, kSide), &strip, 7);
  return std::move(strip).Take();
}

// A closed folder on white, `side` x `side` (a multiple of 16): a folder's
// thumbnail when no folder picture lies beside the library.
std::vector<std::uint32_t> DrawFolderThumbnail(int side) {
  ui::PictureStrip strip(1, side, side, kPaper);
  ClosedFolder(Grid(&strip, 0, side));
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
std::vector<std::uint32_t> ToolBarPictures() { return view_drawing::DrawToolBarPictures(); }
std::vector<std::uint32_t> FolderThumbnail(int side) { return view_drawing::DrawFolderThumbnail(side); }

}  // namespace mfd::boxlib
