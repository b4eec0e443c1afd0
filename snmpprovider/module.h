// Module state of snmpelem shared by its objects: the engine, the count of
// live objects and server locks that decides DllCanUnloadNow, and the
// default SNMP target of new elements.
#pragma once

#include "platform/win32/types.h"
#include "snmpprovider/snmp_engine.h"

namespace mfd::snmpelem {

// The started engine, or null before the first MVX_Provider class-object
// request (or after a failed start).
CSnmpEngine* ModuleEngine();

// Every COM object of the module (factories included) counts itself while
// it lives, so the module is never unloaded under one.
void ObjectCreated();
void ObjectDestroyed();

// Communities from the settings (common/elements/snmp_defaults.h, read at
// the engine's start, ANSI code page), time-out 100 and retries 2.
const RequestTarget& DefaultTarget();

}  // namespace mfd::snmpelem
