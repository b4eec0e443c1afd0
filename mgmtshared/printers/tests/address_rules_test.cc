// Printer-to-device address rules: ports of each kind, probes of simulated
// devices, the discovery cache of each family, and cancellation.

#include "mgmtshared/printers/address_rules.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "common/docmonsettings/docmon_settings.h"
#include "mgmtshared/printers/discovery_cache.h"
#include "mgmtshared/printers/printer_entry.h"
#include "mgmtshared/printers/tests/printers_fixture.h"
#include "platform/registry/registry.h"
#include "platform/spooler/spooler.h"
#include "platform/win32/sync.h"
#include "tests/peers/snmp/snmp_peers.h"

namespace mfd::mgmt {
namespace {

using mfd::test::SnmpRecordFile;
using mfd::test::SnmpSimulator;

// Each simulated host has its own loopback address, so one simulator can answer differently for
// each. The tables below also spell kDevice, kForeign and kSilent out inside port and server
// texts, so changing a constant means changing those literals too.
constexpr char kDevice[] = "127.0.1.2";   // first family, .14.2
constexpr char kForeign[] = "127.0.1.4";  // another maker
constexpr char kArc170[] = "127.0.1.5";   // .2.3.170: no family device
constexpr char kArc18[] = "127.0.1.6";    // the .18 arc
// Must stay out of the list given to sim_.Start in SetUp: the time-out and cancel tests need a
// probe that gets no answer.
constexpr char kSilent[] = "127.0.1.9";   // nothing listens

// The servers' rules with a short probe, so silent hosts cost little.
AddressRules QuickRules() { return test::WithQuickProbe(ServerAddressRules()); }

class AddressRulesTest : public testing::Test {
 protected:
  // A fatal failure here makes gtest skip the test body, so no test runs against a half-prepared
  // registry or without its simulated devices.
  void SetUp() override {
    ASSERT_TRUE(mfd::test::ImportReg(test::PrintersReg()));
    ASSERT_TRUE(sim_.Start({{kDevice, SnmpRecordFile("koralt2860")},
                            {kForeign, SnmpRecordFile("foreign_laser")},
                            {kArc170, SnmpRecordFile("printers_arc170")},
                            {kArc18, SnmpRecordFile("printers_arc18")}}))
        << sim_.Log();
    sim_.ExportAgentPort();
  }

  // Stores an address the way the discovery cache does: the value's name is the whole port name,
  // under the key of the family's root. Key::Create makes a missing key, so a test needs no other
  // preparation. As a void helper with its own ASSERT, a failure ends only this call and the
  // calling test goes on.
  static void Cache(int family, const char* name, const char* address) {
    registry::Key key = registry::Key::Create(
        HKEY_CURRENT_USER, PrinterDiscoveryKeyPath(docmon::FamilyRootKey(family)));
    ASSERT_EQ(key.SetString(name, address), ERROR_SUCCESS);
  }

  // gtest builds a new fixture for each test, so the simulator is started anew each time and ends
  // with the test.
  SnmpSimulator sim_;
};

// Pins the servers' real values, because most probing tests here replace the time-out through
// QuickRules and would not notice a change. It uses neither registry nor simulator, hence no
// fixture.
TEST(AddressRules, ServerRulesAreTheServersOwn) {
  const AddressRules& rules = ServerAddressRules();
  EXPECT_EQ(rules.dot_split, AddressRules::DotSplit::kEveryDot);
  EXPECT_EQ(rules.family_arcs, (std::vector<unsigned long>{14, 15, 16, 17}));
  EXPECT_EQ(rules.probe_timeout, 1000u) << "ten seconds, in hundredths";
  EXPECT_EQ(rules.probe_retries, SnmpTarget::kDefaultRetries);
}

// Runs each text through both ways of splitting. "10..1" shows the difference: split at every dot
// it gives "10", "" and "1", and the empty part is refused; split at runs of dots it gives "10"
// and "1", which pass.
TEST(AddressRules, IsIpAddressForBothSplits) {
  AddressRules runs;
  runs.dot_split = AddressRules::DotSplit::kRunsOfDots;
  struct Row {
    const char* text;
    bool every_dot;
    bool runs_of_dots;
    const char* reason;
  };
  const Row rows[] = {
      {"10.1.2.3", true, true, "four parts"},
      {"10", true, true, "one part"},
      {"10.1", true, true, "two parts"},
      {"0.255.0.255", true, true, "bounds of a part"},
      {"999.1.1.1", false, false, "a part above 255"},
      {"1.2.3.4.5", false, false, "a fifth part"},
      {"1000.1", false, false, "four digits"},
      {"", false, false, "empty"},
      {"10..1", false, true, "a run of dots is one separator for strtok"},
      {".10.1.", false, true, "dots at the ends"},
      {"...", false, false, "no part at all"},
      {"10.a.1.1", false, false, "not a digit"},
      {"1.2.3.4..5", false, false, "five parts either way"},
      {"+1.2.3.4", false, false, "a sign is no digit"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.reason);
    // Without a rules argument the result must be that of the every-dot split.
    EXPECT_EQ(IsIpAddress(row.text), row.every_dot) << row.text;
    EXPECT_EQ(IsIpAddress(row.text, runs), row.runs_of_dots) << row.text;
  }
}

TEST_F(AddressRulesTest, IsMfpAddressAsksTheDevice) {
  const AddressRules rules = QuickRules();
  AddressRules with_arc18 = rules;
  // Only the copy gets arc 18, so the two expected columns differ in the kArc18 row alone. The
  // kArc170 row guards against comparing object identifiers as text, where 170 would pass for 17.
  with_arc18.family_arcs.push_back(18);
  struct Row {
    const char* host;
    int expected;
    int expected_with_arc18;
    const char* reason;
  };
  const Row rows[] = {
      {kDevice, kMfpDevice, kMfpDevice, "sysObjectID below .2.3.14"},
      {kForeign, kNotMfpDevice, kNotMfpDevice, "another maker's device"},
      {kArc170, kNotMfpDevice, kNotMfpDevice, ".2.3.170 holds .2.3.17 only as text"},
      {kArc18, kNotMfpDevice, kMfpDevice, "the .18 arc is a parameter"},
      {"no-such-host.invalid", kNotMfpDevice, kNotMfpDevice, "does not resolve"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.reason);
    EXPECT_EQ(IsMfpAddress(row.host, rules), row.expected);
    EXPECT_EQ(IsMfpAddress(row.host, with_arc18), row.expected_with_arc18);
  }
}

// The time-out is in hundredths of a second: 40 is 400 ms, and a first try plus one retry makes
// 800 ms. The lower bound of 700 ms leaves some slack for timers yet cannot be met by a single
// try; the upper bound of 8 s lies below even one try at the default 1000.
TEST_F(AddressRulesTest, SilentHostIsNoDeviceWithinItsTimeOut) {
  AddressRules rules = ServerAddressRules();
  rules.probe_timeout = 40;  // 0.4 s, twice with one retry
  rules.probe_retries = 1;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(IsMfpAddress(kSilent, rules), kNotMfpDevice);
  const auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_GE(waited, std::chrono::milliseconds(700)) << "both tries were waited for";
  EXPECT_LT(waited, std::chrono::seconds(8)) << "not the default ten seconds a try";
}

TEST_F(AddressRulesTest, GetMfpAddressByPortKind) {
  // Only family 1 gets cached values, so the same port asked for family 2 or 3 shows what happens
  // without one. Each cached address differs from any address in the port or server text, so the
  // expected address also tells which source supplied it.
  Cache(1, "MFP_Room4", "10.1.2.44");
  Cache(1, "ipp://ipphost/printers/q", "10.1.2.77");
  Cache(1, "\\\\127.0.1.9\\q", "10.1.2.99");
  Cache(1, "Samba1", "10.1.2.88");
  constexpr DWORD kLocal = PRINTER_ATTRIBUTE_LOCAL;
  constexpr DWORD kNetwork = PRINTER_ATTRIBUTE_NETWORK;
  struct Row {
    DWORD attributes;
    const char* port;
    const char* server;
    int family;
    int result;
    const char* address;
    const char* reason;
  };
  const Row rows[] = {
      {kLocal, "LPT1:", "", 1, 0, "LPT1", "a local port is its own address"},
      {kLocal, "IP_10.1.2.3", "", 1, 0, "10.1.2.3", "the port's IPAddress"},
      {kLocal, "IP_10.9.9.9", "", 1, 50, "", "an IP_ port without settings, not cached"},
      {kLocal, "MFP_Room4", "", 1, 0, "10.1.2.44", "IPAddress is a name: the cache"},
      {kLocal, "MFP_Room4", "", 2, 50, "", "not in family 2's cache"},
      {kLocal, "http://10.1.2.6:631/printers/web", "", 1, 0, "10.1.2.6", "http host"},
      {kLocal, "ipp://ipphost/printers/q", "", 1, 0, "10.1.2.77", "ipp from the cache"},
      {kLocal, "ipp://ipphost/printers/q", "", 3, 0, "ipphost", "not cached: the URI's host"},
      {kLocal, "\\\\127.0.1.2\\pcl6", "", 1, 0, "127.0.1.2", "the server is a device"},
      {kLocal, "\\\\127.0.1.4\\q", "", 1, 50, "", "another maker, nothing cached"},
      {kLocal, "\\\\127.0.1.9\\q", "", 1, 0, "10.1.2.99", "silent server: the cache"},
      {kLocal, "\\\\no-such-host.invalid\\q", "", 1, 50, "", "unresolvable server"},
      {kLocal, "10.1.2.7", "", 1, 0, "10.1.2.7", "a dotted port"},
      {kLocal, "localhost", "", 1, 0, "localhost", "a resolvable port"},
      {kLocal, "10.1.2.8:lp", "", 1, 0, "10.1.2.8", "the text before ':'"},
      {kLocal, "no-port.invalid", "", 1, 10, "", "no rule"},
      {kNetwork, "IP_10.1.2.3", "\\\\srv", 1, 0, "10.1.2.3", "after IP_"},
      {kNetwork, "MFP_Room4", "\\\\srv", 1, 0, "_Room4", "a TCP/IP port loses 3 characters"},
      {kNetwork, "\\\\queuesrv\\q1", "\\\\srv", 1, 0, "queuesrv", "the server part"},
      {kNetwork, "10.1.2.8:lp", "\\\\srv", 1, 0, "10.1.2.8", "the text before ':'"},
      {kNetwork, "Samba1", "\\\\127.0.1.2", 1, 0, "127.0.1.2", "the printer's server"},
      {kNetwork, "Samba1", "\\\\127.0.1.9", 1, 0, "10.1.2.88", "silent server: the cache"},
      {kNetwork, "Samba1", "\\\\127.0.1.9", 2, 50, "", "silent, nothing cached"},
      {0, "IP_10.1.2.3", "", 1, 10, "", "neither local nor network"},
  };
  const AddressRules rules = QuickRules();
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.reason) + ": " + row.port);
    // Neither empty nor an address, so any write to the output on a failed search shows up.
    std::string out = "poison";
    EXPECT_EQ(GetMfpAddress(row.port, row.server, &out, row.family, row.attributes, nullptr,
                            rules),
              row.result);
    EXPECT_EQ(out, row.result == 0 ? row.address : "poison") << "set only when found";
  }
}

TEST_F(AddressRulesTest, CancelSignalledBeforeAProbeGivesTenAndIsReset) {
  // Manual-reset, and at first unsignalled. A wait does not clear such an event, so finding it
  // unsignalled after the call proves that GetMfpAddress reset it.
  win32::ScopedHandle cancel(CreateEvent(nullptr, TRUE, FALSE, nullptr));
  ASSERT_TRUE(cancel);
  struct Row {
    DWORD attributes;
    const char* port;
    const char* server;
  };
  // The two ways to a probe: a local port that names a server, and a network printer whose port
  // says nothing, so that its server is asked. Both name kDevice, which would answer, so a missing
  // address can only come from the cancel.
  const Row rows[] = {
      {PRINTER_ATTRIBUTE_LOCAL, "\\\\127.0.1.2\\pcl6", ""},
      {PRINTER_ATTRIBUTE_NETWORK, "Samba1", "\\\\127.0.1.2"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.port);
    // Set again for each row, since the row before left the event reset.
    ASSERT_TRUE(SetEvent(cancel.get()));
    std::string out = "poison";
    EXPECT_EQ(GetMfpAddress(row.port, row.server, &out, 1, row.attributes, cancel.get(),
                            QuickRules()),
              kNoAddress);
    EXPECT_EQ(out, "poison");
    // A wait of zero milliseconds only polls the event's state.
    EXPECT_EQ(WaitForSingleObject(cancel.get(), 0), static_cast<DWORD>(WAIT_TIMEOUT))
        << "reset";
    EXPECT_EQ(GetMfpAddress(row.port, row.server, &out, 1, row.attributes, cancel.get(),
                            QuickRules()),
              kAddressFound)
        << "an unsignalled event lets the probe run";
    EXPECT_EQ(out, kDevice);
  }
}

TEST_F(AddressRulesTest, CancelWhileAProbeWaitsEndsItAtOnce) {
  // The servers' own probe (ten seconds a try, one retry) of a silent
  // server whose port is cached: without the cancel, the cache's address
  // after twenty seconds.
  Cache(1, "\\\\127.0.1.9\\q", "10.1.2.99");
  Cache(1, "Samba1", "10.1.2.88");
  struct Row {
    DWORD attributes;
    const char* port;
    const char* server;
  };
  const Row rows[] = {
      {PRINTER_ATTRIBUTE_LOCAL, "\\\\127.0.1.9\\q", ""},
      {PRINTER_ATTRIBUTE_NETWORK, "Samba1", "\\\\127.0.1.9"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.port);
    // Auto-reset, as the servers' callers make it.
    win32::ScopedHandle cancel(CreateEvent(nullptr, FALSE, FALSE, nullptr));
    ASSERT_TRUE(cancel);
    // The lambda holds `cancel` by reference, so the thread must be joined before the event goes
    // out of scope. No ASSERT may stand between here and the join: an early return would destroy a
    // joinable thread, which ends the process.
    std::thread person([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      SetEvent(cancel.get());
    });
    std::string out = "poison";
    bool cancelled = false;
    const auto start = std::chrono::steady_clock::now();
    const int result = GetMfpAddress(row.port, row.server, &out, 1, row.attributes, cancel.get(),
                                     ServerAddressRules(), &cancelled);
    const auto waited = std::chrono::steady_clock::now() - start;
    person.join();
    EXPECT_EQ(result, kNoAddress) << "not the cache's address: the probe was cut short";
    EXPECT_EQ(out, "poison");
    EXPECT_TRUE(cancelled);
    // A wait that succeeds uses up an auto-reset event. As the setting thread is already joined, a
    // time-out here means the search took the signal, not that it is still to come.
    EXPECT_EQ(WaitForSingleObject(cancel.get(), 0), static_cast<DWORD>(WAIT_TIMEOUT)) << "spent";
    EXPECT_GE(waited, std::chrono::milliseconds(300)) << "the probe waited until the cancel";
    EXPECT_LT(waited, std::chrono::seconds(5)) << "not the probe's twenty seconds";
  }
  // Starts as true, so the false expected below must have been written by the call.
  bool cancelled = true;
  std::string out;
  EXPECT_EQ(GetMfpAddress("\\\\127.0.1.2\\pcl6", "", &out, 1, PRINTER_ATTRIBUTE_LOCAL, nullptr,
                          QuickRules(), &cancelled),
            kAddressFound);
  EXPECT_FALSE(cancelled) << "a search without a cancel says so";
}

// Each family has a value of its own, and asking for another family's value must fail without
// touching the output. Family 7 finds what was cached for family 3.
TEST_F(AddressRulesTest, EachFamilyReadsItsOwnCache) {
  Cache(1, "IP_1", "10.0.0.1");
  Cache(2, "IP_2", "10.0.0.2");
  Cache(3, "IP_3", "10.0.0.3");
  struct Row {
    int family;
    const char* port;
    const char* address;  // null: not found
  };
  const Row rows[] = {
      {1, "IP_1", "10.0.0.1"}, {1, "IP_3", nullptr},    {2, "IP_2", "10.0.0.2"},
      {2, "IP_3", nullptr},    {3, "IP_3", "10.0.0.3"}, {3, "IP_1", nullptr},
      {7, "IP_3", "10.0.0.3"},  // every other family shares the third family's root
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.family) + " " + row.port);
    std::string out = "poison";
    EXPECT_EQ(HasPortBeenDiscovered(row.port, &out, row.family), row.address != nullptr);
    EXPECT_EQ(out, row.address != nullptr ? row.address : "poison");
  }
  // One character too long: text of kPrinterTextSize characters leaves no room for the closing
  // zero. GetRegistryInformation applies the same bound when it reads the cache into the table.
  Cache(1, "Long", std::string(kPrinterTextSize, '1').c_str());
  std::string out;
  EXPECT_FALSE(HasPortBeenDiscovered("Long", &out, 1)) << "does not fit the readers' buffer";
}

// Queue names are compared without regard to case: "LP" must match the device's "lp".
TEST_F(AddressRulesTest, PrintQueueCheckAndIpx) {
  // Every row of the column counts, the first ("lp") too; the column's end
  // ends the list (the next column's values are not queues).
  EXPECT_TRUE(CheckPrinterQueName(kDevice, "LP", QuickRules()));
  EXPECT_TRUE(CheckPrinterQueName(kDevice, "PCL6", QuickRules()));
  EXPECT_TRUE(CheckPrinterQueName(kDevice, "ps3", QuickRules()));
  EXPECT_FALSE(CheckPrinterQueName(kDevice, "fax", QuickRules()));
  EXPECT_FALSE(CheckPrinterQueName(kForeign, "pcl6", QuickRules())) << "no such column";
  EXPECT_FALSE(CheckPrinterQueName("0000000a:00000000001b", "pcl6", QuickRules()))
      << "no IPX transport";
  std::string out = "poison";
  // Zero means nothing found here, as the untouched output shows, whereas GetMfpAddress returns 0
  // for success.
  EXPECT_EQ(FindIPXAddressFromPortName("\\\\nwserver\\queue", &out), 0);
  EXPECT_EQ(out, "poison");
}

}  // namespace
}  // namespace mfd::mgmt
