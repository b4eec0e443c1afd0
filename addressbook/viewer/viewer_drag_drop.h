// ViewerDragDrop: dragging rows of the list, or a group node of the tree,
// onto the tree. A drop copies through the window's internal clipboard
// (Copy, then Paste on the node under the pointer); nothing is ever moved.
// The window holds the mouse while a drag lasts.
#pragma once

#include <memory>

#include "platform/ui/controls/image_list.h"
#include "platform/ui/controls/list_ctrl.h"
#include "platform/ui/controls/tree_ctrl.h"

namespace mfd::bookview {

// What a drop runs on the window's clipboard.
class DropActions {
 public:
  // Copy: the list's selected rows, or the tree's selected group when the
  // tree has the focus.
  virtual void CopySelectionToClipboard() = 0;
  // Selects `node` and pastes the clipboard there.
  virtual void PasteClipboardInto(HTREEITEM node) = 0;

 protected:
  ~DropActions() = default;
};

class ViewerDragDrop {
 public:
  // `window` captures the mouse and owns the boxes; the drag starts in
  // `list` or `tree` and ends on `tree`.
  ViewerDragDrop(CWnd& window, CTreeCtrl& tree, CListCtrl& list, DropActions& actions);
  ViewerDragDrop(const ViewerDragDrop&) = delete;
  ViewerDragDrop& operator=(const ViewerDragDrop&) = delete;

  void OnListBeginDrag(NMHDR* header, LRESULT* result);
  void OnTreeBeginDrag(NMHDR* header, LRESULT* result);
  // The drag picture follows the pointer.
  void OnMouseMove();
  // The drag ends; over the tree it drops.
  void OnLButtonUp();

 private:
  HTREEITEM DropNodeAt(POINT screen) const;

  CWnd& window_;
  CTreeCtrl& tree_;
  CListCtrl& list_;
  DropActions& actions_;

  // Rows or a group node dragged, the rows being groups, the row the drag
  // started at, the drag picture.
  bool m_bListDrag = false;
  bool m_bTreeDrag = false;
  bool m_bDragGroups = false;
  int m_nDragItem = -1;
  std::unique_ptr<CImageList> m_pDragImages;
};

}  // namespace mfd::bookview
