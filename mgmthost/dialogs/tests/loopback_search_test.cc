// The broadcast search over a range on loopback addresses, where no
// broadcast arrives: it asks the range's addresses one by one and finds
// the simulated devices there, as a discovery of the same range does.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "mgmthost/dialogs/broadcast_search.h"
#include "mgmtshared/discoveryui/ipv4_range.h"
#include "tests/peers/snmp/snmp_peers.h"

namespace mfd::mgmthost {
namespace {

discoveryui::Ipv4Range Range(const char* from, const char* to) {
  return {discoveryui::ParseIpv4(from).value_or(0), discoveryui::ParseIpv4(to).value_or(0)};
}

TEST(LoopbackSearch, TheRangesSimulatedDevicesAnswer) {
  mfd::test::SnmpSimulator sim;
  ASSERT_TRUE(sim.Start({{"127.0.9.1", mfd::test::SnmpRecordFile("koralt2860")},
                         {"127.0.9.2", mfd::test::SnmpRecordFile("jyr_c250")},
                         {"127.0.9.4", mfd::test::SnmpRecordFile("foreign_laser")}}))
      << sim.Log();
  sim.ExportAgentPort();
  struct Case {
    const char* from;
    const char* to;
    std::vector<std::string> found;
  };
  const Case cases[] = {
      {"127.0.9.1", "127.0.9.4", {"127.0.9.1", "127.0.9.2", "127.0.9.4"}},
      {"127.0.9.2", "127.0.9.3", {"127.0.9.2"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.from) + " to " + c.to);
    BroadcastSearch search;
    ASSERT_TRUE(search.Start(false, Range(c.from, c.to)));
    std::vector<std::string> found = search.Collect();
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, c.found);
  }
}

}  // namespace
}  // namespace mfd::mgmthost
