// The fill of a printer-configuration object's values from a read printer
// summary table, driven by each server's rules as data (FillRules, kept
// beside its conversion tables): finisher, inputs, model, options, pedestal
// and punch unit.
//
// The family code chooses what is set: a code of the rules' full families
// everything with its texts; 2 the codes of the second family's own
// finisher and model rules without texts; any other code the inputs alone.
// Values a family does not set keep what the object held.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "mgmtshared/printerconfig/config_values.h"
#include "mgmtshared/printerconfig/conversions.h"
#include "mgmtshared/summarytable/summary_table.h"

namespace mfd::mgmt {

// A device code's driver code and language text (0: no text).
struct CodeText {
  std::int32_t device;
  std::int32_t code;
  UINT text_id;
};

// The punch units every server of the family knows, by the hole-punch type
// code.
inline constexpr CodeText kFamilyPunchUnits[] = {{3, 1, 49}, {4, 2, 50}, {5, 3, 51}, {6, 4, 52}};

struct FillRules {
  std::span<const std::int32_t> full_families;
  // Rows by the device's code, and the row of any other code (the rows of
  // other codes are the family's).
  std::span<const CodeText> finishers;
  CodeText other_finisher = {-1, 2, 47};
  std::span<const CodeText> pedestals;
  CodeText other_pedestal = {-1, 0, 41};
  std::span<const CodeText> punch_units = kFamilyPunchUnits;
  CodeText other_punch_unit = {-1, 0, 45};
  // The location whose paper column converts input 15's paper.
  int paper_location_of_15;
  // A family code whose pedestal setups 4 and 5 are reported by their own
  // numbers (0: none).
  std::int32_t own_pedestal_numbers_family;
};

// Polled between the steps; true stops the fill.
using CancelCheck = std::function<bool()>;

// Fills `values` from device `device` (0, or 1 for the tandem partner) of
// `table`. False when `cancelled` said so (the values then hold what the
// steps before it set).
bool FillFromSummaryTable(const CMvxPrinterSummaryTable& table, int device,
                          std::int32_t family_code, const ConfigTables& tables,
                          const FillRules& rules, const TextSource& texts,
                          const CancelCheck& cancelled, PrinterConfigValues* values);

}  // namespace mfd::mgmt
