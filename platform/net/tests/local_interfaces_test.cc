// Local interfaces, in a network namespace of the test's own (root only) so
// that the interfaces are known; the loopback check runs for every user.

#include "platform/net/local_interfaces.h"

#include <gtest/gtest.h>
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string>

namespace {

using mfd::net::Ipv4Interface;
using mfd::net::ListIpv4Interfaces;
using mfd::net::PrimaryIpv4Interface;

// Zero means that the whole chain worked, since && stops at the first failure. The child process
// inherits the network namespace, so the commands change the one the test has entered.
int Shell(const std::string& command) {
  return std::system((command + " >/dev/null 2>&1").c_str());
}

bool HasLoopback(const std::vector<Ipv4Interface>& list) {
  return std::any_of(list.begin(), list.end(), [](const Ipv4Interface& entry) {
    return entry.loopback && entry.address == "127.0.0.1" && entry.netmask == "255.0.0.0";
  });
}

TEST(LocalInterfaces, LoopbackIsListedButNeverPrimary) {
  std::vector<Ipv4Interface> list = ListIpv4Interfaces();
  EXPECT_TRUE(HasLoopback(list));
  std::optional<Ipv4Interface> primary = PrimaryIpv4Interface();
  // The machine may have no other interface that is up, so an empty answer is accepted here.
  if (primary) {
    EXPECT_FALSE(primary->loopback);
    EXPECT_TRUE(primary->up);
    EXPECT_NE(primary->netmask, "0.0.0.0");
  }
}

TEST(LocalInterfaces, PrimaryIsTheFirstUpInterfaceWithItsOwnMask) {
  // Without root, unshare is not even tried. Once it succeeds, the process stays in the new
  // namespace, which starts with nothing but a loopback interface that is down.
  if (::geteuid() != 0 || ::unshare(CLONE_NEWNET) != 0) {
    GTEST_SKIP() << "needs root to create a network namespace";
  }
  ASSERT_EQ(Shell("ip link set lo up"), 0);
  EXPECT_EQ(PrimaryIpv4Interface(), std::nullopt) << "loopback alone: TCP/IP not installed";

  // The address is set while d0 is still down, so only the up flag can rule it out. A /20 mask is
  // 255.255.240.0.
  ASSERT_EQ(Shell("ip link add d0 type veth peer name d0p && ip addr add 10.20.30.40/20 dev d0"), 0);
  EXPECT_EQ(PrimaryIpv4Interface(), std::nullopt) << "an interface that is down does not count";

  ASSERT_EQ(Shell("ip link set d0p up && ip link set d0 up"), 0);
  // d1 would qualify as well, but it was created after d0, so the answer shows that the first
  // match wins.
  ASSERT_EQ(Shell("ip link add d1 type veth peer name d1p && ip addr add 192.168.7.9/24 dev d1 && "
                  "ip link set d1 up"),
            0);
  std::optional<Ipv4Interface> primary = PrimaryIpv4Interface();
  ASSERT_TRUE(primary.has_value());
  EXPECT_EQ(primary->name, "d0");
  EXPECT_EQ(primary->address, "10.20.30.40");
  EXPECT_EQ(primary->netmask, "255.255.240.0") << "the mask of the same interface";
  EXPECT_TRUE(HasLoopback(ListIpv4Interfaces()));
  // lo, d0 and d1; the peer ends d0p and d1p have no IPv4 address and are not listed.
  EXPECT_EQ(ListIpv4Interfaces().size(), 3u);
}

}  // namespace
