// The templates of the manager's settings dialogs. Texts here are the
// English fallbacks; the dialogs put the language library's texts in.

#include <array>
#include <cstdint>

#include "addressbook/manager/resources/settings_ids.h"
#include "platform/ui/controls/animate_ctrl.h"
#include "platform/ui/template_kit.h"

namespace mfd::bookmgr {
namespace {

using namespace ui::template_kit;

// Holds the layouts of four dialogs together with a picture and an animation that are computed at
// compile time instead of being loaded from image files. The pixel functions fill constant arrays,
// the resource tables point into those arrays, and three functions at the end hand the tables out
// as spans. Everything has static storage, so the pointers and spans stay valid for the whole run.
// In the protocol table below, WS_GROUP on the first edit ends the radio group, so the arrow keys
// move between SNMP and FTP and do not run on into the FTP fields.
const ControlResource kProtocol[] = {
    {.id = kIdProtocolGroup, .class_name = "Button", .text = "Protocol", .x = 6, .y = 4, .cx = 208, .cy = 30, .style = kGroupBox},
    {.id = kIdSnmp, .class_name = "Button", .text = "SNMP", .x = 14, .y = 16, .cx = 60, .cy = 10, .style = kRadioFirst},
    {.id = kIdFtp, .class_name = "Button", .text = "FTP", .x = 90, .y = 16, .cx = 60, .cy = 10, .style = kRadioNext},
    {.id = kIdFtpGroup, .class_name = "Button", .text = "FTP settings", .x = 6, .y = 38, .cx = 208, .cy = 74, .style = kGroupBox},
    {.id = kIdPrimaryUserLabel, .class_name = "Static", .text = "Primary user name", .x = 12, .y = 52, .cx = 80, .cy = 8, .style = kLabel},
    {.id = kIdPrimaryUser, .class_name = "Edit", .x = 96, .y = 50, .cx = 112, .cy = 12, .style = kEdit | WS_GROUP},
    {.id = kIdPrimaryPasswordLabel, .class_name = "Static", .text = "Primary password", .x = 12, .y = 66, .cx = 80, .cy = 8, .style = kLabel},
    {.id = kIdPrimaryPassword, .class_name = "Edit", .x = 96, .y = 64, .cx = 112, .cy = 12, .style = kEdit | ES_PASSWORD},
    {.id = kIdSecondaryUserLabel, .class_name = "Static", .text = "Secondary user name", .x = 12, .y = 80, .cx = 80, .cy = 8, .style = kLabel},
    {.id = kIdSecondaryUser, .class_name = "Edit", .x = 96, .y = 78, .cx = 112, .cy = 12, .style = kEdit},
    {.id = kIdSecondaryPasswordLabel, .class_name = "Static", .text = "Secondary password", .x = 12, .y = 94, .cx = 80, .cy = 8, .style = kLabel},
    {.id = kIdSecondaryPassword, .class_name = "Edit", .x = 96, .y = 92, .cx = 112, .cy = 12, .style = kEdit | ES_PASSWORD},
    {.id = IDOK, .class_name = "Button", .text = "OK", .x = 50, .y = 118, .cx = 50, .cy = 14, .style = kDefaultPushButton},
    {.id = IDCANCEL, .class_name = "Button", .text = "Cancel", .x = 106, .y = 118, .cx = 50, .cy = 14, .style = kPushButton},
    {.id = kIdProtocolHelp, .class_name = "Button", .text = "Help", .x = 162, .y = 118, .cx = 50, .cy = 14, .style = kPushButton},
};

// These are check boxes, not radio buttons, so both kinds, one or neither can be ticked when OK
// arrives; the layout itself does not rule out an empty choice.
const ControlResource kDestSelection[] = {
    {.id = kIdDestKindGroup, .class_name = "Button", .text = "Destinations", .x = 6, .y = 4, .cx = 148, .cy = 42, .style = kGroupBox},
    {.id = kIdDestEmail, .class_name = "Button", .text = "E-mail addresses", .x = 14, .y = 16, .cx = 130, .cy = 10, .style = kCheckBox},
    {.id = kIdDestFax, .class_name = "Button", .text = "Fax numbers", .x = 14, .y = 30, .cx = 130, .cy = 10, .style = kCheckBox},
    {.id = IDOK, .class_name = "Button", .text = "OK", .x = 40, .y = 52, .cx = 50, .cy = 14, .style = kDefaultPushButton},
    {.id = IDCANCEL, .class_name = "Button", .text = "Cancel", .x = 96, .y = 52, .cx = 50, .cy = 14, .style = kPushButton},
};

// The path fields are read-only, so their text comes from code, with a Browse button beside each.
// Convert is IDOK and the default button, so Enter starts it. The source group ends at 4 + 60 = 64
// and the destination group starts at 96; the rows leave that gap free, and none of them shows the
// converter bitmap, so code has to place it.
const ControlResource kConverter[] = {
    {.id = kIdSourceGroup, .class_name = "Button", .text = "Source", .x = 6, .y = 4, .cx = 248, .cy = 60, .style = kGroupBox},
    {.id = kIdSourceLabel, .class_name = "Static", .text = "File", .x = 12, .y = 18, .cx = 40, .cy = 8, .style = kLabel},
    {.id = kIdSourcePath, .class_name = "Edit", .x = 56, .y = 16, .cx = 140, .cy = 12, .style = kReadOnlyEdit},
    {.id = kIdSourceBrowse, .class_name = "Button", .text = "Browse...", .x = 200, .y = 15, .cx = 48, .cy = 14, .style = kPushButton},
    {.id = kIdMachineLabel, .class_name = "Static", .text = "Machine", .x = 12, .y = 40, .cx = 40, .cy = 8, .style = kLabel},
    {.id = kIdMachineType, .class_name = "ComboBox", .x = 56, .y = 38, .cx = 140, .cy = 40, .style = kDropList},
    {.id = kIdDestGroup, .class_name = "Button", .text = "Destination", .x = 6, .y = 96, .cx = 248, .cy = 36, .style = kGroupBox},
    {.id = kIdDestLabel, .class_name = "Static", .text = "File", .x = 12, .y = 112, .cx = 40, .cy = 8, .style = kLabel},
    {.id = kIdDestPath, .class_name = "Edit", .x = 56, .y = 110, .cx = 140, .cy = 12, .style = kReadOnlyEdit},
    {.id = kIdDestBrowse, .class_name = "Button", .text = "Browse...", .x = 200, .y = 109, .cx = 48, .cy = 14, .style = kPushButton},
    {.id = IDOK, .class_name = "Button", .text = "Convert", .x = 90, .y = 140, .cx = 50, .cy = 14, .style = kDefaultPushButton},
    {.id = IDCANCEL, .class_name = "Button", .text = "Cancel", .x = 146, .y = 140, .cx = 50, .cy = 14, .style = kPushButton},
    {.id = kIdConverterHelp, .class_name = "Button", .text = "Help", .x = 202, .y = 140, .cx = 50, .cy = 14, .style = kPushButton},
};

// OK and Cancel are hidden: Enter and Escape reach them and do nothing.
const ControlResource kConvertProgress[] = {
    {.id = kIdConvertAnimation, .class_name = "SysAnimate32", .x = 60, .y = 6, .cx = 40, .cy = 30, .style = kVisible | ACS_CENTER},
    {.id = kIdConvertText, .class_name = "Static", .text = "Converting...", .x = 6, .y = 42, .cx = 148, .cy = 10, .style = kVisible | SS_CENTER},
    {.id = IDOK, .class_name = "Button", .text = "OK", .x = 0, .y = 0, .cx = 1, .cy = 1, .style = kHiddenPushButton | BS_DEFPUSHBUTTON},
    {.id = IDCANCEL, .class_name = "Button", .text = "Cancel", .x = 0, .y = 0, .cx = 1, .cy = 1, .style = kHiddenPushButton},
};

// The progress box spells out its style and leaves out WS_SYSMENU, so its caption has no close
// button; with OK and Cancel hidden as well, the user gets no visible way to dismiss it.
// DS_SETFONT states that the template carries font data.
const DialogResource kDialogs[] = {
    Template(kProtocolTemplate, "Protocol Settings", 220, 138, kDialogStyle, kProtocol),
    Template(kDestSelectionTemplate, "Destinations", 160, 72, kDialogStyle, kDestSelection),
    Template(kConverterTemplate, "Converter", 260, 160, kDialogStyle, kConverter),
    Template(kConvertProgressTemplate, "Converter", 160, 60,
             WS_POPUP | WS_CAPTION | DS_MODALFRAME | DS_SETFONT, kConvertProgress),
};

// The converter's picture: two pages and an arrow from the source down to
// the destination, on pure green (transparent).
constexpr int kPictureWidth = 40;
constexpr int kPictureHeight = 28;
// Tests each pixel against a few rectangles. Lower bounds are inclusive and upper ones exclusive,
// so each page is 12 by 16 pixels, the right one 8 rows lower than the left.
constexpr std::array<std::uint32_t, kPictureWidth * kPictureHeight> ConverterPicture() {
  std::array<std::uint32_t, kPictureWidth * kPictureHeight> pixels{};
  for (int y = 0; y < kPictureHeight; ++y) {
    for (int x = 0; x < kPictureWidth; ++x) {
      // Pixels that no shape claims keep this key colour and show what lies behind, so no shape
      // may use the same value.
      std::uint32_t colour = 0x0000FF00;
      const bool left_page = x >= 2 && x < 14 && y >= 2 && y < 18;
      const bool right_page = x >= 26 && x < 38 && y >= 10 && y < 26;
      const bool shaft = y >= 12 && y < 16 && x >= 14 && x < 22;
      // The head narrows by one row at top and bottom for each column: at x = 22 it covers y 8 to
      // 19, at x = 25 only y 11 to 16. It stays centred on the shaft, which covers y 12 to 15.
      const bool head = x >= 22 && x < 26 && y >= 8 + (x - 22) && y < 20 - (x - 22);
      if (left_page || right_page) colour = 0x00FFFFFF;
      // The arrow is tested last and would win over a page. At present they only touch, as the
      // shaft starts at x = 14 where the left page ends and the head stops before x = 26.
      if (shaft || head) colour = 0x00204080;
      // Rows follow one another without padding: x = 26, y = 10 goes to 10 * 40 + 26 = 426, and
      // the last pixel to 1119 of 1120.
      pixels[static_cast<std::size_t>(y * kPictureWidth + x)] = colour;
    }
  }
  return pixels;
}
// Being constexpr, the picture is built by the compiler, so an index outside the array would fail
// the build rather than corrupt memory.
constexpr auto kPicture = ConverterPicture();

// The pixel pointer carries no length, so width and height must be the same constants that sized
// the array.
const BitmapResource kBitmaps[] = {
    {kConverterBitmap, kPictureWidth, kPictureHeight, kPicture.data()},
};

// Eight frames of a block moving along a bar.
constexpr int kClipWidth = 32;
constexpr int kClipHeight = 16;
// Tied to the width and the step: 32 / 4 = 8 positions take the block exactly across the bar.
// Change one and the others need to follow.
constexpr int kClipFrames = 8;
// Lays the frames one below the other in a single array, as if it were an image 32 wide and 128
// high; each frame takes 512 pixels.
constexpr std::array<std::uint32_t, kClipWidth * kClipHeight * kClipFrames> ConvertClip() {
  std::array<std::uint32_t, kClipWidth * kClipHeight * kClipFrames> pixels{};
  for (int frame = 0; frame < kClipFrames; ++frame) {
    for (int y = 0; y < kClipHeight; ++y) {
      for (int x = 0; x < kClipWidth; ++x) {
        // The step equals the block's width, so positions adjoin without overlap: frame 3 covers x
        // 12 to 15, and frame 7 covers 28 to 31, ending at the right edge.
        const bool block = x >= frame * 4 && x < frame * 4 + 4 && y >= 4 && y < 12;
        // For frame 3, x = 12, y = 4 the index is (3 * 16 + 4) * 32 + 12 = 1676; the highest is
        // 4095, the last element.
        pixels[static_cast<std::size_t>((frame * kClipHeight + y) * kClipWidth + x)] =
            block ? 0x00204080 : 0x00C0C0C0;
      }
    }
  }
  return pixels;
}
constexpr auto kClip = ConvertClip();

// The height given is that of one frame, 16, not of the whole stack; the frame count supplies the
// rest.
const AnimationResource kAnimations[] = {
    {kConvertAnimationClip, kClipWidth, kClipHeight, kClipFrames, 120, kClip.data()},
};

}  // namespace

// Each of these three functions returns a view of a static table, with no copy for the caller to
// free.
std::span<const DialogResource> SettingsDialogs() { return kDialogs; }
std::span<const BitmapResource> SettingsBitmaps() { return kBitmaps; }
std::span<const AnimationResource> SettingsAnimations() { return kAnimations; }

}  // namespace mfd::bookmgr
