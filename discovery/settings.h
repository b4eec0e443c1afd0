// The discovery settings in the registry: switches, IP ranges, IPX servers
// and the addresses found on the network by the last run, under
// HKEY_CURRENT_USER "Software\ZELMARCH\Vandrix ZELMARCH Client\Discovery".
//
// Loads and saves run on the thread that triggers them and fail silently: a
// key that cannot be opened is not loaded, one that cannot be created is not
// written. Values of any length are read; list values that are not REG_SZ
// count as absent. List values named by a decimal number are taken in
// numeric order ("2" before "10"), then any others in enumeration order.
#pragma once

#include <string>
#include <vector>

namespace mfd::discovery {

inline constexpr char kDiscoveryKey[] = "Software\\ZELMARCH\\Vandrix ZELMARCH Client\\Discovery";
// The probe's SNMP time-out lives under the second family's root.
inline constexpr char kProbeTimeoutKey[] = "Software\\QUELT\\Vandrix QUELT Client";
// No socket sends a million datagrams a second: a larger SendRate is a typo.
inline constexpr unsigned long kMaxSendRate = 1000000;

// One list value: its registry value name ("0", "1", ... or "temp" for an
// entry added through the settings element) and its text.
struct SettingEntry {
  std::string name;
  std::string text;
  friend bool operator==(const SettingEntry&, const SettingEntry&) = default;
};

struct DiscoverySettings {
  std::vector<SettingEntry> ip_ranges;
  std::vector<SettingEntry> last_ip;
  std::vector<SettingEntry> ipx_servers;
  std::vector<SettingEntry> last_ipx;
  int ip_enabled = 1;
  int ipx_enabled = 1;
  int local = 0;
  int network = 1;
  int timeout = 2000;
};

// A device address the last run found on the network, with its index in
// that run's device list (the value name it is saved under).
struct NetworkDeviceAddress {
  std::size_t index = 0;
  std::string address;
  bool is_ipx = false;
};

// Everything at load time: Timeout, Local and Network, then both sides'
// lists. Leaves `settings` untouched when the key is missing.
void LoadDiscoverySettings(DiscoverySettings* settings);
// The IP side (ranges, last-discovered IP, IPEnabled) and the IPX side
// (servers, last-discovered IPX, IPXEnabled); each list is replaced only
// when its key opens.
void LoadIpLists(DiscoverySettings* settings);
void LoadIpxLists(DiscoverySettings* settings);

// Writes every list under fresh index names, the two protocol switches as
// their keys' default values and Local, Network and Timeout under the key;
// the last-discovered lists become exactly `found`.
void SaveDiscoverySettings(const DiscoverySettings& settings,
                           const std::vector<NetworkDeviceAddress>& found);

// Whether the key exists.
bool DiscoveryKeyExists();

// SNMP time-out (hundredths of a second) of the probes: the `TimeOut` value
// under kProbeTimeoutKey, else `fallback`; their retries: the `Retries`
// value there, else `fallback`. LocalDiscovery: whether the management
// server's local-discovery dialog is open (value 1).
unsigned long ProbeTimeout(unsigned long fallback);
int ProbeRetries(int fallback);
// First requests a second when many addresses are asked at once: the
// `SendRate` value under kProbeTimeoutKey, else `fallback`, which also
// stands for 0 and for rates above kMaxSendRate.
unsigned long ProbeSendRate(unsigned long fallback);
bool LocalDiscoveryRequested();

}  // namespace mfd::discovery
