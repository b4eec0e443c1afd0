// The current device chosen from the File menu's device submenu: the local
// copy of the old device's book goes, with the tree's group nodes and the
// picks made in it, and the next selection of the device node fetches the
// new device's book.

#include <filesystem>
#include <string>
#include <system_error>

#include "addressbook/viewer/address_viewer_dlg.h"
#include "addressbook/viewer/viewer_ids.h"
#include "addressbook/viewer/viewer_language.h"
#include "addressbook/viewer/viewer_nodes.h"
#include "platform/ui/menu.h"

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

CMenu* CAddressViewerDlg::DeviceSubmenu() {
  CMenu* file = MainMenu().GetSubMenu(kFilePosition);
  return file != nullptr ? file->GetSubMenu(kDeviceMenuPosition) : nullptr;
}

bool CAddressViewerDlg::DiscardBookCopy(const BookFiles& book) {
  if (RemoveIfPresent(work_folder(), book.contact_file) && RemoveIfPresent(work_folder(), book.group_file)) {
    return true;
  }
  ShowLanguageError(this, kTextSelectionFile);
  return false;
}

bool CAddressViewerDlg::ForgetDeviceBook() {
  if (!DiscardBookCopy(m_books.device_book)) return false;
  if (ShowsDeviceBook(SelectedNode(m_wndTree))) {
    EmptyList();
    m_wndTree.Expand(m_hDeviceItem, TVE_COLLAPSE);
    m_wndTree.SelectItem(m_hRootItem);
  }
  DeleteGroupNodes(m_wndTree, m_hDeviceItem);
  DropBookSelections(m_books.device_book.name);
  return true;
}

// The command names the device, whichever item was highlighted last. The old
// copy goes before the device changes, so a copy that cannot be deleted
// stays the current device's book.
void CAddressViewerDlg::OnUpload(UINT command) {
  win32::Library language(kLanguageLibrary);
  if (!language) {
    ShowLanguageMissing(this);
    return;
  }
  const int chosen = static_cast<int>(command - kCmdFirstDevice);
  if (chosen == m_nCurrentDevice) return;
  if (!ForgetDeviceBook()) return;
  m_nCurrentDevice = chosen;
  if (CMenu* submenu = DeviceSubmenu()) {
    for (int position = 0; position < submenu->GetMenuItemCount(); ++position) {
      submenu->CheckMenuItem(position, MF_BYPOSITION | (position == chosen ? MF_CHECKED : MF_UNCHECKED));
    }
  }
}

}  // namespace mfd::bookview
