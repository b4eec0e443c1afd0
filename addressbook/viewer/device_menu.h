// DeviceMenu: the File menu's device submenu and the current device it
// marks. One item per registered device (commands 32841 and up), built at
// start-up and again after Device Setting; choosing another item makes that
// device the current one once the old device's book copy is gone.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/ui/wnd.h"

class CMenu;

namespace mfd::bookview {

class DeviceMenu {
 public:
  // `window` holds the menu bar and owns the boxes; `forget_device_book`
  // drops the current device's book copy, false when it stays.
  DeviceMenu(CWnd& window, std::function<bool()> forget_device_book);
  DeviceMenu(const DeviceMenu&) = delete;
  DeviceMenu& operator=(const DeviceMenu&) = delete;

  // Start-up: the registered devices, the one fetched last current.
  void FillDeviceMenu();
  // After the discovery dialog: the devices again, the one chosen there current.
  void RebuildDeviceMenu(HMODULE language);
  // A device item chosen (device_menu_choice.cc).
  void OnUpload(UINT command);
  // A highlighted menu item, noted as the last menu command.
  void NoteMenuCommand(UINT item);

  // The device submenu of the File menu, or null.
  CMenu* DeviceSubmenu();
  // The current device's index among the registered ones; -1 for none.
  int current_device() const { return m_nCurrentDevice; }

 private:
  // An item per name of `names`, the current device the one named
  // `last_name` (the later of two when `later_match`, else the earlier;
  // the first when none).
  void ListDeviceItems(const std::vector<std::string>& names, const std::string& last_name, bool later_match);

  CWnd& window_;
  std::function<bool()> forget_device_book_;
  int m_nLastMenuCommand = 0;
  int m_nCurrentDevice = -1;
};

}  // namespace mfd::bookview
