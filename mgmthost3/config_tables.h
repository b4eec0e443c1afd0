// mgmthost3's conversion and text tables for the printer-configuration
// core (conversions.h): its own paper codes for 20 to 22, no default by the
// user's language, media 108 unknown, and paper texts that mark the rotated
// sizes with "-R"; and its fill rules (fill_rules.h): the third family
// read in full, its finisher and pedestal rows (the family's punch units),
// input 15's paper converted as at location 13.
#pragma once

#include "mgmtshared/printerconfig/conversions.h"
#include "mgmtshared/printerconfig/fill_rules.h"

namespace mfd::mgmt {

const ConfigTables& Mgmthost3ConfigTables();
const FillRules& Mgmthost3FillRules();

}  // namespace mfd::mgmt
