// CMvxDiscoveryCfgDlg (template 305) of mgmthost3: the search settings of
// the network discovery dialog. Devices group: three family check boxes
// (601 XJ-3030, 602 QV-2, 603 XJ-3040); Network group: IPX and TCP/IP
// search, the local subnet or an explicit range in two IP address controls.
//
// It touches neither the registry nor the discovery service: the caller
// gives the values to the constructor and, after IDOK, reads TCP/IP search,
// IPX search, the three family flags, use local subnet, From and To. OK
// accepts both searches off. Without the language library nothing is
// exchanged, so the caller reads back what it gave.
#pragma once

#include <string>

#include "mgmtshared/discoveryui/ip_address_ctrl.h"
#include "platform/ui/dialog.h"

namespace mfd::mgmthost3 {

class CMvxDiscoveryCfgDlg : public CDialog {
 public:
  CMvxDiscoveryCfgDlg(int tcpip_search, int ipx_search, int tcpip_installed, int ipx_installed,
                      int find_xj3030, int find_qv2, int find_xj3040, int use_local_subnet,
                      std::string subnet_mask, std::string local_address, std::string from,
                      std::string to, CWnd* parent = nullptr);

  // Given and returned.
  int m_bTcpIpSearch;
  int m_bIpxSearch;
  int m_bFindXj3030;
  int m_bFindQv2;
  int m_bFindXj3040;
  int m_bUseLocalSubnet;
  std::string m_From;
  std::string m_To;

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;
  const MessageMap* GetMessageMap() const override;

 private:
  void OnSearchLocalSubnet();
  void OnSpecifyRange();
  void OnTcpIpSearch();
  void OnHelp();
  void OnFindXj3030();
  void OnFindQv2();
  void OnFindXj3040();
  void Enable(int id, bool on);

  int tcpip_installed_;
  int ipx_installed_;
  std::string subnet_mask_;
  std::string local_address_;
  CMvxIPAddressCtrl from_;
  CMvxIPAddressCtrl to_;
};

}  // namespace mfd::mgmthost3
