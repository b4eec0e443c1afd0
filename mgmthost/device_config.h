// mgmthost's rules that turn a read printer summary table into the values
// of its printer-configuration class (the steps after the table was read
// in InitPrinter): finisher, inputs, model, options, pedestal and punch unit,
// each chosen by the printer family code's group.
//
// Groups of the family code: 2; the extended group 3, 6, 7, 8, 13 and 15;
// any other code sets the inputs of locations 3, 4, 13 and 15 only. Values
// a group does not set keep what the object held.
#pragma once

#include <cstdint>
#include <functional>

#include "mgmtshared/printerconfig/config_values.h"
#include "mgmtshared/printerconfig/conversions.h"
#include "mgmtshared/summarytable/summary_table.h"

namespace mfd::mgmt {

enum class FamilyGroup { kSecond, kExtended, kOther };
FamilyGroup GroupOf(std::int32_t family_code);

// Polled between the steps; true stops the fill.
using CancelCheck = std::function<bool()>;

// Fills `values` from device `device` (0, or 1 for the tandem partner) of
// `table`. False when `cancelled` said so (the values then hold what the
// steps before it set).
bool FillFromSummaryTable(const CMvxPrinterSummaryTable& table, int device,
                          std::int32_t family_code, const ConfigTables& tables,
                          const TextSource& texts, const CancelCheck& cancelled,
                          PrinterConfigValues* values);

}  // namespace mfd::mgmt
