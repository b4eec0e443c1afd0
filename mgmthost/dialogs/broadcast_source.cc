/*
 * Keeps one BroadcastSearch between PrepareSearch, which starts it, and CollectResponders, which
 * empties and drops it.
 */
#include "mgmthost/dialogs/broadcast_source.h"

#include "mgmtshared/discoveryui/ipv4_range.h"
#include "mgmtshared/discoveryui/local_network.h"

namespace mfd::mgmthost {

bool BroadcastSource::PrepareSearch() {
  search_ = std::make_unique<BroadcastSearch>();
  if (ipx() || (network_.tcpip_installed && settings_.tcpip_search)) {
    const discoveryui::Ipv4Range range{discoveryui::ParseIpv4(settings_.from).value_or(0),
                                       discoveryui::ParseIpv4(settings_.to).value_or(0)};
    search_->Start(ipx(), range);
  }
  return true;
}

std::vector<std::string> BroadcastSource::CollectResponders() {
  std::vector<std::string> responders;
  if (search_) responders = search_->Collect();
  search_.reset();
  // IPX texts are not dotted addresses, so the range does not apply to them.
  if (ipx()) return responders;
  std::erase_if(responders, [this](const std::string& responder) {
    return !discoveryui::IsAddressInRange(responder, settings_.from, settings_.to);
  });
  return responders;
}

}  // namespace mfd::mgmthost
