// Port settings, read the same way whichever source the port comes from:
// the port monitors described in the registry, or the device URI of a CUPS
// queue (rules in device_uri.cc). Callers never open port-monitor keys
// themselves.
//
// Registry ports: every subkey of HKEY_LOCAL_MACHINE
// "SYSTEM\CurrentControlSet\Control\Print\Monitors\<monitor>\Ports", and of
// "...\Print\Providers\Internet Print Provider\Ports" (monitor
// kInternetProvider); their REG_SZ and REG_DWORD values are the settings.
// A registry port wins over a CUPS port of the same monitor and name.
//
// Settings of CUPS ports, by monitor:
//   kStandardTcpIpMonitor  "HostName" and "IPAddress" (one of them empty),
//                          "Queue" (texts); "PortNumber", "Protocol"
//                          (1 raw, 2 LPR) (numbers)
//   kAippMonitor,
//   kInternetProvider      "Url" (text)
//   kLocalMonitor          none
// Names of monitors, ports and values compare without regard to case.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/win32/types.h"

namespace mfd::spooler {

inline constexpr char kStandardTcpIpMonitor[] = "Standard TCP/IP Port";
inline constexpr char kAippMonitor[] = "AIPP Port";
inline constexpr char kLprMonitor[] = "LPR Port";
inline constexpr char kLocalMonitor[] = "Local Port";
inline constexpr char kInternetProvider[] = "Internet Print Provider";

inline constexpr DWORD kProtocolRaw = 1;
inline constexpr DWORD kProtocolLpr = 2;

struct PortSettings {
  std::string name;
  std::string monitor;
  std::vector<std::pair<std::string, std::string>> texts;
  std::vector<std::pair<std::string, DWORD>> numbers;

  std::optional<std::string> Text(std::string_view value) const;
  std::optional<DWORD> Number(std::string_view value) const;
};

// Ports read once, for many look-ups.
class PortTable {
 public:
  PortTable() = default;
  explicit PortTable(std::vector<PortSettings> ports);

  // The port of that monitor and name; null when there is none.
  const PortSettings* Find(std::string_view monitor, std::string_view port) const;
  // A text setting of that port; nullopt when the port or value is missing.
  std::optional<std::string> Text(std::string_view monitor, std::string_view port,
                                  std::string_view value) const;
  // In EnumPorts order: registry ports monitor by monitor, then CUPS ports.
  const std::vector<PortSettings>& ports() const { return ports_; }

 private:
  std::vector<PortSettings> ports_;
  std::unordered_map<std::string, std::size_t> index_;  // folded "monitor\nport"
};

// Every port of both sources, with its settings.
PortTable ReadPorts();

}  // namespace mfd::spooler
