// The request engine against simulated devices (snmpsimd) and an agent that
// accepts writes (snmpd), on loopback.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include "platform/com/variant.h"
#include "snmpprovider/snmp_engine.h"
#include "tests/peers/snmp/snmp_peers.h"
#include "tests/support/test_env.h"

namespace mfd::snmpelem {
namespace {

constexpr char kDevice[] = "127.0.5.2";
constexpr char kCommunity[] = "provider-read";

// strtoul moves `p` itself through its end pointer, so the loop has no step of its own: "1.3.6"
// gives {1, 3, 6}. The text may hold only digits and dots; at another character `p` would stand
// still and the loop would not end.
std::vector<std::uint32_t> Arcs(const char* dotted) {
  std::vector<std::uint32_t> arcs;
  for (const char* p = dotted; *p != '\0';) {
    arcs.push_back(static_cast<std::uint32_t>(std::strtoul(p, const_cast<char**>(&p), 10)));
    if (*p == '.') ++p;
  }
  return arcs;
}

std::filesystem::path Records() {
  return mfd::test::SourceDir() / "snmpprovider/tests/records/provider_device.snmprec";
}

// Gives each test a running simulator, a started engine and a target that reaches it. The
// simulator's port is exported before the engine starts, and a failed ASSERT in SetUp keeps the
// test body from running. Members are destroyed in reverse order, so engine_ joins its worker
// while sim_ is still there to answer.
class EngineTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(sim_.Start({{kDevice, Records(), kCommunity}}));
    sim_.ExportAgentPort();
    ASSERT_EQ(engine_.Init(mfd::test::ProgramDir().string()), S_OK);
    target_.address = kDevice;
    target_.read_community = kCommunity;
    target_.write_community = kCommunity;
    // In hundredths of a second: one second a try, and with one retry a lost request costs at most
    // about two.
    target_.timeout = 100;
    target_.retries = 1;
  }

  mfd::test::SnmpSimulator sim_;
  CSnmpEngine engine_;
  RequestTarget target_;
};

// The type is checked first because bstrVal shares its storage with the other values; reading it
// from a number would follow a wild pointer. The placeholder makes a wrong type show up in the
// failure message.
std::string Text(const VARIANT& v) { return v.vt == VT_BSTR ? mfd::com::BstrToUtf8(v.bstrVal) : "<not text>"; }

// Each row names the expected type and then one expected value: `number` counts for VT_I4 and
// `text` for the others. The unsigned values above the signed range are cast to LONG in the table
// just as the engine casts them, so 4000000000 is expected as -294967296.
TEST_F(EngineTest, GetConvertsEachSyntax) {
  struct Case {
    const char* oid;
    int syntax;
    VARTYPE type;
    LONG number;
    const char* text;
  } cases[] = {
      {"1.3.6.1.2.1.1.7.0", kSyntaxInteger, VT_I4, 72, nullptr},
      {"1.3.6.1.2.1.43.8.2.1.9.1.1", kSyntaxInteger, VT_I4, -2, nullptr},
      {"1.3.6.1.2.1.1.1.0", kSyntaxString, VT_BSTR, 0, "Simulated element-provider test device"},
      // Bytes that are not printable ASCII: text in the ANSI code page (1252).
      {"1.3.6.1.2.1.1.4.0", kSyntaxString, VT_BSTR, 0, "\xC3\x84\xC3\x96\xC3\x9C" "A"},
      // The text ends at its first zero byte.
      {"1.3.6.1.2.1.1.6.0", kSyntaxString, VT_BSTR, 0, "AB"},
      {"1.3.6.1.2.1.1.2.0", kSyntaxOid, VT_BSTR, 0, "1.3.6.1.4.1.99473.2.3.14.1"},
      {"1.3.6.1.2.1.4.20.1.1.10.20.30.40", kSyntaxIpAddress, VT_BSTR, 0, "10.20.30.40"},
      {"1.3.6.1.2.1.2.2.1.10.1", kSyntaxCounter32, VT_I4, static_cast<LONG>(4000000000u), nullptr},
      // A Gauge32 above 2^31 - 1 keeps its 32 bits.
      {"1.3.6.1.2.1.2.2.1.5.1", kSyntaxGauge32, VT_I4, static_cast<LONG>(3000000000u), nullptr},
      {"1.3.6.1.2.1.1.3.0", kSyntaxTimeTicks, VT_I4, 123456, nullptr},
  };
  for (const Case& c : cases) {
    // Adds the OID to failure messages, which would otherwise all point at the same lines.
    SCOPED_TRACE(c.oid);
    ValueList list;
    ASSERT_EQ(engine_.SnmpGet(Arcs(c.oid), target_, list, c.syntax), MVX_ELEMENT_NO_ERROR);
    ASSERT_EQ(list.size(), 1u);
    // The type has to be settled before the value is read, so this is an ASSERT and ends the test;
    // comparing the wrong union member would say nothing.
    ASSERT_EQ(list[0].value.vt, c.type);
    if (c.type == VT_I4) {
      EXPECT_EQ(list[0].value.lVal, c.number);
    } else {
      EXPECT_EQ(Text(list[0].value), c.text);
    }
  }
}

// Checks the conversion from both ends: a date read from the device is taken apart into its fields
// again, and octets that hold no date are given to the helper directly.
TEST_F(EngineTest, DateAndTimeIsBuiltFromTheOctets) {
  ValueList list;
  ASSERT_EQ(engine_.SnmpGet(Arcs("1.3.6.1.2.1.25.1.2.0"), target_, list, kSyntaxDateAndTime),
            MVX_ELEMENT_NO_ERROR);
  ASSERT_EQ(list.size(), 1u);
  ASSERT_EQ(list[0].value.vt, VT_DATE);
  mfd::com::DateParts parts;
  ASSERT_TRUE(mfd::com::PartsFromDate(list[0].value.date, &parts));
  EXPECT_EQ(parts.year, 2005);
  EXPECT_EQ(parts.month, 10);
  EXPECT_EQ(parts.day, 30);
  EXPECT_EQ(parts.hour, 14);
  EXPECT_EQ(parts.minute, 35);
  EXPECT_EQ(parts.second, 16);

  // Octets that hold no date keep their hexadecimal form.
  const unsigned char bad[] = {0x07, 0xD5, 0x0D, 0x1E, 0x0E, 0x23, 0x10, 0x00};  // month 13
  DATE date = 0;
  // These octets are a complete date except for the month, so the range check alone refuses them.
  // Hour 0x0E, minute 0x23 and second 0x10 are 14, 35 and 16.
  EXPECT_FALSE(DateFromDateAndTime(bad, sizeof bad, &date));
  // Six octets stop short of the seconds; the length test has to refuse them before the fields are
  // read.
  EXPECT_FALSE(DateFromDateAndTime(bad, 6, &date));
}

// The device has rows 1.1, 1.2 and 2.1 in this column. The first index arc goes from 1 to 2 once,
// which makes two rows in slot 0 and one in slot 1.
TEST_F(EngineTest, TwoIndexColumnFillsOneSlotPerDevice) {
  ValueLists lists;
  ASSERT_EQ(engine_.SnmpWalk(Arcs("1.3.6.1.2.1.43.8.2.1.13"), target_, lists, kSyntaxString),
            MVX_ELEMENT_NO_ERROR);
  // Sizes are asserted, not just expected, because the lines below index into the lists.
  ASSERT_EQ(lists[0].size(), 2u);
  ASSERT_EQ(lists[1].size(), 1u);
  EXPECT_TRUE(lists[2].empty());
  EXPECT_EQ(Text(lists[0][1].value), "Tray 2");
  EXPECT_EQ(Text(lists[1][0].value), "Bypass tray");
  // The complete index is kept, not only the part within the device, since SnmpSet appends it to
  // the column's OID as it stands.
  EXPECT_EQ(lists[1][0].instance, (std::vector<std::uint32_t>{2, 1}));
}

TEST_F(EngineTest, SingleIndexColumnStaysInOneSlot) {
  // 25 rows: rows 20 and later begin with another digit, which must not
  // start a second device slot.
  ValueLists lists;
  ASSERT_EQ(engine_.SnmpWalk(Arcs("1.3.6.1.2.1.25.4.2.1.2"), target_, lists, kSyntaxString),
            MVX_ELEMENT_NO_ERROR);
  ASSERT_EQ(lists[0].size(), 25u);
  EXPECT_TRUE(lists[1].empty());
  // Rows arrive in the numeric order of their index, so the last of 25 sits at position 24.
  EXPECT_EQ(Text(lists[0][24].value), "process25");
  EXPECT_EQ(lists[0][24].instance, (std::vector<std::uint32_t>{25}));
}

// The first answer already lies outside the column, or there is none after it, so the walk ends
// before it has a row. An empty column is a normal result and not an error; callers tell it by the
// empty lists.
TEST_F(EngineTest, WalkLeavingTheColumnAtOnceAppendsNothing) {
  for (const char* column : {"1.3.6.1.2.1.25.3.2.1.3", "1.3.6.1.2.1.2.2.1.3",
                             "1.3.6.1.4.1.99473.2.3.50.1.3.12.1.1.2"}) {
    SCOPED_TRACE(column);
    ValueLists lists;
    EXPECT_EQ(engine_.SnmpWalk(Arcs(column), target_, lists, kSyntaxString), MVX_ELEMENT_NO_ERROR);
    for (const ValueList& list : lists) EXPECT_TRUE(list.empty());
  }
}

TEST_F(EngineTest, SilentDeviceFailsAfterItsTimeOutAndRetries) {
  struct Case {
    const char* address;
    const char* community;
    const char* why;
  } cases[] = {
      {"127.0.5.9", kCommunity, "nothing listens there"},
      {kDevice, "other", "a wrong community gets no answer"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    // A copy, so that the changed address, community and time-out do not reach the next case.
    RequestTarget target = target_;
    target.address = c.address;
    target.read_community = c.community;
    target.timeout = 20;  // 200 ms, two tries
    target.retries = 1;
    ValueList list;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(engine_.SnmpGet(Arcs("1.3.6.1.2.1.1.5.0"), target, list, kSyntaxString),
              MVX_ELEMENT_OPTIMEOUT);
    const auto waited = std::chrono::steady_clock::now() - start;
    // Two tries of 200 ms make 400 ms; the bound is 50 ms lower to allow for coarse timers. A
    // single try would end after 200 ms and fail here, so this shows that the retry was sent. The
    // upper bound is wide for the sake of slow machines.
    EXPECT_GE(waited, std::chrono::milliseconds(350));
    EXPECT_LT(waited, std::chrono::seconds(5));
    EXPECT_TRUE(list.empty());
    // The failed request went through the library, so its status is recorded as well as returned.
    EXPECT_NE(engine_.last_status(), 0);
  }
}

// An agent that answers every request with the same binding, as a broken
// agent whose GET-NEXT does not advance. Only for the walk's stop rule: no
// real agent behaves so.
class StuckAgent {
 public:
  // `binding` is the encoded content of one variable binding, name then value, without the
  // sequence header that Serve adds. The socket is bound before the thread starts, so Serve begins
  // with a finished object. A failed bind is only noted, so the caller checks bound().
  StuckAgent(const char* address, std::string binding) : binding_(std::move(binding)) {
    fd_ = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_port = htons(port_ = mfd::test::FreeUdpPort());
    ::inet_pton(AF_INET, address, &at.sin_addr);
    bound_ = ::bind(fd_, reinterpret_cast<sockaddr*>(&at), sizeof at) == 0;
    thread_ = std::thread([this] { Serve(); });
  }
  // The order matters: the flag ends the loop, the join waits until the thread is out of it, at
  // most about one poll interval when idle, and only then is the socket closed. Closed earlier,
  // the descriptor could be reused while Serve still reads from it.
  ~StuckAgent() {
    stop_ = true;
    thread_.join();
    ::close(fd_);
  }
  bool bound() const { return bound_; }
  std::uint16_t port() const { return port_; }
  int answered() const { return answered_; }

 private:
  // Writes the length as a single byte, which holds only for contents under 128 bytes; the short
  // replies built here must stay below that.
  static std::string Tlv(unsigned char tag, const std::string& content) {
    return std::string(1, static_cast<char>(tag)) + static_cast<char>(content.size()) + content;
  }
  // The TLV at `at` (short or 0x81 lengths); false when it does not fit.
  static bool Read(const std::string& in, std::size_t& at, std::string* content) {
    if (at + 2 > in.size()) return false;
    // A length byte of 0x81 means that the real length is in the next byte, which makes the header
    // three bytes long. For 02 01 05 the header is two bytes, the content is 05 and `at` moves on
    // by 3.
    std::size_t length = static_cast<unsigned char>(in[at + 1]);
    std::size_t header = 2;
    if (length == 0x81) {
      if (at + 3 > in.size()) return false;
      length = static_cast<unsigned char>(in[at + 2]);
      header = 3;
    }
    // `at` moves only when the whole element fits, so a failed read leaves it where it was. The
    // tag is not looked at.
    if (at + header + length > in.size()) return false;
    *content = in.substr(at + header, length);
    at += header + length;
    return true;
  }
  void Serve() {
    while (!stop_) {
      pollfd wait{fd_, POLLIN, 0};
      // The 50 ms limit lets the loop look at stop_ regularly even when nothing arrives; a
      // blocking receive would hang the destructor's join.
      if (::poll(&wait, 1, 50) != 1) continue;
      char buffer[1500];
      sockaddr_in from{};
      socklen_t from_size = sizeof from;
      const ssize_t got = ::recvfrom(fd_, buffer, sizeof buffer, 0,
                                     reinterpret_cast<sockaddr*>(&from), &from_size);
      if (got <= 0) continue;
      // message { version, community, pdu { request id, ... } }
      std::string message, version, community, pdu, request_id;
      // One cursor per nesting level: `at` for the datagram, `inner` for the fields of the
      // message, `in_pdu` for those of the PDU. Each Read moves its own cursor on to the next
      // field, so the calls have to stay in this order.
      std::size_t at = 0, inner = 0, in_pdu = 0;
      if (!Read(std::string(buffer, got), at, &message) || !Read(message, inner, &version) ||
          !Read(message, inner, &community) || !Read(message, inner, &pdu) ||
          !Read(pdu, in_pdu, &request_id)) {
        continue;
      }
      const std::string zero = Tlv(0x02, std::string(1, '\0'));
      // Version, community and request id are echoed so that the answer matches the request it
      // belongs to. The two zeros are the error status and error index, so the reply counts as a
      // success and only its unchanged binding can stop the walk.
      const std::string reply = Tlv(
          0x30, Tlv(0x02, version) + Tlv(0x04, community) +
                    Tlv(0xA2, Tlv(0x02, request_id) + zero + zero + Tlv(0x30, Tlv(0x30, binding_))));
      // Counted before it leaves: the walk may end, and the test read the
      // count, as soon as the answer arrives.
      ++answered_;
      ::sendto(fd_, reply.data(), reply.size(), 0, reinterpret_cast<sockaddr*>(&from), from_size);
    }
  }

  std::string binding_;
  int fd_ = -1;
  std::uint16_t port_ = 0;
  bool bound_ = false;
  // Both of these are shared between the test's thread and Serve while it runs, hence atomic. The
  // plain members above are set before the thread starts.
  std::atomic<bool> stop_{false};
  std::atomic<int> answered_{0};
  std::thread thread_;
};

// The first request asks for what follows the column and gets row 5, which is a valid step
// forward. The second asks for what follows row 5 and gets row 5 again, which ends the walk as a
// device fault. That makes one row kept and two requests answered.
TEST(EngineWalk, EndsWhenTheAgentDoesNotAdvance) {
  // hrSWRunName.5 = INTEGER 1, whatever is asked.
  const std::string oid("\x2B\x06\x01\x02\x01\x19\x04\x02\x01\x02\x05", 11);
  StuckAgent agent("127.0.5.20", "\x06" + std::string(1, static_cast<char>(oid.size())) + oid +
                                     std::string("\x02\x01\x01", 3));
  ASSERT_TRUE(agent.bound());
  mfd::test::SetSnmpAgentPort(agent.port());
  CSnmpEngine engine;
  ASSERT_EQ(engine.Init(mfd::test::ProgramDir().string()), S_OK);
  // No retries, so that a repeated request cannot raise the count checked at the end.
  RequestTarget target{"127.0.5.20", "public", "public", 100, 0};
  ValueLists lists;
  EXPECT_EQ(engine.SnmpWalk(Arcs("1.3.6.1.2.1.25.4.2.1.2"), target, lists, kSyntaxInteger),
            MVX_ELEMENT_OP_GEN_ERROR);
  ASSERT_EQ(lists[0].size(), 1u);  // the first answer is kept
  EXPECT_EQ(lists[0][0].value.lVal, 1);
  EXPECT_EQ(agent.answered(), 2);
}

// Four threads each do ten rounds of a GET and a walk on one engine. A mix-up of answers would
// show as a wrong name or a wrong number of rows for the second device.
TEST_F(EngineTest, CallersOnSeveralThreadsShareTheEngine) {
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 10; ++i) {
        ValueList list;
        // New lists in every round, because a walk appends and rows left over would spoil the
        // count.
        ValueLists rows;
        // The order of the tests matters: at(0) is reached only after the GET succeeded and has
        // therefore added its cell.
        if (engine_.SnmpGet(Arcs("1.3.6.1.2.1.1.5.0"), target_, list, kSyntaxString) !=
                MVX_ELEMENT_NO_ERROR ||
            Text(list.at(0).value) != "provider-test" ||
            engine_.SnmpWalk(Arcs("1.3.6.1.2.1.43.8.2.1.13"), target_, rows, kSyntaxString) !=
                MVX_ELEMENT_NO_ERROR ||
            rows[1].size() != 1) {
          ++wrong;
        }
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(wrong, 0);
  // Read after the joins. Which thread stored its status last is open, but if every request
  // succeeded it is 0 either way.
  EXPECT_EQ(engine_.last_status(), 0);
}

// Completion receiver of a queued request: fulfils a promise.
class Signal : public IMVXCallback {
 public:
  HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
  // The object lives on the test's stack, so references are not counted and the fixed results
  // delete nothing.
  ULONG AddRef() override { return 1; }
  ULONG Release() override { return 1; }
  HRESULT Complete(IMVX_ELEMENT* element) override {
    // A promise takes one value only and throws on the second, so each queued request needs a
    // Signal of its own.
    done.set_value(element);
    return S_OK;
  }
  std::promise<IMVX_ELEMENT*> done;
};

TEST_F(EngineTest, WorkerServesQueuedRequestsUntilShutdown) {
  Signal signal;
  ValueLists lists;
  CSnmpEngine::Request request;
  request.kind = CSnmpEngine::RequestKind::kWalk;
  request.lists = &lists;
  request.oid = Arcs("1.3.6.1.2.1.43.8.2.1.13");
  request.target = target_;
  request.syntax = kSyntaxString;
  request.callback = &signal;
  engine_.QueueRequest(request);
  // Taking the future after queueing loses nothing: if the worker has already completed, the
  // promise holds the value until it is fetched.
  std::future<IMVX_ELEMENT*> done = signal.done.get_future();
  ASSERT_EQ(done.wait_for(std::chrono::seconds(10)), std::future_status::ready);
  EXPECT_EQ(done.get(), nullptr);  // the worker completes with no element
  // The worker fills the lists before it calls Complete, and waiting on the future makes those
  // writes visible here without a lock.
  EXPECT_EQ(lists[1].size(), 1u);
  const auto start = std::chrono::steady_clock::now();
  // The fixture's engine calls Shutdown again in its destructor and then finds nothing left to
  // join.
  engine_.Shutdown();  // the quit request ends the idle worker at once
  // Nothing is waited for: only a worker that missed the request takes long.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
}

// The location OID is the written column plus 1.1. The cell has no instance and sits in slot 0,
// row 0, so SnmpSet adds 0 + 1 and 0 + 1 for a table with two index parts and arrives at that very
// object.
TEST(EngineSet, AcceptedAndRefusedWrites) {
  const std::string location = "1.3.6.1.4.1.99473.2.3.50.1.2.4.1.4.1.1";
  mfd::test::SnmpdAgent agent;
  ASSERT_TRUE(agent.Start("127.0.5.3", {{location, "octet_str", "old"}}, "site-read", "site-write"));
  agent.ExportAgentPort();
  CSnmpEngine engine;
  ASSERT_EQ(engine.Init(mfd::test::ProgramDir().string()), S_OK);
  RequestTarget target{"127.0.5.3", "site-read", "site-write", 100, 1};

  // A column cell written without a read goes to row 1 of device 1.
  ValueLists lists;
  lists[0].emplace_back();
  lists[0][0].value = mfd::com::Variant("new floor");
  lists[0][0].pending_write = true;
  EXPECT_EQ(engine.SnmpSet(Arcs("1.3.6.1.4.1.99473.2.3.50.1.2.4.1.4"), target, lists, kSyntaxString),
            MVX_ELEMENT_NO_ERROR)
      << agent.Log();
  ValueList read;
  // Reading the full OID back proves that the write reached this instance; the SET's own success
  // would not show which row it changed.
  ASSERT_EQ(engine.SnmpGet(Arcs(location.c_str()), target, read, kSyntaxString), MVX_ELEMENT_NO_ERROR);
  EXPECT_EQ(Text(read[0].value), "new floor");

  // sysName set in snmpd's configuration cannot be written: refused.
  ValueLists name;
  name[0].emplace_back();
  name[0][0].value = mfd::com::Variant("renamed");
  name[0][0].pending_write = true;
  // The agent answers with an error status, which is positive and so becomes this state. A request
  // left unanswered would give the time-out state instead.
  EXPECT_EQ(engine.SnmpSet(Arcs("1.3.6.1.2.1.1.5.0"), target, name, kSyntaxString),
            MVX_ELEMENT_OP_GEN_ERROR);
  // The read community may not write: no answer at all.
  RequestTarget read_only = target;
  read_only.write_community = "site-read";
  // No answer is expected, so the wait is cut to 200 ms a try.
  read_only.timeout = 20;
  // `lists` still carries its pending mark from the first SET, so the same cell is sent again;
  // with the mark cleared nothing would go out and the call would succeed.
  EXPECT_NE(engine.SnmpSet(Arcs("1.3.6.1.4.1.99473.2.3.50.1.2.4.1.4"), read_only, lists, kSyntaxString),
            MVX_ELEMENT_NO_ERROR);
}

}  // namespace
}  // namespace mfd::snmpelem
