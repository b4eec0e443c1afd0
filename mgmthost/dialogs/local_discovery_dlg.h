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

#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "mgmthost/dialogs/broadcast_query.h"
#include "mgmthost/dialogs/search_dialog.h"
#include "mgmtshared/discoveryui/static_link.h"

class CDiscoveryLocal : public mfd::mgmthost::SearchDialog {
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
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;

 private:
  void OnAdvanced() override;
  void OnDiscoveredItemChanged(NMHDR* hdr, LRESULT* result) override;
  void OnManualSelection() override;

  void FillFromViewerList();
  void SetSearchKindsFromCaller();
  void ShowLink(const std::string& link);

  bool SearchOff() const override;
  std::optional<std::string> FamilyRoot() const override;
  std::optional<mfd::discoveryui::DeviceRow> IdentifyResponder(
      const std::string& address, const std::function<bool()>& stop) override;
  void TakeControlDevice(const mfd::mgmthost::ControlDevice& device) override;
  bool EndsWithDocumentMonitor() const override;

  // The search's view.
  void SearchBegins() override;
  std::chrono::milliseconds IdentificationLimit() const override;
  void SearchEnded() override;

  CStaticLink link_;

  int settings_family_ = 3;
  bool settings_confirmed_ = false;
  // The kinds of device the broadcast's responders are listed for.
  mfd::mgmthost::LocalChoices choices_;
};
