// Tree views, in place of the "SysTreeView32" window class and the
// framework's CTreeCtrl: items with text, images, item data, children,
// expand and collapse, one selected item, image lists, check boxes.
//
// Selecting (SelectItem, or a user's click) sends TVN_SELCHANGING (a non-zero
// answer keeps the old selection) and TVN_SELCHANGED (NMTREEVIEW, action
// TVC_UNKNOWN or TVC_BYMOUSE). Expand by program sends nothing, as on
// Windows; a user's expand (automation) sends TVN_ITEMEXPANDING (non-zero
// cancels) and TVN_ITEMEXPANDED. Deleting an item sends TVN_DELETEITEM for it
// and each descendant. Handles stay valid until their item is deleted.
// Gaining and losing the focus sends NM_SETFOCUS and NM_KILLFOCUS.
//
// Item states are reported whole (GetItemState and the notifications'
// TVITEM.state), whatever mask is asked for; an item expanded once keeps
// TVIS_EXPANDEDONCE after it collapses. An item shows an expand button for
// its real children unless a child count was announced (TVIF_CHILDREN):
// then the announced count decides, so an item can offer its button before
// its children exist and lose it when it turns out to have none.
//
// Geometry of the model (GetItemRect, HitTest): the shown items (those
// whose parents are all expanded) lie top to bottom in walk order, 16 pixels
// each, from the top of the client area; nothing scrolls. An item at depth d
// (0 for the top level; one more with TVS_LINESATROOT) is indented by 19 * d
// pixels; with an image list its next 16 pixels are the icon, and its label
// runs from there to the right edge.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/ui/wnd.h"

class CImageList;
namespace mfd::ui::internal {
class ControlState;
}

struct TREEITEM__;
using HTREEITEM = TREEITEM__*;
inline HTREEITEM const TVI_ROOT = reinterpret_cast<HTREEITEM>(-0x10000);
inline HTREEITEM const TVI_FIRST = reinterpret_cast<HTREEITEM>(-0x0FFFF);
inline HTREEITEM const TVI_LAST = reinterpret_cast<HTREEITEM>(-0x0FFFE);
inline HTREEITEM const TVI_SORT = reinterpret_cast<HTREEITEM>(-0x0FFFD);

inline constexpr DWORD TVS_HASBUTTONS = 0x0001;
inline constexpr DWORD TVS_HASLINES = 0x0002;
inline constexpr DWORD TVS_LINESATROOT = 0x0004;
inline constexpr DWORD TVS_EDITLABELS = 0x0008;
inline constexpr DWORD TVS_DISABLEDRAGDROP = 0x0010;
inline constexpr DWORD TVS_SHOWSELALWAYS = 0x0020;
inline constexpr DWORD TVS_CHECKBOXES = 0x0100;
inline constexpr DWORD TVS_INFOTIP = 0x0800;
inline constexpr DWORD TVS_FULLROWSELECT = 0x1000;

inline constexpr UINT TVE_COLLAPSE = 0x0001;
inline constexpr UINT TVE_EXPAND = 0x0002;
inline constexpr UINT TVE_TOGGLE = 0x0003;
inline constexpr UINT TVIS_SELECTED = 0x0002;
inline constexpr UINT TVIS_DROPHILITED = 0x0008;
inline constexpr UINT TVIS_BOLD = 0x0010;
inline constexpr UINT TVIS_EXPANDED = 0x0020;
inline constexpr UINT TVIS_EXPANDEDONCE = 0x0040;
inline constexpr UINT TVGN_ROOT = 0x0000;
inline constexpr UINT TVGN_NEXT = 0x0001;
inline constexpr UINT TVGN_PREVIOUS = 0x0002;
inline constexpr UINT TVGN_PARENT = 0x0003;
inline constexpr UINT TVGN_CHILD = 0x0004;
inline constexpr UINT TVGN_DROPHILITE = 0x0008;
inline constexpr UINT TVGN_CARET = 0x0009;
inline constexpr int TVSIL_NORMAL = 0;
inline constexpr int TVSIL_STATE = 2;
inline constexpr UINT TVC_UNKNOWN = 0;
inline constexpr UINT TVC_BYMOUSE = 1;
inline constexpr UINT TVC_BYKEYBOARD = 2;
inline constexpr UINT TVIF_TEXT = 0x0001;
inline constexpr UINT TVIF_IMAGE = 0x0002;
inline constexpr UINT TVIF_PARAM = 0x0004;
inline constexpr UINT TVIF_STATE = 0x0008;
inline constexpr UINT TVIF_HANDLE = 0x0010;
inline constexpr UINT TVIF_SELECTEDIMAGE = 0x0020;
inline constexpr UINT TVIF_CHILDREN = 0x0040;

inline constexpr UINT TVHT_NOWHERE = 0x0001;
inline constexpr UINT TVHT_ONITEMICON = 0x0002;
inline constexpr UINT TVHT_ONITEMLABEL = 0x0004;
inline constexpr UINT TVHT_ONITEMINDENT = 0x0008;
inline constexpr UINT TVHT_ONITEMBUTTON = 0x0010;
inline constexpr UINT TVHT_ONITEMRIGHT = 0x0020;
inline constexpr UINT TVHT_ONITEMSTATEICON = 0x0040;
inline constexpr UINT TVHT_ONITEM = TVHT_ONITEMICON | TVHT_ONITEMLABEL | TVHT_ONITEMSTATEICON;
inline constexpr UINT TVHT_ABOVE = 0x0100;
inline constexpr UINT TVHT_BELOW = 0x0200;
inline constexpr UINT TVHT_TORIGHT = 0x0400;
inline constexpr UINT TVHT_TOLEFT = 0x0800;

inline constexpr UINT TVN_FIRST = 0u - 400u;
inline constexpr UINT TVN_SELCHANGING = TVN_FIRST - 1;
inline constexpr UINT TVN_SELCHANGED = TVN_FIRST - 2;
inline constexpr UINT TVN_ITEMEXPANDING = TVN_FIRST - 5;
inline constexpr UINT TVN_ITEMEXPANDED = TVN_FIRST - 6;
inline constexpr UINT TVN_BEGINDRAG = TVN_FIRST - 7;
inline constexpr UINT TVN_DELETEITEM = TVN_FIRST - 9;

struct TVITEM {
  UINT mask = 0;
  HTREEITEM hItem = nullptr;
  UINT state = 0;
  UINT stateMask = 0;
  char* pszText = nullptr;
  int cchTextMax = 0;
  int iImage = 0;
  int iSelectedImage = 0;
  int cChildren = 0;
  LPARAM lParam = 0;
};

struct TVHITTESTINFO {
  POINT pt;  // client coordinates
  UINT flags = 0;
  HTREEITEM hItem = nullptr;
};

struct NMTREEVIEW {
  NMHDR hdr;
  UINT action = 0;
  TVITEM itemOld;
  TVITEM itemNew;
  POINT ptDrag;
};

class CTreeCtrl : public CWnd {
 public:
  HTREEITEM InsertItem(std::string_view text, int image, int selected_image,
                       HTREEITEM parent = TVI_ROOT, HTREEITEM after = TVI_LAST);
  HTREEITEM InsertItem(std::string_view text, HTREEITEM parent = TVI_ROOT,
                       HTREEITEM after = TVI_LAST);
  BOOL DeleteItem(HTREEITEM item);
  BOOL DeleteAllItems();
  UINT GetCount() const;

  HTREEITEM GetRootItem() const;
  HTREEITEM GetChildItem(HTREEITEM item) const;
  HTREEITEM GetNextSiblingItem(HTREEITEM item) const;
  HTREEITEM GetPrevSiblingItem(HTREEITEM item) const;
  HTREEITEM GetParentItem(HTREEITEM item) const;
  HTREEITEM GetNextItem(HTREEITEM item, UINT code) const;
  HTREEITEM GetSelectedItem() const;
  BOOL ItemHasChildren(HTREEITEM item) const;

  // Null selects nothing. FALSE when the parent refused the change.
  BOOL SelectItem(HTREEITEM item);
  // Draws one item as the target of a drag (TVIS_DROPHILITED); null draws
  // none. Sends nothing.
  BOOL SelectDropTarget(HTREEITEM item);
  HTREEITEM GetDropHilightItem() const;
  BOOL Expand(HTREEITEM item, UINT code);
  BOOL EnsureVisible(HTREEITEM item) { return item != nullptr; }
  // The item whose row holds a client point, or null; *flags (when given)
  // gets the TVHT_* flags: TVHT_ONITEMINDENT, TVHT_ONITEMBUTTON (the indent
  // slot next to an item with children, with TVS_HASBUTTONS),
  // TVHT_ONITEMICON or TVHT_ONITEMLABEL on a row, TVHT_NOWHERE below the
  // rows, TVHT_ABOVE, TVHT_BELOW, TVHT_TOLEFT, TVHT_TORIGHT outside the
  // client area.
  HTREEITEM HitTest(POINT point, UINT* flags = nullptr) const;
  // The same with the point in info->pt; fills flags and hItem.
  HTREEITEM HitTest(TVHITTESTINFO* info) const;
  // A shown item's row (text_only FALSE) or label (TRUE) in client
  // coordinates. FALSE, with *rect untouched, for an item that is not shown.
  BOOL GetItemRect(HTREEITEM item, RECT* rect, BOOL text_only) const;

  // A new image list (the caller deletes it) holding one picture of a
  // shown item from its icon to the right edge, the icon on white; null
  // for an item that is not shown.
  CImageList* CreateDragImage(HTREEITEM item);

  std::string GetItemText(HTREEITEM item) const;
  BOOL SetItemText(HTREEITEM item, std::string_view text);
  DWORD_PTR GetItemData(HTREEITEM item) const;
  BOOL SetItemData(HTREEITEM item, DWORD_PTR data);
  BOOL GetItemImage(HTREEITEM item, int& image, int& selected_image) const;
  BOOL SetItemImage(HTREEITEM item, int image, int selected_image);
  // The item's full state: `mask` does not narrow it (as the control
  // reports it); callers test the bits they want.
  UINT GetItemState(HTREEITEM item, UINT mask) const;
  BOOL SetItemState(HTREEITEM item, UINT state, UINT mask);
  BOOL GetCheck(HTREEITEM item) const;
  BOOL SetCheck(HTREEITEM item, BOOL check = TRUE);
  BOOL SortChildren(HTREEITEM item);
  // Sets what item->mask names of item->hItem: TVIF_TEXT, TVIF_IMAGE,
  // TVIF_SELECTEDIMAGE, TVIF_PARAM, TVIF_STATE (by stateMask) and
  // TVIF_CHILDREN (the announced child count: 0 none, above 0 some).
  BOOL SetItem(TVITEM* item);

  CImageList* SetImageList(CImageList* list, int kind);
  CImageList* GetImageList(int kind) const;

  // A user's expand or collapse: notifications around Expand.
  BOOL UserExpand(HTREEITEM item, UINT code);

  static std::unique_ptr<mfd::ui::internal::ControlState> NewState(DWORD style);
};
