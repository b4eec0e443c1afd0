/*
 * Keeps the library's dialog, strings and pictures in constant tables and hands them out as spans
 * or single entries. The two pictures come from one drawing function evaluated at compile time,
 * once for each ground colour. The tables have static storage, so spans and pointers to them stay
 * valid while the library is loaded and callers free nothing.
 */
#include "driverhelpers/jobwatch/resources.h"

#include <array>
#include <cstdint>

#include "platform/ui/controls/button.h"
#include "platform/ui/controls/static_ctrl.h"

namespace mfd::jobwatch {
namespace {

const ControlResource kRetrievalControls[] = {
    {.id = IDCANCEL, .class_name = "Button", .text = "Annulla", .x = 143, .y = 39, .cx = 50,
     .cy = 14, .style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON},
    {.id = kIdRetrievalText, .class_name = "Static", .text = "Richiamo configurazione stampante",
     .x = 41, .y = 21, .cx = 146, .cy = 8, .style = WS_CHILD | WS_VISIBLE | SS_LEFT},
    {.id = kIdRetrievalIcon, .class_name = "Static", .x = 14, .y = 16, .cx = 21, .cy = 20,
     .style = WS_CHILD | WS_VISIBLE | SS_ICON},
};

const DialogResource kDialogs[] = {{
    .id = kRetrievalDialog,
    .cx = 200,
    .cy = 60,
    .style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT,
    .font_name = "MS Sans Serif",
    .font_size = 8,
    .controls = kRetrievalControls,
    .control_count = std::size(kRetrievalControls),
}};

const StringResource kStrings[] = {
    {kIdsRetrievalText, "Richiamo configurazione stampante"},
    {kIdsCancel, "Annulla"},
    {kIdsCaption, "Corvantis KM-6130/4120"},
};

// Icon 8001, 32 x 32: a printer's outline on `ground` (white for the
// bitmap, as the framework's icon pictures mark transparent pixels; the
// transparent pixel for the icon).
constexpr int kIconSize = 32;
// The top byte is set, which none of the drawn colours has, so a transparent pixel cannot be
// mistaken for the black 0x000000 of the edges.
constexpr std::uint32_t kTransparent = 0xFF000000u;
using IconPixels = std::array<std::uint32_t, kIconSize * kIconSize>;
// The body fills rows 12 to 23 and columns 3 to 28, the paper rows 4 to 11 and columns 9 to 22.
// The paper has no lower edge of its own: the body's top row closes it. Pixel x 3, y 12 is black,
// x 4, y 13 grey, and x 10, y 5 inside the paper shows the ground.
constexpr IconPixels PrinterPicture(std::uint32_t ground) {
  IconPixels pixels{};
  for (int y = 0; y < kIconSize; ++y) {
    for (int x = 0; x < kIconSize; ++x) {
      const bool body = y >= 12 && y < 24 && x >= 3 && x < 29;
      const bool paper = y >= 4 && y < 12 && x >= 9 && x < 23;
      const bool edge = (body && (y == 12 || y == 23 || x == 3 || x == 28)) ||
                        (paper && (y == 4 || x == 9 || x == 22));
      pixels[y * kIconSize + x] = edge ? 0x000000u : body ? 0xC0C0C0u : ground;
    }
  }
  return pixels;
}
constexpr IconPixels kIconPixels = PrinterPicture(0xFFFFFFu);
constexpr IconPixels kIconPicture = PrinterPicture(kTransparent);

const BitmapResource kBitmaps[] = {
    {.id = kRetrievalIcon, .width = kIconSize, .height = kIconSize, .pixels = kIconPixels.data()},
};

const IconResource kIcons[] = {
    {.id = kRetrievalIcon, .width = kIconSize, .height = kIconSize, .pixels = kIconPicture.data()},
};

}  // namespace

std::span<const DialogResource> DialogTable() { return kDialogs; }
std::span<const StringResource> StringTable() { return kStrings; }
std::span<const BitmapResource> BitmapTable() { return kBitmaps; }
std::span<const IconResource> IconTable() { return kIcons; }

// Relies on the retrieval dialog being the first entry of kDialogs.
const DialogResource* RetrievalTemplate() { return &kDialogs[0]; }

const char* LoadText(UINT id) {
  for (const StringResource& entry : kStrings) {
    if (entry.id == id) return entry.text;
  }
  return "";
}

}  // namespace mfd::jobwatch
