// The current device chosen from the File menu's device submenu: the local
// copy of the old device's book goes (with the tree's group nodes and the
// picks made in it), and the next selection of the device node fetches the
// new device's book.

#include "addressbook/viewer/device_menu.h"
#include "addressbook/viewer/viewer_ids.h"
#include "addressbook/viewer/viewer_language.h"
#include "platform/ui/menu.h"

namespace mfd::bookview {

CMenu* DeviceMenu::DeviceSubmenu() {
  CMenu* bar = window_.GetMenu();
  CMenu* file = bar != nullptr ? bar->GetSubMenu(kFilePosition) : nullptr;
  return file != nullptr ? file->GetSubMenu(kDeviceMenuPosition) : nullptr;
}

// The command names the device, whichever item was highlighted last. The old
// copy goes before the device changes, so a copy that cannot be deleted
// stays the current device's book.
void DeviceMenu::OnUpload(UINT command) {
  kvlang::LanguageLibrary language = LoadLanguage(&window_);
  if (!language) return;
  const int chosen = static_cast<int>(command - kCmdFirstDevice);
  if (chosen == m_nCurrentDevice) return;
  if (!forget_device_book_()) return;
  m_nCurrentDevice = chosen;
  if (CMenu* submenu = DeviceSubmenu()) {
    for (int position = 0; position < submenu->GetMenuItemCount(); ++position) {
      submenu->CheckMenuItem(position, MF_BYPOSITION | (position == chosen ? MF_CHECKED : MF_UNCHECKED));
    }
  }
}

}  // namespace mfd::bookview
