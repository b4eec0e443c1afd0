#include "mgmthost/config_tables.h"

namespace mfd::mgmt {
namespace {

constexpr std::int32_t kFullFamilies[] = {3, 6, 7, 8, 13, 15};

// Finisher by the table's finisher code.
constexpr CodeText kFinishers[] = {{0, 0, 45},  {2, 5, 47},  {3, 4, 47}, {4, 4, 47},
                                   {31, 1, 46}, {33, 3, 48}, {34, 6, 47}};

// Pedestal by the pedestal setup code; 6 to 13 have no text of their own.
constexpr CodeText kPedestals[] = {{3, 1, 42}, {4, 2, 43}, {5, 3, 44}, {6, 4, 0},
                                   {7, 5, 0},  {8, 6, 0},  {9, 7, 0},  {10, 8, 0},
                                   {11, 9, 0}, {12, 10, 0}, {13, 11, 0}};

// Punch unit by the hole-punch type code.
constexpr CodeText kPunchUnits[] = {{3, 1, 49}, {4, 2, 50}, {5, 3, 51}, {6, 4, 52}};

}  // namespace

const FillRules& MgmthostFillRules() {
  static const FillRules rules{.full_families = kFullFamilies,
                               .finishers = kFinishers,
                               .other_finisher = {-1, 2, 47},
                               .pedestals = kPedestals,
                               .other_pedestal = {-1, 0, 41},
                               .punch_units = kPunchUnits,
                               .other_punch_unit = {-1, 0, 45},
                               .paper_location_of_15 = 15,
                               .own_pedestal_numbers_family = 15};
  return rules;
}

}  // namespace mfd::mgmt
