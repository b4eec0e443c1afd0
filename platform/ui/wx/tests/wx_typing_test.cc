// Typing into edit boxes as a person does, under a window manager: a box
// with a limit keeps its caret where the typing is when a key past the
// limit comes, and a selection the program sets shows, so the next key
// replaces it.

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "platform/ui/controls/button.h"
#include "platform/ui/controls/edit.h"
#include "platform/ui/dialog.h"
#include "platform/ui/message_map.h"
#include "platform/ui/resources.h"
#include "platform/ui/wx/tests/wx_test_support.h"
#include "tests/support/ui_test_support.h"

namespace mfd::ui::wx {
namespace wx_typing_test {

using namespace test_support;  // NOLINT: the backend tests' helpers
namespace automation = mfd::ui::automation;
using mfd::test::PressKeys;
using mfd::test::TypeText;
using mfd::test::WaitUntilActive;

constexpr char kTitle[] = "Code Entry";
constexpr UINT kTemplate = 4700;
constexpr int kCode = 701;
constexpr int kLimit = 5;

// A five-character code; OK with "00000" keeps the dialog open with the
// code selected for typing over, as the department-code dialog does.
class CodeDialog : public CDialog {
 public:
  explicit CodeDialog(const DialogResource* res) : CDialog(res) {}
  std::string code;
  std::atomic<int> refusals{0};

 protected:
  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    static_cast<CEdit*>(GetDlgItem(kCode))->SetLimitText(kLimit);
    return TRUE;
  }
  void OnOK() override {
    code = GetDlgItemText(kCode);
    if (code == "00000") {
      auto* edit = static_cast<CEdit*>(GetDlgItem(kCode));
      GotoDlgCtrl(edit);
      edit->SetSel(0, -1);
      ++refusals;
      return;
    }
    CDialog::OnOK();
  }
};

const DialogResource* CodeTemplate() {
  static DialogTemplateBuilder b = [] {
    DialogTemplateBuilder t(kTemplate, kTitle, 160, 60);
    t.Add(kCode, "Edit", "", 7, 7, 80, 14, WS_VISIBLE | WS_TABSTOP | WS_BORDER)
        .Add(IDOK, "Button", "OK", 50, 40, 50, 14, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON)
        .Add(IDCANCEL, "Button", "Cancel", 103, 40, 50, 14, WS_VISIBLE | WS_TABSTOP);
    return t;
  }();
  return b.get();
}

struct TypingCase {
  const char* name;
  std::vector<std::string> typed;  // each typed, then Return, in turn
  std::string code;                // what the caller gets
  int refusals;                    // "00000" answered
};

void PrintTo(const TypingCase& c, std::ostream* out) { *out << c.name; }

class WxTypingTest : public testing::TestWithParam<TypingCase> {
 protected:
  void SetUp() override { UseVirtualDisplay(); }
};

TEST_P(WxTypingTest, TheCodeIsWhatWasTyped) {
  const TypingCase& c = GetParam();
  std::atomic<CodeDialog*> shown{nullptr};
  std::string code;
  const INT_PTR result = test::RunUi<INT_PTR>(
      [&] {
        CodeDialog d(CodeTemplate());
        shown = &d;
        const INT_PTR answer = d.DoModal();
        code = d.code;
        return answer;
      },
      [&] {
        auto dialog = automation::WaitForDialog(kTemplate, mfd::test::kOnScreenWait);
        ASSERT_TRUE(dialog);
        ASSERT_TRUE(WaitUntilActive(kTitle, mfd::test::kOnScreenWait));
        const HWND edit = Controls(*dialog, {kCode})[kCode].first;
        ASSERT_TRUE(WaitForWidget(edit, [](const WidgetView& v) { return v.focused; }, mfd::test::kOnScreenWait));
        for (std::size_t i = 0; i < c.typed.size(); ++i) {
          ASSERT_TRUE(TypeText(c.typed[i]));
          const std::string kept = c.typed[i].substr(0, kLimit);
          auto typed = WaitForWidget(edit, [&](const WidgetView& v) { return v.text == kept; },
                                     mfd::test::kOnScreenWait);
          ASSERT_TRUE(typed) << "the box shows " << ViewWidget(edit)->text;
          EXPECT_EQ(typed->text_from, static_cast<int>(kept.size())) << "the caret stays after the typing";
          ASSERT_TRUE(PressKeys({"Return"}));
          if (i + 1 < c.typed.size()) {
            ASSERT_TRUE(Eventually([&] { return shown.load()->refusals == static_cast<int>(i + 1); }));
            EXPECT_TRUE(WaitForWidget(edit, [](const WidgetView& v) {
              return v.focused && v.text_from == 0 && v.text_to == kLimit;
            }, mfd::test::kOnScreenWait)) << "the code the program selected shows selected";
          }
        }
      },
      std::chrono::seconds(20));
  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(code, c.code);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WxTypingTest,
    testing::Values(TypingCase{"WithinTheLimit", {"12345"}, "12345", 0},
                    // Keys past the limit are refused where the caret is.
                    TypingCase{"PastTheLimit", {"1234567"}, "12345", 0},
                    // The selected code is typed over.
                    TypingCase{"RetypedAfterSelection", {"00000", "54321"}, "54321", 1}),
    [](const testing::TestParamInfo<TypingCase>& info) { return std::string(info.param.name); });

}  // namespace wx_typing_test
}  // namespace mfd::ui::wx
