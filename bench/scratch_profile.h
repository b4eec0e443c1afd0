// A scratch profile for the address-book benchmarks: a new temporary HOME
// (with its "bookview" book folder) holding the registry, the headless
// dialog framework, everything removed when the program ends. Made once per
// program, on the first call.
#pragma once

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace bench {

inline void MakeScratchProfile() {
  static const bool made = [] {
    char pattern[] = "/tmp/addressbook-bench.XXXXXX";
    if (mkdtemp(pattern) == nullptr) std::abort();
    setenv("HOME", pattern, 1);
    unsetenv("USERPROFILE");
    setenv("UI_BACKEND", "headless", 1);
    setenv("REGISTRY_ROOT", (std::string(pattern) + "/registry").c_str(), 1);
    std::atexit([] { std::filesystem::remove_all(getenv("HOME")); });
    std::filesystem::create_directories(std::filesystem::path(pattern) / "bookview");
    return true;
  }();
  (void)made;
}

}  // namespace bench
