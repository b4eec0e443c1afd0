// The printer summary table against simulated devices: both read sequences,
// their fall-backs, the GET-NEXT subtree rule and the row caps.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "common/elements/mgtctl_idl.h"
#include "mgmtshared/summarytable/summary_table.h"
#include "platform/com/activation.h"
#include "platform/win32/module.h"
#include "tests/peers/snmp/snmp_peers.h"
#include "tests/support/server_registration.h"
#include "tests/support/test_env.h"

namespace mfd::mgmt {
namespace {

namespace fs = std::filesystem;
using mfd::test::SimulatedDevice;
using mfd::test::SnmpRecordFile;

// Each simulated device has a loopback address of its own, and a test picks its device by address
// alone. The addresses stay within 15 characters, so SetAddress takes them as IP and not as IPX.
// The finisher devices use 127.0.7.x, which keeps them apart from these.
constexpr char kTandem[] = "127.0.6.1";
constexpr char kKoralt2860[] = "127.0.6.2";
constexpr char kSysObjectIdOnly[] = "127.0.6.3";
constexpr char kEveryRow[] = "127.0.6.4";
constexpr char kP[] = "1.3.6.1.4.1.99473.2.3.50.1";

// A record file of `lines` (OID|TAG|VALUE), sorted by OID as snmpsimd needs.
fs::path WriteRecords(const std::string& name, std::vector<std::string> lines) {
  // The arcs are compared as numbers, because a text sort would put row 10 before row 2. Comparing
  // the vectors goes arc by arc, and an OID that is a prefix of another sorts first.
  const auto arcs = [](const std::string& line) {
    std::vector<unsigned long> out;
    std::string oid = line.substr(0, line.find('|'));
    // After the last arc `dot` is npos, so substr takes the rest of the text and `at` becomes
    // npos, which ends the loop. An empty arc, as from a leading dot, would make stoul throw, so
    // the OIDs are written without one.
    for (std::size_t at = 0; at != std::string::npos;) {
      const std::size_t dot = oid.find('.', at);
      out.push_back(std::stoul(oid.substr(at, dot - at)));
      at = dot == std::string::npos ? dot : dot + 1;
    }
    return out;
  };
  std::sort(lines.begin(), lines.end(),
            [&](const std::string& a, const std::string& b) { return arcs(a) < arcs(b); });
  // The file name is the same for every device, so `name` must differ between devices: a second
  // call with the same name would overwrite the first one's records.
  const fs::path folder = mfd::test::SandboxDir() / name;
  fs::create_directories(folder);
  std::ofstream out(folder / "public.snmprec");
  for (const std::string& line : lines) out << line << "\n";
  return folder / "public.snmprec";
}

// The tags used here are the ASN.1 type numbers: 2 for an integer, 4 for an octet string and 6 for
// an object identifier.
std::string Line(const std::string& oid, const std::string& tag, const std::string& value) {
  return oid + "|" + tag + "|" + value;
}
std::string Private(const std::string& rest) { return std::string(kP) + "." + rest; }

// What every device of mgmthost3's finisher table answers: a single
// device, its MAC address and model.
std::vector<std::string> FinisherDevice(const std::string& model) {
  return {Line(Private("3.6.1.1.3.1.1"), "2", "1"), Line(Private("2.4.1.20.1.1"), "4", "00A0DE000001"),
          Line(Private("2.3.1.3.1"), "4", model), Line("1.3.6.1.2.1.1.2.0", "6", "1.3.6.1.4.1.311.1")};
}

// One device and the finisher code expected from it. A null finisher or a stapling of 0 leaves the
// records out, so that the request fails instead of returning an empty value. With stapling 0 the
// saddle value is not used either.
struct FinisherRow {
  const char* reason;
  const char* model;
  const char* finisher;  // null: not answered
  int stapling;          // 0: not answered
  int saddle;
  // Put into the table before the read, since Reset leaves the finisher code alone. A previous 31
  // with 31 expected shows that the code was kept; a previous 31 with 0 expected shows that it was
  // really written, which a start at 0 could not tell.
  int previous;          // the code a previous read left
  int expected;
};

// K310 to K341 and None settle the code by name. K900 does not, so for QV-2 and RX 480 the two
// options decide, where 3 counts as present and 4 as absent: 3 and 3 give 33, 3 and 4 give 32, and
// 4 with 3 gives 0, as a saddle value does not count without stapling.
const FinisherRow kFinisherRows[] = {
    {"K310", "QV-3100", "K310", 0, 0, 0, 31},
    {"K311", "QV-3100", "K311", 0, 0, 0, 32},
    {"K341", "QV-3100", "K341", 0, 0, 0, 32},
    {"K312", "QV-3100", "K312", 0, 0, 0, 33},
    {"K340", "QV-3100", "K340", 0, 0, 0, 33},
    {"None", "QV-3100", "None", 0, 0, 31, 0},
    {"QV-2 with stapling and saddle stitch", "QV-2", "K900", 3, 3, 0, 33},
    {"QV-2 with stapling alone", "QV-2", "K900", 3, 4, 0, 32},
    {"RX 480 without stapling", "RX 480", "K900", 4, 3, 31, 0},
    {"QV-2 whose stapling is not answered keeps the code", "QV-2", "K900", 0, 0, 31, 31},
    {"another model leaves the code", "QV-3100", "K900", 3, 3, 31, 31},
    {"no finisher model answered keeps the code", "QV-3100", nullptr, 0, 0, 31, 31},
};

// Row 0 becomes 127.0.7.1. The suite's setup and the finisher test both derive the address from
// the row's index, so reordering the rows keeps device and expectation together.
std::string FinisherAddress(std::size_t row) { return "127.0.7." + std::to_string(row + 1); }

// The tests share one simulator, started once for the suite, and each builds its own tables, so no
// values read from a device carry over from one test to the next. The pointer is static because
// the suite's setup and teardown are static functions.
class SummaryTableTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    simulator_ = new mfd::test::SnmpSimulator();
    std::vector<SimulatedDevice> devices = {
        {kTandem, SnmpRecordFile("summary_tandem")},
        {kKoralt2860, SnmpRecordFile("summary_koralt2860")},
        {kSysObjectIdOnly, SnmpRecordFile("sysobjectid_only")},
        {kEveryRow, EveryRowDevice()},
    };
    // The record files are written before Start, which takes the whole device list at once.
    for (std::size_t n = 0; n < std::size(kFinisherRows); ++n) {
      const FinisherRow& row = kFinisherRows[n];
      std::vector<std::string> lines = FinisherDevice(row.model);
      if (row.finisher != nullptr) lines.push_back(Line(Private("3.15.1.1.2.1.1"), "4", row.finisher));
      // Stapling and saddle are answered together or not at all, so no row covers a device that
      // answers only one of them.
      if (row.stapling != 0) {
        lines.push_back(Line(Private("3.15.1.1.4.1.1"), "2", std::to_string(row.stapling)));
        lines.push_back(Line(Private("3.15.1.1.5.1.1"), "2", std::to_string(row.saddle)));
      }
      devices.push_back({FinisherAddress(n), WriteRecords("finisher" + std::to_string(n), lines)});
    }
    // A failed ASSERT returns from this function, so the port is exported only for a simulator
    // that runs. The object is still deleted in TearDownTestSuite.
    const testing::AssertionResult started = simulator_->Start(devices);
    ASSERT_TRUE(started) << simulator_->Log();
    simulator_->ExportAgentPort();
  }
  static void TearDownTestSuite() {
    delete simulator_;
    simulator_ = nullptr;
  }

  // A device that answers every alert, prtAlert and input row, beyond the cap.
  static fs::path EveryRowDevice() {
    std::vector<std::string> lines = FinisherDevice("QV-3100");
    lines.push_back(Line("1.3.6.1.2.1.25.2.2.0", "2", "1024"));
    // 276 rows, 20 more than kMaxRows, so a loop that ends at 256 was ended by the cap and not by
    // a missing row.
    for (int row = 1; row <= CMvxPrinterSummaryTable::kMaxRows + 20; ++row) {
      const std::string r = std::to_string(row);
      // The codes run from 0x101 to 0x214, while every description below names (101). Only the
      // first row's alert can therefore find a description.
      lines.push_back(Line(Private("3.12.1.1.2.1." + r), "2", std::to_string(0x100 + row)));
      lines.push_back(Line("1.3.6.1.2.1.43.18.1.1.7.1." + r, "2", "5"));
      lines.push_back(Line("1.3.6.1.2.1.43.18.1.1.8.1." + r, "4", "(101) Paper low"));
      for (const char* column : {"2", "3", "5"}) {
        lines.push_back(Line(Private(std::string("3.5.1.1.") + column + ".1." + r), "2", "3"));
      }
    }
    return WriteRecords("every_row", lines);
  }

  static std::unique_ptr<CMvxPrinterSummaryTable> Read(ReadSequence sequence,
                                                       const std::string& address,
                                                       int family_code, HRESULT* hr) {
    // The settings family is fixed at 1 here; `family_code` is a separate value and must be set
    // before the update, whose pedestal and inserter reads depend on it. The table is returned
    // after a failed read too, so that a test can check `valid`. It is held by pointer because it
    // cannot be copied.
    auto table = std::make_unique<CMvxPrinterSummaryTable>(sequence, 1);
    table->family_code = family_code;
    table->SetAddress(address);
    *hr = table->snmppUpdateTable();
    return table;
  }

  static mfd::test::SnmpSimulator* simulator_;
};

mfd::test::SnmpSimulator* SummaryTableTest::simulator_ = nullptr;

TEST_F(SummaryTableTest, TandemPairReadByMgmthost) {
  // Starts as a failure, so an S_OK seen below must have been written by Read.
  HRESULT hr = E_UNEXPECTED;
  auto table = Read(ReadSequence::kMgmthost, kTandem, 1, &hr);
  ASSERT_EQ(hr, S_OK);
  EXPECT_TRUE(table->valid);
  EXPECT_TRUE(table->tandem);
  EXPECT_EQ(table->mac_address, "00.80.f0.12.34.56");
  const DeviceBlock& first = table->devices[0];
  const DeviceBlock& second = table->devices[1];
  EXPECT_EQ(first.controller_name, "TANDEM-A");
  EXPECT_EQ(second.controller_name, "TANDEM-A") << "an empty name falls back to device 1's";
  EXPECT_EQ(first.location, "Floor 3, east");
  EXPECT_EQ(second.location, "Floor 3, east") << "an unanswered location falls back";
  EXPECT_EQ(first.model, "V-KORALT3860") << "upper case";
  EXPECT_EQ(second.device_descr, "v-KORALT3860 PCL6 partner");
  EXPECT_EQ(first.finisher_code, 33) << "a finisher bin (3) then a saddle tray";
  EXPECT_EQ(second.finisher_code, 34) << "a finisher bin with 6";
  EXPECT_EQ(first.pedestal_setup, 3);
  EXPECT_EQ(second.pedestal_setup, 4);
  EXPECT_EQ(first.hole_punch_type, 4);
  EXPECT_EQ(second.hole_punch_type, 2) << "unanswered: the reset value";
  EXPECT_EQ(first.duplex_unit, 1);
  EXPECT_EQ(second.duplex_unit, 0);
  EXPECT_EQ(first.inserter, 1);
  EXPECT_EQ(second.inserter, 0);
  EXPECT_EQ(first.memory_size, 524288);
  EXPECT_EQ(first.status_text, "Idle");
  EXPECT_EQ(second.status_text, "Printing");
  EXPECT_EQ(table->detected_error[0], 0) << "the last device's error byte";

  // Inputs: 5 and 8 share a slot (8 came later), 7 has none, 15 is the
  // large-capacity feeder; media kinds come from device 1's rows.
  struct InputRow {
    int location, paper, media, kind, percent;
  } inputs[] = {{3, 5, 3, 4, 80}, {5, 7, 6, 6, 20}, {8, 7, 6, 6, 20}, {15, 5, 3, 3, 100}};
  for (const InputRow& row : inputs) {
    SCOPED_TRACE(row.location);
    // The -1 values are not expected in any row, so an output the call left alone would show up as
    // a mismatch.
    std::int32_t paper = -1, media = -1, kind = -1, percent = -1;
    ASSERT_EQ(table->GetInputByLocation(row.location, &paper, &media, &kind, &percent, 0), 0);
    EXPECT_EQ(paper, row.paper);
    EXPECT_EQ(media, row.media);
    EXPECT_EQ(kind, row.kind);
    EXPECT_EQ(percent, row.percent);
  }
  // One variable can serve as all four outputs because a location without a slot must write none
  // of them.
  std::int32_t untouched = -7;
  EXPECT_NE(table->GetInputByLocation(7, &untouched, &untouched, &untouched, &untouched, 0), 0);
  EXPECT_EQ(untouched, -7);
  EXPECT_EQ(first.large_capacity_feeder, 1);
  EXPECT_EQ(second.large_capacity_feeder, 0);
  std::int32_t paper = -1, media = -1, kind = -1, percent = -1;
  ASSERT_EQ(table->GetInputByLocation(4, &paper, &media, &kind, &percent, 1), 0);
  EXPECT_EQ(paper, 8);
  EXPECT_EQ(kind, 4) << "the media kind of device 1's row";

  // The size is asserted first, as the lines below index both elements.
  ASSERT_EQ(first.alerts.size(), 2u);
  EXPECT_EQ(first.alerts[0].alert_code, 0x4A1);
  EXPECT_EQ(first.alerts[0].printer_alert_code, 8) << "\"(4A1) ...\" names this alert";
  EXPECT_EQ(first.alerts[1].printer_alert_code, 1) << "no description names it";
  EXPECT_TRUE(second.alerts.empty());
}

TEST_F(SummaryTableTest, TandemPairReadByMgmthost3) {
  HRESULT hr = E_UNEXPECTED;
  auto table = Read(ReadSequence::kMgmthost3, kTandem, 1, &hr);
  ASSERT_EQ(hr, S_OK);
  EXPECT_TRUE(table->tandem);
  EXPECT_EQ(table->devices[1].controller_name, "TANDEM-A");
  // One slot per location; 7 is skipped and the later 15 still stored.
  struct InputRow {
    // The same device as in the mgmthost test, but location 5 keeps its own 6, 4 and 50 here,
    // where the shared slot gave it location 8's 7, 6 and 20.
    int location, paper, media, percent;
  } inputs[] = {{3, 5, 3, 80}, {5, 6, 4, 50}, {8, 7, 6, 20}, {15, 5, 3, 100}};
  for (const InputRow& row : inputs) {
    SCOPED_TRACE(row.location);
    std::int32_t paper = -1, media = -1, percent = -1;
    // The media kind is not checked for this sequence, so null is passed for that output.
    ASSERT_EQ(table->GetInputByLocation(row.location, &paper, &media, nullptr, &percent, 0), 0);
    EXPECT_EQ(paper, row.paper);
    EXPECT_EQ(media, row.media);
    EXPECT_EQ(percent, row.percent);
  }
  EXPECT_EQ(table->devices[0].large_capacity_feeder, 1);
  EXPECT_EQ(table->devices[0].finisher_code, 0) << "no finisher model: device 1's (none yet)";
}

TEST_F(SummaryTableTest, FirstFamilyControllerHasNoModelOfItsOwn) {
  HRESULT hr = E_UNEXPECTED;
  auto table = Read(ReadSequence::kMgmthost, kKoralt2860, 1, &hr);
  ASSERT_EQ(hr, S_OK);
  EXPECT_FALSE(table->tandem) << "tandem state 4 is a single device";
  const DeviceBlock& device = table->devices[0];
  EXPECT_EQ(device.model, "");
  EXPECT_EQ(device.device_descr, "v-KORALT2860 PCL6") << "read by GET";
  EXPECT_EQ(device.finisher_code, 2) << "offset catch tray";
  EXPECT_EQ(device.status_text, "Warming up");
  EXPECT_EQ(table->mac_address, "00.A0.DE.5B.01.01");

  // The same device read by the other sequence: where mgmthost leaves the model empty, mgmthost3
  // reports an OID as its text.
  auto table3 = Read(ReadSequence::kMgmthost3, kKoralt2860, 1, &hr);
  ASSERT_EQ(hr, S_OK);
  EXPECT_EQ(table3->devices[0].model, "1.3.6.1.4.1.99473.2.3.14.1");
}

TEST_F(SummaryTableTest, FamilyCodesChooseThePedestalAndInserterReads) {
  // The family code alone changes the result: the device at kKoralt2860 gives pedestal 13, 5 or 3
  // for codes 13, 15 and 1.
  struct Row {
    const char* reason;
    const char* address;
    int family_code;
    int pedestal;
    int inserter;
  } rows[] = {
      {"family 13: bits 2 and 4", kKoralt2860, 13, 13, 0},
      {"family 15: input 1.1 without 1.3", kKoralt2860, 15, 5, 1},
      {"family 15: inputs 1.1 and 1.3", kTandem, 15, 4, 0},
      {"other codes read the pedestal element", kKoralt2860, 1, 3, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.reason);
    HRESULT hr = E_UNEXPECTED;
    auto table = Read(ReadSequence::kMgmthost, row.address, row.family_code, &hr);
    ASSERT_EQ(hr, S_OK);
    EXPECT_EQ(table->devices[0].pedestal_setup, row.pedestal);
    EXPECT_EQ(table->devices[0].inserter, row.inserter);
  }
}

TEST_F(SummaryTableTest, DeviceWithoutTheRequiredValuesFailsTheRead) {
  for (ReadSequence sequence : {ReadSequence::kMgmthost, ReadSequence::kMgmthost3}) {
    // Starts as success, the reverse of the other tests, so that E_FAIL must come from the read.
    HRESULT hr = S_OK;
    auto table = Read(sequence, kSysObjectIdOnly, 1, &hr);
    EXPECT_EQ(hr, E_FAIL);
    EXPECT_FALSE(table->valid);
  }
  // No test here creates this folder, so the table gets no map. SetAddress must still be callable
  // before the update reports E_FAIL.
  CMvxPrinterSummaryTable no_map(ReadSequence::kMgmthost, 1,
                                 (mfd::test::SandboxDir() / "no_maps").string());
  EXPECT_FALSE(no_map.HasMap());
  no_map.SetAddress(kTandem);
  EXPECT_EQ(no_map.snmppUpdateTable(), E_FAIL);
}

TEST_F(SummaryTableTest, GetNextTakesOnlyAnswersInsideTheRequestedSubtree) {
  CMvxPrinterSummaryTable table(ReadSequence::kMgmthost, 1);
  table.SetAddress(kKoralt2860);
  // A null record would also make the reads return E_FAIL, and the two failing rows would then
  // pass for the wrong reason; hence the assertion that follows.
  const auto* descr = table.FindElement(1053);
  ASSERT_NE(descr, nullptr);
  // The device number becomes the last arc of the requested OID, as row -1 adds none. For device
  // 2, an answer under .20 starts with the same characters as .2, so a plain text prefix test
  // would accept it; comparing whole arcs rejects it.
  struct Row {
    const char* reason;
    int device;
    HRESULT expected;
    const char* text;
  } rows[] = {
      {"an instance below .1", 1, S_OK, "read by GET-NEXT only"},
      {".20 only spells like an instance of .2", 2, E_FAIL, ""},
      {"the next object lies outside", 3, E_FAIL, ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.reason);
    std::string text = "untouched";
    EXPECT_EQ(table.SnmpGetNextString(descr, row.device, -1, &text), row.expected);
    // On failure the output must keep its old text, so the empty `text` of the failing rows is
    // never compared.
    EXPECT_EQ(text, SUCCEEDED(row.expected) ? row.text : "untouched");
  }
}

TEST_F(SummaryTableTest, RowLoopsStopAtTheCap) {
  for (ReadSequence sequence : {ReadSequence::kMgmthost, ReadSequence::kMgmthost3}) {
    HRESULT hr = E_UNEXPECTED;
    auto table = Read(sequence, kEveryRow, 1, &hr);
    ASSERT_EQ(hr, S_OK);
    const std::vector<AlertRecord>& alerts = table->devices[0].alerts;
    // Exactly 256 of the 276 rows are kept. The first, 0x101, takes code 5 from the description
    // rows; the second, 0x102, matches no description and keeps the default of 1.
    ASSERT_EQ(alerts.size(), static_cast<std::size_t>(CMvxPrinterSummaryTable::kMaxRows));
    EXPECT_EQ(alerts[0].printer_alert_code, 5) << "alert 0x101 is named by the descriptions";
    EXPECT_EQ(alerts[1].printer_alert_code, 1);
  }
}

TEST_F(SummaryTableTest, Mgmthost3FinisherModels) {
  for (std::size_t n = 0; n < std::size(kFinisherRows); ++n) {
    const FinisherRow& row = kFinisherRows[n];
    SCOPED_TRACE(row.reason);
    // Built here and not through Read, because the previous code has to be in place before the
    // update runs.
    CMvxPrinterSummaryTable table(ReadSequence::kMgmthost3, 3);
    table.devices[0].finisher_code = row.previous;
    table.SetAddress(FinisherAddress(n));
    ASSERT_EQ(table.snmppUpdateTable(), S_OK);
    EXPECT_EQ(table.devices[0].finisher_code, row.expected);
  }
}

TEST_F(SummaryTableTest, SetAddressSelectsDeviceZeroOfTheControl) {
  ASSERT_EQ(CoInitialize(nullptr), S_OK);
  // The servers must be registered before CoCreateInstance can find the class.
  ASSERT_TRUE(mfd::test::RegisterHostedServers());
  {
    // The inner block makes the interface pointer, the table and the variant go away before
    // CoUninitialize. `mgt` is declared before the table, which holds only a raw pointer to it,
    // and so outlives it.
    mfd::com::ComPtr<Imgt> mgt;
    ASSERT_EQ(CoCreateInstance(CLSID_mgt, nullptr, CLSCTX_INPROC_SERVER, IID_Imgt,
                               mgt.PutVoid()),
              S_OK);
    CMvxPrinterSummaryTable table(ReadSequence::kMgmthost, 1);
    // Must come before SetAddress, which passes the address on to this object as element 999.
    table.mgt = mgt.Get();
    table.SetAddress(kTandem);
    mfd::com::Variant address;
    ASSERT_EQ(mgt->getElement(999, 0, &address), S_OK);
    EXPECT_EQ(mfd::com::BstrToUtf8(address.bstrVal), kTandem);
    // The tandem read selects the partner on the control as it goes.
    EXPECT_EQ(table.snmppUpdateTable(), S_OK);
  }
  CoUninitialize();
}

}  // namespace
}  // namespace mfd::mgmt
