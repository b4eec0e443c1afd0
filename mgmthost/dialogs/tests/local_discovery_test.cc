// The local discovery dialog (15010) in the test's process, hosting the
// registered management-interface control, driven through automation:
// opening by caller code, what OK and Cancel leave for each caller, the
// selected row's link, Manual Selection, the search switches, searches
// over a private network of simulated devices (root only), responders that
// stop answering and Cancel while they are identified (root only), and the
// end of a process showing it for caller code 18 on CORVANTIS_DocMon_Exit.
// Devices typed in by Manual Selection are simulated on loopback.

#include "mgmthost/dialogs/local_discovery_dlg.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "common/docmonsettings/docmon_settings.h"
#include "mgmthost/dialogs/dialog_ids.h"
#include "mgmthost/dialogs/discovery_ids.h"
#include "mgmthost/dialogs/tests/dialog_automation.h"
#include "mgmthost/dialogs/tests/test_texts.h"
#include "mgmthost/discovery_runs.h"
#include "platform/com/activation.h"
#include "platform/net/local_interfaces.h"
#include "platform/registry/registry.h"
#include "platform/spooler/default_printer.h"
#include "platform/spooler/spooler.h"
#include "platform/ui/automation.h"
#include "platform/ui/cross_process.h"
#include "platform/ui/help.h"
#include "platform/ui/message_box.h"
#include "platform/ui/resources.h"
#include "platform/ui/template_check.h"
#include "mgmtshared/discoveryui/device_query.h"
#include "tests/peers/snmp/broadcast_lan.h"
#include "tests/peers/snmp/raw_responder.h"
#include "tests/peers/snmp/snmp_peers.h"
#include "tests/support/loopback_only_network.h"
#include "tests/support/message_boxes.h"
#include "tests/support/program_process.h"
#include "tests/support/resource_checks.h"
#include "tests/support/server_registration.h"
#include "tests/support/test_env.h"
#include "tests/support/test_printers.h"
#include "tests/support/ui_test_support.h"
#include "tests/support/wait.h"

namespace mfd::mgmthost {
namespace {

namespace automation = mfd::ui::automation;
namespace fs = std::filesystem;
namespace ids = discovery;
using mfd::test::AnswerBox;
using mfd::test::BroadcastLan;
using test::Enabled;
using test::Or;
using test::Rows;
using test::Search;
using test::Text;
using registry::Key;

// Holds TimeOut, which the search tests shorten to 100 or set to 3000.
constexpr char kRoot3[] = "Software\\Corvantis-vesk\\Corvantis-vesk Client";
// Where caller code 16 gets its device list and selection.
constexpr char kTwain3[] = "Software\\Corvantis-vesk\\Corvantis-vesk Client\\Twain";
// The list that caller code 17 both opens with and writes back.
constexpr char kViewer[] = "Software\\Corvantis-vesk\\Corvantis-vesk Client\\Address Book Viewer";
// Selection values for caller codes 19 and 23. Cancel clears them for code 17 too, so they serve
// many cases as a marker of what ran.
constexpr char kInstaller[] = "Software\\Corvantis-vesk\\Corvantis-vesk Client\\Installer";
// For caller code 22: the value name is a printer's port and the value is the device's address.
constexpr char kCache[] =
    "Software\\Corvantis-vesk\\Corvantis-vesk Client\\QV-DocMon\\PrinterDiscovery";
constexpr char kSettings3[] = "Software\\Corvantis-vesk\\Corvantis-vesk Client\\QV-DocMon";
// Addresses found by earlier searches, under the names "0" to "1027".
constexpr char kLastDiscovered3[] =
    "Software\\Corvantis-vesk\\Corvantis-vesk Client\\Discovery\\LastDiscovered";

// Simulated devices on loopback: a line-.16 device, a line-.14.2 device,
// and an address where nothing answers.
constexpr char kC550[] = "127.0.26.16";
// Answers SNMP but is not of the kind that caller code 16 searches for, so it also serves as the
// device a search must leave out.
constexpr char kKoralt[] = "127.0.26.2";
constexpr char kSilent[] = "127.0.26.99";

// The five values that describe a selection. Callers differ in how many they get: code 16 has two
// written, code 17 all five. The longest name, with its terminator, takes 23 of the 24 characters.
constexpr char kLastSelected[][24] = {"Last Selected IP", "Last Selected Name",
                                      "Last Selected Location", "Last Selected Model",
                                      "Last Selected Port"};

// Printers whose drivers are of kinds 8 (the new printer, named by text 881,
// and the last one of the folder), 6 and 2.
std::string PrintersReg() {
  // The order counts: "Zeta Office" has to stay last, because caller code 22 falls back to the
  // folder's last printer when none has the new printer's name. The ports tell the cases apart,
  // IP_NEW for the match by name and IP_ZETA for the fallback.
  return mfd::test::PrintersRegText(
      {
          {.name = "Corvantis Universal Printer", .port = "IP_NEW",
           .driver = "Corvantis Universal PCL6"},
          {.name = "Finance C550", .port = "IP_C550", .driver = "Corvantis QV-3 C550 PCL6"},
          {.name = "Office XJ", .port = "IP_XJ", .driver = "Corvantis XJ Net PCL6"},
          {.name = "Zeta Office", .port = "IP_ZETA", .driver = "Corvantis Universal PCL6"},
      },
      {mfd::test::kPrintKey, mfd::test::kUserPrintersKey});
}

struct Device {
  std::string address, name, location;
};

Rows ListRows(HWND hwnd) { return test::ListRows(hwnd, ids::kIdDiscoveredList); }

testing::AssertionResult ManualAdd(HWND hwnd, const Device& device) {
  return test::ManualAdd(hwnd, device.address, device.name, device.location);
}

// Writes the entries numbered from 0 without gaps, since the dialog stops reading at the first
// number that has no name. Entries already stored beyond the new ones are not removed.
void SetViewerList(const std::vector<Device>& devices) {
  Key key = Key::Create(HKEY_CURRENT_USER, kViewer);
  for (std::size_t n = 0; n < devices.size(); ++n) {
    const std::string k = std::to_string(n);
    key.SetString("Name" + k, devices[n].name);
    key.SetString("Address" + k, devices[n].address);
    key.SetString("Location" + k, devices[n].location);
    key.SetString("Model" + k, "Model " + k);
  }
}

// Fills a key with "old", so that a check can tell a value left alone ("old") from one rewritten
// and one deleted (nullopt). With a count of 0 it sets just the five selection values and no list.
void SetOldValues(const char* path, int count) {
  Key key = Key::Create(HKEY_CURRENT_USER, path);
  for (int n = 0; n < count; ++n) {
    key.SetString("Address" + std::to_string(n), "old");
    key.SetString("Name" + std::to_string(n), "old");
  }
  for (const char* name : kLastSelected) key.SetString(name, "old");
}

// A missing value gives nullopt, which the checks keep apart from a stored empty string: a typed
// device has Model "", a cleared one has no Model at all.
std::optional<std::string> Value(const char* path, const std::string& name) {
  return Key::Open(HKEY_CURRENT_USER, path).GetString(name);
}

// What the dialog leaves in memory, as opposed to the registry. The initial -7 equals no answer
// the tests expect.
struct Outcome {
  INT_PTR answer = -7;
  std::string address, name;
};

// Gives each test the registered servers, four printers, and Run to show the dialog on a UI
// thread. A test sets up its network, devices and registry values before Run, because the dialog
// reads its settings as it opens. Members are destroyed in reverse order, so the simulator goes
// before the network it may be running in.
class LocalDiscoveryDialog : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(mfd::test::RegisterHostedServers());
    ASSERT_TRUE(mfd::test::ImportReg(PrintersReg()));
  }

  // Manual Selection needs TCP/IP: a non-loopback interface, else a
  // private network of the test's own.
  void NeedTcpIp() {
    if (mfd::net::PrimaryIpv4Interface()) return;
    // GTEST_SKIP returns from this helper and not from the test, so the tests that call it check
    // IsSkipped() right after and return themselves.
    if (!BroadcastLan::Possible()) GTEST_SKIP() << "no network interface: TCP/IP counts as not installed";
    ASSERT_TRUE(lan_.Enter());
  }

  // Simulates the two loopback devices that answer; kSilent is left out on purpose. It must run
  // before the dialog opens, so that the exported port is in place for the dialog's queries.
  void StartDevices() {
    ASSERT_TRUE(sim_.Start({{kC550, fs::path(mfd::test::SourceDir()) /
                                        "mgmthost/dialogs/tests/records/qv3_c550/public.snmprec"},
                            {kKoralt, mfd::test::SnmpRecordFile("koralt2860")}}))
        << sim_.Log();
    sim_.ExportAgentPort();
  }

  // Runs the dialog for `caller` on its own UI thread while `drive` works it.
  Outcome Run(int caller, const std::function<void(HWND)>& drive) {
    Outcome outcome;
    outcome.answer = mfd::ui::test::RunUi<INT_PTR>(
        [&] {
          // COM is initialised per thread, so this belongs on the UI thread and not in SetUp.
          CoInitialize(nullptr);
          std::unique_ptr<CDialog> other;
          // Stands in for an open network discovery dialog: an empty dialog with the title
          // Text(102). It has to exist before the local dialog opens and is destroyed after that
          // one has ended.
          if (network_open_) {
            other = std::make_unique<CDialog>(other_template_.get());
            EXPECT_TRUE(other->CreateIndirect(other_template_.get()));
          }
          INT_PTR answer;
          {
            // The inner scope destroys the dialog, and with it the control it hosts, before
            // CoUninitialize. The results are copied out before that.
            CDiscoveryLocal dlg;
            dlg.m_nCaller = caller;
            answer = dlg.DoModal();
            outcome.address = dlg.m_strAddress;
            outcome.name = dlg.m_strName;
          }
          if (other) other->DestroyWindow();
          CoUninitialize();
          return answer;
        },
        [&] {
          // Without a driver the dialog is expected to close by itself. Waiting for its window
          // could then fail, as it may be gone before the wait begins.
          if (!drive) return;
          auto hwnd = automation::WaitForDialog(ids::kLocalDiscoveryDialog, std::chrono::seconds(10));
          ASSERT_OK(hwnd);
          drive(*hwnd);
        },
        std::chrono::seconds(40));
    return outcome;
  }

  BroadcastLan lan_;
  mfd::test::SnmpSimulator sim_;
  bool network_open_ = false;
  DialogTemplateBuilder other_template_{7777, Text(102), 100, 50};
};

TEST_F(LocalDiscoveryDialog, TemplateHoldsTheBoundControls) {
  RegisterDiscoveryDialogResources();
  const int bound[] = {ids::kIdDiscoveredList, ids::kIdMgtControl, ids::kIdLink};
  EXPECT_TRUE(mfd::test::TemplateIsSound(ids::kLocalDiscoveryDialog, bound));
}

// A plain TEST and not TEST_F, so the fixture's registration of the servers does not run and the
// hosted control cannot be created. DoModal then answers -1. A Cancel for caller code 17 would
// have deleted the installer's selection, so "old" still being there shows that no Cancel handling
// took place.
TEST(LocalDiscoveryWithoutControl, EndsAtOnceWithMinusOneAndWritesNothing) {
  Key::Create(HKEY_CURRENT_USER, kInstaller).SetString("Last Selected IP", "old");
  const INT_PTR answer = mfd::ui::test::RunUi<INT_PTR>(
      [] {
        CoInitialize(nullptr);
        INT_PTR result;
        {
          CDiscoveryLocal dlg;
          dlg.m_nCaller = 17;
          result = dlg.DoModal();
        }
        CoUninitialize();
        return result;
      },
      [] {}, std::chrono::seconds(30));
  EXPECT_EQ(answer, -1);
  EXPECT_EQ(Value(kInstaller, "Last Selected IP"), "old") << "not even Cancel ran";
}

// --- What OK and Cancel leave, by caller code ----------------------------------

struct OkCase {
  const char* name;
  int caller;
  std::vector<Device> typed;  // typed in, in this order
  int select = -1;            // row selected before OK; -1: one selected and deselected again
  // Null stands for a user without a default printer.
  const char* default_printer = nullptr;
  std::function<void()> prepare = {};
  // Answered in this order between OK and Cancel; an unexpected text fails the case.
  std::vector<std::pair<UINT, int>> boxes = {};  // text and answer, after OK
  bool press_ok = true;
  // Needed when a box answered No keeps the dialog open after OK; with press_ok false it is the
  // only button pressed.
  bool press_cancel = false;
  INT_PTR answer = IDOK;
  std::function<void(const Outcome&)> check = {};
};

const Device kC550Row{kC550, "C550-FINANCE", "Finance"};
const Device kKoraltRow{kKoralt, "KORALT2860-3F", "3rd floor"};
const Device kSilentRow{kSilent, "PRN-9", "Hall"};

// Relies on the test body having filled the installer key with "old". It takes an Outcome like the
// cases' own checks, but does not use it.
void ExpectInstallerUntouched(const Outcome&) {
  for (const char* name : kLastSelected) EXPECT_EQ(Value(kInstaller, name), "old") << name;
}

const OkCase kOkCases[] = {
    {.name = "BoxClientListAndSelection", .caller = 16, .typed = {kSilentRow, kC550Row, kKoraltRow},
     .select = 1, .check = [](const Outcome&) {
       // The list is written in row order, which is the order of typing when the dialog opens
       // empty.
       const Device rows[] = {kSilentRow, kC550Row, kKoraltRow};
       for (int n = 0; n < 3; ++n) {
         const std::string k = std::to_string(n);
         EXPECT_EQ(Value(kTwain3, "Address" + k), rows[n].address);
         EXPECT_EQ(Value(kTwain3, "Name" + k), rows[n].name);
         EXPECT_EQ(Value(kTwain3, "Location" + k), rows[n].location);
         // Manual Selection has no field for a model, so a typed row stores an empty one.
         EXPECT_EQ(Value(kTwain3, "Model" + k), "");
       }
       // The test stored entries 0 to 4 and three rows were written. Entry 3 being gone shows that
       // the old list is cleared first and not just overwritten from the top.
       EXPECT_EQ(Value(kTwain3, "Address3"), std::nullopt) << "the older, longer list is gone";
       EXPECT_EQ(Value(kTwain3, "Last Selected IP"), kC550);
       EXPECT_EQ(Value(kTwain3, "Last Selected Name"), "C550-FINANCE");
       // This value was "old" before. Caller code 16 gets the address and the name, and the other
       // selection values are removed with the old list.
       EXPECT_EQ(Value(kTwain3, "Last Selected Location"), std::nullopt);
       ExpectInstallerUntouched({});
     }},
    {.name = "ViewerWithoutSelection", .caller = 17, .typed = {kC550Row}, .select = -1,
     .check = [](const Outcome&) {
       // The viewer's stored entry takes row 0 and the typed device follows as row 1, so typed
       // devices are numbered from 1 in the cases for code 17.
       EXPECT_EQ(Value(kViewer, "Name0"), "Viewer A") << "the list as shown";
       EXPECT_EQ(Value(kViewer, "Model0"), "Model 0");
       EXPECT_EQ(Value(kViewer, "Address1"), kC550);
       EXPECT_EQ(Value(kViewer, "Name2"), std::nullopt);
       // "Last Selected IP" was set to "old" beforehand, so a leftover selection is removed when
       // no row is selected at OK.
       for (const char* name : kLastSelected) EXPECT_EQ(Value(kViewer, name), std::nullopt) << name;
     }},
    {.name = "ViewerWithSelectionGetsAllFive", .caller = 17, .typed = {kKoraltRow}, .select = 1,
     .check = [](const Outcome&) {
       EXPECT_EQ(Value(kViewer, "Last Selected IP"), kKoralt);
       EXPECT_EQ(Value(kViewer, "Last Selected Name"), "KORALT2860-3F");
       EXPECT_EQ(Value(kViewer, "Last Selected Location"), "3rd floor");
       EXPECT_EQ(Value(kViewer, "Last Selected Model"), "");
       EXPECT_EQ(Value(kViewer, "Last Selected Port"), "RAW9100");
     }},
    {.name = "InstallerSilentDeviceKeepsThePort", .caller = 19, .typed = {kSilentRow}, .select = 0,
     .check = [](const Outcome&) {
       EXPECT_EQ(Value(kInstaller, "Last Selected IP"), kSilent);
       EXPECT_EQ(Value(kInstaller, "Last Selected Name"), "PRN-9");
       EXPECT_EQ(Value(kInstaller, "Last Selected Location"), "Hall");
       EXPECT_EQ(Value(kInstaller, "Last Selected Model"), "");
       // The port comes from asking the device. No answer means the earlier port stays, while the
       // other four values are still replaced.
       EXPECT_EQ(Value(kInstaller, "Last Selected Port"), "old");
     }},
    {.name = "InstallerPortReadFromTheDevice", .caller = 23, .typed = {kKoraltRow}, .select = 0,
     .check = [](const Outcome&) {
       EXPECT_EQ(Value(kInstaller, "Last Selected Port"), "RAW9100");
     }},
    {.name = "NewPrinterIsTheOneNamedLikeIt", .caller = 22, .typed = {kSilentRow, kC550Row},
     .select = 1, .check = [](const Outcome&) {
       // IP_NEW is the port of the printer that has the new printer's name, although it is first
       // in the folder and not last.
       EXPECT_EQ(Value(kCache, "IP_NEW"), kC550);
       EXPECT_EQ(Value(kCache, "IP_ZETA"), std::nullopt) << "not the last printer of the folder";
     }},
    {.name = "NewPrinterWithoutOneNamedLikeItIsTheLast", .caller = 22, .typed = {kC550Row},
     .select = 0, .prepare = [] {
       // Removing the printer with the matching name leaves "Zeta Office" as the last of three,
       // hence IP_ZETA in the check.
       Key::Open(HKEY_LOCAL_MACHINE, mfd::spooler::kPrintersKey, KEY_ALL_ACCESS)
           .DeleteTree("Corvantis Universal Printer");
     }, .check = [](const Outcome&) {
       EXPECT_EQ(Value(kCache, "IP_ZETA"), kC550);
     }},
    {.name = "DefaultCheckSameKind", .caller = 18, .typed = {kC550Row}, .select = 0,
     .default_printer = "Finance C550"},
    {.name = "DefaultCheckUniversalDriver", .caller = 18, .typed = {kC550Row}, .select = 0,
     .default_printer = "Zeta Office"},
    {.name = "DefaultCheckOtherKindAnsweredNo", .caller = 18, .typed = {kC550Row}, .select = 0,
     .default_printer = "Office XJ", .boxes = {{833, IDNO}}, .press_cancel = true,
     .answer = IDCANCEL},
    {.name = "DefaultCheckOtherKindAnsweredYes", .caller = 18, .typed = {kC550Row}, .select = 0,
     .default_printer = "Office XJ", .boxes = {{833, IDYES}}},
    {.name = "DefaultCheckWithoutDefaultPrinter", .caller = 18, .typed = {kC550Row}, .select = 0,
     .boxes = {{859, IDYES}}},
    {.name = "AddressCallerGetsNothingWritten", .caller = 3, .typed = {kSilentRow, kC550Row},
     .select = 1, .check = [](const Outcome& outcome) {
       // Caller code 3 takes its answer from the dialog's members. The checks that follow make
       // sure that none of the other callers' keys was touched.
       EXPECT_EQ(outcome.address, kC550);
       EXPECT_EQ(outcome.name, "C550-FINANCE");
       EXPECT_EQ(Value(kTwain3, "Address4"), "old");
       EXPECT_EQ(Value(kViewer, "Name0"), "Viewer A");
       ExpectInstallerUntouched(outcome);
       EXPECT_EQ(Key::Open(HKEY_CURRENT_USER, kCache).ValueNames(), std::vector<std::string>{});
     }},
    {.name = "CancelForTheViewer", .caller = 17, .typed = {kC550Row}, .select = 1,
     .press_ok = false, .press_cancel = true, .answer = IDCANCEL, .check = [](const Outcome&) {
       EXPECT_EQ(Value(kViewer, "Name0"), "Viewer A");
       EXPECT_EQ(Value(kViewer, "Name1"), std::nullopt);
       EXPECT_EQ(Value(kViewer, "Last Selected IP"), "old") << "the viewer's list stays";
       for (const char* name : kLastSelected) {
         // Cancel clears the installer's five values even for the viewer, whose own list and
         // selection are left as they were.
         EXPECT_EQ(Value(kInstaller, name), std::nullopt) << "the installer's go: " << name;
       }
     }},
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in failure
// messages; without it the struct would be shown as raw bytes.
void PrintTo(const OkCase& c, std::ostream* out) { *out << c.name; }

class LocalDiscoveryOk : public LocalDiscoveryDialog,
                         public testing::WithParamInterface<OkCase> {};

// Runs one row of the table: start the devices, fill the registry with old values, type and select
// in the dialog, press the buttons, then compare. The old values come before Run so that kept,
// rewritten and deleted values can be told apart afterwards. The case's own prepare step runs last
// and may therefore change what was set up for all cases.
TEST_P(LocalDiscoveryOk, LeavesWhatTheCallerReads) {
  const OkCase& c = GetParam();
  NeedTcpIp();
  if (IsSkipped()) return;
  StartDevices();
  // Five entries, more than any case types, so that leftovers of a longer list would show.
  SetOldValues(kTwain3, 5);
  SetOldValues(kInstaller, 0);
  SetViewerList({{"10.9.0.1", "Viewer A", "Desk"}});
  Key::Create(HKEY_CURRENT_USER, kViewer).SetString("Last Selected IP", "old");
  // Created empty, so that the case for caller code 3 can list its values and find none.
  Key::Create(HKEY_CURRENT_USER, kCache);
  ASSERT_TRUE(SetDefaultPrinter(c.default_printer));
  if (c.prepare) c.prepare();

  Outcome outcome = Run(c.caller, [&](HWND hwnd) {
    for (const Device& device : c.typed) ASSERT_TRUE(ManualAdd(hwnd, device));
    if (c.select >= 0) {
      ASSERT_OK(automation::Select(hwnd, ids::kIdDiscoveredList, c.select));
    } else {
      // A row selected and deselected again: OK stays enabled.
      ASSERT_OK(automation::Select(hwnd, ids::kIdDiscoveredList, 0));
      // A mask of LVIS_SELECTED with state 0 clears the selection of row 0 and leaves its other
      // states alone.
      ASSERT_OK(automation::OnWindowThread(hwnd, [](CWnd& dlg) {
        static_cast<CListCtrl*>(dlg.GetDlgItem(ids::kIdDiscoveredList))
            ->SetItemState(0, 0, LVIS_SELECTED);
      }));
    }
    ASSERT_TRUE(Enabled(hwnd, IDOK));
    if (c.press_ok) ASSERT_OK(automation::Click(hwnd, IDOK));
    // The box is modal over the dialog, so it has to be answered before Cancel can be pressed.
    for (const auto& [text, button] : c.boxes) EXPECT_EQ(AnswerBox(button), Text(text));
    if (c.press_cancel) ASSERT_OK(automation::Click(hwnd, IDCANCEL));
  });
  EXPECT_EQ(outcome.answer, c.answer);
  if (c.check) c.check(outcome);
}

INSTANTIATE_TEST_SUITE_P(CallerCodes, LocalDiscoveryOk, testing::ValuesIn(kOkCases),
                         [](const testing::TestParamInfo<OkCase>& info) {
                           // The name becomes part of the test's name, so it must be unique in the
                           // table and consist of letters, digits and underscores.
                           return std::string(info.param.name);
                         });

// A machine whose only interface up is loopback (a container): TCP/IP runs
// there, so Manual Selection takes a typed address and a range is searched
// on loopback; only the local subnet is greyed, its text saying why (all of
// it was greyed with no word why).
TEST_F(LocalDiscoveryDialog, OnLoopbackAloneManualSelectionAndARangeWork) {
  if (!mfd::test::CanMakeLoopbackOnlyNetwork()) GTEST_SKIP() << "needs root to make network namespaces";
  ASSERT_TRUE(mfd::test::RunInLoopbackOnlyNetwork([&] {
    // If this failed, the rest would run on an ordinary interface and prove nothing about a
    // machine with loopback alone.
    ASSERT_FALSE(mfd::net::PrimaryIpv4Interface()) << "not loopback alone";
    // A Corvantis device the code's kinds find, and one they do not.
    ASSERT_TRUE(sim_.Start({{"127.0.26.5", mfd::test::SnmpRecordFile("jyr_c250")},
                            {kKoralt, mfd::test::SnmpRecordFile("koralt2860")}}))
        << sim_.Log();
    sim_.ExportAgentPort();
    Key::Create(HKEY_CURRENT_USER, kSettings3).SetDword("DoIpDiscovery", 1);
    Outcome outcome = Run(16, [&](HWND hwnd) {
      // What Search will look at shows before it is pressed: no range stored
      // yet, so this machine alone.
      EXPECT_EQ(Or(automation::GetText(hwnd, ids::kIdStatus), std::string()),
                "Press Search to find the devices from 127.0.0.1 to 127.0.0.1.");
      ASSERT_TRUE(Enabled(hwnd, ids::kIdManual));
      ASSERT_TRUE(ManualAdd(hwnd, kSilentRow));
      // This typed row must be gone after the search below, which replaces the list with what it
      // finds.
      ASSERT_EQ(ListRows(hwnd).size(), 1u);

      ASSERT_OK(automation::Click(hwnd, ids::kIdAdvanced));
      auto settings = automation::WaitForDialog(kLocalDiscoveryCfgDialog);
      ASSERT_OK(settings);
      EXPECT_TRUE(Enabled(*settings, kIdTcpIpSearch));
      EXPECT_FALSE(Enabled(*settings, kIdLocalSubnet));
      EXPECT_EQ(Or(automation::GetText(*settings, kIdLocalSubnet), std::string()), Text(933));
      EXPECT_EQ(Or(automation::GetCheck(*settings, kIdSpecifyRange), -1), 1) << "a range it is";
      ASSERT_TRUE(Enabled(*settings, kIdFrom));
      // Goes in as the keys "1270.26.1": the control moves on by itself after the three digits of
      // 127, so TypeAddress sends no dot there.
      ASSERT_TRUE(test::TypeAddress(*settings, kIdFrom, "127.0.26.1"));
      ASSERT_TRUE(test::TypeAddress(*settings, kIdTo, "127.0.26.20"));
      ASSERT_OK(automation::Click(*settings, IDOK));
      ASSERT_OK(automation::WaitForWindowGone(*settings));
      EXPECT_EQ(Or(automation::GetText(hwnd, ids::kIdStatus), std::string()),
                "Press Search to find the devices from 127.0.26.1 to 127.0.26.20.");

      ASSERT_TRUE(Search(hwnd));
      std::set<std::string> found;
      // Column 1 is the address; the columns are name, address, location and model.
      for (const auto& row : ListRows(hwnd)) found.insert(row.at(1));
      EXPECT_EQ(found, (std::set<std::string>{"127.0.26.5"}));
      ASSERT_OK(automation::Click(hwnd, IDCANCEL));
    });
    EXPECT_EQ(outcome.answer, IDCANCEL);
  }));
}

// --- Opening, switches, link -------------------------------------------------

TEST_F(LocalDiscoveryDialog, OpensForTheViewerWithItsListLastEntryFirst) {
  SetViewerList({{"10.9.0.1", "Name0", "L0"}, {"10.9.0.2", "Name1", "L1"},
                 {"10.9.0.3", "Name2", "L2"}});
  // An address without a name does not count as an entry, so the list has three rows and not four.
  Key::Create(HKEY_CURRENT_USER, kViewer).SetString("Address3", "10.9.0.4");  // no Name3: the end
  Outcome outcome = Run(17, [](HWND hwnd) {
    EXPECT_EQ(ListRows(hwnd), (Rows{{"Name2", "10.9.0.3", "L2", "Model 2"},
                                    {"Name1", "10.9.0.2", "L1", "Model 1"},
                                    {"Name0", "10.9.0.1", "L0", "Model 0"}}));
    EXPECT_EQ(Or(automation::GetWindowText(hwnd), std::string()), Text(104));
    EXPECT_EQ(Or(automation::GetText(hwnd, ids::kIdStart), std::string()), Text(27));
    EXPECT_FALSE(Enabled(hwnd, IDOK)) << "OK waits for a selection";
    EXPECT_TRUE(Or(automation::IsVisible(hwnd, ids::kIdHelp), false));
    // No help file beside the program: F1 and Help both say so.
    EXPECT_TRUE(test::HelpSaysItsFileIsMissing(hwnd, 1002));
    ASSERT_OK(automation::Click(hwnd, IDCANCEL));
  });
  EXPECT_EQ(outcome.answer, IDCANCEL);
}

// For caller code 4 no kind that would search is on, so Start has nothing to look for. It still
// clears the list, and it must not leave the dialog in its searching state with Cancel greyed and
// Start turned into Stop.
TEST_F(LocalDiscoveryDialog, InstallerCodeWithoutSearchKindsOnlyEmptiesTheList) {
  NeedTcpIp();
  if (IsSkipped()) return;
  // Code 4 takes the first family's settings.
  Key::Create(HKEY_CURRENT_USER, docmon::DocMonKeyPath(1)).SetDword("DoIpDiscovery", 1);
  Outcome outcome = Run(4, [](HWND hwnd) {
    EXPECT_FALSE(Or(automation::IsVisible(hwnd, ids::kIdHelp), true)) << "code 4 hides Help";
    ASSERT_TRUE(ManualAdd(hwnd, kSilentRow));
    ASSERT_EQ(ListRows(hwnd).size(), 1u);
    ASSERT_OK(automation::Click(hwnd, ids::kIdStart));
    EXPECT_EQ(ListRows(hwnd), Rows{});
    EXPECT_TRUE(Enabled(hwnd, IDCANCEL)) << "no search began";
    EXPECT_EQ(Or(automation::GetText(hwnd, ids::kIdStart), std::string()), Text(27));

    // The settings for code 4 show neither kind that would search: their OK
    // is refused, and Start still only empties the list.
    ASSERT_OK(automation::Click(hwnd, ids::kIdAdvanced));
    auto settings = automation::WaitForDialog(kLocalDiscoveryCfgDialog);
    ASSERT_OK(settings);
    ASSERT_OK(automation::Click(*settings, IDOK));
    EXPECT_EQ(AnswerBox(), Text(932));
    ASSERT_OK(automation::Click(*settings, IDCANCEL));
    ASSERT_OK(automation::WaitForWindowGone(*settings));
    // A row is put back first, as the empty list left by the first Start would make the second
    // check pass by itself.
    ASSERT_TRUE(ManualAdd(hwnd, kSilentRow));
    ASSERT_OK(automation::Click(hwnd, ids::kIdStart));
    EXPECT_EQ(ListRows(hwnd), Rows{});
    ASSERT_OK(automation::Click(hwnd, IDCANCEL));
  });
  EXPECT_EQ(outcome.answer, IDCANCEL);
}

TEST_F(LocalDiscoveryDialog, ManualSelectionRefusesDuplicatesAndTheSixtyFifthRow) {
  NeedTcpIp();
  if (IsSkipped()) return;
  std::vector<Device> viewer;
  // 63 entries leave room for exactly one more below the limit of 64.
  for (int n = 0; n < 63; ++n) viewer.push_back({"10.9.1." + std::to_string(n), "D" + std::to_string(n), ""});
  SetViewerList(viewer);
  Outcome outcome = Run(17, [](HWND hwnd) {
    ASSERT_EQ(ListRows(hwnd).size(), 63u);
    // Repeats the viewer's entry 0 in all three fields. ManualAdd succeeds all the same, since the
    // Manual Selection dialog closes on OK and the refusal comes afterwards in a box of its own.
    ASSERT_TRUE(ManualAdd(hwnd, {"10.9.1.0", "D0", ""}));
    EXPECT_EQ(AnswerBox(), Text(114)) << "same address, name and location";
    ASSERT_TRUE(ManualAdd(hwnd, {"10.9.1.0", "D0", "elsewhere"}));
    ASSERT_EQ(ListRows(hwnd).size(), 64u) << "a different location is another entry";
    // With 64 rows the button brings the refusal at once and no Manual Selection dialog. ManualAdd
    // would wait in vain for that dialog, hence the plain click.
    ASSERT_OK(automation::Click(hwnd, ids::kIdManual));
    EXPECT_EQ(AnswerBox(), Text(101));
    ASSERT_OK(automation::Click(hwnd, IDCANCEL));
  });
  EXPECT_EQ(outcome.answer, IDCANCEL);
}

TEST_F(LocalDiscoveryDialog, ClosesItselfWhenTheNetworkDiscoveryDialogIsOpen) {
  SetOldValues(kInstaller, 0);
  network_open_ = true;
  Outcome outcome = Run(17, {});
  EXPECT_EQ(outcome.answer, IDCANCEL);
  // The dialog closes the way Cancel does, including the removal of the installer's selection,
  // which was "old" before.
  for (const char* name : kLastSelected) EXPECT_EQ(Value(kInstaller, name), std::nullopt) << name;
}

// Puts a script named xdg-open first in PATH, so that opening a link leaves a record and starts no
// browser. PATH belongs to the whole process, so TearDown has to restore it for the tests that
// follow.
class LocalDiscoveryLink : public LocalDiscoveryDialog {
 protected:
  void SetUp() override {
    LocalDiscoveryDialog::SetUp();
    dir_ = mfd::test::SandboxDir() / "opener";
    fs::create_directories(dir_);
    record_ = dir_ / "opened";
    // Writes the number of arguments and then one argument a line. A link split into several words
    // would show as a count above 1.
    std::ofstream(dir_ / "xdg-open") << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" >> '"
                                     << record_.string() << "'\n";
    fs::permissions(dir_ / "xdg-open", fs::perms::owner_all);
    old_path_ = std::getenv("PATH") != nullptr ? std::getenv("PATH") : "";
    setenv("PATH", (dir_.string() + ":" + old_path_).c_str(), 1);
  }
  void TearDown() override { setenv("PATH", old_path_.c_str(), 1); }
  // Gives an empty string when nothing has been opened, as the file does not exist until the
  // script has run.
  std::string Recorded() const {
    std::ifstream in(record_);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  // A click on the link; a disabled or empty one may refuse the pointer.
  static void Click(HWND hwnd) {
    (void)automation::PointerPress(hwnd, ids::kIdLink, POINT{2, 2});
    (void)automation::PointerRelease(hwnd, ids::kIdLink, POINT{2, 2});
  }

  fs::path dir_;
  fs::path record_;
  std::string old_path_;
};

TEST_F(LocalDiscoveryLink, WebServerNameOrNoLinkAndAClickOpensIt) {
  NeedTcpIp();
  if (IsSkipped()) return;
  StartDevices();
  Outcome outcome = Run(3, [&](HWND hwnd) {
    ASSERT_TRUE(ManualAdd(hwnd, kC550Row));
    ASSERT_TRUE(ManualAdd(hwnd, kSilentRow));
    ASSERT_TRUE(ManualAdd(hwnd, {"127.0.26.98", "Front desk", ""}));
    ASSERT_TRUE(ManualAdd(hwnd, {"127.0.26.97", "x\";reboot", ""}));
    // The four ways a link comes about. Row 0 answers and gives its web server, port included. Row
    // 1 is silent, so its name serves as host. The names in rows 2 and 3, one with a space and one
    // with a quote and a semicolon, give no link.
    const struct {
      int row;
      const char* link;
    } rows[] = {{0, "http://127.0.26.16:8080"}, {1, "http://PRN-9"}, {2, ""}, {3, ""}};
    for (const auto& row : rows) {
      SCOPED_TRACE(row.row);
      ASSERT_OK(automation::Select(hwnd, ids::kIdDiscoveredList, row.row));
      EXPECT_EQ(Or(automation::GetText(hwnd, ids::kIdLink), std::string("?")), row.link);
      EXPECT_EQ(Enabled(hwnd, ids::kIdLink), *row.link != '\0');
      EXPECT_TRUE(Enabled(hwnd, IDOK));
    }
    // Row 3 is still selected from the loop, so this click falls on an empty, disabled link.
    Click(hwnd);
    EXPECT_FALSE(fs::exists(record_)) << "no link, nothing opened";

    ASSERT_OK(automation::Select(hwnd, ids::kIdDiscoveredList, 0));
    Click(hwnd);
    EXPECT_EQ(Recorded(), "1\nhttp://127.0.26.16:8080\n") << "one argument";
    COLORREF colour = 0;
    ASSERT_OK(automation::OnWindowThread(hwnd, [&](CWnd& dlg) {
      colour = static_cast<CStaticLink*>(dlg.GetDlgItem(ids::kIdLink))->m_color;
    }));
    EXPECT_EQ(colour, CStaticLink::kVisited);
    ASSERT_OK(automation::Click(hwnd, IDCANCEL));
  });
  EXPECT_EQ(outcome.answer, IDCANCEL);
}

// A row is selected in both rounds, so the answer depends on the button alone: the address after
// OK, nothing after Cancel.
TEST_F(LocalDiscoveryDialog, TheServersRunAnswersTheChosenAddressOnlyAfterOk) {
  NeedTcpIp();
  if (IsSkipped()) return;
  for (bool ok : {true, false}) {
    SCOPED_TRACE(ok ? "OK" : "Cancel");
    std::optional<std::string> chosen = mfd::ui::test::RunUi<std::optional<std::string>>(
        [] {
          CoInitialize(nullptr);
          std::optional<std::string> address = RunLocalDiscovery(3, 5);
          CoUninitialize();
          return address;
        },
        [&] {
          auto hwnd = automation::WaitForDialog(ids::kLocalDiscoveryDialog, std::chrono::seconds(10));
          ASSERT_OK(hwnd);
          ASSERT_TRUE(ManualAdd(*hwnd, {"10.9.0.7", "Typed", ""}));
          ASSERT_OK(automation::Select(*hwnd, ids::kIdDiscoveredList, 0));
          ASSERT_OK(automation::Click(*hwnd, ok ? IDOK : IDCANCEL));
        },
        std::chrono::seconds(40));
    EXPECT_EQ(chosen, ok ? std::optional<std::string>("10.9.0.7") : std::nullopt);
  }
}

// --- Searches (root only) -----------------------------------------------------

TEST_F(LocalDiscoveryDialog, SearchListsJyrDevicesAndKeepsEachFoundAddressOnce) {
  if (!BroadcastLan::Possible()) GTEST_SKIP() << "needs root to make network namespaces";
  ASSERT_TRUE(lan_.Enter());
  ASSERT_TRUE(lan_.AddDevice(11, "koralt2860"));
  ASSERT_TRUE(lan_.AddDevice(13, "jyr_c250"));
  // A short time-out keeps the search quick; the devices here answer at once.
  Key::Create(HKEY_CURRENT_USER, kRoot3).SetDword("TimeOut", 100);
  Key::Create(HKEY_CURRENT_USER, kSettings3).SetDword("DoIpDiscovery", 1);
  Key stored = Key::Create(HKEY_CURRENT_USER, kLastDiscovered3);
  // The address the search is going to find is already stored, next to one it will not find.
  // Afterwards there must be no third value and neither of these may have changed.
  stored.SetString("0", "10.231.0.13");
  stored.SetString("1", "10.9.9.9");
  const Rows jyr{{"C250-RECEPTION", "10.231.0.13", "Reception", "Corvantis C250"}};

  // Searches up to three times and stops at the first that lists anything. The check is made once,
  // on the last result, so a wrong row fails without another try.
  auto search_until_found = [&](HWND hwnd) {
    // A datagram lost on a busy machine shows as a missing row: search again.
    Rows found;
    for (int round = 0; round < 3 && found.empty(); ++round) {
      ASSERT_TRUE(Search(hwnd));
      found = ListRows(hwnd);
    }
    EXPECT_EQ(found, jyr) << "the line-.14.2 device is not a Jyr device";
  };
  Outcome outcome = Run(16, [&](HWND hwnd) {
    search_until_found(hwnd);
    EXPECT_FALSE(Enabled(hwnd, IDOK)) << "no row selected";
    ASSERT_OK(automation::Click(hwnd, IDCANCEL));
  });
  EXPECT_EQ(outcome.answer, IDCANCEL);
  EXPECT_EQ(stored.GetString("0"), "10.231.0.13");
  EXPECT_EQ(stored.GetString("1"), "10.9.9.9");
  EXPECT_EQ(stored.GetString("2"), std::nullopt) << "found again: stored once";

  // With all 1028 names taken by what was loaded, the found address
  // overwrites the last one.
  for (int n = 0; n < 1028; ++n) {
    stored.SetString(std::to_string(n), "10.8." + std::to_string(n / 256) + "." + std::to_string(n % 256));
  }
  outcome = Run(16, [&](HWND hwnd) {
    search_until_found(hwnd);
    ASSERT_OK(automation::Click(hwnd, IDCANCEL));
  });
  EXPECT_EQ(stored.GetString("0"), "10.8.0.0");
  EXPECT_EQ(stored.GetString("1026"), "10.8.4.2");
  // Was 10.8.4.3. The name before it is unchanged, so exactly the last place is reused when the
  // store is full.
  EXPECT_EQ(stored.GetString("1027"), "10.231.0.13");
}

// --- Responders that stop answering (root only) -----------------------------

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// A responder in the test's namespace that answers the first request it
// gets (the search's broadcast) `repeats` times and then stays silent, as
// a device that stops answering does.
std::unique_ptr<mfd::test::RawResponder> AnswersTheBroadcastOnly(std::uint16_t port, int repeats) {
  // Shared because the lambda keeps using the flag after this function has returned, and atomic
  // because the answers are not made on the test's thread.
  auto answered = std::make_shared<std::atomic<bool>>(false);
  auto responder = std::make_unique<mfd::test::RawResponder>(
      [answered, repeats](long id) {
        std::vector<std::string> answers;
        // exchange returns the earlier value, so the first request passes and later ones get an
        // empty list, which means silence.
        if (answered->exchange(true)) return answers;
        // Carries the id of the request, as an SNMP manager drops answers whose id it did not
        // send.
        const std::string answer =
            mfd::test::SnmpAnswer("public", id, "PRINTER", 0, "1.3.6.1.2.1.43.5.1.1.16.1");
        answers.assign(repeats, answer);
        return answers;
      },
      "0.0.0.0", port);
  responder->set_pace(std::chrono::microseconds(200));
  return responder;
}

TEST_F(LocalDiscoveryDialog, IdentifiesEachResponderOnceAndNoLongerThanItsLimit) {
  if (!BroadcastLan::Possible()) GTEST_SKIP() << "needs root to make network namespaces";
  ASSERT_TRUE(lan_.Enter());
  // Sixty hosts answer the broadcast four times each in a row, then stay
  // silent: asked in full they would take two minutes at 1 s a try.
  std::vector<std::string> hosts, senders;
  for (int host = 100; host < 160; ++host) {
    ASSERT_TRUE(lan_.AddLocalAddress(host));
    hosts.push_back(BroadcastLan::Address(host));
    // Four entries in a row for each of the 60 hosts give 240 senders, and the responder sends as
    // many answers. One broadcast thus looks like 60 devices that repeat themselves.
    senders.insert(senders.end(), 4, hosts.back());
  }
  auto responder = AnswersTheBroadcastOnly(lan_.port(), static_cast<int>(senders.size()));
  ASSERT_TRUE(responder->bound());
  responder->set_sources(senders);
  Key::Create(HKEY_CURRENT_USER, kRoot3).SetDword("TimeOut", 100);
  Key::Create(HKEY_CURRENT_USER, kSettings3).SetDword("DoIpDiscovery", 1);
  // Taken from the program's own function, so the bounds below follow if the limit changes. The
  // argument is the TimeOut stored above.
  const double limit =
      std::chrono::duration<double>(mfd::discoveryui::IdentificationLimit(100)).count();

  double seconds = 0;
  Outcome outcome = Run(16, [&](HWND hwnd) {
    const Clock::time_point start = Clock::now();
    ASSERT_TRUE(Search(hwnd));
    seconds = SecondsSince(start);
    EXPECT_TRUE(ListRows(hwnd).empty());
    ASSERT_OK(automation::Click(hwnd, IDCANCEL));
  });
  EXPECT_EQ(outcome.answer, IDCANCEL);
  int asked = 0;
  for (const std::string& host : hosts) {
    SCOPED_TRACE(host);
    const int requests = responder->requests_to(host);
    // Four answers from a host must lead to one identification. Asking once for each answer would
    // give up to eight requests.
    EXPECT_LE(requests, 2) << "one identification: a GET and its one retry";
    if (requests > 0) ++asked;
  }
  EXPECT_GE(asked, 1);
  EXPECT_LE(asked, 6) << "each costs 2 s, and the identification ends after " << limit << " s";
  // The measured time also covers the broadcast, so it cannot be shorter than the identification.
  // The upper bound leaves six times the limit for a loaded machine.
  EXPECT_GE(seconds, limit) << "the identification ran to its limit";
  EXPECT_LT(seconds, 6 * limit) << "the limit bounds the search";
}

TEST_F(LocalDiscoveryDialog, CancelWhileAResponderIsIdentifiedEndsTheDialogPromptly) {
  if (!BroadcastLan::Possible()) GTEST_SKIP() << "needs root to make network namespaces";
  ASSERT_TRUE(lan_.Enter());
  // The default time-out: the silent responder's first request alone
  // would take a minute.
  Key::Create(HKEY_CURRENT_USER, kRoot3).SetDword("TimeOut", 3000);
  Key::Create(HKEY_CURRENT_USER, kSettings3).SetDword("DoIpDiscovery", 1);
  const std::string host = BroadcastLan::Address(1);
  for (const bool escape : {false, true}) {
    SCOPED_TRACE(escape ? "Escape" : "Cancel clicked");
    // Made anew in each round, since it answers a single request in its life and its request count
    // must start at 0. The one of the round before is destroyed by then and has released the port.
    auto responder = AnswersTheBroadcastOnly(lan_.port(), 260);
    ASSERT_TRUE(responder->bound());
    double seconds = 0;
    Outcome outcome = Run(16, [&](HWND hwnd) {
      ASSERT_OK(automation::Click(hwnd, ids::kIdStart));
      // A request sent to the host itself, not the broadcast, shows that identification has begun.
      // Cancelling earlier would test the end of the broadcast instead.
      ASSERT_TRUE(mfd::test::WaitUntil([&] { return responder->requests_to(host) > 0; },
                                       std::chrono::seconds(30)))
          << "the responder is never asked";
      const Clock::time_point start = Clock::now();
      ASSERT_OK(escape ? automation::PressKey(hwnd, 0, VK_ESCAPE)
                       : automation::Click(hwnd, IDCANCEL));
      // The clock stops when the window is gone, not when the click returns, as the dialog may
      // still be waiting for its search then.
      ASSERT_OK(automation::WaitForWindowGone(hwnd, std::chrono::seconds(30)));
      seconds = SecondsSince(start);
    });
    EXPECT_EQ(outcome.answer, IDCANCEL);
    // Far below the minute that the first request alone would take, so waiting for it to run out
    // cannot pass.
    EXPECT_LT(seconds, 15.0) << "the request to the silent responder is given up";
    EXPECT_EQ(responder->requests_to(host), 1) << "its 260 answers give one request, not retried";
  }
}

// --- The document monitor's end ----------------------------------------------

TEST_F(LocalDiscoveryDialog, DocMonExitIsIgnoredForOtherCallers) {
  Outcome outcome = Run(3, [](HWND hwnd) {
    // Registering the same string gives the same message number throughout the system, so this is
    // the very message that ends the process for caller code 18.
    PostMessage(HWND_BROADCAST, RegisterWindowMessage("CORVANTIS_DocMon_Exit"), 0, 0);
    ASSERT_OK(automation::Click(hwnd, IDCANCEL));
  });
  EXPECT_EQ(outcome.answer, IDCANCEL) << "the process is still here to say so";
}

// Needs a process of its own, as the message ends the whole process. The host returns 3 when its
// dialog merely closes and 2 when set-up fails, so the expected exit code 0 can come from neither.
TEST_F(LocalDiscoveryDialog, DocMonExitFromAnotherProcessEndsTheProcessForCode18) {
  EXPECT_TRUE(test::DocMonExitEndsTheHost("local 18", Text(104)));
}

}  // namespace
}  // namespace mfd::mgmthost
