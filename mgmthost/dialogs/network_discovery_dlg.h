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

#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "mgmthost/dialogs/search_dialog.h"
#include "platform/ui/controls/button.h"

class CMvxDiscoveryDlg : public mfd::mgmthost::SearchDialog {
 public:
  explicit CMvxDiscoveryDlg(CWnd* parent = nullptr);
  ~CMvxDiscoveryDlg() override;

  int m_nFamily = 1;
  int m_nSearchMode = 17;

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnInitDialog() override;
  void OnOK() override;
  const MessageMap* GetMessageMap() const override;

 private:
  void OnAdvanced() override;
  void OnDiscoveredItemChanged(NMHDR* hdr, LRESULT* result) override;
  void OnMonitoredItemChanged(NMHDR* hdr, LRESULT* result);
  void OnAdd();
  void OnRemove();
  void OnManualSelection() override;

  void FillMonitoredList();
  void MonitoredListChanged();
  void SaveLookUp();
  std::string FamilyRootKey() const;

  bool SearchOff() const override;
  std::optional<std::string> FamilyRoot() const override;
  std::optional<mfd::discoveryui::DeviceRow> IdentifyResponder(
      const std::string& address, const std::function<bool()>& stop) override;
  void TakeControlDevice(const mfd::mgmthost::ControlDevice& device) override;

  // The search's view.
  void SearchBegins() override;
  std::chrono::milliseconds IdentificationLimit() const override;

  CListCtrl monitored_;
  CBitmapButton add_;
  CBitmapButton remove_;

  int printer_rows_ = 0;
  int monitored_count_ = 0;
  int mode_at_start_ = 17;
};
