// Registry value reads and writes per second through the Windows-shaped
// calls: one open key, the same value queried or set again and again.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "platform/registry/registry.h"

namespace {

// A registry of its own under the temporary folder, removed at exit.
class Sandbox {
 public:
  Sandbox() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "registry_bench.XXXXXX").string();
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

Sandbox& TheSandbox() {
  static Sandbox sandbox;
  return sandbox;
}

HKEY OpenBenchKey() {
  TheSandbox();
  HKEY key = nullptr;
  RegCreateKeyEx(HKEY_CURRENT_USER, "Software\\Bench", 0, nullptr, 0,
                 KEY_ALL_ACCESS, nullptr, &key, nullptr);
  return key;
}

void BM_RegistryRead(benchmark::State& state) {
  HKEY key = OpenBenchKey();
  const char text[] = "\\\\server\\printer";
  RegSetValueEx(key, "Port", 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                sizeof text);
  for (auto _ : state) {
    BYTE buffer[256];
    DWORD size = sizeof buffer;
    DWORD type = 0;
    if (RegQueryValueEx(key, "Port", nullptr, &type, buffer, &size) !=
        ERROR_SUCCESS) {
      state.SkipWithError("query failed");
      break;
    }
    benchmark::DoNotOptimize(buffer);
  }
  state.SetItemsProcessed(state.iterations());
  RegCloseKey(key);
}
BENCHMARK(BM_RegistryRead);

void BM_RegistryWrite(benchmark::State& state) {
  HKEY key = OpenBenchKey();
  DWORD value = 0;
  for (auto _ : state) {
    ++value;
    if (RegSetValueEx(key, "Counter", 0, REG_DWORD,
                      reinterpret_cast<const BYTE*>(&value),
                      sizeof value) != ERROR_SUCCESS) {
      state.SkipWithError("set failed");
      break;
    }
  }
  state.SetItemsProcessed(state.iterations());
  RegCloseKey(key);
}
BENCHMARK(BM_RegistryWrite);

}  // namespace

BENCHMARK_MAIN();
