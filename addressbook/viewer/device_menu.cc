// The File menu's device submenu: one item per registered device (commands
// 32841 and up), built at start-up and again after Device Setting, with the
// radio mark on the current device.

#include "addressbook/viewer/device_menu.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "addressbook/viewer/device_list.h"
#include "addressbook/viewer/viewer_ids.h"
#include "addressbook/viewer/viewer_language.h"
#include "addressbook/viewer/viewer_registry.h"
#include "platform/registry/registry.h"
#include "platform/ui/menu.h"

namespace mfd::bookview {
namespace {

constexpr UINT kTextNoDeviceList = 211;

}  // namespace

DeviceMenu::DeviceMenu(CWnd& window, std::function<bool()> forget_device_book)
    : window_(window), forget_device_book_(std::move(forget_device_book)) {}

void DeviceMenu::NoteMenuCommand(UINT item) { m_nLastMenuCommand = static_cast<int>(item); }

// Only the first 64 items have a command of the table, so the items beyond
// are greyed. Start-up takes the later of two devices of the same name,
// Device Setting the earlier.
void DeviceMenu::ListDeviceItems(const std::vector<std::string>& names, const std::string& last_name,
                                        bool later_match) {
  CMenu* submenu = DeviceSubmenu();
  if (submenu == nullptr || names.empty()) return;
  int current = 0;
  for (int index = 0; index < static_cast<int>(names.size()); ++index) {
    const UINT command = kCmdFirstDevice + static_cast<UINT>(index);
    const UINT flags = command <= kCmdLastDevice ? MF_ENABLED : MF_GRAYED;
    if (index == 0) {
      submenu->ModifyMenu(0, MF_BYPOSITION | flags, command, names[0]);
    } else {
      submenu->AppendMenu(MF_STRING | flags, command, names[static_cast<std::size_t>(index)]);
    }
  }
  for (int index = 0; index < static_cast<int>(names.size()); ++index) {
    if (names[static_cast<std::size_t>(index)] == last_name) {
      current = index;
      if (!later_match) break;
    }
  }
  m_nLastMenuCommand = static_cast<int>(kCmdFirstDevice);
  m_nCurrentDevice = current;
  for (int position = 0; position < submenu->GetMenuItemCount(); ++position) {
    submenu->CheckMenuItem(position, MF_BYPOSITION | (position == current ? MF_CHECKED : MF_UNCHECKED));
  }
}

// At start-up the device fetched last (`Last RetName`) is the current one.
void DeviceMenu::FillDeviceMenu() {
  const std::optional<std::vector<std::string>> names = RegisteredDeviceNames();
  if (!names || names->empty()) return;
  std::string last_name;
  if (registry::Key viewer = registry::Key::Open(HKEY_CURRENT_USER, kViewerKey)) {
    last_name = viewer.GetString("Last RetName").value_or("");
  }
  ListDeviceItems(*names, last_name, true);
}

// After the discovery dialog the device chosen there (`Last Selected Name`)
// is the current one. The submenu is emptied to its grey item first.
void DeviceMenu::RebuildDeviceMenu(HMODULE language) {
  CMenu* submenu = DeviceSubmenu();
  if (submenu == nullptr) return;
  submenu->ModifyMenu(0, MF_BYPOSITION | MF_GRAYED, kCmdFirstDevice, LanguageText(language, kTextNoDevice));
  for (int position = submenu->GetMenuItemCount() - 1; position >= 1; --position) {
    submenu->DeleteMenu(static_cast<UINT>(position), MF_BYPOSITION);
  }
  const std::optional<std::vector<std::string>> names = RegisteredDeviceNames();
  if (!names) {
    ShowLanguageWarning(&window_, kTextNoDeviceList);
    return;
  }
  ListDeviceItems(*names, LastSelectedDeviceName(), false);
}

}  // namespace mfd::bookview
