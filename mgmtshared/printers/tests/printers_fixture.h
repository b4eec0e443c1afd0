// Printers and ports of the printers-table and address-rule tests, as the
// spooler and the port monitors keep them (a .reg text).
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "mgmtshared/printers/address_rules.h"
#include "tests/support/test_printers.h"

namespace mfd::mgmt::test {

// `rules` with a short probe, so that silent hosts cost a test little.
inline AddressRules WithQuickProbe(AddressRules rules) {
  rules.probe_timeout = 30;
  rules.probe_retries = 0;
  return rules;
}

// Local printers on each kind of port, a port redirected to a controller
// share, and a connection \\srv\prn; whatever an earlier test left in
// those keys and in the caches is removed first.
inline std::string PrintersReg() {
  using mfd::test::TcpPrinter;
  return mfd::test::PrintersRegText(
      {
          TcpPrinter("Office MFP", "10.1.2.3", "Vandrix v-KORALT2860 PCL6"),
          {.name = "Aipp Printer", .port = "AIPP_1", .driver = "Corvantis QV-3 PS"},
          {.name = "Web Printer", .port = "http://10.1.2.6:631/printers/web"},
          {.name = "Ipp Printer", .port = "ipp://ipphost/printers/q"},
          {.name = "Lpr Printer", .port = "10.1.2.8:lp"},
          {.name = "Named Tcp", .port = "MFP_Room4", .ip_address = "mfp-room4.invalid"},
          {.name = "Queue Printer", .port = "\\\\queuesrv\\q1"},
          {.name = "Old Laser", .port = "LPT1:", .description = "10.1.2.10"},
          {.name = "Redirected", .port = "LPT2:"},
      },
      {mfd::test::kPrintKey, mfd::test::kUserPrintersKey, "HKEY_CURRENT_USER\\Network",
       mfd::test::kUserSoftwareKey},
      R"([HKEY_CURRENT_USER\Network\LPT2]
"RemotePath"="\\\\localhost\\pcl6"

[HKEY_CURRENT_USER\Printers\Connections\,,srv,prn]
"Port"="\\\\srv\\prn"
"Printer Driver"="Corvantis QV-3 PCL6"

[HKEY_LOCAL_MACHINE\SYSTEM\CurrentControlSet\Control\Print\Monitors\AIPP Port\Ports\AIPP_1]
"Url"="http://aipp-host.invalid/printers/one"

[HKEY_LOCAL_MACHINE\SYSTEM\CurrentControlSet\Control\Print\Monitors\LPR Port\Ports\10.1.2.8:lp]

[HKEY_LOCAL_MACHINE\SYSTEM\CurrentControlSet\Control\Print\Monitors\Local Port\Ports\LPT1:]
)");
}

}  // namespace mfd::mgmt::test
