// mgmthost's tables for its printer-configuration class: the conversion
// and text tables (conversions.h), with an unknown paper code defaulting by
// the user's language and 59-byte option texts; and its fill rules
// (fill_rules.h): the extended families 3, 6, 7, 8, 13 and 15 read in full,
// their finisher and pedestal rows (the family's punch units), input 15
// converted at its own location, and family 15's own pedestal numbers.
#pragma once

#include "mgmtshared/printerconfig/conversions.h"
#include "mgmtshared/printerconfig/fill_rules.h"

namespace mfd::mgmt {

const ConfigTables& MgmthostConfigTables();
const FillRules& MgmthostFillRules();

}  // namespace mfd::mgmt
