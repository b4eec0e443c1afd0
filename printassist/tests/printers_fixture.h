// Printers of printassist's tests as the spooler and port monitors keep
// them (a .reg text), and the simulated devices behind some of them.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "common/docmonsettings/docmon_settings.h"
#include "mgmtshared/printers/discovery_cache.h"
#include "platform/registry/registry.h"
#include "tests/peers/snmp/snmp_peers.h"
#include "tests/support/test_printers.h"

namespace mfd::printassist::test {

inline constexpr char kCodesDevice[] = "127.0.1.2";  // .14: codes, boxes, maps
inline constexpr char kKindADevice[] = "127.0.1.3";  // .15: kind A
inline constexpr char kKindBDevice[] = "127.0.1.4";  // .17: kind B
inline constexpr char kForeignDevice[] = "127.0.1.5";  // another maker
inline constexpr char kArc18Device[] = "127.0.1.6";    // the .18 arc
inline constexpr char kSilentDevice[] = "127.0.1.9";   // nothing listens

// The printers every test starts from, on each kind of port; whatever an
// earlier test left in those keys is removed first.
inline std::string PrintersReg() {
  using mfd::test::TcpPrinter;
  return mfd::test::PrintersRegText(
      {
          TcpPrinter("Tcp Printer", "10.1.2.3"),
          TcpPrinter("Silent Tcp", kSilentDevice),
          TcpPrinter("Codes Printer", kCodesDevice),
          TcpPrinter("Kind A Printer", kKindADevice),
          TcpPrinter("Kind B Printer", kKindBDevice),
          TcpPrinter("Foreign Printer", kForeignDevice),
          TcpPrinter("Arc18 Printer", kArc18Device),
          {.name = "Web Printer", .port = "http://10.1.2.6:631/printers/web"},
          {.name = "Ipp Printer", .port = "ipp://ipphost/printers/q"},
          {.name = "Device Queue", .port = "\\\\127.0.1.3\\q"},
          {.name = "Silent Queue", .port = "\\\\127.0.1.9\\q"},
          {.name = "Queue Printer", .port = "\\\\queuesrv\\q1"},
          {.name = "Aipp Dotted", .port = "AIPP_2"},
          {.name = "Aipp Named", .port = "AIPP_1"},
          {.name = "Host Printer", .port = "MFP_Room4"},
          {.name = "Lpr Printer", .port = "10.1.2.8:lp"},
          {.name = "Lpr Named", .port = "lprhost:lp"},
          {.name = "Plain Local", .port = "PLAIN1"},
      },
      {mfd::test::kPrintKey, mfd::test::kUserPrintersKey, mfd::test::kUserSoftwareKey,
       "HKEY_LOCAL_MACHINE\\Software"},
      R"([HKEY_CURRENT_USER\Printers\Connections\,,srv,prn]
"Port"="\\\\srv\\prn"
"Printer Driver"="Corvantis QV-3 PCL6"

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
)");
}

inline void InstallPrinters() { ASSERT_TRUE(mfd::test::ImportReg(PrintersReg())); }

// One more printer, on a Standard TCP/IP port of `address`.
inline void InstallTcpPrinter(const std::string& printer, const std::string& address) {
  ASSERT_TRUE(mfd::test::ImportReg(
      mfd::test::PrintersRegText({mfd::test::TcpPrinter(printer, address)})));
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
