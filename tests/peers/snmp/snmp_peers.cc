/*
 * Runs snmpsimd and snmpd as child processes for tests and reports success from Start only once
 * they answer. Each attempt stops the previous process, makes a new folder with the peer's files,
 * takes a port, launches the peer and passes it to WaitUntilAnswering, which first looks at who
 * holds the port and then sends each device a hand-built GET. Unless the caller fixes the port,
 * attempts run inside RetryOnPortClash and choose a port each time. A failed wait stops the peer
 * and adds its log to the result.
 */
#include "tests/peers/snmp/snmp_peers.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <thread>

#include "tests/support/test_env.h"
#include "tests/support/wait.h"
#include "tests/support/test_files.h"

namespace mfd::test {
namespace {

namespace fs = std::filesystem;

// A folder for a peer's files that the peer can read even after it drops
// root (snmpsimd runs as nobody): the sandbox is made traversable for that.
fs::path MakePeerDir(std::string_view name) {
  static std::atomic<int> counter = 0;  // peers may start side by side
  // One counter serves all names, so the folders run like snmpsim.1, snmpd.2, and a retried start
  // does not share files with the attempt before it.
  fs::path dir = SandboxDir() / (std::string(name) + "." + std::to_string(++counter));
  fs::create_directories(dir);
  ::chmod(SandboxDir().c_str(), 0711);
  ::chmod(dir.c_str(), 0755);
  return dir;
}

void AppendLength(std::string& out, std::size_t length) {
  out += static_cast<char>(length);  // short form only: our probe is small
}

std::string Tlv(char tag, const std::string& content) {
  std::string out(1, tag);
  AppendLength(out, content.size());
  return out + content;
}

// An SNMPv1 GetRequest for sysUpTime.0.
std::string ProbeRequest(const std::string& community, int request_id) {
  // The explicit length is needed because the OID ends in a zero byte, at which a plain C string
  // would stop; the NULL value below has the same need.
  const std::string oid("\x2B\x06\x01\x02\x01\x01\x03\x00", 8);
  std::string binding = Tlv(0x30, Tlv(0x06, oid) + std::string("\x05\x00", 2));
  std::string pdu = Tlv(0x02, std::string(1, static_cast<char>(request_id))) +
                    Tlv(0x02, std::string(1, '\0')) + Tlv(0x02, std::string(1, '\0')) +
                    Tlv(0x30, binding);
  return Tlv(0x30, Tlv(0x02, std::string(1, '\0')) + Tlv(0x04, community) +
                       Tlv(static_cast<char>(0xA0), pdu));
}

// Every test's simulators serve the same 127.x addresses on ports found
// free, and snmpsimd binds with SO_REUSEADDR: a second simulator on an
// address and port shares them with the first, whose requests may then reach
// the second. So a port is chosen free at the device addresses, and a
// simulator that finds another socket on its port gives it up.
bool UdpPortFreeAt(const std::string& address, std::uint16_t port) {
  sockaddr_in at{};
  at.sin_family = AF_INET;
  at.sin_port = htons(port);
  if (::inet_pton(AF_INET, address.c_str(), &at.sin_addr) != 1) return true;
  const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
  if (fd < 0) return true;
  // Binding without SO_REUSEADDR fails when another socket has the port. Only EADDRINUSE counts as
  // taken: an address that is not local here, as with a device in another network namespace, fails
  // with a different error and is reported free. errno is read before close can change it.
  const bool taken = ::bind(fd, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0 && errno == EADDRINUSE;
  ::close(fd);
  return !taken;
}

// Tries up to 20 candidates until one is free at all the device addresses. After that the last
// candidate is returned unchecked, and even a checked port can be taken before the peer binds it,
// so WaitUntilAnswering looks at the holders again.
std::uint16_t FreeUdpPortAt(const std::vector<SimulatedDevice>& devices) {
  std::uint16_t port = FreeUdpPort();
  for (int attempt = 0; attempt < 20; ++attempt, port = FreeUdpPort()) {
    if (std::all_of(devices.begin(), devices.end(), [&](const SimulatedDevice& device) {
          return UdpPortFreeAt(device.address, port);
        })) {
      break;
    }
  }
  return port;
}

enum class PortHolders { kNotYetProcess, kProcessAlone, kShared };

// Who holds UDP sockets on `port` in the network of process `pid`; alone
// when /proc does not tell.
PortHolders UdpPortHolders(pid_t pid, std::uint16_t port) {
  const PortSockets sockets = SocketsOnPort(pid, port, {"udp"});
  if (!sockets.known) return PortHolders::kProcessAlone;
  if (sockets.held == 0) return PortHolders::kNotYetProcess;
  // The process can hold one socket per device address, so the two counts are compared with each
  // other and not with 1: 3 held of 3 is alone, 3 of 4 is shared.
  return sockets.held == sockets.all ? PortHolders::kProcessAlone : PortHolders::kShared;
}

// Once the process alone holds the port, each device in turn: a probe waits
// 200 ms for its answer.
testing::AssertionResult WaitUntilAnswering(const std::vector<SimulatedDevice>& devices,
                                            std::uint16_t port, PeerProcess& process,
                                            const std::string& probe_address = {}) {
  // Both variables live outside the lambda, which is called repeatedly: a device that has answered
  // is not probed again, and the wait resumes at the first one still silent.
  std::size_t answered = 0;
  bool shared = false;
  // snmpsimd indexes every data file before it answers: on a loaded machine
  // that takes about a second per device.
  const std::chrono::milliseconds limit =
      kPeerStartLimit + std::chrono::seconds(1) * static_cast<int>(devices.size());
  const bool ready = process.WaitUntilReady([&] {
    switch (UdpPortHolders(process.pid(), port)) {
      case PortHolders::kShared:
        // Returning true only ends the wait early here; shared is tested before ready below, so
        // this still becomes a failure.
        shared = true;
        return true;
      case PortHolders::kNotYetProcess:
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        return false;
      case PortHolders::kProcessAlone:
        break;
    }
    while (answered < devices.size()) {
      const SimulatedDevice& device = devices[answered];
      const std::string& address = probe_address.empty() ? device.address : probe_address;
      if (!SnmpPeerAnswers(address, port, device.community, 200)) return false;
      ++answered;
    }
    return true;
  }, limit);
  if (shared) return testing::AssertionFailure() << "another process serves port " << port << " too";
  if (!ready) return testing::AssertionFailure() << "no answer on port " << port;
  return testing::AssertionSuccess();
}

}  // namespace

fs::path SnmpRecordFile(std::string_view device) {
  return SourceDir() / "tests/peers/snmp/records" / std::string(device) / "public.snmprec";
}

namespace {

// Turns the text before the first '|' into numbers so that OIDs sort by arc: 1.3.9 comes before
// 1.3.10, which text order would reverse. Each part must be a number, since stoul throws on an
// empty or non-numeric one.
std::vector<unsigned long> OidParts(const std::string& line) {
  std::vector<unsigned long> parts;
  std::istringstream in(line.substr(0, line.find('|')));
  std::string part;
  while (std::getline(in, part, '.')) parts.push_back(std::stoul(part));
  return parts;
}

}  // namespace

fs::path SortedRecordCopy(const fs::path& source, const fs::path& folder, const std::vector<std::string>& extra) {
  std::ifstream in(source);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty()) lines.push_back(line);
  }
  lines.insert(lines.end(), extra.begin(), extra.end());
  std::sort(lines.begin(), lines.end(),
            [](const std::string& a, const std::string& b) { return OidParts(a) < OidParts(b); });
  fs::create_directories(folder);
  const fs::path record = folder / "public.snmprec";
  std::ofstream out(record);
  for (const std::string& line : lines) out << line << "\n";
  return record;
}

void SetSnmpAgentPort(std::uint16_t port) {
  ::setenv("SNMP_AGENT_PORT", std::to_string(port).c_str(), 1);
}

bool SnmpPeerAnswers(const std::string& address, std::uint16_t port,
                     const std::string& community, int timeout_ms) {
  int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
  if (fd < 0) return false;
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(port);
  bool answered = false;
  if (::inet_pton(AF_INET, address.c_str(), &to.sin_addr) == 1 && community.size() < 100) {
    std::string request = ProbeRequest(community, 77);
    if (::sendto(fd, request.data(), request.size(), 0, reinterpret_cast<sockaddr*>(&to),
                 sizeof to) == static_cast<ssize_t>(request.size())) {
      pollfd wait{fd, POLLIN, 0};
      char reply[2048];
      answered = ::poll(&wait, 1, timeout_ms) == 1 && ::recv(fd, reply, sizeof reply, 0) > 0;
    } else {
      // A send that fails at once still uses up the timeout, so callers that probe in a loop keep
      // their pace.
      std::this_thread::sleep_for(std::chrono::milliseconds(timeout_ms));
    }
  }
  ::close(fd);
  return answered;
}

// The records are checked before StartOnPort stops anything, so a missing file leaves a running
// simulator as it was. A port given in the options is tried once; otherwise every attempt picks
// one anew.
testing::AssertionResult SnmpSimulator::Start(const std::vector<SimulatedDevice>& devices,
                                              const SimulatorOptions& options) {
  if (devices.empty()) return testing::AssertionFailure() << "no devices to simulate";
  for (const SimulatedDevice& device : devices) {
    if (!fs::exists(device.record)) {
      return testing::AssertionFailure() << "no record file " << device.record;
    }
  }
  if (options.port != 0) return StartOnPort(devices, options, options.port);
  return RetryOnPortClash([&] { return StartOnPort(devices, options, FreeUdpPortAt(devices)); });
}

testing::AssertionResult SnmpSimulator::StartOnPort(const std::vector<SimulatedDevice>& devices,
                                                    const SimulatorOptions& options,
                                                    std::uint16_t port) {
  Stop();
  dir_ = MakePeerDir("snmpsim");
  fs::path data = dir_ / "data";
  fs::path cache = dir_ / "cache";
  fs::create_directories(data);
  // snmpsimd must be able to write its indexes here after it has switched to nobody, so the folder
  // is opened to all users.
  fs::create_directories(cache);
  ::chmod(cache.c_str(), 0777);

  const bool several = devices.size() > 1;
  // The launcher comes first, so that with ip netns exec ns1 the simulator runs as that command's
  // program inside the namespace.
  std::vector<std::string> argv = options.launcher;
  for (const char* arg : {"snmpsimd", "--logging-method=stderr"}) argv.push_back(arg);
  argv.push_back("--data-dir=" + data.string());
  argv.push_back("--cache-dir=" + cache.string());
  if (::geteuid() == 0) {
    argv.push_back("--process-user=nobody");
    argv.push_back("--process-group=nogroup");
  }
  if (several) argv.push_back("--v2c-arch");
  // One device with community public is served from data/public.snmprec; two get
  // data/public/1.3.6.1.6.1.1.0.snmprec and data/public/1.3.6.1.6.1.1.1.snmprec.
  for (std::size_t i = 0; i < devices.size(); ++i) {
    const SimulatedDevice& device = devices[i];
    // One process, several endpoints: --v2c-arch picks the data file by
    // community and endpoint index (<community>/<transport domain>).
    fs::path file = several ? data / device.community /
                                  ("1.3.6.1.6.1.1." + std::to_string(i) + ".snmprec")
                            : data / (device.community + ".snmprec");
    fs::create_directories(file.parent_path());
    fs::copy_file(device.record, file, fs::copy_options::overwrite_existing);
    ::chmod(file.parent_path().c_str(), 0755);
    ::chmod(file.c_str(), 0644);
    // Added in the same pass as the file, because the index in the file name has to match the
    // position of the endpoint on the command line.
    argv.push_back("--agent-udpv4-endpoint=" + device.address + ":" + std::to_string(port));
  }
  if (!process_.Start(argv, dir_ / "snmpsimd.log")) {
    return testing::AssertionFailure() << "cannot start snmpsimd";
  }
  port_ = port;
  testing::AssertionResult ready = WaitUntilAnswering(devices, port, process_, options.probe_address);
  if (!ready) {
    Stop();
    ready << " (snmpsimd):\n" << Log();
  }
  return ready;
}

void SnmpSimulator::Stop() { process_.Stop(); }

std::string SnmpSimulator::Log() const { return mfd::test::ReadFileBytes(dir_ / "snmpsimd.log"); }

bool SnmpSimulator::WaitForRequest(const std::string& oid, std::chrono::milliseconds limit) const {
  // snmpsimd logs each request as "Request var-binds: <oid>=<value>, ...".
  const std::string asked = "Request var-binds: " + oid + "=";
  const std::string asked_later = ", " + oid + "=";
  return WaitUntil(
      [&] {
        const std::string log = Log();
        return log.find(asked) != std::string::npos || log.find(asked_later) != std::string::npos;
      },
      limit, std::chrono::milliseconds(20));
}

testing::AssertionResult SnmpdAgent::Start(const std::string& address,
                                           const std::vector<WritableValue>& values,
                                           const std::string& read_community,
                                           const std::string& write_community) {
  return RetryOnPortClash([&]() -> testing::AssertionResult {
    Stop();
    dir_ = MakePeerDir("snmpd");
    port_ = FreeUdpPortAt({{address, {}, read_community}});
    fs::path config = dir_ / "snmpd.conf";
    {
      // The block closes the file, so the configuration is written out before snmpd is started and
      // reads it.
      std::ofstream out(config);
      out << "agentAddress udp:" << address << ":" << port_ << "\n"
          // Requests to any 127.x address leave from 127.0.0.1.
          << "rocommunity " << read_community << " 127.0.0.0/8\n"
          << "rwcommunity " << write_community << " 127.0.0.0/8\n"
          << "sysName mfd-test-agent\n";
      for (const WritableValue& value : values) {
        out << "override -rw " << value.oid << " " << value.type << " " << value.value << "\n";
      }
    }
    // -f keeps snmpd in the foreground, so process_ holds the server itself and not a parent that
    // has exited. -C with -c makes this file the only configuration, an empty -m loads no MIBs,
    // and the persistent options keep one run's values from reaching the next.
    std::vector<std::string> argv = {"snmpd", "-f", "-C", "-c", config.string(), "-Lf",
                                     (dir_ / "snmpd.log").string(), "-M", "/dev/null", "-m", "",
                                     "--persistentDir=" + (dir_ / "state").string(),
                                     "--noPersistentLoad=1", "--noPersistentSave=1"};
    if (!process_.Start(argv, dir_ / "snmpd.out")) {
      return testing::AssertionFailure() << "cannot start snmpd";
    }
    testing::AssertionResult ready = WaitUntilAnswering({{address, {}, read_community}}, port_, process_);
    if (!ready) {
      Stop();
      ready << " (snmpd):\n" << Log();
    }
    return ready;
  });
}

void SnmpdAgent::Stop() { process_.Stop(); }

// What the process printed comes first, then what -Lf logged; a failure before logging starts may
// show only in the first.
std::string SnmpdAgent::Log() const {
  return mfd::test::ReadFileBytes(dir_ / "snmpd.out") + mfd::test::ReadFileBytes(dir_ / "snmpd.log");
}

}  // namespace mfd::test
