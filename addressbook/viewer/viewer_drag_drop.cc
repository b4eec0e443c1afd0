// The drags and their drop: a drop copies the contacts or the group into
// the private book.

#include "addressbook/viewer/viewer_drag_drop.h"

#include <algorithm>

#include "addressbook/viewer/viewer_ids.h"
#include "addressbook/viewer/viewer_language.h"
#include "addressbook/viewer/viewer_nodes.h"
#include "platform/ui/cursor.h"
#include "platform/ui/menu.h"
#include "platform/ui/mouse_capture.h"
#include "platform/ui/pointer_position.h"
#include "platform/ui/window_class.h"

namespace mfd::bookview {
namespace {

constexpr POINT kRowsHotSpot{-8, -8};
constexpr POINT kGroupHotSpot{10, 10};
constexpr std::uint32_t kWhite = 0x00FFFFFF;

POINT PointerOnScreen() {
  POINT at{};
  GetCursorPos(&at);
  return at;
}

// The tree control under a screen point, or null.
CTreeCtrl* TreeUnder(POINT screen) { return dynamic_cast<CTreeCtrl*>(CWnd::FromHandle(WindowFromPoint(screen))); }

// Picture 0 shows bitmap 3041 (white beyond it where the row is wider).
void ShowSeveralRows(CImageList& picture) {
  CBitmap rows;
  if (!rows.LoadBitmap(kSeveralRowsBitmap)) return;
  int cx = 0, cy = 0;
  picture.GetSize(&cx, &cy);
  const Bitmap& source = rows.bitmap();
  Bitmap padded{std::max(cx, source.width), std::max(cy, source.height), {}};
  padded.pixels.assign(static_cast<std::size_t>(padded.width) * static_cast<std::size_t>(padded.height), kWhite);
  for (int y = 0; y < source.height; ++y) {
    std::copy_n(source.pixels.begin() + static_cast<std::ptrdiff_t>(y) * source.width, source.width,
                padded.pixels.begin() + static_cast<std::ptrdiff_t>(y) * padded.width);
  }
  picture.Replace(0, padded);
}

// Where dragged entries may be pasted: groups on the private book and its
// groups folder; contacts there too, on its contacts folder and its groups.
bool AcceptsDrop(const ViewerNode& node, bool groups) {
  if (node.kind == kNodePrivateBook || node.kind == kNodePrivateGroups) return true;
  if (groups) return false;
  return node.kind == kNodePrivateContacts || (node.is_group() && node.groups_folder == kNodePrivateGroups);
}

// The node of the window's tree under a screen point; null for empty space
// and the root.
HTREEITEM NodeUnder(const CTreeCtrl& tree, POINT screen) {
  POINT at = screen;
  tree.ScreenToClient(&at);
  const HTREEITEM node = tree.HitTest(at);
  return node == tree.GetRootItem() ? nullptr : node;
}

}  // namespace

ViewerDragDrop::ViewerDragDrop(CWnd& window, CTreeCtrl& tree, CListCtrl& list, DropActions& actions)
    : window_(window), tree_(tree), list_(list), actions_(actions) {}

void ViewerDragDrop::OnListBeginDrag(NMHDR* header, LRESULT* result) {
  *result = 0;
  if (!LoadLanguage(&window_)) return;
  const auto* start = reinterpret_cast<const NMLISTVIEW*>(header);
  m_nDragItem = start->iItem;
  m_pDragImages.reset(list_.CreateDragImage(m_nDragItem, nullptr));
  if (!m_pDragImages) return;
  if (list_.GetSelectedCount() > 1) ShowSeveralRows(*m_pDragImages);
  m_pDragImages->BeginDrag(0, kRowsHotSpot);
  CImageList::DragEnter(nullptr, start->ptAction);  // over the whole screen
  m_bListDrag = true;
  m_bDragGroups = SelectedNode(tree_).is_groups_folder();
  ::SetCapture(window_.GetSafeHwnd());
}

void ViewerDragDrop::OnTreeBeginDrag(NMHDR* header, LRESULT* result) {
  *result = 0;
  if (!LoadLanguage(&window_)) return;
  const auto* start = reinterpret_cast<const NMTREEVIEW*>(header);
  const HTREEITEM node = start->itemNew.hItem;
  tree_.SelectItem(node);
  // Only a group node is dragged, and only when its selection held.
  if (tree_.GetSelectedItem() != node || !NodeOf(tree_, node).is_group()) return;
  m_pDragImages.reset(tree_.CreateDragImage(node));
  if (!m_pDragImages) return;
  m_pDragImages->BeginDrag(0, kGroupHotSpot);
  CImageList::DragEnter(nullptr, start->ptDrag);
  m_bTreeDrag = true;
  ::SetCapture(window_.GetSafeHwnd());
}

// The node the drag would drop into at a screen point, or null.
HTREEITEM ViewerDragDrop::DropNodeAt(POINT screen) const {
  if (TreeUnder(screen) != &tree_) return nullptr;
  const HTREEITEM node = NodeUnder(tree_, screen);
  return node != nullptr && AcceptsDrop(NodeOf(tree_, node), m_bTreeDrag || m_bDragGroups) ? node : nullptr;
}

void ViewerDragDrop::OnMouseMove() {
  if (m_bListDrag || m_bTreeDrag) {
    const POINT at = PointerOnScreen();
    CImageList::DragMove(at);
    CImageList::DragShowNolock(FALSE);
    ::SetCursor(LoadCursor(nullptr, TreeUnder(at) != nullptr ? IDC_ARROW : IDC_NO));
    tree_.SelectDropTarget(DropNodeAt(at));
    CImageList::DragShowNolock(TRUE);
  }
}

void ViewerDragDrop::OnLButtonUp() {
  const bool rows = m_bListDrag, group = m_bTreeDrag;
  const bool groups = m_bDragGroups;
  if (rows || group) {
    m_bListDrag = m_bTreeDrag = m_bDragGroups = false;
    tree_.SelectDropTarget(nullptr);
    ::ReleaseCapture();
    CImageList::EndDrag();
    m_pDragImages.reset();
  }
  const POINT at = PointerOnScreen();
  if ((rows || group) && TreeUnder(at) != nullptr) {
    // Rows are copied from the list (a group node from the tree, where the
    // press put the focus).
    if (rows) list_.SetFocus();
    actions_.CopySelectionToClipboard();
    const HTREEITEM node = NodeUnder(tree_, at);
    if (node != nullptr) {
      tree_.SetFocus();
      if (AcceptsDrop(NodeOf(tree_, node), group || groups)) {
        if (tree_.GetSelectedItem() != node) tree_.SelectItem(node);
        actions_.PasteClipboardInto(node);
        if (list_.GetItemCount() > 0) {
          if (CMenu* menu = window_.GetMenu()) menu->EnableMenuItem(kCmdSelectAll, MF_BYCOMMAND | MF_ENABLED);
        }
      }
    }
  }
  window_.RedrawWindow();
  window_.UpdateWindow();
}

}  // namespace mfd::bookview
