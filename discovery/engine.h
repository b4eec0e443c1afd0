// The discovery engine: one per process. Holds the discovery switches and
// lists, the devices of the last run, and performs one run at a time on the
// caller's thread (the module's worker thread).
//
// A run searches the local printer ports, then (or, with Local off, only)
// the configured IP ranges and IPX, probing each candidate address over
// SNMP. Probes run on a bounded number of helper threads at once, but their
// results are listed and reported strictly in the order a sequential scan
// would give. With the SNMP probe, the addresses of the IP ranges are first
// asked the probe's first request all together from one socket (in blocks
// of kBatchBlock addresses), and only those that answer are probed, each as
// soon as it answers while the batch waits for the others; silent addresses
// give nothing in either scan, so the listed order is the same.
//
// A stop request ends the run at once: the SNMP probe's requests in flight
// (and the batch) are given up within 50 ms and give nothing, no device
// after the last one listed is listed, no new address is probed, the
// settings are saved and the end is reported as usual. Devices listed (and
// reported) before the stop stay listed. A replaced prober (set_prober) is
// not cancelled: its probes in flight finish and their results are dropped.
//
// Threads: Run on one thread at a time; Stop, the list and switch
// operations and the device getters from any thread (the engine locks its
// lists). The device-added hook runs on the thread of Run.
#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "discovery/device_probe.h"
#include "discovery/ip_range.h"
#include "discovery/ipx_stack.h"
#include "discovery/settings.h"

namespace mfd::discovery {

// Default number of probes in flight at once: a whole /24 network in one
// wave.
inline constexpr std::size_t kDefaultProbesInFlight = 256;

// Addresses asked together before the answering ones are probed: the
// largest range at once.
inline constexpr std::size_t kBatchBlock = 65536;
// Helpers probing the answering addresses of a block, at most.
inline constexpr std::size_t kBlockHelpers = 64;

class CDiscoveryEngine {
 public:
  // Identifies one address; the default is a DeviceProbe over SNMP.
  using Prober = std::function<std::optional<DiscoveredDevice>(const std::string& address,
                                                               int source)>;
  // Whether the device at `address` lists a print queue named `text`.
  using QueueMatcher = std::function<bool(const std::string& address, const std::string& text)>;
  // Which of many addresses answer at all; ends early once `stop` says so,
  // and tells `settled` of each address asked (index, answered) as soon as
  // that is known.
  using AnswerFilter = std::function<std::vector<bool>(
      const std::vector<std::string>& addresses, const std::function<bool()>& stop,
      const std::function<void(std::size_t, bool)>& settled)>;

  CDiscoveryEngine();
  CDiscoveryEngine(const CDiscoveryEngine&) = delete;
  CDiscoveryEngine& operator=(const CDiscoveryEngine&) = delete;

  // Set before the first run.
  // Called after each device added to the list, in order (NotifyDiscoveryClient(1)).
  void set_device_added(std::function<void()> hook) { device_added_ = std::move(hook); }
  // Called once in a run whose language library cannot be loaded; that
  // run's probes then all fail.
  void set_missing_language_report(std::function<void()> hook) {
    report_missing_language_ = std::move(hook);
  }
  void set_language_library(std::string name) { language_library_ = std::move(name); }
  // Replaces the SNMP probe (both or neither).
  void set_prober(Prober prober, QueueMatcher matcher);
  // 1 probes one address at a time.
  void set_max_probes_in_flight(std::size_t count) { max_in_flight_ = count == 0 ? 1 : count; }

  // One run; the result is unused.
  int Run();
  void Stop() { running_ = 0; }
  bool IsRunning() const { return running_ != 0; }

  // Registry settings (loaded at module load, saved after runs and settings
  // writes).
  void LoadSettings();
  void SaveSettings();

  void ClearIPRanges();
  void AddIPRange(const std::string& name, const std::string& text);
  void ClearIPXServers();
  void AddIPXServer(const std::string& name, const std::string& text);
  // List type 1: last-discovered IP, 2: last-discovered IPX; others ignored.
  void ClearLastDiscovered(int list_type);
  void AddLastDiscovered(const std::string& name, const std::string& text, int list_type);
  void SetIPEnabled(int value);
  void SetIPXEnabled(int value);
  void SetLocal(int value);
  void SetNetwork(int value);
  void SetTimeout(int value);
  DiscoverySettings GetSettings() const;

  std::size_t GetDeviceCount() const;
  // A copy of device `index`, or nullopt past the end.
  std::optional<DiscoveredDevice> GetDevice(std::size_t index) const;
  // Appends a device unless one with the same address text is listed.
  bool AddDevice(const DiscoveredDevice& device);

  // Whether the range texts accept `address` (dotted IPv4).
  bool IsInIPRanges(const std::string& address) const;

 private:
  struct Candidate {
    std::string address;
    int source = 2;
    bool check_running = true;  // false: started even after a stop
  };
  using CandidateAt = std::function<Candidate(std::size_t)>;

  void DiscoverLocalPrinters();
  void DiscoverPrinterPass(unsigned long flags);
  void DiscoverNetwork();
  void ScanIPRanges();
  void ScanIPRangesInBatches(const std::vector<Ipv4Range>& ranges);
  void ScanBlock(const std::vector<std::string>& block);
  void DiscoverIPX();
  void ProbeAll(const std::vector<Candidate>& candidates);
  void ProbeInOrder(std::size_t count, const CandidateAt& at);
  void ProbeSequentially(std::size_t count, const CandidateAt& at);
  void ListProbed(const DiscoveredDevice& device);
  void MatchQueueNames(const std::string& text);
  void ClearDevices();
  bool PrepareRun();

  mutable std::mutex mutex_;  // settings_ and devices_
  DiscoverySettings settings_;
  std::vector<std::shared_ptr<const DiscoveredDevice>> devices_;

  std::atomic<int> running_{0};
  IpxState ipx_;
  std::size_t max_in_flight_ = kDefaultProbesInFlight;
  std::string language_library_ = "KVdmlang.dll";
  std::function<void()> device_added_;
  std::function<void()> report_missing_language_;
  Prober custom_prober_;
  QueueMatcher custom_matcher_;
  // The probe, matcher and (for the SNMP probe) answer filter of the
  // current run.
  Prober probe_;
  QueueMatcher match_;
  AnswerFilter answering_;
};

}  // namespace mfd::discovery
