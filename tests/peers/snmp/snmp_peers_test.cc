// The simulated devices themselves: a simulator is ready only when it is the
// one answering.

#include "tests/peers/snmp/snmp_peers.h"

#include <gtest/gtest.h>

namespace mfd::test {
namespace {

// Every test's simulators serve the same 127.x addresses, so a port can be
// another test's at a device address: the other simulator's answers must not
// pass for ours.
TEST(SnmpSimulatorTest, APortAnotherSimulatorServesAtTheAddressIsNotTakenForOurs) {
  SnmpSimulator first;
  ASSERT_TRUE(first.Start({{"127.0.1.2", SnmpRecordFile("koralt2860")}})) << first.Log();
  SnmpSimulator second;
  SimulatorOptions same_port;
  same_port.port = first.port();
  EXPECT_FALSE(second.Start({{"127.0.1.2", SnmpRecordFile("foreign_laser")}}, same_port))
      << "the first simulator's answers were taken for the second's";
  EXPECT_TRUE(SnmpPeerAnswers("127.0.1.2", first.port(), "public", 5000)) << "the first still serves";
  SnmpSimulator elsewhere;
  EXPECT_TRUE(elsewhere.Start({{"127.0.1.2", SnmpRecordFile("foreign_laser")}})) << elsewhere.Log();
  EXPECT_NE(elsewhere.port(), first.port());
}

}  // namespace
}  // namespace mfd::test
