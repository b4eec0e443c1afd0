// Requests against real peers: snmpsimd devices, net-snmp's snmpd for SET,
// silent addresses, a raw UDP responder sending broken answers, and
// responders in network namespaces for broadcast.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/snmp/single_request.h"
#include "platform/snmp/snmp.h"
#include "tests/peers/snmp/broadcast_lan.h"
#include "tests/peers/snmp/raw_responder.h"
#include "tests/peers/snmp/snmp_peers.h"
#include "tests/support/test_env.h"
#include "tests/support/wait.h"

namespace {

using Clock = std::chrono::steady_clock;
using mfd::test::SnmpRecordFile;

double SecondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// The time-out counts per try, in hundredths of a second: the defaults give two tries of one
// second each.
CTarget TargetAt(const char* address, unsigned long timeout = 100, int retries = 1) {
  CTarget target{GenAddress(address)};
  target.set_timeout(timeout);
  target.set_retry(retries);
  return target;
}

Pdu RequestFor(const char* oid) {
  Pdu pdu;
  // The binding has a name and no value, which is all a GET or GET-NEXT needs; a successful
  // request leaves the answer in the same PDU.
  pdu += Vb(Oid(oid));
  return pdu;
}

// One simulated value_types device at 127.0.1.2.
class SimulatedDeviceTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(sim_.Start({{"127.0.1.2", SnmpRecordFile("value_types")}}));
    sim_.ExportAgentPort();
    ASSERT_EQ(status_, SNMP_CLASS_SUCCESS);
  }

  mfd::test::SnmpSimulator sim_;
  // Declared before `snmp_`, whose constructor takes it by reference; in the other order the
  // initialiser -1 would overwrite the session's result.
  int status_ = -1;
  Snmp snmp_{status_};
  CTarget target_ = TargetAt("127.0.1.2");
};

// The values also test sign and width: -2 must stay negative, while 4000000000 and 3000000000
// exceed a signed 32-bit integer and must print unsigned.
TEST_F(SimulatedDeviceTest, ReadsEachValueType) {
  struct Case {
    const char* oid;
    int syntax;
    const char* printable;
  } cases[] = {
      {"1.3.6.1.2.1.1.5.0", sNMP_SYNTAX_OCTETS, "value-types"},
      {"1.3.6.1.2.1.1.7.0", sNMP_SYNTAX_INT32, "72"},
      {"1.3.6.1.2.1.43.8.2.1.9.1.1", sNMP_SYNTAX_INT32, "-2"},
      {"1.3.6.1.2.1.1.2.0", sNMP_SYNTAX_OID, "1.3.6.1.4.1.99473.2.3.14.1"},
      {"1.3.6.1.2.1.4.20.1.1.10.20.30.40", sNMP_SYNTAX_IPADDR, "10.20.30.40"},
      {"1.3.6.1.2.1.2.2.1.10.1", sNMP_SYNTAX_CNTR32, "4000000000"},
      {"1.3.6.1.2.1.2.2.1.5.1", sNMP_SYNTAX_GAUGE32, "3000000000"},
      {"1.3.6.1.2.1.1.3.0", sNMP_SYNTAX_TIMETICKS, "0 days, 00:20:34.56"},
      {"1.3.6.1.2.1.25.1.2.0", sNMP_SYNTAX_OCTETS, "07 D5 0A 1E 0E 23 10 00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.oid);
    Pdu pdu = RequestFor(c.oid);
    ASSERT_EQ(snmp_.get(pdu, target_), SNMP_CLASS_SUCCESS);
    Vb vb;
    ASSERT_TRUE(pdu.get_vb(vb, 0));
    EXPECT_STREQ(vb.get_printable_oid(), c.oid);
    EXPECT_EQ(vb.get_syntax(), c.syntax);
    EXPECT_STREQ(vb.get_printable_value(), c.printable);
  }
  // Several bindings in one request come back in order.
  Pdu pdu;
  pdu += Vb(Oid("1.3.6.1.2.1.1.5.0"));
  pdu += Vb(Oid("1.3.6.1.2.1.2.2.1.5.1"));
  ASSERT_EQ(snmp_.get(pdu, target_), SNMP_CLASS_SUCCESS);
  ASSERT_EQ(pdu.get_vb_count(), 2);
  Vb gauge;
  ASSERT_TRUE(pdu.get_vb(gauge, 1));
  // 3000000000 does not fit an int, so the getter hands over the same 32 bits, read as
  // -1294967296; the cast back to unsigned restores the number.
  int bits = 0;
  ASSERT_EQ(gauge.get_value(bits), SNMP_CLASS_SUCCESS);
  EXPECT_EQ(static_cast<unsigned int>(bits), 3000000000u);
}

TEST_F(SimulatedDeviceTest, MissingObjectAnswersNoSuchName) {
  Pdu pdu;
  pdu += Vb(Oid("1.3.6.1.2.1.1.5.0"));
  pdu += Vb(Oid("1.3.6.1.2.1.43.5.1.1.16.1"));  // not on this device
  // The agent's error status is itself the return value, so one number tells a missing object from
  // a time-out.
  EXPECT_EQ(snmp_.get(pdu, target_), SNMP_ERROR_NO_SUCH_NAME);
  EXPECT_EQ(pdu.get_error_status(), SNMP_ERROR_NO_SUCH_NAME);
  // Error indexes count from 1, so 2 names the second binding, the missing one.
  EXPECT_EQ(pdu.get_error_index(), 2);
}

// GET-NEXT returns the object after the one asked, so each answer becomes the next request until
// one falls outside the column.
TEST_F(SimulatedDeviceTest, WalksAColumnWithGetNextToItsEnd) {
  const Oid column("1.3.6.1.2.1.25.4.2.1.2");
  Pdu pdu = RequestFor("1.3.6.1.2.1.25.4.2.1.2");
  std::vector<std::string> values;
  Vb vb;
  int status = SNMP_CLASS_SUCCESS;
  while ((status = snmp_.get_next(pdu, target_)) == SNMP_CLASS_SUCCESS) {
    ASSERT_TRUE(pdu.get_vb(vb, 0));
    // Compares only the first 11 arcs, the length of the column, so the index arcs after them do
    // not matter.
    if (vb.get_oid().nCompare(column.len(), column) != 0) break;
    values.push_back(vb.get_printable_value());
    // Guards against an agent that repeats itself, which would otherwise keep this loop running.
    ASSERT_LT(values.size(), 100u) << "walk does not end";
    pdu.set_vb(vb, 0);
  }
  // Leaving by the break keeps the status at success; a failed request ends the loop with its own
  // code and is caught here.
  ASSERT_EQ(status, SNMP_CLASS_SUCCESS);
  ASSERT_EQ(values.size(), 25u);
  EXPECT_EQ(values.front(), "process01");
  EXPECT_EQ(values.back(), "process25");

  // Past the last object of the device SNMPv1 answers noSuchName.
  pdu = RequestFor("1.3.6.1.2.1.43.8.2.1.13.2.1");
  EXPECT_EQ(snmp_.get_next(pdu, target_), SNMP_ERROR_NO_SUCH_NAME);
}

// RequestOne returns a value only when the answer belongs to the asked object. A GET-NEXT after
// process row 25 lands on 1.3.6.1.2.1.43.8.2.1.9.1.1, so there is no value and the foreign binding
// is reported in `outside`.
TEST_F(SimulatedDeviceTest, OneValueRequestsFailWholeOutsideTheirObject) {
  using mfd::snmp::RequestKind;
  struct Case {
    const char* oid;
    RequestKind kind;
    const char* value;    // null: the request fails
    const char* outside;  // a GET-NEXT's answer outside the object
  } cases[] = {
      {"1.3.6.1.2.1.1.5.0", RequestKind::kGet, "value-types", nullptr},
      {"1.3.6.1.2.1.1.99.0", RequestKind::kGet, nullptr, nullptr},  // noSuchName
      {"1.3.6.1.2.1.1.5", RequestKind::kGetNext, "value-types", nullptr},
      {"1.3.6.1.2.1.25.4.2.1.2", RequestKind::kGetNext, "process01", nullptr},
      {"1.3.6.1.2.1.2.2.1.1", RequestKind::kGetNext, nullptr, "1.3.6.1.2.1.2.2.1.5.1"},
      {"1.3.6.1.2.1.25.4.2.1.2.25", RequestKind::kGetNext, nullptr, "1.3.6.1.2.1.43.8.2.1.9.1.1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.oid);
    const mfd::snmp::SingleAnswer answer = mfd::snmp::RequestOne(snmp_, target_, Oid(c.oid), c.kind);
    ASSERT_EQ(answer.value.has_value(), c.value != nullptr) << answer.status;
    if (c.value != nullptr) {
      EXPECT_STREQ(answer.value->get_printable_value(), c.value);
    }
    ASSERT_EQ(answer.outside.has_value(), c.outside != nullptr);
    if (c.outside != nullptr) {
      EXPECT_STREQ(answer.outside->get_printable_oid(), c.outside);
    }
  }
}

TEST_F(SimulatedDeviceTest, WrongCommunityGetsNoAnswer) {
  // The agent stays silent on a community it does not know, so the result is a time-out; a single
  // try of 0.2 s keeps the test short.
  CTarget target = TargetAt("127.0.1.2", 20, 0);
  target.set_readcommunity("vormel");
  Pdu pdu = RequestFor("1.3.6.1.2.1.1.5.0");
  EXPECT_EQ(snmp_.get(pdu, target), SNMP_CLASS_TIMEOUT);
}

TEST_F(SimulatedDeviceTest, ThreadsRequestAtTheSameTime) {
  std::atomic<int> failures{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    // `t` is copied because the loop changes it while the thread runs; the rest is shared by
    // reference and outlives the threads, which are joined below.
    threads.emplace_back([&, t] {
      int status = -1;
      Snmp own(status);  // half the threads share snmp_, half use their own
      Snmp& snmp = t % 2 ? own : snmp_;
      for (int i = 0; i < 15; ++i) {
        Pdu pdu = RequestFor("1.3.6.1.2.1.1.5.0");
        Vb vb;
        // The threads only count failures, and the one check runs after the join: 8 threads with
        // 15 requests each make 120 requests.
        if (snmp.get(pdu, target_) != SNMP_CLASS_SUCCESS || !pdu.get_vb(vb, 0) ||
            std::string(vb.get_printable_value()) != "value-types") {
          ++failures;
        }
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(failures.load(), 0);
}

TEST(SnmpTest, SeveralDevicesOnOnePortWithSilentAddressesBetween) {
  mfd::test::SnmpSimulator sim;
  ASSERT_TRUE(sim.Start({{"127.0.1.3", SnmpRecordFile("value_types")},
                         {"127.0.1.5", SnmpRecordFile("koralt2860")}}));
  sim.ExportAgentPort();
  int status = -1;
  Snmp snmp(status);
  struct Case {
    const char* address;
    int status;
    const char* name;
  } cases[] = {
      {"127.0.1.3", SNMP_CLASS_SUCCESS, "value-types"},
      {"127.0.1.4", SNMP_CLASS_TIMEOUT, ""},  // nothing there
      {"127.0.1.5", SNMP_CLASS_SUCCESS, "KORALT2860-3F"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.address);
    Pdu pdu = RequestFor("1.3.6.1.2.1.1.5.0");
    CTarget target = TargetAt(c.address, 30, 0);
    ASSERT_EQ(snmp.get(pdu, target), c.status);
    Vb vb;
    if (c.status == SNMP_CLASS_SUCCESS && pdu.get_vb(vb, 0)) {
      EXPECT_STREQ(vb.get_printable_value(), c.name);
    }
  }
  // An explicit port in the address wins over SNMP_AGENT_PORT.
  mfd::test::SetSnmpAgentPort(9);
  // The exported port is now 9, so a success shows that the port after the slash was used.
  std::string with_port = "127.0.1.5/" + std::to_string(sim.port());
  Pdu pdu = RequestFor("1.3.6.1.2.1.1.5.0");
  EXPECT_EQ(snmp.get(pdu, TargetAt(with_port.c_str())), SNMP_CLASS_SUCCESS);
}

// Every record file is sorted (snmpsimd walks fail otherwise) and every line
// is served: a walk of each device returns exactly its lines, in order.
TEST(SnmpTest, RecordFilesAreSortedAndServedWhole) {
  std::vector<mfd::test::SimulatedDevice> devices;
  std::vector<std::vector<std::string>> expected;
  std::filesystem::path folder = mfd::test::SourceDir() / "tests/peers/snmp/records";
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (!entry.is_directory()) continue;
    std::filesystem::path record = entry.path() / "public.snmprec";
    SCOPED_TRACE(record.string());
    std::ifstream in(record);
    std::vector<std::string> oids;
    for (std::string line; std::getline(in, line);) {
      // The identifier is the text before the first '|' of a record line.
      Oid oid(line.substr(0, line.find('|')).c_str());
      ASSERT_TRUE(oid.valid()) << line;
      if (!oids.empty()) {
        // Strictly less, so a repeated identifier fails as well as one out of order.
        EXPECT_TRUE(Oid(oids.back().c_str()) < oid) << "not sorted at " << line;
      }
      oids.push_back(oid.get_printable());
    }
    devices.push_back({"127.0.2." + std::to_string(devices.size() + 1), record});
    expected.push_back(oids);
  }
  // Without a lower bound, an empty records folder would pass with no device checked.
  ASSERT_GE(devices.size(), 8u);
  mfd::test::SnmpSimulator sim;
  ASSERT_TRUE(sim.Start(devices));
  sim.ExportAgentPort();
  int status = -1;
  Snmp snmp(status);
  for (std::size_t i = 0; i < devices.size(); ++i) {
    SCOPED_TRACE(devices[i].record.string());
    CTarget target = TargetAt(devices[i].address.c_str());
    // Starts above the records, so the first GET-NEXT returns the first line of the device.
    Pdu pdu = RequestFor("1.3");
    std::vector<std::string> walked;
    Vb vb;
    // The size limit lets one identifier too many through and then stops: with 25 lines expected,
    // the list can grow to 26, which ends a looping walk and still fails the comparison.
    while (snmp.get_next(pdu, target) == SNMP_CLASS_SUCCESS && pdu.get_vb(vb, 0) &&
           walked.size() <= expected[i].size()) {
      walked.push_back(vb.get_printable_oid());
      pdu.set_vb(vb, 0);
    }
    EXPECT_EQ(walked, expected[i]);
  }
}

TEST(SnmpTest, SilentAddressTimesOutAfterItsRetries) {
  mfd::test::SetSnmpAgentPort(mfd::test::FreeUdpPort());
  int status = -1;
  Snmp snmp(status);
  Pdu pdu = RequestFor("1.3.6.1.2.1.1.5.0");
  pdu.set_error_status(77);  // poison: must stay untouched
  Clock::time_point start = Clock::now();
  EXPECT_EQ(snmp.get(pdu, TargetAt("127.0.1.250", 25, 2)), SNMP_CLASS_TIMEOUT);
  double elapsed = SecondsSince(start);
  // The bound sits just under the sum, 0.75 s, to allow for timer rounding; a lost retry would end
  // near 0.5 s.
  EXPECT_GE(elapsed, 0.7);  // three tries of 0.25 s
  EXPECT_LT(elapsed, 8.0);
  // A request that times out leaves the caller's PDU as it was, with the marker status and its one
  // binding.
  EXPECT_EQ(pdu.get_error_status(), 77);
  EXPECT_EQ(pdu.get_vb_count(), 1);
}

// A stop ends the wait for a silent agent at once, whatever its time-out.
TEST(SnmpTest, StopGivesUpTheRequestInFlight) {
  mfd::test::SetSnmpAgentPort(mfd::test::FreeUdpPort());
  int status = -1;
  Snmp snmp(status);
  // 0 is GET, 1 is GET-NEXT and 2 is SET; each has to honour the stop.
  for (int command = 0; command < 3; ++command) {
    SCOPED_TRACE(command);
    Pdu pdu = RequestFor("1.3.6.1.2.1.1.5.0");
    pdu.set_error_status(77);  // poison: must stay untouched
    const CTarget target = TargetAt("127.0.1.250", 1000, 3);  // 40 s of tries
    const Clock::time_point start = Clock::now();
    auto stop = [&] { return SecondsSince(start) > 0.2; };
    const int got = command == 0   ? snmp.get(pdu, target, stop)
                    : command == 1 ? snmp.get_next(pdu, target, stop)
                                   : snmp.set(pdu, target, stop);
    EXPECT_EQ(got, SNMP_CLASS_CANCELLED);
    // Ten seconds is one full try, so a stop looked at only between tries would fail here.
    EXPECT_LT(SecondsSince(start), 10.0);
    EXPECT_EQ(pdu.get_error_status(), 77);
  }
  // A stop that never fires changes nothing.
  Pdu pdu = RequestFor("1.3.6.1.2.1.1.5.0");
  EXPECT_EQ(snmp.get(pdu, TargetAt("127.0.1.250", 25, 0), [] { return false; }), SNMP_CLASS_TIMEOUT);
}

TEST(SnmpTest, RefusesBadRequestsAtOnce) {
  int status = -1;
  Snmp snmp(status);
  struct Case {
    const char* what;
    CTarget target;
    Pdu pdu;
    int status;
  } cases[] = {
      {"IPX has no transport", TargetAt("0000000a:00001b2c3d4e"), RequestFor("1.3.6.1.2.1.1.5.0"),
       SNMP_CLASS_TL_UNSUPPORTED},
      {"no address", CTarget(), RequestFor("1.3.6.1.2.1.1.5.0"), SNMP_CLASS_INVALID_ADDRESS},
      {"empty PDU", TargetAt("127.0.1.250"), Pdu(), SNMP_CLASS_INVALID_PDU},
      {"invalid OID", TargetAt("127.0.1.250"), RequestFor("sysName.0"), SNMP_CLASS_INVALID_OID},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    Clock::time_point start = Clock::now();
    EXPECT_EQ(snmp.get(c.pdu, c.target), c.status);
    // A single try lasts a second, so 0.1 s shows that the refusal did not wait for a time-out.
    EXPECT_LT(SecondsSince(start), 0.1);
  }
  EXPECT_NE(std::string(Snmp::error_msg(SNMP_CLASS_TL_UNSUPPORTED)).find("IPX"),
            std::string::npos);
}

// One agent takes a write, then refuses three: a read-only object, a wrong type and a community
// without write access. The last read shows that the first write is still in place.
TEST(SnmpTest, SetAcceptedAndRefused) {
  const char* location = "1.3.6.1.4.1.99473.2.3.50.1.2.4.1.4.1.1";
  mfd::test::SnmpdAgent agent;
  ASSERT_TRUE(agent.Start("127.0.1.6", {{location, "octet_str", "\"3rd floor\""}}));
  agent.ExportAgentPort();
  int status = -1;
  Snmp snmp(status);
  CTarget target = TargetAt("127.0.1.6", 100, 1);
  // Only writes use this community; reads go out with the default, "public".
  target.set_writecommunity("private");

  Vb vb{Oid(location)};
  vb.set_value("Floor 2, east wing");
  Pdu set;
  set += vb;
  ASSERT_EQ(snmp.set(set, target), SNMP_CLASS_SUCCESS) << agent.Log();
  Pdu get = RequestFor(location);
  ASSERT_EQ(snmp.get(get, target), SNMP_CLASS_SUCCESS);
  ASSERT_TRUE(get.get_vb(vb, 0));
  EXPECT_STREQ(vb.get_printable_value(), "Floor 2, east wing");

  // Read-only object: refused with an error status, value unchanged.
  Vb descr{Oid("1.3.6.1.2.1.1.1.0")};
  descr.set_value("changed");
  // `set` still holds a binding from the first write, and += would append to it, so it is emptied
  // before each new request.
  set.clear();
  set += descr;
  int refused = snmp.set(set, target);
  EXPECT_GT(refused, 0) << Snmp::error_msg(refused);
  EXPECT_EQ(set.get_error_status(), refused);
  EXPECT_EQ(set.get_error_index(), 1);

  // Wrong type for the writable value: refused too.
  vb.set_value(7);
  // `vb` keeps the identifier it got from the GET above, so just its value changed, from text to
  // an integer.
  set.clear();
  set += vb;
  EXPECT_GT(snmp.set(set, target), 0);

  // The read community may not write.
  target.set_writecommunity("public");
  vb.set_value("nope");
  set.clear();
  set += vb;
  EXPECT_GT(snmp.set(set, target), 0);
  get = RequestFor(location);
  ASSERT_EQ(snmp.get(get, target), SNMP_CLASS_SUCCESS);
  ASSERT_TRUE(get.get_vb(vb, 0));
  EXPECT_STREQ(vb.get_printable_value(), "Floor 2, east wing");
}

// --- Broken answers from a raw UDP responder ---------------------------

using mfd::test::RawResponder;

// A GetResponse for sysName.0 with the given text.
std::string Answer(const std::string& community, long request_id, const std::string& text) {
  return mfd::test::SnmpAnswer(community, request_id, text);
}

// One GET of sysName.0 from the responder; the answer's binding goes to vb.
int GetFromResponder(const RawResponder& responder, Vb& vb, unsigned long timeout, int retries) {
  int status = -1;
  Snmp snmp(status);
  // The port is part of the address, so the request reaches this responder whatever agent port an
  // earlier test has set.
  std::string address = "127.0.0.1/" + std::to_string(responder.port());
  Pdu pdu = RequestFor("1.3.6.1.2.1.1.5.0");
  int result = snmp.get(pdu, TargetAt(address.c_str(), timeout, retries));
  // A success without a binding counts as a failure, so on success callers may read `vb`.
  if (result == SNMP_CLASS_SUCCESS && !pdu.get_vb(vb, 0)) return SNMP_CLASS_INVALID_PDU;
  return result;
}

// Each maker receives the id of the request it answers, so an answer built from it is wrong in one
// respect only: a cut end, a shifted id or a foreign community.
std::vector<std::pair<const char*, std::function<std::string(long)>>> BrokenAnswers() {
  return {
      {"garbage", [](long) { return std::string("\xFF\x00 not BER at all", 17); }},
      {"truncated", [](long id) {
         // A complete answer is built first and then loses its last five bytes, so its encoded
         // lengths claim more than arrives.
         std::string good = Answer("public", id, "truncated");
         return good.substr(0, good.size() - 5);
       }},
      {"wrong request id", [](long id) { return Answer("public", id + 1, "wrong id"); }},
      {"wrong community", [](long id) { return Answer("private", id, "foreign"); }},
      {"length beyond the datagram", [](long) {
         // The explicit length keeps the zero byte at the end, where a plain C string would stop.
         return std::string("\x30\x84\x7F\xFF\xFF\xFF\x02\x01\x00", 9);
       }},
  };
}

// A broken answer counts as none: the wait goes on to the end of each try, the retry is sent, and
// the result is a time-out, not a decoding error.
TEST(SnmpTest, BrokenAnswersAreDroppedAndEndInATimeOut) {
  for (const auto& [what, make] : BrokenAnswers()) {
    SCOPED_TRACE(what);
    // The responder's lambda captures this copy by value; a C++17 lambda cannot capture the
    // structured binding `make` itself.
    auto build = make;
    RawResponder responder([build](long id) { return std::vector<std::string>{build(id)}; });
    Vb vb;
    Clock::time_point start = Clock::now();
    EXPECT_EQ(GetFromResponder(responder, vb, 20, 1), SNMP_CLASS_TIMEOUT);
    EXPECT_LT(SecondsSince(start), 8.0);
    // The responder's thread may read the datagrams after the client gave up.
    mfd::test::WaitUntil([&] { return responder.requests() >= 2; }, std::chrono::seconds(20));
    EXPECT_EQ(responder.requests(), 2);  // the first try and one retry
  }
}

TEST(SnmpTest, LargeAnswerArrivesWhole) {
  RawResponder responder([](long id) {
    // 60000 bytes of text still fit one UDP datagram, whose limit is below 65536, so the answer
    // comes in one piece and the receiver must have room for all of it.
    return std::vector<std::string>{Answer("public", id, std::string(60000, 'x'))};
  });
  Vb vb;
  ASSERT_EQ(GetFromResponder(responder, vb, 100, 0), SNMP_CLASS_SUCCESS);
  OctetStr value;
  ASSERT_EQ(vb.get_value(value), SNMP_CLASS_SUCCESS);
  EXPECT_EQ(value.len(), 60000u);
  EXPECT_EQ(value.to_string().find_first_not_of('x'), std::string::npos);
}

TEST(SnmpTest, GoodAnswerAfterBrokenOnesIsTaken) {
  RawResponder responder([](long id) {
    std::vector<std::string> answers;
    for (const auto& broken : BrokenAnswers()) answers.push_back(broken.second(id));
    answers.push_back(Answer("public", id, "KORALT-LAB"));
    return answers;
  });
  Vb vb;
  // With no retry, the good answer must be found within the first try: a broken one may not use it
  // up.
  ASSERT_EQ(GetFromResponder(responder, vb, 100, 0), SNMP_CLASS_SUCCESS);
  EXPECT_STREQ(vb.get_printable_value(), "KORALT-LAB");
}

// --- Batched requests ------------------------------------------------------

std::vector<GenAddress> At(const RawResponder& responder, int count) {
  const std::string text = "127.0.0.1/" + std::to_string(responder.port());
  // Repeats one address `count` times; a batch treats each entry as a request of its own.
  return std::vector<GenAddress>(count, GenAddress(text.c_str()));
}

// Each request gets every broken answer, one with a request id of no request,
// the good answer and the good answer's twin: only the good answer is taken,
// once. Silent addresses are asked once and then once per retry.
TEST(SnmpTest, BatchTakesGoodAnswersAndDropsTheRest) {
  RawResponder answering([](long id) {
    std::vector<std::string> answers;
    for (const auto& [what, make] : BrokenAnswers()) {
      // That answer carries id + 1, which in a batch can be the id of another request in flight;
      // the id + 1000000 used below belongs to none.
      if (std::string(what) != "wrong request id") answers.push_back(make(id));
    }
    answers.push_back(Answer("public", id + 1000000, "no such request"));
    answers.push_back(Answer("public", id, "good " + std::to_string(id)));
    answers.push_back(Answer("public", id, "repeated"));
    return answers;
  });
  RawResponder silent([](long) { return std::vector<std::string>{}; });
  std::vector<GenAddress> addresses;
  // Answering and silent peers are mixed, so a status stored at the wrong position shows up
  // against `expected`.
  for (bool answers : {true, false, true, true, false}) {
    addresses.push_back(At(answers ? answering : silent, 1)[0]);
  }
  addresses.push_back(GenAddress("00000001:000000000001"));  // IPX: no transport here
  int status = -1;
  Snmp snmp(status);
  std::vector<BatchAnswer> answers;
  Clock::time_point start = Clock::now();
  // Three seconds a try: the answering responder must never miss it on a
  // loaded machine; the silent ones take two tries, side by side.
  ASSERT_EQ(snmp.get_batch(RequestFor("1.3.6.1.2.1.1.5.0"), TargetAt("127.0.0.1", 300, 1),
                           addresses, 1000, answers),
            SNMP_CLASS_SUCCESS);
  EXPECT_LT(SecondsSince(start), 60.0);
  ASSERT_EQ(answers.size(), addresses.size());
  // The batch as a whole succeeds even when entries fail; each status stands at the index of its
  // address, and the refused IPX entry does not affect the others.
  const int expected[] = {SNMP_CLASS_SUCCESS, SNMP_CLASS_TIMEOUT, SNMP_CLASS_SUCCESS,
                          SNMP_CLASS_SUCCESS, SNMP_CLASS_TIMEOUT, SNMP_CLASS_TL_UNSUPPORTED};
  std::set<unsigned long> ids;
  for (std::size_t i = 0; i < answers.size(); ++i) {
    SCOPED_TRACE(i);
    ASSERT_EQ(answers[i].status, expected[i]) << Snmp::error_msg(answers[i].status);
    if (answers[i].status != SNMP_CLASS_SUCCESS) continue;
    Vb vb;
    ASSERT_TRUE(answers[i].pdu.get_vb(vb, 0));
    // The responder writes the id it saw into the text, so an answer filed under another request
    // would not match the PDU's id.
    EXPECT_EQ(std::string(vb.get_printable_value()),
              "good " + std::to_string(answers[i].pdu.get_request_id()));
    ids.insert(answers[i].pdu.get_request_id());
  }
  EXPECT_EQ(ids.size(), 3u) << "each address has a request of its own";
  mfd::test::WaitUntil([&] { return silent.requests() >= 4; }, std::chrono::seconds(20));
  // Three answering entries are asked once each, since an answer ends their tries; two silent ones
  // with two tries each make four.
  EXPECT_EQ(answering.requests(), 3);
  EXPECT_EQ(silent.requests(), 4);
}

// A batch ends with its last answer, not its time-out, and at once when
// stopped.
TEST(SnmpTest, BatchEndsWithItsLastAnswerOrWhenStopped) {
  RawResponder answering([](long id) { return std::vector<std::string>{Answer("public", id, "up")}; });
  int status = -1;
  Snmp snmp(status);
  std::vector<BatchAnswer> answers;
  Clock::time_point start = Clock::now();
  ASSERT_EQ(snmp.get_batch(RequestFor("1.3.6.1.2.1.1.5.0"), TargetAt("127.0.0.1", 1000, 3),
                           At(answering, 3), 0, answers),
            SNMP_CLASS_SUCCESS);
  // Nine seconds is less than one try, so waiting out even the first would fail.
  EXPECT_LT(SecondsSince(start), 9.0) << "a ten-second time-out waited out";
  for (const BatchAnswer& answer : answers) EXPECT_EQ(answer.status, SNMP_CLASS_SUCCESS);

  RawResponder silent([](long) { return std::vector<std::string>{}; });
  // `stop` reads `start` by reference, so the clock must be reset before the second batch begins.
  start = Clock::now();
  auto stop = [&] { return SecondsSince(start) > 0.2; };
  ASSERT_EQ(snmp.get_batch(RequestFor("1.3.6.1.2.1.1.5.0"), TargetAt("127.0.0.1", 1000, 3),
                           At(silent, 3), 0, answers, stop),
            SNMP_CLASS_SUCCESS);
  EXPECT_LT(SecondsSince(start), 9.0) << "a ten-second time-out waited out";
  // A stopped batch still returns success and marks its open entries as timed out, unlike a single
  // request, which returns SNMP_CLASS_CANCELLED. `answers` held successes from the first batch, so
  // leftovers would show here.
  for (const BatchAnswer& answer : answers) EXPECT_EQ(answer.status, SNMP_CLASS_TIMEOUT);
}

// First tries keep their pace while retries pile up: 200 addresses at 200 a
// second with 20 retries of 10 ms each ask the last address after about a
// second; had retries gone first, after about 21.
TEST(SnmpTest, BatchFirstTriesDoNotWaitForRetries) {
  RawResponder silent([](long) { return std::vector<std::string>{}; });
  // Atomic, because the responder's thread sets it while the batch polls it through `stop`.
  std::atomic<bool> last_asked{false};
  RawResponder last([&last_asked](long) {
    last_asked = true;
    return std::vector<std::string>{};
  });
  std::vector<GenAddress> addresses = At(silent, 199);
  // Placed behind the 199 silent addresses, so its first try is the last one of the batch.
  addresses.push_back(At(last, 1)[0]);
  int status = -1;
  Snmp snmp(status);
  std::vector<BatchAnswer> answers;
  const Clock::time_point start = Clock::now();
  // Ends the batch as soon as the last address is reached, without running out the 20 retries; 30
  // s bounds a failing run.
  auto stop = [&] { return last_asked || SecondsSince(start) > 30.0; };
  ASSERT_EQ(snmp.get_batch(RequestFor("1.3.6.1.2.1.1.5.0"), TargetAt("127.0.0.1", 1, 20),
                           addresses, 200, answers, stop),
            SNMP_CLASS_SUCCESS);
  EXPECT_TRUE(last_asked);
  // 200 addresses with 20 retries make 4000 sends, or 20 s at 200 a second, on top of 1 s of first
  // tries; a bound of 10 s separates the two orders clearly.
  EXPECT_LT(SecondsSince(start), 10.0) << "first tries waited for retries";
  // More than 199 requests from 199 entries means that at least one of them was asked again.
  mfd::test::WaitUntil([&] { return silent.requests() > 199; }, std::chrono::seconds(10));
  EXPECT_GT(silent.requests(), 199) << "retries went out beside the first tries";
}

// --- A thread's stop ------------------------------------------------------

// Requests made on a thread while its ThreadStop lives give up once the
// flag is set, as a library's requests on its caller's thread would, which
// no stop can be handed; on other threads meanwhile, and on the thread
// afterwards, the flag changes nothing.
TEST(SnmpTest, ThreadStopGivesUpTheThreadsRequestInFlight) {
  RawResponder silent([](long) { return std::vector<std::string>{}; });
  const std::string address = "127.0.0.1/" + std::to_string(silent.port());
  // The three flags order the two threads: `stop` ends the request, `given_up` says that it
  // returned, and `others_checked` lets the scope close.
  std::atomic<bool> stop{false};
  std::atomic<bool> given_up{false};
  std::atomic<bool> others_checked{false};
  // Plain variables are enough for the results: the asking thread writes them, and they are read
  // after the join.
  int in_scope = -1;
  double waited = 0;
  int after_scope = -1;
  std::thread asking([&] {
    int status = -1;
    Snmp snmp(status);
    {
      // Applies to this thread until the end of the block; it is given a pointer, so the flag must
      // outlive it.
      const mfd::snmp::ThreadStop scope(&stop);
      Pdu pdu = RequestFor("1.3.6.1.2.1.1.5.0");
      const Clock::time_point start = Clock::now();
      in_scope = snmp.get(pdu, TargetAt(address.c_str(), 1000, 3));  // 40 s of tries
      waited = SecondsSince(start);
      // The scope stays set, its flag too, while another thread asks.
      given_up = true;
      EXPECT_TRUE(mfd::test::WaitUntil([&] { return others_checked.load(); }, std::chrono::seconds(60)));
    }
    Pdu pdu = RequestFor("1.3.6.1.2.1.1.5.0");
    // The flag is still true here, yet the request runs into its 0.25 s time-out, since the scope
    // has ended.
    after_scope = snmp.get(pdu, TargetAt(address.c_str(), 25, 0));
  });
  // Waits until the request has arrived, so that the flag is set in the middle of its wait and not
  // before it was sent.
  EXPECT_TRUE(mfd::test::WaitUntil([&] { return silent.requests() > 0; }, std::chrono::seconds(20)))
      << "the request never left";
  stop = true;
  EXPECT_TRUE(mfd::test::WaitUntil([&] { return given_up.load(); }, std::chrono::seconds(20)));
  {
    // The flag is set and the other thread's scope still stands: the state in which a request on
    // this thread must be unaffected.
    int status = -1;
    Snmp snmp(status);
    Pdu pdu = RequestFor("1.3.6.1.2.1.1.5.0");
    EXPECT_EQ(snmp.get(pdu, TargetAt(address.c_str(), 25, 0)), SNMP_CLASS_TIMEOUT)
        << "another thread's stop ended this thread's request";
  }
  // Must come before the join: the asking thread waits for this flag, and joining first would hold
  // it until its 60 s limit.
  others_checked = true;
  asking.join();
  EXPECT_EQ(in_scope, SNMP_CLASS_CANCELLED);
  EXPECT_LT(waited, 10.0);
  EXPECT_EQ(after_scope, SNMP_CLASS_TIMEOUT);
}

// --- Broadcast ------------------------------------------------------------

// Three responders behind the bridge of this test's private network
// (tests/peers/snmp/broadcast_lan.h), so the broadcast reaches them and
// their answers carry distinct senders; nothing leaves the test.
class BroadcastTest : public testing::Test {
 protected:
  void SetUp() override {
    if (!mfd::test::BroadcastLan::Possible()) {
      // Skipping in SetUp also keeps the test body from running, so it never meets a network that
      // was not built.
      GTEST_SKIP() << "needs root to create network namespaces";
    }
    ASSERT_TRUE(lan_.Enter());
    // The host numbers 11, 12 and 13 reappear as the sender addresses that the test expects.
    for (int i = 1; i <= 3; ++i) {
      ASSERT_TRUE(lan_.AddDevice(10 + i, i == 2 ? "foreign_laser" : "koralt2860"));
    }
    port_ = lan_.port();
  }

  mfd::test::BroadcastLan lan_;
  std::uint16_t port_ = 0;
};

TEST_F(BroadcastTest, CollectsEveryAnswerWithItsSender) {
  int status = -1;
  Snmp snmp(status);
  std::string broadcast = "10.231.0.255/" + std::to_string(port_);
  CTarget target = TargetAt(broadcast.c_str());
  std::vector<BroadcastReply> replies;
  std::set<std::string> senders;
  // UDP may lose a datagram on a loaded machine: a device missing from one
  // window must turn up in the next (at most three).
  for (int round = 0; round < 3 && senders.size() < 3; ++round) {
    replies.clear();
    Clock::time_point start = Clock::now();
    ASSERT_EQ(snmp.broadcast_get(RequestFor("1.3.6.1.2.1.43.5.1.1.16.1"), target, 1500, replies),
              SNMP_CLASS_SUCCESS);
    double elapsed = SecondsSince(start);
    // The window is given in milliseconds, unlike the target's time-out: 1500 means 1.5 s, and 1.4
    // leaves room for timer rounding.
    EXPECT_GE(elapsed, 1.4);  // the whole window is listened to
    EXPECT_LT(elapsed, 12.0) << "and no more";
    EXPECT_LE(replies.size(), 3u);
    for (const BroadcastReply& reply : replies) {
      senders.insert(IpAddress(reply.sender).get_printable());  // without the port
      EXPECT_EQ(reply.sender.get_port(), port_);
      EXPECT_EQ(reply.pdu.get_error_status(), 0);
      EXPECT_EQ(reply.pdu.get_vb_count(), 1);
    }
  }
  EXPECT_EQ(senders, (std::set<std::string>{"10.231.0.11", "10.231.0.12", "10.231.0.13"}));

  // A limit on the number of answers ends the collection early.
  replies.clear();
  Clock::time_point start = Clock::now();
  // The last argument is the limit. Three devices can answer, so a single reply and an early end
  // show that it was applied.
  ASSERT_EQ(snmp.broadcast_get(RequestFor("1.3.6.1.2.1.1.5.0"), target, 30000, replies, 1),
            SNMP_CLASS_SUCCESS);
  EXPECT_EQ(replies.size(), 1u);
  EXPECT_LT(SecondsSince(start), 15.0) << "the 30 s window was not waited out";
}

// A broadcast without answers is a success with an empty list, where a single GET would report a
// time-out.
TEST(SnmpTest, BroadcastWithoutAnswersEndsWithTheWindow) {
  int status = -1;
  Snmp snmp(status);
  std::string silent = "127.0.1.250/" + std::to_string(mfd::test::FreeUdpPort());
  std::vector<BroadcastReply> replies;
  Clock::time_point start = Clock::now();
  EXPECT_EQ(snmp.broadcast_get(RequestFor("1.3.6.1.2.1.1.5.0"), TargetAt(silent.c_str()), 300,
                               replies),
            SNMP_CLASS_SUCCESS);
  EXPECT_TRUE(replies.empty());
  EXPECT_LT(SecondsSince(start), 10.0);

  // A stop ends a long window early.
  start = Clock::now();
  // Counts the calls of the reply callback; it must stay 0, which leaves the stop as the reason
  // for the early end.
  int calls = 0;
  EXPECT_EQ(snmp.broadcast_get(
                RequestFor("1.3.6.1.2.1.1.5.0"), TargetAt(silent.c_str()), 20000,
                [&](const BroadcastReply&) { return ++calls > 0; },
                [&] { return SecondsSince(start) > 0.2; }),
            SNMP_CLASS_SUCCESS);
  EXPECT_EQ(calls, 0);
  EXPECT_LT(SecondsSince(start), 10.0) << "the 20 s window was not waited out";
  // An address without a transport is refused for broadcasts too, with the same code as for a GET.
  EXPECT_EQ(snmp.broadcast_get(RequestFor("1.3.6.1.2.1.1.5.0"),
                               TargetAt("0000000a:ffffffffffff"), 300, replies),
            SNMP_CLASS_TL_UNSUPPORTED);
}

}  // namespace
