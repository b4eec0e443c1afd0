// The spooler over cupsd servers holding 500 and 2,000 queues (socket URIs
// of distinct addresses), each started once for the run:
//
//   enum/ours/N      one EnumPrinters call at level 2 (local printers and
//                    connections), the buffer sized beforehand;
//   enum/ipptool/N   `ipptool` sending the same CUPS-Get-Printers request
//                    (the attributes the spooler asks for) to the same
//                    server, a process started each time; left out, with a
//                    line saying so, when no ipptool is installed (Debian
//                    package cups-ipp-utils);
//   enum/lpstat/N    `lpstat -v` on the same server (a process started,
//                    the queues' device URIs listed, output discarded);
//   table500         the printers table as a submission builds it (one
//                    printer's name, both switches on) and the printer's
//                    address looked up in it, on a fresh profile.
//
//   build/default/bin/spooler_bench

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "bench/side_by_side.h"
#include "mgmtshared/printers/printers_table.h"
#include "platform/spooler/spooler.h"
#include "tests/peers/cups/cups_server.h"

extern char** environ;

namespace mfd::test {
void SetSandboxDir(const std::filesystem::path& dir);
}  // namespace mfd::test

namespace {

namespace fs = std::filesystem;

constexpr int kQueueCounts[] = {500, 2000};
constexpr int kTableQueues = 500;

// The attributes the spooler's CUPS source asks for.
constexpr char kGetPrintersTest[] = R"({
  NAME "CUPS-Get-Printers"
  OPERATION CUPS-Get-Printers
  GROUP operation-attributes-tag
  ATTR charset attributes-charset utf-8
  ATTR naturalLanguage attributes-natural-language en
  ATTR keyword requested-attributes printer-name,printer-info,printer-location,printer-make-and-model,device-uri,printer-is-shared,printer-state,printer-state-reasons
  STATUS successful-ok
}
)";

std::string QueueName(int i) {
  char name[32];
  std::snprintf(name, sizeof name, "queue%04d", i);
  return name;
}

// The sandbox every server and call of the run shares.
const fs::path& SandboxDir() {
  static const fs::path* dir = [] {
    char pattern[] = "/tmp/spooler-bench.XXXXXX";
    if (mkdtemp(pattern) == nullptr) std::abort();
    auto* made = new fs::path(pattern);
    for (const char* sub : {"registry", "home", "tmp", "cups"}) {
      fs::create_directories(*made / sub);
    }
    fs::permissions(*made / "registry", fs::perms::owner_all);
    mfd::test::SetSandboxDir(*made);
    setenv("REGISTRY_ROOT", (*made / "registry").c_str(), 1);
    setenv("HOME", (*made / "home").c_str(), 1);
    setenv("TMPDIR", (*made / "tmp").c_str(), 1);
    setenv("CUPS_SERVERROOT", (*made / "cups").c_str(), 1);  // no machine lpoptions
    std::ofstream(*made / "get-printers.test") << kGetPrintersTest;
    return made;
  }();
  return *dir;
}

// The servers started so far, by their number of queues; stopped at exit.
std::map<int, mfd::test::CupsServer*>& Servers() {
  static auto* servers = [] {
    auto* made = new std::map<int, mfd::test::CupsServer*>;
    std::atexit([] {
      for (auto& [count, server] : Servers()) delete server;
      fs::remove_all(SandboxDir());
    });
    return made;
  }();
  return *servers;
}

// The server with `count` queues, started on first use, and CUPS_SERVER
// pointed at it for the spooler and the tools.
const mfd::test::CupsServer& UseServer(int count) {
  SandboxDir();
  mfd::test::CupsServer*& server = Servers()[count];
  if (server == nullptr) {
    std::vector<mfd::test::CupsQueueSpec> queues;
    for (int i = 0; i < count; ++i) {
      mfd::test::CupsQueueSpec queue = mfd::test::PlainQueue(
          QueueName(i), "socket://10." + std::to_string(i / 62500) + "." +
                            std::to_string(i / 250 % 250) + "." + std::to_string(i % 250 + 1) +
                            ":9100");
      queue.info = "floor " + std::to_string(i % 9);
      queues.push_back(std::move(queue));
    }
    server = new mfd::test::CupsServer(queues);
    if (!server->running()) std::abort();
  }
  setenv("CUPS_SERVER", server->address().c_str(), 1);
  return *server;
}

// Runs `argv` (looked up in PATH) with its output discarded; true when it
// exits with 0.
bool RunQuietly(const std::vector<std::string>& argv) {
  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  const int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  return spawned == 0 && waitpid(pid, &status, 0) == pid && status == 0;
}

bool InPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::istringstream folders(path != nullptr ? path : "");
  for (std::string folder; std::getline(folders, folder, ':');) {
    if (!folder.empty() && access((fs::path(folder) / program).c_str(), X_OK) == 0) return true;
  }
  return false;
}

void BM_EnumOurs(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  UseServer(count);
  constexpr DWORD kFlags = PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS;
  DWORD needed = 0;
  DWORD returned = 0;
  EnumPrintersA(kFlags, nullptr, 2, nullptr, 0, &needed, &returned);
  std::vector<BYTE> buffer(needed * 2);
  for (auto _ : state) {
    if (!EnumPrintersA(kFlags, nullptr, 2, buffer.data(), static_cast<DWORD>(buffer.size()),
                       &needed, &returned) ||
        returned != static_cast<DWORD>(count)) {
      state.SkipWithError("EnumPrinters did not list every queue");
      break;
    }
    benchmark::DoNotOptimize(buffer.data());
  }
}

void BM_EnumIpptool(benchmark::State& state) {
  const mfd::test::CupsServer& server = UseServer(static_cast<int>(state.range(0)));
  const std::vector<std::string> argv = {
      "ipptool", "-q", "ipp://" + server.address() + "/",
      (SandboxDir() / "get-printers.test").string()};
  for (auto _ : state) {
    if (!RunQuietly(argv)) {
      state.SkipWithError("ipptool failed");
      break;
    }
  }
}

void BM_EnumLpstat(benchmark::State& state) {
  UseServer(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    if (!RunQuietly({"lpstat", "-v"})) {
      state.SkipWithError("lpstat -v failed");
      break;
    }
  }
}

void BM_Table(benchmark::State& state) {
  UseServer(kTableQueues);
  const std::string printer = QueueName(kTableQueues / 2);
  for (auto _ : state) {
    mfd::mgmt::CMvxPrintersTable table(printer.c_str(), true, true, 1);
    mfd::mgmt::PrinterEntry* entry = table.GetPrinterByName(printer);
    if (entry == nullptr || entry->szAddress[0] == '\0') {
      state.SkipWithError("the queue has no address in the table");
      break;
    }
    benchmark::DoNotOptimize(entry);
  }
}

}  // namespace

int main(int argc, char** argv) {
  auto timed = [](benchmark::internal::Benchmark* b) {
    b->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
    for (int count : kQueueCounts) b->Arg(count);
  };
  benchmark::RegisterBenchmark("enum/ours", BM_EnumOurs)->Apply(timed);
  if (InPath("ipptool")) {
    benchmark::RegisterBenchmark("enum/ipptool", BM_EnumIpptool)->Apply(timed);
  } else {
    std::fprintf(stderr,
                 "spooler_bench: no ipptool in PATH (Debian package cups-ipp-utils): "
                 "enum/ipptool left out\n");
  }
  benchmark::RegisterBenchmark("enum/lpstat", BM_EnumLpstat)->Apply(timed);
  benchmark::RegisterBenchmark("table500", BM_Table)
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime()
      ->MinTime(1.0);
  return bench::RunSideBySide(argc, argv, 5);
}
