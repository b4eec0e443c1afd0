// mgmthost3's rules that turn a read printer summary table into the values
// of its printer-configuration class: finisher, inputs, model, options,
// pedestal and punch unit. The printer family code chooses what is set:
// 3 everything, 2 the codes without their texts (its own finisher and model
// rules), any other value the inputs alone. Values a family does not set
// keep what the object held.
#pragma once

#include <cstdint>

#include "mgmtshared/printerconfig/config_values.h"
#include "mgmtshared/printerconfig/conversions.h"
#include "mgmtshared/summarytable/summary_table.h"

namespace mfd::mgmthost3 {

// Fills `values` from device `device` (0, or 1 for the tandem partner).
void FillConfiguration(const mfd::mgmt::CMvxPrinterSummaryTable& table, int device,
                       std::int32_t family, const mfd::mgmt::TextSource& texts,
                       mfd::mgmt::PrinterConfigValues* values);

}  // namespace mfd::mgmthost3
