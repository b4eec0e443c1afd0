// The IPX side of discovery: the SAP name service of Winsock and the
// NetWare client's bindery calls, in the shape the engine uses them.
//
// This system has neither: no IPX transport, no SAP name-space provider and
// no NetWare client library exist on Linux. StartSapNameService therefore
// always fails (as installing the SAP service class fails where no provider
// is installed), and the engine takes its branch for an absent IPX stack:
// the IPX stage ends at once on every run, and IPX addresses found
// elsewhere (printer ports) are not reachable over SNMP either.
#pragma once

#include <string>
#include <vector>

namespace mfd::discovery {

// The kind of IPX provider that StartSapNameService found: 0 none yet,
// 1 SAP name provider (9x line), 2 SAP name provider (NT line), 3 NWLink
// transport, 4 NetWare client library.
struct IpxState {
  bool started = false;
  int provider_kind = 0;
};

// Starts the name service (Winsock, provider look-up, SAP service class);
// false when it cannot be started, leaving `state` not started.
bool StartSapNameService(IpxState* state);

// Addresses ("network:node") of the services the SAP look-up finds.
std::vector<std::string> LookUpSapServices(const IpxState& state);

// Addresses in the bindery of a NetWare file server; empty when the client
// library is absent or the server cannot be attached.
std::vector<std::string> ScanNetWareServer(const std::string& server);

}  // namespace mfd::discovery
