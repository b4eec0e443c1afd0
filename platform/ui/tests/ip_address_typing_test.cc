// An address field edited as a person types: a click into a full part and
// a digit types the part over, a part that fills passes on to the next one,
// a point moves on.

#include <gtest/gtest.h>

#include <string>

#include "platform/ui/controls/ip_address_ctrl.h"

namespace mfd::ui {
namespace ip_address_typing_test {

TEST(IpAddressTypingTest, KeysGiveWhatTheFieldShows) {
  struct Row {
    const char* why;
    IpFieldEdit before;
    const char* keys;
    IpFieldEdit after;
  };
  const Row rows[] = {
      {"a click into a full part, then its new value", {"192.0.9.1", 1, 1}, "127", {"127.0.9.1", 4, 5}},
      {"a caret before a full part", {"192.0.9.1", 0, 0}, "10", {"10.0.9.1", 2, 2}},
      {"a selected part", {"127.0.9.1", 4, 5}, "168", {"127.168.9.1", 8, 9}},
      {"part of a part selected", {"127.0.9.1", 1, 2}, "5", {"157.0.9.1", 2, 2}},
      {"a short part grows at the caret", {"127.0.9.1", 7, 7}, "4", {"127.0.94.1", 8, 8}},
      {"the last part filled keeps the caret", {"127.0.9.", 8, 8}, "200", {"127.0.9.200", 11, 11}},
      {"all of it typed over", {"127.0.9.1", 0, 9}, "8", {"8", 1, 1}},
      {"an empty field typed whole", {"", 0, 0}, "10.1.2.3", {"10.1.2.3", 8, 8}},
      {"a point selects the next part", {"127.0.9.1", 1, 1}, ".", {"127.0.9.1", 4, 5}},
      // The point after a filled part moved on a second time: typing
      // 127.0.9.1 over 198.51.100.0 gave 127.51.0.9 and more.
      {"a dotted address from the start of a full part", {"198.51.100.0", 0, 0}, "127.0.9.1", {"127.0.9.1", 9, 9}},
      {"a dotted address from its middle", {"198.51.100.0", 2, 2}, "127.0.9.1", {"127.0.9.1", 9, 9}},
      {"a dotted address from its end", {"198.51.100.0", 3, 3}, "127.0.9.1", {"127.0.9.1", 9, 9}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.why);
    IpFieldEdit now = row.before;
    for (const char* key = row.keys; *key != '\0'; ++key) {
      const std::optional<IpFieldEdit> typed = TypeIntoIpField(now, *key);
      ASSERT_TRUE(typed) << "key " << *key;
      now = *typed;
    }
    EXPECT_EQ(now.text, row.after.text);
    EXPECT_EQ(now.from, row.after.from);
    EXPECT_EQ(now.to, row.after.to);
  }
}

TEST(IpAddressTypingTest, KeysWithNowhereToGoAreIgnored) {
  struct Row {
    const char* why;
    IpFieldEdit before;
    char key;
  };
  const Row rows[] = {
      {"a letter", {"127.0.9.1", 2, 2}, 'a'},
      {"a point after the fourth part", {"127.0.9.1", 9, 9}, '.'},
      {"a point before anything typed", {"", 0, 0}, '.'},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.why);
    EXPECT_FALSE(TypeIntoIpField(row.before, row.key));
  }
}

}  // namespace ip_address_typing_test
}  // namespace mfd::ui
