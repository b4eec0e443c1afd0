// Printers of printassist's tests as the spooler and port monitors keep
// them (a .reg text), and the simulated devices behind some of them.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "common/docmonsettings/docmon_settings.h"
#include "mgmtshared/printers/discovery_cache.h"
#include "platform/registry/registry.h"
#include "tests/peers/snmp/snmp_peers.h"

namespace mfd::printassist::test {

inline constexpr char kCodesDevice[] = "127.0.1.2";  // .14: codes, boxes, maps
inline constexpr char kKindADevice[] = "127.0.1.3";  // .15: kind A
inline constexpr char kKindBDevice[] = "127.0.1.4";  // .17: kind B
inline constexpr char kForeignDevice[] = "127.0.1.5";  // another maker
inline constexpr char kArc18Device[] = "127.0.1.6";    // the .18 arc
inline constexpr char kSilentDevice[] = "127.0.1.9";   // nothing listens

inline constexpr char kPrintersReg[] = R"(REGEDIT4

[-HKEY_LOCAL_MACHINE\SYSTEM\CurrentControlSet\Control\Print]
[-HKEY_CURRENT_USER\Printers]
[-HKEY_CURRENT_USER\Software]
[-HKEY_LOCAL_MACHINE\Software]

[HKEY_LOCAL_MACHINE\SYSTEM\CurrentControlSet\Control\Print\Printers\Tcp Printer]
"Port"="IP_10.1.2.3"

[HKEY_LOCAL_MACHINE\SYSTEM\CurrentControlSet\Control\Print\Printers\Silent Tcp]
"Port"="IP_127.0.1.9"

[HKEY_LOCAL_MACHINE\SYSTEM\CurrentControlSet\Control\Print\Printers\Codes Printer]
"Port"="IP_127.0.1.2"

[HKEY_LOCAL_MACHINE\SYSTEM\CurrentControlSet\Control\Print\Printers\Kind A Printer]
"Port"="IP_127.0.1.3"

[HKEY_LOCAL_MACHINE\SYSTEM\CurrentControlSet\Control\Print\Printers\Kind B Printer]
"Port"="IP_127.0.1.4"

[HKEY_LOCAL_MACHINE\SYSTEM\CurrentControlSet\Control\Print\Printers\Foreign Printer]
"Port"="IP_127.0.1.5"

[HKEY_LOCAL_MACHINE\SYSTEM\CurrentControlSet\Control\Print\Printers\Arc18 Printer]
"Port"="IP_127.0.1.6"

[HKEY_LOCAL_MACHINE\SYSTEM\CurrentControlSet\Control\Print\Printers\Web Printer]
"Port"="http://10.1.2.6:631/printers/web"

[HKEY_LOCAL_MACHINE\SYSTEM\CurrentControlSet\Control\Print\Printers\Ipp Printer]
"Port"="ipp://ipphost/printers/q"

[HKEY_LOCAL_MACHINE\SYSTEM\CurrentControlSet\Control\Print\Printers\Device Queue]
"Port"="\\\\127.0.1.3\\q"

[HKEY_LOCAL_MACHINE\SYSTEM\CurrentControlSet\Control\Print\Printers\Silent Queue]
"Port"="\\\\127.0.1.9\\q"

[HKEY_LOCAL_MACHINE\SYSTEM\CurrentControlSet\Control\Print\Printers\Queue Printer]
"Port"="\\\\queuesrv\\q1"

[HKEY_LOCAL_MACHINE\SYSTEM\CurrentControlSet\Control\Print\Printers\Aipp Dotted]
"Port"="AIPP_2"

[HKEY_LOCAL_MACHINE\SYSTEM\CurrentControlSet\Control\Print\Printers\Aipp Named]
"Port"="AIPP_1"

[HKEY_LOCAL_MACHINE\SYSTEM\CurrentControlSet\Control\Print\Printers\Host Printer]
"Port"="MFP_Room4"

[HKEY_LOCAL_MACHINE\SYSTEM\CurrentControlSet\Control\Print\Printers\Lpr Printer]
"Port"="10.1.2.8:lp"

[HKEY_LOCAL_MACHINE\SYSTEM\CurrentControlSet\Control\Print\Printers\Lpr Named]
"Port"="lprhost:lp"

[HKEY_LOCAL_MACHINE\SYSTEM\CurrentControlSet\Control\Print\Printers\Plain Local]
"Port"="PLAIN1"

[HKEY_CURRENT_USER\Printers\Connections\,,srv,prn]
"Port"="\\\\srv\\prn"
"Printer Driver"="Corvantis QV-3 PCL6"

[HKEY_LOCAL_MACHINE\SYSTEM\CurrentControlSet\Control\Print\Monitors\Standard TCP/IP Port\Ports\IP_10.1.2.3]
"IPAddress"="10.1.2.3"

[HKEY_LOCAL_MACHINE\SYSTEM\CurrentControlSet\Control\Print\Monitors\Standard TCP/IP Port\Ports\IP_127.0.1.9]
"IPAddress"="127.0.1.9"

[HKEY_LOCAL_MACHINE\SYSTEM\CurrentControlSet\Control\Print\Monitors\Standard TCP/IP Port\Ports\IP_127.0.1.2]
"IPAddress"="127.0.1.2"

[HKEY_LOCAL_MACHINE\SYSTEM\CurrentControlSet\Control\Print\Monitors\Standard TCP/IP Port\Ports\IP_127.0.1.3]
"IPAddress"="127.0.1.3"

[HKEY_LOCAL_MACHINE\SYSTEM\CurrentControlSet\Control\Print\Monitors\Standard TCP/IP Port\Ports\IP_127.0.1.4]
"IPAddress"="127.0.1.4"

[HKEY_LOCAL_MACHINE\SYSTEM\CurrentControlSet\Control\Print\Monitors\Standard TCP/IP Port\Ports\IP_127.0.1.5]
"IPAddress"="127.0.1.5"

[HKEY_LOCAL_MACHINE\SYSTEM\CurrentControlSet\Control\Print\Monitors\Standard TCP/IP Port\Ports\IP_127.0.1.6]
"IPAddress"="127.0.1.6"

[HKEY_LOCAL_MACHINE\SYSTEM\CurrentControlSet\Control\Print\Monitors\Standard TCP/IP Port\Ports\MFP_Room4]
"IPAddress"=""
"HostName"="mfp-room4.invalid"

[HKEY_LOCAL_MACHINE\SYSTEM\CurrentControlSet\Control\Print\Monitors\AIPP Port\Ports\AIPP_1]
"Url"="http://aipp-host.invalid/printers/one"

[HKEY_LOCAL_MACHINE\SYSTEM\CurrentControlSet\Control\Print\Monitors\AIPP Port\Ports\AIPP_2]
"Url"="http://10.1.2.20/printers/two"

[HKEY_LOCAL_MACHINE\SYSTEM\CurrentControlSet\Control\Print\Monitors\LPR Port\Ports\10.1.2.8:lp]
"Server Name"="10.1.2.8"

[HKEY_LOCAL_MACHINE\SYSTEM\CurrentControlSet\Control\Print\Monitors\LPR Port\Ports\lprhost:lp]
"Server Name"="lprhost.invalid"
)";

inline void InstallPrinters() {
  std::string error;
  ASSERT_EQ(registry::ImportRegText(kPrintersReg, &error), ERROR_SUCCESS) << error;
}

// One more printer, on a Standard TCP/IP port of `address`.
inline void InstallTcpPrinter(const std::string& printer, const std::string& address) {
  const std::string reg =
      "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Control\\Print\\Printers\\" +
      printer + "]\n\"Port\"=\"IP_" + address +
      "\"\n\n[HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Control\\Print\\Monitors\\"
      "Standard TCP/IP Port\\Ports\\IP_" + address + "]\n\"IPAddress\"=\"" + address + "\"\n";
  std::string error;
  ASSERT_EQ(registry::ImportRegText(reg, &error), ERROR_SUCCESS) << error;
}

// A device address in the discovery cache of `family`, where the
// management servers write it.
inline void Cache(int family, const char* port, const char* address) {
  registry::Key key = registry::Key::Create(
      HKEY_CURRENT_USER, mgmt::PrinterDiscoveryKeyPath(docmon::FamilyRootKey(family)));
  ASSERT_EQ(key.SetString(port, address), ERROR_SUCCESS);
}

// Every simulated device of the tests, requests without a port sent to it.
inline testing::AssertionResult StartDevices(mfd::test::SnmpSimulator& sim) {
  using mfd::test::SnmpRecordFile;
  testing::AssertionResult started =
      sim.Start({{kCodesDevice, SnmpRecordFile("printassist_codes")},
                 {kKindADevice, SnmpRecordFile("printassist_kind_a")},
                 {kKindBDevice, SnmpRecordFile("printassist_kind_b")},
                 {kForeignDevice, SnmpRecordFile("foreign_laser")},
                 {kArc18Device, SnmpRecordFile("printers_arc18")}});
  if (started) sim.ExportAgentPort();
  return started;
}

}  // namespace mfd::printassist::test
