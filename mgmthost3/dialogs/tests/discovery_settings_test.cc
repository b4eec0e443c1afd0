// The settings dialog 305 of mgmthost3 driven through automation: the
// family boxes given and returned, and the local subnet it shows.

#include "mgmthost3/dialogs/discovery_settings_dlg.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "mgmthost3/dialogs/dialog_ids.h"
#include "mgmtshared/discoveryui/tests/address_control_text.h"
#include "platform/ui/automation.h"
#include "tests/support/ui_test_support.h"

namespace mfd::mgmthost3 {
namespace {

namespace automation = mfd::ui::automation;

struct Given {
  int tcpip_search = 1, ipx_search = 0, tcpip_installed = 1, ipx_installed = 0;
  int xj3030 = 0, qv2 = 0, xj3040 = 1, use_local_subnet = 0;
  std::string mask = "255.255.255.0", local = "10.1.2.3", from = "10.1.2.1", to = "10.1.2.9";
};

// The flags start at -1, which is neither ticked nor unticked, so one that was never filled fails
// a comparison with 0 or 1.
struct Returned {
  INT_PTR answer = 0;
  int tcpip_search = -1, ipx_search = -1, xj3030 = -1, qv2 = -1, xj3040 = -1,
      use_local_subnet = -1;
  std::string from, to;
};

// The first callable blocks in DoModal while the second works the dialog, so the driver has to
// close it before the results can be read.
Returned Run305(const Given& g, const std::function<void(HWND)>& driver) {
  Returned r;
  mfd::ui::test::RunUi<int>(
      [&] {
        CMvxDiscoveryCfgDlg dlg(g.tcpip_search, g.ipx_search, g.tcpip_installed,
                                g.ipx_installed, g.xj3030, g.qv2, g.xj3040, g.use_local_subnet,
                                g.mask, g.local, g.from, g.to);
        r.answer = dlg.DoModal();
        // The members are copied whatever the answer was; callers check r.answer to know that OK
        // ended the dialog.
        r.tcpip_search = dlg.m_bTcpIpSearch;
        r.ipx_search = dlg.m_bIpxSearch;
        r.xj3030 = dlg.m_bFindXj3030;
        r.qv2 = dlg.m_bFindQv2;
        r.xj3040 = dlg.m_bFindXj3040;
        r.use_local_subnet = dlg.m_bUseLocalSubnet;
        r.from = dlg.m_From;
        r.to = dlg.m_To;
        return 0;
      },
      [&] {
        auto hwnd = automation::WaitForDialog(kDiscoveryCfgDialog);
        ASSERT_OK(hwnd);
        driver(*hwnd);
      });
  return r;
}

using mfd::discoveryui::test::ShownAddress;

// A failed query counts as enabled, so an EXPECT_FALSE on a control that can't be read fails
// instead of passing.
bool Enabled(HWND hwnd, int id) {
  auto enabled = automation::IsEnabled(hwnd, id);
  return !enabled.ok() || *enabled;
}

int Check(HWND hwnd, int id) {
  auto state = automation::GetCheck(hwnd, id);
  return state.ok() ? *state : -1;
}

TEST(Mgmthost3DiscoverySettings, FamilyBoxesComeBackAsTicked) {
  Given g;
  Returned r = Run305(g, [](HWND hwnd) {
    EXPECT_EQ(Check(hwnd, kIdFindXj3030), 0);
    EXPECT_EQ(Check(hwnd, kIdFindQv2), 0);
    EXPECT_EQ(Check(hwnd, kIdFindXj3040), 1);
    // Each click flips its box: 0, 0, 1 becomes 1, 1, 0, so returning the values given would fail
    // for all three.
    ASSERT_OK(automation::Click(hwnd, kIdFindXj3030));
    ASSERT_OK(automation::Click(hwnd, kIdFindQv2));
    ASSERT_OK(automation::Click(hwnd, kIdFindXj3040));
    // Both searches off are accepted.
    ASSERT_OK(automation::Click(hwnd, kIdTcpIpSearch));
    ASSERT_OK(automation::Click(hwnd, IDOK));
    EXPECT_OK(automation::WaitForWindowGone(hwnd));
  });
  EXPECT_EQ(r.answer, IDOK);
  EXPECT_EQ(r.xj3030, 1);
  EXPECT_EQ(r.qv2, 1);
  EXPECT_EQ(r.xj3040, 0);
  EXPECT_EQ(r.tcpip_search, 0);
  EXPECT_EQ(r.ipx_search, 0);
  // The range comes back unchanged even with the TCP/IP search unticked.
  EXPECT_EQ(r.from, "10.1.2.1");
  EXPECT_EQ(r.to, "10.1.2.9");
}

// The local subnet is the mask's network to its broadcast address.
TEST(Mgmthost3DiscoverySettings, LocalSubnetIsTheMasksNetwork) {
  // In the third case the mask splits the third octet: 3 & 254 is 2 for the network, and setting
  // the host bit gives 3 for the broadcast address. A zero mask leaves only host bits, hence the
  // whole address space.
  const struct {
    const char* mask;
    const char* local;
    const char* from;
    const char* to;
  } cases[] = {
      {"255.255.255.0", "192.168.1.5", "192.168.1.0", "192.168.1.255"},
      {"255.255.255.0", "10.0.5.7", "10.0.5.0", "10.0.5.255"},
      {"255.255.254.0", "192.168.3.7", "192.168.2.0", "192.168.3.255"},
      {"0.0.0.0", "10.0.5.7", "0.0.0.0", "255.255.255.255"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.local + std::string("/") + c.mask);
    Given g;
    // Given's own from and to stay in place, so the addresses expected below can only come from
    // mask and local.
    g.use_local_subnet = 1;
    g.mask = c.mask;
    g.local = c.local;
    Returned r = Run305(g, [&](HWND hwnd) {
      EXPECT_EQ(ShownAddress(hwnd, kIdFrom), c.from);
      EXPECT_EQ(ShownAddress(hwnd, kIdTo), c.to);
      EXPECT_FALSE(Enabled(hwnd, kIdFrom));
      ASSERT_OK(automation::Click(hwnd, IDOK));
      EXPECT_OK(automation::WaitForWindowGone(hwnd));
    });
    EXPECT_EQ(r.answer, IDOK);
    EXPECT_EQ(r.use_local_subnet, 1);
    EXPECT_EQ(r.from, c.from);
    EXPECT_EQ(r.to, c.to);
  }
}

}  // namespace
}  // namespace mfd::mgmthost3
