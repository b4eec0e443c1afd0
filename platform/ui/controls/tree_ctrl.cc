// Tree views.

#include "platform/ui/controls/tree_ctrl.h"

#include <algorithm>
#include <vector>

#include "platform/ui/controls/image_list.h"
#include "platform/ui/internal/item_press.h"
#include "platform/ui/internal/window_core.h"
#include "platform/ui/pointer_position.h"

namespace mfd::ui::internal {
namespace {

// Keeps a tree of items under a hidden root and hands out their addresses as handles, which are
// looked up in the tree before they are followed. Edits change the items and then call
// NotifyChanged; deleting, selecting and a user's expanding also notify the parent. Its handler
// may alter the tree, so DeleteItem and SelectItem fetch the state and look up the item again
// afterwards. Rows are not stored: GetItemRect and HitTest both find them by walking the expanded
// items. Mouse messages pass from DefaultProc through TreePointer to the press, move and release
// functions, which build on HitTest, UserExpand and SelectItem.
void TreePointer(CTreeCtrl& tree, UINT message, WPARAM keys, POINT at);

// An item's address is its handle, so children are held by unique_ptr: growing or sorting the
// vector moves the pointers and leaves the items in place. `parent` does not own; for a top-level
// item it points to the hidden root, not to null.
struct TreeItem {
  std::string text;
  int image = 0;
  int selected_image = 0;
  LPARAM data = 0;
  // TVIS_* bits. TVIS_SELECTED repeats what TreeViewState::selected says, so both must change
  // together.
  UINT state = 0;
  // Kept apart from `state`, so GetItemState does not report it.
  bool checked = false;
  int announced_children = -1;  // TVIF_CHILDREN; -1 until set: the real ones decide
  TreeItem* parent = nullptr;
  std::vector<std::unique_ptr<TreeItem>> children;
};

class TreeViewState final : public ControlState {
 public:
  // Holds the top-level items and is not an item itself: Contains answers false for it, so
  // functions that accept the root must test for it separately.
  TreeItem root;
  // Null or an item of this tree; DeleteItem clears it when the selection lies in the deleted
  // branch.
  TreeItem* selected = nullptr;
  // Not owned; indexed by the `kind` given to SetImageList, 0 to 2.
  CImageList* images[3] = {nullptr, nullptr, nullptr};

  ItemPress press;  // of the left button, on item press_item
  // May outlast its item, so read it through PressedItem.
  HTREEITEM press_item = nullptr;

  bool DefaultProc(CWnd& self, UINT message, WPARAM wparam, LPARAM lparam, LRESULT* result) override {
    // The parent is told, but the message still counts as unhandled, so the usual focus handling
    // goes on.
    if (message == WM_SETFOCUS || message == WM_KILLFOCUS) {
      NMHDR nm;
      self.NotifyParent(&nm, message == WM_SETFOCUS ? NM_SETFOCUS : NM_KILLFOCUS);
    }
    if (message == WM_LBUTTONDOWN || message == WM_MOUSEMOVE || message == WM_LBUTTONUP) {
      auto* tree = dynamic_cast<CTreeCtrl*>(&self);
      const auto where = static_cast<std::uintptr_t>(lparam);
      if (tree != nullptr) TreePointer(*tree, message, wparam, POINT{GET_X_LPARAM(where), GET_Y_LPARAM(where)});
      *result = 0;
      return true;
    }
    return false;
  }

  // Whether `item` is a live item of this tree (handles are checked before use).
  bool Contains(const TreeItem* item) const { return Find(&root, item); }

 private:
  // Compares addresses without reading through `wanted`, so a null or outdated pointer simply
  // gives false. The search is linear in the size of the tree.
  static bool Find(const TreeItem* node, const TreeItem* wanted) {
    for (const auto& child : node->children) {
      if (child.get() == wanted || Find(child.get(), wanted)) return true;
    }
    return false;
  }
};

}  // namespace
}  // namespace mfd::ui::internal

using mfd::ui::internal::TreeItem;
using mfd::ui::internal::TreeViewState;

namespace {

TreeItem* Item(HTREEITEM h) { return reinterpret_cast<TreeItem*>(h); }
// A null item gives a null handle; GetSelectedItem and GetDropHilightItem rely on that.
HTREEITEM Handle(const TreeItem* item) {
  return reinterpret_cast<HTREEITEM>(const_cast<TreeItem*>(item));
}

// An announced value overrides the real children, so an item announced with children but still
// empty shows a button, and its owner can fill it on TVN_ITEMEXPANDING.
bool HasChildren(const TreeItem& item) {
  return item.announced_children < 0 ? !item.children.empty() : item.announced_children > 0;
}

// TVIS_EXPANDEDONCE survives a collapse, because Expand clears just TVIS_EXPANDED.
void MarkExpanded(TreeItem* item) { item->state |= TVIS_EXPANDED | TVIS_EXPANDEDONCE; }

// Copies an item's values for a notification, so the copy stays usable after the item changes. A
// null item gives the default TVITEM, which stands for "no selection". The text is not included.
TVITEM Describe(const TreeItem* item) {
  TVITEM tv;
  if (item == nullptr) return tv;
  tv.mask = TVIF_HANDLE | TVIF_PARAM | TVIF_STATE | TVIF_IMAGE | TVIF_CHILDREN;
  tv.stateMask = ~0u;
  tv.hItem = Handle(item);
  tv.state = item->state;
  tv.lParam = item->data;
  tv.iImage = item->image;
  tv.iSelectedImage = item->selected_image;
  tv.cChildren = HasChildren(*item) ? 1 : 0;
  return tv;
}


constexpr int kTreeRowHeight = 16;
constexpr int kIndent = 19;
constexpr int kTreeIconWidth = 16;

// A shown item with its row and depth.
struct ShownRow {
  const TreeItem* item = nullptr;
  int row = 0;
  int depth = 0;
};

// Walks the shown items in order until `stop` answers true; the row found,
// or an empty one.
template <typename Stop>
ShownRow FindShown(const TreeItem& root, int first_depth, Stop stop) {
  int row = 0;
  ShownRow found;
  // The lambda receives itself as `self` because it cannot name itself to recurse. True means
  // "found" and unwinds the levels above without visiting more items.
  auto walk = [&](auto& self, const TreeItem& parent, int depth) -> bool {
    for (const auto& child : parent.children) {
      if (stop(*child, row)) {
        found = ShownRow{child.get(), row, depth};
        return true;
      }
      // An item takes its row before its children do, and a collapsed item's children take none.
      // With A expanded over B, followed by C, the rows are 0, 1, 2; with A collapsed, C has row
      // 1.
      ++row;
      if ((child->state & TVIS_EXPANDED) != 0 && self(self, *child, depth + 1)) return true;
    }
    return false;
  };
  walk(walk, root, first_depth);
  return found;
}

// Adds to `*count`, so the caller starts it at 0. Items in collapsed branches count too.
void CountItems(const TreeItem* node, UINT* count) {
  for (const auto& child : node->children) {
    ++*count;
    CountItems(child.get(), count);
  }
}

// The first item below `node`, in walk order, whose state has `bit`.
TreeItem* FindByState(const TreeItem* node, UINT bit) {
  for (const auto& child : node->children) {
    if ((child->state & bit) != 0) return child.get();
    if (TreeItem* found = FindByState(child.get(), bit)) return found;
  }
  return nullptr;
}

}  // namespace

std::unique_ptr<mfd::ui::internal::ControlState> CTreeCtrl::NewState(DWORD) {
  return std::make_unique<TreeViewState>();
}

HTREEITEM CTreeCtrl::InsertItem(std::string_view text, int image, int selected_image,
                                HTREEITEM parent, HTREEITEM after) {
  auto* s = StateAs<TreeViewState>();
  if (s == nullptr) return nullptr;
  TreeItem* holder = parent == TVI_ROOT || parent == nullptr ? &s->root : Item(parent);
  // A handle from outside is checked here, before its children are touched.
  if (holder != &s->root && !s->Contains(holder)) return nullptr;
  auto item = std::make_unique<TreeItem>();
  item->text = std::string(text);
  item->image = image;
  item->selected_image = selected_image;
  item->parent = holder;
  auto& list = holder->children;
  // The end is the default: it serves TVI_LAST, a null `after`, and an `after` that is not a child
  // of this parent.
  std::size_t at = list.size();
  if (after == TVI_FIRST) {
    at = 0;
  } else if (after == TVI_SORT) {
    // Goes before the first sibling with a greater text, after equal ones. The comparison is
    // case-sensitive, so "B" comes before "a", and it gives a sorted list just when the siblings
    // are sorted already.
    at = 0;
    while (at < list.size() && list[at]->text <= item->text) ++at;
  } else if (after != TVI_LAST && after != nullptr) {
    for (std::size_t i = 0; i < list.size(); ++i) {
      if (list[i].get() == Item(after)) at = i + 1;
    }
  }
  // Taken before the move, which leaves `item` null.
  TreeItem* raw = item.get();
  list.insert(list.begin() + static_cast<std::ptrdiff_t>(at), std::move(item));
  NotifyChanged(mfd::ui::WindowChange::kItems);
  return Handle(raw);
}

HTREEITEM CTreeCtrl::InsertItem(std::string_view text, HTREEITEM parent, HTREEITEM after) {
  return InsertItem(text, 0, 0, parent, after);
}

BOOL CTreeCtrl::DeleteItem(HTREEITEM h) {
  auto* s = StateAs<TreeViewState>();
  if (s == nullptr) return FALSE;
  if (h == TVI_ROOT) return DeleteAllItems();
  TreeItem* item = Item(h);
  if (!s->Contains(item)) return FALSE;
  // Tell the parent about each item before it goes, deepest first.
  std::vector<TreeItem*> doomed;
  // Collects a parent before its children; the loop below reads the list backwards. For A with
  // children B and C the list is A, C, B, so the notifications go out for B, C, then A.
  std::vector<TreeItem*> stack{item};
  while (!stack.empty()) {
    TreeItem* t = stack.back();
    stack.pop_back();
    doomed.push_back(t);
    for (auto& c : t->children) stack.push_back(c.get());
  }
  // Covers a selection anywhere in the branch, not just on `item` itself.
  bool selection_gone = std::find(doomed.begin(), doomed.end(), s->selected) != doomed.end();
  for (auto it = doomed.rbegin(); it != doomed.rend(); ++it) {
    NMTREEVIEW nm;
    nm.itemOld = Describe(*it);
    NotifyParent(&nm.hdr, TVN_DELETEITEM);
  }
  // The handler may have destroyed the window or removed the item, so neither earlier pointer is
  // relied on.
  s = StateAs<TreeViewState>();
  if (s == nullptr || !s->Contains(item)) return FALSE;
  // Otherwise `selected` would point to a freed item. The selection ends here without
  // TVN_SELCHANGING or TVN_SELCHANGED.
  if (selection_gone) s->selected = nullptr;
  auto& siblings = item->parent->children;
  // Erasing the owning pointer frees the item with its whole branch.
  siblings.erase(std::find_if(siblings.begin(), siblings.end(),
                              [item](const auto& p) { return p.get() == item; }));
  NotifyChanged(mfd::ui::WindowChange::kItems);
  return TRUE;
}

BOOL CTreeCtrl::DeleteAllItems() {
  auto* s = StateAs<TreeViewState>();
  if (s == nullptr) return FALSE;
  // Goes through DeleteItem from the last top-level item, so the parent hears TVN_DELETEITEM for
  // the items. The state is fetched again each round because those handlers may end the window.
  while (!s->root.children.empty()) {
    if (!DeleteItem(Handle(s->root.children.back().get()))) return FALSE;
    s = StateAs<TreeViewState>();
    if (s == nullptr) return FALSE;
  }
  return TRUE;
}

UINT CTreeCtrl::GetCount() const {
  auto* s = StateAs<TreeViewState>();
  UINT count = 0;
  if (s != nullptr) CountItems(&s->root, &count);
  return count;
}

// Answers the first top-level item; the hidden root has no handle for callers.
HTREEITEM CTreeCtrl::GetRootItem() const {
  auto* s = StateAs<TreeViewState>();
  if (s == nullptr || s->root.children.empty()) return nullptr;
  return Handle(s->root.children.front().get());
}

HTREEITEM CTreeCtrl::GetChildItem(HTREEITEM h) const {
  auto* s = StateAs<TreeViewState>();
  if (s == nullptr) return nullptr;
  // A null handle means the root here, so it answers the first top-level item.
  const TreeItem* item = h == TVI_ROOT || h == nullptr ? &s->root : Item(h);
  if (item != &s->root && !s->Contains(item)) return nullptr;
  return item->children.empty() ? nullptr : Handle(item->children.front().get());
}

namespace {
// Items do not store their position, so it is searched for among the parent's children. `step` is
// 1 or -1; stepping past either end gives null.
HTREEITEM Sibling(const TreeViewState* s, HTREEITEM h, int step) {
  if (s == nullptr || !s->Contains(Item(h))) return nullptr;
  const auto& list = Item(h)->parent->children;
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (list[i].get() != Item(h)) continue;
    auto j = static_cast<std::ptrdiff_t>(i) + step;
    if (j < 0 || j >= static_cast<std::ptrdiff_t>(list.size())) return nullptr;
    return Handle(list[static_cast<std::size_t>(j)].get());
  }
  return nullptr;
}
}  // namespace

HTREEITEM CTreeCtrl::GetNextSiblingItem(HTREEITEM h) const { return Sibling(StateAs<TreeViewState>(), h, 1); }
HTREEITEM CTreeCtrl::GetPrevSiblingItem(HTREEITEM h) const { return Sibling(StateAs<TreeViewState>(), h, -1); }

HTREEITEM CTreeCtrl::GetParentItem(HTREEITEM h) const {
  auto* s = StateAs<TreeViewState>();
  if (s == nullptr || !s->Contains(Item(h))) return nullptr;
  TreeItem* parent = Item(h)->parent;
  // Keeps the hidden root from leaking out: a top-level item has no parent for the caller.
  return parent == &s->root ? nullptr : Handle(parent);
}

HTREEITEM CTreeCtrl::GetNextItem(HTREEITEM h, UINT code) const {
  switch (code) {
    case TVGN_ROOT: return GetRootItem();
    case TVGN_NEXT: return GetNextSiblingItem(h);
    case TVGN_PREVIOUS: return GetPrevSiblingItem(h);
    case TVGN_PARENT: return GetParentItem(h);
    case TVGN_CHILD: return GetChildItem(h);
    case TVGN_CARET: return GetSelectedItem();
    case TVGN_DROPHILITE: return GetDropHilightItem();
    default: return nullptr;
  }
}

HTREEITEM CTreeCtrl::GetSelectedItem() const {
  auto* s = StateAs<TreeViewState>();
  return s == nullptr ? nullptr : Handle(s->selected);
}

BOOL CTreeCtrl::ItemHasChildren(HTREEITEM h) const {
  auto* s = StateAs<TreeViewState>();
  return s != nullptr && s->Contains(Item(h)) && HasChildren(*Item(h)) ? TRUE : FALSE;
}

// Null clears the selection. The parent is asked first, then the state changes, then the parent is
// told.
BOOL CTreeCtrl::SelectItem(HTREEITEM h) {
  auto* s = StateAs<TreeViewState>();
  if (s == nullptr) return FALSE;
  TreeItem* item = h == nullptr ? nullptr : Item(h);
  if (item != nullptr && !s->Contains(item)) return FALSE;
  // Selecting the selected item again succeeds without notifications.
  if (item == s->selected) return TRUE;
  // The cause comes in through a window property, which TreeRelease sets around its call. It is
  // read once, so both notifications carry the same action.
  UINT action = static_cast<UINT>(GetProp("tv_action"));
  NMTREEVIEW nm;
  nm.action = action;
  nm.itemOld = Describe(s->selected);
  nm.itemNew = Describe(item);
  // Nothing has changed yet, so a refusal needs no undoing.
  if (NotifyParent(&nm.hdr, TVN_SELCHANGING) != 0) return FALSE;
  s = StateAs<TreeViewState>();
  if (s == nullptr || (item != nullptr && !s->Contains(item))) return FALSE;
  // Reads `selected` afresh, since the handler may itself have moved the selection.
  if (s->selected != nullptr) s->selected->state &= ~TVIS_SELECTED;
  s->selected = item;
  // The ancestors' bits are set directly, so opening them sends no TVN_ITEMEXPANDING.
  if (item != nullptr) {
    item->state |= TVIS_SELECTED;
    // The selection is never hidden inside a collapsed parent.
    for (TreeItem* p = item->parent; p != nullptr && p != &s->root; p = p->parent) MarkExpanded(p);
  }
  NotifyChanged(mfd::ui::WindowChange::kSelection);
  NMTREEVIEW done;
  done.action = action;
  // Reuses the copy made before the change, as the old item may be gone by now.
  done.itemOld = nm.itemOld;
  done.itemNew = Describe(item);
  NotifyParent(&done.hdr, TVN_SELCHANGED);
  return TRUE;
}

BOOL CTreeCtrl::SelectDropTarget(HTREEITEM h) {
  auto* s = StateAs<TreeViewState>();
  if (s == nullptr || (h != nullptr && !s->Contains(Item(h)))) return FALSE;
  // The drop target is recorded just as a state bit on its item, so the previous one has to be
  // searched for.
  TreeItem* before = FindByState(&s->root, TVIS_DROPHILITED);
  if (before == (h == nullptr ? nullptr : Item(h))) return TRUE;
  if (before != nullptr) before->state &= ~TVIS_DROPHILITED;
  if (h != nullptr) Item(h)->state |= TVIS_DROPHILITED;
  NotifyChanged(mfd::ui::WindowChange::kSelection);
  return TRUE;
}

HTREEITEM CTreeCtrl::GetDropHilightItem() const {
  auto* s = StateAs<TreeViewState>();
  return s == nullptr ? nullptr : Handle(FindByState(&s->root, TVIS_DROPHILITED));
}

// Changes the state without asking the parent; UserExpand adds the notifications.
BOOL CTreeCtrl::Expand(HTREEITEM h, UINT code) {
  auto* s = StateAs<TreeViewState>();
  if (s == nullptr || !s->Contains(Item(h))) return FALSE;
  TreeItem* item = Item(h);
  // Codes other than TVE_EXPAND and TVE_TOGGLE collapse.
  bool expand = code == TVE_EXPAND || (code == TVE_TOGGLE && (item->state & TVIS_EXPANDED) == 0);
  if (expand) {
    MarkExpanded(item);
  } else {
    item->state &= ~TVIS_EXPANDED;
  }
  NotifyChanged(mfd::ui::WindowChange::kItems);
  return TRUE;
}

BOOL CTreeCtrl::UserExpand(HTREEITEM h, UINT code) {
  auto* s = StateAs<TreeViewState>();
  if (s == nullptr || !s->Contains(Item(h))) return FALSE;
  TreeItem* item = Item(h);
  bool expanded = (item->state & TVIS_EXPANDED) != 0;
  // A toggle is resolved first, so the parent sees TVE_EXPAND or TVE_COLLAPSE in `action`.
  UINT action = code == TVE_TOGGLE ? (expanded ? TVE_COLLAPSE : TVE_EXPAND) : code;
  // Nothing to do when the item is already as asked: expanding an expanded item compares true with
  // true, collapsing a collapsed one false with false.
  if ((action == TVE_EXPAND) == expanded) return TRUE;
  NMTREEVIEW nm;
  nm.action = action;
  nm.itemNew = Describe(item);
  if (NotifyParent(&nm.hdr, TVN_ITEMEXPANDING) != 0) return FALSE;
  // Expand checks the handle again, which matters if the handler deleted the item.
  if (!Expand(h, action)) return FALSE;
  NMTREEVIEW done;
  done.action = action;
  // Described anew, so the parent sees the state after the change.
  done.itemNew = Describe(item);
  NotifyParent(&done.hdr, TVN_ITEMEXPANDED);
  return TRUE;
}

std::string CTreeCtrl::GetItemText(HTREEITEM h) const {
  auto* s = StateAs<TreeViewState>();
  return s != nullptr && s->Contains(Item(h)) ? Item(h)->text : std::string();
}

BOOL CTreeCtrl::SetItemText(HTREEITEM h, std::string_view text) {
  auto* s = StateAs<TreeViewState>();
  if (s == nullptr || !s->Contains(Item(h))) return FALSE;
  Item(h)->text = std::string(text);
  NotifyChanged(mfd::ui::WindowChange::kItems);
  return TRUE;
}

DWORD_PTR CTreeCtrl::GetItemData(HTREEITEM h) const {
  auto* s = StateAs<TreeViewState>();
  return s != nullptr && s->Contains(Item(h)) ? static_cast<DWORD_PTR>(Item(h)->data) : 0;
}

BOOL CTreeCtrl::SetItemData(HTREEITEM h, DWORD_PTR data) {
  auto* s = StateAs<TreeViewState>();
  if (s == nullptr || !s->Contains(Item(h))) return FALSE;
  Item(h)->data = static_cast<LPARAM>(data);
  return TRUE;
}

BOOL CTreeCtrl::GetItemImage(HTREEITEM h, int& image, int& selected_image) const {
  auto* s = StateAs<TreeViewState>();
  if (s == nullptr || !s->Contains(Item(h))) return FALSE;
  image = Item(h)->image;
  selected_image = Item(h)->selected_image;
  return TRUE;
}

BOOL CTreeCtrl::SetItemImage(HTREEITEM h, int image, int selected_image) {
  auto* s = StateAs<TreeViewState>();
  if (s == nullptr || !s->Contains(Item(h))) return FALSE;
  Item(h)->image = image;
  Item(h)->selected_image = selected_image;
  NotifyChanged(mfd::ui::WindowChange::kItems);
  return TRUE;
}

UINT CTreeCtrl::GetItemState(HTREEITEM h, UINT /*mask*/) const {
  auto* s = StateAs<TreeViewState>();
  return s != nullptr && s->Contains(Item(h)) ? Item(h)->state : 0;
}

BOOL CTreeCtrl::SetItemState(HTREEITEM h, UINT state, UINT mask) {
  auto* s = StateAs<TreeViewState>();
  if (s == nullptr || !s->Contains(Item(h))) return FALSE;
  // The selected bit goes through SelectItem, which keeps `selected` in step and lets the parent
  // refuse. It then leaves the mask, so the write below cannot override that outcome.
  if ((mask & TVIS_SELECTED) != 0) {
    if ((state & TVIS_SELECTED) != 0) {
      SelectItem(h);
    } else if (s->selected == Item(h)) {
      SelectItem(nullptr);
    }
    mask &= ~TVIS_SELECTED;
  }
  // Bits outside the mask stay: state 5 with mask 6 and new value 2 gives 1 | 2 = 3.
  Item(h)->state = (Item(h)->state & ~mask) | (state & mask);
  NotifyChanged(mfd::ui::WindowChange::kItems);
  return TRUE;
}

BOOL CTreeCtrl::SetItem(TVITEM* tv) {
  auto* s = StateAs<TreeViewState>();
  if (s == nullptr || tv == nullptr || !s->Contains(Item(tv->hItem))) return FALSE;
  TreeItem* item = Item(tv->hItem);
  if ((tv->mask & TVIF_TEXT) != 0 && tv->pszText != nullptr) item->text = tv->pszText;
  if ((tv->mask & TVIF_IMAGE) != 0) item->image = tv->iImage;
  if ((tv->mask & TVIF_SELECTEDIMAGE) != 0) item->selected_image = tv->iSelectedImage;
  if ((tv->mask & TVIF_PARAM) != 0) item->data = tv->lParam;
  // Stored as 0 or 1, so once this is set the item does not go back to counting its real children.
  if ((tv->mask & TVIF_CHILDREN) != 0) item->announced_children = tv->cChildren > 0 ? 1 : 0;
  NotifyChanged(mfd::ui::WindowChange::kItems);
  // Comes last because its result is the answer; the other fields are stored by then, even if it
  // fails.
  if ((tv->mask & TVIF_STATE) != 0) return SetItemState(tv->hItem, tv->state, tv->stateMask);
  return TRUE;
}

BOOL CTreeCtrl::GetCheck(HTREEITEM h) const {
  auto* s = StateAs<TreeViewState>();
  return s != nullptr && s->Contains(Item(h)) && Item(h)->checked ? TRUE : FALSE;
}

BOOL CTreeCtrl::SetCheck(HTREEITEM h, BOOL check) {
  auto* s = StateAs<TreeViewState>();
  if (s == nullptr || !s->Contains(Item(h))) return FALSE;
  Item(h)->checked = check != FALSE;
  NotifyChanged(mfd::ui::WindowChange::kCheck);
  return TRUE;
}

BOOL CTreeCtrl::SortChildren(HTREEITEM h) {
  auto* s = StateAs<TreeViewState>();
  if (s == nullptr) return FALSE;
  TreeItem* item = h == TVI_ROOT || h == nullptr ? &s->root : Item(h);
  if (item != &s->root && !s->Contains(item)) return FALSE;
  // Sorts the direct children and not the levels below, by case-sensitive text; equal texts keep
  // their order. Handles stay valid, because just the owning pointers move.
  std::stable_sort(item->children.begin(), item->children.end(),
                   [](const auto& a, const auto& b) { return a->text < b->text; });
  NotifyChanged(mfd::ui::WindowChange::kItems);
  return TRUE;
}

namespace {

// The row and label of a shown item (client coordinates).
void RowRects(const CTreeCtrl& tree, const TreeViewState& s, const ShownRow& shown, RECT* row,
              RECT* label) {
  RECT client{};
  tree.GetClientRect(&client);
  *row = RECT{0, shown.row * kTreeRowHeight, client.right, (shown.row + 1) * kTreeRowHeight};
  *label = *row;
  // The label begins after the indent and, with a normal image list, the icon: depth 2 gives 2 *
  // 19 + 16 = 54. The cap keeps its left edge inside a narrow client area.
  label->left = std::min<LONG>(client.right, shown.depth * kIndent +
                                                 (s.images[TVSIL_NORMAL] != nullptr ? kTreeIconWidth : 0));
}

// With TVS_LINESATROOT top-level items start one indent in, which leaves room for their buttons.
// GetItemRect and HitTest must both use this depth to agree.
int FirstDepth(const CTreeCtrl& tree) { return (tree.GetStyle() & TVS_LINESATROOT) != 0 ? 1 : 0; }

}  // namespace

BOOL CTreeCtrl::GetItemRect(HTREEITEM h, RECT* rect, BOOL text_only) const {
  auto* s = StateAs<TreeViewState>();
  if (s == nullptr || rect == nullptr || !s->Contains(Item(h))) return FALSE;
  const ShownRow shown =
      FindShown(s->root, FirstDepth(*this), [&](const TreeItem& item, int) { return &item == Item(h); });
  // An item inside a collapsed branch exists but has no row.
  if (shown.item == nullptr) return FALSE;
  RECT row, label;
  RowRects(*this, *s, shown, &row, &label);
  *rect = text_only ? label : row;
  return TRUE;
}

HTREEITEM CTreeCtrl::HitTest(POINT point, UINT* flags) const {
  TVHITTESTINFO info;
  info.pt = point;
  HTREEITEM hit = HitTest(&info);
  if (flags != nullptr) *flags = info.flags;
  return hit;
}

HTREEITEM CTreeCtrl::HitTest(TVHITTESTINFO* info) const {
  if (info == nullptr) return nullptr;
  info->hItem = nullptr;
  RECT client{};
  GetClientRect(&client);
  const POINT p = info->pt;
  // The flags add up: a point above and left of the client area gets both.
  UINT outside = 0;
  if (p.x < client.left) outside |= TVHT_TOLEFT;
  if (p.x >= client.right) outside |= TVHT_TORIGHT;
  if (p.y < client.top) outside |= TVHT_ABOVE;
  if (p.y >= client.bottom) outside |= TVHT_BELOW;
  info->flags = outside != 0 ? outside : TVHT_NOWHERE;
  auto* s = StateAs<TreeViewState>();
  if (s == nullptr || outside != 0) return nullptr;
  // Points outside have returned already, so y is not negative here: y 35 gives row 2.
  const int wanted = p.y / kTreeRowHeight;
  const ShownRow shown =
      FindShown(s->root, FirstDepth(*this), [wanted](const TreeItem&, int row) { return row == wanted; });
  // Below the last row the flags stay TVHT_NOWHERE.
  if (shown.item == nullptr) return nullptr;
  RECT row, label;
  RowRects(*this, *s, shown, &row, &label);
  const LONG indent_right = static_cast<LONG>(shown.depth) * kIndent;
  if (p.x < indent_right) {
    // The button fills the last indent step before the item: at depth 2 that is x 19 to 37, and x
    // 0 to 18 is plain indent.
    const bool button = (GetStyle() & TVS_HASBUTTONS) != 0 && HasChildren(*shown.item) &&
                        p.x >= indent_right - kIndent;
    info->flags = button ? TVHT_ONITEMBUTTON : TVHT_ONITEMINDENT;
  } else {
    // Without a normal image list the label starts at the indent's end, so no point counts as the
    // icon.
    info->flags = p.x < label.left ? TVHT_ONITEMICON : TVHT_ONITEMLABEL;
  }
  info->hItem = Handle(shown.item);
  return info->hItem;
}

CImageList* CTreeCtrl::SetImageList(CImageList* list, int kind) {
  auto* s = StateAs<TreeViewState>();
  // Guards the three-element array.
  if (s == nullptr || kind < 0 || kind > 2) return nullptr;
  CImageList* old = s->images[kind];
  s->images[kind] = list;
  return old;
}

CImageList* CTreeCtrl::GetImageList(int kind) const {
  auto* s = StateAs<TreeViewState>();
  if (s == nullptr || kind < 0 || kind > 2) return nullptr;
  return s->images[kind];
}

// A person's left button on the tree: a press on an item's button expands
// or collapses it; a press on an item waits: a move with the button held
// out of the drag rectangle sends TVN_BEGINDRAG (the selection stays, as
// on Windows), a release selects the item (TVC_BYMOUSE) and sends NM_CLICK.
namespace mfd::ui::internal {
namespace {

TreeViewState* TreeState(CTreeCtrl& tree) { return dynamic_cast<TreeViewState*>(tree.control_state()); }

// The pressed item when it still exists.
HTREEITEM PressedItem(const TreeViewState& s) {
  return s.Contains(Item(s.press_item)) ? s.press_item : nullptr;
}

void TreePress(CTreeCtrl& tree, POINT at) {
  UINT flags = 0;
  HTREEITEM hit = tree.HitTest(at, &flags);
  // The button acts on the press and records nothing in `press`, so this press does not select the
  // item.
  if (hit != nullptr && (flags & TVHT_ONITEMBUTTON) != 0) {
    tree.UserExpand(hit, TVE_TOGGLE);
    return;
  }
  // Taking the focus can run the parent's NM_SETFOCUS handler, so the state is fetched after it.
  tree.SetFocus();
  TreeViewState* s = TreeState(tree);
  // A press in the indent or on empty space takes the focus but starts neither a click nor a drag.
  if (s == nullptr || hit == nullptr || (flags & TVHT_ONITEM) == 0) return;
  s->press_item = hit;
  s->press.Start(at);
}

void TreeMove(CTreeCtrl& tree, WPARAM keys, POINT at) {
  TreeViewState* s = TreeState(tree);
  if (s == nullptr || !s->press.BecomesDrag(at, keys)) return;
  HTREEITEM item = PressedItem(*s);
  // The item may have been deleted while the button was held.
  if (item == nullptr || (tree.GetStyle() & TVS_DISABLEDRAGDROP) != 0) return;
  NMTREEVIEW nm;
  nm.action = TVC_BYMOUSE;
  nm.itemNew = Describe(Item(item));
  nm.ptDrag = s->press.at;
  tree.NotifyParent(&nm.hdr, TVN_BEGINDRAG);
}

void TreeRelease(CTreeCtrl& tree) {
  TreeViewState* s = TreeState(tree);
  if (s == nullptr || !s->press.EndsAsClick()) return;
  HTREEITEM item = PressedItem(*s);
  if (item == nullptr) return;
  // SelectItem has no parameter for the cause, so it is passed through this property.
  tree.SetProp("tv_action", TVC_BYMOUSE);
  tree.SelectItem(item);
  // A selection handler may have destroyed the window, in which case nothing more is sent.
  if (tree.m_hWnd == nullptr) return;
  // Reset, or a later selection made by the program would be reported as made by the mouse.
  tree.SetProp("tv_action", TVC_UNKNOWN);
  NMHDR nm;
  // Sent even when the parent refused the selection, as SelectItem's answer is not looked at.
  tree.NotifyParent(&nm, NM_CLICK);
}

void TreePointer(CTreeCtrl& tree, UINT message, WPARAM keys, POINT at) {
  if (message == WM_LBUTTONDOWN) TreePress(tree, at);
  if (message == WM_MOUSEMOVE) TreeMove(tree, keys, at);
  if (message == WM_LBUTTONUP) TreeRelease(tree);
}

}  // namespace
}  // namespace mfd::ui::internal
