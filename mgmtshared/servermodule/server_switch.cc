#include "mgmtshared/servermodule/server_switch.h"

#include <cstdio>
#include <string>

#include "platform/registry/registry.h"
#include "platform/win32/ascii.h"

namespace mfd::mgmt {

ServerSwitch ScanServerSwitches(std::string_view command_line) {
  std::size_t at = command_line.find_first_of("-/");
  while (at != std::string_view::npos) {
    const std::string_view rest = command_line.substr(at + 1);
    if (mfd::win32::EqualsNoCase(rest, "UnregServer")) return ServerSwitch::kUnregServer;
    if (mfd::win32::EqualsNoCase(rest, "RegServer")) return ServerSwitch::kRegServer;
    at = command_line.find_first_of("-/", at + 1);
  }
  return ServerSwitch::kNone;
}

bool StartedForClient(std::string_view command_line) {
  constexpr std::string_view kToken = "Embedding";
  std::size_t at = command_line.find_first_of("-/");
  while (at != std::string_view::npos) {
    const std::string_view rest = command_line.substr(at + 1);
    const std::size_t end = rest.find_first_of(" \t");
    if (mfd::win32::EqualsNoCase(rest.substr(0, end), kToken)) return true;
    at = command_line.find_first_of("-/", at + 1);
  }
  return false;
}

bool StartedByHand(std::string_view command_line) {
  return ScanServerSwitches(command_line) == ServerSwitch::kNone && !StartedForClient(command_line);
}

std::optional<int> RefuseStartByHand(int argc, char** argv, std::string_view program) {
  std::string command_line;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) command_line += ' ';
    command_line += argv[i];
  }
  const std::string name(program);
  if (const std::optional<std::string> problem = registry::RegistryRootProblem()) {
    std::fprintf(stderr, "%s: %s\n", name.c_str(), problem->c_str());
    return 2;
  }
  if (!StartedByHand(command_line)) return std::nullopt;
  std::fprintf(stderr,
               "usage: %s /RegServer | /UnregServer (COM starts %s -Embedding for its clients; "
               "it is not started by hand)\n",
               name.c_str(), name.c_str());
  return 2;
}

}  // namespace mfd::mgmt
