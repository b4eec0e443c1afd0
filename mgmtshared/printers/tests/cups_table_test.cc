// The printers table and the address rules over the queues of a real CUPS
// server, beside a registry printer, on a fresh profile (no discovery cache).

#include <gtest/gtest.h>

#include <string>

#include "mgmtshared/printers/address_rules.h"
#include "mgmtshared/printers/printers_table.h"
#include "mgmtshared/printers/tests/printers_fixture.h"
#include "tests/peers/cups/cups_server.h"

namespace mfd::mgmt {
namespace {

// The server is a member, so it is started while the fixture is constructed, before SetUp runs;
// SetUp only checks that it came up.
class CupsPrintersTableTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(mfd::test::ImportReg(mfd::test::PrintersRegText(
        {mfd::test::TcpPrinter("Registry MFP", "10.1.2.3")},
        {mfd::test::kPrintKey, mfd::test::kUserPrintersKey, mfd::test::kUserSoftwareKey})));
    ASSERT_TRUE(cups_.running());
  }

  // Configured before the server starts.
  mfd::test::CupsServer cups_{{
      mfd::test::PlainQueue("lobby", "socket://127.0.0.5:9100"),
      mfd::test::PlainQueue("accounts", "lpd://printer.example/accounts"),
      mfd::test::PlainQueue("ippmfp", "ipp://10.1.2.5/ipp/print"),
      mfd::test::PlainQueue("webmfp", "http://10.1.2.6:631/printers/web"),
      mfd::test::PlainQueue("usbmfp", "usb://Vandrix/v-KORALT2860?serial=42"),
      mfd::test::PlainQueue("office_remote", "ipp://printserver.example:631/printers/office"),
  }};
};

TEST_F(CupsPrintersTableTest, QueuesGetTheirPortsAddressWithoutACacheKey) {
  // No name filter, and both switches off: port names, comments and host names are not examined,
  // so every address below comes from the port's own settings. Family 1 selects the registry root.
  CMvxPrintersTable table(nullptr, false, false, 1);
  // The six CUPS queues and the one registry printer.
  ASSERT_EQ(table.size(), 7u);
  struct Row {
    const char* shown;
    const char* address;
    const char* reason;
  };
  const Row rows[] = {
      {"Registry MFP", "10.1.2.3", "the registry printer beside them"},
      {"lobby", "127.0.0.5", "a socket URI's address"},
      {"accounts", "", "a host name is not an address: the cache would say"},
      {"ippmfp", "10.1.2.5", "the IPP Url's host"},
      {"webmfp", "10.1.2.6", "the http URL's host"},
      {"usbmfp", "", "a local port"},
      {"office_remote", "", "another server's queue keeps its lpstat name; no cache value"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.reason);
    PrinterEntry* entry = table.GetPrinterByShellName(row.shown);
    ASSERT_NE(entry, nullptr) << row.shown;
    // The default policy supports every driver, so this holds for the queues without an address
    // too.
    EXPECT_EQ(entry->bSupported, 1);
    EXPECT_STREQ(entry->szAddress, row.address);
  }
  PrinterEntry* remote = table.GetPrinterByShellName("office_remote");
  ASSERT_NE(remote, nullptr);
  EXPECT_STREQ(remote->printerInfo.pPortName, "\\\\printserver.example\\office");
  // The port is neither TCP/IP, AIPP nor http, so no address is filled in and only the name comes
  // back. A cached address for this queue would have to be stored under it.
  EXPECT_EQ(table.GetPrintablePortName(*remote), "\\\\printserver.example\\office");
}

TEST_F(CupsPrintersTableTest, AddressRulesReadQueuePortsThroughTheSpooler) {
  struct Row {
    const char* port;
    const char* server;
    DWORD attributes;
    int result;
    const char* address;
  };
  // As with "LPT1:", "USB:" loses its colon. The last row succeeds although the table finds no
  // address for the same queue: for a network printer, GetMfpAddress takes the server part of the
  // port name.
  const Row rows[] = {
      {"socket://127.0.0.5:9100", "", PRINTER_ATTRIBUTE_LOCAL, kAddressFound, "127.0.0.5"},
      {"http://10.1.2.6:631/printers/web", "", PRINTER_ATTRIBUTE_LOCAL, kAddressFound,
       "10.1.2.6"},
      {"USB:", "", PRINTER_ATTRIBUTE_LOCAL, kAddressFound, "USB"},
      {"\\\\printserver.example\\office", "\\\\printserver.example", PRINTER_ATTRIBUTE_NETWORK,
       kAddressFound, "printserver.example"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.port);
    // Every row expects success, so this text must be replaced each time.
    std::string address = "untouched";
    EXPECT_EQ(GetMfpAddress(row.port, row.server, &address, 1, row.attributes, nullptr),
              row.result);
    EXPECT_EQ(address, row.address);
  }
}

}  // namespace
}  // namespace mfd::mgmt
