// Manual Selection and the discovery settings in real windows (the
// rendering backend on a virtual display, under a window manager), typed
// into as a person does: the IP address controls draw themselves and take
// the keys, the IPX entries keep their limits, and the caller gets what was
// typed.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "mgmthost/dialogs/dialog_ids.h"
#include "mgmthost/dialogs/discovery_settings_dlg.h"
#include "mgmthost/dialogs/manual_selection.h"
#include "platform/ui/wx/tests/self_drawn_on_screen.h"
#include "tests/support/ui_test_support.h"

namespace mfd::mgmthost {
namespace {

namespace automation = mfd::ui::automation;
using mfd::test::PressKeys;
using mfd::test::TypeText;
using mfd::test::WaitUntilActive;
using ui::wx::WaitForWidget;
using ui::wx::WidgetView;
using namespace ui::wx::test_support;  // NOLINT: the backend tests' helpers

class DiscoveryDialogsOnScreen : public testing::Test {
 protected:
  void SetUp() override { UseVirtualDisplay(); }
};

struct Results {
  INT_PTR answer = 0;
  std::string address, name;
};

// Runs the dialog with both address kinds allowed; `driver` gets it once it
// is the active window.
Results RunOnScreen(const std::function<void(HWND)>& driver) {
  Results results;
  ui::test::RunUi<int>(
      [&] {
        CManualSelection dlg;
        dlg.m_bIPAllowed = 1;
        dlg.m_bIPXAllowed = 1;
        results.answer = dlg.DoModal();
        results.address = dlg.m_Address;
        results.name = dlg.m_Name;
        return 0;
      },
      [&] {
        auto dialog = automation::WaitForDialog(kManualSelectionDialog);
        ASSERT_TRUE(dialog);
        const WidgetView top = Shown(*dialog);
        ASSERT_TRUE(WaitUntilActive(top.text)) << top.text;
        driver(*dialog);
      },
      std::chrono::seconds(20));
  return results;
}

TEST_F(DiscoveryDialogsOnScreen, TypedIpAddressIsStored) {
  const Results r = RunOnScreen([](HWND dialog) {
    const HWND ip = Controls(dialog, {kIdIpAddress})[kIdIpAddress].first;
    // The address the program set (255.255.255.255) shows.
    ExpectDrawnOnScreen(dialog, kIdIpAddress);
    ASSERT_TRUE(WaitForWidget(ip, [](const WidgetView& v) { return v.focused; })) << "the address has no focus";
    ASSERT_TRUE(TypeText("10.1.2.3"));
    // Past the IPX entries to the name, looking where each Tab went.
    const auto controls = Controls(dialog, {kIdIpxNetwork, kIdIpxNode, kIdName});
    for (int next : {kIdIpxNetwork, kIdIpxNode, kIdName}) {
      ASSERT_TRUE(PressKeys({"Tab"}));
      ASSERT_TRUE(WaitForWidget(controls.at(next).first, [](const WidgetView& v) { return v.focused; }))
          << "Tab did not reach control " << next;
    }
    const HWND name = controls.at(kIdName).first;
    ASSERT_TRUE(TypeText("Front desk"));
    ASSERT_TRUE(WaitForWidget(name, [](const WidgetView& v) { return v.text == "Front desk"; }))
        << "the name shows " << ui::wx::ViewWidget(name)->text;
    ExpectDrawnOnScreen(dialog, kIdIpAddress);
    ASSERT_TRUE(PressKeys({"Return"}));
  });
  EXPECT_EQ(r.answer, IDOK);
  EXPECT_EQ(r.address, "10.1.2.3");
  EXPECT_EQ(r.name, "Front desk");
}

TEST_F(DiscoveryDialogsOnScreen, IpxEntriesKeepTheirLimits) {
  const Results r = RunOnScreen([](HWND dialog) {
    auto controls = Controls(dialog, {kIdIpAddress, kIdIpxNetwork, kIdIpxNode, kIdName});
    ASSERT_TRUE(WaitForWidget(controls[kIdIpAddress].first, [](const WidgetView& v) { return v.focused; }));
    // One character past each limit: refused where the caret is.
    const struct {
      int id;
      const char* typed;
      const char* kept;
    } entries[] = {{kIdIpxNetwork, "0000ABCD9", "0000ABCD"},
                   {kIdIpxNode, "00112233AABBC", "00112233AABB"},
                   {kIdName, "Front desk", "Front desk"}};
    for (const auto& e : entries) {
      SCOPED_TRACE(e.id);
      ASSERT_TRUE(PressKeys({"Tab"}));
      const HWND edit = controls[e.id].first;
      ASSERT_TRUE(WaitForWidget(edit, [](const WidgetView& v) { return v.focused; }));
      ASSERT_TRUE(TypeText(e.typed));
      EXPECT_TRUE(WaitForWidget(edit, [&](const WidgetView& v) { return v.text == e.kept; }))
          << "the box shows " << ui::wx::ViewWidget(edit)->text;
    }
    ASSERT_TRUE(PressKeys({"Return"}));
  });
  EXPECT_EQ(r.answer, IDOK);
  EXPECT_EQ(r.address, "0000ABCD:00112233AABB");
  EXPECT_EQ(r.name, "Front desk");
}

struct Range {
  INT_PTR answer = 0;
  std::string from, to;
};

TEST_F(DiscoveryDialogsOnScreen, TypedRangeIsTheSearchRange) {
  for (const UINT id : {kDiscoveryCfgDialog, kLocalDiscoveryCfgDialog}) {
    SCOPED_TRACE(id);
    Range r;
    ui::test::RunUi<int>(
        [&] {
          // A range given before (10.1.2.1 - 10.1.2.9), not the local subnet.
          auto keep = [&](CDiscoverySettingsDlg& dlg) {
            r.answer = dlg.DoModal();
            r.from = dlg.m_From;
            r.to = dlg.m_To;
          };
          if (id == kDiscoveryCfgDialog) {
            CMvxDiscoveryCfgDlg dlg(1, 0, 1, 1, 7, 0, "255.255.255.0", "10.1.2.3", "10.1.2.1", "10.1.2.9");
            keep(dlg);
          } else {
            CLocalDiscoveryCfgDlg dlg(1, 0, 1, 1, 0, 1, 0, "255.255.255.0", "10.1.2.3", "10.1.2.1", "10.1.2.9", 16);
            keep(dlg);
          }
          return 0;
        },
        [&] {
          auto dialog = automation::WaitForDialog(id);
          ASSERT_TRUE(dialog);
          ASSERT_TRUE(WaitUntilActive(Shown(*dialog).text));
          // The range the program set shows.
          for (int control : {kIdFrom, kIdTo}) ExpectDrawnOnScreen(*dialog, control);
          auto controls = Controls(*dialog, {kIdFrom, kIdTo});
          TypeAddressAt(controls[kIdFrom].first, "192.168.7.10");
          TypeAddressAt(controls[kIdTo].first, "192.168.7.90");
          ASSERT_TRUE(PressKeys({"Return"}));
        },
        std::chrono::seconds(20));
    EXPECT_EQ(r.answer, IDOK);
    EXPECT_EQ(r.from, "192.168.7.10");
    EXPECT_EQ(r.to, "192.168.7.90");
  }
}

}  // namespace
}  // namespace mfd::mgmthost

