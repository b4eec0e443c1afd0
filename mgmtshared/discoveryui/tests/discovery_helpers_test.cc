// What the discovery dialogs share: the subnet range and range test, the
// NetWare client check, and the LastDiscovered list in the registry.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "mgmtshared/discoveryui/last_discovered.h"
#include "mgmtshared/discoveryui/local_network.h"
#include "mgmtshared/discoveryui/search_settings.h"
#include "platform/registry/registry.h"
#include "tests/support/loopback_only_network.h"

namespace mfd::discoveryui {
namespace {

using registry::Key;

// Checks the helpers behind the discovery dialogs: the arithmetic of address ranges, the state
// read from the network and the NetWare client, and the list of found addresses kept in the
// registry. The range tests are plain tables, while the others prepare their surroundings first: a
// network with loopback alone, an environment variable that sets the client's version, or a key
// under HKEY_CURRENT_USER. The registry tests share one key path, whose subtree the fixture
// deletes before each test.
TEST(DiscoveryRanges, SubnetRangeFromMaskAndAddress) {
  struct Row {
    const char* mask;
    const char* address;
    const char* from;
    const char* to;
  };
  const Row rows[] = {
      {"255.255.255.0", "10.1.2.3", "10.1.2.0", "10.1.2.255"},
      {"255.255.254.0", "192.168.3.7", "192.168.2.0", "192.168.3.255"},
      {"255.255.255.192", "10.0.0.130", "10.0.0.128", "10.0.0.191"},
      // No mask: no range at all, not the whole address space.
      {"0.0.0.0", "10.1.2.3", "0.0.0.0", "0.0.0.0"},
      {"", "10.1.2.3", "0.0.0.0", "0.0.0.0"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.mask) + " " + row.address);
    // No row expects this text, so a call that left its outputs alone would fail even in the rows
    // without a mask.
    std::string from = "poison", to = "poison";
    GetSubnetRange(row.mask, row.address, &from, &to);
    EXPECT_EQ(from, row.from);
    EXPECT_EQ(to, row.to);
  }
}

// Both ends count as inside, and a text that is not a full address is outside. The two checks
// after the table turn to the range itself: reversed ends or an end without an address let nothing
// in.
TEST(DiscoveryRanges, ResponderInRangeComparesWholeAddresses) {
  struct Row {
    const char* address;
    bool inside;
    const char* reason;
  };
  // From 10.0.0.5 to 10.0.1.200.
  const Row rows[] = {
      {"10.0.0.250", true, "its last octet is above 200, but the address lies between"},
      {"10.0.1.100", true, "plainly inside"},
      {"10.0.0.5", true, "the first address"},
      {"10.0.1.200", true, "the last address"},
      {"10.0.0.4", false, "just below"},
      {"10.0.1.201", false, "just above"},
      {"10.0.2.1", false, "a later subnet"},
      {"10.0.0", false, "no address"},
      {"", false, "no address"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.address) + ": " + row.reason);
    EXPECT_EQ(IsAddressInRange(row.address, "10.0.0.5", "10.0.1.200"), row.inside);
  }
  EXPECT_FALSE(IsAddressInRange("10.0.0.7", "10.0.0.9", "10.0.0.1")) << "a reversed range is empty";
  EXPECT_FALSE(IsAddressInRange("10.0.0.7", "", "10.0.0.9")) << "an invalid end";
}

TEST(DiscoveryRanges, OnlyANonLoopbackAddressHasALocalSubnet) {
  EXPECT_TRUE(HasLocalSubnet("10.1.2.3"));
  EXPECT_TRUE(HasLocalSubnet("128.0.0.1"));
  EXPECT_FALSE(HasLocalSubnet("127.0.0.1"));
  EXPECT_FALSE(HasLocalSubnet("127.255.0.9"));
  EXPECT_FALSE(HasLocalSubnet("")) << "no TCP/IP";
}

// Loopback alone counted as no TCP/IP: range and Manual Selection greyed.
// It is TCP/IP, with a subnet of this machine alone and the range chosen
// even where every opening starts from the local subnet.
TEST(TcpIpOnLoopback, IsInstalledWithoutALocalSubnet) {
  if (!mfd::test::CanMakeLoopbackOnlyNetwork()) GTEST_SKIP() << "needs root to make network namespaces";
  // The checks run where loopback is the only interface, so they do not depend on the network of
  // the machine that runs the test.
  ASSERT_TRUE(mfd::test::RunInLoopbackOnlyNetwork([] {
    const TcpIpState tcpip = CheckTcpIp();
    EXPECT_TRUE(tcpip.installed);
    EXPECT_EQ(tcpip.local_address, "127.0.0.1");
    EXPECT_EQ(tcpip.subnet_mask, "255.255.255.255");
    EXPECT_FALSE(HasLocalSubnet(tcpip.local_address));

    const NetworkState network = CheckNetwork(3);
    EXPECT_TRUE(network.tcpip_installed);
    SearchSettings settings;
    settings.Read(3, network, SearchSettingKeys{.reads_use_local_subnet = false});
    EXPECT_FALSE(settings.use_local_subnet);
    EXPECT_EQ(settings.from, "127.0.0.1") << "no range stored: this machine";
    EXPECT_EQ(settings.to, "127.0.0.1");
  }));
}

// Every opening of a discovery dialog may start again from the local
// subnet: the status says what Search will look at before it is pressed.
TEST(SearchPrompt, NamesTheSubnetOrTheRangeWithTheirEnds) {
  const std::optional<LanguageTexts> texts = LanguageTexts::Load();
  // The rows below dereference the texts, so a failed load has to end the test here.
  ASSERT_TRUE(texts);
  const struct Row {
    // Without a TCP/IP search the subnet flag has no say: the third row sets it and still expects
    // text 76, the number passed to SearchPromptText.
    bool tcpip_search, use_local_subnet;
    std::string text;
  } rows[] = {
      {true, true, "Press Search to find the devices of the local subnet, 198.51.100.0 to 198.51.100.255."},
      {true, false, "Press Search to find the devices from 198.51.100.0 to 198.51.100.255."},
      {false, true, (*texts)(76)},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    SearchSettings settings;
    settings.tcpip_search = row.tcpip_search;
    settings.use_local_subnet = row.use_local_subnet;
    settings.from = "198.51.100.0";
    settings.to = "198.51.100.255";
    EXPECT_EQ(SearchPromptText(settings, *texts, 76), row.text);
  }
}

TEST(NetWareClientCheck, VersionAgainstTheRequiredOne) {
  // With no library named, the default one is tried. A client that cannot be found is neither
  // installed nor too old, which keeps it apart from an outdated one.
  NetWareState missing = CheckNetWareClient(4, 60);
  EXPECT_FALSE(missing.ipx_installed) << "the client library does not exist here";
  EXPECT_FALSE(missing.too_old);

  struct Row {
    const char* version;  // null: the client's version call fails
    bool installed;
    bool too_old;
  };
  // Measured against 4.60, major number first: 5.0.0 passes with a minor number of 0, 3.99.0 fails
  // in spite of its 99, and the revision in 4.59.9 does not lift it to 4.60.
  const Row rows[] = {
      {"4.60.0", true, false}, {"4.70.1", true, false}, {"5.0.0", true, false},
      {"4.59.9", false, true}, {"3.99.0", false, true}, {nullptr, false, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.version != nullptr ? row.version : "failing call");
    // Has to happen before the check, because the library reads the variable when it is asked for
    // its version; without it that call returns an error.
    if (row.version != nullptr) {
      setenv("NETWARE_STANDIN_VERSION", row.version, 1);
    } else {
      unsetenv("NETWARE_STANDIN_VERSION");
    }
    NetWareState state = CheckNetWareClient(4, 60, "netware_standin.dll");
    EXPECT_EQ(state.ipx_installed, row.installed);
    EXPECT_EQ(state.too_old, row.too_old);
  }
  // A client that is too old still reports its version numbers.
  setenv("NETWARE_STANDIN_VERSION", "4.59.3", 1);
  NetWareState old = CheckNetWareClient(4, 60, "netware_standin.dll");
  EXPECT_EQ(old.major, 4);
  EXPECT_EQ(old.minor, 59);
  EXPECT_EQ(old.revision, 3);
}

// SetUp deletes the tree named by the second part of this path, so the two must be changed
// together.
constexpr char kRoot[] = "Software\\Corvantis-vesk\\Corvantis-vesk Client";

// Reads the values named 0, 1, 2 and so on up to the first missing name. Leftovers behind a gap do
// not show here, which is why the save test also counts ValueNames.
std::vector<std::string> StoredValues(const std::string& path) {
  Key key = Key::Open(HKEY_CURRENT_USER, path);
  std::vector<std::string> values;
  for (int n = 0;; ++n) {
    auto value = key.GetString(std::to_string(n));
    if (!value) break;
    values.push_back(*value);
  }
  return values;
}

// Gives each test the key path but no key: a test that needs the key has to create it first.
class LastDiscoveredTest : public testing::Test {
 protected:
  void SetUp() override {
    path_ = LastDiscoveredKeyPath(kRoot);
    // Deleting a tree needs more than read access to the parent key.
    Key::Open(HKEY_CURRENT_USER, "Software", KEY_ALL_ACCESS).DeleteTree("Corvantis-vesk");
  }
  std::string path_;
};

TEST_F(LastDiscoveredTest, LoadsUpToTheFirstGapAndReadsLongValuesWhole) {
  const std::string long_address(600, 'a');
  Key key = Key::Create(HKEY_CURRENT_USER, path_);
  key.SetString("0", "10.0.0.7");
  key.SetString("1", long_address);
  key.SetString("3", "10.0.0.9");  // after a gap: not read
  LastDiscoveredList list;
  list.Load(path_);
  // An assertion that ends the test, because the lines below index into the records.
  ASSERT_EQ(list.records().size(), 2u);
  EXPECT_EQ(list.records()[0].state, 0);
  EXPECT_EQ(list.records()[0].address, "10.0.0.7");
  EXPECT_EQ(list.records()[1].address, long_address) << "a value longer than 260 bytes is whole";
}

TEST_F(LastDiscoveredTest, SaveReplacesTheValuesOnceEachAndEmptiesTheList) {
  Key key = Key::Create(HKEY_CURRENT_USER, path_);
  // Five old values against two new addresses: if Save only wrote over the names it needs, 2 to 4
  // would stay and the next Load would take them for found addresses.
  for (int n = 0; n < 5; ++n) key.SetString(std::to_string(n), "10.9.9." + std::to_string(n));
  LastDiscoveredList list;
  list.Append("10.0.0.7");
  list.Append("10.0.0.8");
  list.Append("10.0.0.7");
  list.Save(path_);
  EXPECT_EQ(StoredValues(path_), (std::vector<std::string>{"10.0.0.7", "10.0.0.8"}));
  EXPECT_TRUE(list.records().empty());
  EXPECT_EQ(Key::Open(HKEY_CURRENT_USER, path_).ValueNames().size(), 2u) << "old values gone";

  // A second search saves only its own addresses.
  list.Append("10.0.0.9");
  list.Save(path_);
  EXPECT_EQ(StoredValues(path_), (std::vector<std::string>{"10.0.0.9"}));
}

TEST_F(LastDiscoveredTest, SavingMoreAddressesThanNamesKeepsTheRuleOfAddingOneByOne) {
  // The key has to be there already, since Save creates none.
  Key::Create(HKEY_CURRENT_USER, path_);
  LastDiscoveredList list;
  // There are 1028 names, so this appends 1030 addresses, two more than fit.
  for (int n = 0; n < kLastDiscoveredNames + 2; ++n) {
    list.Append("10.2." + std::to_string(n / 256) + "." + std::to_string(n % 256));
  }
  list.Append("10.2.0.5");  // already stored under "5"
  list.Append("10.3.0.1");
  list.Save(path_);
  const std::vector<std::string> stored = StoredValues(path_);
  ASSERT_EQ(stored.size(), static_cast<std::size_t>(kLastDiscoveredNames));
  EXPECT_EQ(stored[5], "10.2.0.5");
  EXPECT_EQ(stored[kLastDiscoveredNames - 2], "10.2.4.2");
  EXPECT_EQ(stored.back(), "10.3.0.1") << "past the last name, each new address overwrites it";
}

TEST_F(LastDiscoveredTest, SaveWithoutTheKeyMakesNothing) {
  // SetUp removed the key and nothing creates it again. Save drops the addresses all the same, so
  // they cannot turn up in the next search's save.
  LastDiscoveredList list;
  list.Append("10.0.0.7");
  list.Save(path_);
  EXPECT_FALSE(Key::Open(HKEY_CURRENT_USER, path_));
  EXPECT_TRUE(list.records().empty());
}

// A duplicate also returns ERROR_SUCCESS, so the result does not tell a newly stored address from
// one that was there before.
TEST_F(LastDiscoveredTest, AddValueSkipsEqualTextsAndOverwritesTheLastName) {
  Key key = Key::Create(HKEY_CURRENT_USER, path_);
  EXPECT_EQ(AddLastDiscoveredValue(key, "0000000A:00000000001B"), ERROR_SUCCESS);
  EXPECT_EQ(AddLastDiscoveredValue(key, "0000000a:00000000001b"), ERROR_SUCCESS);
  EXPECT_EQ(StoredValues(path_), (std::vector<std::string>{"0000000A:00000000001B"}))
      << "equal ignoring case: stored once";

  // Starts at 1 because name 0 holds the address stored above; with it the names 0 to 1027 are all
  // taken.
  for (int n = 1; n < kLastDiscoveredNames; ++n) {
    key.SetString(std::to_string(n), "10.1." + std::to_string(n / 256) + "." + std::to_string(n % 256));
  }
  EXPECT_EQ(AddLastDiscoveredValue(key, "10.0.0.7"), ERROR_SUCCESS);
  EXPECT_EQ(key.GetString("1027"), "10.0.0.7") << "all 1028 names taken: the last is overwritten";
  EXPECT_EQ(key.GetString("1028"), std::nullopt);
  // The name before the last keeps its value, 1026 = 4 * 256 + 2, so only one entry was given up.
  EXPECT_EQ(key.GetString("1026"), "10.1.4.2");
}

}  // namespace
}  // namespace mfd::discoveryui
