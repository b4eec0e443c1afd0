/*
 * Supplies the box library's dialogs, menus, accelerator keys, tool bar and pictures as tables
 * that callers receive as spans. Dialogs, menus, keys and the tool bar are constant arrays, while
 * the pictures are drawn in code the first time a bitmap, animation or icon table is asked for.
 * Those three tables hold raw pointers into the pixel vectors of one shared Pictures object, so
 * its vectors must not be resized or replaced once built. BoxlibResourceScope hands its member the
 * address of an object that belongs to this library.
 */
#include "boxclient/resources/boxlib_resources.h"

#include <array>
#include <cstdint>
#include <iterator>
#include <vector>

#include "boxclient/resources/browser_ids.h"
#include "boxclient/resources/view_pictures.h"
#include "platform/ui/accelerators.h"
#include "platform/ui/controls/animate_ctrl.h"
#include "platform/ui/controls/list_ctrl.h"
#include "platform/ui/controls/progress_ctrl.h"
#include "platform/ui/controls/static_ctrl.h"
#include "platform/ui/controls/tree_ctrl.h"
#include "platform/ui/menu.h"
#include "platform/ui/picture_strip.h"
#include "platform/ui/template_kit.h"

namespace mfd::boxlib {
namespace {

using namespace ui::template_kit;  // NOLINT: the template vocabulary

// The browser's controls as its layout has them; the browser's own code
// names the buttons and fills the views.
const ControlResource kBrowserControls[] = {
    {.id = 4004, .class_name = "SysTreeView32", .x = 7, .y = 15, .cx = 127, .cy = 213,
     .style = kVisible | WS_BORDER | WS_TABSTOP | TVS_HASBUTTONS | TVS_HASLINES |
              TVS_LINESATROOT | TVS_DISABLEDRAGDROP | TVS_SHOWSELALWAYS | TVS_INFOTIP |
              TVS_FULLROWSELECT},
    {.id = 4005, .class_name = "SysListView32", .x = 133, .y = 15, .cx = 393, .cy = 213,
     .style = kVisible | WS_BORDER | WS_TABSTOP | LVS_SHOWSELALWAYS},
    {.id = 4006, .class_name = "Button", .text = "Transfer", .x = 323, .y = 233, .cx = 63,
     .cy = 16, .style = kPushButton},
    {.id = 4007, .class_name = "Button", .text = "Save", .x = 396, .y = 233, .cx = 63, .cy = 16,
     .style = kPushButton},
    {.id = 4020, .class_name = "Button", .text = "Close", .x = 463, .y = 233, .cx = 63,
     .cy = 16, .style = kPushButton},
    {.id = 4046, .class_name = "SysListView32", .x = 8, .y = 233, .cx = 127, .cy = 21,
     .style = kVisible | WS_BORDER | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS |
              LVS_NOSCROLL | LVS_NOCOLUMNHEADER},
    // Enter in the list: the browser opens the page properties.
    {.id = IDOK, .class_name = "Button", .text = "", .x = 332, .y = 174, .cx = 12, .cy = 14,
     .style = kHiddenPushButton | BS_DEFPUSHBUTTON},
};

// Each control from the picture area down to the last text line starts at 7 and is 286 wide, which
// leaves 7 units on either side of the 300-unit template. The OK button is centred as well: 125
// plus half of 50 is 150.
const ControlResource kAboutControls[] = {
    {.id = kIdAboutPictureArea, .class_name = "Button", .text = "", .x = 7, .y = 34, .cx = 286,
     .cy = 110, .style = kGroupBox},
    {.id = kIdAboutProduct, .class_name = "Static", .text = "Product", .x = 7, .y = 150,
     .cx = 286, .cy = 10, .style = kVisible | SS_CENTER},
    {.id = kIdAboutTitle, .class_name = "Static", .text = "Title", .x = 7, .y = 162, .cx = 286,
     .cy = 10, .style = kVisible | SS_CENTER},
    {.id = kIdAboutVersion, .class_name = "Static", .text = "Version", .x = 7, .y = 174,
     .cx = 286, .cy = 10, .style = kVisible | SS_CENTER},
    {.id = kIdAboutCopyright, .class_name = "Static", .text = "Copyright", .x = 7, .y = 186,
     .cx = 286, .cy = 10, .style = kVisible | SS_CENTER},
    {.id = kIdAboutRights, .class_name = "Static", .text = "Rights", .x = 7, .y = 198,
     .cx = 286, .cy = 10, .style = kVisible | SS_CENTER},
    {.id = kIdAboutExchanged, .class_name = "Static", .text = "", .x = 7, .y = 208, .cx = 286,
     .cy = 8, .style = kVisible | SS_CENTER},
    {.id = IDOK, .class_name = "Button", .text = "OK", .x = 125, .y = 220, .cx = 50, .cy = 14,
     .style = kDefaultPushButton},
};

// There is no button here, so the dialog offers the user no control to end it with; the code that
// shows it has to take it down.
const ControlResource kConnectingControls[] = {
    {.id = kIdConnectingText, .class_name = "Static", .text = "", .x = 4, .y = 14, .cx = 112,
     .cy = 10, .style = kVisible | SS_CENTER},
};

// The compression list drops to the template's foot (38 units, not 50:
// every control stays inside its template).
const ControlResource kSaveOptionsControls[] = {
    {.id = kIdCompressionLabel, .class_name = "Static", .text = "C", .x = 5, .y = 2, .cx = 60,
     .cy = 20, .style = kLabel},
    {.id = kIdCompressionCombo, .class_name = "ComboBox", .x = 70, .y = 2, .cx = 195, .cy = 38,
     .style = kDropList},
    {.id = kIdShrinkCheck, .class_name = "Button", .text = "Shr", .x = 70, .y = 20, .cx = 194,
     .cy = 10, .style = kCheckBox},
};

// Cancel carries IDCANCEL and is also the default button, so under the Win32 dialog rules both Esc
// and Enter reach it. ACS_CENTER keeps the animation control at its laid-out size; without that
// style the control would shrink to the clip's own size. ACS_AUTOPLAY starts the clip as soon as
// it is opened.
const ControlResource kDownloadProgressControls[] = {
    {.id = IDCANCEL, .class_name = "Button", .text = "Cancel", .x = 88, .y = 75, .cx = 61,
     .cy = 14, .style = kDefaultPushButton},
    {.id = kIdDownloadBar, .class_name = "msctls_progress32", .text = "Progress1", .x = 9,
     .y = 59, .cx = 219, .cy = 13, .style = kVisible | WS_BORDER},
    {.id = kIdDownloadPageCount, .class_name = "Static", .text = "Downloading page x/y", .x = 9,
     .y = 45, .cx = 219, .cy = 14, .style = kLabel},
    {.id = kIdDownloadAnimation, .class_name = "SysAnimate32", .text = "Animate1", .x = 9,
     .y = 2, .cx = 219, .cy = 27,
     .style = kVisible | ACS_CENTER | ACS_TRANSPARENT | ACS_AUTOPLAY},
    {.id = kIdDownloadFileName, .class_name = "Static", .text = "Static", .x = 9, .y = 32,
     .cx = 219, .cy = 10, .style = kLabel},
};

// The default button is kIdOverwriteNo, so pressing Enter straight away does not choose either of
// the two yes buttons. The four buttons stand 60 units apart and are 50 wide, the last one ending
// at 250 of the template's 282.
const ControlResource kOverwriteControls[] = {
    {.id = kIdOverwriteYes, .class_name = "Button", .text = "Y", .x = 20, .y = 45, .cx = 50,
     .cy = 14, .style = kPushButton},
    {.id = kIdOverwriteYesToAll, .class_name = "Button", .text = "Y A", .x = 80, .y = 45,
     .cx = 50, .cy = 14, .style = kPushButton},
    {.id = kIdOverwriteNo, .class_name = "Button", .text = "NNo", .x = 140, .y = 45, .cx = 50,
     .cy = 14, .style = kDefaultPushButton},
    {.id = kIdOverwriteCancel, .class_name = "Button", .text = "Cancel", .x = 200, .y = 45,
     .cx = 50, .cy = 14, .style = kPushButton},
    // Two lines: the question, then the name of the file it is about.
    {.id = kIdOverwriteQuestion, .class_name = "Static", .text = "do u", .x = 40, .y = 9,
     .cx = 225, .cy = 30, .style = kVisible | SS_CENTER},
};

// A text line takes about 8 dialog units, so the three lines made by the two line breaks need 24
// of the 34 units. That leaves room for one line to wrap, but not for two.
const ControlResource kRetryNoticeControls[] = {
    {.id = IDOK, .class_name = "Button", .text = "OK", .x = 86, .y = 61, .cx = 50, .cy = 14,
     .style = kDefaultPushButton},
    {.id = kIdRetryNoticeText, .class_name = "Static",
     .text = "Automatic Download has encountered an Error.\n\nApplication is Retrying...!!!",
     .x = 40, .y = 9, .cx = 171, .cy = 34, .style = kLabel},
};

// The browser's row carries a menu id, which the Template calls are not given. Its control pointer
// and count are separate fields and must come from the same array.
const DialogResource kDialogs[] = {
    {.id = kBrowserTemplate, .caption = "Document Box Browser", .cx = 532, .cy = 273,
     .style = WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME |
              WS_MINIMIZEBOX | WS_MAXIMIZEBOX | DS_SETFONT,
     .font_name = "MS Sans Serif", .font_size = 8, .menu_id = kBrowserMenu,
     .controls = kBrowserControls,
     .control_count = std::size(kBrowserControls)},
    Template(kAboutTemplate, "About", 300, 241, kDialogStyle, kAboutControls),
    Template(kConnectingTemplate, "Connecting", 120, 38, WS_POPUP | WS_CAPTION | DS_SETFONT,
             kConnectingControls),
    Template(kSaveOptionsTemplate, "", 336, 40, kVisible | DS_SETFONT, kSaveOptionsControls),
    Template(kDownloadProgressTemplate, "", 238, 92, kDialogStyle, kDownloadProgressControls),
    Template(kOverwriteTemplate, "Dialog", 282, 66, kDialogStyle, kOverwriteControls),
    Template(kRetryNoticeTemplate, "Error", 223, 82, kDialogStyle, kRetryNoticeControls),
};

// The browser's menu; its captions are placeholders that the browser
// replaces with the language library's texts.
const MenuItemResource kBrowserMenuItems[] = {
    {0, 0, "File", MF_POPUP},
    {1, kCmdTransfer, "Transfer", 0},
    {1, 0, nullptr, MF_SEPARATOR},
    {1, kCmdDelete, "Delete", 0},
    {1, kCmdProperties, "Properties", 0},
    {1, 0, nullptr, MF_SEPARATOR},
    {1, 0, "Automatic Download", MF_POPUP},
    {2, kCmdAutoDownloadStart, "Start", 0},
    {2, kCmdAutoDownloadStop, "Stop", 0},
    {2, kCmdAutoDownloadSummary, "Summary", 0},
    {1, 0, nullptr, MF_SEPARATOR},
    {1, kCmdClose, "Close", 0},
    {0, 0, "Edit", MF_POPUP},
    {1, kCmdSelectAll, "Select All", 0},
    {1, 0, nullptr, MF_SEPARATOR},
    {1, kCmdShrinkToHalf, "Shrink To Half", 0},
    {0, 0, "View", MF_POPUP},
    {1, kCmdListView, "List", 0},
    {1, kCmdDetailsView, "Details", 0},
    {1, 0, "Thumbnail Size", MF_POPUP},
    {2, kCmdThumbnailSize1, "Small", 0},
    {2, kCmdThumbnailSize2, "Medium", 0},
    {2, kCmdThumbnailSize3, "Large", 0},
    {1, 0, "Sort", MF_POPUP},
    {2, kCmdSortByName, "Name", 0},
    {2, kCmdSortByType, "Type", 0},
    {2, kCmdSortBySize, "Size", 0},
    {2, kCmdSortByDate, "Date", 0},
    {1, 0, nullptr, MF_SEPARATOR},
    {1, kCmdRefresh, "Refresh", 0},
    {0, 0, "Box Select", MF_POPUP},
    {1, kCmdDeviceDiscovery, "Device Discovery", 0},
    {1, kCmdDeviceSelection, "Device Selection", 0},
    {0, 0, "Help", MF_POPUP},
    {1, kCmdHelp, "Help", 0},
    {1, kCmdAbout, "About", 0},
};

// The context menus of list 4005, each one pop-up.
const MenuItemResource kPageMenuItems[] = {
    {0, 0, "Pages", MF_POPUP},
    {1, kCmdSelectAllPages, "Select All", 0},
    {1, kCmdDeletePages, "Delete", 0},
    {1, kCmdPageProperties, "Properties", 0},
};
// The leading number of a row is its depth, and a row belongs to the nearest MF_POPUP row above it
// that is one level higher, so the order of rows is the menu's shape. In the browser's menu, Start
// at depth 2 falls under Automatic Download at depth 1, which falls under File at depth 0.
const MenuItemResource kDocumentMenuItems[] = {
    {0, 0, "Documents", MF_POPUP},
    {1, kCmdTransferDocuments, "Transfer", 0},
    {1, kCmdDeleteDocuments, "Delete", 0},
    {1, kCmdDocumentProperties, "Properties", 0},
};
// Even a single command needs the pop-up row at depth 0: Win32 can track a pop-up as a context
// menu, but not the menu bar that holds it.
const MenuItemResource kBoxMenuItems[] = {
    {0, 0, "Box", MF_POPUP},
    {1, kCmdBoxProperties, "Properties", 0},
};
const MenuItemResource kFolderMenuItems[] = {
    {0, 0, "Folder", MF_POPUP},
    {1, kCmdFolderProperties, "Properties", 0},
};

const MenuResource kMenus[] = {
    {kBrowserMenu, kBrowserMenuItems, std::size(kBrowserMenuItems)},
    {kPageContextMenu, kPageMenuItems, std::size(kPageMenuItems)},
    {kDocumentContextMenu, kDocumentMenuItems, std::size(kDocumentMenuItems)},
    {kBoxContextMenu, kBoxMenuItems, std::size(kBoxMenuItems)},
    {kFolderContextMenu, kFolderMenuItems, std::size(kFolderMenuItems)},
};

// With FVIRTKEY the key field is a virtual-key code, so Ctrl+A matches whatever the state of Caps
// Lock. The commands are the same constants the browser's menu uses, so a key and its menu item
// arrive as one command.
const ACCEL kBrowserKeys[] = {
    {FVIRTKEY | FCONTROL, 'A', kCmdSelectAll},
    {FVIRTKEY, VK_DELETE, kCmdDelete},
    {FVIRTKEY, VK_F5, kCmdRefresh},
};

const AcceleratorResource kAccelerators[] = {
    {kBrowserAccelerators, kBrowserKeys, std::size(kBrowserKeys)},
};

// The tool bar's buttons in order; 0 is a separator.
const UINT kToolBarItems[] = {
    kCmdDelete,  kCmdProperties, 0, kCmdListView, kCmdDetailsView, kCmdThumbnailsView,
    kCmdRefresh, 0, kCmdDeviceDiscovery, kCmdDeviceSelection,
};
// Bitmaps() declares the status, tree and item pictures with this side too. StatusPicture,
// BoxTreePictures and ItemPictures are not passed it, so the sizes they draw have to agree with
// this value.
constexpr int kButtonSide = 16;
constexpr int kToolBarImages = kToolBarPictureCount;

// The tool bar and its picture strip in Bitmaps() share one id, so the two must be renumbered
// together.
const ToolBarResource kToolBars[] = {
    {kBrowserToolBar, kButtonSide, kButtonSide, kToolBarItems, std::size(kToolBarItems)},
};

// Pixels are laid out as 0x00RRGGBB. A Win32 COLORREF keeps red in the low byte, so this same red
// is 0x000000FF there; the magenta below reads the same in both orders.
constexpr std::uint32_t kRed = 0x00FF0000;
constexpr std::uint32_t kMagenta = 0x00FF00FF;

// A w x h picture on the transparent red: a framed device body in `body`
// with a paper tray and a panel, so the two modes' pictures differ and the
// red around them shows what a transparent draw leaves out.
std::vector<std::uint32_t> Device(int w, int h, std::uint32_t body) {
  ui::PictureStrip picture(1, w, h, kRed);
  // Black goes down first and the body is filled 2 pixels further in, which leaves the frame; in
  // the other order the black would cover the body. At 160 x 96 the black spans 20 to 140 across
  // and 24 to 84 down, and the body 22 to 138 and 26 to 82. The panel's fixed offsets need room:
  // at a width of 16 it would run from 8 to 8 and vanish.
  picture.Fill(0, w / 8, h / 4, w - w / 8, h - h / 8, 0x00000000);
  picture.Fill(0, w / 8 + 2, h / 4 + 2, w - w / 8 - 2, h - h / 8 - 2, body);
  picture.Fill(0, w / 4, h / 8, w - w / 4, h / 4, 0x00FFFFFF);        // paper
  picture.Fill(0, w / 8 + 6, h / 4 + 6, w / 2, h / 4 + 12, 0x00204080);  // panel
  return std::move(picture).Take();
}

// The banner above the picture: a bar of blue blocks on the red.
std::vector<std::uint32_t> Banner(int w, int h) {
  ui::PictureStrip banner(1, w, h, kRed);
  // Blocks 8 wide start every 16 pixels, so a width of 240 gives 15 of them, the last from 224 to
  // 232. A width that is a multiple of 16 keeps the last block inside the picture.
  for (int x = 0; x < w; x += 16) banner.Fill(0, x, h / 4, x + 8, h - h / 4, 0x00003C8C);
  return std::move(banner).Take();
}

// Eight frames of a page moving from the device to the computer, one under
// the other.
constexpr int kClipWidth = 48;
constexpr int kClipHeight = 24;
constexpr int kClipFrames = 8;
std::vector<std::uint32_t> DownloadClip() {
  // All frames share one image of 48 x 192, so the image number passed to Fill stays 0 and the
  // vertical offset selects the frame.
  ui::PictureStrip clip(1, kClipWidth, kClipHeight * kClipFrames, 0x00C0C0C0);
  for (int frame = 0; frame < kClipFrames; ++frame) {
    const int top = frame * kClipHeight;
    // The page moves 5 pixels a frame, from 0 to 8 in the first to 35 to 43 in the eighth. At this
    // step and clip width a ninth frame would still fit, ending at 48, but a tenth would not. The
    // rows from 6 to 18 stay within the frame's own 24.
    clip.Fill(0, frame * 5, top + 6, frame * 5 + 8, top + 18, 0x00FFFFFF);
  }
  return std::move(clip).Take();
}

// The two 12 x 12 sort arrows on the transparent magenta: a grey triangle
// pointing up (ascending), then one pointing down.
constexpr int kSortArrowSide = 12;
std::vector<std::uint32_t> SortArrows() {
  const int width = 2 * kSortArrowSide;
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width * kSortArrowSide), kMagenta);
  for (int image = 0; image < 2; ++image) {
    for (int row = 0; row < 6; ++row) {
      // Row 0 is the tip. The first image counts down the picture from y 3 to 8, so its tip is on
      // top; the second counts up from 8 to 3, so its tip is at the bottom.
      const int y = image == 0 ? 3 + row : 8 - row;
      // Each row is two pixels wider than the one before: x 5 to 6 at row 0, x 0 to 11 at row 5.
      // That fills the 12-pixel side, so a seventh row would start at x -1 and spill out of its
      // image.
      for (int x = 5 - row; x <= 6 + row; ++x) {
        // The arrows lie side by side in rows of 24 pixels: the second arrow's tip at y 8, x 5 is
        // element 8 * 24 + 12 + 5 = 209.
        pixels[static_cast<std::size_t>(y * width + image * kSortArrowSide + x)] = 0x00606060;
      }
    }
  }
  return pixels;
}

// These sizes are used twice, to draw in Pictures and to declare the entry in the tables. Keeping
// both on the same constant is what makes the declared size match the vector, here 160 * 96 =
// 15360 pixels.
constexpr int kPictureWidth = 160;
constexpr int kPictureHeight = 96;
constexpr int kBannerWidth = 240;
constexpr int kBannerHeight = 32;
constexpr int kIconSide = 32;

// The two device pictures differ in body colour alone, and the browser's icon is the first of them
// drawn at 32 x 32. No initialiser reads another member, so the order of the members is free.
struct Pictures {
  std::vector<std::uint32_t> banner = Banner(kBannerWidth, kBannerHeight);
  std::vector<std::uint32_t> stand_alone = Device(kPictureWidth, kPictureHeight, 0x00E0E0E0);
  std::vector<std::uint32_t> twain = Device(kPictureWidth, kPictureHeight, 0x0060A060);
  std::vector<std::uint32_t> clip = DownloadClip();
  std::vector<std::uint32_t> tool_bar = ToolBarPictures();
  std::vector<std::uint32_t> connected = StatusPicture(true);
  std::vector<std::uint32_t> failed = StatusPicture(false);
  std::vector<std::uint32_t> box_icons = BoxPictures(kBoxIconSide);
  std::vector<std::uint32_t> box_small = BoxPictures(kButtonSide);
  std::vector<std::uint32_t> device_tree = DevicePicture(kButtonSide);
  std::vector<std::uint32_t> box_tree = BoxTreePictures();
  std::vector<std::uint32_t> item_small = ItemPictures();
  std::vector<std::uint32_t> sort_arrows = SortArrows();
  std::vector<std::uint32_t> browser_icon = Device(kIconSide, kIconSide, 0x00E0E0E0);
};

// Not tied to a thread: drawn once when first asked for (the static's
// building is thread-safe) and only read afterwards, by whichever thread
// loads the library's resources.
const Pictures& ThePictures() {
  static const Pictures pictures;
  return pictures;
}

// The width given is that of the whole strip, so four 16-pixel tree pictures make 64. The array's
// length must follow the number of rows: a surplus row does not compile, but a missing one leaves
// an empty entry at the end. ThePictures() finishes building inside this initialiser, so at exit
// it is destroyed after the table that points into it.
const std::array<BitmapResource, 12>& Bitmaps() {
  static const std::array<BitmapResource, 12> bitmaps{{
      {kAboutBannerBitmap, kBannerWidth, kBannerHeight, ThePictures().banner.data()},
      {kAboutStandAloneBitmap, kPictureWidth, kPictureHeight, ThePictures().stand_alone.data()},
      {kAboutTwainBitmap, kPictureWidth, kPictureHeight, ThePictures().twain.data()},
      {kBrowserToolBar, kButtonSide * kToolBarImages, kButtonSide, ThePictures().tool_bar.data()},
      {kStatusConnectedBitmap, kButtonSide, kButtonSide, ThePictures().connected.data()},
      {kStatusErrorBitmap, kButtonSide, kButtonSide, ThePictures().failed.data()},
      {kBoxIconsBitmap, 2 * kBoxIconSide, kBoxIconSide, ThePictures().box_icons.data()},
      {kBoxSmallBitmap, 2 * kButtonSide, kButtonSide, ThePictures().box_small.data()},
      {kDeviceTreeBitmap, kButtonSide, kButtonSide, ThePictures().device_tree.data()},
      {kBoxTreeBitmap, 4 * kButtonSide, kButtonSide, ThePictures().box_tree.data()},
      {kItemSmallBitmap, kItemPictureCount * kButtonSide, kButtonSide, ThePictures().item_small.data()},
      {kSortArrowBitmap, 2 * kSortArrowSide, kSortArrowSide, ThePictures().sort_arrows.data()},
  }};
  return bitmaps;
}

// Unlike a bitmap's row, this one gives the size of a single frame and the frame count separately;
// the pointer must therefore reach 48 * 24 * 8 = 9216 pixels.
const std::array<AnimationResource, 1>& Animations() {
  static const std::array<AnimationResource, 1> clips{{
      {kDownloadClip, kClipWidth, kClipHeight, kClipFrames, 100, ThePictures().clip.data()},
  }};
  return clips;
}

const std::array<IconResource, 1>& Icons() {
  static const std::array<IconResource, 1> icons{{
      {kBrowserIcon, kIconSide, kIconSide, ThePictures().browser_icon.data()},
  }};
  return icons;
}

// An object of this library, to find it by.
const char kMarker = 0;

}  // namespace

// The spans refer to arrays of static storage, so callers may keep them while the library stays
// loaded and have nothing to free.
std::span<const DialogResource> DialogTable() { return kDialogs; }
std::span<const BitmapResource> BitmapTable() { return Bitmaps(); }
std::span<const AnimationResource> AnimationTable() { return Animations(); }
std::span<const MenuResource> MenuTable() { return kMenus; }
std::span<const AcceleratorResource> AcceleratorTable() { return kAccelerators; }
std::span<const ToolBarResource> ToolBarTable() { return kToolBars; }
std::span<const IconResource> IconTable() { return Icons(); }

// kMarker is private to this source, so its address always lies in the module this code was linked
// into, not in the program that loaded it.
BoxlibResourceScope::BoxlibResourceScope() : own_(&kMarker) {}

}  // namespace mfd::boxlib
