// What a printer-configuration object of the management servers reports:
// the device's options and inputs in the driver's codes, kept per object
// (each client reads what its own InitPrinter found). A new object reports
// zeros, empty texts and a successful SNMP read.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace mfd::mgmt {

// Input locations the getters serve, in slot order.
inline constexpr std::array<int, 7> kConfigLocations = {3, 4, 5, 8, 9, 13, 15};
// The location the getters answer with E_NOTIMPL.
inline constexpr int kUnservedLocation = 14;

struct InputConfig {
  std::int32_t paper = 0;  // driver paper index
  std::int32_t media = 0;  // driver media index
  std::int32_t kind = 0;   // media kind as the device reports it
};

struct PrinterConfigValues {
  std::int32_t model = 0;
  std::int32_t pedestal = 0;
  std::int32_t finisher = 0;
  std::int32_t punch_unit = 0;
  std::int32_t memory_size = 0;
  std::int32_t adu_state = 0;
  std::int32_t external_lcf = 0;
  std::int32_t inserter = 0;
  std::int32_t snmp_success = 1;
  std::array<InputConfig, kConfigLocations.size()> inputs{};
  // ANSI bytes, at most the server's ConfigTables::max_option_text.
  std::string model_text;
  std::string pedestal_text;
  std::string finisher_text;
  std::string punch_text;

  // The slot of a served location, or null.
  InputConfig* Input(int location);
  const InputConfig* Input(int location) const;
};

}  // namespace mfd::mgmt
