/*
 * Checks how a device address becomes the names of its contact and group files, and how the
 * separators in a line of such a file are counted.
 */
#include "common/abfiles/device_book_files.h"

#include <gtest/gtest.h>

namespace mfd::abfiles {
namespace {

// Two shapes are taken: four decimal parts up to 255, and 8 hex digits, a colon or hyphen, then 12
// hex digits. The address goes into the name unchanged, including the case of its letters.
TEST(DeviceBookFileNameTest, NamesOnlyValidIpAndIpxAddresses) {
  struct Case {
    const char* address;
    const char* contact;  // null: refused
    const char* group;
  } cases[] = {
      {"192.168.10.20", "fax_192.168.10.20.dat", "fax_group192.168.10.20.dat"},
      {"0.0.0.0", "fax_0.0.0.0.dat", "fax_group0.0.0.0.dat"},
      {"0000000a:00000000001B", "fax_0000000a:00000000001B.dat",
       "fax_group0000000a:00000000001B.dat"},
      {"0000000A-00000000001b", "fax_0000000A-00000000001b.dat",
       "fax_group0000000A-00000000001b.dat"},
      {"", nullptr, nullptr},
      {"../../x", nullptr, nullptr},           // folder change
      {"192.168.10.20/../x", nullptr, nullptr},
      {"192.168.10.256", nullptr, nullptr},    // part above 255
      {"192.168.10", nullptr, nullptr},        // three parts
      {"192.168.10.20.", nullptr, nullptr},    // trailing dot
      {"1.2.3.0004", nullptr, nullptr},        // four digits
      {"printer.local", nullptr, nullptr},     // names are not addresses
      {"0000000g:00000000001b", nullptr, nullptr},
      {"0000000a:00000000001b0", nullptr, nullptr},
      {"0000000a/00000000001b", nullptr, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.address);
    auto contact = DeviceContactFileName(c.address);
    auto group = DeviceGroupFileName(c.address);
    // A refused address has to yield neither name and no path either, so a caller cannot get past
    // the check by asking for the path.
    if (c.contact == nullptr) {
      EXPECT_FALSE(contact);
      EXPECT_FALSE(group);
      EXPECT_FALSE(DeviceContactFilePath(c.address));
    } else {
      ASSERT_TRUE(contact && group);
      EXPECT_EQ(*contact, c.contact);
      EXPECT_EQ(*group, c.group);
    }
  }
}

TEST(DeviceBookFileLineTest, SeparatorsCountedAsAReaderSplitsThem) {
  EXPECT_EQ(CountDeviceFieldSeparators(""), 0u);
  EXPECT_EQ(CountDeviceFieldSeparators("a/*/b/*/\n"), 2u);
  EXPECT_EQ(CountDeviceFieldSeparators("/*//*/"), 2u);
  EXPECT_EQ(CountDeviceFieldSeparators("/*/*/"), 1u);  // overlapping: one split
}

}  // namespace
}  // namespace mfd::abfiles
