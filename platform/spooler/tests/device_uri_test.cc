// The rule table from device URI to port, and the names it never lets out.

#include "platform/spooler/device_uri.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/spooler/cups_files.h"
#include "platform/spooler/lpoptions.h"
#include "platform/spooler/queue_name.h"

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
  struct Row {
    const char* uri;
    const char* secret;
    const char* port;  // the port's name
  };
  const Row rows[] = {
      {"socket://admin:s3cret@10.1.2.3:9100", "s3cret", "socket://10.1.2.3:9100"},
      {"lpd://admin:s3cret@10.1.2.4/q", "s3cret", "lpd://10.1.2.4/q"},
      {"ipp://admin:s3cret@10.1.2.5/ipp/print", "s3cret", "ipp://10.1.2.5/ipp/print"},
      {"http://admin:s3cret@host.example:631/printers/x", "s3cret",
       "http://host.example:631/printers/x"},
      {"smb://WORKGROUP;admin:s3cret@server/share", "s3cret", "SMB:"},
      // libcups ends the authority at "/" only: "#" and "?" stay in the password.
      {"socket://admin:se#cret@10.1.2.3:9100", "se#cret", "socket://10.1.2.3:9100"},
      {"lpd://admin:top?secret@10.1.2.4/q", "top?secret", "lpd://10.1.2.4/q"},
      {"ipps://admin:x#y?z@mfp.example/ipp/print", "x#y?z", "ipps://mfp.example/ipp/print"},
      {"ipp://admin:a%40b@10.1.2.5/ipp/print", "a%40b", "ipp://10.1.2.5/ipp/print"},
      // A bare "@" in the password leaves libcups no host ("b@10.1.2.5"): a
      // local port, as for any URI it cannot split.
      {"ipp://admin:a@b@10.1.2.5/ipp/print", "a@b", "IPP:"},
      // A "/" ends the authority: libcups reads host "admin" and port "pass".
      {"socket://admin:pass/word@10.1.2.3", "pass/word", "SOCKET:"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.uri);
    const PortSettings port = mfd::spooler::PortOfDeviceUri(row.uri);
    EXPECT_EQ(port.name, row.port);
    EXPECT_EQ(port.name.find(row.secret), std::string::npos) << port.name;
    EXPECT_EQ(port.name.find("admin"), std::string::npos) << port.name;
    for (const auto& [value, text] : port.texts) {
      EXPECT_EQ(text.find(row.secret), std::string::npos) << value << "=" << text;
    }
  }
}

TEST(DeviceUriTest, CredentialsEndWhereLibcupsEndsThem) {
  struct Row {
    const char* uri;
    const char* bare;
  };
  const Row rows[] = {
      // An @ after the host is the path's, the query's or the fragment's.
      {"ipp://u:p@h:631/printers/q?x=a@b", "ipp://h:631/printers/q?x=a@b"},
      {"ipp://h/printers/q?x=a@b", "ipp://h/printers/q?x=a@b"},
      {"socket://u:p@host?x@y", "socket://host?x@y"},
      {"ipp://u:p@h/q#frag@x", "ipp://h/q#frag@x"},
      {"socket://u:a@b/c@host", "socket://b/c@host"},
      {"ipp://u:p@[::1]:631/x", "ipp://[::1]:631/x"},
      {"socket://u:p#x?y@host", "socket://host"},
      // libcups cannot split these: nothing before the last @ stays.
      {"socket://a@b@c@host:9100/x", "socket://host:9100/x"},
      {"socket://admin:a@b@10.1.2.3", "socket://10.1.2.3"},
      // No authority: nothing to remove.
      {"parallel:/dev/lp0", "parallel:/dev/lp0"},
      {"file:/a//u:p@b", "file:/a//u:p@b"},
      {"", ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.uri);
    EXPECT_EQ(mfd::spooler::WithoutCredentials(row.uri), row.bare);
  }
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
      {"ipp://admin:se#cret@10.0.0.3/printers/q", "10.0.0.3", "q"},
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

TEST(LpoptionsTest, NamesCupsWouldRefuseAreNeverWritten) {
  const std::string refused[] = {
      "evil\nDefault other",  // would write a line of its own
      "cr\rq",                // a line break to some readers
      "two words",            // a blank ends the name in a line
      "a/b",                  // "/" sets an instance apart
      "hash#q",
      "",
      std::string(128, 'q'),  // over the 127 bytes CUPS accepts
  };
  for (const std::string& queue : refused) {
    SCOPED_TRACE(queue);
    EXPECT_FALSE(mfd::spooler::IsCupsQueueName(queue));
    EXPECT_EQ(mfd::spooler::WithDefaultDestination("Default old\n", queue), std::nullopt);
  }
  for (const std::string& queue : {std::string("B\xc3\xbcro-2_a.b"), std::string(127, 'q')}) {
    SCOPED_TRACE(queue);
    EXPECT_TRUE(mfd::spooler::IsCupsQueueName(queue));
    EXPECT_EQ(mfd::spooler::WithDefaultDestination("", queue), "Default " + queue + "\n");
  }
}

// The user's file is rewritten only when it was read whole: a name that
// would add a line, a FIFO or a file over the limit leaves it as it was.
TEST(LpoptionsTest, UserFileChangesOnlyForAGoodNameAndAWholeRead) {
  const std::filesystem::path folder = std::filesystem::path(std::getenv("HOME")) / ".cups";
  const std::filesystem::path file = folder / "lpoptions";
  std::filesystem::create_directories(folder);
  const auto read = [&file] {
    std::ifstream in(file);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  };
  const auto write = [&file](const std::string& text) {
    std::filesystem::remove(file);
    std::ofstream(file) << text;
  };
  const std::string large = "Dest office copies=2\n" + std::string(mfd::spooler::kCupsFileLimit, '#');

  write("Dest office copies=2\n");
  EXPECT_FALSE(mfd::spooler::SetUserDefaultDestination("evil\nDefault other"));
  EXPECT_EQ(read(), "Dest office copies=2\n");
  EXPECT_TRUE(mfd::spooler::SetUserDefaultDestination("office"));
  EXPECT_EQ(read(), "Default office copies=2\n");

  write(large);
  EXPECT_FALSE(mfd::spooler::SetUserDefaultDestination("office")) << "over the limit";
  EXPECT_EQ(read().size(), large.size()) << "nothing lost";

  std::filesystem::remove(file);
  ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
  EXPECT_FALSE(mfd::spooler::SetUserDefaultDestination("office")) << "without waiting on it";
  EXPECT_TRUE(std::filesystem::is_fifo(file)) << "left in place";
}

}  // namespace
