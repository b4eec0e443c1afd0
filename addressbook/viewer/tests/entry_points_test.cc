// The entry functions as their callers bind them: which calls are refused
// at once, which run the window, what the window then offers, and the
// single-instance rule.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "addressbook/viewer/tests/viewer_books.h"
#include "addressbook/viewer/tests/viewer_fixture.h"
#include "platform/ui/messages.h"
#include "platform/ui/wnd.h"
#include "tests/support/assert_ok.h"
#include "tests/support/test_env.h"
#include "tests/support/test_files.h"
#include "tests/support/wait.h"

namespace bookview_test {
namespace {

constexpr std::uint32_t kAllBits = 0xFFFFFFFFu;

struct Call {
  const char* name;
  bool new_entry;
  std::string printer;
  std::int64_t count;
  std::string destination;
  int fax = 0;
  int mail = 0;
};

int Invoke(const Viewer& viewer, const Call& call) {
  if (call.new_entry) {
    return viewer.open_new(call.printer.c_str(), static_cast<std::int32_t>(call.count),
                           call.destination.c_str(), call.fax, call.mail);
  }
  return viewer.open(call.printer.c_str(), static_cast<std::uint32_t>(call.count),
                     call.destination.c_str());
}

TEST(EntryPointsTest, RefusedCallsShowNoWindow) {
  Viewer viewer;
  ASSERT_NE(viewer.open, nullptr);
  ASSERT_NE(viewer.open_new, nullptr);
  const std::string long_name(260, 'p');  // would be cut to name another printer
  const Call kCalls[] = {
      {"401 destinations", false, "Fax", 401, "FaxData"},
      {"all bits set with a printer", false, "Fax", kAllBits, "FaxData"},
      {"-1 with a printer", true, "Fax", -1, "FaxData", 1, 1},
      {"401 with a printer", true, "Fax", 401, "FaxData", 1, 1},
      {"printer name over 259 bytes", false, long_name, 10, "FaxData"},
      {"destination path over 259 bytes", true, "Fax", 10, std::string(300, 'd'), 1, 1},
  };
  for (const Call& call : kCalls) {
    SCOPED_TRACE(call.name);
    EXPECT_EQ(Invoke(viewer, call), -1);
    EXPECT_TRUE(automation::ListWindows().empty());
  }
}

TEST(EntryPointsTest, AcceptedCallsRunTheWindowAndOfferTheirKinds) {
  Viewer viewer;
  ASSERT_NE(viewer.open, nullptr);
  struct Row {
    Call call;
    SelectButtons buttons;
  };
  // "Fax" is no installed printer: its device cannot be asked, so a call
  // without permissions of its own offers both kinds.
  const Row kRows[] = {
      {{"browse: empty printer, all bits", false, "", kAllBits, ""}, {false, false, false}},
      {{"picker with 400", false, "Fax", 400, "FaxData"}, {true, true, true}},
      {{"new, browse with -1", true, "", -1, "", 1, 1}, {false, false, false}},
      {{"new, fax 2 is no permission", true, "Fax", 5, "FaxData", 2, 1}, {false, true, true}},
      {{"new, neither kind", true, "Fax", 5, "FaxData", 0, 0}, {false, false, false}},
      {{"new, fax only", true, "Fax", 0, "FaxData", 1, 0}, {true, false, true}},
      // The permissions of the call before do not carry over.
      {{"old entry after a new one", false, "Fax", 400, "FaxData"}, {true, true, true}},
  };
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.call.name);
    ViewerRun run([&] { return Invoke(viewer, row.call); });
    HWND window = run.WaitForWindow();
    ASSERT_NE(window, nullptr);
    if (!row.call.printer.empty()) {
      ASSERT_TRUE(AnswerStartNotices({kNoContactsNotice}));
    }
    auto title = automation::GetWindowText(window);
    ASSERT_OK(title);
    EXPECT_EQ(*title, Text(259));
    // The book's own node, shown first, offers the picks its folder offers.
    EXPECT_EQ(ReadSelectButtons(window), row.buttons);
    ASSERT_OK(automation::SelectTreeItem(window, 3000, {Text(58), Text(59), Text(65)}));
    EXPECT_EQ(ReadSelectButtons(window), row.buttons);
    ASSERT_OK(automation::Close(window));
    EXPECT_EQ(run.Result(), 1);
  }
}

TEST(EntryPointsTest, EscEndsOnlyAPickerAndEnterNeverCloses) {
  Viewer viewer;
  {
    ViewerRun run([&] { return viewer.open("", kAllBits, ""); });
    HWND window = run.WaitForWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_OK(automation::PressKey(window, 0, VK_ESCAPE));
    ASSERT_OK(automation::PressKey(window, 0, VK_RETURN));
    EXPECT_TRUE(IsWindow(window)) << "browse mode ignores both";
    ASSERT_OK(automation::Close(window));
    EXPECT_EQ(run.Result(), 1);
  }
  ViewerRun run([&] { return viewer.open_new("Fax", 3, "FaxData", 1, 1); });
  HWND window = run.WaitForWindow();
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(AnswerStartNotices({kNoContactsNotice}));
  ASSERT_OK(automation::PressKey(window, 0, VK_RETURN));
  EXPECT_TRUE(IsWindow(window));
  ASSERT_OK(automation::PressKey(window, 0, VK_ESCAPE));
  ASSERT_OK(automation::WaitForWindowGone(window));
  EXPECT_EQ(run.Result(), 1);  // cancelled, yet the window ran
}

TEST(EntryPointsTest, SecondCallBringsTheFirstWindowForward) {
  Viewer viewer;
  ViewerRun first([&] { return viewer.open("", kAllBits, ""); });
  HWND window = first.WaitForWindow();
  ASSERT_NE(window, nullptr);
  ViewerRun second([&] { return viewer.open_new("Fax", 3, "FaxData", 1, 1); });
  EXPECT_EQ(second.Result(), -1);  // refused: it wrote no destination file
  EXPECT_EQ(GetForegroundWindow(), window);
  EXPECT_EQ(automation::ListWindows().size(), 1u);
  // The first window stays in browse mode: a picker's paint would take its
  // minimize box.
  DWORD style = 0;
  ASSERT_OK(automation::OnWindowThread(window, [&](CWnd& w) {
    w.Invalidate();
    w.UpdateWindow();
    style = w.GetStyle();
  }));
  EXPECT_NE(style & WS_MINIMIZEBOX, 0u);
  ASSERT_OK(automation::Close(window));
  EXPECT_EQ(first.Result(), 1);
}


// The second call's own window: a picker of both kinds, whose pick,
// Selection and OK write its destination file.
testing::AssertionResult FinishOwnPicker(ViewerRun& run, const std::filesystem::path& list_file) {
  HWND window = run.WaitForWindow();
  if (window == nullptr) return testing::AssertionFailure() << "no window";
  if (ReadSelectButtons(window) != SelectButtons{true, true, true}) {
    return testing::AssertionFailure() << "the window runs in browse mode";
  }
  if (testing::AssertionResult picked = Pick(window, "Ann Lee", kSelectFax); !picked) return picked;
  if (!automation::ClickToolButton(window, kIdToolBar, kSelection).ok()) {
    return testing::AssertionFailure() << "no Selection";
  }
  auto dialog = automation::WaitForDialog(3033);
  if (!dialog.ok() || !automation::Click(*dialog, IDOK).ok()) {
    return testing::AssertionFailure() << "no Destinations dialog";
  }
  if (std::optional<int> result = run.Result(); result != 1) {
    return testing::AssertionFailure() << "result " << result.value_or(0);
  }
  // No e-mail record, one fax record.
  const std::string written = mfd::test::ReadFileBytes(list_file);
  if (written.size() != 8 + 1308 || written.substr(0, 8) != std::string("\0\0\0\0\1\0\0\0", 8)) {
    return testing::AssertionFailure() << "its destination file was not written";
  }
  return testing::AssertionSuccess();
}

// A picker call while a browse window runs and ends, before, during or
// after the close: it runs its own picker window, which writes its own
// destination file, or it is refused and writes nothing; never a window
// with the first call's printer, limit and file.
TEST(EntryPointsTest, ASecondCallGetsItsOwnWindowOrARefusalWheneverTheFirstEnds) {
  {
    Books books;
    books.Store(BookFile(148), Contact("Ann", "Lee", "0311112222", ""));
  }
  Viewer viewer;
  const std::filesystem::path list_file = mfd::test::SandboxDir() / "FaxData";
  const std::string list_path = list_file.string();
  // During: the close comes 0 to 4 ms into the second call, or the second
  // call comes 0 to 4 ms into the close (the first call not yet returned).
  enum class Moment { kBefore, kDuringCall, kDuringClose, kAfter };
  auto pause = [](int round) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(400 * (round % 11));
    while (std::chrono::steady_clock::now() < until) std::this_thread::yield();
  };
  for (int round = 0; round < 40; ++round) {
    const Moment moment = round == 0   ? Moment::kBefore
                          : round == 1 ? Moment::kAfter
                          : round % 2 == 0 ? Moment::kDuringCall
                                           : Moment::kDuringClose;
    SCOPED_TRACE("round " + std::to_string(round));
    std::filesystem::remove(list_file);
    ViewerRun first([&] { return viewer.open("", kAllBits, ""); });
    HWND window = first.WaitForWindow();
    ASSERT_NE(window, nullptr);
    if (moment == Moment::kAfter) {
      ASSERT_OK(automation::Close(window));
      ASSERT_EQ(first.Result(), 1);
    }
    if (moment == Moment::kDuringClose) {
      ASSERT_OK(automation::Close(window));
      pause(round);
    }
    ViewerRun second([&] { return viewer.open_new("Fax", 3, list_path.c_str(), 1, 1); });
    if (moment == Moment::kBefore) {
      EXPECT_EQ(second.Result(), -1);
      EXPECT_EQ(GetForegroundWindow(), window);
      EXPECT_FALSE(std::filesystem::exists(list_file));
      ASSERT_OK(automation::Close(window));
      EXPECT_EQ(first.Result(), 1);
      continue;
    }
    if (moment == Moment::kDuringCall) {
      pause(round);
      ASSERT_OK(automation::Close(window));
    }
    ASSERT_EQ(first.Result(), 1);
    // The first window is gone: the second call has been refused, or its
    // own window shows.
    ASSERT_TRUE(mfd::test::WaitUntil(
        [&] {
          return second.Returned() ||
                 automation::FindWindow({std::nullopt, kMainTemplate, std::nullopt, true}).ok();
        },
        std::chrono::seconds(20)));
    if (second.Returned()) {
      EXPECT_NE(moment, Moment::kAfter);
      EXPECT_EQ(second.Result(), -1);
      EXPECT_FALSE(std::filesystem::exists(list_file));
      continue;
    }
    ASSERT_TRUE(FinishOwnPicker(second, list_file));
  }
}

}  // namespace
}  // namespace bookview_test
