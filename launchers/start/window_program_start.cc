/*
 * Decides whether a windowed program may go on, and reports obstacles on the console. A returned
 * number is the exit code the caller must end with; an empty result means continue.
 */
#include "launchers/start/window_program_start.h"

#include <cstdio>
#include <string>
#include <string_view>

#include "platform/registry/registry.h"
#include "platform/ui/display_reach.h"

namespace mfd::launchers {
namespace {

constexpr int kNoDisplayExit = 2;

bool AsksForHelp(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--help" || arg == "-h" || arg == "/?") return true;
  }
  return false;
}

}  // namespace

std::optional<int> StartWindowProgram(int argc, char** argv, const char* program,
                                      const char* usage) {
  // Comes first so that help works without a display or a usable registry.
  if (AsksForHelp(argc, argv)) {
    std::printf("usage: %s\n", usage);
    return 0;
  }
  // The windows only say that a server could not be started; why is told
  // here, once, before them.
  if (const std::optional<std::string> problem = registry::RegistryRootProblem()) {
    std::fprintf(stderr, "%s: %s\n", program, problem->c_str());
  }
  if (const std::optional<std::string> reason = ui::NoDisplayReason()) {
    std::fprintf(stderr, "%s: no display could be opened (%s)\n", program, reason->c_str());
    return kNoDisplayExit;
  }
  return std::nullopt;
}

}  // namespace mfd::launchers
