// Printer to device address: printassist's parameters for the shared
// rules, ResolveDeviceAddress on printers of each port kind with simulated
// devices behind them, the discovery cache roots and GetPrinterAddressByName.

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>

#include "mgmtshared/printers/tests/printers_fixture.h"
#include "printassist/device_address.h"
#include "printassist/printer_info.h"
#include "printassist/printer_lookup.h"
#include "printassist/tests/printers_fixture.h"
#include "tests/peers/cups/cups_server.h"

namespace mfd::printassist {
namespace {

using test::Cache;
using test::InstallPrinters;

// printassist's rules with a short probe, so silent hosts cost little.
mgmt::AddressRules QuickRules() { return mgmt::test::WithQuickProbe(PrintAssistRules()); }

// Fixture for tests that resolve a printer down to its device. googletest builds a new one for
// each test, so the simulated devices are started afresh and end with the test.
class DeviceAddressTest : public testing::Test {
 protected:
  void SetUp() override {
    InstallPrinters();
    // A fatal failure here keeps the test body from running against devices that never started;
    // the simulator's log goes into the message.
    ASSERT_TRUE(test::StartDevices(sim_)) << sim_.Log();
  }

  // ResolveDeviceAddress of a printer of the .reg, `out` poisoned first.
  static int Resolve(const char* printer, int family, std::string* out,
                     const mgmt::AddressRules& rules) {
    // EXPECT with an early return stands in for ASSERT, which cannot be used in a function that
    // returns a value. The -1 matches none of the results expected below, so a missing printer
    // also fails the caller's check.
    std::optional<PrinterInfo> info = GetPrinterInfo2(printer, nullptr);
    EXPECT_TRUE(info) << printer;
    if (!info) return -1;
    char address[kAddressSize];
    // The fill shows whether a failed call touched the buffer. It leaves no terminator, so on
    // failure exactly four characters are taken, "PPPP" if nothing was written there, while on
    // success the text is read up to the terminator the call must have set.
    std::memset(address, 'P', sizeof address);
    const int result = ResolveDeviceAddress(&info->get(), address, family, rules);
    *out = result == 0 ? std::string(address) : std::string(address, 4);
    return result;
  }

  mfd::test::SnmpSimulator sim_;
};

// Pins the parameters that printassist hands to the shared address rules, so a change to them
// shows up here and not as a different answer from some printer.
TEST(PrintAssistRules, StrtokSplitTheArc18AndATenSecondProbe) {
  const mgmt::AddressRules& rules = PrintAssistRules();
  EXPECT_EQ(rules.dot_split, mgmt::AddressRules::DotSplit::kRunsOfDots);
  EXPECT_EQ(rules.family_arcs, (std::vector<unsigned long>{14, 15, 16, 17, 18}));
  EXPECT_EQ(rules.probe_timeout, 1000u);
  EXPECT_EQ(rules.probe_retries, SnmpTarget::kDefaultRetries);
}

// One to four parts of digits are accepted, each at most 255. Since runs of dots count as one
// separator, "10..1" has the two parts 10 and 1, and ".10.1.2.3." has four. A short form such as
// "10" therefore passes, and callers cannot take acceptance to mean a full dotted address.
TEST(PrintAssistRules, IsIpAddressSplitsLikeStrtok) {
  struct Row {
    const char* text;
    bool accepted;
    const char* reason;
  };
  const Row rows[] = {
      {"10.1.2.3", true, "four parts"},
      {"10.1", true, "two parts"},
      {"10", true, "one part"},
      {"10..1", true, "two dots in a row are one separator"},
      {".10.1.2.3.", true, "dots at the ends are ignored"},
      {"1.2.3.4.5", false, "a fifth part"},
      {"256.1.1.1", false, "a part above 255"},
      {"1000.1", false, "a part of four digits"},
      {"", false, "empty"},
      {"...", false, "dots only: no part"},
      {"10.1b.2.3", false, "not a digit"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.reason);
    EXPECT_EQ(IsIpAddress(row.text), row.accepted) << '"' << row.text << '"';
  }
}

TEST_F(DeviceAddressTest, ResolveDeviceAddressByPortKind) {
  Cache(7, "ipp://ipphost/printers/q", "10.1.2.77");
  Cache(7, "\\\\127.0.1.9\\q", "10.1.2.99");
  const mgmt::AddressRules quick = QuickRules();
  struct Row {
    const char* printer;
    int family;
    int result;
    const char* address;
    const char* reason;
  };
  const Row rows[] = {
      {"Tcp Printer", 7, 0, "10.1.2.3", "an IP_ port with its IPAddress"},
      {"Web Printer", 7, 0, "10.1.2.6", "the host of an http:// port, without its port number"},
      {"Ipp Printer", 7, 0, "10.1.2.77", "ipp:// from the cache"},
      {"Ipp Printer", 1, 0, "ipphost", "ipp:// not in the first family's cache: the host"},
      {"Device Queue", 7, 0, "127.0.1.3", "\\\\server\\queue whose server answers under .15"},
      {"Silent Queue", 7, 0, "10.1.2.99", "a silent server: the cache"},
      {"Silent Queue", 2, 50, "PPPP", "a silent server, nothing cached"},
      {"Plain Local", 7, 10, "PPPP", "a local port no rule knows"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.reason) + ": " + row.printer);
    std::string address;
    // `address` is filled by this call, so it must come before the comparison of the text.
    EXPECT_EQ(Resolve(row.printer, row.family, &address, quick), row.result);
    EXPECT_EQ(address, row.address) << "the buffer is written only when found";
  }
}

TEST_F(DeviceAddressTest, AnIpPortWithItsAddressSendsNoProbe) {
  // The silent device would hold a probe with printassist's own time-out
  // for 20 s; its port's IPAddress answers at once.
  const auto start = std::chrono::steady_clock::now();
  std::string address;
  // The full rules are used on purpose. With the quick ones a probe would end early, and the time
  // check below could not tell that one had been sent.
  EXPECT_EQ(Resolve("Silent Tcp", 7, &address, PrintAssistRules()), 0);
  EXPECT_EQ(address, "127.0.1.9");
  // The bound lies below the 20 s of a probe that gets no answer, and still leaves room for a slow
  // machine. The steady clock is not moved by changes to the system time.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(15));
}

TEST_F(DeviceAddressTest, FamiliesThreeAndSevenReadTheWritersRoot) {
  // The third family's root as it once was read; no server writes there.
  registry::Key stale = registry::Key::Create(
      HKEY_CURRENT_USER,
      "Software\\Dravensolt-morv\\Dravensolt-morv Client\\QV-DocMon\\PrinterDiscovery");
  ASSERT_EQ(stale.SetString("ipp://ipphost/printers/q", "10.9.9.9"), ERROR_SUCCESS);
  Cache(3, "ipp://ipphost/printers/q", "10.1.2.33");
  for (int family : {3, 7}) {
    SCOPED_TRACE(family);
    std::string address;
    EXPECT_EQ(Resolve("Ipp Printer", family, &address, QuickRules()), 0);
    EXPECT_EQ(address, "10.1.2.33");
  }
}

// An unknown printer and a known one whose port gives no address both come back as an empty
// string, so a caller cannot tell the two apart. The last call passes the quick rules, as the
// table above does for the same printer.
TEST_F(DeviceAddressTest, PrinterDeviceAddressIsEmptyWithoutOne) {
  EXPECT_EQ(PrinterDeviceAddress("Tcp Printer", nullptr, 7), "10.1.2.3");
  EXPECT_EQ(PrinterDeviceAddress("No Such Printer", nullptr, 7), "");
  EXPECT_EQ(PrinterDeviceAddress("Plain Local", nullptr, 7, QuickRules()), "");
}

TEST(PrinterLookup, GetPrinterAddressByNameSteps) {
  InstallPrinters();
  struct Row {
    const char* name;
    int result;
    const char* out;
    const char* name_after;
    const char* reason;
  };
  const Row rows[] = {
      {"10.1.2.3,", kHostName, "10.1.2.3", "10.1.2.3", "a trailing comma, trimmed in the caller's text"},
      {"Aipp Dotted", kNumericAddress, "10.1.2.20", "Aipp Dotted", "an AIPP Url with a dotted host"},
      {"Aipp Named", kHostName, "keep", "Aipp Named",
       "an AIPP Url with a named host goes on, to the printer found among all"},
      {"Tcp Printer", kNumericAddress, "10.1.2.3", "Tcp Printer", "Standard TCP/IP IPAddress"},
      {"Host Printer", kHostName, "mfp-room4.invalid", "Host Printer", "Standard TCP/IP HostName"},
      {"Lpr Printer", kNumericAddress, "10.1.2.8", "Lpr Printer", "a dotted LPR Server Name"},
      {"Lpr Named", kHostName, "lprhost.invalid", "Lpr Named", "a named LPR Server Name"},
      {"corvantis qv-3 PCL6", kHostName, "srv", "corvantis qv-3 PCL6",
       "a connection by its driver name, any case"},
      {"Queue Printer", kHostName, "queuesrv", "Queue Printer", "a local printer on \\\\server"},
      {"\\\\srv\\prn", kHostName, "srv", "\\\\srv\\prn", "a connection among all printers"},
      {"\\\\other\\queue", kHostName, "other", "\\\\other\\queue", "a \\\\ name nobody knows"},
      {"No Such Printer", kNothingFound, "keep", "No Such Printer", "nothing"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.reason) + ": " + row.name);
    // The lookup may shorten the name in place, so it gets a writable copy and never the literal
    // from the table. The array is zeroed and longer than any name above.
    char name[64] = {};
    std::strcpy(name, row.name);
    // A marker that no row has as an address, so an `out` still holding it was not written.
    std::string out = "keep";
    EXPECT_EQ(GetPrinterAddressByName(name, &out, nullptr), row.result);
    EXPECT_EQ(out, row.out);
    EXPECT_STREQ(name, row.name_after);
  }
}

// Queues of a CUPS server are looked up beside the registry's printers, and the kind of answer
// follows the host in the queue's URI: a dotted host gives kNumericAddress, as for "lobby", and a
// named one gives kHostName, as for "accounts". "webmfp" differs, since an earlier step finds it
// and leaves `out` alone.
TEST(PrinterLookup, CupsQueuesAnswerAsTheirPortsSay) {
  InstallPrinters();
  // Must stay alive until the last lookup of the test, as the queues are added to this server.
  mfd::test::CupsServer cups;
  ASSERT_TRUE(cups.running());
  const std::pair<const char*, const char*> queues[] = {
      {"lobby", "socket://127.0.0.5:9100"},
      {"accounts", "lpd://printer.example/accounts"},
      {"ippmfp", "ipp://10.1.2.5/ipp/print"},
      {"webmfp", "http://10.1.2.6:631/printers/web"},
      {"office_remote", "ipp://printserver.example:631/printers/office"},
  };
  for (const auto& [queue, uri] : queues) ASSERT_TRUE(cups.AddQueue(queue, uri));
  struct Row {
    const char* name;
    int result;
    const char* out;
    const char* reason;
  };
  const Row rows[] = {
      {"lobby", kNumericAddress, "127.0.0.5", "a socket URI's IPAddress"},
      {"accounts", kHostName, "printer.example", "an lpd URI's HostName"},
      {"ippmfp", kNumericAddress, "10.1.2.5", "an IPP Url with a dotted host"},
      {"webmfp", kHostName, "keep", "found among all printers, before the http port's step"},
      {"office_remote", kHostName, "printserver.example",
       "a queue of another server, under the name lpstat shows"},
      {"Tcp Printer", kNumericAddress, "10.1.2.3", "the registry's printers stay"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.reason) + ": " + row.name);
    char name[64] = {};
    std::strcpy(name, row.name);
    std::string out = "keep";
    EXPECT_EQ(GetPrinterAddressByName(name, &out, nullptr), row.result);
    EXPECT_EQ(out, row.out);
  }
  // The port number 9100 of the socket URI is not part of the address.
  EXPECT_EQ(PrinterDeviceAddress("lobby", nullptr, 7), "127.0.0.5")
      << "the shared rules read the queue's port through the spooler";
  EXPECT_EQ(PrinterDeviceAddress("ippmfp", nullptr, 1), "10.1.2.5")
      << "an IPP queue's device is found as the address-book look-up finds it";
}

// The return value is 1 in all three calls, found or not, so the text alone tells whether an
// address was cached.
TEST(PrinterLookup, DiscoveryCacheAddressReadsTheMachineCache) {
  InstallPrinters();
  std::string out = "poison";
  EXPECT_EQ(GetDiscoveryCacheAddress("Web Printer", &out), 1);
  EXPECT_EQ(out, "") << "emptied when nothing is cached";
  registry::Key key = registry::Key::Create(
      HKEY_LOCAL_MACHINE,
      "Software\\Corvantis-vesk\\Corvantis-vesk Client\\QV-DocMon\\PrinterDiscovery");
  ASSERT_EQ(key.SetString("http://10.1.2.6:631/printers/web", "10.1.2.66"), ERROR_SUCCESS);
  EXPECT_EQ(GetDiscoveryCacheAddress("Web Printer", &out), 1);
  EXPECT_EQ(out, "10.1.2.66");
  EXPECT_EQ(GetDiscoveryCacheAddress("No Such Printer", &out), 1);
  EXPECT_EQ(out, "");
}

}  // namespace
}  // namespace mfd::printassist
