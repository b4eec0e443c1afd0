// Printers and ports of the printers-table and address-rule tests, as the
// spooler and the port monitors keep them (a .reg text).
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/registry/registry.h"

namespace mfd::mgmt::test {

// Local printers on each kind of port, a port redirected to a controller
// share, and a connection \\srv\prn; whatever an earlier test left in
// those keys and in the caches is removed first.
inline constexpr char kPrintersReg[] = R"(REGEDIT4

[-HKEY_LOCAL_MACHINE\SYSTEM\CurrentControlSet\Control\Print]
[-HKEY_CURRENT_USER\Printers]
[-HKEY_CURRENT_USER\Network]
[-HKEY_CURRENT_USER\Software]

[HKEY_LOCAL_MACHINE\SYSTEM\CurrentControlSet\Control\Print\Printers\Office MFP]
"Port"="IP_10.1.2.3"
"Printer Driver"="Vandrix v-KORALT2860 PCL6"

[HKEY_LOCAL_MACHINE\SYSTEM\CurrentControlSet\Control\Print\Printers\Aipp Printer]
"Port"="AIPP_1"
"Printer Driver"="Corvantis QV-3 PS"

[HKEY_LOCAL_MACHINE\SYSTEM\CurrentControlSet\Control\Print\Printers\Web Printer]
"Port"="http://10.1.2.6:631/printers/web"

[HKEY_LOCAL_MACHINE\SYSTEM\CurrentControlSet\Control\Print\Printers\Ipp Printer]
"Port"="ipp://ipphost/printers/q"

[HKEY_LOCAL_MACHINE\SYSTEM\CurrentControlSet\Control\Print\Printers\Lpr Printer]
"Port"="10.1.2.8:lp"

[HKEY_LOCAL_MACHINE\SYSTEM\CurrentControlSet\Control\Print\Printers\Named Tcp]
"Port"="MFP_Room4"

[HKEY_LOCAL_MACHINE\SYSTEM\CurrentControlSet\Control\Print\Printers\Queue Printer]
"Port"="\\\\queuesrv\\q1"

[HKEY_LOCAL_MACHINE\SYSTEM\CurrentControlSet\Control\Print\Printers\Old Laser]
"Port"="LPT1:"
"Description"="10.1.2.10"

[HKEY_LOCAL_MACHINE\SYSTEM\CurrentControlSet\Control\Print\Printers\Redirected]
"Port"="LPT2:"

[HKEY_CURRENT_USER\Network\LPT2]
"RemotePath"="\\\\localhost\\pcl6"

[HKEY_CURRENT_USER\Printers\Connections\,,srv,prn]
"Port"="\\\\srv\\prn"
"Printer Driver"="Corvantis QV-3 PCL6"

[HKEY_LOCAL_MACHINE\SYSTEM\CurrentControlSet\Control\Print\Monitors\Standard TCP/IP Port\Ports\IP_10.1.2.3]
"IPAddress"="10.1.2.3"

[HKEY_LOCAL_MACHINE\SYSTEM\CurrentControlSet\Control\Print\Monitors\Standard TCP/IP Port\Ports\MFP_Room4]
"IPAddress"="mfp-room4.invalid"

[HKEY_LOCAL_MACHINE\SYSTEM\CurrentControlSet\Control\Print\Monitors\AIPP Port\Ports\AIPP_1]
"Url"="http://aipp-host.invalid/printers/one"

[HKEY_LOCAL_MACHINE\SYSTEM\CurrentControlSet\Control\Print\Monitors\LPR Port\Ports\10.1.2.8:lp]

[HKEY_LOCAL_MACHINE\SYSTEM\CurrentControlSet\Control\Print\Monitors\Local Port\Ports\LPT1:]
)";

inline void InstallReg(const char* text) {
  std::string error;
  ASSERT_EQ(mfd::registry::ImportRegText(text, &error), ERROR_SUCCESS) << error;
}

}  // namespace mfd::mgmt::test
