// The direct-dial dialog over a stand-in Send page (its recipient list box
// and the two buttons the 400-recipient limit greys), and the Sender
// information and About pages in sheets opened through the driver-UI host.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "faxui/cover_sheet.h"
#include "faxui/devmode.h"
#include "faxui/direct_dial_dialog.h"
#include "faxui/kvqffxrc/resource_ids.h"
#include "faxui/recipient_files.h"
#include "faxui/sheet_context.h"
#include "faxui/value_tables.h"
#include "faxui/tests/fax_printer.h"
#include "faxui/tests/list_lines.h"
#include "platform/driverui/driver_ui_host.h"
#include "platform/ui/automation.h"
#include "platform/ui/controls/list_box.h"
#include "platform/ui/gdi.h"
#include "platform/ui/message_box.h"
#include "platform/ui/property_sheet.h"
#include "platform/ui/resources.h"
#include "platform/ui/template_kit.h"
#include "platform/win32/text.h"
#include "tests/support/ui_test_support.h"
#include "tests/support/wait.h"

namespace dial_pages_test {

namespace automation = mfd::ui::automation;
namespace fs = std::filesystem;
namespace res = mfd::faxui::res;
using mfd::driverui::PropertySheetHost;
using namespace mfd::faxui;
using fax_printer::kPrinterW;

// Runs each text through all three validators. An empty text passes as a fax number and as a
// sub-field but not as an address, so a missing fax number has to be refused by the dialog and not
// by IsValidFaxNumber.
TEST(DirectDialFields, TrimmedFieldsFollowTheirRules) {
  struct Row {
    const char16_t* text;
    bool fax_number;
    bool sub_field;  // sub-address and sender identification
    bool email;
  };
  const Row rows[] = {
      {u"0123 456,789-#*+", true, false, false},  // ',' '-' '+' only in the number
      {u"12 34#*", true, true, false},
      {u"+49 30", true, false, false},  // '+' in a sub-address fails
      {u"12a45", false, false, false},  // a letter nowhere
      {u"", true, true, false},         // empty fields are judged before the rules
      {u"user@example.com", false, false, true},
      {u"first last@example.com", false, false, true},  // a blank is not refused
      {u"@example.com", false, false, false},  // '@' first
      {u"user@", false, false, false},         // '@' last
      {u"a@b@c", false, false, false},         // a second '@'
      {u"no-at-sign", false, false, false},    // no '@'
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(mfd::win32::Utf16ToUtf8(row.text));
    EXPECT_EQ(IsValidFaxNumber(row.text), row.fax_number);
    EXPECT_EQ(IsValidFaxSubField(row.text), row.sub_field);
    EXPECT_EQ(IsValidEmailAddress(row.text), row.email);
  }
  for (char16_t forbidden : std::u16string(u"()<>,;:\\\"[]")) {
    SCOPED_TRACE(static_cast<int>(forbidden));
    EXPECT_FALSE(IsValidEmailAddress(std::u16string(u"us") + forbidden + u"er@example.com"));
  }
  // Tabs, carriage returns and line feeds are trimmed like blanks, but only at the ends: the blank
  // inside "12 34" stays. A text of nothing but blanks becomes empty.
  EXPECT_EQ(TrimField(u" \t 12 34 \r\n"), u"12 34");
  EXPECT_EQ(TrimField(u"   "), u"");
}

// The stand-in Send page: the list box and buttons the dialog works on.
constexpr UINT kStandInTemplate = 9107;
// The controls carry the ids of the real Send page, because the dialog code receives only the
// context and this page's window handle and has to reach the list box and buttons through it.
const ControlResource kStandInControls[] = {
    {.id = res::kRecipientList, .class_name = "ListBox", .x = 4, .y = 4, .cx = 150, .cy = 60,
     .style = WS_VISIBLE | WS_BORDER | LBS_NOTIFY},
    {.id = res::kDirectDialButton, .class_name = "Button", .text = "Direct", .x = 4, .y = 70, .cx = 40,
     .cy = 14, .style = WS_VISIBLE | WS_TABSTOP},
    {.id = res::kAddressBookButton, .class_name = "Button", .text = "Book", .x = 50, .y = 70, .cx = 40,
     .cy = 14, .style = WS_VISIBLE | WS_TABSTOP},
};
const DialogResource kStandInTemplates[] = {mfd::ui::template_kit::Template(
    kStandInTemplate, "Send Stand-in", 160, 90, WS_POPUP | WS_CAPTION, kStandInControls)};
// Registers the template while static objects are initialised, before any test runs. The object
// has to be defined after kStandInTemplates, since objects of one source file are initialised in
// the order of their definitions.
struct Registration {
  Registration() { RegisterResourceTables(kStandInTemplates); }
};
const Registration kRegistration;

// An allocation that fails, as a full heap makes it.
class CStarvedDirectDialDlg : public CDirectDialDlg {
 protected:
  // Reports failure without touching the list, so a click on OK with valid fields meets the error
  // exactly where the recipient would be appended.
  bool AppendRecipient(RecipientList*, Recipient) override { return false; }
};

struct DialOutcome {
  INT_PTR result = -2;
  std::vector<std::string> lines;
  bool direct_dial_enabled = false;
  bool address_book_enabled = false;
  int extent = -1;        // the list box's horizontal extent afterwards
  int widest_line = -1;   // its widest line's width in its font
  int first_line = -1;    // the width of its first line
  int last_line = -1;     // and of its last
};

using ContextPtr = std::unique_ptr<FAXUICONTEXT, decltype(&FreeSheetContext)>;

// `devmode_` is declared before `context_`, so the context is freed first, while the structures
// whose addresses it was created with still exist. One context serves all Dial calls of a test, so
// recipients added by one call are still there in the next.
class DirectDialTest : public fax_printer::FaxPrinterTest {
 protected:
  void SetUp() override {
    fax_printer::FaxPrinterTest::SetUp();
    // Has to come before CreateSheetContext, which is handed pointers to both parts.
    GetPrinterDevMode(printer_, &devmode_.dm, &devmode_.priv);
    context_.reset(CreateSheetContext(printer_, &devmode_.dm, &devmode_.priv));
    ASSERT_NE(context_, nullptr);
    context_->capabilityQueryPending = 0;
  }

  // Opens the dialog over a stand-in Send page whose list holds `lines`
  // first; `driver` runs on the test's side with the dialog's window.
  DialOutcome Dial(const std::function<void(HWND)>& driver, int lines = 0) {
    // The first function owns the windows and produces the outcome, the second waits for the
    // dialog and operates it. OpenDirectDialDialog returns only when the dialog has ended, so
    // every `driver` must close it with OK or Cancel.
    return mfd::ui::test::RunUi<DialOutcome>(
        [&] {
          CDialog page(kStandInTemplate);
          DialOutcome outcome;
          if (!page.Create(kStandInTemplate)) return outcome;
          auto* list = dynamic_cast<CListBox*>(page.GetDlgItem(res::kRecipientList));
          // The filler lines go into the list box alone. A test that depends on the number of
          // recipients must size `context_->recipients` itself.
          for (int i = 0; i < lines; ++i) list->AddString("(" + std::to_string(i) + ") ");
          outcome.result = OpenDirectDialDialog(context_.get(), page.m_hWnd);
          // Everything from here to DestroyWindow reads live controls: it must run after the
          // dialog has ended, to see its effect, and before the page is gone.
          for (int i = 0; i < list->GetCount(); ++i) outcome.lines.push_back(list->GetText(i));
          outcome.extent = list->GetHorizontalExtent();
          outcome.widest_line = list_lines::WidestLine(*list);
          if (list->GetCount() > 0) {
            outcome.first_line = list_lines::LineWidth(*list, list->GetText(0));
            outcome.last_line = list_lines::LineWidth(*list, list->GetText(list->GetCount() - 1));
          }
          outcome.direct_dial_enabled = page.GetDlgItem(res::kDirectDialButton)->IsWindowEnabled();
          outcome.address_book_enabled = page.GetDlgItem(res::kAddressBookButton)->IsWindowEnabled();
          page.DestroyWindow();
          return outcome;
        },
        [&] {
          auto dialog = automation::WaitForTitle("Direct Dial");
          ASSERT_OK(dialog);
          driver(*dialog);
        });
  }

  FaxDevMode devmode_{};
  ContextPtr context_{nullptr, FreeSheetContext};
};

TEST_F(DirectDialTest, FaxRecipientIsTrimmedListedAndAppended) {
  const DialOutcome outcome = Dial([](HWND dialog) {
    // With both kinds allowed the dialog starts on fax. The e-mail radio can be chosen, but its
    // edit stays disabled until it is.
    EXPECT_EQ(*automation::GetCheck(dialog, res::kFaxRadio), BST_CHECKED);
    EXPECT_TRUE(*automation::IsEnabled(dialog, res::kEmailRadio));
    EXPECT_FALSE(*automation::IsEnabled(dialog, res::kEmailEdit));
    // Only the outer blanks go: the number is listed and stored as "0123 456-7", with its inner
    // blank and hyphen.
    ASSERT_OK(automation::SetText(dialog, res::kFaxNumberEdit, "  0123 456-7  "));
    ASSERT_OK(automation::SetText(dialog, res::kSubAddressEdit, " 12# "));
    ASSERT_OK(automation::SetText(dialog, res::kSenderIdEdit, "*9"));
    ASSERT_OK(automation::Click(dialog, IDOK));
  });
  EXPECT_EQ(outcome.result, IDOK);
  EXPECT_EQ(outcome.lines,
            (std::vector<std::string>{"(0123 456-7) (Sub-address: 12#) (Sender ID: *9)"}));
  ASSERT_EQ(context_->recipients.size(), 1u);
  // `kind` is left at its default, so the comparison also checks that a fax recipient is stored
  // with that kind.
  Recipient expected;
  expected.number = u"0123 456-7";
  expected.sub_address = u"12#";
  expected.sender_id = u"*9";
  EXPECT_EQ(context_->recipients[0], expected);
}

// Each refused field keeps the dialog open with nothing added, the field
// shown trimmed and focused; Cancel then adds nothing either.
TEST_F(DirectDialTest, RefusedFieldsKeepTheDialogOpen) {
  // The rows also fix the order of the checks: number, sub-address, sender ID, and only then the
  // missing number. With "", "+1" and "x" the message is about the sub-address, although the
  // number is empty and the sender ID is wrong too.
  struct Case {
    const char* number;
    const char* sub_address;
    const char* sender_id;
    const char* message;  // empty: no message, the number focused
    int focused;
  };
  const Case cases[] = {
      {"12a", "", "", "The fax number may hold", res::kFaxNumberEdit},
      {"123", "+1", "", "The sub-address may hold", res::kSubAddressEdit},
      {"123", "1", "x", "The sender ID may hold", res::kSenderIdEdit},
      {"", "+1", "x", "The sub-address may hold", res::kSubAddressEdit},
      {"  ", "", "x", "The sender ID may hold", res::kSenderIdEdit},
      {"", "", "", "", res::kFaxNumberEdit},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.number) + "|" + c.sub_address + "|" + c.sender_id);
    const DialOutcome outcome = Dial([&](HWND dialog) {
      ASSERT_OK(automation::SetText(dialog, res::kFaxNumberEdit, c.number));
      ASSERT_OK(automation::SetText(dialog, res::kSubAddressEdit, c.sub_address));
      ASSERT_OK(automation::SetText(dialog, res::kSenderIdEdit, c.sender_id));
      // Enter in the edit has to act as OK, and Escape at the end of the row as Cancel.
      ASSERT_OK(automation::PressKey(dialog, res::kFaxNumberEdit, VK_RETURN));
      if (*c.message != '\0') {
        auto box = automation::AnswerMessageBox(IDOK);
        ASSERT_OK(box);
        EXPECT_EQ(box->caption, "Fax Sending");
        // rfind with position 0 matches only at the start, so the message may go on after the
        // words given in the row.
        EXPECT_EQ(box->text.rfind(c.message, 0), 0u) << box->text;
        EXPECT_NE(box->type & MB_ICONWARNING, 0u);
      }
      // GetFocus reports the focus of the calling thread, so the question must be asked on the
      // dialog's own thread. By then the message box is closed and the focus has moved to the
      // refused field.
      ASSERT_OK(automation::OnWindowThread(dialog, [&](CWnd& window) {
        EXPECT_EQ(CWnd::GetFocus(), window.GetDlgItem(c.focused));
        EXPECT_EQ(window.GetDlgItemText(res::kFaxNumberEdit),
                  mfd::win32::Utf16ToUtf8(TrimField(mfd::win32::Utf8ToUtf16(c.number))));
      }));
      ASSERT_OK(automation::PressKey(dialog, res::kFaxNumberEdit, VK_ESCAPE));
    });
    EXPECT_EQ(outcome.result, IDCANCEL);
    EXPECT_TRUE(outcome.lines.empty());
    EXPECT_TRUE(context_->recipients.empty());
  }
}

TEST_F(DirectDialTest, EmailOnlyDeviceOffersTheAddressAlone) {
  // Set before Dial, because the choice of radio and the enabled fields are already expected when
  // the dialog appears.
  context_->faxAllowed = 0;
  const DialOutcome outcome = Dial([](HWND dialog) {
    EXPECT_EQ(*automation::GetCheck(dialog, res::kEmailRadio), BST_CHECKED);
    EXPECT_FALSE(*automation::IsEnabled(dialog, res::kFaxRadio));
    EXPECT_FALSE(*automation::IsEnabled(dialog, res::kFaxNumberEdit));
    EXPECT_FALSE(*automation::IsEnabled(dialog, res::kSubAddressEdit));
    EXPECT_TRUE(*automation::IsEnabled(dialog, res::kEmailEdit));
    // The ';' makes the first address fail. The dialog stays usable, and the second try in the
    // same window succeeds; the single line expected below shows that the refused text left
    // nothing behind.
    ASSERT_OK(automation::SetText(dialog, res::kEmailEdit, "a;b@example.com"));
    ASSERT_OK(automation::Click(dialog, IDOK));
    auto box = automation::AnswerMessageBox(IDOK);
    ASSERT_OK(box);
    EXPECT_EQ(box->text, "The e-mail address is not valid.");
    ASSERT_OK(automation::SetText(dialog, res::kEmailEdit, " ab@example.com "));
    ASSERT_OK(automation::Click(dialog, IDOK));
  });
  EXPECT_EQ(outcome.result, IDOK);
  EXPECT_EQ(outcome.lines, (std::vector<std::string>{"<ab@example.com>"}));
  ASSERT_EQ(context_->recipients.size(), 1u);
  // The address is stored in `number`, the field that also holds fax numbers, so `kind` is what
  // tells the two apart.
  EXPECT_EQ(context_->recipients[0].kind, RecipientKind::kMail);
  EXPECT_EQ(context_->recipients[0].number, u"ab@example.com");
}

// Opens two dialogs over the same context with different permissions. Each must follow the flags
// as they stand when it opens, and in the second one the radios move the enabled state between the
// address and the three fax fields.
TEST_F(DirectDialTest, FaxOnlyDeviceAndTheRadiosSwitchTheFields) {
  context_->mailAllowed = 0;
  Dial([](HWND dialog) {
    EXPECT_FALSE(*automation::IsEnabled(dialog, res::kEmailRadio));
    EXPECT_TRUE(*automation::IsEnabled(dialog, res::kFaxNumberEdit));
    ASSERT_OK(automation::Click(dialog, IDCANCEL));
  });
  context_->mailAllowed = 1;
  Dial([](HWND dialog) {
    ASSERT_OK(automation::Click(dialog, res::kEmailRadio));
    EXPECT_TRUE(*automation::IsEnabled(dialog, res::kEmailEdit));
    for (int id : {res::kFaxNumberEdit, res::kSubAddressEdit, res::kSenderIdEdit}) {
      EXPECT_FALSE(*automation::IsEnabled(dialog, id)) << id;
    }
    ASSERT_OK(automation::Click(dialog, res::kFaxRadio));
    EXPECT_FALSE(*automation::IsEnabled(dialog, res::kEmailEdit));
    EXPECT_TRUE(*automation::IsEnabled(dialog, res::kSenderIdEdit));
    ASSERT_OK(automation::Click(dialog, IDCANCEL));
  });
}

// The dialog opens with the cursor in the field the person types first:
// the number, or the address when the device takes e-mail alone.
TEST_F(DirectDialTest, OpensWithTheFocusInTheFieldToType) {
  const struct {
    const char* why;
    DWORD fax, mail;
    int focused;
  } rows[] = {
      {"fax and e-mail", 1, 1, res::kFaxNumberEdit},
      {"fax alone", 1, 0, res::kFaxNumberEdit},
      {"e-mail alone", 0, 1, res::kEmailEdit},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.why);
    context_->faxAllowed = row.fax;
    context_->mailAllowed = row.mail;
    Dial([&](HWND dialog) {
      // Stays 0 if no window of the dialog's thread has the focus, which then fails the comparison
      // with the expected edit.
      int focused = 0;
      ASSERT_OK(automation::OnWindowThread(dialog, [&](CWnd&) {
        if (CWnd* focus = CWnd::GetFocus()) focused = focus->GetDlgCtrlID();
      }));
      EXPECT_EQ(focused, row.focused);
      ASSERT_OK(automation::Click(dialog, IDCANCEL));
    });
  }
}

TEST_F(DirectDialTest, DeviceAllowingNeitherWarnsAndEnds) {
  context_->faxAllowed = 0;
  context_->mailAllowed = 0;
  // Dial cannot be used here: it waits for a window titled "Direct Dial", and none opens. Once the
  // warning is answered the call returns 0, which is neither IDOK nor IDCANCEL.
  const DialOutcome outcome = mfd::ui::test::RunUi<DialOutcome>(
      [&] {
        CDialog page(kStandInTemplate);
        DialOutcome result;
        if (page.Create(kStandInTemplate)) {
          result.result = OpenDirectDialDialog(context_.get(), page.m_hWnd);
          page.DestroyWindow();
        }
        return result;
      },
      [] {
        auto box = automation::AnswerMessageBox(IDOK);
        ASSERT_OK(box);
        EXPECT_EQ(box->text, "This device allows neither fax nor e-mail sending.");
        EXPECT_EQ(box->caption, "PC-Fax");
      });
  EXPECT_EQ(outcome.result, 0);
  EXPECT_TRUE(context_->recipients.empty());
}

// A node that cannot be had adds no line either: a later removal by
// position still finds its recipient.
TEST_F(DirectDialTest, FailedAllocationKeepsListBoxAndListEqual) {
  // The opening call uses the dialog object it finds in this slot, which is how the failing
  // subclass gets in. The context owns the object from here on.
  context_->pageObjects[kDirectDialObject] = std::make_unique<CStarvedDirectDialDlg>();
  const DialOutcome outcome = Dial([](HWND dialog) {
    ASSERT_OK(automation::SetText(dialog, res::kFaxNumberEdit, "123"));
    ASSERT_OK(automation::Click(dialog, IDOK));
    // Finding the window again after OK shows that the failed append did not end the dialog; the
    // Cancel below then closes it.
    automation::WindowQuery query;
    query.title = "Direct Dial";
    EXPECT_TRUE(automation::FindWindow(query).ok()) << "the dialog stays open";
    ASSERT_OK(automation::Click(dialog, IDCANCEL));
  });
  EXPECT_EQ(outcome.result, IDCANCEL);
  EXPECT_TRUE(outcome.lines.empty());
  EXPECT_TRUE(context_->recipients.empty());
}

// The new line widens the list's scrolling to the widest line, its own
// when it is the longest; nothing added leaves the extent as it was.
TEST_F(DirectDialTest, AddedLineSetsTheExtentToTheWidestLine) {
  // Sixty digits and a sender ID make the new line far longer than the three fillers "(0) ", "(1)
  // " and "(2) ".
  const std::string number(60, '5');
  const DialOutcome added = Dial([&](HWND dialog) {
    ASSERT_OK(automation::SetText(dialog, res::kFaxNumberEdit, number));
    ASSERT_OK(automation::SetText(dialog, res::kSenderIdEdit, "12345"));
    ASSERT_OK(automation::Click(dialog, IDOK));
  }, 3);
  ASSERT_EQ(added.lines.size(), 4u);
  // Makes sure the widest line is not a filler, so that the equalities below really speak of the
  // added line.
  EXPECT_GT(added.widest_line, added.first_line);
  EXPECT_EQ(added.extent, added.widest_line);
  EXPECT_EQ(added.extent, added.last_line) << "the new line is the widest";
  const DialOutcome cancelled = Dial([](HWND dialog) { ASSERT_OK(automation::Click(dialog, IDCANCEL)); }, 3);
  // The page is new and its fillers were added with AddString alone, which sets no extent. Still 0
  // after Cancel means the dialog did not recompute it.
  EXPECT_EQ(cancelled.extent, 0);
}

TEST_F(DirectDialTest, TheFourHundredthRecipientGreysBothButtons) {
  // List and list box start with 398 entries each. The first OK makes 399, which leaves the Direct
  // Dial button enabled. The context keeps that recipient, so the second dialog opens over 399
  // lines to match, and its OK reaches the limit of 400.
  context_->recipients.resize(398);
  const DialOutcome short_of_limit = Dial([](HWND dialog) {
    ASSERT_OK(automation::SetText(dialog, res::kFaxNumberEdit, "1"));
    ASSERT_OK(automation::Click(dialog, IDOK));
  }, 398);
  EXPECT_EQ(short_of_limit.lines.size(), 399u);
  EXPECT_TRUE(short_of_limit.direct_dial_enabled);
  const DialOutcome full = Dial([](HWND dialog) {
    ASSERT_OK(automation::SetText(dialog, res::kFaxNumberEdit, "2"));
    ASSERT_OK(automation::Click(dialog, IDOK));
  }, 399);
  EXPECT_EQ(full.lines.size(), 400u);
  EXPECT_EQ(context_->recipients.size(), 400u);
  EXPECT_FALSE(full.direct_dial_enabled);
  EXPECT_FALSE(full.address_book_enabled);
}

class SheetPagesTest : public fax_printer::FaxPrinterTest {
 protected:
  // Opens the document sheet through the host with the printer's DEVMODE,
  // its cover type and sender-information option set as given.
  LONG OpenDocumentSheet(PropertySheetHost* host, WORD cover_type, DWORD sender_option,
                         const std::function<void(HWND)>& driver) {
    // Starts from the printer's own DEVMODE and changes just the two settings the Sender
    // information page depends on, so the rest of the input is what the printer would supply.
    FaxDevMode input;
    GetPrinterDevMode(printer_, &input.dm, &input.priv);
    input.priv.CoverType = cover_type;
    input.priv.CoverFlags[1] = sender_option;
    return mfd::ui::test::RunUi<LONG>(
        [&] {
          // The value returned is the id of the button that closed the sheet, which callers
          // compare with IDOK or IDCANCEL. The `driver` must therefore click one of them.
          return mfd::driverui::DocumentProperties(host, printer_, const_cast<LPWSTR>(kPrinterW),
                                                   &output_, &input,
                                                   DM_IN_PROMPT | DM_OUT_BUFFER | DM_IN_BUFFER);
        },
        [&] {
          auto hwnd = automation::WaitForTitle("Fax Document Properties");
          ASSERT_OK(hwnd);
          driver(*hwnd);
        });
  }
  fs::path StickyFile() const { return fs::path(*GetFaxDataFolder()) / kDocStickyFile; }
  // "docsticky.bin" with `sender` as its first text.
  testing::AssertionResult WriteSticky(const std::u16string& sender) const {
    // Room for two texts of kCoverTextCharacters units at two bytes each. The zeros behind
    // `sender` end it, so it must be shorter than kCoverTextCharacters.
    std::vector<std::uint8_t> bytes(2 * 2 * kCoverTextCharacters);
    for (std::size_t i = 0; i < sender.size(); ++i) {
      bytes[2 * i] = static_cast<std::uint8_t>(sender[i] & 0xFF);
      bytes[2 * i + 1] = static_cast<std::uint8_t>(sender[i] >> 8);
    }
    // The folder may not exist yet, so it is made before the file is written into it.
    if (!CreateFolderPath(*GetFaxDataFolder())) {
      return testing::AssertionFailure() << "the fax data folder is not made";
    }
    fax_printer::WriteFile(StickyFile(), bytes);
    return testing::AssertionSuccess();
  }
  // Puts the units together low byte first and stops at the first NUL or at the end of the first
  // text, so the second text is never read. A short file or an odd last byte ends the loop as
  // well.
  std::u16string StickySender() const {
    const std::vector<std::uint8_t> bytes = fax_printer::ReadFile(StickyFile());
    std::u16string text;
    for (std::size_t i = 0; i + 1 < bytes.size() && i < 2 * kCoverTextCharacters; i += 2) {
      const auto unit = static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8));
      if (unit == u'\0') break;
      text.push_back(unit);
    }
    return text;
  }

  FaxDevMode output_{};
};

// This index selects the tab and, through `host.page_handle`, also names the page expected to have
// sent its SET_RESULT.
constexpr int kSenderPage = 2;
constexpr int kCoverPageTab = 1;

// The edit is enabled exactly with a cover sheet and option 17060, first
// from the stored settings, then from the Cover sheet page's live controls.
TEST_F(SheetPagesTest, SenderTextFollowsTheCoverSheetChoice) {
  struct Case {
    WORD cover_type;
    DWORD option;
    bool enabled;
  };
  // Each disabled row takes away one of the two conditions: 0/1 has the option but no cover sheet,
  // 2/0 has a cover sheet but not the option.
  const Case cases[] = {{1, 1, true}, {0, 1, false}, {2, 0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.cover_type) + "/" + std::to_string(c.option));
    // Written before the sheet opens, because the page is expected to show this text. It must
    // appear in every row, whether the edit is enabled or not.
    ASSERT_TRUE(WriteSticky(u"Sent by the test"));
    PropertySheetHost host("Fax Document Properties");
    OpenDocumentSheet(&host, c.cover_type, c.option, [&](HWND sheet) {
      ASSERT_OK(automation::Select(sheet, kSheetTabId, kSenderPage));
      EXPECT_EQ(*automation::GetText(sheet, res::kSenderInfoEdit), "Sent by the test");
      EXPECT_EQ(*automation::IsEnabled(sheet, res::kSenderInfoEdit), c.enabled);
      EXPECT_EQ(*automation::IsEnabled(sheet, res::kSenderInfoLabel), c.enabled);
      ASSERT_OK(automation::Click(sheet, IDCANCEL));
    });
  }
}

// Starts with both conditions met, then changes one control at a time on the Cover sheet page and
// goes back to the Sender information page to see the effect. Nothing is applied in between, so
// the stored settings cannot explain the changes.
TEST_F(SheetPagesTest, SenderTextFollowsTheLiveCoverOption) {
  PropertySheetHost host("Fax Document Properties");
  OpenDocumentSheet(&host, 1, 1, [](HWND sheet) {
    ASSERT_OK(automation::Select(sheet, kSheetTabId, kCoverPageTab));
    ASSERT_OK(automation::SetCheck(sheet, res::kFirstCoverOption, BST_UNCHECKED));
    ASSERT_OK(automation::Select(sheet, kSheetTabId, kSenderPage));
    EXPECT_FALSE(*automation::IsEnabled(sheet, res::kSenderInfoEdit)) << "unchecked: disabled at once";
    ASSERT_OK(automation::Select(sheet, kSheetTabId, kCoverPageTab));
    ASSERT_OK(automation::SetCheck(sheet, res::kFirstCoverOption, BST_CHECKED));
    ASSERT_OK(automation::Select(sheet, kSheetTabId, kSenderPage));
    EXPECT_TRUE(*automation::IsEnabled(sheet, res::kSenderInfoEdit));
    // The cover type combo filled from the sheet's table, as the Cover
    // sheet page fills it: row 1101 (no cover sheet) disables the text.
    ASSERT_OK(automation::Select(sheet, kSheetTabId, kCoverPageTab));
    ASSERT_OK(automation::OnWindowThread(sheet, [](CWnd& wnd) {
      // The active page is the Cover sheet page only because its tab was selected just before.
      CWnd* cover = dynamic_cast<CPropertySheet&>(wnd).GetActivePage();
      FAXUICONTEXT* context = GetPageContext(cover->m_hWnd);
      auto& table = context->valueTables[static_cast<std::size_t>(ValueTableKind::kCoverType)];
      // The context owns this copy, and the combo is filled from a raw pointer to it, so the table
      // has to be in its slot before FillComboFromTable is called.
      table = std::make_unique<ValueTable>(CopyValueTable(ValueTableKind::kCoverType));
      FillComboFromTable(cover->m_hWnd, context->resources.get(), res::kCoverTypeCombo, table.get(),
                         kAlwaysShown);
    }));
    // The cover option is still checked from the steps above, so the combo's row alone decides:
    // row 0 disables the text and row 2 enables it again.
    for (const auto& [row, enabled] : {std::pair{0, false}, std::pair{2, true}}) {
      SCOPED_TRACE(row);
      ASSERT_OK(automation::Select(sheet, kSheetTabId, kCoverPageTab));
      ASSERT_OK(automation::Select(sheet, res::kCoverTypeCombo, row));
      ASSERT_OK(automation::Select(sheet, kSheetTabId, kSenderPage));
      EXPECT_EQ(*automation::IsEnabled(sheet, res::kSenderInfoEdit), enabled);
    }
    ASSERT_OK(automation::Click(sheet, IDCANCEL));
  });
}

// A typed text commits with the page's own SET_RESULT and lands as the
// first text of "docsticky.bin", cut at 500 characters; Cancel keeps the
// file as it was.
TEST_F(SheetPagesTest, SenderTextAppliesIntoTheStickyFile) {
  struct Case {
    std::string typed;
    int button;
  };
  // 20 characters over the limit, so the file must end up with the first 500.
  const std::string long_text(520, 'x');
  const Case cases[] = {{"From the test desk", IDOK}, {long_text, IDOK}, {"Dropped", IDCANCEL}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed.substr(0, 20));
    // Put back for every row, so that finding "Before" after Cancel means the file was left alone,
    // and any other text after OK means it was written.
    ASSERT_TRUE(WriteSticky(u"Before"));
    PropertySheetHost host("Fax Document Properties");
    const LONG result = OpenDocumentSheet(&host, 1, 1, [&](HWND sheet) {
      ASSERT_OK(automation::Select(sheet, kSheetTabId, kSenderPage));
      ASSERT_OK(automation::SetText(sheet, res::kSenderInfoEdit, c.typed));
      ASSERT_OK(automation::Click(sheet, c.button));
    });
    EXPECT_EQ(result, c.button);
    if (c.button == IDCANCEL) {
      EXPECT_EQ(StickySender(), u"Before");
      EXPECT_TRUE(host.set_results().empty());
      continue;
    }
    // A shorter text passes through substr unchanged. The typed texts are plain ASCII, so widening
    // them character by character gives their UTF-16 form.
    const std::string kept = c.typed.substr(0, 500);
    EXPECT_EQ(StickySender(), std::u16string(kept.begin(), kept.end()));
    // A single entry, although the sheet has other pages too: only the page whose text was typed
    // reports a result. After Cancel there is none.
    ASSERT_EQ(host.set_results().size(), 1u);
    EXPECT_EQ(host.set_results()[0].first, host.page_handle(kSenderPage));
  }
}

// Both pictures are drawn where the page says, their red pixels leaving
// what lies under them: the group box's and the page's background.
TEST_F(SheetPagesTest, AboutPicturesLeaveTheBackgroundUnderTheirRed) {
  PropertySheetHost host("Fax Properties");
  mfd::ui::test::RunUi<LONG>(
      [&] { return mfd::driverui::DeviceProperties(&host, printer_, const_cast<LPWSTR>(kPrinterW)); },
      [] {
        auto sheet = automation::WaitForTitle("Fax Properties");
        ASSERT_OK(sheet);
        EXPECT_EQ(*automation::GetText(*sheet, 17100), "PC-Fax Driver");
        EXPECT_EQ(*automation::GetText(*sheet, 17104), "1.00");
        // The pixels are read on the window's own thread, so no painting can run in the middle of
        // the comparison.
        ASSERT_OK(automation::OnWindowThread(*sheet, [](CWnd& wnd) {
          CWnd* page = dynamic_cast<CPropertySheet&>(wnd).GetActivePage();
          ASSERT_NE(page, nullptr);
          // Carries out any pending paint at once; without it the pixels could be read before the
          // pictures are drawn.
          page->UpdateWindow();
          CWnd* group = page->GetDlgItem(res::kAboutGroup);
          CWnd* frame = page->GetDlgItem(res::kAboutFrame);
          RECT group_rect;
          RECT frame_rect;
          group->GetWindowRect(&group_rect);
          frame->GetWindowRect(&frame_rect);
          const auto page_pixels = mfd::ui::ReadWindowPixels(page->m_hWnd);
          const auto group_pixels = mfd::ui::ReadWindowPixels(group->m_hWnd);
          ASSERT_TRUE(page_pixels && group_pixels);
          // Pixels are stored row by row, so (6, 2) in a bitmap 100 wide is entry 206. Nothing
          // checks the range: x and y must lie inside the bitmap.
          auto at = [](const Bitmap& b, int x, int y) {
            return b.pixels[static_cast<std::size_t>(y * b.width + x)];
          };
          // The corner picture (32 x 32): clear at its top left, ink on
          // its left edge at (6, 2).
          const int cx = frame_rect.left + 10;
          const int cy = frame_rect.top + 10;
          // Comparing with the page's own pixel at (1, 1) avoids assuming a background colour; a
          // red pixel that had been drawn would differ from it.
          EXPECT_EQ(at(*page_pixels, cx, cy), at(*page_pixels, 1, 1));
          EXPECT_EQ(at(*page_pixels, cx + 6, cy + 2), 0x404040u);
          // The banner (160 x 40), centred at y 40: clear at its top left,
          // navy inside its band.
          const int bx = (group_rect.right - group_rect.left) / 2 - 80;
          EXPECT_EQ(at(*group_pixels, bx, 40), at(*group_pixels, 1, 1));
          // Together with the clear corner this proves that the banner was drawn at all; an empty
          // group box would pass the corner check alone.
          EXPECT_EQ(at(*group_pixels, bx + 10, 40 + 20), 0x1F3A68u);
        }));
        ASSERT_OK(automation::Click(*sheet, IDCANCEL));
      });
}

}  // namespace dial_pages_test
