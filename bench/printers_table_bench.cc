// The printers table as a submission builds it: N local printers, each on a
// Standard TCP/IP port with its IPAddress and a cached address; the table
// is built for one printer name with both switches on, and the printer's
// address is looked up in it.
//
//   build/default/bin/printers_table_bench

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "common/docmonsettings/docmon_settings.h"
#include "mgmtshared/printers/discovery_cache.h"
#include "mgmtshared/printers/printers_table.h"
#include "platform/registry/registry.h"
#include "platform/spooler/spooler.h"

namespace {

// A registry of its own under the temporary folder, removed at exit.
class Sandbox {
 public:
  Sandbox() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "printers_table_bench.XXXXXX").string();
    if (mkdtemp(pattern.data()) != nullptr) dir_ = pattern;
    setenv("REGISTRY_ROOT", dir_.c_str(), 1);
  }
  ~Sandbox() {
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }

 private:
  std::filesystem::path dir_;
};

std::string PrinterName(int i) {
  char name[32];
  std::snprintf(name, sizeof name, "Queue %04d", i);
  return name;
}

std::string PortName(int i) {
  char name[32];
  std::snprintf(name, sizeof name, "IP_10.%d.%d.%d", i / 65536, (i / 256) % 256, i % 256);
  return name;
}

// Installs `count` printers, once per count.
void InstallPrinters(int count) {
  static Sandbox sandbox;
  static int installed = 0;
  if (installed == count) return;
  RegDeleteTree(HKEY_LOCAL_MACHINE, "SYSTEM");
  RegDeleteTree(HKEY_CURRENT_USER, "Software");
  // One .reg text: imported as one transaction.
  std::string reg = "REGEDIT4\n";
  std::string cache_values;
  for (int i = 0; i < count; ++i) {
    const std::string port = PortName(i);
    reg += "\n[HKEY_LOCAL_MACHINE\\" + std::string(mfd::spooler::kPrintersKey) + "\\" +
           PrinterName(i) + "]\n\"Port\"=\"" + port +
           "\"\n\"Printer Driver\"=\"Vandrix v-KORALT2860 PCL6\"\n\"Description\"=\"floor " +
           std::to_string(i % 9) + "\"\n";
    reg += "\n[HKEY_LOCAL_MACHINE\\" + std::string(mfd::spooler::kMonitorsKey) +
           "\\Standard TCP/IP Port\\Ports\\" + port + "]\n\"IPAddress\"=\"" + port.substr(3) +
           "\"\n";
    cache_values += "\"" + port + "\"=\"" + port.substr(3) + "\"\n";
  }
  reg += "\n[HKEY_CURRENT_USER\\" +
         mfd::mgmt::PrinterDiscoveryKeyPath(mfd::docmon::FamilyRootKey(1)) + "]\n" + cache_values;
  std::string error;
  if (mfd::registry::ImportRegText(reg, &error) != ERROR_SUCCESS) {
    std::fprintf(stderr, "printers not installed: %s\n", error.c_str());
  }
  installed = count;
}

void BM_BuildTableForOnePrinter(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  InstallPrinters(count);
  const std::string name = PrinterName(count / 2);
  for (auto _ : state) {
    mfd::mgmt::CMvxPrintersTable table(name.c_str(), true, true, 1);
    mfd::mgmt::PrinterEntry* entry = table.GetPrinterByShellName(name);
    if (entry == nullptr) entry = table.GetPrinterByName(name);
    if (entry == nullptr || entry->szAddress[0] == '\0') {
      state.SkipWithError("the printer has no address");
      break;
    }
    benchmark::DoNotOptimize(entry->szAddress);
  }
  state.SetLabel(std::to_string(count) + " printers");
}
BENCHMARK(BM_BuildTableForOnePrinter)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
