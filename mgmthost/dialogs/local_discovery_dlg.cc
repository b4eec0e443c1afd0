// The local discovery dialog: opening by caller code, broadcast search and
// identification, the selected row's link, Manual Selection, settings, and
// the caller's OK and Cancel.

#include "mgmthost/dialogs/local_discovery_dlg.h"

#include "common/devicemib/device_oids.h"
#include "common/docmonsettings/docmon_settings.h"
#include "mgmthost/dialogs/broadcast_query.h"
#include "mgmthost/dialogs/caller_codes.h"
#include "mgmthost/dialogs/control_device.h"
#include "mgmthost/dialogs/device_lists.h"
#include "mgmthost/dialogs/dialog_ids.h"
#include "mgmthost/dialogs/discovery_ids.h"
#include "mgmthost/dialogs/discovery_settings_dlg.h"
#include "mgmtshared/discoveryui/device_link.h"
#include "mgmtshared/discoveryui/device_query.h"
#include "mgmtshared/discoveryui/device_rows.h"
#include "mgmtshared/discoveryui/language_texts.h"
#include "mgmtshared/discoveryui/local_network.h"
#include "platform/com/variant.h"
#include "platform/registry/registry.h"
#include "platform/ui/data_exchange.h"
#include "platform/ui/message_box.h"
#include "platform/win32/ascii.h"

namespace ids = mfd::mgmthost::discovery;
using mfd::discoveryui::DeviceRow;
using mfd::discoveryui::LanguageTexts;

namespace {

// Limit handed to AskManualDevice. The viewer's list and the control's devices are added here
// without it.
constexpr int kMaxRows = 64;
constexpr int kLinkHeight = 24;
constexpr UINT_PTR kLocalFirstTimer = 0x5B01;

bool IsKoraltModel(const std::string& model) {
  // The whole name must match, but letter case does not matter: "V-koralt2860" is accepted, a name
  // with a suffix is not.
  return mfd::win32::EqualsNoCase(model, "v-KORALT2860") ||
         mfd::win32::EqualsNoCase(model, "v-KORALT3860");
}

}  // namespace

CDiscoveryLocal::CDiscoveryLocal(CWnd* parent)
    : SearchDialog({.template_id = ids::kLocalDiscoveryDialog,
                    .first_timer = kLocalFirstTimer,
                    .help_topic = ids::kHelpLocalDiscovery,
                    .idle_status = 33},
                   parent) {}

CDiscoveryLocal::~CDiscoveryLocal() = default;

void CDiscoveryLocal::DoDataExchange(CDataExchange* dx) {
  SearchDialog::DoDataExchange(dx);
  // Nothing is saved when values are loaded into the controls, nor before OnInitDialog has
  // finished. Otherwise settings that were never read could overwrite the stored ones.
  if (!dx->m_bSaveAndValidate || !initialised_) return;
  settings_.Save(settings_family_, ids::kSearchKeys);
  // Searching from -1 finds the topmost selected row, so with several selected that one supplies
  // the address and name. Without a selection both members keep their values.
  const int row = discovered_.GetNextItem(-1, LVNI_SELECTED);
  if (row >= 0) {
    m_strAddress = discovered_.GetItemText(row, 1);
    m_strName = discovered_.GetItemText(row, 0);
  }
}

BOOL CDiscoveryLocal::OnInitDialog() {
  std::optional<LanguageTexts> texts = LanguageTexts::Load();
  CDialog::OnInitDialog();
  // The dialog stays without its link, list set-up and settings. initialised_ remains false, so a
  // later exchange writes no settings.
  if (!texts) {
    mfd::discoveryui::ShowLanguageLibraryMissing(m_hWnd, MB_TASKMODAL);
    return TRUE;
  }
  link_.SubclassDlgItem(ids::kIdLink, this);
  link_.EnableWindow(FALSE);
  // The rest of the set-up runs whatever this call finds, as its result is not used.
  CloseWhenOpen((*texts)(ids::kTextNetworkTitle));

  if (mfd::mgmthost::CallerHidesHelp(m_nCaller)) GetDlgItem(ids::kIdHelp)->ShowWindow(SW_HIDE);
  PrepareDiscoveredList(*texts);

  // Has to come before CheckNetwork and ReadSearchSettings, which both take the family.
  // DoDataExchange later saves under the same one.
  settings_family_ = mfd::mgmthost::CallerSettingsFamily(m_nCaller);
  network_ = mfd::discoveryui::CheckNetwork(settings_family_);
  // Must follow CheckNetwork, whose result replaces all of network_. OnAdvanced passes the flag on
  // to the settings dialog.
  if (mfd::mgmthost::CallerWithoutIpx(m_nCaller)) network_.ipx_installed = false;

  ReadSearchSettings(settings_family_);
  SetSearchKindsFromCaller();
  if (m_nCaller == mfd::mgmthost::kCallerViewer) FillFromViewerList();

  ShowTexts(*texts, ids::kTextLocalTitle,
            {{ids::kIdStatus, 76}, {ids::kIdDeviceInfoLabel, 820}, {ids::kIdStart, 27},
             {ids::kIdAdvanced, 4}, {ids::kIdManual, 77}, {IDOK, 7}, {IDCANCEL, 6},
             {ids::kIdHelp, 5}});
  ShowSearchPrompt(*texts);
  // Set last, so that an exchange during the set-up cannot save half-read settings.
  initialised_ = true;
  return TRUE;
}

void CDiscoveryLocal::FillFromViewerList() {
  const mfd::registry::Key key = mfd::registry::Key::Open(
      HKEY_CURRENT_USER, *mfd::mgmthost::CallerListKey(mfd::mgmthost::kCallerViewer), KEY_READ);
  // Without the key the list simply starts empty.
  if (!key) return;
  for (int n = 0;; ++n) {
    const std::string suffix = std::to_string(n);
    std::optional<std::string> name = key.GetString("Name" + suffix);
    // The numbering must have no gaps: with Name0 and Name2 present but no Name1, just the first
    // is read. A missing address, location or model does not end the loop and becomes an empty
    // text.
    if (!name) break;
    // Each entry goes in front: the last one read ends up first.
    const DeviceRow row{*name, key.GetString("Address" + suffix).value_or(""),
                        key.GetString("Location" + suffix).value_or(""),
                        key.GetString("Model" + suffix).value_or("")};
    mfd::discoveryui::InsertDeviceRow(discovered_, 0, row);
  }
}

void CDiscoveryLocal::SetSearchKindsFromCaller() {
  const mfd::mgmthost::SearchKinds kinds = mfd::mgmthost::CallerSearchKinds(m_nCaller);
  m_nDiscoverDevice = kinds.device_kind;
  // Assigns the whole structure, so xj3040, qv3 and others fall back to their defaults. After the
  // user has confirmed settings this would discard the choices made, which is why OnAdvanced
  // checks settings_confirmed_ first.
  choices_ = {.caller_code = m_nCaller, .jyr = kinds.jyr, .koralt = kinds.koralt};
}

std::optional<std::string> CDiscoveryLocal::FamilyRoot() const {
  return mfd::mgmthost::CallerFamilyRoot(m_nCaller);
}

// --- Search -----------------------------------------------------------------

bool CDiscoveryLocal::SearchOff() const {
  const bool broadcast_kind =
      choices_.xj3040 || choices_.jyr || choices_.koralt || choices_.qv3 || choices_.others;
  // Either reason is enough: no kind of device wanted, or no protocol to search with. With just
  // koralt chosen in the settings m_nDiscoverDevice is kDiscoverNone, yet the search runs because
  // broadcast_kind is true. With both protocols off it does not, whatever the kinds.
  return (m_nDiscoverDevice == mfd::mgmthost::kDiscoverNone && !broadcast_kind) ||
         (!settings_.tcpip_search && !settings_.ipx_search);
}

void CDiscoveryLocal::SearchBegins() {
  // The missing library is reported, but the search still starts.
  if (!LanguageTexts::Load()) mfd::discoveryui::ShowLanguageLibraryMissing(m_hWnd);
  link_.EnableWindow(FALSE);
  // Zero width takes the previous row's link off the screen while its position is kept.
  link_.SetWindowPos(nullptr, 0, 0, 0, kLinkHeight, SWP_NOMOVE | SWP_NOZORDER);
  ShowSearchStart(31);
}

std::optional<DeviceRow> CDiscoveryLocal::IdentifyResponder(const std::string& address,
                                                            const std::function<bool()>& stop) {
  return mfd::mgmthost::IdentifyLocalResponder(address, choices_, stop);
}

std::chrono::milliseconds CDiscoveryLocal::IdentificationLimit() const {
  return mfd::discoveryui::IdentificationLimit(mfd::mgmthost::CallerTimeOut(m_nCaller));
}

void CDiscoveryLocal::SearchEnded() {
  // A row selected while the session was not idle left OK disabled, so the button is set again
  // here from the actual selection.
  GetDlgItem(IDOK)->EnableWindow(discovered_.GetSelectedCount() > 0);
  SearchDialog::SearchEnded();
}

// --- Control events (the dialog never asks the control to discover) -------

void CDiscoveryLocal::TakeControlDevice(const mfd::mgmthost::ControlDevice& device) {
  bool known = false;
  bool accepted = false;
  // A device of any other kind setting is dropped. The XJ-3040 name must match exactly, including
  // case, unlike the KORALT names.
  if (m_nDiscoverDevice == mfd::mgmthost::kDiscoverXj3040) {
    accepted = device.controller_model == "XJ-3040";
  } else if (m_nDiscoverDevice == mfd::mgmthost::kDiscoverKoraltModels) {
    accepted = known = IsKoraltModel(device.controller_model);
  }
  // Callers 1 and 2 list an XJ-3040 only if it answers the fax query with something other than
  // "4"; no answer also refuses it. The KORALT models are marked known and skip the query, as do
  // all other callers.
  if (accepted && (m_nCaller == 1 || m_nCaller == 2) && !known) {
    const std::optional<std::string> fax =
        mfd::discoveryui::DeviceQuery(device.row.address).Get(mfd::devicemib::kFaxSetting);
    accepted = fax && *fax != "4";
  }
  if (accepted) {
    mfd::discoveryui::AddDiscoveredDevice(discovered_, device.row, device.tandem, last_discovered_);
  }
}

// --- The list and its link ----------------------------------------------------

void CDiscoveryLocal::ShowLink(const std::string& link) {
  // A name or address unfit for a link gives none.
  link_.ShowSized(link, kLinkHeight);
}

void CDiscoveryLocal::OnDiscoveredItemChanged(NMHDR* hdr, LRESULT* result) {
  // NMHDR is the first member of NMLISTVIEW, so the cast holds for list-view notifications that
  // carry this structure.
  const auto& change = *reinterpret_cast<const NMLISTVIEW*>(hdr);
  if (mfd::discoveryui::RowBecameSelected(change)) {
    selected_row_ = change.iItem;
    // Disabled first and enabled again at the end if the session is idle. During a search OK
    // therefore stays off after a new selection, and SearchEnded decides about it.
    GetDlgItem(IDOK)->EnableWindow(FALSE);
    const bool enable = selected_row_ >= 0 && !session_.busy();
    link_.EnableWindow(enable ? TRUE : FALSE);
    // The old link is collapsed before the new device is asked, so it cannot stand beside the
    // newly selected row meanwhile. If a search is busy, no new link follows.
    link_.SetWindowPos(nullptr, 0, 0, 0, kLinkHeight, SWP_NOMOVE | SWP_NOZORDER);
    if (enable) {
      const DeviceRow row = mfd::discoveryui::ReadDeviceRow(discovered_, selected_row_);
      ShowLink(mfd::discoveryui::QueryDeviceLink(row.address, row.name));
    }
  }
  if (session_.idle()) GetDlgItem(IDOK)->EnableWindow(TRUE);
  *result = 0;
}

void CDiscoveryLocal::OnManualSelection() {
  // Loaded just to check that the library is there; the texts themselves are not used in this
  // handler.
  std::optional<LanguageTexts> texts = LanguageTexts::Load();
  if (!texts) {
    mfd::discoveryui::ShowLanguageLibraryMissing(m_hWnd);
    return;
  }
  if (std::optional<DeviceRow> device = AskManualDevice(discovered_, kMaxRows)) {
    // The new row goes to the end, unlike the viewer's entries, which go to the front.
    mfd::discoveryui::InsertDeviceRow(discovered_, discovered_.GetItemCount(), *device);
  }
}

// --- Settings, OK, Cancel ----------------------------------------------------

void CDiscoveryLocal::OnAdvanced() {
  std::optional<LanguageTexts> texts = LanguageTexts::Load();
  if (!texts) {
    mfd::discoveryui::ShowLanguageLibraryMissing(m_hWnd);
    return;
  }
  if (network_.netware_too_old) mfd::discoveryui::WarnNetWareTooOld(m_hWnd, *texts, network_);
  // Until the user has confirmed settings once, each opening starts from the caller's kinds. Later
  // openings start from the confirmed choices.
  if (!settings_confirmed_) SetSearchKindsFromCaller();
  CLocalDiscoveryCfgDlg dlg(settings_.tcpip_search, settings_.ipx_search,
                            network_.tcpip_installed, network_.ipx_installed, choices_.xj3040,
                            choices_.jyr, settings_.use_local_subnet, network_.subnet_mask,
                            network_.local_address, settings_.from, settings_.to, m_nCaller, this);
  // The constructor takes just kinds 111 and 931 and starts the others at 0, so these have to be
  // set before DoModal.
  dlg.SetKind(831, choices_.koralt);
  dlg.SetKind(877, choices_.qv3);
  dlg.SetKind(109, choices_.others);
  // Leaving without OK keeps settings_ and choices_ as they were when the dialog opened.
  if (dlg.DoModal() != IDOK) return;
  dlg.TakeNetworkSettings(settings_);
  // The flags can be 0, 1 or 2; both nonzero states count as chosen.
  choices_.xj3040 = dlg.Kind(111) != 0;
  choices_.jyr = dlg.Kind(931) != 0;
  choices_.koralt = dlg.Kind(831) != 0;
  choices_.qv3 = dlg.Kind(877) != 0;
  choices_.others = dlg.Kind(109) != 0;
  // Reads the protocols that TakeNetworkSettings has just stored, so it must come after that call.
  // With kinds 111 and 831 checked and TCP/IP on, the result is kDiscoverXj3040, while the KORALT
  // choice lives on in choices_.koralt alone.
  m_nDiscoverDevice = choices_.xj3040 && (settings_.tcpip_search || settings_.ipx_search)
                          ? mfd::mgmthost::kDiscoverXj3040
                          : mfd::mgmthost::kDiscoverNone;
  settings_confirmed_ = true;
  ShowSearchPrompt(*texts);
}

void CDiscoveryLocal::OnOK() {
  std::optional<LanguageTexts> texts = LanguageTexts::Load();
  if (!texts) {
    mfd::discoveryui::ShowLanguageLibraryMissing(m_hWnd);
    return;
  }
  // If the caller's data is refused the dialog stays open, and neither the search settings nor the
  // chosen address and name are stored, since that happens in the exchange started by
  // CDialog::OnOK.
  if (!mfd::mgmthost::WriteForCaller(m_hWnd, m_nCaller, discovered_, *texts)) return;
  CDialog::OnOK();
}

void CDiscoveryLocal::OnCancel() {
  // Every caller's cancel withdraws an installer's selection.
  mfd::mgmthost::DeleteInstallerSelection();
  SearchDialog::OnCancel();
}

bool CDiscoveryLocal::EndsWithDocumentMonitor() const {
  // For this caller the document monitor's end is the whole server's end.
  return m_nCaller == mfd::mgmthost::kCallerDefaultCheck;
}
