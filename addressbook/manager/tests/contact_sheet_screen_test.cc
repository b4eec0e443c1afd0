// The contact sheet of a new contact on the screen, as a person uses it
// (the rendering backend on a virtual display, keys and clicks by xdotool):
// a name and a fax number clicked into and typed, Return stores the
// contact; Escape stores nothing; Control with Tab or the page keys turns
// the sheet's pages.

#include <gtest/gtest.h>

#include <string>

#include "addressbook/manager/sheets/sheet_ids.h"
#include "addressbook/manager/tests/manager_fixture.h"
#include "addressbook/manager/tests/manager_screen.h"
#include "platform/ui/property_sheet.h"
#include "tests/support/assert_ok.h"

namespace bookmgr_test {
namespace {

using namespace mfd::bookmgr;
using namespace mfd::ui::wx::test_support;  // NOLINT: the backend tests' helpers

class ContactSheetScreenTest : public ManagerTest {
 protected:
  void SetUp() override {
    UseVirtualDisplay();
    ManagerTest::SetUp();
  }
};

TEST_F(ContactSheetScreenTest, TypedContactIsStoredOnReturnAndNothingOnEscape) {
  const struct {
    const char* closing_key;
    char result;
  } cases[] = {{"Escape", 0}, {"Return", 1}};  // nothing stored before the second
  for (const auto& c : cases) {
    SCOPED_TRACE(c.closing_key);
    Manager manager;
    ASSERT_NE(manager.add_or_get_contact, nullptr);
    ContactEntry entry{};
    const char result = NewContactSheet(&entry, [&](HWND sheet) {
      ASSERT_NE(sheet, nullptr);
      ASSERT_TRUE(ShownAndActive(sheet));
      ClickAndType(sheet, kIdName1, "Anna");
      ClickAndType(sheet, kIdName2, "Berg");
      ClickAndType(sheet, kIdFax1, "0311 2222");
      ASSERT_TRUE(mfd::test::PressKeys({c.closing_key}));
      EXPECT_OK(automation::WaitForWindowGone(sheet, std::chrono::seconds(20)));
    });
    EXPECT_EQ(result, c.result);
    const ContactEntry stored = Books().Read(kContactsBook, 1);
    if (c.result == 1) {
      EXPECT_EQ(entry.contact_id, 1);
      EXPECT_STREQ(stored.first_name, "Anna");
      EXPECT_STREQ(stored.last_name, "Berg");
      EXPECT_STREQ(stored.fax_number, "0311 2222");
    } else {
      EXPECT_EQ(stored.first_name[0], '\0') << "nothing may be stored";
    }
  }
}

TEST_F(ContactSheetScreenTest, ControlKeysTurnThePagesFromAField) {
  Manager manager;
  ASSERT_NE(manager.add_or_get_contact, nullptr);
  ContactEntry entry{};
  const char result = NewContactSheet(&entry, [&](HWND sheet) {
    ASSERT_NE(sheet, nullptr);
    ASSERT_TRUE(ShownAndActive(sheet));
    const HWND tabs = Descendant(sheet, kSheetTabId);
    ASSERT_NE(tabs, nullptr);
    ClickAndType(sheet, kIdName1, "Anna");  // the keys come from inside a field
    // The private book's sheet has two pages: each key turns to the other.
    for (const char* key : {"ctrl+Tab", "ctrl+Tab", "ctrl+Next", "ctrl+Prior", "ctrl+shift+Tab"}) {
      SCOPED_TRACE(key);
      auto before = automation::GetSelection(sheet, kSheetTabId);
      ASSERT_OK(before);
      const int wanted = 1 - *before;
      ASSERT_TRUE(mfd::test::PressKeys({key}));
      EXPECT_TRUE(Eventually([&] {
        auto now = automation::GetSelection(sheet, kSheetTabId);
        return now.ok() && *now == wanted;
      })) << "the sheet stays on page " << *before;
      EXPECT_TRUE(mfd::ui::wx::WaitForWidget(tabs, [&](const mfd::ui::wx::WidgetView& w) { return w.selection == wanted; }))
          << "the tab strip shows page " << wanted;
    }
    ASSERT_TRUE(mfd::test::PressKeys({"Escape"}));
    EXPECT_OK(automation::WaitForWindowGone(sheet, std::chrono::seconds(20)));
  });
  EXPECT_EQ(result, 0);
}

}  // namespace
}  // namespace bookmgr_test
