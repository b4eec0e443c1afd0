// mgmthost's server module: its class table (registered and served in this
// order), registration scripts, type library and AppID.
#pragma once

#include "mgmtshared/servermodule/exe_module.h"

namespace mfd::mgmthost {

// The module of the process (made on first use).
mfd::mgmt::CExeModule& MgmthostModule();

// The AppID script (RegServer applies it, UnregServer removes it).
extern const char kAppIdScript[];

}  // namespace mfd::mgmthost
