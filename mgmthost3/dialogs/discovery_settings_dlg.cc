#include "mgmthost3/dialogs/discovery_settings_dlg.h"

#include <filesystem>
#include <utility>

#include "mgmthost3/dialogs/dialog_ids.h"
#include "mgmtshared/discoveryui/language_texts.h"
#include "mgmtshared/discoveryui/ipv4_range.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/data_exchange.h"
#include "platform/ui/help.h"
#include "platform/ui/message_box.h"
#include "platform/win32/module.h"

namespace mfd::mgmthost3 {
using discoveryui::LanguageTexts;
using discoveryui::ShowLanguageLibraryMissing;
namespace {

constexpr char kNoAddress[] = "0.0.0.0";
constexpr UINT kTextReversedRange = 39;

}  // namespace

CMvxDiscoveryCfgDlg::CMvxDiscoveryCfgDlg(int tcpip_search, int ipx_search, int tcpip_installed,
                                         int ipx_installed, int find_xj3030, int find_qv2,
                                         int find_xj3040, int use_local_subnet,
                                         std::string subnet_mask, std::string local_address,
                                         std::string from, std::string to, CWnd* parent)
    : CDialog(kDiscoveryCfgDialog, parent),
      m_bTcpIpSearch(tcpip_search),
      m_bIpxSearch(ipx_search),
      m_bFindXj3030(find_xj3030),
      m_bFindQv2(find_qv2),
      m_bFindXj3040(find_xj3040),
      m_bUseLocalSubnet(use_local_subnet),
      m_From(std::move(from)),
      m_To(std::move(to)),
      tcpip_installed_(tcpip_installed),
      ipx_installed_(ipx_installed),
      subnet_mask_(std::move(subnet_mask)),
      local_address_(std::move(local_address)) {
  RegisterDiscoveryResources();
  if (!tcpip_installed_) {
    m_bTcpIpSearch = 0;
    m_bUseLocalSubnet = 1;
    m_From = m_To = kNoAddress;
  }
}

void CMvxDiscoveryCfgDlg::Enable(int id, bool on) {
  if (CWnd* control = GetDlgItem(id)) control->EnableWindow(on ? TRUE : FALSE);
}

void CMvxDiscoveryCfgDlg::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  std::optional<LanguageTexts> texts = LanguageTexts::Load();
  if (!texts) {
    ShowLanguageLibraryMissing(m_hWnd);
    return;
  }
  int range_choice = m_bUseLocalSubnet ? 0 : 1;
  DDX_Radio(dx, kIdLocalSubnet, range_choice);
  DDX_Check(dx, kIdTcpIpSearch, m_bTcpIpSearch);
  DDX_Check(dx, kIdIpxSearch, m_bIpxSearch);
  DDX_Check(dx, kIdFindXj3030, m_bFindXj3030);
  DDX_Check(dx, kIdFindQv2, m_bFindQv2);
  DDX_Check(dx, kIdFindXj3040, m_bFindXj3040);
  if (!dx->m_bSaveAndValidate) {
    from_.SetAddressText(tcpip_installed_ ? m_From.c_str() : kNoAddress);
    to_.SetAddressText(tcpip_installed_ ? m_To.c_str() : kNoAddress);
    return;
  }
  const std::string from = discoveryui::FormatIpv4(from_.GetAddressValue());
  const std::string to = discoveryui::FormatIpv4(to_.GetAddressValue());
  m_bUseLocalSubnet = range_choice == 0 ? 1 : 0;
  if (discoveryui::IsRangeReversed(to, from)) {
    MessageBox(m_hWnd, (*texts)(kTextReversedRange), (*texts)(kTextWarningCaption).c_str(),
               MB_OK | MB_ICONWARNING);
    GotoDlgCtrl(&from_);
    dx->PrepareCtrl(kIdFrom);
    dx->Fail();
  }
  m_From = from;
  m_To = to;
}

BOOL CMvxDiscoveryCfgDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  std::optional<LanguageTexts> texts = LanguageTexts::Load();
  if (!texts) return FALSE;
  Enable(kIdSpecifyRange, m_bTcpIpSearch != 0);
  Enable(kIdLocalSubnet, m_bTcpIpSearch != 0);
  const bool range = m_bTcpIpSearch != 0 && m_bUseLocalSubnet == 0;
  Enable(kIdFrom, range);
  Enable(kIdTo, range);
  Enable(kIdTcpIpSearch, tcpip_installed_ != 0);
  Enable(kIdIpxSearch, ipx_installed_ != 0);
  if (!tcpip_installed_) CheckDlgButton(kIdTcpIpSearch, BST_UNCHECKED);
  if (!ipx_installed_) CheckDlgButton(kIdIpxSearch, BST_UNCHECKED);
  from_.SubclassDlgItem(kIdFrom, this);
  to_.SubclassDlgItem(kIdTo, this);
  if (m_bTcpIpSearch && m_bUseLocalSubnet) OnSearchLocalSubnet();
  const std::pair<int, UINT> labels[] = {
      {kIdDevicesGroup, 16}, {kIdFindXj3030, 110}, {kIdFindQv2, 112},    {kIdFindXj3040, 111},
      {kIdIpxSearch, 78},    {kIdTcpIpSearch, 9},  {kIdLocalSubnet, 10}, {kIdSpecifyRange, 11},
      {kIdFromLabel, 12},    {kIdToLabel, 13},     {IDOK, 7},            {IDCANCEL, 6},
      {kIdHelp, 5}};
  for (const auto& label : labels) SetDlgItemText(label.first, (*texts)(label.second));
  return TRUE;
}

void CMvxDiscoveryCfgDlg::OnSearchLocalSubnet() {
  from_.EnableWindow(FALSE);
  to_.EnableWindow(FALSE);
  if (!tcpip_installed_) return;
  // The mask's network and broadcast addresses (a mask of 0.0.0.0 gives
  // every address).
  const discoveryui::Ipv4Range subnet =
      discoveryui::LocalSubnetRange(discoveryui::ParseIpv4(subnet_mask_).value_or(0),
                                    discoveryui::ParseIpv4(local_address_).value_or(0));
  from_.SetAddress(subnet.from);
  to_.SetAddress(subnet.to);
}

void CMvxDiscoveryCfgDlg::OnSpecifyRange() {
  from_.EnableWindow(TRUE);
  to_.EnableWindow(TRUE);
}

void CMvxDiscoveryCfgDlg::OnTcpIpSearch() {
  m_bTcpIpSearch = IsDlgButtonChecked(kIdTcpIpSearch) != 0 ? 1 : 0;
  Enable(kIdSpecifyRange, m_bTcpIpSearch != 0);
  Enable(kIdLocalSubnet, m_bTcpIpSearch != 0);
  const bool range = m_bTcpIpSearch != 0 && IsDlgButtonChecked(kIdLocalSubnet) == 0;
  Enable(kIdFrom, range);
  Enable(kIdTo, range);
}

void CMvxDiscoveryCfgDlg::OnHelp() {
  const std::string file =
      (std::filesystem::path(win32::ProgramFolder()) / kHelpFile).string();
  HtmlHelp(m_hWnd, file, HH_HELP_CONTEXT, kHelpNetworkSettings);
}

void CMvxDiscoveryCfgDlg::OnFindXj3030() {
  m_bFindXj3030 = IsDlgButtonChecked(kIdFindXj3030) != 0 ? 1 : 0;
}

void CMvxDiscoveryCfgDlg::OnFindQv2() { m_bFindQv2 = IsDlgButtonChecked(kIdFindQv2) != 0 ? 1 : 0; }

void CMvxDiscoveryCfgDlg::OnFindXj3040() {
  m_bFindXj3040 = IsDlgButtonChecked(kIdFindXj3040) != 0 ? 1 : 0;
}

const MessageMap* CMvxDiscoveryCfgDlg::GetMessageMap() const {
  using T = CMvxDiscoveryCfgDlg;
  static const MessageMap map = MessageMapBuilder<T>(CDialog::GetMessageMap())
                                    .OnControl(BN_CLICKED, kIdLocalSubnet, &T::OnSearchLocalSubnet)
                                    .OnControl(BN_CLICKED, kIdSpecifyRange, &T::OnSpecifyRange)
                                    .OnControl(BN_CLICKED, kIdTcpIpSearch, &T::OnTcpIpSearch)
                                    .OnControl(BN_CLICKED, kIdHelp, &T::OnHelp)
                                    .OnControl(BN_CLICKED, kIdFindXj3030, &T::OnFindXj3030)
                                    .OnControl(BN_CLICKED, kIdFindQv2, &T::OnFindQv2)
                                    .OnControl(BN_CLICKED, kIdFindXj3040, &T::OnFindXj3040);
  return &map;
}

}  // namespace mfd::mgmthost3
