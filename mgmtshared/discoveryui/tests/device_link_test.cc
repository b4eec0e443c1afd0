// The device link rule: which devices get their port-8080 web address,
// which get their name, and which texts give no link at all.

#include "mgmtshared/discoveryui/device_link.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace mfd::discoveryui {
namespace {

// Runs rows of address, name and object identifier through DeviceLink and compares the link text.
// An identifier on one of the web lines gives the address with port 8080; otherwise the name is
// used if it can stand as a host, and an empty string means no link. A web line whose address is
// unusable does not fall back to the name: those rows expect no link although MFP-1 would do.
TEST(DeviceLink, WebServerByObjectIdElseNameElseNothing) {
  constexpr char kLine[] = "1.3.6.1.4.1.99473.2.3.";
  struct Row {
    const char* address;
    const char* name;
    std::optional<std::string> object_id;
    const char* link;
    const char* reason;
  };
  const Row rows[] = {
      {"10.0.0.7", "MFP-1", std::string(kLine) + "16", "http://10.0.0.7:8080", "line .16"},
      {"10.0.0.7", "MFP-1", std::string(kLine) + "17.2.1", "http://10.0.0.7:8080", "below .17"},
      {"10.0.0.7", "MFP-1", std::string(kLine) + "14.2", "http://10.0.0.7:8080", "line .14.2"},
      {"10.0.0.7", "MFP-1", "1.3.6.1.4.1.99473.2.3.14.1", "http://10.0.0.7:8080", "line .14.1"},
      {"10.0.0.7", "MFP-1", std::string(kLine) + "14.3", "http://MFP-1", "not a web line"},
      {"10.0.0.7", "MFP-1", std::string(kLine) + "150", "http://MFP-1", "arc 150 is not 15"},
      {"10.0.0.7", "mfp.example.net", std::nullopt, "http://mfp.example.net", "silent device"},
      {"10.0.0.7", "", std::nullopt, "", "no name"},
      {"10.0.0.7", "Front desk", std::nullopt, "", "a blank"},
      {"10.0.0.7", "a\"b", std::nullopt, "", "a quote"},
      {"10.0.0.7", "mfp;reboot", std::nullopt, "", "a semicolon"},
      {"10.0.0.7", "-mfp", std::nullopt, "", "reads as an option"},
      {"10.0.0.7", "mfp/x", std::nullopt, "", "a path"},
      {"0000000A:00C0A8000107", "MFP-1", std::string(kLine) + "16", "", "IPX address"},
      {"10.0.0.7;x", "MFP-1", std::string(kLine) + "16", "", "not an address"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.reason);
    EXPECT_EQ(DeviceLink(row.address, row.name, row.object_id), row.link);
  }
}

}  // namespace
}  // namespace mfd::discoveryui
