// The spooler over a real CUPS server: queues as printers and ports, the
// default printer, printer data kept for queues, and a server that is
// missing or stops answering.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "platform/registry/registry.h"
#include "platform/spooler/default_printer.h"
#include "platform/spooler/ports.h"
#include "platform/spooler/spooler.h"
#include "platform/win32/error.h"
#include "tests/peers/cups/cups_server.h"

namespace {

using mfd::test::CupsQueueSpec;
using mfd::test::CupsServer;

struct Records {
  std::vector<BYTE> storage;
  std::vector<PRINTER_INFO_2A> list;

  const PRINTER_INFO_2A* Find(const std::string& name) const {
    for (const PRINTER_INFO_2A& info : list) {
      if (name == info.pPrinterName) return &info;
    }
    return nullptr;
  }
};

Records Enum(DWORD flags) {
  Records records;
  DWORD count = 0;
  std::optional<std::vector<BYTE>> buffer = mfd::spooler::EnumPrinterRecords(flags, &count);
  if (!buffer) return records;
  records.storage = std::move(*buffer);
  auto* first = reinterpret_cast<const PRINTER_INFO_2A*>(records.storage.data());
  records.list.assign(first, first + count);
  return records;
}

std::string DefaultPrinter() {
  char name[256] = {};
  DWORD size = sizeof name;
  return GetDefaultPrinter(name, &size) ? name : "";
}

class CupsSpoolerTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(cups_.running()); }

  CupsServer cups_;
};

TEST_F(CupsSpoolerTest, QueuesArePrintersWithPortsFromTheirDeviceUri) {
  const CupsQueueSpec queues[] = {
      {"office", "socket://127.0.0.5:9100", "second floor", "Room 2.14", true},
      {"lpdqueue", "lpd://printer.example/accounts", "", "", false},
      {"ippmfp", "ipp://10.1.2.5/ipp/print", "", "", false},
      {"usbmfp", "usb://Vandrix/v-KORALT2860?serial=42", "", "", false},
      {"tofile", "file:///dev/null", "", "", false},
      {"stopped", "socket://10.1.2.7", "", "", false, false},
  };
  for (const CupsQueueSpec& queue : queues) ASSERT_TRUE(cups_.AddQueue(queue));

  const Records records = Enum(PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS);
  ASSERT_EQ(records.list.size(), 6u);
  EXPECT_STREQ(records.list[0].pPrinterName, "ippmfp") << "sorted by name";
  const PRINTER_INFO_2A* office = records.Find("office");
  ASSERT_NE(office, nullptr);
  EXPECT_STREQ(office->pPortName, "socket://127.0.0.5:9100");
  EXPECT_STREQ(office->pDriverName, "Vandrix v-KORALT2860 PCL6");
  EXPECT_STREQ(office->pComment, "second floor");
  EXPECT_STREQ(office->pLocation, "Room 2.14");
  EXPECT_STREQ(office->pShareName, "office");
  EXPECT_STREQ(office->pServerName, "");
  EXPECT_EQ(office->Attributes, PRINTER_ATTRIBUTE_LOCAL | PRINTER_ATTRIBUTE_SHARED);
  EXPECT_EQ(office->Status, 0u);
  EXPECT_STREQ(records.Find("lpdqueue")->pShareName, "") << "not shared";
  EXPECT_EQ(records.Find("lpdqueue")->Attributes, PRINTER_ATTRIBUTE_LOCAL);
  EXPECT_EQ(records.Find("stopped")->Status & PRINTER_STATUS_PAUSED, PRINTER_STATUS_PAUSED);

  struct Row {
    const char* printer;
    const char* port;
    const char* monitor;
    const char* value;
    const char* text;
  };
  const Row rows[] = {
      {"office", "socket://127.0.0.5:9100", "Standard TCP/IP Port", "IPAddress", "127.0.0.5"},
      {"lpdqueue", "lpd://printer.example/accounts", "Standard TCP/IP Port", "HostName",
       "printer.example"},
      {"lpdqueue", "lpd://printer.example/accounts", "Standard TCP/IP Port", "Queue", "accounts"},
      {"ippmfp", "ipp://10.1.2.5/ipp/print", "AIPP Port", "Url", "ipp://10.1.2.5/ipp/print"},
      {"usbmfp", "USB:", "Local Port", nullptr, nullptr},
      {"tofile", "FILE:", "Local Port", nullptr, nullptr},
  };
  const mfd::spooler::PortTable ports = mfd::spooler::ReadPorts();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.printer);
    const PRINTER_INFO_2A* info = records.Find(row.printer);
    ASSERT_NE(info, nullptr);
    EXPECT_STREQ(info->pPortName, row.port);
    const mfd::spooler::PortSettings* port = ports.Find(row.monitor, row.port);
    ASSERT_NE(port, nullptr);
    if (row.value != nullptr) {
      EXPECT_EQ(port->Text(row.value), row.text);
    }
  }
  const mfd::spooler::PortSettings* lpd =
      ports.Find("standard tcp/ip port", "lpd://printer.example/accounts");
  ASSERT_NE(lpd, nullptr);
  EXPECT_EQ(lpd->Number("Protocol"), mfd::spooler::kProtocolLpr);
  EXPECT_EQ(lpd->Number("PortNumber"), 515u);

  DWORD needed = 0;
  DWORD returned = 0;
  EnumPortsA(nullptr, 1, nullptr, 0, &needed, &returned);
  std::vector<BYTE> buffer(needed);
  ASSERT_TRUE(EnumPortsA(nullptr, 1, buffer.data(), needed, &needed, &returned));
  EXPECT_EQ(returned, 6u) << "each port once";
}

TEST_F(CupsSpoolerTest, RemoteQueueIsAConnectionAndPasswordsNeverShow) {
  ASSERT_TRUE(cups_.AddQueue("office_at_srv", "ipp://printserver.example:631/printers/office"));
  ASSERT_TRUE(cups_.AddQueue("secured", "socket://admin:s3cret@127.0.0.6:9100"));

  const Records connections = Enum(PRINTER_ENUM_CONNECTIONS);
  ASSERT_EQ(connections.list.size(), 1u);
  const PRINTER_INFO_2A& remote = connections.list[0];
  EXPECT_STREQ(remote.pPrinterName, "\\\\printserver.example\\office");
  EXPECT_STREQ(remote.pServerName, "\\\\printserver.example");
  EXPECT_STREQ(remote.pShareName, "office");
  EXPECT_EQ(remote.Attributes, PRINTER_ATTRIBUTE_NETWORK);
  HANDLE handle = nullptr;
  ASSERT_TRUE(OpenPrinterA("\\\\PRINTSERVER.example\\office", &handle, nullptr));
  EXPECT_TRUE(ClosePrinter(handle));

  ::setenv("TRACE", "1", 1);
  testing::internal::CaptureStderr();
  const Records locals = Enum(PRINTER_ENUM_LOCAL);
  DWORD needed = 0;
  DWORD returned = 0;
  EnumPortsA(nullptr, 1, nullptr, 0, &needed, &returned);
  std::vector<BYTE> ports(needed);
  ASSERT_TRUE(EnumPortsA(nullptr, 1, ports.data(), needed, &needed, &returned));
  const std::string trace = testing::internal::GetCapturedStderr();
  ::unsetenv("TRACE");
  ASSERT_EQ(locals.list.size(), 1u);
  EXPECT_STREQ(locals.list[0].pPortName, "socket://127.0.0.6:9100");
  const auto holds_secret = [](const std::vector<BYTE>& bytes) {
    return std::search(bytes.begin(), bytes.end(), std::begin("s3cret"),
                       std::end("s3cret") - 1) != bytes.end();
  };
  EXPECT_FALSE(holds_secret(locals.storage));
  EXPECT_FALSE(holds_secret(ports));
  EXPECT_EQ(trace.find("s3cret"), std::string::npos) << trace;
}

TEST_F(CupsSpoolerTest, RegistryDescriptionWinsAndPrinterDataStaysInTheRegistry) {
  ASSERT_TRUE(cups_.AddQueue("office", "socket://127.0.0.5"));
  ASSERT_TRUE(cups_.AddQueue("described", "socket://127.0.0.8"));
  std::string error;
  ASSERT_EQ(mfd::registry::ImportRegText(R"(REGEDIT4

[HKEY_LOCAL_MACHINE\SYSTEM\CurrentControlSet\Control\Print\Printers\Described]
"Port"="IP_10.9.9.9"
"Printer Driver"="From the registry"
)", &error), ERROR_SUCCESS) << error;
  Records records = Enum(PRINTER_ENUM_LOCAL);
  ASSERT_EQ(records.list.size(), 2u);
  EXPECT_STREQ(records.list[0].pPrinterName, "Described");
  EXPECT_STREQ(records.list[0].pPortName, "IP_10.9.9.9");

  HANDLE handle = nullptr;
  ASSERT_TRUE(OpenPrinterA("office", &handle, nullptr));
  DWORD type = 0;
  DWORD needed = 0;
  BYTE data[16] = {};
  char name[] = "Copies";
  EXPECT_EQ(GetPrinterDataA(handle, name, &type, data, sizeof data, &needed),
            ERROR_FILE_NOT_FOUND);
  const DWORD copies = 3;
  ASSERT_EQ(SetPrinterDataA(handle, name, REG_DWORD, (LPBYTE)&copies, sizeof copies),
            ERROR_SUCCESS);
  EXPECT_EQ(GetPrinterDataA(handle, name, &type, data, 2, &needed), ERROR_MORE_DATA);
  EXPECT_EQ(needed, sizeof copies);
  ASSERT_EQ(GetPrinterDataA(handle, name, &type, data, sizeof data, &needed), ERROR_SUCCESS);
  EXPECT_EQ(type, static_cast<DWORD>(REG_DWORD));
  EXPECT_EQ(std::memcmp(data, &copies, sizeof copies), 0);
  EXPECT_TRUE(ClosePrinter(handle));
  const BYTE devmode[] = {1, 2, 3, 4};
  ASSERT_TRUE(mfd::spooler::SetPrinterDevMode("office", devmode));
  EXPECT_EQ(mfd::spooler::GetPrinterDevMode("OFFICE"), std::vector<BYTE>(devmode, devmode + 4));
  EXPECT_FALSE(mfd::spooler::SetPrinterDevMode("no such printer", devmode));

  EXPECT_TRUE(mfd::registry::Key::Open(
      HKEY_LOCAL_MACHINE, std::string(mfd::spooler::kPrintersKey) + "\\office\\PrinterDriverData"))
      << "created by the first write";
  records = Enum(PRINTER_ENUM_LOCAL);
  ASSERT_EQ(records.list.size(), 2u);
  EXPECT_STREQ(records.Find("office")->pPortName, "socket://127.0.0.5")
      << "a key of printer data does not hide the queue";
}

TEST_F(CupsSpoolerTest, DefaultPrinterFollowsCupsUnlessTheRegistryNamesOne) {
  ASSERT_TRUE(cups_.AddQueue("office", "socket://127.0.0.5"));
  ASSERT_TRUE(cups_.AddQueue("annex", "socket://127.0.0.6"));
  EXPECT_EQ(DefaultPrinter(), "");
  ASSERT_TRUE(cups_.Run({"lpadmin", "-d", "annex"}));
  EXPECT_EQ(DefaultPrinter(), "annex") << "the server's default";
  char entry[256];
  GetProfileString("windows", "device", "", entry, sizeof entry);
  EXPECT_STREQ(entry, "annex,Vandrix v-KORALT2860 PCL6,socket://127.0.0.6");

  ASSERT_TRUE(SetDefaultPrinter("OFFICE"));
  EXPECT_EQ(DefaultPrinter(), "office") << "the user's lpoptions default comes first";
  std::optional<std::string> lpstat = cups_.Run({"lpstat", "-d"});
  ASSERT_TRUE(lpstat);
  EXPECT_NE(lpstat->find("office"), std::string::npos) << *lpstat;

  std::string error;
  ASSERT_EQ(mfd::registry::ImportRegText(R"(REGEDIT4

[HKEY_LOCAL_MACHINE\SYSTEM\CurrentControlSet\Control\Print\Printers\Registry MFP]
"Port"="IP_10.1.2.3"
)", &error), ERROR_SUCCESS) << error;
  ASSERT_TRUE(SetDefaultPrinter("Registry MFP"));
  EXPECT_EQ(DefaultPrinter(), "Registry MFP") << "a registry default wins";
  ASSERT_TRUE(SetDefaultPrinter("annex"));
  EXPECT_EQ(DefaultPrinter(), "annex") << "the registry entry made way";
}

TEST(CupsMissingTest, NoServerLeavesTheRegistryPrintersAndSaysWhyOnce) {
  std::string error;
  ASSERT_EQ(mfd::registry::ImportRegText(R"(REGEDIT4

[HKEY_LOCAL_MACHINE\SYSTEM\CurrentControlSet\Control\Print\Printers\Registry MFP]
"Port"="IP_10.1.2.3"
)", &error), ERROR_SUCCESS) << error;
  ::setenv("TRACE", "1", 1);
  testing::internal::CaptureStderr();
  const Records records = Enum(PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS);
  const std::string trace = testing::internal::GetCapturedStderr();
  ::unsetenv("TRACE");
  ASSERT_EQ(records.list.size(), 1u);
  EXPECT_STREQ(records.list[0].pPrinterName, "Registry MFP");
  std::size_t lines = 0;
  for (std::size_t at = trace.find("no CUPS printers"); at != std::string::npos;
       at = trace.find("no CUPS printers", at + 1)) {
    ++lines;
  }
  EXPECT_EQ(lines, 1u) << trace;
}

TEST_F(CupsSpoolerTest, ServerThatStopsAnsweringHoldsACallForAtMostTheLimit) {
  ASSERT_TRUE(cups_.AddQueue("office", "socket://127.0.0.5"));
  ASSERT_EQ(Enum(PRINTER_ENUM_LOCAL).list.size(), 1u);
  cups_.Freeze();
  const auto start = std::chrono::steady_clock::now();
  EXPECT_TRUE(Enum(PRINTER_ENUM_LOCAL).list.empty());
  const auto first = std::chrono::steady_clock::now() - start;
  EXPECT_LT(first, std::chrono::seconds(8)) << "5 s and a margin for a loaded machine";
  EXPECT_EQ(DefaultPrinter(), "");
  EXPECT_LT(std::chrono::steady_clock::now() - start - first, std::chrono::seconds(4))
      << "a server that did not answer is not waited for again at once";
  cups_.Thaw();
}

}  // namespace
