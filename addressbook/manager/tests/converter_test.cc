// GetConverterSettings through bookmgr.so: the converter dialog driven
// through automation, with a Java runtime folder the test makes whose
// bin/java is a script recording its arguments and writing the log.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "addressbook/manager/converter/converter_run.h"
#include "addressbook/manager/resources/settings_ids.h"
#include "addressbook/manager/tests/manager_fixture.h"
#include "platform/java/java_runtime.h"
#include "platform/ui/controls/animate_ctrl.h"
#include "platform/ui/file_dialog.h"
#include "platform/ui/gdi.h"
#include "platform/ui/message_loop.h"
#include "platform/win32/folders.h"
#include "platform/win32/system_time.h"
#include "tests/support/assert_ok.h"
#include "tests/support/test_env.h"
#include "tests/support/wait.h"
#include "tests/support/test_files.h"

namespace bookmgr_test {
namespace {

namespace fs = std::filesystem;
using namespace mfd::bookmgr;

// Creates missing parent folders and replaces what the file held before. The stream is a temporary
// that closes within the statement, so the file is complete on return. The tests use it for source
// files, for a leftover log and for the go file that releases a waiting script.
void Touch(const fs::path& path, const std::string& bytes = "x") {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

// Gives each test a Java runtime folder of its own, a system folder and a fixed clock. A test sets
// the script's behaviour with MakeJava, drives the dialog through Run, and then reads what the
// script was given with JavaArguments. The environment variables have to be set before Run, since
// the dialog works from them.
class ConverterTest : public ManagerTest {
 protected:
  void SetUp() override {
    ManagerTest::SetUp();
    sandbox_ = mfd::test::SandboxDir();
    home_ = sandbox_ / "jre";
    args_ = sandbox_ / "java-args";
    hold_ = sandbox_ / "java-go";
    system_ = sandbox_ / "system";
    fs::create_directories(system_);
    setenv("SYSTEM_FOLDER", system_.c_str(), 1);
    setenv("JAVA_HOME", home_.c_str(), 1);
    // ChooseRestoreDestination changes the current folder, which belongs to the whole process, so
    // it is kept here for TearDown.
    previous_folder_ = fs::current_path();
    // By default the converter succeeds without waiting; tests that need something else call
    // MakeJava again.
    MakeJava(0, false);
    // The clock is fixed because the default backup name contains the date. Half an hour before
    // midnight UTC it is already 8 March one zone to the east, so a name built from local time
    // there would differ.
    mfd::win32::SetClock([] {
      // 7 March 2025, 23:30 UTC.
      return std::chrono::system_clock::time_point(std::chrono::seconds(1741390200));
    });
  }
  void TearDown() override {
    // The fixed clock and the current folder would otherwise carry over into tests that run later
    // in the same process.
    mfd::win32::SetClock({});
    fs::current_path(previous_folder_);
  }

  // bin/java records its arguments (NUL after each), waits for the go file
  // when `hold`, writes the log on success and ends with `exit_code`.
  void MakeJava(int exit_code, bool hold) {
    fs::create_directories(home_ / "bin");
    // A Java runtime folder has a release file that states its version, so the made one gets it
    // too.
    std::ofstream(home_ / "release") << "JAVA_VERSION=\"17.0.9\"\n";
    // Opening the stream empties the file, so a second call within a test replaces the script.
    std::ofstream script(home_ / "bin" / "java");
    // The shell's printf repeats its format for each argument. An argument cannot contain a NUL,
    // so spaces and quotes inside a path come through without being mistaken for a border. The
    // single > overwrites the arguments of an earlier run.
    script << "#!/bin/sh\n"
           << "printf '%s\\0' \"$@\" > '" << args_.string() << "'\n";
    // The wait is limited to 600 rounds of 0.05 seconds, about 30 seconds, so a test that fails
    // before making the go file does not leave the script running for good.
    if (hold) {
      script << "n=0; while [ ! -e '" << hold_.string() << "' ] && [ $n -lt 600 ]; do sleep 0.05; "
             << "n=$((n+1)); done\n";
    }
    // A failing run writes no log, so a log found after one can only be left from before.
    if (exit_code == 0) {
      script << "mkdir -p '" << fs::path(mfd::java::ConverterLogPath()).parent_path().string() << "'\n"
             << "echo 'CONVERSION SUCCESSFUL' > '" << mfd::java::ConverterLogPath() << "'\n";
    }
    script << "exit " << exit_code << "\n";
    // The script is closed before anyone runs it. Its text may still sit in the stream's buffer,
    // and Linux refuses to execute a file that is open for writing.
    script.close();
    ::chmod((home_ / "bin" / "java").c_str(), 0755);
  }

  // Splits the recorded bytes at each NUL, so "-jar", NUL, "a b", NUL gives two arguments and an
  // empty argument stays as an empty string. Only the latest run is seen.
  std::vector<std::string> JavaArguments() {
    std::vector<std::string> arguments;
    const std::string bytes = mfd::test::ReadFileBytes(args_);
    std::size_t start = 0;
    // `end` is the NUL that closes the current argument. For "-jar" at the start it is 4, so four
    // characters are taken and the next search begins at 5. The loop ends when no NUL is left.
    for (std::size_t end; (end = bytes.find('\0', start)) != std::string::npos; start = end + 1) {
      arguments.push_back(bytes.substr(start, end - start));
    }
    return arguments;
  }

  // Waits up to ten seconds. An ASSERT cannot be used in a function that returns a value, so a
  // missing dialog is recorded as a failure and nullptr is returned.
  static HWND WaitForConverter() {
    auto found = automation::WaitForDialog(kConverterTemplate, std::chrono::seconds(10));
    EXPECT_TRUE(found.ok()) << "no converter dialog";
    return found.ok() ? *found : nullptr;
  }

  // The chooser is looked up by its kind, with no title or template given, and a missing one is
  // reported as in WaitForConverter.
  static HWND WaitForFileDialog() {
    auto found = automation::WaitForWindow(
        {std::nullopt, std::nullopt, automation::Kind::kFileDialog, true}, std::chrono::seconds(10));
    EXPECT_TRUE(found.ok()) << "no file dialog";
    return found.ok() ? *found : nullptr;
  }

  // The converter dialog is enabled again once a chooser it opened has
  // closed and its handler has run, unless the handler shows a box.
  static testing::AssertionResult WaitUntilEnabled(HWND dialog) {
    const bool ready = mfd::test::WaitUntil(
        [dialog] {
          auto enabled = automation::IsEnabled(dialog, IDCANCEL);
          // A message box also ends the wait. It keeps the dialog disabled until the caller
          // answers it, so waiting for the dialog alone would run into the time limit whenever a
          // file is refused.
          return (enabled.ok() && *enabled) ||
                 automation::FindWindow({std::nullopt, std::nullopt, automation::Kind::kMessageBox, true}).ok();
        },
        std::chrono::seconds(10), std::chrono::milliseconds(10));
    if (!ready) return testing::AssertionFailure() << "the converter dialog stays disabled";
    return testing::AssertionSuccess();
  }

  // Returns once the choice has been handled. When the file is refused its message box is still
  // open, and the caller has to answer it before using the dialog again.
  static testing::AssertionResult ChooseSource(HWND dialog, const fs::path& path) {
    RETURN_FAILURE_IF_NOT_OK(automation::Click(dialog, kIdSourceBrowse));
    RETURN_FAILURE_IF_NOT_OK(automation::AnswerFileDialog(path.string()));
    return WaitUntilEnabled(dialog);
  }

  // A CSV destination: the second type makes the name editable.
  static testing::AssertionResult ChooseCsvDestination(HWND dialog, const fs::path& path) {
    RETURN_FAILURE_IF_NOT_OK(automation::Click(dialog, kIdDestBrowse));
    HWND chooser = WaitForFileDialog();
    // The index counts from 0, so 1 is the second type. It has to be chosen before the name is
    // set, because the name cannot be edited under the first type.
    RETURN_FAILURE_IF_NOT_OK(automation::Select(chooser, kFileTypeComboId, 1));
    RETURN_FAILURE_IF_NOT_OK(automation::SetText(chooser, kFileNameEditId, path.string()));
    RETURN_FAILURE_IF_NOT_OK(automation::Click(chooser, IDOK));
    return WaitUntilEnabled(dialog);
  }

  // A restore file: its name is fixed, so it lands in the folder the
  // chooser shows (the current one).
  static std::string ChooseRestoreDestination(HWND dialog, const fs::path& folder) {
    // The folder is made first, since changing into one that does not exist throws.
    fs::create_directories(folder);
    fs::current_path(folder);
    EXPECT_OK(automation::Click(dialog, kIdDestBrowse));
    HWND chooser = WaitForFileDialog();
    auto name = automation::GetText(chooser, kFileNameEditId);
    const std::string shown = name.ok() ? *name : std::string();
    // Trying to type another name must fail; that is how the fixed name is checked. The name read
    // before is returned for the caller to compare.
    EXPECT_FALSE(automation::SetText(chooser, kFileNameEditId, "other.tbf").ok()) << "read-only";
    EXPECT_OK(automation::Click(chooser, IDOK));
    EXPECT_TRUE(WaitUntilEnabled(dialog));
    return shown;
  }

  // Opens the converter through its export and hands the dialog to `driver`. The driver has to end
  // the dialog, by OK or Cancel, for the export to return. If the dialog never appears the driver
  // gets nullptr.
  char Run(std::function<void(HWND)> driver) {
    Manager manager;
    const auto convert = manager.library.Get<GetConverterSettingsFn>("GetConverterSettings");
    EXPECT_NE(convert, nullptr);
    return RunExport<char>([&] { return convert(); }, [&] { driver(WaitForConverter()); });
  }

  // home_ is the runtime folder that JAVA_HOME names, args_ holds the script's recorded arguments,
  // and hold_ is the go file a waiting script looks for. system_ is where the converter's jar is
  // expected, and previous_folder_ is restored by TearDown.
  fs::path sandbox_, home_, args_, hold_, system_, previous_folder_;
};

TEST_F(ConverterTest, BackupToRestoreFilePassesTheFolderAndEachPathWhole) {
  // Spaces and quotes in the path would break a command line put together without care, and the
  // capital extension must count as .abc.
  const fs::path source = sandbox_ / "my books" / "Say \"hi\" 1.ABC";
  Touch(source);
  std::string default_name, shown_destination;
  const char result = Run([&](HWND dialog) {
    EXPECT_EQ(*automation::GetWindowText(dialog), Text(410));
    EXPECT_EQ(*automation::GetItems(dialog, kIdMachineType), (std::vector<std::string>{Text(421)}));
    ASSERT_TRUE(ChooseSource(dialog, source));
    EXPECT_EQ(*automation::GetText(dialog, kIdSourcePath), source.string());
    default_name = ChooseRestoreDestination(dialog, sandbox_ / "Back up");
    shown_destination = *automation::GetText(dialog, kIdDestPath);
    ASSERT_OK(automation::Click(dialog, IDOK));
  });
  EXPECT_EQ(result, 1);
  EXPECT_EQ(default_name, "BACKUP_ADDR250307.tbf") << "the UTC date";
  EXPECT_EQ(shown_destination, (sandbox_ / "Back up" / "BACKUP_ADDR250307.tbf").string());
  // For a restore file -o receives the folder, without the file name the dialog shows. The text
  // after -v is the machine type from the dialog's list.
  EXPECT_EQ(JavaArguments(),
            (std::vector<std::string>{"-jar", (system_ / "kvabc.jar").string(), "-i", source.string(),
                                      "-t", "backup", "-o", (sandbox_ / "Back up").string(), "-T",
                                      "restore", "-v", Text(421)}));
}

// CSV destinations get the whole path; the source's kind picks -t.
TEST_F(ConverterTest, CsvDestinationsGetTheirWholePath) {
  struct Case {
    const char* source;
    const char* operation;
  };
  // The extension is compared without regard to case: "list.Csv" counts as CSV and gives "export",
  // where an .abc source gives "backup".
  const Case cases[] = {{"book.abc", "backup"}, {"list.Csv", "export"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    const fs::path source = sandbox_ / c.source;
    const fs::path destination = sandbox_ / "out dir" / "Book.CSV";
    Touch(source);
    fs::create_directories(destination.parent_path());
    EXPECT_EQ(Run([&](HWND dialog) {
                ASSERT_TRUE(ChooseSource(dialog, source));
                ASSERT_TRUE(ChooseCsvDestination(dialog, destination));
                ASSERT_OK(automation::Click(dialog, IDOK));
              }),
              1);
    const std::vector<std::string> arguments = JavaArguments();
    // The size is checked first because the values are read by position: 5 follows -t, 7 follows
    // -o and 9 follows -T.
    ASSERT_EQ(arguments.size(), 12u);
    EXPECT_EQ(arguments[5], c.operation);
    EXPECT_EQ(arguments[7], destination.string());
    EXPECT_EQ(arguments[9], "import");
  }
}

// Wrong kinds and pairs are refused when chosen, and the earlier choice stays.
TEST_F(ConverterTest, WrongFilesAndPairsAreRefusedAtOnce) {
  const fs::path abc = sandbox_ / "a.abc", csv = sandbox_ / "b.csv", text = sandbox_ / "c.txt";
  // The source files really exist, so a refusal is about their kind and not about a missing file.
  for (const fs::path& file : {abc, csv, text}) Touch(file);
  const char result = Run([&](HWND dialog) {
    ASSERT_TRUE(ChooseSource(dialog, text));
    EXPECT_EQ(AnswerBox(), Text(422));
    EXPECT_EQ(*automation::GetText(dialog, kIdSourcePath), "");
    ASSERT_TRUE(ChooseCsvDestination(dialog, sandbox_ / "d.doc"));
    EXPECT_EQ(AnswerBox(), Text(423));
    // A restore file first, then a CSV source.
    ChooseRestoreDestination(dialog, sandbox_ / "restore");
    ASSERT_TRUE(ChooseSource(dialog, csv));
    EXPECT_EQ(AnswerBox(), Text(428));
    // The source is still empty because the text file before was refused as well, so there was no
    // earlier choice to keep.
    EXPECT_EQ(*automation::GetText(dialog, kIdSourcePath), "");
    // A CSV source, then a restore file.
    ASSERT_TRUE(ChooseCsvDestination(dialog, sandbox_ / "e.csv"));
    ASSERT_TRUE(ChooseSource(dialog, csv));
    ChooseRestoreDestination(dialog, sandbox_ / "restore");
    EXPECT_EQ(AnswerBox(), Text(427));
    // The restore file was refused against the CSV source, so the destination chosen before it is
    // still shown.
    EXPECT_EQ(*automation::GetText(dialog, kIdDestPath), (sandbox_ / "e.csv").string());
    ASSERT_OK(automation::Click(dialog, IDCANCEL));
  });
  EXPECT_EQ(result, 0);
  // The script writes this file as its first step, so its absence shows that Java was never
  // started.
  EXPECT_FALSE(fs::exists(args_)) << "nothing ran";
}

TEST_F(ConverterTest, PathsTooLongForTheConverterAreRefused) {
  // Folder and file name have 150 and 154 characters. Each is below the 255 that Linux file
  // systems commonly allow for one name, so the file can be made, while the whole path is longer
  // than 300.
  const fs::path source = sandbox_ / std::string(150, 'd') / (std::string(150, 'f') + ".abc");
  Touch(source);
  // 259 characters and the closing NUL just fill MAX_PATH, which is 260. The check makes sure the
  // path is really over that.
  ASSERT_GT(source.string().size(), 259u);
  const char result = Run([&](HWND dialog) {
    ASSERT_TRUE(ChooseSource(dialog, source));
    EXPECT_EQ(AnswerBox(), Text(102));
    EXPECT_EQ(*automation::GetText(dialog, kIdSourcePath), "");
    ASSERT_OK(automation::Click(dialog, IDCANCEL));
  });
  EXPECT_EQ(result, 0);
}

// The source is asked for before the destination, and each refusal puts the focus on the path that
// is missing.
TEST_F(ConverterTest, OkNeedsBothFiles) {
  Touch(sandbox_ / "a.abc");
  const char result = Run([&](HWND dialog) {
    ASSERT_OK(automation::Click(dialog, IDOK));
    EXPECT_EQ(AnswerBox(), Text(424));
    EXPECT_EQ(WaitForFocus(dialog, kIdSourcePath), kIdSourcePath);
    ASSERT_TRUE(ChooseSource(dialog, sandbox_ / "a.abc"));
    ASSERT_OK(automation::Click(dialog, IDOK));
    EXPECT_EQ(AnswerBox(), Text(425));
    EXPECT_EQ(WaitForFocus(dialog, kIdDestPath), kIdDestPath);
    ASSERT_OK(automation::Click(dialog, IDCANCEL));
  });
  EXPECT_EQ(result, 0);
}

// How the run ends: a failing converter, one that cannot start; a log
// of an earlier run never survives into the next.
TEST_F(ConverterTest, FailuresAreToldAndAnEarlierLogIsRemoved) {
  struct Case {
    const char* what;
    int exit_code;
    bool runtime_present;
    UINT message;
  };
  // The second case never reaches its exit code, because JAVA_HOME then points to a folder that
  // does not exist.
  const Case cases[] = {
      {"converter fails", 1, true, 440},
      {"java cannot start", 0, false, 426},
  };
  Touch(sandbox_ / "a.abc");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MakeJava(c.exit_code, false);
    if (!c.runtime_present) setenv("JAVA_HOME", (sandbox_ / "no runtime").c_str(), 1);
    // The leftover log claims success, so a run judged by it would look as if it had worked.
    Touch(mfd::java::ConverterLogPath(), "CONVERSION SUCCESSFUL\n");
    std::string shown;
    const char result = Run([&](HWND dialog) {
      ASSERT_TRUE(ChooseSource(dialog, sandbox_ / "a.abc"));
      ASSERT_TRUE(ChooseCsvDestination(dialog, sandbox_ / "out.csv"));
      ASSERT_OK(automation::Click(dialog, IDOK));
      shown = AnswerBox();
    });
    EXPECT_EQ(result, 1) << "the dialog ended with OK";
    EXPECT_EQ(shown, Text(c.message));
    // Neither case writes a log of its own, so the one planted above must have been removed.
    EXPECT_FALSE(fs::exists(mfd::java::ConverterLogPath()));
    // The next case needs the made runtime again.
    setenv("JAVA_HOME", home_.c_str(), 1);
  }
}

TEST_F(ConverterTest, ProgressBoxPlaysWhileTheDialogWaitsDisabled) {
  // The waiting script keeps the progress box open for as long as the checks below need it.
  MakeJava(0, true);
  Touch(sandbox_ / "a.abc");
  const char result = Run([&](HWND dialog) {
    ASSERT_TRUE(ChooseSource(dialog, sandbox_ / "a.abc"));
    ASSERT_TRUE(ChooseCsvDestination(dialog, sandbox_ / "out.csv"));
    ASSERT_OK(automation::Click(dialog, IDOK));
    auto progress = automation::WaitForDialog(kConvertProgressTemplate, std::chrono::seconds(10));
    ASSERT_OK(progress);
    EXPECT_EQ(*automation::GetText(*progress, kIdConvertText), Text(444));
    auto animation = automation::GetAnimation(*progress, kIdConvertAnimation);
    ASSERT_OK(animation);
    EXPECT_EQ(animation->clip, kConvertAnimationClip);
    EXPECT_TRUE(animation->playing);
    EXPECT_FALSE(*automation::IsEnabled(dialog, IDOK)) << "the converter dialog waits disabled";
    // Enter and Escape normally end a dialog as OK and Cancel. Closing this one early would let
    // the user go on while the converter is still running.
    ASSERT_OK(automation::PressKey(*progress, kIdConvertText, VK_RETURN));
    ASSERT_OK(automation::PressKey(*progress, kIdConvertText, VK_ESCAPE));
    EXPECT_TRUE(*automation::IsVisible(*progress, kIdConvertText)) << "Enter and Escape do nothing";
    // The go file lets the script finish. It looks every 0.05 seconds, so the dialog closes soon
    // after.
    Touch(hold_);
    ASSERT_OK(automation::WaitForWindowGone(dialog, std::chrono::seconds(20)));
  });
  EXPECT_EQ(result, 1);
  EXPECT_EQ(mfd::test::ReadFileBytes(mfd::java::ConverterLogPath()), "CONVERSION SUCCESSFUL\n");
}

TEST_F(ConverterTest, PictureStandsOnTheDestinationGroupWithGreenLeftOut) {
  Run([&](HWND dialog) {
    ASSERT_OK(automation::OnWindowThread(dialog, [](CWnd& window) {
      // Invalidate merely marks the window for painting, while UpdateWindow paints it at once, so
      // the pixels read below are current.
      window.Invalidate();
      window.UpdateWindow();
      RECT source{}, destination{};
      window.GetDlgItem(kIdSourceGroup)->GetWindowRect(&source);
      window.GetDlgItem(kIdDestGroup)->GetWindowRect(&destination);
      auto pixels = mfd::ui::ReadWindowPixels(window.m_hWnd);
      ASSERT_TRUE(pixels);
      // Centres a picture 40 wide between the edges of the source group: edges at 10 and 410 give
      // 190, which leaves 180 on either side.
      const int x = (source.left + source.right - 40) / 2;
      const int y = destination.top - 28;
      auto at = [&](int dx, int dy) {
        // The pixels lie row after row, so a step down adds one whole width to the index.
        return pixels->pixels[static_cast<std::size_t>((y + dy) * pixels->width + x + dx)];
      };
      EXPECT_EQ(at(16, 13), 0x204080u) << "the arrow";
      EXPECT_EQ(at(5, 5), 0xFFFFFFu) << "a page";
      EXPECT_NE(at(0, 0), 0x00FF00u) << "green is left out";
      // The pixel at -1 is just outside the picture. Where green was left out, the corner must
      // have the same colour as that neighbour.
      EXPECT_EQ(at(0, 0), at(-1, 0)) << "the background shows through";
    }));
    ASSERT_OK(automation::Click(dialog, IDCANCEL));
  });
}

}  // namespace
}  // namespace bookmgr_test
