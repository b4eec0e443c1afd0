/*
 * Gathers what a discovery dialog has to know before it can search, and keeps the search choices
 * per family. CheckNetwork comes first, because SearchSettings::Read uses its NetworkState to
 * switch off a protocol that is not installed and to work out the ends of the local subnet. Save
 * writes the choices back under the same family, while the version warning and the duplicate check
 * serve the dialogs' Advanced... and Manual Selection.
 */
#include "mgmthost/dialogs/search_settings.h"

#include <cstdio>

#include "common/docmonsettings/docmon_settings.h"
#include "mgmthost/dialogs/dialog_ids.h"
#include "mgmthost/dialogs/discovery_ids.h"
#include "mgmtshared/discoveryui/device_rows.h"
#include "mgmtshared/discoveryui/ipv4_range.h"
#include "mgmtshared/discoveryui/local_network.h"
#include "platform/ui/message_box.h"

namespace mfd::mgmthost {
using discoveryui::LanguageTexts;

NetworkState CheckNetwork(int family) {
  NetworkState state;
  state.required_major = docmon::GetDocMonSetting(discovery::kSettingNetwareMajorNT, family);
  state.required_minor = docmon::GetDocMonSetting(discovery::kSettingNetwareMinorNT, family);
  const discoveryui::TcpIpState tcpip = discoveryui::CheckTcpIp();
  state.tcpip_installed = tcpip.installed;
  state.local_address = tcpip.local_address;
  state.subnet_mask = tcpip.subnet_mask;
  // The required version must be read before this call, which judges the installed client against
  // it.
  const discoveryui::NetWareState netware =
      discoveryui::CheckNetWareClient(state.required_major, state.required_minor);
  state.ipx_installed = netware.ipx_installed;
  state.netware_too_old = netware.too_old;
  state.installed_major = netware.major;
  state.installed_minor = netware.minor;
  return state;
}

void WarnNetWareTooOld(HWND owner, const LanguageTexts& texts, const NetworkState& network) {
  char text[512];
  // The language text is itself the format, so text 40 must hold four integer conversions in this
  // order: installed major and minor, then required major and minor. A longer result is cut at 511
  // characters.
  std::snprintf(text, sizeof text, texts(40).c_str(), network.installed_major,
                network.installed_minor, network.required_major, network.required_minor);
  MessageBox(owner, text, texts(kTextWarningCaption).c_str(), MB_OK | MB_ICONEXCLAMATION);
}

void SearchSettings::Read(int family, const NetworkState& network) {
  use_local_subnet = true;
  tcpip_search = network.tcpip_installed &&
                 docmon::GetDocMonSetting(docmon::kSettingDoIpDiscovery, family) != 0;
  ipx_search = network.ipx_installed &&
               docmon::GetDocMonSetting(docmon::kSettingDoIpxDiscovery, family) != 0;
  from = docmon::GetDocMonString(docmon::kSettingRangeFrom, family);
  to = docmon::GetDocMonString(docmon::kSettingRangeTo, family);
  // One stored end that does not parse replaces both, so a range is never mixed from a stored end
  // and a subnet end.
  if ((tcpip_search && use_local_subnet) || !discoveryui::ParseIpv4(from) ||
      !discoveryui::ParseIpv4(to)) {
    discoveryui::GetSubnetRange(network.subnet_mask, network.local_address, &from, &to);
  }
}

void SearchSettings::Save(int family) const {
  docmon::SetDocMonSetting(docmon::kSettingDoIpDiscoveryUseSubnet, use_local_subnet, family);
  docmon::SetDocMonSetting(docmon::kSettingDoIpDiscovery, tcpip_search, family);
  docmon::SetDocMonSetting(docmon::kSettingDoIpxDiscovery, ipx_search, family);
  docmon::SetDocMonSettingText(docmon::kSettingRangeFrom, from, family);
  docmon::SetDocMonSettingText(docmon::kSettingRangeTo, to, family);
}

bool HasManualDuplicate(const CListCtrl& list, const std::string& address,
                        const std::string& name, const std::string& location) {
  const std::string key = address + "::" + name + "::" + location;
  for (int row = 0; row < list.GetItemCount(); ++row) {
    const discoveryui::DeviceRow device = discoveryui::ReadDeviceRow(list, row);
    if (device.address + "::" + device.name + "::" + device.location == key) return true;
  }
  return false;
}

}  // namespace mfd::mgmthost
