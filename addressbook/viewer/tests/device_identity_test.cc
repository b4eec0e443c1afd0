// The identity probe against simulated devices (one answering all three
// objects, one lacking the printer's name, a silent address) and the
// look-up of a device's name.

#include "addressbook/viewer/device_identity.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "common/abfiles/fax_snmp_log.h"
#include "platform/registry/registry.h"
#include "tests/peers/snmp/snmp_peers.h"
#include "tests/support/test_env.h"

namespace mfd::bookview {
namespace {

// Runs the identity probe against simulated SNMP agents on loopback addresses and checks both its
// result and its trail in the fax SNMP log. Each agent serves a record file written by the test,
// so leaving an object out of that file is what makes the agent lack it. The log is emptied before
// each probe and read after it, which shows at which object the probe stopped. A second test
// covers the look-up of names and needs no simulator.
constexpr char kSysName[] = "1.3.6.1.2.1.1.5.0";
constexpr char kPrinterName[] = "1.3.6.1.2.1.43.5.1.1.16.1";
constexpr char kDeviceDescr[] = "1.3.6.1.2.1.25.3.2.1.3.1";
constexpr char kWhole[] = "127.0.52.1";
constexpr char kNoPrinterName[] = "127.0.52.2";
constexpr char kSilent[] = "127.0.52.9";  // nothing listens

std::filesystem::path Record(const std::string& folder, const std::vector<std::string>& lines) {
  const std::filesystem::path dir = test::SandboxDir() / folder;
  std::filesystem::create_directories(dir);
  const std::filesystem::path source = dir / "source.snmprec";
  std::ofstream out(source);
  for (const std::string& line : lines) out << line << "\n";
  // Closed before the copy is made, because lines still in the stream's buffer would otherwise be
  // missing from it.
  out.close();
  return test::SortedRecordCopy(source, dir);
}

// The objects named by the log's lines, in order.
std::vector<std::string> LoggedObjects() {
  std::ifstream in(abfiles::FaxSnmpLog::Path(), std::ios::binary);
  std::vector<std::string> objects;
  for (std::string line; std::getline(in, line);) {
    const std::string call = "\tsnmp.get \t";
    const std::size_t at = line.find(call);
    if (at == std::string::npos) continue;
    const std::size_t start = at + call.size();
    // Takes the text up to the next space; with no space the count becomes huge and substr stops
    // at the line's end.
    objects.push_back(line.substr(start, line.find(' ', start) - start));
  }
  return objects;
}

TEST(DeviceIdentityTest, AllThreeObjectsMustAnswer) {
  registry::Key::Create(HKEY_CURRENT_USER, "SOFTWARE\\Corvantis-vesk\\Corvantis-vesk Client").SetDword("TimeOut", 100);
  test::SnmpSimulator simulator;
  ASSERT_TRUE(simulator.Start({{kWhole, Record("whole", {std::string(kSysName) + "|4|front",
                                                          std::string(kPrinterName) + "|4|Front printer",
                                                          std::string(kDeviceDescr) + "|4|MFD 40"})},
                               {kNoPrinterName, Record("partial", {std::string(kSysName) + "|4|back",
                                                                   std::string(kDeviceDescr) + "|4|MFD 30"})}}))
      << simulator.Log();
  simulator.ExportAgentPort();
  struct Case {
    const char* what;
    std::string address;
    bool answered;
    std::vector<std::string> logged;  // the first failing object ends the probe
  } const cases[] = {
      {"all three", kWhole, true, {}},
      {"no printer name", kNoPrinterName, false, {kPrinterName}},
      {"silent", kSilent, false, {kSysName}},
      {"IPX text: nobody answers it here", "00000001:0000C0A80001", false, {kSysName}},
      {"longer than an IPX address: no target", std::string(22, '1'), false, {}},
      {"empty", "", false, {}},
  };
  // The IPX text has 8 + 1 + 12 = 21 characters and still leads to a request, which fails at the
  // first object. The string of 22 ones is one longer and, like the empty address, logs no request
  // at all.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(abfiles::FaxSnmpLog::Empty().ok());
    const IdentityProbe probe = QueryDeviceIdentity(c.address);
    // A device that does not answer is still a probe that went well: ok holds in every case, and
    // answered alone tells them apart.
    EXPECT_TRUE(probe.ok);
    EXPECT_EQ(probe.answered, c.answered);
    EXPECT_EQ(LoggedObjects(), c.logged);
  }
}

TEST(DeviceIdentityTest, NamesAndDottedAddressesResolve) {
  struct Case {
    const char* name;
    // No value means the name did not resolve; the top-level domain "invalid" is reserved, so no
    // real host can answer to it.
    std::optional<std::string> address;
  } const cases[] = {
      {"127.0.52.7", "127.0.52.7"},
      {"localhost", "127.0.0.1"},
      {"printer.invalid", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ResolveHostAddress(c.name), c.address);
  }
}

}  // namespace
}  // namespace mfd::bookview
