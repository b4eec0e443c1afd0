// The bounded column walk: answer streams fed straight to the walk (every
// way a walk ends, including answers no real agent sends), and walks of a
// simulated device through real requests.

#include "platform/snmp/column_walk.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/snmp/snmp.h"
#include "tests/peers/snmp/snmp_peers.h"
#include "tests/support/test_env.h"

namespace {

using mfd::snmp::ColumnWalk;
using mfd::snmp::WalkStop;

// The cases below build rows by adding index arcs to this text, and neighbours by changing its
// last arc.
constexpr const char* kColumn = "1.3.6.1.2.1.43.5.1.1.16";

// One answer of a stream: a status, and unless `oid` is null one binding.
struct Answer {
  // Either one of the SNMP_CLASS codes or an error number that an agent sends, such as the 5 of
  // the genErr case.
  int status;
  const char* oid;
  // Read only when `oid` is set; the binding then carries the SNMPv2c end marker in place of a
  // value.
  bool end_of_mib_view = false;
};

Answer Row(const char* oid) { return {SNMP_CLASS_SUCCESS, oid}; }

Pdu PduOf(const Answer& answer) {
  Pdu pdu;
  // A null `oid` gives an empty PDU, which serves the time-out and cancel cases as well as a
  // success without a binding.
  if (answer.oid == nullptr) return pdu;
  Vb vb{Oid(answer.oid)};
  if (answer.end_of_mib_view) {
    vb.set_raw(sNMP_SYNTAX_ENDOFMIBVIEW, 0, {}, Oid());
  } else {
    vb.set_value(answer.oid);  // the value names its row
  }
  pdu += vb;
  return pdu;
}

struct Outcome {
  std::size_t taken = 0;  // answers the walk asked for
  std::vector<std::string> rows;
  // Is still kWalking when the stream runs out before the walk ends; no case expects that, so such
  // a walk fails its case.
  WalkStop stop = WalkStop::kWalking;
};

// Feeds the stream while the walk asks for more, checking that each request
// continues from the last row.
Outcome Feed(const std::vector<Answer>& stream, std::size_t max_rows) {
  ColumnWalk walk{Oid(kColumn), max_rows};
  Outcome outcome;
  Oid expected_request(kColumn);
  // The stop is checked before the first answer too: with a cap of zero the loop body never runs
  // and `taken` stays 0.
  while (!walk.stopped() && outcome.taken < stream.size()) {
    EXPECT_EQ(walk.request(), expected_request) << "answer " << outcome.taken;
    const bool row = walk.Take(stream[outcome.taken].status, PduOf(stream[outcome.taken]));
    ++outcome.taken;
    if (row) {
      outcome.rows.push_back(walk.row().get_printable_value());
      // The next request must start from this row, so for rows .1.1 and .1.2 the requests are the
      // column, then .1.1, then .1.2.
      expected_request = walk.row().get_oid();
    }
  }
  outcome.stop = walk.stop();
  EXPECT_EQ(walk.rows(), outcome.rows.size());
  return outcome;
}

TEST(ColumnWalkTest, EachAnswerStreamEndsForItsReason) {
  const std::string c = kColumn;
  // In ascending order, since the walk accepts only rows that move forward; the step-back case
  // swaps the last two.
  const std::string r1 = c + ".1.1", r2 = c + ".1.2", r3 = c + ".2.1";
  struct Case {
    const char* why;
    std::vector<Answer> stream;
    std::size_t max_rows;
    std::size_t rows;
    WalkStop stop;
    std::size_t taken;
  } cases[] = {
      {"the next column follows", {Row(r1.c_str()), Row(r2.c_str()), Row(r3.c_str()),
                                   Row("1.3.6.1.2.1.43.5.1.1.17.1.1")},
       100, 3, WalkStop::kEndOfColumn, 4},
      {"first answer already outside", {Row("1.3.6.1.2.1.43.6.1.1.1")}, 100, 0,
       WalkStop::kEndOfColumn, 1},
      // Same text prefix, another arc: 16 is not 160.
      {"a column whose number only starts the same", {Row(r1.c_str()),
                                                      Row("1.3.6.1.2.1.43.5.1.1.160.1")},
       100, 1, WalkStop::kEndOfColumn, 2},
      {"the column itself, without an index", {Row(kColumn)}, 100, 0, WalkStop::kEndOfColumn, 1},
      {"shorter than the column", {Row("1.3.6.1.2.1.43.5")}, 100, 0, WalkStop::kEndOfColumn, 1},
      {"SNMPv1 end of the MIB", {Row(r1.c_str()), {SNMP_ERROR_NO_SUCH_NAME, r1.c_str()}}, 100, 1,
       WalkStop::kNoSuchName, 2},
      {"SNMPv2c end of the MIB", {Row(r1.c_str()), {SNMP_CLASS_SUCCESS, r1.c_str(), true}}, 100,
       1, WalkStop::kEndOfMibView, 2},
      {"a loop: the same row again", {Row(r1.c_str()), Row(r2.c_str()), Row(r2.c_str())}, 100, 2,
       WalkStop::kNotForward, 3},
      {"a step back", {Row(r1.c_str()), Row(r3.c_str()), Row(r2.c_str())}, 100, 2,
       WalkStop::kNotForward, 3},
      {"cap reached: the fourth row is never asked",
       {Row(r1.c_str()), Row(r2.c_str()), Row(r3.c_str()), Row((c + ".3.1").c_str())}, 3, 3,
       WalkStop::kCap, 3},
      {"cap of zero asks nothing", {Row(r1.c_str())}, 0, 0, WalkStop::kCap, 0},
      {"cancelled while waiting", {Row(r1.c_str()), {SNMP_CLASS_CANCELLED, nullptr}}, 100, 1,
       WalkStop::kCancelled, 2},
      {"no answer", {Row(r1.c_str()), {SNMP_CLASS_TIMEOUT, nullptr}}, 100, 1, WalkStop::kFailed,
       2},
      {"genErr", {{5, r1.c_str()}}, 100, 0, WalkStop::kFailed, 1},
      {"an answer without a binding", {{SNMP_CLASS_SUCCESS, nullptr}}, 100, 0, WalkStop::kFailed,
       1},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.why);
    const Outcome outcome = Feed(test.stream, test.max_rows);
    EXPECT_EQ(outcome.stop, test.stop) << mfd::snmp::WalkStopName(outcome.stop);
    EXPECT_EQ(outcome.rows.size(), test.rows);
    // Tells a walk that stopped at the right answer from one that read on: the cap case offers
    // four answers, of which three are taken.
    EXPECT_EQ(outcome.taken, test.taken);
  }
}

// One accepted row, then a time-out, then a good row: the time-out must end the walk for good,
// leaving its stop reason, status, row and request as they were.
TEST(ColumnWalkTest, AStoppedWalkKeepsItsLastRowAndTakesNothingMore) {
  const std::string r1 = std::string(kColumn) + ".7";
  ColumnWalk walk{Oid(kColumn)};
  ASSERT_TRUE(walk.Take(SNMP_CLASS_SUCCESS, PduOf(Row(r1.c_str()))));
  EXPECT_FALSE(walk.Take(SNMP_CLASS_TIMEOUT, Pdu()));
  EXPECT_EQ(walk.status(), SNMP_CLASS_TIMEOUT);
  // Row .8 follows .7 in the same column, so only the earlier stop can be the reason to refuse it.
  const std::string later = std::string(kColumn) + ".8";
  EXPECT_FALSE(walk.Take(SNMP_CLASS_SUCCESS, PduOf(Row(later.c_str()))));
  EXPECT_EQ(walk.stop(), WalkStop::kFailed);
  EXPECT_EQ(walk.status(), SNMP_CLASS_TIMEOUT);
  EXPECT_EQ(walk.row().get_printable_oid(), r1);
  EXPECT_EQ(walk.request(), Oid(r1.c_str()));
  EXPECT_EQ(walk.rows(), 1u);
}

// Real requests to a simulated device whose records end with a table.
class ColumnWalkPeerTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(sim_.Start({{"127.0.1.2", mfd::test::SnmpRecordFile("value_types")}}));
    sim_.ExportAgentPort();
    // Filled in by the constructor of `snmp_`, which has run by now; a session that failed to open
    // ends the test here.
    ASSERT_EQ(status_, SNMP_CLASS_SUCCESS);
    target_.set_timeout(100);
    target_.set_retry(1);
  }

  std::vector<std::string> Walk(ColumnWalk& walk, const std::function<bool()>& cancel = {}) {
    // Collects one value per row until Next returns false; the walk belongs to the caller, who can
    // read its stop reason afterwards.
    std::vector<std::string> values;
    while (walk.Next(snmp_, target_, cancel)) values.push_back(walk.row().get_printable_value());
    return values;
  }

  mfd::test::SnmpSimulator sim_;
  // Must be declared before `snmp_`: members are initialised in this order, and the session's
  // constructor writes its result here.
  int status_ = -1;
  Snmp snmp_{status_};
  CTarget target_{GenAddress("127.0.1.2")};
};

TEST_F(ColumnWalkPeerTest, WalksToTheColumnsEndOrTheEndOfTheDevice) {
  ColumnWalk processes{Oid("1.3.6.1.2.1.25.4.2.1.2")};
  const std::vector<std::string> names = Walk(processes);
  EXPECT_EQ(processes.stop(), WalkStop::kEndOfColumn);
  ASSERT_EQ(names.size(), 25u);
  EXPECT_EQ(names.front(), "process01");
  EXPECT_EQ(names.back(), "process25");

  ColumnWalk trays{Oid("1.3.6.1.2.1.43.8.2.1.13")};  // the device's last objects
  EXPECT_EQ(Walk(trays), (std::vector<std::string>{"Tray 1", "Tray 2", "Bypass tray"}));
  // The target keeps its default version, SNMPv1, where the end of the device is reported as an
  // error status and not as an end marker.
  EXPECT_EQ(trays.stop(), WalkStop::kNoSuchName);

  // The same column has 25 rows, so ending after 10 can only come from the cap.
  ColumnWalk capped{Oid("1.3.6.1.2.1.25.4.2.1.2"), 10};
  EXPECT_EQ(Walk(capped).size(), 10u);
  EXPECT_EQ(capped.stop(), WalkStop::kCap);
}

TEST_F(ColumnWalkPeerTest, CancelEndsTheWalkBeforeTheNextRequest) {
  ColumnWalk walk{Oid("1.3.6.1.2.1.25.4.2.1.2")};
  // The check turns true once the fourth row is in, so the fifth call of Next ends the walk and
  // four values remain.
  const std::vector<std::string> values = Walk(walk, [&walk] { return walk.rows() == 4; });
  EXPECT_EQ(values.size(), 4u);
  EXPECT_EQ(walk.stop(), WalkStop::kCancelled);
}

TEST(ColumnWalkSilentTest, ASilentDeviceFailsTheWalk) {
  // A free port has no agent behind it, so the request runs into its time-out: 20 hundredths with
  // no retry, about 0.2 s.
  mfd::test::SetSnmpAgentPort(mfd::test::FreeUdpPort());
  int status = -1;
  Snmp snmp(status);
  CTarget target{GenAddress("127.0.1.9")};
  target.set_timeout(20);
  target.set_retry(0);
  ColumnWalk walk{Oid(kColumn)};
  EXPECT_FALSE(walk.Next(snmp, target));
  EXPECT_EQ(walk.stop(), WalkStop::kFailed);
  EXPECT_EQ(walk.status(), SNMP_CLASS_TIMEOUT);
}

}  // namespace
