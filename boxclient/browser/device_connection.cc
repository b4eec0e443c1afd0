// The browser's current device: the discovery and selection commands that
// move it to another device, the connect sequence they share, and the
// refresh that reconnects to the same device and shows again what was
// shown.

#include "boxclient/browser/device_connection.h"

#include <cstdint>
#include <optional>
#include <string>

#include "boxclient/backend_data.h"
#include "boxclient/browser/browser_state.h"
#include "boxclient/browser/browser_texts.h"
#include "boxclient/browser/item_data.h"
#include "boxclient/browser/menu_state.h"
#include "boxclient/browser/remembered_settings.h"
#include "boxclient/browser/shared_library_dialog.h"
#include "boxclient/connection_dialog.h"
#include "boxclient/devices/device_discovery.h"
#include "boxclient/devices/device_list.h"
#include "boxclient/devices/mfp_list_dialog.h"
#include "boxclient/lang_text.h"
#include "boxclient/resources/boxlib_resources.h"
#include "boxclient/shlib_exception.h"
#include "platform/registry/registry.h"
#include "platform/ui/cursor.h"
#include "platform/ui/message_box.h"
#include "platform/win32/sync.h"
#include "platform/win32/system_time.h"

using namespace browser_texts;      // NOLINT: the browser's texts
using namespace menu_bits;          // NOLINT: UpdateMenus's bits
using namespace mfd::boxlib;        // NOLINT: the browser's ids

namespace device_connection {

bool DiscoveryReconnects(const DiscoveryOutcome& outcome) {
  if (!outcome.key_changed) return false;
  return outcome.chosen_address != outcome.current_address || !outcome.has_root;
}

UINT ConnectionAdvice(DWORD code, bool refresh) {
  if (refresh && code == kUnknownProductCode) return 0;
  if (code == kServiceDisabledCode) return kServiceDisabledText;
  if (!refresh || code == kNoConnectionCode) return 0;
  return kRefreshAdviceText;
}

}  // namespace device_connection

namespace {

// Names unlike those of the browser's other files, which share one unit
// with this one.
constexpr UINT kConnectionFailedText = 75;
constexpr UINT kChosenAddressValue = 364;
constexpr UINT kChosenNameValue = 365;
constexpr UINT kDeviceListCloseFailedText = 151;
constexpr unsigned kSelectionCommands = kTransfer | kDelete | kProperties | kSelectAll;
constexpr unsigned kRebuildGreyed = 0x228F;
constexpr DWORD kAnyChange = REG_NOTIFY_CHANGE_NAME | REG_NOTIFY_CHANGE_ATTRIBUTES |
                             REG_NOTIFY_CHANGE_LAST_SET | REG_NOTIFY_CHANGE_SECURITY;
// The selection dialog's answer that ends the browser.
constexpr INT_PTR kEndBrowserAnswer = 3;

// The key's last-write time, or nullopt once the key is gone.
std::optional<std::uint64_t> DeviceListLastWrite(HKEY key) {
  FILETIME time{};
  if (RegQueryInfoKey(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                      nullptr, nullptr, &time) != ERROR_SUCCESS) {
    return std::nullopt;
  }
  return mfd::win32::FileTimeTicks(time);
}

// The device list key watched while the discovery runs. The registry
// notices a write within moments, not at once, so a discovery that wrote
// just before it returned is also told by the key's last-write time (or
// the key being gone, as the server deletes and writes it again).
class DeviceListWatch {
 public:
  DeviceListWatch() {
    // Made when missing: the discovery must still run, and it writes here.
    key_ = mfd::registry::Key::Create(HKEY_CURRENT_USER, kDeviceListKey, KEY_ALL_ACCESS);
    if (!key_) return;
    event_ = CreateEvent(nullptr, FALSE, FALSE, nullptr);
    if (event_ == nullptr) return;
    before_ = DeviceListLastWrite(key_.get());
    armed_ = before_.has_value() &&
             RegNotifyChangeKeyValue(key_.get(), TRUE, kAnyChange, event_, TRUE) == ERROR_SUCCESS;
  }
  ~DeviceListWatch() {
    key_.Close();
    if (event_ != nullptr) CloseHandle(event_);
  }
  DeviceListWatch(const DeviceListWatch&) = delete;
  DeviceListWatch& operator=(const DeviceListWatch&) = delete;

  bool armed() const { return armed_; }
  bool Changed() const {
    return WaitForSingleObject(event_, 0) == WAIT_OBJECT_0 ||
           DeviceListLastWrite(key_.get()) != before_;
  }

 private:
  mfd::registry::Key key_;
  HANDLE event_ = nullptr;
  std::optional<std::uint64_t> before_;
  bool armed_ = false;
};

}  // namespace

// --- The connect sequence.

bool CSHLIBSharedLibrary::OpenDeviceConnection(CSHLIBException* error) {
  CSHLIBException ignored;
  TheBackEnd().CloseConnection(&ignored);
  CConnectionDialog connecting;
  if (connecting.Create()) connecting.ShowWindow(SW_SHOWNORMAL);
  const std::string address = TheBrowserState().device.device_address;
  const bool connected = TheBackEnd().OpenConnection(address.c_str(), error) == 1;
  connecting.DestroyWindow();
  return connected || error->GetCode() == 0;
}

void CSHLIBSharedLibrary::ShowConnectionFailure(CSHLIBException* error, bool refresh) {
  const std::string error_text = error->GetErrorText();
  std::string message = Text(kConnectionFailedText) + "\n" + error_text + "\n";
  const UINT advice = device_connection::ConnectionAdvice(error->GetCode(), refresh);
  if (advice != 0) message += Text(advice);
  MessageBox(m_hWnd, message, Text(kErrorCaption).c_str(), MB_ICONERROR);
  if (!error->IsNonFatal()) SetStatusMessage(kStatusErrorBitmap);
  UpdateMenus(false, menu_bits::kOfflineGreyed, true);
  UpdateMenus(true, menu_bits::kOfflineEnabled, true);
}

// Everything of the connection before: the tree with its records, both
// lists, the placeholder files and the box list, so nothing of another
// device can show.
void CSHLIBSharedLibrary::ForgetShownDevice() {
  StopLoader();
  box_tree_.DeleteAllItems();
  DeleteDummyBitmaps(false);
  m_wndList.DeleteAllItems();
  TheBrowserState().list_selection_active = false;
  m_wndSettingsList.DeleteAllItems();
  box_tree_.ForgetBoxes();
}

bool CSHLIBSharedLibrary::ShowDeviceFromRoot() {
  HTREEITEM root = CreateTreeImageList();
  if (root == nullptr) return false;
  ShowAutoDownloadSettings();
  CSHLIBException error;
  if (box_tree_.LoadBoxesIntoTree(root, error) != 1) return false;
  m_wndTree.SelectItem(root);
  m_wndTree.Expand(root, TVE_EXPAND);
  TheBrowserState().browser_level = kLevelBoxes;
  ShowBoxList();
  SetStatusPaneText(TheBrowserState().device.device_address, 1);
  auto_download_.OfferAutoDownload();
  return true;
}

ConnectResult CSHLIBSharedLibrary::ConnectToCurrentDevice() {
  SHLIBBrowserState& state = TheBrowserState();
  SetStatusPaneText(state.device.device_address, 1);
  m_wndStatusBar.RefreshPanes(TRUE, TRUE);
  CWaitCursor wait;
  CSHLIBException error;
  const bool connected = OpenDeviceConnection(&error);
  ForgetShownDevice();
  if (!connected) {
    ShowConnectionFailure(&error, false);
    return ConnectResult::kFailed;
  }
  SetStatusMessage(kStatusConnectedBitmap);
  return ShowDeviceFromRoot() ? ConnectResult::kConnected : ConnectResult::kNoTree;
}

void CSHLIBSharedLibrary::RememberCurrentDevice() {
  const DeviceListTexts& device = TheBrowserState().device;
  RememberValue(RegValueEntry{remembered::kDeviceAddress, 0, device.device_address,
                              RegValueEntry::kText});
  RememberValue(RegValueEntry{remembered::kDeviceName, 0, device.device_name,
                              RegValueEntry::kText});
}

// --- Device discovery (32832).

void CSHLIBSharedLibrary::OnDiscoverDevices() {
  CWaitCursor wait;
  RunDiscoveryAndFollow();
  UpdateMenus(false, kSelectionCommands, true);
  SetStatusPaneText(TheBrowserState().device.device_address, 1);
}

// The browser moves only when the discovery wrote the device list and
// chose a device other than the one shown (or none is shown).
void CSHLIBSharedLibrary::RunDiscoveryAndFollow() {
  bool changed = false;
  {
    DeviceListWatch watch;
    if (!watch.armed()) return;
    ShowWindow(SW_HIDE);
    RunDeviceDiscovery(m_hLangModule);
    ShowWindow(SW_SHOW);
    changed = watch.Changed();
  }
  if (!HasLanguage()) return;
  mfd::registry::Key list =
      mfd::registry::Key::Open(HKEY_CURRENT_USER, kDeviceListKey, KEY_QUERY_VALUE);
  if (!list) return;
  const std::optional<std::string> chosen = list.GetString(Text(kChosenAddressValue));
  if (!chosen) return;
  DeviceListTexts& device = TheBrowserState().device;
  const device_connection::DiscoveryOutcome outcome{
      changed, CutToTextLimit(*chosen), device.device_address, m_wndTree.GetRootItem() != nullptr};
  if (device_connection::DiscoveryReconnects(outcome)) {
    device.device_address = outcome.chosen_address;
    device.device_name = CutToTextLimit(list.GetString(Text(kChosenNameValue)).value_or(""));
    if (ConnectToCurrentDevice() == ConnectResult::kConnected) RememberCurrentDevice();
  }
  if (RegCloseKey(list.release()) != ERROR_SUCCESS) {
    MessageBox(m_hWnd, Text(kDeviceListCloseFailedText), Text(kErrorCaption).c_str(), MB_ICONERROR);
  }
}

// --- Device selection (32833).

void CSHLIBSharedLibrary::OnSelectDevice() {
  CWaitCursor wait;
  if (!HasLanguage()) return;
  SHLIBBrowserState& state = TheBrowserState();
  if (LoadDeviceList(kDeviceListKey, m_hLangModule, &state.device, &TheDeviceList())) {
    CSHLIBMfpList dialog(this, &TheDeviceList(), &state.device);
    switch (dialog.DoModal()) {
      case IDOK:
        if (ConnectToCurrentDevice() == ConnectResult::kNoTree) return;
        break;
      case kEndBrowserAnswer:
        EndDialog(0);
        return;
      default:
        break;
    }
  }
  // Also after Cancel: the device shown stays the one remembered.
  RememberCurrentDevice();
}

// --- Refresh (32835).

void CSHLIBSharedLibrary::OnRefresh() {
  CWaitCursor wait;
  if (!HasLanguage()) return;
  StopLoader();
  CSHLIBException error;
  if (!OpenDeviceConnection(&error)) {
    ShowConnectionFailure(&error, true);
    return;
  }
  SetStatusMessage(kStatusConnectedBitmap);
  HTREEITEM item = m_wndTree.GetSelectedItem();
  if (item == nullptr) {
    RebuildFromRoot();
    return;
  }
  const ItemData data = m_wndTree.GetItemData(item);
  switch (KindOf(data)) {
    case ItemKind::kRoot:
      RefreshDeviceRoot();
      break;
    case ItemKind::kBox:
      RefreshBox(item);
      break;
    case ItemKind::kRecord:
      RefreshRecord(item, RecordOf(data));
      break;
    default:
      break;
  }
}

// The tree and the box list read afresh, with no box chosen.
void CSHLIBSharedLibrary::RebuildFromRoot() {
  ForgetShownDevice();
  UpdateMenus(false, kRebuildGreyed, true);
  TheBackEnd().selection().box = 0;
  TheBrowserState().current_box_index = -1;
  if (!ShowDeviceFromRoot()) return;
  SetStatusPaneText(Text(kReadyText), 0);
}

void CSHLIBSharedLibrary::RefreshDeviceRoot() {
  box_tree_.ForgetLastBoxItem();
  const int row = m_wndList.GetNextItem(-1, LVNI_SELECTED);
  if (!list_.SelectionInPlay() || BoxIndexOf(m_wndList.GetItemData(row)) < 0) {
    RebuildFromRoot();
    return;
  }
  OpenBoxRow(row);
}

void CSHLIBSharedLibrary::RefreshBox(HTREEITEM box_item) {
  const int row = m_wndList.GetNextItem(-1, LVNI_SELECTED);
  const SHLIB_TREE_ITEM* record = RecordOf(m_wndList.GetItemData(row));
  if (list_.SelectionInPlay() && record != nullptr) {
    if (box_tree_.BoxStillOpens(box_item, record)) OpenTreeChild(row, true);
    return;
  }
  TheBackEnd().selection().folder = 0;
  box_tree_.OpenBoxItem(box_item, 0);
  m_wndTree.SelectItem(box_item);
  m_wndTree.Expand(box_item, TVE_EXPAND);
}

void CSHLIBSharedLibrary::RefreshRecord(HTREEITEM item, SHLIB_TREE_ITEM* record) {
  if (record == nullptr || record->record == nullptr) return;
  if (!list_.SelectionInPlay()) {
    ClearListLevel();
    box_tree_.DeleteTreeChildren(item);
    if (!box_tree_.BoxStillOpens(item, record)) return;
    BoxSelection& selection = TheBackEnd().selection();
    selection.box = static_cast<DWORD>(record->box);
    selection.folder = static_cast<DWORD>(record->folder);
    selection.document = static_cast<DWORD>(record->document);
    box_tree_.ShowTreeItemContents();
    m_wndTree.SelectItem(item);
    m_wndTree.Expand(item, TVE_EXPAND);
    return;
  }
  selection_marks_.password_retry = true;
  const int row = m_wndList.GetNextItem(-1, LVNI_SELECTED);
  const SHLIB_TREE_ITEM* first = RecordOf(m_wndTree.GetItemData(m_wndTree.GetChildItem(item)));
  if (box_tree_.BoxStillOpens(item, first)) OpenTreeChild(row, false);
}
