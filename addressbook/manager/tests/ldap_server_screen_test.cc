// The LDAP server dialog on the screen, as a person uses it (the rendering
// backend on a virtual display, keys and clicks by xdotool): a server, port
// and search base typed on its two pages, Tab to Add and Return store them;
// Escape closes the dialog and keeps what was stored; Add with a listed
// server loaded into the pages adds another and keeps the loaded one.

#include <gtest/gtest.h>

#include <string>

#include "addressbook/manager/resources/ldap_ids.h"
#include "addressbook/manager/tests/ldap_server_keys.h"
#include "addressbook/manager/tests/manager_fixture.h"
#include "addressbook/manager/tests/manager_screen.h"
#include "tests/support/assert_ok.h"

namespace bookmgr_test {
namespace {

using namespace mfd::bookmgr;
using namespace mfd::ui::wx::test_support;  // NOLINT: the backend tests' helpers
using mfd::registry::Key;
using mfd::test::PressKeys;
using mfd::test::TypeText;
using mfd::ui::wx::WaitForWidget;
using mfd::ui::wx::WidgetView;

class LdapServerScreenTest : public ManagerTest {
 protected:
  void SetUp() override {
    UseVirtualDisplay();
    ManagerTest::SetUp();
  }
};

TEST_F(LdapServerScreenTest, TypedServerIsStoredAndEscapeKeepsIt) {
  RunLdapServerSettings(
      [&](HWND dialog) {
        ASSERT_TRUE(ShownAndActive(dialog));
        ASSERT_TRUE(ClickAndType(dialog, kIdLdapServer, "ldap.example.org"));

        // The second tab shows the options page.
        const HWND tab = Descendant(dialog, kIdLdapTab);
        ASSERT_NE(tab, nullptr);
        const auto tabs = WaitForWidget(tab, [](const WidgetView& v) { return v.item_x.size() == 2 && v.item_x[1] >= 0; });
        ASSERT_TRUE(tabs) << "the tabs are not shown";
        ClickAt(*tabs, tabs->item_x[1], 10);
        ASSERT_TRUE(Eventually([&] {
          auto shown = automation::IsVisible(dialog, kIdLdapPort);
          return shown.ok() && *shown;
        })) << "the options page did not show";
        ASSERT_TRUE(ClickAndType(dialog, kIdLdapPort, "10389"));
        ASSERT_TRUE(ClickAndType(dialog, kIdLdapSearchBase, "dc=example,dc=com"));

        // From the page's last field Tab goes on to Add, which Return presses.
        const HWND add = Descendant(dialog, kIdLdapAdd);
        ASSERT_TRUE(PressKeys({"Tab"}));
        ASSERT_TRUE(mfd::test::WaitForFocus(add)) << "Tab did not reach Add";
        ASSERT_TRUE(PressKeys({"Return"}));
        ASSERT_TRUE(Eventually([&] {
          auto rows = automation::GetItems(dialog, kIdLdapList);
          return rows.ok() && *rows == std::vector<std::string>{"ldap.example.org"};
        })) << "the server is not listed";

        // The pages start again, the server field focused: a name typed
        // there and left, Escape closes without storing it.
        const HWND server = Descendant(dialog, kIdLdapServer);
        ASSERT_TRUE(mfd::test::WaitForFocus(server)) << "the server field has no focus on the screen";
        ASSERT_TRUE(TypeText("other.example.org"));
        ASSERT_TRUE(Eventually([&] { return TextOf(dialog, kIdLdapServer) == "other.example.org"; }));
        ASSERT_TRUE(PressKeys({"Escape"}));
        EXPECT_OK(automation::WaitForWindowGone(dialog, std::chrono::seconds(20)));
      },
      std::chrono::seconds(30));
  EXPECT_EQ(StoredCount(), 1u);
  const Key key = Key::Open(HKEY_CURRENT_USER, ServerKey(1));
  ASSERT_TRUE(key);
  EXPECT_EQ(key.GetString("LDAP Server"), "ldap.example.org");
  EXPECT_EQ(key.GetString("Port Number"), "10389");
  EXPECT_EQ(key.GetString("Search Base"), "dc=example,dc=com");
  EXPECT_EQ(key.GetDword("SSL"), 0u);
}

// Add with a listed server loaded replaced it: two servers before, two after.
TEST_F(LdapServerScreenTest, AddWithAServerLoadedKeepsBoth) {
  RunLdapServerSettings(
      [&](HWND dialog) {
        ASSERT_TRUE(ShownAndActive(dialog));
        auto listed = [&](const std::vector<std::string>& names) {
          return Eventually([&] {
            auto rows = automation::GetItems(dialog, kIdLdapList);
            return rows.ok() && *rows == names;
          });
        };
        for (const char* name : {"a.example.org", "b.example.org"}) {
          ASSERT_TRUE(ClickAndType(dialog, kIdLdapServer, name));
          ASSERT_TRUE(ClickControl(dialog, kIdLdapAdd));
        }
        ASSERT_TRUE(listed({"b.example.org", "a.example.org"})) << "the two servers are not listed";

        // The lower row loads a.example.org into the pages.
        const HWND list = Descendant(dialog, kIdLdapList);
        const POINT row = ScreenPointOfRow(list, 1);
        ASSERT_GE(row.x, 0) << "the list shows no rows";
        ASSERT_TRUE(mfd::test::ClickAt(row.x + 10, row.y));
        ASSERT_TRUE(Eventually([&] { return TextOf(dialog, kIdLdapServer) == "a.example.org"; }))
            << "the click did not load the server";
        ASSERT_TRUE(ClickAndType(dialog, kIdLdapServer, "c.example.org"));
        ASSERT_TRUE(ClickControl(dialog, kIdLdapAdd));
        EXPECT_TRUE(listed({"c.example.org", "b.example.org", "a.example.org"}))
            << "Add did not keep the loaded server";
        ASSERT_TRUE(PressKeys({"Escape"}));
        EXPECT_OK(automation::WaitForWindowGone(dialog, std::chrono::seconds(20)));
      },
      std::chrono::seconds(60));
  EXPECT_EQ(StoredCount(), 3u);
  for (int n = 1; n <= 3; ++n) {
    const Key key = Key::Open(HKEY_CURRENT_USER, ServerKey(n));
    ASSERT_TRUE(key) << n;
    EXPECT_EQ(key.GetString("LDAP Server"), std::string(1, static_cast<char>('a' + n - 1)) + ".example.org");
  }
}

}  // namespace
}  // namespace bookmgr_test
