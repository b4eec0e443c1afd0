// No IPX here: see ipx_stack.h.

#include "discovery/ipx_stack.h"

#include "platform/win32/module.h"
#include "platform/win32/trace.h"

namespace mfd::discovery {

bool StartSapNameService(IpxState* state) {
  // No name-space provider answers for SAP and no IPX transport exists, so
  // the SAP service class cannot be installed.
  state->started = false;
  Trace("CDiscoveryEngine::InitIPX: no IPX transport or SAP name service on this system");
  return false;
}

std::vector<std::string> LookUpSapServices(const IpxState&) { return {}; }

std::vector<std::string> ScanNetWareServer(const std::string& server) {
  // The bindery calls live in the NetWare client library; without it the
  // scan is left out.
  mfd::win32::Library netware("nwapi32.dll");
  if (!netware) {
    Trace("CDiscoveryEngine::ScanNetWareServer: no NetWare client, %s not scanned",
          server.c_str());
  }
  return {};
}

}  // namespace mfd::discovery
