// The mgmthost3 program: its registration keys after RegServer and
// UnregServer, a start without its language library, and a language
// library of the second family (no family text).

#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <future>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/docmonsettings/docmon_settings.h"
#include "common/elements/mgmthost3_idl.h"
#include "common/elements/mgmthost_idl.h"
#include "mgmthost3/tests/client_support.h"
#include "mgmtshared/printers/discovery_cache.h"
#include "platform/com/bstr.h"
#include "platform/registry/registry.h"
#include "platform/ui/messages.h"
#include "tests/peers/docmon/docmon_standin_peer.h"
#include "tests/support/mgmthost_client.h"
#include "tests/support/program_process.h"
#include "tests/support/test_env.h"
#include "tests/support/test_printers.h"
#include "tests/support/wait.h"
#include "tests/support/test_files.h"

namespace mfd::mgmthost3::test {
namespace {

namespace fs = std::filesystem;
namespace docmon = mvx_docmon3_dispid;
namespace config = mvx_config_dispid;
using mfd::test::WaitUntil;
using std::chrono::seconds;

constexpr char kRunKey[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr char kMissingLibrary[] = "Could not Load Language Library";

// A failed assertion returns from this helper only; the calling test records the failure and goes
// on with its next line.
void RunToEnd(const fs::path& program, const std::string& arguments) {
  mfd::test::ProgramProcess run(program, arguments);
  ASSERT_TRUE(run.started());
  ASSERT_TRUE(run.WaitEnded(seconds(20))) << arguments << " did not end";
}

// HKEY_CLASSES_ROOT as REGEDIT4 text, the program's folder written <bin>.
std::string ClassesRoot() {
  std::string text;
  EXPECT_EQ(mfd::registry::ExportRegText(HKEY_CLASSES_ROOT, "", &text), ERROR_SUCCESS);
  const std::string folder = mfd::test::ProgramDir().string();
  // The search resumes at the inserted "<bin>", which does not contain the folder's path, so the
  // loop moves on to the next occurrence. Without the replacement the export would depend on where
  // the build lies and could not match a stored file.
  for (std::size_t at = text.find(folder); at != std::string::npos; at = text.find(folder, at)) {
    text.replace(at, folder.size(), "<bin>");
  }
  return text;
}

fs::path Stored(const char* name) {
  return mfd::test::SourceDir() / "tests/server_registration" / name;
}

TEST(Mgmthost3Server, RegServerAndUnregServerWriteAndRemoveExactlyTheirKeys) {
  Key run = Key::Create(HKEY_CURRENT_USER, kRunKey);
  // Both entries are written beforehand, so that the test shows this server's own entry removed
  // and the neighbour with the similar name left alone.
  ASSERT_EQ(run.SetString("Vandrix MGMTHOST3", "mgmthost3.exe"), ERROR_SUCCESS);
  ASSERT_EQ(run.SetString("Vandrix MGMTHOST", "mgmthost.exe"), ERROR_SUCCESS);
  RunToEnd(Program(), "/RegServer");
  // Both CLSID keys name an AppID nobody registers, and have no TypeLib,
  // Programmable or CurVer; the type library itself is registered.
  EXPECT_EQ(ClassesRoot(), mfd::test::ReadFileBytes(Stored("mgmthost3.reg")));
  EXPECT_EQ(run.GetString("Vandrix MGMTHOST3"), std::nullopt) << "its auto-start entry goes";
  EXPECT_EQ(run.GetString("Vandrix MGMTHOST"), "mgmthost.exe");

  // Written with a dash and in lower case, so the other accepted form of a switch is covered as
  // well.
  RunToEnd(Program(), "-unregserver");
  EXPECT_EQ(ClassesRoot(), mfd::test::ReadFileBytes(Stored("mgmthost3.unregistered.reg")));
}

// --help or /? prints the usage and ends; nothing is registered.
TEST(Mgmthost3Server, HelpPrintsTheUsageAndEnds) {
  for (const char* help : {"--help", "/?"}) {
    SCOPED_TRACE(help);
    const mfd::test::ProgramRun run = mfd::test::RunProgram(Program(), {help}, seconds(20));
    ASSERT_TRUE(run.ended);
    EXPECT_EQ(run.exit_code, 0) << run.errors;
    // rfind with position 0 can match only at the start, so this asks whether the output begins
    // with the usage line; more text may follow.
    EXPECT_EQ(run.output.rfind("usage: mgmthost3 [/RegServer | /UnregServer]\n", 0), 0u)
        << run.output;
    const Key classes = Key::Open(HKEY_CLASSES_ROOT, "");
    // A root that cannot be opened and one without subkeys both count as nothing registered.
    EXPECT_TRUE(!classes || classes.SubKeyNames().empty()) << "nothing registered";
  }
}

// Started by hand it says how it is ended, stays without a client, and a
// signal ends it cleanly.
TEST(Mgmthost3Server, StartedByHandItStaysUntilASignal) {
  std::future<mfd::test::ProgramRun> server = std::async(std::launch::async, [] {
    // RunProgram returns only when the program has ended, so it runs on another thread while this
    // one finds the process and signals it. "/RegServer" alone ends the program, as RunToEnd
    // relies on; with a further word the server is expected to stay.
    return mfd::test::RunProgram(Program(), {"/RegServer", "now"}, seconds(90));
  });
  // Registered on every start: the server runs once the keys are there.
  ASSERT_TRUE(WaitUntil([] { return static_cast<bool>(Key::Open(HKEY_CLASSES_ROOT, "CLSID")); },
                        seconds(30)));
  const std::vector<int> servers = mfd::test::ProcessesOf(Program());
  // Exactly one process may run from this path, since the first one found gets the signal and its
  // number must appear in the message below. If an assertion fails here, the future's destructor
  // still waits until RunProgram returns.
  ASSERT_EQ(servers.size(), 1u);
  ASSERT_EQ(::kill(servers.front(), SIGTERM), 0);
  const mfd::test::ProgramRun run = server.get();
  EXPECT_TRUE(run.ended) << "the signal did not end it";
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.errors, "mgmthost3: serving COM clients; end it with Ctrl+C or kill " +
                            std::to_string(servers.front()) + "\n");
}

TEST(Mgmthost3Server, WithoutItsLanguageLibraryItStillServes) {
  const fs::path program = ProgramCopy("nolanguage", std::nullopt);
  // Must exist before the program starts, because an unanswered box would keep it from ending
  // within RunToEnd's limit. It lives to the end of the test, so boxes of the server that COM
  // starts later are answered too.
  User user(WindowKind::kMessageBox, "", IDOK);  // the missing-library boxes have an empty caption
  RunToEnd(program, "/RegServer");
  // Counted before COM starts the program again, as another start could add windows to the set.
  EXPECT_EQ(user.WindowsSeen(), 2u) << "the two start-up family tests each say so";
  RegisterServers(program);
  ASSERT_EQ(CoInitialize(nullptr), S_OK);
  {
    ComPtr<IDispatch> monitor = NewObject(CLSID_MvxDocMon);
    ComPtr<IDispatch> configuration = NewObject(CLSID_MvxPrinterConfig);
    ASSERT_TRUE(monitor && configuration);
    Variant address;
    EXPECT_EQ(Call(monitor.Get(), docmon::kGetPrinterAddress,
                   {Variant("Any printer"), Variant(LONG{3}), Ref(&address)}),
              E_FAIL);
    EXPECT_EQ(Call(configuration.Get(), config::kInitPrinter,
                   {Variant("Any printer"), Variant(LONG{0}), Variant(LONG{3})}),
              E_FAIL);
    Variant paper;
    ASSERT_EQ(Call(configuration.Get(), config::kGetPaperSizeS, {Variant(LONG{3}), Ref(&paper)}),
              S_OK);
    EXPECT_EQ(paper.vt, VT_BSTR);
    // A missing text is not an error to the client: the call succeeds and returns an empty string.
    EXPECT_EQ(SysStringByteLen(paper.bstrVal), 0u) << "no text without the library";
    // The caption is the one the client tests look for with a language library present, so it does
    // not depend on that library.
    User searcher(WindowKind::kDialog, "Vandrix XJ Discovery", IDCANCEL);
    EXPECT_EQ(Call(monitor.Get(), docmon::kDoNetworkDiscovery, {}), S_OK);
    EXPECT_GE(searcher.WindowsSeen(), 1u) << "the network discovery dialog, cancelled";
  }
  CoUninitialize();
}

// A QV-3 printer on a Standard TCP/IP port.
std::string TcpPrinterReg() {
  return mfd::test::PrintersRegText(
      {mfd::test::TcpPrinter("Qv3 Tcp", "10.1.3.1", "Corvantis QV-3 PCL6")});
}

TEST(Mgmthost3Server, ALanguageLibraryWithoutTheFamilyTextChoosesTheQueltRoot) {
  ASSERT_TRUE(mfd::test::ImportReg(TcpPrinterReg()));
  // The printers table reads the port monitors only once the cache exists.
  ASSERT_TRUE(Key::Create(HKEY_CURRENT_USER,
                          mfd::mgmt::PrinterDiscoveryKeyPath(mfd::docmon::FamilyRootKey(2))));
  const fs::path program = ProgramCopy("quelt", "PrintersTestLang");
  RegisterServers(program);
  mfd::test::DocMonStandIn monitor;
  ASSERT_TRUE(monitor.Start());
  ASSERT_EQ(CoInitialize(nullptr), S_OK);
  {
    ComPtr<IDispatch> object = NewObject(CLSID_MvxDocMon);
    ASSERT_TRUE(object);
    EXPECT_EQ(Call(object.Get(), docmon::kSubmitDocument,
                   {Variant("Qv3 Tcp"), Variant("job-7"), Variant(LONG{3})}),
              S_OK);
  }
  CoUninitialize();
  ASSERT_TRUE(monitor.WaitForLines(1));
  EXPECT_EQ(monitor.Lines()[0], "job-7, 10.1.3.1, Qv3 Tcp") << "submissions stay where they are";
  // The address found for the submission is cached under family 2 and nothing appears under family
  // 3, which shows the root that was chosen.
  EXPECT_EQ(mfd::mgmt::CachedAddress(mfd::docmon::FamilyRootKey(2), "IP_10.1.3.1"), "10.1.3.1");
  EXPECT_EQ(mfd::mgmt::CachedAddress(mfd::docmon::FamilyRootKey(3), "IP_10.1.3.1"),
            std::nullopt);
}

}  // namespace
}  // namespace mfd::mgmthost3::test
