// The mgmthost program: its switches and registration, activation by ProgID
// (COM starts it with -Embedding), sharing between clients, idle shutdown,
// and a start without its language library.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "common/elements/mgmthost_idl.h"
#include "platform/com/activation.h"
#include "platform/com/guid.h"
#include "platform/registry/registry.h"
#include "platform/ui/cross_process.h"
#include "platform/ui/message_loop.h"
#include "platform/ui/messages.h"
#include "tests/support/build_folder_links.h"
#include "tests/support/program_process.h"
#include "tests/support/test_env.h"
#include "tests/support/wait.h"

namespace {

namespace fs = std::filesystem;
using mfd::com::ComPtr;
using mfd::com::GuidToString;
using mfd::registry::Key;
using std::chrono::milliseconds;
using std::chrono::seconds;
using Clock = std::chrono::steady_clock;
using ServerRun = mfd::test::ProgramProcess;

constexpr char kAppId[] = "{350B98FE-DFDD-46DE-BF99-9311D5E66642}";
constexpr char kRunKey[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";

struct ClassKeys {
  const CLSID* clsid;
  const IID* iid;
  const char* progid;
};
const ClassKeys kClasses[] = {
    {&CLSID_MvxDocMonZELMARCH, &IID_IMvxDocMonZELMARCH, "mgmthost.MvxDocMonZELMARCH"},
    {&CLSID_MvxPrinterConfigZELMARCH, &IID_IMvxPrinterConfigZELMARCH,
     "mgmthost.MvxPrinterConfigZELMARCH"},
    {&CLSID_MvxDocMonQuelt, &IID_IMvxDocMonQuelt, "mgmthost.MvxDocMonQuelt"},
    {&CLSID_MvxDocMonJyr, &IID_IMvxDocMonJyr, "mgmthost.MvxDocMonJyr"},
};

fs::path Program() { return mfd::test::ProgramDir() / "mgmthost"; }

using mfd::test::WaitUntil;

// mgmthost processes of this test's registry (servers COM started for us).
std::vector<pid_t> ServerPids() { return mfd::test::ProcessesOf(Program()); }

std::string CommandLineOf(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/cmdline", std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  for (char& c : text) c = c == '\0' ? ' ' : c;
  return text;
}

bool ProcessAlive(pid_t pid) { return ::kill(pid, 0) == 0; }

void ClearClassesRoot() {
  Key root = Key::Open(HKEY_CLASSES_ROOT, "", KEY_ALL_ACCESS);
  for (const std::string& name : root.SubKeyNames()) root.DeleteTree(name);
}

std::optional<std::string> ClassString(const std::string& path, const std::string& name = "") {
  Key key = Key::Open(HKEY_CLASSES_ROOT, path);
  return key ? key.GetString(name) : std::nullopt;
}

bool ClassKeyExists(const std::string& path) {
  return static_cast<bool>(Key::Open(HKEY_CLASSES_ROOT, path));
}

// Script and type-library keys of every class; the AppID keys only when
// `with_app_id` (they come with the RegServer switch alone).
void ExpectRegistered(bool with_app_id) {
  for (const ClassKeys& row : kClasses) {
    SCOPED_TRACE(row.progid);
    const std::string clsid = GuidToString(*row.clsid);
    const std::string versioned = std::string(row.progid) + ".1";
    EXPECT_EQ(ClassString(versioned + "\\CLSID"), clsid);
    EXPECT_EQ(ClassString(std::string(row.progid) + "\\CLSID"), clsid);
    EXPECT_EQ(ClassString(std::string(row.progid) + "\\CurVer"), versioned);
    const std::string key = "CLSID\\" + clsid;
    EXPECT_EQ(ClassString(key + "\\LocalServer32"), Program().string());
    EXPECT_EQ(ClassString(key + "\\ProgID"), versioned);
    EXPECT_EQ(ClassString(key + "\\VersionIndependentProgID"), row.progid);
    EXPECT_EQ(ClassString(key, "AppID"), kAppId);
    EXPECT_EQ(ClassString(key + "\\TypeLib"), "{071775E4-6FA9-41dc-BFEB-F2FEB36F8F47}");
    EXPECT_TRUE(ClassKeyExists(key + "\\Programmable"));
    EXPECT_TRUE(ClassKeyExists("Interface\\" + GuidToString(*row.iid)));
  }
  EXPECT_EQ(ClassString("TypeLib\\" + GuidToString(LIBID_mgmthostLib) + "\\1.0"),
            "mgmthost 1.0 Type Library");
  EXPECT_EQ(ClassString(std::string("AppID\\") + kAppId), with_app_id ? std::optional<std::string>("mgmthost") : std::nullopt);
  EXPECT_EQ(ClassString("AppID\\mgmthost.EXE", "AppID"),
            with_app_id ? std::optional<std::string>(kAppId) : std::nullopt);
}

// Keys left below HKEY_CLASSES_ROOT, as "top\child" paths two levels deep.
std::set<std::string> ClassesRootKeys() {
  std::set<std::string> keys;
  Key root = Key::Open(HKEY_CLASSES_ROOT, "");
  for (const std::string& top : root.SubKeyNames()) {
    keys.insert(top);
    for (const std::string& child : Key::Open(HKEY_CLASSES_ROOT, top).SubKeyNames()) {
      keys.insert(top + "\\" + child);
    }
  }
  return keys;
}

class MgmthostServer : public testing::Test {
 protected:
  void SetUp() override { ClearClassesRoot(); }
  // A test's own idle time-out does not carry over to the next test.
  void TearDown() override { ::unsetenv("SERVER_IDLE_TIMEOUT_MS"); }

  static void RunToEnd(const std::string& arguments) {
    ServerRun run(Program(), arguments);
    ASSERT_TRUE(run.started());
    ASSERT_TRUE(run.WaitEnded(seconds(20))) << arguments << " did not end";
  }
};

TEST_F(MgmthostServer, SwitchesRegisterAndUnregisterEveryScript) {
  for (const char* line : {"/RegServer", "-regserver", "-Embedding /REGSERVER"}) {
    SCOPED_TRACE(line);
    ClearClassesRoot();
    Key run = Key::Create(HKEY_CURRENT_USER, kRunKey);
    ASSERT_EQ(run.SetString("Vandrix MGMTHOST", "mgmthost.exe"), ERROR_SUCCESS);
    ASSERT_EQ(run.SetString("Other", "other.exe"), ERROR_SUCCESS);
    RunToEnd(line);
    ExpectRegistered(true);
    EXPECT_EQ(run.GetString("Vandrix MGMTHOST"), std::nullopt) << "the auto-start entry goes";
    EXPECT_EQ(run.GetString("Other"), "other.exe");
  }
  for (const char* line : {"/UnregServer", "-unregserver"}) {
    SCOPED_TRACE(line);
    RunToEnd("/RegServer");
    RunToEnd(line);
    // Registering on the way in, then removing: only the keys that are
    // never removed stay, empty.
    EXPECT_EQ(ClassesRootKeys(), (std::set<std::string>{"AppID", "CLSID", "Interface", "TypeLib"}));
  }
}

// --help or /? prints the usage and ends; nothing is registered.
TEST_F(MgmthostServer, HelpPrintsTheUsageAndEnds) {
  for (const char* help : {"--help", "/?"}) {
    SCOPED_TRACE(help);
    const mfd::test::ProgramRun run = mfd::test::RunProgram(Program(), {help}, seconds(20));
    ASSERT_TRUE(run.ended);
    EXPECT_EQ(run.exit_code, 0) << run.errors;
    EXPECT_EQ(run.output.rfind("usage: mgmthost [/RegServer | /UnregServer]\n", 0), 0u)
        << run.output;
    EXPECT_TRUE(ClassesRootKeys().empty());
  }
  const std::string root = ::getenv("REGISTRY_ROOT");
  ::setenv("REGISTRY_ROOT", "scratch", 1);
  const mfd::test::ProgramRun relative = mfd::test::RunProgram(Program(), {"/RegServer"}, seconds(20));
  ::setenv("REGISTRY_ROOT", root.c_str(), 1);
  EXPECT_EQ(relative.exit_code, 2);
  EXPECT_EQ(relative.errors, "mgmthost: REGISTRY_ROOT must be an absolute path, not 'scratch'\n");
  EXPECT_TRUE(ClassesRootKeys().empty());
}

// Whether the class's socket of a server of this registry is there.
bool ClassServed(const CLSID& clsid) {
  const std::string socket = GuidToString(clsid, false) + ".sock";
  std::error_code error;
  for (const auto& entry :
       fs::recursive_directory_iterator(std::getenv("XDG_RUNTIME_DIR"), error)) {
    if (entry.path().filename() == socket) return true;
  }
  return false;
}

// Started by hand, with nothing after the program or a token after the
// switch, the server says how it is ended and serves: a client's object
// comes from it (COM starts no other), and the signal ends it cleanly.
TEST_F(MgmthostServer, StartedByHandItServesClientsUntilASignal) {
  // It must not end by itself once the client is gone, before the signal.
  ::setenv("SERVER_IDLE_TIMEOUT_MS", "3600000", 1);
  struct Case {
    std::vector<std::string> arguments;
    int signal;
  };
  const Case cases[] = {{{}, SIGTERM}, {{"/RegServer", "now"}, SIGINT}};
  ASSERT_EQ(CoInitialize(nullptr), S_OK);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.arguments));
    std::future<mfd::test::ProgramRun> server = std::async(std::launch::async, [&] {
      return mfd::test::RunProgram(Program(), c.arguments, seconds(90));
    });
    ASSERT_TRUE(WaitUntil([] { return ClassServed(CLSID_MvxDocMonJyr); }, seconds(30)))
        << "its classes are not served";
    const std::vector<pid_t> servers = ServerPids();
    ASSERT_EQ(servers.size(), 1u);
    {
      ComPtr<IDispatch> object;
      ASSERT_EQ(CoCreateInstance(CLSID_MvxDocMonZELMARCH, nullptr, CLSCTX_LOCAL_SERVER,
                                 IID_IDispatch, object.PutVoid()),
                S_OK);
      EXPECT_EQ(ServerPids(), servers) << "COM started another server";
    }
    ASSERT_EQ(::kill(servers.front(), c.signal), 0);
    const mfd::test::ProgramRun run = server.get();
    EXPECT_TRUE(run.ended) << "the signal did not end it";
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(run.errors, "mgmthost: serving COM clients; end it with Ctrl+C or kill " +
                              std::to_string(servers.front()) + "\n");
    ASSERT_TRUE(WaitUntil([] { return !ClassServed(CLSID_MvxDocMonJyr); }, seconds(10)))
        << "its class objects were not revoked";
  }
  CoUninitialize();
}

TEST_F(MgmthostServer, ClientsShareOneServerThatEndsAfterTheLastRelease) {
  // A shorter idle time-out than the 5 s servers keep by default, so that
  // the test waits less; the server's pause after its loop stays 1 s.
  constexpr milliseconds kIdle{3000};
  constexpr milliseconds kPause{1000};
  ::setenv("SERVER_IDLE_TIMEOUT_MS", std::to_string(kIdle.count()).c_str(), 1);
  RunToEnd("/RegServer");
  ASSERT_EQ(CoInitialize(nullptr), S_OK);
  CLSID clsid{};
  ASSERT_EQ(CLSIDFromProgID(u"mgmthost.MvxDocMonZELMARCH", &clsid), S_OK);
  EXPECT_EQ(clsid, CLSID_MvxDocMonZELMARCH);
  ComPtr<IDispatch> object;
  ASSERT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_LOCAL_SERVER, IID_IDispatch,
                             object.PutVoid()),
            S_OK);
  const std::vector<pid_t> servers = ServerPids();
  ASSERT_EQ(servers.size(), 1u);
  const pid_t server = servers.front();
  EXPECT_NE(CommandLineOf(server).find("-Embedding"), std::string::npos);

  // A second client process makes an object of another class.
  int to_parent[2], to_child[2];
  ASSERT_EQ(::pipe(to_parent), 0);
  ASSERT_EQ(::pipe(to_child), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ComPtr<IDispatch> config;
    CLSID config_clsid{};
    HRESULT hr = CLSIDFromProgID(u"mgmthost.MvxPrinterConfigZELMARCH", &config_clsid);
    if (SUCCEEDED(hr)) {
      hr = CoCreateInstance(config_clsid, nullptr, CLSCTX_LOCAL_SERVER, IID_IDispatch,
                            config.PutVoid());
    }
    [[maybe_unused]] ssize_t n = ::write(to_parent[1], &hr, sizeof hr);
    char done;
    n = ::read(to_child[0], &done, 1);
    ::_exit(0);
  }
  HRESULT child_hr = E_FAIL;
  ASSERT_EQ(::read(to_parent[0], &child_hr, sizeof child_hr),
            static_cast<ssize_t>(sizeof child_hr));
  EXPECT_EQ(child_hr, S_OK);
  EXPECT_EQ(ServerPids(), servers) << "both clients share one server";
  ASSERT_EQ(::write(to_child[1], "x", 1), 1);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);

  // A new object within the idle time keeps the server: it ends an idle
  // time-out and its pause after the last release, a second after the
  // first (two seconds within the time-out, for a loaded machine).
  object.Reset();
  std::this_thread::sleep_for(seconds(1));
  ASSERT_EQ(CoCreateInstance(CLSID_MvxDocMonQuelt, nullptr, CLSCTX_LOCAL_SERVER, IID_IDispatch,
                             object.PutVoid()),
            S_OK);
  EXPECT_EQ(ServerPids(), servers);
  const auto last_release = Clock::now();
  object.Reset();
  ASSERT_TRUE(WaitUntil([&] { return !ProcessAlive(server); }, seconds(20)));
  EXPECT_GE(Clock::now() - last_release, kIdle + kPause) << "ended after the first release despite the new object";
  CoUninitialize();
}

// Servers COM starts that can serve nobody do not stay: a second one finds
// its classes served already and ends at once, and one whose client never
// comes ends after its start-up grace period. Every start registers the
// server, without the switch's AppID keys.
TEST_F(MgmthostServer, ASecondServerAndOneWhoseClientNeverComesBothEnd) {
  // A short idle time-out: the lonely server must still wait out its grace
  // period, and the first server ends soon after its last release.
  ::setenv("SERVER_IDLE_TIMEOUT_MS", "1000", 1);
  {
    ServerRun lonely(Program(), "-Embedding");
    ASSERT_TRUE(lonely.started());
    // The type library comes last.
    ASSERT_TRUE(WaitUntil(
        [] { return ClassKeyExists("Interface\\" + GuidToString(IID_IMvxDocMonJyr)); },
        seconds(20)));
    ExpectRegistered(false);
    // Silence first: the grace period (10 s), not the idle time, counts.
    EXPECT_FALSE(lonely.WaitEnded(milliseconds(5000 + 1000 + 1000)));
    EXPECT_TRUE(lonely.WaitEnded(seconds(30))) << "no client came, yet it stays";
  }
  RunToEnd("/RegServer");
  ASSERT_EQ(CoInitialize(nullptr), S_OK);
  ComPtr<IDispatch> object;
  ASSERT_EQ(CoCreateInstance(CLSID_MvxDocMonZELMARCH, nullptr, CLSCTX_LOCAL_SERVER, IID_IDispatch,
                             object.PutVoid()),
            S_OK);
  const std::vector<pid_t> first = ServerPids();
  ASSERT_EQ(first.size(), 1u);
  {
    ServerRun second(Program(), "-Embedding");
    ASSERT_TRUE(second.started());
    EXPECT_TRUE(second.WaitEnded(seconds(20))) << "a second server with nothing to serve stays";
    // A clean end: its idle monitor stopped before the process tore down
    // what the monitor waits with (the thread sanitizer's exit code is 66).
    EXPECT_EQ(second.ExitCode(), 0u);
  }
  EXPECT_TRUE(ProcessAlive(first.front()));
  object.Reset();
  ASSERT_TRUE(WaitUntil([&] { return !ProcessAlive(first.front()); }, seconds(30)));
  CoUninitialize();
}

// A copy of the program with its libraries but without the language library.
fs::path ProgramWithoutLanguageLibrary() {
  const fs::path folder = mfd::test::BuildFolderLinks("nolanguage", {"mgmthost"});
  fs::remove(folder / "KVdmlang.so");
  return folder / "mgmthost";
}

TEST_F(MgmthostServer, WithoutItsLanguageLibraryNothingIsRegisteredAndItEnds) {
  ServerRun run(ProgramWithoutLanguageLibrary(), "-Embedding");
  ASSERT_TRUE(run.started());
  // Each of the two start-up language tests says the library is missing.
  std::set<HWND> boxes;
  EXPECT_TRUE(WaitUntil(
      [&] {
        if (HWND box = FindWindowOfKind(mfd::ui::WindowKind::kMessageBox, ""); box != nullptr) {
          boxes.insert(box);
          PostMessage(box, WM_COMMAND, IDOK, 0);
        }
        return !run.Running();
      },
      seconds(20)));
  EXPECT_EQ(boxes.size(), 2u);
  EXPECT_TRUE(ClassesRootKeys().empty());
}

}  // namespace
