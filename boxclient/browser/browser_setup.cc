// The browser's set-up steps that need more than a call: the current device
// with the remembered settings, the menu texts of each mode, the view
// remembered from last time and the first connection; and the shrink
// command, whose setting the set-up restores.

#include <filesystem>
#include <string>

#include "boxclient/browser/menu_state.h"
#include "boxclient/backend_data.h"
#include "boxclient/browser/browser_state.h"
#include "boxclient/browser/browser_texts.h"
#include "boxclient/browser/remembered_settings.h"
#include "boxclient/browser/shared_library_dialog.h"
#include "boxclient/connection_dialog.h"
#include "boxclient/devices/device_discovery.h"
#include "boxclient/devices/device_list.h"
#include "boxclient/resources/boxlib_resources.h"
#include "boxclient/resources/browser_ids.h"
#include "boxclient/shlib_exception.h"
#include "platform/ui/message_box.h"
#include "platform/win32/module.h"

using namespace mfd::boxlib;     // NOLINT: the browser's ids
using namespace browser_texts;  // NOLINT: the browser's texts

namespace {

constexpr UINT kNoDeviceText = 222;
constexpr UINT kThumbnailsViewName = 187;
constexpr UINT kDetailsViewName = 256;
constexpr UINT kConnectFailedText = 75;
constexpr UINT kServiceDisabledText = 311;
// The menus of a browser without connection.
constexpr unsigned kOfflineGreyed = 0x1228F;
constexpr unsigned kOfflineEnabled = 0xC000;

// Menu bar positions and the texts of their captions.
enum MenuPosition : int { kFileMenu = 0, kEditMenu = 1, kViewMenu = 2, kBoxMenu = 3, kHelpMenu = 4 };
constexpr UINT kMenuCaptions[] = {97, 237, 98, 110, 99};
// The File menu's automatic-download pop-up and its close item.
constexpr UINT kAutoDownloadPosition = 5;
constexpr UINT kCloseItemPosition = 7;
constexpr UINT kCloseItemText = 100;
constexpr UINT kShrinkItemPosition = 2;
constexpr UINT kShrinkItemText = 104;

struct CommandText {
  int menu;
  UINT command;
  UINT text;
};
constexpr CommandText kCommandTexts[] = {
    {kBoxMenu, kCmdDeviceDiscovery, 32}, {kBoxMenu, kCmdDeviceSelection, 111},
    {kHelpMenu, kCmdHelp, 101},          {kHelpMenu, kCmdAbout, 109},
};

}  // namespace

std::filesystem::path CSHLIBSharedLibrary::LibraryFolder() {
  return std::filesystem::path(mfd::win32::ModulePathOf(&s_mode)).parent_path();
}

// The device list names the device the last discovery chose; without one
// the discovery runs first. Remembered settings that are missing, or a
// first run, are written back from what is then held, the discovery's
// device included.
bool CSHLIBSharedLibrary::ChooseCurrentDevice() {
  DeviceListTexts& texts = TheBrowserState().device;
  const bool listed = LoadDeviceList(kDeviceListKey, m_hLangModule, &texts, &TheDeviceList());
  if (!listed) {
    RunDeviceDiscovery(m_hLangModule);
    if (!LoadDeviceList(kDeviceListKey, m_hLangModule, &texts, &TheDeviceList())) {
      MessageBox(m_hWnd, Text(kNoDeviceText), Text(kErrorCaption).c_str(), MB_ICONERROR);
      return false;
    }
    texts.view_text = Text(kThumbnailsViewName);
  }
  if (!listed || !LoadDeviceList(kRememberedSettingsKey, m_hLangModule, &texts, nullptr)) {
    // A first run shows the device the discovery chose, not an empty
    // address.
    texts.device_name = texts.chosen_name;
    texts.device_address = texts.chosen_address;
    WriteRememberedSettings(texts);
  }
  // A size no command writes falls back to the smallest.
  if (texts.thumbnail_size < 1 || texts.thumbnail_size > 3) texts.thumbnail_size = 1;
  list_.SetThumbnailSize(texts.thumbnail_size);
  TheBackEnd().set_shrink_to_half(texts.shrink_to_half == 1);
  return true;
}

// Captions by position from the language library; TWAIN mode has no
// automatic download, so its pop-up goes and the close item moves up.
bool CSHLIBSharedLibrary::SetMenuTexts() {
  CMenu* bar = GetMenu();
  if (bar == nullptr) return false;
  for (int position = kFileMenu; position <= kHelpMenu; ++position) {
    if (bar->GetSubMenu(position) == nullptr) return false;
    bar->ModifyMenu(static_cast<UINT>(position), MF_BYPOSITION | MF_STRING, 0,
                    Text(kMenuCaptions[position]));
  }
  CMenu* file = bar->GetSubMenu(kFileMenu);
  UINT close_position = kCloseItemPosition;
  if (s_mode == 1) {
    file->DeleteMenu(kAutoDownloadPosition, MF_BYPOSITION);
    close_position = kAutoDownloadPosition;
    file->DeleteMenu(close_position + 1, MF_BYPOSITION);
  }
  file->ModifyMenu(close_position, MF_BYPOSITION | MF_STRING, kCmdClose, Text(kCloseItemText));
  const UINT shrink_check = TheBrowserState().device.shrink_to_half == 1 ? MF_CHECKED : 0;
  bar->GetSubMenu(kEditMenu)->ModifyMenu(kShrinkItemPosition,
                                         MF_BYPOSITION | MF_STRING | shrink_check,
                                         kCmdShrinkToHalf, Text(kShrinkItemText));
  for (const CommandText& item : kCommandTexts) {
    bar->GetSubMenu(item.menu)->ModifyMenu(item.command, MF_BYCOMMAND | MF_STRING, item.command,
                                           Text(item.text));
  }
  SetPopupTexts(bar);
  return true;
}

// The pop-ups inside the menus (automatic download, thumbnail size, sort)
// read as the menu's updates will word them, in the state they have.
void CSHLIBSharedLibrary::SetPopupTexts(CMenu* bar) {
  for (const MenuBit& bit : MenuBitTable()) {
    if (bit.command != 0 || bit.inner >= 0) continue;
    if (s_mode == 1 && bit.bit == menu_bits::kAutoDownload) continue;  // gone in TWAIN mode
    CMenu* menu = bar->GetSubMenu(bit.popup);
    if (menu == nullptr) continue;
    const UINT position = static_cast<UINT>(bit.position);
    const UINT kept = menu->GetMenuState(position, MF_BYPOSITION) & (MF_GRAYED | MF_DISABLED);
    menu->ModifyMenu(position, MF_BYPOSITION | MF_STRING | kept, 0, Text(bit.caption));
  }
}

void CSHLIBSharedLibrary::ApplyRememberedView() {
  list_.ApplyRememberedView(Text(kThumbnailsViewName), Text(kDetailsViewName));
}

// The connecting box stays up while the connection opens; the device's
// boxes then fill the tree under the device root.
BOOL CSHLIBSharedLibrary::ConnectFirst() {
  const std::string address = TheBrowserState().device.device_address;
  CSHLIBException error;
  bool connected = false;
  {
    CConnectionDialog connecting;
    if (connecting.Create()) connecting.ShowWindow(SW_SHOW);
    connected = TheBackEnd().OpenConnection(address.c_str(), &error) == 1;
    connecting.DestroyWindow();
  }
  if (!connected && error.GetCode() != 0) return ReportFirstConnectionError(&error);
  SetStatusMessage(kStatusConnectedBitmap);
  HTREEITEM root = CreateTreeImageList();
  ShowAutoDownloadSettings();
  if (root == nullptr) return ReportFirstConnectionError(&error);
  // The box list has shown its own error.
  if (!ShowDeviceBoxes(root, error)) return LeaveUnconnected(error);
  SetStatusPaneText(Text(kReadyText), 0);
  SetStatusPaneText(address, 1);
  auto_download_.OfferAutoDownload();
  return TRUE;
}

// The browser stays open without boxes; the box shows without owner, in
// front, as the connection dialog just left.
BOOL CSHLIBSharedLibrary::ReportFirstConnectionError(CSHLIBException* error) {
  const std::string error_text = error->GetErrorText();
  const std::string message = error->GetCode() == kServiceDisabledCode
                                  ? Text(kServiceDisabledText)
                                  : Text(kConnectFailedText) + "\n" + error_text;
  MessageBox(nullptr, message, Text(kErrorCaption).c_str(), MB_ICONERROR | MB_SETFOREGROUND);
  return LeaveUnconnected(*error);
}

BOOL CSHLIBSharedLibrary::LeaveUnconnected(const CSHLIBException& error) {
  if (!error.IsNonFatal()) SetStatusMessage(kStatusErrorBitmap);
  UpdateMenus(false, kOfflineGreyed, true);
  UpdateMenus(true, kOfflineEnabled, true);
  return FALSE;
}

// The page fetch shrinks by this setting, so the back end takes it too.
void CSHLIBSharedLibrary::OnShrinkToHalf() {
  m_wndSettingsList.DeleteAllItems();
  int& shrink = TheBrowserState().device.shrink_to_half;
  CMenu* menu = GetMenu();
  const bool checked =
      menu != nullptr && (menu->GetMenuState(kCmdShrinkToHalf, MF_BYCOMMAND) & MF_CHECKED) != 0;
  shrink = checked ? 0 : 1;
  if (menu != nullptr) {
    menu->CheckMenuItem(kCmdShrinkToHalf, MF_BYCOMMAND | (checked ? MF_UNCHECKED : MF_CHECKED));
  }
  TheBackEnd().set_shrink_to_half(shrink == 1);
  RememberValue(RegValueEntry{remembered::kShrinkToHalf, static_cast<DWORD>(shrink), "",
                              RegValueEntry::kDword});
  ShowAutoDownloadSettings();
}
