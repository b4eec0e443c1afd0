/*
 * Carries the network search choices from the constructor's arguments into the controls and back
 * into the public members. The constructor first adapts them to what is installed, DoDataExchange
 * moves them in both directions, and InitNetworkGroup attaches, enables and labels the controls.
 * The click handlers then keep the enabling in step with the check boxes and radio buttons. The
 * two range controls keep their address in the object, so they can be filled before they are
 * attached to a window.
 */
#include "mgmtshared/discoveryui/discovery_settings_dlg.h"

#include <utility>

#include "mgmtshared/discoveryui/discovery_help.h"
#include "mgmtshared/discoveryui/ipv4_range.h"
#include "mgmtshared/discoveryui/local_network.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/data_exchange.h"
#include "platform/ui/message_box.h"

using namespace mfd::discoveryui;

namespace {

constexpr char kNoAddress[] = "0.0.0.0";
constexpr UINT kTextReversedRange = 39;
constexpr UINT kTextWarningCaption = 55;
constexpr UINT kTextLocalSubnet = 10;
constexpr UINT kTextNoLocalSubnet = 933;

}  // namespace

// local_subnet_ is worked out from the member local_address_, as the parameter has been moved from
// by then; this relies on local_address_ being declared first in the class.
CDiscoverySettingsDlg::CDiscoverySettingsDlg(UINT template_id, const NetworkGroupLayout& layout,
                                             int tcpip_search, int ipx_search, int tcpip_installed,
                                             int ipx_installed, int use_local_subnet,
                                             std::string subnet_mask, std::string local_address,
                                             std::string from, std::string to, CWnd* parent)
    : CDialog(template_id, parent),
      m_bTcpIpSearch(tcpip_search),
      m_bIpxSearch(ipx_search),
      m_bUseLocalSubnet(use_local_subnet),
      m_From(std::move(from)),
      m_To(std::move(to)),
      layout_(layout),
      tcpip_installed_(tcpip_installed),
      ipx_installed_(ipx_installed),
      subnet_mask_(std::move(subnet_mask)),
      local_address_(std::move(local_address)),
      local_subnet_(HasLocalSubnet(local_address_)) {
  if (!tcpip_installed_) {
    m_bTcpIpSearch = 0;
    m_bUseLocalSubnet = 1;
    m_From = m_To = kNoAddress;
  } else if (!local_subnet_) {
    // TCP/IP without a local subnet leaves just the explicit range to choose.
    m_bUseLocalSubnet = 0;
  }
}

const MessageMap* CDiscoverySettingsDlg::GetMessageMap() const {
  using T = CDiscoverySettingsDlg;
  static const MessageMap map = MessageMapBuilder<T>(CDialog::GetMessageMap())
                                    .OnControl(BN_CLICKED, kIdLocalSubnet, &T::OnSearchLocalSubnet)
                                    .OnControl(BN_CLICKED, kIdSpecifyRange, &T::OnSpecifyRange)
                                    .OnControl(BN_CLICKED, kIdTcpIpSearch, &T::OnTcpIpSearch)
                                    .OnControl(BN_CLICKED, kIdIpxSearch, &T::OnIpxSearch)
                                    .OnControl(BN_CLICKED, IDHELP, &T::OnHelp);
  return &map;
}

void CDiscoverySettingsDlg::TakeNetworkSettings(mfd::discoveryui::SearchSettings& settings) const {
  settings.tcpip_search = m_bTcpIpSearch != 0;
  settings.ipx_search = m_bIpxSearch != 0;
  settings.use_local_subnet = m_bUseLocalSubnet != 0;
  settings.from = m_From;
  settings.to = m_To;
}

void CDiscoverySettingsDlg::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  if (!LanguageTexts::Load()) {
    ShowLanguageLibraryMissing(m_hWnd);
    return;
  }
  // The radio group counts from kIdLocalSubnet: 0 is the local subnet, 1 the explicit range, so
  // the flag is inverted here and again on the way back.
  int range_choice = m_bUseLocalSubnet ? 0 : 1;
  DDX_Radio(dx, kIdLocalSubnet, range_choice);
  DDX_Check(dx, kIdTcpIpSearch, m_bTcpIpSearch);
  DDX_Check(dx, kIdIpxSearch, m_bIpxSearch);
  ExchangeDevices(dx);
  if (!dx->m_bSaveAndValidate) {
    from_.SetAddressText(tcpip_installed_ ? m_From.c_str() : kNoAddress);
    to_.SetAddressText(tcpip_installed_ ? m_To.c_str() : kNoAddress);
    return;
  }
  // Held in locals until the order is checked; the assignments to m_From and m_To come last.
  const std::string from = FormatIpv4(from_.GetAddressValue());
  const std::string to = FormatIpv4(to_.GetAddressValue());
  m_bUseLocalSubnet = range_choice == 0 ? 1 : 0;
  // Checked whichever radio button is chosen. The focus goes back to the from field so that the
  // range can be corrected.
  if (IsRangeReversed(to, from)) {
    ShowTextBox(m_hWnd, kTextReversedRange, kTextWarningCaption, MB_ICONWARNING);
    GotoDlgCtrl(&from_);
    dx->PrepareCtrl(kIdFrom);
    dx->Fail();
  }
  m_From = from;
  m_To = to;
}

BOOL CDiscoverySettingsDlg::PreTranslateMessage(MSG* msg) {
  // F1 is not consumed here; the message still goes on to the base class.
  if (layout_.help_on_f1 && msg->message == WM_KEYDOWN && msg->wParam == VK_F1) OnHelp();
  return CDialog::PreTranslateMessage(msg);
}

// True without TCP/IP as well, so that the button keeps its normal label; m_bTcpIpSearch, which is
// 0 then, greys it instead.
bool CDiscoverySettingsDlg::LocalSubnetUsable() const { return !tcpip_installed_ || local_subnet_; }

void CDiscoverySettingsDlg::Enable(int id, bool on) {
  // An id the dialog does not have is passed over.
  if (CWnd* control = GetDlgItem(id)) control->EnableWindow(on ? TRUE : FALSE);
}

void CDiscoverySettingsDlg::InitNetworkGroup(const LanguageTexts& texts, bool ipx_refused) {
  Enable(kIdSpecifyRange, m_bTcpIpSearch != 0);
  Enable(kIdLocalSubnet, m_bTcpIpSearch != 0 && LocalSubnetUsable());
  Enable(kIdTcpIpSearch, tcpip_installed_ != 0);
  Enable(kIdIpxSearch, ipx_installed_ != 0 && !ipx_refused);
  // Provisional: OnTcpIpSearch at the end sets both fields again from the check box and the radio
  // button.
  Enable(kIdFrom, tcpip_installed_ != 0);
  Enable(kIdTo, tcpip_installed_ != 0);
  if (!tcpip_installed_) CheckDlgButton(kIdTcpIpSearch, BST_UNCHECKED);
  // The box itself is unchecked because OnIpxSearch below reads it back, which also clears
  // m_bIpxSearch.
  if (!ipx_installed_ || ipx_refused) CheckDlgButton(kIdIpxSearch, BST_UNCHECKED);
  // Attached before OnSearchLocalSubnet, which disables both windows and writes addresses into
  // them.
  from_.SubclassDlgItem(kIdFrom, this);
  to_.SubclassDlgItem(kIdTo, this);
  if (m_bTcpIpSearch && m_bUseLocalSubnet) OnSearchLocalSubnet();
  const std::pair<int, UINT> labels[] = {{kIdIpxSearch, 78},
                                         {kIdTcpIpSearch, 9},
                                         {kIdLocalSubnet, LocalSubnetUsable() ? kTextLocalSubnet : kTextNoLocalSubnet},
                                         {kIdSpecifyRange, 11},
                                         {layout_.from_label, 12},
                                         {layout_.to_label, 13},
                                         {IDOK, 7},
                                         {IDCANCEL, 6},
                                         {IDHELP, 5}};
  for (const auto& [id, text] : labels) SetDlgItemText(id, texts(text));
  // Called as if clicked, so that members and enabling agree with the boxes. The radio buttons
  // must have been set by the data exchange before this.
  OnTcpIpSearch();
  OnIpxSearch();
}

void CDiscoverySettingsDlg::OnSearchLocalSubnet() {
  from_.EnableWindow(FALSE);
  to_.EnableWindow(FALSE);
  if (!tcpip_installed_) return;
  // The mask's network and broadcast addresses (a mask of 0.0.0.0 gives
  // every address).
  const Ipv4Range range =
      LocalSubnetRange(ParseIpv4(subnet_mask_).value_or(0), ParseIpv4(local_address_).value_or(0));
  from_.SetAddress(range.from);
  to_.SetAddress(range.to);
}

// The addresses stay as they are, so after a switch from the local subnet its limits are the
// starting point for editing.
void CDiscoverySettingsDlg::OnSpecifyRange() {
  from_.EnableWindow(TRUE);
  to_.EnableWindow(TRUE);
}

void CDiscoverySettingsDlg::OnTcpIpSearch() {
  m_bTcpIpSearch = IsDlgButtonChecked(kIdTcpIpSearch) != 0 ? 1 : 0;
  Enable(kIdSpecifyRange, m_bTcpIpSearch != 0);
  Enable(kIdLocalSubnet, m_bTcpIpSearch != 0 && LocalSubnetUsable());
  const bool range = m_bTcpIpSearch != 0 && IsDlgButtonChecked(kIdLocalSubnet) == 0;
  Enable(kIdFrom, range);
  Enable(kIdTo, range);
}

void CDiscoverySettingsDlg::OnIpxSearch() {
  m_bIpxSearch = IsDlgButtonChecked(kIdIpxSearch) != 0 ? 1 : 0;
}

void CDiscoverySettingsDlg::OnHelp() { ShowDiscoveryHelp(m_hWnd, layout_.help_context); }
