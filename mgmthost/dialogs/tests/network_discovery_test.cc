// The network discovery dialog (140) in the test's process, hosting the
// registered management-interface control, driven through automation:
// the monitored list, Add/Remove/Manual Selection rules, what OK keeps,
// the self-close at opening, searches over a private network of simulated
// devices (root only), and the end of a process showing it on
// CORVANTIS_DocMon_Exit.

#include "mgmthost/dialogs/network_discovery_dlg.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <thread>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "common/docmonsettings/docmon_settings.h"
#include "common/elements/discovery_ids.h"
#include "mgmthost/dialogs/dialog_ids.h"
#include "mgmthost/dialogs/discovery_ids.h"
#include "mgmthost/dialogs/tests/dialog_automation.h"
#include "mgmthost/dialogs/tests/test_texts.h"
#include "mgmtshared/discoveryui/mgt_wrappers.h"
#include "platform/com/activation.h"
#include "platform/net/local_interfaces.h"
#include "platform/registry/registry.h"
#include "platform/ui/automation.h"
#include "platform/ui/cross_process.h"
#include "platform/ui/help.h"
#include "platform/ui/message_loop.h"
#include "platform/ui/resources.h"
#include "platform/ui/template_check.h"
#include "tests/peers/cups/cups_server.h"
#include "tests/peers/snmp/broadcast_lan.h"
#include "tests/peers/snmp/raw_responder.h"
#include "tests/support/message_boxes.h"
#include "tests/support/program_process.h"
#include "tests/support/resource_checks.h"
#include "tests/support/server_registration.h"
#include "tests/support/test_printers.h"
#include "tests/support/ui_test_support.h"

namespace mfd::mgmthost {
namespace {

namespace automation = mfd::ui::automation;
namespace ids = discovery;
using mfd::test::AnswerBox;
using mfd::test::BroadcastLan;
using test::Enabled;
using test::ListRows;
using test::ManualAdd;
using test::Or;
using test::Rows;
using test::Search;
using test::Text;

// Drives the dialog the way a user would and compares what it shows with what it leaves in the
// registry. State such as printers, queues, kept devices and settings is put in place first,
// because the dialog reads it at opening. Run then shows the dialog modally on a UI thread while a
// driver lambda ticks rows and presses buttons. Lists, button states and message texts are checked
// inside the driver; the modal answer and the stored values are checked after Run returns, when
// the dialog is gone.
constexpr char kRoot[] = "Software\\Corvantis-vesk\\Corvantis-vesk Client";
constexpr char kLookUp[] = "Software\\Corvantis-vesk\\Corvantis-vesk Client\\Discovery\\LastLookUp";
constexpr char kLastDiscovered[] =
    "Software\\Corvantis-vesk\\Corvantis-vesk Client\\Discovery\\LastDiscovered";
constexpr char kSettings[] = "Software\\Corvantis-vesk\\Corvantis-vesk Client\\QV-DocMon";

// One Windows printer with a device address, one without.
std::string PrintersReg() {
  return mfd::test::PrintersRegText(
      {
          mfd::test::TcpPrinter("Office MFP", "10.1.2.3", "Vandrix v-KORALT2860 PCL6"),
          {.name = "Old Laser", .port = "LPT1:", .driver = "Generic Laser"},
      },
      {mfd::test::kPrintKey, mfd::test::kUserPrintersKey, mfd::test::kUserSoftwareKey});
}

// Writes one kept device as four values sharing a number: k = 2 gives Address2, Name2, Location2
// and Model2. Location and Model are written even when empty, because an entry with values missing
// counts as incomplete and is not listed.
void SetLookUp(int k, const std::string& address, const std::string& name,
               const std::string& location, const std::string& model) {
  registry::Key key = registry::Key::Create(HKEY_CURRENT_USER, kLookUp);
  const std::string n = std::to_string(k);
  key.SetString("Address" + n, address);
  key.SetString("Name" + n, name);
  key.SetString("Location" + n, location);
  key.SetString("Model" + n, model);
}

struct Outcome {
  // Neither IDOK nor IDCANCEL, so an answer that was not filled in cannot pass for a real one.
  INT_PTR answer = -7;
  HRESULT count_before_discovery = S_OK;
};

// Fixture whose tests start without kept devices or a settings key unless they create them; the
// expectations on missing keys depend on that. Helpers that prepare the registry or the network
// have to run before Run.
class NetworkDiscoveryDialog : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(mfd::test::RegisterHostedServers());
    ASSERT_TRUE(mfd::test::ImportReg(PrintersReg()));
  }

  // The printers table gives printers their addresses only when the
  // family's printer-discovery cache key exists.
  static void MakeCache() {
    // Creating this subkey also brings its parent, the settings key, into being. A test that
    // expects the settings key to be absent must therefore not call this.
    registry::Key::Create(HKEY_CURRENT_USER, std::string(kSettings) + "\\PrinterDiscovery");
  }

  // TCP/IP counts as installed only with a non-loopback interface: a
  // private network of the test's own where possible.
  void NeedTcpIp() {
    // GTEST_SKIP leaves only this helper, not the test that called it, so callers check
    // IsSkipped() straight afterwards and return.
    if (BroadcastLan::Possible()) {
      ASSERT_TRUE(lan_.Enter());
    } else if (!mfd::net::PrimaryIpv4Interface()) {
      GTEST_SKIP() << "no network interface: TCP/IP counts as not installed";
    }
  }

  // Runs the dialog (family 3 unless `configure` says otherwise) on its own
  // UI thread while `drive` works it.
  Outcome Run(const std::function<void(HWND)>& drive,
              const std::function<void(CMvxDiscoveryDlg&)>& configure = {}) {
    Outcome outcome;
    outcome.answer = mfd::ui::test::RunUi<INT_PTR>(
        [&] {
          // COM is set up per thread, so this belongs on the UI thread that hosts the control
          // rather than in SetUp.
          CoInitialize(nullptr);
          // A window titled as the local discovery dialog, when asked for.
          std::unique_ptr<CDialog> other;
          if (other_title_) {
            other = std::make_unique<CDialog>(other_template_.get());
            EXPECT_TRUE(other->CreateIndirect(other_template_.get()));
          }
          INT_PTR answer;
          {
            // The inner block ends the dialog object's life before CoUninitialize, so whatever COM
            // references it holds are released while COM is still up.
            CMvxDiscoveryDlg dlg;
            dlg.m_nFamily = 3;
            // Runs after the family is set and before the dialog opens, so a test can override the
            // 3 as well as set other members.
            if (configure) configure(dlg);
            answer = dlg.DoModal();
          }
          // The modeless window stays up for the whole modal run and is destroyed before the
          // object that handles its messages.
          if (other) other->DestroyWindow();
          other.reset();
          CoUninitialize();
          return answer;
        },
        [&] {
          // Without a driver the dialog is expected to close by itself. Waiting for its window
          // could then miss it and fail after ten seconds.
          if (!drive) return;
          auto hwnd = automation::WaitForDialog(ids::kNetworkDiscoveryDialog, std::chrono::seconds(10));
          ASSERT_OK(hwnd);
          drive(*hwnd);
        },
        std::chrono::seconds(30));
    return outcome;
  }

  BroadcastLan lan_;
  // Read when Run starts, so it has to be set before that call.
  bool other_title_ = false;
  // A plain dialog with an id of its own; what it shares with the local discovery dialog is the
  // title, Text(104).
  DialogTemplateBuilder other_template_{7777, Text(104), 100, 50};
};

TEST(NetworkDiscoveryTemplate, IsSoundAndHoldsTheBoundControls) {
  RegisterDiscoveryDialogResources();
  // A control the dialog code binds but that is not listed here is not asked for by this test, so
  // additions belong in both places.
  const int bound[] = {ids::kIdMonitoredList, ids::kIdDiscoveredList, ids::kIdMgtControl,
                       ids::kIdAdd,           ids::kIdRemove,          ids::kIdStart,
                       ids::kIdAdvanced,      ids::kIdManual,          ids::kIdStatus,
                       ids::kIdAnimationFrame, IDOK,                   IDCANCEL,
                       ids::kIdHelp};
  EXPECT_TRUE(mfd::test::TemplateIsSound(ids::kNetworkDiscoveryDialog, bound));
}

TEST_F(NetworkDiscoveryDialog, MonitoredListHoldsPrintersWithAnAddressThenTheKeptDevices) {
  MakeCache();
  SetLookUp(0, "10.9.0.1", "Kept A", "Hall", "v-KORALT2860");
  registry::Key::Create(HKEY_CURRENT_USER, kLookUp).SetString("Address1", "10.9.0.2");  // incomplete
  SetLookUp(2, "10.9.0.3", "Kept C", "", "");
  Outcome outcome = Run([](HWND hwnd) {
    // The columns are name, address, location and model. Entry 1 lacks three of its values and is
    // passed over without ending the read, so entry 2 still appears; its empty location and model
    // do not make it incomplete.
    EXPECT_EQ(ListRows(hwnd, ids::kIdMonitoredList),
              (Rows{{"Office MFP", "10.1.2.3", "", ""},
                    {"Kept A", "10.9.0.1", "Hall", "v-KORALT2860"},
                    {"Kept C", "10.9.0.3", "", ""}}));
    EXPECT_EQ(ListRows(hwnd, ids::kIdDiscoveredList), Rows{});
    EXPECT_EQ(Or(automation::GetWindowText(hwnd), std::string()), Text(102));
    EXPECT_EQ(Or(automation::GetText(hwnd, ids::kIdStart), std::string()), Text(27));
    EXPECT_FALSE(Enabled(hwnd, IDOK)) << "OK waits for a change or a search";
    EXPECT_FALSE(Enabled(hwnd, ids::kIdAdd));
    EXPECT_FALSE(Enabled(hwnd, ids::kIdRemove));
    // No help file beside the program: F1 and Help both say so.
    EXPECT_TRUE(test::HelpSaysItsFileIsMissing(hwnd, 1000));
    ASSERT_OK(automation::Click(hwnd, IDCANCEL));
  });
  EXPECT_EQ(outcome.answer, IDCANCEL);
  registry::Key key = registry::Key::Open(HKEY_CURRENT_USER, kLookUp);
  EXPECT_EQ(key.GetString("Address1"), "10.9.0.2") << "Cancel keeps the kept devices as they were";
}

TEST_F(NetworkDiscoveryDialog, AddRemoveAndManualSelectionRules) {
  NeedTcpIp();
  if (IsSkipped()) return;
  // 1 printer row + 14 kept rows = 15 rows, the most.
  MakeCache();
  for (int k = 0; k < 14; ++k) SetLookUp(k, "10.9.0." + std::to_string(k + 1), "Dev" + std::to_string(k), "", "");
  Outcome outcome = Run([](HWND hwnd) {
    ASSERT_EQ(ListRows(hwnd, ids::kIdMonitoredList).size(), 15u);
    // Full: Manual Selection is refused.
    ASSERT_OK(automation::Click(hwnd, ids::kIdManual));
    // The message box is modal, so it has to be answered before the driver can go on working the
    // dialog.
    EXPECT_EQ(AnswerBox(), Text(101));

    // A Windows printer is never removed.
    ASSERT_OK(automation::SetItemCheck(hwnd, ids::kIdMonitoredList, 0, true));
    EXPECT_TRUE(Enabled(hwnd, ids::kIdRemove));
    // No row has moved yet, but OK is already enabled.
    EXPECT_TRUE(Enabled(hwnd, IDOK));
    ASSERT_OK(automation::Click(hwnd, ids::kIdRemove));
    EXPECT_EQ(AnswerBox(), Text(100));
    // The refusal also clears the tick, so the printer does not take part in the next Remove.
    EXPECT_FALSE(Or(automation::GetItemCheck(hwnd, ids::kIdMonitoredList, 0), true));
    EXPECT_EQ(ListRows(hwnd, ids::kIdMonitoredList).size(), 15u);

    // A kept device moves to the discovered list.
    ASSERT_OK(automation::SetItemCheck(hwnd, ids::kIdMonitoredList, 1, true));
    // Row 0 is the printer, so the ticked row 1 is Dev0.
    ASSERT_OK(automation::Click(hwnd, ids::kIdRemove));
    EXPECT_EQ(ListRows(hwnd, ids::kIdMonitoredList).size(), 14u);
    EXPECT_EQ(ListRows(hwnd, ids::kIdDiscoveredList), (Rows{{"Dev0", "10.9.0.1", "", ""}}));
    EXPECT_FALSE(Enabled(hwnd, ids::kIdRemove));

    // The same address, name and location typed in again: refused.
    ASSERT_TRUE(ManualAdd(hwnd, "10.9.0.2", "Dev1", ""));
    // Dev1 is still monitored and the list has room, 14 rows of 15, so this refusal is about the
    // duplicate and not about a full list.
    EXPECT_EQ(AnswerBox(), Text(114));
    // A new one fills the list again; the device moved out is now a
    // duplicate of it.
    ASSERT_TRUE(ManualAdd(hwnd, "10.9.0.1", "Dev0", ""));
    // Manual Selection compares with the monitored list only: Dev0 is accepted although the
    // discovered list still shows it. The new row goes to the end, at index 14.
    Rows monitored = ListRows(hwnd, ids::kIdMonitoredList);
    ASSERT_EQ(monitored.size(), 15u);
    EXPECT_EQ(monitored.back(), (std::vector<std::string>{"Dev0", "10.9.0.1", "", ""}));
    ASSERT_OK(automation::SetItemCheck(hwnd, ids::kIdDiscoveredList, 0, true));
    EXPECT_TRUE(Enabled(hwnd, ids::kIdAdd));
    ASSERT_OK(automation::Click(hwnd, ids::kIdAdd));
    // The list is full again as well, yet the duplicate text comes up and not Text(101): Add looks
    // for a duplicate before it looks for room.
    EXPECT_EQ(AnswerBox(), Text(98));
    EXPECT_FALSE(Or(automation::GetItemCheck(hwnd, ids::kIdDiscoveredList, 0), true));
    EXPECT_FALSE(Enabled(hwnd, ids::kIdAdd));

    // Room made by Remove, then Add moves the row back.
    ASSERT_OK(automation::SetItemCheck(hwnd, ids::kIdMonitoredList, 14, true));
    // Row 14 is the Dev0 typed in above. Taking it out leaves 14 rows, and the discovered Dev0 is
    // no longer a duplicate.
    ASSERT_OK(automation::Click(hwnd, ids::kIdRemove));
    EXPECT_EQ(ListRows(hwnd, ids::kIdDiscoveredList).size(), 1u) << "already listed there: only removed";
    ASSERT_TRUE(ManualAdd(hwnd, "10.9.0.99", "Typed", "Lab"));
    ASSERT_OK(automation::SetItemCheck(hwnd, ids::kIdDiscoveredList, 0, true));
    ASSERT_OK(automation::Click(hwnd, ids::kIdAdd));
    EXPECT_EQ(AnswerBox(), Text(101)) << "the 16th row is refused";
    ASSERT_OK(automation::Click(hwnd, IDCANCEL));
  });
  EXPECT_EQ(outcome.answer, IDCANCEL);
}

TEST_F(NetworkDiscoveryDialog, MonitoredListHoldsTheQueuesOfCupsThatNameADevice) {
  mfd::test::CupsServer cups;
  ASSERT_TRUE(cups.running());
  ASSERT_TRUE(cups.AddQueue("lobby", "socket://127.0.0.5:9100"));
  ASSERT_TRUE(cups.AddQueue("tofile", "file:///dev/null"));
  Outcome outcome = Run([](HWND hwnd) {
    // The address is the host part of the queue's device URI, without port 9100. The file: queue
    // names no host and is left out, and the CUPS queue comes before the Windows printer.
    EXPECT_EQ(ListRows(hwnd, ids::kIdMonitoredList),
              (Rows{{"lobby", "127.0.0.5", "", ""}, {"Office MFP", "10.1.2.3", "", ""}}))
        << "a fresh profile: no cache key, the ports' own addresses";
    ASSERT_OK(automation::Click(hwnd, IDCANCEL));
  });
  EXPECT_EQ(outcome.answer, IDCANCEL);
}

TEST_F(NetworkDiscoveryDialog, OkKeepsTheChosenDevicesAndTheSettingsOnlyUnderAnExistingKey) {
  NeedTcpIp();
  if (IsSkipped()) return;
  // If the key existed already, finding it after OK would prove nothing. MakeCache is left out for
  // the same reason, since it would create the settings key.
  ASSERT_FALSE(registry::Key::Open(HKEY_CURRENT_USER, kLookUp));
  Outcome outcome = Run([](HWND hwnd) {
    ASSERT_TRUE(ManualAdd(hwnd, "10.9.0.7", "Typed", "Lab"));
    EXPECT_TRUE(Enabled(hwnd, IDOK));
    ASSERT_OK(automation::Click(hwnd, IDOK));
  });
  EXPECT_EQ(outcome.answer, IDOK);
  registry::Key key = registry::Key::Open(HKEY_CURRENT_USER, kLookUp);
  ASSERT_TRUE(key) << "OK made the missing key rather than lose the devices";
  // Windows printers are listed but not stored, so Typed takes number 0 although Office MFP stands
  // above it.
  EXPECT_EQ(key.GetString("Address0"), "10.9.0.7");
  EXPECT_EQ(key.GetString("Name0"), "Typed");
  EXPECT_EQ(key.GetString("Location0"), "Lab");
  EXPECT_EQ(key.GetString("Model0"), "");
  // nullopt means the value is missing, unlike the stored empty string in Model0, so exactly one
  // device was written.
  EXPECT_EQ(key.GetString("Name1"), std::nullopt);
  EXPECT_FALSE(registry::Key::Open(HKEY_CURRENT_USER, kSettings)) << "settings key never made";

  // With the settings key, OK writes the search settings; older kept values
  // beyond the list are gone.
  registry::Key settings = registry::Key::Create(HKEY_CURRENT_USER, kSettings);
  // Number 5 leaves a gap after entry 0. The list below still shows Old, so reading goes on past
  // missing numbers.
  SetLookUp(5, "10.9.0.50", "Old", "", "");
  outcome = Run([](HWND hwnd) {
    // Without a cache key the printer still has its port's address.
    ASSERT_EQ(ListRows(hwnd, ids::kIdMonitoredList),
              (Rows{{"Office MFP", "10.1.2.3", "", ""},
                    {"Typed", "10.9.0.7", "Lab", ""},
                    {"Old", "10.9.0.50", "", ""}}));
    ASSERT_OK(automation::SetItemCheck(hwnd, ids::kIdMonitoredList, 2, true));
    ASSERT_OK(automation::Click(hwnd, ids::kIdRemove));
    ASSERT_OK(automation::Click(hwnd, IDOK));
  });
  EXPECT_EQ(outcome.answer, IDOK);
  key = registry::Key::Open(HKEY_CURRENT_USER, kLookUp);
  EXPECT_EQ(key.GetString("Address0"), "10.9.0.7");
  // Removing Old takes its values out of the registry. Had it stayed in the list, it would have
  // been stored again as number 1.
  EXPECT_EQ(key.GetString("Address5"), std::nullopt);
  EXPECT_EQ(key.GetString("Address1"), std::nullopt);
  EXPECT_EQ(settings.GetDword("DoIpDiscoveryUseSubnet"), 1u);
  // This value and the two range ends are checked for presence only, so a change in what they hold
  // does not fail here.
  EXPECT_TRUE(settings.GetDword("DoIpDiscovery").has_value());
  EXPECT_EQ(settings.GetDword("DoIpxDiscovery"), 0u);
  EXPECT_TRUE(settings.GetString("DoIpDiscoveryRangeFrom").has_value());
  EXPECT_TRUE(settings.GetString("DoIpDiscoveryRangeTo").has_value());
}

TEST_F(NetworkDiscoveryDialog, SearchModeOffOnlyEmptiesTheDiscoveredList) {
  MakeCache();
  SetLookUp(0, "10.9.0.1", "Kept A", "", "");
  Outcome outcome = Run(
      [](HWND hwnd) {
        // Row 1 is Kept A, below the printer. Removing it gives the discovered list a row, without
        // which emptying it could not be seen.
        ASSERT_OK(automation::SetItemCheck(hwnd, ids::kIdMonitoredList, 1, true));
        ASSERT_OK(automation::Click(hwnd, ids::kIdRemove));
        ASSERT_EQ(ListRows(hwnd, ids::kIdDiscoveredList).size(), 1u);
        ASSERT_OK(automation::Click(hwnd, ids::kIdStart));
        EXPECT_EQ(ListRows(hwnd, ids::kIdDiscoveredList), Rows{});
        EXPECT_EQ(Or(automation::GetText(hwnd, ids::kIdStart), std::string()), Text(27))
            << "no search started";
        EXPECT_TRUE(Enabled(hwnd, IDCANCEL));
        ASSERT_OK(automation::Close(hwnd));
      },
      [](CMvxDiscoveryDlg& dlg) { dlg.m_nSearchMode = 0; });
  EXPECT_EQ(outcome.answer, IDCANCEL);
}

TEST_F(NetworkDiscoveryDialog, ClosesItselfWhenTheLocalDiscoveryDialogIsOpen) {
  other_title_ = true;
  Outcome outcome = Run({});
  EXPECT_EQ(outcome.answer, IDCANCEL);
}

TEST_F(NetworkDiscoveryDialog, ControlCountBeforeADiscoveryFails) {
  // Starts as success, so the E_FAIL expected at the end can only come from the call itself.
  HRESULT count = S_OK;
  Run([&](HWND hwnd) {
    // The control lives on the dialog's UI thread, so the call is carried over to it instead of
    // being made from the driver.
    ASSERT_OK(automation::OnWindowThread(hwnd, [&](CWnd& dlg) {
      auto* mgt = dynamic_cast<CImgtWrapper*>(dlg.GetDlgItem(ids::kIdMgtControl));
      ASSERT_NE(mgt, nullptr);
      int devices = -1;
      count = mgt->getElementCount(EID_DISCDEVICES, &devices);
      EXPECT_EQ(devices, -1) << "no count on failure";
    }));
    ASSERT_OK(automation::Click(hwnd, IDCANCEL));
  });
  EXPECT_EQ(count, E_FAIL);
}

// Types an address into an IP address control of the settings dialog.
void TypeRangeEnd(HWND hwnd, int id, const std::string& address) {
  // The click lands at the control's left edge, so typing begins in the first field of the
  // address.
  ASSERT_OK(automation::PointerPress(hwnd, id, POINT{1, 5}));
  ASSERT_OK(automation::PointerRelease(hwnd, id, POINT{1, 5}));
  ASSERT_OK(automation::TypeText(hwnd, id, address));
}

std::set<std::string> Column(const Rows& rows, std::size_t column) {
  std::set<std::string> texts;
  for (const auto& row : rows) texts.insert(row.at(column));
  return texts;
}

// Collects the values and ignores their names, so expectations do not depend on numbering. A value
// that is not a string becomes "?", which matches no address.
std::set<std::string> StoredLastDiscovered() {
  registry::Key key = registry::Key::Open(HKEY_CURRENT_USER, kLastDiscovered);
  std::set<std::string> values;
  for (const std::string& name : key.ValueNames()) values.insert(key.GetString(name).value_or("?"));
  return values;
}

TEST_F(NetworkDiscoveryDialog, SearchesListTheMakersDevicesThenEveryResponderInTheRange) {
  if (!BroadcastLan::Possible()) GTEST_SKIP() << "needs root to make network namespaces";
  ASSERT_TRUE(lan_.Enter());
  ASSERT_TRUE(lan_.AddDevice(11, "koralt2860"));
  ASSERT_TRUE(lan_.AddDevice(12, "foreign_laser"));
  ASSERT_TRUE(lan_.AddDevice(13, "jyr_c250"));
  registry::Key::Create(HKEY_CURRENT_USER, kRoot).SetDword("TimeOut", 100);
  // Without stored search settings a search sends nothing, and the simulated devices would stay
  // unseen.
  registry::Key::Create(HKEY_CURRENT_USER, kSettings).SetDword("DoIpDiscovery", 1);
  // An address no simulated device has: it tells values loaded at opening apart from those a
  // search found.
  registry::Key::Create(HKEY_CURRENT_USER, kLastDiscovered).SetString("0", "10.9.9.9");
  std::set<std::string> first_search;
  Rows second;
  Outcome outcome = Run([&](HWND hwnd) {
    // Mode 17: the maker's devices only. A datagram lost on a busy machine
    // shows as a missing row: one more search then.
    Rows found;
    for (int round = 0; round < 3 && found.size() < 2; ++round) {
      ASSERT_TRUE(Search(hwnd));
      found = ListRows(hwnd, ids::kIdDiscoveredList);
    }
    EXPECT_EQ(Column(found, 0), (std::set<std::string>{"KORALT2860-3F", "C250-RECEPTION"}));
    // Has to be read here, because the second search replaces the stored addresses.
    first_search = StoredLastDiscovered();
    EXPECT_TRUE(Enabled(hwnd, IDOK)) << "the end of a search enables OK";

    // Advanced...: a range of two addresses; the search then takes every
    // responder in it.
    ASSERT_OK(automation::Click(hwnd, ids::kIdAdvanced));
    auto settings = automation::WaitForDialog(kDiscoveryCfgDialog);
    ASSERT_OK(settings);
    ASSERT_OK(automation::SetCheck(*settings, kIdSpecifyRange, 1));
    TypeRangeEnd(*settings, kIdFrom, "10.231.0.12");
    TypeRangeEnd(*settings, kIdTo, "10.231.0.13");
    ASSERT_OK(automation::Click(*settings, IDOK));
    // The settings dialog is modal over this one, so Start can be used only after it has gone.
    ASSERT_OK(automation::WaitForWindowGone(*settings));
    for (int round = 0; round < 3 && second.size() < 2; ++round) {
      ASSERT_TRUE(Search(hwnd));
      second = ListRows(hwnd, ids::kIdDiscoveredList);
    }
    ASSERT_OK(automation::Click(hwnd, IDCANCEL));
  });
  EXPECT_EQ(outcome.answer, IDCANCEL);
  EXPECT_TRUE(first_search.count("10.231.0.11")) << "the first search stored its devices";
  EXPECT_TRUE(first_search.count("10.9.9.9")) << "what was loaded at opening is kept once";
  // Replies may come in any order. Sorting compares names first, which puts C250-RECEPTION before
  // LX4100-2F.
  std::sort(second.begin(), second.end());
  EXPECT_EQ(second, (Rows{{"C250-RECEPTION", "10.231.0.13", "Reception", "Corvantis C250"},
                          {"LX4100-2F", "10.231.0.12", "", "LX-4100dn laser printer"}}))
      << "another maker's device is named by its sysName; 10.231.0.11 lies outside the range";
  EXPECT_EQ(StoredLastDiscovered(), (std::set<std::string>{"10.231.0.12", "10.231.0.13"}))
      << "only the last search's addresses";
}

TEST_F(NetworkDiscoveryDialog, DocMonExitFromAnotherProcessEndsTheProcessShowingIt) {
  // The dialog is shown in a process of its own, because the exit event ends the whole process and
  // would take the test with it.
  EXPECT_TRUE(test::DocMonExitEndsTheHost("network 3", Text(102)));
}

}  // namespace
}  // namespace mfd::mgmthost
