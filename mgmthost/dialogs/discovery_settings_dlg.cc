// The discovery settings dialogs 305 and 15011.

#include "mgmthost/dialogs/discovery_settings_dlg.h"

#include <algorithm>
#include <filesystem>
#include <vector>

#include "mgmthost/dialogs/dialog_ids.h"
#include "mgmtshared/discoveryui/language_texts.h"
#include "mgmtshared/discoveryui/ipv4_range.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/data_exchange.h"
#include "platform/ui/help.h"
#include "platform/ui/message_box.h"
#include "platform/win32/module.h"

using mfd::discoveryui::LanguageTexts;
using mfd::mgmthost::RegisterDialogResources;
using mfd::discoveryui::ShowLanguageLibraryMissing;
using mfd::discoveryui::ShowTextBox;
using mfd::mgmthost::kBitmapChecked;
using mfd::mgmthost::kBitmapClear;
using mfd::mgmthost::kBitmapCollapsed;
using mfd::mgmthost::kBitmapExpanded;
using mfd::mgmthost::kBitmapPartly;
using mfd::mgmthost::kDiscoveryCfgDialog;
using mfd::mgmthost::kHelpLocalSettings;
using mfd::mgmthost::kHelpNetworkSettings;
using mfd::mgmthost::kIdDevicesButton;
using mfd::mgmthost::kIdDevicesGroup;
using mfd::mgmthost::kIdFindAllDevices;
using mfd::mgmthost::kIdFrom;
using mfd::mgmthost::kIdFromLabel;
using mfd::mgmthost::kIdIpxSearch;
using mfd::mgmthost::kIdKindList;
using mfd::mgmthost::kIdLocalSubnet;
using mfd::mgmthost::kIdNetworkGroup;
using mfd::mgmthost::kIdSpecifyRange;
using mfd::mgmthost::kIdTcpIpSearch;
using mfd::mgmthost::kIdTo;
using mfd::mgmthost::kIdToLabel;
using mfd::mgmthost::kLocalDiscoveryCfgDialog;
using mfd::mgmthost::kTextErrorCaption;
using mfd::mgmthost::kTextWarningCaption;
namespace discoveryui = mfd::discoveryui;

namespace {

constexpr char kNoAddress[] = "0.0.0.0";
constexpr char kHelpFile[] = "KVDM.chm";

bool IsOneOf(int code, std::initializer_list<int> codes) {
  return std::find(codes.begin(), codes.end(), code) != codes.end();
}

void Enable(CWnd& dialog, int id, bool on) {
  if (CWnd* control = dialog.GetDlgItem(id)) control->EnableWindow(on ? TRUE : FALSE);
}

// The device-kind entries of dialog 15011 for a caller code.
struct KindEntries {
  int collapsed;
  std::vector<int> expanded;
  int expanded_bottom;
};

KindEntries EntriesFor(int caller_code) {
  switch (caller_code) {
    case 0: case 1: return {831, {831, 109}, 90};
    case 2: return {831, {831, 109, 110}, 110};
    case 3: return {831, {831, 109, 111, 110, 112}, 145};
    case 4: case 6: return {831, {831}, 67};
    case 5: case 7: return {109, {109}, 67};
    case 8: case 12: case 13: return {877, {877}, 67};
    case 9: case 14: case 21: return {877, {877, 831, 109}, 110};
    case 10: return {877, {877, 831, 109, 110}, 130};
    case 11: return {877, {877, 831, 109, 111, 110, 112}, 165};
    case 15: case 16: case 17: case 19: case 20: case 22: case 23: return {931, {931}, 67};
    case 18: return {931, {931, 111}, 90};
    default: return {831, {}, 110};
  }
}

constexpr int kCollapsedBottom = 67;
constexpr RECT kListPlace{30, 45, 257, 0};  // the bottom depends on the entries

}  // namespace

// ---- Shared ------------------------------------------------------------------

CDiscoverySettingsDlg::CDiscoverySettingsDlg(UINT template_id, int tcpip_search, int ipx_search,
                                             int tcpip_installed, int ipx_installed,
                                             int use_local_subnet, std::string subnet_mask,
                                             std::string local_address, std::string from,
                                             std::string to, CWnd* parent)
    : CDialog(template_id, parent),
      m_bTcpIpSearch(tcpip_search),
      m_bIpxSearch(ipx_search),
      m_bUseLocalSubnet(use_local_subnet),
      m_From(std::move(from)),
      m_To(std::move(to)),
      tcpip_installed_(tcpip_installed),
      ipx_installed_(ipx_installed),
      subnet_mask_(std::move(subnet_mask)),
      local_address_(std::move(local_address)) {
  RegisterDialogResources();
  if (!tcpip_installed_) {
    m_bTcpIpSearch = 0;
    m_bUseLocalSubnet = 1;
    m_From = m_To = kNoAddress;
  }
}

const MessageMap* CDiscoverySettingsDlg::GetMessageMap() const {
  return CDialog::GetMessageMap();
}

void CDiscoverySettingsDlg::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  if (!LanguageTexts::Load()) {
    ShowLanguageLibraryMissing(m_hWnd);
    return;
  }
  int range_choice = m_bUseLocalSubnet ? 0 : 1;
  DDX_Radio(dx, kIdLocalSubnet, range_choice);
  DDX_Check(dx, kIdTcpIpSearch, m_bTcpIpSearch);
  DDX_Check(dx, kIdIpxSearch, m_bIpxSearch);
  ExchangeDevices(dx);
  if (dx->m_bSaveAndValidate) {
    const std::string from = discoveryui::FormatIpv4(from_.GetAddressValue());
    const std::string to = discoveryui::FormatIpv4(to_.GetAddressValue());
    m_bUseLocalSubnet = range_choice == 0 ? 1 : 0;
    if (discoveryui::IsRangeReversed(to, from)) {
      ShowTextBox(m_hWnd, 39, kTextWarningCaption, MB_ICONWARNING);
      GotoDlgCtrl(&from_);
      dx->PrepareCtrl(kIdFrom);
      dx->Fail();
    }
    m_From = from;
    m_To = to;
  } else {
    from_.SetAddressText(tcpip_installed_ ? m_From.c_str() : kNoAddress);
    to_.SetAddressText(tcpip_installed_ ? m_To.c_str() : kNoAddress);
  }
}

BOOL CDiscoverySettingsDlg::PreTranslateMessage(MSG* msg) {
  if (msg->message == WM_KEYDOWN && msg->wParam == VK_F1) OnHelp();
  return CDialog::PreTranslateMessage(msg);
}

void CDiscoverySettingsDlg::EnableNetwork(bool ipx_refused) {
  Enable(*this, kIdSpecifyRange, m_bTcpIpSearch != 0);
  Enable(*this, kIdLocalSubnet, m_bTcpIpSearch != 0);
  Enable(*this, kIdTcpIpSearch, tcpip_installed_ != 0);
  Enable(*this, kIdIpxSearch, ipx_installed_ != 0 && !ipx_refused);
  Enable(*this, kIdFrom, tcpip_installed_ != 0);
  Enable(*this, kIdTo, tcpip_installed_ != 0);
  if (!tcpip_installed_) CheckDlgButton(kIdTcpIpSearch, BST_UNCHECKED);
  if (!ipx_installed_ || ipx_refused) CheckDlgButton(kIdIpxSearch, BST_UNCHECKED);
}

void CDiscoverySettingsDlg::AttachRange() {
  from_.SubclassDlgItem(kIdFrom, this);
  to_.SubclassDlgItem(kIdTo, this);
}

void CDiscoverySettingsDlg::SetCommonTexts() {
  auto texts = LanguageTexts::Load();
  if (!texts) return;
  SetWindowText((*texts)(801));
  const std::pair<int, UINT> labels[] = {
      {kIdDevicesGroup, 16}, {kIdNetworkGroup, 18}, {kIdIpxSearch, 78}, {kIdTcpIpSearch, 9},
      {kIdLocalSubnet, 10},  {kIdSpecifyRange, 11}, {kIdFromLabel, 12}, {kIdToLabel, 13},
      {IDOK, 7},             {IDCANCEL, 6},         {IDHELP, 5}};
  for (const auto& [id, text] : labels) SetDlgItemText(id, (*texts)(text));
}

void CDiscoverySettingsDlg::OnSearchLocalSubnet() {
  from_.EnableWindow(FALSE);
  to_.EnableWindow(FALSE);
  if (!tcpip_installed_) return;
  const auto range =
      discoveryui::LocalSubnetRange(discoveryui::ParseIpv4(subnet_mask_).value_or(0),
                                    discoveryui::ParseIpv4(local_address_).value_or(0));
  from_.SetAddress(range.from);
  to_.SetAddress(range.to);
}

void CDiscoverySettingsDlg::OnSpecifyRange() {
  from_.EnableWindow(TRUE);
  to_.EnableWindow(TRUE);
}

void CDiscoverySettingsDlg::OnTcpIpSearch() {
  m_bTcpIpSearch = IsDlgButtonChecked(kIdTcpIpSearch) != 0 ? 1 : 0;
  Enable(*this, kIdSpecifyRange, m_bTcpIpSearch != 0);
  Enable(*this, kIdLocalSubnet, m_bTcpIpSearch != 0);
  const bool range = m_bTcpIpSearch != 0 && IsDlgButtonChecked(kIdLocalSubnet) == 0;
  Enable(*this, kIdFrom, range);
  Enable(*this, kIdTo, range);
}

void CDiscoverySettingsDlg::OnIpxSearch() {
  m_bIpxSearch = IsDlgButtonChecked(kIdIpxSearch) != 0 ? 1 : 0;
}

void CDiscoverySettingsDlg::OnHelp() {
  const std::string file =
      (std::filesystem::path(mfd::win32::ProgramFolder()) / kHelpFile).string();
  HtmlHelp(m_hWnd, file, HH_HELP_CONTEXT, HelpContext());
}

// ---- Dialog 305 --------------------------------------------------------------

CMvxDiscoveryCfgDlg::CMvxDiscoveryCfgDlg(int tcpip_search, int ipx_search, int tcpip_installed,
                                         int ipx_installed, int, int use_local_subnet,
                                         std::string subnet_mask, std::string local_address,
                                         std::string from, std::string to, CWnd* parent)
    : CDiscoverySettingsDlg(kDiscoveryCfgDialog, tcpip_search, ipx_search, tcpip_installed,
                            ipx_installed, use_local_subnet, std::move(subnet_mask),
                            std::move(local_address), std::move(from), std::move(to),
                            parent) {}

const MessageMap* CMvxDiscoveryCfgDlg::GetMessageMap() const {
  using T = CMvxDiscoveryCfgDlg;
  static const MessageMap map =
      MessageMapBuilder<T>(CDiscoverySettingsDlg::GetMessageMap())
          .OnControl(BN_CLICKED, kIdLocalSubnet, &T::OnSearchLocalSubnet)
          .OnControl(BN_CLICKED, kIdSpecifyRange, &T::OnSpecifyRange)
          .OnControl(BN_CLICKED, kIdTcpIpSearch, &T::OnTcpIpSearch)
          .OnControl(BN_CLICKED, IDHELP, &T::OnHelp)
          .OnControl(BN_CLICKED, kIdFindAllDevices, &T::OnFindAllDevices)
          .OnControl(BN_CLICKED, kIdIpxSearch, &T::OnIpxSearch);
  return &map;
}

void CMvxDiscoveryCfgDlg::ExchangeDevices(CDataExchange* dx) {
  DDX_Check(dx, kIdFindAllDevices, m_bFindAllDevices);
}

DWORD CMvxDiscoveryCfgDlg::HelpContext() const { return kHelpNetworkSettings; }

BOOL CMvxDiscoveryCfgDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  auto texts = LanguageTexts::Load();
  if (!texts) return FALSE;
  EnableNetwork(false);
  AttachRange();
  if (m_bTcpIpSearch && m_bUseLocalSubnet) OnSearchLocalSubnet();
  SetCommonTexts();
  SetDlgItemText(kIdFindAllDevices, (*texts)(80));
  OnTcpIpSearch();
  OnIpxSearch();
  return TRUE;
}

void CMvxDiscoveryCfgDlg::OnOK() {
  if (m_bTcpIpSearch || m_bIpxSearch) {
    CDialog::OnOK();
    return;
  }
  ShowTextBox(m_hWnd, 919, kTextErrorCaption, MB_ICONERROR);
}

void CMvxDiscoveryCfgDlg::OnFindAllDevices() {
  m_bFindAllDevices = IsDlgButtonChecked(kIdFindAllDevices) != 0 ? 1 : 0;
}

// ---- Dialog 15011 ------------------------------------------------------------

CLocalDiscoveryCfgDlg::CLocalDiscoveryCfgDlg(int tcpip_search, int ipx_search,
                                             int tcpip_installed, int ipx_installed,
                                             int kind_111, int kind_931, int use_local_subnet,
                                             std::string subnet_mask, std::string local_address,
                                             std::string from, std::string to, int caller_code,
                                             CWnd* parent)
    : CDiscoverySettingsDlg(kLocalDiscoveryCfgDialog, tcpip_search, ipx_search, tcpip_installed,
                            ipx_installed, use_local_subnet, std::move(subnet_mask),
                            std::move(local_address), std::move(from), std::move(to), parent),
      caller_code_(caller_code),
      kinds_{{931, kind_931}, {877, 0}, {831, 0}, {109, 0}, {110, 0}, {111, kind_111}, {112, 0}} {}

CLocalDiscoveryCfgDlg::~CLocalDiscoveryCfgDlg() {
  list_.reset();
  if (collapsed_bitmap_ != nullptr) DeleteObject(collapsed_bitmap_);
  if (expanded_bitmap_ != nullptr) DeleteObject(expanded_bitmap_);
}

const MessageMap* CLocalDiscoveryCfgDlg::GetMessageMap() const {
  using T = CLocalDiscoveryCfgDlg;
  static const MessageMap map =
      MessageMapBuilder<T>(CDiscoverySettingsDlg::GetMessageMap())
          .OnControl(BN_CLICKED, IDHELP, &T::OnHelp)
          .OnControl(BN_CLICKED, kIdTcpIpSearch, &T::OnTcpIpSearch)
          .OnControl(BN_CLICKED, kIdSpecifyRange, &T::OnSpecifyRange)
          .OnControl(BN_CLICKED, kIdLocalSubnet, &T::OnSearchLocalSubnet)
          .OnControl(BN_CLICKED, kIdDevicesButton, &T::OnDevicesButton)
          .OnControl(BN_CLICKED, kIdIpxSearch, &T::OnIpxSearch);
  return &map;
}

DWORD CLocalDiscoveryCfgDlg::HelpContext() const { return kHelpLocalSettings; }

BOOL CLocalDiscoveryCfgDlg::OnInitDialog() {
  if (!LanguageTexts::Load()) {
    ShowLanguageLibraryMissing(m_hWnd, MB_TASKMODAL);
    return FALSE;
  }
  CDialog::OnInitDialog();
  if (IsOneOf(caller_code_, {4, 5, 12, 19, 21, 23})) GetDlgItem(IDHELP)->ShowWindow(SW_HIDE);
  EnableNetwork(IsOneOf(caller_code_, {1, 9, 14, 16, 20}));
  AttachRange();
  collapsed_bitmap_ = LoadBitmap(nullptr, kBitmapCollapsed);
  expanded_bitmap_ = LoadBitmap(nullptr, kBitmapExpanded);
  BuildList();
  ShowButtonBitmap();
  if (m_bTcpIpSearch && m_bUseLocalSubnet) OnSearchLocalSubnet();
  SetCommonTexts();
  OnTcpIpSearch();
  OnIpxSearch();
  return TRUE;
}

void CLocalDiscoveryCfgDlg::ShowButtonBitmap() {
  if (auto* button = static_cast<CButton*>(GetDlgItem(kIdDevicesButton))) {
    button->SetBitmap(expanded_ ? expanded_bitmap_ : collapsed_bitmap_);
  }
}

void CLocalDiscoveryCfgDlg::BuildList() {
  const KindEntries entries = EntriesFor(caller_code_);
  std::vector<int> shown = expanded_ ? entries.expanded : std::vector<int>{entries.collapsed};
  RECT place = kListPlace;
  place.bottom = expanded_ ? entries.expanded_bottom : kCollapsedBottom;
  if (list_) list_->DestroyWindow();
  list_ = std::make_unique<CCheckList>();
  if (!list_->Create(place, this, kIdKindList, kBitmapChecked, kBitmapClear, kBitmapPartly,
                     GetSysColor(COLOR_WINDOW), nullptr)) {
    return;
  }
  auto texts = LanguageTexts::Load();
  for (int kind : shown) {
    list_->AddItem(texts ? (*texts)(kind) : std::string(), nullptr, 0,
                   static_cast<std::uint32_t>(kind), GetSysColor(COLOR_INFOBK),
                   GetSysColor(COLOR_HIGHLIGHTTEXT), GetSysColor(COLOR_HIGHLIGHT));
  }
  for (std::size_t i = 0; i < shown.size(); ++i) {
    const int flag = kinds_.at(shown[i]);
    if (flag >= 0 && flag <= 2) list_->SetCheck(static_cast<int>(i), flag);
  }
}

void CLocalDiscoveryCfgDlg::StoreEntries() {
  if (!list_) return;
  for (int i = 0; i < list_->item_count(); ++i) {
    const int state = list_->GetCheck(i);
    if (state >= 0) kinds_.at(static_cast<int>(list_->ItemAt(i)->data)) = state;
  }
}

void CLocalDiscoveryCfgDlg::OnDevicesButton() {
  // The first expansion in the process of codes 3 and 11, and of code 18,
  // starts those kinds unchecked; the counters are never reset.
  static int expanded_3_or_11 = 0;
  static int expanded_18 = 0;
  StoreEntries();
  expanded_ = !expanded_;
  if (expanded_) {
    if ((caller_code_ == 3 || caller_code_ == 11) && expanded_3_or_11++ == 0) {
      kinds_.at(110) = kinds_.at(111) = kinds_.at(112) = 0;
    }
    if (caller_code_ == 18 && expanded_18++ == 0) kinds_.at(111) = 0;
  }
  ShowButtonBitmap();
  BuildList();
}

void CLocalDiscoveryCfgDlg::OnOK() {
  if (expanded_) {
    StoreEntries();
  } else {
    OnDevicesButton();
  }
  if (!m_bTcpIpSearch && !m_bIpxSearch) {
    OnDevicesButton();
    ShowTextBox(m_hWnd, 919, kTextErrorCaption, MB_ICONERROR);
    return;
  }
  if (kinds_.at(931) == 0 && kinds_.at(111) == 0) {
    OnDevicesButton();
    ShowTextBox(m_hWnd, 932, kTextErrorCaption, MB_ICONERROR);
    return;
  }
  CDialog::OnOK();
}
