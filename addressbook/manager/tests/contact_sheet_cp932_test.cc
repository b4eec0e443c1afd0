// The contact sheet under the Japanese code page 932: the name boxes in
// last-name-first order, the furigana field and its checks, and what each
// field asks of the input method.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <string>

#include "addressbook/manager/resources/sheet_ids.h"
#include "addressbook/manager/tests/manager_fixture.h"
#include "platform/ui/input_method.h"
#include "platform/ui/property_sheet.h"
#include "platform/ui/wnd.h"
#include "tests/support/assert_ok.h"

namespace bookmgr_test {
namespace {

using namespace mfd::bookmgr;

// The code page is read once per process, before the first test touches it.
const bool kCodePageSet = setenv("ANSI_CODEPAGE", "932", 1) == 0;

// Stored entries are compared with these Shift-JIS bytes, control texts with the UTF-8 forms
// below; both spell the same two names.
const std::string kTaro = "\x91\xBE\x98\x59";    // Taro in Shift-JIS
const std::string kYamada = "\x8E\x52\x93\x63";  // Yamada
constexpr char kTaroUtf8[] = "太郎";
constexpr char kYamadaUtf8[] = "山田";

class ContactSheet932Test : public ManagerTest {
 protected:
  void SetUp() override {
    // A failed assertion returns at once, so neither the base set-up nor the test body runs under
    // the wrong code page.
    ASSERT_TRUE(kCodePageSet);
    ManagerTest::SetUp();
  }
};

// The input-method state the control `id` asked for.
mfd::ui::InputMethodState InputStateOf(HWND sheet, int id) {
  mfd::ui::InputMethodState state;
  EXPECT_TRUE(automation::OnWindowThread(sheet, [&](CWnd& window) {
    // The controls sit on the sheet's pages, not on the sheet itself, so each child window is
    // asked for the id. If none has it, the state stays as constructed.
    for (CWnd* child : window.GetChildren()) {
      if (CWnd* control = child->GetDlgItem(id)) state = mfd::ui::InputMethodStateOf(control->m_hWnd);
    }
  }).ok());
  return state;
}

// Gives control `id` the focus on the sheet's thread.
void Focus(HWND sheet, int id) {
  // SetFocus works only on windows of the calling thread, hence the detour through the sheet's
  // own.
  EXPECT_TRUE(automation::OnWindowThread(sheet, [&](CWnd& window) {
    for (CWnd* child : window.GetChildren()) {
      if (CWnd* control = child->GetDlgItem(id)) control->SetFocus();
    }
  }).ok());
}

// The names are swapped once when the sheet is filled and once when it is confirmed. Pressing OK
// without an edit shows that the two swaps cancel out; if only one took place, the stored first
// and last name would come back exchanged.
TEST_F(ContactSheet932Test, NamesShowLastNameFirstAndComeBackUnchanged) {
  const int id = Books().Store(kContactsBook, Contact(kTaro, kYamada));
  ASSERT_GT(id, 0);
  const char result = EditStoredContact(id, 59, [&](HWND sheet) {
    EXPECT_EQ(*automation::GetText(sheet, kIdName1), kYamadaUtf8);
    EXPECT_EQ(*automation::GetText(sheet, kIdName2), kTaroUtf8);
    EXPECT_TRUE(*automation::IsVisible(sheet, kIdFurigana));
    EXPECT_FALSE(*automation::IsVisible(sheet, kIdPrefix)) << "no prefixes under 932";
    ASSERT_OK(automation::Click(sheet, IDOK));
  });
  EXPECT_EQ(result, 1);
  const ContactEntry stored = Books().Read(kContactsBook, id);
  EXPECT_EQ(std::string(stored.first_name), kTaro);
  EXPECT_EQ(std::string(stored.last_name), kYamada);
}

// The first box holds the last name under 932: its label says so, and
// what is typed under each label is stored as that part of the name.
TEST_F(ContactSheet932Test, NameBoxesAreStoredAsTheirLabelsSay) {
  ContactEntry entry{};
  const char result = NewContactSheet(&entry, [&](HWND sheet) {
    EXPECT_EQ(*automation::GetText(sheet, 1007), Text(4)) << "beside the first box";
    EXPECT_EQ(*automation::GetText(sheet, 1009), Text(3)) << "beside the second box";
    ASSERT_OK(automation::SetText(sheet, kIdName1, kYamadaUtf8));
    ASSERT_OK(automation::SetText(sheet, kIdName2, kTaroUtf8));
    ASSERT_OK(automation::SetText(sheet, kIdFax1, "1"));
    ASSERT_OK(automation::Click(sheet, IDOK));
  });
  ASSERT_EQ(result, 1);
  // The entry began zeroed; the confirmed sheet has put the new contact's number into it, which is
  // how the stored record is found.
  const ContactEntry stored = Books().Read(kContactsBook, entry.contact_id);
  EXPECT_EQ(std::string(stored.last_name), kYamada);
  EXPECT_EQ(std::string(stored.first_name), kTaro);
}

TEST_F(ContactSheet932Test, FuriganaMustBeKatakana) {
  struct Case {
    const char* what;
    const char* furigana;
    bool passes;
  };
  // The first two rows differ only in the space: the ASCII one passes, the ideographic one is
  // refused although the katakana around it is the same.
  const Case cases[] = {
      {"katakana with ASCII spaces", "ヤマダ タロウ", true},
      {"ideographic space", "ヤマダ　タロウ", false},
      {"hiragana", "やまだ", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ContactEntry entry{};
    const char result = NewContactSheet(&entry, [&](HWND sheet) {
      ASSERT_OK(automation::SetText(sheet, kIdName1, kYamadaUtf8));
      ASSERT_OK(automation::SetText(sheet, kIdFax1, "1"));
      ASSERT_OK(automation::SetText(sheet, kIdFurigana, c.furigana));
      ASSERT_OK(automation::Click(sheet, IDOK));
      // A passing sheet has closed on OK, so there is no warning to answer; this return leaves
      // only the lambda, and the checks below still run.
      if (c.passes) return;
      // The warning has to be answered before the focus can reach the field. The refused sheet is
      // then still open and must be cancelled, which gives the result 0 expected below.
      EXPECT_EQ(AnswerBox(), Text(468));
      EXPECT_EQ(WaitForFocus(sheet, kIdFurigana), kIdFurigana);
      EXPECT_EQ(*automation::GetText(sheet, kIdFurigana), "") << "emptied";
      ASSERT_OK(automation::Click(sheet, IDCANCEL));
    });
    EXPECT_EQ(result, c.passes ? 1 : 0);
    if (c.passes) {
      const ContactEntry stored = Books().Read(kContactsBook, entry.contact_id);
      EXPECT_EQ(std::string(stored.last_name), kYamada) << "the first box is the last name";
    }
  }
}

TEST_F(ContactSheet932Test, FieldsAskTheInputMethodForWhatTheyHold) {
  Manager manager;
  ContactEntry entry{};
  // The first lambda opens the sheet through the export; the second drives it and has to close it
  // at the end.
  RunExport<char>([&] { return manager.add_or_get_contact(&entry, nullptr, 0, 0); },
                  [&] {
                    HWND sheet = WaitForSheet(Text(53));
                    // The page sets the input method when the field gains the focus, so the focus
                    // comes before the state is read.
                    Focus(sheet, kIdFurigana);
                    const mfd::ui::InputMethodState furigana = InputStateOf(sheet, kIdFurigana);
                    EXPECT_TRUE(furigana.open);
                    EXPECT_EQ(furigana.conversion,
                              IME_CMODE_NATIVE | IME_CMODE_KATAKANA | IME_CMODE_FULLSHAPE);
                    // One move of the focus tests both sides: the furigana field closes its input
                    // method as it is left, and the fax field loses its context as it is entered.
                    Focus(sheet, kIdFax1);
                    EXPECT_FALSE(InputStateOf(sheet, kIdFurigana).open) << "closed on leaving";
                    EXPECT_FALSE(InputStateOf(sheet, kIdFax1).has_context) << "off in a fax field";
                    Focus(sheet, kIdEmail);
                    // The context is taken away only while the field has the focus, so moving on
                    // to the e-mail field restores the fax field's and removes the e-mail field's
                    // own.
                    EXPECT_TRUE(InputStateOf(sheet, kIdFax1).has_context) << "given back";
                    EXPECT_FALSE(InputStateOf(sheet, kIdEmail).has_context);
                    // The name box takes Japanese text, so its context has to stay in place.
                    EXPECT_TRUE(InputStateOf(sheet, kIdName1).has_context);
                    ASSERT_OK(automation::Click(sheet, IDCANCEL));
                  });
}

}  // namespace
}  // namespace bookmgr_test
