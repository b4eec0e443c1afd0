// What a discovery dialog learns about the network at opening (TCP/IP with
// the local address and mask, the NetWare client against the family's
// required version) and the search settings it keeps in the family's
// QV-DocMon key. Which keys a server reads is its own data
// (SearchSettingKeys).
#pragma once

#include <string>

#include "common/docmonsettings/docmon_settings.h"
#include "mgmtshared/discoveryui/language_texts.h"
#include "platform/ui/wnd.h"

namespace mfd::discoveryui {

struct NetworkState {
  bool tcpip_installed = false;
  bool ipx_installed = false;
  bool netware_too_old = false;
  int required_major = 0, required_minor = 0;
  int installed_major = 0, installed_minor = 0;
  std::string local_address;
  std::string subnet_mask = "0.0.0.0";
};

// The NetWare version `family` requires, then TCP/IP and the NetWare client.
NetworkState CheckNetwork(int family);

// The warning of Advanced... for a NetWare client older than required:
// text 40 with the installed and required versions, caption 55.
void WarnNetWareTooOld(HWND owner, const LanguageTexts& texts, const NetworkState& network);

// The document-monitor settings the search settings live in.
struct SearchSettingKeys {
  int tcpip_search = docmon::kSettingDoIpDiscovery;
  int ipx_search = docmon::kSettingDoIpxDiscovery;
  int use_local_subnet = docmon::kSettingDoIpDiscoveryUseSubnet;
  int range_from = docmon::kSettingRangeFrom;
  int range_to = docmon::kSettingRangeTo;
  // Whether an opening reads the subnet choice back (where TCP/IP is
  // installed); otherwise every opening starts from the local subnet.
  bool reads_use_local_subnet = true;
};

struct SearchSettings {
  bool tcpip_search = false;
  bool ipx_search = false;
  bool use_local_subnet = true;
  std::string from;
  std::string to;

  // The family's switches (each only where its protocol is installed) and
  // range; the local subnet when TCP/IP search is on with the local subnet
  // chosen, or a stored end is no address. With TCP/IP on loopback alone
  // the range is chosen (HasLocalSubnet).
  void Read(int family, const NetworkState& network, const SearchSettingKeys& keys);
  // Writes them under the family's key when it exists (never made).
  void Save(int family, const SearchSettingKeys& keys) const;
};

// What the next Search will look at, for a dialog's status before Search
// is pressed: text 934 with the local subnet's ends, 935 with the range's
// ends, where TCP/IP search is on; else `otherwise`'s text.
std::string SearchPromptText(const SearchSettings& settings, const LanguageTexts& texts,
                             UINT otherwise);

}  // namespace mfd::discoveryui
