/*
 * Maps a location to the slot at the same position in kConfigLocations: 8 stands fourth there and
 * gives inputs[3], while an unlisted location gives null.
 */
#include "mgmtshared/printerconfig/config_values.h"

#include <algorithm>
#include <utility>

namespace mfd::mgmt {

const InputConfig* PrinterConfigValues::Input(int location) const {
  const auto at = std::find(kConfigLocations.begin(), kConfigLocations.end(), location);
  return at == kConfigLocations.end() ? nullptr : &inputs[at - kConfigLocations.begin()];
}

InputConfig* PrinterConfigValues::Input(int location) {
  return const_cast<InputConfig*>(std::as_const(*this).Input(location));
}

}  // namespace mfd::mgmt
