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
// (NMITEMACTIVATE). Gaining and losing the focus sends NM_SETFOCUS and
// NM_KILLFOCUS. Indexes out of range answer -1 or FALSE.
//
// Each time the view paints (WM_PAINT, UpdateWindow) it runs the custom-draw
// cycle with its parent: NM_CUSTOMDRAW at CDDS_PREPAINT and, when the answer
// asks for CDRF_NOTIFYITEMDRAW, at CDDS_ITEMPREPAINT for every row to be
// drawn again, whose clrText (the view's text colour unless the parent
// changes it) the row is drawn in and keeps until it is drawn again
// (GetItemTextColor). As on Windows, only rows that changed are drawn and
// asked for again (their texts set, state changed, RedrawItems, Update, a
// row inserted): the backend's reading of what the view shows asks the parent
// for a callback row's texts only then; Invalidate of the whole view (also
// column changes, sorting, the text colour) draws and asks every row again.
// Changes of rows and columns make the view paint again. The header is
// header_ctrl.h's.
// Icon spacing, work areas and Arrange are kept for the rendering backend
// (the model places no icons).
//
// Geometry of the model (GetItemRect, HitTest, GetCountPerPage): every view
// lays its rows out top to bottom, 16 pixels each, from the top of the
// client area, or below a 16-pixel header in report view (none with
// LVS_NOCOLUMNHEADER); nothing scrolls. A row's label spans the client width,
// in report view only column 0's width, or every column's with
// LVS_EX_FULLROWSELECT, as a click beside column 0 hits no row on Windows;
// with a small image list its first 16 pixels are the icon.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/ui/wnd.h"

class CHeaderCtrl;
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
inline constexpr UINT LVHT_NOWHERE = 0x0001;
inline constexpr UINT LVHT_ONITEMICON = 0x0002;
inline constexpr UINT LVHT_ONITEMLABEL = 0x0004;
inline constexpr UINT LVHT_ONITEMSTATEICON = 0x0008;
inline constexpr UINT LVHT_ONITEM = LVHT_ONITEMICON | LVHT_ONITEMLABEL | LVHT_ONITEMSTATEICON;
inline constexpr UINT LVHT_ABOVE = 0x0008;
inline constexpr UINT LVHT_BELOW = 0x0010;
inline constexpr UINT LVHT_TORIGHT = 0x0020;
inline constexpr UINT LVHT_TOLEFT = 0x0040;
inline constexpr UINT LVIR_BOUNDS = 0;
inline constexpr UINT LVIR_ICON = 1;
inline constexpr UINT LVIR_LABEL = 2;
inline constexpr UINT LVIR_SELECTBOUNDS = 3;
inline constexpr int LVSIL_NORMAL = 0;
inline constexpr int LVSIL_SMALL = 1;
inline constexpr int LVSIL_STATE = 2;
inline constexpr int LVCFMT_LEFT = 0;
inline constexpr int LVCFMT_RIGHT = 1;
inline constexpr int LVCFMT_CENTER = 2;
inline constexpr int LVCFMT_IMAGE = 0x0800;
inline constexpr int LVCFMT_BITMAP_ON_RIGHT = 0x1000;
inline constexpr UINT LVCF_FMT = 0x0001;
inline constexpr UINT LVCF_WIDTH = 0x0002;
inline constexpr UINT LVCF_TEXT = 0x0004;
inline constexpr UINT LVCF_IMAGE = 0x0010;
inline constexpr COLORREF CLR_DEFAULT = 0xFF000000;
inline char* const LPSTR_TEXTCALLBACK = reinterpret_cast<char*>(-1);  // NOLINT

// SetColumnWidth: the header's text width; for the last column, at least
// the rest of the client area (as Windows sizes it).
inline constexpr int LVSCW_AUTOSIZE_USEHEADER = -2;

inline constexpr UINT LVM_FIRST = 0x1000;
inline constexpr UINT LVM_ARRANGE = LVM_FIRST + 22;
inline constexpr UINT LVM_GETHEADER = LVM_FIRST + 31;
inline constexpr UINT LVM_SETICONSPACING = LVM_FIRST + 53;
inline constexpr UINT LVM_SETWORKAREAS = LVM_FIRST + 65;
inline constexpr UINT LVM_GETWORKAREAS = LVM_FIRST + 70;
inline constexpr UINT LVM_GETNUMBEROFWORKAREAS = LVM_FIRST + 73;
inline constexpr UINT LVA_DEFAULT = 0x0000;
inline constexpr UINT LVA_ALIGNLEFT = 0x0001;
inline constexpr UINT LVA_ALIGNTOP = 0x0002;
inline constexpr UINT LVA_SNAPTOGRID = 0x0005;
// At most this many work areas (LVM_SETWORKAREAS).
inline constexpr int LV_MAX_WORKAREAS = 16;

// Custom draw (NM_CUSTOMDRAW).
inline constexpr DWORD CDDS_PREPAINT = 0x00000001;
inline constexpr DWORD CDDS_POSTPAINT = 0x00000002;
inline constexpr DWORD CDDS_ITEM = 0x00010000;
inline constexpr DWORD CDDS_ITEMPREPAINT = CDDS_ITEM | CDDS_PREPAINT;
inline constexpr LRESULT CDRF_DODEFAULT = 0x00000000;
inline constexpr LRESULT CDRF_NEWFONT = 0x00000002;
inline constexpr LRESULT CDRF_SKIPDEFAULT = 0x00000004;
inline constexpr LRESULT CDRF_NOTIFYPOSTPAINT = 0x00000010;
inline constexpr LRESULT CDRF_NOTIFYITEMDRAW = 0x00000020;
inline constexpr UINT CDIS_SELECTED = 0x0001;
inline constexpr UINT CDIS_FOCUS = 0x0010;

struct NMCUSTOMDRAW {
  NMHDR hdr;
  DWORD dwDrawStage = 0;
  void* hdc = nullptr;
  RECT rc;
  DWORD_PTR dwItemSpec = 0;
  UINT uItemState = 0;
  LPARAM lItemlParam = 0;
};

struct NMLVCUSTOMDRAW {
  NMCUSTOMDRAW nmcd;
  COLORREF clrText = CLR_DEFAULT;
  COLORREF clrTextBk = CLR_DEFAULT;
  int iSubItem = 0;
};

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

struct LVCOLUMN {
  UINT mask = 0;
  int fmt = 0;
  int cx = 0;
  char* pszText = nullptr;
  int cchTextMax = 0;
  int iSubItem = 0;
  int iImage = 0;
  int iOrder = 0;
};

struct LVHITTESTINFO {
  POINT pt;  // client coordinates
  UINT flags = 0;
  int iItem = -1;
  int iSubItem = 0;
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
  // The fields `column->mask` names (LVCF_FMT, LVCF_WIDTH, LVCF_TEXT,
  // LVCF_IMAGE); FALSE for a column out of range.
  BOOL SetColumn(int column, const LVCOLUMN* in);
  BOOL GetColumn(int column, LVCOLUMN* out) const;
  // The header (made at the first call); null when the view has no window.
  CHeaderCtrl* GetHeaderCtrl() const;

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
  // Rows that fit in the client area below the header (at least 1).
  int GetCountPerPage() const;
  // The row under a client point, or -1; *flags (when given) gets the
  // LVHT_* flags: LVHT_ONITEMICON or LVHT_ONITEMLABEL on a row, LVHT_NOWHERE
  // in the client area beside or below the rows (and on the header),
  // LVHT_ABOVE, LVHT_BELOW, LVHT_TOLEFT, LVHT_TORIGHT outside it.
  int HitTest(POINT point, UINT* flags = nullptr) const;
  // The same with the point in info->pt; fills flags and iItem.
  int HitTest(LVHITTESTINFO* info) const;
  // A row's rectangle (client coordinates): LVIR_BOUNDS and
  // LVIR_SELECTBOUNDS the whole row, LVIR_ICON its icon, LVIR_LABEL its
  // label. FALSE, with *rect untouched, for a row out of range.
  BOOL GetItemRect(int index, RECT* rect, UINT code) const;
  // A new image list (the caller deletes it) holding one picture of row
  // `index` as wide and high as the row (LVIR_BOUNDS): its small icon at the
  // left on white (the label's text is the backend's to draw); *up_left
  // (when given) gets the row's top-left client point. Null for a row out
  // of range.
  CImageList* CreateDragImage(int index, POINT* up_left);
  // The rows' texts may have changed (rows whose texts the parent gives,
  // LPSTR_TEXTCALLBACK): the backend is told and the view paints again.
  BOOL RedrawItems(int first, int last);
  BOOL Update(int index) { return RedrawItems(index, index); }
  // Arranges the icons (LVM_ARRANGE); counted, the rendering backend
  // places them.
  BOOL Arrange(UINT code);
  int arrange_count() const;
  // LVM_SETICONSPACING: -1 for either resets it to the default (answered as
  // 0). Answers the previous spacing, MAKELONG(cx, cy).
  DWORD SetIconSpacing(int cx, int cy);
  SIZE GetIconSpacing() const;
  // LVM_SETWORKAREAS: at most LV_MAX_WORKAREAS rectangles; 0 (or a null
  // array) removes them. FALSE for a negative count or more than the limit.
  BOOL SetWorkAreas(int count, const RECT* areas);
  int GetNumberOfWorkAreas() const;
  void GetWorkAreas(int count, RECT* areas) const;
  // Finds an item whose column-0 text equals `text` after `start`; -1 none.
  int FindItemText(std::string_view text, int start = -1) const;

  // Sorts by `compare` over the items' data (LPARAM), stably.
  BOOL SortItems(PFNLVCOMPARE compare, DWORD_PTR sort_data);

  CImageList* SetImageList(CImageList* list, int kind);
  CImageList* GetImageList(int kind) const;
  DWORD SetExtendedStyle(DWORD style);
  DWORD GetExtendedStyle() const;
  BOOL SetBkColor(COLORREF) { return TRUE; }
  // The colour rows are drawn in unless custom draw changes it (black at
  // first); the view paints again.
  BOOL SetTextColor(COLORREF color);
  COLORREF GetTextColor() const;
  BOOL SetTextBkColor(COLORREF) { return TRUE; }
  // A picture file (a BMP) tiled behind the rows (LVM_SETBKIMAGE with
  // LVBKIF_SOURCE_URL and LVBKIF_STYLE_TILE); an empty path removes it.
  // The file is read by the rendering backend when it draws; one that
  // cannot be read leaves the plain background.
  BOOL SetBkImage(std::string_view path);
  std::string GetBkImage() const;
  // The colour row `index` was last drawn in; CLR_DEFAULT for an index out
  // of range.
  COLORREF GetItemTextColor(int index) const;

  static std::unique_ptr<mfd::ui::internal::ControlState> NewState(DWORD style);
};
