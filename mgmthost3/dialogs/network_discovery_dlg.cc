#include "mgmthost3/dialogs/network_discovery_dlg.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <optional>

#include "common/docmonsettings/docmon_settings.h"
#include "common/elements/discovery_ids.h"
#include "common/elements/mgtctl_idl.h"
#include "mgmthost3/dialogs/device_filter.h"
#include "mgmthost3/dialogs/dialog_ids.h"
#include "mgmthost3/dialogs/discovery_settings_dlg.h"
#include "mgmtshared/discoveryui/language_texts.h"
#include "mgmtshared/discoveryui/device_link.h"
#include "mgmtshared/discoveryui/device_rows.h"
#include "mgmtshared/discoveryui/local_network.h"
#include "mgmtshared/discoveryui/ipv4_range.h"
#include "platform/com/bstr.h"
#include "platform/com/variant.h"
#include "platform/registry/registry.h"
#include "platform/ui/data_exchange.h"
#include "platform/ui/gdi.h"
#include "platform/ui/help.h"
#include "platform/ui/message_box.h"
#include "platform/ui/text_metrics.h"
#include "platform/win32/module.h"
#include "platform/win32/trace.h"

namespace mfd::mgmthost3 {
using discoveryui::LanguageTexts;
namespace {

constexpr UINT_PTR kFirstTimer = 0x5B01;
constexpr UINT kTextIdle = 30;
constexpr UINT kTextOpening = 8;
constexpr UINT kTextNetWareTooOld = 40;

// The family of the family test, asked anew at every use.
int Family() { return docmon::ProbeLanguageDll() ? 3 : 2; }

std::string Text(const VARIANT& value) {
  com::Variant text;
  if (FAILED(VariantChangeType(&text, &value, 0, VT_BSTR))) return {};
  return com::BstrToUtf8(text.bstrVal);
}

bool BecameSelected(const NMLISTVIEW& change) {
  return (change.uChanged & LVIF_STATE) != 0 && (change.uNewState & LVIS_SELECTED) != 0 &&
         (change.uOldState & LVIS_SELECTED) == 0;
}

}  // namespace

CMvxDiscoveryDlg::CMvxDiscoveryDlg(CWnd* parent)
    : CDialog(kNetworkDiscoveryDialog, parent),
      session_(*this, *this, *this, discoveryui::ServiceSearchPlan(kFirstTimer)) {
  RegisterDiscoveryResources();
}

CMvxDiscoveryDlg::~CMvxDiscoveryDlg() = default;

void CMvxDiscoveryDlg::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_Control(dx, kIdDiscoveredList, discovered_);
  DDX_Control(dx, kIdMgtControl, mgt_);
  if (!dx->m_bSaveAndValidate || !initialised_) return;
  SaveSearchSettings();
  m_SelectedAddress = RowSelected() ? discovered_.GetItemText(selected_row_, 1) : std::string();
}

BOOL CMvxDiscoveryDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  std::optional<LanguageTexts> texts = LanguageTexts::Load();
  if (!texts) return FALSE;

  link_.SubclassDlgItem(kIdLink, this);
  RECT link{};
  link_.GetWindowRect(&link);
  link_height_ = link.bottom - link.top;
  ShowLink(false);
  const std::pair<int, UINT> labels[] = {{kIdStart, kTextStart}, {kIdAdvanced, 4}, {kIdHelp, 5},
                                         {IDCANCEL, 6},          {IDOK, 7},        {kIdStatus, kTextOpening}};
  for (const auto& label : labels) SetDlgItemText(label.first, (*texts)(label.second));
  SetDlgItemText(kIdStatus, (*texts)(kTextIdle));

  RECT client{};
  discovered_.GetClientRect(&client);
  const int width = (client.right - client.left) / 3;
  int column = 0;
  for (UINT heading : {24u, 25u, 28u}) {
    discovered_.InsertColumn(column++, (*texts)(heading), LVCFMT_LEFT, width);
  }
  session_.CreateAnimation();
  discovered_.SetImageList(&session_.small_images(), LVSIL_SMALL);

  const int family = Family();
  CheckInstalledProtocols2(family);
  ReadSearchSettings(family);
  initialised_ = true;
  return TRUE;
}

void CMvxDiscoveryDlg::CheckInstalledProtocols2(int family) {
  // This platform counts as NT.
  required_major_ = docmon::GetDocMonSetting(kSettingNetwareMajorNT, family);
  required_minor_ = docmon::GetDocMonSetting(kSettingNetwareMinorNT, family);
  const discoveryui::TcpIpState tcpip = discoveryui::CheckTcpIp();
  tcpip_installed_ = tcpip.installed;
  local_address_ = tcpip.local_address;
  subnet_mask_ = tcpip.subnet_mask;
  const discoveryui::NetWareState netware =
      discoveryui::CheckNetWareClient(required_major_, required_minor_);
  ipx_installed_ = netware.ipx_installed;
  netware_too_old_ = netware.too_old;
  installed_major_ = netware.major;
  installed_minor_ = netware.minor;
}

void CMvxDiscoveryDlg::ReadSearchSettings(int family) {
  using docmon::GetDocMonSetting;
  if (tcpip_installed_) {
    use_local_subnet_ = GetDocMonSetting(docmon::kSettingDoIpDiscoveryUseSubnet, family) != 0;
    tcpip_search_ = GetDocMonSetting(docmon::kSettingDoIpDiscovery, family) != 0;
  } else {
    tcpip_search_ = false;
    use_local_subnet_ = true;
  }
  ipx_search_ = ipx_installed_ && GetDocMonSetting(docmon::kSettingDoIpxDiscovery, family) != 0;
  find_xj3030_ = 0;
  find_qv2_ = 0;
  // The range is read back from the key it is saved to.
  from_ = docmon::GetDocMonString(docmon::kSettingRangeFrom, family);
  to_ = docmon::GetDocMonString(docmon::kSettingRangeTo, family);
  if ((tcpip_search_ && use_local_subnet_) || !discoveryui::ParseIpv4(from_) ||
      !discoveryui::ParseIpv4(to_)) {
    // The mask's network and broadcast addresses.
    discoveryui::GetSubnetRange(subnet_mask_, local_address_, &from_, &to_);
  }
  last_discovered_.Load(discoveryui::LastDiscoveredKeyPath(docmon::FamilyRootKey(family)));
}

void CMvxDiscoveryDlg::SaveSearchSettings() {
  const int family = Family();
  docmon::SetDocMonSetting(docmon::kSettingDoIpDiscoveryUseSubnet, use_local_subnet_, family);
  docmon::SetDocMonSetting(docmon::kSettingDoIpDiscovery, tcpip_search_, family);
  docmon::SetDocMonSetting(docmon::kSettingDoIpxDiscovery, ipx_search_, family);
  docmon::SetDocMonSettingText(docmon::kSettingRangeFrom, from_, family);
  docmon::SetDocMonSettingText(docmon::kSettingRangeTo, to_, family);
}

// --- Search -----------------------------------------------------------------

void CMvxDiscoveryDlg::OnStartDiscovery() {
  if (session_.idle() && m_nDeviceFilter == 0) {
    discovered_.DeleteAllItems();
    selected_row_ = -1;
    return;
  }
  session_.Press();
}

bool CMvxDiscoveryDlg::miConfigureSettings() {
  com::Variant tcpip(static_cast<LONG>(tcpip_search_ ? 1 : 0));
  if (FAILED(mgt_.setElement(EID_DISCIPENABLED, 0, &tcpip))) {
    Trace("CMvxDiscoveryDlg: TCP/IP search refused");
    return false;
  }
  if (tcpip_search_) {
    // The service drops an entry set to an empty text, and a set past the
    // end of its list appends: blanking entry 0 as often as it has entries
    // empties the list, and the entries below go in in order.
    int stored = 0;
    if (FAILED(mgt_.getElementCount(EID_DISCIPRANGE, &stored))) stored = 0;
    for (int i = 0; i < stored; ++i) {
      com::Variant blank(std::string{});
      if (FAILED(mgt_.setElement(EID_DISCIPRANGE, 0, &blank))) {
        Trace("CMvxDiscoveryDlg: the earlier ranges cannot be removed");
        return false;
      }
    }
    // Entry i: LastDiscovered record i when it lies in the range; entry n
    // (n records): the range.
    const auto& records = last_discovered_.records();
    const int n = static_cast<int>(records.size());
    int listed = 0;  // where the next entry lands
    for (int i = 0; i <= n; ++i) {
      std::string entry;
      if (i == n) {
        entry = from_ + "::" + to_;
      } else if (discoveryui::IsAddressInRange(records[i].address, from_, to_)) {
        entry = records[i].address + "::" + records[i].address;
      } else {
        continue;
      }
      com::Variant value(entry);
      if (FAILED(mgt_.setElement(EID_DISCIPRANGE, i, &value))) {
        Trace("CMvxDiscoveryDlg: range entry %d \"%s\" refused", i, entry.c_str());
        // The service keeps a refused text in its list, where it would
        // refuse every later setting: take it out again.
        com::Variant blank(std::string{});
        mgt_.setElement(EID_DISCIPRANGE, listed, &blank);
        return false;
      }
      ++listed;
    }
  }
  com::Variant ipx(static_cast<LONG>(ipx_search_ ? 1 : 0));
  if (FAILED(mgt_.setElement(EID_DISCIPXENABLED, 0, &ipx))) {
    Trace("CMvxDiscoveryDlg: IPX search refused");
    return false;
  }
  return true;
}

bool CMvxDiscoveryDlg::miStartDiscovery() {
  com::Variant unused;
  const HRESULT hr = mgt_.processCommand(MI_COMMAND_START_ASYNC_DISCOVERY, &unused);
  if (FAILED(hr)) Trace("CMvxDiscoveryDlg: discovery not started (0x%08X)", static_cast<unsigned>(hr));
  return SUCCEEDED(hr);
}

bool CMvxDiscoveryDlg::miStopDiscovery() {
  com::Variant unused;
  // Without an abort no end of the run is reported either.
  return SUCCEEDED(mgt_.processCommand(MI_COMMAND_ABORT_DISCOVERY, &unused));
}

void CMvxDiscoveryDlg::SearchBegins() {
  mgt_.select(MI_SELECT_DEVICE, -1);
  for (int id : {kIdAdvanced, IDOK, IDCANCEL}) GetDlgItem(id)->EnableWindow(FALSE);
  ShowLink(false);
  if (std::optional<LanguageTexts> texts = LanguageTexts::Load()) {
    SetDlgItemText(kIdStart, (*texts)(kTextStop));
    SetDlgItemText(kIdStatus, (*texts)(kTextSearching));
  }
  discovered_.DeleteAllItems();
  selected_row_ = -1;
}

void CMvxDiscoveryDlg::EnableSearchCommands(bool on) {
  std::optional<LanguageTexts> texts = LanguageTexts::Load();
  if (texts && !on) SetDlgItemText(kIdStart, (*texts)(kTextStart));
  for (int id : {kIdStart, IDOK, IDCANCEL, kIdAdvanced}) {
    GetDlgItem(id)->EnableWindow(on ? TRUE : FALSE);
  }
  ShowLink(on && RowSelected());
  if (texts) SetDlgItemText(kIdStatus, (*texts)(on ? kTextChoose : kTextWait));
}

void CMvxDiscoveryDlg::SearchEnded() {
  GetDlgItem(IDOK)->EnableWindow(RowSelected());
  ShowLink(RowSelected());
  SaveLastDiscovered(Family());
}

void CMvxDiscoveryDlg::SaveLastDiscovered(int family) {
  registry::Key key = registry::Key::Open(
      HKEY_CURRENT_USER, discoveryui::LastDiscoveredKeyPath(docmon::FamilyRootKey(family)),
      KEY_ALL_ACCESS);
  if (key) {
    for (const discoveryui::LastDiscoveredRecord& record : last_discovered_.records()) {
      discoveryui::AddLastDiscoveredValue(key, record.address);
    }
  }
  last_discovered_ = {};
}

void CMvxDiscoveryDlg::OnTimer(UINT_PTR id) { session_.OnTimer(id); }

void CMvxDiscoveryDlg::OnPaint() { session_.Paint(); }

// --- Control events ---------------------------------------------------------

void CMvxDiscoveryDlg::OnMgtInterfaceNotify(int code, int, int, int, int, int,
                                            const VARIANT& data) {
  if (code == MI_NOTIFY_DISCOVERY_COMPLETE) {
    session_.ReportEnd();
    docmon::SetDocMonSetting(docmon::kSettingDiscoveryIsVirgin, 0, Family());
    return;
  }
  if (code != MI_NOTIFY_ADDED_DEVICE) return;
  com::Variant number;
  if (FAILED(VariantChangeType(&number, &data, 0, VT_I4))) return;
  const FoundDevice device = miGetDevice(number.lVal);
  if (!FilterListsModel(m_nDeviceFilter, device.model)) return;
  const discoveryui::DeviceRow row{device.name, device.address, device.location, ""};
  discoveryui::AddDiscoveredDevice(discovered_, row, device.tandem, last_discovered_);
}

CMvxDiscoveryDlg::FoundDevice CMvxDiscoveryDlg::miGetDevice(int index) {
  FoundDevice device;
  if (FAILED(mgt_.select(MI_SELECT_DEVICE, index)) ||
      FAILED(mgt_.select(MI_SELECT_TANDEM_DEVICE, index))) {
    return device;
  }
  // A failing read ends the reading with what was read.
  auto read = [&](int id, std::string* text) {
    com::Variant value;
    if (FAILED(mgt_.getElement(id, index, &value))) return false;
    *text = Text(value);
    return true;
  };
  if (!read(EID_DISCDEVICENAME, &device.name)) return device;
  if (device.name.empty() && !read(EID_DISCDEVICENAME2, &device.name)) return device;
  if (!read(EID_DISCDEVICEADDRESS, &device.address)) return device;
  if (!read(EID_DISCLOCATION, &device.location)) return device;
  com::Variant tandem, number;
  if (FAILED(mgt_.getElement(EID_DISCTANDEM, index, &tandem))) return device;
  if (SUCCEEDED(VariantChangeType(&number, &tandem, 0, VT_I4))) device.tandem = number.lVal;
  read(EID_DISCMODEL, &device.model);
  return device;
}

// --- List, link, settings, help, close ---------------------------------------

bool CMvxDiscoveryDlg::RowSelected() const {
  return selected_row_ >= 0 && selected_row_ < discovered_.GetItemCount();
}

void CMvxDiscoveryDlg::ShowLink(bool shown) {
  // The name comes from the device and the link goes to the desktop's
  // opener: only a host name makes a link.
  const std::string text =
      shown ? discoveryui::DeviceLink(discovered_.GetItemText(selected_row_, 1),
                                      discovered_.GetItemText(selected_row_, 0), std::nullopt)
            : std::string();
  link_.SetWindowText(text);
  link_.EnableWindow(text.empty() ? FALSE : TRUE);
  SIZE size{0, 0};
  if (!text.empty()) {
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, ui::GetWindowFont(link_.GetSafeHwnd()));
    GetTextExtentPoint32(dc, text.c_str(), static_cast<int>(text.size()), &size);
    SelectObject(dc, old);
    DeleteDC(dc);
  }
  link_.SetWindowPos(nullptr, 0, 0, size.cx, link_height_, SWP_NOMOVE | SWP_NOZORDER);
}

void CMvxDiscoveryDlg::OnDiscoveredItemChanged(NMHDR* hdr, LRESULT* result) {
  const auto& change = *reinterpret_cast<const NMLISTVIEW*>(hdr);
  *result = 0;
  if (!BecameSelected(change)) return;
  selected_row_ = change.iItem;
  const bool usable = RowSelected() && !session_.busy();
  GetDlgItem(IDOK)->EnableWindow(usable);
  if (usable) ShowLink(true);
}

void CMvxDiscoveryDlg::OnAdvanced() {
  std::optional<LanguageTexts> texts = LanguageTexts::Load();
  if (!texts) return;
  if (netware_too_old_) {
    char text[512];
    std::snprintf(text, sizeof text, (*texts)(kTextNetWareTooOld).c_str(), installed_major_,
                  installed_minor_, required_major_, required_minor_);
    MessageBox(m_hWnd, text, (*texts)(kTextWarningCaption).c_str(), MB_OK | MB_ICONEXCLAMATION);
  }
  CMvxDiscoveryCfgDlg settings(tcpip_search_, ipx_search_, tcpip_installed_, ipx_installed_,
                               find_xj3030_, find_qv2_, find_xj3040_, use_local_subnet_,
                               subnet_mask_, local_address_, from_, to_, this);
  if (settings.DoModal() != IDOK) return;
  tcpip_search_ = settings.m_bTcpIpSearch != 0;
  ipx_search_ = settings.m_bIpxSearch != 0;
  find_xj3030_ = settings.m_bFindXj3030;
  find_qv2_ = settings.m_bFindQv2;
  find_xj3040_ = settings.m_bFindXj3040;
  use_local_subnet_ = settings.m_bUseLocalSubnet != 0;
  from_ = settings.m_From;
  to_ = settings.m_To;
  m_nDeviceFilter = FilterFromFlags(find_xj3030_ != 0, find_qv2_ != 0, find_xj3040_ != 0);
}

void CMvxDiscoveryDlg::OnHelp() {
  const std::string file =
      (std::filesystem::path(win32::ProgramFolder()) / kHelpFile).string();
  HtmlHelp(m_hWnd, file, HH_HELP_CONTEXT, kHelpNetworkDiscovery);
}

void CMvxDiscoveryDlg::OnClose() {
  if (session_.busy()) return;
  Default();
}

// Neither F1 nor the document monitor's exit message is handled here: the
// dialog stays open when the monitor ends.
const MessageMap* CMvxDiscoveryDlg::GetMessageMap() const {
  using T = CMvxDiscoveryDlg;
  static const MessageMap map =
      MessageMapBuilder<T>(CDialog::GetMessageMap())
          .OnCommand(kIdStart, &T::OnStartDiscovery)
          .OnTimer(&T::OnTimer)
          .OnMessage(WM_PAINT, &T::OnPaint)
          .OnCommand(kIdAdvanced, &T::OnAdvanced)
          .OnMessage(WM_CLOSE, &T::OnClose)
          .OnNotify(LVN_ITEMCHANGED, kIdDiscoveredList, &T::OnDiscoveredItemChanged)
          .OnCommand(kIdHelp, &T::OnHelp);
  return &map;
}

const EventSinkMap* CMvxDiscoveryDlg::GetEventSinkMap() const {
  static const EventSinkMap map =
      EventSinkMapBuilder<CMvxDiscoveryDlg>(CDialog::GetEventSinkMap())
          .OnEvent(kIdMgtControl, mi_dispid::kOnNotify, &CMvxDiscoveryDlg::OnMgtInterfaceNotify);
  return &map;
}

}  // namespace mfd::mgmthost3
