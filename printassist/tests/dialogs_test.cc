// The code dialogs driven through automation, as a user would: when OK is
// enabled, what a refused entry does, and what the exports hand back.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/ui/controls/edit.h"
#include "platform/win32/module.h"
#include "printassist/code_dialogs.h"
#include "printassist/printassist.h"
#include "printassist/tests/library_fixture.h"
#include "printassist/tests/ui_driver.h"

namespace mfd::printassist {
namespace {

using test::Or;
using test::RunWithUi;
namespace automation = mfd::ui::automation;

using DialogsTest = test::LibraryTest;

// Sets each text in turn and reads whether OK is enabled after it.
std::vector<bool> OkAfter(HWND hwnd, int edit, const std::vector<const char*>& texts) {
  std::vector<bool> enabled;
  for (const char* text : texts) {
    EXPECT_OK(automation::SetText(hwnd, edit, text));
    auto ok = automation::IsEnabled(hwnd, IDOK);
    EXPECT_OK(ok);
    // A failed query counts as disabled, so the result keeps one entry per text and still lines up
    // with the expected list.
    enabled.push_back(ok && *ok);
  }
  return enabled;
}

TEST_F(DialogsTest, DepartmentCodeDialogEnablesOkForFiveAndKeepsZeros) {
  auto validate = Get<PFN_ValidateDepartmentCode>("_ValidateDepartmentCode@4");
  char code[8];
  // The X bytes show how far the export writes: 24680 and its NUL take bytes 0 to 5, so byte 6
  // must still be X at the end.
  std::memset(code, 'X', sizeof code);
  std::strcpy(code, "777");
  std::vector<bool> enabled;
  std::string title, ok_text;
  int selection_start = -1, selection_end = -1;
  bool still_open = false;
  // The first callable blocks in the modal dialog while the second works it. What the driver sees
  // goes into locals and is compared after both are done.
  const int result = RunWithUi([&] { return validate(code); }, [&] {
    auto hwnd = automation::WaitForDialog(kDeptCodeDialog);
    ASSERT_OK(hwnd);
    title = Or(automation::GetWindowText(*hwnd), "");
    ok_text = Or(automation::GetText(*hwnd, IDOK), "");
    // 00000 comes last on purpose: it stays in the edit for the click on OK that follows.
    enabled = OkAfter(*hwnd, kIdDeptCode, {"1234", "12345", "", "00000"});
    ASSERT_OK(automation::Click(*hwnd, IDOK));
    still_open = automation::FindWindow({std::nullopt, kDeptCodeDialog}).ok();
    ASSERT_OK(automation::OnWindowThread(*hwnd, [&](CWnd& dialog) {
      static_cast<CEdit*>(dialog.GetDlgItem(kIdDeptCode))->GetSel(selection_start, selection_end);
    }));
    // Nothing clears the edit first. The typed digits replace the selected zeros; without that
    // selection the edit would already be full at five characters.
    ASSERT_OK(automation::TypeText(*hwnd, kIdDeptCode, "24680"));
    ASSERT_OK(automation::Click(*hwnd, IDOK));
  });
  EXPECT_EQ(title, "Code de département invalide");
  EXPECT_EQ(ok_text, "&Continuer");
  EXPECT_EQ(enabled, (std::vector<bool>{false, true, false, true}))
      << "1234 no, 12345 yes, cleared no, 00000 yes";
  EXPECT_TRUE(still_open) << "00000 cannot leave by OK";
  EXPECT_EQ(selection_start, 0);
  EXPECT_EQ(selection_end, 5) << "the zeros are selected to be typed over";
  EXPECT_EQ(result, 1);
  EXPECT_STREQ(code, "24680") << "typed over the selection, terminated";
  EXPECT_EQ(code[6], 'X');
}

TEST_F(DialogsTest, DepartmentCodeCancelLeavesTheCode) {
  auto validate = Get<PFN_ValidateDepartmentCode>("_ValidateDepartmentCode@4");
  char code[6] = "12345";
  const int result = RunWithUi([&] { return validate(code); }, [&] {
    // 99999 is an entry OK would accept, so only the Cancel button keeps it out of the caller's
    // buffer.
    test::AnswerDialog(kDeptCodeDialog, kIdDeptCode, "99999", IDCANCEL);
  });
  EXPECT_EQ(result, 0);
  EXPECT_STREQ(code, "12345");
}

TEST_F(DialogsTest, CodeEditsTakeFiveCharacters) {
  for (UINT dialog : {kDeptCodeDialog, kBoxPasswordDialog}) {
    SCOPED_TRACE(dialog);
    const int edit = dialog == kDeptCodeDialog ? kIdDeptCode : kIdBoxPassword;
    std::string typed;
    RunWithUi(
        [&] {
          // Both dialogs are opened through the internal functions here, not the exports. The
          // result is ignored because the driver always cancels; only the text left in the edit
          // matters.
          if (dialog == kDeptCodeDialog) {
            char code[kDeptCodeSize] = "";
            return EditDepartmentCode(code) ? 1 : 0;
          }
          std::string password;
          return EditBoxPassword(&password) ? 1 : 0;
        },
        [&] {
          auto hwnd = automation::WaitForDialog(dialog);
          ASSERT_OK(hwnd);
          // In Win32 a text limit holds back typing but not text set by the program, so the digits
          // have to be typed. Of 1234567 the last two are dropped.
          ASSERT_OK(automation::TypeText(*hwnd, edit, "1234567"));
          typed = Or(automation::GetText(*hwnd, edit), "?");
          ASSERT_OK(automation::Click(*hwnd, IDCANCEL));
        });
    EXPECT_EQ(typed, "12345");
  }
}

TEST_F(DialogsTest, BoxPasswordDialogAllowsEmptyOrFive) {
  std::vector<bool> enabled;
  std::string title;
  // Starting from a non-empty password shows that OK really stored the empty one, rather than
  // leaving the string as it was.
  std::string password = "1";
  const int result = RunWithUi([&] { return EditBoxPassword(&password) ? 1 : 0; }, [&] {
    auto hwnd = automation::WaitForDialog(kBoxPasswordDialog);
    ASSERT_OK(hwnd);
    title = Or(automation::GetWindowText(*hwnd), "");
    // The empty text is last, so the click on OK confirms an empty edit.
    enabled = OkAfter(*hwnd, kIdBoxPassword, {"1234", "12345", ""});
    ASSERT_OK(automation::Click(*hwnd, IDOK));
  });
  EXPECT_EQ(title, "Mot de passe incorrect");
  EXPECT_EQ(enabled, (std::vector<bool>{false, true, true})) << "1234 no, 12345 yes, cleared yes";
  EXPECT_EQ(result, 1);
  EXPECT_EQ(password, "") << "the empty password is an answer";
}

TEST_F(DialogsTest, DinDialogCutsAtTheFirstNonDigit) {
  auto validate = Get<PFN_ValidateDIN>("_ValidateDIN@4");
  char din[8];
  std::memset(din, 'X', sizeof din);
  std::strcpy(din, "");
  std::string after_paste;
  // Each flag starts as the opposite of what is expected, and the fallbacks given to Or do the
  // same, so a driver that stops early or a failed query cannot pass the checks below.
  bool ok_after_paste = true, ok_after_typing = false, ok_at_start = true;
  const int result = RunWithUi([&] { return validate(din); }, [&] {
    auto hwnd = automation::WaitForDialog(kInvalidDinDialog);
    ASSERT_OK(hwnd);
    ok_at_start = Or(automation::IsEnabled(*hwnd, IDOK), true);
    // The cut drops everything from the letter on: 12a45 becomes 12, not 1245. Two digits are too
    // few, so OK must be disabled again.
    ASSERT_OK(automation::SetText(*hwnd, kIdDin, "12a45"));
    after_paste = Or(automation::GetText(*hwnd, kIdDin), "?");
    ok_after_paste = Or(automation::IsEnabled(*hwnd, IDOK), true);
    // The user puts the caret after the two digits and types on.
    ASSERT_OK(automation::OnWindowThread(*hwnd, [](CWnd& dialog) {
      // The caret position matters: from 2 the typed 345 gives 12345, while from 0 it would give
      // 34512, which is also five digits.
      static_cast<CEdit*>(dialog.GetDlgItem(kIdDin))->SetSel(2, 2);
    }));
    ASSERT_OK(automation::TypeText(*hwnd, kIdDin, "345"));
    ok_after_typing = Or(automation::IsEnabled(*hwnd, IDOK), false);
    ASSERT_OK(automation::Click(*hwnd, IDOK));
  });
  EXPECT_FALSE(ok_at_start);
  EXPECT_EQ(after_paste, "12");
  EXPECT_FALSE(ok_after_paste);
  EXPECT_TRUE(ok_after_typing);
  EXPECT_EQ(result, 1);
  EXPECT_STREQ(din, "12345");
  EXPECT_EQ(din[6], 'X');
}

TEST_F(DialogsTest, DinIntoANewBlockOnlyOnOk) {
  auto validate = Get<PFN_ValidateDIN1>("_ValidateDIN1@4");
  // The address of a local is neither null nor a heap block, so the test can tell a pointer left
  // alone from one that was cleared or replaced.
  char sentinel = 0;
  char* din = &sentinel;
  EXPECT_EQ(RunWithUi([&] { return validate(&din); },
                      [&] { test::AnswerDialog(kInvalidDinDialog, kIdDin, "54321", IDCANCEL); }),
            0);
  EXPECT_EQ(din, &sentinel) << "Cancel leaves the pointer";
  EXPECT_EQ(RunWithUi([&] { return validate(&din); },
                      [&] { test::AnswerDialog(kInvalidDinDialog, kIdDin, "54321", IDOK); }),
            1);
  // This has to stop the test on failure, because the free below must not get the address of a
  // local.
  ASSERT_NE(din, &sentinel);
  EXPECT_STREQ(din, "54321");
  std::free(din);  // the caller's, freed with free
}

}  // namespace
}  // namespace mfd::printassist
