// discover_devices: runs an asynchronous discovery of one IPv4 address range
// through the management-interface control and prints each device found:
// address, name, model, status and location.
//
//   discover_devices [--register] --range 127.0.8.1::127.0.8.6
//                    [--community TEXT] [--wait SECONDS]
//                    [--timeout HUNDREDTHS] [--retries N]
//
// --register registers the control and the element servers beside this
// program first (their DllRegisterServer, as regsvr32 would), in the
// registry that REGISTRY_ROOT names. --community is the SNMP read community
// for the devices' own values (default: the configured one). --timeout and
// --retries set the discovery's SNMP time-out per try (hundredths of a
// second; default 5000, that is 50 s) and retries (default 1) for this run:
// they are written to the discovery service's registry values before it
// starts and the previous values are put back at the end. Everything else
// goes through the control's public interface: Imgt and OnNotify.
//
// Exit status: 0 when the discovery ended (even with no device found) and
// after --help, which prints the usage; 1 on bad arguments (the option and
// what it takes, a bad range with the rule it breaks); 2 when the control
// cannot be created (an unregistered one with the command that registers
// it) or set up; 3 when the discovery did not end within the wait
// (--wait: 1 to 86400 seconds).
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/elements/mgtctl_idl.h"
#include "discovery/ip_range.h"
#include "platform/com/activation.h"
#include "platform/com/bstr.h"
#include "platform/com/dispatch_sink.h"
#include "platform/registry/registry.h"
#include "platform/win32/module.h"

namespace {

using mfd::com::ComPtr;
using mfd::com::Variant;

// Element ids the program reads (discovery data, settings, device values).
constexpr int kDiscDevices = 0x18002;
constexpr int kDiscName = 0x18004;
constexpr int kDiscController = 0x18006;
constexpr int kDiscLocation = 0x18007;
constexpr int kDiscAddress = 0x1800A;
constexpr int kDiscModel = 0x18011;
constexpr int kIpRange = 0x18075;
constexpr int kIpEnabled = 0x18079;
constexpr int kIpxEnabled = 0x1807A;
constexpr int kLocal = 0x1807B;
constexpr int kNetwork = 0x1807C;
constexpr int kReadCommunity = 996;
constexpr int kSysLocation = 1007;
constexpr int kPrinterStatus = 1066;

// Where the discovery service reads its probes' SNMP time-out and retries.
constexpr char kProbeSettingsKey[] = "Software\\QUELT\\Vandrix QUELT Client";
constexpr unsigned long kMaxTimeout = 360000;  // one hour, the SNMP layer's bound
constexpr unsigned long kMaxRetries = 100;
constexpr unsigned long kMaxWaitSeconds = 86400;

// Collects the discovery's events; they arrive on the service's thread.
class DiscoveryEvents : public mfd::com::DispatchSink {
 public:
  DiscoveryEvents() : DispatchSink(DIID__ImgtEvents) {
    On(mi_dispid::kOnNotify, [this](DISPPARAMS& params) {
      if (params.cArgs != 7) return DISP_E_MEMBERNOTFOUND;
      const MI_NOTIFY code = params.rgvarg[6].lVal;  // arguments arrive last first
      std::lock_guard lock(mutex_);
      if (code == MI_NOTIFY_ADDED_DEVICE) ++added_;
      if (code == MI_NOTIFY_DISCOVERY_COMPLETE) complete_ = true;
      changed_.notify_all();
      return S_OK;
    });
  }

  // False when the discovery did not end within `limit`.
  bool WaitForEnd(std::chrono::seconds limit) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, limit, [this] { return complete_; });
  }
  int added() {
    std::lock_guard lock(mutex_);
    return added_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  int added_ = 0;
  bool complete_ = false;
};

struct Options {
  bool register_servers = false;
  std::string range;
  std::string community;
  int wait_seconds = 120;
  std::optional<DWORD> timeout;
  std::optional<DWORD> retries;
};

// A whole decimal number from `minimum` to `maximum`, or nullopt.
std::optional<DWORD> ParseNumber(const char* text, unsigned long minimum, unsigned long maximum) {
  char* end = nullptr;
  errno = 0;
  const unsigned long value = std::strtoul(text, &end, 10);
  if (end == text || *end != '\0' || errno != 0 || text[0] == '-' || value < minimum ||
      value > maximum) {
    return std::nullopt;
  }
  return static_cast<DWORD>(value);
}

// What is wrong with the command line, naming the option; nullopt when
// `options` holds it.
std::optional<std::string> ParseOptions(int argc, char** argv, Options* options) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--register") {
      options->register_servers = true;
      continue;
    }
    if (arg != "--range" && arg != "--community" && arg != "--wait" && arg != "--timeout" &&
        arg != "--retries") {
      return "unknown option \"" + arg + "\"";
    }
    if (i + 1 >= argc) return arg + " needs a value";
    const char* value = argv[++i];
    const std::string quoted = std::string(", not \"") + value + "\"";
    if (arg == "--range") {
      options->range = value;
    } else if (arg == "--community") {
      options->community = value;
    } else if (arg == "--wait") {
      const std::optional<DWORD> seconds = ParseNumber(value, 1, kMaxWaitSeconds);
      if (!seconds) return "--wait takes whole seconds from 1 to " +
                           std::to_string(kMaxWaitSeconds) + quoted;
      options->wait_seconds = static_cast<int>(*seconds);
    } else if (arg == "--timeout") {
      if (!(options->timeout = ParseNumber(value, 1, kMaxTimeout))) {
        return "--timeout takes hundredths of a second from 1 to " +
               std::to_string(kMaxTimeout) + quoted;
      }
    } else if (!(options->retries = ParseNumber(value, 0, kMaxRetries))) {
      return "--retries takes a count from 0 to " + std::to_string(kMaxRetries) + quoted;
    }
  }
  if (options->range.empty()) return std::string("--range is missing");
  return std::nullopt;
}

// Why `text` is no range this program scans, or nullopt when it is one.
// The discovery service itself takes a reversed range as an empty one and
// reads past a single colon; a person who typed either meant something else.
std::optional<std::string> RangeProblem(const std::string& text) {
  const std::size_t separator = text.find("::");
  if (separator == std::string::npos) {
    return "a range is two addresses joined by \"::\", as in 127.0.8.1::127.0.8.6";
  }
  const std::string ends[] = {text.substr(0, separator), text.substr(separator + 2)};
  std::uint32_t addresses[2] = {};
  for (int i = 0; i < 2; ++i) {
    const std::optional<std::uint32_t> address = mfd::discovery::ParseIpv4(ends[i]);
    if (!address) {
      return "\"" + ends[i] +
             "\" is no IPv4 address: each end is four numbers from 0 to 255 joined by dots";
    }
    addresses[i] = *address;
  }
  const mfd::discovery::Ipv4Range range{addresses[0], addresses[1]};
  if (range.last < range.first) return "the first address comes after the last";
  if (range.size() > mfd::discovery::kMaxRangeAddresses) {
    return "a range holds at most 65,536 addresses; this one holds " +
           std::to_string(range.size());
  }
  return std::nullopt;
}

bool RegisterServers() {
  for (const char* name : {"snmpelem", "discsvc", "mgtctl"}) {
    mfd::win32::Library library(name);
    auto function =
        library ? library.Get<DllRegisterServerFunction>("DllRegisterServer") : nullptr;
    const HRESULT hr = function != nullptr ? function() : E_FAIL;
    if (FAILED(hr)) {
      std::fprintf(stderr, "discover_devices: cannot register %s (0x%08X)\n", name,
                   static_cast<unsigned>(hr));
      return false;
    }
  }
  return true;
}

// Why the control could not be created and what to do. A class that is not
// registered is the usual case: the servers were registered into another
// registry, or not at all.
void ReportControlNotCreated(HRESULT hr) {
  if (hr != REGDB_E_CLASSNOTREG) {
    std::fprintf(stderr, "discover_devices: cannot create the control (0x%08X)\n",
                 static_cast<unsigned>(hr));
    return;
  }
  const std::string bin = mfd::win32::ProgramFolder();
  std::fprintf(stderr,
               "discover_devices: cannot create the control (0x%08X): the management-interface "
               "control is not registered in the registry at %s.\n"
               "Run with --register, or register the servers as the README's \"Try each part\" "
               "does:\n"
               "    for server in snmpelem discsvc mgtctl; do %s/regsvr32 %s/$server.so; done\n",
               static_cast<unsigned>(hr), mfd::registry::RegistryRoot().c_str(), bin.c_str(),
               bin.c_str());
}

// One registry value of the discovery service, set for the life of this
// object; the value it had before (or its absence) comes back afterwards.
class ValueForRun {
 public:
  ValueForRun(const char* name, DWORD value) : name_(name) {
    key_ = mfd::registry::Key::Create(HKEY_CURRENT_USER, kProbeSettingsKey);
    if (!key_) return;
    previous_type_ = key_.GetType(name_);
    if (previous_type_) previous_ = key_.GetBinary(name_);
    set_ = key_.SetDword(name_, value) == ERROR_SUCCESS;
  }
  ~ValueForRun() {
    if (!set_) return;
    if (previous_type_ && previous_) {
      key_.SetBinary(name_, *previous_, *previous_type_);
    } else {
      key_.DeleteValue(name_);
    }
  }
  ValueForRun(const ValueForRun&) = delete;
  ValueForRun& operator=(const ValueForRun&) = delete;

  bool set() const { return set_; }

 private:
  const char* name_;
  mfd::registry::Key key_;
  std::optional<DWORD> previous_type_;
  std::optional<std::vector<BYTE>> previous_;
  bool set_ = false;
};

std::string Text(const VARIANT& value) {
  if (value.vt == VT_EMPTY || value.vt == VT_NULL) return {};
  Variant text;
  if (FAILED(VariantChangeType(&text, &value, 0, VT_BSTR))) return {};
  return mfd::com::BstrToUtf8(text.bstrVal);
}

class Session {
 public:
  explicit Session(Imgt* control) : control_(control) {}

  HRESULT Set(int id, int instance, Variant value) {
    return control_->setElement(id, instance, &value);
  }
  // The element's text, or "" when it cannot be read.
  std::string Get(int id, int instance = 0) {
    Variant value;
    return SUCCEEDED(control_->getElement(id, instance, &value)) ? Text(value) : std::string();
  }

  // Network discovery of exactly one range: the other ranges are emptied
  // (from the end, since each write rebuilds the list).
  HRESULT ConfigureDiscovery(const std::string& range) {
    HRESULT hr = S_OK;
    for (auto [id, on] : {std::pair{kIpEnabled, 1}, {kIpxEnabled, 0}, {kLocal, 0}, {kNetwork, 1}}) {
      if (FAILED(hr = Set(id, 0, Variant(LONG{on})))) return hr;
    }
    int ranges = 0;
    if (FAILED(hr = control_->getElementCount(kIpRange, &ranges))) return hr;
    for (int i = ranges - 1; i >= 1; --i) {
      if (FAILED(hr = Set(kIpRange, i, Variant("")))) return hr;
    }
    return Set(kIpRange, 0, Variant(range));
  }

 private:
  Imgt* control_;
};

// hrPrinterStatus as text.
std::string StatusText(const std::string& value) {
  static const char* const kNames[] = {"", "other", "unknown", "idle", "printing", "warming up"};
  if (value.empty()) return "no answer";
  const int code = std::atoi(value.c_str());
  return code >= 1 && code <= 5 ? kNames[code] : "status " + value;
}

void PrintTable(const std::vector<std::vector<std::string>>& rows) {
  std::vector<std::size_t> widths;
  for (const auto& row : rows) {
    widths.resize(std::max(widths.size(), row.size()));
    for (std::size_t i = 0; i < row.size(); ++i) widths[i] = std::max(widths[i], row[i].size());
  }
  for (std::size_t r = 0; r < rows.size(); ++r) {
    std::string line;
    for (std::size_t i = 0; i < rows[r].size(); ++i) {
      line += rows[r][i];
      if (i + 1 < rows[r].size()) line += std::string(widths[i] - rows[r][i].size() + 2, ' ');
    }
    std::printf("%s\n", line.c_str());
    if (r == 0) {
      std::string rule;
      for (std::size_t i = 0; i < widths.size(); ++i) {
        rule += std::string(widths[i], '-') + (i + 1 < widths.size() ? "  " : "");
      }
      std::printf("%s\n", rule.c_str());
    }
  }
}

int Run(const Options& options) {
  if (options.register_servers && !RegisterServers()) return 2;

  std::optional<ValueForRun> timeout;
  std::optional<ValueForRun> retries;
  if (options.timeout) timeout.emplace("TimeOut", *options.timeout);
  if (options.retries) retries.emplace("Retries", *options.retries);
  if ((timeout && !timeout->set()) || (retries && !retries->set())) {
    std::fprintf(stderr, "discover_devices: cannot write the discovery's time-out or retries\n");
    return 2;
  }

  ComPtr<Imgt> control;
  HRESULT hr = CoCreateInstance(CLSID_mgt, nullptr, CLSCTX_INPROC_SERVER, IID_Imgt,
                                control.PutVoid());
  if (FAILED(hr)) {
    ReportControlNotCreated(hr);
    return 2;
  }
  ComPtr<DiscoveryEvents> events(new DiscoveryEvents());
  mfd::com::SinkConnection connection;
  if (FAILED(connection.Connect(control.Get(), DIID__ImgtEvents, events.Get()))) {
    std::fprintf(stderr, "discover_devices: cannot connect to the control's events\n");
    return 2;
  }

  Session session(control.Get());
  if (FAILED(hr = session.ConfigureDiscovery(options.range))) {
    std::fprintf(stderr, "discover_devices: cannot set the discovery range (0x%08X)\n",
                 static_cast<unsigned>(hr));
    return 2;
  }
  control->select(MI_SELECT_DEVICE, -1);  // start from an empty list
  if (FAILED(hr = control->processCommand(MI_COMMAND_START_ASYNC_DISCOVERY, nullptr))) {
    std::fprintf(stderr, "discover_devices: cannot start the discovery (0x%08X)\n",
                 static_cast<unsigned>(hr));
    return 2;
  }
  std::printf("Discovering %s ...\n", options.range.c_str());
  std::fflush(stdout);
  if (!events->WaitForEnd(std::chrono::seconds(options.wait_seconds))) {
    std::fprintf(stderr, "discover_devices: the discovery did not end within %d s\n",
                 options.wait_seconds);
    control->processCommand(MI_COMMAND_ABORT_DISCOVERY, nullptr);
    return 3;
  }

  int count = 0;
  control->getElementCount(kDiscDevices, &count);
  std::vector<std::vector<std::string>> rows = {{"Address", "Name", "Model", "Status", "Location"}};
  for (int i = 0; i < count; ++i) {
    if (FAILED(control->select(MI_SELECT_DEVICE, i))) continue;
    if (!options.community.empty()) session.Set(kReadCommunity, 0, Variant(options.community));
    std::string name = session.Get(kDiscName);
    if (name.empty()) name = session.Get(kDiscController);
    std::string location = session.Get(kSysLocation);
    if (location.empty()) location = session.Get(kDiscLocation);
    rows.push_back({session.Get(kDiscAddress), name, session.Get(kDiscModel),
                    StatusText(session.Get(kPrinterStatus)), location});
  }
  PrintTable(rows);
  std::printf("%d device(s) found (%d reported while discovering).\n", count, events->added());
  connection.Disconnect();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  constexpr char kUsage[] =
      "usage: discover_devices [--register] --range FIRST::LAST "
      "[--community TEXT] [--wait SECONDS] [--timeout HUNDREDTHS] [--retries N]\n";
  constexpr char kOptions[] =
      "  Discovers the devices of an IPv4 address range through the management-interface\n"
      "  control and prints them as a table: Address, Name, Model, Status, Location.\n"
      "  --register             registers the control and the servers it uses first, in the\n"
      "                         registry that REGISTRY_ROOT names (as regsvr32 does)\n"
      "  --range FIRST::LAST    the addresses to discover, at most 65,536\n"
      "  --community TEXT       the devices' SNMP read community (default: the configured one,\n"
      "                         else the devices' factory community)\n"
      "  --wait SECONDS         how long to wait for the discovery's end, 1 to 86400\n"
      "                         (default 120; exit code 3 when it did not end)\n"
      "  --timeout HUNDREDTHS   the SNMP time-out per try for this run, 1 to 360000\n"
      "                         (default: the discovery's setting, 5000)\n"
      "  --retries N            the SNMP retries for this run, 0 to 100 (default: the\n"
      "                         discovery's setting, 1)\n";
  for (int i = 1; i < argc; ++i) {
    if (std::string_view(argv[i]) == "--help") {
      std::fputs(kUsage, stdout);
      std::fputs(kOptions, stdout);
      return 0;
    }
  }
  Options options;
  if (const std::optional<std::string> problem = ParseOptions(argc, argv, &options)) {
    std::fprintf(stderr, "discover_devices: %s\n%s", problem->c_str(), kUsage);
    return 1;
  }
  if (const std::optional<std::string> problem = RangeProblem(options.range)) {
    std::fprintf(stderr, "discover_devices: bad range %s: %s\n", options.range.c_str(),
                 problem->c_str());
    return 1;
  }
  if (const std::optional<std::string> problem = mfd::registry::RegistryRootProblem()) {
    std::fprintf(stderr, "discover_devices: %s\n", problem->c_str());
    return 1;
  }
  CoInitialize(nullptr);
  const int status = Run(options);
  CoUninitialize();
  return status;
}
