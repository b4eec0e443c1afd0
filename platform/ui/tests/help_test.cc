// Help handed to the desktop's opener (a recording script), or a missing
// help file told to the person in a message box owned by the caller.

#include "platform/ui/help.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/ui/automation.h"
#include "platform/ui/message_box.h"
#include "platform/ui/wnd.h"
#include "tests/support/assert_ok.h"
#include "tests/support/message_boxes.h"
#include "tests/support/recording_opener.h"
#include "tests/support/test_env.h"
#include "tests/support/ui_test_support.h"

namespace help_test {

namespace fs = std::filesystem;
namespace automation = mfd::ui::automation;
using Args = std::vector<std::string>;
using mfd::ui::test::RunUi;

// Either help call, by the answer's truth.
struct Call {
  const char* how;
  // A plain function pointer rather than a std::function: the lambdas below capture nothing, so
  // they convert to it.
  bool (*help)(HWND caller, const std::string& file, UINT command);
};
// HtmlHelp answers with a window handle and WinHelp with a BOOL; both are reduced to bool here so
// that one loop can check either. The fixed 7 is the data value that the first test looks for
// again in the recorded call.
const Call kHtml{"HtmlHelp", [](HWND caller, const std::string& file, UINT command) {
                   return HtmlHelp(caller, file, command, 7) != nullptr;
                 }};
const Call kWin{"WinHelp", [](HWND caller, const std::string& file, UINT command) {
                  return WinHelp(caller, file, command, 7) != FALSE;
                }};

class HelpTest : public testing::Test {
 protected:
  void SetUp() override {
    // The folder's name holds a blank too, so an opener command split at blanks would break on the
    // directory as well as on the file name.
    dir_ = mfd::test::SandboxDir() / "help files";
    fs::create_directories(dir_);
    // The recorded calls outlive a single test, so they are emptied here; the exact counts checked
    // below would otherwise include calls from earlier tests.
    ClearRecordedHelpCalls();
  }
  fs::path dir_;
};

TEST_F(HelpTest, AnExistingFileGoesToTheOpenerAsOneArgument) {
  // Blanks and a leading "-" in the name: one argument, never an option.
  const fs::path file = dir_ / "-guide book.chm";
  std::ofstream(file) << "help";
  const fs::path before = fs::current_path();
  // The current folder belongs to the whole process. It is changed for the one case that gives a
  // bare file name and is put back after the loop, so that later tests don't inherit it.
  fs::current_path(dir_);
  struct Case {
    Call call;
    std::string name;
    UINT command;
  } cases[] = {
      {kHtml, file.string() + "::/topics/start.htm>main", HH_HELP_CONTEXT},
      {kHtml, file.string() + ">main", HH_DISPLAY_INDEX},
      {kHtml, "-guide book.chm", HH_DISPLAY_TOPIC},  // relative: from the current folder
      {kWin, file.string(), HELP_CONTEXT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.call.how + (" " + c.name));
    const mfd::test::RecordingOpener opener;
    ClearRecordedHelpCalls();
    EXPECT_TRUE(c.call.help(nullptr, c.name, c.command));
    // Whichever form the name had, the opener gets the bare full path: "::/topics/start.htm>main"
    // and ">main" are cut off, and the relative name is completed from the current folder. The
    // record checked next keeps the name uncut.
    EXPECT_EQ(opener.Calls(), std::vector<Args>{{file.string()}});
    const std::vector<HelpCall> calls = RecordedHelpCalls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].file, c.name) << "recorded as asked";
    EXPECT_EQ(calls[0].command, c.command);
    EXPECT_EQ(calls[0].data, 7u);
  }
  fs::current_path(before);

  // An opener that cannot open the file: failure, and no message of ours
  // (the caller may give its own).
  const mfd::test::RecordingOpener refusing(3);
  EXPECT_EQ(HtmlHelp(nullptr, file.string(), HH_HELP_CONTEXT, 7), nullptr);
  EXPECT_FALSE(WinHelp(nullptr, file.string(), HELP_CONTEXT, 7));
  // Both refused calls still reached the opener, so the failures come from its answer and not from
  // a check made before it.
  EXPECT_EQ(refusing.Calls().size(), 2u);
}

TEST_F(HelpTest, AMissingFileIsToldToThePersonAndFails) {
  const fs::path missing = dir_ / "absent.chm";
  struct Case {
    Call call;
    std::string name;
    UINT command;
  } cases[] = {
      {kHtml, missing.string() + "::/topics/start.htm", HH_HELP_CONTEXT},
      {kWin, missing.string(), HELP_FINDER},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.call.how);
    const mfd::test::RecordingOpener opener;
    // Set on the window's thread before the help call and read by the second lambda only once the
    // box is up, so the handle is known by then.
    HWND owner = nullptr;
    const bool shown = RunUi<bool>(
        [&] {
          CWnd window;
          window.CreateEx(0, "HelpOwner", "Owner", WS_POPUP, RECT{0, 0, 40, 40}, nullptr, 0);
          owner = window.m_hWnd;
          // Doesn't return until the box is answered, which the second lambda does with IDOK; the
          // window therefore lives as long as the box it owns.
          return c.call.help(window.m_hWnd, c.name, c.command);
        },
        [&] {
          auto box = automation::WaitForMessageBox();
          ASSERT_OK(box);
          EXPECT_EQ(box->caption, kHelpMissingCaption);
          // The message names the file alone: the "::/topics/start.htm" of the first case must not
          // appear in it.
          EXPECT_EQ(box->text, "Cannot find the help file \"" + missing.string() + "\".");
          EXPECT_EQ(box->type & MB_ICONMASK, MB_ICONEXCLAMATION);
          HWND box_owner = nullptr;
          // The window is looked at on its own thread; only the plain handle is carried out.
          ASSERT_OK(automation::OnWindowThread(box->hwnd, [&](CWnd& w) {
            box_owner = w.GetOwner() != nullptr ? w.GetOwner()->m_hWnd : nullptr;
          }));
          EXPECT_EQ(box_owner, owner);
          ASSERT_OK(automation::AnswerMessageBox(IDOK));
        });
    EXPECT_FALSE(shown);
    EXPECT_TRUE(opener.Calls().empty());
  }
}

TEST_F(HelpTest, CommandsThatShowNothingOnlyRecord) {
  const mfd::test::RecordingOpener opener;
  const std::string missing = (dir_ / "absent.chm").string();
  // Run where a message box could show: one would keep the thread from
  // finishing and fail the run.
  const bool answered = RunUi<bool>([&] {
    // && stops at the first false answer, so the count of 3 below also shows that each call
    // succeeded. The absent file is named on purpose: a command that went looking for it would put
    // up the box.
    return kHtml.help(nullptr, "", HH_CLOSE_ALL) && kHtml.help(nullptr, missing, HH_CLOSE_ALL) &&
           kWin.help(nullptr, missing, HELP_QUIT);
  }, [] {});
  EXPECT_TRUE(answered);
  EXPECT_TRUE(opener.Calls().empty());
  EXPECT_FALSE(mfd::test::BoxShown());
  EXPECT_EQ(RecordedHelpCalls().size(), 3u);
}

}  // namespace help_test
