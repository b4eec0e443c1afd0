// What both discovery dialogs of this server learn about the network at
// opening (TCP/IP with the local address and mask, the NetWare client
// against the family's required version) and the search settings they keep
// in the family's QV-DocMon key, with the few steps they share around them.
#pragma once

#include <string>

#include "mgmtshared/discoveryui/language_texts.h"
#include "platform/ui/controls/list_ctrl.h"

namespace mfd::mgmthost {

struct NetworkState {
  bool tcpip_installed = false;
  bool ipx_installed = false;
  bool netware_too_old = false;
  int required_major = 0, required_minor = 0;
  int installed_major = 0, installed_minor = 0;
  std::string local_address;
  std::string subnet_mask = "0.0.0.0";
};

// The NetWare version `family` requires (this platform counts as NT), then
// TCP/IP and the NetWare client.
NetworkState CheckNetwork(int family);

// The warning of Advanced... for a NetWare client older than required:
// text 40 with the installed and required versions, caption 55.
void WarnNetWareTooOld(HWND owner, const discoveryui::LanguageTexts& texts, const NetworkState& network);

struct SearchSettings {
  bool tcpip_search = false;
  bool ipx_search = false;
  bool use_local_subnet = true;
  std::string from;
  std::string to;

  // The family's switches (each only where its protocol is installed) and
  // range; the local subnet when TCP/IP search is on or a stored end is no
  // address.
  void Read(int family, const NetworkState& network);
  // Writes them under the family's key when it exists (never made).
  void Save(int family) const;
};

// Manual Selection's rule: true when a row of `list` has this address, name
// and location.
bool HasManualDuplicate(const CListCtrl& list, const std::string& address,
                        const std::string& name, const std::string& location);

}  // namespace mfd::mgmthost
