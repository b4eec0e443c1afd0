// The port settings of a printer port as one monitor keeps them, read
// through the spooler (platform/spooler/ports.h) whichever source the port
// comes from. A port name that is empty or holds "\" is no monitor's port.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/spooler/ports.h"

namespace mfd::mgmt {

using spooler::kAippMonitor;
using spooler::kInternetProvider;
using spooler::kLprMonitor;
using spooler::kStandardTcpIpMonitor;

// One monitor's ports, for many look-ups (a table build asks it for every
// printer).
class MonitorPorts {
 public:
  MonitorPorts() = default;
  // Reads the spooler's ports.
  explicit MonitorPorts(std::string_view monitor);
  // A view of ports the caller read once for several monitors.
  MonitorPorts(std::shared_ptr<const spooler::PortTable> ports, std::string_view monitor);

  // True when the monitor has the port.
  bool Has(std::string_view port) const;
  // A text setting of `port`; nullopt when the port or value is missing.
  std::optional<std::string> Value(std::string_view port, std::string_view value) const;

 private:
  const spooler::PortSettings* Find(std::string_view port) const;

  std::shared_ptr<const spooler::PortTable> ports_;
  std::string monitor_;
};

// One look-up each, for callers that ask once.
bool IsMonitorPort(std::string_view monitor, std::string_view port);
std::optional<std::string> MonitorPortValue(std::string_view monitor, std::string_view port,
                                            std::string_view value);

}  // namespace mfd::mgmt
