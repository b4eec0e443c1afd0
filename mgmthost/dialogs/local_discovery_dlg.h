// CDiscoveryLocal (template 15010): the local discovery dialog, in which a
// user picks a device, or a list of devices, on behalf of a caller that
// names itself by a caller code (caller_codes.h). Devices reach the list by
// an SNMP broadcast whose responders are identified one by one, by Manual
// Selection (at most 64 rows), and for the address-book viewer's code from
// the viewer's device list at opening. A selected row shows the device's
// web address as a link.
//
// The creator sets the caller code and runs it modally, always without an
// owner: IDOK after OK (device_lists.h decides whether OK may end it; the
// chosen address and name are then set), IDCANCEL after Cancel, the close
// box or a self-close at opening (when the network discovery dialog is
// open), -1 when the management-interface control (15008) cannot be made.
// It hosts that control for its events but never asks it to discover.
//
// Registry (HKEY_CURRENT_USER): the family's QV-DocMon search settings (read
// at opening, written at OK under an existing key only), the family's
// Discovery\LastDiscovered (replaced after each search; codes outside 0 to
// 23 have no family for it and neither read nor write it), TimeOut, and what
// OK and Cancel write for the caller.
#pragma once

#include <memory>
#include <string>

#include "mgmthost/dialogs/broadcast_source.h"
#include "mgmtshared/discoveryui/last_discovered.h"
#include "mgmtshared/discoveryui/mgt_wrappers.h"
#include "mgmtshared/discoveryui/search_session.h"
#include "mgmtshared/discoveryui/search_settings.h"
#include "mgmtshared/discoveryui/static_link.h"
#include "platform/ui/controls/list_ctrl.h"
#include "platform/ui/dialog.h"

class CDiscoveryLocal : public CDialog, private mfd::discoveryui::SearchView {
 public:
  explicit CDiscoveryLocal(CWnd* parent = nullptr);
  ~CDiscoveryLocal() override;

  int m_nCaller = 0;
  // 0 none, 4 XJ-3040 controllers, 5 the two KORALT models; set again from
  // the caller code at opening.
  int m_nDiscoverDevice = 5;
  // Columns 1 and 0 of the selected row, set when OK ends the dialog.
  std::string m_strAddress;
  std::string m_strName;

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  BOOL PreTranslateMessage(MSG* msg) override;
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  const MessageMap* GetMessageMap() const override;
  const EventSinkMap* GetEventSinkMap() const override;

 private:
  void OnAction();
  void OnAdvanced();
  void OnDiscoveredItemChanged(NMHDR* hdr, LRESULT* result);
  void OnHelp();
  void OnPaint();
  void OnClose();
  void OnTimer(UINT_PTR id);
  void OnManualSelection();
  LRESULT OnDocMonExit(WPARAM, LPARAM);
  void OnMgtInterfaceNotify(int code, int sub_code, int device, int tandem, int element_id,
                            int instance, const VARIANT& data);

  void FillFromViewerList();
  void ReadSearchSettings();
  void SetSearchKindsFromCaller();
  void ShowLink(const std::string& link);
  void SaveLastDiscovered();

  // The search's view.
  void SearchBegins() override;
  void SearchCollects() override;
  void ListResponder(const std::string& address, const std::function<bool()>& stop) override;
  std::chrono::milliseconds IdentificationLimit() const override;
  void EnableSearchCommands(bool on) override;
  void SearchEnded() override;

  CListCtrl list_;
  CVolqMI mgt_;
  CStaticLink link_;
  mfd::discoveryui::LastDiscoveredList last_discovered_;

  int settings_family_ = 3;
  int selected_row_ = -1;
  bool settings_confirmed_ = false;
  bool initialised_ = false;

  mfd::discoveryui::NetworkState network_;
  mfd::discoveryui::SearchSettings settings_;
  bool xj3040_choice_ = false;
  bool jyr_choice_ = false;
  mfd::mgmthost::BroadcastSource source_{network_, settings_};
  mfd::discoveryui::SearchSession session_;
};
