// List views, in place of the "SysListView32" window class and the
// framework's CListCtrl: icon, small icon, list and report views, columns,
// item texts (or LPSTR_TEXTCALLBACK, asked with LVN_GETDISPINFO), images,
// item data, check boxes (LVS_EX_CHECKBOXES), full-row select, sorting
// (LVS_SORTASCENDING/DESCENDING on insert, or SortItems with a compare
// function), single and multiple selection.
//
// Notifications go to the parent as WM_NOTIFY: LVN_INSERTITEM, LVN_DELETEITEM,
// LVN_DELETEALLITEMS, and LVN_ITEMCHANGED (NMLISTVIEW with old and new state)
// for every state change, programmatic or by the user, as on Windows. A user
// click (automation) also sends NM_CLICK, NM_DBLCLK or NM_RCLICK
// (NMITEMACTIVATE). Indexes out of range answer -1 or FALSE.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/ui/wnd.h"

class CImageList;
namespace mfd::ui::internal {
class ControlState;
}

inline constexpr DWORD LVS_ICON = 0x0000;
inline constexpr DWORD LVS_REPORT = 0x0001;
inline constexpr DWORD LVS_SMALLICON = 0x0002;
inline constexpr DWORD LVS_LIST = 0x0003;
inline constexpr DWORD LVS_TYPEMASK = 0x0003;
inline constexpr DWORD LVS_SINGLESEL = 0x0004;
inline constexpr DWORD LVS_SHOWSELALWAYS = 0x0008;
inline constexpr DWORD LVS_SORTASCENDING = 0x0010;
inline constexpr DWORD LVS_SORTDESCENDING = 0x0020;
inline constexpr DWORD LVS_EDITLABELS = 0x0200;
inline constexpr DWORD LVS_NOSCROLL = 0x2000;
inline constexpr DWORD LVS_NOCOLUMNHEADER = 0x4000;
inline constexpr DWORD LVS_NOSORTHEADER = 0x8000;
inline constexpr DWORD LVS_EX_GRIDLINES = 0x0001;
inline constexpr DWORD LVS_EX_CHECKBOXES = 0x0004;
inline constexpr DWORD LVS_EX_FULLROWSELECT = 0x0020;

inline constexpr UINT LVIF_TEXT = 0x0001;
inline constexpr UINT LVIF_IMAGE = 0x0002;
inline constexpr UINT LVIF_PARAM = 0x0004;
inline constexpr UINT LVIF_STATE = 0x0008;
inline constexpr UINT LVIS_FOCUSED = 0x0001;
inline constexpr UINT LVIS_SELECTED = 0x0002;
inline constexpr UINT LVIS_STATEIMAGEMASK = 0xF000;
constexpr UINT INDEXTOSTATEIMAGEMASK(UINT i) { return i << 12; }
inline constexpr UINT LVNI_ALL = 0x0000;
inline constexpr UINT LVNI_FOCUSED = 0x0001;
inline constexpr UINT LVNI_SELECTED = 0x0002;
inline constexpr int LVSIL_NORMAL = 0;
inline constexpr int LVSIL_SMALL = 1;
inline constexpr int LVSIL_STATE = 2;
inline constexpr int LVCFMT_LEFT = 0;
inline constexpr int LVCFMT_RIGHT = 1;
inline constexpr int LVCFMT_CENTER = 2;
inline char* const LPSTR_TEXTCALLBACK = reinterpret_cast<char*>(-1);  // NOLINT

inline constexpr UINT LVN_FIRST = 0u - 100u;
inline constexpr UINT LVN_ITEMCHANGING = LVN_FIRST - 0;
inline constexpr UINT LVN_ITEMCHANGED = LVN_FIRST - 1;
inline constexpr UINT LVN_INSERTITEM = LVN_FIRST - 2;
inline constexpr UINT LVN_DELETEITEM = LVN_FIRST - 3;
inline constexpr UINT LVN_DELETEALLITEMS = LVN_FIRST - 4;
inline constexpr UINT LVN_COLUMNCLICK = LVN_FIRST - 8;
inline constexpr UINT LVN_BEGINDRAG = LVN_FIRST - 9;
inline constexpr UINT LVN_GETDISPINFO = LVN_FIRST - 50;

struct LVITEM {
  UINT mask = 0;
  int iItem = 0;
  int iSubItem = 0;
  UINT state = 0;
  UINT stateMask = 0;
  char* pszText = nullptr;
  int cchTextMax = 0;
  int iImage = 0;
  LPARAM lParam = 0;
};

struct NMLISTVIEW {
  NMHDR hdr;
  int iItem = -1;
  int iSubItem = 0;
  UINT uNewState = 0;
  UINT uOldState = 0;
  UINT uChanged = 0;
  POINT ptAction;
  LPARAM lParam = 0;
};

struct NMLVDISPINFO {
  NMHDR hdr;
  LVITEM item;
};

using POSITION = void*;
using PFNLVCOMPARE = int (*)(LPARAM item1, LPARAM item2, LPARAM sort_data);

class CListCtrl : public CWnd {
 public:
  // Columns.
  int InsertColumn(int column, std::string_view heading, int format = LVCFMT_LEFT,
                   int width = -1, int sub_item = -1);
  BOOL DeleteColumn(int column);
  int GetColumnCount() const;
  std::string GetColumnText(int column) const;
  BOOL SetColumnWidth(int column, int width);
  int GetColumnWidth(int column) const;

  // Items. Text LPSTR_TEXTCALLBACK asks the parent with LVN_GETDISPINFO.
  int InsertItem(int index, std::string_view text, int image = 0);
  int InsertItem(const LVITEM* item);
  int InsertCallbackItem(int index, LPARAM data, int image = 0);
  BOOL SetItemText(int index, int sub_item, std::string_view text);
  std::string GetItemText(int index, int sub_item) const;
  BOOL SetItem(const LVITEM* item);
  BOOL GetItem(LVITEM* item) const;
  BOOL DeleteItem(int index);
  BOOL DeleteAllItems();
  int GetItemCount() const;
  BOOL SetItemData(int index, DWORD_PTR data);
  DWORD_PTR GetItemData(int index) const;
  BOOL SetItemState(int index, UINT state, UINT mask);
  UINT GetItemState(int index, UINT mask) const;
  int GetNextItem(int start, UINT flags) const;
  UINT GetSelectedCount() const;
  POSITION GetFirstSelectedItemPosition() const;
  int GetNextSelectedItem(POSITION& position) const;
  BOOL SetCheck(int index, BOOL check = TRUE);
  BOOL GetCheck(int index) const;
  BOOL EnsureVisible(int index, BOOL partial_ok);
  int GetTopIndex() const { return 0; }
  int GetCountPerPage() const;
  BOOL RedrawItems(int, int) { Invalidate(); return TRUE; }
  BOOL Update(int) { Invalidate(); return TRUE; }
  BOOL Arrange(UINT) { return TRUE; }
  // Finds an item whose column-0 text equals `text` after `start`; -1 none.
  int FindItemText(std::string_view text, int start = -1) const;

  // Sorts by `compare` over the items' data (LPARAM), stably.
  BOOL SortItems(PFNLVCOMPARE compare, DWORD_PTR sort_data);

  CImageList* SetImageList(CImageList* list, int kind);
  CImageList* GetImageList(int kind) const;
  DWORD SetExtendedStyle(DWORD style);
  DWORD GetExtendedStyle() const;
  BOOL SetBkColor(COLORREF) { return TRUE; }
  BOOL SetTextColor(COLORREF) { return TRUE; }
  BOOL SetTextBkColor(COLORREF) { return TRUE; }

  static std::unique_ptr<mfd::ui::internal::ControlState> NewState(DWORD style);
};
