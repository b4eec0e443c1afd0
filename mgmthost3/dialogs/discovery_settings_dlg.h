// CMvxDiscoveryCfgDlg (template 305) of mgmthost3: the search settings of
// the network discovery dialog. Devices group: three family check boxes
// (601 XJ-3030, 602 QV-2, 603 XJ-3040); the Network group is the shared one
// (mgmtshared/discoveryui/discovery_settings_dlg.h).
//
// It touches neither the registry nor the discovery service: the caller
// gives the values to the constructor and, after IDOK, reads TCP/IP search,
// IPX search, the three family flags, use local subnet, From and To. OK
// accepts both searches off. Without the language library nothing is
// exchanged, so the caller reads back what it gave.
#pragma once

#include <string>

#include "mgmtshared/discoveryui/discovery_settings_dlg.h"

namespace mfd::mgmthost3 {

class CMvxDiscoveryCfgDlg : public CDiscoverySettingsDlg {
 public:
  CMvxDiscoveryCfgDlg(int tcpip_search, int ipx_search, int tcpip_installed, int ipx_installed,
                      int find_xj3030, int find_qv2, int find_xj3040, int use_local_subnet,
                      std::string subnet_mask, std::string local_address, std::string from,
                      std::string to, CWnd* parent = nullptr);

  // Given and returned.
  int m_bFindXj3030;
  int m_bFindQv2;
  int m_bFindXj3040;

 protected:
  BOOL OnInitDialog() override;
  void ExchangeDevices(CDataExchange* dx) override;
  const MessageMap* GetMessageMap() const override;

 private:
  void OnFindXj3030();
  void OnFindQv2();
  void OnFindXj3040();
};

}  // namespace mfd::mgmthost3
