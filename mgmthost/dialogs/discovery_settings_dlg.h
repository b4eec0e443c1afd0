// The discovery settings dialogs: CMvxDiscoveryCfgDlg (template 305, from
// the network discovery dialog) and CLocalDiscoveryCfgDlg (template 15011,
// from the local discovery dialog). Both show the same Network group (IPX
// and TCP/IP search, local subnet or an explicit range in two IP address
// controls); their Devices groups differ. Neither touches the registry: the
// caller gives the values to the constructor and reads the results back
// after IDOK. Without the language library nothing is exchanged, so the
// caller reads back what it gave.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "mgmthost/dialogs/check_list.h"
#include "mgmtshared/discoveryui/ip_address_ctrl.h"
#include "platform/ui/dialog.h"

// What both dialogs share: values, data exchange and the Network handlers.
class CDiscoverySettingsDlg : public CDialog {
 public:
  // Given and returned.
  int m_bTcpIpSearch = 0;
  int m_bIpxSearch = 0;
  int m_bUseLocalSubnet = 1;
  std::string m_From;
  std::string m_To;

 protected:
  CDiscoverySettingsDlg(UINT template_id, int tcpip_search, int ipx_search, int tcpip_installed,
                        int ipx_installed, int use_local_subnet, std::string subnet_mask,
                        std::string local_address, std::string from, std::string to,
                        CWnd* parent);

  void DoDataExchange(CDataExchange* dx) override;
  BOOL PreTranslateMessage(MSG* msg) override;
  const MessageMap* GetMessageMap() const override;
  // Further controls of one dialog, inside the data exchange.
  virtual void ExchangeDevices(CDataExchange*) {}
  virtual DWORD HelpContext() const = 0;

  // Enables and unchecks the Network controls by what is installed; IPX
  // may be refused even so.
  void EnableNetwork(bool ipx_refused);
  void AttachRange();
  // The texts of the controls both templates have.
  void SetCommonTexts();

  void OnSearchLocalSubnet();
  void OnSpecifyRange();
  void OnTcpIpSearch();
  void OnIpxSearch();
  void OnHelp();

  int tcpip_installed_;
  int ipx_installed_;
  std::string subnet_mask_;
  std::string local_address_;
  CMvxIPAddressCtrl from_;
  CMvxIPAddressCtrl to_;
};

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
  DWORD HelpContext() const override;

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
  // reads back kinds 111 and 931.
  int Kind(int id) const { return kinds_.at(id); }
  bool expanded() const { return expanded_; }
  CCheckList* kind_list() const { return list_.get(); }

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  const MessageMap* GetMessageMap() const override;
  DWORD HelpContext() const override;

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
