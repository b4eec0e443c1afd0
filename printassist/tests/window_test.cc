// The code dialogs in real windows (the rendering backend on a virtual
// display, under a window manager), typed into as a person does: keys past
// a code's limit are refused where the caret is, the dialog's change
// checks see what the box shows, and the caller gets what was typed.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/ui/controls/edit.h"
#include "platform/ui/wx/tests/wx_test_support.h"
#include "printassist/code_dialogs.h"
#include "printassist/printassist.h"
#include "printassist/tests/library_fixture.h"
#include "printassist/tests/ui_driver.h"

namespace mfd::printassist {
namespace {

namespace automation = mfd::ui::automation;
using mfd::test::PressKeys;
using mfd::test::TypeText;
using mfd::test::WaitUntilActive;
using ui::wx::WaitForWidget;
using ui::wx::WidgetView;

class WindowTest : public test::LibraryTest {
 protected:
  void SetUp() override {
    ui::wx::test_support::UseVirtualDisplay();
    if (HasFatalFailure()) return;
    test::LibraryTest::SetUp();
  }
};

// Waits for dialog `id` to be the active window with `edit` focused; the
// edit's handle.
HWND WaitForTyping(UINT id, int edit) {
  auto dialog = automation::WaitForDialog(id);
  EXPECT_TRUE(dialog);
  if (!dialog) return nullptr;
  const WidgetView top = ui::wx::test_support::Shown(*dialog);
  EXPECT_TRUE(WaitUntilActive(top.text)) << top.text;
  const HWND hwnd = ui::wx::test_support::Controls(*dialog, {edit})[edit].first;
  EXPECT_TRUE(WaitForWidget(hwnd, [](const WidgetView& v) { return v.focused; }))
      << "the code box has no focus";
  return hwnd;
}

// Types `typed` and waits until the box shows `shown` with the caret after it.
void TypeAndSee(HWND edit, const std::string& typed, const std::string& shown) {
  ASSERT_TRUE(TypeText(typed));
  auto view = WaitForWidget(edit, [&](const WidgetView& v) {
    return v.text == shown && v.text_from == static_cast<int>(shown.size()) && v.text_to == v.text_from;
  });
  EXPECT_TRUE(view) << "typed " << typed << ", the box shows " << ui::wx::ViewWidget(edit)->text << " (caret "
                    << ui::wx::ViewWidget(edit)->text_from << ")";
}

struct CodeCase {
  const char* name;
  std::vector<std::string> typed;  // each typed, then Return
  std::vector<std::string> shown;  // what the box shows after each
  const char* code;                // what the caller gets
};

TEST_F(WindowTest, DepartmentCodeIsWhatWasTyped) {
  auto validate = Get<PFN_ValidateDepartmentCode>("_ValidateDepartmentCode@4");
  const CodeCase cases[] = {
      // The sixth and seventh keys are refused; the caret stays at the end.
      {"past the limit", {"1234567"}, {"12345"}, "12345"},
      // All zeros leaves the code selected; the next digits replace it.
      {"zeros typed over", {"00000", "24680"}, {"00000", "24680"}, "24680"},
  };
  for (const CodeCase& c : cases) {
    SCOPED_TRACE(c.name);
    char code[PRINTASSIST_DEPT_CODE_SIZE + 2];
    std::memset(code, 'X', sizeof code);
    code[0] = '\0';
    const int result = test::RunWithUi([&] { return validate(code); }, [&] {
      const HWND edit = WaitForTyping(kDeptCodeDialog, kIdDeptCode);
      ASSERT_NE(edit, nullptr);
      for (std::size_t i = 0; i < c.typed.size(); ++i) {
        TypeAndSee(edit, c.typed[i], c.shown[i]);
        ASSERT_TRUE(PressKeys({"Return"}));
        if (i + 1 == c.typed.size()) break;
        EXPECT_TRUE(WaitForWidget(edit, [](const WidgetView& v) {
          return v.focused && v.text_from == 0 && v.text_to == static_cast<int>(kCodeDigits);
        })) << "the refused code is not shown selected";
      }
    });
    EXPECT_EQ(result, 1);
    EXPECT_STREQ(code, c.code);
    EXPECT_EQ(code[PRINTASSIST_DEPT_CODE_SIZE], 'X');
  }
}

TEST_F(WindowTest, DinKeepsDigitsAndItsLimit) {
  auto validate = Get<PFN_ValidateDIN>("_ValidateDIN@4");
  const CodeCase cases[] = {
      {"past the limit", {"5432109"}, {"54321"}, "54321"},
      // The change check cuts at the letter; typing goes on after the digits.
      {"a letter cut", {"12a", "345"}, {"12", "12345"}, "12345"},
  };
  for (const CodeCase& c : cases) {
    SCOPED_TRACE(c.name);
    char din[PRINTASSIST_DEPT_CODE_SIZE + 2];
    std::memset(din, 'X', sizeof din);
    din[0] = '\0';
    const int result = test::RunWithUi([&] { return validate(din); }, [&] {
      const HWND edit = WaitForTyping(kInvalidDinDialog, kIdDin);
      ASSERT_NE(edit, nullptr);
      for (std::size_t i = 0; i < c.typed.size(); ++i) TypeAndSee(edit, c.typed[i], c.shown[i]);
      ASSERT_TRUE(PressKeys({"Return"}));
    });
    EXPECT_EQ(result, 1);
    EXPECT_STREQ(din, c.code);
  }
}

}  // namespace
}  // namespace mfd::printassist
