// The rule table from device URI to port, and the names it never lets out.

#include "platform/spooler/device_uri.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/spooler/lpoptions.h"

namespace {

using mfd::spooler::PortSettings;

TEST(DeviceUriTest, PortsFollowTheSchemeRules) {
  struct Row {
    const char* uri;
    const char* name;
    const char* monitor;
    const char* address;   // IPAddress, HostName, or Url
    DWORD port_number;     // Standard TCP/IP only
    DWORD protocol;
    const char* queue;
  };
  const Row rows[] = {
      {"socket://10.1.2.3", "socket://10.1.2.3", "Standard TCP/IP Port", "10.1.2.3", 9100, 1, ""},
      {"socket://10.1.2.3:9101", "socket://10.1.2.3:9101", "Standard TCP/IP Port", "10.1.2.3",
       9101, 1, ""},
      {"lpd://10.1.2.4/queue1?reserve=none", "lpd://10.1.2.4/queue1?reserve=none",
       "Standard TCP/IP Port", "10.1.2.4", 515, 2, "queue1"},
      {"lpd://printer.example:5515/long%20queue", "lpd://printer.example:5515/long%20queue",
       "Standard TCP/IP Port", "printer.example", 5515, 2, "long queue"},
      {"ipp://10.1.2.5/ipp/print", "ipp://10.1.2.5/ipp/print", "AIPP Port",
       "ipp://10.1.2.5/ipp/print", 0, 0, ""},
      {"ipps://mfp.example:631/ipp/print", "ipps://mfp.example:631/ipp/print", "AIPP Port",
       "ipps://mfp.example:631/ipp/print", 0, 0, ""},
      {"http://10.1.2.6:631/printers/x", "http://10.1.2.6:631/printers/x",
       "Internet Print Provider", "http://10.1.2.6:631/printers/x", 0, 0, ""},
      {"usb://Vandrix/v-KORALT2860?serial=42", "USB:", "Local Port", nullptr, 0, 0, ""},
      {"file:///dev/null", "FILE:", "Local Port", nullptr, 0, 0, ""},
      {"parallel:/dev/lp0", "PARALLEL:", "Local Port", nullptr, 0, 0, ""},
      {"serial:/dev/ttyS0?baud=9600", "SERIAL:", "Local Port", nullptr, 0, 0, ""},
      {"dnssd://Office._ipp._tcp.local/", "DNSSD:", "Local Port", nullptr, 0, 0, ""},
      // A network scheme without a host cannot be reached as a network port.
      {"socket:/nowhere", "SOCKET:", "Local Port", nullptr, 0, 0, ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.uri);
    const PortSettings port = mfd::spooler::PortOfDeviceUri(row.uri);
    EXPECT_EQ(port.name, row.name);
    EXPECT_EQ(port.monitor, row.monitor);
    if (port.monitor == "Standard TCP/IP Port") {
      const bool numeric = std::string(row.address).find_first_not_of("0123456789.") ==
                           std::string::npos;
      EXPECT_EQ(port.Text("IPAddress"), numeric ? row.address : "");
      EXPECT_EQ(port.Text("hostname"), numeric ? "" : row.address) << "names any case";
      EXPECT_EQ(port.Number("PortNumber"), row.port_number);
      EXPECT_EQ(port.Number("Protocol"), row.protocol);
      EXPECT_EQ(port.Text("Queue"), row.queue);
    } else if (row.address != nullptr) {
      EXPECT_EQ(port.Text("Url"), row.address);
    } else {
      EXPECT_TRUE(port.texts.empty());
    }
  }
  EXPECT_TRUE(mfd::spooler::PortOfDeviceUri("").name.empty());
}

TEST(DeviceUriTest, CredentialsNeverReachANameOrSetting) {
  const char* uris[] = {
      "socket://admin:s3cret@10.1.2.3:9100",
      "lpd://admin:s3cret@10.1.2.4/q",
      "ipp://admin:s3cret@10.1.2.5/ipp/print",
      "http://admin:s3cret@host.example:631/printers/x",
      "smb://WORKGROUP;admin:s3cret@server/share",
  };
  for (const char* uri : uris) {
    SCOPED_TRACE(uri);
    const PortSettings port = mfd::spooler::PortOfDeviceUri(uri);
    EXPECT_EQ(port.name.find("s3cret"), std::string::npos) << port.name;
    EXPECT_EQ(port.name.find("admin"), std::string::npos) << port.name;
    for (const auto& [value, text] : port.texts) {
      EXPECT_EQ(text.find("s3cret"), std::string::npos) << value << "=" << text;
    }
  }
  EXPECT_EQ(mfd::spooler::WithoutCredentials("ipp://u:p@h:631/printers/q?x=a@b"),
            "ipp://h:631/printers/q?x=a@b")
      << "an @ after the host is the path's";
  EXPECT_EQ(mfd::spooler::WithoutCredentials("parallel:/dev/lp0"), "parallel:/dev/lp0");
}

TEST(DeviceUriTest, QueuesOfAnotherServerAreConnections) {
  struct Row {
    const char* uri;
    const char* server;  // null: not a queue of another server
    const char* queue;
  };
  const Row rows[] = {
      {"ipp://printserver:631/printers/office", "printserver", "office"},
      {"ipps://printserver.example/classes/floor3", "printserver.example", "floor3"},
      {"ipp://u:p@10.0.0.2/printers/q?waitjob=false", "10.0.0.2", "q"},
      {"ipp://10.1.2.5/ipp/print", nullptr, nullptr},
      {"ipp://printserver/printers/", nullptr, nullptr},
      {"ipp://printserver/printers/a/b", nullptr, nullptr},
      {"socket://printserver/printers/office", nullptr, nullptr},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.uri);
    std::optional<mfd::spooler::RemoteQueue> remote = mfd::spooler::RemoteQueueOf(row.uri);
    ASSERT_EQ(remote.has_value(), row.server != nullptr);
    if (!remote) continue;
    EXPECT_EQ(remote->server, row.server);
    EXPECT_EQ(remote->queue, row.queue);
  }
}

TEST(LpoptionsTest, DefaultLineMovesAndOptionsStay) {
  struct Row {
    const char* before;
    const char* queue;
    const char* after;
  };
  const Row rows[] = {
      {"", "office", "Default office\n"},
      {"Default old\n", "office", "Default office\n"},
      {"Default old sides=two-sided-long-edge\n", "office",
       "Dest old sides=two-sided-long-edge\nDefault office\n"},
      {"Dest office media=a4\nDefault old\n", "office", "Default office media=a4\n"},
      {"# kept\nDest office/draft copies=2\nDest office\n", "office",
       "# kept\nDest office/draft copies=2\nDefault office\n"},
      {"Default office\n", "office", "Default office\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.before);
    EXPECT_EQ(mfd::spooler::WithDefaultDestination(row.before, row.queue), row.after);
    EXPECT_EQ(mfd::spooler::DefaultDestinationIn(row.after), row.queue) << "read back";
  }
  EXPECT_EQ(mfd::spooler::DefaultDestinationIn("Dest a\ndefault office/draft copies=2\n"),
            "office")
      << "an instance's queue, keyword any case";
  EXPECT_EQ(mfd::spooler::DefaultDestinationIn("Dest a\nDefault\n"), std::nullopt);
}

}  // namespace
