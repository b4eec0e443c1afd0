// The start-up query of a device's destination kinds against simulated
// devices of each family, a silent address, and the failure log.

#include "addressbook/viewer/capability_query.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "common/abfiles/fax_snmp_log.h"
#include "platform/registry/registry.h"
#include "tests/peers/snmp/snmp_peers.h"
#include "tests/support/test_env.h"

namespace mfd::bookview {
namespace {

// Runs QueryDestinationKinds against simulated SNMP devices and checks the kinds it answers and
// the lines it leaves in the failure log. A test describes its devices as data; Serve turns each
// one into a record file, gives it a loopback address by its index and starts the simulator, and
// the test then queries those addresses. The log is one file shared by successive queries, so it
// has to be emptied before a case whose lines are counted.
constexpr char kSysObjectId[] = "1.3.6.1.2.1.1.2.0";
constexpr char kFax[] = "1.3.6.1.4.1.99473.2.3.50.1.2.4.1.11.1.1";
constexpr char kMail[] = "1.3.6.1.4.1.99473.2.3.50.1.2.4.1.12.1.1";
constexpr char kSend[] = "1.3.6.1.4.1.99473.2.3.50.1.2.4.1.30.1.1";
constexpr char kSendCount[] = "1.3.6.1.4.1.99473.2.3.50.1.2.4.1.33.1.1";
constexpr char kMailCount[] = "1.3.6.1.4.1.99473.2.3.50.1.2.4.1.34.1.1";
constexpr char kSilent[] = "127.0.6.99";  // nothing listens

struct Value {
  const char* oid;
  int value;
};

// `values` is what the device can answer, and an object left out makes its GET fail. `kinds` is
// the expected answer, written in the order fax, e-mail, selection.
struct Device {
  const char* name;
  const char* family;  // the sysObjectID
  std::vector<Value> values;
  DestinationKinds kinds;
  std::vector<const char*> failed;  // objects whose GET fails, in order
};

// A record file: sysObjectID, then the integers, sorted as snmpsim wants.
std::filesystem::path Record(const Device& device, int index) {
  // The field between the bars is the record's type tag: 6 for an object identifier, 2 for an
  // integer.
  std::vector<std::string> lines = {std::string(kSysObjectId) + "|6|" + device.family};
  for (const Value& value : device.values) {
    lines.push_back(std::string(value.oid) + "|2|" + std::to_string(value.value));
  }
  // Splits the identifier into numbers, because sorting the text would put arc 11 before arc 9 and
  // break the order of the records.
  auto arcs = [](const std::string& line) {
    std::vector<unsigned long> parts;
    std::istringstream in(line.substr(0, line.find('|')));
    for (std::string part; std::getline(in, part, '.');) parts.push_back(std::stoul(part));
    return parts;
  };
  std::sort(lines.begin(), lines.end(),
            [&](const std::string& a, const std::string& b) { return arcs(a) < arcs(b); });
  // The file name is the same for every device, so each index needs a folder of its own. The
  // stream closes when the function returns, which completes the file before the simulator reads
  // it.
  std::filesystem::path folder = test::SandboxDir() / ("device" + std::to_string(index));
  std::filesystem::create_directories(folder);
  std::ofstream out(folder / "public.snmprec");
  for (const std::string& line : lines) out << line << "\n";
  return folder / "public.snmprec";
}

// Index 0 becomes 127.0.6.1. A list of up to 98 devices stays clear of kSilent, which ends in 99.
std::string Address(int index) { return "127.0.6." + std::to_string(index + 1); }

std::vector<std::string> LogLines() {
  std::ifstream in(abfiles::FaxSnmpLog::Path(), std::ios::binary);
  std::vector<std::string> lines;
  // getline strips the newline, so it is put back for the pattern in IsFailureLine, which ends in
  // one. A log that cannot be opened gives no lines.
  for (std::string line; std::getline(in, line);) lines.push_back(line + "\n");
  return lines;
}

// "<d>-<m>-<y> \t<h>:<m>:<s>:<ms> \tsnmp.get \t<oid> \tError Code:<n> \n"
testing::AssertionResult IsFailureLine(const std::string& line, const std::string& oid) {
  // Day and month must come without a leading zero, while the time fields may have one. The first
  // group captures the object, which is compared with the expected one after the form has matched.
  static const std::regex kLine(
      R"(^[1-9]\d?-[1-9]\d?-\d{4} \t\d{1,2}:\d{1,2}:\d{1,2}:\d{1,3} \tsnmp\.get \t([0-9.]+) \tError Code:-?\d+ \n$)");
  std::smatch match;
  if (!std::regex_match(line, match, kLine)) return testing::AssertionFailure() << "bad line " << line;
  if (match[1] != oid) return testing::AssertionFailure() << "line for " << match[1] << ", not " << oid;
  return testing::AssertionSuccess();
}

class CapabilityQueryTest : public testing::Test {
 protected:
  void SetUp() override {
    // A short time-out keeps the silent address cheap.
    registry::Key client = registry::Key::Create(
        HKEY_CURRENT_USER, "SOFTWARE\\Corvantis-vesk\\Corvantis-vesk Client");
    ASSERT_EQ(client.SetDword("TimeOut", 50), ERROR_SUCCESS);
  }

  // The position in `devices` fixes the address, so a test reaches device i through Address(i).
  // The port is exported once the simulator has started, and that must happen before the first
  // query.
  testing::AssertionResult Serve(const std::vector<Device>& devices) {
    std::vector<test::SimulatedDevice> served;
    for (std::size_t i = 0; i < devices.size(); ++i) {
      served.push_back({Address(static_cast<int>(i)), Record(devices[i], static_cast<int>(i))});
    }
    if (!sim_.Start(served)) return testing::AssertionFailure() << sim_.Log();
    sim_.ExportAgentPort();
    return testing::AssertionSuccess();
  }

  // A member rather than a local of Serve, so that the devices go on answering until the test
  // ends.
  test::SnmpSimulator sim_;
};

// The rows also show which objects are asked, since an object that is asked but absent must appear
// in `failed`. With send 3 no send count is listed and none fails, so the count is not asked; with
// send 1 it is, and a count of 0 settles e-mail without asking kMail. In the same way mail 3 needs
// no mail count, while mail 1 and mail 2 do.
TEST_F(CapabilityQueryTest, FamiliesDecideTheKinds) {
  const char* k14 = "1.3.6.1.4.1.99473.2.3.14.2";
  const char* k15 = "1.3.6.1.4.1.99473.2.3.15.1";
  const char* k16 = "1.3.6.1.4.1.99473.2.3.16.7";
  const std::vector<Device> devices = {
      {".14: fax 3", k14, {{kFax, 3}, {kMail, 1}}, {true, true, true}, {}},
      {".14: e-mail always, fax 2 off", k14, {{kFax, 2}}, {false, true, true}, {}},
      {".14: fax object missing", k14, {}, {false, true, true}, {kFax}},
      {".15: send 3, mail 3, fax 2", k15, {{kSend, 3}, {kMail, 3}, {kFax, 2}},
       {false, true, true}, {}},
      // E-mail off and then fax off turn the Selection off too.
      {".16: send 1, count 0, fax 2", k16, {{kSend, 1}, {kSendCount, 0}, {kFax, 2}},
       {false, false, false}, {}},
      {".15: send 1, count 5, mail 1, mails 0, fax 3", k15,
       {{kSend, 1}, {kSendCount, 5}, {kMail, 1}, {kMailCount, 0}, {kFax, 3}},
       {true, false, true}, {}},
      {".16: send 1, count 2, mail 1, mails 4, fax 3", k16,
       {{kSend, 1}, {kSendCount, 2}, {kMail, 1}, {kMailCount, 4}, {kFax, 3}},
       {true, true, true}, {}},
      // Failing rows: a GET the device cannot answer turns everything off.
      {".15: no send object", k15, {{kFax, 3}}, {false, false, false}, {kSend}},
      {".16: send 1, no count", k16, {{kSend, 1}, {kFax, 3}}, {false, false, false}, {kSendCount}},
      {".16: send 3, no mail object", k16, {{kSend, 3}, {kFax, 3}}, {false, false, false}, {kMail}},
      {".15: mail 2, no mail count", k15, {{kSend, 3}, {kMail, 2}, {kFax, 3}},
       {false, false, false}, {kMailCount}},
      {"another maker: nothing decided", "1.3.6.1.4.1.11.2.3.9.1", {}, {true, true, true}, {}},
  };
  ASSERT_TRUE(Serve(devices));
  for (std::size_t i = 0; i < devices.size(); ++i) {
    const Device& device = devices[i];
    SCOPED_TRACE(device.name);
    ASSERT_TRUE(abfiles::FaxSnmpLog::Empty().ok());
    CapabilityAnswer answer = QueryDestinationKinds(Address(static_cast<int>(i)));
    EXPECT_FALSE(answer.snmp_unavailable);
    EXPECT_EQ(answer.kinds.fax, device.kinds.fax);
    EXPECT_EQ(answer.kinds.mail, device.kinds.mail);
    EXPECT_EQ(answer.kinds.selection, device.kinds.selection);
    std::vector<std::string> lines = LogLines();
    // Stops here on a different number of lines, because the loop below uses the line number as an
    // index into `failed`.
    ASSERT_EQ(lines.size(), device.failed.size());
    for (std::size_t line = 0; line < lines.size(); ++line) {
      EXPECT_TRUE(IsFailureLine(lines[line], device.failed[line]));
    }
  }
}

// None of the cases asks the one device served. They differ in how far the query gets: without a
// usable target nothing is sent and nothing logged, whereas a target that stays silent costs one
// line.
TEST_F(CapabilityQueryTest, UnknownSilentAndUnusableAddresses) {
  ASSERT_TRUE(Serve({{".14", "1.3.6.1.4.1.99473.2.3.14.2", {{kFax, 3}}, {}, {}}}));
  ASSERT_TRUE(abfiles::FaxSnmpLog::Empty().ok());
  struct Case {
    const char* name;
    std::optional<std::string> address;
    DestinationKinds kinds;
    std::size_t log_lines;
  } const kCases[] = {
      {"no address: both kinds stay", std::nullopt, {true, true, true}, 0},
      {"silent device", std::string(kSilent), {false, false, false}, 1},
      {"22 characters: no target", std::string(22, '1'), {false, false, false}, 0},
      {"name that does not resolve", std::string("no-such-host.invalid"), {false, false, false}, 0},
      // A host name is looked up and its address asked (nothing listens).
      {"host name", std::string("localhost"), {false, false, false}, 1},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(abfiles::FaxSnmpLog::Empty().ok());
    CapabilityAnswer answer = QueryDestinationKinds(c.address);
    EXPECT_EQ(answer.kinds.fax, c.kinds.fax);
    EXPECT_EQ(answer.kinds.mail, c.kinds.mail);
    EXPECT_EQ(answer.kinds.selection, c.kinds.selection);
    std::vector<std::string> lines = LogLines();
    ASSERT_EQ(lines.size(), c.log_lines);
    if (!lines.empty()) {
      // The family is asked first, and its time-out ends the query, so the single line names
      // sysObjectID. The blank after -5 keeps a code such as -50 from matching.
      EXPECT_TRUE(IsFailureLine(lines[0], kSysObjectId));
      EXPECT_NE(lines[0].find("Error Code:-5 "), std::string::npos) << "a time-out";
    }
  }
}

// The device has no send object, so the query has a failure to log. Asking it twice, with only
// EnableLog changed in between, shows that the setting keeps the first log empty and not a lack of
// failures.
TEST_F(CapabilityQueryTest, EnableLogZeroWritesNoLine) {
  ASSERT_TRUE(Serve({{".15", "1.3.6.1.4.1.99473.2.3.15.1", {}, {}, {}}}));
  registry::Key viewer = registry::Key::Create(
      HKEY_CURRENT_USER, "SOFTWARE\\Corvantis-vesk\\Address Book Viewer Utility");
  ASSERT_EQ(viewer.SetDword("EnableLog", 0), ERROR_SUCCESS);
  ASSERT_TRUE(abfiles::FaxSnmpLog::Empty().ok());
  CapabilityAnswer answer = QueryDestinationKinds(Address(0));
  EXPECT_FALSE(answer.kinds.selection);
  EXPECT_TRUE(LogLines().empty());
  ASSERT_EQ(viewer.SetDword("EnableLog", 1), ERROR_SUCCESS);
  answer = QueryDestinationKinds(Address(0));
  EXPECT_EQ(LogLines().size(), 1u);
}

}  // namespace
}  // namespace mfd::bookview
