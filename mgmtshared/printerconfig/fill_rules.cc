/*
 * Copies one device's block of the summary table into a configuration object, converting codes and
 * texts on the way. FillFromSummaryTable builds a Filler for a single call and runs its steps in a
 * fixed order, polling for cancellation between them. The family code, settled once in the
 * constructor, decides which steps run and whether they store texts.
 */
#include "mgmtshared/printerconfig/fill_rules.h"

#include <algorithm>

#include "mgmtshared/printerconfig/config_results.h"

namespace mfd::mgmt {
namespace {

constexpr std::int32_t kSecondFamily = 2;

// The row of `device`, else `other`.
const CodeText& FindCode(std::span<const CodeText> rows, const CodeText& other,
                         std::int32_t device) {
  // Returns a reference into the rules' rows or to `other`, so the rules must outlive its use.
  const auto row = std::find_if(rows.begin(), rows.end(),
                                [device](const CodeText& r) { return r.device == device; });
  return row == rows.end() ? other : *row;
}

// The second family's model by its description: first match of 65, 55,
// 45, 80, else 3.
std::int32_t SecondFamilyModel(const std::string& description) {
  // Order decides when several parts occur: a description holding both 45 and 80 gives 1, because
  // 45 is tried first.
  static constexpr struct {
    const char* part;
    std::int32_t model;
  } kModels[] = {{"65", 3}, {"55", 2}, {"45", 1}, {"80", 4}};
  for (const auto& row : kModels) {
    if (description.find(row.part) != std::string::npos) return row.model;
  }
  return 3;
}

// Holds references to the table, rules, texts and values, so it must not outlive the call that
// made it. `device` indexes the table's blocks unchecked.
class Filler {
 public:
  Filler(const CMvxPrinterSummaryTable& table, int device, std::int32_t family_code,
         const ConfigTables& tables, const FillRules& rules, const TextSource& texts,
         PrinterConfigValues* values)
      : table_(table),
        block_(table.devices[device]),
        device_(device),
        family_code_(family_code),
        full_(std::ranges::find(rules.full_families, family_code) != rules.full_families.end()),
        second_(!full_ && family_code == kSecondFamily),
        tables_(tables),
        rules_(rules),
        texts_(texts),
        values_(*values) {}

  bool full() const { return full_; }
  bool second() const { return second_; }

  void Finisher() {
    const std::int32_t code = block_.finisher_code;
    if (second_) {
      // Code 0 stays 0, 21 gives 1, and any other code gives 2.
      values_.finisher = code == 0 ? 0 : code == 21 ? 1 : 2;
    } else if (full_) {
      const CodeText& row = FindCode(rules_.finishers, rules_.other_finisher, code);
      values_.finisher = row.code;
      values_.finisher_text = TextOf(row);
    }
  }

  // Inputs of the family, before 13 and 15.
  void FamilyInputs() {
    Input(3, 3);
    Input(4, 4);
    if (second_) {
      Input(5, 5);
    } else if (full_) {
      // Full families fill input 5 from device location 4, so it repeats what input 4 reads.
      Input(5, 4);
      Input(8, 8);
      Input(9, 9);
    }
  }

  // `into` takes the values the device reports for `from`.
  void Input(int into, int from) {
    std::int32_t paper = 0, media = 0, kind = 0, percent = 0;
    // A failed read leaves the input's earlier values in place.
    if (table_.GetInputByLocation(from, &paper, &media, &kind, &percent, device_) != 0) return;
    // Not checked for null: `into` must be one of kConfigLocations, as it is in each call here.
    InputConfig* input = values_.Input(into);
    // Only location 13 has its own paper column, so input 15 uses that column when the rule is 13
    // and the ordinary one otherwise.
    input->paper =
        ConvertPaperSize(tables_, paper, from == 15 ? rules_.paper_location_of_15 : from);
    input->media = ConvertMediaType(tables_, media);
    input->kind = kind;
  }

  void FullModel(const std::string& description) {
    values_.model = description.find("v-KORALT38") != std::string::npos ? 1 : 2;
    values_.model_text = OptionText(tables_, description);
  }

  void Options() {
    values_.external_lcf = block_.large_capacity_feeder;
    values_.inserter = block_.inserter;
    values_.memory_size = block_.memory_size;
  }

  void Duplex() { values_.adu_state = block_.duplex_unit; }

  void Pedestal() {
    const CodeText& row = FindCode(rules_.pedestals, rules_.other_pedestal, block_.pedestal_setup);
    values_.pedestal = row.code;
    // Testing the row's device, not the raw setup, means that a setup of 4 without a row keeps the
    // code of other_pedestal. The text comes from the row in both cases.
    if (family_code_ == rules_.own_pedestal_numbers_family &&
        (row.device == 4 || row.device == 5)) {
      values_.pedestal = row.device;
    }
    values_.pedestal_text = TextOf(row);
  }

  void PunchUnit() {
    const CodeText& row =
        FindCode(rules_.punch_units, rules_.other_punch_unit, block_.hole_punch_type);
    values_.punch_unit = row.code;
    // The second family stores the code alone, and punch_text keeps what it held.
    if (full_) values_.punch_text = TextOf(row);
  }

  void SecondModel(const std::string& description) {
    values_.model = SecondFamilyModel(description);
  }

 private:
  // The row's text cut as an option text; "" for a row without one.
  std::string TextOf(const CodeText& row) const {
    // Id 0 is answered here, without asking the language source.
    return row.text_id == 0 ? std::string() : OptionText(tables_, texts_(row.text_id));
  }

  const CMvxPrinterSummaryTable& table_;
  const DeviceBlock& block_;
  int device_;
  std::int32_t family_code_;
  bool full_;
  bool second_;
  const ConfigTables& tables_;
  const FillRules& rules_;
  const TextSource& texts_;
  PrinterConfigValues& values_;
};

}  // namespace

bool FillFromSummaryTable(const CMvxPrinterSummaryTable& table, int device,
                          std::int32_t family_code, const ConfigTables& tables,
                          const FillRules& rules, const TextSource& texts,
                          const CancelCheck& cancelled, PrinterConfigValues* values) {
  Filler fill(table, device, family_code, tables, rules, texts, values);
  // Runs before the first poll, so even an immediate cancel can leave a new finisher behind.
  fill.Finisher();
  if (cancelled()) return false;
  fill.FamilyInputs();
  for (int location : {13, 15}) {
    if (cancelled()) return false;
    fill.Input(location, location);
  }
  if (cancelled()) return false;
  const std::string description = table.GetDeviceDescr(device);
  if (cancelled()) return false;
  if (fill.full()) {
    fill.FullModel(description);
    if (cancelled()) return false;
    fill.Options();
    if (cancelled()) return false;
    fill.Duplex();
    if (cancelled()) return false;
    fill.Pedestal();
    fill.PunchUnit();
  } else if (fill.second()) {
    fill.SecondModel(description);
    if (cancelled()) return false;
    fill.PunchUnit();
  }
  // No poll follows the last step: a cancel arriving during it still counts as a complete fill.
  return true;
}

}  // namespace mfd::mgmt
