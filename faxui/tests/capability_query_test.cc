// The device's capability asked on a thread of its own, against devices
// that never answer: a query destroyed while its thread waits for one ends
// that thread before it is gone.

#include "faxui/capability_query.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "faxui/tests/fax_printer.h"
#include "platform/registry/registry.h"
#include "printassist/tests/printers_fixture.h"
#include "tests/peers/snmp/raw_responder.h"
#include "tests/peers/snmp/snmp_peers.h"
#include "tests/support/message_boxes.h"
#include "tests/support/wait.h"

namespace capability_query_test {

using mfd::faxui::CapabilityQuery;
using namespace std::chrono_literals;

// More than a loaded machine takes to stop a query, far less than one
// silent device's time-outs.
constexpr auto kStopLimit = 5s;

std::size_t ThreadCount() {
  std::error_code error;
  return static_cast<std::size_t>(
      std::distance(std::filesystem::directory_iterator("/proc/self/task", error), {}));
}

// Destroys `query` on a thread of its own: true when that ended within
// kStopLimit. A box the query's thread shows meanwhile is answered No, so
// that a query that waits for its person ends too.
bool DestroyedPromptly(std::unique_ptr<CapabilityQuery> query) {
  std::atomic<bool> destroyed{false};
  std::thread destroying([&] {
    query.reset();
    destroyed = true;
  });
  const bool promptly = mfd::test::WaitUntil([&] { return destroyed.load(); }, kStopLimit);
  if (!promptly && mfd::test::BoxShown()) {
    ADD_FAILURE() << "the query's thread asked its person after it was stopped";
    mfd::test::AnswerBox(IDNO);
  }
  destroying.join();
  return promptly;
}

class CapabilityQueryTest : public fax_printer::FaxPrinterTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(FaxPrinterTest::SetUp());
    // A printer shared from the device's address on a port that names no
    // device: the look-up probes the sharing computer first, and when that
    // finds nothing the person is asked whether to search the network.
    std::string error;
    ASSERT_EQ(mfd::registry::ImportRegText(R"(REGEDIT4

[HKEY_CURRENT_USER\Printers\Connections\,,127.0.1.3,fax]
"Port"="PLAIN1"
"Printer Driver"="Vandrix Fax"
)", &error), ERROR_SUCCESS) << error;
  }
};

// The asking thread waits for the silent device (the look-up's probe or
// the capability request, seconds of time-outs each): destroying its query
// stops it and joins it at once, and asks the person nothing.
TEST_F(CapabilityQueryTest, DestroyedWhileTheDeviceIsSilentEndsItsThread) {
  for (const char16_t* printer : {u"Fax Kind A", u"\\\\127.0.1.3\\fax"}) {
    SCOPED_TRACE(std::string(printer, printer + std::char_traits<char16_t>::length(printer)));
    mfd::test::RawResponder silent([](long) { return std::vector<std::string>{}; },
                                   mfd::printassist::test::kKindADevice);
    ASSERT_TRUE(silent.bound());
    mfd::test::SetSnmpAgentPort(silent.port());
    const std::size_t threads = ThreadCount();
    auto query = std::make_unique<CapabilityQuery>(printer);
    EXPECT_TRUE(mfd::test::WaitUntil([&] { return silent.requests() > 0; }, 30s))
        << "the device was never asked";
    EXPECT_TRUE(DestroyedPromptly(std::move(query)));
    EXPECT_TRUE(mfd::test::WaitUntil([&] { return ThreadCount() == threads; }, 2s))
        << "the asking thread outlived its query";
  }
}

}  // namespace capability_query_test
