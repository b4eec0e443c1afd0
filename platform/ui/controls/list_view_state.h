// What a list view keeps (internal to platform/ui): shared by the list view
// and its header, whose items are the list's columns.
#pragma once

#include <string>
#include <vector>

#include "platform/ui/controls/header_ctrl.h"
#include "platform/ui/controls/list_ctrl.h"
#include "platform/ui/internal/item_press.h"
#include "platform/ui/internal/window_core.h"

class CImageList;

namespace mfd::ui::internal {

struct ListItem {
  std::vector<std::string> texts;  // per column
  bool callback = false;
  int image = 0;
  UINT state = 0;
  LPARAM data = 0;
  COLORREF text_color = CLR_DEFAULT;  // as the last custom draw left it
  // Drawn (custom draw) and read (a callback row's texts) again when due:
  // set by a change of the row or of the whole view.
  bool paint_due = true;
  bool read_due = true;
  std::vector<std::string> shown;  // a callback row's texts as last read
};

// A column is also the header's item: its format holds the HDF_* flags.
struct Column {
  std::string heading;
  int format = LVCFMT_LEFT;
  int width = 0;
  int image = 0;
  LPARAM data = 0;
};

class ListViewState final : public ControlState {
 public:
  std::vector<Column> columns;
  std::vector<ListItem> items;
  CImageList* images[3] = {nullptr, nullptr, nullptr};
  DWORD ex_style = 0;
  COLORREF text_color = RGB(0, 0, 0);
  HWND header = nullptr;  // made when first asked for
  CImageList* header_images = nullptr;
  SIZE icon_spacing{0, 0};  // 0: the default
  std::vector<RECT> work_areas;
  int arrangements = 0;  // LVM_ARRANGE calls
  std::string background;  // picture file behind the rows, tiled
  ItemPress press;         // of the left button, on row press_row
  int press_row = -1;
  // The view's invalidation count its rows' due marks account for: any
  // other invalidation of the view makes every row due.
  int invalidations_seen = 0;
  bool item_draw_asked = false;  // the parent's last answer at CDDS_PREPAINT

  bool DefaultProc(CWnd& self, UINT message, WPARAM wparam, LPARAM lparam, LRESULT* result) override;
};

// A person's left button over the view (WM_LBUTTONDOWN, WM_MOUSEMOVE,
// WM_LBUTTONUP at a client point, MK_* keys): list_pointer.cc.
void ListPointer(CListCtrl& view, UINT message, WPARAM keys, POINT at);

// A plain click's selection: row `index` alone, selected and focused.
void SelectOnlyRow(CListCtrl& view, int index);

// Tells the backend that the columns changed: the list's and its header's.
void ColumnsChanged(CWnd& list);

// Row `row` as the view shows it, its columns' texts joined by tabs: a
// callback row asks the parent (LVN_GETDISPINFO) only when it is due to be
// read again, else gives the texts last read.
std::string ShownRowLine(CListCtrl& view, int row);

}  // namespace mfd::ui::internal
