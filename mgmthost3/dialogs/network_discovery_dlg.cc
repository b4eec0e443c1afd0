/*
 * Lets the user search the network through a hosted control and pick one device from a list. The
 * dialog hands itself to session_, which runs the search and calls back to configure, start and
 * stop it and to switch the buttons. The control reports each device to OnMgtInterfaceNotify,
 * which reads it, filters it by model and adds a row. selected_row_ ties the list to the link, the
 * OK button and the address that is returned. OnInitDialog must finish before anything is saved.
 */
#include "mgmthost3/dialogs/network_discovery_dlg.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "common/docmonsettings/docmon_settings.h"
#include "common/elements/discovery_ids.h"
#include "common/elements/mgtctl_idl.h"
#include "mgmthost3/dialogs/device_filter.h"
#include "mgmthost3/dialogs/dialog_ids.h"
#include "mgmthost3/dialogs/discovery_settings_dlg.h"
#include "mgmtshared/discoveryui/language_texts.h"
#include "mgmtshared/discoveryui/device_link.h"
#include "mgmtshared/discoveryui/device_rows.h"
#include "mgmtshared/discoveryui/discovery_help.h"
#include "mgmtshared/discoveryui/local_network.h"
#include "mgmtshared/discoveryui/ipv4_range.h"
#include "platform/com/variant.h"
#include "platform/registry/registry.h"
#include "platform/ui/data_exchange.h"
#include "platform/ui/message_box.h"
#include "platform/win32/trace.h"

namespace mfd::mgmthost3 {
using discoveryui::LanguageTexts;
namespace {

constexpr UINT_PTR kFirstTimer = 0x5B01;
constexpr UINT kTextIdle = 30;
constexpr UINT kTextOpening = 8;

// The family of the family test, asked anew at every use.
int Family() { return docmon::ProbeLanguageDll() ? 3 : 2; }

}  // namespace

// The dialog itself fills all three roles that session_ asks for, so the search callbacks below
// run on this object.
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
  // initialised_ is set at the end of OnInitDialog. If the language library was missing, the
  // settings were never read, and saving them here would overwrite the stored ones.
  if (!dx->m_bSaveAndValidate || !initialised_) return;
  settings_.Save(Family(), {});
  m_SelectedAddress = RowSelected() ? discovered_.GetItemText(selected_row_, 1) : std::string();
}

BOOL CMvxDiscoveryDlg::OnInitDialog() {
  // The base call comes first because its data exchange attaches the list and the control used
  // below.
  CDialog::OnInitDialog();
  std::optional<LanguageTexts> texts = LanguageTexts::Load();
  if (!texts) return FALSE;

  link_.SubclassDlgItem(kIdLink, this);
  RECT link{};
  link_.GetWindowRect(&link);
  // The height is kept before the link is first hidden, as ShowLink passes it on at each later
  // call.
  link_height_ = link.bottom - link.top;
  ShowLink(false);
  const std::pair<int, UINT> labels[] = {{kIdStart, kTextStart}, {kIdAdvanced, 4}, {kIdHelp, 5},
                                         {IDCANCEL, 6},          {IDOK, 7},        {kIdStatus, kTextOpening}};
  for (const auto& label : labels) SetDlgItemText(label.first, (*texts)(label.second));
  // Replaces the opening text just set, and is itself replaced by the prompt once the settings are
  // read.
  SetDlgItemText(kIdStatus, (*texts)(kTextIdle));

  RECT client{};
  discovered_.GetClientRect(&client);
  // Three equal columns: a width of 302 gives 100 each and leaves 2 pixels over.
  const int width = (client.right - client.left) / 3;
  int column = 0;
  for (UINT heading : {24u, 25u, 28u}) {
    discovered_.InsertColumn(column++, (*texts)(heading), LVCFMT_LEFT, width);
  }
  session_.CreateAnimation();
  discovered_.SetImageList(&session_.small_images(), LVSIL_SMALL);

  // Asked once here so that the network check and the settings use the same family.
  const int family = Family();
  network_ = discoveryui::CheckNetwork(family);
  ReadSearchSettings(family);
  SetDlgItemText(kIdStatus, discoveryui::SearchPromptText(settings_, *texts, kTextIdle));
  initialised_ = true;
  return TRUE;
}

void CMvxDiscoveryDlg::ReadSearchSettings(int family) {
  settings_.Read(family, network_, {});
  // Only these two flags are cleared; find_xj3040_ keeps the value it has.
  find_xj3030_ = 0;
  find_qv2_ = 0;
  last_discovered_.Load(discoveryui::LastDiscoveredKeyPath(docmon::FamilyRootKey(family)));
}

// --- Search -----------------------------------------------------------------

void CMvxDiscoveryDlg::OnStartDiscovery() {
  // Filter 0 lists no device, so a press while idle just empties the list. When a search is
  // running the press still reaches the session, which lets it be stopped.
  if (session_.idle() && m_nDeviceFilter == 0) {
    discovered_.DeleteAllItems();
    selected_row_ = -1;
    return;
  }
  session_.Press();
}

// Sends the settings to the control in order: TCP/IP switch, address ranges, IPX switch. The first
// refusal ends it with false, and what was already set stays set.
bool CMvxDiscoveryDlg::miConfigureSettings() {
  com::Variant tcpip(static_cast<LONG>(settings_.tcpip_search ? 1 : 0));
  if (FAILED(mgt_.setElement(EID_DISCIPENABLED, 0, &tcpip))) {
    Trace("CMvxDiscoveryDlg: TCP/IP search refused");
    return false;
  }
  if (settings_.tcpip_search) {
    // The service drops an entry set to an empty text, and a set past the
    // end of its list appends: blanking entry 0 as often as it has entries
    // empties the list, and the entries below go in in order.
    int stored = 0;
    // An unreadable count is taken as 0, so nothing is blanked.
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
    // With three records of which the second is out of range, i = 0 lands at 0, i = 1 is skipped,
    // i = 2 is past the end and is appended at 1, and the full range (i = 3) lands at 2. This is
    // why listed is counted apart from i.
    for (int i = 0; i <= n; ++i) {
      std::string entry;
      if (i == n) {
        entry = settings_.from + "::" + settings_.to;
      } else if (discoveryui::IsAddressInRange(records[i].address, settings_.from, settings_.to)) {
        // A single device is written as a range whose two ends are the same address.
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
        // Uses listed, not i: in the example above a refused third record stands at 1, though it
        // was set with index 2.
        mgt_.setElement(EID_DISCIPRANGE, listed, &blank);
        return false;
      }
      ++listed;
    }
  }
  com::Variant ipx(static_cast<LONG>(settings_.ipx_search ? 1 : 0));
  if (FAILED(mgt_.setElement(EID_DISCIPXENABLED, 0, &ipx))) {
    Trace("CMvxDiscoveryDlg: IPX search refused");
    return false;
  }
  return true;
}

bool CMvxDiscoveryDlg::miStartDiscovery() {
  com::Variant unused;
  // Success means only that the search was started; devices and the end of the run arrive later
  // through OnMgtInterfaceNotify.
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
  // The Start button is left enabled because it now serves as the stop button.
  for (int id : {kIdAdvanced, IDOK, IDCANCEL}) GetDlgItem(id)->EnableWindow(FALSE);
  ShowLink(false);
  // Without the library the search goes on; only the texts stay as they were.
  if (std::optional<LanguageTexts> texts = LanguageTexts::Load()) {
    SetDlgItemText(kIdStart, (*texts)(kTextStop));
    SetDlgItemText(kIdStatus, (*texts)(kTextSearching));
  }
  discovered_.DeleteAllItems();
  // The row is gone with the list, so the old index must not be used again.
  selected_row_ = -1;
}

void CMvxDiscoveryDlg::EnableSearchCommands(bool on) {
  std::optional<LanguageTexts> texts = LanguageTexts::Load();
  if (texts && !on) SetDlgItemText(kIdStart, (*texts)(kTextStart));
  // OK is switched with the others whether or not a row is selected; SearchEnded then sets it by
  // the selection.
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

// Writes the remembered addresses to the user's registry key and then forgets them, even if the
// key could not be opened. Unless new ones are added, the next search in this dialog sends the
// range alone.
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
  // The device number arrives as a variant; a value that cannot become a number is ignored.
  if (FAILED(VariantChangeType(&number, &data, 0, VT_I4))) return;
  const FoundDevice device = miGetDevice(number.lVal);
  // A device whose reading failed has an empty model, so filter 4 drops it, while filter 1 still
  // lists it with whatever was read.
  if (!FilterListsModel(m_nDeviceFilter, device.model)) return;
  const discoveryui::DeviceRow row{device.name, device.address, device.location, ""};
  discoveryui::AddDiscoveredDevice(discovered_, row, device.tandem, last_discovered_);
}

CMvxDiscoveryDlg::FoundDevice CMvxDiscoveryDlg::miGetDevice(int index) {
  FoundDevice device;
  // Both selections are made before any element is read; if either fails, the result is an empty
  // device.
  if (FAILED(mgt_.select(MI_SELECT_DEVICE, index)) ||
      FAILED(mgt_.select(MI_SELECT_TANDEM_DEVICE, index))) {
    return device;
  }
  // A failing read ends the reading with what was read.
  auto read = [&](int id, std::string* text) {
    std::optional<std::string> value = discoveryui::ElementText(mgt_, id, index);
    if (value) *text = std::move(*value);
    return value.has_value();
  };
  if (!read(EID_DISCDEVICENAME, &device.name)) return device;
  // The second name element is asked for only when the first was read but is empty.
  if (device.name.empty() && !read(EID_DISCDEVICENAME2, &device.name)) return device;
  if (!read(EID_DISCDEVICEADDRESS, &device.address)) return device;
  if (!read(EID_DISCLOCATION, &device.location)) return device;
  const std::optional<int> tandem = discoveryui::ElementNumber(mgt_, EID_DISCTANDEM, index);
  if (!tandem) return device;
  device.tandem = *tandem;
  // The model is read last, so a failure at any earlier element leaves it empty.
  read(EID_DISCMODEL, &device.model);
  return device;
}

// --- List, link, settings, help, close ---------------------------------------

bool CMvxDiscoveryDlg::RowSelected() const {
  // The upper bound covers an index whose row no longer exists.
  return selected_row_ >= 0 && selected_row_ < discovered_.GetItemCount();
}

// Callers pass true only while RowSelected() holds, since the texts are taken from selected_row_
// without another test.
void CMvxDiscoveryDlg::ShowLink(bool shown) {
  // The name comes from the device and the link goes to the desktop's
  // opener: only a host name makes a link.
  const std::string text =
      shown ? discoveryui::DeviceLink(discovered_.GetItemText(selected_row_, 1),
                                      discovered_.GetItemText(selected_row_, 0), std::nullopt)
            : std::string();
  link_.ShowSized(text, link_height_);
}

void CMvxDiscoveryDlg::OnDiscoveredItemChanged(NMHDR* hdr, LRESULT* result) {
  const auto& change = *reinterpret_cast<const NMLISTVIEW*>(hdr);
  *result = 0;
  // Other item changes, including a row losing its selection, are ignored, so the last selected
  // row stays remembered.
  if (!discoveryui::RowBecameSelected(change)) return;
  selected_row_ = change.iItem;
  // During a search the row is noted but OK stays disabled; SearchEnded enables it from the same
  // index.
  const bool usable = RowSelected() && !session_.busy();
  GetDlgItem(IDOK)->EnableWindow(usable);
  if (usable) ShowLink(true);
}

void CMvxDiscoveryDlg::OnAdvanced() {
  std::optional<LanguageTexts> texts = LanguageTexts::Load();
  if (!texts) return;
  if (network_.netware_too_old) discoveryui::WarnNetWareTooOld(m_hWnd, *texts, network_);
  CMvxDiscoveryCfgDlg settings(settings_.tcpip_search, settings_.ipx_search,
                               network_.tcpip_installed, network_.ipx_installed, find_xj3030_,
                               find_qv2_, find_xj3040_, settings_.use_local_subnet,
                               network_.subnet_mask, network_.local_address, settings_.from,
                               settings_.to, this);
  // Any answer but IDOK leaves the settings, the flags and the filter unchanged.
  if (settings.DoModal() != IDOK) return;
  settings.TakeNetworkSettings(settings_);
  find_xj3030_ = settings.m_bFindXj3030;
  find_qv2_ = settings.m_bFindQv2;
  find_xj3040_ = settings.m_bFindXj3040;
  // Replaces the filter the caller set: the boxes for XJ-3030 and XJ-3040 give 1 + 4 = 5 and so
  // filter 9, while no box gives 0, with which Start only empties the list.
  m_nDeviceFilter = FilterFromFlags(find_xj3030_ != 0, find_qv2_ != 0, find_xj3040_ != 0);
  SetDlgItemText(kIdStatus, discoveryui::SearchPromptText(settings_, *texts, kTextIdle));
}

void CMvxDiscoveryDlg::OnHelp() { discoveryui::ShowDiscoveryHelp(m_hWnd, kHelpNetworkDiscovery); }

void CMvxDiscoveryDlg::OnClose() {
  // Swallows the close request while the session is busy, in line with the disabled Cancel button.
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
  // Connects the control's notify event to its handler; without this entry no device and no end of
  // a search would reach the dialog.
  static const EventSinkMap map =
      EventSinkMapBuilder<CMvxDiscoveryDlg>(CDialog::GetEventSinkMap())
          .OnEvent(kIdMgtControl, mi_dispid::kOnNotify, &CMvxDiscoveryDlg::OnMgtInterfaceNotify);
  return &map;
}

}  // namespace mfd::mgmthost3
