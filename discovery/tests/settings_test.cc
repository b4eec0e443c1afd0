// The discovery settings as registry data.

#include "discovery/settings.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/registry/registry.h"

namespace mfd::discovery {
namespace {

// Adds the REGEDIT4 signature and the blank line, so callers pass only keys and values. A failed
// ASSERT_EQ returns from this helper alone: the failure is recorded, but the calling test goes on.
void Import(const std::string& text) {
  std::string error;
  ASSERT_EQ(mfd::registry::ImportRegText("REGEDIT4\n\n" + text, &error), ERROR_SUCCESS) << error;
}

// Needs a registry in which the Discovery key is absent. The last check comes after the load on
// purpose: it pins that loading does not create the key.
TEST(DiscoverySettings, MissingKeyKeepsTheDefaults) {
  DiscoverySettings settings;
  LoadDiscoverySettings(&settings);
  EXPECT_EQ(settings.ip_enabled, 1);
  EXPECT_EQ(settings.ipx_enabled, 1);
  EXPECT_EQ(settings.local, 0);
  EXPECT_EQ(settings.network, 1);
  EXPECT_EQ(settings.timeout, 2000);
  EXPECT_TRUE(settings.ip_ranges.empty());
  EXPECT_FALSE(DiscoveryKeyExists());
}

TEST(DiscoverySettings, ListsLoadInIndexOrderAndSaveUnderFreshNames) {
  std::string long_text(300, 'x');  // longer than the enumeration buffer once was
  // The range names are given out of order, with a default value and a dword among them, so the
  // load has to sort and to filter by type.
  Import(R"([HKEY_CURRENT_USER\Software\ZELMARCH\Vandrix ZELMARCH Client\Discovery]
"Timeout"=dword:00000bb8
"Local"=dword:00000001
"Network"=dword:00000000
"LocalDiscovery"=dword:00000001

[HKEY_CURRENT_USER\Software\ZELMARCH\Vandrix ZELMARCH Client\Discovery\IP\Range]
@=dword:00000000
"10"="10.0.0.10::10.0.0.11"
"5"="10.0.0.5::10.0.0.6"
"0"="10.0.0.1::10.0.0.2"
"2"="10.0.0.3::10.0.0.4"
"9"=dword:00000001

[HKEY_CURRENT_USER\Software\ZELMARCH\Vandrix ZELMARCH Client\Discovery\IP\IPEnabled]
@=dword:00000000

[HKEY_CURRENT_USER\Software\ZELMARCH\Vandrix ZELMARCH Client\Discovery\IPX\Server]
"0"=")" + long_text + R"("
"1"="FS2"
)");
  DiscoverySettings settings;
  LoadDiscoverySettings(&settings);
  // 0xbb8 is 3000, which differs from the default of 2000 and so proves the value was read.
  EXPECT_EQ(settings.timeout, 3000);
  EXPECT_EQ(settings.local, 1);
  EXPECT_EQ(settings.network, 0);
  EXPECT_EQ(settings.ip_enabled, 0);
  // The order is numeric: compared as text, "10" would come before "2".
  EXPECT_EQ(settings.ip_ranges,
            (std::vector<SettingEntry>{{"0", "10.0.0.1::10.0.0.2"},
                                       {"2", "10.0.0.3::10.0.0.4"},
                                       {"5", "10.0.0.5::10.0.0.6"},
                                       {"10", "10.0.0.10::10.0.0.11"}}));  // "9" is no text
  EXPECT_EQ(settings.ipx_servers,
            (std::vector<SettingEntry>{{"0", long_text}, {"1", "FS2"}}));  // nothing lost

  // The ranges are renumbered from 0 on saving, so 0, 2, 5 and 10 become 0 to 3. The last
  // addresses keep their own numbers, and the flag picks their list: false lands in last_ip, true
  // in last_ipx.
  SaveDiscoverySettings(settings, {{1, "10.0.0.7", false}, {3, "0000000a:00000000001b", true}});
  DiscoverySettings reloaded;
  LoadDiscoverySettings(&reloaded);
  // Exactly four entries also shows that the old names "5" and "10" are gone; left behind, they
  // would load as extra ranges.
  EXPECT_EQ(reloaded.ip_ranges.size(), 4u);
  EXPECT_EQ(reloaded.ip_ranges[3], (SettingEntry{"3", "10.0.0.10::10.0.0.11"}));
  EXPECT_EQ(reloaded.last_ip, (std::vector<SettingEntry>{{"1", "10.0.0.7"}}));
  EXPECT_EQ(reloaded.last_ipx, (std::vector<SettingEntry>{{"3", "0000000a:00000000001b"}}));
  EXPECT_EQ(reloaded.ipx_servers, settings.ipx_servers);
  EXPECT_TRUE(LocalDiscoveryRequested());  // values the servers keep stay
}

// The argument is a fallback and no upper or lower bound: 0x12c, which is 300, wins over both 5000
// and 1000. The first check must precede the import.
TEST(DiscoverySettings, ProbeTimeoutComesFromTheSecondFamilyRoot) {
  EXPECT_EQ(ProbeTimeout(5000), 5000u);
  Import(R"([HKEY_CURRENT_USER\Software\QUELT\Vandrix QUELT Client]
"TimeOut"=dword:0000012c
)");
  EXPECT_EQ(ProbeTimeout(5000), 300u);
  EXPECT_EQ(ProbeTimeout(1000), 300u);
}

TEST(DiscoverySettings, SendRateBesideTheTimeOutOrItsDefault) {
  EXPECT_EQ(ProbeSendRate(50000), 50000u) << "no key";
  struct Case {
    const char* value;  // the SendRate line of a .reg file
    unsigned long expected;
  } const cases[] = {
      {"dword:00004e20", 20000},
      {"dword:00000001", 1},
      {"dword:000f4240", kMaxSendRate},
      {"dword:00000000", 50000},  // no rate at all would never send
      {"dword:000f4241", 50000},  // beyond what any socket sends: a typo
      {"dword:ffffffff", 50000},  // must not wrap into a small or negative rate
      {"\"20000\"", 50000},       // a string is no DWORD
  };
  // Each import overwrites the same value, so a refused rate must give the fallback and not the
  // rate of the case before.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    Import(std::string("[HKEY_CURRENT_USER\\Software\\QUELT\\Vandrix QUELT Client]\n") +
           "\"SendRate\"=" + c.value + "\n");
    EXPECT_EQ(ProbeSendRate(50000), c.expected);
  }
  // The minus sign deletes the key and with it the last SendRate. Creating it again with TimeOut
  // alone tests a missing value apart from a missing key.
  Import("[-HKEY_CURRENT_USER\\Software\\QUELT\\Vandrix QUELT Client]\n"
         "[HKEY_CURRENT_USER\\Software\\QUELT\\Vandrix QUELT Client]\n"
         "\"TimeOut\"=dword:00000064\n");
  EXPECT_EQ(ProbeSendRate(50000), 50000u) << "value missing";
}

}  // namespace
}  // namespace mfd::discovery
