// The notices of a picker window's first paint: which by entry, kinds and
// books, and that they come once, over a window without Minimize.

#include <gtest/gtest.h>

#include <chrono>

#include "addressbook/viewer/start_notice_rules.h"
#include "addressbook/viewer/tests/viewer_books.h"
#include "addressbook/viewer/tests/viewer_fixture.h"
#include "platform/ui/menu.h"
#include "platform/ui/message_box.h"
#include "platform/ui/wnd.h"
#include "tests/support/assert_ok.h"
#include "tests/support/wait.h"

namespace bookview_test {
namespace {

using mfd::bookview::StartNotice;
using mfd::bookview::StartNoticesFor;

TEST(StartNoticesTest, ByEntryKindsAndBooks) {
  const StartNotice kNoFax{330, MB_ICONWARNING}, kNoMail{361, MB_ICONWARNING};
  const StartNotice kNoContacts{358, MB_ICONINFORMATION};
  struct Row {
    const char* name;
    bool new_entry, fax, mail, books;
    std::vector<StartNotice> notices;
  } const kRows[] = {
      {"old entry, both kinds, contacts", false, true, true, true, {}},
      {"old entry, no fax", false, false, true, true, {kNoFax}},
      {"old entry, no e-mail", false, true, false, true, {kNoMail}},
      {"old entry, neither, no contacts", false, false, false, false, {kNoFax, kNoMail, kNoContacts}},
      // The newer entry's caller stated the kinds itself.
      {"new entry, neither kind", true, false, false, true, {}},
      {"new entry, no contacts", true, true, true, false, {kNoContacts}},
  };
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(StartNoticesFor(row.new_entry, row.fax, row.mail, row.books), row.notices);
  }
}

// Whether the first picker paint has run: it takes Minimize away.
bool MinimizeGone(HWND window, DWORD* style) {
  bool gone = false;
  auto read = automation::OnWindowThread(window, [&](CWnd& w) {
    gone = w.GetSystemMenu(FALSE)->GetMenuState(SC_MINIMIZE, MF_BYCOMMAND) == kMenuStateInvalid;
    *style = w.GetStyle();
  });
  return read.ok() && gone;
}

testing::AssertionResult WaitForFirstPaint(HWND window, DWORD* style) {
  if (!mfd::test::WaitUntil([&] { return MinimizeGone(window, style); }, std::chrono::seconds(20),
                            std::chrono::milliseconds(20))) {
    return testing::AssertionFailure() << "no picker paint";
  }
  return testing::AssertionSuccess();
}

TEST(StartNoticesTest, PickerWindowShowsThemOnceOnItsFirstPaint) {
  Viewer viewer;
  {
    // Empty profile: the books hold nothing.
    ViewerRun run([&] { return viewer.open("Fax", 400, "FaxData"); });
    HWND window = run.WaitForWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(AnswerStartNotices({kNoContactsNotice}));
    DWORD style = 0;
    ASSERT_TRUE(WaitForFirstPaint(window, &style));
    EXPECT_EQ(style & WS_MINIMIZEBOX, 0u);
    // Later paints show nothing again.
    ASSERT_OK(automation::OnWindowThread(window, [](CWnd& w) {
      w.Invalidate();
      w.UpdateWindow();
    }));
    EXPECT_FALSE(automation::WaitForMessageBox(std::chrono::milliseconds(500)).ok());
    ASSERT_OK(automation::Close(window));
    EXPECT_EQ(run.Result(), 1);
  }
  // One contact in the private book: no notice at all.
  Books().Store(BookFile(148), Contact("Anna", "Berg", "0301", ""));
  ViewerRun run([&] { return viewer.open_new("Fax", 400, "FaxData", 0, 0); });
  HWND window = run.WaitForWindow();
  ASSERT_NE(window, nullptr);
  DWORD style = 0;
  ASSERT_TRUE(WaitForFirstPaint(window, &style));
  EXPECT_FALSE(automation::WaitForMessageBox(std::chrono::milliseconds(500)).ok());
  ASSERT_OK(automation::Close(window));
  EXPECT_EQ(run.Result(), 1);
}

}  // namespace
}  // namespace bookview_test
