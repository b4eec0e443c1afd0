/*
 * Gathers the ports of the registry and of the CUPS queues into one table and answers look-ups by
 * monitor and port name. ReadPorts lists the registry's first and the table keeps the first of
 * each pair, which gives them precedence. The ports stay in that order in a vector, and the index
 * maps a folded key to a position in it.
 */
#include "platform/spooler/ports.h"

#include "platform/spooler/cups_source.h"
#include "platform/spooler/registry_source.h"
#include "platform/win32/ascii.h"

namespace mfd::spooler {
namespace {

// The line break keeps the parts apart: "ab" with "c" and "a" with "bc" give different keys.
std::string IndexKey(std::string_view monitor, std::string_view port) {
  return win32::LowerAscii(monitor) + "\n" + win32::LowerAscii(port);
}

template <typename Value>
std::optional<Value> Lookup(const std::vector<std::pair<std::string, Value>>& values,
                            std::string_view name) {
  for (const auto& [key, value] : values) {
    if (win32::EqualsNoCase(key, name)) return value;
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> PortSettings::Text(std::string_view value) const {
  return Lookup(texts, value);
}

std::optional<DWORD> PortSettings::Number(std::string_view value) const {
  return Lookup(numbers, value);
}

PortTable::PortTable(std::vector<PortSettings> ports) {
  for (PortSettings& port : ports) {
    // The first port of a monitor and name stays: the registry's comes first.
    if (index_.emplace(IndexKey(port.monitor, port.name), ports_.size()).second) {
      ports_.push_back(std::move(port));
    }
  }
}

// The pointer leads into the table's own vector and must not be kept longer than the table.
const PortSettings* PortTable::Find(std::string_view monitor, std::string_view port) const {
  auto it = index_.find(IndexKey(monitor, port));
  return it == index_.end() ? nullptr : &ports_[it->second];
}

std::optional<std::string> PortTable::Text(std::string_view monitor, std::string_view port,
                                           std::string_view value) const {
  const PortSettings* settings = Find(monitor, port);
  return settings != nullptr ? settings->Text(value) : std::nullopt;
}

PortTable ReadPorts() {
  std::vector<PortSettings> ports = RegistryPorts();
  for (CupsQueue& queue : ReadCupsQueues().queues) {
    if (queue.port) ports.push_back(std::move(*queue.port));
  }
  return PortTable(std::move(ports));
}

}  // namespace mfd::spooler
