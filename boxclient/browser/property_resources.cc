/*
 * Builds the dialog templates and pictures of the property pages in code. Small constexpr helpers
 * turn a control id and a row number into a placed control, and the control arrays made from them
 * go into one template per page. The controls carry no text: the pages in property_pages.cc fill
 * labels and values by id, so the ids here must agree with their tables. The pictures are painted
 * into pixel buffers on first use and kept from then on. Two functions at the end hand out both
 * tables as spans.
 */
#include "boxclient/browser/property_resources.h"

#include <array>
#include <cstdint>
#include <iterator>
#include <vector>

#include "platform/ui/controls/button.h"
#include "platform/ui/controls/edit.h"
#include "platform/ui/controls/static_ctrl.h"
#include "platform/ui/template_kit.h"

namespace mfd::boxlib {
// Named, not anonymous: the library builds as one unity unit.
namespace property_resources {

using namespace ui::template_kit;  // NOLINT: the template vocabulary

// Rows of a label and its value, from y = 40 down, 12 units apart.
constexpr short kRowTop = 40;
constexpr short kRowStep = 12;
// Row 8, the last on the document page, starts at 40 + 8 * 12 = 136 and ends at 146, just inside
// the page height of 150. A tenth row would not fit.
constexpr short Row(int n) { return static_cast<short>(kRowTop + n * kRowStep); }

// Ends at x = 77, three units before the values begin at 80.
constexpr ControlResource Label(int id, int row) {
  return {.id = id, .class_name = "Static", .text = "", .x = 7, .y = Row(row), .cx = 70,
          .cy = 10, .style = kLabel};
}
constexpr ControlResource Value(int id, int row) {
  return {.id = id, .class_name = "Static", .text = "", .x = 80, .y = Row(row), .cx = 150,
          .cy = 10, .style = kLabel};
}
// One unit higher and taller than a Value, for a text that may be longer than the field and can be
// scrolled. Row 1 spans 51 to 62 and so stays clear of row 2 at 64.
constexpr ControlResource ReadOnly(int id, int row) {
  return {.id = id, .class_name = "Edit", .text = "", .x = 80,
          .y = static_cast<short>(Row(row) - 1), .cx = 150, .cy = 11, .style = kReadOnlyEdit};
}
// The anchor of a picture, and the name beside it.
constexpr ControlResource Anchor(int id) {
  return {.id = id, .class_name = "Static", .text = "", .x = 7, .y = 2, .cx = 40, .cy = 34,
          .style = kLabel};
}
// Tall enough for a wrapped name: it ends at y = 34, above the first row at 40. The pages wrap the
// name to this control's size.
constexpr ControlResource Name(int id) {
  return {.id = id, .class_name = "Static", .text = "", .x = 55, .y = 10, .cx = 175, .cy = 24,
          .style = kLabel};
}

// Each row pairs a label id from kDocumentLabels with the value that CDocumentProperty::Fill
// writes; a label id missing there would stay blank.
const ControlResource kDocumentControls[] = {
    Anchor(kIdDocumentAnchor), Name(kIdDocumentName),
    Label(4088, 0), Value(kIdDocumentColour, 0),
    Label(4032, 1), ReadOnly(kIdDocumentLocation, 1),
    Label(4089, 2), Value(kIdDocumentSize, 2),
    Label(4033, 3), Value(kIdDocumentPages, 3),
    Label(4034, 4), Value(kIdDocumentState, 4),
    Label(4035, 5), Value(kIdDocumentStored, 5),
    Label(4090, 6), Value(kIdDocumentChanged, 6),
    Label(4091, 7), Value(kIdDocumentPrinted, 7),
    Label(4036, 8), Value(kIdDocumentAttribute, 8),
};

const ControlResource kBoxControls[] = {
    Anchor(kIdBoxAnchor), Name(kIdItemName),
    Label(4104, 0), Value(kIdBoxCapacity, 0),
    Label(4107, 1), Value(kIdBoxSize, 1),
    Label(4105, 2), Value(kIdBoxCount, 2),
    Label(4106, 3), ReadOnly(kIdBoxText, 3),
    Label(4034, 4), Value(kIdBoxState, 4),
    Label(4035, 5), Value(kIdBoxCreated, 5),
    Label(4090, 6), Value(kIdBoxChanged, 6),
    Label(4036, 7), Value(kIdBoxProtected, 7),
};

// Shares the document's anchor id, which CSHLIBFolderProperty::PagePicture relies on.
const ControlResource kFolderControls[] = {
    Anchor(kIdDocumentAnchor), Name(kIdItemName),
    Label(4032, 0), ReadOnly(kIdFolderLocation, 0),
    Label(4104, 1), Value(kIdFolderDocuments, 1),
    Label(4034, 2), Value(kIdFolderState, 2),
    Label(4035, 3), Value(kIdFolderCreated, 3),
    Label(4090, 4), Value(kIdFolderChanged, 4),
};

// The preview above the group box, the values inside it.
constexpr short kGroupTop = 82;
// Rows are 11 units apart here, not 12, so that five fit the box: the last starts at 82 + 10 + 4 *
// 11 = 136 and ends at 146, before the box's lower edge at 148.
constexpr ControlResource GroupLabel(int label, int n) {
  return {.id = label, .class_name = "Static", .text = "", .x = 14,
          .y = static_cast<short>(kGroupTop + 10 + n * 11), .cx = 66, .cy = 10, .style = kLabel};
}
constexpr ControlResource GroupValue(int value, int n) {
  return {.id = value, .class_name = "Static", .text = "", .x = 82,
          .y = static_cast<short>(kGroupTop + 10 + n * 11), .cx = 150, .cy = 10,
          .style = kLabel};
}
// The top of the group box is also the lower limit of the preview, since CSHLIBPageProperty::Paint
// centres the picture above it. Moving the box moves the preview.
const ControlResource kPageControls[] = {
    {.id = kIdPageGroup, .class_name = "Button", .text = "", .x = 7, .y = kGroupTop, .cx = 232,
     .cy = 66, .style = kGroupBox},
    GroupLabel(4088, 0), GroupValue(kIdPageColour, 0),
    GroupLabel(4101, 1), GroupValue(kIdPageResolution, 1),
    GroupLabel(4069, 2), GroupValue(kIdPageDimensions, 2),
    GroupLabel(4083, 3), GroupValue(kIdPagePaper, 3),
    GroupLabel(4084, 4), GroupValue(kIdPageSize, 4),
};

constexpr short kPageWidth = 245;
constexpr short kPageHeight = 150;
// The captions are replaced by a language text when the page's library loads. All four pages have
// the same size.
const DialogResource kDialogs[] = {
    Template(kDocumentPropertyTemplate, "Document", kPageWidth, kPageHeight, kPageStyle,
             kDocumentControls),
    Template(kBoxPropertyTemplate, "Box", kPageWidth, kPageHeight, kPageStyle, kBoxControls),
    Template(kFolderPropertyTemplate, "Folder", kPageWidth, kPageHeight, kPageStyle,
             kFolderControls),
    Template(kPagePropertyTemplate, "Page", kPageWidth, kPageHeight, kPageStyle, kPageControls),
};

// A 32 x 32 picture on the transparent magenta: a sheet (document), a box
// with a lid (box, its lock drawn in when protected) or a folder with its
// tab, outlined dark and filled with `fill`.
enum class Shape { kDocument, kBox, kLockedBox, kFolder };
constexpr int kSide = 32;
// Must stay equal to kPicturesTransparent in property_pages.cc, or the background would be drawn
// as a magenta square. No fill may use it either.
constexpr std::uint32_t kMagenta = 0xFF00FFu;
constexpr std::uint32_t kOutline = 0x202020u;

std::vector<std::uint32_t> Picture(Shape shape, std::uint32_t fill) {
  std::vector<std::uint32_t> pixels(kSide * kSide, kMagenta);
  // Both corners are included, so 7, 2 to 24, 29 covers 18 by 28 pixels. Nothing is clipped, so
  // coordinates must stay within 0 to 31.
  auto box = [&](int left, int top, int right, int bottom, bool framed) {
    for (int y = top; y <= bottom; ++y) {
      for (int x = left; x <= right; ++x) {
        const bool edge = framed && (y == top || y == bottom || x == left || x == right);
        pixels[static_cast<std::size_t>(y * kSide + x)] = edge ? kOutline : fill;
      }
    }
  };
  switch (shape) {
    case Shape::kDocument:
      box(7, 2, 24, 29, true);
      break;
    case Shape::kBox:
    case Shape::kLockedBox:
      box(3, 10, 28, 28, true);
      // Drawn after the body, so the lid's lower edge covers the body's top edge in row 10. The
      // lock comes last, or the body would paint over it.
      box(2, 6, 29, 10, true);
      if (shape == Shape::kLockedBox) box(13, 15, 18, 21, true);
      break;
    case Shape::kFolder:
      box(2, 6, 13, 9, true);
      // Begins in row 9, where the tab ends, so tab and body share one outline.
      box(2, 9, 29, 27, true);
      break;
  }
  return pixels;
}

// Owns the pixels that the bitmap table points to, so it must live as long as the table.
struct Pictures {
  std::vector<std::uint32_t> mode0 = Picture(Shape::kDocument, 0xFFFFFFu);
  std::vector<std::uint32_t> mode1 = Picture(Shape::kDocument, 0xA0A0A0u);
  std::vector<std::uint32_t> mode2 = Picture(Shape::kDocument, 0x40A0E0u);
  std::vector<std::uint32_t> mode3 = Picture(Shape::kDocument, 0x606060u);
  std::vector<std::uint32_t> mode10 = Picture(Shape::kDocument, 0xE0A040u);
  std::vector<std::uint32_t> open_box = Picture(Shape::kBox, 0xC0C0C0u);
  std::vector<std::uint32_t> locked_box = Picture(Shape::kLockedBox, 0xC0C0C0u);
  std::vector<std::uint32_t> folder = Picture(Shape::kFolder, 0xF0D060u);
};

const std::array<BitmapResource, 8>& Bitmaps() {
  // Built on the first call and never moved, which keeps the data pointers below valid for the
  // rest of the program.
  static const Pictures pictures;
  static const std::array<BitmapResource, 8> bitmaps{{
      {kDocumentMode0Bitmap, kSide, kSide, pictures.mode0.data()},
      {kDocumentMode1Bitmap, kSide, kSide, pictures.mode1.data()},
      {kDocumentMode2Bitmap, kSide, kSide, pictures.mode2.data()},
      {kDocumentMode3Bitmap, kSide, kSide, pictures.mode3.data()},
      {kDocumentMode10Bitmap, kSide, kSide, pictures.mode10.data()},
      {kOpenBoxBitmap, kSide, kSide, pictures.open_box.data()},
      {kProtectedBoxBitmap, kSide, kSide, pictures.locked_box.data()},
      {kFolderBitmap, kSide, kSide, pictures.folder.data()},
  }};
  return bitmaps;
}

}  // namespace property_resources

std::span<const DialogResource> PropertyDialogTable() { return property_resources::kDialogs; }
// The span refers to the static array, so it stays valid after the call.
std::span<const BitmapResource> PropertyBitmapTable() { return property_resources::Bitmaps(); }

}  // namespace mfd::boxlib
