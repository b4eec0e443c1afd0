// CMvxDiscoveryDlg (template 140) of mgmthost3: the user picks one device
// found on the network. One list of found devices (1022); the search runs
// in the discovery service through the hosted management-interface control
// (15008): the dialog writes the search settings into the service, starts
// an asynchronous discovery and lists each device the control reports
// whose model the device filter accepts. Advanced... (dialog 305) changes
// the settings and, through its three family boxes, the filter.
//
// The caller sets m_nDeviceFilter and runs it modally; after IDOK,
// m_SelectedAddress holds the chosen row's address. OK needs a selected row
// and no running search; the close box is ignored while searching.
//
// A control call that fails while a search begins (settings refused, start
// refused) ends that search at once; a device index is the event value's
// whole number. Registry (HKEY_CURRENT_USER, the root of the family test):
// QV-DocMon search settings (read at opening, written at OK under an
// existing key only), Discovery\LastDiscovered (each search adds the
// addresses it found; existing values stay; never created).
#pragma once

#include <string>

#include "mgmtshared/discoveryui/last_discovered.h"
#include "mgmtshared/discoveryui/mgt_wrappers.h"
#include "mgmtshared/discoveryui/search_session.h"
#include "mgmtshared/discoveryui/search_settings.h"
#include "mgmtshared/discoveryui/static_link.h"
#include "platform/ui/controls/list_ctrl.h"
#include "platform/ui/dialog.h"

namespace mfd::mgmthost3 {

class CMvxDiscoveryDlg : public CDialog,
                         private discoveryui::SearchSource,
                         private discoveryui::SearchView {
 public:
  explicit CMvxDiscoveryDlg(CWnd* parent = nullptr);
  ~CMvxDiscoveryDlg() override;

  int m_nDeviceFilter = 4;
  // The address (column 1) of the selected row, set when the dialog ends
  // with OK.
  std::string m_SelectedAddress;

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnInitDialog() override;
  const MessageMap* GetMessageMap() const override;
  const EventSinkMap* GetEventSinkMap() const override;

 private:
  struct FoundDevice {
    std::string name, address, location, model;
    int tandem = 0;
  };

  void OnStartDiscovery();
  void OnTimer(UINT_PTR id);
  void OnPaint();
  void OnAdvanced();
  void OnClose();
  void OnDiscoveredItemChanged(NMHDR* hdr, LRESULT* result);
  void OnHelp();
  void OnMgtInterfaceNotify(int code, int sub_code, int device, int tandem, int element_id,
                            int instance, const VARIANT& data);

  void ReadSearchSettings(int family);
  // Writes the search into the discovery service; false when the control
  // refused a value (a refused range is taken out again).
  bool miConfigureSettings();
  bool miStartDiscovery();
  bool miStopDiscovery();
  FoundDevice miGetDevice(int index);
  void SaveLastDiscovered(int family);

  // The search through the control.
  bool PrepareSearch() override { return miConfigureSettings(); }
  bool StartSearch() override { return miStartDiscovery(); }
  bool StopSearch() override { return miStopDiscovery(); }
  // The search's view.
  void SearchBegins() override;
  void EnableSearchCommands(bool on) override;
  void SearchEnded() override;
  // The hyperlink shows "http://" and the selected row's name, sized to its
  // text and enabled; without `shown`, or when the name is no host name,
  // it is empty, disabled and 0 wide.
  void ShowLink(bool shown);
  bool RowSelected() const;

  CListCtrl discovered_;
  CVolqMI mgt_;
  CStaticLink link_;
  discoveryui::LastDiscoveredList last_discovered_;
  discoveryui::SearchSession session_;

  int selected_row_ = -1;
  int link_height_ = 0;
  bool initialised_ = false;

  int find_xj3030_ = 0;
  int find_qv2_ = 0;
  int find_xj3040_ = 1;
  discoveryui::NetworkState network_;
  discoveryui::SearchSettings settings_;
};

}  // namespace mfd::mgmthost3
