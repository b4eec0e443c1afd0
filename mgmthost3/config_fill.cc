/*
 * Turns one device block of a read summary table into the numbers and texts of the caller's values
 * object. FillConfiguration picks the rules by family, looks raw codes up in the small row tables
 * with a fallback row for unlisted codes, and passes each paper slot through Input, which converts
 * paper and media. Nothing is cleared first, so a value that is not reached stays as it was.
 */
#include "mgmthost3/config_fill.h"

#include <string>

#include "mgmthost3/config_tables.h"
#include "mgmtshared/printerconfig/config_results.h"
#include "mgmtshared/printerconfig/fill_rules.h"

namespace mfd::mgmthost3 {
namespace {

using mfd::mgmt::CodeText;
using mfd::mgmt::FindCode;
using mfd::mgmt::PrinterConfigValues;

constexpr CodeText kFinishers[] = {{0, 0, 45}, {31, 1, 46}, {33, 3, 48}};
// Used for codes that kFinishers does not list: 31 gives code 1 with text 46, while an unlisted 40
// gives code 2 with text 47.
constexpr CodeText kOtherFinisher = {-1, 2, 47};
constexpr CodeText kPedestals[] = {{3, 1, 42}, {4, 2, 43}, {5, 3, 44}};
constexpr CodeText kOtherPedestal = {-1, 0, 41};
constexpr CodeText kPunchUnits[] = {{3, 1, 49}, {4, 2, 50}, {5, 3, 51}, {6, 4, 52}};
constexpr CodeText kOtherPunchUnit = {-1, 0, 45};

// Slot `into` takes the device's input at `from`, its paper converted as at
// `paper_location`.
void Input(const mfd::mgmt::CMvxPrinterSummaryTable& table, int device, int into, int from,
           int paper_location, PrinterConfigValues* values) {
  std::int32_t paper = 0, media = 0, kind = 0, percent = 0;
  // A location that cannot be read leaves the slot as it was, because the slot is fetched only
  // after this test.
  if (table.GetInputByLocation(from, &paper, &media, &kind, &percent, device) != 0) return;
  mfd::mgmt::InputConfig* input = values->Input(into);
  input->paper = mfd::mgmt::ConvertPaperSize(mfd::mgmt::Mgmthost3ConfigTables(), paper,
                                             paper_location);
  input->media = mfd::mgmt::ConvertMediaType(mfd::mgmt::Mgmthost3ConfigTables(), media);
}

}  // namespace

void FillConfiguration(const mfd::mgmt::CMvxPrinterSummaryTable& table, int device,
                       std::int32_t family, const mfd::mgmt::TextSource& texts,
                       PrinterConfigValues* values) {
  // The index is used as given, so the caller must pass one that exists.
  const mfd::mgmt::DeviceBlock& block = table.devices[device];
  const mfd::mgmt::ConfigTables& tables = mfd::mgmt::Mgmthost3ConfigTables();
  const auto text_of = [&](const CodeText& row) {
    return mfd::mgmt::CodeTextOf(tables, row, texts);
  };
  const bool third = family == 3, second = family == 2;

  if (third) {
    const CodeText& finisher = FindCode(kFinishers, kOtherFinisher, block.finisher_code);
    values->finisher = finisher.code;
    values->finisher_text = text_of(finisher);
  } else if (second) {
    // Family 2 has its own numbering: 0 stays 0, 21 becomes 1 and the rest 2, so a 31 is 2 here
    // but 1 for family 3.
    values->finisher = block.finisher_code == 0 ? 0 : block.finisher_code == 21 ? 1 : 2;
  }

  Input(table, device, 3, 3, 3, values);
  Input(table, device, 4, 4, 4, values);
  if (third) {
    Input(table, device, 5, 4, 4, values);
    Input(table, device, 8, 8, 8, values);
    Input(table, device, 9, 9, 9, values);
  } else if (second) {
    Input(table, device, 5, 5, 5, values);
  }
  Input(table, device, 13, 13, 13, values);
  Input(table, device, 15, 15, 13, values);  // converted as the location-13 input

  const std::string description = table.GetDeviceDescr(device);
  if (third) {
    // The mark may stand anywhere in the description; without it the model is 2.
    values->model = description.find("v-KORALT38") != std::string::npos ? 1 : 2;
    values->model_text = mfd::mgmt::OptionText(tables, description);
    values->external_lcf = block.large_capacity_feeder;
    values->inserter = block.inserter;
    const CodeText& pedestal = FindCode(kPedestals, kOtherPedestal, block.pedestal_setup);
    values->pedestal = pedestal.code;
    values->pedestal_text = text_of(pedestal);
  } else if (second) {
    values->model = mfd::mgmt::SecondFamilyModel(description);
  }

  if (third || second) {
    // Both families share the punch rows: type 4 gives code 2, and family 3 also gets text 50.
    const CodeText& punch = FindCode(kPunchUnits, kOtherPunchUnit, block.hole_punch_type);
    values->punch_unit = punch.code;
    if (third) values->punch_text = text_of(punch);
  }
}

}  // namespace mfd::mgmthost3
