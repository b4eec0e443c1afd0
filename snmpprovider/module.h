// Module state of snmpelem shared by its objects: the server module (the
// lock count that decides DllCanUnloadNow), the engine and the default
// SNMP target of new elements.
#pragma once

#include "platform/com/server_module.h"
#include "platform/win32/types.h"
#include "snmpprovider/snmp_engine.h"

namespace mfd::snmpelem {

// Every COM object of the module locks it while it lives, so the module is
// never unloaded under one.
mfd::com::ServerModule& SnmpelemModule();

// The started engine, or null before the first MVX_Provider class-object
// request (or after a failed start).
CSnmpEngine* ModuleEngine();

// Communities from the settings (common/elements/snmp_defaults.h, read at
// the engine's start, ANSI code page), time-out 100 and retries 2.
const RequestTarget& DefaultTarget();

}  // namespace mfd::snmpelem
