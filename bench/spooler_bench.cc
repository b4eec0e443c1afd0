// The spooler over one cupsd holding 500 queues (socket URIs of distinct
// addresses), started once for the run:
//
//   enum500/ours     one EnumPrinters call at level 2 (local printers and
//                    connections), the buffer sized beforehand;
//   enum500/lpstat   `lpstat -v` on the same server (a process started,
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

#include <cstdio>
#include <filesystem>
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

constexpr int kQueues = 500;

std::string QueueName(int i) {
  char name[32];
  std::snprintf(name, sizeof name, "queue%04d", i);
  return name;
}

struct Server {
  fs::path dir;
  mfd::test::CupsServer* cups = nullptr;
};

Server& TheServer() {
  static Server* server = [] {
    auto* made = new Server;
    char pattern[] = "/tmp/spooler-bench.XXXXXX";
    if (mkdtemp(pattern) == nullptr) std::abort();
    made->dir = pattern;
    for (const char* sub : {"registry", "home", "tmp", "cups"}) {
      fs::create_directories(made->dir / sub);
    }
    fs::permissions(made->dir / "registry", fs::perms::owner_all);
    mfd::test::SetSandboxDir(made->dir);
    setenv("REGISTRY_ROOT", (made->dir / "registry").c_str(), 1);
    setenv("HOME", (made->dir / "home").c_str(), 1);
    setenv("TMPDIR", (made->dir / "tmp").c_str(), 1);
    setenv("CUPS_SERVERROOT", (made->dir / "cups").c_str(), 1);  // no machine lpoptions
    std::vector<mfd::test::CupsQueueSpec> queues;
    for (int i = 0; i < kQueues; ++i) {
      mfd::test::CupsQueueSpec queue = mfd::test::PlainQueue(
          QueueName(i),
          "socket://10.0." + std::to_string(i / 250) + "." + std::to_string(i % 250 + 1) + ":9100");
      queue.info = "floor " + std::to_string(i % 9);
      queues.push_back(std::move(queue));
    }
    made->cups = new mfd::test::CupsServer(queues);
    if (!made->cups->running()) std::abort();
    std::atexit([] {
      delete TheServer().cups;
      fs::remove_all(TheServer().dir);
    });
    return made;
  }();
  return *server;
}

void BM_EnumOurs(benchmark::State& state) {
  TheServer();
  constexpr DWORD kFlags = PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS;
  DWORD needed = 0;
  DWORD returned = 0;
  EnumPrintersA(kFlags, nullptr, 2, nullptr, 0, &needed, &returned);
  std::vector<BYTE> buffer(needed * 2);
  for (auto _ : state) {
    if (!EnumPrintersA(kFlags, nullptr, 2, buffer.data(), static_cast<DWORD>(buffer.size()),
                       &needed, &returned) ||
        returned != kQueues) {
      state.SkipWithError("EnumPrinters did not list every queue");
      break;
    }
    benchmark::DoNotOptimize(buffer.data());
  }
}

void BM_EnumLpstat(benchmark::State& state) {
  TheServer();
  char* argv[] = {const_cast<char*>("lpstat"), const_cast<char*>("-v"), nullptr};
  for (auto _ : state) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const int spawned = posix_spawnp(&pid, "lpstat", &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    if (spawned != 0 || waitpid(pid, &status, 0) != pid || status != 0) {
      state.SkipWithError("lpstat -v failed");
      break;
    }
  }
}

void BM_Table(benchmark::State& state) {
  TheServer();
  const std::string printer = QueueName(kQueues / 2);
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
  };
  benchmark::RegisterBenchmark("enum500/ours", BM_EnumOurs)->Apply(timed);
  benchmark::RegisterBenchmark("enum500/lpstat", BM_EnumLpstat)->Apply(timed);
  benchmark::RegisterBenchmark("table500", BM_Table)->Apply(timed);
  return bench::RunSideBySide(argc, argv, 5);
}
