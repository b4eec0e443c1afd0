// Parts of a window a toolkit shows beyond ShownState (shown_state.h): the
// columns of a list view, the images of list rows and tree nodes with their
// image list, the tool tips of a dialog's controls, the pixels a window
// shows and the font of its text. Read on the window's
// thread with its state, compared by value on the GUI thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/ui/ui_types.h"

class CMenu;
class CWnd;

namespace mfd::ui::wx {

// One image's pixels (0x00RRGGBB, rows from the top), unchanged once read:
// the updates handed to the GUI thread, the mirrors' states and the next
// reading of an image that did not change share them rather than copy a
// strip of thumbnails at every change. Equal when the pixels are.
class ImagePixels {
 public:
  ImagePixels() = default;
  explicit ImagePixels(std::vector<std::uint32_t> pixels)
      : pixels_(std::make_shared<const std::vector<std::uint32_t>>(std::move(pixels))) {}

  const std::vector<std::uint32_t>& operator*() const { return pixels_ != nullptr ? *pixels_ : Empty(); }
  bool SameAs(const std::vector<std::uint32_t>& pixels) const { return **this == pixels; }
  bool operator==(const ImagePixels& other) const { return pixels_ == other.pixels_ || **this == *other; }

 private:
  static const std::vector<std::uint32_t>& Empty() {
    static const std::vector<std::uint32_t> none;
    return none;
  }
  std::shared_ptr<const std::vector<std::uint32_t>> pixels_;
};

struct ImageStrip {
  int width = 0;
  int height = 0;
  COLORREF mask = 0xFFFFFFFF;  // CLR_NONE: no transparent colour
  std::vector<ImagePixels> images;

  bool operator==(const ImageStrip&) const = default;
};

struct ColumnDetail {
  std::string text;
  int width = 0;
  int format = 0;  // HDF_* flags of the header item
  int image = -1;  // of the header's images, shown with HDF_IMAGE; else -1

  bool operator==(const ColumnDetail&) const = default;
};

// One item of a menu, depth first (0: the items of the bar or of the
// context menu itself).
struct MenuEntry {
  int depth = 0;
  UINT id = 0;
  std::string text;
  UINT flags = 0;  // MF_POPUP, MF_SEPARATOR, MF_GRAYED, MF_DISABLED, MF_CHECKED

  bool operator==(const MenuEntry&) const = default;
};

// A control a file dialog's child template added, as a toolkit chooser may
// hold it (kOther: it cannot).
struct AddedControl {
  enum class Kind { kLabel, kCheckBox, kRadioButton, kButton, kChoice, kText, kOther };
  Kind kind = Kind::kOther;
  int id = 0;
  std::string text;                // a label's, a button's or an edit box's
  std::vector<std::string> items;  // a choice's rows
  int value = 0;                   // the check state, or the chosen row (-1: none)
  bool enabled = true;
  bool shown = true;

  bool operator==(const AddedControl&) const = default;
};

// The font a window's text is drawn in, as the model measures it.
struct FontDetail {
  std::string family;    // the face the model found ("DejaVu Sans")
  int em_pixels = 0;     // 0: no font could be measured
  int weight = 400;
  bool italic = false;
  bool underline = false;
  int sample_width = 0;  // the model's width of "A".."Z", "a".."z" (kFontSample)

  bool operator==(const FontDetail&) const = default;
};

inline constexpr char kFontSample[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

struct WindowDetails {
  std::vector<ColumnDetail> columns;  // list views
  DWORD ex_style = 0;                 // list views: LVS_EX_*
  int focused_row = -1;               // list views: the row with the focus (-1: none)
  std::vector<int> images;            // list rows, tree nodes in walk order, tool buttons
  std::vector<int> selected_images;   // tree nodes in walk order
  ImageStrip image_list;              // list views: small images; trees: normal; tool bars;
                                      // animation controls: the clip's frames
  ImageStrip header_images;           // list views: the header's image list
  std::string background;             // list views: the picture file tiled behind the rows
  int frame_ms = 0;                   // animation controls: time between frames
  std::vector<ImageStrip> pane_bitmaps;  // status bars: each pane's bitmap (empty: none)
  std::vector<std::pair<int, std::string>> button_tips;  // tool bars: the tips asked so far, by command
  bool added_controls = false;        // file dialogs: a child template's controls joined
  std::vector<AddedControl> added;    // file dialogs: those controls, in the template's order
  bool file_open = false;             // file dialogs: an Open dialog, not a Save As one
  // File dialogs: the types (name, pattern) and the one chosen (0-based).
  std::vector<std::pair<std::string, std::string>> file_types;
  int file_type = 0;
  // File dialogs: the name in the model's name edit and the folder a
  // relative name lies in (empty: the current folder).
  std::string file_name;
  std::string file_folder;
  // Top-level windows: the tool tip of each control that has one, and the
  // menu bar.
  std::vector<std::pair<HWND, std::string>> tool_tips;
  std::vector<MenuEntry> menu;
  // Top-level windows with a sizing border: the least size a person may
  // drag them to, as they answer WM_GETMINMAXINFO (0: none).
  int least_width = 0;
  int least_height = 0;
  int raises = 0;  // top-level windows: SetForegroundWindow calls on it so far
  HWND focus = nullptr;  // the model's focused window inside it, if any
  std::uint64_t focus_moves_taken = 0;  // FocusMovesTaken() when `focus` was read
  // What the window shows as an image (one at most): a self-drawn window's
  // surface, a static's bitmap or icon, a button's bitmap.
  ImageStrip pixels;
  FontDetail font;  // the window's font (its dialog's unless set for it)
  int closed_height = 0;  // combo boxes: the closed box's height in pixels
  int horizontal_extent = 0;  // list boxes: how wide their items scroll (0: as the box)
  // The caret the window shows (left, top, right, bottom in its client
  // area; empty when it shows none) and whether it holds the mouse capture.
  std::vector<int> caret;
  bool captured = false;

  bool operator==(const WindowDetails&) const = default;
};

// On the window's thread. `earlier`: the images read from the window last
// time (its image list), whose unchanged images the new reading shares.
WindowDetails ReadDetails(CWnd& window, const ImageStrip* earlier = nullptr);
std::vector<MenuEntry> ReadMenu(const CMenu& menu);

}  // namespace mfd::ui::wx
