// SearchDialog: what both discovery dialogs of this server share around
// their broadcast search. It holds the discovered list (1022), the hosted
// management-interface control (15008, for its events only), the search
// settings and session, and Discovery\LastDiscovered, and it answers Start,
// Advanced..., Manual Selection, Help (also F1), the close box, the timers,
// painting, Cancel and the document monitor's end. A dialog built on it
// says what differs: its template and texts, when Start only empties the
// list, which responders and control devices it lists, and its own
// Advanced... and Manual Selection.
#pragma once

#include <chrono>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>

#include "mgmthost/dialogs/broadcast_source.h"
#include "mgmthost/dialogs/control_device.h"
#include "mgmtshared/discoveryui/device_rows.h"
#include "mgmtshared/discoveryui/language_texts.h"
#include "mgmtshared/discoveryui/last_discovered.h"
#include "mgmtshared/discoveryui/mgt_wrappers.h"
#include "mgmtshared/discoveryui/search_session.h"
#include "mgmtshared/discoveryui/search_settings.h"
#include "platform/ui/controls/list_ctrl.h"
#include "platform/ui/dialog.h"

namespace mfd::mgmthost {

// What tells one discovery dialog from the other to the shared part.
struct SearchDialogTraits {
  UINT template_id = 0;
  // Three timer ids from here (search_session.h).
  UINT_PTR first_timer = 0;
  UINT help_topic = 0;
  // The status text once the commands are back after a search.
  UINT idle_status = 0;
};

class SearchDialog : public CDialog, protected discoveryui::SearchView {
 public:
  ~SearchDialog() override;

 protected:
  SearchDialog(const SearchDialogTraits& traits, CWnd* parent);

  // The discovered list and the control.
  void DoDataExchange(CDataExchange* dx) override;
  BOOL PreTranslateMessage(MSG* msg) override;
  void OnCancel() override;
  const MessageMap* GetMessageMap() const override;
  const EventSinkMap* GetEventSinkMap() const override;

  // When true while idle, Start only empties the discovered list.
  virtual bool SearchOff() const = 0;
  // The family's registry root for Discovery\LastDiscovered; none: the
  // dialog neither reads nor keeps it.
  virtual std::optional<std::string> FamilyRoot() const = 0;
  // Identifies one collected responder; a row to list it.
  virtual std::optional<discoveryui::DeviceRow> IdentifyResponder(
      const std::string& address, const std::function<bool()>& stop) = 0;
  // A device the control added; the dialog decides whether it is listed.
  virtual void TakeControlDevice(const ControlDevice& device) = 0;
  // Whether the document monitor's end ends the whole server.
  virtual bool EndsWithDocumentMonitor() const { return true; }
  virtual void OnAdvanced() = 0;
  virtual void OnManualSelection() = 0;
  virtual void OnDiscoveredItemChanged(NMHDR* hdr, LRESULT* result) = 0;

  // The search's view: what both dialogs do alike.
  void SearchCollects() override;
  void ListResponder(const std::string& address, const std::function<bool()>& stop) override;
  void EnableSearchCommands(bool on) override;
  void SearchEnded() override;

  // At opening: closes this dialog when the other discovery dialog, titled
  // `other_title`, is open (the two never show at once).
  void CloseWhenOpen(const std::string& other_title);
  // At opening: the discovered list's columns and the search's animation
  // with its small images for the list.
  void PrepareDiscoveredList(const discoveryui::LanguageTexts& texts);
  // A control's text: its id and the language library's text number.
  struct ControlText {
    int id;
    UINT text;
  };
  // At opening, once the network is known: the title, the controls' texts,
  // and Manual Selection off without TCP/IP or IPX.
  void ShowTexts(const discoveryui::LanguageTexts& texts, UINT title,
                 std::initializer_list<ControlText> controls);

  // Before a search: the status says what Search will look at (the local
  // subnet or the range, with their ends), else text 76.
  void ShowSearchPrompt(const discoveryui::LanguageTexts& texts);
  // The search begins: the commands off, status `status`, an empty list.
  void ShowSearchStart(UINT status);
  // The family's search settings (`family`) and the last discovered devices.
  void ReadSearchSettings(int family);
  // Replaces Discovery\LastDiscovered, or forgets the devices without a root.
  void SaveLastDiscovered();
  // Manual Selection for `list` of at most `max_rows` rows: the device the
  // user names, none after Cancel, a full list or a device already listed
  // (both told in a message box).
  std::optional<discoveryui::DeviceRow> AskManualDevice(const CListCtrl& list, int max_rows);
  CListCtrl discovered_;
  CVolqMI mgt_;
  discoveryui::LastDiscoveredList last_discovered_;
  int selected_row_ = -1;
  bool initialised_ = false;

  discoveryui::NetworkState network_;
  discoveryui::SearchSettings settings_;
  BroadcastSource source_{network_, settings_};
  discoveryui::SearchSession session_;

 private:
  void OnStart();
  void OnTimer(UINT_PTR id);
  void OnPaint();
  void OnClose();
  void OnHelp();
  LRESULT OnDocMonExit(WPARAM, LPARAM);
  void OnMgtInterfaceNotify(int code, int sub_code, int device, int tandem, int element_id,
                            int instance, const VARIANT& data);

  const SearchDialogTraits traits_;
};

}  // namespace mfd::mgmthost
