// The tables of mgmthost3's creatable classes (classes.cc) and their base
// (mgmtshared/servermodule/server_object.h).
#pragma once

#include "common/elements/mgmthost3_idl.h"
#include "mgmtshared/servermodule/server_object.h"

namespace mfd::mgmthost3 {

extern const mfd::com::DispatchTable kPrinterConfigTable;
extern const mfd::com::DispatchTable kDocMonTable;

using mfd::mgmt::ServerObject;

}  // namespace mfd::mgmthost3
