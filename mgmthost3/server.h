// mgmthost3's server module: its class table (registered and served in this
// order), registration scripts, type library and AppID.
#pragma once

#include "mgmtshared/servermodule/exe_module.h"

namespace mfd::mgmthost3 {

// The module of the process (made on first use).
mfd::mgmt::CExeModule& Mgmthost3Module();

}  // namespace mfd::mgmthost3
