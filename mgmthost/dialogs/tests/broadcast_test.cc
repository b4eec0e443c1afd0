// The broadcast listener on a private network of simulated devices (root
// only): what it records, what it drops, and how long it takes.

#include "mgmthost/dialogs/broadcast.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/win32/sync.h"
#include "platform/win32/thread.h"
#include "tests/peers/snmp/broadcast_lan.h"
#include "tests/peers/snmp/raw_responder.h"

namespace mfd::mgmthost {
namespace {

using Clock = std::chrono::steady_clock;
using mfd::test::BroadcastLan;
using mfd::test::RawResponder;
using mfd::test::SnmpAnswer;

struct SearchRun {
  DWORD result = 99;
  std::vector<std::string> responders;
  double seconds = 0;
};

// How long a search may take before the test fails: it listens 3.5 s; a
// loaded machine only delays it.
constexpr DWORD kSearchLimitMs = 30000;

// One search of the sending thread, waited for (bounded).
SearchRun Broadcast(LPTHREAD_START_ROUTINE sender = &StartBroadCastThread) {
  SearchRun run;
  auto buffer = std::make_unique<stParamValue>();
  const Clock::time_point start = Clock::now();
  win32::ScopedHandle thread(CreateThread(nullptr, 0, sender, buffer.get(), 0, nullptr));
  EXPECT_TRUE(thread);
  if (!thread) return run;
  if (WaitForSingleObject(thread.get(), kSearchLimitMs) != WAIT_OBJECT_0) {
    ADD_FAILURE() << "the search never ended";
    buffer.release();  // still the thread's to write
    return run;
  }
  run.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  GetExitCodeThread(thread.get(), &run.result);
  for (int i = 0; i < buffer->iCount_Local; ++i) run.responders.push_back(buffer->szIpResponders[i]);
  if (buffer->hStopEvent != nullptr) CloseHandle(buffer->hStopEvent);
  return run;
}

std::map<std::string, int> Counted(const std::vector<std::string>& responders) {
  std::map<std::string, int> counts;
  for (const std::string& responder : responders) ++counts[responder];
  return counts;
}

class BroadcastListener : public testing::Test {
 protected:
  void SetUp() override {
    if (!BroadcastLan::Possible()) GTEST_SKIP() << "needs root to make network namespaces";
    ASSERT_TRUE(lan_.Enter());
  }
  BroadcastLan lan_;
};

TEST_F(BroadcastListener, RecordsEveryErrorFreeAnswerInOrderOfArrival) {
  ASSERT_TRUE(lan_.AddDevices({{11, "koralt2860"},
                               {12, "jyr_c250"},
                               {13, "xj3040_controller"},
                               {14, "qv3100_controller"},
                               {15, "koralt3860_tandem"},
                               {16, "foreign_laser"},
                               {17, "sysobjectid_only"}}));  // noSuchName: no printer name
  // A device in the test's own namespace that answers every request twice.
  RawResponder twice(
      [](long id) {
        const std::string answer = SnmpAnswer("public", id, "TWICE", 0, kBroadcastOid);
        return std::vector<std::string>{answer, answer};
      },
      "0.0.0.0", lan_.port());
  ASSERT_TRUE(twice.bound());

  const std::set<std::string> expected{"10.231.0.11", "10.231.0.12", "10.231.0.13",
                                       "10.231.0.14", "10.231.0.15", "10.231.0.16",
                                       "10.231.0.1"};
  std::set<std::string> seen;
  SearchRun run;
  // UDP may lose a datagram on a loaded machine: a device missing from one
  // search must turn up in the next (at most three).
  for (int round = 0; round < 3 && seen != expected; ++round) {
    run = Broadcast();
    EXPECT_EQ(run.result, 0u);
    EXPECT_GE(run.seconds, 3.4) << "listens 3000 ms and ends 500 ms later";
    for (const auto& [address, count] : Counted(run.responders)) {
      SCOPED_TRACE(address);
      EXPECT_TRUE(expected.count(address)) << "not a device that has a printer name";
      EXPECT_LE(count, address == "10.231.0.1" ? 2 : 1);
      seen.insert(address);
    }
  }
  EXPECT_EQ(seen, expected);
  EXPECT_GE(twice.requests(), 1);
}

TEST_F(BroadcastListener, KeepsTheFirst260AndIgnoresGarbage) {
  RawResponder flood(
      [](long id) {
        std::vector<std::string> answers;
        for (int i = 0; i < 300; ++i) {
          answers.push_back(SnmpAnswer("public", id, "FLOOD", 0, kBroadcastOid));
          if (i % 30 == 0) {
            answers.push_back("not an SNMP message at all");
            answers.push_back(std::string(21, '\0'));  // byte 20 is 0, still garbage
            answers.push_back(SnmpAnswer("public", id + 1, "other request", 0, kBroadcastOid));
            answers.push_back(SnmpAnswer("private", id, "other community", 0, kBroadcastOid));
            answers.push_back(SnmpAnswer("public", id, "", 2, kBroadcastOid));  // noSuchName
          }
        }
        return answers;
      },
      "0.0.0.0", lan_.port());
  ASSERT_TRUE(flood.bound());
  flood.set_pace(std::chrono::microseconds(200));
  SearchRun run = Broadcast();
  EXPECT_EQ(run.result, 0u);
  EXPECT_EQ(run.responders.size(), static_cast<std::size_t>(kMaxIpResponders))
      << "the extras are dropped, the garbage not counted";
  EXPECT_EQ(Counted(run.responders), (std::map<std::string, int>{{"10.231.0.1", 260}}));
}

TEST_F(BroadcastListener, NobodyAnswering) {
  SearchRun run = Broadcast();
  EXPECT_EQ(run.result, 0u);
  EXPECT_TRUE(run.responders.empty());
}

TEST(BroadcastIpx, FailsAtSetUpWithoutResponders) {
  SearchRun run = Broadcast(&StartBroadCastThread_IPX);
  EXPECT_EQ(run.result, 1u);
  EXPECT_TRUE(run.responders.empty());
  EXPECT_LT(run.seconds, 3.0) << "without listening for answers";
  stParamValue buffer;
  EXPECT_EQ(StartWaitThread_IPX(&buffer), 1u) << "no IPX transport to send on";
  EXPECT_EQ(buffer.iCount_Local, 0);
}

}  // namespace
}  // namespace mfd::mgmthost
