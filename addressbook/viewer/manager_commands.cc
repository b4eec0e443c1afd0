// Find, LDAP Setting and Device Setting: each runs one of the manager's
// dialogs (bookmgr.so, loaded for the call) and then brings the window up
// to date: the search book or the Destinations dialog after Find, the
// device submenu after Device Setting.

#include <optional>

#include "common/bookapi/bookmgr.h"
#include "addressbook/viewer/address_viewer_dlg.h"
#include "addressbook/viewer/device_list.h"
#include "addressbook/viewer/manager_library.h"
#include "addressbook/viewer/run_parameters.h"
#include "addressbook/viewer/viewer_app.h"
#include "addressbook/viewer/viewer_ids.h"
#include "addressbook/viewer/viewer_language.h"
#include "platform/win32/module.h"

namespace mfd::bookview {
namespace {

constexpr UINT kTextBadExport = 102;

// What the search dialog ended with.
constexpr int kAddedToSearchBook = 1;
constexpr int kPickedDestinations = 2;

// `name` of the manager, loaded for `call`; false after box 335 or 102.
template <typename Fn, typename Call>
bool WithManagerExport(CWnd* owner, const char* name, Call call) {
  const win32::Library manager = LoadManager(owner);
  if (!manager) return false;
  const auto function = ManagerExport<Fn>(owner, manager, name, kTextBadExport);
  if (function == nullptr) return false;
  call(function);
  return true;
}

}  // namespace

void CAddressViewerDlg::OnFind() {
  bars_.ClearHelp();
  const kvlang::LanguageLibrary language = LoadLanguage(this);
  if (!language) return;
  FindContactState state{};
  state.entryCount = picks_.m_nSelSections;
  state.faxAllowed = m_bFaxEnabled ? 1 : 0;
  state.mailAllowed = m_bMailEnabled ? 1 : 0;
  state.maxDestinations = g_nMaxDestinations;
  state.selectedCount = picks_.m_nSelectedContacts;
  state.faxCount = picks_.m_nFaxSelections;
  state.mailCount = picks_.m_nMailSelections;
  int outcome = 0;
  const CAddressViewerApp& app = TheViewerApp();
  const bool called = WithManagerExport<FindContactFn>(this, "FindContact", [&](FindContactFn find) {
    outcome = find(app.m_bSortAscending ? 1 : 0, app.m_nSortField, &state);
  });
  if (!called) return;
  picks_.m_nSelSections = state.entryCount;
  picks_.m_nSelectedContacts = state.selectedCount;
  picks_.m_nFaxSelections = state.faxCount;
  picks_.m_nMailSelections = state.mailCount;
  if (outcome == kAddedToSearchBook) {
    tree_.m_wndTree.SelectItem(tree_.m_hRootItem);
    tree_.m_wndTree.SelectItem(tree_.m_hSearchBookItem);
  } else if (outcome == kPickedDestinations) {
    tree_.m_wndTree.SelectItem(tree_.m_hRootItem);
    OnSelection();
  }
}

void CAddressViewerDlg::OnLdapSetting() {
  const kvlang::LanguageLibrary language = LoadLanguage(this);
  if (!language) return;
  WithManagerExport<GetLDAPServerSettingsFn>(this, "GetLDAPServerSettings",
                                             [](GetLDAPServerSettingsFn settings) { settings(); });
}

// The window hides while the management server's discovery dialog runs.
// When the current index then names another device (or the same name at
// another address), the old device's copy and picks go, as when the user
// chooses another device.
void CAddressViewerDlg::OnDeviceSetting() {
  const kvlang::LanguageLibrary language = LoadLanguage(this);
  if (!language) return;
  const std::optional<RegisteredDevice> before = ReadRegisteredDevice(devices_.current_device());
  const bool called = WithManagerExport<GetDeviceSettingsFn>(this, "GetDeviceSettings", [&](GetDeviceSettingsFn settings) {
    ShowWindow(SW_HIDE);
    settings();
    ShowWindow(SW_SHOW);
    SetForegroundWindow();
  });
  if (!called) return;
  devices_.RebuildDeviceMenu(language.get());
  if (ReadRegisteredDevice(devices_.current_device()) != before) ForgetDeviceBook();
}

}  // namespace mfd::bookview
