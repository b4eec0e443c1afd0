// The Network group every discovery settings dialog shows (IPX and TCP/IP
// search, the local subnet or an explicit range in two IP address
// controls) with its values, data exchange, enabling, texts, help and
// handlers; each server's dialogs add their Devices group. Neither touches
// the registry: the caller gives the values to the constructor and reads
// the results back after IDOK. Without the language library nothing is
// exchanged, so the caller reads back what it gave.
#pragma once

#include <string>

#include "mgmtshared/discoveryui/ip_address_ctrl.h"
#include "mgmtshared/discoveryui/language_texts.h"
#include "mgmtshared/discoveryui/dialog_ids.h"
#include "mgmtshared/discoveryui/search_settings.h"
#include "platform/ui/dialog.h"

namespace mfd::discoveryui {

// What differs between the templates around the group.
struct NetworkGroupLayout {
  int from_label = 0;
  int to_label = 0;
  DWORD help_context = 0;
  bool help_on_f1 = false;  // F1 anywhere in the dialog opens the help too
};

}  // namespace mfd::discoveryui

class CDiscoverySettingsDlg : public CDialog {
 public:
  // Given and returned.
  int m_bTcpIpSearch = 0;
  int m_bIpxSearch = 0;
  int m_bUseLocalSubnet = 1;
  std::string m_From;
  std::string m_To;

  // After IDOK: the Network group's values into a discovery dialog's
  // search settings.
  void TakeNetworkSettings(mfd::discoveryui::SearchSettings& settings) const;

 protected:
  CDiscoverySettingsDlg(UINT template_id, const mfd::discoveryui::NetworkGroupLayout& layout,
                        int tcpip_search, int ipx_search, int tcpip_installed, int ipx_installed,
                        int use_local_subnet, std::string subnet_mask, std::string local_address,
                        std::string from, std::string to, CWnd* parent);

  void DoDataExchange(CDataExchange* dx) override;
  BOOL PreTranslateMessage(MSG* msg) override;
  const MessageMap* GetMessageMap() const override;
  // Further controls of one dialog, inside the data exchange.
  virtual void ExchangeDevices(CDataExchange*) {}

  // The group at opening: enabled and unchecked by what is installed (IPX
  // may be refused even so), the range controls attached and filled with
  // the local subnet when it is chosen, the texts set.
  void InitNetworkGroup(const mfd::discoveryui::LanguageTexts& texts, bool ipx_refused);

  void OnSearchLocalSubnet();
  void OnSpecifyRange();
  void OnTcpIpSearch();
  void OnIpxSearch();
  void OnHelp();

 private:
  void Enable(int id, bool on);
  // False where TCP/IP runs on loopback alone: no subnet to broadcast on,
  // so the choice is greyed with text 933 saying why.
  bool LocalSubnetUsable() const;

  mfd::discoveryui::NetworkGroupLayout layout_;
  int tcpip_installed_;
  int ipx_installed_;
  std::string subnet_mask_;
  std::string local_address_;
  bool local_subnet_;
  CMvxIPAddressCtrl from_;
  CMvxIPAddressCtrl to_;
};
