// The list of a groups folder shows the book's groups, one row per group
// keyed by the group key: the edit commands run there on the group of the
// first selected row instead, as if its node had been chosen in the tree.
// Also the tree steps the edit commands share.

#include "addressbook/viewer/viewer_tree.h"

#include "addressbook/viewer/contactlist/contact_list_item.h"
#include "addressbook/viewer/viewer_list.h"
#include "addressbook/viewer/viewer_nodes.h"
#include "platform/win32/text.h"

namespace mfd::bookview {

bool ViewerTree::RedirectToGroup(const std::function<void()>& command, AfterRedirect after) {
  const HTREEITEM folder = m_wndTree.GetSelectedItem();
  const int row = list_.m_wndList.GetNextItem(-1, LVNI_SELECTED);
  if (folder == nullptr || row < 0) return false;
  const auto* record = reinterpret_cast<const ContactListItem*>(list_.m_wndList.GetItemData(row));
  if (record == nullptr) return false;
  HTREEITEM group = m_wndTree.GetChildItem(folder);
  while (group != nullptr && static_cast<int>(m_wndTree.GetItemData(group)) != record->id) {
    group = m_wndTree.GetNextSiblingItem(group);
  }
  if (group == nullptr) return false;
  m_wndTree.SelectItem(group);
  m_wndTree.SetFocus();
  command();
  switch (after) {
    case AfterRedirect::kStayOnGroup:
      break;
    case AfterRedirect::kReselectRow:
      m_wndTree.SelectItem(folder);
      list_.m_wndList.SetFocus();
      if (row < list_.m_wndList.GetItemCount()) list_.m_wndList.SetItemState(row, LVIS_SELECTED, LVIS_SELECTED);
      break;
    case AfterRedirect::kRefreshFolder:
      RefreshNode(folder);
      break;
  }
  return true;
}

void ViewerTree::RefreshNode(HTREEITEM node) {
  if (m_hRootItem != nullptr) m_wndTree.SelectItem(m_hRootItem);
  if (node != nullptr) m_wndTree.SelectItem(node);
}

void ViewerTree::RefillList(HTREEITEM item) {
  m_wndTree.SelectItem(m_hRootItem);
  m_wndTree.SelectItem(item);
}

HTREEITEM ViewerTree::PrivateGroupsFolder() const {
  if (m_hPrivateBookItem == nullptr) return nullptr;
  for (HTREEITEM child = m_wndTree.GetChildItem(m_hPrivateBookItem); child != nullptr;
       child = m_wndTree.GetNextSiblingItem(child)) {
    if (m_wndTree.GetItemData(child) == kNodePrivateGroups) return child;
  }
  return nullptr;
}

}  // namespace mfd::bookview
