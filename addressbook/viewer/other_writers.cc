// Another process (a second viewer of the same user, the manager) may write
// the private book while the window shows it: a timer looks at the contact
// file's stamp and shows the node again, keeping the selected contacts
// selected where they are still there.

#include <algorithm>
#include <vector>

#include "addressbook/viewer/address_viewer_dlg.h"
#include "addressbook/viewer/contactlist/book_walks.h"
#include "addressbook/viewer/contactlist/contact_list_item.h"
#include "addressbook/viewer/viewer_ids.h"
#include "addressbook/viewer/viewer_nodes.h"

namespace mfd::bookview {
namespace {

struct ShownSelection {
  std::vector<int> ids;
  int focused_id = 0;
};

ShownSelection SelectionOf(CListCtrl& list) {
  ShownSelection shown;
  for (int row = list.GetNextItem(-1, LVNI_SELECTED); row != -1; row = list.GetNextItem(row, LVNI_SELECTED)) {
    if (const auto* record = reinterpret_cast<const ContactListItem*>(list.GetItemData(row))) {
      shown.ids.push_back(record->id);
    }
  }
  const int focused = list.GetNextItem(-1, LVNI_FOCUSED);
  if (focused != -1) {
    if (const auto* record = reinterpret_cast<const ContactListItem*>(list.GetItemData(focused))) {
      shown.focused_id = record->id;
    }
  }
  return shown;
}

void Reselect(CListCtrl& list, const ShownSelection& shown) {
  for (int row = 0; row < list.GetItemCount(); ++row) {
    const auto* record = reinterpret_cast<const ContactListItem*>(list.GetItemData(row));
    if (record == nullptr) continue;
    UINT state = 0;
    if (std::find(shown.ids.begin(), shown.ids.end(), record->id) != shown.ids.end()) state |= LVIS_SELECTED;
    if (shown.focused_id != 0 && record->id == shown.focused_id) state |= LVIS_FOCUSED;
    if (state != 0) list.SetItemState(row, state, state);
    if ((state & LVIS_FOCUSED) != 0) list.EnsureVisible(row, FALSE);
  }
}

}  // namespace

void CAddressViewerDlg::OnTimer(UINT_PTR id) {
  if (id == kTimerBookWatch) FollowOtherWriters();
}

// Not while a sheet, a box or a deletion holds the window, nor during a
// drag or a refill of its own: the change is seen at a later tick.
void CAddressViewerDlg::FollowOtherWriters() {
  if (following_writers_ || !book_watch_ || !IsWindowEnabled() || drag_drop_.dragging()) return;
  if (!book_watch_->Changed()) return;
  const HTREEITEM selected = tree_.m_wndTree.GetSelectedItem();
  const ViewerNode node = NodeOf(tree_.m_wndTree, selected);
  const bool contacts = node.kind == kNodePrivateBook || node.kind == kNodePrivateContacts || node.is_group();
  if (selected == nullptr || !contacts || BookOfNode(tree_.m_books, node) != &tree_.m_books.private_book) return;
  if (node.is_group() && !PrivateGroupExists(node.group_key)) return;
  following_writers_ = true;
  CWnd* focus = CWnd::GetFocus();
  const ShownSelection shown = SelectionOf(list_.m_wndList);
  tree_.RefreshNode(selected);
  Reselect(list_.m_wndList, shown);
  if (focus != nullptr && CWnd::GetFocus() != focus) focus->SetFocus();
  UpdateMenuState();
  following_writers_ = false;
}

// A group another process deleted is left to the commands' own check: its
// node shows what it showed.
bool CAddressViewerDlg::PrivateGroupExists(int key) const {
  const contactdb::ContactDbBinding db;
  std::vector<GroupName> groups;
  if (BookWalks(db).Groups(tree_.m_books.private_book.group_file, &groups) != kWalkOk) return false;
  return std::any_of(groups.begin(), groups.end(), [key](const GroupName& group) { return group.key == key; });
}

}  // namespace mfd::bookview
