/*
 * Gathers the state of the network and turns it, with the family's stored settings, into the
 * search choices a dialog starts from. CheckNetwork comes first, since Read needs its result to
 * decide which stored switches count and which address range applies. Save writes the choices
 * back, and SearchPromptText words them for the user, relying on Read having put the effective
 * range in from and to.
 */
#include "mgmtshared/discoveryui/search_settings.h"

#include <cstdio>

#include "mgmtshared/discoveryui/ipv4_range.h"
#include "mgmtshared/discoveryui/local_network.h"
#include "platform/ui/message_box.h"

namespace mfd::discoveryui {
namespace {

constexpr UINT kTextNetWareTooOld = 40;
constexpr UINT kTextSearchWarningCaption = 55;
constexpr UINT kTextSearchLocalSubnet = 934;  // "%s" the range's first, then its last address
constexpr UINT kTextSearchRange = 935;        // the same

// `format` with its "%s" replaced in turn by `first` and `second`.
std::string FillTwo(std::string format, const std::string& first, const std::string& second) {
  std::size_t from = 0;
  for (const std::string* part : {&first, &second}) {
    const std::size_t at = format.find("%s", from);
    if (at == std::string::npos) break;
    format.replace(at, 2, *part);
    from = at + part->size();
  }
  return format;
}

}  // namespace

NetworkState CheckNetwork(int family) {
  NetworkState state;
  state.required_major = docmon::GetDocMonSetting(docmon::kSettingNetwareMajorNT, family);
  state.required_minor = docmon::GetDocMonSetting(docmon::kSettingNetwareMinorNT, family);
  const TcpIpState tcpip = CheckTcpIp();
  state.tcpip_installed = tcpip.installed;
  state.local_address = tcpip.local_address;
  state.subnet_mask = tcpip.subnet_mask;
  const NetWareState netware = CheckNetWareClient(state.required_major, state.required_minor);
  state.ipx_installed = netware.ipx_installed;
  state.netware_too_old = netware.too_old;
  state.installed_major = netware.major;
  state.installed_minor = netware.minor;
  return state;
}

void WarnNetWareTooOld(HWND owner, const LanguageTexts& texts, const NetworkState& network) {
  char text[512];
  // The text must take four whole numbers in this order; a result over 511 characters is cut.
  std::snprintf(text, sizeof text, texts(kTextNetWareTooOld).c_str(), network.installed_major,
                network.installed_minor, network.required_major, network.required_minor);
  MessageBox(owner, text, texts(kTextSearchWarningCaption).c_str(), MB_OK | MB_ICONEXCLAMATION);
}

void SearchSettings::Read(int family, const NetworkState& network,
                          const SearchSettingKeys& keys) {
  // Three steps, the later overriding the earlier: the default, the stored choice, then the
  // loopback rule.
  use_local_subnet = true;
  if (network.tcpip_installed && keys.reads_use_local_subnet) {
    use_local_subnet = docmon::GetDocMonSetting(keys.use_local_subnet, family) != 0;
  }
  // On loopback alone there is no subnet to broadcast on: a range it is.
  if (network.tcpip_installed && !HasLocalSubnet(network.local_address)) use_local_subnet = false;
  tcpip_search =
      network.tcpip_installed && docmon::GetDocMonSetting(keys.tcpip_search, family) != 0;
  ipx_search = network.ipx_installed && docmon::GetDocMonSetting(keys.ipx_search, family) != 0;
  from = docmon::GetDocMonString(keys.range_from, family);
  to = docmon::GetDocMonString(keys.range_to, family);
  // One unreadable end replaces both, so a stored end is not mixed with a computed one. With
  // TCP/IP search off, two readable stored ends are kept even when the local subnet is chosen.
  if ((tcpip_search && use_local_subnet) || !ParseIpv4(from) || !ParseIpv4(to)) {
    GetSubnetRange(network.subnet_mask, network.local_address, &from, &to);
  }
}

void SearchSettings::Save(int family, const SearchSettingKeys& keys) const {
  // The subnet choice is written even under keys whose reads_use_local_subnet is false, and the
  // range as it stands, computed subnet ends included.
  docmon::SetDocMonSetting(keys.use_local_subnet, use_local_subnet, family);
  docmon::SetDocMonSetting(keys.tcpip_search, tcpip_search, family);
  docmon::SetDocMonSetting(keys.ipx_search, ipx_search, family);
  docmon::SetDocMonSettingText(keys.range_from, from, family);
  docmon::SetDocMonSettingText(keys.range_to, to, family);
}


std::string SearchPromptText(const SearchSettings& settings, const LanguageTexts& texts,
                             UINT otherwise) {
  if (!settings.tcpip_search) return texts(otherwise);
  const UINT format = settings.use_local_subnet ? kTextSearchLocalSubnet : kTextSearchRange;
  return FillTwo(texts(format), settings.from, settings.to);
}

}  // namespace mfd::discoveryui
