// The IPv4 range helper of the discovery dialogs.

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "mgmtshared/discoveryui/ipv4_range.h"

namespace mfd::discoveryui {
namespace {

// Checks the IPv4 helpers: parsing and formatting dotted text, finding reversed ranges, sorting
// ranges and working out the subnet of an address. Addresses are 32-bit numbers with the first
// octet on top, so whole addresses compare as unsigned values. IsRangeReversed takes the upper end
// first, both as text and as numbers.
TEST(Ipv4Range, ReversedRangesCompareWholeAddresses) {
  struct Case {
    const char* from;
    const char* to;
    bool reversed;
    const char* why;
  };
  const Case cases[] = {
      {"10.0.0.20", "10.0.0.10", true, "last octet lower"},
      // Compared octet by octet this was accepted, since 200 > 1.
      {"10.0.1.1", "10.0.0.200", true, "a lower third octet outweighs the fourth"},
      {"10.0.0.5", "10.0.0.5", false, "one address"},
      {"10.0.0.200", "10.0.1.1", false, "ascending across an octet"},
      {"0.0.0.0", "255.255.255.255", false, "everything"},
      {"255.255.255.255", "0.0.0.0", true, "everything backwards"},
      {"128.0.0.0", "127.255.255.255", true, "the top bit counts unsigned"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(IsRangeReversed(c.to, c.from), c.reversed);
    EXPECT_EQ(IsRangeReversed(*ParseIpv4(c.to), *ParseIpv4(c.from)), c.reversed);
  }
}

TEST(Ipv4Range, ParseFormatAndOrder) {
  // 192, 168, 3 and 7 are C0, A8, 03 and 07 in hexadecimal.
  EXPECT_EQ(ParseIpv4("192.168.3.7"), 0xC0A80307u);
  // The last text is refused for its four digits, although 0001 has the value 1.
  for (const char* bad : {"", "1.2.3", "1.2.3.4.", "256.1.1.1", "1..2.3", "1.2.3.4x", "0001.2.3.4"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(ParseIpv4(bad));
  }
  EXPECT_EQ(FormatIpv4(0xC0A80307u), "192.168.3.7");
  std::vector<Ipv4Range> ranges{{0x0A000100, 0x0A0001FF}, {0x0A000001, 0x0A0000FF},
                                {0x0A000001, 0x0A000010}};
  // Two ranges start at 0x0A000001, so their order depends on the end: the one up to 0x0A000010
  // comes first.
  std::sort(ranges.begin(), ranges.end(), RangeBefore);
  EXPECT_EQ(ranges[0].to, 0x0A000010u);
  EXPECT_EQ(ranges[2].from, 0x0A000100u);
}

TEST(Ipv4Range, LocalSubnetFromMaskBlocks) {
  struct Case {
    const char* mask;
    const char* address;
    const char* from;
    const char* to;
  };
  const Case cases[] = {
      {"255.255.254.0", "192.168.3.7", "192.168.2.0", "192.168.3.255"},
      {"255.255.255.0", "10.1.2.3", "10.1.2.0", "10.1.2.255"},
      {"0.0.0.0", "10.1.2.3", "0.0.0.0", "255.255.255.255"},
      {"255.255.255.255", "10.1.2.3", "10.1.2.3", "10.1.2.3"},
      {"255.255.255.192", "10.1.2.130", "10.1.2.128", "10.1.2.191"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.mask) + " " + c.address);
    Ipv4Range r = LocalSubnetRange(*ParseIpv4(c.mask), *ParseIpv4(c.address));
    EXPECT_EQ(FormatIpv4(r.from), c.from);
    EXPECT_EQ(FormatIpv4(r.to), c.to);
  }
  // The block is 256 less the mask octet: 0 gives 256, which no longer fits a byte, and 0xFE gives
  // 256 - 254 = 2.
  EXPECT_EQ(MaskBlock(0), 256);
  EXPECT_EQ(MaskBlock(0xFE), 2);
}

}  // namespace
}  // namespace mfd::discoveryui
