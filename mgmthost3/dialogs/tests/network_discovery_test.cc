// mgmthost3's network discovery dialog (140) in the test's process, hosting
// the registered management-interface control, searching simulated devices
// on loopback through the discovery service; the range is set in dialog
// 305 as a user sets it. Driven through automation; every wait has a limit
// and the dialog's thread a watchdog.

#include "mgmthost3/dialogs/network_discovery.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "common/docmonsettings/docmon_settings.h"
#include "common/elements/snmp_defaults.h"
#include "mgmthost3/dialogs/dialog_ids.h"
#include "mgmtshared/discoveryui/ip_address_ctrl.h"
#include "platform/com/activation.h"
#include "platform/net/local_interfaces.h"
#include "platform/registry/registry.h"
#include "platform/ui/automation.h"
#include "platform/ui/message_loop.h"
#include "platform/win32/module.h"
#include "platform/win32/resource.h"
#include "tests/peers/snmp/snmp_peers.h"
#include "tests/support/server_registration.h"
#include "tests/support/ui_test_support.h"
#include "tests/support/wait.h"

namespace mfd::mgmthost3 {
namespace {

namespace automation = mfd::ui::automation;
using namespace std::chrono_literals;
using Addresses = std::set<std::string>;
using mfd::test::WaitUntil;

// The family test finds text 931 in the language library: the third family.
constexpr char kRoot[] = "Software\\Corvantis-vesk\\Corvantis-vesk Client";
// Where the discovery service keeps its IP ranges.
constexpr char kServiceRanges[] = "Software\\ZELMARCH\\Vandrix ZELMARCH Client\\Discovery\\IP\\Range";

std::string Text(UINT id) {
  win32::Library library(docmon::kLanguageLibrary);
  return win32::LoadStringText(library.get(), id).value_or("<missing>");
}

std::filesystem::path Record(const std::string& device) {
  if (device == "qv3_controller") {
    return std::filesystem::path(MGMTHOST3_TEST_RECORDS) / device / "public.snmprec";
  }
  return test::SnmpRecordFile(device);
}

bool TextIs(HWND hwnd, int id, const std::string& text) {
  auto shown = automation::GetText(hwnd, id);
  return shown.ok() && *shown == text;
}

bool Enabled(HWND hwnd, int id) {
  auto enabled = automation::IsEnabled(hwnd, id);
  return enabled.ok() && *enabled;
}

// The addresses (column 1) the dialog lists.
Addresses Listed(HWND hwnd) {
  Addresses listed;
  auto items = automation::GetItems(hwnd, kIdDiscoveredList);
  EXPECT_OK(items);
  for (int i = 0; items.ok() && i < static_cast<int>(items->size()); ++i) {
    auto row = automation::GetRow(hwnd, kIdDiscoveredList, i);
    if (row.ok() && row->size() > 1) listed.insert((*row)[1]);
  }
  return listed;
}

void BlankStatus(HWND hwnd) {
  ASSERT_OK(automation::OnWindowThread(hwnd, [](CWnd& dlg) { dlg.SetDlgItemText(kIdStatus, ""); }));
}

// Presses Start and waits until the search it began has ended. The status
// text is blanked first: only the dialog's own search can put text 33 back.
void Search(HWND hwnd) {
  BlankStatus(hwnd);
  ASSERT_OK(automation::Click(hwnd, kIdStart));
  ASSERT_TRUE(WaitUntil([&] { return TextIs(hwnd, kIdStatus, Text(kTextChoose)); }, 60s))
      << "the search never ended";
  EXPECT_TRUE(TextIs(hwnd, kIdStart, Text(kTextStart)));
  EXPECT_TRUE(Enabled(hwnd, IDCANCEL));
}

struct Settings {
  bool xj3030 = false, qv2 = false, xj3040 = true;
  std::string from, to;
};

// Ends the dialog with its close box.
void Close(HWND hwnd) {
  ASSERT_OK(automation::Close(hwnd));
  ASSERT_OK(automation::WaitForWindowGone(hwnd));
}

// Advanced...: ticks the family boxes, sets a range of one's own, OK.
void Configure(HWND hwnd, const Settings& s) {
  ASSERT_OK(automation::Click(hwnd, kIdAdvanced));
  auto settings = automation::WaitForDialog(kDiscoveryCfgDialog);
  ASSERT_OK(settings);
  ASSERT_OK(automation::SetCheck(*settings, kIdFindXj3030, s.xj3030));
  ASSERT_OK(automation::SetCheck(*settings, kIdFindQv2, s.qv2));
  ASSERT_OK(automation::SetCheck(*settings, kIdFindXj3040, s.xj3040));
  ASSERT_OK(automation::SetCheck(*settings, kIdSpecifyRange, 1));
  ASSERT_OK(automation::OnWindowThread(*settings, [&](CWnd& dlg) {
    dynamic_cast<CMvxIPAddressCtrl&>(*dlg.GetDlgItem(kIdFrom)).SetAddressText(s.from.c_str());
    dynamic_cast<CMvxIPAddressCtrl&>(*dlg.GetDlgItem(kIdTo)).SetAddressText(s.to.c_str());
  }));
  const bool tcpip = automation::GetCheck(*settings, kIdTcpIpSearch).value() == 1;
  ASSERT_OK(automation::Click(*settings, IDOK));
  ASSERT_OK(automation::WaitForWindowGone(*settings));
  // What Search will look at shows before it is pressed.
  EXPECT_TRUE(TextIs(hwnd, kIdStatus,
                     tcpip ? "Press Search to find the devices from " + s.from + " to " + s.to + "." : Text(30)));
}

class Mgmthost3NetworkDiscovery : public testing::Test {
 protected:
  void SetUp() override {
    if (!net::PrimaryIpv4Interface()) {
      GTEST_SKIP() << "no network interface: TCP/IP counts as not installed";
    }
    ASSERT_TRUE(mfd::test::RegisterHostedServers());
    registry::Key::Create(HKEY_LOCAL_MACHINE, elements::kSnmpSettingsKey)
        .SetString(elements::kReadCommunityValue, "public");
    // The service's probe time-out per try, in hundredths of a second.
    registry::Key::Create(HKEY_CURRENT_USER, "Software\\QUELT\\Vandrix QUELT Client")
        .SetDword("TimeOut", 300);
    registry::Key::Create(HKEY_CURRENT_USER, std::string(kRoot) + "\\QV-DocMon");
    registry::Key::Create(HKEY_CURRENT_USER, std::string(kRoot) + "\\Discovery\\LastDiscovered");
  }

  testing::AssertionResult StartDevices(
      const std::vector<std::pair<std::string, std::string>>& devices) {
    std::vector<test::SimulatedDevice> simulated;
    for (const auto& [address, record] : devices) simulated.push_back({address, Record(record)});
    testing::AssertionResult started = sim_.Start(simulated);
    if (!started) return started << sim_.Log();
    sim_.ExportAgentPort();
    return started;
  }

  // Runs the dialog through the public entry on a UI thread of its own
  // while `drive` works it.
  NetworkDiscoveryChoice Run(int filter, const std::function<void(HWND)>& drive) {
    NetworkDiscoveryChoice choice;
    choice.result = -7;
    mfd::ui::test::RunUi<int>(
        [&] {
          CoInitialize(nullptr);
          choice = RunNetworkDiscovery(filter);
          CoUninitialize();
          return 0;
        },
        [&] {
          auto hwnd = automation::WaitForDialog(kNetworkDiscoveryDialog, 10s);
          ASSERT_OK(hwnd);
          drive(*hwnd);
        },
        150s);
    return choice;
  }

  test::SnmpSimulator sim_;
};

TEST_F(Mgmthost3NetworkDiscovery, FamilyBoxesDecideWhichModelsAreListed) {
  ASSERT_TRUE(StartDevices({{"127.0.31.1", "xj3040_controller"},
                            {"127.0.31.2", "qv3_controller"},
                            {"127.0.31.3", "qv3100_controller"},
                            {"127.0.31.4", "koralt2860"}}));
  const std::string from = "127.0.31.1", to = "127.0.31.4";
  Run(kFilterXj3040, [&](HWND hwnd) {
    // As its callers open it: only 603 ticked, XJ-3040 devices only.
    ASSERT_OK(automation::Click(hwnd, kIdAdvanced));
    auto settings = automation::WaitForDialog(kDiscoveryCfgDialog);
    ASSERT_OK(settings);
    for (int id : {kIdFindXj3030, kIdFindQv2, kIdFindXj3040}) {
      auto check = automation::GetCheck(*settings, id);
      ASSERT_OK(check);
      EXPECT_EQ(*check, id == kIdFindXj3040 ? 1 : 0) << id;
    }
    ASSERT_OK(automation::Click(*settings, IDCANCEL));
    ASSERT_OK(automation::WaitForWindowGone(*settings));

    const struct {
      bool xj3030, qv2, xj3040;
      Addresses listed;
    } cases[] = {
        {false, false, true, {"127.0.31.1"}},
        {true, true, true, {"127.0.31.1", "127.0.31.2", "127.0.31.3", "127.0.31.4"}},
        {true, true, false, {}},               // "QV-3" does not go with 601 and 602
        {true, false, false, {"127.0.31.2"}},  // but with 601 alone
    };
    for (const auto& c : cases) {
      SCOPED_TRACE(testing::Message() << c.xj3030 << c.qv2 << c.xj3040);
      Configure(hwnd, {c.xj3030, c.qv2, c.xj3040, from, to});
      Search(hwnd);
      EXPECT_EQ(Listed(hwnd), c.listed);
    }
    // The QV-3 device's name ("Accounts 2F") is no host name: choosing it
    // makes no link, and OK still takes it.
    ASSERT_OK(automation::Select(hwnd, kIdDiscoveredList, 0));
    ASSERT_TRUE(WaitUntil([&] { return Enabled(hwnd, IDOK); }, 10s));
    EXPECT_TRUE(TextIs(hwnd, kIdLink, ""));
    EXPECT_FALSE(Enabled(hwnd, kIdLink));
    Close(hwnd);
  });
}

TEST_F(Mgmthost3NetworkDiscovery, LastDiscoveredInRangeBecomeRangesAndTheChoiceComesBack) {
  ASSERT_TRUE(StartDevices({{"127.0.32.1", "qv3100_controller"},
                            {"127.0.32.2", "xj3040_controller"}}));
  registry::Key last = registry::Key::Open(
      HKEY_CURRENT_USER, std::string(kRoot) + "\\Discovery\\LastDiscovered", KEY_ALL_ACCESS);
  last.SetString("0", "127.0.33.9");
  last.SetString("1", "127.0.32.1");
  last.SetString("2", "10.9.9.9");
  // Ranges an earlier search left in the discovery service.
  registry::Key earlier = registry::Key::Create(HKEY_CURRENT_USER, kServiceRanges);
  earlier.SetString("0", "127.0.40.1::127.0.40.9");
  earlier.SetString("1", "127.0.41.1::127.0.41.2");

  const NetworkDiscoveryChoice choice = Run(kFilterXj3040, [&](HWND hwnd) {
    Configure(hwnd, {false, false, true, "127.0.32.1", "127.0.32.2"});
    Search(hwnd);
    ASSERT_EQ(Listed(hwnd), Addresses{"127.0.32.2"});
    EXPECT_FALSE(Enabled(hwnd, IDOK)) << "no row chosen yet";
    ASSERT_OK(automation::Select(hwnd, kIdDiscoveredList, 0));
    ASSERT_TRUE(WaitUntil([&] { return Enabled(hwnd, IDOK); }, 10s));
    auto row = automation::GetRow(hwnd, kIdDiscoveredList, 0);
    ASSERT_OK(row);
    EXPECT_TRUE(TextIs(hwnd, kIdLink, "http://" + (*row)[0])) << (*row)[0];
    ASSERT_OK(automation::Click(hwnd, IDOK));
    ASSERT_OK(automation::WaitForWindowGone(hwnd));
  });
  EXPECT_EQ(choice.result, IDOK);
  EXPECT_EQ(choice.address, "127.0.32.2");

  // Entry 1 (the in-range record) and entry 3 (the range) are what the
  // service keeps, in that order, and nothing it held before.
  registry::Key ranges = registry::Key::Open(HKEY_CURRENT_USER, kServiceRanges, KEY_READ);
  std::vector<std::optional<std::string>> kept;
  for (int i = 0; i < 3; ++i) kept.push_back(ranges.GetString(std::to_string(i)));
  EXPECT_EQ(kept, (std::vector<std::optional<std::string>>{
                      "127.0.32.1::127.0.32.1", "127.0.32.1::127.0.32.2", std::nullopt}));

  // The stored addresses stay; the one found is added.
  last = registry::Key::Open(HKEY_CURRENT_USER,
                             std::string(kRoot) + "\\Discovery\\LastDiscovered", KEY_READ);
  EXPECT_EQ(last.GetString("0"), "127.0.33.9");
  EXPECT_EQ(last.GetString("1"), "127.0.32.1");
  EXPECT_EQ(last.GetString("2"), "10.9.9.9");
  EXPECT_EQ(last.GetString("3"), "127.0.32.2");

  // OK kept the search settings under the family's key.
  EXPECT_EQ(docmon::GetDocMonSetting(docmon::kSettingDoIpDiscoveryUseSubnet, 3), 0);
  EXPECT_EQ(docmon::GetDocMonString(docmon::kSettingRangeFrom, 3), "127.0.32.1");
  EXPECT_EQ(docmon::GetDocMonString(docmon::kSettingRangeTo, 3), "127.0.32.2");
  EXPECT_EQ(docmon::GetDocMonSetting(docmon::kSettingDiscoveryIsVirgin, 3), 0);
}

// The control numbers the devices of a run from 0; past 127 the number no
// longer fits a signed byte, and every device must still be read.
TEST_F(Mgmthost3NetworkDiscovery, DevicesPast127AreListed) {
  constexpr int kDevices = 130;
  std::vector<std::pair<std::string, std::string>> devices;
  Addresses expected;
  for (int host = 1; host <= kDevices; ++host) {
    const std::string address = "127.0.36." + std::to_string(host);
    devices.emplace_back(address, "xj3040_controller");
    expected.insert(address);
  }
  ASSERT_TRUE(StartDevices(devices));
  Run(kFilterXj3040, [&](HWND hwnd) {
    Configure(hwnd, {false, false, true, "127.0.36.1", "127.0.36." + std::to_string(kDevices)});
    Search(hwnd);
    EXPECT_EQ(Listed(hwnd), expected);
    Close(hwnd);
  });
}

TEST_F(Mgmthost3NetworkDiscovery, FilterZeroOnlyClearsTheList) {
  Run(0, [&](HWND hwnd) {
    BlankStatus(hwnd);
    ASSERT_OK(automation::Click(hwnd, kIdStart));
    // Advanced... is handled after Start: once its dialog shows, Start was.
    ASSERT_OK(automation::Click(hwnd, kIdAdvanced));
    auto settings = automation::WaitForDialog(kDiscoveryCfgDialog);
    ASSERT_OK(settings);
    ASSERT_OK(automation::Click(*settings, IDCANCEL));
    ASSERT_OK(automation::WaitForWindowGone(*settings));
    EXPECT_TRUE(TextIs(hwnd, kIdStatus, "")) << "a search began";
    EXPECT_TRUE(TextIs(hwnd, kIdStart, Text(kTextStart)));
    EXPECT_EQ(Listed(hwnd), Addresses{});
    Close(hwnd);
  });
  // No discovery ran, so none completed.
  registry::Key settings =
      registry::Key::Open(HKEY_CURRENT_USER, std::string(kRoot) + "\\QV-DocMon", KEY_READ);
  EXPECT_EQ(settings.GetDword("DiscoveryIsVirgin"), std::nullopt);
}

// Unlike mgmthost's dialog, this one stays open when the document monitor
// announces its end.
TEST_F(Mgmthost3NetworkDiscovery, StaysOpenWhenTheDocumentMonitorEnds) {
  const NetworkDiscoveryChoice choice = Run(kFilterXj3040, [&](HWND hwnd) {
    ASSERT_TRUE(PostMessage(HWND_BROADCAST, RegisterWindowMessage("CORVANTIS_DocMon_Exit"), 0, 0));
    // Advanced... is handled after the broadcast: once its dialog shows,
    // the broadcast was.
    ASSERT_OK(automation::Click(hwnd, kIdAdvanced));
    auto settings = automation::WaitForDialog(kDiscoveryCfgDialog);
    ASSERT_OK(settings);
    ASSERT_OK(automation::Click(*settings, IDCANCEL));
    ASSERT_OK(automation::WaitForWindowGone(*settings));
    ASSERT_OK(automation::Click(hwnd, IDCANCEL));
    ASSERT_OK(automation::WaitForWindowGone(hwnd));
  });
  EXPECT_EQ(choice.result, IDCANCEL);
  EXPECT_EQ(choice.address, "");
}

TEST_F(Mgmthost3NetworkDiscovery, SecondClickStopsTheSearch) {
  // Silent addresses after the device keep the run going long after the
  // second click.
  registry::Key::Create(HKEY_CURRENT_USER, "Software\\QUELT\\Vandrix QUELT Client")
      .SetDword("TimeOut", 500);
  ASSERT_TRUE(StartDevices({{"127.0.34.1", "xj3040_controller"}}));
  Run(kFilterXj3040, [&](HWND hwnd) {
    Configure(hwnd, {false, false, true, "127.0.34.1", "127.0.34.250"});
    ASSERT_OK(automation::Click(hwnd, kIdStart));
    ASSERT_TRUE(WaitUntil([&] { return !Listed(hwnd).empty(); }, 30s)) << "nothing was listed";
    EXPECT_TRUE(TextIs(hwnd, kIdStart, Text(kTextStop)));
    EXPECT_FALSE(Enabled(hwnd, IDCANCEL));
    Search(hwnd);  // the second click
    EXPECT_EQ(Listed(hwnd), Addresses{"127.0.34.1"});
    Close(hwnd);
  });
}

TEST_F(Mgmthost3NetworkDiscovery, RefusedRangeEndsTheSearchAtOnce) {
  ASSERT_TRUE(StartDevices({{"127.0.35.1", "xj3040_controller"}}));
  Run(kFilterXj3040, [&](HWND hwnd) {
    // More addresses than the discovery service scans: it refuses the range.
    Configure(hwnd, {false, false, true, "10.0.0.0", "10.255.255.255"});
    Search(hwnd);
    EXPECT_EQ(Listed(hwnd), Addresses{});
    // The refused range is not left behind in the service.
    Configure(hwnd, {false, false, true, "127.0.35.1", "127.0.35.1"});
    Search(hwnd);
    EXPECT_EQ(Listed(hwnd), Addresses{"127.0.35.1"});
    Close(hwnd);
  });
}

}  // namespace
}  // namespace mfd::mgmthost3
