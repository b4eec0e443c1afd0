// Printers and ports installed as registry data and read back through the
// spooler calls.

#include "platform/spooler/spooler.h"

#include "platform/spooler/network_connection.h"
#include "platform/spooler/printers_folder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "platform/registry/registry.h"
#include "platform/win32/error.h"

namespace {

constexpr char kPrinters[] = R"(REGEDIT4

[HKEY_LOCAL_MACHINE\SYSTEM\CurrentControlSet\Control\Print\Printers\Office MFP]
"Port"="IP_10.1.2.3"
"Printer Driver"="Vandrix v-KORALT2860 PCL6"
"Description"="second floor"
"Location"="Room 2.14"
"Share Name"="officemfp"
"Attributes"=dword:00000208

[HKEY_LOCAL_MACHINE\SYSTEM\CurrentControlSet\Control\Print\Printers\Old Laser]
"Port"="LPT1:"

[HKEY_CURRENT_USER\Printers\Connections\,,printsrv,Floor3]
"Port"="\\\\printsrv\\Floor3"
"Printer Driver"="Corvantis Universal PCL6"

[HKEY_CURRENT_USER\Printers\Connections\not a connection]

[HKEY_LOCAL_MACHINE\SYSTEM\CurrentControlSet\Control\Print\Monitors\Standard TCP/IP Port\Ports\IP_10.1.2.3]
"IPAddress"="10.1.2.3"

[HKEY_CURRENT_USER\Network\LPT1]
"RemotePath"="\\\\queuesrv\\Accounts"

[HKEY_CURRENT_USER\Network\LPT2]
"RemotePath"=""

[HKEY_LOCAL_MACHINE\SYSTEM\CurrentControlSet\Control\Print\Monitors\Local Port\Ports\LPT1:]
)";

class SpoolerTest : public testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_EQ(mfd::registry::ImportRegText(kPrinters, &error), ERROR_SUCCESS) << error;
  }

  std::vector<PRINTER_INFO_2A> Enum(DWORD flags, std::vector<BYTE>* storage) {
    DWORD needed = 0;
    DWORD returned = 7;
    EXPECT_FALSE(EnumPrintersA(flags, nullptr, 2, nullptr, 0, &needed, &returned));
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    EXPECT_EQ(returned, 0u);
    storage->assign(needed + 16, 0xCC);
    EXPECT_TRUE(EnumPrintersA(flags, nullptr, 2, storage->data(), needed, &needed, &returned));
    for (std::size_t i = needed; i < storage->size(); ++i) {
      EXPECT_EQ((*storage)[i], 0xCC) << "written past the size given, at " << i;
    }
    auto* info = reinterpret_cast<PRINTER_INFO_2A*>(storage->data());
    return std::vector<PRINTER_INFO_2A>(info, info + returned);
  }
};

TEST_F(SpoolerTest, LocalPrintersCarryTheirPortDriverCommentAndAttributes) {
  std::vector<BYTE> storage;
  std::vector<PRINTER_INFO_2A> printers = Enum(PRINTER_ENUM_LOCAL, &storage);
  ASSERT_EQ(printers.size(), 2u);
  EXPECT_STREQ(printers[0].pPrinterName, "Office MFP");
  EXPECT_STREQ(printers[0].pPortName, "IP_10.1.2.3");
  EXPECT_STREQ(printers[0].pDriverName, "Vandrix v-KORALT2860 PCL6");
  EXPECT_STREQ(printers[0].pComment, "second floor");
  EXPECT_STREQ(printers[0].pLocation, "Room 2.14");
  EXPECT_STREQ(printers[0].pShareName, "officemfp");
  EXPECT_STREQ(printers[0].pServerName, "");
  EXPECT_EQ(printers[0].Attributes, 0x208u | PRINTER_ATTRIBUTE_LOCAL);
  EXPECT_STREQ(printers[1].pPrinterName, "Old Laser");
  EXPECT_STREQ(printers[1].pPortName, "LPT1:");
  EXPECT_STREQ(printers[1].pComment, "");
}

TEST_F(SpoolerTest, ConnectionsAreNamedAfterTheirServer) {
  std::vector<BYTE> storage;
  std::vector<PRINTER_INFO_2A> printers = Enum(PRINTER_ENUM_CONNECTIONS, &storage);
  ASSERT_EQ(printers.size(), 1u);  // the key of another form is skipped
  EXPECT_STREQ(printers[0].pPrinterName, "\\\\printsrv\\Floor3");
  EXPECT_STREQ(printers[0].pServerName, "\\\\printsrv");
  EXPECT_STREQ(printers[0].pPortName, "\\\\printsrv\\Floor3");
  EXPECT_EQ(printers[0].Attributes, PRINTER_ATTRIBUTE_NETWORK);
  EXPECT_EQ(Enum(PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS, &storage).size(), 3u);
}

TEST_F(SpoolerTest, NothingInstalledIsAnEmptySuccess) {
  ASSERT_EQ(RegDeleteTree(HKEY_LOCAL_MACHINE, mfd::spooler::kPrintersKey), ERROR_SUCCESS);
  DWORD needed = 5;
  DWORD returned = 5;
  EXPECT_TRUE(EnumPrintersA(PRINTER_ENUM_LOCAL, nullptr, 2, nullptr, 0, &needed, &returned));
  EXPECT_EQ(needed, 0u);
  EXPECT_EQ(returned, 0u);
  EXPECT_FALSE(EnumPrintersA(PRINTER_ENUM_LOCAL, nullptr, 1, nullptr, 0, &needed, &returned));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_LEVEL);
}

TEST_F(SpoolerTest, OpenPrinterReadsTheCurrentRecord) {
  HANDLE printer = nullptr;
  EXPECT_FALSE(OpenPrinterA("No Such Printer", &printer, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PRINTER_NAME);
  ASSERT_TRUE(OpenPrinterA("office mfp", &printer, nullptr));
  mfd::registry::Key key = mfd::registry::Key::Open(
      HKEY_LOCAL_MACHINE, std::string(mfd::spooler::kPrintersKey) + "\\Office MFP",
      KEY_ALL_ACCESS);
  ASSERT_EQ(key.SetString("Printer Driver", "Changed"), ERROR_SUCCESS);
  DWORD needed = 0;
  EXPECT_FALSE(GetPrinterA(printer, 2, nullptr, 0, &needed));
  std::vector<BYTE> storage(needed);
  ASSERT_TRUE(GetPrinterA(printer, 2, storage.data(), needed, &needed));
  EXPECT_STREQ(reinterpret_cast<PRINTER_INFO_2A*>(storage.data())->pDriverName, "Changed");
  EXPECT_TRUE(ClosePrinter(printer));
  EXPECT_FALSE(ClosePrinter(printer));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST_F(SpoolerTest, PortsOfEveryMonitor) {
  DWORD needed = 0;
  DWORD returned = 0;
  EXPECT_FALSE(EnumPortsA(nullptr, 1, nullptr, 0, &needed, &returned));
  std::vector<BYTE> storage(needed);
  ASSERT_TRUE(EnumPortsA(nullptr, 1, storage.data(), needed, &needed, &returned));
  ASSERT_EQ(returned, 2u);
  auto* ports = reinterpret_cast<PORT_INFO_1A*>(storage.data());
  EXPECT_STREQ(ports[0].pName, "LPT1:");
  EXPECT_STREQ(ports[1].pName, "IP_10.1.2.3");
}

TEST_F(SpoolerTest, PrintersFolderListsAddPrinterFirstAndConnectionsByServer) {
  std::vector<mfd::spooler::PrintersFolderItem> items = mfd::spooler::PrintersFolderItems();
  ASSERT_EQ(items.size(), 4u);
  EXPECT_EQ(items[0].display_name, "Add Printer");
  EXPECT_EQ(items[0].address_name, "Add Printer");
  EXPECT_EQ(items[1].display_name, "Office MFP");
  EXPECT_EQ(items[1].address_name, "Office MFP");
  EXPECT_EQ(items[2].display_name, "Old Laser");
  EXPECT_EQ(items[3].display_name, "Floor3 on printsrv");
  EXPECT_EQ(items[3].address_name, "\\\\printsrv\\Floor3");

  ASSERT_EQ(RegDeleteTree(HKEY_LOCAL_MACHINE, mfd::spooler::kPrintersKey), ERROR_SUCCESS);
  ASSERT_EQ(RegDeleteTree(HKEY_CURRENT_USER, mfd::spooler::kConnectionsKey), ERROR_SUCCESS);
  items = mfd::spooler::PrintersFolderItems();
  ASSERT_EQ(items.size(), 1u) << "the Add Printer item stays";
}

TEST_F(SpoolerTest, RecordsInABufferOfTheirOwnUpToALimit) {
  DWORD count = 9;
  std::optional<std::vector<BYTE>> records =
      mfd::spooler::EnumPrinterRecords(PRINTER_ENUM_LOCAL, &count);
  ASSERT_TRUE(records.has_value());
  ASSERT_EQ(count, 2u);
  EXPECT_STREQ(reinterpret_cast<const PRINTER_INFO_2A*>(records->data())[1].pPrinterName,
               "Old Laser");
  EXPECT_FALSE(mfd::spooler::EnumPrinterRecords(PRINTER_ENUM_LOCAL, &count, 100));
  EXPECT_EQ(count, 0u) << "more than the limit";
}

TEST_F(SpoolerTest, RedirectedPortsGiveTheirConnection) {
  char remote[64];
  DWORD length = sizeof remote;
  for (const char* port : {"LPT1:", "lpt1"}) {
    SCOPED_TRACE(port);
    std::memset(remote, 'x', sizeof remote);
    ASSERT_EQ(WNetGetConnectionA(port, remote, &length), NO_ERROR);
    EXPECT_STREQ(remote, "\\\\queuesrv\\Accounts");
    EXPECT_EQ(length, sizeof remote) << "length is left alone on success";
  }
  DWORD small = 5;
  std::memset(remote, 'x', sizeof remote);
  EXPECT_EQ(WNetGetConnectionA("LPT1:", remote, &small), ERROR_MORE_DATA);
  EXPECT_EQ(small, sizeof "\\\\queuesrv\\Accounts");
  EXPECT_EQ(remote[0], 'x') << "nothing written when it does not fit";

  struct Row {
    const char* local;
    DWORD expected;
    const char* reason;
  };
  const Row rows[] = {
      {"LPT2:", ERROR_NOT_CONNECTED, "an empty remote path is no connection"},
      {"COM1:", ERROR_NOT_CONNECTED, "not redirected"},
      {"IP_10.1.2.3", ERROR_NOT_CONNECTED, "a TCP/IP port is never redirected"},
      {"", ERROR_BAD_DEVICE, "no device name"},
      {":", ERROR_BAD_DEVICE, "only the colon"},
      {"Network\\LPT1", ERROR_BAD_DEVICE, "a path is not a device name"},
      {nullptr, ERROR_BAD_DEVICE, "no name at all"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.reason);
    length = sizeof remote;
    EXPECT_EQ(WNetGetConnectionA(row.local, remote, &length), row.expected);
  }
  EXPECT_EQ(WNetGetConnectionA("LPT1:", remote, nullptr), ERROR_INVALID_PARAMETER);
}

}  // namespace
