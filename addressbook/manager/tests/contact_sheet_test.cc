// AddOrGetContact and the contact sheet under code page 1252, driven
// through automation with the real contactdb.so and KVLang.so.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "addressbook/manager/resources/sheet_ids.h"
#include "addressbook/manager/tests/manager_fixture.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/help.h"
#include "platform/ui/message_box.h"
#include "platform/ui/property_sheet.h"
#include "platform/ui/text_metrics.h"
#include "platform/win32/module.h"
#include "tests/support/assert_ok.h"
#include "tests/support/recording_opener.h"
#include "tests/support/test_env.h"

namespace bookmgr_test {
namespace {

using namespace mfd::bookmgr;

// Both fixtures are empty and add nothing to ManagerTest. They split the tests into two suites
// with names of their own, so that either can be run alone with a gtest filter.
class AddOrGetContactTest : public ManagerTest {};
class ContactSheetTest : public ManagerTest {};

// Room a button's text loses to what is drawn beside it: the box or circle
// of a check box or radio button, the frame's corner before a group's title.
int ButtonTextInset(DWORD style) {
  // The button kind is a number kept in the low bits of the style, not a set of flags, so it is
  // masked out and compared whole. BS_GROUPBOX is 7 and BS_DEFPUSHBUTTON is 1, so a test for the
  // single bit would take a group box for a default push button.
  const DWORD kind = style & BS_TYPEMASK;
  if (kind == BS_GROUPBOX) return 16;
  if (kind == BS_PUSHBUTTON || kind == BS_DEFPUSHBUTTON) return 4;
  // Any kind not named above gets the widest inset, that of a check box or radio button: one 100
  // wide leaves its text 80.
  return 20;
}

// Calls `visit` on the window thread for every control under `window`, at
// any depth.
void ForEachControl(HWND window, const std::function<void(CWnd*)>& visit) {
  // A failure to reach the window thread is recorded here and not returned. Without that, CutTexts
  // would come back empty, which is just what its caller hopes to see.
  EXPECT_OK(automation::OnWindowThread(window, [&](CWnd& top) {
    // An explicit stack takes the place of recursion. It starts with the children of `top`, so
    // `window` itself is not visited, and the last child pushed is taken first. Callers therefore
    // must not rely on the order of the controls.
    std::vector<CWnd*> stack = top.GetChildren();
    while (!stack.empty()) {
      CWnd* w = stack.back();
      stack.pop_back();
      // The children are pushed before `visit` runs, so they are reached even when `visit` returns
      // early for their parent.
      for (CWnd* child : w->GetChildren()) stack.push_back(child);
      visit(w);
    }
  }));
}

// The labels, check boxes and group titles under `window` whose text is
// wider, in the control's font, than the control leaves it.
std::vector<std::string> CutTexts(HWND window) {
  std::vector<std::string> cut;
  ForEachControl(window, [&](CWnd* w) {
    const std::string kind = w->GetClassName();
    const std::string text = w->GetWindowText();
    // This return skips one control and the walk goes on to the next. Other classes, such as edit
    // fields, are left out because a text longer than the field is normal there.
    if (text.empty() || (kind != "Static" && kind != "Button")) return;
    RECT frame{};
    w->GetClientRect(&frame);
    // A client rectangle starts at 0, so its right edge is the width. A label may use all of it,
    // while a check box 120 wide has room for 100.
    const int room = frame.right - (kind == "Button" ? ButtonTextInset(w->GetStyle()) : 0);
    HDC dc = GetDC(w->m_hWnd);
    // A device context from GetDC starts with the system font, whose widths would be wrong for
    // this control, so the control's own font goes in before measuring. The old object is selected
    // again before the context is released.
    HGDIOBJ old = SelectObject(dc, mfd::ui::GetWindowFont(w->m_hWnd));
    SIZE extent{};
    GetTextExtentPoint32(dc, text.c_str(), static_cast<int>(text.size()), &extent);
    SelectObject(dc, old);
    ReleaseDC(w->m_hWnd, dc);
    // A text exactly as wide as its room still fits. The entry carries both widths, as in "Label
    // (104 > 100)", so a failure shows how much is missing.
    if (extent.cx > room) {
      cut.push_back(text + " (" + std::to_string(extent.cx) + " > " + std::to_string(room) + ")");
    }
  });
  return cut;
}

// Each refused call must return 0 and show its message in a box. In RunExport the first lambda
// makes the call and the second answers what the call puts on the screen.
TEST_F(AddOrGetContactTest, RefusesBadArgumentsAndUnknownBooks) {
  Manager manager;
  ASSERT_NE(manager.add_or_get_contact, nullptr);
  ContactEntry entry = Contact("Anna", "Berg");
  struct Case {
    const char* what;
    ContactEntry* entry;
    const char* book;
    int key;
    int mode;
    UINT message;
  };
  // The table below keeps bare char pointers into this string, so it has to live as long as the
  // cases do.
  const std::string private_name = AnsiText(59);
  const Case cases[] = {
      {"group key above 200", &entry, private_name.c_str(), 201, 0, 102},
      {"negative group key", &entry, private_name.c_str(), -1, 0, 102},
      {"no entry", nullptr, private_name.c_str(), 0, 1, 102},
      // The empty file name of an unknown book cannot be opened.
      {"a book none of the six", &entry, "Another Book", 0, 1, 344},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string text;
    const char result = RunExport<char>(
        [&] { return manager.add_or_get_contact(c.entry, c.book, c.key, c.mode); },
        [&] { text = AnswerBox(); });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(text, Text(c.message));
  }
  // A read of id 1 that comes back with contact_id 0 is taken as proof that the refused calls
  // added no contact.
  EXPECT_EQ(Books().Read(kContactsBook, 1).contact_id, 0) << "nothing may be stored";
}

TEST_F(AddOrGetContactTest, CancelledNewContactNeverLoadsTheDatabase) {
  ContactEntry entry{};
  const char result = NewContactSheet(&entry, [&](HWND sheet) {
    // An ASSERT inside a driver lambda returns from the lambda alone. The checks after
    // NewContactSheet still run when it fails.
    ASSERT_OK(automation::Click(sheet, IDCANCEL));
  });
  EXPECT_EQ(result, 0);
  // GetModuleHandle finds a module that is already loaded and does not load one itself, so the
  // check cannot bring about what it tests for.
  EXPECT_EQ(GetModuleHandle("contactdb.dll"), nullptr);
}

// One sheet is taken through a refusal and then a success: the first OK stops at the fax number,
// the second stores the contact after the number is corrected in the open sheet.
TEST_F(AddOrGetContactTest, NewContactIsStoredWithItsComposedDisplayName) {
  ContactEntry entry{};
  const char result = NewContactSheet(&entry, [&](HWND sheet) {
    // A selection of -1 means that no entry is chosen.
    EXPECT_EQ(*automation::GetSelection(sheet, kIdOneTouch), -1);
    EXPECT_FALSE(*automation::IsVisible(sheet, kIdFurigana));
    // Here the lookup itself must fail, because the button does not exist. The furigana field
    // above does exist and is merely hidden, so its result can be dereferenced.
    EXPECT_FALSE(automation::IsVisible(sheet, ID_APPLY_NOW).ok()) << "no Apply button";
    EXPECT_TRUE(*automation::IsVisible(sheet, IDHELP));
    ASSERT_OK(automation::SelectText(sheet, kIdPrefix, "Dr."));
    ASSERT_OK(automation::SetText(sheet, kIdName1, "Anna"));
    ASSERT_OK(automation::SetText(sheet, kIdName2, "Berg"));
    ASSERT_OK(automation::OpenDropDown(sheet, kIdDisplayName));
    // The prefix leads every composition. The names follow as first and last, last and first, and
    // last and first joined by a comma without a space. The first of the three is the one the
    // field shows unasked.
    EXPECT_EQ(*automation::GetItems(sheet, kIdDisplayName),
              (std::vector<std::string>{"Dr. Anna Berg", "Dr. Berg Anna", "Dr. Berg,Anna"}));
    EXPECT_EQ(*automation::GetText(sheet, kIdDisplayName), "Dr. Anna Berg");
    // The parentheses are what gets this number refused: the number accepted below lacks them but
    // still has a plus, a hyphen and a space, and adds a star and a hash.
    ASSERT_OK(automation::SetText(sheet, kIdFax1, "+49 (30) 1234"));
    ASSERT_OK(automation::Click(sheet, IDOK));
    EXPECT_EQ(AnswerBox(), Text(89));
    EXPECT_EQ(WaitForFocus(sheet, kIdFax1), kIdFax1);
    EXPECT_EQ(*automation::GetText(sheet, kIdFax1), "+49 (30) 1234") << "kept, not emptied";
    ASSERT_OK(automation::SetText(sheet, kIdFax1, "+49-30 1234*#"));
    ASSERT_OK(automation::Click(sheet, IDOK));
  });
  // This has to be an ASSERT, because entry.contact_id names a stored contact only after a
  // successful call.
  ASSERT_EQ(result, 1);
  // The entry started out zeroed, so the id used here was written into it by the call. Reading the
  // book again checks what was stored, not what the sheet held.
  const ContactEntry stored = Books().Read(kContactsBook, entry.contact_id);
  EXPECT_STREQ(stored.first_name, "Anna");
  EXPECT_STREQ(stored.last_name, "Berg");
  EXPECT_STREQ(stored.prefix, "Dr.");
  EXPECT_STREQ(stored.display_name, "Dr. Anna Berg");
  EXPECT_STREQ(stored.fax_number, "+49-30 1234*#");
}

// The personal page's checks in their order: message, focused control and
// whether the field is emptied when it gets the focus back.
TEST_F(ContactSheetTest, PersonalChecksReturnToTheFailedField) {
  struct Case {
    const char* what;
    // The fields are filled in the order listed, and those not listed stay as a new contact has
    // them.
    std::vector<std::pair<int, std::string>> fields;
    UINT message;
    int focused;
    std::string left;  // the field's text once it has the focus again
  };
  // Each case passes the checks before its own and fails at the next, so the rows follow the order
  // of the checks. "blank company" has a last name to get past the name checks, and "blank e-mail"
  // has a fax number as well. Spaces are not the same as nothing: an empty name gives 466, three
  // spaces give 200. Blank texts are emptied, but a fax number with wrong content, such as "+-*#"
  // without a digit, is kept for correcting.
  const Case cases[] = {
      {"no name", {{kIdFax1, "1"}}, 466, kIdName1, ""},
      {"blank first name", {{kIdName1, "   "}, {kIdFax1, "1"}}, 200, kIdName1, ""},
      {"blank company", {{kIdName2, "Berg"}, {kIdCompany, " "}, {kIdFax1, "1"}}, 202, kIdCompany, ""},
      {"neither fax nor e-mail", {{kIdName2, "Berg"}}, 331, kIdFax1, ""},
      {"fax of signs only", {{kIdName2, "Berg"}, {kIdFax1, "+-*#"}}, 256, kIdFax1, "+-*#"},
      {"second fax with a letter", {{kIdName2, "Berg"}, {kIdFax1, "1"}, {kIdFax2, "1a"}}, 90, kIdFax2, "1a"},
      {"blank e-mail", {{kIdName2, "Berg"}, {kIdFax1, "1"}, {kIdEmail, "  "}}, 206, kIdEmail, ""},
  };
  Manager manager;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ContactEntry entry{};
    RunExport<char>([&] { return manager.add_or_get_contact(&entry, nullptr, 0, 0); },
                    [&] {
                      HWND sheet = WaitForSheet(Text(53));
                      for (const auto& [id, text] : c.fields) ASSERT_OK(automation::SetText(sheet, id, text));
                      // OK is pressed from the second page, so finding page 0 selected afterwards
                      // shows that the failed check turned the page back.
                      ASSERT_OK(automation::Select(sheet, kSheetTabId, 1));
                      ASSERT_OK(automation::Click(sheet, IDOK));
                      EXPECT_EQ(AnswerBox(), Text(c.message));
                      EXPECT_EQ(*automation::GetSelection(sheet, kSheetTabId), 0);
                      EXPECT_EQ(WaitForFocus(sheet, c.focused), c.focused);
                      EXPECT_EQ(*automation::GetText(sheet, c.focused), c.left);
                      // The refused sheet is still open and the export returns only when it
                      // closes, so each case has to cancel it.
                      ASSERT_OK(automation::Click(sheet, IDCANCEL));
                    });
  }
}

// Editing the names of a stored contact changes a display name that was
// composed from them, and keeps one the person chose.
TEST_F(ContactSheetTest, DisplayNameDerivedFromTheNamesFollowsThem) {
  struct Case {
    const char* stored_display;
    const char* shown_after;
  };
  // "Anna Berg" is what the stored names compose to, so it becomes "Anne Berg" with the new first
  // name. "The Boss" matches no composition and stays.
  const Case cases[] = {{"Anna Berg", "Anne Berg"}, {"The Boss", "The Boss"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored_display);
    ContactEntry contact = Contact("Anna", "Berg");
    // This is set after Contact has built the entry, so that the case's display name is the one
    // that gets stored.
    std::strcpy(contact.display_name, c.stored_display);
    const int id = Books().Store(kContactsBook, contact);
    ASSERT_GT(id, 0);
    // The second argument is the text number of the book's name: 59 goes with kContactsBook here,
    // and 60 goes with kDeviceBook in the device test.
    const char result = EditStoredContact(id, 59, [&](HWND sheet) {
      EXPECT_EQ(*automation::GetText(sheet, kIdDisplayName), c.stored_display);
      ASSERT_OK(automation::SetText(sheet, kIdName1, "Anne"));
      // The name is read before OK is pressed, so it must follow the typing and not wait for the
      // sheet to be confirmed.
      EXPECT_EQ(*automation::GetText(sheet, kIdDisplayName), c.shown_after);
      ASSERT_OK(automation::Click(sheet, IDOK));
    });
    ASSERT_EQ(result, 1);
    EXPECT_STREQ(Books().Read(kContactsBook, id).display_name, c.shown_after);
  }
}

// Text 920 naming the field labelled by text `label`.
std::string UnstorableMessage(UINT label) {
  // The two characters of the first "%s" give way to the label. If text 920 held no "%s", find
  // would return npos and replace would throw, so a changed message text shows up as a failed
  // test.
  std::string text = Text(920);
  return text.replace(text.find("%s"), 2, Text(label));
}

// A typed text the book's code page 1252 cannot hold is refused, naming its
// field, and the sheet stays open with the text kept rather than storing
// question marks.
TEST_F(ContactSheetTest, TextTheCodePageCannotHoldIsRefusedNamingItsField) {
  struct Case {
    int field;
    UINT label;
    std::string text;
  };
  // One character outside the code page is enough for a refusal: in "Ωmega" the other four letters
  // would fit.
  const Case cases[] = {
      {kIdName1, 3, "太郎"},
      {kIdName2, 4, "日本"},
      {kIdCompany, 7, "Ωmega"},
      {kIdNotes, 12, "東京"},
  };
  Manager manager;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ContactEntry entry{};
    const char result = RunExport<char>(
        [&] { return manager.add_or_get_contact(&entry, nullptr, 0, 0); },
        [&] {
          HWND sheet = WaitForSheet(Text(53));
          // The last name and the fax number satisfy the personal page's other checks, leaving the
          // case's text as the one reason to refuse. That text is set last, since for kIdName2 it
          // has to replace "Berg".
          ASSERT_OK(automation::SetText(sheet, kIdName2, "Berg"));
          ASSERT_OK(automation::SetText(sheet, kIdFax1, "1"));
          ASSERT_OK(automation::SetText(sheet, c.field, c.text));
          ASSERT_OK(automation::Click(sheet, IDOK));
          EXPECT_EQ(AnswerBox(), UnstorableMessage(c.label));
          EXPECT_EQ(WaitForFocus(sheet, c.field), c.field);
          EXPECT_EQ(*automation::GetText(sheet, c.field), c.text) << "kept";
          ASSERT_OK(automation::Click(sheet, IDCANCEL));
        });
    // The 0 comes from the Cancel that ends the case, after the refusal has left the sheet open.
    EXPECT_EQ(result, 0) << "nothing stored";
  }
}

// While a name the code page cannot hold is typed, the display name shows
// it as typed, never as question marks (the sheet refuses it when
// confirmed).
TEST_F(ContactSheetTest, DisplayNameShowsANameTheCodePageLacksAsTyped) {
  ContactEntry entry{};
  const char result = NewContactSheet(&entry, [&](HWND sheet) {
    ASSERT_OK(automation::SetText(sheet, kIdName1, "Αλφα"));
    ASSERT_OK(automation::SetText(sheet, kIdName2, "Βήτα"));
    EXPECT_EQ(*automation::GetText(sheet, kIdDisplayName), "Αλφα Βήτα");
    // The three forms come in the same order as for a name that can be stored, just without a
    // prefix, and the first is again the one shown.
    EXPECT_THAT(*automation::GetItems(sheet, kIdDisplayName),
                testing::ElementsAre("Αλφα Βήτα", "Βήτα Αλφα", "Βήτα,Αλφα"));
    // Replacing both names in the same sheet shows that the display name still follows the fields
    // after holding text the code page lacks.
    ASSERT_OK(automation::SetText(sheet, kIdName1, "Alfa"));
    ASSERT_OK(automation::SetText(sheet, kIdName2, "Beta"));
    EXPECT_EQ(*automation::GetText(sheet, kIdDisplayName), "Alfa Beta") << "stored names compose as before";
    ASSERT_OK(automation::Click(sheet, IDCANCEL));
  });
  EXPECT_EQ(result, 0);
}

// The texts of the controls under `window`.
std::vector<std::string> AllTexts(HWND window) {
  std::vector<std::string> texts;
  // ForEachControl leaves out `window` itself, so a sheet's title is not among the texts, while
  // the empty texts of controls are.
  ForEachControl(window, [&](CWnd* w) { texts.push_back(w->GetWindowText()); });
  return texts;
}

// Every label shows whole in the language library's text: the second fax
// field's label keeps its "2", the sending options their long names.
TEST_F(ContactSheetTest, PagesShowTheirLabelsWhole) {
  ContactEntry entry{};
  const char result = NewContactSheet(&entry, [&](HWND sheet) {
    const std::pair<int, UINT> labels[] = {{0, 10}, {1, 24}, {1, 35}, {1, 36}};  // page, text
    for (int page : {0, 1}) {
      SCOPED_TRACE(page);
      // The page is selected before its controls are walked, so that they are there to be read.
      ASSERT_OK(automation::Select(sheet, kSheetTabId, page));
      for (const auto& [on_page, text] : labels) {
        if (on_page != page) continue;
        EXPECT_THAT(AllTexts(sheet), testing::Contains(Text(text)));
      }
      // Comparing with an empty list, and not just asking whether it is empty, makes a failure
      // print each cut label with its widths.
      EXPECT_EQ(CutTexts(sheet), std::vector<std::string>{});
    }
    ASSERT_OK(automation::Click(sheet, IDCANCEL));
  });
  EXPECT_EQ(result, 0);
}

// Two wrong texts are entered together to show the order of the checks: the sub-address is refused
// first with 96, and the sender id with 199 once the sub-address is right. With the box unchecked,
// the same sheet is accepted.
TEST_F(ContactSheetTest, SubAddressChecksRunOnlyWhileTheBoxIsChecked) {
  ContactEntry entry{};
  const char result = NewContactSheet(&entry, [&](HWND sheet) {
    ASSERT_OK(automation::SetText(sheet, kIdName1, "Anna"));
    // With a name given, an e-mail address is enough for the personal page; no fax number is
    // needed.
    ASSERT_OK(automation::SetText(sheet, kIdEmail, "anna@example.org"));
    ASSERT_OK(automation::Select(sheet, kSheetTabId, 1));
    EXPECT_FALSE(*automation::IsEnabled(sheet, kIdSubAddress));
    ASSERT_OK(automation::SetCheck(sheet, kIdUseSubAddSid, 1));
    ASSERT_OK(automation::SetText(sheet, kIdSubAddress, "12a"));
    ASSERT_OK(automation::SetText(sheet, kIdSenderId, "  "));
    // Going back to the first page before OK makes the failed check turn to the second page by
    // itself.
    ASSERT_OK(automation::Select(sheet, kSheetTabId, 0));
    ASSERT_OK(automation::Click(sheet, IDOK));
    EXPECT_EQ(AnswerBox(), Text(96));
    EXPECT_EQ(*automation::GetSelection(sheet, kSheetTabId), 1);
    EXPECT_EQ(WaitForFocus(sheet, kIdSubAddress), kIdSubAddress);
    // A hash is accepted in a sub-address where the letter in "12a" was not, so the next OK gets
    // as far as the sender id.
    ASSERT_OK(automation::SetText(sheet, kIdSubAddress, "12#"));
    ASSERT_OK(automation::Click(sheet, IDOK));
    EXPECT_EQ(AnswerBox(), Text(199));
    EXPECT_EQ(WaitForFocus(sheet, kIdSenderId), kIdSenderId);
    EXPECT_EQ(*automation::GetText(sheet, kIdSenderId), "");
    // Unchecking empties both texts and skips their checks.
    ASSERT_OK(automation::SetText(sheet, kIdSenderId, "  "));
    ASSERT_OK(automation::SetCheck(sheet, kIdUseSubAddSid, 0));
    EXPECT_EQ(*automation::GetText(sheet, kIdSubAddress), "");
    EXPECT_EQ(*automation::GetText(sheet, kIdSenderId), "");
    ASSERT_OK(automation::Click(sheet, IDOK));
  });
  EXPECT_EQ(result, 1);
  const ContactEntry stored = Books().Read(kContactsBook, entry.contact_id);
  EXPECT_EQ(stored.use_sub_add_sid, 0);
  EXPECT_STREQ(stored.sub_address, "");
}

// A sub-address stored with its flag at 0 opens as an empty field and is stored empty on OK,
// although the test never edits it.
TEST_F(AddOrGetContactTest, PrivateContactWithoutTheFlagLosesItsSubAddress) {
  ContactEntry contact = Contact("Anna", "Berg");
  std::strcpy(contact.sub_address, "1234");
  std::strcpy(contact.display_name, "Anna the Agent");
  contact.use_sub_add_sid = 0;
  const int id = Books().Store(kContactsBook, contact);
  ASSERT_GT(id, 0);
  const char result = EditStoredContact(id, 59, [&](HWND sheet) {
    // A stored display name none of the compositions makes stays on top.
    ASSERT_OK(automation::SetText(sheet, kIdName1, "Anne"));
    EXPECT_EQ(*automation::GetText(sheet, kIdDisplayName), "Anna the Agent");
    // The stored name also leads the list, ahead of the forms composed from the edited names.
    EXPECT_EQ(automation::GetItems(sheet, kIdDisplayName)->front(), "Anna the Agent");
    ASSERT_OK(automation::Select(sheet, kSheetTabId, 1));
    EXPECT_EQ(*automation::GetText(sheet, kIdSubAddress), "");
    EXPECT_EQ(*automation::GetCheck(sheet, kIdUseSubAddSid), 0);
    ASSERT_OK(automation::Click(sheet, IDOK));
  });
  EXPECT_EQ(result, 1);
  const ContactEntry stored = Books().Read(kContactsBook, id);
  EXPECT_STREQ(stored.first_name, "Anne");
  EXPECT_STREQ(stored.display_name, "Anna the Agent");
  EXPECT_STREQ(stored.sub_address, "");
}

// A contact of the device book can be looked at but not changed, so Cancel is the one button that
// ends this sheet and the result is 0.
TEST_F(AddOrGetContactTest, DeviceContactIsReadOnlyOnThreePages) {
  ContactEntry contact = Contact("Anna", "Berg");
  std::strcpy(contact.sub_address, "12");
  std::strcpy(contact.sender_identification, "34");
  std::strcpy(contact.security_text1, "operator");
  contact.use_sub_add_sid = 0;
  const int id = Books().Store(kDeviceBook, contact);
  ASSERT_GT(id, 0);
  const char result = EditStoredContact(id, 60, [&](HWND sheet) {
    EXPECT_EQ(automation::GetItems(sheet, kSheetTabId)->size(), 3u);
    // The OK button is still in the sheet and is hidden, and Cancel carries text 127 in its place.
    EXPECT_FALSE(*automation::IsVisible(sheet, IDOK));
    EXPECT_EQ(*automation::GetText(sheet, IDCANCEL), Text(127));
    // A field counts as read-only when automation is refused in setting its text, so the failing
    // call is the result wanted here.
    EXPECT_FALSE(automation::SetText(sheet, kIdName1, "x").ok()) << "read-only";
    ASSERT_OK(automation::Select(sheet, kSheetTabId, 1));
    // The flag is stored as 0 here too, yet the box shows checked and both texts appear. In the
    // private book the same flag empties the sub-address.
    EXPECT_EQ(*automation::GetCheck(sheet, kIdUseSubAddSid), 1);
    EXPECT_EQ(*automation::GetText(sheet, kIdSubAddress), "12");
    EXPECT_EQ(*automation::GetText(sheet, kIdSenderId), "34");
    EXPECT_FALSE(automation::SetText(sheet, kIdSubAddress, "9").ok()) << "read-only";
    ASSERT_OK(automation::Select(sheet, kSheetTabId, 2));
    EXPECT_EQ(*automation::GetText(sheet, kIdSecurity1), "operator");
    EXPECT_FALSE(automation::SetText(sheet, kIdSecurity1, "x").ok()) << "read-only";
    ASSERT_OK(automation::Click(sheet, IDCANCEL));
  });
  EXPECT_EQ(result, 0);
}

TEST_F(AddOrGetContactTest, FullBookWarnsAndStoresNothing) {
  Books books;
  // The ASSERT stops at the first contact that cannot be stored, so the sheet opens on a book
  // known to hold 2000.
  for (int n = 0; n < 2000; ++n) ASSERT_GT(books.Store(kContactsBook, Contact("A", "B")), 0);
  ContactEntry entry{};
  std::string warning;
  const char result = NewContactSheet(&entry, [&](HWND sheet) {
    ASSERT_OK(automation::SetText(sheet, kIdName1, "Anna"));
    ASSERT_OK(automation::SetText(sheet, kIdFax1, "1"));
    ASSERT_OK(automation::Click(sheet, IDOK));
    // The box is answered directly and not through AnswerBox, which hands back just the text,
    // because its type is checked as well.
    auto box = automation::AnswerMessageBox(IDOK, std::chrono::seconds(10));
    ASSERT_OK(box);
    warning = box->text;
    // The icon is one value inside the type, next to the bits for the buttons. MB_ICONWARNING
    // (0x30) contains the bits of both MB_ICONERROR (0x10) and MB_ICONQUESTION (0x20), so it is
    // masked and compared whole.
    EXPECT_EQ(box->type & MB_ICONMASK, MB_ICONWARNING);
  });
  // Nobody clicks Cancel here: once the warning is answered the sheet closes and the call reports
  // 0.
  EXPECT_EQ(result, 0);
  EXPECT_EQ(warning, Text(209));
}

TEST_F(ContactSheetTest, HelpOpensTheContextOfANewContactFromTheSystemFolder) {
  const std::filesystem::path folder = mfd::test::SandboxDir() / "system";
  std::filesystem::create_directories(folder);
  ::setenv("SYSTEM_FOLDER", folder.c_str(), 1);
  const std::filesystem::path file = folder / Text(238);
  // The first press needs the help file to be absent. Removing a file that is not there is no
  // error.
  std::filesystem::remove(file);
  // The opener has to exist before Help is pressed, so that the request to open the file is
  // recorded.
  const mfd::test::RecordingOpener opener;
  Manager manager;
  // Runs one new contact sheet, presses Help and cancels. It returns the text of the box that came
  // up, or an empty string when the help file exists and no box is expected.
  auto press_help = [&] {
    ContactEntry entry{};
    std::string box;
    RunExport<char>([&] { return manager.add_or_get_contact(&entry, nullptr, 0, 0); },
                    [&] {
                      HWND sheet = WaitForSheet(Text(53));
                      ASSERT_OK(automation::Click(sheet, IDHELP));
                      if (!std::filesystem::exists(file)) box = AnswerBox();
                      ASSERT_OK(automation::Click(sheet, IDCANCEL));
                    });
    return box;
  };
  // Calls recorded earlier would spoil the counts below, so the record is emptied first.
  ClearRecordedHelpCalls();
  EXPECT_EQ(press_help(), Text(341)) << "no help file";
  EXPECT_TRUE(RecordedHelpCalls().empty());
  // The temporary stream closes at the end of this statement, so the file is there before Help is
  // pressed again.
  std::ofstream(file) << "help";
  EXPECT_EQ(press_help(), "");
  const std::vector<HelpCall> calls = RecordedHelpCalls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].file, file.string());
  EXPECT_EQ(calls[0].command, HH_HELP_CONTEXT);
  EXPECT_EQ(calls[0].data, 1000u);
  // The opener is handed the file alone. The context number 1000 is seen only in the recorded help
  // call.
  EXPECT_EQ(opener.Calls(), std::vector<std::vector<std::string>>{{file.string()}});
  ::unsetenv("SYSTEM_FOLDER");
}

}  // namespace
}  // namespace bookmgr_test
