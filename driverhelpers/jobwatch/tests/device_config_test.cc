// GetQV3DeviceCfg against a real mgmthost reading simulated devices: the
// record against the server's own getters, a silent device, Cancel while
// the server waits, and the dialog that cannot be shown.

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "common/docmonsettings/docmon_settings.h"
#include "common/elements/mgmthost_idl.h"
#include "driverhelpers/jobwatch/device_config.h"
#include "driverhelpers/jobwatch/resources.h"
#include "platform/registry/registry.h"
#include "platform/spooler/spooler.h"
#include "platform/win32/module.h"
#include "platform/win32/sync.h"
#include "tests/peers/snmp/raw_responder.h"
#include "tests/peers/snmp/snmp_peers.h"
#include "tests/support/mgmthost_client.h"
#include "tests/support/test_env.h"
#include "tests/support/wait.h"

namespace mfd::jobwatch {
namespace {

namespace fs = std::filesystem;
namespace id = mvx_config_dispid;
using mfd::com::ComPtr;
using mfd::com::Variant;
using mfd::mgmthost::test::Call;
using mfd::mgmthost::test::Ref;
using namespace std::chrono_literals;

// The simulator answers at the first two addresses. At kSilent nothing answers, unless a test
// binds a responder of its own there.
constexpr char kTandem[] = "127.0.8.1";
constexpr char kLongModel[] = "127.0.8.2";
constexpr char kSilent[] = "127.0.8.9";
constexpr char kCaption[] = "Corvantis KM-6130/4120";
// 59 bytes, an odd count, as long as the server's texts get.
const std::string kModelText =
    "v-KORALT3860 PCL6 with a description as long as it gets....";

using GetConfig = int (*)(DEVICECFGINFO*, HANDLE);

// The tandem record with another device description.
fs::path WithDescription(const std::string& description) {
  std::ifstream in(mfd::test::SnmpRecordFile("summary_tandem"));
  std::stringstream text;
  text << in.rdbuf();
  // Replaces the rest of one record line, up to its line end, and keeps all other values of the
  // tandem device. The description serves as a replacement format, where "$" has a meaning of its
  // own; kModelText contains none.
  const std::string lines = std::regex_replace(
      text.str(), std::regex(R"(1\.3\.6\.1\.2\.1\.25\.3\.2\.1\.3\.1\|4\|[^\n]*)"),
      "1.3.6.1.2.1.25.3.2.1.3.1|4|" + description);
  const fs::path folder = mfd::test::SandboxDir() / "long_model";
  fs::create_directories(folder);
  // The temporary stream is closed at the end of this statement, so the file is complete before
  // its path is handed out.
  std::ofstream(folder / "public.snmprec") << lines;
  return folder / "public.snmprec";
}

// Runs the exported GetQV3DeviceCfg as an outside caller would, through the built library, with
// simulated devices on the other side. SetUp lays out registry entries for three printers, and
// Record opens one of them for a call.
class DeviceConfigTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(kModelText.size(), 59u);
    ASSERT_TRUE(simulator_.Start({{kTandem, mfd::test::SnmpRecordFile("summary_tandem")},
                                  {kLongModel, WithDescription(kModelText)}}))
        << simulator_.Log();
    simulator_.ExportAgentPort();  // the server COM starts inherits it
    ASSERT_EQ(CoInitialize(nullptr), S_OK);
    mfd::mgmthost::test::RegisterServers();
    for (const char* address : {kTandem, kLongModel, kSilent}) {
      const auto printer = mfd::registry::Key::Create(
          HKEY_LOCAL_MACHINE, std::string(mfd::spooler::kPrintersKey) + "\\P " + address);
      printer.SetString("Port", std::string("IP_") + address);
      const auto port = mfd::registry::Key::Create(
          HKEY_LOCAL_MACHINE, std::string(mfd::spooler::kMonitorsKey) +
                                  "\\Standard TCP/IP Port\\Ports\\IP_" + address);
      port.SetString("IPAddress", address);
    }
    library_ = mfd::win32::Library("jobwatch.dll");
    get_config_ = library_.Get<GetConfig>("GetQV3DeviceCfg");
    ASSERT_NE(get_config_, nullptr);
  }
  void TearDown() override {
    if (printer_ != nullptr) ClosePrinter(printer_);
    CoUninitialize();
  }

  // A silent device is given up after `hundredths` a try.
  static void SetSilenceLimit(DWORD hundredths) {
    // The value is in hundredths of a second: 30 means 0.3 s a try and 3000 means 30 s. It has to
    // be set before the call under test.
    const auto settings =
        mfd::registry::Key::Create(HKEY_CURRENT_USER, mfd::docmon::DocMonKeyPath(1));
    ASSERT_EQ(settings.SetDword(mfd::docmon::GetDocMonSettingName(
                                    mfd::docmon::kSettingSnmpNoConnectTimeout),
                                hundredths),
              ERROR_SUCCESS);
  }

  // A record filled with 0x5A, for the printer at `address`.
  DEVICECFGINFO Record(const char* address) {
    DEVICECFGINFO info;
    // The pattern makes untouched fields recognisable: a 32-bit field that nobody wrote reads
    // 0x5A5A5A5A. Only the name, the instance and the family are then given real values.
    std::memset(&info, 0x5A, sizeof info);
    std::snprintf(info.szPrinterName, sizeof info.szPrinterName, "P %s", address);
    info.nInstance = 0;
    info.nPrinterFamily = 3;
    // One handle is kept at a time, so a further Record call ends the previous printer's handle;
    // TearDown closes the last one.
    if (printer_ != nullptr) ClosePrinter(printer_);
    EXPECT_TRUE(OpenPrinter(info.szPrinterName, &printer_, nullptr));
    return info;
  }

  mfd::test::SnmpSimulator simulator_;
  mfd::win32::Library library_;
  GetConfig get_config_ = nullptr;
  HANDLE printer_ = nullptr;
};

// The server's answers for the same device, read directly.
struct ServerView {
  // Reads the device a second time through a server object of its own, so that the record can be
  // checked against answers that did not pass through the code under test.
  explicit ServerView(const char* address)
      : event(CreateEvent(nullptr, FALSE, FALSE, "direct view")) {
    object = mfd::mgmthost::test::NewObject(CLSID_MvxPrinterConfigZELMARCH);
    // The fourth argument is the name of the event created above, which therefore exists before
    // the server is given its name.
    EXPECT_EQ(Call(object.Get(), id::kInitPrinter,
                   {Variant("direct"), Variant(LONG{0}), Variant(LONG{3}), Variant("direct view"),
                    Variant((std::string("IP_") + address).c_str()), Variant(""),
                    Variant(LONG{0x40})}),
              S_OK);
  }
  Variant Get(DISPID dispid) {
    Variant value;
    EXPECT_EQ(Call(object.Get(), dispid, {Ref(&value)}), S_OK) << dispid;
    return value;
  }
  LONG At(DISPID dispid, LONG location) {
    Variant value;
    EXPECT_EQ(Call(object.Get(), dispid, {Variant(location), Ref(&value)}), S_OK);
    return value.lVal;
  }
  std::string Text(DISPID dispid) {
    const Variant value = Get(dispid);
    // The BSTR carries bytes, not wide characters. Taking its length in bytes keeps an odd count
    // such as 59 whole, where a count of wide characters would lose the last byte.
    return std::string(reinterpret_cast<const char*>(value.bstrVal),
                       SysStringByteLen(value.bstrVal));
  }
  // Declared before `object`, so the event is created first and closed only after the server
  // object has been released.
  mfd::win32::ScopedHandle event;
  ComPtr<IDispatch> object;
};

TEST_F(DeviceConfigTest, RecordHoldsWhatTheServerAnswers) {
  SetSilenceLimit(30);
  for (const char* address : {kTandem, kLongModel}) {
    SCOPED_TRACE(address);
    DEVICECFGINFO info = Record(address);
    ASSERT_EQ(get_config_(&info, printer_), kConfigRead);
    ServerView server(address);
    EXPECT_EQ(info.nModel, server.Get(id::kGetModel).lVal);
    EXPECT_EQ(info.nPedestal, server.Get(id::kGetPedestal).lVal);
    EXPECT_EQ(info.nFinisherType, server.Get(id::kGetFinisherType).lVal);
    EXPECT_EQ(info.nPunchUnit, server.Get(id::kGetPunchUnit).lVal);
    EXPECT_EQ(info.nMemorySize, server.Get(id::kGetMemorySize).lVal);
    EXPECT_EQ(info.nADUState, server.Get(id::kGetADUState).lVal);
    // Compared with a fixed 1, not with an answer of the server.
    EXPECT_EQ(info.bExternalLCF, 1);
    EXPECT_EQ(info.nInserterPresent, server.Get(id::kIsInserterPresent).iVal);
    EXPECT_EQ(info.bSNMPSuccess, 1);
    // Index i of the record's three arrays belongs to location kLocations[i], so the server is
    // asked by location and the record by index.
    for (int i = 0; i < 7; ++i) {
      SCOPED_TRACE(kLocations[i]);
      const LONG paper = server.At(id::kGetPaperSize, kLocations[i]);
      // Location 13 is the one exception to a plain copy: a paper size of 1 is recorded as 2
      // there, while at the other locations 1 stays 1.
      EXPECT_EQ(info.nPaperSize[i], kLocations[i] == 13 && paper == 1 ? 2 : paper);
      EXPECT_EQ(info.nMediaType[i], server.At(id::kGetMediaType, kLocations[i]));
      if (kLocations[i] == 4) {
        // Finding the fill pattern, not 0, shows that the field was skipped and not cleared.
        EXPECT_EQ(info.nInputMediaKind[i], 0x5A5A5A5A) << "location 4's kind untouched";
      } else {
        EXPECT_EQ(info.nInputMediaKind[i], server.At(id::kGetInputMediaKind, kLocations[i]));
      }
    }
    EXPECT_EQ(info.szModel, server.Text(id::kGetModelS));
    EXPECT_EQ(info.szPedestal, server.Text(id::kGetPedestalS));
    EXPECT_EQ(info.szFinisherType, server.Text(id::kGetFinisherTypeS));
    EXPECT_EQ(info.szPunchUnit, server.Text(id::kGetPunchUnitS));
    EXPECT_EQ(info.nInstance, 0) << "inputs untouched";
    EXPECT_EQ(info.nPrinterFamily, 3);
  }
  // Checks against literal values this time, so an error shared by the record and the direct view
  // would still be noticed.
  DEVICECFGINFO info = Record(kLongModel);
  ASSERT_EQ(get_config_(&info, printer_), kConfigRead);
  EXPECT_EQ(std::string(info.szModel), kModelText) << "59 bytes arrive byte-exact";
  EXPECT_EQ(info.nModel, 1);
  EXPECT_EQ(std::string(info.szFinisherType), "Saddle finisher");
}

TEST_F(DeviceConfigTest, SilentDeviceWritesOnlyTheSnmpFlag) {
  SetSilenceLimit(30);
  DEVICECFGINFO info = Record(kSilent);
  // Copied before the call. Afterwards only the flag is adjusted in the copy, so the comparison of
  // the whole structure catches a write to any other field.
  DEVICECFGINFO before = info;
  EXPECT_EQ(get_config_(&info, printer_), kConfigNotRead);
  EXPECT_EQ(info.bSNMPSuccess, 0);
  before.bSNMPSuccess = 0;
  EXPECT_EQ(std::memcmp(&info, &before, sizeof info), 0) << "nothing else written";
}

TEST_F(DeviceConfigTest, CancelWhileTheServerWaitsGivesTwo) {
  SetSilenceLimit(3000);  // 30 s a try: Cancel comes while the server waits
  // A printer shared by the silent host: the server probes it (10 s a try)
  // before it has an address.
  mfd::registry::Key::Create(HKEY_LOCAL_MACHINE, std::string(mfd::spooler::kPrintersKey) +
                                                     "\\P shared")
      .SetString("Port", std::string("\\\\") + kSilent + "\\q");
  // The silent host hears the server's requests and never answers; the
  // person cancels once it was asked.
  mfd::test::RawResponder silent([](long) { return std::vector<std::string>{}; }, kSilent,
                                 simulator_.port());
  ASSERT_TRUE(silent.bound());
  for (const char* printer : {kSilent, "shared"}) {
    SCOPED_TRACE(printer);
    DEVICECFGINFO info = Record(printer);
    // The responder counts over both rounds, so the second round needs its own starting value;
    // otherwise the requests of the first would already satisfy the wait.
    const int asked_before = silent.requests();
    // get_config_ blocks this thread until the dialog and the worker are done, so the cancel has
    // to come from another one.
    std::thread user([&silent, asked_before] {
      EXPECT_TRUE(mfd::test::WaitUntil([&] { return silent.requests() > asked_before; }, 30s))
          << "the server never asked the host";
      EXPECT_TRUE(mfd::mgmthost::test::Answer(kCaption, IDCANCEL));
    });
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(get_config_(&info, printer_), kConfigCancelled);
    // Joined before the time is taken and before `silent`, which the thread uses by reference, can
    // go away.
    user.join();
    // The call waits for the worker, whose InitPrinter ends once the server
    // has seen the cancel event, also while it waits for the silent host:
    // long before the host would be given up (20 s for the probe of the
    // shared printer's host, a minute for the device's reads).
    EXPECT_LT(std::chrono::steady_clock::now() - start, 25s);
    EXPECT_EQ(info.nModel, 0x5A5A5A5A) << "nothing read";
  }
}

TEST(CancelEventNameTest, BackslashesBecomeHyphens) {
  // A Win32 object name takes a backslash only behind a namespace prefix, so a shared printer's
  // name could not serve as an event name unchanged.
  EXPECT_EQ(CancelEventName("\\\\srv\\Office MFP"), "--srv-Office MFP");
  EXPECT_EQ(CancelEventName("Local"), "Local");
  // All 260 bytes are filled and no null follows, so the function has to stop at the end of the
  // field by itself.
  char unterminated[260];
  std::memset(unterminated, 'a', sizeof unterminated);
  EXPECT_EQ(CancelEventName(unterminated).size(), 260u) << "bounded by the field";
}

// Callers hand over this structure by address, so a moved field would be misread without any
// compile error. The numbers are byte offsets: nPrinterFamily at 376 is followed directly by
// szModel at 380, four bytes on.
TEST(DeviceConfigRecordTest, LayoutMatchesTheCallers) {
  EXPECT_EQ(offsetof(DEVICECFGINFO, nInstance), 260u);
  EXPECT_EQ(offsetof(DEVICECFGINFO, nPaperSize), 284u);
  EXPECT_EQ(offsetof(DEVICECFGINFO, nADUState), 340u);
  EXPECT_EQ(offsetof(DEVICECFGINFO, nPrinterFamily), 376u);
  EXPECT_EQ(offsetof(DEVICECFGINFO, szModel), 380u);
  EXPECT_EQ(offsetof(DEVICECFGINFO, bSNMPSuccess), 640u);
}

}  // namespace
}  // namespace mfd::jobwatch
