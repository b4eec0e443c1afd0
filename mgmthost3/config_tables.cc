/*
 * Holds the constant rows for paper, media and their texts, and hands them out, with the fill
 * rules, through two accessors. Each accessor returns a reference to one object shared by its
 * callers.
 */
#include "mgmthost3/config_tables.h"

namespace mfd::mgmt {
namespace {

// The last two columns differ in two rows only: 11 has 2 and 1, and 15 has 11 and 2.
constexpr PaperRow kPaper[] = {
    {3, 6, 6},    {4, 4, 4},    {5, 1, 1},    {6, 0, 0},    {7, 13, 13},  {8, 5, 5},
    {9, 8, 8},    {10, 3, 3},   {11, 2, 1},   {12, 9, 9},   {13, 10, 10}, {14, 12, 12},
    {15, 11, 2},  {16, 7, 7},   {17, 15, 15}, {18, 14, 14}, {19, 19, 19}, {20, 20, 20},
    {21, 21, 21}, {22, 22, 22}, {23, 23, 23},
};

// The mapping cannot be reversed: 3 and 10 both give 3, and 4 and 107 both give 107.
constexpr CodeRow kMedia[] = {
    {3, 3},     {4, 107},   {5, 108},   {6, 5},     {7, 6},     {8, 2},     {10, 3},
    {11, 7},    {12, 1},    {100, 100}, {101, 101}, {102, 102}, {103, 103}, {104, 104},
    {105, 105}, {106, 4},   {107, 107},
};

constexpr TextRow kMediaTexts[] = {
    {3, 361, ""},   {4, 362, ""},   {5, 363, ""},   {6, 364, ""},   {7, 365, ""},
    {8, 366, ""},   {9, 360, ""},   {10, 361, ""},  {11, 89, ""},   {12, 361, ""},
    {100, 53, ""},  {101, 54, ""},  {102, 97, ""},  {103, 96, ""},  {104, 95, ""},
    {105, 307, ""}, {106, 308, ""}, {107, 309, ""},
};

// Rows 10 and 11, 14 and 15, and 21 and 22 share a text number, so the suffix alone tells them
// apart.
constexpr TextRow kPaperTexts[] = {
    {3, 351, ""},   {4, 350, ""},  {5, 433, "-R"}, {7, 358, ""},   {8, 354, ""},
    {9, 353, ""},   {10, 349, "-R"}, {11, 349, ""}, {12, 352, ""},  {13, 356, ""},
    {14, 357, "-R"}, {15, 357, ""}, {16, 355, ""},  {17, 434, ""},  {18, 359, ""},
    {19, 367, ""},  {20, 368, ""}, {21, 369, "-R"}, {22, 369, ""}, {23, 370, ""},
};

// The fill rules: the third family read in full.
constexpr std::int32_t kFullFamilies[] = {3};
// The finisher and pedestal rows equal those in config_fill.cc; a change here needs the same
// change there.
constexpr CodeText kFinishers[] = {{0, 0, 45}, {31, 1, 46}, {33, 3, 48}};
constexpr CodeText kPedestals[] = {{3, 1, 42}, {4, 2, 43}, {5, 3, 44}};

}  // namespace

const ConfigTables& Mgmthost3ConfigTables() {
  // Built on the first call and kept until the process ends, so callers may hold the reference.
  static const ConfigTables tables{.paper = kPaper,
                                   .paper_default_by_language = false,
                                   .media = kMedia,
                                   .media_texts = kMediaTexts,
                                   .paper_texts = kPaperTexts,
                                   .max_option_text = 60};
  return tables;
}

const FillRules& Mgmthost3FillRules() {
  static const FillRules rules{.full_families = kFullFamilies,
                               .finishers = kFinishers,
                               .pedestals = kPedestals,
                               .paper_location_of_15 = 13,  // as the location-13 input
                               .own_pedestal_numbers_family = 0};
  return rules;
}

}  // namespace mfd::mgmt
