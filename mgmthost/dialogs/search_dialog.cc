// The shared part of the discovery dialogs: Start, the search's view,
// the control's events, Manual Selection's checks, help and closing.

#include "mgmthost/dialogs/search_dialog.h"

#include <cstdlib>

#include "common/elements/mgtctl_idl.h"
#include "mgmthost/dialogs/dialog_ids.h"
#include "mgmthost/dialogs/discovery_ids.h"
#include "mgmthost/dialogs/manual_selection.h"
#include "mgmthost/dialogs/search_commands.h"
#include "mgmtshared/discoveryui/discovery_help.h"
#include "mgmtshared/discoveryui/language_texts.h"
#include "platform/ui/cross_process.h"
#include "platform/ui/data_exchange.h"

namespace mfd::mgmthost {

namespace ids = discovery;
using discoveryui::DeviceRow;

// The session's plan takes its timer from the parameter, not from traits_, so it does not depend
// on the order in which the members are initialised.
SearchDialog::SearchDialog(const SearchDialogTraits& traits, CWnd* parent)
    : CDialog(traits.template_id, parent),
      session_(*this, source_, *this, discoveryui::BroadcastSearchPlan(traits.first_timer)),
      traits_(traits) {
  // Registered here so that the templates are known before the dialog is run.
  RegisterDialogResources();
  RegisterDiscoveryDialogResources();
}

SearchDialog::~SearchDialog() = default;

void SearchDialog::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_Control(dx, ids::kIdDiscoveredList, discovered_);
  DDX_Control(dx, ids::kIdMgtControl, mgt_);
}

// F1 opens the help, but the message is not swallowed and still goes through the base class.
BOOL SearchDialog::PreTranslateMessage(MSG* msg) {
  if (msg->message == WM_KEYDOWN && msg->wParam == VK_F1) OnHelp();
  return CDialog::PreTranslateMessage(msg);
}

void SearchDialog::CloseWhenOpen(const std::string& other_title) {
  // An empty title is ruled out first, because FindWindow would take it as a title to match and
  // could find an unrelated untitled window.
  if (!other_title.empty() && FindWindow(nullptr, other_title.c_str()) != nullptr) {
    SendMessage(WM_CLOSE);
  }
}

void SearchDialog::PrepareDiscoveredList(const discoveryui::LanguageTexts& texts) {
  discoveryui::InsertDeviceColumns(discovered_, [&](UINT id) { return texts(id); });
  session_.CreateAnimation();
  discovered_.SetImageList(&session_.small_images(), LVSIL_SMALL);
}

void SearchDialog::ShowTexts(const discoveryui::LanguageTexts& texts, UINT title,
                             std::initializer_list<ControlText> controls) {
  SetWindowText(texts(title));
  for (const ControlText& control : controls) SetDlgItemText(control.id, texts(control.text));
  // With neither protocol installed no address could be entered. network_ must therefore be filled
  // before this call.
  if (!network_.tcpip_installed && !network_.ipx_installed) {
    GetDlgItem(ids::kIdManual)->EnableWindow(FALSE);
  }
}

void SearchDialog::ShowSearchPrompt(const discoveryui::LanguageTexts& texts) {
  constexpr UINT kTextPressSearch = 76;
  SetDlgItemText(ids::kIdStatus, discoveryui::SearchPromptText(settings_, texts, kTextPressSearch));
}

// Also needs network_ filled. Without a family root the last discovered devices are simply not
// loaded.
void SearchDialog::ReadSearchSettings(int family) {
  settings_.Read(family, network_, ids::kSearchKeys);
  if (std::optional<std::string> root = FamilyRoot()) {
    last_discovered_.Load(discoveryui::LastDiscoveredKeyPath(*root));
  }
}

// Without a root there is nowhere to store the devices, so they are dropped and do not carry over
// into the next search.
void SearchDialog::SaveLastDiscovered() {
  if (std::optional<std::string> root = FamilyRoot()) {
    last_discovered_.Save(discoveryui::LastDiscoveredKeyPath(*root));
  } else {
    last_discovered_ = {};
  }
}

// --- Search -----------------------------------------------------------------

void SearchDialog::OnStart() {
  // With the search off, Start merely empties the list. The idle test comes first so that a press
  // during a running search still reaches the session.
  if (session_.idle() && SearchOff()) {
    discovered_.DeleteAllItems();
    return;
  }
  session_.Press();
}

void SearchDialog::ShowSearchStart(UINT status) {
  mfd::mgmthost::ShowSearchBegins(*this, mgt_, status);
  discovered_.DeleteAllItems();
  discovered_.Invalidate();
}

void SearchDialog::SearchCollects() { ShowSearchCollects(*this); }

// A responder that IdentifyResponder rejects or cannot identify leaves no row. The others get 0
// where a device reported by the control brings its own tandem value.
void SearchDialog::ListResponder(const std::string& address, const std::function<bool()>& stop) {
  std::optional<DeviceRow> row = IdentifyResponder(address, stop);
  if (!row) return;
  discoveryui::AddDiscoveredDevice(discovered_, *row, 0, last_discovered_);
  discovered_.Invalidate();
}

void SearchDialog::EnableSearchCommands(bool on) {
  mfd::mgmthost::EnableSearchCommands(*this, on, traits_.idle_status);
  discovered_.Invalidate();
}

// The found devices are stored before the close item comes back.
void SearchDialog::SearchEnded() {
  SaveLastDiscovered();
  ShowSearchEnded(*this);
}

void SearchDialog::OnTimer(UINT_PTR id) { session_.OnTimer(id); }

void SearchDialog::OnPaint() { session_.Paint(); }

// --- Control events (the dialog never asks the control to discover) -------

void SearchDialog::OnMgtInterfaceNotify(int code, int, int, int, int, int, const VARIANT& data) {
  // Only an added device goes on to the derived dialog; the end of a discovery is dealt with
  // inside TakeControlNotice.
  if (std::optional<ControlDevice> device = TakeControlNotice(mgt_, session_, code, data)) {
    TakeControlDevice(*device);
  }
}

// --- Manual Selection, help, Cancel, close ----------------------------------

std::optional<DeviceRow> SearchDialog::AskManualDevice(const CListCtrl& list, int max_rows) {
  // The limit is checked before the dialog opens, so the user does not type in a device that
  // cannot be taken.
  if (list.GetItemCount() >= max_rows) {
    discoveryui::ShowTextBox(m_hWnd, 101, kTextErrorCaption, MB_ICONSTOP);
    return std::nullopt;
  }
  CManualSelection manual(this);
  manual.m_bIPAllowed = network_.tcpip_installed;
  manual.m_bIPXAllowed = network_.ipx_installed;
  if (manual.DoModal() != IDOK) return std::nullopt;
  // Address, name and location must all agree to count as a duplicate; the same address under
  // another name is accepted.
  if (HasManualDuplicate(list, manual.m_Address, manual.m_Name, manual.m_Location)) {
    discoveryui::ShowTextBox(m_hWnd, 114, kTextErrorCaption, MB_ICONSTOP);
    return std::nullopt;
  }
  // Manual Selection does not ask for a model, so that field stays empty.
  return DeviceRow{manual.m_Name, manual.m_Address, manual.m_Location, ""};
}

void SearchDialog::OnHelp() { discoveryui::ShowDiscoveryHelp(m_hWnd, traits_.help_topic); }

// The session is cancelled before the dialog ends, so that a search still waiting or identifying
// does not go on working with it.
void SearchDialog::OnCancel() {
  session_.Cancel();
  CDialog::OnCancel();
}

// While the session is busy the message is dropped, since WM_CLOSE can also arrive without the
// greyed menu item. Otherwise default handling turns it into Cancel.
void SearchDialog::OnClose() {
  if (session_.busy()) return;
  Default();
}

// std::_Exit runs no destructors or exit handlers, so changes not yet confirmed with OK are lost.
LRESULT SearchDialog::OnDocMonExit(WPARAM, LPARAM) {
  // The document monitor ended: for these dialogs the whole server ends, at once.
  if (EndsWithDocumentMonitor()) std::_Exit(0);
  return 0;
}

// Handlers that are virtual are called through the object, so a derived dialog's override runs
// from this map. The registered message is found by its name, which gives the same number in every
// process that registers it.
const MessageMap* SearchDialog::GetMessageMap() const {
  static const MessageMap map =
      MessageMapBuilder<SearchDialog>(CDialog::GetMessageMap())
          .OnCommand(ids::kIdStart, &SearchDialog::OnStart)
          .OnCommand(ids::kIdAdvanced, &SearchDialog::OnAdvanced)
          .OnNotify(LVN_ITEMCHANGED, ids::kIdDiscoveredList, &SearchDialog::OnDiscoveredItemChanged)
          .OnCommand(ids::kIdHelp, &SearchDialog::OnHelp)
          .OnMessage(WM_PAINT, &SearchDialog::OnPaint)
          .OnMessage(WM_CLOSE, &SearchDialog::OnClose)
          .OnTimer(&SearchDialog::OnTimer)
          .OnCommand(ids::kIdManual, &SearchDialog::OnManualSelection)
          .OnRegisteredMessage("CORVANTIS_DocMon_Exit", &SearchDialog::OnDocMonExit);
  return &map;
}

const EventSinkMap* SearchDialog::GetEventSinkMap() const {
  static const EventSinkMap map =
      EventSinkMapBuilder<SearchDialog>(CDialog::GetEventSinkMap())
          .OnEvent(ids::kIdMgtControl, mi_dispid::kOnNotify, &SearchDialog::OnMgtInterfaceNotify);
  return &map;
}

}  // namespace mfd::mgmthost
