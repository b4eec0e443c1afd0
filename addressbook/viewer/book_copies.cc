// The local copies of the books the window fetched or imported: a copy
// discarded from the work folder, and the device book forgotten with its
// group nodes and the picks made in it.

#include <filesystem>
#include <string>
#include <system_error>

#include "addressbook/viewer/address_viewer_dlg.h"
#include "addressbook/viewer/viewer_ids.h"
#include "addressbook/viewer/viewer_language.h"
#include "addressbook/viewer/viewer_nodes.h"

namespace mfd::bookview {
namespace {

// Removes `name` from `folder` when it is there; false when it stays.
bool RemoveIfPresent(const std::string& folder, const std::string& name) {
  if (name.empty()) return true;
  std::error_code error;
  const std::filesystem::path file = std::filesystem::path(folder) / name;
  if (!std::filesystem::exists(std::filesystem::symlink_status(file, error))) return true;
  return std::filesystem::remove(file, error) && !error;
}

// The nodes that show the device book's copy.
bool ShowsDeviceBook(const ViewerNode& node) {
  return node.kind == kNodeDeviceBook || node.kind == kNodeDeviceGroups || node.kind == kNodeOneTouch ||
         (node.is_group() && node.groups_folder == kNodeDeviceGroups);
}

}  // namespace

bool CAddressViewerDlg::DiscardBookCopy(const BookFiles& book) {
  if (RemoveIfPresent(work_folder(), book.contact_file) && RemoveIfPresent(work_folder(), book.group_file)) {
    return true;
  }
  ShowLanguageError(this, kTextSelectionFile);
  return false;
}

bool CAddressViewerDlg::ForgetDeviceBook() {
  if (!DiscardBookCopy(tree_.m_books.device_book)) return false;
  if (ShowsDeviceBook(SelectedNode(tree_.m_wndTree))) {
    list_.EmptyList();
    tree_.m_wndTree.Expand(tree_.m_hDeviceItem, TVE_COLLAPSE);
    tree_.m_wndTree.SelectItem(tree_.m_hRootItem);
  }
  DeleteGroupNodes(tree_.m_wndTree, tree_.m_hDeviceItem);
  picks_.DropBookSelections(tree_.m_books.device_book.name);
  return true;
}


}  // namespace mfd::bookview
