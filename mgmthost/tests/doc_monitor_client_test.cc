// The document-monitor classes across processes: the test is a client of a
// mgmthost that COM starts, submitting documents by DISPID while our stand-in
// of the outside document monitor (docmon_standin) reports what reaches it.
// Every printer here has an address the server finds without asking, so no
// call waits on a question.

#include <gtest/gtest.h>

#include <future>
#include <string>
#include <vector>

#include "common/docmonsettings/docmon_settings.h"
#include "common/elements/mgmthost_idl.h"
#include "mgmtshared/docmon/submission.h"
#include "platform/registry/registry.h"
#include "platform/ui/cross_process.h"
#include "platform/win32/sync.h"
#include "tests/peers/docmon/docmon_standin_peer.h"
#include "tests/support/mgmthost_client.h"
#include "tests/support/test_printers.h"

namespace mfd::mgmthost::test {
namespace doc_monitor_client_test {

namespace id = mvx_docmon_dispid;
using mfd::com::ComPtr;
using mfd::com::Variant;
using namespace std::chrono_literals;

constexpr char kNetworkDiscoveryTitle[] = "VantglideDocMon Network Discovery";

// Names under .invalid can never resolve, so for those two printers only the cached value is left
// to answer. One tree caches an IPX address and the other a dotted one, which gives the submission
// test one entry that counts and one that does not.
std::string PrintersReg() {
  return mfd::test::PrintersRegText(
      {mfd::test::TcpPrinter("Office MFP", "10.1.2.3")}, {},
      R"(; The family-1 cache also lets the printers table read the port monitors.
[HKEY_CURRENT_USER\Software\ZELMARCH\Vandrix ZELMARCH Client\QV-DocMon\PrinterDiscovery]
"\\\\srv-gone.invalid\\ipxq"="0000000a:00a0de5b0101"

[HKEY_CURRENT_USER\Software\QUELT\Vandrix QUELT Client\QV-DocMon\PrinterDiscovery]
"\\\\srv-gone.invalid\\dotted"="10.1.2.3"
)");
}

// Indexed with the family number less one, so the order has to stay that of families 1, 2 and 3.
const CLSID* const kClasses[] = {&CLSID_MvxDocMonZELMARCH, &CLSID_MvxDocMonQuelt,
                                 &CLSID_MvxDocMonJyr};

// The submission records below both roots that nobody has collected.
std::vector<std::string> PendingRecords() {
  // Both roots go into one list, so comparing it with a single name also shows that the other root
  // holds nothing.
  std::vector<std::string> records;
  for (int family : {1, 2}) {
    const auto submissions = mfd::registry::Key::Open(
        HKEY_CURRENT_USER, docmon::SubmissionRoot(family) + "\\Submissions");
    for (const std::string& name : submissions.SubKeyNames()) records.push_back(name);
  }
  return records;
}

class DocMonitorServer : public testing::Test {
 protected:
  // S_FALSE would mean that COM was already initialized on this thread, so only S_OK is accepted.
  static void SetUpTestSuite() { ASSERT_EQ(CoInitialize(nullptr), S_OK); }
  static void TearDownTestSuite() { CoUninitialize(); }
  void SetUp() override {
    ASSERT_TRUE(mfd::test::ImportReg(PrintersReg()));
    RegisterServers();
  }

  // Hands the HRESULT back unchecked, so that a test can expect S_FALSE or a refusal as well as
  // S_OK.
  static HRESULT Submit(IDispatch* monitor, const char* printer, const std::string& job) {
    return Call(monitor, id::kSubmitDocument,
                {Variant(printer), Variant(job.c_str()), Variant(LONG{0})});
  }
};

TEST_F(DocMonitorServer, SubmissionsReachTheMonitor) {
  mfd::test::DocMonStandIn standin;
  ASSERT_TRUE(standin.Start());
  struct Row {
    const char* reason;
    int family;
    const char* printer;
    HRESULT result;
    const char* line;  // what the monitor reports, without the identifier
  } rows[] = {
      {"the printer's Standard TCP/IP port", 1, "Office MFP", S_OK, "10.1.2.3, Office MFP"},
      {"a share on a server that resolves", 1, "\\\\localhost\\share", S_OK,
       "127.0.0.1, share"},
      {"an unresolvable server with a cached IPX address", 1, "\\\\srv-gone.invalid\\ipxq",
       S_OK, "0000000a:00a0de5b0101, ipxq"},
      {"family 2 takes the server's IPX text", 2, "\\\\0000000b:00a0de5b0202\\q", S_OK,
       "0000000b:00a0de5b0202, q"},
      {"so does family 3", 3, "\\\\0000000c:00a0de5b0303\\q", S_OK,
       "0000000c:00a0de5b0303, q"},
      {"family 1 does not, and nothing is cached", 1, "\\\\0000000b:00a0de5b0202\\q", S_FALSE,
       nullptr},
      {"a cached dotted address does not count", 2, "\\\\srv-gone.invalid\\dotted", S_FALSE,
       nullptr},
  };
  std::vector<std::string> expected;
  int job = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.reason);
    ComPtr<IDispatch> monitor = NewObject(*kClasses[row.family - 1]);
    ASSERT_TRUE(monitor);
    const std::string name = "job-" + std::to_string(++job);
    EXPECT_EQ(Submit(monitor.Get(), row.printer, name), row.result);
    if (row.line != nullptr) {
      expected.push_back(name + ", " + row.line);
      // The monitor works in another process and may report after Submit has returned, hence the
      // wait for the line count before the lines are compared.
      ASSERT_TRUE(standin.WaitForLines(expected.size()));
    } else {
      EXPECT_EQ(PendingRecords(), std::vector<std::string>{}) << "nothing recorded";
    }
    EXPECT_EQ(standin.Lines(), expected);
  }
}

TEST_F(DocMonitorServer, RefusalsSetNoEvent) {
  ComPtr<IDispatch> monitor = NewObject(CLSID_MvxDocMonZELMARCH);
  ASSERT_TRUE(monitor);
  // Comes before the test creates the event. The same printer is accepted at the end, so neither
  // the printer nor the identifier can be the cause here.
  EXPECT_EQ(Submit(monitor.Get(), "Office MFP", "job-1"), E_FAIL) << "no monitor runs";

  // The test holds the monitor's event itself to see it stay clear.
  mfd::win32::ScopedHandle event(
      CreateEvent(nullptr, TRUE, FALSE, docmon::kMonitorEventName));
  ASSERT_TRUE(event);
  // Registry key names hold at most 255 characters, which makes 256 the shortest length refused.
  struct Row {
    const char* reason;
    const char* printer;
    std::string job;
    HRESULT result;
  } rows[] = {
      {"empty printer", "", "job-1", E_INVALIDARG},
      {"empty identifier", "Office MFP", "", E_INVALIDARG},
      {"a backslash would nest keys", "Office MFP", "job\\1", E_INVALIDARG},
      {"the registry refuses a key name this long", "Office MFP", std::string(256, 'k'),
       E_FAIL},
      {"an unknown printer with nothing looked up before", "No Such Printer", "job-2", E_FAIL},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.reason);
    EXPECT_EQ(Submit(monitor.Get(), row.printer, row.job), row.result);
    // A zero timeout only looks at the event and does not wait for it. The event is manual-reset,
    // so looking would not clear it either.
    EXPECT_EQ(WaitForSingleObject(event.get(), 0), WAIT_TIMEOUT);
    EXPECT_EQ(PendingRecords(), std::vector<std::string>{});
  }
  // The counter-check: one good submission does set this event and leave a record, so the loop
  // above was watching the right places. The record stays because no monitor is there to collect
  // it.
  ASSERT_EQ(Submit(monitor.Get(), "Office MFP", "job-3"), S_OK);
  EXPECT_EQ(WaitForSingleObject(event.get(), 0), WAIT_OBJECT_0);
  EXPECT_EQ(PendingRecords(), std::vector<std::string>{"job-3"});
}

// DISPID 4 from a client thread of its own, with the client's flag at 7.
std::future<std::pair<HRESULT, LONG>> ShowNetworkDiscovery(const CLSID& clsid) {
  // The CLSID is captured by reference and has to outlive the thread, which the global CLSIDs
  // passed here do.
  return std::async(std::launch::async, [&clsid] {
    CoInitialize(nullptr);
    LONG flag = 7;
    // Stays E_UNEXPECTED if the object could not be created. The inner block releases the
    // interface before CoUninitialize closes this thread's apartment.
    HRESULT hr = E_UNEXPECTED;
    {
      ComPtr<IDispatch> monitor = NewObject(clsid);
      // A by-reference VARIANT pointing at `flag`, so a value the server sets comes back into the
      // client's own variable.
      VARIANT ref;
      VariantInit(&ref);
      ref.vt = VT_BYREF | VT_I4;
      ref.plVal = &flag;
      if (monitor) hr = Call(monitor.Get(), id::kDoNetworkDiscoveryDialog, {ref});
    }
    CoUninitialize();
    return std::make_pair(hr, flag);
  });
}

// Waits for the call; should the dialog never have been answered, keeps
// cancelling it so that the test fails instead of hanging.
std::pair<HRESULT, LONG> Finish(std::future<std::pair<HRESULT, LONG>>& call) {
  // Giving up on the call would not help: the future comes from std::async and its destructor
  // waits for the thread, so the dialog has to be closed first.
  if (call.wait_for(30s) != std::future_status::ready) {
    ADD_FAILURE() << "the dialog did not end";
    while (call.wait_for(1s) != std::future_status::ready) {
      Press(FindWindow(nullptr, kNetworkDiscoveryTitle), IDCANCEL);
    }
  }
  return call.get();
}

TEST_F(DocMonitorServer, NetworkDiscoveryDialogTellsTheClientItWasCancelled) {
  struct Row {
    const char* reason;
    const CLSID* clsid;
    int button;
    LONG flag;
  } rows[] = {
      {"Cancel sets the flag", &CLSID_MvxDocMonZELMARCH, IDCANCEL, 1},
      {"OK leaves the client's value", &CLSID_MvxDocMonJyr, IDOK, 7},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.reason);
    auto call = ShowNetworkDiscovery(*row.clsid);
    // An EXPECT and not an ASSERT, so that Finish still ends the call when the dialog could not be
    // answered.
    EXPECT_TRUE(Answer(kNetworkDiscoveryTitle, row.button));
    const auto [hr, flag] = Finish(call);
    EXPECT_EQ(hr, S_OK);
    EXPECT_EQ(flag, row.flag);
  }
}

TEST_F(DocMonitorServer, MonitorExitEndsTheServerWhileItsNetworkDiscoveryIsOpen) {
  mfd::test::DocMonStandIn standin;
  ASSERT_TRUE(standin.Start());
  auto call = ShowNetworkDiscovery(CLSID_MvxDocMonQuelt);
  // The dialog must be open before the exit is requested, or the server could end before the call
  // had reached it.
  ASSERT_NE(WaitForWindow(nullptr, kNetworkDiscoveryTitle), nullptr);
  EXPECT_TRUE(standin.RequestExit()) << "the monitor broadcasts its exit and ends";
  const auto [hr, flag] = Finish(call);
  // Any failure code will do. The flag keeps its 7 because no reply brought a new value back.
  EXPECT_TRUE(FAILED(hr)) << "the server ended during the call";
  EXPECT_EQ(flag, 7);
  EXPECT_EQ(FindWindow(nullptr, kNetworkDiscoveryTitle), nullptr);
}

}  // namespace doc_monitor_client_test
}  // namespace mfd::mgmthost::test
