// mgmthost's fill rules for its printer-configuration class (fill_rules.h):
// the extended families 3, 6, 7, 8, 13 and 15 read in full, their finisher,
// pedestal and punch-unit rows, input 15 converted at its own location, and
// family 15's own pedestal numbers. Its conversion tables are
// MgmthostConfigTables() (conversions.h).
#pragma once

#include "mgmtshared/printerconfig/fill_rules.h"

namespace mfd::mgmt {

const FillRules& MgmthostFillRules();

}  // namespace mfd::mgmt
