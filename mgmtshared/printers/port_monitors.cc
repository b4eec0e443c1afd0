// Port settings of one monitor, through the spooler.

#include "mgmtshared/printers/port_monitors.h"

namespace mfd::mgmt {

// Answers whether a monitor has a port and what its settings say, from a port table read before
// the look-ups. The table is shared and const, so several MonitorPorts can use one snapshot; ports
// added later are not seen. Has and Value both go through Find.
MonitorPorts::MonitorPorts(std::string_view monitor)
    : MonitorPorts(std::make_shared<const spooler::PortTable>(spooler::ReadPorts()), monitor) {}

MonitorPorts::MonitorPorts(std::shared_ptr<const spooler::PortTable> ports,
                           std::string_view monitor)
    : ports_(std::move(ports)), monitor_(monitor) {}

const spooler::PortSettings* MonitorPorts::Find(std::string_view port) const {
  // A default-constructed object has no table and so finds no port.
  if (!ports_ || port.empty() || port.find('\\') != std::string_view::npos) return nullptr;
  return ports_->Find(monitor_, port);
}

bool MonitorPorts::Has(std::string_view port) const { return Find(port) != nullptr; }

std::optional<std::string> MonitorPorts::Value(std::string_view port,
                                               std::string_view value) const {
  const spooler::PortSettings* settings = Find(port);
  if (settings == nullptr) return std::nullopt;
  return settings->Text(value);
}

// Reads the spooler's ports afresh on each call; a loop should keep one MonitorPorts instead.
bool IsMonitorPort(std::string_view monitor, std::string_view port) {
  return MonitorPorts(monitor).Has(port);
}

std::optional<std::string> MonitorPortValue(std::string_view monitor, std::string_view port,
                                            std::string_view value) {
  return MonitorPorts(monitor).Value(port, value);
}

}  // namespace mfd::mgmt
