// The discovery settings dialogs 305 and 15011.

#include "mgmthost/dialogs/discovery_settings_dlg.h"

#include <algorithm>
#include <vector>

#include "mgmthost/dialogs/dialog_ids.h"
#include "mgmtshared/discoveryui/language_texts.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/data_exchange.h"
#include "platform/ui/message_box.h"
#include "platform/ui/text_metrics.h"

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
using mfd::mgmthost::kIdKindList;
using mfd::mgmthost::kIdNetworkGroup;
using mfd::mgmthost::kLocalDiscoveryCfgDialog;
using mfd::mgmthost::kTextErrorCaption;

namespace {

bool IsOneOf(int code, std::initializer_list<int> codes) {
  return std::find(codes.begin(), codes.end(), code) != codes.end();
}

// The device-kind entries of dialog 15011 for a caller code.
struct KindEntries {
  // Text id of the single entry shown while collapsed. In each numbered case it is also the first
  // of `expanded`, so expanding adds entries below it and does not swap it out.
  int collapsed;
  std::vector<int> expanded;
  // Bottom edge of the expanded list, which has to grow with the entries: 67 for one, 90 for two,
  // 110 for three and 130 for four. Change it together with `expanded`.
  int expanded_bottom;
};

// Entries 110 (XJ-3030) and 112 (QV-2) are not shown: a search finds
// neither kind.
KindEntries EntriesFor(int caller_code) {
  // Callers whose two states hold the same single entry, such as 4 or 15, keep the bottom at 67,
  // so the button changes nothing but its picture for them. Code 11 goes from 877 alone to four
  // entries ending at 130.
  switch (caller_code) {
    case 0: case 1: case 2: return {831, {831, 109}, 90};
    case 3: return {831, {831, 109, 111}, 110};
    case 4: case 6: return {831, {831}, 67};
    case 5: case 7: return {109, {109}, 67};
    case 8: case 12: case 13: return {877, {877}, 67};
    case 9: case 10: case 14: case 21: return {877, {877, 831, 109}, 110};
    case 11: return {877, {877, 831, 109, 111}, 130};
    case 15: case 16: case 17: case 19: case 20: case 22: case 23: return {931, {931}, 67};
    case 18: return {931, {931, 111}, 90};
    // A code outside 0 to 23 starts with entry 831 and expands to a list without entries.
    default: return {831, {}, 110};
  }
}

// The kinds a search finds (broadcast_query.h); 110 and 112 find nothing.
constexpr int kSearchingKinds[] = {931, 877, 831, 111, 109};

// Bottom edge for one entry. With the top at 45 the list is then 22 units high, against 85 for the
// four entries of code 11.
constexpr int kCollapsedBottom = 67;
constexpr RECT kListPlace{30, 45, 257, 0};  // the bottom depends on the entries

// Both templates' places around the Network group; F1 opens the help.
mfd::discoveryui::NetworkGroupLayout Layout(DWORD help_context) {
  return {.from_label = mfd::mgmthost::kIdFromLabel,
          .to_label = mfd::mgmthost::kIdToLabel,
          .help_context = help_context,
          .help_on_f1 = true};
}

// The texts of this server's group boxes and title.
void SetGroupTexts(CDialog& dialog, const LanguageTexts& texts) {
  dialog.SetWindowText(texts(801));
  dialog.SetDlgItemText(kIdDevicesGroup, texts(16));
  dialog.SetDlgItemText(kIdNetworkGroup, texts(18));
}

}  // namespace

// ---- Dialog 305 --------------------------------------------------------------

CMvxDiscoveryCfgDlg::CMvxDiscoveryCfgDlg(int tcpip_search, int ipx_search, int tcpip_installed,
                                         int ipx_installed, int, int use_local_subnet,
                                         std::string subnet_mask, std::string local_address,
                                         std::string from, std::string to, CWnd* parent)
    : CDiscoverySettingsDlg(kDiscoveryCfgDialog, Layout(kHelpNetworkSettings), tcpip_search,
                            ipx_search, tcpip_installed, ipx_installed, use_local_subnet,
                            std::move(subnet_mask), std::move(local_address), std::move(from),
                            std::move(to), parent) {
  // Running this in the constructor puts it ahead of any DoModal on the object.
  RegisterDialogResources();
}

const MessageMap* CMvxDiscoveryCfgDlg::GetMessageMap() const {
  using T = CMvxDiscoveryCfgDlg;
  // Built at the first call and shared by all instances, so the returned pointer stays valid.
  // Starting from the base class's map keeps the shared Network group's handlers working beside
  // this one.
  static const MessageMap map =
      MessageMapBuilder<T>(CDiscoverySettingsDlg::GetMessageMap())
          .OnControl(BN_CLICKED, kIdFindAllDevices, &T::OnFindAllDevices);
  return &map;
}

void CMvxDiscoveryCfgDlg::ExchangeDevices(CDataExchange* dx) {
  DDX_Check(dx, kIdFindAllDevices, m_bFindAllDevices);
}

BOOL CMvxDiscoveryCfgDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  auto texts = LanguageTexts::Load();
  // Without the texts the Network group is not initialised either, because InitNetworkGroup needs
  // them.
  if (!texts) return FALSE;
  InitNetworkGroup(*texts, false);
  SetGroupTexts(*this, *texts);
  SetDlgItemText(kIdFindAllDevices, (*texts)(80));
  return TRUE;
}

void CMvxDiscoveryCfgDlg::OnOK() {
  // At least one protocol must be chosen. The test comes before CDialog::OnOK, so a refusal shows
  // text 919 and leaves the dialog open with its entries as they are.
  if (m_bTcpIpSearch || m_bIpxSearch) {
    CDialog::OnOK();
    return;
  }
  ShowTextBox(m_hWnd, 919, kTextErrorCaption, MB_ICONERROR);
}

void CMvxDiscoveryCfgDlg::OnFindAllDevices() {
  // Keeps the member in step with the button at each click, reduced to 0 or 1.
  m_bFindAllDevices = IsDlgButtonChecked(kIdFindAllDevices) != 0 ? 1 : 0;
}

// ---- Dialog 15011 ------------------------------------------------------------

CLocalDiscoveryCfgDlg::CLocalDiscoveryCfgDlg(int tcpip_search, int ipx_search,
                                             int tcpip_installed, int ipx_installed,
                                             int kind_111, int kind_931, int use_local_subnet,
                                             std::string subnet_mask, std::string local_address,
                                             std::string from, std::string to, int caller_code,
                                             CWnd* parent)
    : CDiscoverySettingsDlg(kLocalDiscoveryCfgDialog, Layout(kHelpLocalSettings), tcpip_search,
                            ipx_search, tcpip_installed, ipx_installed, use_local_subnet,
                            std::move(subnet_mask), std::move(local_address), std::move(from),
                            std::move(to), parent),
      caller_code_(caller_code),
      kinds_{{931, kind_931}, {877, 0}, {831, 0}, {109, 0}, {110, 0}, {111, kind_111}, {112, 0}} {
  RegisterDialogResources();
}

CLocalDiscoveryCfgDlg::~CLocalDiscoveryCfgDlg() {
  // The list goes first, while the rest of the object still exists. The two bitmaps belong to this
  // dialog, not to the button that shows them, so they are deleted here; both are null if
  // OnInitDialog returned early.
  list_.reset();
  if (collapsed_bitmap_ != nullptr) DeleteObject(collapsed_bitmap_);
  if (expanded_bitmap_ != nullptr) DeleteObject(expanded_bitmap_);
}

const MessageMap* CLocalDiscoveryCfgDlg::GetMessageMap() const {
  using T = CLocalDiscoveryCfgDlg;
  static const MessageMap map =
      MessageMapBuilder<T>(CDiscoverySettingsDlg::GetMessageMap())
          .OnControl(BN_CLICKED, kIdDevicesButton, &T::OnDevicesButton);
  return &map;
}

BOOL CLocalDiscoveryCfgDlg::OnInitDialog() {
  const std::optional<LanguageTexts> texts = LanguageTexts::Load();
  // Returning before CDialog::OnInitDialog skips all of the set-up below, so list_ stays null and
  // the bitmaps stay unloaded.
  if (!texts) {
    ShowLanguageLibraryMissing(m_hWnd, MB_TASKMODAL);
    return FALSE;
  }
  CDialog::OnInitDialog();
  // These callers get no Help button.
  if (IsOneOf(caller_code_, {4, 5, 12, 19, 21, 23})) GetDlgItem(IDHELP)->ShowWindow(SW_HIDE);
  InitNetworkGroup(*texts, IsOneOf(caller_code_, {1, 9, 14, 16, 20}));
  SetGroupTexts(*this, *texts);
  // Both bitmaps have to be loaded before ShowButtonBitmap picks one. As expanded_ starts false,
  // the first one shown is the collapsed one.
  collapsed_bitmap_ = LoadBitmap(nullptr, kBitmapCollapsed);
  expanded_bitmap_ = LoadBitmap(nullptr, kBitmapExpanded);
  BuildList();
  ShowButtonBitmap();
  return TRUE;
}

void CLocalDiscoveryCfgDlg::ShowButtonBitmap() {
  if (auto* button = static_cast<CButton*>(GetDlgItem(kIdDevicesButton))) {
    button->SetBitmap(expanded_ ? expanded_bitmap_ : collapsed_bitmap_);
  }
}

// Rebuilds the control from kinds_ alone. Check marks that were not stored beforehand are lost
// with the old window, so a caller must run StoreEntries first, as OnDevicesButton does.
void CLocalDiscoveryCfgDlg::BuildList() {
  const KindEntries entries = EntriesFor(caller_code_);
  std::vector<int> shown = expanded_ ? entries.expanded : std::vector<int>{entries.collapsed};
  RECT place = kListPlace;
  place.bottom = expanded_ ? entries.expanded_bottom : kCollapsedBottom;
  // The old window has to go before the new one is created, since both use the same control id and
  // place.
  if (list_) list_->DestroyWindow();
  list_ = std::make_unique<CCheckList>();
  // In the dialog's own font: the list's own Tahoma asks for a Japanese
  // character set, which finds a fixed-pitch face where Tahoma is missing.
  if (!list_->Create(place, this, kIdKindList, kBitmapChecked, kBitmapClear, kBitmapPartly,
                     GetSysColor(COLOR_WINDOW), mfd::ui::GetWindowFont(m_hWnd))) {
    return;
  }
  auto texts = LanguageTexts::Load();
  for (int kind : shown) {
    // The kind travels as the item's data, which is how StoreEntries finds the flag again without
    // knowing which entries are shown. If the texts cannot be loaded the entries still appear,
    // with empty labels.
    list_->AddItem(texts ? (*texts)(kind) : std::string(), nullptr, 0,
                   static_cast<std::uint32_t>(kind), GetSysColor(COLOR_INFOBK),
                   GetSysColor(COLOR_HIGHLIGHTTEXT), GetSysColor(COLOR_HIGHLIGHT));
  }
  // Items were added in the order of `shown`, so index i is the same entry in both. A flag outside
  // 0 to 2 is not passed on, and the entry keeps the state it was created with.
  for (std::size_t i = 0; i < shown.size(); ++i) {
    const int flag = kinds_.at(shown[i]);
    if (flag >= 0 && flag <= 2) list_->SetCheck(static_cast<int>(i), flag);
  }
}

void CLocalDiscoveryCfgDlg::StoreEntries() {
  // There is no list until BuildList has run, for instance after OnInitDialog returned early.
  if (!list_) return;
  for (int i = 0; i < list_->item_count(); ++i) {
    const int state = list_->GetCheck(i);
    // Kinds without an entry keep their flags. Storing the collapsed list of code 3 writes 831 and
    // leaves 109 and 111 as they were. `at` throws for a kind missing from the map, so each id in
    // EntriesFor needs an entry in the constructor's table.
    if (state >= 0) kinds_.at(static_cast<int>(list_->ItemAt(i)->data)) = state;
  }
}

void CLocalDiscoveryCfgDlg::OnDevicesButton() {
  // The first expansion in the process of codes 3 and 11, and of code 18,
  // starts those kinds unchecked; the counters are never reset.
  static int expanded_3_or_11 = 0;
  static int expanded_18 = 0;
  // The order matters. The states are read while the old list still exists, the resets below then
  // overwrite what was stored, and BuildList finally shows the result. With the resets first,
  // StoreEntries could put an old state back.
  StoreEntries();
  expanded_ = !expanded_;
  if (expanded_) {
    // The counter moves only when one of these codes expands, because the code is tested first.
    // Codes 3 and 11 share one counter, so an expansion for code 3 uses up the reset for code 11
    // as well.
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
    // OK on a collapsed list goes through a full expansion, which stores the visible entry. It
    // also counts as the first expansion: for codes 3, 11 and 18 a kind 111 flag passed as 1
    // becomes 0 here if the counter is still at zero.
    OnDevicesButton();
  }
  if (!m_bTcpIpSearch && !m_bIpxSearch) {
    // The list is expanded at this point whichever branch ran above, so this call always collapses
    // it. The user finds the collapsed list behind the error box.
    OnDevicesButton();
    ShowTextBox(m_hWnd, 919, kTextErrorCaption, MB_ICONERROR);
    return;
  }
  // Flags without an entry on the screen count too. With kind_931 given as 1, code 3 passes this
  // test although its list has no entry 931.
  const bool some_kind = std::any_of(std::begin(kSearchingKinds), std::end(kSearchingKinds),
                                    [this](int kind) { return kinds_.at(kind) != 0; });
  if (!some_kind) {
    OnDevicesButton();
    ShowTextBox(m_hWnd, 932, kTextErrorCaption, MB_ICONERROR);
    return;
  }
  CDialog::OnOK();
}
