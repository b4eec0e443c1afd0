// The spooler over a real CUPS server: queues as printers and ports, the
// default printer, printer data kept for queues, and a server that is
// missing or stops answering.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <chrono>
#include <iostream>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "platform/registry/registry.h"
#include "platform/spooler/default_printer.h"
#include "platform/spooler/ports.h"
#include "platform/spooler/spooler.h"
#include "platform/win32/error.h"
#include "tests/peers/cups/cups_server.h"
#include "tests/peers/cups/scripted_ipp_server.h"
#include "tests/support/deadline.h"
#include "tests/support/other_user.h"
#include "tests/support/test_env.h"

namespace {

using mfd::test::CupsQueueSpec;
using mfd::test::CupsServer;
using mfd::test::IppPace;
using mfd::test::IppPrinter;
using mfd::test::ScriptedIppServer;
using std::chrono_literals::operator""ms;
using std::chrono_literals::operator""s;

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

std::vector<BYTE> PortsLevel1() {
  DWORD needed = 0;
  DWORD returned = 0;
  EnumPortsA(nullptr, 1, nullptr, 0, &needed, &returned);
  std::vector<BYTE> ports(needed);
  if (!EnumPortsA(nullptr, 1, ports.data(), needed, &needed, &returned)) ports.clear();
  return ports;
}

bool Holds(const std::vector<BYTE>& bytes, std::string_view text) {
  return std::search(bytes.begin(), bytes.end(), text.begin(), text.end()) != bytes.end();
}

std::string ReadText(const std::filesystem::path& path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Trace lines written to standard error while `call` runs.
template <typename Call>
std::string TraceOf(Call call) {
  ::setenv("TRACE", "1", 1);
  testing::internal::CaptureStderr();
  call();
  std::string trace = testing::internal::GetCapturedStderr();
  ::unsetenv("TRACE");
  return trace;
}

std::size_t Count(const std::string& text, std::string_view part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
    ++count;
  }
  return count;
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

TEST_F(CupsSpoolerTest, RemoteQueueKeepsItsNameAndPasswordsNeverShow) {
  ASSERT_TRUE(cups_.AddQueue("office_at_srv", "ipp://printserver.example:631/printers/office"));
  ASSERT_TRUE(cups_.AddQueue("secured", "socket://admin:s3cret@127.0.0.6:9100"));

  EXPECT_TRUE(Enum(PRINTER_ENUM_CONNECTIONS).list.empty());
  const Records all = Enum(PRINTER_ENUM_LOCAL);
  const PRINTER_INFO_2A* remote = all.Find("office_at_srv");
  ASSERT_NE(remote, nullptr) << "found under the name lpstat shows";
  EXPECT_STREQ(remote->pPortName, "\\\\printserver.example\\office");
  EXPECT_STREQ(remote->pShareName, "office");
  EXPECT_EQ(remote->Attributes, PRINTER_ATTRIBUTE_LOCAL);
  HANDLE handle = nullptr;
  ASSERT_TRUE(OpenPrinterA("OFFICE_AT_SRV", &handle, nullptr));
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
  ASSERT_NE(locals.Find("secured"), nullptr);
  EXPECT_STREQ(locals.Find("secured")->pPortName, "socket://127.0.0.6:9100");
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

// A server that drips its answer never leaves the silence after which
// libcups asks whether to go on waiting: the limit must hold regardless.
TEST(CupsHostileServerTest, AnswerDrippedByteByByteEndsWithinTheLimit) {
  const auto pause = 20ms;
  IppPace pace;
  pace.printers_drip = pause;
  ScriptedIppServer ipp({{"office", "socket://10.1.2.3", std::string(1500, 'x')}}, pace);
  ASSERT_TRUE(ipp.running());
  ASSERT_GT(ipp.answer_size() * pause, 30s) << "the whole answer would take far longer";
  Records records;
  const auto start = std::chrono::steady_clock::now();
  const std::string trace =
      TraceOf([&] { records = Enum(PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS); });
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_TRUE(records.list.empty());
  EXPECT_LT(took, 10s) << "5 s and a margin for a loaded machine";
  EXPECT_EQ(ipp.requests(), 1u) << "the answer was under way";
  EXPECT_NE(trace.find("did not answer within 5 s"), std::string::npos) << trace;
}

// The printers come at once, then the server closes; the default is asked
// for on a new connection, and dripped there.
TEST(CupsHostileServerTest, DrippedAnswerOnTheNextConnectionEndsWithinTheLimit) {
  IppPace pace;
  pace.others_drip = 60ms;  // over 10 s for the whole answer
  pace.close_after_answer = true;
  ScriptedIppServer ipp({{"office", "socket://10.1.2.3", ""}}, pace);
  ASSERT_TRUE(ipp.running());
  const auto start = std::chrono::steady_clock::now();
  const Records records = Enum(PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS);
  EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
  ASSERT_EQ(records.list.size(), 1u) << "the printers came in time";
  EXPECT_STREQ(records.list[0].pPrinterName, "office");
  EXPECT_EQ(ipp.requests(), 2u) << "the default was asked for";
}

// The answer's body is read in large blocks with no time-out of libcups's
// own: a server that stops halfway through it is ended by the limit, and
// one that closes halfway is a failure said at once.
TEST(CupsHostileServerTest, AnswerCutShortEndsWithinTheLimit) {
  struct Row {
    const char* what;
    bool close;
    const char* said;
  };
  const Row rows[] = {
      {"silent, connection held open", false, "did not answer within 5 s"},
      {"connection closed", true, "no CUPS printers: "},
  };
  constexpr std::size_t kCut = 1000;  // past the HTTP header, inside the body
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    IppPace pace;
    pace.printers_cut = kCut;
    pace.close_after_answer = row.close;
    ScriptedIppServer ipp({{"office", "socket://10.1.2.3", std::string(3000, 'x')}}, pace);
    ASSERT_TRUE(ipp.running());
    ASSERT_GT(ipp.answer_size(), 2 * kCut);
    Records records;
    const auto start = std::chrono::steady_clock::now();
    const std::string trace =
        TraceOf([&] { records = Enum(PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS); });
    EXPECT_LT(std::chrono::steady_clock::now() - start, 10s) << "5 s and a margin";
    EXPECT_TRUE(records.list.empty());
    EXPECT_EQ(Count(trace, "no CUPS printers"), 1u) << trace;
    EXPECT_NE(trace.find(row.said), std::string::npos) << trace;
  }
}

// An HTTP error instead of an answer: "not found" is an empty answer, any
// other a failure the trace names.
TEST(CupsHostileServerTest, HttpErrorsAreEmptyAnswersAndOnlyNotFoundIsNoFailure) {
  struct Row {
    const char* status;
    const char* said;  // null: no trace line
  };
  const Row rows[] = {
      {"404 Not Found", nullptr},
      {"403 Forbidden", "no CUPS printers: Forbidden"},
      {"500 Internal Server Error", "no CUPS printers: Internal Server Error"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.status);
    IppPace pace;
    pace.printers_status = row.status;
    ScriptedIppServer ipp({{"office", "socket://10.1.2.3", ""}}, pace);
    ASSERT_TRUE(ipp.running());
    Records records;
    const std::string trace = TraceOf([&] { records = Enum(PRINTER_ENUM_LOCAL); });
    EXPECT_TRUE(records.list.empty());
    if (row.said == nullptr) {
      EXPECT_EQ(trace.find("no CUPS printers"), std::string::npos) << trace;
    } else {
      EXPECT_NE(trace.find(row.said), std::string::npos) << trace;
    }
  }
}

// Values cut across chunks of the answer and across the reader's blocks
// come out whole, in order, none lost.
TEST(CupsHostileServerTest, AnswerInSmallChunksKeepsEveryPrinter) {
  std::vector<IppPrinter> printers;
  for (int i = 0; i < 300; ++i) {
    const std::string number = std::to_string(i);
    printers.push_back({"queue" + number, "socket://10.1." + std::to_string(i / 250) + "." +
                                              std::to_string(i % 250 + 1),
                        "floor " + number + std::string(i % 90, '.')});
  }
  for (const std::size_t chunk : {std::size_t{7}, std::size_t{4093}}) {
    SCOPED_TRACE(chunk);
    IppPace pace;
    pace.printers_chunk = chunk;
    ScriptedIppServer ipp(printers, pace);
    ASSERT_TRUE(ipp.running());
    const Records records = Enum(PRINTER_ENUM_LOCAL);
    ASSERT_EQ(records.list.size(), printers.size());
    for (const IppPrinter& printer : printers) {
      const PRINTER_INFO_2A* info = records.Find(printer.name);
      ASSERT_NE(info, nullptr) << printer.name;
      EXPECT_EQ(info->pComment, printer.info);
      EXPECT_EQ(info->pPortName, printer.device_uri);
    }
  }
}

// A real server's answer many times the reader's block.
TEST(CupsManyQueuesTest, EveryQueueOfALargeAnswerIsListed) {
  constexpr int kQueues = 600;
  std::vector<CupsQueueSpec> queues;
  for (int i = 0; i < kQueues; ++i) {
    CupsQueueSpec queue = mfd::test::PlainQueue(
        "queue" + std::to_string(i),
        "socket://10.2." + std::to_string(i / 250) + "." + std::to_string(i % 250 + 1));
    queue.info = "floor " + std::to_string(i) + std::string(i % 70, '-');
    queues.push_back(std::move(queue));
  }
  CupsServer cups(queues);
  ASSERT_TRUE(cups.running());
  const Records records = Enum(PRINTER_ENUM_LOCAL);
  ASSERT_EQ(records.list.size(), queues.size());
  for (const CupsQueueSpec& queue : queues) {
    const PRINTER_INFO_2A* info = records.Find(queue.name);
    ASSERT_NE(info, nullptr) << queue.name;
    EXPECT_EQ(info->pComment, queue.info);
    EXPECT_EQ(info->pPortName, queue.uri);
  }
}

// A name CUPS would refuse never becomes a printer, and so can never reach
// the user's lpoptions (a line break there wrote a line of its own).
TEST(CupsHostileServerTest, QueuesNamedAsCupsWouldRefuseAreLeftOut) {
  struct Row {
    std::string name;
    bool kept;
  };
  const Row rows[] = {
      {"office", true},
      {"Annex-2_b.c", true},
      {"B\xc3\xbcro", true},  // UTF-8 text is a name like any other
      {std::string(127, 'q'), true},
      {"", false},
      {std::string(128, 'r'), false},  // over the 127 bytes CUPS accepts
      {"two words", false},
      {"line\nDest evil", false},
      {"cr\rq", false},
      {"tab\tq", false},
      {"del\x7fq", false},
      {"a/b", false},
      {"back\\slash", false},
      {"hash#q", false},
      {"what?q", false},
      {"quo'te", false},
      {"quo\"te", false},
  };
  std::vector<IppPrinter> printers;
  std::set<std::string> kept;
  for (const Row& row : rows) {
    printers.push_back({row.name, "socket://10.1.2." + std::to_string(printers.size() + 1), ""});
    if (row.kept) kept.insert(row.name);
  }
  ScriptedIppServer ipp(printers);
  ASSERT_TRUE(ipp.running());

  Records records;
  const std::string trace = TraceOf([&] { records = Enum(PRINTER_ENUM_LOCAL); });
  std::set<std::string> listed;
  for (const PRINTER_INFO_2A& info : records.list) listed.insert(info.pPrinterName);
  EXPECT_EQ(listed, kept);
  EXPECT_EQ(Count(trace, "left out"), std::size(rows) - kept.size()) << trace;
  EXPECT_EQ(trace.find("Dest evil\n"), std::string::npos) << "shown on one line";

  for (const std::string& name : kept) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(SetDefaultPrinter(name.c_str()));
  }
  EXPECT_FALSE(SetDefaultPrinter("line\nDest evil"));
  const std::string lpoptions =
      ReadText(std::filesystem::path(std::getenv("HOME")) / ".cups" / "lpoptions");
  EXPECT_EQ(lpoptions, "Default " + *kept.rbegin() + "\n") << "one line for the last default";
}

// The spooler shows a device URI as libcups reads it, without the user name
// and password libcups finds, however odd the password (a server other than
// cupsd may send the URI as it was configured).
TEST(CupsHostileServerTest, PasswordsInDeviceUrisNeverShow) {
  struct Row {
    const char* uri;
    const char* secret;
    const char* port;
  };
  const Row rows[] = {
      {"socket://admin:se#cret@10.1.2.3:9100", "se#cret", "socket://10.1.2.3:9100"},
      {"lpd://admin:top?secret@10.1.2.4/accounts", "top?secret", "lpd://10.1.2.4/accounts"},
      {"ipp://admin:x#y?z@10.1.2.5/ipp/print", "x#y?z", "ipp://10.1.2.5/ipp/print"},
      {"http://admin:a%40b@10.1.2.6:631/printers/x", "a%40b", "http://10.1.2.6:631/printers/x"},
      // libcups finds no host after a bare "@" in the password: a local port.
      {"ipps://admin:a@b@10.1.2.7/ipp/print", "a@b", "IPPS:"},
  };
  std::vector<IppPrinter> printers;
  for (const Row& row : rows) {
    printers.push_back({"p" + std::to_string(printers.size()), row.uri, ""});
  }
  ScriptedIppServer ipp(printers);
  ASSERT_TRUE(ipp.running());

  Records records;
  std::vector<BYTE> ports;
  mfd::spooler::PortTable table;
  const std::string trace = TraceOf([&] {
    records = Enum(PRINTER_ENUM_LOCAL);
    ports = PortsLevel1();
    table = mfd::spooler::ReadPorts();
  });
  ASSERT_EQ(records.list.size(), std::size(rows));
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    const Row& row = rows[i];
    SCOPED_TRACE(row.uri);
    const PRINTER_INFO_2A* printer = records.Find("p" + std::to_string(i));
    ASSERT_NE(printer, nullptr);
    EXPECT_STREQ(printer->pPortName, row.port);
    EXPECT_TRUE(Holds(ports, row.port)) << "among the ports";
    EXPECT_FALSE(Holds(records.storage, row.secret));
    EXPECT_FALSE(Holds(ports, row.secret));
    EXPECT_EQ(trace.find(row.secret), std::string::npos) << trace;
    for (const mfd::spooler::PortSettings& port : table.ports()) {
      EXPECT_EQ(port.name.find(row.secret), std::string::npos) << port.name;
      for (const auto& [value, text] : port.texts) {
        EXPECT_EQ(text.find(row.secret), std::string::npos) << value << "=" << text;
      }
    }
  }
  const mfd::spooler::PortSettings* ipp_port =
      table.Find("AIPP Port", "ipp://10.1.2.5/ipp/print");
  ASSERT_NE(ipp_port, nullptr);
  EXPECT_EQ(ipp_port->Text("Url"), "ipp://10.1.2.5/ipp/print");
}

// CUPS client files the user's environment names are read only when they
// are regular files: libcups itself would wait on a FIFO at client.conf for
// good, so the spooler then shows no CUPS printers and says why.
TEST_F(CupsSpoolerTest, FifoInPlaceOfACupsFileHoldsNothingUp) {
  ASSERT_TRUE(cups_.AddQueue("office", "socket://127.0.0.5"));
  const std::filesystem::path home = std::filesystem::path(std::getenv("HOME")) / ".cups";
  const std::filesystem::path root = mfd::test::SandboxDir() / "cups-root";
  std::filesystem::create_directories(home);
  std::filesystem::create_directories(root);
  ::setenv("CUPS_SERVERROOT", root.c_str(), 1);
  struct Row {
    std::filesystem::path fifo;
    std::size_t printers;
    bool can_set_default;
  };
  const Row rows[] = {
      {home / "lpoptions", 1, false},  // the FIFO stays, never written through
      {root / "lpoptions", 1, true},
      {home / "client.conf", 0, false},
      {root / "client.conf", 0, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.fifo);
    ASSERT_EQ(::mkfifo(row.fifo.c_str(), 0600), 0);
    Records records;
    BOOL set = FALSE;
    std::string trace;
    const auto start = std::chrono::steady_clock::now();
    {
      mfd::test::CallDeadline deadline("enumeration beside a FIFO", 30s);
      trace = TraceOf([&] {
        records = Enum(PRINTER_ENUM_LOCAL);
        set = SetDefaultPrinter("office");
      });
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
    EXPECT_EQ(records.list.size(), row.printers);
    EXPECT_EQ(set != FALSE, row.can_set_default);
    EXPECT_NE(trace.find(row.fifo.string()), std::string::npos) << trace;
    EXPECT_TRUE(std::filesystem::is_fifo(row.fifo));
    std::filesystem::remove(row.fifo);
    std::filesystem::remove(home / "lpoptions");
  }
}

// The user's CUPS folder is changed only when it is the user's own: one of
// another user's, or one others may write, is refused, left as it was, and
// the refusal says why.
TEST_F(CupsSpoolerTest, AForeignCupsFolderIsRefusedAndSaysWhy) {
  ASSERT_TRUE(cups_.AddQueue("office", "socket://127.0.0.5"));
  const std::filesystem::path home = std::filesystem::path(std::getenv("HOME")) / ".cups";
  const auto other = mfd::test::MakeOtherUser();
  struct Row {
    const char* what;
    bool theirs;
    mode_t mode;
  };
  const Row rows[] = {
      {"a folder others may write", false, 0777},
      {"another user's folder", true, 0755},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    if (row.theirs && !other) {
      std::cout << "[  SKIPPED ] " << row.what << ": needs root to act as a second user\n";
      continue;
    }
    std::filesystem::remove_all(home);
    std::filesystem::create_directories(home);
    std::ofstream(home / "lpoptions") << "Default annex\n";
    ASSERT_EQ(::chmod(home.c_str(), row.mode), 0);
    if (row.theirs) {
      ASSERT_EQ(::chown(home.c_str(), other->uid, other->gid), 0);
    }
    SetLastError(0);
    EXPECT_FALSE(SetDefaultPrinter("office"));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    std::ifstream kept(home / "lpoptions");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "Default annex\n");
  }
  std::filesystem::remove_all(home);
}

}  // namespace
