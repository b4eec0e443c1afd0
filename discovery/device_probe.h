// Identification of one address over SNMPv1 GET requests: whether a device
// answers and what it is (name, type, controller, location, model).
//
// Two paths: while the management server's local-discovery dialog is open
// (registry value LocalDiscovery = 1) only devices of the two known model
// families are accepted; otherwise any device that answers the standard
// printer objects is. That switch, the time-out, the retries and the send
// rate are read from the registry once, when the probe is made (one probe
// serves one run). Each probe uses an SNMP session of its own and changes no
// state, so several threads may probe with one DeviceProbe at once.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace mfd::discovery {

// First requests a probe sends a second when it asks many addresses at once,
// unless the registry's SendRate says otherwise: a /16 takes 1.3 s to ask,
// and its silent addresses are given up two time-outs after that.
inline constexpr unsigned long kDefaultSendRate = 50000;

// One device found by a probe; the engine lists these in the order found.
struct DiscoveredDevice {
  std::string address;  // printable form: dotted IPv4 or IPX network:node
  bool is_ipx = false;
  std::optional<std::string> name;
  std::optional<std::string> mac;
  std::optional<std::string> type;
  std::optional<std::string> controller;
  std::optional<std::string> location;
  std::optional<std::string> mib_version;
  std::optional<std::string> model;
  int tandem = 0;
  int status = 0;
  int source = 2;  // 1 local printer port, 2 network
};

class DeviceProbe {
 public:
  // The two controller models (language texts 458 and 459) the
  // local-discovery path accepts, compared ignoring case.
  DeviceProbe(std::string accepted_model1, std::string accepted_model2);

  // The device at `address` (dotted IPv4 or IPX text), or nullopt when it
  // does not answer, is not identified, or the address does not parse.
  // Blocks for one SNMP time-out (with retries) on a silent address, up to
  // three for an agent that answers with error statuses. Once `stop` (when
  // given; asked at least every 50 ms while an answer is awaited) returns
  // true, the request in flight is given up and the probe gives nullopt, so
  // a stopped run need not wait out the time-outs of silent addresses.
  std::optional<DiscoveredDevice> Probe(const std::string& address, int source,
                                        const std::function<bool()>& stop = {}) const;

  // Which of `addresses` (dotted IPv4) answer the probe's first request at
  // all, asked from one socket at the send rate (first requests a second;
  // retries are paced apart at the same rate) with the probe's time-out and
  // retries: the others would give Probe nothing. An address is taken as
  // answering when the batch could not ask it. Ends early, leaving the rest
  // unanswered, once `stop` returns true. `settled` hears of each address
  // asked (its index, and whether it answered) as soon as that is known.
  std::vector<bool> Answering(const std::vector<std::string>& addresses,
                              const std::function<bool()>& stop,
                              const std::function<void(std::size_t, bool)>& settled) const;

  // Whether one of the print-queue names the device at `address` lists
  // equals `text` (walks the private queue-name column).
  bool MatchQueueName(const std::string& address, const std::string& text) const;

 private:
  std::optional<DiscoveredDevice> ProbeLocal(const std::string& address,
                                             const std::function<bool()>& stop) const;
  std::optional<DiscoveredDevice> ProbeNetwork(const std::string& address,
                                               const std::function<bool()>& stop) const;

  std::string accepted_model1_;
  std::string accepted_model2_;
  bool local_;
  unsigned long local_timeout_;
  unsigned long network_timeout_;
  int retries_;
  unsigned long send_rate_;
};

}  // namespace mfd::discovery
