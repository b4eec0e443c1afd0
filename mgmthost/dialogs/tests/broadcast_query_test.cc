// Identification of broadcast responders against simulated devices on
// loopback (every user): which are listed, by which dialog and choices, and
// the row each gives.

#include "mgmthost/dialogs/broadcast_query.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "common/docmonsettings/docmon_settings.h"
#include "platform/registry/registry.h"
#include "tests/peers/snmp/snmp_peers.h"

namespace mfd::mgmthost {
namespace {

using discoveryui::DeviceRow;

// Each simulated device has a loopback address of its own, so a test picks a device by its address
// alone.
constexpr char kKoralt[] = "127.0.1.2";
constexpr char kJyr[] = "127.0.1.3";
constexpr char kXj3040[] = "127.0.1.4";
constexpr char kQv3100[] = "127.0.1.5";
constexpr char kForeign[] = "127.0.1.6";
constexpr char kArc170[] = "127.0.1.7";
constexpr char kTandem[] = "127.0.1.8";
// Not among the addresses given to the simulator, so a query to it runs into the time-out.
constexpr char kSilent[] = "127.0.1.9";

// One simulator serves all tests of the suite, as they only query it. The registry time-out is
// written again before each test.
class BroadcastQueryTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Stored before Start, so that TearDownTestSuite also frees a simulator that failed to start.
    sim_ = new mfd::test::SnmpSimulator;
    const testing::AssertionResult started = sim_->Start({
        {kKoralt, mfd::test::SnmpRecordFile("koralt2860")},
        {kJyr, mfd::test::SnmpRecordFile("jyr_c250")},
        {kXj3040, mfd::test::SnmpRecordFile("xj3040_controller")},
        {kQv3100, mfd::test::SnmpRecordFile("qv3100_controller")},
        {kForeign, mfd::test::SnmpRecordFile("foreign_laser")},
        {kArc170, mfd::test::SnmpRecordFile("printers_arc170")},
        {kTandem, mfd::test::SnmpRecordFile("koralt3860_tandem")},
    });
    ASSERT_TRUE(started) << sim_->Log();
    // Reached only after a successful start, because the assertion above leaves the function
    // otherwise.
    sim_->ExportAgentPort();
  }
  static void TearDownTestSuite() {
    delete sim_;
    sim_ = nullptr;
  }
  void SetUp() override {
    // A silent address costs the family's time-out (hundredths) per try.
    for (int family : {1, 2, 3}) {
      // 30 hundredths are 0.3 s per try, which keeps the rows for the silent address short. All
      // three families get the value because the tests reach more than one: by the table of
      // CallerFamilies below, caller code 2 belongs to family 1, and 16 and 17 to family 3.
      registry::Key::Create(HKEY_CURRENT_USER, docmon::FamilyRootKey(family))
          .SetDword("TimeOut", 30);
    }
  }
  static mfd::test::SnmpSimulator* sim_;
};

mfd::test::SnmpSimulator* BroadcastQueryTest::sim_ = nullptr;

std::string Shown(const std::optional<DeviceRow>& row) {
  if (!row) return "<not listed>";
  return row->name + " | " + row->address + " | " + row->location + " | " + row->model;
}

TEST_F(BroadcastQueryTest, NetworkDialogListsTheMakersDevicesByWholeArcs) {
  struct Row {
    const char* address;
    int mode;
    const char* shown;
    const char* reason;
  };
  // The foreign device stands here twice with only the mode changed: 17 leaves it out and 1 lists
  // it. That shows the mode decides, not a missing answer. The silent address is asked with mode
  // 1, so its absence cannot come from the maker filter.
  const Row rows[] = {
      {kKoralt, 17, "KORALT2860-3F | 127.0.1.2 | 3rd floor, copy room | v-KORALT2860 PCL6",
       "line .14.2: the name with the instance arc"},
      {kTandem, 17,
       "KORALT3860-HQ-A | 127.0.1.8 | Head office, print centre | v-KORALT3860 PCL6",
       "below line .15"},
      {kJyr, 17, "C250-RECEPTION | 127.0.1.3 | Reception | Corvantis C250", "below line .17"},
      {kXj3040, 17, "XJ3040-DESIGN | 127.0.1.4 | Design studio | XJ-3040 colour controller",
       "a controller: the name without the instance arc"},
      {kQv3100, 17, "QV3100-SALES | 127.0.1.5 | Sales, 1st floor | QV-3100 controller",
       "a controller on a PC"},
      {kForeign, 17, "<not listed>", "another maker's device"},
      {kForeign, 1, "LX4100-2F | 127.0.1.6 |  | LX-4100dn laser printer",
       "every responder once the search asks for all: named by sysName"},
      {kArc170, 17, "<not listed>", "'.2.3.170' holds '.2.3.17' as text, not as an arc"},
      {kSilent, 1, "<not listed>", "no sysObjectID answer"},
  };
  for (const Row& row : rows) {
    // The mode belongs in the trace because the address alone does not tell the two rows of the
    // foreign device apart.
    SCOPED_TRACE(std::string(row.address) + ", mode " + std::to_string(row.mode) + ": " +
                 row.reason);
    EXPECT_EQ(Shown(IdentifyNetworkResponder(row.address, row.mode, 3)), row.shown);
  }
}

TEST_F(BroadcastQueryTest, LocalDialogListsByItsChoices) {
  struct Row {
    const char* address;
    LocalChoices choices;
    const char* shown;
    const char* reason;
  };
  // Rows without designators give the caller code, the XJ-3040 choice and the Jyr choice in that
  // order, and the members left out keep their defaults. The Koralt row {16, true, true} relies on
  // this: it is not listed because its own choice stays off. Several refusals switch on every
  // choice except the fitting one, so that a choice which lets in too much is noticed.
  const Row rows[] = {
      {kXj3040, {16, false, true}, "<not listed>", "an XJ-3040 without the XJ-3040 choice"},
      {kXj3040, {16, true, false},
       "XJ3040-DESIGN | 127.0.1.4 | Design studio | XJ-3040 colour controller",
       "an XJ-3040 with the choice: the plain controller-name OID"},
      {kXj3040, {17, true, false},
       "XJ3040-DESIGN | 127.0.1.4 | Design studio | XJ-3040 colour controller",
       "caller 17: it has a fax"},
      {kQv3100, {16, true, true}, "<not listed>", "a controller that is no XJ-3040"},
      {kJyr, {16, false, true}, "C250-RECEPTION | 127.0.1.3 | Reception | Corvantis C250",
       "vendor 'CORVANTIS' in capitals with the Jyr choice"},
      {kJyr, {16, true, false}, "<not listed>", "a Jyr device without the Jyr choice"},
      {kKoralt, {16, true, true}, "<not listed>", "neither an XJ-3040 nor a Jyr device"},
      // Entries 831 and 109 of the printer-address search were never read.
      {kKoralt, {.caller_code = 2, .koralt = true},
       "KORALT2860-3F | 127.0.1.2 | 3rd floor, copy room | v-KORALT2860 PCL6", "a v-KORALT device"},
      {kTandem, {.caller_code = 2, .koralt = true},
       "KORALT3860-HQ-A | 127.0.1.8 | Head office, print centre | v-KORALT3860 PCL6", "below line .15"},
      {kJyr, {.caller_code = 2, .koralt = true, .others = true}, "<not listed>",
       "the maker's Jyr device is no other maker's"},
      {kForeign, {.caller_code = 2, .others = true}, "LX4100-2F | 127.0.1.6 |  | LX-4100dn laser printer",
       "another maker's device, named by sysName"},
      {kForeign, {.caller_code = 2, .xj3040 = true, .jyr = true, .koralt = true, .qv3 = true}, "<not listed>",
       "another maker's device without that choice"},
      {kQv3100, {.caller_code = 2, .qv3 = true}, "<not listed>", "a controller of another model"},
      {kArc170, {16, true, true}, "<not listed>", "not below line .17 by whole arcs"},
      {kSilent, {16, true, true}, "<not listed>", "no answer"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.address) + ": " + row.reason);
    EXPECT_EQ(Shown(IdentifyLocalResponder(row.address, row.choices)), row.shown);
  }
}

// Walks past both ends of the valid range 0 to 23, so -1, 24 and 25 must give no root.
TEST(CallerFamilies, RootOfEachCallerCode) {
  for (int code = -1; code <= 25; ++code) {
    SCOPED_TRACE(code);
    std::optional<std::string> root = CallerFamilyRoot(code);
    // The order of the branches matters for 21, which lies among the codes of family 3 but belongs
    // to family 2. Codes 0 to 5 give family 1, 6 to 14 and 21 give family 2, and 15 to 20, 22 and
    // 23 give family 3.
    if (code < 0 || code > 23) {
      EXPECT_EQ(root, std::nullopt);
    } else if (code <= 5) {
      EXPECT_EQ(root, docmon::FamilyRootKey(1));
    } else if (code <= 14 || code == 21) {
      EXPECT_EQ(root, docmon::FamilyRootKey(2));
    } else {
      EXPECT_EQ(root, docmon::FamilyRootKey(3));
    }
  }
}

}  // namespace
}  // namespace mfd::mgmthost
