// The contact sheet of a new contact on the screen, as a person uses it
// (the rendering backend on a virtual display, keys and clicks by xdotool):
// a name and a fax number clicked into and typed, Return stores the
// contact; Escape stores nothing.

#include <gtest/gtest.h>

#include <string>

#include "addressbook/manager/sheet_ids.h"
#include "addressbook/manager/tests/manager_fixture.h"
#include "addressbook/manager/tests/manager_screen.h"
#include "tests/support/assert_ok.h"

namespace bookmgr_test {
namespace {

using namespace mfd::bookmgr;
using namespace mfd::ui::wx::test_support;  // NOLINT: the backend tests' helpers

constexpr char kPrivateBook[] = "KVConDB";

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
    const char result = RunExport<char>(
        [&] { return manager.add_or_get_contact(&entry, nullptr, 0, 0); },
        [&] {
          const HWND sheet = WaitForSheet(Text(53));
          ASSERT_NE(sheet, nullptr);
          ASSERT_TRUE(ShownAndActive(sheet));
          ClickAndType(sheet, kIdName1, "Anna");
          ClickAndType(sheet, kIdName2, "Berg");
          ClickAndType(sheet, kIdFax1, "0311 2222");
          ASSERT_TRUE(mfd::test::PressKeys({c.closing_key}));
          EXPECT_OK(automation::WaitForWindowGone(sheet, std::chrono::seconds(20)));
        });
    EXPECT_EQ(result, c.result);
    const ContactEntry stored = Books().Read(kPrivateBook, 1);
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

}  // namespace
}  // namespace bookmgr_test
