// Host look-up against the machine's own resolver (hosts file and numeric
// texts; ".invalid" names never resolve, RFC 6761).

#include "platform/net/host_lookup.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using mfd::net::ResolveIPv4;

// The default limit applies, so a look-up that runs out of time gives nullopt too; the row for the
// unresolvable name cannot tell the two apart.
TEST(HostLookup, NamesAndNumericTexts) {
  struct Row {
    const char* host;
    std::optional<std::string> expected;
    const char* reason;
  };
  const Row rows[] = {
      {"localhost", "127.0.0.1", "from the hosts file"},
      {"127.0.1.2", "127.0.1.2", "a dotted address is its own answer"},
      {"10.1", "10.0.0.1", "short numeric forms as gethostbyname read them"},
      {"no-such-host.invalid", std::nullopt, "never resolves"},
      {"", std::nullopt, "no name"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.reason);
    EXPECT_EQ(ResolveIPv4(row.host), row.expected);
  }
  // The length 10 is given explicitly (5 + 1 + 4) because a view made from the bare literal would
  // end at the NUL and ask for "local".
  EXPECT_EQ(ResolveIPv4(std::string_view("local\0host", 10)), std::nullopt)
      << "a name holding a NUL is refused, not cut";
}

}  // namespace
