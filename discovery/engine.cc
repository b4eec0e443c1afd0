#include "discovery/engine.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <system_error>
#include <thread>

#include "discovery/ip_range.h"
#include "platform/snmp/address.h"
#include "platform/spooler/spooler.h"
#include "platform/win32/module.h"
#include "platform/win32/resource.h"
#include "platform/win32/trace.h"

namespace mfd::discovery {
namespace {

// Language texts of the two controller models the local path accepts.
constexpr UINT kAcceptedModel1 = 458;
constexpr UINT kAcceptedModel2 = 459;

// Candidates a probe helper may start ahead of the first result not yet
// listed, per helper: keeps the held results bounded when one address is
// slow.
constexpr std::size_t kLookaheadPerHelper = 4;

// The queue a printer without an address is matched by: the text after the
// last backslash of its port name, or the whole port name.
std::string QueueNameOf(const PRINTER_INFO_2A& printer) {
  const std::string port = printer.pPortName != nullptr ? printer.pPortName : "";
  const std::size_t slash = port.rfind('\\');
  return slash == std::string::npos ? port : port.substr(slash + 1);
}

}  // namespace

CDiscoveryEngine::CDiscoveryEngine() = default;

void CDiscoveryEngine::set_prober(Prober prober, QueueMatcher matcher) {
  custom_prober_ = std::move(prober);
  custom_matcher_ = std::move(matcher);
}

// --- Settings and lists --------------------------------------------------------

void CDiscoveryEngine::LoadSettings() {
  DiscoverySettings loaded = GetSettings();
  LoadDiscoverySettings(&loaded);
  std::lock_guard<std::mutex> lock(mutex_);
  settings_ = std::move(loaded);
}

void CDiscoveryEngine::SaveSettings() {
  DiscoverySettings settings;
  std::vector<NetworkDeviceAddress> found;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    settings = settings_;
    for (std::size_t i = 0; i < devices_.size(); ++i) {
      if (devices_[i]->source == 2) found.push_back({i, devices_[i]->address, devices_[i]->is_ipx});
    }
  }
  SaveDiscoverySettings(settings, found);
}

void CDiscoveryEngine::ClearIPRanges() {
  std::lock_guard<std::mutex> lock(mutex_);
  settings_.ip_ranges.clear();
}

void CDiscoveryEngine::AddIPRange(const std::string& name, const std::string& text) {
  std::lock_guard<std::mutex> lock(mutex_);
  settings_.ip_ranges.push_back({name, text});
}

void CDiscoveryEngine::ClearIPXServers() {
  std::lock_guard<std::mutex> lock(mutex_);
  settings_.ipx_servers.clear();
}

void CDiscoveryEngine::AddIPXServer(const std::string& name, const std::string& text) {
  std::lock_guard<std::mutex> lock(mutex_);
  settings_.ipx_servers.push_back({name, text});
}

void CDiscoveryEngine::ClearLastDiscovered(int list_type) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (list_type == 1) settings_.last_ip.clear();
  if (list_type == 2) settings_.last_ipx.clear();
}

void CDiscoveryEngine::AddLastDiscovered(const std::string& name, const std::string& text,
                                         int list_type) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (list_type == 1) settings_.last_ip.push_back({name, text});
  if (list_type == 2) settings_.last_ipx.push_back({name, text});
}

void CDiscoveryEngine::SetIPEnabled(int value) {
  std::lock_guard<std::mutex> lock(mutex_);
  settings_.ip_enabled = value;
}

void CDiscoveryEngine::SetIPXEnabled(int value) {
  std::lock_guard<std::mutex> lock(mutex_);
  settings_.ipx_enabled = value;
}

void CDiscoveryEngine::SetLocal(int value) {
  std::lock_guard<std::mutex> lock(mutex_);
  settings_.local = value;
}

void CDiscoveryEngine::SetNetwork(int value) {
  std::lock_guard<std::mutex> lock(mutex_);
  settings_.network = value;
}

void CDiscoveryEngine::SetTimeout(int value) {
  std::lock_guard<std::mutex> lock(mutex_);
  settings_.timeout = value;
}

DiscoverySettings CDiscoveryEngine::GetSettings() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return settings_;
}

bool CDiscoveryEngine::IsInIPRanges(const std::string& address) const {
  std::optional<std::uint32_t> value = ParseIpv4(address);
  if (!value) return false;
  std::lock_guard<std::mutex> lock(mutex_);
  for (const SettingEntry& entry : settings_.ip_ranges) {
    Ipv4Range range;
    if (ParseIpRange(entry.text, &range) == RangeStatus::kOk && range.first <= *value &&
        *value <= range.last) {
      return true;
    }
  }
  return false;
}

// --- Devices ---------------------------------------------------------------------

std::size_t CDiscoveryEngine::GetDeviceCount() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return devices_.size();
}

std::optional<DiscoveredDevice> CDiscoveryEngine::GetDevice(std::size_t index) const {
  std::lock_guard<std::mutex> lock(mutex_);
  if (index >= devices_.size()) return std::nullopt;
  return *devices_[index];
}

bool CDiscoveryEngine::AddDevice(const DiscoveredDevice& device) {
  std::lock_guard<std::mutex> lock(mutex_);
  for (const auto& listed : devices_) {
    if (listed->address == device.address) return false;
  }
  devices_.push_back(std::make_shared<const DiscoveredDevice>(device));
  return true;
}

void CDiscoveryEngine::ClearDevices() {
  std::lock_guard<std::mutex> lock(mutex_);
  devices_.clear();
}

// --- A run -----------------------------------------------------------------------

bool CDiscoveryEngine::PrepareRun() {
  mfd::win32::Library language(language_library_);
  if (!language) {
    Trace("CDiscoveryEngine::Run: %s: %s", language_library_.c_str(),
          mfd::win32::LastLoadError().c_str());
    if (report_missing_language_) report_missing_language_();
    probe_ = [](const std::string&, int) { return std::optional<DiscoveredDevice>(); };
    match_ = [](const std::string&, const std::string&) { return false; };
    answering_ = nullptr;
    return false;
  }
  if (custom_prober_) {
    probe_ = custom_prober_;
    match_ = custom_matcher_;
    answering_ = nullptr;
    return true;
  }
  auto probe = std::make_shared<DeviceProbe>(
      mfd::win32::LoadStringText(language.get(), kAcceptedModel1).value_or(""),
      mfd::win32::LoadStringText(language.get(), kAcceptedModel2).value_or(""));
  // A stop gives up the probes in flight at once: their addresses would be
  // dropped anyway, and a silent one would hold the run for its time-outs.
  probe_ = [this, probe](const std::string& address, int source) {
    return probe->Probe(address, source, [this] { return running_ == 0; });
  };
  match_ = [probe](const std::string& address, const std::string& text) {
    return probe->MatchQueueName(address, text);
  };
  answering_ = [probe](const std::vector<std::string>& addresses,
                       const std::function<bool()>& stop,
                       const std::function<void(std::size_t, bool)>& settled) {
    return probe->Answering(addresses, stop, settled);
  };
  return true;
}

int CDiscoveryEngine::Run() {
  running_ = 1;
  ClearDevices();
  PrepareRun();
  const DiscoverySettings settings = GetSettings();
  if (settings.local != 0) DiscoverLocalPrinters();
  if (running_ != 0 && settings.network != 0) DiscoverNetwork();
  SaveSettings();
  DiscoverySettings reloaded = GetSettings();
  LoadIpLists(&reloaded);
  LoadIpxLists(&reloaded);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    settings_.ip_ranges = std::move(reloaded.ip_ranges);
    settings_.last_ip = std::move(reloaded.last_ip);
    settings_.ip_enabled = reloaded.ip_enabled;
    settings_.ipx_servers = std::move(reloaded.ipx_servers);
    settings_.last_ipx = std::move(reloaded.last_ipx);
    settings_.ipx_enabled = reloaded.ipx_enabled;
  }
  probe_ = nullptr;
  match_ = nullptr;
  answering_ = nullptr;
  return 1;
}

void CDiscoveryEngine::DiscoverNetwork() {
  const DiscoverySettings settings = GetSettings();
  if (settings.ip_enabled != 0) ScanIPRanges();
  if (running_ != 0 && settings.ipx_enabled != 0 && settings.local == 0) DiscoverIPX();
}

void CDiscoveryEngine::DiscoverLocalPrinters() {
  if (GetSettings().ipx_enabled != 0) DiscoverIPX();
  DiscoverPrinterPass(PRINTER_ENUM_LOCAL);
  // This system stands in for the NT line: connections are a pass of their own.
  DiscoverPrinterPass(PRINTER_ENUM_CONNECTIONS);
}

void CDiscoveryEngine::DiscoverPrinterPass(unsigned long flags) {
  if (running_ == 0) return;
  DWORD needed = 0;
  DWORD returned = 0;
  std::vector<BYTE> buffer;
  if (!EnumPrintersA(flags, nullptr, 2, nullptr, 0, &needed, &returned)) {
    if (GetLastError() != ERROR_INSUFFICIENT_BUFFER) return;
    buffer.assign(needed, 0);
    if (!EnumPrintersA(flags, nullptr, 2, buffer.data(), needed, &needed, &returned)) return;
  }
  const auto* printers = reinterpret_cast<const PRINTER_INFO_2A*>(buffer.data());
  const DiscoverySettings settings = GetSettings();
  // Printers with an address are probed together; a printer without one is
  // matched against the devices listed so far, after the probes before it.
  std::vector<Candidate> pending;
  for (DWORD i = 0; i < returned; ++i) {
    const PRINTER_INFO_2A& printer = printers[i];
    std::string text = PortToAddress(printer.pPortName != nullptr ? printer.pPortName : "");
    GenAddress address(text.c_str());
    if ((text.empty() || !address.valid()) && printer.pComment != nullptr &&
        printer.pComment[0] != '\0') {
      address = GenAddress(printer.pComment);
    }
    const Address::addr_type type = address.get_type();
    if (type == Address::type_ip || type == Address::type_ipx) {
      if ((type == Address::type_ip && settings.ip_enabled != 0) ||
          (type == Address::type_ipx && settings.ipx_enabled != 0)) {
        pending.push_back({address.get_printable(), 1, true});
      }
      continue;
    }
    ProbeAll(pending);
    pending.clear();
    if (running_ == 0) return;
    MatchQueueNames(QueueNameOf(printer));
  }
  ProbeAll(pending);
}

void CDiscoveryEngine::MatchQueueNames(const std::string& text) {
  for (std::size_t i = 0; running_ != 0; ++i) {
    std::shared_ptr<const DiscoveredDevice> device;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (i >= devices_.size()) return;
      device = devices_[i];
    }
    if (device->source != 2 || !device->is_ipx) continue;
    if (!match_(device->address, text)) continue;
    auto changed = std::make_shared<DiscoveredDevice>(*device);
    changed->source = 1;
    std::lock_guard<std::mutex> lock(mutex_);
    if (i < devices_.size() && devices_[i] == device) devices_[i] = std::move(changed);
  }
}

void CDiscoveryEngine::ScanIPRanges() {
  const DiscoverySettings settings = GetSettings();
  std::vector<Candidate> known;
  for (const SettingEntry& entry : settings.last_ip) {
    if (IsInIPRanges(entry.text)) known.push_back({entry.text, 2, false});
  }
  std::vector<Ipv4Range> ranges;
  std::uint64_t total = known.size();
  for (const SettingEntry& entry : settings.ip_ranges) {
    Ipv4Range range;
    switch (ParseIpRange(entry.text, &range)) {
      case RangeStatus::kOk:
        ranges.push_back(range);
        total += range.size();
        break;
      case RangeStatus::kMalformed:
        Trace("CDiscoveryEngine::ScanIPRanges: range \"%s\" skipped: not two IPv4 addresses",
              entry.text.c_str());
        break;
      case RangeStatus::kTooLarge:
        Trace("CDiscoveryEngine::ScanIPRanges: range \"%s\" skipped: more than %llu addresses",
              entry.text.c_str(), static_cast<unsigned long long>(kMaxRangeAddresses));
        break;
    }
  }
  if (answering_) {
    ProbeAll(known);
    ScanIPRangesInBatches(ranges);
    return;
  }
  ProbeInOrder(static_cast<std::size_t>(total), [&](std::size_t index) {
    if (index < known.size()) return known[index];
    std::uint64_t offset = index - known.size();
    for (const Ipv4Range& range : ranges) {
      if (offset < range.size()) {
        return Candidate{FormatIpv4(static_cast<std::uint32_t>(range.first + offset)), 2, true};
      }
      offset -= range.size();
    }
    return Candidate{};  // not reached: total counts every address
  });
}

// The range addresses in order, a block at a time.
void CDiscoveryEngine::ScanIPRangesInBatches(const std::vector<Ipv4Range>& ranges) {
  std::vector<std::string> block;
  for (const Ipv4Range& range : ranges) {
    for (std::uint64_t offset = 0; offset < range.size() && running_ != 0; ++offset) {
      block.push_back(FormatIpv4(static_cast<std::uint32_t>(range.first + offset)));
      if (block.size() == kBatchBlock) {
        ScanBlock(block);
        block.clear();
      }
    }
  }
  if (running_ != 0) ScanBlock(block);
}

// Asks the whole block at once on a thread of its own. Helpers probe each
// address as it answers; this thread lists the results in address order,
// each as soon as every address before it is settled (silent, or probed),
// as a scan of one address at a time would. One probe at a time: the
// answering addresses are probed after the batch, in order.
void CDiscoveryEngine::ScanBlock(const std::vector<std::string>& block) {
  if (block.empty() || running_ == 0) return;
  const auto stopped = [this] { return running_ == 0; };
  if (max_in_flight_ == 1) {
    const std::vector<bool> answered = answering_(block, stopped, nullptr);
    std::vector<Candidate> answering;
    for (std::size_t i = 0; i < block.size(); ++i) {
      if (answered[i]) answering.push_back({block[i], 2, true});
    }
    ProbeAll(answering);
    return;
  }
  enum : char { kUnsettled, kSilent, kAnswered };
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<char> state(block.size(), kUnsettled);
  std::deque<std::size_t> queue;  // answered, not yet taken by a helper
  bool closed = false;            // the batch is over: nothing more is queued
  std::size_t listing = 0;        // the next address to list
  std::size_t answered_ahead = 0;  // answered addresses not yet listed
  std::map<std::size_t, std::optional<DiscoveredDevice>> results;
  std::vector<std::thread> helpers;  // started by the batch thread as addresses answer
  // Takes queued addresses until the queue is closed and empty; after a stop
  // it settles them without probing.
  const std::function<void(bool)> drain = [&](bool wait) {
    for (;;) {
      std::size_t index;
      {
        std::unique_lock<std::mutex> lock(mutex);
        if (wait) changed.wait(lock, [&] { return closed || !queue.empty(); });
        if (queue.empty()) return;
        index = queue.front();
        queue.pop_front();
      }
      std::optional<DiscoveredDevice> found;
      if (running_ != 0) found = probe_(block[index], 2);
      {
        std::lock_guard<std::mutex> lock(mutex);
        results[index] = std::move(found);
      }
      changed.notify_all();
    }
  };
  // On the batch thread only.
  bool helpers_failed = false;
  const auto settle = [&](std::size_t index, bool answered) {
    {
      std::lock_guard<std::mutex> lock(mutex);
      if (state[index] != kUnsettled) return;
      state[index] = answered ? kAnswered : kSilent;
      if (answered) {
        queue.push_back(index);
        ++answered_ahead;
      }
      // A silent address wakes no one unless the lister waits for it with
      // an answer behind it: a large range settles tens of thousands of
      // them, mostly with nothing to list.
      if (!answered && (index != listing || answered_ahead == 0)) return;
    }
    changed.notify_all();
    if (answered && !helpers_failed &&
        helpers.size() < std::min(max_in_flight_, kBlockHelpers)) {
      try {
        helpers.emplace_back(drain, true);
      } catch (const std::system_error&) {
        helpers_failed = true;  // fewer helpers; with none, the batch thread probes
      }
    }
  };
  const auto batch = [&] {
    const std::vector<bool> answered = answering_(block, stopped, settle);
    // Addresses the batch could not ask count as answering; a stop leaves
    // the rest silent.
    for (std::size_t i = 0; i < block.size(); ++i) settle(i, answered[i]);
    {
      std::lock_guard<std::mutex> lock(mutex);
      closed = true;
    }
    changed.notify_all();
    if (helpers.empty()) drain(false);
  };
  std::thread batcher;
  try {
    batcher = std::thread(batch);
  } catch (const std::system_error&) {
    batch();
  }
  for (;;) {
    std::optional<DiscoveredDevice> found;
    {
      std::unique_lock<std::mutex> lock(mutex);
      // A stop is looked at before each address that lists something, as
      // in the other scans; silent ones list nothing and pass in one go.
      if (listing == block.size() || running_ == 0) break;
      const bool ready = changed.wait_for(lock, std::chrono::milliseconds(50), [&] {
        while (listing < block.size() && state[listing] == kSilent) ++listing;
        return listing == block.size() ||
               (state[listing] == kAnswered && results.count(listing) != 0);
      });
      if (!ready || listing == block.size()) continue;
      found = std::move(results[listing++]);
      --answered_ahead;
    }
    // Outside the lock: listing reports to the caller, who may take time.
    if (found) ListProbed(*found);
  }
  if (batcher.joinable()) batcher.join();
  for (std::thread& helper : helpers) helper.join();
}

void CDiscoveryEngine::DiscoverIPX() {
  if (!ipx_.started && !StartSapNameService(&ipx_)) return;
  const DiscoverySettings settings = GetSettings();
  std::vector<Candidate> candidates;
  for (const SettingEntry& entry : settings.last_ipx) candidates.push_back({entry.text, 2, false});
  ProbeAll(candidates);
  candidates.clear();
  if (ipx_.provider_kind == 4 && !settings.ipx_servers.empty()) {
    for (const SettingEntry& server : settings.ipx_servers) {
      if (running_ == 0) break;
      for (std::string& address : ScanNetWareServer(server.text)) {
        candidates.push_back({std::move(address), 2, true});
      }
    }
  } else {
    for (std::string& address : LookUpSapServices(ipx_)) {
      candidates.push_back({std::move(address), 2, true});
    }
  }
  ProbeAll(candidates);
}

void CDiscoveryEngine::ListProbed(const DiscoveredDevice& device) {
  if (AddDevice(device) && device_added_) device_added_();
}

void CDiscoveryEngine::ProbeAll(const std::vector<Candidate>& candidates) {
  ProbeInOrder(candidates.size(), [&](std::size_t index) { return candidates[index]; });
}

// The order of one address at a time, on this thread.
void CDiscoveryEngine::ProbeSequentially(std::size_t count, const CandidateAt& at) {
  for (std::size_t index = 0; index < count; ++index) {
    const Candidate candidate = at(index);
    if (candidate.check_running && running_ == 0) return;
    if (std::optional<DiscoveredDevice> found = probe_(candidate.address, candidate.source)) {
      ListProbed(*found);
    }
  }
}

// Helpers take candidates in order and probe them; this thread lists the
// results in candidate order as they become available. A candidate that
// must look at the stop request is neither started nor listed after a stop,
// and neither is any candidate after it.
void CDiscoveryEngine::ProbeInOrder(std::size_t count, const CandidateAt& at) {
  if (count == 0) return;
  const std::size_t helpers = std::min(max_in_flight_, count);
  if (helpers == 1) {
    ProbeSequentially(count, at);
    return;
  }
  const std::size_t lookahead = helpers * kLookaheadPerHelper;

  std::mutex mutex;
  std::condition_variable changed;
  std::size_t next = 0;       // next candidate to start
  std::size_t end = count;    // first candidate that will not start
  std::size_t listed = 0;     // candidates whose result was listed
  std::map<std::size_t, std::optional<DiscoveredDevice>> results;

  auto helper = [&] {
    for (;;) {
      Candidate candidate;
      std::size_t index;
      {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [&] { return next >= end || next < listed + lookahead; });
        if (next >= end) return;
        index = next;
        candidate = at(index);
        if (candidate.check_running && running_ == 0) {
          end = index;
          changed.notify_all();
          return;
        }
        ++next;
      }
      std::optional<DiscoveredDevice> found = probe_(candidate.address, candidate.source);
      {
        std::lock_guard<std::mutex> lock(mutex);
        results[index] = std::move(found);
      }
      changed.notify_all();
    }
  };

  std::vector<std::thread> threads;
  threads.reserve(helpers);
  for (std::size_t i = 0; i < helpers; ++i) {
    try {
      threads.emplace_back(helper);
    } catch (const std::system_error&) {
      break;  // fewer helpers; none at all falls back below
    }
  }
  if (threads.empty()) {
    ProbeSequentially(count, at);
    return;
  }
  for (;;) {
    std::optional<DiscoveredDevice> found;
    {
      std::unique_lock<std::mutex> lock(mutex);
      // As in a scan of one address at a time, the stop request is looked at
      // before each address: answers of later addresses already sent are
      // dropped.
      if (listed < end && at(listed).check_running && running_ == 0) end = listed;
      changed.wait(lock, [&] { return listed >= end || results.count(listed) != 0; });
      if (listed >= end) break;
      auto it = results.find(listed);
      found = std::move(it->second);
      results.erase(it);
      ++listed;
    }
    changed.notify_all();
    // Outside the lock: listing reports to the caller, who may take time.
    if (found) ListProbed(*found);
  }
  // A stop seen above moved the end under helpers waiting for lookahead
  // room: wake them, or nothing else would and the joins would never end.
  changed.notify_all();
  for (std::thread& thread : threads) thread.join();
}

}  // namespace mfd::discovery
