// The direct-dial dialog in a real window (the rendering backend on a
// virtual display, under a window manager), over a stand-in Send page, used
// from the keyboard: Tab to a field, the number typed, Return for Add, a
// refused number's message answered, Escape to cancel.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "faxui/devmode.h"
#include "faxui/direct_dial_dialog.h"
#include "faxui/kvqffxrc/resource_ids.h"
#include "faxui/sheet_context.h"
#include "faxui/tests/fax_printer.h"
#include "platform/ui/automation.h"
#include "platform/ui/controls/list_box.h"
#include "platform/ui/dialog.h"
#include "platform/ui/resources.h"
#include "platform/ui/template_kit.h"
#include "platform/ui/wx/tests/wx_test_support.h"
#include "tests/support/ui_test_support.h"
#include "tests/support/wait.h"

namespace dial_window_test {

namespace automation = mfd::ui::automation;
namespace res = mfd::faxui::res;
using mfd::test::PressKeys;
using mfd::test::TypeText;
using mfd::test::WaitUntilActive;
using namespace mfd::faxui;

// The same limit is given to RunUi and to each wait for a focus change or for a field's text.
constexpr auto kLimit = std::chrono::seconds(20);

// The stand-in Send page: the list box the dialog adds its line to.
constexpr UINT kStandInTemplate = 9108;
// The list box carries the real page's control id because Dial looks it up under that id after the
// dialog closes.
const ControlResource kStandInControls[] = {
    {.id = res::kRecipientList, .class_name = "ListBox", .x = 4, .y = 4, .cx = 150, .cy = 60,
     .style = WS_VISIBLE | WS_BORDER | LBS_NOTIFY},
};
const DialogResource kStandInTemplates[] = {mfd::ui::template_kit::Template(
    kStandInTemplate, "Send Page Stand-in", 160, 70, WS_POPUP | WS_CAPTION | WS_VISIBLE,
    kStandInControls)};
// The constructor does the registering, so defining one object of this type is enough. The object
// below is built during static initialisation, after the template table defined above it in the
// same source and before a test can create the page.
struct Registration {
  Registration() { RegisterResourceTables(kStandInTemplates); }
};
const Registration kRegistration;

struct DialOutcome {
  // This value stays when the page cannot be created. It equals neither IDOK (1) nor IDCANCEL (2),
  // so a test then fails on its result check.
  INT_PTR result = -2;
  std::vector<std::string> lines;
};

class DialWindowTest : public fax_printer::FaxPrinterTest {
 protected:
  void SetUp() override {
    mfd::ui::wx::test_support::UseVirtualDisplay();
    // A fatal assertion inside the display helper leaves only that helper, so SetUp has to look
    // for the failure itself and stop before it opens a printer.
    if (HasFatalFailure()) return;
    fax_printer::FaxPrinterTest::SetUp();
    GetPrinterDevMode(printer_, &devmode_.dm, &devmode_.priv);
    context_.reset(CreateSheetContext(printer_, &devmode_.dm, &devmode_.priv));
    ASSERT_NE(context_, nullptr);
    context_->capabilityQueryPending = 0;
  }

  DialOutcome Dial(const std::function<void(HWND)>& person) {
    return mfd::ui::test::RunUi<DialOutcome>(
        [&] {
          CDialog page(kStandInTemplate);
          DialOutcome outcome;
          if (!page.Create(kStandInTemplate)) return outcome;
          outcome.result = OpenDirectDialDialog(context_.get(), page.m_hWnd);
          auto* list = dynamic_cast<CListBox*>(page.GetDlgItem(res::kRecipientList));
          // The lines are copied before DestroyWindow, because the list box belongs to the page
          // and goes with it.
          for (int i = 0; i < list->GetCount(); ++i) outcome.lines.push_back(list->GetText(i));
          page.DestroyWindow();
          return outcome;
        },
        [&] {
          auto dialog = automation::WaitForTitle("Direct Dial");
          // An assertion in this function returns from it alone, so without a dialog `person` is
          // not run and the test is marked as failed.
          ASSERT_TRUE(dialog);
          const auto top = mfd::ui::wx::test_support::Shown(*dialog);
          // Typed keys go to the active window, so nothing is pressed until the dialog's top
          // window is the active one.
          ASSERT_TRUE(WaitUntilActive(top.text)) << top.text;
          person(*dialog);
        },
        kLimit);
  }

  FaxDevMode devmode_{};
  // Declared after devmode_, from which it is created, so it is released first when the fixture is
  // destroyed.
  std::unique_ptr<FAXUICONTEXT, decltype(&FreeSheetContext)> context_{nullptr, FreeSheetContext};
};

// Asks on the dialog's own thread, since keyboard focus belongs to a thread. Answers 0 both when
// nothing has the focus and when the call does not get through.
int FocusedId(HWND dialog) {
  int id = 0;
  const auto read = automation::OnWindowThread(dialog, [&](CWnd&) {
    if (CWnd* focus = CWnd::GetFocus()) id = focus->GetDlgCtrlID();
  });
  return read.ok() ? id : 0;
}

// Tab until the cursor is in the fax number, as a person does.
testing::AssertionResult TabToNumber(HWND dialog) {
  // Presses nothing when the field already has the focus, and gives up after four Tabs.
  for (int presses = 0; presses < 4 && FocusedId(dialog) != res::kFaxNumberEdit; ++presses) {
    const int before = FocusedId(dialog);
    if (!PressKeys({"Tab"})) return testing::AssertionFailure() << "Tab not pressed";
    // The next check has to see the result of this Tab. Reading the old focus would cause a second
    // press and could carry the cursor past the field.
    mfd::test::WaitUntil([&] { return FocusedId(dialog) != before; }, kLimit);
  }
  if (FocusedId(dialog) == res::kFaxNumberEdit) return testing::AssertionSuccess();
  return testing::AssertionFailure() << "the focus is on " << FocusedId(dialog);
}

TEST_F(DialWindowTest, NumberTypedAndReturnAddsItsLine) {
  const DialOutcome outcome = Dial([](HWND dialog) {
    // The number field has the keyboard on the screen as the dialog opens.
    mfd::ui::wx::test_support::ExpectFocusOn(dialog, res::kFaxNumberEdit);
    ASSERT_TRUE(TabToNumber(dialog));
    ASSERT_TRUE(TypeText("555 1234"));
    // Keys arrive asynchronously, so the text is awaited before Tab moves the focus; otherwise
    // late characters could land in the next field.
    ASSERT_TRUE(mfd::test::WaitUntil(
        [&] { return *automation::GetText(dialog, res::kFaxNumberEdit) == "555 1234"; }, kLimit));
    ASSERT_TRUE(PressKeys({"Tab"}));
    ASSERT_TRUE(mfd::test::WaitUntil([&] { return FocusedId(dialog) == res::kSubAddressEdit; },
                                     kLimit));
    ASSERT_TRUE(TypeText("12"));
    ASSERT_TRUE(mfd::test::WaitUntil(
        [&] { return *automation::GetText(dialog, res::kSubAddressEdit) == "12"; }, kLimit));
    ASSERT_TRUE(PressKeys({"Return"}));
  });
  EXPECT_EQ(outcome.result, IDOK);
  // The list line puts the number and the sub-address in brackets of their own and ends in a
  // space, while the recipient checked below holds the bare number.
  EXPECT_EQ(outcome.lines, (std::vector<std::string>{"(555 1234) (Sub-address: 12) "}));
  ASSERT_EQ(context_->recipients.size(), 1u);
  EXPECT_EQ(context_->recipients[0].number, u"555 1234");
}

TEST_F(DialWindowTest, RefusedNumberKeepsTheDialogAndEscapeAddsNothing) {
  const DialOutcome outcome = Dial([](HWND dialog) {
    ASSERT_TRUE(TabToNumber(dialog));
    ASSERT_TRUE(TypeText("12a"));
    ASSERT_TRUE(mfd::test::WaitUntil(
        [&] { return *automation::GetText(dialog, res::kFaxNumberEdit) == "12a"; }, kLimit));
    // The letter in "12a" makes the number refused, so Return brings up the message titled "Fax
    // Sending" instead of closing the dialog. The second Return answers that message.
    ASSERT_TRUE(PressKeys({"Return"}));
    ASSERT_TRUE(WaitUntilActive("Fax Sending"));
    ASSERT_TRUE(PressKeys({"Return"}));
    const auto top = mfd::ui::wx::test_support::Shown(dialog);
    // The dialog must be active again before Escape is pressed, or the key could go to the message
    // window.
    ASSERT_TRUE(WaitUntilActive(top.text));
    EXPECT_TRUE(mfd::test::WaitUntil([&] { return FocusedId(dialog) == res::kFaxNumberEdit; },
                                     kLimit));
    ASSERT_TRUE(PressKeys({"Escape"}));
  });
  EXPECT_EQ(outcome.result, IDCANCEL);
  // Both the page's list and the context are checked, since an accepted number shows up in each of
  // them.
  EXPECT_TRUE(outcome.lines.empty());
  EXPECT_TRUE(context_->recipients.empty());
}

}  // namespace dial_window_test
