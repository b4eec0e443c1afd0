// The driver's COM servers registered on demand from the printer's server
// folder, the installation step, submission ids and the printer discovery,
// against the real servers of the build folder in the test's own registry.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <vector>

#include "common/docmonsettings/docmon_settings.h"
#include "driverhelpers/jobwatch/registration.h"
#include "driverhelpers/jobwatch/server_folder.h"
#include "platform/com/guid.h"
#include "platform/registry/registry.h"
#include "platform/spooler/printer_drivers.h"
#include "platform/win32/ascii.h"
#include "platform/win32/module.h"
#include "platform/win32/shell_execute.h"
#include "tests/support/build_folder_links.h"
#include "tests/support/mgmthost_client.h"
#include "tests/support/program_process.h"
#include "tests/support/test_env.h"
#include "tests/support/wait.h"
#include "tests/support/test_files.h"

namespace mfd::jobwatch {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using mfd::registry::Key;

// Parent folders are made first because an ofstream creates none. Opening truncates an existing
// file, so a second call with the same path replaces the old text.
void WriteFile(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path) << text;
}

// A printer "P" whose driver has `version` and these files.
class PrinterFixture : public testing::Test {
 protected:
  // SYSTEM_FOLDER points into the sandbox, so the folders the tests expect are built from system_
  // and no real system folder is touched.
  void SetUp() override {
    system_ = mfd::test::SandboxDir() / "system";
    fs::create_directories(system_);
    setenv("SYSTEM_FOLDER", system_.c_str(), 1);
  }
  void TearDown() override {
    if (printer_ != nullptr) ClosePrinter(printer_);
    unsetenv("SYSTEM_FOLDER");
  }

  // Writes the registry entries of printer "P" and its driver "D", then opens the printer. A
  // second call in the same test rewrites the values and closes the handle returned before, so
  // only the latest handle may be used; the fixture owns it. The driver key lies under Version-3
  // whatever `version` is, since only the "Version" value varies. An empty data_file becomes
  // /drv/data.ppd, a path that does not name the service.
  HANDLE InstallPrinter(DWORD version, const std::vector<std::string>& dependents,
                        const std::string& data_file = "") {
    const Key printer = Key::Create(
        HKEY_LOCAL_MACHINE, "SYSTEM\\CurrentControlSet\\Control\\Print\\Printers\\P");
    printer.SetString("Printer Driver", "D");
    const Key driver = Key::Create(HKEY_LOCAL_MACHINE,
                                   std::string(mfd::spooler::kDriversKey) + "\\Version-3\\D");
    driver.SetDword("Version", version);
    driver.SetString("Data File", data_file.empty() ? "/drv/data.ppd" : data_file);
    driver.SetString("Configuration File", "/drv/ui.dll");
    driver.SetMultiString("Dependent Files", dependents);
    if (printer_ != nullptr) ClosePrinter(printer_);
    // Reset before reopening, so that TearDown cannot close the old handle a second time if
    // OpenPrinter fails.
    printer_ = nullptr;
    EXPECT_TRUE(OpenPrinter("P", &printer_, nullptr));
    return printer_;
  }

  fs::path system_;
  HANDLE printer_ = nullptr;
};

using ServerFolderTest = PrinterFixture;

TEST_F(ServerFolderTest, FolderFollowsTheDriverVersion) {
  const std::string system = system_.string();
  // One driver setup and the folder expected for it, with its trailing slash; an empty folder
  // means that none was found.
  struct Row {
    const char* reason;
    DWORD version;
    std::vector<std::string> dependents;
    std::string data_file;
    std::string folder;
  } rows[] = {
      {"version 0", 0, {}, "", system + "/"},
      {"version 1", 1, {}, "", system + "/"},
      {"version 2", 2, {}, "", system + "/spool/drivers/w32x86/2/"},
      {"version 3: the first dependent file naming the service, any case", 3,
       {"/a/ui.dll", "/srv/one/DiscSvc.DLL", "/srv/two/discsvc.dll"}, "", "/srv/one/"},
      {"version 3: the data file when no dependent file names it", 3, {"/a/ui.dll"},
       "/srv/data/discsvc.dll", "/srv/data/"},
      {"version 3: no file names it", 3, {"/a/ui.dll"}, "", ""},
      {"a higher version", 4, {}, "", system + "/spool/drivers/w32x86/3/"},
  };
  // Each row reinstalls the same printer, so the handle passed on always belongs to the row under
  // test.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.reason);
    EXPECT_EQ(GetComServerFolder(InstallPrinter(row.version, row.dependents, row.data_file)),
              row.folder);
  }
  EXPECT_EQ(GetComServerFolder(nullptr), system + "/") << "a null handle is version 0";
}

// The two contents tell the copies apart: the first call must create the working file from the
// underscored one, and the second must leave it at "first" although the source now says "second".
TEST_F(ServerFolderTest, VersionTwoCopiesTheRuntimeLibraryOnceNeverOverwriting) {
  const fs::path folder = system_ / "spool/drivers/w32x86/2";
  const fs::path underscored = folder / "libplatform_com_.so";
  const fs::path working = folder / kRuntimeLibrary;
  WriteFile(underscored, "first");
  HANDLE printer = InstallPrinter(2, {});
  EXPECT_EQ(GetComServerFolder(printer), folder.string() + "/");
  EXPECT_EQ(mfd::test::ReadFileBytes(working), "first");
  WriteFile(underscored, "second");
  // Only the effect on the file matters here; the folder returned was checked by the first call.
  GetComServerFolder(printer);
  EXPECT_EQ(mfd::test::ReadFileBytes(working), "first") << "an existing file is not overwritten";
}

// Captures what the registration traces.
std::string TracedRegistration(HANDLE printer) {
  // TRACE is set and stderr captured before the call, because the trace is the only evidence here
  // of whether a server was registered now or found registered. Both are undone afterwards, so
  // other calls run untraced.
  setenv("TRACE", "1", 1);
  testing::internal::CaptureStderr();
  RegisterForPrinter(printer);
  std::string traced = testing::internal::GetCapturedStderr();
  unsetenv("TRACE");
  return traced;
}

// Counts the places where `part` starts. The search resumes one character after each hit, so
// overlapping hits count too: "aa" is found twice in "aaa".
std::size_t Count(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
    ++count;
  }
  return count;
}

TEST_F(PrinterFixture, RegistersAllThreeOnceFromTheServerFolder) {
  // The build folder holds the servers, named by the driver's files.
  const std::string bin = mfd::test::ProgramDir().string();
  HANDLE printer = InstallPrinter(3, {bin + "/discsvc.dll"});
  // Nothing may be registered at the start, or the checks after the first call would prove nothing
  // about it.
  EXPECT_FALSE(DiscoveryServiceRegistered());
  EXPECT_FALSE(ManagementServerRegistered());
  EXPECT_FALSE(ManagementControlRegistered());
  // The registration must leave the process's current folder as it found it, so it is noted here
  // and compared after the call.
  const fs::path before = fs::current_path();

  const std::string first = TracedRegistration(printer);
  EXPECT_EQ(Count(first, "for the first time"), 3u) << first;
  EXPECT_EQ(fs::current_path(), before);
  EXPECT_TRUE(DiscoveryServiceRegistered());
  EXPECT_TRUE(ManagementServerRegistered());
  EXPECT_TRUE(ManagementControlRegistered());

  // The second run must find all three servers in place: three "registered already" lines and no
  // "for the first time".
  const std::string second = TracedRegistration(printer);
  EXPECT_EQ(Count(second, "registered already"), 3u) << second;
  EXPECT_EQ(Count(second, "for the first time"), 0u) << second;
}

// The folder name would fall apart at its blanks, and its quotes could end a quoted argument
// early, if the path were not quoted on its way to the server's command line. The servers count as
// registered only if the whole path arrived.
TEST_F(PrinterFixture, FolderWithBlanksStaysOneArgument) {
  // The servers reached through a folder whose name holds blanks and a quote.
  const fs::path folder = mfd::test::BuildFolderLinks("Driver \"Files\" x86", {"mgmthost"});
  HANDLE printer = InstallPrinter(3, {(folder / "discsvc.dll").string()});
  RegisterForPrinter(printer);
  EXPECT_TRUE(ManagementServerRegistered());
  EXPECT_TRUE(ManagementControlRegistered());
}

// Runs "rundll32 <bin>/jobwatch.so,RegisterObject" and waits for its end.
void RunRegisterObject() {
  // The target is quoted as a whole, library path and entry point together, so blanks in the build
  // folder do not split it.
  const std::string target = (mfd::test::ProgramDir() / "jobwatch.so").string() + ",RegisterObject";
  mfd::test::ProgramProcess run(mfd::test::ProgramDir() / "rundll32",
                                         mfd::win32::QuoteArgument(target));
  ASSERT_TRUE(run.started());
  ASSERT_TRUE(run.WaitEnded(60s));
  EXPECT_EQ(run.ExitCode(), 0u);
}

// Sources and targets pair up by index. Each source file holds its own name as its text, so the
// content of a target shows which source it was renamed from.
TEST_F(PrinterFixture, RegisterObjectRenamesOnceAndRegistersBesideItself) {
  const char* const kSources[] = {"VQLHRMp1.txt", "VQLPrMF2.txt", "VQLJMPF3.txt",
                                  "VQLSMPF4.txt", "VQLNTMF5.txt"};
  const char* const kTargets[] = {"HRMap.txt", "PrintMap.txt", "VolqJMap.txt", "VolqMap.txt",
                                  "VolqNMap.txt"};
  for (const char* source : kSources) WriteFile(system_ / source, source);
  // This takes the target at index 3 before the run, so VQLSMPF4.txt must stay where it is while
  // the other four are renamed.
  WriteFile(system_ / "VolqMap.txt", "installed before");

  RunRegisterObject();
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(kTargets[i]);
    if (i == 3) {
      EXPECT_EQ(mfd::test::ReadFileBytes(system_ / kTargets[i]), "installed before") << "never overwritten";
      EXPECT_TRUE(fs::exists(system_ / kSources[i]));
    } else {
      EXPECT_EQ(mfd::test::ReadFileBytes(system_ / kTargets[i]), kSources[i]);
      EXPECT_FALSE(fs::exists(system_ / kSources[i]));
    }
  }
  // The installation step registers two of the three servers; the discovery service is left to the
  // registration for a printer.
  EXPECT_TRUE(ManagementServerRegistered());
  EXPECT_TRUE(ManagementControlRegistered());
  EXPECT_FALSE(DiscoveryServiceRegistered()) << "not registered here";

  // Again: the renamed files stay, the one refused stays refused.
  WriteFile(system_ / "VQLHRMp1.txt", "a new copy");
  // HRMap.txt now exists from the first run, so the new VQLHRMp1.txt must not replace it: the text
  // stays "VQLHRMp1.txt", not "a new copy".
  RunRegisterObject();
  EXPECT_EQ(mfd::test::ReadFileBytes(system_ / "HRMap.txt"), "VQLHRMp1.txt");
  EXPECT_EQ(mfd::test::ReadFileBytes(system_ / "VolqMap.txt"), "installed before");
}

// The size counts the terminating null: 37 gives the full 36 characters, 9 gives 8, and 1 gives an
// empty string. Sizes of 0 and below return 0 and write nothing.
TEST(SubmissionIdTest, SizesBoundTheCopy) {
  mfd::win32::Library library("jobwatch.dll");
  ASSERT_TRUE(library);
  auto get = library.Get<int (*)(char*, int)>("GetSubmissionID");
  ASSERT_NE(get, nullptr);
  struct Row {
    int size;
    int result;
    std::size_t length;
  } rows[] = {{37, 1, 36}, {9, 1, 8}, {1, 1, 0}, {0, 0, 0}, {-1, 0, 0}};
  std::string previous;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.size);
    char buffer[48];
    // The X fill makes each write visible, both in the refused calls and beyond the size given.
    std::memset(buffer, 'X', sizeof buffer);
    EXPECT_EQ(get(buffer, row.size), row.result);
    if (row.result == 0) {
      EXPECT_EQ(buffer[0], 'X') << "nothing written";
      continue;
    }
    const std::string id(buffer);
    EXPECT_EQ(id.size(), row.length);
    for (int i = row.size; i < 40; ++i) EXPECT_EQ(buffer[i], 'X') << "beyond the size at " << i;
    // Only the full text can be parsed as a GUID. Index 14 is the version digit, after 8 digits, a
    // hyphen, 4 digits and another hyphen; 4 marks a random GUID.
    if (row.length == 36) {
      EXPECT_TRUE(mfd::com::GuidFromString(id)) << id;
      EXPECT_EQ(id, mfd::win32::LowerAscii(id));
      EXPECT_EQ(id[14], '4') << "a random GUID";
      EXPECT_NE(id, previous);
      previous = id;
    }
  }
  char buffer[48];
  // A buffer larger than the 37 bytes needed is accepted as well. The id is compared with the one
  // kept from the 37-byte row, which shows that each call makes a new one.
  ASSERT_EQ(get(buffer, sizeof buffer), 1);
  EXPECT_NE(std::string(buffer), previous) << "fresh each time";
  EXPECT_EQ(get(nullptr, 37), 0);
}

TEST_F(PrinterFixture, PnpDiscoveryRunsTheServersDialogWithCode22) {
  // COM is initialised on this thread just for registering the servers; the export is called later
  // from another thread.
  ASSERT_EQ(CoInitialize(nullptr), S_OK);
  mfd::mgmthost::test::RegisterServers();
  CoUninitialize();
  mfd::win32::Library library("jobwatch.dll");
  auto discover = library.Get<int (*)(char*, HANDLE)>("PnpPrinterDiscovery");
  ASSERT_NE(discover, nullptr);
  HANDLE printer = InstallPrinter(3, {mfd::test::ProgramDir().string() + "/discsvc.dll"});
  const Key discovery = Key::Create(
      HKEY_CURRENT_USER, std::string(docmon::FamilyRootKey(3)) + "\\Discovery");
  // The start value 7 is neither of the values expected later, so reading 1 and then 0 proves that
  // both were written during the call.
  ASSERT_EQ(discovery.SetDword("LocalDiscovery", 7), ERROR_SUCCESS);

  // The export does not return until its dialog is closed, so it runs on its own thread while this
  // one watches the registry and answers the dialog.
  auto call = std::async(std::launch::async, [&] { return discover(nullptr, printer); });
  EXPECT_TRUE(mfd::test::WaitUntil(
      [&] { return discovery.GetDword("LocalDiscovery") == 1u; }, 30s))
      << "set while the dialog is open";
  EXPECT_TRUE(mfd::mgmthost::test::Answer("VantglideDocMon Local Discovery", IDCANCEL));
  ASSERT_EQ(call.wait_for(30s), std::future_status::ready);
  EXPECT_EQ(call.get(), 0);
  // The value ends at 0, not at the 7 it held before the call.
  EXPECT_EQ(discovery.GetDword("LocalDiscovery"), 0u);
}

}  // namespace
}  // namespace mfd::jobwatch
