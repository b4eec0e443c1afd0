// A printer's device address from its name, its port and the port
// monitors' settings, with printers installed as registry data.

#include "addressbook/viewer/printer_address.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "platform/registry/registry.h"
#include "tests/support/scoped_env.h"

namespace mfd::bookview {
namespace {

constexpr char kPrinters[] = R"(REGEDIT4

[HKEY_LOCAL_MACHINE\SYSTEM\CurrentControlSet\Control\Print\Printers\Tcp Fax]
"Port"="IP_192.168.0.20"

[HKEY_LOCAL_MACHINE\SYSTEM\CurrentControlSet\Control\Print\Printers\Tcp Named]
"Port"="Room4"

[HKEY_LOCAL_MACHINE\SYSTEM\CurrentControlSet\Control\Print\Printers\Tcp Empty]
"Port"="NoAddress"

[HKEY_LOCAL_MACHINE\SYSTEM\CurrentControlSet\Control\Print\Printers\Aipp Fax]
"Port"="AIPP_1"

[HKEY_LOCAL_MACHINE\SYSTEM\CurrentControlSet\Control\Print\Printers\Aipp Bare]
"Port"="AIPP_2"

[HKEY_LOCAL_MACHINE\SYSTEM\CurrentControlSet\Control\Print\Printers\Web Fax]
"Port"="http://10.1.2.6/printers/web"

[HKEY_LOCAL_MACHINE\SYSTEM\CurrentControlSet\Control\Print\Printers\Web Port Fax]
"Port"="http://10.1.2.7:631/printers/web"

[HKEY_LOCAL_MACHINE\SYSTEM\CurrentControlSet\Control\Print\Printers\Ip Port Fax]
"Port"="10.0.0.7"

[HKEY_LOCAL_MACHINE\SYSTEM\CurrentControlSet\Control\Print\Printers\Ipx Port Fax]
"Port"="0000000a:00000000001b"

[HKEY_LOCAL_MACHINE\SYSTEM\CurrentControlSet\Control\Print\Printers\Parallel Fax]
"Port"="LPT1:"

[HKEY_LOCAL_MACHINE\SYSTEM\CurrentControlSet\Control\Print\Printers\Shared Port Fax]
"Port"="\\\\localhost\\fax"

[HKEY_LOCAL_MACHINE\SYSTEM\CurrentControlSet\Control\Print\Printers\Unknown Host Fax]
"Port"="\\\\no-such-host.invalid\\fax"

[HKEY_CURRENT_USER\Printers\Connections\,,localhost,fax]
"Port"="FAXPORT"

[HKEY_LOCAL_MACHINE\SYSTEM\CurrentControlSet\Control\Print\Monitors\Standard TCP/IP Port\Ports\IP_192.168.0.20]
"IPAddress"="192.168.0.20"

[HKEY_LOCAL_MACHINE\SYSTEM\CurrentControlSet\Control\Print\Monitors\Standard TCP/IP Port\Ports\Room4]
"IPAddress"="mfp-room4.example"

[HKEY_LOCAL_MACHINE\SYSTEM\CurrentControlSet\Control\Print\Monitors\Standard TCP/IP Port\Ports\NoAddress]
"Queue"="lp"

[HKEY_LOCAL_MACHINE\SYSTEM\CurrentControlSet\Control\Print\Monitors\AIPP Port\Ports\AIPP_1]
"Url"="http://aipp-host.example/printers/one"

[HKEY_LOCAL_MACHINE\SYSTEM\CurrentControlSet\Control\Print\Monitors\AIPP Port\Ports\AIPP_2]
"Url"="aipp-host"

[HKEY_LOCAL_MACHINE\SYSTEM\CurrentControlSet\Control\Print\Monitors\Local Port\Ports\LPT1:]
)";

TEST(PrinterAddressTest, OneRowPerRule) {
  std::string error;
  ASSERT_EQ(registry::ImportRegText(kPrinters, &error), ERROR_SUCCESS) << error;
  struct Case {
    const char* printer;
    std::optional<std::string> address;
  } const kCases[] = {
      // An Internet connection's name holds the host; no printer is opened.
      {"\\\\http://10.1.2.3:631\\queue", "10.1.2.3"},
      {"\\\\http://10.1.2.4\\queue", "10.1.2.4"},
      {"\\\\http://10.1.2.5/printers/q\\queue", "10.1.2.5"},
      {"Tcp Fax", "192.168.0.20"},
      {"Tcp Named", "mfp-room4.example"},  // a name, looked up when it is asked
      {"Aipp Fax", "aipp-host.example"},
      {"Aipp Bare", ""},  // a Url without "/" gives an empty address
      // An http port is cut at ':' or '/' (the path never names the host).
      {"Web Fax", "10.1.2.6"},
      {"Web Port Fax", "10.1.2.7"},
      {"Ip Port Fax", "10.0.0.7"},  // a port named by its address
      {"Ipx Port Fax", "0000000a:00000000001b"},
      {"Shared Port Fax", "127.0.0.1"},
      {"\\\\localhost\\fax", "127.0.0.1"},  // a connection: its own name
      // Failing rows.
      {"Parallel Fax", std::nullopt},       // LPT1: is no address
      {"Tcp Empty", std::nullopt},          // the port keeps no address
      {"Unknown Host Fax", std::nullopt},   // the host does not resolve
      {"Not Installed", std::nullopt},      // the printer cannot be opened
      {"\\\\http:no-slash", std::nullopt},  // an Internet name without "/"
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.printer);
    EXPECT_EQ(PrinterDeviceAddress(c.printer), c.address);
  }
}

// Under code page 932 a trail byte 0x5C looks like a backslash: the name's
// search for "\\" goes character by character.
TEST(PrinterAddressTest, DoubleByteNamesAreSearchedByCharacter) {
  const mfd::test::ScopedEnv code_page("ANSI_CODEPAGE", "932");
  // "\x95\x5C" is one character whose trail byte is '\'; two of them must
  // not read as "\\" followed by "http:".
  EXPECT_EQ(PrinterDeviceAddress("\x95\x5C\x95\x5Chttp://10.9.9.9"), std::nullopt);
  EXPECT_EQ(PrinterDeviceAddress("\\\\http://10.9.9.9:80\\\x95\x5C"), "10.9.9.9");
}

}  // namespace
}  // namespace mfd::bookview
