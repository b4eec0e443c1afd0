// Range texts, address parsing and port-name addresses.

#include "discovery/ip_range.h"

#include <gtest/gtest.h>

namespace mfd::discovery {
namespace {

TEST(IpRange, ParsesRangeTexts) {
  struct Case {
    const char* text;
    RangeStatus status;
    const char* first;
    const char* last;
  } const cases[] = {
      {"10.0.0.5::10.0.0.5", RangeStatus::kOk, "10.0.0.5", "10.0.0.5"},
      {"10.0.0.250::10.0.1.2", RangeStatus::kOk, "10.0.0.250", "10.0.1.2"},
      {"10.0.0.9::10.0.0.5", RangeStatus::kOk, "10.0.0.9", "10.0.0.5"},  // reversed: empty
      {"255.255.255.0::255.255.255.255", RangeStatus::kOk, "255.255.255.0", "255.255.255.255"},
      {"10.0.0.0::10.0.255.255", RangeStatus::kOk, "10.0.0.0", "10.0.255.255"},  // at the limit
      {"10.0.0.1", RangeStatus::kMalformed, "", ""},                // no separator
      {"::10.0.0.1", RangeStatus::kMalformed, "", ""},              // colon first
      {"10.0.0.1::", RangeStatus::kMalformed, "", ""},              // nothing after it
      {"10.0.0.1:", RangeStatus::kMalformed, "", ""},
      {"10.0.0.1::10.0.0", RangeStatus::kMalformed, "", ""},        // three octets
      {"10.0.0.256::10.0.1.1", RangeStatus::kMalformed, "", ""},    // octet above 255
      {"10.0.0.1::10.0.0.1x", RangeStatus::kMalformed, "", ""},     // trailing text
      {"10.0.0.0::10.1.0.0", RangeStatus::kTooLarge, "", ""},       // 65,537 addresses
      {"0.0.0.0::255.255.255.255", RangeStatus::kTooLarge, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Ipv4Range range{7, 7};
    ASSERT_EQ(ParseIpRange(c.text, &range), c.status);
    if (c.status != RangeStatus::kOk) {
      EXPECT_EQ(range.first, 7u);  // untouched
      continue;
    }
    EXPECT_EQ(FormatIpv4(range.first), c.first);
    EXPECT_EQ(FormatIpv4(range.last), c.last);
  }
}

TEST(IpRange, CountsAcrossOctets) {
  Ipv4Range range;
  ASSERT_EQ(ParseIpRange("10.0.0.250::10.0.1.2", &range), RangeStatus::kOk);
  EXPECT_EQ(range.size(), 9u);
  ASSERT_EQ(ParseIpRange("10.0.0.9::10.0.0.5", &range), RangeStatus::kOk);
  // Unsigned last - first + 1 would wrap to 4,294,967,293 here, so a reversed range needs its own
  // case.
  EXPECT_EQ(range.size(), 0u);
  // The highest address has no 32-bit successor; one past it wraps to 0.
  ASSERT_EQ(ParseIpRange("255.255.255.255::255.255.255.255", &range), RangeStatus::kOk);
  EXPECT_EQ(range.size(), 1u);
}

// The result is the leading run of digits and dots, and it is empty unless that run holds three
// dots: "10.1.2:3" stops after two. It may still be no valid address, so it needs parsing before
// use. In the last row 30 digits, ".1.1." and 12 digits make the 47 characters kept.
TEST(IpRange, PortNamesGiveTheirLeadingAddress) {
  struct Case {
    const char* port;
    const char* address;
  } const cases[] = {
      {"192.168.10.7", "192.168.10.7"},
      {"192.168.10.7:9100", "192.168.10.7"},
      {"172.16.5.3_1", "172.16.5.3"},
      {"IP_192.168.10.7", ""},  // a letter before the third dot
      {"LPT1:", ""},
      {"10.1.2:3", ""},
      {"", ""},
      {"1.2.3.4.5", "1.2.3.4.5"},  // digits and dots only; no valid address
      {"111111111111111111111111111111.1.1.11111111111111111111111",
       "111111111111111111111111111111.1.1.111111111111"},  // cut at 47 characters
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.port);
    EXPECT_EQ(PortToAddress(c.port), c.address);
  }
}

}  // namespace
}  // namespace mfd::discovery
