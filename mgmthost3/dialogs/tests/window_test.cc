// The discovery dialogs in real windows (the rendering backend on a virtual
// display, under a window manager), used as a person does: a range typed
// into the settings' address controls, Tab to OK and Return, or Escape; a
// search of simulated devices started with a click and a found device
// picked with the mouse. The caller gets the typed range, or the one it
// gave, and the chosen device's address.

#include <gtest/gtest.h>

#include <string>

#include "common/docmonsettings/docmon_settings.h"
#include "common/elements/snmp_defaults.h"
#include "mgmthost3/dialogs/dialog_ids.h"
#include "mgmthost3/dialogs/discovery_settings_dlg.h"
#include "mgmthost3/dialogs/network_discovery.h"
#include "mgmtshared/discoveryui/tests/address_clicks_on_screen.h"
#include "platform/com/activation.h"
#include "platform/net/local_interfaces.h"
#include "platform/registry/registry.h"
#include "platform/ui/wx/tests/on_screen_test.h"
#include "platform/ui/wx/tests/self_drawn_on_screen.h"
#include "platform/win32/module.h"
#include "platform/win32/resource.h"
#include "tests/peers/snmp/snmp_peers.h"
#include "tests/support/server_registration.h"
#include "tests/support/ui_test_support.h"
#include "tests/support/wait.h"

namespace mfd::mgmthost3 {
namespace {

using namespace ui::wx::on_screen;  // NOLINT: the on-screen tests' vocabulary

using SearchSettingsOnScreen = OnScreenTest;

TEST_F(SearchSettingsOnScreen, TypedRangeIsTheSearchRange) {
  const struct {
    const char* closing_key;
    INT_PTR answer;
    const char *from, *to;
  } cases[] = {
      {"Return", IDOK, "192.168.7.10", "192.168.7.90"},
      {"Escape", IDCANCEL, "10.1.2.1", "10.1.2.9"},  // the range given
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.closing_key);
    INT_PTR answer = 0;
    std::string from, to;
    ui::test::RunUi<int>(
        [&] {
          // A range given before (10.1.2.1 - 10.1.2.9), not the local subnet.
          CMvxDiscoveryCfgDlg dlg(1, 0, 1, 0, 1, 0, 1, 0, "255.255.255.0", "10.1.2.3", "10.1.2.1", "10.1.2.9");
          answer = dlg.DoModal();
          from = dlg.m_From;
          to = dlg.m_To;
          return 0;
        },
        [&] {
          auto dialog = automation::WaitForDialog(kDiscoveryCfgDialog);
          ASSERT_TRUE(dialog);
          ASSERT_TRUE(WaitUntilActive(Shown(*dialog).text));
          // The range the program set shows.
          for (int control : {kIdFrom, kIdTo}) ExpectDrawnOnScreen(*dialog, control);
          auto controls = Controls(*dialog, {kIdFrom, kIdTo, IDOK});
          TypeAddressAt(controls[kIdFrom].first, "192.168.7.10");
          TypeAddressAt(controls[kIdTo].first, "192.168.7.90");
          // Past the last field of To, Tab reaches OK.
          ASSERT_TRUE(PressKeys({"Tab"}));
          ASSERT_TRUE(WaitForWidget(controls[IDOK].first, [](const WidgetView& v) { return v.focused; }))
              << "Tab did not reach OK";
          ASSERT_TRUE(PressKeys({c.closing_key}));
        },
        std::chrono::seconds(20));
    EXPECT_EQ(answer, c.answer);
    EXPECT_EQ(from, c.from);
    EXPECT_EQ(to, c.to);
  }
}

// One click into a full field and typing "127.0.9.1" gives that address,
// wherever the click put the caret (a digit into a full field was dropped:
// 198.0.9.1 or 198.27.0.91).
TEST_F(SearchSettingsOnScreen, RangeAddressesAreTypedOverAfterAClick) {
  using discoveryui::test::ClickIntoFirstFieldAndType;
  INT_PTR answer = 0;
  std::string from, to;
  ui::test::RunUi<int>(
      [&] {
        CMvxDiscoveryCfgDlg dlg(1, 0, 1, 0, 1, 0, 1, 0, "255.255.255.0", "198.51.100.3", "198.51.100.0",
                                "198.51.100.255");
        answer = dlg.DoModal();
        from = dlg.m_From;
        to = dlg.m_To;
        return 0;
      },
      [&] {
        auto dialog = automation::WaitForDialog(kDiscoveryCfgDialog);
        ASSERT_TRUE(dialog);
        ASSERT_TRUE(WaitUntilActive(Shown(*dialog).text));
        for (int control : {kIdFrom, kIdTo}) {
          for (auto spot : discoveryui::test::kFieldSpots) {
            SCOPED_TRACE(::testing::Message() << control << " " << discoveryui::test::SpotName(spot));
            EXPECT_TRUE(ClickIntoFirstFieldAndType(*dialog, control, kIdFromLabel, spot, "198.51.100.0",
                                                   "127.0.9.1", "127.0.9.1"));
          }
        }
        ASSERT_TRUE(PressKeys({"Return"}));
      },
      std::chrono::seconds(60));
  EXPECT_EQ(answer, IDOK);
  EXPECT_EQ(from, "127.0.9.1");
  EXPECT_EQ(to, "127.0.9.1");
}

// The language library's text `id`.
std::string Text(UINT id) {
  win32::Library library(docmon::kLanguageLibrary);
  return win32::LoadStringText(library.get(), id).value_or("<missing>");
}

class NetworkDiscoveryOnScreen : public SearchSettingsOnScreen {};

TEST_F(NetworkDiscoveryOnScreen, SearchedDeviceIsChosen) {
  if (!net::PrimaryIpv4Interface()) GTEST_SKIP() << "no network interface: TCP/IP counts as not installed";
  ASSERT_TRUE(mfd::test::RegisterHostedServers());
  registry::Key::Create(HKEY_LOCAL_MACHINE, elements::kSnmpSettingsKey)
      .SetString(elements::kReadCommunityValue, "public");
  // The service's probe time-out per try, in hundredths of a second.
  registry::Key::Create(HKEY_CURRENT_USER, "Software\\QUELT\\Vandrix QUELT Client").SetDword("TimeOut", 300);
  constexpr char kDevice[] = "127.0.33.1";
  mfd::test::SnmpSimulator sim;
  ASSERT_TRUE(sim.Start({{kDevice, mfd::test::SnmpRecordFile("xj3040_controller")}})) << sim.Log();
  sim.ExportAgentPort();

  NetworkDiscoveryChoice choice;
  ui::test::RunUi<int>(
      [&] {
        CoInitialize(nullptr);
        choice = RunNetworkDiscovery(kFilterXj3040);
        CoUninitialize();
        return 0;
      },
      [&] {
        auto dialog = automation::WaitForDialog(kNetworkDiscoveryDialog, std::chrono::seconds(20));
        ASSERT_TRUE(dialog);
        const std::string title = Shown(*dialog).text;
        ASSERT_TRUE(WaitUntilActive(title, std::chrono::seconds(20)));
        auto controls = Controls(*dialog, {kIdAdvanced, kIdStart, kIdDiscoveredList, IDOK});
        // Advanced...: a range of its own, the device's address, Return.
        ClickAt(Shown(controls[kIdAdvanced].first));
        auto settings = automation::WaitForDialog(kDiscoveryCfgDialog, std::chrono::seconds(20));
        ASSERT_TRUE(settings);
        ASSERT_TRUE(WaitUntilActive(Shown(*settings).text, std::chrono::seconds(20)));
        auto range = Controls(*settings, {kIdSpecifyRange, kIdFrom, kIdTo});
        ClickAt(Shown(range[kIdSpecifyRange].first), 8);
        ASSERT_TRUE(WaitForWidget(range[kIdFrom].first, [](const WidgetView& v) { return v.enabled; },
                                  std::chrono::seconds(20)))
            << "the range stays disabled";
        TypeAddressAt(range[kIdFrom].first, kDevice);
        TypeAddressAt(range[kIdTo].first, kDevice);
        ASSERT_TRUE(PressKeys({"Return"}));
        ASSERT_TRUE(WaitUntilActive(title, std::chrono::seconds(20)));
        // Start, then the found device clicked once the search has ended.
        ClickAt(Shown(controls[kIdStart].first));
        const HWND list = controls[kIdDiscoveredList].first;
        ASSERT_TRUE(WaitForWidget(list, [](const WidgetView& v) { return v.items.size() == 1; },
                                  std::chrono::seconds(60)))
            << "the search listed nothing";
        ASSERT_TRUE(mfd::test::WaitUntil(
            [&] {
              auto status = automation::GetText(*dialog, kIdStatus);
              return status.ok() && *status == Text(kTextChoose);
            },
            std::chrono::seconds(60)))
            << "the search never ended";
        const POINT row = ScreenPointOfRow(list, 0);
        ASSERT_TRUE(mfd::test::ClickAt(row.x, row.y));
        ASSERT_TRUE(WaitForWidget(controls[IDOK].first, [](const WidgetView& v) { return v.enabled; },
                                  std::chrono::seconds(20)))
            << "OK stays disabled after the row was picked";
        ASSERT_TRUE(PressKeys({"Return"}));
      },
      std::chrono::seconds(120));
  EXPECT_EQ(choice.result, IDOK);
  EXPECT_EQ(choice.address, kDevice);
}

}  // namespace
}  // namespace mfd::mgmthost3
