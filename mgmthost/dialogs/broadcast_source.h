// What finds the devices for both discovery dialogs of this server: one
// broadcast search per Start (IPX where it is installed and chosen, else
// IP where TCP/IP is), its responders collected once it listened, an IP
// responder outside the chosen range left out.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "mgmthost/dialogs/broadcast_search.h"
#include "mgmtshared/discoveryui/search_session.h"
#include "mgmtshared/discoveryui/search_settings.h"

namespace mfd::mgmthost {

class BroadcastSource : public discoveryui::SearchSource {
 public:
  // Reads the dialog's network state and settings at each search.
  BroadcastSource(const discoveryui::NetworkState& network,
                  const discoveryui::SearchSettings& settings)
      : network_(network), settings_(settings) {}

  // Starts the broadcast (when a protocol is installed and chosen); the
  // search shows either way.
  bool PrepareSearch() override;
  std::vector<std::string> CollectResponders() override;

 private:
  bool ipx() const { return network_.ipx_installed && settings_.ipx_search; }

  const discoveryui::NetworkState& network_;
  const discoveryui::SearchSettings& settings_;
  std::unique_ptr<BroadcastSearch> search_;
};

}  // namespace mfd::mgmthost
