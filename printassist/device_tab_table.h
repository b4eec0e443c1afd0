// The tab stocks a device knows, read from its tab-stock table over SNMP:
// one row per stock with its kind, name, tabs per bank and image shift.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace mfd::printassist {

struct DeviceTabRow {
  std::int32_t kind = 0;         // kinds 3 and 4 carry their own tabs per bank
  std::int32_t value6 = 0;
  std::int32_t value7 = 0;
  std::int32_t image_shift = 0;  // micrometres
  std::int32_t per_bank = 0;     // 0: the user enters it
  std::int32_t value8 = 0;
  std::string name;              // at most 99 bytes
};

// Far more stocks than a device offers; a device that answers without end
// stops here.
inline constexpr int kMaxTabStocks = 256;
inline constexpr std::size_t kMaxTabStockName = 99;

// The device's table (`ipx`: the address is an IPX address); nullopt when
// the device did not answer, had no rows, or a column could not be read.
std::optional<std::vector<DeviceTabRow>> ReadDeviceTabTable(const std::string& address, bool ipx);

}  // namespace mfd::printassist
