/*
 * Builds the viewer's dialogs, menus, shortcuts, tool bar, bitmaps and icons in code and hands
 * them out as tables. Layouts and menus are constant arrays, while the pictures are drawn in
 * memory the first time a bitmap or icon table is asked for. The tables refer to one another by id
 * and by pointer into static storage, so they stay valid until the program ends. Sizes in the
 * bitmap and icon tables must match those the pictures were drawn with, because the tables hold
 * only raw pixel pointers.
 */
#include "addressbook/viewer/viewer_resources.h"

#include <array>
#include <cstdint>
#include <iterator>
#include <vector>

#include "addressbook/viewer/tool_bar_pictures.h"
#include "addressbook/viewer/viewer_ids.h"
#include "platform/ui/accelerators.h"
#include "platform/ui/controls/tree_ctrl.h"
#include "platform/ui/menu.h"
#include "platform/ui/messages.h"
#include "platform/ui/picture_strip.h"
#include "platform/ui/template_kit.h"

namespace mfd::bookview {
namespace {

using namespace ui::template_kit;

// Keeps the selected rows marked while the focus is on another control, such as the tree or a
// button.
constexpr DWORD kReport = kReportList | LVS_SHOWSELALWAYS;
// The progress dialogs show as soon as they are made.
constexpr DWORD kShownDialogStyle = kDialogStyle | WS_VISIBLE;

// Positions are in dialog units and fit together from left to right: the tree ends at 8 + 155 =
// 163, the splitter covers 163 to 165, and the list starts at 165. Changing one width means moving
// its neighbours too.
const ControlResource kMainControls[] = {
    {.id = kIdTree, .class_name = "SysTreeView32", .x = 8, .y = 28, .cx = 155, .cy = 228,
     .style = kVisible | WS_BORDER | WS_TABSTOP | TVS_HASLINES | TVS_HASBUTTONS | TVS_LINESATROOT |
              TVS_SHOWSELALWAYS},
    {.id = kIdList, .class_name = "SysListView32", .x = 165, .y = 28, .cx = 267, .cy = 228,
     .style = kReport},
    {.id = kIdTopLine, .class_name = "Static", .x = 1, .y = 0, .cx = 436, .cy = 1,
     .style = kVisible | SS_SUNKEN},
    // A hidden placeholder whose rectangle the splitter takes over.
    {.id = kIdSplitter, .class_name = "Static", .x = 163, .y = 28, .cx = 2, .cy = 228,
     .style = WS_CHILD},
};

// The button is centred by hand: (180 - 50) / 2 gives its x of 65, so a new dialog width needs a
// new x.
const ControlResource kDeletingControls[] = {
    {.id = kIdDeletingMessage, .class_name = "Static", .text = "Deleting...", .x = 10, .y = 10,
     .cx = 160, .cy = 20, .style = kLabel},
    {.id = IDCANCEL, .class_name = "Button", .text = "Cancel", .x = 65, .y = 36, .cx = 50,
     .cy = 14, .style = kPushButton},
};

// The one-line texts are 8 units high and 10 apart. The notice has room for three such lines, from
// 120 to 144, so the line after it starts at 146.
const ControlResource kAboutControls[] = {
    {.id = kIdAboutProduct, .class_name = "Static", .text = "Address Book", .x = 10, .y = 70,
     .cx = 200, .cy = 8, .style = kLabel},
    {.id = kIdAboutVersion, .class_name = "Static", .text = "Version", .x = 10, .y = 80,
     .cx = 200, .cy = 8, .style = kLabel},
    {.id = kIdAboutCopyright, .class_name = "Static", .text = "Copyright", .x = 10, .y = 90,
     .cx = 200, .cy = 8, .style = kLabel},
    {.id = kIdAboutRights, .class_name = "Static", .text = "Rights", .x = 10, .y = 100,
     .cx = 200, .cy = 8, .style = kLabel},
    {.id = kIdAboutExtra, .class_name = "Static", .text = "", .x = 10, .y = 110,
     .cx = 200, .cy = 8, .style = kLabel},
    {.id = kIdAboutNotice, .class_name = "Static", .text = "Notice", .x = 10, .y = 120,
     .cx = 200, .cy = 24, .style = kLabel},
    {.id = kIdAboutVendor, .class_name = "Static", .text = "Vendor", .x = 10, .y = 146,
     .cx = 200, .cy = 8, .style = kLabel},
    {.id = kIdAboutPicture, .class_name = "Static", .x = 10, .y = 24, .cx = 200, .cy = 40,
     .style = kVisible | SS_ETCHEDFRAME},
    {.id = IDOK, .class_name = "Button", .text = "OK", .x = 85, .y = 160, .cx = 50, .cy = 14,
     .style = kDefaultPushButton},
};

// The text is 32 units high so that a longer message can wrap. It ends at 42, just above the bar
// at 46, so a taller text would run into the bar.
const ControlResource kImportingControls[] = {
    {.id = kIdImportingIcon, .class_name = "Static", .x = 10, .y = 10, .cx = 20, .cy = 20,
     .style = kVisible | SS_ICON},
    {.id = kIdImportingText, .class_name = "Static", .text = "Importing...", .x = 40, .y = 10,
     .cx = 170, .cy = 32, .style = kLabel},
    {.id = kIdImportingProgress, .class_name = "msctls_progress32", .x = 10, .y = 46,
     .cx = 200, .cy = 10, .style = kVisible},
    {.id = IDCANCEL, .class_name = "Button", .text = "Cancel", .x = 85, .y = 62, .cx = 50,
     .cy = 14, .style = kPushButton},
};

// Same layout as the import dialog but with its own ids for the icon, text and bar, so a change of
// layout has to be made in both tables.
const ControlResource kExportingControls[] = {
    {.id = kIdExportingIcon, .class_name = "Static", .x = 10, .y = 10, .cx = 20, .cy = 20,
     .style = kVisible | SS_ICON},
    {.id = kIdExportingText, .class_name = "Static", .text = "Exporting...", .x = 40, .y = 10,
     .cx = 170, .cy = 32, .style = kLabel},
    {.id = kIdExportingProgress, .class_name = "msctls_progress32", .x = 10, .y = 46,
     .cx = 200, .cy = 10, .style = kVisible},
    {.id = IDCANCEL, .class_name = "Button", .text = "Cancel", .x = 85, .y = 62, .cx = 50,
     .cy = 14, .style = kPushButton},
};

// Remove starts disabled and has to be enabled by code. The three buttons on the right are 57
// units apart, 50 of width and 7 of gap, so that Help ends at 377 + 50 = 427, level with the right
// edge of the list.
const ControlResource kDestinationsControls[] = {
    {.id = kIdDestinationsText, .class_name = "Static", .text = "Destinations", .x = 7, .y = 7, .cx = 420,
     .cy = 10, .style = kLabel},
    {.id = kIdDestinationsList, .class_name = "SysListView32", .x = 7, .y = 20, .cx = 420, .cy = 150,
     .style = kReport},
    {.id = kIdDestinationsRemove, .class_name = "Button", .text = "Remove", .x = 7, .y = 178, .cx = 50,
     .cy = 14, .style = kPushButton | WS_DISABLED},
    {.id = IDOK, .class_name = "Button", .text = "OK", .x = 263, .y = 178, .cx = 50, .cy = 14,
     .style = kDefaultPushButton},
    {.id = IDCANCEL, .class_name = "Button", .text = "Cancel", .x = 320, .y = 178, .cx = 50, .cy = 14,
     .style = kPushButton},
    {.id = kIdDestinationsHelp, .class_name = "Button", .text = "Help", .x = 377, .y = 178, .cx = 50,
     .cy = 14, .style = kPushButton},
};

// The main window is written out in full because it needs a menu and a minimize box. DS_SETFONT
// announces that the template carries a font, so it belongs together with the font name and size.
const DialogResource kDialogs[] = {
    {.id = kMainTemplate, .caption = "", .cx = 439, .cy = 271,
     .style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | DS_SETFONT,
     .font_name = "MS Sans Serif", .font_size = 8, .menu_id = kMainMenu,
     .controls = kMainControls, .control_count = std::size(kMainControls)},
    Template(kDeletingTemplate, "Deleting", 180, 56, kDialogStyle, kDeletingControls),
    Template(kAboutTemplate, "About", 220, 180, kDialogStyle, kAboutControls),
    Template(kImportingTemplate, "Importing", 220, 82, kShownDialogStyle, kImportingControls),
    Template(kExportingTemplate, "Exporting", 220, 82, kShownDialogStyle, kExportingControls),
    Template(kDestinationsTemplate, "Destinations", 434, 199, kDialogStyle, kDestinationsControls),
};

constexpr UINT kPopup = MF_POPUP;
constexpr UINT kSeparator = MF_SEPARATOR;

// The first number is the depth, and a popup owns the deeper entries that follow it until the
// depth falls back. Upload at depth 1, for example, holds the single entry at depth 2 below it.
// The order of the rows is therefore the structure of the menu, and moving a popup means moving
// its entries with it.
const MenuItemResource kMainMenuItems[] = {
    {0, 0, "&File", kPopup},
    {1, kCmdNewContact, "New &Contact", 0},
    {1, kCmdNewGroup, "New &Group", 0},
    {1, 0, nullptr, kSeparator},
    {1, kCmdProperties, "P&roperties", 0},
    {1, kCmdDelete, "&Delete", 0},
    {1, 0, nullptr, kSeparator},
    {1, 0, "Upload", kPopup},
    {2, kCmdFirstDevice, "Empty", 0},
    {1, 0, nullptr, kSeparator},
    {1, 0, "&Import", kPopup},
    {2, kCmdImportCsv, "CSV File", 0},
    {2, kCmdImportVCard, "vCard File", 0},
    {1, 0, "&Export", kPopup},
    {2, kCmdExportCsv, "CSV File", 0},
    {2, kCmdExportVCard, "vCard File", 0},
    {1, kCmdExit, "E&xit", 0},
    {0, 0, "&Edit", kPopup},
    {1, kCmdCopy, "&Copy", 0},
    {1, kCmdPaste, "&Paste", 0},
    {1, 0, nullptr, kSeparator},
    {1, kCmdSelectAll, "Select &All", 0},
    {1, 0, nullptr, kSeparator},
    {1, kCmdFind, "&Find", 0},
    {0, 0, "&View", kPopup},
    {1, kCmdViewToolBar, "&Toolbar", 0},
    {1, kCmdViewStatusBar, "&Status Bar", 0},
    {1, 0, nullptr, kSeparator},
    {1, kCmdLargeIcons, "Lar&ge Icons", 0},
    {1, kCmdSmallIcons, "S&mall Icons", 0},
    {1, kCmdListStyle, "&List", 0},
    {1, kCmdDetails, "&Details", 0},
    {1, 0, nullptr, kSeparator},
    {1, 0, "Sort &By", kPopup},
    {2, kCmdSortName, "Name", 0},
    {2, kCmdSortFurigana, "Furigana", 0},
    {2, kCmdSortFax, "Fax Number", 0},
    {2, kCmdSortEmail, "Email Address", 0},
    {2, 0, nullptr, kSeparator},
    {2, kCmdSortAscending, "Ascending", 0},
    {2, kCmdSortDescending, "Descending", 0},
    {0, 0, "&Tools", kPopup},
    {1, kCmdLdapSetting, "LDAP Setting", 0},
    {1, kCmdDeviceSetting, "Device Setting", 0},
    {1, kCmdConverting, "Converting", 0},
    {0, 0, "&Help", kPopup},
    {1, kCmdHelpContents, "Contents and Index", 0},
    {1, kCmdAbout, "&About", 0},
};

// The context menus: the list's is the tree's with Export to vCard last.
const MenuItemResource kContextItems[] = {
    {0, 0, "Context", kPopup},
    {1, 0, "&Add", kPopup},
    {2, kCmdNewContact, "&Contact", 0},
    {2, kCmdNewGroup, "&Group", 0},
    {1, kCmdCopy, "&Copy", 0},
    {1, kCmdPaste, "&Paste", 0},
    {1, kCmdProperties, "P&roperties", 0},
    {1, kCmdDelete, "&Delete", 0},
    {1, 0, "&Select", kPopup},
    {2, kCmdSelectFax, "&Fax Number", 0},
    {2, kCmdSelectMail, "&E Mail", 0},
    {1, kCmdSelection, "Se&lection", 0},
    {1, kCmdExportVCard, "Export to &vCard", 0},
};

// Both context menus share one array of 13 entries. The list's menu takes them all and the tree's
// takes 12, dropping the last. An entry added at the end would therefore be missing from the
// tree's menu and would bring the vCard export into it.
const MenuResource kMenus[] = {
    {kMainMenu, kMainMenuItems, std::size(kMainMenuItems)},
    {kTreeContextMenu, kContextItems, std::size(kContextItems) - 1},
    {kListContextMenu, kContextItems, std::size(kContextItems)},
};

// With FVIRTKEY the letters are key codes and not characters, so the shortcuts work the same with
// Caps Lock on. Delete carries no modifier flag and so fires only when it is pressed without Ctrl,
// Shift or Alt.
const ACCEL kAccelEntries[] = {
    {FVIRTKEY | FCONTROL, 'A', static_cast<WORD>(kCmdSelectAll)},
    {FVIRTKEY | FCONTROL, 'C', static_cast<WORD>(kCmdCopy)},
    {FVIRTKEY | FCONTROL, 'V', static_cast<WORD>(kCmdPaste)},
    {FVIRTKEY, static_cast<WORD>(VK_DELETE), static_cast<WORD>(kCmdDelete)},
};

const AcceleratorResource kAcceleratorTables[] = {
    {kAccelerators, kAccelEntries, std::size(kAccelEntries)},
};

// Buttons take their pictures by position, so this order has to follow the order of the images in
// the tool bar strip.
const UINT kToolBarItems[] = {
    kCmdNewContact, kCmdNewGroup, kCmdCopy, kCmdPaste, kCmdProperties, kCmdDelete,
    kCmdFind, kCmdRefresh, kCmdSelectFax, kCmdSelectMail, kCmdSelection,
};
// Catches a button added without a picture, or the reverse. It compares only the counts, so two
// swapped buttons still compile.
static_assert(std::size(kToolBarItems) == kToolPictureCount, "one picture a button");

const ToolBarResource kToolBars[] = {
    {kToolBar, kToolPictureWidth, kToolPictureHeight, kToolBarItems, std::size(kToolBarItems)},
};

// The same colour as the RGB(255, 0, 255) mask given when the list's image lists are created. If
// the two differed, the background of the row pictures would show.
constexpr std::uint32_t kMagenta = 0x00FF00FF;

// A strip of `count` images of w x h: each a framed square of its own shade
// on the masked colour, so that images differ and their mask shows.
ui::PictureStrip Strip(int count, int w, int h, std::uint32_t background) {
  ui::PictureStrip strip(count, w, h, background);
  for (int image = 0; image < count; ++image) {
    // Each image adds a fixed step to all three colour channels: image 0 is 0x204080, image 1 is
    // 0x345088. Red is the first to run out of room, reaching 32 + 11 * 20 = 252 at image 11, so
    // from image 12 on it would carry into the top byte.
    const std::uint32_t shade = 0x00204080u + static_cast<std::uint32_t>(image) * 0x00141008u;
    // The margin of two pixels leaves the background visible on every side, and the black frame is
    // drawn after the fill so that it is not painted over.
    strip.Fill(image, 2, 2, w - 2, h - 2, shade);
    strip.Frame(image, 2, 2, w - 2, h - 2, 0);
  }
  return strip;
}

// The rows' pictures by selection code (0 to 7): a fax machine on the left
// half when the contact offers a fax number, an envelope on the right when
// it offers an e-mail address, each with a green tick once picked. Every
// shape is drawn on a 16-unit grid of w / 32 pixels a unit.
std::vector<std::uint32_t> RowPictures(int w, int h) {
  // The index is the selection code. Codes 0 and 2 offer only a fax number, 1 and 3 only an
  // address, and 4 to 7 both. For the last four, nothing is picked at 4, the fax at 5, the address
  // at 6 and both at 7. The columns of the four tables must change together, and a tick belongs
  // only where its shape is drawn.
  constexpr bool kFax[8] = {true, false, true, false, true, true, true, true};
  constexpr bool kMail[8] = {false, true, false, true, true, true, true, true};
  constexpr bool kFaxPicked[8] = {false, false, true, false, false, true, false, true};
  constexpr bool kMailPicked[8] = {false, false, false, true, false, false, true, true};
  // A width of 32 gives one pixel a unit and 64 gives two. The division drops any remainder and
  // below 32 gives 0, which would leave the shapes without size, so widths should be multiples of
  // 32 with half as much height.
  const int u = w / 32;
  ui::PictureStrip strip(8, w, h, kMagenta);
  // Draws the outline as a black rectangle with a smaller one on top. The border is one pixel at
  // either size because the inset is not multiplied by the unit.
  const auto box = [&](int image, int left, int top, int right, int bottom, std::uint32_t fill) {
    strip.Fill(image, left * u, top * u, right * u, bottom * u, 0x00000000);
    strip.Fill(image, left * u + 1, top * u + 1, right * u - 1, bottom * u - 1, fill);
  };
  // The stroke goes down two units and up four, one unit to the right each time. Each point is a
  // block of two by two units, so neighbours overlap and the line has no gaps. The whole tick
  // takes 8 units across and rows 8 to 14.
  const auto tick = [&](int image, int x) {
    const int points[][2] = {{0, 10}, {1, 11}, {2, 12}, {3, 11}, {4, 10}, {5, 9}, {6, 8}};
    for (const auto& p : points) {
      strip.Fill(image, (x + p[0]) * u, p[1] * u, (x + p[0] + 2) * u, (p[1] + 2) * u, 0x0010A010);
    }
  };
  for (int code = 0; code < 8; ++code) {
    if (kFax[code]) {
      box(code, 4, 1, 11, 5, 0x00FFFFFF);   // the paper
      // Drawn after the paper on purpose: the two overlap between units 4 and 5, and the machine
      // covers the paper's lower edge so that the sheet seems to stick out of it.
      box(code, 1, 4, 15, 13, 0x00808080);  // the machine
      strip.Fill(code, 3 * u, 6 * u, 8 * u, 8 * u, 0x00FFFFFF);
    }
    if (kMail[code]) {
      box(code, 17, 3, 31, 13, 0x00FFFFFF);
      // The two lines of the flap start near the upper corners and run inwards, the left one over
      // units 18 to 22 and the right one over 29 to 25, both going down from row 4 to row 8.
      for (int i = 0; i < 5; ++i) {
        strip.Fill(code, (18 + i) * u, (4 + i) * u, (19 + i) * u, (5 + i) * u, 0x00000000);
        strip.Fill(code, (29 - i) * u, (4 + i) * u, (30 - i) * u, (5 + i) * u, 0x00000000);
      }
    }
    // Ticks come last so that they lie over the shapes. Starting at 7 the tick covers units 7 to
    // 15 in the fax half, and starting at 23 it covers 23 to 31 in the mail half.
    if (kFaxPicked[code]) tick(code, 7);
    if (kMailPicked[code]) tick(code, 23);
  }
  // Take hands over the pixels of the strip, so nothing may be drawn after it.
  return std::move(strip).Take();
}

// The drag picture of several rows: two framed cards of their own colour.
std::vector<std::uint32_t> SeveralRows() {
  ui::PictureStrip picture = Strip(1, 32, 16, 0x00FFFFFF);
  // The second card lies inside the first, which spans 2 to 30 by 2 to 14, and leaves a rim of it
  // visible all round.
  picture.Fill(0, 6, 5, 26, 11, 0x00E0A020);
  return std::move(picture).Take();
}

// Everything is drawn by the member initialisers when the object is made. The tables point into
// these vectors, so they must not be resized or replaced afterwards.
struct Pictures {
  std::vector<std::uint32_t> tool_bar = ToolBarStrip();
  std::vector<std::uint32_t> large = RowPictures(64, 32);
  std::vector<std::uint32_t> small = RowPictures(32, 16);
  // The About pictures: pure red is their transparent colour.
  std::vector<std::uint32_t> about_picture = Strip(1, 64, 32, 0x00FF0000).Take();
  std::vector<std::uint32_t> about_banner = Strip(1, 120, 16, 0x00FF0000).Take();
  std::vector<std::uint32_t> several_rows = SeveralRows();
  std::vector<std::uint32_t> book_icon = Strip(1, 16, 16, 0xFF000000).Take();
  std::vector<std::uint32_t> device_icon = Strip(1, 16, 16, 0xFF000000).Take();
  std::vector<std::uint32_t> folder_icon = Strip(1, 16, 16, 0xFF000000).Take();
};

// Drawn once, at the first call, and kept until the program ends. Being a local static it does not
// depend on the order in which global objects of different files are set up.
const Pictures& ThePictures() {
  static const Pictures pictures;
  return pictures;
}

// Width and height repeat what the drawing calls used. The large strip, for instance, is eight
// images of 64 by 32, so 512 pixels wide. A size that differs from the drawn one would make a
// reader of the table misplace rows or run past the pixels.
const std::array<BitmapResource, 6>& Bitmaps() {
  static const std::array<BitmapResource, 6> bitmaps{{
      {kToolBar, kToolPictureWidth * kToolPictureCount, kToolPictureHeight, ThePictures().tool_bar.data()},
      {kLargeListBitmap, 64 * 8, 32, ThePictures().large.data()},
      {kSmallListBitmap, 32 * 8, 16, ThePictures().small.data()},
      {kAboutPictureBitmap, 64, 32, ThePictures().about_picture.data()},
      {kAboutBannerBitmap, 120, 16, ThePictures().about_banner.data()},
      {kSeveralRowsBitmap, 32, 16, ThePictures().several_rows.data()},
  }};
  return bitmaps;
}

// The three sizes must stay at the 16 by 16 the icons were drawn with, since the table passes on
// no length for the pixels.
const std::array<IconResource, 3>& Icons() {
  static const std::array<IconResource, 3> icons{{
      {kBookIcon, 16, 16, ThePictures().book_icon.data()},
      {kDeviceIcon, 16, 16, ThePictures().device_icon.data()},
      {kFolderIcon, 16, 16, ThePictures().folder_icon.data()},
  }};
  return icons;
}

// An object of this library, to find it by.
const char kMarker = 0;

}  // namespace

std::span<const DialogResource> DialogTable() { return kDialogs; }
std::span<const MenuResource> MenuTable() { return kMenus; }
// The first call for bitmaps or icons draws all pictures of both kinds, and later calls only
// return the finished table.
std::span<const BitmapResource> BitmapTable() { return Bitmaps(); }
std::span<const AcceleratorResource> AcceleratorTable() { return kAcceleratorTables; }
std::span<const ToolBarResource> ToolBarTable() { return kToolBars; }
std::span<const IconResource> IconTable() { return Icons(); }

// Only the address of the marker matters, not its value: it lies within this library, so the
// library can be found from it.
ViewerResourceScope::ViewerResourceScope() : own_(&kMarker) {}

}  // namespace mfd::bookview
