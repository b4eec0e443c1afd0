// The discovery settings dialogs of this server: CMvxDiscoveryCfgDlg
// (template 305, from the network discovery dialog) and CLocalDiscoveryCfgDlg
// (template 15011, from the local discovery dialog), on the shared Network
// group (mgmtshared/discoveryui/discovery_settings_dlg.h) with their own
// Devices groups; F1 opens their help.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "mgmthost/dialogs/check_list.h"
#include "mgmtshared/discoveryui/discovery_settings_dlg.h"

class CMvxDiscoveryCfgDlg : public CDiscoverySettingsDlg {
 public:
  // `unused` is taken and ignored, as callers pass it.
  CMvxDiscoveryCfgDlg(int tcpip_search, int ipx_search, int tcpip_installed, int ipx_installed,
                      int unused, int use_local_subnet, std::string subnet_mask,
                      std::string local_address, std::string from, std::string to,
                      CWnd* parent = nullptr);

  int m_bFindAllDevices = 1;  // radio 605; not read by the caller

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  const MessageMap* GetMessageMap() const override;
  void ExchangeDevices(CDataExchange* dx) override;

 private:
  void OnFindAllDevices();
};

class CLocalDiscoveryCfgDlg : public CDiscoverySettingsDlg {
 public:
  CLocalDiscoveryCfgDlg(int tcpip_search, int ipx_search, int tcpip_installed, int ipx_installed,
                        int kind_111, int kind_931, int use_local_subnet, std::string subnet_mask,
                        std::string local_address, std::string from, std::string to,
                        int caller_code, CWnd* parent = nullptr);
  ~CLocalDiscoveryCfgDlg() override;

  // Device-kind flags by the language text id of their entry; the caller
  // reads back kinds 111 and 931, and 831, 877 and 109, which it may set
  // before DoModal (they start unchecked).
  int Kind(int id) const { return kinds_.at(id); }
  void SetKind(int id, int flag) { kinds_.at(id) = flag; }
  bool expanded() const { return expanded_; }
  CCheckList* kind_list() const { return list_.get(); }

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  const MessageMap* GetMessageMap() const override;

 private:
  void OnDevicesButton();
  // Stores the states of the shown entries into their flags.
  void StoreEntries();
  // Replaces the list with the collapsed or expanded entries of the caller.
  void BuildList();
  void ShowButtonBitmap();

  int caller_code_;
  std::map<int, int> kinds_;
  bool expanded_ = false;
  std::unique_ptr<CCheckList> list_;
  HBITMAP collapsed_bitmap_ = nullptr;
  HBITMAP expanded_bitmap_ = nullptr;
};
