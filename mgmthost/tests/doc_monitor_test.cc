// The document monitors' address look-up and discovery runs in the test's
// process, so that the test can drive the question box it opens through
// automation (each call runs on its own UI thread under a watchdog), and
// see which discovery dialogs it asks for and when.

#include "mgmthost/doc_monitor.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "common/docmonsettings/docmon_settings.h"
#include "mgmtshared/discoveryui/language_texts.h"
#include "platform/com/bstr.h"
#include "platform/registry/registry.h"
#include "platform/ui/automation.h"
#include "platform/ui/dialog.h"
#include "platform/ui/message_box.h"
#include "mgmtshared/printers/address_rules.h"
#include "tests/peers/cups/cups_server.h"
#include "tests/peers/snmp/snmp_peers.h"
#include "tests/support/test_printers.h"
#include "tests/support/ui_test_support.h"

namespace mfd::mgmthost {
using discoveryui::SetLanguageLibraryName;
namespace {

namespace automation = mfd::ui::automation;
using mfd::com::Bstr;
using mfd::com::Variant;
using mfd::registry::Key;
using namespace std::chrono_literals;

// Ask builds a DocMonitor on a UI thread and calls GetPrinterAddress with a preset VARIANT, while
// a second callback answers the question box if one is expected. Recording supplies discovery
// runners that open no window and note their arguments in a LocalRun. The tests then compare the
// answer with the registry below the family's root, where an address that was found is cached
// under the printer's port name. The text built here gives them one printer with an address and
// one on LPT1: without.
std::string PrintersReg() {
  return mfd::test::PrintersRegText(
      {
          mfd::test::TcpPrinter("Office MFP", "10.1.2.3"),
          {.name = "Old Laser", .port = "LPT1:"},
      },
      {mfd::test::kPrintKey, mfd::test::kUserSoftwareKey},
      R"(; The printers table reads the port monitors only while a cache exists.
[HKEY_CURRENT_USER\Software\ZELMARCH\Vandrix ZELMARCH Client\QV-DocMon\PrinterDiscovery]
[HKEY_CURRENT_USER\Software\QUELT\Vandrix QUELT Client\QV-DocMon\PrinterDiscovery]
[HKEY_CURRENT_USER\Software\Corvantis-vesk\Corvantis-vesk Client\QV-DocMon\PrinterDiscovery]
)");
}

constexpr char kQuestionCaption[] = "VantglideDocMon";
constexpr char kNetworkDiscoveryTitle[] = "VantglideDocMon Network Discovery";

// Returns a std::string so that the tests can append sub-key names with +.
std::string Root(int family) { return docmon::FamilyRootKey(family); }

// Starts with E_UNEXPECTED, which no test expects, so an answer that was never filled in cannot
// pass.
struct Answer {
  HRESULT result = E_UNEXPECTED;
  Variant address;
};

class DocMonitorAddress : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(mfd::test::ImportReg(PrintersReg()));
  }

  // GetPrinterAddress of `family` on its own UI thread while `drive` works
  // what it opens; the address starts as VT_I4 -5 to show it untouched.
  static Answer Ask(int family, const char* printer, const std::function<void()>& drive = {},
                    bool network_dialog_open = false,
                    DiscoveryRunners runners = DiscoveryRunners::Dialogs()) {
    // The first callback makes the call and the second works the windows it opens. Without a
    // `drive` nobody answers, so an unexpected question holds the call until the 30 s limit.
    return mfd::ui::test::RunUi<Answer>(
        [&] {
          DialogTemplateBuilder other(7777, kNetworkDiscoveryTitle, 100, 50);
          std::unique_ptr<CDialog> open;
          // A plain modeless dialog with the right title takes the place of an open network
          // discovery. It lives until the callback returns, and so through the whole
          // GetPrinterAddress call.
          if (network_dialog_open) {
            open = std::make_unique<CDialog>(other.get());
            EXPECT_TRUE(open->CreateIndirect(other.get()));
          }
          Answer answer;
          answer.address = Variant(LONG{-5});
          DocMonitor monitor(family, runners);
          const Bstr name(printer);
          answer.result = monitor.GetPrinterAddress(name.Get(), &answer.address);
          return answer;
        },
        [&] {
          if (drive) drive();
        },
        30s);
  }
};

// A call that gives no address must leave both the type and the value of the caller's VARIANT
// alone.
void ExpectUntouched(const Answer& answer) {
  EXPECT_EQ(answer.address.vt, VT_I4);
  EXPECT_EQ(answer.address.lVal, -5);
}

// For any other type "?" is returned, so that bstrVal is not read as a string when the VARIANT
// holds something else.
std::string AddressText(const Answer& answer) {
  EXPECT_EQ(answer.address.vt, VT_BSTR);
  return answer.address.vt == VT_BSTR ? mfd::com::BstrToUtf8(answer.address.bstrVal) : "?";
}

TEST_F(DocMonitorAddress, KnownAddressIsAnsweredWithoutAQuestionAndCached) {
  for (int family : {1, 2, 3}) {
    SCOPED_TRACE(family);
    const Answer answer = Ask(family, "Office MFP");
    ASSERT_EQ(answer.result, S_OK);
    EXPECT_EQ(AddressText(answer), "10.1.2.3");
    EXPECT_EQ(Key::Open(HKEY_CURRENT_USER, Root(family) + "\\QV-DocMon\\PrinterDiscovery")
                  .GetString("IP_10.1.2.3"),
              "10.1.2.3");
    // The call also leaves the text "-1" here, although it found an address. The test without the
    // language library relies on this key to show that nothing was begun.
    EXPECT_EQ(Key::Open(HKEY_CURRENT_USER, Root(family) + "\\Printer Information")
                  .GetString("Address"),
              "-1");
  }
}

TEST_F(DocMonitorAddress, CupsQueueNamingADeviceIsAnsweredWithoutAQuestion) {
  // A fresh profile: no printer-discovery cache, as after installing a queue.
  ASSERT_EQ(RegDeleteTree(HKEY_CURRENT_USER, "Software"), ERROR_SUCCESS);
  mfd::test::SnmpSimulator sim;
  ASSERT_TRUE(sim.Start({{"127.0.1.2", mfd::test::SnmpRecordFile("koralt2860")}})) << sim.Log();
  // The agent port has to be exported before Ask, so that the look-up in this process reaches the
  // simulator.
  sim.ExportAgentPort();
  mfd::test::CupsServer cups;
  ASSERT_TRUE(cups.running());
  ASSERT_TRUE(cups.AddQueue("lobby", "socket://127.0.1.2:9100"));

  const Answer answer = Ask(1, "lobby");  // a question would hold the call: no drive answers it
  ASSERT_EQ(answer.result, S_OK);
  const std::string address = AddressText(answer);
  // Only the host part of the device URI is the address. The cache value below is still named by
  // the whole URI, with its scheme and port number.
  EXPECT_EQ(address, "127.0.1.2");
  EXPECT_EQ(mfd::mgmt::IsMfpAddress(address), mfd::mgmt::kMfpDevice) << "the simulated device";
  EXPECT_EQ(Key::Open(HKEY_CURRENT_USER, Root(1) + "\\QV-DocMon\\PrinterDiscovery")
                .GetString("socket://127.0.1.2:9100"),
            "127.0.1.2")
      << "cached under the queue's port";
}

// The fallback takes two steps: "64" holds a number, and "Address" with that number appended holds
// the address. With "64" = "2" it reads "Address2" and answers 10.9.8.2. The "-1" row does have an
// "Address-1" value and fails all the same, so "-1" counts as no device.
TEST_F(DocMonitorAddress, UnknownPrinterFallsBackToTheLastLookUp) {
  struct Row {
    const char* reason;
    std::optional<std::string> last;  // the value "64"
    std::optional<std::string> address;  // "Address" + last
    HRESULT result;
  } rows[] = {
      {"no LastLookUp at all", std::nullopt, std::nullopt, E_FAIL},
      {"nothing looked up", "-1", "10.9.8.1", E_FAIL},
      {"the device looked up last", "2", "10.9.8.2", S_OK},
      {"its address is gone", "3", std::nullopt, E_FAIL},
  };
  const std::string look_up = Root(2) + "\\Discovery\\LastLookUp";
  for (const Row& row : rows) {
    SCOPED_TRACE(row.reason);
    // Each row starts without the key. Otherwise the first row would not test a missing key, and a
    // later one could find an address left by the row before.
    Key::Open(HKEY_CURRENT_USER, Root(2) + "\\Discovery", KEY_ALL_ACCESS).DeleteTree("LastLookUp");
    if (row.last) {
      const Key key = Key::Create(HKEY_CURRENT_USER, look_up);
      key.SetString("64", *row.last);
      if (row.address) key.SetString("Address" + *row.last, *row.address);
    }
    const Answer answer = Ask(2, "No Such Printer");
    EXPECT_EQ(answer.result, row.result);
    if (row.result == S_OK) {
      EXPECT_EQ(AddressText(answer), *row.address);
    } else {
      ExpectUntouched(answer);
    }
  }
}

// A local discovery dialog that answers at once, noting what it was asked
// and what LocalDiscovery held meanwhile.
struct LocalRun {
  // The -1 values survive only if the dialog was not run. An empty `local_discovery` means that
  // the registry value could not be read.
  int caller_code = -1;
  int device_kind = -1;
  std::optional<DWORD> local_discovery;
};
// The lambda copies the `run` pointer, so the LocalRun has to outlive the monitor that uses these
// runners. An empty `answer` plays a dialog that ends without a choice. The second runner opens
// nothing and reports IDCANCEL.
DiscoveryRunners Recording(LocalRun* run, int family, std::optional<std::string> answer) {
  return {[=](int caller_code, int device_kind) {
            run->caller_code = caller_code;
            run->device_kind = device_kind;
            run->local_discovery = Key::Open(HKEY_CURRENT_USER, Root(family) + "\\Discovery")
                                       .GetDword("LocalDiscovery");
            return answer;
          },
          [](int, int) { return IDCANCEL; }};
}

TEST_F(DocMonitorAddress, PrinterWithoutAddressAsksFirst) {
  // Cancel ends the call; OK with a network discovery dialog already open
  // brings that dialog forward instead of running the local one.
  struct Row {
    const char* reason;
    int button;
    bool network_dialog_open;
  } rows[] = {
      {"Cancel", IDCANCEL, false},
      {"OK while a discovery is open", IDOK, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.reason);
    LocalRun run;
    const Answer answer = Ask(
        1, "Old Laser",
        [&] {
          auto box = automation::AnswerMessageBox(row.button, 20s);
          ASSERT_OK(box);
          EXPECT_EQ(box->caption, kQuestionCaption);
          // Only these style bits are compared, so an icon or another flag may change without
          // failing the test.
          EXPECT_EQ(box->type & (MB_OKCANCEL | MB_TOPMOST), MB_OKCANCEL | MB_TOPMOST);
        },
        row.network_dialog_open, Recording(&run, 1, "10.7.7.7"));
    EXPECT_EQ(answer.result, E_FAIL);
    ExpectUntouched(answer);
    EXPECT_EQ(run.caller_code, -1) << "no local discovery";
    // LPT1: is the port of "Old Laser", the name under which a chosen address would be cached.
    EXPECT_FALSE(Key::Open(HKEY_CURRENT_USER, Root(1) + "\\QV-DocMon\\PrinterDiscovery")
                     .GetString("LPT1:"))
        << "nothing cached";
  }
}

TEST_F(DocMonitorAddress, OkRunsTheLocalDialogForTheFamilysCallerAndCachesItsChoice) {
  const std::pair<int, int> callers[] = {{1, 3}, {2, 11}, {3, 18}};
  for (const auto& [family, caller_code] : callers) {
    SCOPED_TRACE(family);
    LocalRun run;
    const Answer answer = Ask(
        family, "Old Laser", [] { ASSERT_OK(automation::AnswerMessageBox(IDOK, 20s)); }, false,
        Recording(&run, family, "10.7.7." + std::to_string(family)));
    EXPECT_EQ(run.caller_code, caller_code);
    ASSERT_EQ(answer.result, S_OK);
    EXPECT_EQ(AddressText(answer), "10.7.7." + std::to_string(family));
    EXPECT_EQ(Key::Open(HKEY_CURRENT_USER, Root(family) + "\\QV-DocMon\\PrinterDiscovery")
                  .GetString("LPT1:"),
              "10.7.7." + std::to_string(family));
  }
}

// In these rows families 2 and 3 add 8 to callers 1 and 2, so family 2 with caller 1 runs the
// dialog as 9. Caller 3 and those from 16 up go through unchanged, as do the callers of family 1.
TEST_F(DocMonitorAddress, DoNetworkDiscoveryRunsTheLocalDialogForTheCaller) {
  struct Row {
    int family;
    INT caller;
    int caller_code;  // what the dialog is run with
  } rows[] = {
      {1, 1, 1},   {1, 2, 2},   {2, 1, 9},   {2, 2, 10},  {3, 1, 9},
      {3, 2, 10},  {3, 16, 16}, {3, 17, 17}, {3, 22, 22}, {1, 3, 3},
      {3, 3, 3},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << "family " << row.family << ", caller " << row.caller);
    const Key discovery = Key::Create(HKEY_CURRENT_USER, Root(row.family) + "\\Discovery");
    // 7 is neither of the values the call writes, so an untouched value can be told from one set
    // to 1 or 0.
    ASSERT_EQ(discovery.SetDword("LocalDiscovery", 7), ERROR_SUCCESS);
    LocalRun run;
    // No UI thread is needed here, because the recording runners open no window.
    DocMonitor monitor(row.family, Recording(&run, row.family, std::nullopt));
    EXPECT_EQ(monitor.DoNetworkDiscovery(row.caller), S_OK);
    EXPECT_EQ(run.caller_code, row.caller_code);
    EXPECT_EQ(run.device_kind, 4);
    if (row.caller == 3) {
      EXPECT_EQ(run.local_discovery, 7u) << "untouched";
      EXPECT_EQ(discovery.GetDword("LocalDiscovery"), 7u) << "untouched";
    } else {
      // This value was read inside the runner, the only moment at which the 1 can be seen.
      // Afterwards the value is 0 and not the 7 from before: it is cleared, not restored.
      EXPECT_EQ(run.local_discovery, 1u) << "while the dialog is open";
      EXPECT_EQ(discovery.GetDword("LocalDiscovery"), 0u);
    }
  }
  // A missing Discovery key is not made.
  Key::Open(HKEY_CURRENT_USER, Root(2), KEY_ALL_ACCESS).DeleteTree("Discovery");
  // LocalDiscovery is written only into a key that exists. The call still succeeds without one.
  LocalRun run;
  EXPECT_EQ(DocMonitor(2, Recording(&run, 2, std::nullopt)).DoNetworkDiscovery(1), S_OK);
  EXPECT_FALSE(Key::Open(HKEY_CURRENT_USER, Root(2) + "\\Discovery"));
}

TEST_F(DocMonitorAddress, WithoutTheLanguageLibraryNothingIsLookedAt) {
  SetLanguageLibraryName("NoSuchLanguage.dll");
  const Answer answer = Ask(1, "Office MFP");
  // The name is set again before any check, so that later tests in this process find the library
  // even when this one fails.
  SetLanguageLibraryName("KVdmlang.dll");
  // "Office MFP" has a known address and is otherwise answered with S_OK, so the missing library
  // alone explains S_FALSE.
  EXPECT_EQ(answer.result, S_FALSE);
  ExpectUntouched(answer);
  EXPECT_FALSE(Key::Open(HKEY_CURRENT_USER, Root(1) + "\\Printer Information"));
}

}  // namespace
}  // namespace mfd::mgmthost
