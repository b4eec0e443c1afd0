// The viewer's protocol-settings and converting commands: the manager's
// dialogs reached through bookmgr.so, the Java runtime check on a runtime
// folder the test makes, and the message the converter's log gives.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "addressbook/viewer/tests/viewer_fixture.h"
#include "platform/java/java_runtime.h"
#include "platform/registry/registry.h"
#include "platform/ui/message_loop.h"
#include "tests/support/assert_ok.h"
#include "tests/support/message_boxes.h"
#include "tests/support/test_env.h"
#include "tests/support/wait.h"

namespace bookview_test {
namespace {

namespace fs = std::filesystem;
using mfd::test::AnswerBox;

constexpr UINT kProtocolCommand = 32839;
constexpr UINT kConvertingCommand = 32840;
constexpr UINT kProtocolTemplate = 1008;
constexpr UINT kConverterTemplate = 1009;
constexpr char kDeviceListKey[] =
    "SOFTWARE\\Corvantis-vesk\\Corvantis-vesk Client\\Address Book Viewer";

class ProtocolCommandsTest : public testing::Test {
 protected:
  void SetUp() override {
    home_ = mfd::test::SandboxDir() / "jre";
    system_ = mfd::test::SandboxDir() / "system";
    fs::create_directories(home_ / "bin");
    fs::create_directories(system_);
    setenv("JAVA_HOME", home_.c_str(), 1);
    setenv("SYSTEM_FOLDER", system_.c_str(), 1);
    std::ofstream(system_ / "kvabc.jar") << "jar";
    SetRelease("JAVA_VERSION=\"1.4.2\"\n");
  }

  void SetRelease(const std::string& text) { std::ofstream(home_ / "release") << text; }

  // Runs the browse-mode window, sends `command` and lets `driver` answer
  // what follows; the window is closed afterwards.
  void RunCommand(UINT command, const std::function<void()>& driver) {
    Viewer viewer;
    ASSERT_NE(viewer.open_new, nullptr);
    ViewerRun run([&] { return viewer.open_new("", -1, "", 1, 1); });
    window_ = run.WaitForWindow();
    ASSERT_NE(window_, nullptr);
    ASSERT_TRUE(PostMessage(window_, WM_COMMAND, command, 0));
    driver();
    ASSERT_OK(automation::Close(window_));
    EXPECT_EQ(run.Result(), 1);
  }

  // Clicks `id` once the dialog is enabled again (a chooser it opened has
  // closed and its handler has run).
  static testing::AssertionResult ClickWhenEnabled(HWND dialog, int id) {
    std::string refused;
    const bool clicked = mfd::test::WaitUntil(
        [&] {
          auto click = automation::Click(dialog, id);
          if (!click.ok()) refused = click.error().message;
          return click.ok();
        },
        std::chrono::seconds(10), std::chrono::milliseconds(10));
    if (!clicked) return testing::AssertionFailure() << refused;
    return testing::AssertionSuccess();
  }

  // No box followed what the window did last: protocol settings without a
  // device, posted after it, must bring the first box, and none is left.
  testing::AssertionResult NoBoxFollowed() {
    if (!PostMessage(window_, WM_COMMAND, kProtocolCommand, 0)) {
      return testing::AssertionFailure() << "the protocol settings command is not posted";
    }
    const std::string first = AnswerBox();
    if (first != Text(211)) return testing::AssertionFailure() << "the first box shows \"" << first << "\"";
    if (mfd::test::BoxShown()) return testing::AssertionFailure() << "a box is left";
    return testing::AssertionSuccess();
  }

  fs::path home_, system_;
  HWND window_ = nullptr;
};

TEST_F(ProtocolCommandsTest, ProtocolSettingsNeedACurrentDevice) {
  RunCommand(kProtocolCommand, [] { EXPECT_EQ(AnswerBox(), Text(211)); });

  auto list = mfd::registry::Key::Create(HKEY_CURRENT_USER, kDeviceListKey);
  list.SetString("Name0", "Front desk");
  list.SetString("Address0", "0000000a:000000000011");
  RunCommand(kProtocolCommand, [] {
    auto dialog = automation::WaitForDialog(kProtocolTemplate, std::chrono::seconds(10));
    ASSERT_OK(dialog);
    ASSERT_OK(automation::Click(*dialog, IDCANCEL));
    ASSERT_OK(automation::WaitForWindowGone(*dialog));
  });
}

// What the runtime and the converter program let through: the converter
// dialog (cancelled here, which shows nothing) or a box.
TEST_F(ProtocolCommandsTest, ConvertingChecksTheRuntimeAndTheProgram) {
  struct Case {
    const char* what;
    std::string release;
    bool jar;
    UINT message;  // 0: the converter dialog opens
  };
  const Case cases[] = {
      {"1.3", "JAVA_VERSION=\"1.3.1\"\n", true, 449},
      {"1.4 micro 1", "JAVA_VERSION=\"1.4.1\"\n", true, 449},
      {"1.4 micro 2", "JAVA_VERSION=\"1.4.2\"\n", true, 0},
      {"1.10, above 1.4 as a number", "JAVA_VERSION=\"1.10\"\n", true, 0},
      {"17", "JAVA_VERSION=\"17.0.9\"\n", true, 0},
      {"no version in the release file", "IMPLEMENTOR=\"x\"\n", true, 342},
      {"no converter program", "JAVA_VERSION=\"17\"\n", false, 461},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetRelease(c.release);
    if (c.jar) {
      std::ofstream(system_ / "kvabc.jar") << "jar";
    } else {
      fs::remove(system_ / "kvabc.jar");
    }
    RunCommand(kConvertingCommand, [&] {
      if (c.message != 0) {
        EXPECT_EQ(AnswerBox(), Text(c.message));
        return;
      }
      auto dialog = automation::WaitForDialog(kConverterTemplate, std::chrono::seconds(10));
      ASSERT_OK(dialog);
      ASSERT_OK(automation::Click(*dialog, IDCANCEL));
      ASSERT_OK(automation::WaitForWindowGone(*dialog));
      ASSERT_TRUE(NoBoxFollowed());
    });
  }
  unsetenv("JAVA_HOME");
  setenv("PATH", "/nonexistent", 1);
  RunCommand(kConvertingCommand, [] { EXPECT_EQ(AnswerBox(), Text(449)); });
}

// The converter's log after a run: its first line decides.
TEST_F(ProtocolCommandsTest, TheLogsFirstLineTellsTheOutcome) {
  struct Case {
    const char* what;
    std::string log;
    UINT message;  // 0: none
  };
  const Case cases[] = {
      {"success", "CONVERSION SUCCESSFUL\nmore\n", 439},
      {"another first line", "ERROR: bad file\nCONVERSION SUCCESSFUL\n", 440},
      {"empty log", "", 0},
  };
  const fs::path source = mfd::test::SandboxDir() / "book.abc";
  std::ofstream(source) << "x";
  const fs::path log = mfd::java::ConverterLogPath();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The converter writes the case's log and succeeds.
    {
      std::ofstream script(home_ / "bin" / "java");
      script << "#!/bin/sh\nmkdir -p '" << log.parent_path().string() << "'\nprintf '%s' '"
             << c.log << "' > '" << log.string() << "'\nexit 0\n";
    }
    ::chmod((home_ / "bin" / "java").c_str(), 0755);
    RunCommand(kConvertingCommand, [&] {
      auto dialog = automation::WaitForDialog(kConverterTemplate, std::chrono::seconds(10));
      ASSERT_OK(dialog);
      ASSERT_OK(automation::Click(*dialog, 1189));
      ASSERT_OK(automation::AnswerFileDialog(source.string()));
      ASSERT_TRUE(ClickWhenEnabled(*dialog, 1194));
      auto chooser = automation::WaitForWindow(
          {std::nullopt, std::nullopt, automation::Kind::kFileDialog, true});
      ASSERT_OK(chooser);
      ASSERT_OK(automation::Select(*chooser, 1136, 1));
      ASSERT_OK(automation::SetText(*chooser, 1152, (mfd::test::SandboxDir() / "out.csv").string()));
      ASSERT_OK(automation::Click(*chooser, IDOK));
      ASSERT_OK(automation::WaitForWindowGone(*chooser));
      ASSERT_TRUE(ClickWhenEnabled(*dialog, IDOK));
      if (c.message == 0) {
        ASSERT_OK(automation::WaitForWindowGone(*dialog));
        ASSERT_TRUE(NoBoxFollowed());
      } else {
        EXPECT_EQ(AnswerBox(), Text(c.message));
      }
    });
  }
}

}  // namespace
}  // namespace bookview_test
