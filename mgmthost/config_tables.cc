/*
 * Keeps the constant rows behind mgmthost's printer-configuration class and hands them out through
 * two accessors. One accessor bundles the conversion and text rows, the other the rules for
 * filling the values by printer family. Each builds its bundle once and returns the same object on
 * every call, so callers can keep the reference.
 */
#include "mgmthost/config_tables.h"

namespace mfd::mgmt {
namespace {

// The second and third columns differ only in the rows of 11 and 15. The second column has no
// repeats, while the third has 1 twice, for 5 and 11, so a third-column value does not always lead
// back to one row.
constexpr PaperRow kPaper[] = {
    {3, 6, 6},    {4, 4, 4},    {5, 1, 1},    {6, 0, 0},    {7, 13, 13},  {8, 5, 5},
    {9, 8, 8},    {10, 3, 3},   {11, 2, 1},   {12, 9, 9},   {13, 10, 10}, {14, 12, 12},
    {15, 11, 2},  {16, 7, 7},   {17, 15, 15}, {18, 14, 14}, {19, 19, 19}, {20, 18, 18},
    {21, 17, 17}, {22, 16, 16}, {23, 23, 23},
};

// Not reversible: 3 and 10 share the second value 3, 4 and 107 share 107, and 5 and 108 share 108.
constexpr CodeRow kMedia[] = {
    {3, 3},     {4, 107},   {5, 108},   {6, 5},     {7, 6},     {8, 2},
    {10, 3},    {11, 7},    {12, 1},    {100, 100}, {101, 101}, {102, 102},
    {103, 103}, {104, 104}, {105, 105}, {106, 4},   {107, 107}, {108, 108},
};

constexpr TextRow kMediaTexts[] = {
    {3, 361, ""},   {4, 362, ""},   {5, 363, ""},   {6, 364, ""},   {7, 365, ""},
    {8, 366, ""},   {10, 88, ""},   {11, 89, ""},   {12, 90, ""},   {100, 53, ""},
    {101, 54, ""},  {102, 97, ""},  {103, 96, ""},  {104, 95, ""},  {105, 307, ""},
    {106, 308, ""}, {107, 309, ""},
};

// Some codes share a text number, for instance 3 and 4 with 351 or 21 and 22 with 369, so changing
// such a text changes it for both.
constexpr TextRow kPaperTexts[] = {
    {3, 351, ""},  {4, 351, ""},  {7, 358, ""},  {8, 354, ""},  {9, 353, ""},
    {10, 349, ""}, {11, 349, ""}, {12, 352, ""}, {13, 356, ""}, {14, 357, ""},
    {15, 357, ""}, {16, 355, ""}, {17, 434, ""}, {18, 359, ""}, {19, 367, ""},
    {20, 368, ""}, {21, 369, ""}, {22, 369, ""}, {23, 370, ""},
};

// The fill rules: the extended families read in full.
constexpr std::int32_t kFullFamilies[] = {3, 6, 7, 8, 13, 15};

// Finisher by the table's finisher code.
constexpr CodeText kFinishers[] = {{0, 0, 45},  {2, 5, 47},  {3, 4, 47}, {4, 4, 47},
                                   {31, 1, 46}, {33, 3, 48}, {34, 6, 47}};

// Pedestal by the pedestal setup code; 6 to 13 have no text of their own.
constexpr CodeText kPedestals[] = {{3, 1, 42}, {4, 2, 43}, {5, 3, 44}, {6, 4, 0},
                                   {7, 5, 0},  {8, 6, 0},  {9, 7, 0},  {10, 8, 0},
                                   {11, 9, 0}, {12, 10, 0}, {13, 11, 0}};


}  // namespace

// A function-local static is built on the first call, thread-safely, so the tables are ready even
// for a caller that runs during static initialization.
const ConfigTables& MgmthostConfigTables() {
  static const ConfigTables tables{.paper = kPaper,
                                   .paper_default_by_language = true,
                                   .media = kMedia,
                                   .media_texts = kMediaTexts,
                                   .paper_texts = kPaperTexts,
                                   .max_option_text = 59};
  return tables;
}

// device_config.cc holds its own copies of the finisher and pedestal rows, and its GroupOf repeats
// the family list. An edit here does not reach them.
const FillRules& MgmthostFillRules() {
  static const FillRules rules{.full_families = kFullFamilies,
                               .finishers = kFinishers,
                               .pedestals = kPedestals,
                               .paper_location_of_15 = 15,
                               .own_pedestal_numbers_family = 15};
  return rules;
}

}  // namespace mfd::mgmt
