// GetIPAddress as the fax user interface binds it, over interfaces of a
// network namespace the test makes (root only), and the choice among
// interfaces for every user.

#include <gtest/gtest.h>
#include <sched.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "driverhelpers/localnet/local_address.h"
#include "driverhelpers/localnet/localnet.h"
#include "platform/win32/module.h"

namespace {

using mfd::net::Ipv4Interface;

// Returns 0 when the command succeeded. Steps joined by && stop at the first failure, so 0 means
// that all of them ran.
int Shell(const std::string& command) {
  return std::system((command + " >/dev/null 2>&1").c_str());
}

TEST(LocalAddress, ChoiceAmongInterfaces) {
  auto up = [](const char* address, bool loopback = false) {
    return Ipv4Interface{"x", address, "255.255.255.0", true, loopback};
  };
  auto down = [](const char* address) {
    return Ipv4Interface{"x", address, "255.255.255.0", false, false};
  };
  struct Row {
    const char* why;
    std::vector<Ipv4Interface> interfaces;
    const char* chosen;  // null: none
  };
  const Row rows[] = {
      {"nothing", {}, nullptr},
      {"loopback alone", {up("127.0.0.1", true)}, "127.0.0.1"},
      {"loopback left out", {up("127.0.0.1", true), up("192.168.1.2")}, "192.168.1.2"},
      {"lowest as a number, not as text", {up("10.0.0.5"), up("9.200.0.1")}, "9.200.0.1"},
      {"down is skipped", {down("1.2.3.4"), up("10.0.0.5")}, "10.0.0.5"},
      {"all down", {down("10.0.0.5")}, nullptr},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.why);
    std::optional<std::string> chosen = mfd::localnet::ChooseAddress(row.interfaces);
    // A null `chosen` must be handled apart, because a std::string cannot be built from a null
    // pointer.
    if (row.chosen == nullptr) {
      EXPECT_EQ(chosen, std::nullopt);
    } else {
      EXPECT_EQ(chosen, std::string(row.chosen));
    }
  }
}

TEST(LocalAddress, ExportOverTheNamespacesInterfaces) {
  // Only root gets as far as unshare. It moves this thread into a new, empty network namespace,
  // which the shell commands inherit, so the computer's own interfaces are neither seen nor
  // changed.
  if (::geteuid() != 0 || ::unshare(CLONE_NEWNET) != 0) {
    GTEST_SKIP() << "needs root to create a network namespace";
  }
  mfd::win32::Library library("localnet.dll");
  ASSERT_TRUE(library) << mfd::win32::LastLoadError();
  auto get = library.Get<PFN_GetIPAddress>("GetIPAddress");
  ASSERT_NE(get, nullptr);

  // The extra byte lies just past the size the export may use and shows whether it writes too far.
  char buffer[LOCALNET_ADDRESS_SIZE + 1];
  std::memset(buffer, 'X', sizeof buffer);
  // In a new namespace even the loopback interface is down.
  EXPECT_EQ(get(buffer), 0) << "no interface is up";
  EXPECT_EQ(std::string(buffer, sizeof buffer), std::string(sizeof buffer, 'X')) << "untouched";

  auto address = [&] {
    std::memset(buffer, 'X', sizeof buffer);
    if (get(buffer) != 1) return std::string("<none>");
    EXPECT_EQ(std::string(buffer + std::strlen(buffer), LOCALNET_ADDRESS_SIZE - std::strlen(buffer)),
              std::string(LOCALNET_ADDRESS_SIZE - std::strlen(buffer), '\0'))
        << "the rest cleared";
    EXPECT_EQ(buffer[LOCALNET_ADDRESS_SIZE], 'X');
    return std::string(buffer);
  };
  ASSERT_EQ(Shell("ip link set lo up"), 0);
  EXPECT_EQ(address(), "127.0.0.1") << "loopback when it is alone";

  ASSERT_EQ(Shell("ip link add d0 type veth peer name d0p && ip addr add 192.168.1.2/24 dev d0"), 0);
  EXPECT_EQ(address(), "127.0.0.1") << "an interface that is down does not count";

  // Both ends are brought up, since a veth device has a carrier only while its peer is up too.
  ASSERT_EQ(Shell("ip link set d0p up && ip link set d0 up"), 0);
  ASSERT_EQ(Shell("ip link add d1 type veth peer name d1p && ip addr add 10.0.0.5/24 dev d1 && "
                  "ip link set d1p up && ip link set d1 up"),
            0);
  EXPECT_EQ(address(), "10.0.0.5");

  ASSERT_EQ(Shell("ip addr add 9.200.0.1/24 dev d0"), 0);
  EXPECT_EQ(address(), "9.200.0.1") << "ordered as numbers";
}

}  // namespace
