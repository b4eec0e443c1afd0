// The contact sheet of a new contact on the screen, as a person uses it
// (the rendering backend on a virtual display, keys and clicks by xdotool):
// a name and a fax number clicked into and typed, Return stores the
// contact; Escape stores nothing; Control with Tab or the page keys turns
// the sheet's pages.

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "addressbook/manager/resources/sheet_ids.h"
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
      ASSERT_TRUE(ClickAndType(sheet, kIdName1, "Anna"));
      ASSERT_TRUE(ClickAndType(sheet, kIdName2, "Berg"));
      ASSERT_TRUE(ClickAndType(sheet, kIdFax1, "0311 2222"));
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

// Every field of a new contact typed into as a person does, page by page:
// the sheet stays open while each text arrives whole, and Return stores all.
TEST_F(ContactSheetScreenTest, TypingIntoEveryFieldKeepsTheSheetOpen) {
  const std::pair<int, const char*> personal[] = {
      {kIdName1, "Anna Maria"},  {kIdName2, "Berg-Ohlsson"}, {kIdCompany, "Acme & Sons"},
      {kIdDepartment, "Sales"},  {kIdNotes, "Calls after ten"}, {kIdFax1, "+49 30 1234"},
      {kIdFax2, "0311 2222"},    {kIdEmail, "anna@mail-host.example.com"},
  };
  Manager manager;
  ContactEntry entry{};
  const char result = NewContactSheet(&entry, [&](HWND sheet) {
    ASSERT_TRUE(ShownAndActive(sheet));
    for (const auto& [id, text] : personal) {
      SCOPED_TRACE(id);
      ASSERT_TRUE(ClickAndType(sheet, id, text));
      ASSERT_TRUE(*automation::IsVisible(sheet, kSheetTabId)) << "the sheet went while typing";
    }
    ASSERT_OK(automation::Select(sheet, kSheetTabId, 1));
    ASSERT_TRUE(ClickControl(sheet, kIdUseSubAddSid));
    ASSERT_TRUE(ClickAndType(sheet, kIdSubAddress, "12#"));
    ASSERT_TRUE(ClickAndType(sheet, kIdSenderId, "34*"));
    ASSERT_TRUE(mfd::test::PressKeys({"Return"}));
    EXPECT_OK(automation::WaitForWindowGone(sheet, std::chrono::seconds(20)));
  });
  ASSERT_EQ(result, 1);
  const ContactEntry stored = Books().Read(kContactsBook, entry.contact_id);
  EXPECT_STREQ(stored.first_name, "Anna Maria");
  EXPECT_STREQ(stored.last_name, "Berg-Ohlsson");
  EXPECT_STREQ(stored.company_name, "Acme & Sons");
  EXPECT_STREQ(stored.department_name, "Sales");
  EXPECT_STREQ(stored.notes, "Calls after ten");
  EXPECT_STREQ(stored.fax_number, "+49 30 1234");
  EXPECT_STREQ(stored.fax_number2, "0311 2222");
  EXPECT_STREQ(stored.email_address, "anna@mail-host.example.com");
  EXPECT_STREQ(stored.sub_address, "12#");
  EXPECT_STREQ(stored.sender_identification, "34*");
}

// The group sheet's name typed letter by letter, spaces and capitals
// included, keeps the sheet open; Return stores the group.
TEST_F(ContactSheetScreenTest, TypingAGroupNameKeepsTheSheetOpen) {
  Manager manager;
  char name[65] = "";
  const int key = RunExport<int>(
      [&] { return manager.add_or_get_group(AnsiText(59).c_str(), name, 0, 0); },
      [&] {
        HWND sheet = WaitForSheet(Text(56));
        ASSERT_TRUE(ShownAndActive(sheet));
        ASSERT_TRUE(ClickAndType(sheet, kIdGroupName, "Sales Team North"));
        ASSERT_TRUE(*automation::IsVisible(sheet, kSheetTabId)) << "the sheet went while typing";
        ASSERT_TRUE(mfd::test::PressKeys({"Return"}));
        EXPECT_OK(automation::WaitForWindowGone(sheet, std::chrono::seconds(20)));
      });
  EXPECT_EQ(key, 1);
  EXPECT_STREQ(name, "Sales Team North");
}

// What a person types as a new contact's sheet comes up is the name.
TEST_F(ContactSheetScreenTest, TypingAsTheSheetOpensFillsTheName) {
  Manager manager;
  ContactEntry entry{};
  const char result = NewContactSheet(&entry, [&](HWND sheet) {
    ASSERT_TRUE(ShownAndActive(sheet));
    ASSERT_TRUE(mfd::test::TypeText("Anna"));
    EXPECT_TRUE(Eventually([&] { return TextOf(sheet, kIdName1) == "Anna"; }))
        << "typed into the name: " << TextOf(sheet, kIdName1);
    ASSERT_TRUE(mfd::test::PressKeys({"Escape"}));
    EXPECT_OK(automation::WaitForWindowGone(sheet, std::chrono::seconds(20)));
  });
  EXPECT_EQ(result, 0);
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
    ASSERT_TRUE(ClickAndType(sheet, kIdName1, "Anna"));  // the keys come from inside a field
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
