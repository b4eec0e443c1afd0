/*
 * Sorts a server's start by its command line before any class is served. Two scans try the text
 * behind each introducer: one looks for a registration switch, the other for COM's token, and
 * StartedByHand is true when both find nothing. CheckServerStart joins the arguments into the one
 * line these scans expect and answers help, then a bad registry folder, then lets the start go on.
 */
#include "mgmtshared/servermodule/server_switch.h"

#include <unistd.h>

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
    // The search resumes one past the introducer, not past the token, so "-x-UnregServer" is still
    // found at its second "-".
    at = command_line.find_first_of("-/", at + 1);
  }
  return ServerSwitch::kNone;
}

bool StartedForClient(std::string_view command_line) {
  constexpr std::string_view kToken = "Embedding";
  std::size_t at = command_line.find_first_of("-/");
  while (at != std::string_view::npos) {
    const std::string_view rest = command_line.substr(at + 1);
    // Without a blank `end` is npos and substr takes the whole rest, so the token may also close
    // the line.
    const std::size_t end = rest.find_first_of(" \t");
    if (mfd::win32::EqualsNoCase(rest.substr(0, end), kToken)) return true;
    at = command_line.find_first_of("-/", at + 1);
  }
  return false;
}

bool StartedByHand(std::string_view command_line) {
  return ScanServerSwitches(command_line) == ServerSwitch::kNone && !StartedForClient(command_line);
}

std::optional<int> CheckServerStart(int argc, char** argv, std::string_view program) {
  std::string command_line;
  bool asks_for_help = false;
  for (int i = 1; i < argc; ++i) {
    // The blank goes between arguments only; a trailing one would keep a final switch from
    // matching.
    if (i > 1) command_line += ' ';
    command_line += argv[i];
    const std::string_view arg = argv[i];
    asks_for_help = asks_for_help || arg == "--help" || arg == "/?";
  }
  const std::string name(program);
  // Help comes before the registry check, so the usage can be read even when the registry folder
  // is wrong.
  if (asks_for_help) {
    std::printf(
        "usage: %s [/RegServer | /UnregServer]\n"
        "  /RegServer     registers the server's classes and ends\n"
        "  /UnregServer   removes the server's classes and ends\n"
        "  Without a switch it serves its classes to COM clients until it is ended\n"
        "  (Ctrl+C, SIGTERM) or, once a client came, idle; COM starts it with -Embedding.\n",
        name.c_str());
    return 0;
  }
  if (const std::optional<std::string> problem = registry::RegistryRootProblem()) {
    std::fprintf(stderr, "%s: %s\n", name.c_str(), problem->c_str());
    return 2;
  }
  if (StartedByHand(command_line)) {
    std::fprintf(stderr, "%s: serving COM clients; end it with Ctrl+C or kill %ld\n",
                 name.c_str(), static_cast<long>(::getpid()));
  }
  return std::nullopt;
}

}  // namespace mfd::mgmt
