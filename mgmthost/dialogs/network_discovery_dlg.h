// CMvxDiscoveryDlg (template 140): the network discovery dialog, in which a
// user of one device family keeps a short list of monitored devices (list
// 603: the family's Windows printers with a device address, then the
// devices kept under Discovery\LastLookUp, at most 15 rows by adding) and
// finds further devices by an SNMP broadcast (list 1022).
//
// The caller sets the family (1, 2, other) and the search mode (17: only
// the maker's devices; 1: every responder; 0: no search) and runs it
// modally: IDOK after OK, IDCANCEL after Cancel, the close box or a
// self-close at opening (when the local discovery dialog is open). It hosts
// the management-interface control (15008) for its events but never asks it
// to discover. A search keeps the dialog's messages flowing while it waits,
// also while it identifies the responders (Cancel then ends it).
//
// Registry (HKEY_CURRENT_USER, family root): QV-DocMon search settings (read
// at opening, written at OK under an existing key only), LastLookUp under
// Discovery (written at OK, made when missing so the kept devices are not
// lost), Discovery\LastDiscovered (replaced after each search, never made),
// TimeOut.
#pragma once

#include <memory>
#include <string>

#include "mgmthost/dialogs/broadcast_source.h"
#include "mgmtshared/discoveryui/last_discovered.h"
#include "mgmtshared/discoveryui/mgt_wrappers.h"
#include "mgmtshared/discoveryui/search_session.h"
#include "mgmtshared/discoveryui/search_settings.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/controls/list_ctrl.h"
#include "platform/ui/dialog.h"

class CMvxDiscoveryDlg : public CDialog, private mfd::discoveryui::SearchView {
 public:
  explicit CMvxDiscoveryDlg(CWnd* parent = nullptr);
  ~CMvxDiscoveryDlg() override;

  int m_nFamily = 1;
  int m_nSearchMode = 17;

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  BOOL PreTranslateMessage(MSG* msg) override;
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  const MessageMap* GetMessageMap() const override;
  const EventSinkMap* GetEventSinkMap() const override;

 private:
  void OnStartDiscovery();
  void OnTimer(UINT_PTR id);
  void OnPaint();
  void OnAdvanced();
  void OnClose();
  void OnDiscoveredItemChanged(NMHDR* hdr, LRESULT* result);
  void OnMonitoredItemChanged(NMHDR* hdr, LRESULT* result);
  void OnHelp();
  void OnAdd();
  void OnRemove();
  void OnManualSelection();
  LRESULT OnDocMonExit(WPARAM, LPARAM);
  void OnMgtInterfaceNotify(int code, int sub_code, int device, int tandem, int element_id,
                            int instance, const VARIANT& data);

  void FillMonitoredList();
  void MonitoredListChanged();
  void ReadSearchSettings();
  void SaveLookUp();
  std::string FamilyRoot() const;

  // The search's view.
  void SearchBegins() override;
  void SearchCollects() override;
  void ListResponder(const std::string& address, const std::function<bool()>& stop) override;
  std::chrono::milliseconds IdentificationLimit() const override;
  void EnableSearchCommands(bool on) override;
  void SearchEnded() override;

  CListCtrl monitored_;
  CListCtrl discovered_;
  CVolqMI mgt_;
  CBitmapButton add_;
  CBitmapButton remove_;
  mfd::discoveryui::LastDiscoveredList last_discovered_;

  int selected_row_ = -1;
  int printer_rows_ = 0;
  int monitored_count_ = 0;
  int mode_at_start_ = 17;
  bool initialised_ = false;

  mfd::discoveryui::NetworkState network_;
  mfd::discoveryui::SearchSettings settings_;
  mfd::mgmthost::BroadcastSource source_{network_, settings_};
  mfd::discoveryui::SearchSession session_;
};
