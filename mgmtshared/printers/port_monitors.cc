// Port-monitor keys of a port.

#include "mgmtshared/printers/port_monitors.h"

#include "platform/spooler/spooler.h"

namespace mfd::mgmt {

MonitorPorts::MonitorPorts(std::string_view monitor)
    : ports_(registry::Key::Open(
          HKEY_LOCAL_MACHINE,
          std::string(spooler::kMonitorsKey) + "\\" + std::string(monitor) + "\\Ports",
          KEY_READ)) {}

registry::Key MonitorPorts::OpenPort(std::string_view port) const {
  // A port name from the spooler must not walk to another key.
  if (!ports_ || port.empty() || port.find('\\') != std::string_view::npos) return {};
  return registry::Key::Open(ports_.get(), port, KEY_QUERY_VALUE);
}

bool MonitorPorts::Has(std::string_view port) const {
  return static_cast<bool>(OpenPort(port));
}

std::optional<std::string> MonitorPorts::Value(std::string_view port,
                                               std::string_view value) const {
  registry::Key key = OpenPort(port);
  if (!key) return std::nullopt;
  return key.GetString(value);
}

bool IsMonitorPort(std::string_view monitor, std::string_view port) {
  return MonitorPorts(monitor).Has(port);
}

std::optional<std::string> MonitorPortValue(std::string_view monitor, std::string_view port,
                                            std::string_view value) {
  return MonitorPorts(monitor).Value(port, value);
}

}  // namespace mfd::mgmt
