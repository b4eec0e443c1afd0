#include "launchers/start/window_program_start.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/registry/registry.h"
#include "platform/ui/ui_backend.h"

namespace mfd::launchers {
namespace {

constexpr int kNoDisplayExit = 2;

std::string_view Env(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

bool AsksForHelp(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--help" || arg == "-h" || arg == "/?") return true;
  }
  return false;
}

// Which display the program tried, for the person to check.
std::string DisplayNamed() {
  if (!Env("DISPLAY").empty()) return "DISPLAY=" + std::string(Env("DISPLAY"));
  if (!Env("WAYLAND_DISPLAY").empty()) return "WAYLAND_DISPLAY=" + std::string(Env("WAYLAND_DISPLAY"));
  return "DISPLAY is not set";
}

}  // namespace

std::optional<int> StartWindowProgram(int argc, char** argv, const char* program,
                                      const char* usage) {
  if (AsksForHelp(argc, argv)) {
    std::printf("usage: %s\n", usage);
    return 0;
  }
  // The windows only say that a server could not be started; why is told
  // here, once, before them.
  if (const std::optional<std::string> problem = registry::RegistryRootProblem()) {
    std::fprintf(stderr, "%s: %s\n", program, problem->c_str());
  }
  if (Env("UI_BACKEND") == "headless") return std::nullopt;
  // The process's backend falls back to windows in memory when the display
  // does not open; a person would wait for a window that never comes.
  if (ui::Backend().Name() == "headless") {
    std::fprintf(stderr, "%s: no display could be opened (%s)\n", program, DisplayNamed().c_str());
    return kNoDisplayExit;
  }
  return std::nullopt;
}

}  // namespace mfd::launchers
