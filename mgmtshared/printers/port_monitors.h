// The port monitors' settings of a printer port, under HKEY_LOCAL_MACHINE
// "SYSTEM\CurrentControlSet\Control\Print\Monitors\<monitor>\Ports\<port>".
// A port name is one key name: a name that is empty or holds "\" is no
// monitor's port.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/registry/registry.h"

namespace mfd::mgmt {

inline constexpr char kStandardTcpIpMonitor[] = "Standard TCP/IP Port";
inline constexpr char kAippMonitor[] = "AIPP Port";
inline constexpr char kLprMonitor[] = "LPR Port";

// One monitor's "Ports" key, opened once for many look-ups (a table build
// asks it for every printer).
class MonitorPorts {
 public:
  MonitorPorts() = default;
  explicit MonitorPorts(std::string_view monitor);

  // True when the monitor has a key for `port`.
  bool Has(std::string_view port) const;
  // A REG_SZ value of `port`'s key; nullopt when the key or value is missing.
  std::optional<std::string> Value(std::string_view port, std::string_view value) const;

 private:
  registry::Key OpenPort(std::string_view port) const;

  registry::Key ports_;
};

// One look-up each, for callers that ask once.
bool IsMonitorPort(std::string_view monitor, std::string_view port);
std::optional<std::string> MonitorPortValue(std::string_view monitor, std::string_view port,
                                            std::string_view value);

}  // namespace mfd::mgmt
