// The network discovery dialog: monitored and discovered lists, broadcast
// search and identification, and what OK keeps.

#include "mgmthost/dialogs/network_discovery_dlg.h"

#include "common/devicemib/device_oids.h"
#include "common/docmonsettings/docmon_settings.h"
#include "mgmthost/dialogs/broadcast_query.h"
#include "mgmthost/dialogs/control_device.h"
#include "mgmthost/dialogs/dialog_ids.h"
#include "mgmthost/dialogs/discovery_ids.h"
#include "mgmthost/dialogs/discovery_settings_dlg.h"
#include "mgmtshared/discoveryui/device_query.h"
#include "mgmtshared/discoveryui/device_rows.h"
#include "mgmtshared/discoveryui/language_texts.h"
#include "mgmtshared/discoveryui/local_network.h"
#include "mgmtshared/printers/printers_table.h"
#include "platform/com/variant.h"
#include "platform/registry/registry.h"
#include "platform/ui/data_exchange.h"
#include "platform/ui/message_box.h"
#include "platform/win32/trace.h"

namespace ids = mfd::mgmthost::discovery;
using mfd::discoveryui::DeviceRow;
using mfd::discoveryui::LanguageTexts;

namespace {

// Adding stops at 15 rows, and the same number bounds the slots read and cleared under LastLookUp.
// FillMonitoredList does not apply it to the total, so many printers plus the kept devices can
// show more than 15 rows; adding is then refused until enough rows are removed.
constexpr int kMaxMonitored = 15;
constexpr UINT_PTR kFirstTimer = 0x5A01;
// "Location" with its terminator fills the nine characters exactly. FillMonitoredList reads these
// by position, so a new order here would mix up a device's fields there.
constexpr char kLookUpValues[][9] = {"Address", "Name", "Location", "Model"};

std::string LookUpKeyPath(const std::string& root) { return root + "\\Discovery\\LastLookUp"; }

bool AnyChecked(const CListCtrl& list) {
  for (int row = 0; row < list.GetItemCount(); ++row) {
    if (list.GetCheck(row)) return true;
  }
  return false;
}

}  // namespace

// The idle status, text 94, is what the base class shows when EnableSearchCommands turns the
// commands back on.
CMvxDiscoveryDlg::CMvxDiscoveryDlg(CWnd* parent)
    : SearchDialog({.template_id = ids::kNetworkDiscoveryDialog,
                    .first_timer = kFirstTimer,
                    .help_topic = ids::kHelpNetworkDiscovery,
                    .idle_status = 94},
                   parent) {}

CMvxDiscoveryDlg::~CMvxDiscoveryDlg() = default;

std::string CMvxDiscoveryDlg::FamilyRootKey() const {
  return mfd::docmon::FamilyRootKey(m_nFamily);
}

// Yields a root for every family, so the base class both loads and saves the last discovered
// devices for this dialog.
std::optional<std::string> CMvxDiscoveryDlg::FamilyRoot() const { return FamilyRootKey(); }

// The search settings are written only when data is taken from the controls and OnInitDialog has
// run to its end. If the language texts were missing, the settings were not read, and saving them
// would overwrite the stored ones with defaults.
void CMvxDiscoveryDlg::DoDataExchange(CDataExchange* dx) {
  SearchDialog::DoDataExchange(dx);
  DDX_Control(dx, ids::kIdMonitoredList, monitored_);
  if (dx->m_bSaveAndValidate && initialised_) settings_.Save(m_nFamily, ids::kSearchKeys);
}

// The order matters: the base call binds the list controls before they are used, and network_ must
// be filled before ShowTexts and ReadSearchSettings, which both use it. The prompt comes after the
// settings it describes.
BOOL CMvxDiscoveryDlg::OnInitDialog() {
  std::optional<LanguageTexts> texts = LanguageTexts::Load();
  CDialog::OnInitDialog();
  if (!texts) {
    mfd::discoveryui::ShowLanguageLibraryMissing(m_hWnd, MB_TASKMODAL);
    return TRUE;
  }
  // The close message is handled before this call returns, so the rest of the set-up still runs on
  // a dialog that is about to end.
  CloseWhenOpen((*texts)(ids::kTextLocalTitle));

  monitored_.SetExtendedStyle(monitored_.GetExtendedStyle() | LVS_EX_FULLROWSELECT |
                              LVS_EX_CHECKBOXES);
  discovered_.SetExtendedStyle(discovered_.GetExtendedStyle() | LVS_EX_FULLROWSELECT |
                               LVS_EX_CHECKBOXES);
  add_.AutoLoad(ids::kIdAdd, this);
  add_.LoadBitmaps(ids::kBitmapAdd);
  remove_.AutoLoad(ids::kIdRemove, this);
  remove_.LoadBitmaps(ids::kBitmapRemove);
  PrepareDiscoveredList(*texts);
  mfd::discoveryui::InsertDeviceColumns(monitored_, [&](UINT id) { return (*texts)(id); });
  // Both lists draw from the session's one image list, whose animation PrepareDiscoveredList has
  // just created.
  monitored_.SetImageList(&session_.small_images(), LVSIL_SMALL);

  FillMonitoredList();
  network_ = mfd::discoveryui::CheckNetwork(m_nFamily);

  ShowTexts(*texts, ids::kTextNetworkTitle,
            {{ids::kIdMonitoredLabel, 83}, {ids::kIdAdd, 81}, {ids::kIdRemove, 82},
             {ids::kIdDiscoveredLabel, 84}, {ids::kIdStatus, 76}, {ids::kIdStart, 27},
             {ids::kIdAdvanced, 4}, {ids::kIdManual, 77}, {IDOK, 7}, {IDCANCEL, 6},
             {ids::kIdHelp, 5}});

  ReadSearchSettings(m_nFamily);
  ShowSearchPrompt(*texts);
  // Greyed after the list is filled, so that an item change raised while filling cannot leave OK
  // enabled. The first change of the monitored list turns it on.
  GetDlgItem(IDOK)->EnableWindow(FALSE);
  initialised_ = true;
  return TRUE;
}

// Builds the list in two blocks that SaveLookUp relies on: printers first, kept devices after
// them. printer_rows_ marks the border. With five table entries, two of them without an address,
// it falls from 5 to 3, and the kept devices start at row 3.
void CMvxDiscoveryDlg::FillMonitoredList() {
  // Families other than 1 and 2 share the table's family 3.
  mfd::mgmt::CMvxPrintersTable table(nullptr, true, true, m_nFamily == 1 || m_nFamily == 2 ? m_nFamily : 3);
  printer_rows_ = static_cast<int>(table.size());
  monitored_count_ = 0;
  for (int i = 0;; ++i) {
    mfd::mgmt::PrinterEntry* entry = table.GetPrinterAt(i, false);
    if (entry == nullptr) break;
    // A printer without a device address gets no row, so it must not count towards the border
    // either.
    if (entry->szAddress[0] == '\0') {
      --printer_rows_;
      continue;
    }
    DeviceRow row;
    row.name = entry->szPrinterShellName;
    row.address = entry->szAddress;
    if (mfd::discoveryui::InsertDeviceRow(monitored_, monitored_count_, row) >= 0) {
      ++monitored_count_;
    }
  }
  mfd::registry::Key key =
      mfd::registry::Key::Open(HKEY_CURRENT_USER, LookUpKeyPath(FamilyRootKey()), KEY_READ);
  // Without the key no devices were kept, and the list shows the printers alone.
  if (!key) return;
  for (int k = 0; k < kMaxMonitored; ++k) {
    std::optional<std::string> values[4];
    for (int v = 0; v < 4; ++v) values[v] = key.GetString(kLookUpValues[v] + std::to_string(k));
    // A slot lacking one of its four values is passed over, not taken as the end, so later slots
    // still load. The next save numbers the rows anew and closes the gap.
    if (!values[0] || !values[1] || !values[2] || !values[3]) continue;
    // The registry order is address, name, location, model, while DeviceRow starts with the name;
    // hence the swapped first two indexes.
    const DeviceRow row{*values[1], *values[0], *values[2], *values[3]};
    if (mfd::discoveryui::InsertDeviceRow(monitored_, monitored_count_, row) >= 0) {
      ++monitored_count_;
    }
  }
}

// --- Search -----------------------------------------------------------------

bool CMvxDiscoveryDlg::SearchOff() const { return m_nSearchMode == mfd::mgmthost::kSearchOff; }

// Keeps the mode the search started with, so that all its responders are identified by one rule
// even if m_nSearchMode changes. Text 31 announces a search for the maker's devices, text 91 the
// others.
void CMvxDiscoveryDlg::SearchBegins() {
  mode_at_start_ = m_nSearchMode;
  ShowSearchStart(mode_at_start_ == mfd::mgmthost::kSearchMaker ? 31 : 91);
}

std::optional<DeviceRow> CMvxDiscoveryDlg::IdentifyResponder(const std::string& address,
                                                             const std::function<bool()>& stop) {
  return mfd::mgmthost::IdentifyNetworkResponder(address, mode_at_start_, m_nFamily, stop);
}

std::chrono::milliseconds CMvxDiscoveryDlg::IdentificationLimit() const {
  return mfd::discoveryui::IdentificationLimit(
      mfd::discoveryui::FamilyTimeOut(FamilyRootKey()));
}

// --- Control events (the dialog never asks the control to discover) -------

void CMvxDiscoveryDlg::TakeControlDevice(const mfd::mgmthost::ControlDevice& device) {
  // Outside the maker-only mode the device is added without a query. In that mode it must report a
  // controller model or, failing that, have a system object id of a known line: 14 followed by .1
  // or .2, anything at or below 15, or exactly one of 7 to 12. A device that answers neither query
  // is left out.
  const DeviceRow& row = device.row;
  bool add = m_nSearchMode != mfd::mgmthost::kSearchMaker;
  if (!add) {
    const mfd::discoveryui::DeviceQuery query(row.address);
    add = query.Get(mfd::devicemib::kControllerModel).has_value();
    if (!add) {
      const std::string id = query.Get(mfd::devicemib::kSysObjectId).value_or("");
      using mfd::discoveryui::MakerLine;
      add = id == MakerLine(14) + ".1" || id == MakerLine(14) + ".2" ||
            mfd::discoveryui::OidAtOrBelow(id, MakerLine(15));
      for (int arc = 7; arc <= 12 && !add; ++arc) add = id == MakerLine(arc);
    }
  }
  if (add) mfd::discoveryui::AddDiscoveredDevice(discovered_, row, device.tandem, last_discovered_);
}

// --- Lists ------------------------------------------------------------------

void CMvxDiscoveryDlg::OnDiscoveredItemChanged(NMHDR* hdr, LRESULT* result) {
  const auto& change = *reinterpret_cast<const NMLISTVIEW*>(hdr);
  // Add is enabled only while at least one row is checked; unchecking the last one greys it again.
  GetDlgItem(ids::kIdAdd)->EnableWindow(AnyChecked(discovered_));
  // Both lists write selected_row_, so it holds the row selected last in either of them.
  if (mfd::discoveryui::RowBecameSelected(change)) selected_row_ = change.iItem;
  *result = 0;
}

void CMvxDiscoveryDlg::OnMonitoredItemChanged(NMHDR* hdr, LRESULT* result) {
  const auto& change = *reinterpret_cast<const NMLISTVIEW*>(hdr);
  // Any item change enables OK, even a mere selection.
  GetDlgItem(IDOK)->EnableWindow(TRUE);
  GetDlgItem(ids::kIdRemove)->EnableWindow(AnyChecked(monitored_));
  if (mfd::discoveryui::RowBecameSelected(change)) selected_row_ = change.iItem;
  *result = 0;
}

// Rows inserted or deleted in code send no item change here, unlike the
// check boxes' state images on Windows: any change of the list enables OK.
void CMvxDiscoveryDlg::MonitoredListChanged() { GetDlgItem(IDOK)->EnableWindow(TRUE); }

// Moves the checked devices to the monitored list. Rows are visited from the bottom up, because
// deleting a row shifts those below it and a downward loop would skip one. With 14 monitored rows
// and two new devices checked, the lower one becomes the fifteenth and the upper one is refused
// with text 101.
void CMvxDiscoveryDlg::OnAdd() {
  for (int row = discovered_.GetItemCount() - 1; row >= 0; --row) {
    if (!discovered_.GetCheck(row)) continue;
    const DeviceRow device = mfd::discoveryui::ReadDeviceRow(discovered_, row);
    // A device already monitored under the same key stays in the discovered list, unchecked, and
    // the loop goes on with the next row.
    if (mfd::discoveryui::FindRowByKey(monitored_, mfd::discoveryui::DeviceKey(device)) >= 0) {
      mfd::discoveryui::ShowTextBox(m_hWnd, 98, 99, MB_ICONSTOP);
      monitored_.SetFocus();
      discovered_.SetCheck(row, FALSE);
      continue;
    }
    if (monitored_.GetItemCount() < kMaxMonitored) {
      mfd::discoveryui::InsertDeviceRow(monitored_, monitored_count_, device);
      discovered_.DeleteItem(row);
      ++monitored_count_;
      MonitoredListChanged();
    } else {
      mfd::discoveryui::ShowTextBox(m_hWnd, 101, 99, MB_ICONSTOP);
    }
    monitored_.SetFocus();
  }
  GetDlgItem(ids::kIdAdd)->EnableWindow(FALSE);
}

// Takes the checked devices off the monitored list, again from the bottom up. Printers are
// refused, which also keeps printer_rows_ valid: only rows behind the border go, so the kept
// devices still start there.
void CMvxDiscoveryDlg::OnRemove() {
  mfd::mgmt::CMvxPrintersTable table(nullptr, true, true, m_nFamily == 1 || m_nFamily == 2 ? m_nFamily : 3);
  for (int row = monitored_.GetItemCount() - 1; row >= 0; --row) {
    if (!monitored_.GetCheck(row)) continue;
    const DeviceRow device = mfd::discoveryui::ReadDeviceRow(monitored_, row);
    bool printer = false;
    for (int i = 0; !printer; ++i) {
      const mfd::mgmt::PrinterEntry* entry = table.GetPrinterAt(i, false);
      if (entry == nullptr) break;
      // The comparison is by name alone, so a kept device that bears the name of a printer in the
      // table is refused as well.
      printer = device.name == entry->szPrinterShellName;
    }
    if (printer) {
      mfd::discoveryui::ShowTextBox(m_hWnd, 100, 99, MB_ICONSTOP);
      monitored_.SetFocus();
      monitored_.SetCheck(row, FALSE);
      continue;
    }
    // The device returns to the discovered list, unless its key is there already, and can be added
    // again without a new search.
    if (mfd::discoveryui::FindRowByKey(discovered_, mfd::discoveryui::DeviceKey(device)) < 0) {
      mfd::discoveryui::InsertDeviceRow(discovered_, row, device);
    }
    monitored_.DeleteItem(row);
    --monitored_count_;
    MonitoredListChanged();
    monitored_.SetFocus();
  }
  GetDlgItem(ids::kIdRemove)->EnableWindow(FALSE);
}

// AskManualDevice has already checked the row limit and duplicates. The device is appended at the
// end and so falls into the block that SaveLookUp writes.
void CMvxDiscoveryDlg::OnManualSelection() {
  std::optional<DeviceRow> device = AskManualDevice(monitored_, kMaxMonitored);
  if (device && mfd::discoveryui::InsertDeviceRow(monitored_, monitored_count_, *device) >= 0) {
    ++monitored_count_;
    MonitoredListChanged();
  }
}

// --- Settings, OK -----------------------------------------------------------

void CMvxDiscoveryDlg::OnAdvanced() {
  // The warning does not stop the user: the settings dialog opens after it. Only missing language
  // texts end the command here.
  if (network_.netware_too_old) {
    std::optional<LanguageTexts> texts = LanguageTexts::Load();
    if (!texts) {
      mfd::discoveryui::ShowLanguageLibraryMissing(m_hWnd);
      return;
    }
    mfd::discoveryui::WarnNetWareTooOld(m_hWnd, *texts, network_);
  }
  CMvxDiscoveryCfgDlg dlg(settings_.tcpip_search, settings_.ipx_search, network_.tcpip_installed,
                          network_.ipx_installed, 0, settings_.use_local_subnet,
                          network_.subnet_mask, network_.local_address, settings_.from,
                          settings_.to, this);
  if (dlg.DoModal() != IDOK) return;
  dlg.TakeNetworkSettings(settings_);
  // Accepting the settings replaces the caller's mode: with either protocol searched every
  // responder counts, with neither the search is off. The maker-only mode is not restored from
  // here. The settings reach the registry only with OK.
  m_nSearchMode = settings_.tcpip_search || settings_.ipx_search ? mfd::mgmthost::kSearchAll
                                                                 : mfd::mgmthost::kSearchOff;
  if (std::optional<LanguageTexts> texts = LanguageTexts::Load()) ShowSearchPrompt(*texts);
}

void CMvxDiscoveryDlg::SaveLookUp() {
  // Made when missing: the user's chosen devices must not be lost.
  mfd::registry::Key key =
      mfd::registry::Key::Create(HKEY_CURRENT_USER, LookUpKeyPath(FamilyRootKey()));
  // A failure is only traced; OnOK still closes the dialog.
  if (!key) {
    mfd::Trace("CMvxDiscoveryDlg::OnOK: LastLookUp cannot be made");
    return;
  }
  // All slots are cleared first, since the list may have become shorter. When three kept devices
  // shrink to one, slots 1 and 2 would otherwise bring the removed ones back at the next opening.
  for (int k = 0; k < kMaxMonitored; ++k) {
    for (const char* value : kLookUpValues) key.DeleteValue(value + std::to_string(k));
  }
  // Printers are left out because they come from the printer table each time. Slots count from the
  // border: with printer_rows_ at 3, row 5 is written as slot 2.
  for (int row = printer_rows_; row < monitored_.GetItemCount(); ++row) {
    const std::string k = std::to_string(row - printer_rows_);
    const DeviceRow device = mfd::discoveryui::ReadDeviceRow(monitored_, row);
    key.SetString("Address" + k, device.address);
    key.SetString("Name" + k, device.name);
    key.SetString("Location" + k, device.location);
    key.SetString("Model" + k, device.model);
  }
}

// The rows are read from the list control, so they are saved before the base class ends the
// dialog.
void CMvxDiscoveryDlg::OnOK() {
  SaveLookUp();
  CDialog::OnOK();
}

// Advanced, Manual Selection and the discovered list's changes are routed by the base map and
// reach this class through its overrides, so they need no entry here.
const MessageMap* CMvxDiscoveryDlg::GetMessageMap() const {
  static const MessageMap map =
      MessageMapBuilder<CMvxDiscoveryDlg>(SearchDialog::GetMessageMap())
          .OnCommand(ids::kIdAdd, &CMvxDiscoveryDlg::OnAdd)
          .OnNotify(LVN_ITEMCHANGED, ids::kIdMonitoredList,
                    &CMvxDiscoveryDlg::OnMonitoredItemChanged)
          .OnCommand(ids::kIdRemove, &CMvxDiscoveryDlg::OnRemove);
  return &map;
}
