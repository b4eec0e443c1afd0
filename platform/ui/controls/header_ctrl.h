// The header of a list view, in place of "SysHeader32" and the framework's
// CHeaderCtrl. A list view makes its header, a child window of id 0, the
// first time it is asked for (CListCtrl::GetHeaderCtrl, LVM_GETHEADER, a
// user's click on a column); its items are the list's columns, so a column
// inserted into the list is an item of the header and a header item's text
// is the column's heading.
//
// An item has a text, a width, a format (HDF_LEFT/RIGHT/CENTER, HDF_STRING,
// HDF_IMAGE with an image of the header's image list, HDF_BITMAP_ON_RIGHT)
// and item data, read and written with HDM_GETITEM/HDM_SETITEM or the
// methods below. A user's click on an item (automation::ClickColumn) sends
// HDN_ITEMCLICK to the list view's parent, as the list view passes its
// header's notifications on, and then the list view's LVN_COLUMNCLICK; a
// list view with LVS_NOSORTHEADER takes no clicks on its header. Only one
// header control kind exists: a header on its own (not under a list view)
// has no items.
#pragma once

#include <memory>

#include "platform/ui/wnd.h"

class CImageList;
namespace mfd::ui::internal {
class ControlState;
}

inline constexpr UINT HDI_WIDTH = 0x0001;
inline constexpr UINT HDI_TEXT = 0x0002;
inline constexpr UINT HDI_FORMAT = 0x0004;
inline constexpr UINT HDI_LPARAM = 0x0008;
inline constexpr UINT HDI_IMAGE = 0x0020;

inline constexpr int HDF_LEFT = 0x0000;
inline constexpr int HDF_RIGHT = 0x0001;
inline constexpr int HDF_CENTER = 0x0002;
inline constexpr int HDF_JUSTIFYMASK = 0x0003;
inline constexpr int HDF_SORTDOWN = 0x0200;
inline constexpr int HDF_SORTUP = 0x0400;
inline constexpr int HDF_IMAGE = 0x0800;
inline constexpr int HDF_BITMAP_ON_RIGHT = 0x1000;
inline constexpr int HDF_BITMAP = 0x2000;
inline constexpr int HDF_STRING = 0x4000;

inline constexpr UINT HDM_FIRST = 0x1200;
inline constexpr UINT HDM_GETITEMCOUNT = HDM_FIRST + 0;
inline constexpr UINT HDM_GETITEMA = HDM_FIRST + 3;
inline constexpr UINT HDM_SETITEMA = HDM_FIRST + 4;
inline constexpr UINT HDM_GETITEM = HDM_GETITEMA;
inline constexpr UINT HDM_SETITEM = HDM_SETITEMA;
inline constexpr UINT HDM_SETIMAGELIST = HDM_FIRST + 8;
inline constexpr UINT HDM_GETIMAGELIST = HDM_FIRST + 9;

inline constexpr UINT HDN_FIRST = 0u - 300u;
inline constexpr UINT HDN_ITEMCLICKA = HDN_FIRST - 2;
inline constexpr UINT HDN_ITEMCLICKW = HDN_FIRST - 22;

struct HDITEM {
  UINT mask = 0;
  int cxy = 0;
  char* pszText = nullptr;
  HBITMAP hbm = nullptr;
  int cchTextMax = 0;
  int fmt = 0;
  LPARAM lParam = 0;
  int iImage = 0;
  int iOrder = 0;
};

struct NMHEADER {
  NMHDR hdr;
  int iItem = 0;
  int iButton = 0;  // 0: the left button
  HDITEM* pitem = nullptr;
};

class CHeaderCtrl : public CWnd {
 public:
  int GetItemCount() const;
  // Fills the fields `item->mask` asks for; the text is cut to
  // cchTextMax - 1 bytes and terminated. FALSE (item untouched) for an
  // index out of range.
  BOOL GetItem(int index, HDITEM* item) const;
  // Sets the fields `item->mask` names. FALSE for an index out of range.
  BOOL SetItem(int index, const HDITEM* item);
  // Answers the previous list; not owned.
  CImageList* SetImageList(CImageList* list);
  CImageList* GetImageList() const;
  // A user's click on item `index` (the left button); FALSE when there is
  // no such item or the header takes no clicks.
  BOOL UserClick(int index);

  static std::unique_ptr<mfd::ui::internal::ControlState> NewState(DWORD style);
};
