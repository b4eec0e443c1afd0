#include "tests/peers/snmp/snmp_peers.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "tests/support/test_env.h"

extern char** environ;

namespace mfd::test {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr auto kStartDeadline = std::chrono::seconds(20);

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// A folder for a peer's files that the peer can read even after it drops
// root (snmpsimd runs as nobody): the sandbox is made traversable for that.
fs::path MakePeerDir(std::string_view name) {
  static int counter = 0;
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
  const std::string oid("\x2B\x06\x01\x02\x01\x01\x03\x00", 8);
  std::string binding = Tlv(0x30, Tlv(0x06, oid) + std::string("\x05\x00", 2));
  std::string pdu = Tlv(0x02, std::string(1, static_cast<char>(request_id))) +
                    Tlv(0x02, std::string(1, '\0')) + Tlv(0x02, std::string(1, '\0')) +
                    Tlv(0x30, binding);
  return Tlv(0x30, Tlv(0x02, std::string(1, '\0')) + Tlv(0x04, community) +
                       Tlv(static_cast<char>(0xA0), pdu));
}

bool WaitUntilAnswering(const std::vector<SimulatedDevice>& devices, std::uint16_t port,
                        PeerProcess& process, const std::string& probe_address = {}) {
  Clock::time_point deadline = Clock::now() + kStartDeadline;
  for (const SimulatedDevice& device : devices) {
    const std::string& address = probe_address.empty() ? device.address : probe_address;
    while (!SnmpPeerAnswers(address, port, device.community, 200)) {
      if (!process.Running() || Clock::now() > deadline) return false;
    }
  }
  return true;
}

}  // namespace

fs::path SnmpRecordFile(std::string_view device) {
  return SourceDir() / "tests/peers/snmp/records" / std::string(device) / "public.snmprec";
}

void SetSnmpAgentPort(std::uint16_t port) {
  ::setenv("SNMP_AGENT_PORT", std::to_string(port).c_str(), 1);
}

bool PeerProcess::Start(const std::vector<std::string>& argv, const fs::path& log_file) {
  Stop();
  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, log_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  pid_t pid = -1;
  int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return false;
  pid_ = pid;
  return true;
}

bool PeerProcess::Running() {
  if (pid_ <= 0) return false;
  int status = 0;
  if (::waitpid(pid_, &status, WNOHANG) == pid_) {
    pid_ = -1;
    return false;
  }
  return true;
}

void PeerProcess::Stop() {
  if (pid_ <= 0) return;
  ::kill(pid_, SIGTERM);
  Clock::time_point deadline = Clock::now() + std::chrono::seconds(3);
  int status = 0;
  while (::waitpid(pid_, &status, WNOHANG) == 0) {
    if (Clock::now() > deadline) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, &status, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  pid_ = -1;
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
      std::this_thread::sleep_for(std::chrono::milliseconds(timeout_ms));
    }
  }
  ::close(fd);
  return answered;
}

testing::AssertionResult SnmpSimulator::Start(const std::vector<SimulatedDevice>& devices,
                                              const SimulatorOptions& options) {
  if (devices.empty()) return testing::AssertionFailure() << "no devices to simulate";
  for (const SimulatedDevice& device : devices) {
    if (!fs::exists(device.record)) {
      return testing::AssertionFailure() << "no record file " << device.record;
    }
  }
  // The free port may be taken between the test and snmpsimd's bind: retry.
  testing::AssertionResult result = testing::AssertionFailure();
  for (int attempt = 0; attempt < 3; ++attempt) {
    result = StartOnPort(devices, options, options.port != 0 ? options.port : FreeUdpPort());
    if (result || options.port != 0) return result;
  }
  return result;
}

testing::AssertionResult SnmpSimulator::StartOnPort(const std::vector<SimulatedDevice>& devices,
                                                    const SimulatorOptions& options,
                                                    std::uint16_t port) {
  Stop();
  dir_ = MakePeerDir("snmpsim");
  fs::path data = dir_ / "data";
  fs::path cache = dir_ / "cache";
  fs::create_directories(data);
  fs::create_directories(cache);
  ::chmod(cache.c_str(), 0777);

  const bool several = devices.size() > 1;
  std::vector<std::string> argv = options.launcher;
  for (const char* arg : {"snmpsimd", "--logging-method=stderr"}) argv.push_back(arg);
  argv.push_back("--data-dir=" + data.string());
  argv.push_back("--cache-dir=" + cache.string());
  if (::geteuid() == 0) {
    argv.push_back("--process-user=nobody");
    argv.push_back("--process-group=nogroup");
  }
  if (several) argv.push_back("--v2c-arch");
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
    argv.push_back("--agent-udpv4-endpoint=" + device.address + ":" + std::to_string(port));
  }
  if (!process_.Start(argv, dir_ / "snmpsimd.log")) {
    return testing::AssertionFailure() << "cannot start snmpsimd";
  }
  port_ = port;
  if (!WaitUntilAnswering(devices, port, process_, options.probe_address)) {
    std::string log = Log();
    Stop();
    return testing::AssertionFailure() << "snmpsimd did not answer on port " << port << ":\n"
                                       << log;
  }
  return testing::AssertionSuccess();
}

void SnmpSimulator::Stop() { process_.Stop(); }

std::string SnmpSimulator::Log() const { return ReadFile(dir_ / "snmpsimd.log"); }

testing::AssertionResult SnmpdAgent::Start(const std::string& address,
                                           const std::vector<WritableValue>& values,
                                           const std::string& read_community,
                                           const std::string& write_community) {
  testing::AssertionResult result = testing::AssertionFailure();
  for (int attempt = 0; attempt < 3; ++attempt) {
    Stop();
    dir_ = MakePeerDir("snmpd");
    port_ = FreeUdpPort();
    fs::path config = dir_ / "snmpd.conf";
    {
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
    std::vector<std::string> argv = {"snmpd", "-f", "-C", "-c", config.string(), "-Lf",
                                     (dir_ / "snmpd.log").string(), "-M", "/dev/null", "-m", "",
                                     "--persistentDir=" + (dir_ / "state").string(),
                                     "--noPersistentLoad=1", "--noPersistentSave=1"};
    if (!process_.Start(argv, dir_ / "snmpd.out")) {
      return testing::AssertionFailure() << "cannot start snmpd";
    }
    if (WaitUntilAnswering({{address, {}, read_community}}, port_, process_)) {
      return testing::AssertionSuccess();
    }
    result = testing::AssertionFailure() << "snmpd did not answer on port " << port_ << ":\n"
                                         << Log();
  }
  Stop();
  return result;
}

void SnmpdAgent::Stop() { process_.Stop(); }

std::string SnmpdAgent::Log() const {
  return ReadFile(dir_ / "snmpd.out") + ReadFile(dir_ / "snmpd.log");
}

}  // namespace mfd::test
