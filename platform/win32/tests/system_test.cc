/*
 * Checks the lookup of profile, temporary, documents and system folders, the event log file, and
 * trace output. All of these are steered by environment variables, so the tests set or unset a
 * variable, make the call and compare, with their files kept in the test sandbox. The environment
 * belongs to the whole process, so a change lasts beyond the call it was made for, and the order
 * of steps within a test matters.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/win32/eventlog.h"
#include "platform/win32/folders.h"
#include "platform/win32/trace.h"
#include "tests/support/planted_link.h"
#include "tests/support/test_env.h"

namespace {

TEST(FoldersTest, ProfileAndTemporaryFolders) {
  std::string sandbox = mfd::test::SandboxDir().string();
  EXPECT_EQ(mfd::win32::ProfileFolder(), sandbox + "/home");
  setenv("USERPROFILE", "/profile/of/user/", 1);
  // A trailing slash in the setting is dropped, so callers can append "/name" to the result.
  EXPECT_EQ(mfd::win32::ProfileFolder(), "/profile/of/user");
  unsetenv("USERPROFILE");

  std::string temp = sandbox + "/tmp/";
  char buffer[512];
  std::memset(buffer, 'X', sizeof buffer);
  // On success the return value is the length without the terminator. When the buffer is too small
  // it is the size needed with the terminator, hence the + 1 below, and the buffer is left as it
  // was.
  EXPECT_EQ(GetTempPath(sizeof buffer, buffer), temp.size());
  EXPECT_EQ(std::string(buffer), temp);
  char small[4] = {'X', 'X', 'X', 'X'};
  EXPECT_EQ(GetTempPath(sizeof small, small), temp.size() + 1);  // size needed
  EXPECT_EQ(small[0], 'X');
  char16_t wide[512];
  EXPECT_EQ(GetTempPathW(512, wide), temp.size());
  setenv("TMPDIR", "/", 1);
  // The root already ends in a slash, so no second one is added and the length is 1.
  EXPECT_EQ(GetTempPath(sizeof buffer, buffer), 1u);
  unsetenv("TMPDIR");
  unsetenv("TMP");
  unsetenv("TEMP");
  // With all three variables unset the fallback is /tmp. TempFolder gives it without the trailing
  // slash that GetTempPath returns.
  EXPECT_EQ(mfd::win32::TempFolder(), "/tmp");
}

TEST(FoldersTest, DocumentsFolderFromTheDesktopsUserDirsElseTheProfile) {
  const std::string sandbox = mfd::test::SandboxDir().string();
  const std::string home = sandbox + "/home";
  const std::string config = home + "/.config";
  std::filesystem::create_directories(config);
  // Any entry that cannot be used falls back to the profile folder and is not guessed at. The
  // absolute row also ends without a newline, so the last line of a file must count even when it
  // is unterminated.
  const struct {
    const char* what;
    const char* file;  // nullptr: no file
    std::string folder;
  } rows[] = {
      {"no file", nullptr, home},
      {"under $HOME", "# written by the desktop\nXDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n",
       home + "/Dokumente"},
      {"absolute, escaped quote and trailing slash",
       "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_DOCUMENTS_DIR=\"/srv/my \\\"docs\\\"/\"",
       "/srv/my \"docs\""},
      {"$HOME alone: the desktop's way of switching it off", "XDG_DOCUMENTS_DIR=\"$HOME/\"\n",
       home},
      {"relative", "XDG_DOCUMENTS_DIR=\"Documents\"\n", home},
      {"another variable that begins alike", "XDG_DOCUMENTS_DIRX=\"/elsewhere\"\n", home},
      {"$HOMEX is no $HOME", "XDG_DOCUMENTS_DIR=\"$HOMEX/Documents\"\n", home},
      {"unquoted", "XDG_DOCUMENTS_DIR=/srv/docs\n", home},
      {"unterminated quote", "XDG_DOCUMENTS_DIR=\"/srv/docs\n", home},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    std::filesystem::remove(config + "/user-dirs.dirs");
    // The temporary stream is closed at the end of the statement, so the text is on disk before
    // the lookup reads it.
    if (row.file != nullptr) std::ofstream(config + "/user-dirs.dirs") << row.file;
    EXPECT_EQ(mfd::win32::DocumentsFolder(), row.folder);
  }

  // XDG_CONFIG_HOME unset: the profile's .config is read.
  std::ofstream(config + "/user-dirs.dirs") << "XDG_DOCUMENTS_DIR=\"$HOME/Papers\"\n";
  unsetenv("XDG_CONFIG_HOME");
  EXPECT_EQ(mfd::win32::DocumentsFolder(), home + "/Papers");
  // A FIFO in its place is refused without blocking.
  std::filesystem::remove(config + "/user-dirs.dirs");
  // Opening a FIFO for reading normally blocks until a writer appears, and none ever does here, so
  // a plain open would hang the test.
  ASSERT_EQ(mkfifo((config + "/user-dirs.dirs").c_str(), 0600), 0);
  EXPECT_EQ(mfd::win32::DocumentsFolder(), home);
}

TEST(FoldersTest, SystemFolderIsTheSettingOrTheDeliverablesFolder) {
  unsetenv("SYSTEM_FOLDER");
  char buffer[512];
  const std::string deliverables = mfd::test::ProgramDir().string();
  EXPECT_EQ(GetSystemDirectory(buffer, sizeof buffer), deliverables.size());
  EXPECT_EQ(std::string(buffer), deliverables);

  setenv("SYSTEM_FOLDER", "/opt/office/system/", 1);
  // Both directory calls answer with the same folder. The 18 counts "/opt/office/system" without
  // its trailing slash.
  EXPECT_EQ(GetWindowsDirectory(buffer, sizeof buffer), 18u);
  EXPECT_STREQ(buffer, "/opt/office/system");
  // Eighteen bytes fit the characters but not the terminator, so this is the largest buffer that
  // must still be refused.
  char small[18] = {'X'};
  EXPECT_EQ(GetSystemDirectory(small, sizeof small), 19u);  // size needed, nothing written
  EXPECT_EQ(small[0], 'X');
  unsetenv("SYSTEM_FOLDER");
}

TEST(EventLogTest, ReportsAreAppendedToTheFile) {
  std::string file = (mfd::test::SandboxDir() / "events.log").string();
  setenv("EVENTLOG_FILE", file.c_str(), 1);
  HANDLE source = RegisterEventSource(nullptr, "Vandrix SNMP Agent");
  ASSERT_NE(source, nullptr);
  // The strings are joined with a space and the newline inside the second becomes a space too,
  // which keeps each report on one line.
  LPCSTR strings[] = {"map file", "bad\nline"};
  EXPECT_TRUE(ReportEvent(source, EVENTLOG_ERROR_TYPE, 0, 1001, nullptr, 2, 0,
                          strings, nullptr));
  EXPECT_TRUE(mfd::win32::WriteEventLog("Other", EVENTLOG_WARNING_TYPE, 7, "x"));
  EXPECT_TRUE(DeregisterEventSource(source));
  // The source is no longer valid once deregistered. The report must fail and leave no third line
  // in the file, which the last getline checks.
  EXPECT_FALSE(ReportEvent(source, EVENTLOG_ERROR_TYPE, 0, 1, nullptr, 0, 0, nullptr,
                           nullptr));
  // The first argument names a machine, and a source on another one is refused.
  EXPECT_EQ(RegisterEventSource("otherhost", "x"), nullptr);

  std::ifstream in(file);
  std::string first, second, extra;
  ASSERT_TRUE(std::getline(in, first));
  ASSERT_TRUE(std::getline(in, second));
  EXPECT_FALSE(std::getline(in, extra));
  // "<time> <source> <type> event <id>: <text>", one line per report.
  EXPECT_NE(first.find(" Vandrix SNMP Agent error event 1001: map file bad line"),
            std::string::npos)
      << first;
  EXPECT_NE(second.find(" Other warning event 7: x"), std::string::npos) << second;

  // The parent folders do not exist and are not created, so the write reports failure.
  setenv("EVENTLOG_FILE", (mfd::test::SandboxDir() / "no" / "such" / "dir").c_str(), 1);
  EXPECT_FALSE(mfd::win32::WriteEventLog("Other", EVENTLOG_ERROR_TYPE, 1, "x"));
}

// The file is named by the environment: a link there is refused, and a new
// file is closed to others whatever the umask.
TEST(EventLogTest, TheFileIsNeverWrittenThroughALinkAndIsMadePrivate) {
  mfd::test::PlantedLink planted(mfd::test::SandboxDir() / "linked-events.log");
  setenv("EVENTLOG_FILE", planted.at().c_str(), 1);
  EXPECT_FALSE(mfd::win32::WriteEventLog("Other", EVENTLOG_ERROR_TYPE, 1, "x"));
  EXPECT_TRUE(planted.VictimUntouched());

  const std::string fresh = (mfd::test::SandboxDir() / "fresh-events.log").string();
  setenv("EVENTLOG_FILE", fresh.c_str(), 1);
  // A umask of 022 would turn the usual 0666 into 0644, so 0600 can come only from a mode that the
  // log code asks for itself.
  const mode_t old_umask = ::umask(022);
  EXPECT_TRUE(mfd::win32::WriteEventLog("Other", EVENTLOG_ERROR_TYPE, 1, "x"));
  ::umask(old_umask);
  struct stat info {};
  ASSERT_EQ(::stat(fresh.c_str(), &info), 0);
  // The mask drops the file type bits and keeps the permission, set-id and sticky bits.
  EXPECT_EQ(info.st_mode & 07777, 0600u);
}

TEST(TraceTest, WritesOnlyWhenTraceIsSet) {
  unsetenv("TRACE");
  testing::internal::CaptureStderr();
  mfd::Trace("CMvxPrintersTable::Load %d", 1);
  OutputDebugString("quiet");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

  setenv("TRACE", "1", 1);
  // GetCapturedStderr ended the first capture, so a new one must begin before the calls whose
  // output is wanted.
  testing::internal::CaptureStderr();
  mfd::Trace("CMvxPrintersTable::Load %d", 2);
  OutputDebugStringW(u"wide text\n");
  std::string out = testing::internal::GetCapturedStderr();
  // Trace was given no newline and the wide call below was given one, yet both lines must end in
  // exactly one.
  EXPECT_NE(out.find("] CMvxPrintersTable::Load 2\n"), std::string::npos) << out;
  EXPECT_NE(out.find("] wide text\n"), std::string::npos) << out;
  EXPECT_EQ(out.find("\n\n"), std::string::npos);  // no doubled newline
}

}  // namespace
