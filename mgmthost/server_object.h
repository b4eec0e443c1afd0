// The tables of mgmthost's creatable classes (classes.cc) and their base
// (mgmtshared/servermodule/server_object.h).
#pragma once

#include "common/elements/mgmthost_idl.h"
#include "mgmtshared/servermodule/server_object.h"

namespace mfd::mgmthost {

extern const mfd::com::DispatchTable kDocMonZelmarchTable;
extern const mfd::com::DispatchTable kDocMonQueltTable;
extern const mfd::com::DispatchTable kDocMonJyrTable;
extern const mfd::com::DispatchTable kPrinterConfigTable;

using mfd::mgmt::ServerObject;

}  // namespace mfd::mgmthost
