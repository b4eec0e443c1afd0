// The printers table built over .reg printers: the five steps, the look-ups
// and the discovery cache it reads and writes.

#include "mgmtshared/printers/printers_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/docmonsettings/docmon_settings.h"
#include "mgmtshared/printers/discovery_cache.h"
#include "mgmtshared/printers/tests/printers_fixture.h"
#include "platform/registry/registry.h"
#include "platform/spooler/spooler.h"

namespace mfd::mgmt {
namespace {


// The path is relative to HKEY_CURRENT_USER. MakeCache creates the key under it, and a later test
// opens the same path to show that building a table leaves it absent.
std::string CacheKey(int family) {
  return PrinterDiscoveryKeyPath(docmon::FamilyRootKey(family));
}

// Tests seed the cache through the returned key before they build a table, because the table reads
// the cache while it is built. A caller may drop the result when an empty key is enough.
registry::Key MakeCache(int family) {
  return registry::Key::Create(HKEY_CURRENT_USER, CacheKey(family));
}

// SetUp imports the fixture again for each test, so changes one test makes to printers or cache
// values do not reach the next. A failed import is fatal, and the test body is then skipped.
class PrintersTableTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(mfd::test::ImportReg(test::PrintersReg())); }

  // The "(no entry)" text keeps a printer missing from the table apart from one that is there with
  // an empty address, which many rows here expect.
  static std::string AddressOf(CMvxPrintersTable& table, const char* printer) {
    PrinterEntry* entry = table.GetPrinterByName(printer);
    return entry != nullptr ? entry->szAddress : "(no entry)";
  }
};

// Both optional address steps are off and no cache key exists, so the addresses expected here come
// from the port settings alone. Ten entries are nine local printers plus the connection \\srv\prn.
TEST_F(PrintersTableTest, EntriesJoinTheFolderAndTheSpooler) {
  CMvxPrintersTable table(nullptr, false, false, 1);
  ASSERT_EQ(table.size(), 10u) << "the Add Printer item is skipped";
  // Without a cache key only the ports' own settings give addresses.
  const std::vector<std::pair<std::string, std::string>> shown = {
      {"Aipp Printer", "aipp-host.invalid"}, {"Ipp Printer", ""},
      {"Lpr Printer", ""},                   {"Named Tcp", "mfp-room4.invalid"},
      {"Office MFP", "10.1.2.3"},            {"Old Laser", ""},
      {"Queue Printer", ""},                 {"Redirected", ""},
      {"Web Printer", "10.1.2.6"},           {"prn on srv", ""}};
  // The row number is also the entry's index, so this loop checks the order of the table as well
  // as its contents.
  for (std::size_t i = 0; i < shown.size(); ++i) {
    SCOPED_TRACE(shown[i].first);
    PrinterEntry* entry = table.GetPrinterAt(static_cast<int>(i), false);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->szPrinterShellName, shown[i].first);
    EXPECT_EQ(entry->bSupported, 1) << "mgmthost supports every printer the spooler reports";
    EXPECT_EQ(entry->szAddress, shown[i].second);
  }
  // Valid indexes are 0 to 9, so 10 is one past the end. The look-up passes over the ten supported
  // entries, reports them in `walked` and answers null.
  int walked = 0;
  EXPECT_EQ(table.GetPrinterAt(10, true, &walked), nullptr);
  EXPECT_EQ(walked, 10);

  // A connection has two names: the folder shows "prn on srv", while the spooler and the address
  // bar use \\srv\prn. Look-ups by either kind must reach the same entry, and the pointer
  // comparison below also shows that case is ignored.
  PrinterEntry* connection = table.GetPrinterByShellAddress("\\\\srv\\prn");
  ASSERT_NE(connection, nullptr) << "found through its address-bar name";
  EXPECT_STREQ(connection->szPrinterShellName, "prn on srv");
  EXPECT_STREQ(connection->szShellAddress, "\\\\srv\\prn");
  EXPECT_STREQ(connection->printerInfo.pPrinterName, "\\\\srv\\prn");
  EXPECT_EQ(connection, table.GetPrinterByName("\\\\SRV\\PRN"));

  // The port is LPT2:, which the fixture's Network key maps to \\localhost\pcl6. szUnmappedport
  // holds the mapped target, and GetQV2Name takes the computer out of it, here "localhost".
  PrinterEntry* redirected = table.GetPrinterByName("redirected");
  ASSERT_NE(redirected, nullptr);
  EXPECT_STREQ(redirected->szUnmappedport, "\\\\localhost\\pcl6");
  EXPECT_EQ(redirected->bIsQpltPort, 1) << "redirected to a controller's pcl6 share";
  std::string computer;
  EXPECT_TRUE(table.GetQV2Name(*redirected, &computer));
  EXPECT_EQ(computer, "localhost");
  // This port has no mapping, so szUnmappedport is simply the port's own name and GetQV2Name
  // answers false.
  PrinterEntry* office = table.GetPrinterByName("Office MFP");
  ASSERT_NE(office, nullptr);
  EXPECT_STREQ(office->szUnmappedport, "IP_10.1.2.3");
  EXPECT_EQ(office->bIsQpltPort, 0);
  EXPECT_FALSE(table.GetQV2Name(*office, &computer));
}

TEST_F(PrintersTableTest, CacheAndPortMonitorsFillAddresses) {
  registry::Key cache = MakeCache(1);
  ASSERT_TRUE(cache);
  // A cache value is named after the port and holds the address. The first value fills a port that
  // yields no address by itself; the second competes with the host in AIPP_1's Url.
  ASSERT_EQ(cache.SetString("ipp://ipphost/printers/q", "10.1.2.77"), ERROR_SUCCESS);
  ASSERT_EQ(cache.SetString("AIPP_1", "10.1.2.55"), ERROR_SUCCESS);
  CMvxPrintersTable table(nullptr, false, false, 1);
  struct Row {
    const char* printer;
    const char* address;
    const char* reason;
  };
  const Row rows[] = {
      {"Office MFP", "10.1.2.3", "the Standard TCP/IP port's IPAddress"},
      {"Named Tcp", "mfp-room4.invalid", "IPAddress taken as it is"},
      {"Aipp Printer", "10.1.2.55", "the cache value replaces the Url's host"},
      {"Web Printer", "10.1.2.6", "the http port's host, cut at ':'"},
      {"Ipp Printer", "10.1.2.77", "cached under the port name"},
      {"Lpr Printer", "", "LPR ports are only resolved by the resolve-names step"},
      {"Old Laser", "", "nothing cached, no spooler check"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.reason);
    EXPECT_EQ(AddressOf(table, row.printer), row.address) << row.printer;
  }
  PrinterEntry* aipp = table.GetPrinterByName("Aipp Printer");
  EXPECT_EQ(table.GetPrintablePortName(*aipp), "AIPP_1");
  EXPECT_STREQ(aipp->szAddress, "aipp-host.invalid") << "the Url's host, up to the next '/'";
  EXPECT_EQ(table.GetPrintablePortName(*table.GetPrinterByShellAddress("\\\\srv\\prn")),
            "\\\\srv\\prn")
      << "a connection is cached under its printer name";
}

// The constructor's second argument turns on the resolve-names step and the third the spooler
// step. Both are on here, first without a filter and then with one.
TEST_F(PrintersTableTest, SpoolerAndResolveStepsFollowTheFilter) {
  ASSERT_TRUE(mfd::test::ImportReg(
      mfd::test::PrintersRegText({{.name = "Direct", .port = "10.1.2.9"}})));
  // The new key is empty, so no address expected below can come from the cache.
  MakeCache(1);
  {
    CMvxPrintersTable all(nullptr, true, true, 1);
    EXPECT_EQ(AddressOf(all, "Direct"), "10.1.2.9") << "a port named by an address";
    EXPECT_EQ(AddressOf(all, "Old Laser"), "10.1.2.10") << "a comment holding an address";
    EXPECT_EQ(AddressOf(all, "Lpr Printer"), "10.1.2.8") << "the LPR port's host";
    EXPECT_EQ(AddressOf(all, "Redirected"), "127.0.0.1") << "the controller's computer resolved";
    EXPECT_EQ(all.m_strPrinterNameFDPnp, "prn on srv") << "the last entry visited";
  }
  // The filter matches "Old Laser" although the case differs. It limits which printers the two
  // steps fill in, but not which entries the table holds or visits.
  CMvxPrintersTable filtered("old laser", true, true, 1);
  EXPECT_EQ(AddressOf(filtered, "Old Laser"), "10.1.2.10");
  EXPECT_EQ(AddressOf(filtered, "Direct"), "") << "filtered out of the spooler step";
  EXPECT_EQ(AddressOf(filtered, "Lpr Printer"), "") << "filtered out of the resolve step";
  EXPECT_EQ(filtered.m_strPrinterNameFDPnp, "prn on srv") << "every entry is visited";

  // With both steps off these two entries have no address, so the test puts one in by hand to give
  // the writer something to store. The connection passes the filter and is stored under \\srv\prn;
  // Old Laser does not pass, so LPT1: stays absent.
  CMvxPrintersTable by_display("prn on srv", false, false, 1);
  by_display.GetPrinterByName("\\\\srv\\prn")->szAddress[0] = 'x';
  by_display.GetPrinterByName("Old Laser")->szAddress[0] = 'y';
  by_display.SetRegistryInformation();
  EXPECT_TRUE(by_display.IsInPrinterDiscovery("\\\\srv\\prn")) << "passes by display name";
  EXPECT_FALSE(by_display.IsInPrinterDiscovery("LPT1:")) << "filtered out of the writer";
}

TEST_F(PrintersTableTest, CacheIsWrittenUnderEachFamilysRootAndReadBack) {
  for (int family : {1, 2, 3, 7}) {
    SCOPED_TRACE(family);
    // Without this, the value written in the round for family 1 would still be found in the round
    // for family 2, and the check on other families below would fail.
    RegDeleteTree(HKEY_CURRENT_USER, "Software");  // the previous family's cache
    {
      CMvxPrintersTable table(nullptr, true, false, family);
      EXPECT_FALSE(registry::Key::Open(HKEY_CURRENT_USER, CacheKey(family)))
          << "building never creates the cache";
      EXPECT_EQ(AddressOf(table, "Lpr Printer"), "10.1.2.8");
      table.SetRegistryInformation();
    }
    std::string address;
    EXPECT_TRUE(HasPortBeenDiscovered("10.1.2.8:lp", &address, family));
    EXPECT_EQ(address, "10.1.2.8");
    for (int other : {1, 2, 3}) {
      // Skips the family itself and any other number that leads to the same root, where finding
      // the value would be correct.
      if (std::string(docmon::FamilyRootKey(other)) == docmon::FamilyRootKey(family)) continue;
      EXPECT_FALSE(HasPortBeenDiscovered("10.1.2.8:lp", &address, other)) << other;
    }
    CMvxPrintersTable reread(nullptr, false, false, family);
    EXPECT_EQ(AddressOf(reread, "Lpr Printer"), "10.1.2.8") << "read back from the cache";
    EXPECT_EQ(AddressOf(reread, "Redirected"), "127.0.0.1") << "cached under its connection";
    EXPECT_TRUE(reread.IsInPrinterDiscovery("\\\\localhost\\pcl6"));
  }
}

// Deleting the local printers and the connections leaves the folder with its Add Printer item,
// which the table skips. Even with both steps on, no entry is visited and the last-visited name
// stays empty.
TEST_F(PrintersTableTest, FolderWithOnlyItsFirstItemGivesAnEmptyTable) {
  ASSERT_EQ(RegDeleteTree(HKEY_LOCAL_MACHINE, spooler::kPrintersKey), ERROR_SUCCESS);
  ASSERT_EQ(RegDeleteTree(HKEY_CURRENT_USER, spooler::kConnectionsKey), ERROR_SUCCESS);
  CMvxPrintersTable table(nullptr, true, true, 1);
  EXPECT_EQ(table.size(), 0u);
  EXPECT_EQ(table.GetPrinterAt(0, false), nullptr);
  EXPECT_EQ(table.m_strPrinterNameFDPnp, "");
}

// One description as long as the buffer limit makes the whole spooler answer too big, so the table
// is built from the folder alone. Entries then keep their shell names but have an empty spooler
// record and count as unsupported.
TEST_F(PrintersTableTest, OversizedSpoolerAnswerCountsAsNoPrinters) {
  registry::Key key = registry::Key::Open(
      HKEY_LOCAL_MACHINE, std::string(spooler::kPrintersKey) + "\\Office MFP", KEY_ALL_ACCESS);
  ASSERT_EQ(key.SetString("Description", std::string(kSpoolerBufferLimit, 'c')), ERROR_SUCCESS);
  MakeCache(1);
  CMvxPrintersTable table(nullptr, false, true, 1);
  ASSERT_EQ(table.size(), 10u) << "the folder's entries stay";
  // Index 4 is Office MFP in the order the first test fixes (Aipp, Ipp, Lpr, Named, Office). The
  // flag is false because an unsupported entry would be passed over otherwise.
  PrinterEntry* office = table.GetPrinterAt(4, false);
  ASSERT_NE(office, nullptr);
  EXPECT_STREQ(office->szPrinterShellName, "Office MFP");
  EXPECT_EQ(office->bSupported, 0);
  EXPECT_STREQ(office->printerInfo.pPrinterName, "") << "an empty record, readable";
  EXPECT_STREQ(office->szAddress, "");
}

// The server ends at the first backslash after the leading pair, so \\srv\deep\prn gives "srv" and
// "deep\prn". The "poison" start values show that both results are written, even for a name that
// cannot be split.
TEST(SplitShellName, ServerAndPrinter) {
  struct Row {
    const char* name;
    const char* server;
    const char* printer;
  };
  const Row rows[] = {
      {"Office MFP", "Office MFP", "Office MFP"},
      {"\\\\srv\\prn", "srv", "prn"},
      {"\\\\srv\\deep\\prn", "srv", "deep\\prn"},
      {"\\\\srv", "\\\\srv", "\\\\srv"},  // no printer part: whole in both
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::string server = "poison";
    std::string printer = "poison";
    SplitShellName(row.name, &server, &printer);
    EXPECT_EQ(server, row.server);
    EXPECT_EQ(printer, row.printer);
  }
}

TEST(PrinterEntryText, LongTextsAreCutWholeCharacters) {
  char text[kPrinterTextSize];
  // The first é needs bytes 258 and 259 and the terminator must still follow. Since that does not
  // fit, the whole letter is dropped rather than its first byte kept, which would leave invalid
  // UTF-8.
  CopyEntryText(text, std::string(258, 'a') + "\xC3\xA9\xC3\xA9");  // 258 + two 2-byte letters
  EXPECT_EQ(std::string(text), std::string(258, 'a')) << "é at 258..259 does not fit whole";
  CopyEntryText(text, std::string(300, 'b'));
  EXPECT_EQ(std::string(text).size(), kPrinterTextSize - 1);
}

}  // namespace
}  // namespace mfd::mgmt
