// mgmthost3's conversion and text tables for the printer-configuration
// core (conversions.h): its own paper codes for 20 to 22, no default by the
// user's language, media 108 unknown, and paper texts that mark the rotated
// sizes with "-R".
#pragma once

#include "mgmtshared/printerconfig/conversions.h"

namespace mfd::mgmt {

const ConfigTables& Mgmthost3ConfigTables();

}  // namespace mfd::mgmt
