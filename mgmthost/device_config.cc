// mgmthost's fill of the printer-configuration values from a summary table.

#include "mgmthost/device_config.h"

#include <string>

#include "mgmtshared/printerconfig/config_results.h"
#include "mgmtshared/printerconfig/fill_rules.h"

namespace mfd::mgmt {
namespace {

// Finisher of the extended group by the table's finisher code.
constexpr CodeText kFinishers[] = {{0, 0, 45},  {2, 5, 47},  {3, 4, 47}, {4, 4, 47},
                                   {31, 1, 46}, {33, 3, 48}, {34, 6, 47}};
// Used when no row has the device's code. Its value 2 occurs in none of the rows above, so an
// unknown finisher stays distinguishable by number, though it shares text 47 with several known
// ones.
constexpr CodeText kOtherFinisher = {-1, 2, 47};

// Pedestal by the pedestal setup code; 6 to 13 have no text of their own.
constexpr CodeText kPedestals[] = {{3, 1, 42}, {4, 2, 43}, {5, 3, 44}, {6, 4, 0},
                                   {7, 5, 0},  {8, 6, 0},  {9, 7, 0},  {10, 8, 0},
                                   {11, 9, 0}, {12, 10, 0}, {13, 11, 0}};
// Here the fallback value is 0, which no listed setup yields.
constexpr CodeText kOtherPedestal = {-1, 0, 41};

// Punch unit by the hole-punch type code.
constexpr CodeText kPunchUnits[] = {{3, 1, 49}, {4, 2, 50}, {5, 3, 51}, {6, 4, 52}};
constexpr CodeText kOtherPunchUnit = {-1, 0, 45};


// Carries one fill from start to end. It keeps references to the table, the texts and the target
// values, so all of them must outlive it; FillFromSummaryTable uses it as a local. Each step
// writes its own fields and leaves the rest alone.
class Filler {
 public:
  // `device` indexes the table's device blocks at once, so it must be valid before construction.
  Filler(const CMvxPrinterSummaryTable& table, int device, std::int32_t family_code,
         const ConfigTables& tables, const TextSource& texts, PrinterConfigValues* values)
      : table_(table),
        block_(table.devices[device]),
        device_(device),
        family_code_(family_code),
        group_(GroupOf(family_code)),
        tables_(tables),
        texts_(texts),
        values_(*values) {}

  // The second group has a fixed rule and sets no text: code 0 gives 0, 21 gives 1, anything else
  // 2. The extended group looks the code up: 31 gives 1 with text 46, an unlisted 99 gives 2 with
  // text 47. Other groups keep the old finisher.
  void Finisher() {
    const std::int32_t code = block_.finisher_code;
    if (group_ == FamilyGroup::kSecond) {
      values_.finisher = code == 0 ? 0 : code == 21 ? 1 : 2;
    } else if (group_ == FamilyGroup::kExtended) {
      const CodeText& row = FindCode(kFinishers, kOtherFinisher, code);
      values_.finisher = row.code;
      values_.finisher_text = CodeTextOf(tables_, row, texts_);
    }
  }

  // `into` takes the values the device reports for `from`.
  void Input(int into, int from) {
    std::int32_t paper = 0, media = 0, kind = 0, percent = 0;
    // A nonzero result leaves the target input as it was, so values from an earlier fill can
    // remain.
    if (table_.GetInputByLocation(from, &paper, &media, &kind, &percent, device_) != 0) return;
    InputConfig* input = values_.Input(into);
    // The conversion gets the location read from, not the one written to.
    input->paper = ConvertPaperSize(tables_, paper, from);
    input->media = ConvertMediaType(tables_, media);
    input->kind = kind;
  }

  // Inputs of the group, before 13 and 15.
  void GroupInputs() {
    Input(3, 3);
    Input(4, 4);
    if (group_ == FamilyGroup::kSecond) {
      Input(5, 5);
    } else if (group_ == FamilyGroup::kExtended) {
      // In the extended group input 5 mirrors location 4; the device's location 5 is not read.
      Input(5, 4);
      Input(8, 8);
      Input(9, 9);
    }
  }

  void ExtendedModel(const std::string& description) {
    // The search is case-sensitive, and an empty description also gives model 2.
    values_.model = description.find("v-KORALT38") != std::string::npos ? 1 : 2;
    values_.model_text = OptionText(tables_, description);
  }

  void Options() {
    values_.external_lcf = block_.large_capacity_feeder;
    values_.inserter = block_.inserter;
    values_.memory_size = block_.memory_size;
  }

  // The text follows the row even where the number is replaced. Setup 4 finds the row 4, 2, 43:
  // family 3 gets pedestal 2, family 15 gets 4, and both get text 43.
  void Pedestal() {
    const CodeText& row = FindCode(kPedestals, kOtherPedestal, block_.pedestal_setup);
    values_.pedestal = row.code;
    // Family code 15 reports setups 4 and 5 by their own numbers.
    if (family_code_ == 15 && (row.device == 4 || row.device == 5)) values_.pedestal = row.device;
    values_.pedestal_text = CodeTextOf(tables_, row, texts_);
  }

  // Without `with_text` only the number is set and punch_text keeps its old content. Type 4 gives
  // 2; an unlisted type gives 0.
  void PunchUnit(bool with_text) {
    const CodeText& row = FindCode(kPunchUnits, kOtherPunchUnit, block_.hole_punch_type);
    values_.punch_unit = row.code;
    if (with_text) values_.punch_text = CodeTextOf(tables_, row, texts_);
  }

  FamilyGroup group() const { return group_; }
  const DeviceBlock& block() const { return block_; }
  PrinterConfigValues& values() { return values_; }

 private:
  const CMvxPrinterSummaryTable& table_;
  const DeviceBlock& block_;
  int device_;
  std::int32_t family_code_;
  FamilyGroup group_;
  const ConfigTables& tables_;
  const TextSource& texts_;
  PrinterConfigValues& values_;
};

}  // namespace

FamilyGroup GroupOf(std::int32_t family_code) {
  switch (family_code) {
    case 2:
      return FamilyGroup::kSecond;
    case 3:
    case 6:
    case 7:
    case 8:
    case 13:
    case 15:
      return FamilyGroup::kExtended;
    default:
      return FamilyGroup::kOther;
  }
}

bool FillFromSummaryTable(const CMvxPrinterSummaryTable& table, int device,
                          std::int32_t family_code, const ConfigTables& tables,
                          const TextSource& texts, const CancelCheck& cancelled,
                          PrinterConfigValues* values) {
  Filler fill(table, device, family_code, tables, texts, values);
  fill.Finisher();
  if (cancelled()) return false;
  fill.GroupInputs();
  // These two inputs are filled for every group, with a poll before each.
  for (int location : {13, 15}) {
    if (cancelled()) return false;
    fill.Input(location, location);
  }
  if (cancelled()) return false;
  // Read once here because both model rules below need it.
  const std::string description = table.GetDeviceDescr(device);
  if (cancelled()) return false;
  if (fill.group() == FamilyGroup::kExtended) {
    fill.ExtendedModel(description);
    if (cancelled()) return false;
    fill.Options();
    if (cancelled()) return false;
    fill.values().adu_state = fill.block().duplex_unit;
    if (cancelled()) return false;
    fill.Pedestal();
    fill.PunchUnit(true);
  } else if (fill.group() == FamilyGroup::kSecond) {
    // The second group gets only a model number and a punch unit number after the inputs: no
    // texts, options or pedestal.
    fill.values().model = SecondFamilyModel(description);
    if (cancelled()) return false;
    fill.PunchUnit(false);
  }
  // True means only that no poll stopped the fill. An input the table could not supply was skipped
  // silently, and there is no poll after the last step.
  return true;
}

}  // namespace mfd::mgmt
