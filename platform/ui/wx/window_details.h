// Parts of a window a toolkit shows beyond ShownState (shown_state.h): the
// columns of a list view, the images of list rows and tree nodes with their
// image list, the tool tips of a dialog's controls. Read on the window's
// thread with its state, compared by value on the GUI thread.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/ui/ui_types.h"

class CMenu;
class CWnd;

namespace mfd::ui::wx {

struct ImageStrip {
  int width = 0;
  int height = 0;
  COLORREF mask = 0xFFFFFFFF;  // CLR_NONE: no transparent colour
  std::vector<std::vector<std::uint32_t>> images;  // 0x00RRGGBB, rows from the top

  bool operator==(const ImageStrip&) const = default;
};

struct ColumnDetail {
  std::string text;
  int width = 0;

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

struct WindowDetails {
  std::vector<ColumnDetail> columns;  // list views
  DWORD ex_style = 0;                 // list views: LVS_EX_*
  std::vector<int> images;            // list rows, tree nodes in walk order
  std::vector<int> selected_images;   // tree nodes in walk order
  ImageStrip image_list;              // list views: small images; trees: normal
  // Top-level windows: the tool tip of each control that has one, and the
  // menu bar.
  std::vector<std::pair<HWND, std::string>> tool_tips;
  std::vector<MenuEntry> menu;

  bool operator==(const WindowDetails&) const = default;
};

// On the window's thread.
WindowDetails ReadDetails(CWnd& window);
std::vector<MenuEntry> ReadMenu(const CMenu& menu);

}  // namespace mfd::ui::wx
