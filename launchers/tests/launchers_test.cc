// The launchers as the user starts them. boxlaunch against boxlib's browser
// on the simulated device: a second start brings the running browser back
// instead of opening another, a window that never pumps holds it up only
// for its probe's time, and a browser that a TWAIN application runs is found
// by its title. booklaunch opens the viewer and ends. Each failure shows one
// message box (read in launcher_probe, which runs the same start-up) and
// ends with the program's exit code.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "launchers/tests/office_device.h"
#include "platform/ui/cross_process.h"
#include "platform/ui/message_loop.h"
#include "platform/ui/wnd.h"
#include "platform/win32/module.h"
#include "platform/win32/resource.h"
#include "platform/win32/sync.h"
#include "tests/support/build_folder_links.h"
#include "tests/support/message_boxes.h"
#include "tests/support/program_process.h"
#include "tests/support/test_env.h"
#include "tests/support/wait.h"

namespace launchers_test {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;
using std::chrono::seconds;

constexpr seconds kWindowWait{30};

// The launchers this test starts keep their windows in memory, where the
// test reads them; without a display they would otherwise end at once.
class WindowsInMemory : public testing::Environment {
 public:
  void SetUp() override { ::setenv("UI_BACKEND", "headless", 1); }
};
[[maybe_unused]] testing::Environment* const kWindowsInMemory =
    testing::AddGlobalTestEnvironment(new WindowsInMemory);

std::string Text(const char* library, UINT id) {
  mfd::win32::Library language(library);
  return mfd::win32::LoadStringText(language.get(), id).value_or("");
}
std::string BoxText(UINT id) { return Text("QXLang.dll", id); }
std::string BookText(UINT id) { return Text("KVLang.dll", id); }

HWND WaitForWindowTitled(const std::string& title, milliseconds limit = kWindowWait) {
  HWND found = nullptr;
  mfd::test::WaitUntil([&] { return (found = FindWindow(nullptr, title.c_str())) != nullptr; },
                       limit, milliseconds(20));
  return found;
}

// Top-level windows of this process on a thread that never pumps, as a
// hung application's windows are, until the object goes.
class HungWindows {
 public:
  explicit HungWindows(int count) {
    std::promise<void> made;
    thread_ = std::thread([this, count, &made] {
      std::vector<std::unique_ptr<CWnd>> windows;
      for (int i = 0; i < count; ++i) {
        windows.push_back(std::make_unique<CWnd>());
        windows.back()->CreateEx(0, "Hung", "Hung " + std::to_string(i), WS_POPUP,
                                 RECT{0, 0, 10, 10}, nullptr, 0);
      }
      made.set_value();
      release_.get_future().wait();
      for (auto& window : windows) window->DestroyWindow();
    });
    made.get_future().wait();
  }
  ~HungWindows() {
    release_.set_value();
    thread_.join();
  }

 private:
  std::promise<void> release_;
  std::thread thread_;
};

mfd::test::ProgramRun RunLauncher(const fs::path& folder, const char* program) {
  return mfd::test::RunProgram(folder / program, {});
}

TEST(BoxLaunch, ASecondStartRestoresTheRunningBrowserAndEnds) {
  OfficeDevice device;
  ASSERT_TRUE(device.running());
  mfd::test::ProgramProcess first(mfd::test::ProgramDir() / "boxlaunch", "");
  ASSERT_TRUE(first.started());
  HWND browser = WaitForWindowTitled(BoxText(6));
  ASSERT_NE(browser, nullptr) << "the first browser did not open";
  ShowWindow(browser, SW_MINIMIZE);
  ASSERT_TRUE(mfd::test::WaitUntil([&] { return IsIconic(browser) != FALSE; }, seconds(10)));

  // Ended on its own while the first browser stays open: it opened none.
  const mfd::test::ProgramRun second = RunLauncher(mfd::test::ProgramDir(), "boxlaunch");
  EXPECT_TRUE(second.ended);
  EXPECT_EQ(second.exit_code, 1);
  EXPECT_FALSE(IsIconic(browser));
  EXPECT_TRUE(first.Running());

  // Closed, the browser ends the first launcher with the same code.
  PostMessage(browser, WM_CLOSE, 0, 0);
  ASSERT_TRUE(first.WaitEnded(seconds(20)));
  EXPECT_EQ(first.ExitCode(), 1u);
}

// Another launcher holds the mutex, but no browser answers: every window is
// asked, and each hung one costs its 200 ms probe, not more. Enough windows
// that a probe waiting even a second each would show, with room for a slow
// start of the program.
TEST(BoxLaunch, HungWindowsCostTheirProbeTimeEach) {
  constexpr int kHung = 10;
  HungWindows hung(kHung);
  HANDLE mutex = CreateMutex(nullptr, FALSE, "FDMutex");
  ASSERT_NE(mutex, nullptr);
  const Clock::time_point start = Clock::now();
  const mfd::test::ProgramRun run = RunLauncher(mfd::test::ProgramDir(), "boxlaunch");
  const milliseconds took = std::chrono::duration_cast<milliseconds>(Clock::now() - start);
  CloseHandle(mutex);
  EXPECT_TRUE(run.ended);
  EXPECT_EQ(run.exit_code, 1);
  // Half a probe short still means every window was asked: the probes' own
  // clock may end each a moment before this one reads 200 ms.
  EXPECT_GE(took, milliseconds(kHung * 200 - 100)) << "the hung windows were not all asked";
  EXPECT_LT(took, milliseconds(kHung * 200) + seconds(6));
}

// A scanning application runs the browser in TWAIN mode and holds no
// mutex: the launcher finds the browser by its title, brings it in front of
// the application and ends.
TEST(BoxLaunch, ATwainBrowserOfAnotherProcessIsBroughtToTheFront) {
  OfficeDevice device;
  ASSERT_TRUE(device.running());
  std::future<mfd::test::ProgramRun> host = std::async(std::launch::async, [] {
    return mfd::test::RunProgram(mfd::test::ProgramDir() / "launcher_probe", {"twain"});
  });
  ASSERT_NE(WaitForWindowTitled("TWAIN host ready"), nullptr) << "the TWAIN browser did not open";
  const mfd::test::ProgramRun run = RunLauncher(mfd::test::ProgramDir(), "boxlaunch");
  EXPECT_TRUE(run.ended);
  EXPECT_EQ(run.exit_code, 1);
  const mfd::test::ProgramRun twain = host.get();
  EXPECT_EQ(twain.output, "front\nbrowser 0\nexit 0\n") << twain.errors;
}

TEST(BoxLaunch, WithoutTheBoxLibraryOneMessageAndExitCodeZero) {
  const fs::path folder = mfd::test::BuildFolderLinks("nobox", {"boxlaunch"});
  ASSERT_TRUE(fs::remove(folder / "boxlib.so"));
  mfd::test::ProgramProcess launcher(folder / "boxlaunch", "");
  ASSERT_TRUE(mfd::test::AnswerBox("Error", IDOK, kWindowWait));
  ASSERT_TRUE(launcher.WaitEnded(seconds(20)));
  EXPECT_EQ(launcher.ExitCode(), 0u);
}

// A library of the build taken away, or put in place by another that lacks
// what the launcher looks for.
struct FolderChange {
  const char* library;      // e.g. "boxlib.so"
  const char* replacement;  // a library of the build, or null: removed
};

// What launcher_probe wrote and its exit code when it ran `launcher` from a
// folder of the build's libraries changed by `change`.
mfd::test::ProgramRun ProbeWith(const char* launcher, const FolderChange& change) {
  static int folders = 0;
  const fs::path folder =
      mfd::test::BuildFolderLinks("probe" + std::to_string(++folders), {"launcher_probe"});
  fs::remove(folder / change.library);
  if (change.replacement != nullptr) {
    fs::create_symlink(mfd::test::ProgramDir() / change.replacement, folder / change.library);
  }
  return mfd::test::RunProgram(folder / "launcher_probe", {launcher});
}

struct MessageRow {
  const char* what;
  FolderChange change;
  std::string output;
  int exit_code;
};

void ExpectMessages(const char* launcher, const std::vector<MessageRow>& rows) {
  for (const MessageRow& row : rows) {
    SCOPED_TRACE(row.what);
    const mfd::test::ProgramRun run = ProbeWith(launcher, row.change);
    EXPECT_TRUE(run.ended);
    EXPECT_EQ(run.output, row.output) << run.errors;
    EXPECT_EQ(run.exit_code, row.exit_code);
  }
}

TEST(BoxLaunch, EachFailureShowsItsMessage) {
  ExpectMessages("boxlaunch", {
      {"no boxlib", {"boxlib.so", nullptr},
       "box Error: Unable to load SharedLibrary dll (error icon)\n", 0},
      // The library loads, but it is not boxlib: the tabs are the text's own.
      {"no language export", {"boxlib.so", "KVLang.so"},
       "box Error: Could not get address of SharedLibrary \t\t\t\t\tfunction\nexit 1\n", 1},
      // Its language module has no title to look for: the launcher says so
      // and goes on.
      {"no title text, no browser export", {"boxlib.so", "launcher_partial_library.so"},
       "box Error: Error In Loading the String\n"
       "box Error: Could not get address of SharedLibrary function\t\t\t\nexit 1\n", 1},
      // boxlib answers no language module: nothing can be checked by title.
      {"no QXLang", {"QXLang.so", nullptr}, "box Error: Loading QXLang.dll is failed\n", 1},
  });
}

TEST(BookLaunch, EachFailureShowsItsMessage) {
  ExpectMessages("booklaunch", {
      // Without the language library only the fixed text can be shown.
      {"no KVLang", {"KVLang.so", nullptr},
       "box Error: Unable to load Language dll (error icon)\nexit 0\n", 0},
      {"no bookview", {"bookview.so", nullptr},
       "box Error: " + BookText(340) + " (error icon)\nexit 0\n", 0},
      {"texts 58 and 102 missing", {"KVLang.so", "launcher_partial_library.so"},
       "box Corvantis Address Book: Failed to load the string in the Language Dll (error icon)\n"
       "exit 0\n", 0},
      // The library loads, but it is not bookview.
      {"no viewer export", {"bookview.so", "launcher_partial_library.so"},
       "box " + BookText(58) + ": " + BookText(102) + " (error icon)\nexit 0\n", 0},
  });
}

std::set<fs::path> FilesIn(const fs::path& folder) {
  std::set<fs::path> files;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder)) files.insert(entry.path());
  return files;
}

// Without a printer the viewer opens at once and, having no result file,
// leaves none when closed.
TEST(BookLaunch, OpensTheViewerAndEndsWhenItCloses) {
  const std::set<fs::path> before = FilesIn(fs::current_path());
  mfd::test::ProgramProcess launcher(mfd::test::ProgramDir() / "booklaunch", "");
  ASSERT_TRUE(launcher.started());
  HWND viewer = WaitForWindowTitled(BookText(259));
  ASSERT_NE(viewer, nullptr) << "the viewer did not open";
  PostMessage(viewer, WM_CLOSE, 0, 0);
  ASSERT_TRUE(launcher.WaitEnded(seconds(20)));
  EXPECT_EQ(launcher.ExitCode(), 0u);
  EXPECT_EQ(FilesIn(fs::current_path()), before);
}

// A launcher started where no display opens says so in one line and ends,
// instead of running its dialogs where nobody sees them; --help answers
// anywhere. Each run names its environment through env(1), so that this
// process keeps its own.
TEST(Launchers, WithoutADisplayOneLineAndANonZeroExit) {
  struct Case {
    const char* environment;  // what env(1) changes
    const char* names;        // the display the line names
  };
  const Case cases[] = {
      {"-u DISPLAY -u WAYLAND_DISPLAY -u UI_BACKEND", "DISPLAY is not set"},
      // A display number no server has (its socket would be X59999).
      {"-u WAYLAND_DISPLAY -u UI_BACKEND DISPLAY=:59999", "DISPLAY=:59999"},
  };
  for (const char* launcher : {"boxlaunch", "booklaunch"}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(launcher) + " with " + c.environment);
      std::vector<std::string> arguments;
      for (std::string rest = c.environment; !rest.empty();) {
        const std::size_t space = rest.find(' ');
        arguments.push_back(rest.substr(0, space));
        rest = space == std::string::npos ? "" : rest.substr(space + 1);
      }
      arguments.push_back((mfd::test::ProgramDir() / launcher).string());
      const mfd::test::ProgramRun run = mfd::test::RunProgram("/usr/bin/env", arguments);
      ASSERT_TRUE(run.ended) << "it waited for a window nobody sees";
      EXPECT_NE(run.exit_code, 0);
      EXPECT_NE(run.errors.find(std::string(launcher) + ": no display could be opened (" +
                                c.names + ")\n"),
                std::string::npos)
          << run.errors;
    }
  }
}

TEST(Launchers, HelpPrintsTheUsageAndEnds) {
  for (const char* launcher : {"boxlaunch", "booklaunch"}) {
    for (const char* help : {"--help", "/?"}) {
      SCOPED_TRACE(std::string(launcher) + " " + help);
      const mfd::test::ProgramRun run =
          mfd::test::RunProgram("/usr/bin/env", {"-u", "DISPLAY", "-u", "UI_BACKEND",
                                                 (mfd::test::ProgramDir() / launcher).string(),
                                                 help});
      ASSERT_TRUE(run.ended);
      EXPECT_EQ(run.exit_code, 0);
      EXPECT_EQ(run.output.rfind(std::string("usage: ") + launcher, 0), 0u) << run.output;
    }
  }
}

// Where the registry folder is refused, the reason comes on standard error
// before any window.
TEST(Launchers, AnUnusableRegistryFolderIsNamedBeforeTheWindows) {
  const fs::path shared = mfd::test::SandboxDir() / "shared";
  fs::create_directory(shared);
  fs::permissions(shared, fs::perms::all);
  for (const char* launcher : {"boxlaunch", "booklaunch"}) {
    SCOPED_TRACE(launcher);
    // No display either, so that the run ends once the line is out.
    const mfd::test::ProgramRun run = mfd::test::RunProgram(
        "/usr/bin/env", {"-u", "DISPLAY", "-u", "UI_BACKEND", "REGISTRY_ROOT=" + shared.string(),
                         (mfd::test::ProgramDir() / launcher).string()});
    ASSERT_TRUE(run.ended);
    EXPECT_NE(run.errors.find(std::string(launcher) +
                              ": the registry folder cannot be used: " + shared.string() +
                              " is open to other users\n"),
              std::string::npos)
        << run.errors;
  }
}

}  // namespace launchers_test
